// What llvm-readobj-14 says of a PE image: the oracle of the image tests.
#pragma once

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool_output.h"

namespace readobj {

struct Oracle_Section {
  uint32_t number = 0;
  std::string name;
  uint32_t virtual_size = 0;
  uint32_t rva = 0;
  uint32_t raw_size = 0;
  uint32_t raw_pointer = 0;
  uint32_t characteristics = 0;
};

struct Oracle {
  bool dll = false;
  uint32_t entry = 0;
  uint32_t image_base = 0;
  // Stays 0 when the tool prints no such line; expected_kind takes 0 to mean that there is no
  // debug directory.
  uint32_t debug_rva = 0;
  std::vector<Oracle_Section> sections;
  std::vector<std::pair<std::string, uint32_t>> exports; // named rows
};

// Base 0 goes by the prefix, because the tool prints some fields in hex and others in decimal:
// "0x200" gives 512 and "512" gives 512 too. Text without digits would throw, but the patterns let
// none through.
inline uint32_t number(const std::string &text) {
  return static_cast<uint32_t>(std::stoul(text, nullptr, 0));
}

// Reads the tool's output in one pass, with two flags that tell which block the current line is
// in. The patterns fix the exact indentation of a field, so lines of the same name nested deeper
// are passed over.
inline Oracle read_oracle(const std::string &path) {
  Oracle oracle;
  std::istringstream in(tool_output("llvm-readobj-14 --file-headers --sections --coff-exports "
                                    "--coff-debug-directory '" +
                                    path + "'"));
  std::string line;
  std::smatch m;
  bool in_sections = false;
  bool in_exports = false;
  std::string export_name;
  while (std::getline(in, line)) {
    if (std::regex_search(line, std::regex(R"(IMAGE_FILE_DLL \(0x2000\))")))
      oracle.dll = true;
    if (std::regex_search(line, m, std::regex(R"(^\s*AddressOfEntryPoint: (0x[0-9A-Fa-f]+))")))
      oracle.entry = number(m[1]);
    if (std::regex_search(line, m, std::regex(R"(^\s*ImageBase: (0x[0-9A-Fa-f]+))")))
      oracle.image_base = number(m[1]);
    if (std::regex_search(line, m, std::regex(R"(^\s*DebugRVA: (0x[0-9A-Fa-f]+))")))
      oracle.debug_rva = number(m[1]);
    if (std::regex_search(line, std::regex(R"(^Sections \[)")))
      in_sections = true;
    if (std::regex_search(line, std::regex(R"(^Export \{)")))
      in_exports = true;
    if (in_sections) {
      // A Number line opens a new section, and the lines after it fill the last one in the list.
      // Lines of the block before the first Number have no section to go to and are skipped.
      if (std::regex_search(line, m, std::regex(R"(^    Number: (\d+))"))) {
        Oracle_Section section;
        section.number = number(m[1]);
        oracle.sections.push_back(section);
      } else if (oracle.sections.empty())
        continue;
      Oracle_Section &s = oracle.sections.back();
      if (std::regex_search(line, m, std::regex(R"(^    Name: (\S*) \()")))
        s.name = m[1];
      if (std::regex_search(line, m, std::regex(R"(^    VirtualSize: (0x[0-9A-Fa-f]+))")))
        s.virtual_size = number(m[1]);
      if (std::regex_search(line, m, std::regex(R"(^    VirtualAddress: (0x[0-9A-Fa-f]+))")))
        s.rva = number(m[1]);
      if (std::regex_search(line, m, std::regex(R"(^    RawDataSize: (\d+))")))
        s.raw_size = number(m[1]);
      if (std::regex_search(line, m, std::regex(R"(^    PointerToRawData: (0x[0-9A-Fa-f]+))")))
        s.raw_pointer = number(m[1]);
      if (std::regex_search(line, m, std::regex(R"(^    Characteristics \[ \((0x[0-9A-Fa-f]+)\))")))
        s.characteristics = number(m[1]);
      // Only a bracket in the first column ends the block; the one that closes a section's
      // characteristics is indented.
      if (line == "]")
        in_sections = false;
    }
    if (in_exports) {
      if (std::regex_search(line, m, std::regex(R"(^  Name: (.*)$)")))
        export_name = m[1];
      // The name comes before its RVA, so it is kept until then. An export with an empty name
      // clears it and gets no row.
      if (std::regex_search(line, m, std::regex(R"(^  RVA: (0x[0-9A-Fa-f]+))")) &&
          !export_name.empty())
        oracle.exports.push_back({export_name, number(m[1])});
      if (line == "}")
        in_exports = false;
    }
  }
  return oracle;
}

// The order of the tests matters: the section that holds the debug directory is 4 whatever its
// flags say. With rva 0x2000 and size 0x300, a debug_rva of 0x2010 gives 4 even if the data flag
// is set. After that code (0x20) goes before data (0x40 or 0x80).
inline uint8_t expected_kind(const Oracle &oracle, const Oracle_Section &s) {
  // With a virtual size of 0 the raw size stands in; otherwise the range would be empty and could
  // not hold the debug directory.
  uint32_t size = s.virtual_size != 0 ? s.virtual_size : s.raw_size;
  if (oracle.debug_rva != 0 && oracle.debug_rva >= s.rva && oracle.debug_rva < s.rva + size)
    return 4;
  if (s.characteristics & 0x20)
    return 1;
  if (s.characteristics & 0xC0)
    return 2;
  return 0;
}

} // namespace readobj
