// Real compiler output: C compiled for i386 by clang at -O0, -O2 and -Os. Walking each .text
// as the disassembly view does must give objdump's boundaries and branch targets, every
// instruction valid and agreeing with LLVM.
#include "corpus_support.hpp"
#include "length_map_property.hpp"
#include "llvm_reference.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "idsl/instruction_info.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/x86_decoder.hpp"
#include "istring.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

using namespace idsl_test;

namespace {

std::string object_path(const std::string &name) {
  const char *dir = std::getenv("IDSL_C_CORPUS_DIR");
  return std::string(dir ? dir : ".") + "/" + name + ".o";
}

struct Owned_Block {
  CUL_Pointer_List<Instruction_Info> list{0};
  ~Owned_Block() {
    for (std::uint32_t i = 0; i < list.count(); ++i)
      delete list.at(i);
  }
};

class X86CompilerOutput : public testing::TestWithParam<const char *> {};

TEST_P(X86CompilerOutput, WalkMatchesObjdumpAndLlvm) {
  Text_Section t = load_text_section(object_path(GetParam()));
  ASSERT_EQ(t.address, 0u);
  ASSERT_FALSE(t.starts.empty());

  Intel_Instruction_Set set;
  CUL_Buffer code(t.bytes.data(), static_cast<std::uint32_t>(t.bytes.size()));
  Unsigned_Bits start(0u);
  Owned_Block block;
  set.disassemble_block(block.list, code, &start, 0, 0, 0, nullptr);
  ASSERT_EQ(block.list.count(), t.starts.size()) << "instruction count differs from objdump";

  Llvm_Disassembler llvm(true);
  std::size_t failures = 0;
  std::string listing;
  auto report = [&](const std::string &why) {
    if (++failures <= 30)
      listing += why + "\n";
  };
  for (std::uint32_t i = 0; i < block.list.count(); ++i) {
    const Instruction_Info &insn = *block.list.at(i);
    std::uint32_t at = insn.address().low_word();
    std::uint8_t window[16] = {};
    std::size_t n = std::min<std::size_t>(16, t.bytes.size() - at);
    std::memcpy(window, t.bytes.data() + at, n);
    IString text;
    insn.append_mnemonic_text(text);
    std::string where = hex_bytes(window, std::max(1u, insn.length())) + " at " +
                        std::to_string(at) + " (" + text.data() + ")";
    if (at != t.starts[i]) {
      report(where + ": objdump starts an instruction at " + std::to_string(t.starts[i]));
      break; // every later boundary is off as well
    }
    if (!insn.is_valid()) {
      report(where + ": invalid");
      continue;
    }
    const Unsigned_Bits *target = insn.target();
    if ((target != nullptr) != static_cast<bool>(t.has_direct_target[i]))
      report(where + ": direct target present in only one of ours and objdump");
    else if (target && target->low_word() != t.direct_targets[i])
      report(where + ": target differs from objdump's " + std::to_string(t.direct_targets[i]));
    Our_Decode ours = decode_ours(window, static_cast<std::uint32_t>(n), at, true);
    if (ours.length != insn.length())
      report(where + ": the instruction object and the decoder disagree");
    else if (auto why = compare_with_llvm(window, at, true, ours, llvm))
      report(*why);
  }
  EXPECT_EQ(failures, 0u) << listing;
}

TEST_P(X86CompilerOutput, LengthMapAnswersAsTheBlock) {
  Text_Section t = load_text_bytes(object_path(GetParam()));
  check_length_map_against_block(t.bytes, t.address, 0);
}

const char *const objects[] = {"x87_math_O0",    "x87_math_O2",    "x87_math_Os",
                               "mmx_ops_O0",     "mmx_ops_O2",     "mmx_ops_Os",
                               "integer_ops_O0", "integer_ops_O2", "integer_ops_Os"};

INSTANTIATE_TEST_SUITE_P(Objects, X86CompilerOutput, testing::ValuesIn(objects),
                         [](const testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param);
                         });

// The corpus must hold what it was written for, whatever the compiler's choices.
TEST(X86CompilerOutputCorpus, HoldsTheInstructionFamilies) {
  std::set<std::string> seen;
  Intel_Instruction_Set set;
  for (const char *name : objects) {
    Text_Section t = load_text_bytes(object_path(name));
    CUL_Buffer code(t.bytes.data(), static_cast<std::uint32_t>(t.bytes.size()));
    Owned_Block block;
    set.disassemble_block(block.list, code, nullptr, 0, 0, 1, nullptr);
    for (std::uint32_t i = 0; i < block.list.count(); ++i) {
      IString text;
      block.list.at(i)->append_mnemonic_text(text);
      seen.insert(text.data());
    }
  }
  auto has_prefix = [&](const std::string &p) {
    return std::any_of(seen.begin(), seen.end(),
                       [&](const std::string &m) { return m.rfind(p, 0) == 0; });
  };
  for (const char *family :
       {"FLD",       "FSTP",      "FISTP",   "FILD", "FNSTCW", "FLDCW", "FUCOMIP", "FCMOV",
        "FXCH",      "CMOV",      "SET",     "SHLD", "SHRD",   "BSF",   "BSR",     "BSWAP",
        "REP MOVSD", "REP STOSD", "MOVQ",    "MOVD", "PADDW",  "PSLLW", "PSRAD",   "PCMPGTW",
        "PUNPCKLBW", "PACKSSWB",  "PMADDWD", "EMMS", "LOCK ",  "XCHG",  "MOVZX",   "MOVSX",
        "IMUL",      "IDIV",      "JMP",     "CALL", "RET"})
    EXPECT_TRUE(has_prefix(family)) << family;
}

} // namespace
