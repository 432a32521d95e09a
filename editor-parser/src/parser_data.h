// Reading the lines of the parser data file.
#ifndef PLISCAN_PARSER_DATA_H
#define PLISCAN_PARSER_DATA_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t kNoIndent = 32767;

struct DataLine {
  std::vector<std::string> names;
  std::string topic; // empty for "*"
  int group = -1;
  int32_t indent = kNoIndent;
  int32_t second = kNoIndent;
  bool indentGiven = false;
  bool secondGiven = false;
  uint32_t levels = 0;
  size_t indentBegin = 0, indentEnd = 0; // field 4 within the line
  int error = 0;                         // message number, 0 when the line is good
};

bool isCommentLine(std::string_view line);
DataLine parseDataLine(std::string_view line);

// Splits a file's bytes into lines; a line without its line end, or one too long for
// the 2500-byte buffer, ends the list with `badLine` set to its number.
struct DataLines {
  std::vector<std::string_view> lines;
  int badLine = 0;
};
DataLines splitDataLines(std::string_view bytes);

// Whole-file reading and writing with POSIX calls; nullopt on a read error.
std::optional<std::string> readWholeFile(const std::string &path);

#endif
