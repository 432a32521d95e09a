// Preprocessor messages: small numbers mapped to front-end message numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orx::pp {

// A source position: file index, line, column and the reporting token's length.
struct PpPosition {
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t length = 0;
};

// One reported diagnostic as the front end receives it.
struct PpDiagnostic {
  int ppNumber = 0;
  int message = 0; // front-end message number
  std::string fileName;
  std::string filePath; // the file's path on disk, as messages name it (empty: no file)
  uint32_t line = 0;
  uint32_t column = 0;
  std::string inserts[3];
};

// An argument of ppError: a text, a number or a (file, line) pair.
struct PpArg {
  std::string text;
  int64_t number = 0;
  uint32_t pairFile = 0;
  uint32_t pairLine = 0;
  PpArg() = default;
  PpArg(std::string t) : text(std::move(t)) {}
  PpArg(const char *t) : text(t) {}
  PpArg(int64_t n) : number(n) {}
  PpArg(int n) : number(n) {}
  PpArg(uint32_t n) : number(n) {}
  static PpArg pair(uint32_t file, uint32_t line) {
    PpArg a;
    a.pairFile = file;
    a.pairLine = line;
    return a;
  }
};

struct PpMessageEntry {
  int32_t message;
  uint8_t argType[2];
  uint8_t argSlot[2];
  uint8_t mark;
};

constexpr int kPpMessageCount = 120;
const PpMessageEntry &ppMessageEntry(int n);

// What ppError needs from its surroundings.
struct PpReporter {
  std::function<void(const PpDiagnostic &)> sink;
  std::function<std::string(uint32_t)> fileName; // name of a file index
  std::function<std::string(uint32_t)> filePath; // its path on disk (empty: a text)
  std::function<PpPosition()> currentPosition;
  std::function<void(const std::string &)> listingLine;
  int languageLevel = 2; // 0 ansi, 1 compat, 2 extended
  // The message switches: whether message N may be reported (null: all may).
  std::function<bool(int)> allowed;
};

// Reports preprocessor message N at POS (null: the current position).
void ppError(const PpReporter &reporter, int n, const PpPosition *pos,
             const std::vector<PpArg> &args = {});

} // namespace orx::pp
