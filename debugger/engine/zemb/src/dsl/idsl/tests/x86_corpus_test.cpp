// Real code: the i386 libstdc++ .text, walked at objdump's instruction boundaries; ours and
// LLVM must agree wherever ours says valid, and ours may refuse only known cases.
#include "corpus_support.hpp"
#include "length_map_property.hpp"
#include "llvm_reference.hpp"

#include "cul/cul_buffer.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/x86_decoder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace idsl_test;

namespace {

// Mnemonics LLVM shows that the decoder does not know.
const std::set<std::string> outside_our_list = {"endbr32", "tzcnt", "pause", "rdrand", "rdseed"};

std::string llvm_mnemonic(const std::string &text) {
  std::istringstream in(text);
  std::string word;
  while (in >> word)
    if (word != "rep" && word != "repne" && word != "lock" && word != "notrack")
      return word;
  return "";
}

bool is_string_mnemonic(const std::string &m) {
  for (const char *s : {"movs", "cmps", "stos", "lods", "scas", "ins", "outs"})
    if (m.rfind(s, 0) == 0)
      return true;
  return false;
}

// Ours refuses by a prefix rule: F2/F3 before a non-string instruction, or a segment override
// that no memory operand uses.
bool refused_by_prefix_rule(const std::uint8_t *w, const std::string &llvm_text) {
  std::string m = llvm_mnemonic(llvm_text);
  for (int i = 0; i < 15; ++i) {
    std::uint8_t b = w[i];
    if (b == 0xF2 || b == 0xF3) {
      if (!is_string_mnemonic(m))
        return true;
    } else if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65) {
      if (llvm_text.find('[') == std::string::npos)
        return true;
    } else if (b != 0x66 && b != 0x67 && b != 0xF0) {
      return false;
    }
  }
  return false;
}

TEST(X86Corpus, LibstdcxxTextAgreesWithLlvmAtObjdumpBoundaries) {
  Text_Section t = load_text_section(libstdcxx_path);
  ASSERT_GT(t.bytes.size(), 500000u);
  ASSERT_GT(t.starts.size(), 100000u);
  Llvm_Disassembler llvm(true);
  std::size_t valid = 0, refused = 0, failures = 0;
  std::string listing;
  auto report = [&](const std::string &why) {
    if (++failures <= 40)
      listing += why + "\n";
  };
  for (std::size_t k = 0; k < t.starts.size(); ++k) {
    std::uint32_t at = t.starts[k] - t.address;
    ASSERT_LT(at, t.bytes.size());
    std::uint8_t window[16] = {};
    std::size_t n = std::min<std::size_t>(16, t.bytes.size() - at);
    std::memcpy(window, t.bytes.data() + at, n);
    std::uint32_t next = k + 1 < t.starts.size()
                             ? t.starts[k + 1]
                             : t.address + static_cast<std::uint32_t>(t.bytes.size());
    Our_Decode ours = decode_ours(window, static_cast<std::uint32_t>(n), t.starts[k], true);
    if (ours.kind == kind_invalid) {
      ++refused;
      std::string text;
      llvm.decode(window, t.starts[k], text);
      if (!outside_our_list.count(llvm_mnemonic(text)) && !refused_by_prefix_rule(window, text))
        report(hex_bytes(window, next - t.starts[k]) + ": ours refuses \"" + text + "\"");
      continue;
    }
    ++valid;
    if (t.starts[k] + ours.length != next)
      report(hex_bytes(window, ours.length) + ": length differs from objdump");
    bool relative = ours.kind == kind_relative_jump || ours.kind == kind_relative_call;
    if (relative &&
        (!t.has_direct_target[k] || t.starts[k] + ours.length + ours.value != t.direct_targets[k]))
      report(hex_bytes(window, ours.length) + ": branch target differs from objdump");
    if (auto why = compare_with_llvm(window, t.starts[k], true, ours, llvm))
      report(*why);
  }
  EXPECT_EQ(failures, 0u) << listing;
  EXPECT_LT(refused, t.starts.size() / 20) << "refused " << refused;
  RecordProperty("instructions", std::to_string(t.starts.size()));
  RecordProperty("refused", std::to_string(refused));
}

TEST(X86Corpus, LibstdcxxLengthMapAnswersAsTheBlock) {
  Text_Section t = load_text_bytes(libstdcxx_path);
  ASSERT_GT(t.bytes.size(), 500000u);
  check_length_map_against_block(t.bytes, t.address, 0);
}

// One walk over the code by the decoder's own lengths, with every result as text.
std::vector<std::string> walk(const Text_Section &t) {
  std::vector<std::string> out;
  out.reserve(t.bytes.size() / 3);
  char mnemonic[x86_mnemonic_text_size], operands[x86_operand_text_size], hex[x86_hex_text_size];
  for (std::size_t at = 0; at < t.bytes.size();) {
    std::uint32_t length = 0, kind = 0, value = 0;
    disassemble_instruction(t.bytes.data() + at, static_cast<std::uint32_t>(t.bytes.size() - at),
                            t.address + static_cast<std::uint32_t>(at), 7, &length, &kind, &value,
                            mnemonic, operands, hex);
    out.push_back(std::string(mnemonic) + '|' + operands + '|' + hex + '|' + std::to_string(kind) +
                  '|' + std::to_string(value));
    at += length;
  }
  return out;
}

TEST(X86Corpus, TwoThreadsDecodingLibstdcxxGetTheSerialResults) {
  Text_Section t = load_text_bytes(libstdcxx_path);
  std::vector<std::string> serial = walk(t), a, b;
  ASSERT_GT(serial.size(), 100000u);
  // Both threads start together, so their decodes overlap.
  std::atomic<int> ready{0};
  auto run = [&](std::vector<std::string> &out) {
    ++ready;
    while (ready.load() < 2)
      std::this_thread::yield();
    out = walk(t);
  };
  std::thread ta(run, std::ref(a)), tb(run, std::ref(b));
  ta.join();
  tb.join();
  EXPECT_TRUE(a == serial);
  EXPECT_TRUE(b == serial);
}

} // namespace
