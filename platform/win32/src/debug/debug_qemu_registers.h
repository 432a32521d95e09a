// The register block of the stub's g/G packets, laid out by name from its
// target description, and its mapping to the i386 CONTEXT.
#pragma once

#include "win32/debug.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win32::debug {

class RegisterLayout {
public:
  struct Register {
    std::string name;
    int number = 0;
    uint32_t offset = 0; // in the g block
    uint32_t size = 0;   // bytes
  };

  // Reads the description through FETCH (annex name -> whole document),
  // following its includes. Nullopt when a register the context needs is
  // missing or the description cannot be read.
  static std::optional<RegisterLayout>
  from_description(const std::function<std::optional<std::string>(const std::string &)> &fetch);
  // The same from documents already read (tests).
  static std::optional<RegisterLayout> from_documents(const std::vector<std::string> &documents);

  // The registers every layout has, the general ones first in encoding
  // order (eax ecx edx ebx esp ebp esi edi).
  // clang-format off
  enum class Known : uint8_t {
    eax, ecx, edx, ebx, esp, ebp, esi, edi, eip, eflags, cs, ss, ds, es, fs, gs,
    st0, st1, st2, st3, st4, st5, st6, st7, fctrl, fstat, count
  };
  // clang-format on
  static Known general(int encoding) { return static_cast<Known>(encoding); }

  uint32_t size() const { return size_; }
  const Register *find(std::string_view name) const;
  std::optional<uint32_t> value(std::span<const uint8_t> block, std::string_view name) const;
  // A 32-bit register of a whole block (0 from a short one); its change.
  uint32_t value(std::span<const uint8_t> block, Known reg) const;
  void set_value(std::span<uint8_t> block, Known reg, uint32_t value) const;

  // Every group but the debug registers, from a g block. The x87 registers
  // come in physical order; RegisterArea gets them in stack order, the tags
  // computed from their contents and the error pointers 0.
  void to_context(std::span<const uint8_t> block, CONTEXT &context) const;
  // The SSE registers go to and from the extended area, where the stub has
  // them (a description without them leaves it zero).
  // Writes CONTEXT's registers into BLOCK (the debug registers, the tag word
  // and the error pointers stay as BLOCK holds them).
  void from_context(const CONTEXT &context, std::vector<uint8_t> &block) const;
  // The registers whose bytes differ between two blocks.
  std::vector<const Register *> changed(std::span<const uint8_t> before,
                                        std::span<const uint8_t> after) const;

private:
  // NAME when the block has it, SIZE bytes wide.
  const Register *sse_register(std::string_view name, uint32_t size) const;
  static std::optional<RegisterLayout> from_registers(std::vector<Register> registers);

  uint32_t offset(Known reg) const { return offsets_[static_cast<size_t>(reg)]; }

  std::vector<Register> registers_;
  uint32_t size_ = 0;
  std::array<uint32_t, static_cast<size_t>(Known::count)> offsets_{};
  // Where the block has mxcsr and xmm0-xmm7 (nullopt: it has none), found
  // once: a context goes to and from the block at every stop.
  std::optional<uint32_t> mxcsr_offset_;
  std::array<std::optional<uint32_t>, 8> xmm_offsets_{};
};

// The fnsave tag of an 80-bit register: 0 valid, 1 zero, 2 special.
unsigned x87_tag(std::span<const uint8_t, 10> value);

} // namespace win32::debug
