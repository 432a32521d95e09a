// ZAMKRSCN: an ANSWER's text scanned like source text: active variables replaced, active
// procedures invoked, the result written into the output records (or, for a message, the
// listing).
#include "macro_activation.h"
#include "macro_dictionary.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <string>

using namespace pp::macro;

namespace {

// Scans one ANSWER text character by character and writes what comes of it. Names of active
// variables are replaced and active procedures are run, and most of the text they yield goes onto
// a stack that next empties before it returns to the input, so the same loop scans it too. The
// name handling decides whether a name is written, replaced or invoked. Output goes through put,
// which fills either the current ring record or a listing line. Dictionaries, the activation and
// the output position come from the shared run state.
MACRO_RUN_STATE &run() { return *currentRun(); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

std::string upper(std::string name) {
  for (char &c : name)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// Expects a name already folded by upper. The written spelling is kept apart, because a name that
// is not replaced goes out as it was written.
DICT_REQUEST lookUp(int16_t table, const std::string &folded) { return lookUpName(table, folded); }

class Rescan {
public:
  Rescan(uint8_t mode) : mode_(mode) {}

  void run(const std::string &text) {
    // An empty message still prints one line, the bare MSG heading, while an empty answer text
    // writes nothing.
    if (text.empty()) {
      if (message())
        flushLine(true);
      return;
    }
    // With neither bit set the text is copied as it stands: no name is looked up, and strings and
    // comments need no closing.
    if (!(mode_ & (RESCAN_VALUES | SCAN)))
      for (char c : text)
        put(c);
    else
      scan(text);
    // Message characters collect in line_, so the last, partly filled line has to be printed here.
    if (message())
      flushLine(false);
  }

  enum : uint8_t { MESSAGE = 0x80, RESCAN_VALUES = 0x40, SCAN = 0x20 };

private:
  bool message() const { return mode_ & MESSAGE; }

  // Pending characters: replacement text first, then the rest of the text.
  bool next(char &c) {
    // Replacement text lies reversed in pushed_, so taking from the back gives its characters in
    // reading order. from_stack_ records the source for the depth count in push.
    if (!pushed_.empty()) {
      c = pushed_.back();
      pushed_.pop_back();
      from_stack_ = true;
      return true;
    }
    if (at_ >= text_.size())
      return false;
    c = text_[at_++];
    from_stack_ = false;
    return true;
  }
  void unread(char c) { pushed_.push_back(c); }
  // A replacement of a name of the text starts at depth 1; one of rescanned text goes deeper.
  void push(const std::string &value) {
    // Depth counts replacements that arise from replacements. A name in the input gives depth 1;
    // if its value holds another name, replacing that one gives 2. This is what stops a variable
    // whose value contains its own name.
    depth_ = name_from_stack_ ? depth_ + 1 : 1;
    // Past the limit the value and everything still pending are written without scanning, which
    // empties the stack and ends the recursion. Scanning then goes on with the unread input at
    // depth 0.
    if (depth_ > ::run().driver.rescan_limit) {
      report(9044);
      for (char c : value)
        put(c);
      while (!pushed_.empty()) {
        put(pushed_.back());
        pushed_.pop_back();
      }
      depth_ = 0;
      return;
    }
    pushed_.append(value.rbegin(), value.rend());
  }

  void scan(const std::string &text) {
    text_ = text;
    at_ = 0;
    char c = 0;
    while (next(c)) {
      // Strings and comments are copied whole, so names inside them are not replaced.
      if (c == '\'' || c == '"') {
        put(c);
        quoted(c);
      } else if (c == '/' && peek() == '*') {
        put(c);
        comment();
      } else if (c == '%') {
        char d = 0;
        const bool got = next(d);
        // Both signs of a doubled percent are dropped. After a single one the next character goes
        // back, so that it can still start a name, a string or a comment.
        if (got && d == '%')
          continue;
        put('%');
        if (got)
          unread(d);
      } else if (isDigit(c)) {
        put(c);
        // Name characters directly after a digit belong to the number, so the X in 12X is not
        // looked up as a name.
        while (next(c) && isNameChar(c))
          put(c);
        // At the end of the text c still holds the last character written, a name character, and
        // must not be put back. When the loop stopped at another character, that one is returned
        // for scanning.
        if (!(isNameChar(c)))
          unread(c);
      } else if (c == '?' && (isLetter(peek()) || peek() == '_')) {
        // Must be saved before the name is read, because reading on changes from_stack_. peek has
        // just set it for the first character of the name.
        name_from_stack_ = from_stack_;
        const std::string name = readName();
        if (!questionInvoke(name)) {
          put('?');
          putText(name);
        }
      } else if (isLetter(c) || c == '_') {
        name_from_stack_ = from_stack_;
        std::string name(1, c);
        while (next(c)) {
          if (!isNameChar(c)) {
            unread(c);
            break;
          }
          name += c;
        }
        handleName(name);
      } else {
        put(c);
      }
    }
  }

  std::string readName() {
    std::string name;
    char c = 0;
    while (next(c)) {
      if (!isNameChar(c)) {
        unread(c);
        break;
      }
      name += c;
    }
    return name;
  }

  // After "?" a macro procedure is invoked even when inactive; any other name stays as written.
  bool questionInvoke(const std::string &name) {
    if (name.size() > 100)
      return false;
    const std::string folded = upper(name);
    // Looks in the global dictionary alone, unlike handleName, which tries the current dictionary
    // first.
    const DICT_REQUEST found = lookUp(::run().global_dictionary, folded);
    const uint8_t kind = found.attributes[0];
    if ((found.function & DF_NOT_FOUND) || !(kind & DK_PROCEDURE) ||
        (kind & (DK_FIXED | DK_CHARACTER)))
      return false;
    invoke(folded, true);
    return true;
  }

  // Answers 0 at the end of the text. The character looked at moves to the replacement stack and
  // from_stack_ then describes it.
  char peek() {
    char c = 0;
    if (!next(c))
      return 0;
    unread(c);
    return c;
  }

  void quoted(char quote) {
    char c = 0;
    while (next(c)) {
      put(c);
      if (c == quote) {
        // A doubled quote stands for one quote inside the string, so 'it''s' is copied as a single
        // string.
        if (peek() == quote) {
          next(c);
          put(c);
          continue;
        }
        return;
      }
    }
    // The text ended inside the string. The missing quote is written after the message, so that
    // the output does not leave the string open.
    report(8306);
    put(quote);
  }

  void comment() {
    char c = 0, previous = 0;
    next(c); // the "*"
    put(c);
    while (next(c)) {
      put(c);
      if (previous == '*' && c == '/')
        return;
      previous = c;
    }
    report(8306);
    put('*');
    put('/');
  }

  void handleName(const std::string &name) {
    // A name of more than 100 characters is written without a lookup.
    if (name.size() > 100) {
      for (char c : name)
        put(c);
      return;
    }
    const std::string folded = upper(name);
    MACRO_RUN_STATE &r = ::run();
    const int16_t own = currentDictionary();
    DICT_REQUEST found = lookUp(own, folded);
    int16_t dictionary = own;
    // A name missing from the current dictionary is looked for in the global one, except in
    // language mode 2. The dictionary where it was found is kept, since variableStorage needs it
    // together with the entry.
    if ((found.function & DF_NOT_FOUND) && r.language_mode != 2) {
      found = lookUp(r.global_dictionary, folded);
      dictionary = r.global_dictionary;
    }
    const uint8_t kind = found.attributes[0];
    if (found.function & DF_NOT_FOUND) {
      putText(name);
      return;
    }
    if ((kind & DK_PROCEDURE) && !(kind & (DK_FIXED | DK_CHARACTER))) {
      // This bit keeps the procedure from being invoked by its plain name; questionInvoke does not
      // test it.
      if (found.attributes[1] & 0x10)
        putText(name);
      else
        invoke(folded);
      return;
    }
    if (kind & (DK_DIMENSION | DK_LABEL | DK_BUILTIN) || !(kind & (DK_FIXED | DK_CHARACTER))) {
      putText(name);
      return;
    }
    const auto [table, status] = variableStorage(dictionary, found.entry);
    const uint8_t marks = table ? *ZAMKUTR(table, status) : uint8_t{VS_INACTIVE};
    // A variable without storage stays as a name. The inactive mark has the same effect unless
    // VS_NO_RESCAN is set with it; with both marks the value replaces the name but is not scanned
    // again.
    if (table == 0 || ((marks & VS_INACTIVE) && !(marks & VS_NO_RESCAN))) {
      putText(name);
      return;
    }
    // The value lies right after the two status bytes, hence status + 2.
    const VALUE_DESCRIPTOR value{
        status + 2, static_cast<uint8_t>(((kind & DK_FIXED) ? int{VD_FIXED} : int{VD_CHARACTER}) |
                                         (table == r.static_storage ? VD_STATIC : VD_AUTOMATIC))};
    // A number holds no names, so it is written directly and does not count towards the depth.
    if (kind & DK_FIXED) {
      putText(fixedText(value));
      return;
    }
    const std::string text = operandText(value);
    // Pushing the value makes scan read it again. It is written directly when the variable forbids
    // that or the mode has no RESCAN_VALUES.
    if ((marks & VS_NO_RESCAN) || !(mode_ & RESCAN_VALUES))
      putText(text);
    else if (!text.empty())
      push(text);
  }

  std::string fixedText(const VALUE_DESCRIPTOR &value) { return operandText(value); }

  // An active procedure's invocation: collected from what follows, run nested, its result
  // scanned again.
  void invoke(const std::string &name, bool question = false) {
    MACRO_RUN_STATE &r = ::run();
    const int32_t number = findProcedure(name.data(), static_cast<int32_t>(name.size()));
    // Leaves before any following character is read: the name vanishes from the output and the
    // text after it is scanned as usual.
    if (number == 0 && (ZAMKCSLB() & 0x80))
      return;
    const DICT_REQUEST global = lookUp(r.global_dictionary, name);
    std::string collected = "?" + name;
    int32_t lead = -1;
    char c = 0;
    // A statement form takes everything up to a semicolon outside parentheses. Other procedures
    // take at most a parenthesized argument list.
    if (question || (global.attributes[2] & DA2_STATEMENT_FORM)) {
      int depth = 0;
      bool ended = false;
      while (next(c)) {
        // A new "?" invocation ends this one, which runs first.
        if (c == '?' && depth <= 0 && (isLetter(peek()) || peek() == '_')) {
          unread(c);
          break;
        }
        collected += c;
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ';' && depth <= 0) {
          ended = true;
          break;
        }
      }
      // The text ended before the statement did.
      if (!ended) {
        report(8360);
        collected += ';';
      }
    } else if (!(global.attributes[2] & DA2_NO_PARAMETERS)) {
      std::string blanks;
      bool got;
      while ((got = next(c)) && c == ' ')
        blanks += c;
      if (got && c == '(') {
        // Position of the parenthesis in the collected text: for a procedure ABC the text is ?ABC
        // so far and lead is 4. Blanks before the parenthesis are left out.
        lead = static_cast<int32_t>(collected.size());
        int depth = 0;
        char quote = 0;
        collected += c;
        ++depth;
        while (depth > 0 && next(c)) {
          collected += c;
          // Parentheses inside a quoted string do not count towards the depth, so an argument such
          // as ')' does not end the list.
          if (quote)
            quote = c == quote ? 0 : quote;
          else if (c == '\'' || c == '"')
            quote = c;
          else
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        }
        // The text ended inside a string of the argument list: the string and the list close.
        if (quote) {
          report(8339);
          collected += quote;
          collected += ')';
        }
      } else {
        // No argument list follows. The character read goes back first and the blanks on top of
        // it, so the blanks are read first again and the spacing is kept.
        if (got)
          unread(c);
        pushed_.append(blanks);
      }
      collected += ';';
    } else {
      collected += ';';
    }
    collected += ' ';
    int32_t size = static_cast<int32_t>(collected.size());
    const int16_t table = ZAMKUALB(&size, 0, KIND_STR);
    std::memcpy(ZAMKUTR(table, 0), collected.data(), collected.size());
    uint8_t *flags = ZAMKUTR(r.activation, AR_FLAGS1);
    // An activation that was already suspended must stay so after this run, so the flag is cleared
    // below only if it was set here.
    const bool was_suspended = *flags & AR_SUSPENDED;
    *flags |= AR_SUSPENDED;
    const INVOCATION_RESULT result =
        runInvocationText(table, static_cast<int32_t>(collected.size()), lead);
    if (!was_suspended)
      *ZAMKUTR(r.activation, AR_FLAGS1) &= static_cast<uint8_t>(~AR_SUSPENDED);
    std::string value;
    if (result.fixed) {
      value = operandText({result.value, VD_FIXED | VD_IMMEDIATE});
    } else if (result.table) {
      // The characters are copied before the result table is freed below.
      value.assign(reinterpret_cast<const char *>(ZAMKUTR(result.table, 0)),
                   static_cast<size_t>(result.length));
    }
    if (result.table)
      ZAMKUFLB(result.table);
    if (!value.empty())
      push(value);
  }

  void putText(const std::string &text) {
    for (char c : text)
      put(c);
  }

  void put(char c) {
    MACRO_RUN_STATE &r = ::run();
    MACRO_DRIVER_STATE &d = r.driver;
    // Text is scanned but not written while output is off or a label is being searched for.
    if (r.scanner.no_output || d.label_search)
      return;
    if (message()) {
      if (line_.empty())
        startLine();
      // The heading takes 9 + 3 + 5 = 17 characters, so a line of 117 holds 100 characters of
      // message text.
      if (line_.size() >= 117) {
        flushLine(false);
        startLine();
      }
      line_ += c;
      return;
    }
    // A full record has to be dealt with before the character is stored, since out_cursor would
    // otherwise index at or past the right limit.
    if (d.out_cursor >= d.out_end)
      ZAMKCRDO();
    // The first character put into a ring slot also records the source position for it; ring_slot
    // counts from 1.
    if (!d.slot_started) {
      d.ring_position[d.ring_slot - 1] = d.current_position;
      d.slot_started = 1;
    }
    d.ring[d.ring_slot - 1][d.out_cursor++] = c;
  }

  void startLine() { line_ = std::string(9, ' ') + "MSG" + std::string(5, ' '); }
  void flushLine(bool empty_too) {
    if (line_.empty() && empty_too)
      startLine();
    if (!line_.empty())
      printText(1, line_);
    line_.clear();
  }

  uint8_t mode_;
  std::string text_;
  size_t at_ = 0;
  std::string pushed_; // the replacement stack, its top at the end
  int32_t depth_ = 0;
  bool from_stack_ = false;      // the last character came from the replacement stack
  bool name_from_stack_ = false; // so did the first character of the name being handled
  std::string line_;
};

} // namespace

namespace pp::macro {

void rescanText(const VALUE_DESCRIPTOR &text, uint8_t mode) {
  // An unset operand is treated as an empty text. A new object for each call means that no pending
  // text or depth carries over from the text before.
  Rescan(mode).run(unsetOperand(text) ? std::string() : operandText(text));
}

} // namespace pp::macro
