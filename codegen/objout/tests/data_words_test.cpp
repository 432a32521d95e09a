// Data words placed in the code (a decimal program after its interpreter
// call) and the address of a label further on, judged by objcopy and readelf.
#include "cgtest/support.h"

#include "objout/encode.h"
#include "select/insn.h"
#include "symbols/symbol.h"
#include "tool_output.h"
#include "wctools/builder.h"
#include "wctools/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace {

TEST(Encoder, DataRowsGiveTheirBytes) {
  IlSymbol item{};
  struct Case {
    const char *name;
    int16_t op;
    uint8_t kind;
    int32_t value;
    std::vector<uint8_t> bytes;
    bool relocated;
  } cases[] = {
      {"dd value", I_DD, K_IMM, 0x00144000, {0x00, 0x40, 0x14, 0x00}, false},
      {"dd address", I_DD, K_SYMADDR, 8, {0x08, 0x00, 0x00, 0x00}, true},
      {"dw", 273, K_IMM, 0xD6D6, {0xD6, 0xD6}, false},
      {"db", I_DB, K_IMM, 0x7F, {0x7F}, false},
  };
  for (const Case &c : cases) {
    MachInsn m{};
    m.op = c.op;
    m.kind1 = c.kind;
    m.imm = c.value;
    m.ref1 = c.kind == K_SYMADDR ? &item : nullptr;
    EncodedInsn e;
    encode_insn(&m, 0x20, nullptr, e);
    EXPECT_EQ(std::vector<uint8_t>(e.bytes, e.bytes + e.length), c.bytes) << c.name;
    ASSERT_EQ(e.fixup_count, c.relocated ? 1 : 0) << c.name;
    if (c.relocated) {
      EXPECT_EQ(e.fixups[0].position, 0) << c.name;
      EXPECT_EQ(e.fixups[0].type, 1) << c.name;
      EXPECT_EQ(e.fixups[0].target, &item) << c.name;
    }
  }
}

std::string tool(const std::string &command) { return tool_output(command); }

std::vector<uint8_t> file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t word_at(const std::vector<uint8_t> &b, uint32_t at) {
  if (at + 4 > b.size())
    return 0xFFFFFFFFu;
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Offset -> symbol name of every relocation of .text (readelf -rW).
std::map<uint32_t, std::pair<std::string, std::string>>
text_relocations(const std::string &obj, const std::string &section = ".text") {
  std::map<uint32_t, std::pair<std::string, std::string>> out;
  std::istringstream in(tool("readelf -rW " + obj));
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Relocation section", 0) == 0) {
      inside = line.find("'.rel" + section + "'") != std::string::npos;
      continue;
    }
    std::istringstream f(line);
    std::string offset, info, type, value, name;
    if (!inside || !(f >> offset >> info >> type >> value >> name) ||
        offset.find_first_not_of("0123456789abcdef") != std::string::npos)
      continue;
    out[static_cast<uint32_t>(std::stoul(offset, nullptr, 16))] = {type, name};
  }
  return out;
}

// b = a - b: one eSubtract321 instruction (three packed operands of 5 digits)
// in a program that the procedure jumps over.
TEST(ElfObject, DecimalProgramWordsAndItsAddressReachTheObject) {
  std::string dir = cgtest::temp_dir() + "/data_words";
  std::filesystem::create_directories(dir);
  wcb::UnitFiles files;
  std::string error;
  ASSERT_TRUE(wcb::assemble(R"(options lang=5 level=1
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=9 size=5 align=1 name="a"
declare sym=$b class=4 dtype=9 size=5 align=1 name="b"
entry sym=$f linkage=31
file w
entry/sym sym=$f
load/sym sym=$a
load/sym sym=$b
sub/plain
store/sym sym=$b
ret/plain
exit/plain
)",
                            files, error))
      << error;
  ASSERT_TRUE(wcb::write_files(dir + "/u", files));
  auto r = cgtest::run_program(
      {cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T", "S", "-O", "u.o"}, dir, {});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string obj = dir + "/u.o";
  ASSERT_EQ(tool("objcopy -O binary --only-section=.text " + obj + " " + dir + "/text.bin"), "");
  std::vector<uint8_t> text = file_bytes(dir + "/text.bin");
  auto rels = text_relocations(obj);

  // mov eax, offset PROG: b8 and a field relocated against .text that holds
  // PROG's offset in the section.
  uint32_t mov = 0;
  while (mov < text.size() && text[mov] != 0xB8)
    ++mov;
  ASSERT_LT(mov, text.size()) << tool("objdump -dr " + obj);
  ASSERT_EQ(rels.count(mov + 1), 1u) << tool("readelf -rW " + obj);
  EXPECT_EQ(rels[mov + 1], std::make_pair(std::string("R_386_32"), std::string(".text")));
  uint32_t prog = word_at(text, mov + 1);
  ASSERT_LT(prog, text.size()) << tool("objdump -dr " + obj);
  EXPECT_EQ(prog % 4, 0u);

  // The program: code and flags, three descriptors, the items b, b, a (each
  // a zero field relocated against its symbol), the closing zero word.
  const uint32_t packed5 = (1u << 14) | (5u << 18);
  std::vector<uint32_t> want{0xC2, packed5, packed5, packed5, 0, 0, 0, 0};
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(word_at(text, prog + 4 * uint32_t(i)), want[i]) << "word " << i;
  const char *items[] = {"b", "b", "a"};
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(rels.count(prog + 16 + 4 * i), 1u) << i << "\n" << tool("readelf -rW " + obj);
    EXPECT_EQ(rels[prog + 16 + 4 * i],
              std::make_pair(std::string("R_386_32"), std::string(items[i])));
  }
  EXPECT_EQ(rels.count(prog + 28), 0u); // the closing word
  // The jump over the program lands right after its closing word.
  std::string dis = tool("objdump -d --stop-address=" + std::to_string(prog) + " " + obj);
  char target[32];
  std::snprintf(target, sizeof target, "jmp    %x ", prog + 32);
  EXPECT_NE(dis.find(target), std::string::npos) << dis;
  EXPECT_EQ(tool("eu-elflint --gnu-ld " + obj + " 2>&1"), "No errors\n");
}

// A nested procedure's labels are made before it has a section: the address
// of its program is still relocated against the procedure's own section, at
// the program's place.
TEST(ElfObject, NestedProcedureProgramAddress) {
  std::string dir = cgtest::temp_dir() + "/data_words_nested";
  std::filesystem::create_directories(dir);
  wcb::UnitFiles files;
  std::string error;
  ASSERT_TRUE(wcb::assemble(R"(options lang=5 level=1
declare sym=$outer class=10 dtype=14 name="outer"
declare sym=$t class=1 dtype=9 size=7 owner=$outer name="t"
declare sym=$inner class=14 dtype=14 owner=$outer name="inner"
declare sym=$b class=4 dtype=9 size=7 align=1 name="b"
entry sym=$outer linkage=31
entry sym=$inner linkage=31 level=2
file w
entry/sym sym=$outer
call/call callee=$inner args=0
eval/plain
ret/plain
exit/plain
entry/sym sym=$inner
load/sym sym=$b
store/sym sym=$t
ret/plain
exit/plain
)",
                            files, error))
      << error;
  ASSERT_TRUE(wcb::write_files(dir + "/u", files));
  auto r = cgtest::run_program(
      {cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T", "S", "-O", "u.o"}, dir, {});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string obj = dir + "/u.o";
  // The nested procedure (class 14) has a section of its own.
  const std::string section = ".text.inner";
  ASSERT_EQ(
      tool("objcopy -O binary --only-section=" + section + " " + obj + " " + dir + "/text.bin"),
      "");
  std::vector<uint8_t> text = file_bytes(dir + "/text.bin");
  int programs = 0;
  for (const auto &[offset, rel] : text_relocations(obj, section)) {
    if (rel.second != section || offset == 0 || text[offset - 1] != 0xB8)
      continue;
    uint32_t prog = word_at(text, offset);
    ASSERT_LT(prog, text.size()) << tool("objdump -dr " + obj);
    // eMove21 of t (through a frame word with its address, flag 0x10) from b.
    EXPECT_EQ(word_at(text, prog), 0x1088u) << tool("objdump -dr " + obj);
    ++programs;
  }
  EXPECT_EQ(programs, 1);
  EXPECT_EQ(tool("eu-elflint --gnu-ld " + obj + " 2>&1"), "No errors\n");
}

} // namespace
