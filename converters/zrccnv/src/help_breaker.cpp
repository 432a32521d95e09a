// Windows help tables (groups of numbers) into HELPITEM and HELPSUBITEM lines.
#include "converter_state.h"

#include <algorithm>
#include <ostream>

namespace zrccnv {

namespace {
// Regroups the numbers of a help table, however they are spread over lines, into one output line
// per two or three values. helpBreaker collects tokens from state.currentLine onwards and calls
// writeGroup each time a group is full. It returns 0 on reaching the end of the block with no
// value left over and a negative number on failure; groups written before a failure stay in the
// output.
void writeGroup(ConverterState &state, const std::vector<std::string> &values, int groupSize) {
  // Compared as text, so only a literal 0 counts.
  bool terminator =
      std::all_of(values.begin(), values.end(), [](const std::string &v) { return v == "0"; });
  if (terminator && !state.suppressWarnings())
    *state.messages << "Warning: (" << state.lineCount << ")  "
                    << (groupSize == 3 ? "0,0,0" : "0,0") << " terminator is being commented out\n";
  std::size_t width = groupSize == 2 ? 35 : 20;
  std::ostream &out = *state.output;
  out << (terminator ? state.commentIndent : state.indent)
      << (groupSize == 3 ? "HELPITEM  " : "HELPSUBITEM  ");
  for (std::size_t i = 0; i < values.size(); ++i)
    out << (i == 0 ? "" : " , ") << padTo(values[i], width);
  out << "\n";
}
} // namespace

int helpBreaker(ConverterState &state, int groupSize) {
  if (groupSize != 2 && groupSize != 3) {
    *state.messages << "Internal Error:  Expecting a two or three in helpBreaker parameter.\n";
    return -22;
  }
  std::string line = state.currentLine;
  // A view into line, so it must be set again whenever line is replaced.
  std::string_view text = line;
  std::vector<std::string> values;
  for (;;) {
    std::string token = nextToken(text);
    // Values are kept when a line runs out, so a group may begin on one line and end on the next.
    if (!token.empty()) {
      values.push_back(token);
      if (values.size() == static_cast<std::size_t>(groupSize)) {
        writeGroup(state, values, groupSize);
        values.clear();
      }
      continue;
    }
    // The next line is only peeked at, which leaves END or } unread for the caller.
    std::string next;
    if (!peekLogicalLine(state, next)) {
      *state.messages << "Error: (" << state.lineCount
                      << ") End of File encountered in middle of help table.\n";
      return -6;
    }
    std::string stripped = stripBlanks(next);
    if (stripped != "END" && stripped != "}") {
      readLogicalLine(state);
      line = state.currentLine;
      text = line;
      continue;
    }
    if (values.empty())
      return 0;
    int collected = static_cast<int>(values.size());
    *state.messages << collected << "        " << groupSize << "\n";
    *state.messages
        << "Error: (" << state.lineCount
        << (groupSize == 2 ? ")  The number of values for a HELPSUBTABLE must be a multiple of 2.\n"
                           : ")  The number of values for a HELPTABLE must be multiples of 3.\n");
    // Fewer values than a full group remain, so this is -1 or -2: five values in threes write one
    // line and return -2.
    return -collected;
  }
}

} // namespace zrccnv
