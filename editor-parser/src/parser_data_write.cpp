// AIDLG: the auto-indent dialog and the rewrite of the parser data file.
#include "ascii.h"
#include "ls_instance.h"
#include "parser_data.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs the auto-indent dialog and, if its answer asks for it, replaces the parser data file with
// one holding the table's indent values. The new text is built in memory by rewritten, written by
// writeAll to a second file in the same directory, and renamed over the old one last. A failure on
// the way is reported and gives 1; success or nothing to do gives 0.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file's text with the indent values of the table written into field 4.
std::optional<std::string> rewritten(LS_INSTANCE &inst, std::string_view bytes) {
  DataLines split = splitDataLines(bytes);
  if (split.badLine) {
    reportMessage(inst, 18, "%d %d", split.badLine, 2500);
    return std::nullopt;
  }
  std::string out;
  size_t done = 0;
  for (std::string_view line : split.lines) {
    std::string text(line);
    if (!isCommentLine(line) && done < inst.indentTable.size()) {
      DataLine d = parseDataLine(line);
      // A line is looked up by its first name only, in upper case. Lines in error, or with "*" as
      // indent, are copied as they are.
      const AI_ENTRY *e = d.error || d.names.empty() || !d.indentGiven
                              ? nullptr
                              : indentEntry(inst, upperCase(d.names.front()));
      if (e) {
        text = std::string(line.substr(0, d.indentBegin)) + std::to_string(e->indent) +
               std::string(line.substr(d.indentEnd));
        // Once as many lines have been replaced as the table has entries, the remaining ones are
        // copied without being parsed.
        ++done;
      }
    }
    out += text;
    out += '\n';
  }
  return out;
}

} // namespace

int rewriteParserData(EDIT_HANDLE *editor, LS_INSTANCE &inst) {
  uint32_t answer = UtilAIAutoIndent(editor, "PLI", inst.indentTable.data(),
                                     static_cast<uint32_t>(inst.indentTable.size()));
  uint32_t high = answer >> 16;
  // The low half must be 1 and the high half 3 or 4: 0x00030001 goes on, 0x00020001 returns with
  // no file touched.
  if ((answer & 0xFFFF) != 1 || (high != 3 && high != 4))
    return 0;
  char found[2500] = {};
  if (EditSearchPath(editor, "qzkpprs.dat", found, sizeof found, 1, 0) != 0) {
    reportMessage(inst, 20);
    return 1;
  }
  std::string path = found;
  size_t slash = path.find_last_of("/\\");
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the "d" would become part of \x9B.
  std::string newPath = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                        "qzkpprs.\x9B"
                        "dt";

  auto bytes = readWholeFile(path);
  if (!bytes) {
    reportMessage(inst, 19);
    return 1;
  }
  auto text = rewritten(inst, *bytes);
  if (!text)
    return 1;
  int fd = ::open(newPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    reportMessage(inst, 51);
    return 1;
  }
  bool ok = writeAll(fd, *text);
  // close comes first in the expression so that it runs even after a failed write; an error it
  // returns counts as a failed write too.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    reportMessage(inst, 51);
    return 1;
  }
  // One step, so a failure leaves the old file as it was.
  if (std::rename(newPath.c_str(), path.c_str()) != 0) {
    reportMessage(inst, 53, "%s", newPath.c_str());
    return 1;
  }
  return 0;
}
