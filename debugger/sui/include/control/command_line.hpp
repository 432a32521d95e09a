// The usage text and the parameter quoting of the command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Text numbers of the command line.
enum CommandLineText : int {
  TEXT_USAGE_FIRST = 15120, // also the message of an unknown option
  TEXT_USAGE_SECOND = 15121,
};

// Adds one option's line; nothing when TEXT is the single escape character.
void appendUsageLine(std::string &usage, const char *letters, const std::string &text);
// The whole usage text for the program BASENAME, its texts from TEXTOF.
std::string usageText(const std::string &baseName, const std::function<std::string(int)> &textOf);
// One debuggee parameter as the engine's splitter reads it back.
std::string quoteParameter(std::string_view argument);
