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

// Reads .text with objcopy and readelf and its boundaries with objdump; fails the test on error.
Text_Section load_text_section(const std::string &elf_path);

} // namespace idsl_test
