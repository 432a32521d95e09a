// The preprocessor's option string: words of up to 10 characters, some with a value in
// parentheses.
#include "macro_run.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pp::macro {
namespace {

bool delimiter(char c) {
  return c == ' ' || c == ',' || c == '(' || c == ')' || c == '\'' || c == ';';
}

// Splits the option string without copying it, so the string must outlive the scanner. The view
// from next() points into word_ and changes with the following call; full() points into the string
// itself.
class Words {
public:
  Words(const char *text, int32_t length) : text_(text), length_(length) {}

  // The next word compared as 10 characters; empty at the end of the string.
  std::string_view next() {
    while (at_ < length_ && text_[at_] == ' ')
      ++at_;
    if (at_ >= length_)
      return {};
    const int32_t start = at_;
    while (at_ < length_ && !delimiter(text_[at_]))
      ++at_;
    // A delimiter at the start becomes a word of one character, which also guarantees progress.
    // SCOPE(INT) is read as SCOPE, (, INT and ).
    if (at_ == start)
      ++at_;
    full_ = std::string_view(text_ + start, static_cast<size_t>(at_ - start));
    std::memset(word_, ' ', sizeof word_);
    // Only the first 10 characters take part in comparisons; full_ keeps the whole word for
    // messages.
    std::memcpy(word_, full_.data(), std::min<size_t>(full_.size(), sizeof word_));
    return std::string_view(word_, sizeof word_);
  }
  std::string_view full() const { return full_; }
  int32_t mark() const { return at_; }
  // Moves only the position; word_ and full_ still hold the last word read.
  void reset(int32_t at) { at_ = at; }

private:
  const char *text_;
  int32_t length_;
  int32_t at_ = 0;
  char word_[10];
  std::string_view full_;
};

// The name must be followed by nothing but blanks, so S does not match SOURCE. An empty word
// matches no name.
bool is(std::string_view word, std::string_view name) {
  return word.substr(0, name.size()) == name &&
         word.find_first_not_of(' ', name.size()) == std::string_view::npos;
}

// "(" value ")": answers the value word, or empty after 8311.
template <class Apply> void valued(Words &words, const char *option, Apply apply) {
  const auto fail = [&] { report(8311, option, static_cast<int32_t>(std::strlen(option))); };
  if (!is(words.next(), "(")) {
    fail();
    return;
  }
  // The value takes effect before the closing parenthesis is checked. FIXED(BIN SOURCE therefore
  // sets binary, reports 8311 and still goes on to read SOURCE as an option.
  if (!apply(words.next())) {
    fail();
    // The closing parenthesis of a wrong value belongs to it.
    const int32_t at = words.mark();
    // For SCOPE(FOO) the parenthesis is consumed here; otherwise the main loop would report it as
    // an unknown word with 8003. Any other word is put back.
    if (!is(words.next(), ")"))
      words.reset(at);
    return;
  }
  const int32_t at = words.mark();
  if (!is(words.next(), ")")) {
    fail();
    words.reset(at); // the next word is an option of its own
  }
}

} // namespace

// Options take effect from left to right, so a later one overrides an earlier one, and settings
// that no word touches keep their previous values.
void parseOptions(const char *text, int32_t length) {
  MACRO_RUN_STATE &r = *currentRun();
  MACRO_DRIVER_STATE &d = r.driver;
  Words words(text, length);
  for (std::string_view w = words.next(); !w.empty(); w = words.next()) {
    if (is(w, ",")) {
    } else if (is(w, "SOURCE") || is(w, "S")) {
      d.source = 1;
    } else if (is(w, "NOSOURCE") || is(w, "NS")) {
      d.source = 0;
    } else if (is(w, "DECK") || is(w, "D")) {
      d.deck = 1;
    } else if (is(w, "NODECK") || is(w, "ND")) {
      d.deck = 0;
    } else if (is(w, "XREF") || is(w, "X")) {
      d.xref = 1;
    } else if (is(w, "NOXREF") || is(w, "NX")) {
      d.xref = 0;
    } else if (is(w, "DEBUGMA")) {
      d.debugma = 1;
    } else if (is(w, "DEFAULT") || is(w, "DFT")) {
      valued(words, "DEFAULT", [&](std::string_view v) {
        if (is(v, "KTW") || is(v, "KTWREG")) {
          // KTW and KTWREG also reset the default switches and twopass, so order matters:
          // DEFAULT(TWOPASS),DEFAULT(KTW) ends with twopass 0, the reverse order with 1.
          r.language_mode = is(v, "KTW") ? 1 : 2;
          d.default_switch[0] = d.default_switch[1] = 0;
          d.twopass = 0;
          return true;
        }
        if (is(v, "ONEPASS") || is(v, "TWOPASS")) {
          d.twopass = is(v, "TWOPASS");
          return true;
        }
        return false;
      });
    } else if (is(w, "SCOPE")) {
      // The mode is set before the value is read, so it becomes 0 even if the value is rejected.
      r.language_mode = 0;
      valued(words, "SCOPE", [&](std::string_view v) {
        if (is(v, "INTERNAL") || is(v, "INT") || is(v, "EXTERNAL") || is(v, "EXT")) {
          d.scope_internal = is(v, "INTERNAL") || is(v, "INT");
          return true;
        }
        return false;
      });
    } else if (is(w, "FIXED")) {
      r.language_mode = 0;
      valued(words, "FIXED", [&](std::string_view v) {
        if (is(v, "BINARY") || is(v, "BIN") || is(v, "DECIMAL") || is(v, "DEC")) {
          r.fixed_decimal = is(v, "DECIMAL") || is(v, "DEC");
          return true;
        }
        return false;
      });
    } else {
      // The message needs the word as written, because w is padded or cut to 10 characters.
      const std::string_view word = words.full();
      report(8003, word.data(), static_cast<int32_t>(word.size()));
    }
    // Runs after every word, so xref cannot stay on while source is off. Starting with source 0,
    // XREF,SOURCE leaves xref 0, while SOURCE,XREF leaves it 1.
    if (d.xref)
      d.xref = d.source;
  }
}

} // namespace pp::macro
