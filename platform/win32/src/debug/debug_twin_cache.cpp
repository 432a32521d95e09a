// The PE twins of i386 ELF programs, which the debugger reads for
// them: made by the dbgtwin library (from their DWARF, or without debug data
// when they have none) into a folder below the configuration
// folder, named for the program's path, size and modification time and for
// the build of the library that writes them, so that a changed program, or a
// new writer, gets a new twin and the old one goes.
#include "debug/debug_twin_cache.h"
#include "files/path_resolve.h"
#include "processes/process_command_line.h"
#include "win32/debug.h"

#include <dbgtwin.hpp>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace win32::debug {

namespace {

// FNV-1a: the same name for the same path in every run.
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

// The size and modification time of the file that holds the twin writer.
uint64_t writer_build() {
  Dl_info info{};
  struct stat file {};
  if (dladdr(reinterpret_cast<void *>(&dbgtwin::write_twin), &info) == 0 ||
      info.dli_fname == nullptr || ::stat(info.dli_fname, &file) != 0)
    return 0;
  return path_hash(std::to_string(file.st_size) + " " + std::to_string(file.st_mtim.tv_sec) + "." +
                   std::to_string(file.st_mtim.tv_nsec));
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
                          "-" + hex(writer_build());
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
