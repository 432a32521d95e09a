// Reads a catalog source (gencat syntax) into memory.
#include "msgcat.h"

#include <cctype>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

// The catalog's text, read whole; a message is found in it when it is first asked for (a run
// asks for a few of hundreds), and kept.
struct MsgCatalog {
  std::string text;
  // Threads may ask side by side: a text once kept does not move.
  std::mutex lock;
  std::map<std::pair<int, int>, std::string> texts;
};

namespace {

std::string program_dir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return ".";
  std::string path(buf, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Decodes the escapes of a message text onto OUT; answers false when the text goes on on the
// next line (a backslash at its end). Plain runs are copied whole.
bool decode(std::string_view in, std::string &out) {
  size_t pos = 0;
  while (pos < in.size()) {
    const size_t escape = in.find('\\', pos);
    if (escape == std::string_view::npos) {
      out.append(in.substr(pos));
      return true;
    }
    out.append(in.substr(pos, escape - pos));
    pos = escape + 1;
    if (pos >= in.size())
      return false;
    char e = in[pos++];
    switch (e) {
    case 'n':
      out += '\n';
      break;
    case 't':
      out += '\t';
      break;
    case 'v':
      out += '\v';
      break;
    case 'b':
      out += '\b';
      break;
    case 'r':
      out += '\r';
      break;
    case 'f':
      out += '\f';
      break;
    case '\\':
      out += '\\';
      break;
    default:
      if (e >= '0' && e <= '7') {
        int v = e - '0';
        for (int i = 0; i < 2 && pos < in.size() && in[pos] >= '0' && in[pos] <= '7'; ++i)
          v = v * 8 + (in[pos++] - '0');
        out += static_cast<char>(v);
      } else {
        out += e;
      }
    }
  }
  return true;
}

void strip_quotes(std::string &text, char quote) {
  if (quote == 0 || text.empty() || text.front() != quote)
    return;
  text.erase(0, 1);
  auto end = text.rfind(quote);
  if (end != std::string::npos)
    text.erase(end);
}

// The lines of a catalog's text, as getline gives them, each without a carriage return at its
// end.
class Lines {
public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool next(std::string_view &line) {
    if (at_ >= text_.size())
      return false;
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos)
      end = text_.size();
    line = text_.substr(at_, end - at_);
    at_ = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    return true;
  }

private:
  std::string_view text_;
  size_t at_ = 0;
};

// Whether a message text goes on on the next line: as decode answers, without the text.
bool continues(std::string_view in) {
  size_t pos = 0;
  while (pos < in.size()) {
    const size_t escape = in.find('\\', pos);
    if (escape == std::string_view::npos)
      return false;
    pos = escape + 1;
    if (pos >= in.size())
      return true;
    const char e = in[pos++];
    if (e >= '0' && e <= '7')
      for (int i = 0; i < 2 && pos < in.size() && in[pos] >= '0' && in[pos] <= '7'; ++i)
        ++pos;
  }
  return false;
}

// The text of message NUMBER of set WANT_SET into FOUND, as the catalog's lines leave it: the
// last definition in force, not deleted by a number alone or a `$delset` after it.
bool lookup(std::string_view text, int want_set, int want_number, std::string &found) {
  int set = 1; // NL_SETD
  char quote = 0;
  bool have = false;
  Lines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    if (line.empty())
      continue;
    if (line[0] == '$') {
      std::istringstream words{std::string(line.substr(1))};
      std::string word;
      words >> word;
      if (word == "set") {
        words >> set;
      } else if (word == "delset") {
        int gone = 0;
        words >> gone;
        if (gone == want_set)
          have = false;
      } else if (word == "quote") {
        auto rest = line.find_first_not_of(" \t", 6);
        quote = rest == std::string_view::npos ? 0 : line[rest];
      }
      continue;
    }
    size_t pos = 0;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])))
      ++pos;
    if (pos == 0)
      continue;
    // The digits' value as std::stoi gives it, without a string made for each line.
    long long value = 0;
    for (size_t k = 0; k < pos; ++k) {
      value = value * 10 + (line[k] - '0');
      if (value > std::numeric_limits<int>::max())
        throw std::out_of_range("msgcat: message number");
    }
    const int number = static_cast<int>(value);
    const bool wanted = set == want_set && number == want_number;
    if (pos >= line.size()) {
      if (wanted)
        have = false; // a number alone deletes the message
      continue;
    }
    if (line[pos] != ' ' && line[pos] != '\t')
      continue;
    ++pos;
    std::string_view raw = line.substr(pos);
    if (!wanted) {
      while (continues(raw)) // its continuation lines are no messages of their own
        if (!lines.next(raw))
          break;
      continue;
    }
    std::string out;
    while (!decode(raw, out)) {
      // Continued: drop the backslash and take the next line.
      raw = {};
      if (!lines.next(raw))
        break;
    }
    strip_quotes(out, quote);
    found = std::move(out);
    have = true;
  }
  return have;
}

} // namespace

extern "C" msgcat_t msgcat_open(const char *name) {
  if (name == nullptr || *name == 0)
    return nullptr;
  std::string path = name;
  if (path.find('/') == std::string::npos)
    path = program_dir() + "/" + path;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return nullptr;
  std::string text;
  char chunk[16384];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    text.append(chunk, static_cast<size_t>(in.gcount()));
  auto *cat = new MsgCatalog; // handed across the C boundary
  cat->text = std::move(text);
  return cat;
}

extern "C" const char *msgcat_get(msgcat_t catalog, int set, int number) {
  if (catalog == nullptr)
    return nullptr;
  std::lock_guard guard(catalog->lock);
  auto it = catalog->texts.find({set, number});
  if (it != catalog->texts.end())
    return it->second.c_str();
  std::string found;
  if (!lookup(catalog->text, set, number, found))
    return nullptr;
  return catalog->texts.emplace(std::make_pair(set, number), std::move(found))
      .first->second.c_str();
}

extern "C" void msgcat_close(msgcat_t catalog) { delete catalog; }
