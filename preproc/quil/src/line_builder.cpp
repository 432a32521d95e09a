// The one pending line of the translators and its indentation by nesting level.
#include "quil_run.hpp"

namespace quil {

std::string indentationFor(int level) {
  if (level <= 0)
    return " ";
  if (level >= 10)
    return std::string(21, ' ');
  return std::string(static_cast<size_t>(2 * level + 1), ' ');
}

void writePendingLine(Run &run) {
  if (!run.builder.line.empty())
    emitText(run, run.builder.line + "\r\n");
  run.builder.line.clear();
}

void beginLine(Run &run) {
  writePendingLine(run);
  run.builder.begun = false;
  run.builder.line = indentationFor(run.builder.level);
  run.builder.begun = true;
}

void appendPiece(Run &run, std::string_view piece) {
  std::string &line = run.builder.line;
  // What does not fit the 1024 characters continues on a line of its own.
  while (line.size() + piece.size() > 1024) {
    const size_t room = 1024 - std::min<size_t>(line.size(), 1024);
    line.append(piece.substr(0, room));
    piece.remove_prefix(room);
    beginLine(run);
  }
  line.append(piece);
  if (line.size() > 512)
    beginLine(run);
}

void resetLine(Run &run) {
  run.builder.line = indentationFor(run.builder.level);
  run.builder.begun = true;
}

} // namespace quil
