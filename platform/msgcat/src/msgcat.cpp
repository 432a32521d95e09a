// Reads a catalog source (gencat syntax) into memory.
#include "msgcat.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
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

// Decodes the escapes of a message text; answers false when the text goes on
// on the next line (a backslash at its end).
bool decode(const std::string &in, size_t pos, std::string &out) {
  while (pos < in.size()) {
    char c = in[pos++];
    if (c != '\\') {
      out += c;
      continue;
    }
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

void parse(std::istream &in, MsgCatalog &cat) {
  int set = 1; // NL_SETD
  char quote = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      continue;
    if (line[0] == '$') {
      std::istringstream words(line.substr(1));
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
        quote = rest == std::string::npos ? 0 : line[rest];
      }
      continue;
    }
    size_t pos = 0;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])))
      ++pos;
    if (pos == 0)
      continue;
    int number = std::stoi(line.substr(0, pos));
    if (pos >= line.size()) {
      cat.texts.erase({set, number}); // a number alone deletes the message
      continue;
    }
    if (line[pos] != ' ' && line[pos] != '\t')
      continue;
    ++pos;
    std::string raw = line.substr(pos);
    std::string text;
    while (!decode(raw, 0, text)) {
      // Continued: drop the backslash and take the next line.
      raw.clear();
      if (!std::getline(in, raw))
        break;
      if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    }
    strip_quotes(text, quote);
    cat.texts[{set, number}] = std::move(text);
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
  auto *cat = new MsgCatalog; // handed across the C boundary
  parse(in, *cat);
  return cat;
}

extern "C" const char *msgcat_get(msgcat_t catalog, int set, int number) {
  if (catalog == nullptr)
    return nullptr;
  auto it = catalog->texts.find({set, number});
  return it == catalog->texts.end() ? nullptr : it->second.c_str();
}

extern "C" void msgcat_close(msgcat_t catalog) { delete catalog; }
