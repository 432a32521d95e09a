// What a start hands to CreateProcessA: the command line and, for a debugged
// start, the environment block.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <string>

// The program name, one blank and the arguments; a name holding a blank or a
// tab is quoted, so the platform cannot take a part of it for the program.
std::string debuggee_command_line(const IString &program, const IString &arguments);

// The process environment with "VRQ4ZOLT=on" put in or replaced, as a block
// of "NAME=value" strings each ended by a NUL, then one more NUL. The
// engine's own environment is left alone.
std::string debuggee_environment_block();

// The unsigned decimal number the text begins with (0 without digits);
// conversion stops at the first other character.
uint32_t leading_decimal(const IString &text);
