// The CLASSES parameter and the options of GLOBAL.OPTIONS.PLI.
#include "ascii.h"
#include "ls_instance.h"

#include <cstring>
#include <string_view>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Needs pos <= text.size(), since the subtraction is unsigned and would wrap to a huge length.
bool startsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
  if (text.size() - pos < word.size())
    return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (upper(text[pos + i]) != upper(word[i]))
      return false;
  return true;
}

// Thrown with the message number when an option is bad; the parse stops there.
struct OptionError {
  int message;
};

// Walks the option text with one shared position, pos_. Keyword matchers and accept move it only
// past what they recognise, apart from blanks, and errors leave as OptionError, which run catches.
class OptionParser {
public:
  OptionParser(LS_INSTANCE &inst, std::string_view text) : inst_(inst), text_(text) {}

  // Text that starts no known option is passed over one character at a time. The first bad option
  // ends the parse, but options stored before it stay in effect.
  void run() {
    skipBlanks();
    while (pos_ < text_.size()) {
      try {
        if (!parseOne())
          ++pos_;
      } catch (const OptionError &e) {
        reportMessage(inst_, e.message);
        // The rest of the text goes in as an argument, not as the format, so its blanks do not
        // break it into several inserts.
        reportMessage(inst_, 36, "%s", std::string(text_.substr(pos_)).c_str());
        return;
      }
      skipBlanks();
    }
  }

private:
  bool parseOne() {
    // The longer word is tried first: "inc" would also match the start of "include" and leave
    // "lude" where "(" is expected.
    if (word("include") || word("inc"))
      return include(), true;
    if (word("maxtokens"))
      return maxTokens(), true;
    if (word("margins"))
      return margins(), true;
    if (word("langlvl"))
      return langlvl(), true;
    // Here commas are dropped as separators, while for "not" and "or" a comma is one of the
    // characters. The three numbers are the messages for a missing "(", too many characters and a
    // missing ")".
    if (word("names"))
      return characters(inst_.nameChars, true, 8, 7, 6), true;
    if (word("not"))
      return characters(inst_.notChars, false, 11, 10, 9), true;
    if (word("or"))
      return characters(inst_.orChars, false, 14, 13, 12), true;
    return false;
  }

  bool word(std::string_view name) {
    if (!startsWithNoCase(text_, pos_, name))
      return false;
    pos_ += name.size();
    return true;
  }
  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_]))
      ++pos_;
  }
  // Gives a zero character at the end of the text, which lets the digit and word loops stop
  // without a bounds check of their own.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // Blanks before the character are skipped even when it does not match.
  bool accept(char c) {
    skipBlanks();
    if (peek() != c)
      return false;
    ++pos_;
    return true;
  }
  void expect(char c, int message) {
    if (!accept(c))
      throw OptionError{message};
  }
  // Returns no value when no digit follows, which lets callers tell an omitted number from 0.
  std::optional<unsigned long> number() {
    skipBlanks();
    if (!isDigit(peek()))
      return std::nullopt;
    unsigned long v = 0;
    while (isDigit(peek())) {
      // Once the value exceeds 100000000, further digits are read but ignored. The result is at
      // most 1000000009, which fits an unsigned long of 32 bits.
      v = v > 100000000ul ? v : v * 10 + static_cast<unsigned long>(text_[pos_] - '0');
      ++pos_;
    }
    return v;
  }

  // or, not, names: the characters up to ")" without blanks and quotes.
  void characters(char (&target)[20], bool dropCommas, int noOpen, int tooLong, int noClose) {
    expect('(', noOpen);
    std::string chars;
    while (true) {
      if (pos_ >= text_.size())
        throw OptionError{noClose};
      char c = text_[pos_];
      if (c == ')')
        break;
      if (!isBlank(c) && c != '\'' && c != '"' && !(dropCommas && c == ',')) {
        // The target has 20 bytes, so 19 characters leave room for the terminating zero.
        if (chars.size() == 19)
          throw OptionError{tooLong};
        chars += c;
      }
      ++pos_;
    }
    ++pos_;
    // The target is written only after ")" was found, so a bad list leaves the field as it was.
    std::memset(target, 0, sizeof target);
    std::memcpy(target, chars.data(), chars.size());
  }

  // An omitted margin keeps its current value, and the commas are optional. With "(2,72,1)" column
  // 1 lies outside 2 to 72 and becomes ccColumn; with "(2,72,10)" column 10 lies inside, so
  // ccColumn becomes 0 and message 3 is shown. Without a third number ccColumn is left alone.
  // Numbers are capped at 32000.
  void margins() {
    expect('(', 5);
    auto m = number();
    accept(',');
    auto n = number();
    accept(',');
    auto c = number();
    expect(')', 4);
    int left = m ? static_cast<int>(std::min(*m, 32000ul)) : inst_.leftMargin;
    int right = n ? static_cast<int>(std::min(*n, 32000ul)) : inst_.rightMargin;
    inst_.leftMargin = left;
    inst_.rightMargin = right;
    if (!c)
      return;
    int cc = static_cast<int>(std::min(*c, 32000ul));
    if (left <= cc && cc <= right) {
      inst_.ccColumn = 0;
      reportMessage(inst_, 3, "%d", cc);
      return;
    }
    inst_.ccColumn = cc;
  }

  void langlvl() {
    expect('(', 24);
    // The levels are cleared before the list is read, so after an error the ones recognised so far
    // remain set. Unknown words are passed over without a message: "(os, xyz, kub2)" sets LEVEL_OS
    // and LEVEL_KUB2.
    inst_.languageLevels = 0;
    while (true) {
      skipBlanks();
      std::string w;
      while (isAlnum(peek()) || peek() == '_') {
        if (w.size() == 54)
          throw OptionError{25};
        w += upper(text_[pos_++]);
      }
      if (w == "KUB")
        inst_.languageLevels |= LEVEL_KUB;
      else if (w == "KUB2")
        inst_.languageLevels |= LEVEL_KUB2;
      else if (w == "OS")
        inst_.languageLevels |= LEVEL_OS;
      if (accept(','))
        continue;
      if (accept(')'))
        return;
      throw OptionError{26};
    }
  }

  // Reads "(ext(...))", whose entries are separated by blanks or commas and may be quoted:
  // "include(ext('cpy' inc))" stores cpy and inc. The inner ")" ends the list and the outer one
  // must follow.
  void include() {
    expect('(', 27);
    skipBlanks();
    if (!word("ext"))
      throw OptionError{28};
    expect('(', 28);
    std::vector<std::string> exts;
    while (true) {
      skipBlanks();
      if (peek() == ')') {
        ++pos_;
        break;
      }
      // Tested before the entry is read, because from here on text_[pos_] must exist.
      if (pos_ >= text_.size())
        throw OptionError{31};
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      char quote = peek() == '\'' || peek() == '"' ? text_[pos_++] : '\0';
      std::string e;
      while (pos_ < text_.size()) {
        char c = text_[pos_];
        // Inside quotes a blank, comma or ")" belongs to the entry; without quotes it ends the
        // entry.
        if (quote ? c == quote : (isBlank(c) || c == ',' || c == ')'))
          break;
        if (e.size() == 3)
          throw OptionError{30};
        e += c;
        ++pos_;
      }
      if (quote) {
        if (peek() != quote)
          throw OptionError{31};
        ++pos_;
      }
      // Only an empty pair of quotes gets here with no characters, and it takes no slot.
      if (e.empty())
        continue;
      if (exts.size() == 6)
        throw OptionError{29};
      exts.push_back(e);
    }
    expect(')', 32);
    // The old extensions are replaced only once the whole option was read without error. The
    // limits above keep this to six entries of at most three characters.
    std::memset(inst_.includeExts, 0, sizeof inst_.includeExts);
    for (size_t i = 0; i < exts.size(); ++i)
      std::memcpy(inst_.includeExts[i], exts[i].data(), exts[i].size());
  }

  // Below 3 no statement has room for a token before its ";".
  void maxTokens() {
    expect('(', 33);
    auto v = number();
    // The upper limit makes the cast to uint16_t below lossless. A missing number gives the same
    // message as one out of range.
    if (!v || *v > 65535 || *v < 3)
      throw OptionError{34};
    expect(')', 35);
    inst_.maxTokens = static_cast<uint16_t>(*v);
  }

  LS_INSTANCE &inst_;
  std::string_view text_;
  size_t pos_ = 0;
};

} // namespace

// Sets the defaults first, so that options missing from the value fall back to them. The language
// levels, include extensions and token limit are not reset here and keep their earlier values
// unless the text changes them.
void parseOptions(LS_INSTANCE &inst, const std::string &value) {
  inst.fullScan = 1;
  inst.leftMargin = 1;
  inst.rightMargin = 32000;
  inst.ccColumn = 0;
  inst.savedOptions = value;
  std::memset(inst.orChars, 0, sizeof inst.orChars);
  std::memset(inst.notChars, 0, sizeof inst.notChars);
  std::memset(inst.nameChars, 0, sizeof inst.nameChars);
  OptionParser(inst, value).run();
}

// The position of a word in the blank-separated list chooses its bit, counted from the left: the
// first word gets 0x80000000, the second 0x40000000. An unknown word still takes up a position.
// Matching is case-sensitive, and a null or empty list changes nothing.
void mapClasses(LS_INSTANCE &inst, const char *value) {
  static constexpr struct {
    const char *word;
    uint32_t LS_INSTANCE::*field;
  } kClasses[] = {
      {"SPACE", &LS_INSTANCE::classSpace},     {"COMMENT", &LS_INSTANCE::classComment},
      {"CODE", &LS_INSTANCE::classCode},       {"ERROR", &LS_INSTANCE::classError},
      {"FLOW", &LS_INSTANCE::classFlow},       {"COMMENTONLY", &LS_INSTANCE::classCommentOnly},
      {"PROC", &LS_INSTANCE::classProc},       {"INCLUDE", &LS_INSTANCE::classInclude},
      {"PERCENT", &LS_INSTANCE::classPercent}, {"EXTENSION", &LS_INSTANCE::classExtension},
      {"EXEC", &LS_INSTANCE::classExec},
  };
  std::string_view text = value ? value : "";
  int n = 0;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && text[pos] == ' ')
      ++pos;
    if (pos >= text.size())
      return;
    size_t end = text.find(' ', pos);
    std::string_view w = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    pos = end == std::string_view::npos ? text.size() : end;
    ++n;
    // From the 33rd word on the bit is 0, as shifting a 32-bit value by 32 or more is undefined. A
    // known word there gets a field of 0, and the mask stays as it is.
    uint32_t bit = n <= 32 ? 0x80000000u >> (n - 1) : 0;
    for (const auto &c : kClasses)
      if (w == c.word)
        inst.*c.field = bit;
    // Done for unknown words too, so each of the first 32 positions in use loses its bit in the
    // mask.
    inst.keepClassMask &= ~bit;
  }
}
