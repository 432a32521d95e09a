// How a process list names a Linux process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The program a qemu-i386 command line (argv[0] first) runs: the first word
// after the emulator's options; empty when there is none.
std::string guest_program(const std::vector<std::string> &command_line);

// The base name of a path; a link target of a deleted file loses its
// " (deleted)" mark.
std::string path_base_name(std::string_view path);

// True for the base name of the i386 emulator.
bool is_i386_emulator(std::string_view base_name);

// The bytes of a file under /proc, as far as they can be read: a process
// that ends while it is read gives what was read before (often nothing).
std::string read_proc_file(const std::string &path);

} // namespace win32
