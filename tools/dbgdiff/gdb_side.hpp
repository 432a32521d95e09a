// The script run under gdb, attached to the program under qemu-i386's stub.
#pragma once

#include "stop_script.hpp"
#include "stops.hpp"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dbgdiff {

// The folder of a stub's socket: BASE, or one of its own in /tmp when a socket's
// name there would be too long (a deep TMPDIR); it goes with this object.
struct Socket_Folder {
  explicit Socket_Folder(const std::filesystem::path &base);
  ~Socket_Folder();
  Socket_Folder(const Socket_Folder &) = delete;
  Socket_Folder &operator=(const Socket_Folder &) = delete;
  std::filesystem::path folder;
  bool made = false;
};

// PROGRAM with ARGUMENTS started in FOLDER under qemu-i386's stub at SOCKET, with
// ENVIRONMENT (this program's when empty), its output to CONSOLE; waited for until
// the stub is open. The emulator's pid, or 0 with ERROR said (nothing left running).
pid_t start_under_stub(const std::string &program, const std::vector<std::string> &arguments,
                       const std::string &folder, const std::string &socket,
                       const std::string &console, const std::vector<std::string> &environment,
                       std::string &error);

// PROGRAM runs in FOLDER (its files already there) with ENVIRONMENT (this
// program's when empty); HELPER is gdb_stops.py.
Session_Result<Gdb_Stop> run_under_gdb(const std::string &program, const Stop_Script &script,
                                       const std::string &folder,
                                       const std::vector<std::string> &environment,
                                       const std::string &helper);

} // namespace dbgdiff
