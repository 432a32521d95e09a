// The preprocessed output: tokens with their line structure, and `#line` lines.
#include "pp_impl.h"

#include <cstring>
#include <vector>

namespace orx::pp {
namespace {

// What is known of pairs of punctuators, by their texts: a table looked into without a call,
// one place per key (a pair whose place another took is worked out again).
class PunctPairs {
public:
  PunctPairs() : keys_(kPlaces, 0), joins_(kPlaces, 0) {}
  // 1 or 0 when KEY (never 0) is known to join or not, -1 when it is not known.
  int find(uint64_t key) const {
    const size_t i = place(key);
    return keys_[i] == key ? joins_[i] : -1;
  }
  void emplace(uint64_t key, bool joins) {
    const size_t i = place(key);
    keys_[i] = key;
    joins_[i] = joins;
  }

private:
  static constexpr unsigned kBits = 12;
  static constexpr size_t kPlaces = size_t{1} << kBits;
  static size_t place(uint64_t key) { return (key * 0x9e3779b97f4a7c15ull) >> (64 - kBits); }
  std::vector<uint64_t> keys_;
  std::vector<uint8_t> joins_;
};

// The characters that may run on from a name or a number: name characters, `.`, quotes (a
// prefix) and signs (an exponent).
struct AfterWord {
  bool in[256] = {};
  constexpr AfterWord() {
    for (int c = 0; c < 256; ++c)
      in[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              c == '_' || c == '$' || c == '.' || c == '\'' || c == '"' || c == '+' || c == '-';
  }
};
constexpr AfterWord kAfterWord;

// Two tokens written side by side must not read back as one.
// PUNCTS: what is known of pairs of punctuators, by their texts.
bool needsSpace(const PpTok &prev, const PpTok &t, PunctPairs &puncts) {
  if (prev.text.empty() || t.text.empty())
    return false;
  char b = t.text[0];
  // The usual pairs, told before the rules below: a name or a number before a character that
  // cannot run on from it, a punctuator before a name or number that no `.` touches.
  if ((prev.kind == PpTokKind::Ident || prev.kind == PpTokKind::Number) &&
      !kAfterWord.in[static_cast<unsigned char>(b)])
    return false;
  if (prev.kind == PpTokKind::Punct &&
      (t.kind == PpTokKind::Ident || t.kind == PpTokKind::Number) && b != '.' &&
      prev.text.back() != '.')
    return false;
  char a = prev.text.back();
  if (a == '/' && (b == '*' || b == '/'))
    return true;
  auto word = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '$';
  };
  // Only a word or number followed by a word character or '.', a number followed by a sign,
  // or two punctuators can read back as one token.
  bool leftWord = prev.kind == PpTokKind::Ident || prev.kind == PpTokKind::Number;
  bool rightPunct = t.kind == PpTokKind::Punct;
  bool leftPunct = prev.kind == PpTokKind::Punct;
  if (leftWord && !(word(b) || b == '.' || b == '\'' || b == '"' ||
                    (prev.kind == PpTokKind::Number && (b == '+' || b == '-'))))
    return false;
  if (!leftWord && !(leftPunct && (rightPunct || b == '.')) && !(leftPunct && a == '.' && word(b)))
    return false;
  // A name or a number runs on into the name characters after it (a number stops at `$`).
  if (leftWord && word(b) && !(prev.kind == PpTokKind::Number && b == '$'))
    return true;
  auto joins = [&] {
    std::vector<PpTok> joined = PpLexer::lexPasted(prev.text + t.text, PpLexOptions{});
    return joined.empty() || joined[0].text.size() != prev.text.size();
  };
  if (!(leftPunct && rightPunct))
    return joins();
  // Punctuators have at most three characters: a pair is known by their bytes.
  if (prev.text.size() > 3 || t.text.size() > 3)
    return joins();
  uint64_t key = 0;
  if (prev.text.size() == 1 && t.text.size() == 1) {
    key = uint64_t{static_cast<unsigned char>(a)} << 16 | 0xff00 | static_cast<unsigned char>(b);
  } else {
    for (char c : prev.text)
      key = key << 8 | static_cast<unsigned char>(c);
    key = key << 8 | 0xff; // no punctuator holds this byte
    for (char c : t.text)
      key = key << 8 | static_cast<unsigned char>(c);
  }
  const int known = puncts.find(key);
  if (known >= 0)
    return known == 1;
  bool joined = joins();
  puncts.emplace(key, joined);
  return joined;
}

} // namespace

void Preprocessor::drain(const Sink &sink) {
  Impl &im = *impl_;
  // Two tokens in turn: the one read and the previous one (only its kind and text are read).
  PpTok pair[2];
  unsigned cur = 0;
  bool havePrev = false;
  bool atLineStart = true;
  uint32_t outFile = 0;
  uint32_t outLine = 1;
  bool started = false;
  PunctPairs puncts;
  // The output collects in a buffer of fixed room, written without a call per token.
  constexpr size_t kFlushAt = 65536;
  constexpr size_t kRoom = kFlushAt + 2 * PpText::kCopyRoom;
  std::vector<char> room(kRoom);
  // The buffer's place and size as plain values: a character written through the vector's
  // pointer would make the vector's own words be read again after every store.
  char *const buf = room.data();
  size_t used = 0;
  auto flush = [&] {
    if (used > 0)
      sink(std::string_view(buf, used));
    used = 0;
  };
  auto put = [&](std::string_view s) {
    if (used + s.size() > kRoom) {
      flush();
      if (s.size() > kRoom) {
        sink(s);
        return;
      }
    }
    std::memcpy(buf + used, s.data(), s.size());
    used += s.size();
  };
  auto putChar = [&](char c) {
    if (used == kRoom)
      flush();
    buf[used++] = c;
  };
  auto moveTo = [&](uint32_t file, uint32_t line) {
    if (!atLineStart) {
      putChar('\n');
      ++outLine;
      atLineStart = true;
    }
    if (!im.options.lineDirectives)
      return;
    if (!started || file != outFile || line < outLine || line - outLine > 2) {
      std::string text = "#line " + std::to_string(line);
      if (!started || file != outFile)
        text += " " + ppStringLiteral(fileName(file));
      text.push_back('\n');
      put(text);
      started = true;
      outFile = file;
      outLine = line;
      return;
    }
    while (outLine < line) {
      putChar('\n');
      ++outLine;
    }
  };
  const bool lineDirectives = im.options.lineDirectives;
  for (;;) {
    PpTok &t = pair[cur];
    const PpTok &prev = pair[cur ^ 1];
    im.nextInline(t);
    if (!im.passLines.empty()) {
      for (auto &p : im.passLines) {
        moveTo(p.first.file, p.first.line);
        put(p.second);
        putChar('\n');
        ++outLine;
        havePrev = false;
      }
      im.passLines.clear();
    }
    if (t.kind == PpTokKind::End)
      break;
    bool space = false;
    if (t.bol || !started) {
      if (!lineDirectives) {
        // Without line directives a new line only ends the one written.
        if (!atLineStart) {
          if (used == kRoom)
            flush();
          buf[used++] = '\n';
          ++outLine;
          atLineStart = true;
        }
      } else {
        moveTo(t.file, t.line);
      }
      started = true;
      space = t.ws;
    } else {
      space = t.ws || (havePrev && needsSpace(prev, t, puncts));
    }
    const size_t n = t.text.size();
    if (n < PpText::kCopyRoom) {
      // A short spelling goes in one fixed-size copy, with the space before it.
      if (used + 1 + PpText::kCopyRoom > kRoom)
        flush();
      buf[used] = ' ';
      used += space;
      t.text.copyTo(buf + used);
      used += n;
    } else {
      if (space)
        putChar(' ');
      put(t.text.view());
    }
    atLineStart = false;
    cur ^= 1;
    havePrev = true;
    if (used > kFlushAt)
      flush();
    im.reclaimHideSets();
  }
  if (!atLineStart)
    putChar('\n');
  flush();
}

} // namespace orx::pp
