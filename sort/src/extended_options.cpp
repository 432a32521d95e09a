/*
 * Parses one extended option at a time and records its effect in the sort specification. The
 * operand is split into a name and the remaining text, the name is looked up in a table, and its
 * position there selects both the duplicate marker and the switch case. Longer operands go on to
 * their own parsers, among them parseFormat, which turns a field list into offsets, lengths and
 * barriers that range checking relies on later. Failures issue a message and return its number; 0
 * means the option was accepted.
 */
#include "parser.h"

#include <cctype>
#include <clocale>
#include <cstring>

namespace vlqn {

std::string oneWord(const std::string &operand);
bool decimalInRange(const std::string &word, long long low, long long high, long long &value);

// The row index is the type number: parseFormat stores it in entry.type and compares it with
// constants such as kChar and kFlength, so rows must stay in the order of those constants. Equal
// minimum and maximum lengths mean a fixed size; where they differ, as for "char" with 1 to 65535,
// the format must state a length.
const FieldTypeEntry FieldTypeTable[kFieldTypeCount] = {
    {"rlength2", true, false, false, 2, 2},     {"rlength2x", true, false, false, 2, 2},
    {"rlength4", true, false, false, 4, 4},     {"rlength4x", true, false, false, 4, 4},
    {"int", true, true, false, 4, 4},           {"uint", true, true, false, 4, 4},
    {"short", true, true, false, 2, 2},         {"ushort", true, true, false, 2, 2},
    {"long", true, true, false, 4, 4},          {"ulong", true, true, false, 4, 4},
    {"float", true, true, false, 4, 4},         {"double", true, true, false, 8, 8},
    {"extended", false, true, false, 0, 0},     {"<numeric char>", false, false, false, 0, 0},
    {"<date char>", false, false, false, 0, 0}, {"fixed", true, true, true, 1, 255},
    {"packed", true, true, true, 1, 255},       {"zoned", true, true, true, 1, 255},
    {"extlss", true, true, true, 1, 255},       {"exttss", true, true, true, 1, 255},
    {"extlns", true, true, true, 1, 255},       {"exttns", true, true, true, 1, 255},
    {"scint", true, true, false, 8, 8},         {"scuint", true, true, false, 8, 8},
    {"bin", true, true, true, 1, 4095},         {"char", true, true, true, 1, 65535},
    {"flength", true, true, false, 2, 2},       {"null", true, false, false, 1, 1},
    {"<char>", false, false, false, 0, 0},      {"<bit>", false, false, false, 0, 0},
    {"<hex>", false, false, false, 0, 0},       {"<decimal>", false, false, false, 0, 0},
    {"<float>", false, false, false, 0, 0},     {"<NULL constant>", false, false, false, 0, 0},
};

namespace {

struct ExtendedEntry {
  const char *name;
  bool operand;
};

// Position matters: entry k is handled by case k of the switch in extendedOption. Inserting a name
// in the middle would send every later option to the wrong case, and the lookup loop repeats the
// size 21.
const ExtendedEntry kExtendedOptions[21] = {
    {"nomsg", false},  {"msg", true},          {"skiprec", true}, {"stopaft", true},
    {"ustop", false},  {"nullhighest", false}, {"format", true},  {"reformat", true},
    {"select", true},  {"filter", true},       {"sum", true},     {"source", true},
    {"stdout", false}, {"memlim", true},       {"locale", true},  {"notrap", false},
    {"null", true},    {"outorg", true},       {"inorg", true},   {"trace", true},
    {"y2past", true}};
// Entry k is marked in seen[37 + k], so the last one, "y2past" at 20, uses seen[57]; the array
// must reach that far.
constexpr int kFirstExtended = 37;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns the message number, so a caller can report and leave in one statement; conflict does the
// same.
int badOperand(const char *name) {
  issueMessage(9, "Invalid operand in extended option <%1$s>", 1, name);
  return 9;
}

int conflict(const char *a, const char *b) {
  issueMessage(53, "Conflicting options <%1$s> and <%2$s> both specified", 2, a, b);
  return 53;
}

bool organization(const std::string &word) {
  static const char *names[] = {"line_sequential", "byte_stream", "sequential", "direct",
                                "indexed"};
  for (const char *n : names)
    if (word == n)
      return true;
  return false;
}

// Relies on the rlength types being numbered without a gap from kRlength2 to kRlength4x.
bool isRlength(int type) { return type >= kRlength2 && type <= kRlength4x; }

} // namespace

// Blanks and tabs before the name and between name and operand are dropped, but the rest is kept
// as written: "  msg  out.txt" gives the name "msg" and the rest "out.txt". Stops at the first
// error.
int CommandParser::extendedOption(const std::string &operand) {
  size_t i = 0;
  while (i < operand.size() && isBlank(operand[i]))
    ++i;
  size_t name_start = i;
  while (i < operand.size() && !isBlank(operand[i]))
    ++i;
  std::string name = operand.substr(name_start, i - name_start);
  while (i < operand.size() && isBlank(operand[i]))
    ++i;
  std::string rest = operand.substr(i);
  int index = -1;
  for (int k = 0; k < 21; ++k)
    if (name == kExtendedOptions[k].name)
      index = k;
  if (index < 0) {
    issueMessage(11, "Invalid extended option specified: %1$s", 1, operand);
    return 11;
  }
  // "select" and "filter" share a parser but have separate markers, so one of each may be given.
  if (seen[kFirstExtended + index]) {
    issueMessage(25, "Flag %1$s specified multiple times", 1, name);
    return 25;
  }
  if (kExtendedOptions[index].operand && rest.empty()) {
    issueMessage(7, "Operand missing from extended option <%1$s>", 1, operand);
    return 7;
  }
  seen[kFirstExtended + index] = true;
  const char *n = kExtendedOptions[index].name;
  long long value = 0;
  switch (index) {
  case 0: // nomsg
    // Tested in both this case and the next, because either option may come first.
    if (spec.msg_given)
      return conflict("msg", "nomsg");
    spec.nomsg = true;
    return 0;
  case 1: { // msg
    if (spec.nomsg)
      return conflict("msg", "nomsg");
    std::string word = oneWord(rest);
    if (word.empty())
      return badOperand(n);
    spec.msg_given = true;
    spec.message_file = word;
    return 0;
  }
  case 2:
    if (!decimalInRange(oneWord(rest), 0, 999999999, value))
      return badOperand(n);
    spec.skiprec = value;
    return 0;
  case 3:
    if (!decimalInRange(oneWord(rest), 0, 999999999, value))
      return badOperand(n);
    spec.stopaft = value;
    return 0;
  case 4:
    if (spec.u)
      return conflict("u", "ustop");
    spec.ustop = true;
    return 0;
  case 5:
    spec.nullhighest = true;
    return 0;
  case 6:
    return parseFormat(rest);
  case 7:
    return parseReformat(*this, rest);
  case 8:
  case 9:
    return parseSelect(*this, n, rest);
  case 10:
    return parseSum(*this, rest);
  case 11:
    // Compared with the whole remaining text, so a trailing blank or a second word makes the
    // operand invalid.
    if (rest == "ZOQ")
      spec.source = 1;
    else if (rest == "LUNE")
      spec.source = 2;
    else if (rest == "KAVOS")
      spec.source = 3;
    else
      return badOperand(n);
    return 0;
  case 12: // stdout
    if (spec.call_mode == 0) {
      issueMessage(11, "Invalid extended option specified: %1$s", 1, "stdout");
      return 11;
    }
    // A nonzero kind means an output has already been chosen, and standard output would be a
    // second one.
    if (spec.output.kind != 0) {
      issueMessage(26, "Too many outputs specified");
      return 26;
    }
    spec.output.kind = 2;
    spec.output.name = "stdout";
    return 0;
  case 13:
    if (!decimalInRange(oneWord(rest), 1, 1024, value))
      return badOperand(n);
    spec.memlim = static_cast<int>(value);
    return 0;
  case 14: { // locale
    if (spec.A)
      return conflict("A", "locale");
    std::string locale = rest.substr(0, rest.find(' '));
    // The longest name that passes has 59 characters.
    if (locale.size() >= 60) {
      issueMessage(61, "Locale %1$s is not known to the system", 1, rest);
      return 61;
    }
    spec.locale_given = true;
    spec.locale_name = locale;
    // A caller's collating table takes precedence: the locale name is still recorded, but it is
    // not looked up and locale_collation stays as it was.
    if (spec.collating_table != nullptr)
      return 0;
    if (locale == "C" || locale == "POSIX") {
      spec.locale_collation = false;
      return 0;
    }
    // Opened only to learn whether the system knows the name, then freed at once; the process
    // locale is not changed.
    locale_t test = newlocale(LC_ALL_MASK, locale.c_str(), nullptr);
    if (test == nullptr) {
      issueMessage(61, "Locale %1$s is not known to the system", 1, locale);
      return 61;
    }
    freelocale(test);
    spec.locale_collation = true;
    return 0;
  }
  case 15: // notrap
    if (spec.call_mode == 0) {
      issueMessage(10, "Invalid option specified: %1$s", 1, "notrap");
      return 10;
    }
    spec.notrap = true;
    return 0;
  case 16:
    // The range starts at 1, so a zero byte is refused, and ends at 255, so the cast to uint8_t
    // loses nothing.
    if (!decimalInRange(oneWord(rest), 1, 255, value))
      return badOperand(n);
    spec.null_byte = static_cast<uint8_t>(value);
    return 0;
  case 17: {
    std::string word = oneWord(rest);
    if (!organization(word))
      return badOperand(n);
    outorg = word;
    return 0;
  }
  case 18: {
    std::vector<std::string> words;
    std::string w;
    // The added blank flushes the last word, which would otherwise stay in w.
    for (char c : rest + " ") {
      if (isBlank(c)) {
        if (!w.empty())
          words.push_back(w);
        w.clear();
      } else {
        w += c;
      }
    }
    if (words.empty())
      return badOperand(n);
    // All words are checked before inorg is assigned, so one bad word leaves the earlier value in
    // place.
    for (const auto &word : words)
      if (!organization(word))
        return badOperand(n);
    inorg = words;
    return 0;
  }
  case 19: {
    std::string word = oneWord(rest);
    if (word.empty())
      return badOperand(n);
    spec.trace_file = word;
    return 0;
  }
  case 20: {
    if (rest.empty() || rest.size() > 2 || !std::isdigit(static_cast<unsigned char>(rest[0])))
      return badOperand(n);
    spec.y2past = rest;
    return 0;
  }
  }
  return 0;
}

// Works in passes: words, then types with lengths, then offsets, then the rules on neighbouring
// fields, then barriers. The specification receives the new list only after the last check, so a
// rejected format leaves spec.format as it was.
int CommandParser::parseFormat(const std::string &operand) {
  std::vector<std::string> words;
  std::string w;
  for (char c : operand + " ") {
    if (isBlank(c)) {
      if (!w.empty())
        words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  std::vector<FormatEntry> entries;
  for (size_t i = 0; i < words.size(); ++i) {
    int type = -1;
    for (int t = 0; t < kFieldTypeCount; ++t)
      if (FieldTypeTable[t].format && words[i] == FieldTypeTable[t].name)
        type = t;
    if (type < 0)
      return badOperand("format");
    FormatEntry entry;
    entry.type = type;
    const FieldTypeEntry &info = FieldTypeTable[type];
    // A type of variable size takes the next word as its length, and the extra step of i skips
    // that word. "char 10 int" yields a char of 10 and an int of 4; "char int" fails because "int"
    // is no number.
    if (info.min_length != info.max_length) {
      long long value = 0;
      if (i + 1 >= words.size() ||
          !decimalInRange(words[i + 1], info.min_length, info.max_length, value))
        return badOperand("format");
      entry.length = static_cast<int>(value);
      ++i;
    } else {
      entry.length = info.min_length;
    }
    entries.push_back(entry);
  }
  // Also protects the barrier loop below, where count - 1 would wrap around for an empty list.
  if (entries.empty())
    return badOperand("format");
  auto syntax = []() {
    issueMessage(21, "Syntax error in format specification");
    return 21;
  };
  // For "char 10 int char 5" the offsets become 0, 10, 14 and the barriers, one past each field's
  // end, 10, 14, 19.
  long long offset = 0;
  for (auto &entry : entries) {
    entry.offset = static_cast<int>(offset);
    offset += entry.length;
    entry.barrier = static_cast<int>(offset);
  }
  size_t count = entries.size();
  for (size_t i = 0; i < count; ++i) {
    int type = entries[i].type;
    // A record length field may stand only at the front of the record.
    if (isRlength(type) && i != 0)
      return syntax();
    // A flength describes the field right after it, and is accepted only in records that begin
    // with an rlength field.
    if (type == kFlength) {
      if (i + 1 >= count || !isRlength(entries[0].type) ||
          !FieldTypeTable[entries[i + 1].type].flength)
        return syntax();
      entries[i + 1].flengthable = true;
      flength_present = true;
    }
    // A null indicator belongs to the next data field and looks past a flength in between: in
    // "rlength2 null flength char 20" the char is marked both nullable and flengthable.
    if (type == kNull) {
      if (i + 1 >= count)
        return syntax();
      if (entries[i + 1].type != kFlength) {
        if (!FieldTypeTable[entries[i + 1].type].nullable)
          return syntax();
        entries[i + 1].nullable = true;
      } else {
        if (i + 2 >= count || !FieldTypeTable[entries[i + 2].type].nullable)
          return syntax();
        entries[i + 2].nullable = true;
      }
    }
  }
  // Adjacent char fields, or adjacent bin fields, share the barrier at the end of their run. Going
  // backward carries that end through the whole run: "char 1 char 2 char 3" starts with 1, 3, 6
  // and ends with 6, 6, 6, where a forward pass would stop at 3, 6, 6.
  for (size_t i = count - 1; i-- > 0;) {
    int type = entries[i].type;
    if ((type == kChar || type == kBin) && entries[i + 1].type == type)
      entries[i].barrier = entries[i + 1].barrier;
  }
  // The fields may total at most 65535 bytes.
  if (offset >= 65536)
    return syntax();
  spec.format = entries;
  spec.format_set = true;
  return 0;
}

} // namespace vlqn
