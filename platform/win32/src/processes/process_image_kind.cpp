// What kind of program a file holds, read from its first headers.
#include "processes/process_command_line.h"

#include <strings.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

namespace win32 {

namespace {

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kElfMachine386 = 3;

uint16_t word_at(const uint8_t *bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t dword_at(const uint8_t *bytes) {
  return word_at(bytes) | static_cast<uint32_t>(word_at(bytes + 2)) << 16;
}

uint64_t qword_at(const uint8_t *bytes) {
  return dword_at(bytes) | static_cast<uint64_t>(dword_at(bytes + 4)) << 32;
}

// SIZE bytes at OFFSET of the file, or false when it is shorter.
bool read_at(std::ifstream &file, uint64_t offset, uint8_t *bytes, size_t size) {
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char *>(bytes), static_cast<std::streamsize>(size));
  return file.gcount() == static_cast<std::streamsize>(size);
}

// The NUL-ended string at OFFSET of the file, at most 256 bytes.
std::string string_at(std::ifstream &file, uint64_t offset) {
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  std::string text;
  std::getline(file, text, '\0');
  return text.size() > 256 ? std::string() : text;
}

// The sections of a native ELF program: the header of each.
struct Section {
  uint32_t name, type, link;
  uint64_t offset, size;
};

std::vector<Section> sections_of(std::ifstream &file) {
  std::array<uint8_t, 64> head{};
  if (!read_at(file, 0, head.data(), head.size()) || head[0] != 0x7F || head[1] != 'E' ||
      head[2] != 'L' || head[3] != 'F' || head[4] != 2 || head[5] != 1)
    return {};
  uint64_t at = qword_at(&head[0x28]);
  uint16_t size = word_at(&head[0x3A]);
  uint16_t count = word_at(&head[0x3C]);
  if (size < 64)
    return {};
  std::vector<Section> sections;
  for (uint16_t i = 0; i < count; ++i) {
    std::array<uint8_t, 64> entry{};
    if (!read_at(file, at + uint64_t{i} * size, entry.data(), entry.size()))
      return {};
    sections.push_back({dword_at(&entry[0]), dword_at(&entry[4]), dword_at(&entry[0x28]),
                        qword_at(&entry[0x18]), qword_at(&entry[0x20])});
  }
  return sections;
}

// Whether a library a program needs draws windows.
bool window_library(std::string_view name) {
  for (std::string_view prefix :
       {"libX11.", "libxcb.", "libwayland-client.", "libgtk-", "libgdk-", "libQt5Gui.",
        "libQt6Gui.", "libQt5Widgets.", "libQt6Widgets.", "libSDL2-"})
    if (name.substr(0, prefix.size()) == prefix)
      return true;
  return false;
}

} // namespace

bool window_program(const std::string &path) {
  constexpr uint32_t kDynamic = 6;
  constexpr uint64_t kNeeded = 1;
  std::ifstream file(path, std::ios::binary);
  std::vector<Section> sections = sections_of(file);
  std::array<uint8_t, 64> head{};
  if (sections.empty() || !read_at(file, 0, head.data(), head.size()))
    return false;
  uint16_t names = word_at(&head[0x3E]);
  for (const Section &section : sections) {
    if (names < sections.size() &&
        string_at(file, sections[names].offset + section.name) == ".orx.window_program")
      return true;
    if (section.type != kDynamic || section.link >= sections.size())
      continue;
    for (uint64_t at = 0; at + 16 <= section.size; at += 16) {
      std::array<uint8_t, 16> entry{};
      if (!read_at(file, section.offset + at, entry.data(), entry.size()))
        break;
      if (qword_at(&entry[0]) == kNeeded &&
          window_library(string_at(file, sections[section.link].offset + qword_at(&entry[8]))))
        return true;
    }
  }
  return false;
}

ProgramKind program_kind(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::array<uint8_t, 64> head{};
  if (!file || !read_at(file, 0, head.data(), head.size()))
    return ProgramKind::Other;
  if (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
    return head[4] == 1 && head[5] == 1 && word_at(&head[18]) == kElfMachine386
               ? ProgramKind::I386Elf
               : ProgramKind::Other;
  if (head[0] != 'M' || head[1] != 'Z')
    return ProgramKind::Other;
  std::array<uint8_t, 6> pe{};
  if (!read_at(file, dword_at(&head[0x3C]), pe.data(), pe.size()))
    return ProgramKind::Other;
  bool signature = pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0;
  return signature && word_at(&pe[4]) == kMachineI386 ? ProgramKind::I386Pe : ProgramKind::Other;
}

std::string elf_twin(const std::string &pe_path) {
  if (pe_path.size() <= 4 || ::strcasecmp(pe_path.c_str() + pe_path.size() - 4, ".exe") != 0)
    return {};
  std::string twin = host_path(pe_path.substr(0, pe_path.size() - 4));
  return program_kind(twin) == ProgramKind::I386Elf ? twin : std::string();
}

} // namespace win32
