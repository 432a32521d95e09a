// ZAMKINV and ZAMKIMAC: a macro invocation's activation record, the scans of its invocation
// text, and the binding of its keyword arguments to the procedure's parameters.
#include "macro_activation.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace pp::macro;

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
INTERPRETER_STATE &state() { return run().interpreter; }
// Answers the address of a byte in the current activation record. The table number is read from
// the run state at the call, so the same offset names a different record once ZAMKINV has switched
// r.activation.
uint8_t *record(int32_t at = 0) { return ZAMKUTR(run().activation, at); }

// The letters that may start a name include _, $, # and @ besides A to Z in either case; digits
// may only follow.
bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c == '#' ||
         c == '@';
}
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The kind other covers single characters with no meaning to the scans, such as + or =; they still
// come back as one-character tokens, so a caller can refuse them or step over them.
enum class Tok { end, identifier, number, string, open, close, comma, colon, semicolon, other };
struct Token {
  Tok kind;
  size_t start;
  size_t length;
};

// Tokens of an invocation text, blanks and comments skipped.
class Tokenizer {
public:
  Tokenizer(const std::string &text, size_t from) : text_(&text), at_(from) {}
  // Skips blanks and comments, then answers one token by index and length, without copying text.
  // At the end of the text it keeps answering an empty end token, whose start is the text size
  // after blanks or an unclosed comment. Copying a Tokenizer is how callers look ahead: the copy
  // advances and the original stays put.
  Token next() {
    for (;;) {
      while (at_ < text_->size() && (*text_)[at_] == ' ')
        ++at_;
      if (at_ + 1 < text_->size() && (*text_)[at_] == '/' && (*text_)[at_ + 1] == '*') {
        const size_t end = text_->find("*/", at_ + 2);
        // A comment with no end swallows the rest of the text, so the next token is end.
        at_ = end == std::string::npos ? text_->size() : end + 2;
        // Another blank or comment may follow the one just skipped, so both tests run again.
        continue;
      }
      break;
    }
    if (at_ >= text_->size())
      return {Tok::end, at_, 0};
    const size_t start = at_;
    const char c = (*text_)[at_];
    Tok kind = Tok::other;
    if (isNameStart(c)) {
      while (at_ < text_->size() && isNameChar((*text_)[at_]))
        ++at_;
      return {Tok::identifier, start, at_ - start};
    }
    if (isDigit(c)) {
      // Letters directly after digits belong to the same token: 12AB is one number, not a number
      // followed by a name.
      while (at_ < text_->size() && isNameChar((*text_)[at_]))
        ++at_;
      return {Tok::number, start, at_ - start};
    }
    if (c == '\'' || c == '"') {
      for (++at_; at_ < text_->size(); ++at_) {
        if ((*text_)[at_] == c) {
          // A doubled quote is data and does not end the string: 'it''s' is one token of 7
          // characters, quotes included.
          if (at_ + 1 < text_->size() && (*text_)[at_ + 1] == c) {
            ++at_;
            continue;
          }
          break;
        }
      }
      // On a closing quote this steps past it. When the text ended first, at_ already equals the
      // size and the minimum keeps it there.
      at_ = std::min(at_ + 1, text_->size());
      return {Tok::string, start, at_ - start};
    }
    switch (c) {
    case '(':
      kind = Tok::open;
      break;
    case ')':
      kind = Tok::close;
      break;
    case ',':
      kind = Tok::comma;
      break;
    case ':':
      kind = Tok::colon;
      break;
    case ';':
      kind = Tok::semicolon;
      break;
    default:
      break;
    }
    ++at_;
    return {kind, start, 1};
  }

private:
  const std::string *text_;
  size_t at_;
};

// The index of the quote that closes the string opened at OPEN (a doubled quote stands for
// one), or the last index when the text ends first.
size_t closingQuote(const std::string &text, size_t open) {
  const char quote = text[open];
  size_t j = open + 1;
  for (; j < text.size(); ++j)
    if (text[j] == quote) {
      if (j + 1 < text.size() && text[j + 1] == quote) {
        ++j;
        continue;
      }
      return j;
    }
  return text.size() - 1;
}

// Folds a to z to upper case and leaves other characters alone. The names looked up and compared
// below pass through it first, so a keyword may be written in either case.
std::string folded(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Records the failure without reporting it. The message comes when ZAMKINV finishes, where
// syntax_error selects 9049 in place of 9039.
void fail(bool syntax = false) {
  state().failed = 1;
  if (syntax)
    state().syntax_error = 1;
}

// The insert is cut to 100 characters, the limit used for names throughout this code.
void reportName(int32_t number, const std::string &name) {
  report(number, name.data(), static_cast<int32_t>(std::min<size_t>(name.size(), 100)));
}

void reportMacroName(int32_t number) {
  MACRO_RUN_STATE &r = run();
  report(number, r.current_name, std::min(r.current_name_length, 100));
}

// The procedure's parameters in the order of its parameter-list items.
std::vector<int32_t> parameterList(int32_t procedure) {
  std::vector<int32_t> out;
  int16_t table = load<int16_t>(procedureEntry(procedure) + PT_FIRST_CODE_TABLE);
  int32_t offset = TT_ITEMS;
  while (table != 0) {
    // The used part of this table is exhausted, so the walk resumes at the first item of the next
    // one. A next number of 0 ends the loop.
    if (offset >= load<int16_t>(ZAMKUTR(table, TT_USED))) {
      table = load<int16_t>(ZAMKUTR(table, TT_NEXT));
      offset = TT_ITEMS;
      continue;
    }
    const MACRO_INSTRUCTION item{ZAMKUTR(table, offset)};
    if (item.opcode() != OP_PROCEDURE)
      break;
    for (int16_t i = 0; i < item.get<int16_t>(PL_COUNT); ++i)
      out.push_back(item.get<int32_t>(PL_OFFSETS + 4 * i));
    if (!(item.at[PL_FLAGS] & PL_CONTINUED))
      break;
    offset += item.length();
  }
  return out;
}

std::string entryName(int16_t dictionary, int32_t entry) {
  const uint8_t *e = ZAMKUTR(dictionary, entry);
  return std::string(reinterpret_cast<const char *>(e + DE_NAME),
                     static_cast<size_t>(std::min<int32_t>(e[DE_NAME_LENGTH], 100)));
}

// Positional arguments become keyword arguments named after the positional parameters.
bool rewritePositional(std::string &text, size_t open, int32_t procedure) {
  const int16_t dictionary = load<int16_t>(procedureEntry(procedure) + PT_DICTIONARY);
  // Keeps the parameters flagged DA2_STMT_PARAMETER, in list order, so the n-th argument takes the
  // n-th of these names.
  std::vector<std::string> names;
  for (const int32_t entry : parameterList(procedure))
    if (ZAMKUTR(dictionary, entry)[DE_ATTR2] & DA2_STMT_PARAMETER)
      names.push_back(entryName(dictionary, entry));
  const bool extra_allowed = procedureEntry(procedure)[PT_STATE2] & PS2_STAR;
  std::string out = text.substr(0, open) + " ";
  size_t next = 0;
  bool reported = false;
  int depth = 0;
  size_t i = open + 1;
  std::string argument;
  // Ends the argument collected so far. An empty argument or a lone "*" writes no keyword but
  // still uses up its parameter, which keeps later arguments aligned. Surplus arguments are
  // reported once with 8326, unless the procedure accepts them.
  auto finish = [&] {
    size_t b = argument.find_first_not_of(' ');
    const std::string trimmed = b == std::string::npos
                                    ? std::string()
                                    : argument.substr(b, argument.find_last_not_of(' ') - b + 1);
    if (next < names.size()) {
      if (!trimmed.empty() && trimmed != "*")
        out += names[next] + "(" + argument + ") ";
      ++next;
    } else if (!reported && !extra_allowed) {
      reportMacroName(8326);
      reported = true;
    }
    argument.clear();
  };
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // Strings and comments are copied whole, so commas and parentheses within them neither split
      // an argument nor change the depth.
      const size_t j = closingQuote(text, i);
      argument += text.substr(i, j - i + 1);
      i = j;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? text.size() : end + 2;
      argument += text.substr(i, stop - i);
      i = stop - 1;
      continue;
    }
    if (c == '(')
      ++depth;
    // The depth counts parentheses opened inside the list, so a ")" met at depth 0 is the one that
    // closes the list itself. At a deeper level the test just lowers the depth and the character
    // joins the argument.
    if (c == ')' && depth-- == 0) {
      finish();
      out += text.substr(i + 1);
      text = out;
      return true;
    }
    // A comma inside nested parentheses belongs to the argument: (A(1,2),3) has two arguments,
    // A(1,2) and 3.
    if (c == ',' && depth == 0) {
      finish();
      continue;
    }
    argument += c;
  }
  text += ");";
  reportMacroName(8639);
  return false;
}

// The index of the ")" that closes the "(" at OPEN, strings and comments skipped; npos when
// the text ends first.
size_t matchingClose(const std::string &text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      i = closingQuote(text, i);
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string::npos)
        return std::string::npos;
      // Leaves the index on the "/" that ends the comment; the loop's own increment then moves
      // past it.
      i = end + 1;
      continue;
    }
    if (c == '(')
      ++depth;
    else if (c == ')' && --depth == 0)
      return i;
  }
  return std::string::npos;
}

// Reports a message with two inserts. The request points into both strings instead of copying
// them, and the lengths are capped at 100, which also fits their one-byte fields.
void reportTwo(int32_t number, const std::string &a, const std::string &b) {
  ZAMK_ERROR_REQUEST request{};
  request.number = number;
  request.inserts[0] = a.data();
  request.lengths[0] = static_cast<uint8_t>(std::min<size_t>(a.size(), 100));
  request.inserts[1] = b.data();
  request.lengths[1] = static_cast<uint8_t>(std::min<size_t>(b.size(), 100));
  ZAMKERRS(&request);
}

// A keyword parameter of a statement-form procedure as the invocation gives it.
struct KeyParameter {
  int32_t entry;
  std::string name;
  int16_t position;
  ParameterBlocks blocks;
  bool given = false, has_value = false;
  std::string value;
  bool defaulted = false, reference = false; // written with a default; refers to another key
  bool resolved = false;                     // its chain of references has been followed
};

// The value of an EXTERNAL variable as a default gives it; false when ENTRY is not one.
bool externalValue(int16_t dictionary, int32_t entry, std::string &value) {
  const uint8_t *e = ZAMKUTR(dictionary, entry);
  if (!(e[DE_ATTR1] & DA1_EXTERNAL) || !(e[DE_KIND] & (DK_FIXED | DK_CHARACTER)))
    return false;
  const auto [table, status] = variableStorage(dictionary, entry);
  if (e[DE_KIND] & DK_FIXED)
    value = std::to_string(load<int32_t>(ZAMKUTR(table, status + PV_VALUE)));
  else
    value = operandText({status + PV_VALUE, static_cast<uint8_t>(VD_CHARACTER | VD_STATIC)});
  return true;
}

// Matches a statement-form invocation against the procedure's keyword parameters: groups
// checked, defaults given, and (with defaults present) the text rebuilt with them. False when
// the invocation fails.
bool statementForm(std::string &text, size_t after_name, int32_t procedure, int16_t &keywords) {
  MACRO_RUN_STATE &r = run();
  const uint8_t state1 = procedureEntry(procedure)[PT_STATE1];
  const int16_t dictionary = load<int16_t>(procedureEntry(procedure) + PT_DICTIONARY);
  std::vector<KeyParameter> keys;
  int32_t at = load<int32_t>(procedureEntry(procedure) + PT_FIRST_KEYWORD);
  // Follows the dictionary's keyword chain, limited by both the stored count and a zero link.
  // Entries that are not parameters use up the count but are left out of the table. After this
  // loop the vector no longer grows, which keeps the element pointers handed out below valid.
  for (int16_t n = load<int16_t>(procedureEntry(procedure) + PT_KEYWORD_COUNT); n > 0 && at != 0;
       --n) {
    const uint8_t *e = ZAMKUTR(dictionary, at);
    if (e[DE_KIND] & DK_PARAMETER) {
      KeyParameter k;
      k.entry = at;
      k.name = entryName(dictionary, at);
      k.position = load<int16_t>(e + DE_POSITION);
      k.blocks = parameterBlocks(dictionary, at);
      keys.push_back(k);
    }
    at = load<int32_t>(ZAMKUTR(dictionary, at) + DE_LINK);
  }
  auto byName = [&](const std::string &name) -> KeyParameter * {
    for (KeyParameter &k : keys)
      if (k.name == name)
        return &k;
    return nullptr;
  };
  auto byPosition = [&](int32_t position) -> KeyParameter * {
    for (KeyParameter &k : keys)
      if (k.position == position)
        return &k;
    return nullptr;
  };

  // The given keywords.
  size_t from = after_name;
  bool parenthesized = false;
  keywords = 0;
  // Looks at the top level of the invocation. After a parenthesized group the scan restarts behind
  // its ")", so a name inside a value is not taken for a keyword: in A(B) C, with A, B and C as
  // parameters, A and C are given and B is not. A keyword written twice counts twice, and its
  // later value replaces the earlier one.
  for (;;) {
    Tokenizer tokens(text, from);
    const Token t = tokens.next();
    if (t.kind == Tok::end || t.kind == Tok::semicolon)
      break;
    from = t.start + t.length;
    KeyParameter *key = nullptr;
    if (t.kind == Tok::identifier) {
      const std::string name = folded(text.substr(t.start, t.length));
      // These two names steer the invocation itself and are not matched against the parameters.
      if (name != "VBLTRC" && name != "MACRO_TIME")
        key = byName(name);
      if (key != nullptr) {
        key->given = true;
        ++keywords;
      }
    }
    Tokenizer ahead(text, from);
    const Token u = ahead.next();
    const bool value_follows = u.kind == Tok::open && t.kind == Tok::identifier;
    if (t.kind != Tok::open && !value_follows)
      continue;
    const size_t open = value_follows ? u.start : t.start;
    const size_t close = matchingClose(text, open);
    // An unclosed value of a known keyword fails the invocation here with 8752. Any other unclosed
    // group just ends this scan, and ArgumentScan reports it with 8624 when it reaches the end
    // inside the list.
    if (close == std::string::npos) {
      if (key != nullptr) {
        report(8752);
        return false;
      }
      break;
    }
    if (key != nullptr) {
      key->has_value = true;
      key->value = text.substr(open + 1, close - open - 1);
    } else {
      parenthesized = true;
    }
    from = close + 1;
  }
  // A parenthesized group with no recognized keyword still counts as one argument given.
  if (keywords == 0 && parenthesized)
    keywords = 1;

  // Position groups.
  for (const KeyParameter &k : keys) {
    if (k.blocks.link_block == 0)
      continue;
    const uint8_t *g = ZAMKUTR(dictionary, k.blocks.link_block);
    const int16_t first = load<int16_t>(g), last = load<int16_t>(g + 2);
    const int16_t minimum = load<int16_t>(g + 4), maximum = load<int16_t>(g + 6);
    int32_t count = 0;
    std::string names;
    for (int32_t position = first; position <= last; ++position)
      if (const KeyParameter *m = byPosition(position)) {
        count += m->given;
        names += (names.empty() ? "" : ",") + m->name;
      }
    if (count < minimum || count > maximum) {
      report(count < minimum ? 8716 : 8737, names.data(),
             static_cast<int32_t>(std::min<size_t>(names.size(), 100)));
      return false;
    }
  }

  // Defaults: texts, bare keywords, and the names of other keys or EXTERNAL variables.
  std::vector<KeyParameter *> referring;
  for (KeyParameter &k : keys) {
    if (k.given || k.blocks.default_block == 0)
      continue;
    const uint8_t *d = ZAMKUTR(dictionary, k.blocks.default_block);
    // The first byte selects the form of the default: 0x40 is the bare keyword, 0x20 a text
    // described by the four bytes after it, and 0x80 a name, stored as a halfword length followed
    // by its characters.
    if (d[0] & 0x40) {
      k.defaulted = true;
    } else if (d[0] & 0x20) {
      // The word is put together from two halfwords. Treating the low one as unsigned stops its
      // sign from spreading into the upper half: 0x8001 and 0x0002 give 0x00028001, where sign
      // extension would give 0xFFFF8001.
      const int32_t word =
          static_cast<int32_t>(static_cast<uint16_t>(load<int16_t>(d + 1)) |
                               (static_cast<uint32_t>(load<uint16_t>(d + 3)) << 16));
      k.value = operandText({word, static_cast<uint8_t>(VD_CHARACTER | VD_IMMEDIATE)});
      k.defaulted = k.has_value = true;
    } else if (d[0] & 0x80) {
      const int32_t length = std::min<int32_t>(load<int16_t>(d + 1) & 0x7FFF, 100);
      const std::string name(reinterpret_cast<const char *>(d + 3), static_cast<size_t>(length));
      // The procedure's own dictionary is searched first, then the global one if the language mode
      // is 0. A name found in neither is reported with 8738.
      DICT_REQUEST found = lookUpName(dictionary, name);
      int16_t owner = dictionary;
      if ((found.function & DF_NOT_FOUND) && r.language_mode == 0)
        found = lookUpName(r.global_dictionary, name);
      if (found.function & DF_NOT_FOUND) {
        reportTwo(8738, name, k.name);
        return false;
      }
      // An EXTERNAL name is answered by its global entry.
      owner = found.table;
      // Another key's value may itself depend on a default not yet handled, so such references are
      // put aside. An external variable can be read at once.
      if (owner == dictionary && (found.attributes[0] & DK_PARAMETER)) {
        k.reference = true;
        referring.push_back(&k);
      } else if (externalValue(owner, found.entry, k.value)) {
        k.defaulted = k.has_value = true;
      } else {
        reportTwo(8753, name, k.name);
        return false;
      }
    }
  }

  // Chains of references to other keys, followed once the other values are in place.
  for (KeyParameter *start : referring) {
    if (start->defaulted || start->resolved)
      continue;
    std::vector<KeyParameter *> chain;
    KeyParameter *k = start;
    while (k->reference) {
      // Meeting a key already in the chain means the references form a circle, as when A defaults
      // to B and B to A. It is reported with 8744, and without this test the walk would not end.
      if (std::find(chain.begin(), chain.end(), k) != chain.end()) {
        const uint8_t *d = ZAMKUTR(dictionary, start->blocks.default_block);
        reportTwo(8744,
                  std::string(reinterpret_cast<const char *>(d + 3),
                              static_cast<size_t>(std::min(load<int16_t>(d + 1) & 0x7FFF, 100))),
                  start->name);
        return false;
      }
      chain.push_back(k);
      const uint8_t *d = ZAMKUTR(dictionary, k->blocks.default_block);
      const std::string name(reinterpret_cast<const char *>(d + 3),
                             static_cast<size_t>(std::min(load<int16_t>(d + 1) & 0x7FFF, 100)));
      const DICT_REQUEST found = lookUpName(dictionary, name);
      const int16_t position = load<int16_t>(ZAMKUTR(dictionary, found.entry) + DE_POSITION);
      // Position 0 marks an entry that has no position, so it is not searched for.
      KeyParameter *next = position == 0 ? nullptr : byPosition(position);
      if (next == nullptr) {
        reportTwo(8738, name, k->name);
        return false;
      }
      k = next;
    }
    // The key that ends the chain decides the outcome: its value is copied back, a keyword without
    // value leaves a mark in storage, and a key neither given nor defaulted passes nothing on.
    const bool value = k->has_value;
    const bool bare = k->given || k->defaulted;
    // The chain runs through keys resolved before, to the key that ends it.
    for (KeyParameter *c : chain) {
      c->resolved = true;
      if (value) {
        c->value = k->value;
        c->defaulted = c->has_value = true;
      } else if (bare) {
        // Resolved when the parameter is referenced.
        const auto [table, status] = variableStorage(dictionary, c->entry);
        *ZAMKUTR(table, status) |= PV_DEFAULT_REFERENCE | PV_DEFAULTED;
      }
    }
  }

  // Without defaults the text stays as written; the groups have been checked by now.
  if (!(state1 & PS1_DEFAULTS))
    return true;
  // Defaulted keys are written in before the final semicolon, so the later scan treats them like
  // keywords the invoker wrote. With B defaulting to 2, " M A(1);" becomes " M A(1) B(2); ". Keys
  // marked only in storage above are not added.
  const size_t semicolon = text.rfind(';');
  std::string out = text.substr(0, semicolon == std::string::npos ? text.size() : semicolon);
  out.reserve(4 * text.size());
  for (const KeyParameter &k : keys) {
    if (!k.defaulted)
      continue;
    out += " " + k.name;
    if (k.has_value)
      out += "(" + k.value + ")";
    const auto [table, status] = variableStorage(dictionary, k.entry);
    *ZAMKUTR(table, status) |= PV_DEFAULTED;
  }
  text = out + "; ";
  return true;
}

// The argument text: comments dropped, blanks and case normalized outside quoted strings.
// MAP receives, for each character of TEXT, its index in the result.
std::string normalized(const std::string &text, bool keep_blanks, std::vector<int32_t> &map) {
  static const char *const pairs[] = {
      "&&", "**", "//", "/*", "*/", "::", "<=", ">=", "^=", "^<", "^>", "->", "||"};
  std::string out;
  int depth = 0;
  bool pending_blank = false;
  map.assign(text.size() + 1, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    map[i] = static_cast<int32_t>(out.size());
    if (i == 0) {
      out += c; // the lead byte
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    if (c == ' ') {
      // A run of blanks is only noted here. Whether one blank survives depends on the next
      // character, which is not known yet.
      if (depth > 0)
        pending_blank = true;
      continue;
    }
    if (pending_blank) {
      pending_blank = false;
      const char before = out.empty() ? ' ' : out.back();
      bool keep = keep_blanks;
      if (!keep) {
        // Keeps a blank that separates two name characters, or two characters that would merge
        // into another operator. So "y z" stays as it is, "x + y" becomes "x+y", and "< =" keeps
        // its blank because "<=" would mean something else.
        keep = isNameChar(before) && isNameChar(c);
        for (const char *p : pairs)
          keep = keep || (before == p[0] && c == p[1]);
      }
      if (before == '(' || before == ',' || c == '(' || c == ')' || c == ',')
        keep = false;
      if (keep)
        out += ' ';
      // The map entry was set before the blank was written, so it is set again to point at the
      // character itself.
      map[i] = static_cast<int32_t>(out.size());
    }
    if (c == '\'' || c == '"') {
      const size_t j = closingQuote(text, i);
      out += text.substr(i, j - i + 1);
      i = j;
      continue;
    }
    if (c == '(')
      ++depth;
    else if (c == ')' && depth > 0)
      --depth;
    // Letters inside parentheses are argument values and keep their case; keyword names at depth 0
    // are folded.
    if (depth == 0 && c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  map[text.size()] = static_cast<int32_t>(out.size());
  return out;
}

// One item of a parenthesized list, with the items of a list nested in it.
struct Item {
  int32_t position = 0; // 1-based in the argument text
  int32_t length = 0;
  std::vector<Item> items;
};
struct Keyword {
  std::string name; // blank for the positional list
  int32_t position = 0;
  int32_t length = 0;
  std::vector<Item> items;
};

// Turns the original text into keywords and nested items, with positions that refer to the
// normalized text. It holds references to TEXT and MAP, so both must outlive it and stay unchanged
// during the scan.
class ArgumentScan {
public:
  ArgumentScan(const std::string &text, const std::vector<int32_t> &map)
      : text_(text), map_(map), tokens_(text, 0) {}

  // Reads from the token after the name; false after a syntax error (reported).
  bool scan(size_t after_name, uint8_t &flags, std::vector<Keyword> &keywords) {
    tokens_ = Tokenizer(text_, after_name);
    Token t = tokens_.next();
    bool first = true;
    Tok previous = Tok::end;
    for (;; t = tokens_.next(), first = false) {
      if (t.kind == Tok::end || t.kind == Tok::semicolon)
        return true;
      if (t.kind == Tok::open && first) {
        Keyword k;
        k.name.clear();
        k.position = p(t.start);
        if (!list(k.items))
          return false;
        keywords.push_back(std::move(k));
        previous = Tok::close;
        continue;
      }
      if (t.kind == Tok::comma && (previous == Tok::identifier || previous == Tok::close)) {
        report(8318);
        continue;
      }
      if (t.kind != Tok::identifier || previous == Tok::open) {
        report(9010);
        return false;
      }
      Keyword k;
      k.name = folded(text_.substr(t.start, std::min<size_t>(t.length, 100)));
      k.position = p(t.start);
      k.length = static_cast<int32_t>(t.length);
      // Looks ahead with a copy and adopts it only when "(" follows. Otherwise the token seen is
      // read again as the next keyword.
      Tokenizer ahead = tokens_;
      const Token u = ahead.next();
      if (u.kind == Tok::open) {
        tokens_ = ahead;
        if (!list(k.items))
          return false;
        // The length runs from the name through the ")". In " MA(x,yy);" A stands at position 3
        // and the ")" at 9, so the length is 7.
        k.length = closed_at_ - k.position + 1;
        previous = Tok::close;
      } else {
        previous = Tok::identifier;
      }
      // This keyword only sets a flag for the record and does not enter the keyword list, so
      // ZAMKIMAC does not try to bind it.
      if (k.name == "MACRO_TIME") {
        flags |= AR_BEGIN_END;
        continue;
      }
      keywords.push_back(std::move(k));
    }
  }

private:
  // The items of a list whose "(" was just read, up to its ")".
  bool list(std::vector<Item> &items) {
    Item item;
    bool item_open = false;
    for (;;) {
      const Token t = tokens_.next();
      if (t.kind == Tok::end) {
        report(8624);
        return false;
      }
      // The first token opens the item even when it is the comma or ")" that also ends it. That is
      // how an omitted item gets a position and length 0.
      if (!item_open) {
        item = Item{};
        item.position = p(t.start);
        item_open = true;
      }
      if (t.kind == Tok::comma || t.kind == Tok::close) {
        item.length = p(t.start) - item.position;
        items.push_back(std::move(item));
        item_open = false;
        if (t.kind == Tok::close) {
          // Nested lists set this too, but the outer list closes last, so the caller finds the
          // position of its own ")".
          closed_at_ = p(t.start);
          if (items.size() == 1 && items[0].length == 0)
            items.clear(); // "()": an empty list
          return true;
        }
        continue;
      }
      if (t.kind == Tok::open) {
        std::vector<Item> nested;
        if (!list(nested))
          return false;
        // An item keeps the parts of its first nested list that is not empty: F(1)+G(2) keeps the
        // 1 of F. Later lists are still read, so their commas do not split the item.
        if (item.items.empty())
          item.items = std::move(nested);
      }
    }
  }

  // A position of the text as a 1-based position of the argument text.
  int32_t p(size_t at) const { return map_[std::min(at, map_.size() - 1)] + 1; }

  const std::string &text_;
  const std::vector<int32_t> &map_;
  Tokenizer tokens_;
  int32_t closed_at_ = 0;
};

// Writes an item's entry at AT and its nested items after it; answers the end.
int32_t writeItem(std::vector<uint8_t> &area, int32_t base, const Item &item) {
  const int32_t at = static_cast<int32_t>(area.size());
  area.resize(area.size() + 12 + 4 * item.items.size());
  store<int32_t>(area.data() + at + SA_POSITION, item.position);
  store<int32_t>(area.data() + at + SA_LENGTH, item.length);
  store<int32_t>(area.data() + at + 8, static_cast<int32_t>(item.items.size()));
  for (size_t i = 0; i < item.items.size(); ++i) {
    const int32_t child = writeItem(area, base, item.items[i]);
    store<int32_t>(area.data() + at + 12 + 4 * static_cast<int32_t>(i), base + child);
  }
  return at;
}

} // namespace

namespace pp::macro {

// The index of keywords lies directly behind the argument text, so this is valid once ZAMKINV has
// stored the text length. The index is a count followed by one record offset per keyword.
int32_t argumentIndexAt() { return AR_FIXED_SIZE + load<int32_t>(record(AR_TEXT_LENGTH)); }

} // namespace pp::macro

extern "C" {

// Reads the invocation text, finds the procedure, makes its activation record current, and then
// fills the record with the arguments. A failure after the switch leaves the new record current
// with failed set. ZAMKIMAC later binds the keywords from the index written here.
void ZAMKINV() {
  MACRO_RUN_STATE &r = run();
  INTERPRETER_STATE &in = state();
  in.failed = in.not_found = in.syntax_error = 0;
  in.invocation_scan = 1;
  std::string text(reinterpret_cast<const char *>(ZAMKUTR(r.invocation_text_table, 0)),
                   static_cast<size_t>(std::max(r.invocation_text_length, 0)));
  const int32_t lead = r.invocation_lead_length;
  const bool unquote = r.running_reference;
  // Every exit goes through this step. It releases the text table and clears its number, ends the
  // invocation scan, and reports the failure. A procedure that was not found is left to not_found
  // and gets no message here.
  auto done = [&] {
    if (r.invocation_text_table != 0) {
      ZAMKUFLB(r.invocation_text_table);
      r.invocation_text_table = 0;
    }
    in.invocation_scan = 0;
    if (in.failed && !in.not_found)
      reportMacroName(in.syntax_error ? 9049 : 9039);
  };

  // Labels and the name.
  Tokenizer tokens(text, 1);
  Token name{Tok::end, 0, 0};
  int32_t label_length = 0;
  for (;;) {
    const Token t = tokens.next();
    Tokenizer ahead = tokens;
    const Token u = ahead.next();
    // Token pairs ending in a colon are labels and may repeat. For "L1: L2: M(1);" the label
    // length is 3 + 3 = 6, without the blanks between.
    if (t.kind != Tok::end && u.kind == Tok::colon) {
      label_length += static_cast<int32_t>(t.length + u.length);
      tokens = ahead;
      continue;
    }
    // The name must be followed by "(", another name or a semicolon. Anything else is reported
    // with 9045.
    if (t.kind == Tok::identifier &&
        (u.kind == Tok::open || u.kind == Tok::identifier || u.kind == Tok::semicolon)) {
      name = t;
      break;
    }
    report(9045);
    fail();
    return done();
  }
  const std::string macro = folded(text.substr(name.start, std::min<size_t>(name.length, 100)));
  DICT_REQUEST found{};
  found.table = r.global_dictionary;
  found.function = DF_LOOKUP_ONLY | DF_NO_XREF | DF_ATTRIBUTES;
  found.name_length = static_cast<int32_t>(macro.size());
  std::memcpy(found.name, macro.data(), macro.size());
  ZAMKUDIC(&found);
  if ((found.function & DF_NOT_FOUND) || !(found.attributes[0] & DK_PROCEDURE)) {
    // In language mode 2 a name that the global dictionary does not know as a procedure is not
    // refused yet; the search below decides.
    if (r.language_mode != 2) {
      reportName(9005, macro);
      fail();
      return done();
    }
  }
  std::memset(r.current_name, ' ', sizeof r.current_name);
  std::memcpy(r.current_name, macro.data(), macro.size());
  r.current_name_length = static_cast<int32_t>(macro.size());

  // A 0 means the procedure is not in storage. ZAMKCSLB then gets a chance to supply it, and
  // unless its answer has the 0x80 bit the search is repeated. Number 1 is open code and cannot be
  // invoked, so it is treated as not found.
  int32_t procedure = findProcedure(macro.data(), static_cast<int32_t>(macro.size()));
  if (procedure == 0 && !(ZAMKCSLB() & 0x80))
    procedure = findProcedure(macro.data(), static_cast<int32_t>(macro.size()));
  if (procedure <= 1) {
    in.not_found = 1;
    fail();
    return done();
  }
  uint8_t *p = procedureEntry(procedure);
  // A stop left by an earlier invocation is lifted, but a procedure marked with PS1_ERROR is still
  // refused.
  p[PT_STATE1] &= static_cast<uint8_t>(~PS1_DO_NOT_RUN);
  if (p[PT_STATE1] & PS1_ERROR) {
    fail();
    return done();
  }
  in.invoking = static_cast<int16_t>(procedure);

  // The activation record and its automatic storage; the invoker keeps its storage pool.
  const auto length = static_cast<int32_t>(text.size());
  // A first estimate, since the keywords are not known yet: 20 bytes per character plus the fixed
  // part, up to 4084, but at least the text length plus 328. A text of 5000 characters gets 5328.
  // The exact size is set once the contents have been built.
  int32_t size = std::max(std::min(20 * length + AR_FIXED_SIZE, 4084), length + 328);
  const int16_t table = ZAMKUALB(&size, 0, KIND_INVT);
  std::memset(ZAMKUTR(table, 0), 0, static_cast<size_t>(size));
  const int16_t invoker = r.activation;
  // From open code the invocation starts where its result goes: the output position.
  if (invoker != 0 && load<int16_t>(ZAMKUTR(invoker, AR_PROCEDURE)) == 1)
    in.invocation_column =
        static_cast<uint8_t>(std::clamp<int32_t>(r.driver.out_cursor + 1, 1, 255));
  // Under KTWREG the invocation column moves past the name, within the source margins.
  if (r.language_mode == 2 && (invoker == 0 || !(*ZAMKUTR(invoker, AR_FLAGS1) & AR_SUSPENDED))) {
    const int64_t last = static_cast<int64_t>(name.start + name.length); // 1-based
    const int64_t width = std::max(r.driver.right_margin - r.driver.left_margin + 1, 1);
    // With margins 2 and 72 the width is 71. From column 70, a name of length 3 at index 5 gives
    // (70 + 8 - 3) % 71 = 4, so the column wraps to 5. The width is held to at least 1 to keep the
    // division defined.
    const int64_t moved = (in.invocation_column + last - static_cast<int64_t>(name.length)) % width;
    in.invocation_column = static_cast<uint8_t>(moved + 1);
  }
  // This must come before r.activation changes, because record() still means the invoker's record
  // here. The pool fields are then cleared, so the new activation starts a pool of its own.
  if (invoker != 0) {
    uint8_t *old = record();
    store<int16_t>(old + AR_POOL_FIRST, r.auto_first);
    store<int16_t>(old + AR_POOL_CURRENT, r.auto_current);
    old[AR_GROWTH_FLAG] = r.growth_flag;
  }
  r.auto_first = r.auto_current = 0;
  r.growth_flag = 0;
  r.activation = table;
  r.current_pass = procedure;
  uint8_t *rec = record();
  store<int16_t>(rec + AR_INVOKER, invoker);
  store<int16_t>(rec + AR_PROCEDURE, static_cast<int16_t>(procedure));
  store<int16_t>(rec + AR_INVOCATION, ++in.invocation_count);
  store<int32_t>(rec + AR_TEXT_OFFSET, AR_FIXED_SIZE);
  store<int32_t>(rec + AR_LABEL_LENGTH, label_length);
  if (unquote)
    rec[AR_FLAGS2] |= AR_UNQUOTE;
  // The entry address is taken again after the storage request above. The first invocation sets
  // PS1_INVOKED; one that finds it set adds to the reentry count.
  p = procedureEntry(procedure);
  if (p[PT_STATE1] & PS1_INVOKED)
    store<int16_t>(p + PT_REENTRY_COUNT,
                   static_cast<int16_t>(load<int16_t>(p + PT_REENTRY_COUNT) + 1));
  else
    p[PT_STATE1] |= PS1_INVOKED;
  const int16_t dictionary = load<int16_t>(p + PT_DICTIONARY);
  // The dictionary states how much automatic storage the procedure needs, with a minimum of 256
  // bytes. It is cleared before statementForm marks defaults in the variables.
  int32_t automatic = std::max(load<int32_t>(ZAMKUTR(dictionary, DH_STORAGE_SIZE)), 256);
  const int16_t storage = ZAMKUALB(&automatic, 0, KIND_STOR);
  std::memset(ZAMKUTR(storage, 0), 0, static_cast<size_t>(automatic));
  store<int16_t>(record(AR_AUTOMATIC), storage);
  r.activation_storage = storage;

  // The arguments.
  const std::string echo = text;
  if (lead > 0 && r.language_mode == 0 && static_cast<size_t>(lead) < text.size()) {
    if (!rewritePositional(text, static_cast<size_t>(lead), procedure)) {
      fail();
      return done();
    }
  }
  // The rewrite keeps the text before the argument list, so the name ends where it did.
  const size_t after_name = name.start + name.length;
  const bool statement_form = procedureEntry(procedure)[PT_STATE1] & (PS1_DEFAULTS | PS1_GROUPS);
  int16_t statement_keywords = 0;
  if (statement_form && !statementForm(text, after_name, procedure, statement_keywords)) {
    fail();
    return done();
  }
  std::vector<int32_t> map;
  // Runs on the final text, after rewriting and defaults. TEXT must not change from here on, or
  // the map and the scan would no longer agree.
  const std::string argument = normalized(text, false, map);
  std::vector<Keyword> keywords;
  uint8_t flags = 0;
  ArgumentScan scan(text, map);
  if (!scan.scan(after_name, flags, keywords)) {
    fail(true);
    return done();
  }

  // The record: argument text, index, entries, echo text.
  std::vector<uint8_t> area(argument.begin(), argument.end());
  const int32_t index = static_cast<int32_t>(area.size());
  area.resize(area.size() + 4 + 4 * keywords.size());
  store<int32_t>(area.data() + index, static_cast<int32_t>(keywords.size()));
  int32_t vbltrc = 0;
  for (size_t k = 0; k < keywords.size(); ++k) {
    const Keyword &kw = keywords[k];
    const auto at = static_cast<int32_t>(area.size());
    area.resize(area.size() + KW_SUBS + 4 * kw.items.size());
    // The name field is 100 bytes padded with blanks, and its true length is stored apart. The
    // positional list has length 0 here.
    std::memset(area.data() + at, ' ', 100);
    std::memcpy(area.data() + at, kw.name.data(), kw.name.size());
    area[static_cast<size_t>(at + KW_NAME_LENGTH)] = static_cast<uint8_t>(kw.name.size());
    store<int32_t>(area.data() + at + KW_POSITION, kw.position);
    store<int32_t>(area.data() + at + KW_LENGTH, kw.length);
    store<int32_t>(area.data() + at + KW_COUNT, static_cast<int32_t>(kw.items.size()));
    for (size_t i = 0; i < kw.items.size(); ++i) {
      const int32_t child = writeItem(area, AR_FIXED_SIZE, kw.items[i]);
      store<int32_t>(area.data() + at + KW_SUBS + 4 * static_cast<int32_t>(i),
                     AR_FIXED_SIZE + child);
    }
    store<int32_t>(area.data() + index + 4 + 4 * static_cast<int32_t>(k), AR_FIXED_SIZE + at);
    // Kept as a number from 1, so that 0 can mean the keyword is absent. It remains in the index,
    // where ZAMKIMAC passes over it.
    if (kw.name == "VBLTRC")
      vbltrc = static_cast<int32_t>(k) + 1;
  }
  const auto echo_at = static_cast<int32_t>(area.size());
  area.insert(area.end(), echo.begin(), echo.end());
  int32_t final_size = std::max(AR_FIXED_SIZE + static_cast<int32_t>(area.size()), 256);
  // Brings the record to its exact size, at least 256 bytes. Its address is fetched again before
  // anything is written.
  ZAMKUTRC(r.activation, &final_size);
  rec = record();
  std::memcpy(rec + AR_FIXED_SIZE, area.data(), area.size());
  store<int32_t>(rec + AR_TEXT_LENGTH, static_cast<int32_t>(argument.size()));
  store<int32_t>(rec + AR_ECHO_OFFSET, AR_FIXED_SIZE + echo_at);
  store<int32_t>(rec + AR_ECHO_LENGTH, static_cast<int32_t>(echo.size()));
  rec[AR_FLAGS1] |= flags;
  if (vbltrc > 0) {
    store<int16_t>(rec + AR_VBLTRC, static_cast<int16_t>(vbltrc));
    rec[AR_FLAGS1] |= AR_VARIABLE_TRACE;
  }
  // The positional list has a blank name and is left out of this count. For the statement form the
  // count made by statementForm is used instead, which excludes the defaults added to the text.
  const int32_t named = static_cast<int32_t>(std::count_if(
      keywords.begin(), keywords.end(), [](const Keyword &k) { return !k.name.empty(); }));
  store<int16_t>(rec + AR_KEYWORDS,
                 statement_form ? statement_keywords : static_cast<int16_t>(named));
  done();
}

// Runs with the cursor on the first item of the procedure's parameter list, after ZAMKINV has
// built the record. Binding copies no text: the parameter's storage receives the record offset of
// its keyword entry.
void ZAMKIMAC() {
  MACRO_RUN_STATE &r = run();
  const int16_t dictionary = load<int16_t>(procedureEntry(r.current_pass) + PT_DICTIONARY);
  const MACRO_INSTRUCTION first{r.cursor.address};
  if (first.at[PL_FLAGS] & PL_TRACE)
    record()[AR_FLAGS1] |= AR_TRACED;
  const std::vector<int32_t> parameters = parameterList(r.current_pass);
  // The cursor moves to the last item of the list.
  while (MACRO_INSTRUCTION{r.cursor.address}.at[PL_FLAGS] & PL_CONTINUED)
    ZAMKTXTO(0);
  const int32_t index = argumentIndexAt();
  const int32_t count = load<int32_t>(record(index));
  for (int32_t k = 0; k < count; ++k) {
    const int32_t entry = load<int32_t>(record(index + 4 + 4 * k));
    const int32_t length = record(entry)[KW_NAME_LENGTH];
    const std::string keyword = folded(std::string(
        reinterpret_cast<const char *>(record(entry + KW_NAME)), static_cast<size_t>(length)));
    // Length 0 is the positional list, which has no name to match.
    if (length == 0 || keyword == "VBLTRC")
      continue;
    bool bound = false;
    for (const int32_t parameter : parameters) {
      if (entryName(dictionary, parameter) != keyword)
        continue;
      const auto [table, status] = variableStorage(dictionary, parameter);
      // Zero means not bound yet; an entry's offset cannot be zero because entries lie behind the
      // fixed part of the record. A keyword given twice is reported with 8340, and the later entry
      // replaces the earlier one.
      if (load<int32_t>(ZAMKUTR(table, status + PV_BOUND)) != 0)
        reportName(8340, keyword);
      store<int32_t>(ZAMKUTR(table, status + PV_BOUND), entry);
      bound = true;
      break;
    }
    if (!bound) {
      std::string padded = keyword;
      padded.resize(100, ' ');
      // An error stops a running procedure, but this one leaves the invocation running.
      uint8_t &state = procedureEntry(r.current_pass)[PT_STATE1];
      const uint8_t kept = state & PS1_DO_NOT_RUN;
      report(8614, padded.data(), 100);
      // Puts the stop bit back to its value before the report: a bit the report has set is
      // cleared, while one that was already on stays on.
      state = static_cast<uint8_t>((state & ~PS1_DO_NOT_RUN) | kept);
      ZAMK_ERROR_REQUEST request{};
      request.number = 8322;
      request.inserts[0] = keyword.data();
      request.lengths[0] = static_cast<uint8_t>(keyword.size());
      request.inserts[1] = r.current_name;
      request.lengths[1] = static_cast<uint8_t>(std::min(r.current_name_length, 100));
      ZAMKERRS(&request);
    }
  }
}

} // extern "C"
