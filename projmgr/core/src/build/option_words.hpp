// What the option managers share when they read a command line.
#pragma once

#include <iphcmdp.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>

#include <iexcept.hpp>

#include <cstring>
#include <string_view>

// Offers each word to TAKE, which answers whether an option took it; "/?"
// sets HELP, any other word raises the parser's invalid-option error.
template <class Take>
void parseOptionWords(IPHCommandParser &parser, Take take, IPH_BOOLEAN &help) {
  if (parser.count() == 0)
    return;
  parser.first();
  for (;;) {
    if (!take()) {
      if (parser.optionHelp())
        help = 1;
      else
        parser.optionInvalid();
    }
    if (parser.last())
      return;
    parser.next();
  }
}

// The fully qualified name of a project file, ".pxp" added when its last
// component has no extension.
inline IString qualifiedProjectName(const char *word) {
  IString full = IPHFileSystem(word, 1).qualifiedName();
  const std::string_view text = full.view();
  const size_t slash = text.find_last_of("\\/:");
  const std::string_view last = slash == text.npos ? text : text.substr(slash + 1);
  if (last.find('.') == last.npos)
    full += ".pxp";
  return full;
}

// IOutOfMemory with the text of message NUMBER.
[[noreturn]] inline void raiseOutOfMemory(unsigned long number) {
  const IPHMessageText text(number);
  ITHROW(IOutOfMemory(text.data()));
}

// A malloc'ed copy of TEXT (null stays null); message NUMBER when memory runs out.
inline char *duplicateText(const char *text, unsigned long number) {
  if (text == nullptr)
    return nullptr;
  char *copy = strdup(text);
  if (copy == nullptr)
    raiseOutOfMemory(number);
  return copy;
}
