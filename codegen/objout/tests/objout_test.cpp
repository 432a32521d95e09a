// Encoder bytes, listing number formats and the ELF object of an empty unit,
// judged by the binary tools.
#include "cgtest/support.h"

#include "objout/elf_writer.h"
#include "objout/emit.h"
#include "objout/encode.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "symbols/symbol.h"
#include "tool_output.h"
#include "wctools/builder.h"
#include "wctools/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Puts the immediate in operand 1 and the register in operand 2, with dest 1 even for compares and
// tests. The callers pass size 1 for the byte registers and leave it 0 for the 32-bit ones.
MachInsn reg_imm(int16_t op, uint8_t hw, int32_t value, uint8_t size = 0) {
  MachInsn m{};
  m.op = op;
  m.kind1 = K_IMM;
  m.imm = value;
  m.kind2 = K_REG;
  m.hw2 = hw;
  m.dest = 1;
  m.size = size;
  return m;
}

// Encodes at address 0 with a null label lookup, so it suits instructions whose bytes depend on
// neither. Just the first e.length bytes are copied out.
std::vector<uint8_t> encode(const MachInsn &m) {
  EncodedInsn e;
  encode_insn(&m, 0, nullptr, e);
  return std::vector<uint8_t>(e.bytes, e.bytes + e.length);
}

// The table pins the choice among valid encodings. -128 fits a signed byte, so cmp ecx takes 83
// with the single byte 80; -129 does not, so add ebx takes 81 with four bytes. Adding 1 to eax
// uses the three-byte 83 form, while 1000 uses the accumulator form 05. A base of ebp needs an
// explicit zero displacement, because its plain form means an absolute address, and a base of esp
// needs the extra byte 24.
TEST(Encoder, ByteExactForms) {
  MemOperand ebp0{nullptr, 0, nullptr};
  MachInsn load_ebp{};
  load_ebp.op = I_MOV;
  load_ebp.kind1 = K_REG;
  load_ebp.hw1 = HW_EAX;
  load_ebp.kind2 = K_BASE;
  load_ebp.hw2 = HW_EBP;
  load_ebp.mem = &ebp0;
  MachInsn load_esp = load_ebp;
  load_esp.hw2 = HW_ESP;
  MachInsn shl1{};
  shl1.op = I_SHL_1;
  shl1.kind2 = K_REG;
  shl1.hw2 = HW_EAX;
  shl1.dest = 1;
  struct Case {
    const char *name;
    MachInsn insn;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"add eax, 1000", reg_imm(I_ADD, HW_EAX, 1000), {0x05, 0xE8, 0x03, 0x00, 0x00}},
      {"add eax, 1", reg_imm(I_ADD, HW_EAX, 1), {0x83, 0xC0, 0x01}},
      {"add al, 1", reg_imm(I_ADD, HW_AL, 1, 1), {0x04, 0x01}},
      {"shl eax, 1", shl1, {0xD1, 0xE0}},
      {"shl eax, 2", reg_imm(I_SHL, HW_EAX, 2), {0xC1, 0xE0, 0x02}},
      {"mov eax, [ebp]", load_ebp, {0x8B, 0x45, 0x00}},
      {"mov eax, [esp]", load_esp, {0x8B, 0x04, 0x24}},
      {"add ebx, -129", reg_imm(I_ADD, HW_EBX, -129), {0x81, 0xC3, 0x7F, 0xFF, 0xFF, 0xFF}},
      {"cmp ecx, -128", reg_imm(I_CMP, HW_ECX, -128), {0x83, 0xF9, 0x80}},
      // ah shares eax's register number with al but has no accumulator forms.
      {"test ah, 1", reg_imm(I_TEST, HW_AH, 1, 1), {0xF6, 0xC4, 0x01}},
      {"test al, 1", reg_imm(I_TEST, HW_AL, 1, 1), {0xA8, 0x01}},
      {"and ah, 0", reg_imm(I_AND, HW_AH, 0, 1), {0x80, 0xE4, 0x00}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(encode(c.insn), c.bytes) << c.name;
}

// dest tells which operand is written: with 0 it is a, as in bsf edx, esi; with 1 it is b, as in
// xchg ebx, eax.
MachInsn reg_reg(int16_t op, uint8_t a, uint8_t b, uint8_t dest, uint8_t size = 0) {
  MachInsn m{};
  m.op = op;
  m.kind1 = m.kind2 = K_REG;
  m.hw1 = a;
  m.hw2 = b;
  m.dest = dest;
  m.size = size;
  return m;
}

// Rows whose encodings are easy to get wrong: the exchange with eax that
// would read as nop, the x87 pairs whose operand order swaps the opcode,
// prefixes in order and the waiting control-word store.
TEST(Encoder, ByteExactRarerRows) {
  MemOperand at_ebp{nullptr, -4, nullptr};
  // The expected bytes begin with 9B, the wait, followed by the store itself; the displacement -4
  // becomes FC.
  MachInsn fstcw{};
  fstcw.op = 111;
  fstcw.kind2 = K_BASE_DISP;
  fstcw.hw2 = HW_EBP;
  fstcw.mem = &at_ebp;
  fstcw.size = 2;
  // The prefix field asks for the repeat byte F3, and the operand-size byte 66 must come out ahead
  // of it.
  MachInsn rep_stosw{};
  rep_stosw.op = 256;
  rep_stosw.prefix = 0x01;
  MachInsn div{};
  div.op = I_DIV;
  div.kind2 = K_REG;
  div.hw2 = HW_ECX;
  MachInsn bts = reg_imm(8, HW_EAX, 3);
  MemOperand at_eax{nullptr, 0, nullptr};
  // The next two instructions are copied from this one and then altered, so hw2 stays eax in all
  // three. They share opcode FF and differ in the middle field of the second byte: 2 for the call,
  // 3 for the far call and 4 for the jump.
  MachInsn call_eax{};
  call_eax.op = I_CALL;
  call_eax.kind2 = K_REG;
  call_eax.hw2 = HW_EAX;
  MachInsn call_far = call_eax;
  call_far.op = I_CALL_FAR;
  call_far.kind2 = K_BASE;
  call_far.mem = &at_eax;
  MachInsn jmp_mem = call_far;
  jmp_mem.op = I_JMP_PROC;
  struct Case {
    const char *name;
    MachInsn insn;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"xchg eax, eax", reg_reg(I_XCHG, HW_EAX, HW_EAX, 1), {0x87, 0xC0}},
      {"xchg ebx, eax", reg_reg(I_XCHG, HW_EAX, HW_EBX, 1), {0x93}},
      {"xchg cl, al", reg_reg(I_XCHG, HW_AL, HW_CL, 1), {0x86, 0xC1}},
      {"fsub st, st(1)", reg_reg(115, HW_ST0, HW_ST0 + 1, 0), {0xD8, 0xE1}},
      {"fsub st(1), st", reg_reg(115, HW_ST0 + 1, HW_ST0, 0), {0xDC, 0xE9}},
      {"fdivr st(2), st", reg_reg(68, HW_ST0 + 2, HW_ST0, 0), {0xDC, 0xF2}},
      {"fstcw [ebp-4]", fstcw, {0x9B, 0xD9, 0x7D, 0xFC}},
      {"rep stosw", rep_stosw, {0x66, 0xF3, 0xAB}},
      {"div ecx", div, {0xF7, 0xF1}},
      {"bts eax, 3", bts, {0x0F, 0xBA, 0xE8, 0x03}},
      {"bsf edx, esi", reg_reg(I_BSF, HW_EDX, HW_ESI, 0), {0x0F, 0xBC, 0xD6}},
      {"call eax", call_eax, {0xFF, 0xD0}},
      {"call far [eax]", call_far, {0xFF, 0x18}},
      {"jmp [eax]", jmp_mem, {0xFF, 0x20}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(encode(c.insn), c.bytes) << c.name;
}

// A register operand on the side a row cannot take ends with message 17.
TEST(Encoder, RowsWithoutAReversedFormRefuseIt) {
  // Each encode runs in a child process, since a refusal ends the process. The empty pattern
  // matches any error text, so the exit status 16 is what decides.
  for (MachInsn m : {reg_reg(I_BSF, HW_EDX, HW_ESI, 1), reg_reg(7, HW_EDX, HW_ESI, 0),
                     reg_reg(38, HW_EDX, HW_ESI, 0)})
    EXPECT_EXIT(encode(m), ::testing::ExitedWithCode(16), "") << insn_table[m.op].mnemonic;
}

// From offset 1 to a multiple of 4 takes 3 bytes; offset 8 already lies on one and takes none.
// With true the gap becomes one lea eax, [eax+0], which changes neither register nor flags; with
// false it becomes three nops. The length is asserted first because pad starts uninitialised.
TEST(Encoder, PaddingBeforeLabelsAndProcedures) {
  uint8_t pad[32];
  ASSERT_EQ(encode_padding(1, 4, true, pad), 3);
  EXPECT_EQ(std::vector<uint8_t>(pad, pad + 3), (std::vector<uint8_t>{0x8D, 0x40, 0x00}));
  ASSERT_EQ(encode_padding(1, 4, false, pad), 3);
  EXPECT_EQ(std::vector<uint8_t>(pad, pad + 3), (std::vector<uint8_t>{0x90, 0x90, 0x90}));
  EXPECT_EQ(encode_padding(8, 4, true, pad), 0);
}

// A zero goes before the digits even when they start with a decimal one, so 31 gives 01fh, yet the
// value 0 stays a single 0h. The signed form writes its sign in both directions, and the fixed
// form with 2 gives four digits after the leading zero.
TEST(Listing, HexadecimalForms) {
  struct {
    uint32_t value;
    const char *text;
  } cases[] = {{0, "0h"}, {10, "0ah"}, {31, "01fh"}, {4294967295u, "0ffffffffh"}, {255, "0ffh"}};
  for (const auto &c : cases)
    EXPECT_EQ(lst_format_hex(c.value), c.text) << c.value;
  EXPECT_EQ(lst_format_signed_hex(-8), "-08h");
  EXPECT_EQ(lst_format_signed_hex(16), "+010h");
  EXPECT_EQ(lst_format_hex_fixed(255, 2), "000ffh");
}

std::string objoutTool(const std::string &command) { return tool_output(command); }

TEST(ElfObject, EmptyUnitHasTheSevenSectionsAndSixSymbols) {
  std::string dir = cgtest::temp_dir() + "/elf_empty";
  std::filesystem::create_directories(dir);
  wcb::UnitFiles files;
  std::string error;
  ASSERT_TRUE(wcb::assemble("options lang=4 level=1\n", files, error)) << error;
  ASSERT_TRUE(wcb::write_files(dir + "/u", files));
  // The backend runs inside dir, which is why its file arguments are bare names while the tools
  // below get the full path.
  auto r = cgtest::run_program(
      {cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T", "S", "-O", "u.o"}, dir, {});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string obj = dir + "/u.o";
  std::string sections = objoutTool("readelf -SW " + obj);
  std::vector<std::string> names;
  std::istringstream in(sections);
  for (std::string line; std::getline(in, line);) {
    auto open = line.find('[');
    auto close = line.find(']');
    // Section rows carry their index in brackets. Lines without brackets are passed over, and so
    // is the column heading, which has brackets around Nr.
    if (open == std::string::npos || close == std::string::npos ||
        line.find("Nr]") != std::string::npos)
      continue;
    std::istringstream fields(line.substr(close + 1));
    std::string name, type;
    fields >> name >> type;
    // Section 0 has no name, so the first word read from its row is its type, NULL. It is turned
    // back into an empty name to keep its place in the ordered comparison.
    names.push_back(name == "NULL" ? "" : name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"", ".text", ".rodata", ".bss", ".data", ".strtab",
                                             ".symtab"}))
      << sections;
  EXPECT_NE(sections.find(".bss              NOBITS"), std::string::npos) << sections;
  std::string symbols = objoutTool("readelf -sW " + obj);
  // readelf counts the null symbol at index 0 among the six.
  EXPECT_NE(symbols.find("contains 6 entries"), std::string::npos) << symbols;
  EXPECT_EQ(objoutTool("eu-elflint --gnu-ld " + obj + " 2>&1"), "No errors\n");
  std::string header = objoutTool("readelf -hW " + obj);
  EXPECT_NE(header.find("Number of section headers:         7"), std::string::npos) << header;
}

} // namespace

namespace {

// A test of eax with an immediate at a call's return address must not start
// with 0xa9; elsewhere it keeps the short accumulator form.
TEST(Encoder, TestAtACallsReturnAddressAvoidsA9) {
  // What matters is whether any code bytes lie between the call and the test. A label or a cleanup
  // of 0 leaves the test at the return address, so it takes the six-byte F7 C0 form. A cleanup of
  // 8 or an add moves it further on, and the five-byte A9 form stays.
  struct Case {
    const char *name;
    int16_t between;     // instruction between the call and the test (0: none)
    int32_t between_imm; // its immediate
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"directly after", 0, 0, {0xF7, 0xC0, 0x00, 0x01, 0x00, 0x00}},
      {"after an empty cleanup", I_PARMCLEANUP, 0, {0xF7, 0xC0, 0x00, 0x01, 0x00, 0x00}},
      {"after a label", I_LAB, 0, {0xF7, 0xC0, 0x00, 0x01, 0x00, 0x00}},
      {"after a cleanup of 8", I_PARMCLEANUP, 8, {0xA9, 0x00, 0x01, 0x00, 0x00}},
      {"after an add", I_ADD, 8, {0xA9, 0x00, 0x01, 0x00, 0x00}},
  };
  for (const Case &c : cases) {
    mi_list_free();
    MemOperand target{nullptr, 0, nullptr};
    MachInsn *call = mi_append(I_CALL);
    call->kind2 = K_LABEL;
    call->mem = &target;
    if (c.between != 0) {
      MachInsn *b = mi_append(c.between);
      b->kind1 = K_IMM;
      b->imm = c.between_imm;
      if (c.between == I_ADD) {
        b->kind2 = K_REG;
        b->hw2 = HW_ESP;
        b->dest = 1;
      }
    }
    MachInsn *test = mi_append(I_TEST);
    test->kind1 = K_IMM;
    test->imm = 0x100;
    test->kind2 = K_REG;
    test->hw2 = HW_EAX;
    // Runs once the list is complete, because the outcome depends on what precedes the test, and
    // before the test is encoded.
    emit_guard_call_returns();
    EXPECT_EQ(encode(*test), c.bytes) << c.name;
    // target is a local of this loop round, so the call lets go of it before the list is freed.
    call->mem = nullptr;
    mi_list_free();
  }
}

} // namespace

namespace {

// Short jumps: backward when the label lies less than 128 bytes before the
// end of the short form, forward when its distance estimated with the near
// form is below 128 (the jump is then made short all the same).
TEST(Encoder, ShortJumpBoundaries) {
  // Distances count from the end of a two-byte jump. Backward, 125 fillers plus the jump's own 2
  // bytes make 127, which is short; 126 make 128, which is not. Forward, the label is placed as if
  // the jump were near: 124 fillers plus 5 bytes less 2 make 127 for jmp, and 123 plus 6 less 2
  // for jl. After shortening, the real forward distance is just the filler count.
  struct Case {
    const char *name;
    bool backward;
    int16_t op;
    int filler; // one-byte instructions between the label and the jump
    bool is_short;
    int size;
  } cases[] = {
      {"jmp back 127", true, I_JMP, 125, true, 2},
      {"jmp back 128", true, I_JMP, 126, false, 5},
      {"je back 127", true, I_JE, 125, true, 2},
      {"je back 128", true, I_JE, 126, false, 6},
      // Forward distances are measured with the jump still at its near size.
      {"jmp ahead 127", false, I_JMP, 124, true, 2},
      {"jmp ahead 128", false, I_JMP, 125, false, 5},
      {"jl ahead 127", false, I_JL, 123, true, 2},
      {"jl ahead 128", false, I_JL, 124, false, 6},
  };
  IlSymbol label{};
  for (const Case &c : cases) {
    mi_list_free();
    MemOperand target{&label, 0, nullptr};
    // Jump and label are tied by sharing the symbol: ref1 here, and the target operand in the
    // jump.
    auto add_label = [&] {
      MachInsn *l = mi_append(I_LAB);
      l->ref1 = &label;
    };
    if (c.backward)
      add_label();
    MachInsn *jump = nullptr;
    if (!c.backward) {
      jump = mi_append(c.op);
      jump->kind2 = K_LABEL;
      jump->mem = &target;
    }
    for (int i = 0; i < c.filler; ++i)
      mi_append(I_NOP);
    if (c.backward) {
      jump = mi_append(c.op);
      jump->kind2 = K_LABEL;
      jump->mem = &target;
    } else {
      add_label();
    }
    // Layout starts at 0x40 and answers the address after the last instruction. For the first case
    // that is 0x40 + 125 + 2 = 0xbf, so a jump counted at its near size would show up here.
    uint32_t end = emit_lay_out_procedure(0x40);
    EXPECT_EQ((jump->flags_b & MB_SHORT) != 0, c.is_short) << c.name;
    EXPECT_EQ(jump->est_size, c.size) << c.name;
    EXPECT_EQ(end, 0x40u + c.filler + c.size) << c.name;
    EncodedInsn e;
    uint32_t at = c.backward ? 0x40u + c.filler : 0x40u;
    // The lookup answers -1 for every symbol. Just the length is compared, to prove that the
    // encoder emits the size that layout chose.
    encode_insn(
        jump, at, [](const IlSymbol *) -> int64_t { return -1; }, e);
    EXPECT_EQ(e.length, c.size) << c.name;
    jump->mem = nullptr;
    mi_list_free();
  }
}

} // namespace

namespace {

// A section named with 20 characters keeps its whole name in its relocation
// section's name; the object passes eu-elflint and links with ld -r.
TEST(ElfObject, LongSectionNameGetsItsFullRelName) {
  cgtest::reset_all();
  std::string dir = cgtest::temp_dir() + "/elf_long_name";
  std::filesystem::create_directories(dir);
  std::string obj = dir + "/u.o";
  // Removes the object of an earlier run, so the tools cannot read a stale one.
  std::filesystem::remove(obj);
  IlSymbol *target = sym_create("far_away", 8, 14, 0, 11);
  target->name = sym_store_name("far_away", 8);
  target->name_length = 8;
  {
    // The inner block ends the writer's life before readelf opens the object.
    std::unique_ptr<ObjectWriter> w = elf_writer_create(obj.c_str());
    const std::string name = ".data_twenty_chars_x";
    ASSERT_EQ(name.size(), 20u);
    int32_t section = -1;
    w->defineSection(15, static_cast<uint16_t>(name.size()), name.c_str(), 4, 0, &section);
    ASSERT_GE(section, 0);
    w->declareSymbol(2, target);
    const uint8_t zero[4] = {};
    // Four zero bytes tied to target should yield one R_386_32 relocation against far_away, and
    // with it the relocation section whose name is under test.
    w->emitDataAt(section, 0, 4, 1, zero, 1, target);
    w->finishAllSections(true);
  }
  std::string sections = objoutTool("readelf -SW " + obj);
  // The trailing space in the pattern shows that the name ends there.
  EXPECT_NE(sections.find(".rel.data_twenty_chars_x "), std::string::npos) << sections;
  std::string relocs = objoutTool("readelf -rW " + obj);
  EXPECT_NE(relocs.find("Relocation section '.rel.data_twenty_chars_x'"), std::string::npos)
      << relocs;
  EXPECT_NE(relocs.find("R_386_32"), std::string::npos) << relocs;
  EXPECT_NE(relocs.find("far_away"), std::string::npos) << relocs;
  EXPECT_EQ(objoutTool("eu-elflint --gnu-ld " + obj + " 2>&1"), "No errors\n");
  // The output also holds the linker's messages, so a bare 0 means that it succeeded and printed
  // nothing.
  EXPECT_EQ(objoutTool("ld -m elf_i386 -r " + obj + " -o " + dir + "/r.o 2>&1; echo $?"), "0\n");
  cgtest::reset_all();
}

} // namespace

namespace {

std::string objout_file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text longer than a stream's slack goes to the file after what the buffer
// holds, so the order stays; both listings receive every line.
TEST(Listing, LongTextKeepsItsPlaceInBothListings) {
  // Each size reopens the same two files, so the exact comparison would also catch text left from
  // the round before. Short lines of 8 or 9 bytes alternate with the long blocks, which makes the
  // buffer hold something whenever a long block arrives. The fill letter changes with each block,
  // so neighbours that swapped places would be noticed.
  cgtest::reset_all();
  std::string dir = cgtest::temp_dir() + "/listing_streams";
  std::filesystem::create_directories(dir);
  for (size_t long_size : {551u, 552u, 553u, 585u, 586u, 9000u, 20000u}) {
    lst_reset();
    std::string cod = dir + "/u.cod", asm_name = dir + "/u.asm";
    lst_open_primary(cod.c_str());
    lst_open_secondary(asm_name.c_str());
    lst_select_writers();
    std::string expected;
    for (int i = 0; i < 40; ++i) {
      std::string small = "line " + std::to_string(i) + "\r\n";
      std::string big(long_size, static_cast<char>('a' + i % 26));
      lst_write(small);
      lst_write_drain(big.data(), big.size());
      expected += small + big;
    }
    std::string tail = "end\r\n";
    // A short text through the long-text call must also land after everything written before it.
    lst_write_long(tail.data(), tail.size());
    expected += tail;
    // Both listings are completed here, before their files are read back.
    lst_append_temp_primary();
    lst_append_temp_secondary();
    EXPECT_EQ(objout_file_text(cod), expected) << long_size;
    EXPECT_EQ(objout_file_text(asm_name), expected) << long_size;
  }
  lst_reset();
  cgtest::reset_all();
}

} // namespace
