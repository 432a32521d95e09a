// What kind of program a file holds, read from its first headers.
#include "process_command_line.h"

#include <strings.h>

#include <array>
#include <cstdint>
#include <fstream>

namespace win32 {

namespace {

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kElfMachine386 = 3;

uint16_t word_at(const uint8_t *bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t dword_at(const uint8_t *bytes) {
  return word_at(bytes) | static_cast<uint32_t>(word_at(bytes + 2)) << 16;
}

// SIZE bytes at OFFSET of the file, or false when it is shorter.
bool read_at(std::ifstream &file, uint32_t offset, uint8_t *bytes, size_t size) {
  file.clear();
  file.seekg(offset);
  file.read(reinterpret_cast<char *>(bytes), static_cast<std::streamsize>(size));
  return file.gcount() == static_cast<std::streamsize>(size);
}

} // namespace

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
