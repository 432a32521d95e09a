// Phases one and two (trigraphs, line splices, CR LF, end-of-file byte) and the tokenizer.
#include "pp_lexer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orx::pp {
namespace {

constexpr bool isIdentStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
constexpr bool isIdentChar(unsigned char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

char trigraphValue(char c) {
  switch (c) {
  case '=':
    return '#';
  case '(':
    return '[';
  case '/':
    return '\\';
  case ')':
    return ']';
  case '\'':
    return '^';
  case '<':
    return '{';
  case '!':
    return '|';
  case '>':
    return '}';
  case '-':
    return '~';
  default:
    return 0;
  }
}

// A byte table of the characters of SET (the terminator too, as strchr finds it).
struct CharSet {
  bool in[256] = {};
  constexpr explicit CharSet(const char *set) {
    for (; *set; ++set)
      in[static_cast<unsigned char>(*set)] = true;
    in[0] = true;
  }
  bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }
};
constexpr CharSet kBeforeEquals("<>=!*/%+-&^|");
constexpr CharSet kDoubled("+-<>&|#");
constexpr CharSet kPunctuators("[](){}<>.,;:?!~+-*/%^&|=#");
// Name characters (the terminator is not one).
struct NameChars {
  bool in[256] = {};
  constexpr NameChars() {
    for (int c = 0; c < 256; ++c)
      in[c] = isIdentChar(static_cast<unsigned char>(c));
  }
  bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }
};
constexpr NameChars kIdentChar;
struct NameStarts {
  bool in[256] = {};
  constexpr NameStarts() {
    for (int c = 0; c < 256; ++c)
      in[c] = isIdentStart(static_cast<unsigned char>(c));
  }
  bool operator()(unsigned char c) const { return in[c]; }
};
constexpr NameStarts kIdentStart;
// The first characters of punctuators of two or three characters (see punctLength).
struct JoinStarts {
  bool in[256] = {};
  constexpr JoinStarts() {
    for (const char *p = "<>=!*/%+-&^|#."; *p; ++p)
      in[static_cast<unsigned char>(*p)] = true;
  }
  bool operator()(unsigned char c) const { return in[c]; }
};
constexpr JoinStarts kJoinStart;

// Length of the punctuator of two or three characters at the start of TEXT (1 when none):
// ... <<= >>=, then -> ++ -- << >> <= >= == != && || *= /= %= += -= &= ^= |= ##.
size_t punctLength(std::string_view text) {
  char a = text[0];
  char b = text.size() > 1 ? text[1] : '\0';
  char c = text.size() > 2 ? text[2] : '\0';
  if ((a == '.' && b == '.' && c == '.') || ((a == '<' || a == '>') && b == a && c == '='))
    return 3;
  if (a == '\0' || b == '\0') // strchr finds the terminator
    return 1;
  if ((a == '-' && b == '>') || (b == '=' && kBeforeEquals(a)) || (b == a && kDoubled(a)))
    return 2;
  return 1;
}

struct Digraph {
  const char *spelling;
  const char *canonical;
};
const Digraph kDigraphs[] = {{"%:%:", "##"}, {"<:", "["}, {":>", "]"},
                             {"<%", "{"},    {"%>", "}"}, {"%:", "#"}};

// What a character is to the token's white space: 0 the token starts, 1 a blank, 2 a line end,
// 3 the long way (a comment, another space character, the terminator past the text at hand).
struct SpaceTable {
  uint8_t kind[256] = {};
  constexpr SpaceTable() {
    kind[static_cast<unsigned char>(' ')] = kind[static_cast<unsigned char>('\t')] = 1;
    kind[static_cast<unsigned char>('\n')] = 2;
    for (const char *p = "/\r\f\v"; *p; ++p)
      kind[static_cast<unsigned char>(*p)] = 3;
    kind[0] = 3;
  }
};
constexpr SpaceTable kSpace;

// One character C of cleaned text on the literal state (0 text, 1 string, 2 character, 3 block
// comment, 4 line comment), the escape mark and the previous character.
[[gnu::always_inline]] inline void stepLiteral(uint8_t &state, bool &escape, char &prev, char c) {
  switch (state) {
  case 0:
    if (c == '"')
      state = 1;
    else if (c == '\'')
      state = 2;
    else if (c == '*' && prev == '/')
      state = 3, c = 0;
    else if (c == '/' && prev == '/')
      state = 4;
    break;
  case 1:
  case 2:
    if (escape)
      escape = false;
    else if (c == '\\')
      escape = true;
    else if (c == (state == 1 ? '"' : '\''))
      state = 0, c = 0;
    if (c == '\n')
      state = 0, escape = false;
    break;
  case 3:
    if (c == '/' && prev == '*')
      state = 0, c = 0;
    break;
  default:
    if (c == '\n')
      state = 0;
    break;
  }
  prev = c;
}

// The first place from AT on, before N, that holds one of the characters of the set (A, B and
// C; a set of fewer repeats one), or N: sixteen characters at a time where the machine has the
// instructions. Comments and the lines of skipped groups are passed this way.
[[gnu::always_inline]] inline size_t findAny(const char *d, size_t at, size_t n, char a, char b,
                                             char c, char e) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  const __m128i ve = _mm_set1_epi8(e);
  for (; at + 16 <= n; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, vc), _mm_cmpeq_epi8(v, ve)));
    if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hit)))
      return at + static_cast<unsigned>(__builtin_ctz(bits));
  }
#endif
  for (; at < n; ++at) {
    const char x = d[at];
    if (x == a || x == b || x == c || x == e)
      return at;
  }
  return n;
}

// Where the name characters from AT on end, sixteen at a time while sixteen are before N (AT
// itself where fewer are, or where the machine has not the instructions): the caller goes on one
// by one from there.
[[gnu::always_inline]] inline size_t nameEnd(const char *d, size_t at, size_t n) {
#if defined(__SSE2__)
  const __m128i lowerA = _mm_set1_epi8('a');
  const __m128i letters = _mm_set1_epi8(25);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i digits = _mm_set1_epi8(9);
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i underscore = _mm_set1_epi8('_');
  const __m128i dollar = _mm_set1_epi8('$');
  for (; at + 16 <= n; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at));
    // A letter of either case: 'a' to 'z' once the case bit is set; a digit; `_`; `$`.
    const __m128i l = _mm_sub_epi8(_mm_or_si128(v, caseBit), lowerA);
    const __m128i g = _mm_sub_epi8(v, zero);
    const __m128i name =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(l, letters), l),
                                  _mm_cmpeq_epi8(_mm_min_epu8(g, digits), g)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, underscore), _mm_cmpeq_epi8(v, dollar)));
    if (const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu)
      return at + static_cast<unsigned>(__builtin_ctz(other));
  }
#else
  (void)d;
  (void)n;
#endif
  return at;
}

// The line ends in D from FROM up to TO; LAST becomes the place behind the last one, when there is
// one. Sixteen characters at a time where the machine has the instructions, not a call per line.
size_t countLineEnds(const char *d, size_t from, size_t to, size_t &last) {
  size_t count = 0;
  size_t at = from;
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  for (; at + 16 <= to; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + at));
    if (unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)))) {
      last = at + (31 - static_cast<unsigned>(__builtin_clz(ends))) + 1;
      for (; ends; ends &= ends - 1) // a line or two: no population count instruction assumed
        ++count;
    }
  }
#endif
  for (; at < to; ++at)
    if (d[at] == '\n') {
      ++count;
      last = at + 1;
    }
  return count;
}

} // namespace

PpLexer::PpLexer(std::string_view raw, uint32_t file, const PpLexOptions &options, Report report)
    : file_(file), options_(options), report_(std::move(report)) {
  input_ = std::make_unique<PpInputBuffer>(raw);
  if (options_.lineOffsets)
    lineStarts_.push_back(0);
}

PpLexer::PpLexer(std::unique_ptr<PpInputBuffer> input, uint32_t file, const PpLexOptions &options,
                 Report report)
    : input_(std::move(input)), file_(file), options_(options), report_(std::move(report)) {
  if (options_.lineOffsets)
    lineStarts_.push_back(0);
}

PpLexer::~PpLexer() = default;

bool PpLexer::fill(size_t i) {
  while (i >= text_.size() && !finished_) {
    if (input_ && input_->readChunk()) {
      std::string_view chunk(input_->data(), input_->used());
      if (options_.margins.active() || options_.lineOffsets)
        chunk = lineStage(chunk, input_->done());
      feed(chunk, input_->done());
    } else {
      feed({}, true);
    }
  }
  return i < text_.size();
}

// Records where each line starts in the file and, with margins or sequence columns, cuts every
// complete line; an incomplete last line waits for the next chunk.
std::string_view PpLexer::lineStage(std::string_view chunk, bool last) {
  if (options_.lineOffsets) {
    // Lines are short: the line ends are found sixty-four characters at a time where the
    // machine has the instructions, and their offsets written four at a time, rather than by a
    // call or a branch per line.
    const char *const d = chunk.data();
    const size_t n = chunk.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (; i + 64 <= n; i += 64) {
      uint64_t bits = 0;
      for (int q = 0; q < 4; ++q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i + 16 * q));
        bits |=
            static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl))))
            << (16 * q);
      }
      if (bits == 0)
        continue;
      // Four offsets a round, each counted only when it is one (no population count
      // instruction assumed); bit 63 stands in for none once the bits are gone.
      uint64_t *out = lineStarts_.room(64 + 4);
      const uint64_t base = rawOffset_ + i + 1;
      size_t k = 0;
      do {
        for (int w = 0; w < 4; ++w) {
          out[k] = base + static_cast<unsigned>(__builtin_ctzll(bits | (uint64_t{1} << 63)));
          k += bits != 0;
          bits &= bits - 1;
        }
      } while (bits != 0);
      lineStarts_.grow(k);
    }
#endif
    for (; i < n; ++i)
      if (d[i] == '\n')
        lineStarts_.push_back(rawOffset_ + i + 1);
  }
  rawOffset_ += chunk.size();
  if (!options_.margins.active())
    return chunk;
  std::string in = std::move(stageCarry_);
  stageCarry_.clear();
  in.append(chunk);
  stageOut_.clear();
  size_t start = 0;
  for (size_t nl; (nl = in.find('\n', start)) != std::string::npos; start = nl + 1) {
    size_t end = nl > start && in[nl - 1] == '\r' ? nl - 1 : nl;
    cutLine(std::string_view(in).substr(start, end - start), true);
  }
  std::string_view rest = std::string_view(in).substr(start);
  if (!last) {
    stageCarry_.assign(rest);
    return stageOut_;
  }
  // The end-of-file characters after the last line stay behind its kept text.
  size_t e = rest.size();
  while (e > 0 && static_cast<unsigned char>(rest[e - 1]) == kPpEndOfFile)
    --e;
  if (e > 0)
    cutLine(rest.substr(0, e), false);
  stageOut_.append(rest.substr(e));
  return stageOut_;
}

void PpLexer::cutLine(std::string_view line, bool withEnd) {
  std::vector<PpMarginNote> notes;
  stageOut_ += ppApplyMargins(line, options_.margins, notes);
  for (const PpMarginNote &n : notes)
    note(n.message, stageLine_, n.column, "");
  if (withEnd) {
    stageOut_.push_back('\n');
    ++stageLine_;
  }
}

void PpLexer::note(int n, uint32_t physicalLine, uint32_t column, std::string text) {
  if (report_) {
    notes_.emplace(std::make_pair(physicalLine, column), Note{n, std::move(text)});
    attention_ = true;
  }
}

// Reports the waiting messages of the lines scanned so far (ALL: of every line), with the line
// numbering in force there.
void PpLexer::flushNotes(bool all) {
  while (!notes_.empty() && (all || notes_.begin()->first.first <= line_)) {
    auto it = notes_.begin();
    report_(it->second.n, static_cast<uint32_t>(it->first.first + lineAdjust_), it->first.second,
            std::move(it->second.text));
    notes_.erase(it);
  }
}

// Follows the literal state over the cleaned text not stepped yet: it matters only where a
// trigraph is met (and before read text is dropped), so plain text is copied without it.
void PpLexer::catchUpLiterals(size_t upto) {
  for (; litAt_ < upto; ++litAt_)
    stepLiteral(litState_, litEscape_, litPrev_, text_[litAt_ - dropped_]);
}

// Trigraphs, CR LF, the end-of-file byte and line splices, one chunk at a time. A tail that
// needs bytes of the next chunk to be decided waits in carry_.
void PpLexer::feed(std::string_view chunk, bool last) {
  std::string joined;
  std::string_view raw = chunk;
  if (!carry_.empty()) {
    joined.swap(carry_);
    joined.append(chunk);
    raw = joined;
  }
  const char *const d = raw.data();
  size_t n = raw.size();
  size_t i = 0;
  // Literals matter only to trigraphs that are protected or reported.
  const bool watchLiterals =
      options_.trigraphs && (options_.trigraphProtection || options_.trigraphMessages);
  // The physical lines, for the messages of trigraphs: counted up to where they are asked for,
  // and only where there can be such messages.
  size_t lineAt = std::string::npos; // where the current line starts in RAW, when it does
  size_t counted = 0;                // RAW's line ends before this are counted
  auto countLines = [&](size_t upto) {
    if (watchLiterals && counted < upto)
      feedLine_ += static_cast<uint32_t>(countLineEnds(d, counted, upto, lineAt));
    counted = std::max(counted, upto);
  };
  auto column = [&](size_t at) {
    countLines(at);
    return static_cast<uint32_t>(lineAt == std::string::npos ? feedColumn_ + at + 1
                                                             : at - lineAt + 1);
  };
  auto consumed = [&](size_t upto) {
    countLines(upto);
    feedColumn_ = lineAt == std::string::npos ? feedColumn_ + upto : upto - lineAt;
  };
  auto wait = [&](size_t from) {
    consumed(from);
    carry_.assign(raw.substr(from));
  };
  while (i < n) {
    // A run of characters that nothing below changes is copied whole: only `?`, CR, the
    // end-of-file byte and `\` end a run.
    const size_t k = findAny(d, i, n, '?', '\r', '\x1a', '\\');
    if (k > i) {
      text_.append(d + i, k - i);
      i = k;
      continue;
    }
    char c = raw[i];
    size_t after = i + 1; // behind the character's spelling
    if (c == '?' && options_.trigraphs) {
      if (!last && (i + 1 >= n || (raw[i + 1] == '?' && i + 2 >= n))) {
        wait(i);
        return;
      }
      char v = i + 2 < n && raw[i + 1] == '?' ? trigraphValue(raw[i + 2]) : 0;
      if (v && watchLiterals)
        catchUpLiterals(dropped_ + text_.size());
      const bool inLiteral = litState_ == 1 || litState_ == 2;
      if (v && inLiteral && options_.trigraphProtection) {
        v = 0; // left as written
      } else if (v && inLiteral) {
        const uint32_t col = column(i);
        note(litState_ == 2 ? 108 : 109, feedLine_, col, std::string(raw.substr(i, 3)));
      }
      if (v) {
        c = v;
        after = i + 3;
      }
    } else if (c == '\r') {
      if (!last && i + 1 >= n) {
        wait(i);
        return;
      }
      if (i + 1 < n && raw[i + 1] == '\n') {
        ++i;
        continue;
      }
    } else if (c == '\x1a') {
      size_t k = i + 1;
      while (k < n && std::strchr(" \t\r\n\x1a", raw[k]))
        ++k;
      if (k == n) {
        if (!last) {
          wait(i);
          return;
        }
        break; // it ends the file
      }
    }
    if (c == '\\') {
      size_t k = after;
      while (k < n && (raw[k] == ' ' || raw[k] == '\t'))
        ++k;
      if (!last && (k >= n || (raw[k] == '\r' && k + 1 >= n))) {
        wait(i);
        return;
      }
      size_t end = 0;
      if (k < n && raw[k] == '\n')
        end = k + 1;
      else if (k + 1 < n && raw[k] == '\r' && raw[k + 1] == '\n')
        end = k + 2;
      if (end) {
        countLines(i);
        splices_.push_back(text_.size());
        attention_ = true;
        i = end;
        lineAt = end;
        counted = end; // the splice's line end, counted here
        ++feedLine_;
        continue;
      }
    }
    text_.push_back(c);
    i = after;
  }
  consumed(i);
  if (last) {
    finished_ = true;
    if (text_.empty() || text_.back() != '\n')
      text_.push_back('\n');
  }
}

// Drops the text before the current line once it is large, so a file is not held whole.
void PpLexer::dropScanned() {
  size_t d = lineStart_;
  if (splice_ < splices_.size() && splices_[splice_] < d)
    d = splices_[splice_];
  if (d + 1 >= text_.size())
    d = text_.size() - 1;
  if (d < kDropAt)
    return;
  if (options_.trigraphs && (options_.trigraphProtection || options_.trigraphMessages))
    catchUpLiterals(dropped_ + d); // the state the text to go leaves
  text_.erase(0, d);
  splices_.erase(splices_.begin(), splices_.begin() + static_cast<std::ptrdiff_t>(splice_));
  splice_ = 0;
  for (size_t &s : splices_)
    s -= d;
  pos_ -= d;
  lineStart_ -= d;
  if (line_ > lineStartsBase_ && !lineStarts_.empty()) {
    size_t k = std::min<size_t>(line_ - lineStartsBase_, lineStarts_.size() - 1);
    lineStarts_.eraseFront(k);
    lineStartsBase_ += static_cast<uint32_t>(k);
  }
  colOffset_ = colOffset_ >= d ? colOffset_ - d : SIZE_MAX;
  tabFrom_ = tabFrom_ >= d ? tabFrom_ - d : 0;
  tabAt_ = tabAt_ >= d ? tabAt_ - d : 0;
  endPlainStretch();
  dropped_ += d;
}

std::vector<PpTok> PpLexer::lexPasted(std::string_view text, const PpLexOptions &options) {
  PpLexOptions o = options;
  o.trigraphs = false;
  PpLexer lx(text, 0, o, nullptr);
  lx.pasteMode_ = true;
  lx.quiet_ = true;
  std::vector<PpTok> out;
  for (;;) {
    PpTok t = lx.next();
    if (t.kind == PpTokKind::End)
      break;
    out.push_back(std::move(t));
  }
  return out;
}

void PpLexer::advanceNewline() {
  ++pos_;
  ++line_;
  lineStart_ = pos_;
  bol_ = true;
  endPlainStretch();
  if (lineStart_ >= kDropAt)
    attention_ = true;
}

uint32_t PpLexer::columnAcross(size_t offset) {
  if (colOffset_ < lineStart_ || colOffset_ > offset)
    restartColumns();
  // The next tab is looked for once for the tokens before it, and only a short way: up to the
  // line's end at most, which ends the stretch anyway.
  if (tabFrom_ > colOffset_ || tabAt_ < colOffset_ || (tabAt_ < offset && text_[tabAt_] != '\t')) {
    const size_t room = std::min<size_t>(text_.size() - colOffset_, 256);
    tabFrom_ = colOffset_;
    tabAt_ = findAny(text_.data(), colOffset_, colOffset_ + room, '\t', '\n', '\t', '\n');
  }
  const char *d = text_.data();
  uint32_t col = colValue_;
  // No tab before OFFSET: the columns go by the distance.
  const size_t plainTo = std::min(offset, tabAt_);
  col += static_cast<uint32_t>(plainTo - colOffset_);
  for (size_t i = plainTo; i < offset; ++i) {
    if (d[i] != '\t') {
      ++col;
      continue;
    }
    const uint32_t tw = options_.tabWidth > 0 ? static_cast<uint32_t>(options_.tabWidth) : 1;
    col = ((col - 1) / tw + 1) * tw + 1;
  }
  colOffset_ = offset;
  colValue_ = col;
  // Up to the tab (or where its search stopped) the columns go on by the distance; an offset
  // asked for behind the current line's start gives no stretch.
  if (lineStart_ <= offset && tabFrom_ <= offset && offset <= tabAt_) {
    plainFrom_ = offset;
    plainSpan_ = tabAt_ - offset;
    plainBias_ = static_cast<size_t>(col) - offset;
  } else {
    endPlainStretch();
  }
  return col;
}

void PpLexer::restartColumns() {
  colOffset_ = lineStart_;
  colValue_ = lineStart_ + dropped_ == 0 ? 1 + firstColumn_ : 1;
}

// Inside a block comment, the first `*` or SLASH from AT on (or the end of the text at hand), the
// line ends before it counted: a comment's lines cost no stop each.
size_t PpLexer::passCommentText(size_t at, char slash) {
  const char *const d = text_.data();
  const size_t stop = findAny(d, at, text_.size(), '*', slash, '*', slash);
  size_t lastEnd = 0;
  if (const size_t lines = countLineEnds(d, at, stop, lastEnd)) {
    line_ += static_cast<uint32_t>(lines);
    lineStart_ = lastEnd;
    endPlainStretch();
    if (lineStart_ >= kDropAt)
      attention_ = true;
  }
  return stop;
}

bool PpLexer::skipSpace(bool &onlyComments, bool &sawNewline, bool stopAtNewline) {
  bool ws = false;
  bool comments = false;
  bool plain = false;
  while (have(pos_)) {
    char c = text_[pos_];
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') {
      ++pos_;
      ws = plain = true;
    } else if (c == '\n') {
      if (stopAtNewline)
        break;
      advanceNewline();
      sawNewline = true;
      ws = plain = comments = false;
    } else if (c == '/' && !pasteMode_ && have(pos_ + 1) && text_[pos_ + 1] == '*') {
      size_t start = pos_;
      uint32_t startLine = line();
      uint32_t startCol = columnOf(start);
      pos_ += 2;
      bool closed = false;
      // Only `*`, a line end and (when a nested comment is reported) `/` stop the scan.
      const char slash = !quiet_ && report_ ? '/' : '*';
      while (have(pos_)) {
        pos_ = passCommentText(pos_, slash);
        if (pos_ >= text_.size())
          continue; // the text at hand holds none: the next chunk
        char d = text_[pos_];
        if (d == '*' && have(pos_ + 1) && text_[pos_ + 1] == '/') {
          pos_ += 2;
          closed = true;
          break;
        }
        if (d == '/' && have(pos_ + 1) && text_[pos_ + 1] == '*' && !quiet_ && report_)
          report_(4, line(), columnOf(pos_), "/*");
        ++pos_;
      }
      if (!closed && !quiet_ && report_)
        report_(25, startLine, startCol, "");
      ws = comments = true;
    } else if (c == '/' && !pasteMode_ && have(pos_ + 1) && text_[pos_ + 1] == '/') {
      while (have(pos_)) {
        pos_ = findAny(text_.data(), pos_, text_.size(), '\n', '\n', '\n', '\n');
        if (pos_ < text_.size())
          break;
      }
      ws = comments = true;
    } else {
      break;
    }
  }
  onlyComments = comments && !plain;
  return ws;
}

void PpLexer::lexQuoted(PpTok &t, char quote) {
  size_t start = pos_;
  ++pos_;
  while (have(pos_)) {
    char c = text_[pos_];
    if (c == '\\' && have(pos_ + 1) && text_[pos_ + 1] != '\n') {
      pos_ += 2;
      continue;
    }
    if (c == quote) {
      ++pos_;
      t.text.append(std::string_view(text_.data() + start, pos_ - start));
      return;
    }
    if (c == '\n')
      break;
    ++pos_;
  }
  t.text.append(std::string_view(text_.data() + start, pos_ - start));
  if (!quiet_ && report_)
    report_(118, t.line, t.column, t.text);
}

void PpLexer::lexPunct(PpTok &t) {
  if (pos_ + 3 >= text_.size())
    have(pos_ + 3);
  std::string_view rest(text_.data() + pos_, text_.size() - pos_);
  t.kind = PpTokKind::Punct;
  if (options_.digraphs) {
    for (const Digraph &d : kDigraphs) {
      if (rest.substr(0, std::strlen(d.spelling)) == d.spelling) {
        t.text = d.canonical;
        pos_ += std::strlen(d.spelling);
        return;
      }
    }
  }
  if (size_t n = punctLength(rest); n > 1) {
    t.text.assign(rest.data(), n);
    pos_ += n;
    return;
  }
  if (!kPunctuators(rest[0]))
    t.kind = PpTokKind::Other;
  t.text.assign(rest.substr(0, 1));
  ++pos_;
}

PpTok PpLexer::next() {
  PpTok t;
  next(t);
  return t;
}

void PpLexer::next(PpTok &t) {
  if (attention_) {
    if (lineStart_ >= kDropAt)
      dropScanned();
    attention_ =
        lineStart_ >= kDropAt || pendingWs_ || splice_ < splices_.size() || !notes_.empty();
  }
  static_cast<PpTokFields &>(t) = PpTokFields{};
  t.text.clear();
  bool onlyComments = false;
  bool sawNewline = false;
  bool ws = false;
  {
    // Blanks and line ends, the usual white space, by a table and without a call; the
    // terminator past the text at hand sends the scan the long way.
    const char *d = text_.data();
    size_t p = pos_;
    uint8_t kind;
    for (;; ++p) {
      kind = kSpace.kind[static_cast<unsigned char>(d[p])];
      if (kind == 1) {
        ws = true;
      } else if (kind == 2) {
        ++line_;
        lineStart_ = p + 1;
        endPlainStretch();
        bol_ = true;
        sawNewline = true;
        ws = false;
        if (p + 1 >= kDropAt)
          attention_ = true;
      } else {
        break;
      }
    }
    pos_ = p;
    // A comment, another space character or the end of the text at hand: the long way.
    if (kind == 3) {
      bool lineEnd = false;
      bool comments = false;
      bool more = skipSpace(comments, lineEnd, false);
      if (lineEnd) {
        sawNewline = true;
        ws = more;
        onlyComments = comments;
      } else {
        onlyComments = comments && !ws;
        ws = ws || more;
      }
    }
  }
  // White space atLineEnd skipped, splices and messages set the mark when they arise.
  if (attention_) {
    if (!sawNewline && pendingWs_) {
      onlyComments = ws ? false : pendingOnlyComments_;
      ws = true;
    }
    pendingWs_ = pendingOnlyComments_ = false;
    while (splice_ < splices_.size() && splices_[splice_] <= pos_) {
      ++line_;
      ++splice_;
    }
  }
  t.file = file_;
  t.line = line();
  if (!have(pos_)) {
    flushNotes(true);
    t.kind = PpTokKind::End;
    t.bol = true;
    return;
  }
  if (attention_ && !notes_.empty())
    flushNotes(false);
  t.column = tokenColumn(pos_);
  t.bol = bol_;
  bol_ = false;
  t.ws = ws;
  t.commentPaste = onlyComments && !t.bol;
  unsigned char c = static_cast<unsigned char>(text_[pos_]);
  if (kIdentStart(c)) {
    if (c == 'L' && have(pos_ + 1) && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\'')) {
      char q = text_[pos_ + 1];
      t.kind = q == '"' ? PpTokKind::String : PpTokKind::Char;
      t.text = "L";
      ++pos_;
      lexQuoted(t, q);
      return;
    }
    size_t start = pos_;
    for (;;) { // the text at hand first, then what a refill brings
      const char *d = text_.data();
      const size_t n = text_.size();
      size_t p = pos_; // in a register: a store through D could not change it
      // Sixteen characters at a time while they are at hand: a name's end is found without a
      // branch a character, nor the end of the loop guessed wrong for each name.
      p = nameEnd(d, p, n);
      // The string's terminator at N is no name character: it ends the scan without a bound.
      while (kIdentChar(d[p]))
        ++p;
      pos_ = p;
      if (pos_ < n || !have(pos_))
        break;
    }
    t.kind = PpTokKind::Ident;
    setSpelling(t, start);
    return;
  }
  if (isDigit(c) ||
      (c == '.' && have(pos_ + 1) && isDigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
    size_t start = pos_;
    bool hex = c == '0' && have(pos_ + 1) && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X');
    ++pos_;
    while (have(pos_)) {
      unsigned char d = static_cast<unsigned char>(text_[pos_]);
      if ((d == '+' || d == '-') && !hex && (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E')) {
        ++pos_;
        continue;
      }
      if (!isIdentChar(d) && d != '.')
        break;
      if (d == '$')
        break;
      ++pos_;
    }
    t.kind = PpTokKind::Number;
    setSpelling(t, start);
    return;
  }
  if (c == '"' || c == '\'') {
    t.kind = c == '"' ? PpTokKind::String : PpTokKind::Char;
    lexQuoted(t, static_cast<char>(c));
    return;
  }
  if (!options_.digraphs && pos_ + 3 < text_.size()) {
    // The usual punctuator, without a call.
    // The lengths punctLength gives, worked out inline from the two or three characters.
    const char *rest = text_.data() + pos_;
    size_t n = 1;
    if (kJoinStart(c)) {
      const char a = rest[0];
      const char b = rest[1];
      if (b == '=')
        n = kBeforeEquals(a) ? 2 : 1;
      else if (b == a)
        n = a == '<' || a == '>' ? (rest[2] == '=' ? 3 : 2)
            : a == '.'           ? (rest[2] == '.' ? 3 : 1)
            : kDoubled(a)        ? 2
                                 : 1;
      else if (a == '-' && b == '>')
        n = 2;
    }
    t.kind = n > 1 || kPunctuators(rest[0]) ? PpTokKind::Punct : PpTokKind::Other;
    pos_ += n;
    setSpelling(t, pos_ - n);
    return;
  }
  lexPunct(t);
}

bool PpLexer::atLineEnd() {
  // Blanks, then a token or the line end, the usual case: without the long way.
  size_t p = pos_;
  const size_t n = text_.size();
  while (p < n && (text_[p] == ' ' || text_[p] == '\t'))
    ++p;
  if (p < n && kSpace.kind[static_cast<unsigned char>(text_[p])] != 3) {
    if (p > pos_) {
      pos_ = p;
      pendingOnlyComments_ = false;
      pendingWs_ = true;
      attention_ = true;
    }
    return text_[p] == '\n';
  }
  bool onlyComments = false;
  bool sawNewline = false;
  if (skipSpace(onlyComments, sawNewline, true)) {
    pendingOnlyComments_ = pendingWs_ ? false : onlyComments;
    pendingWs_ = true;
    attention_ = true;
  }
  return !have(pos_) || text_[pos_] == '\n';
}

void PpLexer::skipRestOfLine() {
  while (have(pos_)) {
    // Only a line end, a comment's `/` and a literal's quote matter here.
    pos_ = findAny(text_.data(), pos_, text_.size(), '\n', '/', '"', '\'');
    if (pos_ >= text_.size())
      continue;
    const char c = text_[pos_];
    if (c == '\n')
      break;
    if (c == '/' && have(pos_ + 1) && (text_[pos_ + 1] == '*' || text_[pos_ + 1] == '/')) {
      bool onlyComments = false;
      bool sawNewline = false;
      bool q = quiet_;
      quiet_ = true;
      skipSpace(onlyComments, sawNewline, true);
      quiet_ = q;
      continue;
    }
    if (c == '"' || c == '\'') {
      ++pos_;
      while (have(pos_) && text_[pos_] != '\n' && text_[pos_] != c) {
        if (text_[pos_] == '\\' && have(pos_ + 1) && text_[pos_ + 1] != '\n')
          ++pos_;
        ++pos_;
      }
      if (have(pos_) && text_[pos_] == c)
        ++pos_;
      continue;
    }
    ++pos_;
  }
}

std::string PpLexer::restOfLineText() {
  std::string out;
  bool onlyComments = false;
  bool sawNewline = false;
  skipSpace(onlyComments, sawNewline, true);
  while (have(pos_) && text_[pos_] != '\n') {
    char c = text_[pos_];
    if (c == '/' && have(pos_ + 1) && (text_[pos_ + 1] == '*' || text_[pos_ + 1] == '/')) {
      skipSpace(onlyComments, sawNewline, true);
      out.push_back(' ');
      continue;
    }
    out.push_back(c);
    ++pos_;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r'))
    out.pop_back();
  return out;
}

PpTok PpLexer::nextDirectiveInSkip() {
  bool q = quiet_;
  quiet_ = true;
  for (;;) {
    // A long skipped group must not keep its text: count its splices and drop what was read.
    while (splice_ < splices_.size() && splices_[splice_] <= pos_) {
      ++line_;
      ++splice_;
    }
    if (!notes_.empty())
      flushNotes(false);
    if (lineStart_ >= kDropAt)
      dropScanned();
    skipRestOfLine();
    if (!have(pos_))
      break;
    advanceNewline();
    // The line's blanks here; a comment or another space character the long way.
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
      ++pos_;
    if (pos_ >= text_.size() || kSpace.kind[static_cast<unsigned char>(text_[pos_])] == 3) {
      bool onlyComments = false;
      bool sawNewline = false;
      skipSpace(onlyComments, sawNewline, true);
    }
    if (!have(pos_))
      break;
    bool hash = text_[pos_] == '#';
    bool digraph = options_.digraphs && have(pos_ + 1) && text_.compare(pos_, 2, "%:") == 0;
    if (hash || digraph) {
      quiet_ = q;
      while (splice_ < splices_.size() && splices_[splice_] <= pos_) {
        ++line_;
        ++splice_;
      }
      PpTok t;
      t.kind = PpTokKind::Punct;
      t.text = "#";
      t.bol = true;
      t.file = file_;
      t.line = line();
      t.column = tokenColumn(pos_);
      pos_ += hash ? 1 : 2;
      bol_ = false;
      return t;
    }
  }
  quiet_ = q;
  while (splice_ < splices_.size() && splices_[splice_] <= pos_) {
    ++line_;
    ++splice_;
  }
  flushNotes(true);
  PpTok t;
  t.kind = PpTokKind::End;
  t.bol = true;
  t.file = file_;
  t.line = line();
  return t;
}

std::string_view PpLexer::peekSkippedName() {
  const char *const d = text_.data();
  const size_t n = text_.size();
  size_t p = pos_;
  while (p < n && (d[p] == ' ' || d[p] == '\t'))
    ++p;
  if (p >= n || !kIdentStart(static_cast<unsigned char>(d[p])))
    return {};
  const size_t start = p;
  while (p < n && kIdentChar(d[p]))
    ++p;
  if (p >= n)
    return {};
  pendingWs_ = pendingOnlyComments_ = false;
  return {d + start, p - start};
}

bool PpLexer::lineFileOffset(uint32_t line, uint64_t &offset) const {
  if (line < lineStartsBase_ || line - lineStartsBase_ >= lineStarts_.size())
    return false;
  offset = lineStarts_[line - lineStartsBase_];
  return true;
}

uint64_t PpLexer::fileOffset() {
  if (!options_.lineOffsets)
    return 0;
  have(pos_);
  uint32_t physical = line_;
  size_t start = lineStart_;
  for (size_t k = splice_; k < splices_.size() && splices_[k] <= pos_; ++k) {
    ++physical;
    start = splices_[k];
  }
  uint64_t base = 0;
  if (!lineFileOffset(physical, base))
    return 0;
  return base + (pos_ >= start ? pos_ - start : 0);
}

void PpLexer::setNextLine(uint32_t value) {
  while (splice_ < splices_.size() && splices_[splice_] <= pos_) {
    ++line_;
    ++splice_;
  }
  lineAdjust_ = static_cast<int64_t>(value) - static_cast<int64_t>(line_ + 1);
}

} // namespace orx::pp
