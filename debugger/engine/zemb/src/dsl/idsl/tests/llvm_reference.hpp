// LLVM's disassembler as the reference for the x86 decoder, with the comparison rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace idsl_test {

// One LLVM disassembler context (Intel printer, hexadecimal immediates).
class Llvm_Disassembler {
public:
  explicit Llvm_Disassembler(bool code32);
  ~Llvm_Disassembler();
  Llvm_Disassembler(const Llvm_Disassembler &) = delete;
  Llvm_Disassembler &operator=(const Llvm_Disassembler &) = delete;

  // Length of the instruction in the 16-byte window (0 invalid) and its text.
  unsigned decode(const std::uint8_t *window, std::uint32_t pc, std::string &text);

private:
  void *ctx_; // LLVMDisasmContextRef
};

// Our decode of a 16-byte window.
struct Our_Decode {
  std::uint32_t length = 0, kind = 0, value = 0;
  std::string mnemonic, operands;
};
Our_Decode decode_ours(const std::uint8_t *window, std::uint32_t available, std::uint32_t address,
                       bool code32);

// Compares a valid decode of ours with LLVM's under the agreed normalising rules and the named
// deliberate differences. Answers the reason when they disagree.
std::optional<std::string> compare_with_llvm(const std::uint8_t *window, std::uint32_t address,
                                             bool code32, const Our_Decode &ours,
                                             Llvm_Disassembler &llvm);

// Hex text of bytes, blank separated.
std::string hex_bytes(const std::uint8_t *bytes, std::size_t n);

} // namespace idsl_test
