// Fields of a parser data file line.
#include "ascii.h"
#include "ls_defs.h"
#include "parser_data.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>

namespace {

// Turns a data file's bytes into lines and a line into a DataLine record. readWholeFile supplies
// the bytes, splitDataLines cuts them into views, and parseDataLine walks one line from left to
// right with a Cursor, field by field. The views point into the caller's bytes, which must outlive
// them. A field that cannot be read ends the parse with message number 16 or 17 in `error`, and
// the fields after it keep their defaults.
constexpr const char *kGroups[] = {"ATU", "ATQ", "FLO", "BIF", "TYF", "CON", "SOP", "OPT",
                                   "OPS", "ENV", "T0",  "T1",  "T2",  "PPS", "*",   "EXEC"};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct Cursor {
  std::string_view s;
  size_t pos = 0;
  void blanks() {
    while (pos < s.size() && isBlank(s[pos]))
      ++pos;
  }
  // A field word: everything up to a blank or ";".
  std::string_view field() {
    blanks();
    size_t start = pos;
    while (pos < s.size() && !isBlank(s[pos]) && s[pos] != ';')
      ++pos;
    return s.substr(start, pos - start);
  }
};

std::optional<int32_t> indentValue(std::string_view w) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // The whole word has to be a number that fits 32 bits: "12x" stops before its end and an empty
  // word has no digits, so both give nullopt.
  if (ec != std::errc() || p != w.data() + w.size() || v < INT32_MIN || v > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(v);
}

} // namespace

bool isCommentLine(std::string_view line) { return !line.empty() && line[0] == '*'; }

DataLine parseDataLine(std::string_view line) {
  DataLine d;
  Cursor c{line};
  // Field 1: names separated by commas, blanks allowed around them.
  while (true) {
    c.blanks();
    size_t start = c.pos;
    while (c.pos < line.size() && isAlnum(line[c.pos]))
      ++c.pos;
    if (c.pos > start)
      d.names.emplace_back(line.substr(start, c.pos - start));
    size_t save = c.pos;
    c.blanks();
    // A comma continues the list only right after a name; otherwise the cursor goes back to the
    // end of the name and the topic is read from there.
    if (c.pos < line.size() && line[c.pos] == ',' && c.pos > start) {
      ++c.pos;
      continue;
    }
    c.pos = save;
    break;
  }
  std::string_view topic = c.field();
  std::string_view group = c.field();
  // The group is kept as its index in kGroups, so "FLO" gives 2. An unknown or absent word leaves
  // -1, which ends in error 16.
  for (int g = 0; g < 16; ++g)
    if (group == kGroups[g])
      d.group = g;
  if (d.names.empty() || topic.empty() || d.group < 0) {
    d.error = 16;
    return d;
  }
  if (topic != "*")
    d.topic = std::string(topic.substr(0, 19));
  // Blanks are skipped before the start is taken, so the range covers only the word and replacing
  // it keeps the line's spacing.
  c.blanks();
  d.indentBegin = c.pos;
  std::string_view f4 = c.field();
  d.indentEnd = c.pos;
  std::string_view f5 = c.field();
  // The tuples hold pointers into d, so writing through the copies still fills its fields. A "*"
  // leaves kNoIndent and a false flag.
  for (auto [w, value, given] :
       {std::tuple{f4, &d.indent, &d.indentGiven}, std::tuple{f5, &d.second, &d.secondGiven}}) {
    if (w == "*")
      continue;
    auto v = indentValue(w);
    if (!v) {
      d.error = 17;
      return d;
    }
    *value = *v;
    *given = true;
  }
  std::string_view levels = c.field();
  if (levels != "*") {
    bool known = false;
    size_t start = 0;
    while (start <= levels.size()) {
      size_t end = levels.find(',', start);
      std::string_view w = levels.substr(start, end == std::string_view::npos ? end : end - start);
      uint32_t bit = w == "KUB" ? LEVEL_KUB : w == "KUB2" ? LEVEL_KUB2 : w == "OS" ? LEVEL_OS : 0;
      // One known level is enough: "KUB,XYZ" sets LEVEL_KUB and passes, while "XYZ" alone gives
      // error 17.
      known |= bit != 0;
      d.levels |= bit;
      if (end == std::string_view::npos)
        break;
      start = end + 1;
    }
    if (!known) {
      d.error = 17;
      return d;
    }
  }
  c.blanks();
  if (c.pos < line.size() && line[c.pos] != ';')
    d.error = 17;
  return d;
}

DataLines splitDataLines(std::string_view bytes) {
  DataLines out;
  size_t start = 0;
  int number = 0;
  while (start < bytes.size()) {
    ++number;
    size_t end = bytes.find('\n', start);
    size_t length = (end == std::string_view::npos ? bytes.size() : end) - start;
    // The length leaves out the "\n" but still counts a "\r" before it. Lines already collected
    // stay in the list.
    if (end == std::string_view::npos || length > 2499) {
      out.badLine = number;
      return out;
    }
    std::string_view line = bytes.substr(start, length);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    out.lines.push_back(line);
    start = end + 1;
  }
  return out;
}

std::optional<std::string> readWholeFile(const std::string &path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string bytes;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0)
      break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}
