// The front end's compiler driver: source and output names, include search, predefined macros,
// the source-begin step and program stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Option lists the option receiver appends to (kept by the driver services until the driver is
// destroyed).

// A "D" (NAME or NAME=value) or, with UNDEFINE, a "U" text; appended in order.
extern "C" void feAddDefineText(const char *text, bool undefine);
// A "-I" text (directories separated by ';'); texts over 256 characters are ignored.
extern "C" void feAddIncludeDir(const char *text);
// A C-include directory prefix: FIRST puts it on the first list, else on the second.
extern "C" void feAddCIncludeDir(const char *text, bool first);
// A TOV-include directory.
extern "C" void feAddTovIncludeDir(const char *text);

// One "D" or "U" text in the order given.
struct FeDefineText {
  std::string text;
  bool undefine = false;
};

// A pair of prefix lists: first-list entries mark C includes, longer second-list entries
// take paths back out.
struct FeCIncludeLists {
  std::vector<std::string> first;
  std::vector<std::string> second;
  void add(const char *text, bool toFirst);
  void clear() {
    first.clear();
    second.clear();
  }
};

// The option lists as they stand.
const std::vector<FeDefineText> &feDefineTexts();
const std::vector<std::string> &feIncludeDirTexts();
FeCIncludeLists &feCIncludeLists();
FeCIncludeLists &feTovIncludeLists();
// Empties every option list (the driver does this when it is destroyed).
void feClearOptionLists();

// Include search.

// The include array: entry 0 the source directory, then the -I parts, then the INCLUDE parts.
const std::vector<std::string> &feIncludeArray();
// Drops the include array; the next search builds it again.
void feInvalidateIncludeArray();
