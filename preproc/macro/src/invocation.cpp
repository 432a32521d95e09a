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
uint8_t *record(int32_t at = 0) { return ZAMKUTR(run().activation, at); }

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c == '#' ||
         c == '@';
}
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
  Token next() {
    for (;;) {
      while (at_ < text_->size() && (*text_)[at_] == ' ')
        ++at_;
      if (at_ + 1 < text_->size() && (*text_)[at_] == '/' && (*text_)[at_ + 1] == '*') {
        const size_t end = text_->find("*/", at_ + 2);
        at_ = end == std::string::npos ? text_->size() : end + 2;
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
      while (at_ < text_->size() && isNameChar((*text_)[at_]))
        ++at_;
      return {Tok::number, start, at_ - start};
    }
    if (c == '\'' || c == '"') {
      for (++at_; at_ < text_->size(); ++at_) {
        if ((*text_)[at_] == c) {
          if (at_ + 1 < text_->size() && (*text_)[at_ + 1] == c) {
            ++at_;
            continue;
          }
          break;
        }
      }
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

std::string folded(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void fail(bool syntax = false) {
  state().failed = 1;
  if (syntax)
    state().syntax_error = 1;
}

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
    if (c == ')' && depth-- == 0) {
      finish();
      out += text.substr(i + 1);
      text = out;
      return true;
    }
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
      if (depth > 0)
        pending_blank = true;
      continue;
    }
    if (pending_blank) {
      pending_blank = false;
      const char before = out.empty() ? ' ' : out.back();
      bool keep = keep_blanks;
      if (!keep) {
        keep = isNameChar(before) && isNameChar(c);
        for (const char *p : pairs)
          keep = keep || (before == p[0] && c == p[1]);
      }
      if (before == '(' || before == ',' || c == '(' || c == ')' || c == ',')
        keep = false;
      if (keep)
        out += ' ';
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
      Tokenizer ahead = tokens_;
      const Token u = ahead.next();
      if (u.kind == Tok::open) {
        tokens_ = ahead;
        if (!list(k.items))
          return false;
        k.length = closed_at_ - k.position + 1;
        previous = Tok::close;
      } else {
        previous = Tok::identifier;
      }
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

int32_t argumentIndexAt() { return AR_FIXED_SIZE + load<int32_t>(record(AR_TEXT_LENGTH)); }

} // namespace pp::macro

extern "C" {

void ZAMKINV() {
  MACRO_RUN_STATE &r = run();
  INTERPRETER_STATE &in = state();
  in.failed = in.not_found = in.syntax_error = 0;
  in.invocation_scan = 1;
  std::string text(reinterpret_cast<const char *>(ZAMKUTR(r.invocation_text_table, 0)),
                   static_cast<size_t>(std::max(r.invocation_text_length, 0)));
  const int32_t lead = r.invocation_lead_length;
  const bool unquote = r.running_reference;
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
    if (t.kind != Tok::end && u.kind == Tok::colon) {
      label_length += static_cast<int32_t>(t.length + u.length);
      tokens = ahead;
      continue;
    }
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
    if (r.language_mode != 2) {
      reportName(9005, macro);
      fail();
      return done();
    }
  }
  std::memset(r.current_name, ' ', sizeof r.current_name);
  std::memcpy(r.current_name, macro.data(), macro.size());
  r.current_name_length = static_cast<int32_t>(macro.size());

  int32_t procedure = findProcedure(macro.data(), static_cast<int32_t>(macro.size()));
  if (procedure == 0 && !(ZAMKCSLB() & 0x80))
    procedure = findProcedure(macro.data(), static_cast<int32_t>(macro.size()));
  if (procedure <= 1) {
    in.not_found = 1;
    fail();
    return done();
  }
  uint8_t *p = procedureEntry(procedure);
  p[PT_STATE1] &= static_cast<uint8_t>(~PS1_DO_NOT_RUN);
  if (p[PT_STATE1] & PS1_ERROR) {
    fail();
    return done();
  }
  in.invoking = static_cast<int16_t>(procedure);

  // The activation record and its automatic storage; the invoker keeps its storage pool.
  const auto length = static_cast<int32_t>(text.size());
  int32_t size = std::max(std::min(20 * length + AR_FIXED_SIZE, 4084), length + 328);
  const int16_t table = ZAMKUALB(&size, 0, KIND_INVT);
  std::memset(ZAMKUTR(table, 0), 0, static_cast<size_t>(size));
  const int16_t invoker = r.activation;
  // From open code the invocation starts where its result goes: the output position.
  if (invoker != 0 && load<int16_t>(ZAMKUTR(invoker, AR_PROCEDURE)) == 1)
    in.invocation_column =
        static_cast<uint8_t>(std::clamp<int32_t>(r.driver.out_cursor + 1, 1, 255));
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
  p = procedureEntry(procedure);
  if (p[PT_STATE1] & PS1_INVOKED)
    store<int16_t>(p + PT_REENTRY_COUNT,
                   static_cast<int16_t>(load<int16_t>(p + PT_REENTRY_COUNT) + 1));
  else
    p[PT_STATE1] |= PS1_INVOKED;
  const int16_t dictionary = load<int16_t>(p + PT_DICTIONARY);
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
  std::vector<int32_t> map;
  const std::string argument = normalized(text, false, map);
  // The rewrite keeps the text before the argument list, so the name ends where it did.
  const size_t after_name = name.start + name.length;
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
    if (kw.name == "VBLTRC")
      vbltrc = static_cast<int32_t>(k) + 1;
  }
  const auto echo_at = static_cast<int32_t>(area.size());
  area.insert(area.end(), echo.begin(), echo.end());
  int32_t final_size = std::max(AR_FIXED_SIZE + static_cast<int32_t>(area.size()), 256);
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
  const int32_t named = static_cast<int32_t>(std::count_if(
      keywords.begin(), keywords.end(), [](const Keyword &k) { return !k.name.empty(); }));
  if (!(procedureEntry(procedure)[PT_STATE1] & (PS1_DEFAULTS | PS1_GROUPS)))
    store<int16_t>(rec + AR_KEYWORDS, static_cast<int16_t>(named));
  done();
}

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
    if (length == 0 || keyword == "VBLTRC")
      continue;
    bool bound = false;
    for (const int32_t parameter : parameters) {
      if (entryName(dictionary, parameter) != keyword)
        continue;
      const auto [table, status] = variableStorage(dictionary, parameter);
      if (load<int32_t>(ZAMKUTR(table, status + PV_BOUND)) != 0)
        reportName(8340, keyword);
      store<int32_t>(ZAMKUTR(table, status + PV_BOUND), entry);
      bound = true;
      break;
    }
    if (!bound) {
      std::string padded = keyword;
      padded.resize(100, ' ');
      report(8614, padded.data(), 100);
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
