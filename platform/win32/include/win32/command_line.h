// Building a command line that CreateProcessA (and any program splitting its
// command line by the Windows rules) takes apart into exactly the words given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// One argument after the program name: kept bare when it is not empty and
// holds no blank, tab or quote; otherwise quoted, with backslashes before a
// quote (and before the closing quote) doubled and inner quotes escaped.
std::string quote_command_line_argument(std::string_view argument);

// The program name and its arguments as one command line. The program word is
// read without escapes, so it is quoted plainly when it is empty or holds a
// blank or tab; the arguments go through quote_command_line_argument.
std::string command_line_of(const std::vector<std::string> &words);

} // namespace win32
