// Reads a catalog source (gencat syntax) into memory.
#include "msgcat.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

struct MsgCatalog {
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

void parse(std::string_view text, MsgCatalog &cat) {
  int set = 1; // NL_SETD
  char quote = 0;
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
        std::erase_if(cat.texts, [gone](const auto &e) { return e.first.first == gone; });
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
    int number = std::stoi(std::string(line.substr(0, pos)));
    if (pos >= line.size()) {
      cat.texts.erase({set, number}); // a number alone deletes the message
      continue;
    }
    if (line[pos] != ' ' && line[pos] != '\t')
      continue;
    ++pos;
    std::string_view raw = line.substr(pos);
    std::string out;
    while (!decode(raw, out)) {
      // Continued: drop the backslash and take the next line.
      raw = {};
      if (!lines.next(raw))
        break;
    }
    strip_quotes(out, quote);
    cat.texts[{set, number}] = std::move(out);
  }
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
  parse(text, *cat);
  return cat;
}

extern "C" const char *msgcat_get(msgcat_t catalog, int set, int number) {
  if (catalog == nullptr)
    return nullptr;
  auto it = catalog->texts.find({set, number});
  return it == catalog->texts.end() ? nullptr : it->second.c_str();
}

extern "C" void msgcat_close(msgcat_t catalog) { delete catalog; }
