// The PE twins of i386 ELF programs, which the debugger reads for
// them: made by the dbgtwin library (from their DWARF, or without debug data
// when they have none) into a folder below the configuration
// folder, named for the program's path, size and modification time and for
// the build of the library that writes them, so that a changed program, or a
// new writer, gets a new twin and the old one goes. The writer is named by the
// build ID of the library loaded in this process, which nothing done to its
// file while the program runs can change.
#include "debug/debug_twin_cache.h"
#include "files/path_resolve.h"
#include "processes/process_command_line.h"
#include "win32/debug.h"

#include <dbgtwin.hpp>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace win32::debug {

namespace {

// FNV-1a: the same digest for the same text in every run.
uint64_t path_hash(const std::string &text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string hex(uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Twins of earlier versions of the program.
void remove_older(const std::filesystem::path &cache, const std::string &prefix,
                  const std::string &keep) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(cache, error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name != keep && name.rfind(prefix, 0) == 0)
      std::filesystem::remove_all(it->path(), error);
  }
}

std::string hex_bytes(const unsigned char *bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// The GNU build ID among the notes of a loaded segment, or empty.
std::string build_id_note(const unsigned char *notes, size_t size, size_t align) {
  const auto aligned = [align](size_t n) { return (n + align - 1) / align * align; };
  size_t at = 0;
  while (at + sizeof(ElfW(Nhdr)) <= size) {
    ElfW(Nhdr) header;
    std::memcpy(&header, notes + at, sizeof header);
    const size_t name = at + sizeof header;
    const size_t desc = name + aligned(header.n_namesz);
    if (desc + header.n_descsz > size)
      break;
    if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
        std::memcmp(notes + name, "GNU", 4) == 0 && header.n_descsz > 0)
      return hex_bytes(notes + desc, header.n_descsz);
    at = desc + aligned(header.n_descsz);
  }
  return {};
}

struct Writer_Image {
  ElfW(Addr) address;
  std::string build_id;
};

// Called for each loaded object: the build ID of the one that holds the address.
int find_build_id(dl_phdr_info *info, size_t, void *data) {
  Writer_Image &writer = *static_cast<Writer_Image *>(data);
  bool holds = false;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr) &segment = info->dlpi_phdr[i];
    const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
    holds |= segment.p_type == PT_LOAD && writer.address >= start &&
             writer.address < start + segment.p_memsz;
  }
  if (!holds)
    return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum && writer.build_id.empty(); ++i) {
    const ElfW(Phdr) &segment = info->dlpi_phdr[i];
    if (segment.p_type == PT_NOTE)
      writer.build_id =
          build_id_note(reinterpret_cast<const unsigned char *>(info->dlpi_addr + segment.p_vaddr),
                        segment.p_memsz, segment.p_align == 8 ? 8 : 4);
  }
  return 1;
}

// The build of the twin writer, found once: the build ID of its library as it
// is loaded, or without one the digest of the library's file as first read.
std::string find_writer_build() {
  Writer_Image writer{reinterpret_cast<ElfW(Addr)>(&dbgtwin::write_twin), {}};
  dl_iterate_phdr(find_build_id, &writer);
  if (!writer.build_id.empty())
    return writer.build_id;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&dbgtwin::write_twin), &info) == 0 ||
      info.dli_fname == nullptr)
    return hex(0);
  std::ifstream in(info.dli_fname, std::ios::binary);
  return hex(path_hash(std::string(std::istreambuf_iterator<char>(in), {})));
}

const std::string &writer_build() {
  static const std::string build = find_writer_build();
  return build;
}

} // namespace

namespace {

std::string cached(const std::string &program, dbgtwin::Image_Kind kind) {
  if (!dbgtwin::is_i386_program(program))
    return {};
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(program, error);
  struct stat info {};
  if (error || ::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return {};
  const bool library = kind == dbgtwin::Image_Kind::library;
  const std::string prefix = hex(path_hash(real.string())) + (library ? "-lib-" : "-");
  const std::string key = prefix + hex(static_cast<uint64_t>(info.st_size)) + "-" +
                          hex(static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
                              static_cast<uint64_t>(info.st_mtim.tv_nsec)) +
                          "-" + writer_build();
  const std::filesystem::path cache = std::filesystem::path(config_directory()) / "dbgtwin";
  const std::filesystem::path twin = cache / key / (real.filename().string() + ".exe");
  if (std::filesystem::is_regular_file(twin, error))
    return twin.string();
  std::filesystem::create_directories(twin.parent_path(), error);
  if (error)
    return {};
  // A program without DWARF is debugged at machine level through a twin without debug data.
  // A library without it is still walked through and named by its call
  // frames and symbols.
  dbgtwin::Report report = dbgtwin::write_twin(real.string(), twin.string(),
                                               library ? dbgtwin::Without_Dwarf::frames_and_symbols
                                                       : dbgtwin::Without_Dwarf::machine_level,
                                               kind);
  if (!report.written) {
    std::filesystem::remove(twin.parent_path(), error); // empty: nothing was written
    return {};
  }
  remove_older(cache, prefix, key);
  return twin.string();
}

} // namespace

std::string cached_twin(const std::string &program) {
  return cached(program, dbgtwin::Image_Kind::program);
}

std::string cached_library_twin(const std::string &library) {
  return cached(library, dbgtwin::Image_Kind::library);
}

} // namespace win32::debug

extern "C" DWORD OrxDebugImageName(LPCSTR program, LPSTR buffer, DWORD size) {
  if (program == nullptr || *program == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string twin = win32::debug::cached_twin(win32::host_path(program));
  if (twin.empty()) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return win32::copy_out(twin, buffer, size);
}

extern "C" DWORD OrxDebugImageNote(LPCSTR program, LPSTR buffer, DWORD size) {
  if (program == nullptr || *program == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  const std::string path = win32::host_path(program);
  if (!dbgtwin::is_i386_program(path))
    return 0;
  const std::string note = dbgtwin::without_debug_data(path);
  return note.empty() ? 0 : win32::copy_out(note, buffer, size);
}
