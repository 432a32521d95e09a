// The option parser over the option tables and the receiver's operations and reports.
#include "fe/fe_option_parser.h"

#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"
#include "fe_option_lookup.h"

#include <cstring>
#include <limits>
#include <string>

namespace orx::fe {
namespace {

// Matches one option text against the installed tables and carries out the first entry that
// accepts it. Control runs from feParseOption through feMatchOptionEntry to apply, which turns the
// rest of the text into a FeOptionArg for feInvokeOption. A near miss is kept in parser.state and
// recordedName and is reported after the walk, when no entry took the text. feOptionParserInstall
// has to run before feParseOption, because it sets the receiver, the sub-option table and the real
// option table; until then the cells hold an empty table.
FeOptionEntry &emptyTable() {
  static FeOptionEntry end{};
  return end;
}

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
char lowered(char c) { return isCapital(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// A capital letter of a name must be given as it stands; other name characters take either
// case.
bool sameChar(char nameChar, char given) {
  // A name character 'A' takes 'A' alone, while 'a' takes both 'a' and 'A'.
  return isCapital(nameChar) ? given == nameChar : lowered(given) == nameChar;
}

bool hasAction(const FeOptionEntry &e) {
  // An entry with neither an action nor an operation number just records that it was given.
  return e.action != nullptr || e.operation != kFeOptionAction;
}

bool needsEquals(uint32_t flags) {
  return (flags & (kFeOptColonList | kFeOptArray | kFeOptNumeric | kFeOptEquals)) != 0;
}

const FeSubOption *subTable(const FeOptionParser &p, const FeOptionEntry &e) {
  static const FeSubOption none{nullptr, 0, 0};
  // A negative subList means the entry has no sub-options. The shared empty table then ends a
  // caller's loop at once, so callers need no null test.
  if (e.subList < 0 || !p.subOptions)
    return &none;
  return p.subOptions + e.subList;
}

void badValue(FeOptionParser &p, const std::string &value, const char *name) {
  p.handler->reportBadValue(value.c_str(), name);
}

void invoke(FeOptionParser &p, const FeOptionEntry &e, const FeOptionArg &arg) {
  feInvokeOption(*p.handler, e, arg);
}

FeOptionArg withValue(int32_t value) {
  FeOptionArg a;
  a.value = value;
  a.on = value != 0;
  return a;
}

// A decimal number of digits only; false for anything else and for one past 32 bits.
bool decimal(const char *v, int32_t &out) {
  // Without this test an empty text would skip the loop and count as 0.
  if (!*v)
    return false;
  int64_t n = 0;
  for (; *v; ++v) {
    if (*v < '0' || *v > '9')
      return false;
    n = n * 10 + (*v - '0');
    // Checked after each digit, so the 64-bit sum cannot overflow: 2147483647 passes, 2147483648
    // is refused, and out keeps its old value on failure.
    if (n > std::numeric_limits<int32_t>::max())
      return false;
  }
  out = static_cast<int32_t>(n);
  return true;
}

// The entry's work once it took the text with value V.
void apply(FeOptionParser &p, FeOptionEntry &e, const char *v, int32_t value, const char *nextWord,
           int &wordCounter) {
  // The kinds are tested in a fixed order and the first flag found decides, so a boolean entry is
  // handled as boolean whatever other flags it has.
  const uint32_t f = e.flags;
  if (f & kFeOptBoolean) {
    invoke(p, e, withValue(static_cast<uint8_t>(value)));
    return;
  }
  if (f & kFeOptValueToo) {
    invoke(p, e, withValue(value));
    return;
  }
  if (f & kFeOptNumeric) {
    int32_t n = 0;
    if (!decimal(v, n)) {
      badValue(p, v, e.name);
      return;
    }
    FeOptionArg a;
    a.value = n;
    invoke(p, e, a);
    return;
  }
  if (f & kFeOptColonList) {
    if (std::strchr(v, ':')) {
      badValue(p, v, e.name);
      return;
    }
    feParseSubOptions(p, v, subTable(p, e), e);
    return;
  }
  if (f & kFeOptArray) {
    // The argument points into this vector, which dies when the block ends, so an operation must
    // copy what it wants to keep. The closing 0 makes the pointer valid even for an empty value.
    std::vector<int32_t> list = feParseValueList(p, v, subTable(p, e), e.name);
    FeOptionArg a;
    a.list = list.data();
    invoke(p, e, a);
    return;
  }
  FeOptionArg a = withValue(value);
  // The next word is taken only when nothing is left of the option text itself; wordCounter then
  // tells the caller that one more word was used up.
  if ((f & kFeOptNextWord) && !*v) {
    if (!nextWord || !*nextWord) {
      p.handler->reportNeedsValue(e.name);
      return;
    }
    v = nextWord;
    ++wordCounter;
  }
  a.text = v;
  invoke(p, e, a);
}

} // namespace

FeOptionTableCells &feOptionTableCells() {
  static FeOptionTableCells cells = [] {
    FeOptionTableCells c;
    c.fill(&emptyTable());
    return c;
  }();
  return cells;
}

void feOptionParserInit() {
  FeOptionEntry &end = emptyTable();
  // Reset in place, because the table cells hold the address of this entry.
  end = FeOptionEntry{};
  end.operation = kFeOptionAction;
  end.action = nullptr;
  end.subList = -1;
  feOptionTableCells().fill(&end);
}

namespace {
// The start-up step runs when the library is loaded.
[[maybe_unused]] const bool gParserStarted = (feOptionParserInit(), true);
} // namespace

void feOptionParserInstall(FeOptionParser &parser, FeOptionReceiver &handler) {
  parser.handler = &handler;
  parser.subOptions = handler.subOptionTable();
  FeOptionEntry *table = handler.optionTable();
  // Only the first cell takes the receiver's table. The lookup gets the same one below, so
  // feOptionKnown and feParseOption read the same entries.
  feOptionTableCells()[0] = table ? table : &emptyTable();
  feOptionLookupInstall(feOptionTableCells()[0]);
}

// Returns the place in the text where the match ended, or null. The first n characters are
// required and the rest of the name may be cut short: with name "attr" and n 3, "att" and "attr"
// match, while "at" and "attx" do not.
const char *feMatchOptionName(const char *text, const char *name, uint32_t n, char separator,
                              bool trailing) {
  uint32_t i = 0;
  for (; i < n; ++i)
    if (!text[i] || !name[i] || !sameChar(name[i], text[i]))
      return nullptr;
  for (; text[i] && text[i] != separator && name[i]; ++i)
    if (!sameChar(name[i], text[i]))
      return nullptr;
  const bool stops = !text[i] || text[i] == separator;
  if (name[i])
    return stops ? text + i : nullptr;
  // With the whole name used up, trailing lets the text run on: "attrx" then returns a pointer to
  // "x" instead of null.
  return trailing || stops ? text + i : nullptr;
}

const char *feMatchOptionEntry(FeOptionParser &parser, const char *text, FeOptionEntry &e) {
  // A minimum of 0 stands for the whole name. The length is written back into the entry, so the
  // table must be writable.
  if (e.minLength == 0)
    e.minLength = static_cast<uint16_t>(std::strlen(e.name));
  const uint32_t n = e.minLength;
  const char *v = nullptr;
  if (e.flags & (kFeOptBoolean | kFeOptValueToo)) {
    v = feMatchOptionName(text, e.name, n, '\0', false);
  } else if (needsEquals(e.flags)) {
    v = feMatchOptionName(text, e.name, n, '=', false);
    // A missing '=' is just noted here, since a later entry may still accept the same text.
    if (v && *v != '=') {
      parser.state = feOptionExists(e) ? kFeParseNeedsEquals : kFeParseNotInMode;
      parser.recordedName = e.name;
      return nullptr;
    }
    if (v)
      ++v;
  } else {
    // The separator is not skipped for this kind, so a text "name=5" hands "=5" on as the value.
    v = feMatchOptionName(text, e.name, n, '=', true);
  }
  if (v && !feOptionExists(e)) {
    parser.state = kFeParseNotInMode;
    parser.recordedName = e.name;
    return nullptr;
  }
  return v;
}

void feParseOption(FeOptionParser &parser, const char *text, bool restricted, bool restrictedOption,
                   const char *nextWord, int &wordCounter) {
  parser.state = kFeParseClear;
  const bool qForm = !restricted && text[0] == 'q';
  if (qForm)
    ++text;
  // The second character is read only after an 'n', so an empty text is not read past its end.
  const bool negative = lowered(text[0]) == 'n' && lowered(text[1]) == 'o';
  if (negative)
    text += 2;
  for (FeOptionEntry *table : feOptionTableCells()) {
    for (FeOptionEntry *e = table; e->name; ++e) {
      if (!restricted && ((e->flags & kFeOptQFamily) != 0) != qForm)
        continue;
      const bool onlyNegative = (e->flags & kFeOptNoPrefixToo) != 0;
      // Entries with kFeOptNoPrefixToo match only after "no", those with kFeOptNoPrefix match with
      // or without it, and the others only without it.
      if (negative ? !(onlyNegative || (e->flags & kFeOptNoPrefix)) : onlyNegative)
        continue;
      const char *v = feMatchOptionEntry(parser, text, *e);
      if (v && restricted) {
        if (!(e->flags & kFeOptInPragma)) {
          parser.state = kFeParseNotHere;
          continue;
        }
        if ((e->flags & kFeOptRestricted) && restrictedOption) {
          parser.handler->reportRestricted(text);
          return;
        }
      }
      if (!v)
        continue;
      int32_t value =
          (e->flags & (kFeOptValue | kFeOptValueToo)) ? static_cast<int32_t>(e->value) : 1;
      // "no" turns any non-zero value into 0, and 0 into 1.
      if (negative)
        value = value == 0 ? 1 : 0;
      e->givenPositive = negative ? 0 : 1;
      if (!hasAction(*e)) {
        if (e->flags & kFeOptUnavailable) {
          parser.handler->reportUnsupported(e->name);
          return;
        }
        // An entry without an action has no use for a value, so leftover text sends the search on
        // to the next entry.
        if (*v)
          continue;
        e->specified = 1;
        e->givenPositive = static_cast<uint8_t>(value);
        return;
      }
      // Set before the work is done, so the mark stays even when apply refuses the value.
      e->specified = 1;
      apply(parser, *e, v, value, nextWord, wordCounter);
      return;
    }
  }
  // The reports below that use text show the "no" again; a leading q stays off.
  if (negative)
    text -= 2;
  switch (parser.state) {
  case kFeParseNeedsEquals:
    parser.handler->reportNeedsValue(parser.recordedName);
    return;
  case kFeParseNotInMode:
    parser.handler->reportUnsupported(parser.recordedName);
    return;
  case kFeParseNotHere:
    parser.handler->reportNotInPragma(text);
    return;
  default:
    parser.handler->reportNotHere(text);
  }
}

void feParseSubOptions(FeOptionParser &parser, const char *value, const FeSubOption *table,
                       const FeOptionEntry &entry) {
  if (!*value) {
    badValue(parser, "", entry.name);
    return;
  }
  const char *p = value;
  while (*p) {
    // Each sub-option is carried out as soon as it is read, so those before a bad one stay in
    // effect. "a::b" applies a and is refused at the second colon.
    p = feParseSubOption(parser, p, table, entry);
    if (*p == ':') {
      if (!p[1]) {
        badValue(parser, ":", entry.name);
        return;
      }
      ++p;
    }
    if (*p == ':' || *p == '=') {
      badValue(parser, p, entry.name);
      return;
    }
  }
}

const char *feParseSubOption(FeOptionParser &parser, const char *text, const FeSubOption *table,
                             const FeOptionEntry &entry) {
  for (const FeSubOption *s = table; s->text; ++s) {
    const char *after = feMatchOptionName(text, s->text, s->minLength, ':', false);
    if (after && *after != '=') {
      FeOptionArg a;
      a.value = s->value;
      invoke(parser, entry, a);
      return after;
    }
  }
  // Unknown text is reported and skipped up to the next colon, so the sub-options after it are
  // still read.
  const size_t n = feSubOptionLength(text);
  badValue(parser, std::string(text, n), entry.name);
  return text + n;
}

// Collects codes into a list ended by 0, the form feApplyValueList walks. If a has value 3 and b
// has 5, "a:nob" gives 3, -5, 0.
std::vector<int32_t> feParseValueList(FeOptionParser &parser, const char *value,
                                      const FeSubOption *table, const char *optionName) {
  std::vector<int32_t> list;
  list.reserve(32);
  if (!*value) {
    badValue(parser, "", optionName);
    list.push_back(0);
    return list;
  }
  const char *p = value;
  while (*p) {
    if (*p == ':' || *p == '=') {
      badValue(parser, p, optionName);
      break;
    }
    int32_t code = 0;
    p = feParseListValue(parser, p, table, optionName, code);
    // A refused value comes back as 0, which would end the list early if it were stored.
    if (code != 0)
      list.push_back(code);
    if (*p == ':') {
      if (!p[1]) {
        badValue(parser, ":", optionName);
        break;
      }
      ++p;
    }
  }
  list.push_back(0);
  return list;
}

const char *feParseListValue(FeOptionParser &parser, const char *text, const FeSubOption *table,
                             const char *optionName, int32_t &result) {
  // "no" is stripped before the table is searched, so a name in the table is compared with what
  // follows it.
  const bool negative = feMatchOptionName(text, "no", 2, ' ', true) != nullptr;
  if (negative)
    text += 2;
  for (const FeSubOption *s = table; s->text; ++s) {
    if (const char *after = feMatchOptionName(text, s->text, s->minLength, ':', false)) {
      result = negative ? -s->value : s->value;
      return after;
    }
  }
  const size_t n = feSubOptionLength(text);
  // A bare "no" leaves no text to show, so the report names NO instead.
  badValue(parser, n == 0 && negative ? std::string("NO") : std::string(text, n), optionName);
  result = 0;
  return text + n;
}

size_t feSubOptionLength(const char *text) { return std::strcspn(text, ":"); }

// Codes are applied in list order and the last one wins: 3, -3, 0 leaves the flag of code 3 off. A
// code without a pair changes nothing.
void feApplyValueList(const FeValueFlag *pairs, const int32_t *list) {
  for (; *list != 0; ++list) {
    const int32_t c = *list;
    // Widened first, because the smallest 32-bit number has no positive counterpart in 32 bits.
    const int64_t magnitude = c < 0 ? -static_cast<int64_t>(c) : c;
    const uint8_t setting = c > 0 ? 1 : 0;
    // Code 1 or -1 sets or clears the flags of the whole table, so 1, -3, 0 means everything
    // except code 3.
    if (magnitude == 1) {
      for (const FeValueFlag *f = pairs; f->flag; ++f)
        *f->flag = setting;
      continue;
    }
    for (const FeValueFlag *f = pairs; f->flag; ++f) {
      if (f->code == magnitude) {
        *f->flag = setting;
        break;
      }
    }
  }
}

} // namespace orx::fe
