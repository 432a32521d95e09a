// The instructions the qemu back end carries out itself past a breakpoint:
// a table of byte sequences with the registers, flags and store each
// leaves, their lengths judged by objdump, and the forms left to a real
// step. (The qemu tests run the same forms for real and compare.)
#include "debug/debug_qemu_emulate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace win32::debug;

namespace emulate_test {

// Runs emulate, faulting_access and divisor over hand-written instruction bytes, starting from
// fixed registers and a made-up memory, and compares what they answer with worked-out results. The
// memory is a function of the address with one unreadable hole, so expected loads are computed and
// not stored. One table of carried-out forms serves two tests, the second of which has objdump
// confirm the lengths; the other tests cover forms that must be refused, loads that fail, and the
// questions asked about a fault or a divide.
enum Reg { eax, ecx, edx, ebx, esp, ebp, esi, edi };

// None of the table's loads fall in here; tests that want a failing load point a register into it.
constexpr uint32_t kHole = 0x6000; // [kHole, kHole + 0x1000) cannot be read

// The values sit on the edges of 32-bit arithmetic: eax is the largest signed number, edi is all
// ones, and eax plus ecx wraps to 0. esp and ebp are 0x10 apart in readable memory, and esi is a
// small index for scaled addresses. The expected results in the table are worked out from these
// numbers, so changing one here means reworking its rows.
EmulatedRegisters start_registers() {
  EmulatedRegisters regs;
  regs.r[eax] = 0x7fffffff;
  regs.r[ecx] = 0x80000001;
  regs.r[edx] = 0x0000abcd;
  regs.r[ebx] = 0x00003000;
  regs.r[esp] = 0x00001000;
  regs.r[ebp] = 0x00001010;
  regs.r[esi] = 0x00000003;
  regs.r[edi] = 0xffffffff;
  regs.eip = 0x08049000;
  regs.eflags = 0x00000246; // IF ZF PF and bit 1
  return regs;
}

// Every readable byte is a function of its address.
uint8_t byte_at(uint32_t address) { return static_cast<uint8_t>(address * 7 + 3); }

uint32_t word_at(uint32_t address) {
  // Lowest byte first, as the processor loads it: at 0x1000 the bytes are 03 0a 11 18 and the word
  // is 0x18110a03. The top byte is made unsigned before the shift, as 0x80 or more moved up by 24
  // does not fit a signed int.
  return byte_at(address) | byte_at(address + 1) << 8 | byte_at(address + 2) << 16 |
         static_cast<uint32_t>(byte_at(address + 3)) << 24;
}

// Handed to the code under test as its way to read memory. One byte in the hole fails the entire
// read: four bytes from 0x5ffe give nothing, though the first two could be read.
std::optional<std::vector<uint8_t>> memory(uint32_t address, uint32_t size) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < size; ++i) {
    if (address + i >= kHole && address + i < kHole + 0x1000)
      return std::nullopt;
    bytes.push_back(byte_at(address + i));
  }
  return bytes;
}

// The bytes a 32-bit store leaves in memory: 0x12345678 becomes 78 56 34 12.
std::vector<uint8_t> le32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// A row holds only what differs from start_registers. A register not listed must keep its value,
// eip is left out because the test derives it from the length of the code, and an empty store
// means that nothing may be written.
struct Case {
  const char *text; // as objdump shows it
  std::vector<uint8_t> code;
  std::map<int, uint32_t> registers; // those that change
  uint32_t eflags;                   // after
  uint32_t store_address = 0;
  std::vector<uint8_t> store = {};
};

// The starting flags again, expected wherever an instruction leaves them alone, as moves, pushes,
// pops and lea do.
constexpr uint32_t kFlags = 0x246;
// OF SF ZF AF PF CF, with IF and bit 1 always set.
constexpr uint32_t flags(bool of, bool sf, bool zf, bool af, bool pf, bool cf) {
  // 0x202 is IF and bit 1. For 0xffffffff + 1 the row gives ZF, AF, PF and CF, so 0x202 + 0x40 +
  // 0x10 + 0x4 + 0x1 = 0x257.
  return 0x202 | (of ? 0x800 : 0) | (sf ? 0x80 : 0) | (zf ? 0x40 : 0) | (af ? 0x10 : 0) |
         (pf ? 0x4 : 0) | (cf ? 0x1 : 0);
}

// Addresses follow from the starting registers: -0x4(%ebp) is 0x1010 - 4 = 0x100c, and
// 0x4(%ebx,%esi,4) is 0x3000 + 3 * 4 + 4 = 0x3010. push %esp stores the value from before the
// push, 0x1000, and leave ends with esp at the old ebp plus 4, 0x1014. Forms noted in brackets are
// other encodings of an operation, with the operands' roles in the ModRM byte swapped or a longer
// opcode used.
const std::vector<Case> &cases() {
  // Parity looks at the lowest result byte alone, and AF at the carry or borrow between bits 3 and
  // 4. For add 0x8(%ebp),%eax the word at 0x1018 is 0xc0b9b2ab; with 0x7fffffff it makes
  // 0x40b9b2aa and a carry. The signs differ, so there is no overflow; f + b carries out of bit 3;
  // 0xaa has four bits set, so PF is on.
  static const std::vector<Case> table = {
      {"nop", {0x90}, {}, kFlags},
      {"endbr32", {0xF3, 0x0F, 0x1E, 0xFB}, {}, kFlags},
      {"nopl 0x0(%eax,%eax,1)", {0x0F, 0x1F, 0x44, 0x00, 0x00}, {}, kFlags},
      {"nopl (%eax)", {0x0F, 0x1F, 0x00}, {}, kFlags},
      {"push %ebp", {0x55}, {{esp, 0xffc}}, kFlags, 0xffc, le32(0x1010)},
      {"push %esp", {0x54}, {{esp, 0xffc}}, kFlags, 0xffc, le32(0x1000)},
      {"push $0xffffffff", {0x6A, 0xFF}, {{esp, 0xffc}}, kFlags, 0xffc, le32(0xffffffff)},
      {"push $0x12345678",
       {0x68, 0x78, 0x56, 0x34, 0x12},
       {{esp, 0xffc}},
       kFlags,
       0xffc,
       le32(0x12345678)},
      {"push -0x4(%ebp)", {0xFF, 0x75, 0xFC}, {{esp, 0xffc}}, kFlags, 0xffc, le32(word_at(0x100c))},
      {"push 0x4(%esp)",
       {0xFF, 0x74, 0x24, 0x04},
       {{esp, 0xffc}},
       kFlags,
       0xffc,
       le32(word_at(0x1004))},
      {"push %eax", {0xFF, 0xF0}, {{esp, 0xffc}}, kFlags, 0xffc, le32(0x7fffffff)},
      {"pop %ebp", {0x5D}, {{esp, 0x1004}, {ebp, word_at(0x1000)}}, kFlags},
      {"pop %edi", {0x5F}, {{esp, 0x1004}, {edi, word_at(0x1000)}}, kFlags},
      {"mov %esp,%ebp", {0x89, 0xE5}, {{ebp, 0x1000}}, kFlags},
      {"mov %ebp,%esp (8b form)", {0x8B, 0xE5}, {{esp, 0x1010}}, kFlags},
      {"mov 0x8(%ebp),%eax", {0x8B, 0x45, 0x08}, {{eax, word_at(0x1018)}}, kFlags},
      {"mov %eax,-0x8(%ebp)", {0x89, 0x45, 0xF8}, {}, kFlags, 0x1008, le32(0x7fffffff)},
      {"mov 0x80ed2dc,%edx",
       {0x8B, 0x15, 0xDC, 0xD2, 0x0E, 0x08},
       {{edx, word_at(0x80ed2dc)}},
       kFlags},
      {"mov %eax,0x80ed2dc (89 form)",
       {0x89, 0x05, 0xDC, 0xD2, 0x0E, 0x08},
       {},
       kFlags,
       0x80ed2dc,
       le32(0x7fffffff)},
      {"mov 0x80ed2dc,%eax", {0xA1, 0xDC, 0xD2, 0x0E, 0x08}, {{eax, word_at(0x80ed2dc)}}, kFlags},
      {"mov %eax,0x80ed2dc",
       {0xA3, 0xDC, 0xD2, 0x0E, 0x08},
       {},
       kFlags,
       0x80ed2dc,
       le32(0x7fffffff)},
      {"mov 0x80ed2dc,%al",
       {0xA0, 0xDC, 0xD2, 0x0E, 0x08},
       {{eax, 0x7fffff00 | byte_at(0x80ed2dc)}},
       kFlags},
      {"mov %al,0x80ed2dc", {0xA2, 0xDC, 0xD2, 0x0E, 0x08}, {}, kFlags, 0x80ed2dc, {0xff}},
      {"mov (%esp),%eax", {0x8B, 0x04, 0x24}, {{eax, word_at(0x1000)}}, kFlags},
      {"mov 0x4(%ebx,%esi,4),%ecx", {0x8B, 0x4C, 0xB3, 0x04}, {{ecx, word_at(0x3010)}}, kFlags},
      {"mov 0x100(%ebx,%esi,8),%ecx",
       {0x8B, 0x8C, 0xF3, 0x00, 0x01, 0x00, 0x00},
       {{ecx, word_at(0x3118)}},
       kFlags},
      {"mov 0x20(,%esi,2),%edx",
       {0x8B, 0x14, 0x75, 0x20, 0x00, 0x00, 0x00},
       {{edx, word_at(0x26)}},
       kFlags},
      {"movl $0x0,-0x4(%ebp)",
       {0xC7, 0x45, 0xFC, 0x00, 0x00, 0x00, 0x00},
       {},
       kFlags,
       0x100c,
       le32(0)},
      {"movl $0x89abcdef,0x10(%esp)",
       {0xC7, 0x44, 0x24, 0x10, 0xEF, 0xCD, 0xAB, 0x89},
       {},
       kFlags,
       0x1010,
       le32(0x89abcdef)},
      {"movb $0x7f,-0xd(%ebp)", {0xC6, 0x45, 0xF3, 0x7F}, {}, kFlags, 0x1003, {0x7f}},
      {"mov $0x12345678,%esi", {0xBE, 0x78, 0x56, 0x34, 0x12}, {{esi, 0x12345678}}, kFlags},
      {"mov $0x1,%ecx (c7 form)", {0xC7, 0xC1, 0x01, 0x00, 0x00, 0x00}, {{ecx, 1}}, kFlags},
      {"mov $0x5a,%dl", {0xB2, 0x5A}, {{edx, 0xab5a}}, kFlags},
      {"mov $0xa5,%dh", {0xB6, 0xA5}, {{edx, 0xa5cd}}, kFlags},
      {"mov %ah,-0xf(%ebp)", {0x88, 0x65, 0xF1}, {}, kFlags, 0x1001, {0xff}},
      {"mov -0xc(%ebp),%ch",
       {0x8A, 0x6D, 0xF4},
       {{ecx, 0x80000001 | uint32_t{byte_at(0x1004)} << 8}},
       kFlags},
      {"mov %dh,%al", {0x88, 0xF0}, {{eax, 0x7fffffab}}, kFlags},
      {"lea -0xc(%ebp),%eax", {0x8D, 0x45, 0xF4}, {{eax, 0x1004}}, kFlags},
      {"lea 0x10(,%esi,4),%edx", {0x8D, 0x14, 0xB5, 0x10, 0x00, 0x00, 0x00}, {{edx, 0x1c}}, kFlags},
      {"lea (%ebx,%esi,8),%ecx", {0x8D, 0x0C, 0xF3}, {{ecx, 0x3018}}, kFlags},
      {"lea 0x0(%esi,%eiz,1),%esi", {0x8D, 0x74, 0x26, 0x00}, {}, kFlags},
      {"leave", {0xC9}, {{esp, 0x1014}, {ebp, word_at(0x1010)}}, kFlags},
      // 0x1000 - 0x10: no borrow anywhere, 0xf0 has four bits.
      {"sub $0x10,%esp", {0x83, 0xEC, 0x10}, {{esp, 0xff0}}, flags(0, 0, 0, 0, 1, 0)},
      {"add $0x10,%esp", {0x83, 0xC4, 0x10}, {{esp, 0x1010}}, flags(0, 0, 0, 0, 0, 0)},
      // 0x7fffffff + 1: signed overflow, a carry out of bit 3.
      {"add $0x1,%eax", {0x83, 0xC0, 0x01}, {{eax, 0x80000000}}, flags(1, 1, 0, 1, 1, 0)},
      // 0xffffffff + 1 = 0: carry, zero.
      {"add $0x1,%edi", {0x83, 0xC7, 0x01}, {{edi, 0}}, flags(0, 0, 1, 1, 1, 1)},
      // 3 - 4: borrow, negative, a borrow into bit 3.
      {"sub $0x4,%esi", {0x83, 0xEE, 0x04}, {{esi, 0xffffffff}}, flags(0, 1, 0, 1, 1, 1)},
      // 0x80000001 - 2: signed overflow.
      {"sub $0x2,%ecx", {0x83, 0xE9, 0x02}, {{ecx, 0x7fffffff}}, flags(1, 0, 0, 1, 1, 0)},
      {"cmp $0x3,%esi", {0x83, 0xFE, 0x03}, {}, flags(0, 0, 1, 0, 1, 0)},
      {"cmp $0xffffffff,%edi", {0x83, 0xFF, 0xFF}, {}, flags(0, 0, 1, 0, 1, 0)},
      {"add $0x80000000,%eax",
       {0x05, 0x00, 0x00, 0x00, 0x80},
       {{eax, 0xffffffff}},
       flags(0, 1, 0, 0, 1, 0)},
      // 0x7fffffff - 0x12345678 = 0x6dcba987: 0x87 has four bits.
      {"sub $0x12345678,%eax",
       {0x2D, 0x78, 0x56, 0x34, 0x12},
       {{eax, 0x6dcba987}},
       flags(0, 0, 0, 0, 1, 0)},
      {"cmp $0x1000,%eax", {0x3D, 0x00, 0x10, 0x00, 0x00}, {}, flags(0, 0, 0, 0, 1, 0)},
      {"add $0x7fffffff,%ecx (81 form)",
       {0x81, 0xC1, 0xFF, 0xFF, 0xFF, 0x7F},
       {{ecx, 0}},
       flags(0, 0, 1, 1, 1, 1)},
      // 0x7fffffff + 0x80000001 = 0 with a carry.
      {"add %ecx,%eax", {0x01, 0xC8}, {{eax, 0}}, flags(0, 0, 1, 1, 1, 1)},
      {"add %eax,%ecx (03 form)", {0x03, 0xC8}, {{ecx, 0}}, flags(0, 0, 1, 1, 1, 1)},
      // 0x7fffffff - 0x80000001 = 0xfffffffe: borrow and overflow.
      {"sub %ecx,%eax", {0x29, 0xC8}, {{eax, 0xfffffffe}}, flags(1, 1, 0, 0, 0, 1)},
      {"sub %eax,%ecx (2b form)", {0x2B, 0xC8}, {{ecx, 2}}, flags(1, 0, 0, 1, 0, 0)},
      {"cmp %eax,%ecx", {0x39, 0xC1}, {}, flags(1, 0, 0, 1, 0, 0)},
      {"cmp %ecx,%eax (3b form)", {0x3B, 0xC1}, {}, flags(1, 1, 0, 0, 0, 1)},
      {"add 0x8(%ebp),%eax",
       {0x03, 0x45, 0x08},
       {{eax, 0x7fffffff + word_at(0x1018)}},
       flags(0, 0, 0, 1, 1, 1)},
      {"addl $0x1,-0x4(%ebp)",
       {0x83, 0x45, 0xFC, 0x01},
       {},
       flags(0, 0, 0, 0, 0, 0),
       0x100c,
       le32(word_at(0x100c) + 1)},
      {"subl $0x7fffffff,-0x8(%ebp)",
       {0x81, 0x6D, 0xF8, 0xFF, 0xFF, 0xFF, 0x7F},
       {},
       flags(0, 1, 0, 1, 1, 1),
       0x1008,
       le32(word_at(0x1008) - 0x7fffffff)},
      {"cmpl $0x4e1f,-0x4(%ebp)",
       {0x81, 0x7D, 0xFC, 0x1F, 0x4E, 0x00, 0x00},
       {},
       flags(0, 0, 0, 1, 0, 0)},
      {"add %eax,-0xc(%ebp)",
       {0x01, 0x45, 0xF4},
       {},
       flags(1, 1, 0, 1, 1, 0),
       0x1004,
       le32(word_at(0x1004) + 0x7fffffff)},
      {"cmp %ecx,-0x4(%ebp)", {0x39, 0x4D, 0xFC}, {}, flags(1, 1, 0, 0, 1, 1)},
  };
  return table;
}

// The length objdump gives the first instruction of CODE, 0 when it cannot
// tell.
uint32_t objdump_length(const std::vector<uint8_t> &code, std::string &text) {
  std::string name = (std::filesystem::temp_directory_path() / "emulate_test_XXXXXX").string();
  // mkstemp writes the chosen name over the X's in place, so the name holds the real path from
  // here on.
  int fd = mkstemp(name.data());
  if (fd < 0)
    return 0;
  std::vector<uint8_t> padded = code;
  // The padding is nop bytes, more than the longest x86 instruction has. Were the code in a row
  // too short, objdump would take some of them as operands and answer a greater length, which the
  // caller would see.
  padded.insert(padded.end(), 16, 0x90);
  (void)!::write(fd, padded.data(), padded.size());
  ::close(fd);
  // A raw file says nothing about its processor, so it is named here. The width of 16 keeps all
  // bytes of an instruction on one row; otherwise a long one would continue on the next and be
  // counted short.
  std::string command = std::string("objdump -D -b binary -m i386 --insn-width=16 ") + name;
  FILE *pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  // If popen failed the loop never runs, the output stays empty and the search below answers 0.
  for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) != 0;)
    out.append(buffer, n);
  if (pipe)
    pclose(pipe);
  ::unlink(name.c_str());
  // "   0:\tc7 45 fc 00 00 00 00 \tmovl   $0x0,-0x4(%ebp)"
  size_t row = out.find("   0:\t");
  if (row == std::string::npos)
    return 0;
  // The row's prefix is 6 characters long: three blanks, the 0, the colon and the tab.
  std::string line = out.substr(row + 6, out.find('\n', row) - row - 6);
  size_t tab = line.find('\t');
  if (tab == std::string::npos)
    return 0;
  text = line.substr(tab + 1);
  uint32_t length = 0;
  // Each byte takes three columns, two digits and a blank. In the row shown above the tab is at
  // 21, so the loop looks at 0, 3 and so on up to 18 and counts 7. The blanks that fill up a short
  // instruction's column are not counted.
  for (size_t at = 0; at + 1 < tab; at += 3)
    length += line[at] != ' ';
  return length;
}

TEST(QemuEmulate, CarriesOutEachFormAsTheProcessorDoes) {
  for (const Case &c : cases()) {
    // Names the row in any failure below, as all rows share the same checks.
    SCOPED_TRACE(c.text);
    EmulatedRegisters before = start_registers();
    auto effect = emulate(c.code, before, memory);
    // Ends the test at the first refused row, since the effect is read right after.
    ASSERT_TRUE(effect);
    EmulatedRegisters expected = before;
    for (const auto &[reg, value] : c.registers)
      expected.r[reg] = value;
    expected.eip = before.eip + static_cast<uint32_t>(c.code.size());
    expected.eflags = c.eflags;
    EXPECT_EQ(effect->registers, expected);
    // The comparison above already covers the registers; this one tells which of them is wrong.
    for (int n = 0; n < 8; ++n)
      EXPECT_EQ(effect->registers.r[n], expected.r[n]) << "register " << n;
    EXPECT_EQ(effect->registers.eflags, expected.eflags);
    // Compared for each row, so an instruction that should not write is caught if it reports a
    // store.
    EXPECT_EQ(effect->store, c.store);
    // Without a store the address has no meaning, and the row's 0 is no expectation.
    if (!c.store.empty()) {
      EXPECT_EQ(effect->store_address, c.store_address);
    }
  }
}

TEST(QemuEmulate, LengthsAreObjdumps) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.text);
    std::string text;
    uint32_t length = objdump_length(c.code, text);
    // Zero also stands for a temporary file or an objdump that could not be had, so this test
    // needs objdump on the path.
    ASSERT_NE(length, 0u) << "objdump decoded nothing";
    EXPECT_EQ(length, c.code.size()) << text;
    // Eip moves past as many bytes as objdump decodes.
    EmulatedRegisters before = start_registers();
    auto effect = emulate(c.code, before, memory);
    ASSERT_TRUE(effect) << text;
    EXPECT_EQ(effect->registers.eip - before.eip, length) << text;
    // Cut short, it is no instruction carried out here.
    std::vector<uint8_t> short_code(c.code.begin(), c.code.end() - 1);
    // For a one-byte form such as nop this leaves no code at all, which must be refused too.
    EXPECT_FALSE(emulate(short_code, before, memory)) << text;
  }
}

TEST(QemuEmulate, LeavesEveryOtherFormToARealStep) {
  // Many rows lie right beside a form that is carried out. The 83 opcode with reg field 4, 1 or 2
  // is and, or and adc, where add, sub and cmp are accepted; FF is taken only as push, not as inc,
  // call or jmp; endbr64 differs from endbr32 in its last byte. A prefix or a reg field that is
  // ignored would make one of these pass as its neighbour.
  const struct {
    const char *text;
    std::vector<uint8_t> code;
  } others[] = {
      {"int3", {0xCC}},
      {"call", {0xE8, 0x00, 0x00, 0x00, 0x00}},
      {"ret", {0xC3}},
      {"jle", {0x7E, 0xE8}},
      {"pop %esp", {0x5C}},
      {"mov %fs:0x0,%eax", {0x64, 0xA1, 0x00, 0x00, 0x00, 0x00}},
      {"mov %gs:(%eax),%eax", {0x65, 0x8B, 0x00}},
      {"mov %sp,%bp", {0x66, 0x89, 0xE5}},
      {"xchg %ax,%ax", {0x66, 0x90}},
      {"rep stos", {0xF3, 0xAB}},
      {"lock addl $1,(%eax)", {0xF0, 0x83, 0x00, 0x01}},
      {"lea with a register operand", {0x8D, 0xC0}},
      {"nopw (0f 1f /1)", {0x0F, 0x1F, 0xC8}},
      {"endbr64", {0xF3, 0x0F, 0x1E, 0xFA}},
      {"and $0xfffffff0,%esp", {0x83, 0xE4, 0xF0}},
      {"or $0x1,%eax", {0x83, 0xC8, 0x01}},
      {"adc $0x1,%eax", {0x83, 0xD0, 0x01}},
      {"xor %eax,%eax", {0x31, 0xC0}},
      {"test %eax,%eax", {0x85, 0xC0}},
      {"incl -0x4(%ebp)", {0xFF, 0x45, 0xFC}},
      {"call *%eax", {0xFF, 0xD0}},
      {"jmp *%eax", {0xFF, 0xE0}},
      {"movl with reg field 1", {0xC7, 0xC8, 0x00, 0x00, 0x00, 0x00}},
      {"add %al,(%eax)", {0x00, 0x00}},
      {"pushf", {0x9C}},
      {"movzbl %al,%eax", {0x0F, 0xB6, 0xC0}},
      {"nothing", {}},
  };
  for (const auto &other : others) {
    EXPECT_FALSE(emulate(other.code, start_registers(), memory)) << other.text;
  }
}

TEST(QemuEmulate, ALoadThatCannotBeReadLeavesTheStepToTheProcessor) {
  EmulatedRegisters regs = start_registers();
  // Every load below now falls in the hole: 0x8(%ebp) is 0x6018, pop reads 0x6020, and leave reads
  // 0x6010.
  regs.r[ebp] = kHole + 0x10;
  regs.r[esp] = kHole + 0x20;
  // The addl row both reads and writes, and already fails on its read, so no store may come out of
  // it.
  const std::vector<std::vector<uint8_t>> loads = {
      {0x8B, 0x45, 0x08},       // mov 0x8(%ebp),%eax
      {0xFF, 0x75, 0xFC},       // push -0x4(%ebp)
      {0x5D},                   // pop %ebp
      {0xC9},                   // leave
      {0x83, 0x45, 0xFC, 0x01}, // addl $0x1,-0x4(%ebp)
      {0x3B, 0x45, 0xF4},       // cmp -0xc(%ebp),%eax
  };
  for (const auto &code : loads)
    EXPECT_FALSE(emulate(code, regs, memory)) << int(code[0]);
  // A store alone reads nothing: where it goes is the caller's to judge.
  auto store = emulate(std::vector<uint8_t>{0x89, 0x45, 0xF8}, regs, memory);
  // The address is still worked out: 0x6010 - 8 = 0x6008, inside the hole.
  ASSERT_TRUE(store);
  EXPECT_EQ(store->store_address, kHole + 0x8);
}

TEST(QemuEmulate, TheAccessThatFaultedIsTheFirstUnreadableLoadOrTheStore) {
  EmulatedRegisters regs = start_registers();
  regs.r[eax] = kHole + 0x40;
  struct Case {
    const char *text;
    std::vector<uint8_t> code;
    std::optional<FaultingAccess> access;
  };
  // addl loads before it stores, so its fault is the read at 0x6044 and not a write. The store to
  // 0x3010 is reported although memory can read there, as a readable address may still refuse
  // writes. An instruction that touches no memory, or is not known, gives no access.
  const Case cases[] = {
      {"movl $0x1,(%eax)",
       {0xC7, 0x00, 0x01, 0x00, 0x00, 0x00},
       FaultingAccess{kHole + 0x40, true}},
      {"mov (%eax),%eax", {0x8B, 0x00}, FaultingAccess{kHole + 0x40, false}},
      {"addl $0x1,0x4(%eax)", {0x83, 0x40, 0x04, 0x01}, FaultingAccess{kHole + 0x44, false}},
      {"mov %ecx,0x10(%ebx)", {0x89, 0x4B, 0x10}, FaultingAccess{0x3010, true}},
      {"mov %ecx,%edx", {0x89, 0xCA}, std::nullopt},
      {"ud2", {0x0F, 0x0B}, std::nullopt},
  };
  for (const auto &c : cases) {
    auto access = faulting_access(c.code, regs, memory);
    // Stops on a mismatch, so that past the next check both sides hold a value to compare.
    ASSERT_EQ(access.has_value(), c.access.has_value()) << c.text;
    if (!access)
      continue;
    EXPECT_EQ(access->address, c.access->address) << c.text;
    EXPECT_EQ(access->write, c.access->write) << c.text;
  }
}

TEST(QemuEmulate, TheDivisorOfADivideOfEachWidth) {
  EmulatedRegisters regs = start_registers();
  // Each width sees another number here: ecx is 0x1234FF00, cx is 0xFF00 and cl is 0.
  regs.r[ecx] = 0x1234FF00;
  struct Case {
    const char *text;
    std::vector<uint8_t> code;
    std::optional<uint32_t> divisor;
  };
  // A divisor of 0 is an answer, as for %cl, and differs from none, which stands for no divide or
  // for an operand that cannot be read. neg shares the opcode F7 with div and idiv and is told
  // apart only by the reg field: 3 against 6 and 7.
  const Case cases[] = {
      {"idiv %ecx", {0xF7, 0xF9}, 0x1234FF00},
      {"div %ecx", {0xF7, 0xF1}, 0x1234FF00},
      {"idiv %cx", {0x66, 0xF7, 0xF9}, 0xFF00},
      {"idiv %cl", {0xF6, 0xF9}, 0x00},
      {"idivl 0x8(%ebx)", {0xF7, 0x7B, 0x08}, word_at(0x3008)},
      {"idivl (kHole)", {0xF7, 0x3D, 0x00, 0x60, 0x00, 0x00}, std::nullopt},
      {"neg %ecx", {0xF7, 0xD9}, std::nullopt},
      {"mov %ecx,%edx", {0x89, 0xCA}, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(divisor(c.code, regs, memory), c.divisor) << c.text;
}

} // namespace emulate_test
