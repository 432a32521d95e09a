// Command lines and program files of CreateProcessA.
#pragma once

#include "win32/base.h"

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// Splits a command line into arguments by the rules Windows programs use:
// the first word ends at the next quote when quoted, else at a blank; in the
// others 2n backslashes before a quote give n and toggle quoting, 2n+1 give n
// and a literal quote, and "" inside quotes gives a literal quote.
std::vector<std::string> split_command_line(std::string_view line);

// The host path of a Windows path: '\' becomes '/', a drive prefix "X:" is
// dropped, and where the exact name is missing a case-insensitive match of
// each component is taken.
std::string host_path(std::string_view path);

// The program file a command names: a name with a folder is taken as a path;
// a bare name is looked for beside this program, in the current directory,
// then along PATH. A ".exe" ending may be missing on the file. Empty when
// nothing executable is found.
std::string find_program(std::string_view name, bool search);

// The program file of a debugged start, by the Windows rules: where the base
// name has no extension, NAME".exe" is taken before NAME; any regular file
// counts. Same folders as find_program.
std::string find_program_image(std::string_view name, bool search);

// What a program file holds, from its headers.
enum class ProgramKind {
  I386Pe,  // "MZ", then "PE\0\0" with machine 0x14C
  I386Elf, // ELFCLASS32, little-endian, EM_386
  Other,
};
ProgramKind program_kind(const std::string &path);

// Whether a native program draws windows of its own, so that a console of
// its own would stand empty beside them: it carries the section
// ".orx.window_program" (our window programs) or needs a window system's or
// toolkit's library.
bool window_program(const std::string &path);

// The ELF twin beside a PE image "X.exe": "X", when it is an i386 ELF;
// empty otherwise.
std::string elf_twin(const std::string &pe_path);

// The Win32 error of a failed program start (errno of spawn, fork or exec).
DWORD error_of_spawn(int error);

// Whether the child PID forked with the report pipe REPORT (its read side; the
// write side closed in the parent, close-on-exec in the child) started its
// program: true when the pipe ended without the errno of a failed exec; else
// the child is reaped, the last error set from that errno, and false. A PID
// below 0 is a failed fork. REPORT is closed.
bool started_child(pid_t pid, int report);

// Pointers to TEXTS followed by a null, as argv and envp take them.
std::vector<char *> pointers_to(std::vector<std::string> &texts);

} // namespace win32
