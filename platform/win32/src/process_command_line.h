// Command lines and program files of CreateProcessA.
#pragma once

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

} // namespace win32
