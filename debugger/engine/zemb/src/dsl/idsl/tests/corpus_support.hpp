// Code corpora for the differential tests: .text bytes of an ELF file and objdump's boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace idsl_test {

struct Text_Section {
  std::uint32_t address = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> starts;         // instruction starts by objdump (addresses)
  std::vector<std::uint32_t> direct_targets; // parallel: target objdump prints, or 0
  std::vector<bool> has_direct_target;
};

// The i386 libstdc++ of the 32-bit C++ run-time package: large code from another compiler.
inline const char *const libstdcxx_path = "/usr/lib32/libstdc++.so.6";

// Reads .text with objcopy and its address with readelf; throws on error.
Text_Section load_text_bytes(const std::string &elf_path);

// As load_text_bytes, with the instruction boundaries and direct branch targets by objdump.
Text_Section load_text_section(const std::string &elf_path);

} // namespace idsl_test
