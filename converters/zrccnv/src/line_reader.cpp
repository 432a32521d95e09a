// Logical lines: physical lines with comments removed and blank lines skipped.
#include "converter_state.h"

#include <ostream>

namespace zrccnv {

namespace {

// One physical line of any length; a CR before the LF is dropped and a last
// line without a line end still counts.
bool readPhysicalLine(ConverterState &state, std::string &line) {
  if (state.inputPos >= state.input.size())
    return false;
  std::size_t end = state.input.find('\n', state.inputPos);
  if (end == std::string::npos)
    end = state.input.size();
  line = state.input.substr(state.inputPos, end - state.inputPos);
  state.inputPos = end + 1;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  ++state.lineCount;
  return true;
}

void cutLineComment(std::string &line) {
  std::size_t slashes = line.find("//");
  if (slashes != std::string::npos)
    line.erase(slashes);
}

// Removes block comments; a comment left open continues on the next lines
// and what follows its end becomes the pending line.
bool removeBlockComments(ConverterState &state, std::string &line) {
  for (;;) {
    std::size_t open = line.find("/*");
    if (open == std::string::npos)
      return true;
    std::size_t close = line.find("*/", open + 2);
    if (close != std::string::npos) {
      line = line.substr(0, open) + line.substr(close + 2);
      continue;
    }
    line.erase(open);
    std::string next;
    for (;;) {
      if (!readPhysicalLine(state, next)) {
        *state.messages << "Error:  (" << state.lineCount + 1 << ") EOF encounter in comment.\n";
        state.readFailed = true;
        return false;
      }
      std::size_t end = next.find("*/");
      if (end != std::string::npos) {
        state.pendingLine = next.substr(end + 2);
        state.pendingState = 1;
        return true;
      }
    }
  }
}

} // namespace

bool readLogicalLine(ConverterState &state) {
  for (;;) {
    std::string line;
    if (state.pendingState != 0) {
      line = state.pendingLine;
      state.pendingState = 0;
    } else if (!readPhysicalLine(state, line)) {
      return false;
    }
    std::size_t slashes = line.find("//");
    std::size_t open = line.find("/*");
    if (slashes != std::string::npos && (open == std::string::npos || slashes < open))
      line.erase(slashes);
    if (!removeBlockComments(state, line))
      return false;
    cutLineComment(line);
    if (isBlankLine(line))
      continue;
    state.currentLine = std::move(line);
    return true;
  }
}

bool peekLogicalLine(ConverterState &state, std::string &out) {
  std::string remembered = state.currentLine;
  if (state.pendingState == 2)
    state.pendingState = 0;
  bool found = readLogicalLine(state);
  if (found) {
    out = state.currentLine;
    state.pendingLine = out;
    state.pendingState = 2;
  }
  state.currentLine = std::move(remembered);
  return found;
}

} // namespace zrccnv
