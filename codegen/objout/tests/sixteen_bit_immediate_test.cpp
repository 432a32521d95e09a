// Immediates of 16 bits take 2 bytes, relocated or not: objdump reads a run
// of them back at the encoded offsets. The flat selector of the 16-to-32
// entry is a 2-byte selector fixup, which the OMF object carries; the 16- or
// 8-bit part of a symbol's address has no relocation in either object format
// and ends the run with message 17, as does a selector in an ELF object.
#include "cgtest/support.h"

#include "objout/elf_writer.h"
#include "objout/encode.h"
#include "select/insn.h"
#include "symbols/symbol.h"
#include "tool_output.h"
#include "wctools/builder.h"
#include "wctools/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kBp = HW_AX + (HW_EBP - HW_EAX); // the 16-bit forms follow the 32-bit order

// op B, A with A an immediate (kind K_IMM) or an address (K_SYMADDR, the
// symbol in `sym`, none for the flat selector); B a register or [eax].
MachInsn immediate_into(int16_t op, uint8_t size, uint8_t kind, int32_t value, IlSymbol *sym,
                        uint8_t hw, MemOperand *at_eax = nullptr) {
  MachInsn m{};
  m.op = op;
  m.size = size;
  m.kind1 = kind;
  m.imm = value;
  m.ref1 = sym;
  m.dest = 1;
  if (at_eax != nullptr) {
    m.kind2 = K_BASE;
    m.hw2 = HW_EAX;
    m.mem = at_eax;
  } else {
    m.kind2 = K_REG;
    m.hw2 = hw;
  }
  return m;
}

MachInsn push(uint8_t size, uint8_t kind, int32_t value, IlSymbol *sym) {
  MachInsn m{};
  m.op = I_PUSH;
  m.size = size;
  m.kind1 = kind;
  m.imm = value;
  m.ref1 = sym;
  return m;
}

std::string source_dir() {
  const char *source = std::getenv("ORX_SOURCE_DIR");
  return source != nullptr ? std::string(source)
                           : (std::filesystem::path(__FILE__).parent_path() / "../../..").string();
}

TEST(SixteenBitImmediates, FieldsHaveTheOperandSize) {
  IlSymbol item{};
  MemOperand at_eax{nullptr, 0, nullptr};
  struct Case {
    const char *name;
    MachInsn insn;
    const char *objdump;
    int fixups;
    uint8_t type;
    uint8_t width;
  } cases[] = {
      {"mov bp, the flat selector", immediate_into(I_MOV, 2, K_SYMADDR, 0, nullptr, kBp),
       "mov bp,0x0", 1, 7, 2},
      {"mov word ptr [eax], the flat selector",
       immediate_into(I_MOV, 2, K_SYMADDR, 0, nullptr, 0, &at_eax), "mov WORD PTR [eax],0x0", 1, 7,
       2},
      {"push word 1234h", push(2, K_IMM, 0x1234, nullptr), "pushw 0x1234", 0, 0, 0},
      {"mov word ptr [eax], 1234h", immediate_into(I_MOV, 2, K_IMM, 0x1234, nullptr, 0, &at_eax),
       "mov WORD PTR [eax],0x1234", 0, 0, 0},
      {"add ax, 1234h", immediate_into(I_ADD, 2, K_IMM, 0x1234, nullptr, HW_AX), "add ax,0x1234", 0,
       0, 0},
      {"cmp word ptr [eax], 1234h", immediate_into(I_CMP, 2, K_IMM, 0x1234, nullptr, 0, &at_eax),
       "cmp WORD PTR [eax],0x1234", 0, 0, 0},
      {"push offset item", push(4, K_SYMADDR, 8, &item), "push 0x8", 1, 1, 4},
      {"mov eax, offset item", immediate_into(I_MOV, 4, K_SYMADDR, 0, &item, HW_EAX), "mov eax,0x0",
       1, 1, 4},
  };
  std::string bytes;
  std::vector<uint32_t> offsets;
  for (const Case &c : cases) {
    EncodedInsn e;
    encode_insn(&c.insn, static_cast<uint32_t>(bytes.size()), nullptr, e);
    offsets.push_back(static_cast<uint32_t>(bytes.size()));
    bytes.append(reinterpret_cast<const char *>(e.bytes), e.length);
    ASSERT_EQ(e.fixup_count, c.fixups) << c.name;
    if (c.fixups == 0)
      continue;
    // The relocated field is the immediate: the instruction's last bytes.
    EXPECT_EQ(e.fixups[0].type, c.type) << c.name;
    EXPECT_EQ(e.fixups[0].width, c.width) << c.name;
    EXPECT_EQ(e.fixups[0].position + c.width, e.length) << c.name;
    EXPECT_EQ(e.fixups[0].target, c.type == 7 ? nullptr : &item) << c.name;
  }
  std::string dir = cgtest::temp_dir() + "/sixteen_bit_immediates";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/code.bin", std::ios::binary) << bytes;
  auto decoded = cgtest::objdump_raw_i386(dir + "/code.bin");
  ASSERT_EQ(decoded.size(), std::size(cases)) << bytes.size() << " bytes";
  for (size_t i = 0; i < decoded.size(); ++i) {
    EXPECT_EQ(decoded[i].first, offsets[i]) << cases[i].name;
    EXPECT_EQ(decoded[i].second, cases[i].objdump) << cases[i].name;
  }
}

TEST(SixteenBitImmediates, PartOfASymbolsAddressIsRefused) {
  IlSymbol item{};
  MemOperand at_eax{nullptr, 0, nullptr};
  const struct {
    const char *name;
    MachInsn insn;
  } cases[] = {
      {"push word offset item", push(2, K_SYMADDR, 0, &item)},
      {"mov ax, offset item", immediate_into(I_MOV, 2, K_SYMADDR, 0, &item, HW_AX)},
      {"mov word ptr [eax], offset item",
       immediate_into(I_MOV, 2, K_SYMADDR, 0, &item, 0, &at_eax)},
      {"add ax, offset item", immediate_into(I_ADD, 2, K_SYMADDR, 0, &item, HW_AX)},
      {"mov al, offset item", immediate_into(I_MOV, 1, K_SYMADDR, 0, &item, HW_AL)},
      {"mov al, the flat selector", immediate_into(I_MOV, 1, K_SYMADDR, 0, nullptr, HW_AL)},
  };
  for (const auto &c : cases)
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO); // the message, where the death test reads
          EncodedInsn e;
          encode_insn(&c.insn, 0, nullptr, e);
        },
        ::testing::ExitedWithCode(16), "4017")
        << c.name;
}

// ELF has no relocation for a selector.
TEST(SixteenBitImmediates, ElfObjectRefusesASelectorField) {
  std::string dir = cgtest::temp_dir() + "/elf_selector";
  std::filesystem::create_directories(dir);
  std::string obj = dir + "/u.o";
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::unique_ptr<ObjectWriter> w = elf_writer_create(obj.c_str());
        w->beginObject(obj.c_str());
        w->openSectionBuffer(1, 300, nullptr);
        const uint8_t field[2] = {};
        w->emitDataAt(1, 0, 2, 1, field, 7, nullptr);
      },
      ::testing::ExitedWithCode(16), "4017");
}

// The 16-to-32 entry of a _Far16_Pascal procedure in an OMF object: the
// selector that mov bp loads is a 2-byte field at the end of the
// instruction, with a selector fixup of the data segment in the flat group.
TEST(SixteenBitImmediates, FlatSelectorOfTheEntryIsFixedUpInTheOmfObject) {
  std::string dir = cgtest::temp_dir() + "/far16_selector";
  std::filesystem::create_directories(dir);
  const std::string text = "options lang=4 level=1\n"
                           "type type=&t4 size=4 dtype=5\n"
                           "declare sym=$f class=10 dtype=14 name=\"f\"\n"
                           "declare sym=$y class=4 dtype=5 size=4 align=4 name=\"y\"\n"
                           "declare sym=$a class=2 dtype=5 size=2 owner=$f name=\"a\"\n"
                           "declare sym=$b class=2 dtype=5 size=4 owner=$f name=\"b\"\n"
                           "entry sym=$f linkage=8 type=&t4\n"
                           "file w\n"
                           "entry/sym sym=$f\nparm/sym sym=$a\nparm/sym sym=$b\n"
                           "load/sym sym=$b\nstore/sym sym=$y\nret/plain\nexit/plain\n";
  wcb::UnitFiles files;
  std::string error;
  ASSERT_TRUE(wcb::assemble(text, files, error)) << error;
  ASSERT_TRUE(wcb::write_files(dir + "/u", files));
  auto r = cgtest::run_program({cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T", "O",
                                "-I", "0", "-O", "u.obj"},
                               dir);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::string omfdump = "/usr/bin/python3 " + source_dir() + "/tools/omfdump/omfdump.py ";
  int status = -1;
  std::string out =
      tool_output(omfdump + "--image CODE32 " + dir + "/code.bin " + dir + "/u.obj 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  auto decoded = cgtest::objdump_raw_i386(dir + "/code.bin");
  size_t mov = 0;
  while (mov < decoded.size() && decoded[mov].second != "mov bp,0x0")
    ++mov;
  ASSERT_LT(mov + 1, decoded.size()) << "no mov bp, selector";
  // The next instruction follows the 4 bytes 66 bd xx xx.
  EXPECT_EQ(decoded[mov + 1].first, decoded[mov].first + 4);
  EXPECT_EQ(decoded[mov + 1].second, "mov ds,ebp");
  std::string fixups = tool_output(omfdump + "--fixups CODE32 " + dir + "/u.obj 2>&1", &status);
  ASSERT_EQ(status, 0) << fixups;
  std::string field = std::to_string(decoded[mov].first + 2) + " 2";
  std::istringstream in(fixups);
  bool found = false;
  for (std::string line; std::getline(in, line);)
    found = found || line == field;
  EXPECT_TRUE(found) << "no 2-byte fixup at " << field << ":\n" << fixups;
  // A selector (location "base") of target thread 3, DATA32, in frame thread 1.
  std::string records = tool_output(omfdump + dir + "/u.obj 2>&1", &status);
  ASSERT_EQ(status, 0) << records;
  std::regex selector("\"fixdat\": 159, \"frame_thread\": 1, \"kind\": \"fixup\", \"locat\": "
                      "[0-9]+, \"location\": \"base\", \"offset\": " +
                      std::to_string(decoded[mov].first + 2) + ",");
  EXPECT_TRUE(std::regex_search(records, selector)) << records;
}

} // namespace
