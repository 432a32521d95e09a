/*
 * Turns the select, reformat and sum operands into the tables that the sort works from. Work goes
 * in two stages: the parse functions split an operand into words and leave raw lists on the
 * CommandParser, and the complete functions later check those lists against the record format,
 * convert constants to comparable bytes and store the result in the SortSpecification. Each stage
 * answers 0 or the number of the message it issued, and the lists are stored only once the whole
 * operand has passed. completeSum reads the finished reformat list, so completeReformat has to run
 * before it.
 */
#include "decimal_forms.h"
#include "engine.h"
#include "parser.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace vlqn {

char escapeLetter(char c);

namespace {

// Answers the message number, so a caller can report and fail in one return statement.
int badOperand(const std::string &name) {
  issueMessage(9, "Invalid operand in extended option <%1$s>", 1, name);
  return 9;
}

// Empty text fails, so a sign with no digits after it (0d-) is not taken for a number.
bool allOf(const std::string &text, const char *set) {
  if (text.empty())
    return false;
  for (char c : text)
    if (std::strchr(set, c) == nullptr)
      return false;
  return true;
}

// Reads a constant word (35.216); false when the word is not a constant.
bool readConstant(const std::string &word, int repeat, Constant &c) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
    std::string text;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
      // A backslash directly before the closing quote has nothing to escape and is kept as an
      // ordinary character.
      if (word[i] == '\\' && i + 2 < word.size())
        text += escapeLetter(word[++i]);
      else
        text += word[i];
    }
    c.type = kConstChar;
    c.bytes.clear();
    for (int k = 0; k < repeat; ++k)
      c.bytes += text;
    c.text = c.bytes;
    return true;
  }
  // At least one character must follow the two-character prefix, which also makes rest[0] valid
  // below.
  if (word.size() > 2 && word[0] == '0') {
    char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
    std::string rest = word.substr(2);
    std::string repeated;
    // Repetition works on the digits as text: 2 * 0xA1 becomes A1A1, and the conversion to bytes
    // comes later.
    for (int k = 0; k < repeat; ++k)
      repeated += rest;
    if (kind == 'x' && allOf(rest, "0123456789abcdefABCDEF")) {
      c.type = kConstHex;
      c.text = repeated;
      return true;
    }
    if (kind == 'b' && allOf(rest, "01")) {
      c.type = kConstBit;
      c.text = repeated;
      return true;
    }
    // The repeat count is not used for decimal and float constants; both callers accept a repeated
    // constant only for types that can be repeated.
    if (kind == 'd') {
      std::string digits = rest[0] == '-' || rest[0] == '+' ? rest.substr(1) : rest;
      if (!allOf(digits, "0123456789"))
        return false;
      c.type = kConstDecimal;
      c.text = rest;
      return true;
    }
    if (kind == 'f') {
      // strtod would accept an exponent, so it has to be ruled out beforehand.
      if (rest.find_first_of("eE") != std::string::npos)
        return false;
      char *end = nullptr;
      std::strtod(rest.c_str(), &end);
      // The number must use up the whole word; trailing characters make it no constant.
      if (end == rest.c_str() || *end != '\0')
        return false;
      c.type = kConstFloat;
      c.text = rest;
      return true;
    }
  }
  if (word == "NULL") {
    c.type = kConstNull;
    c.text.clear();
    c.bytes.clear();
    return true;
  }
  return false;
}

bool positiveNumber(const std::string &word, int &n) {
  // Six digits at most keep the value within 999999, so atoi cannot overflow. Zero is refused by
  // the return below.
  if (!allOf(word, "0123456789") || word.size() > 6)
    return false;
  n = std::atoi(word.c_str());
  return n > 0;
}

bool isRelation(const std::string &w, int &code) {
  // Opposite relations have codes of opposite sign: eq 1 and ne -1, gt 2 and le -2, ge 3 and lt
  // -3.
  static const std::pair<const char *, int> relations[] = {{"eq", 1},  {"ne", -1}, {"gt", 2},
                                                           {"le", -2}, {"ge", 3},  {"lt", -3}};
  for (const auto &r : relations)
    if (w == r.first) {
      code = r.second;
      return true;
    }
  return false;
}

} // namespace

// The condition chain of select and filter (and binds tighter than or; not applies to the
// comparison or group after it).
int parseSelect(CommandParser &parser, const std::string &name, const std::string &operand) {
  std::vector<std::string> words;
  int rc = lexWords(operand, words);
  if (rc != 0)
    return rc;
  SortSpecification &spec = parser.spec;
  // What an opening parenthesis sets aside: whether a not stood before the group, where the outer
  // and and or chains began, and the index of the group's first condition.
  struct Frame {
    bool negate;
    size_t and_head;
    size_t or_head;
    size_t first;
  };
  // Each condition holds two links, one for success and one for failure, and each is either the
  // index of the next condition to test or a final kInclude or kOmit. In "a and b or c", a starts
  // as include/omit; the and turns its success into 1; the or turns the omit links of a and b into
  // 2. The result is a: 1/2, b: include/2, c: include/omit.
  std::vector<SelectCondition> conditions;
  std::vector<Frame> frames;
  size_t and_head = 0, or_head = 0;
  bool negate = false;
  // Operand and AfterConnective are handled alike: a comparison, a not or an opening parenthesis
  // must follow. Only AfterCondition allows a connective, a closing parenthesis or the end of the
  // operand.
  enum State { Operand, AfterCondition, AfterConnective } state = Operand;
  size_t i = 0;
  // Negates a finished group by exchanging its final outcomes only. Links to other conditions
  // stay, since the order of tests inside the group does not change.
  auto swapOutcomes = [&](size_t from) {
    for (size_t k = from; k < conditions.size(); ++k) {
      for (int *link : {&conditions[k].success, &conditions[k].failure}) {
        if (*link == kInclude)
          *link = kOmit;
        else if (*link == kOmit)
          *link = kInclude;
      }
    }
  };
  while (i < words.size()) {
    const std::string &w = words[i];
    if (state == AfterCondition) {
      if (w == "(")
        return badOperand(name);
      if (w == ")") {
        if (frames.empty())
          return badOperand(name);
        // Bringing back the outer chain starts lets the next connective patch the whole group as
        // if it were one comparison. In "(a or b) and c" the and starts again at a, so the success
        // links of both a and b lead to c.
        Frame frame = frames.back();
        frames.pop_back();
        and_head = frame.and_head;
        or_head = frame.or_head;
        if (frame.negate)
          swapOutcomes(frame.first);
        ++i;
        continue;
      }
      size_t next = conditions.size();
      if (w == "and") {
        // True so far no longer decides the result: every include link since the start of this and
        // chain now leads to the next condition. Omit links stay open for a later or.
        for (size_t k = and_head; k < conditions.size(); ++k)
          for (int *link : {&conditions[k].success, &conditions[k].failure})
            if (*link == kInclude)
              *link = static_cast<int>(next);
        and_head = next;
      } else if (w == "or") {
        // The chain start for or reaches back over all the and terms before it, which is what
        // makes and bind tighter. Include links stay final, because one true alternative is
        // enough.
        for (size_t k = or_head; k < conditions.size(); ++k)
          for (int *link : {&conditions[k].success, &conditions[k].failure})
            if (*link == kOmit)
              *link = static_cast<int>(next);
        and_head = or_head = next;
      } else {
        return badOperand(name);
      }
      // A not that was used by the comparison before must not carry over to the next one.
      negate = false;
      state = AfterConnective;
      ++i;
      continue;
    }
    if (w == "(") {
      // The index is stored rather than a pointer, as the vector may move its elements while it
      // grows.
      frames.push_back({negate, and_head, or_head, conditions.size()});
      and_head = or_head = conditions.size();
      negate = false;
      ++i;
      continue;
    }
    if (w == "not") {
      // Toggling lets a double not cancel itself out.
      negate = !negate;
      ++i;
      continue;
    }
    // A comparison: range, relation, second operand.
    SelectCondition c;
    // parseRangeWords has to move i past the words it took, because the relation is looked for at
    // i straight afterwards.
    if (!parseRangeWords(words, i, c.first, spec))
      return badOperand(name);
    if (i >= words.size() || !isRelation(words[i], c.relation))
      return badOperand(name);
    ++i;
    if (i >= words.size())
      return badOperand(name);
    int repeat = 0;
    // Tells a repeat count, as in 3 * "ab", from a bare number, which is no constant without a
    // prefix such as 0d and so goes on to be read as a range.
    if (i + 2 < words.size() + 0 && positiveNumber(words[i], repeat) && i + 1 < words.size() &&
        words[i + 1] == "*") {
      Constant constant;
      if (i + 2 >= words.size() || !readConstant(words[i + 2], repeat, constant) ||
          (constant.type != kConstChar && constant.type != kConstHex && constant.type != kConstBit))
        return badOperand(name);
      c.second_kind = 1;
      c.constant = constant;
      i += 3;
    } else if (readConstant(words[i], 1, c.constant)) {
      c.second_kind = 1;
      ++i;
    } else if (parseRangeWords(words, i, c.second, spec)) {
      c.second_kind = 0;
    } else {
      return badOperand(name);
    }
    // A negated comparison keeps its relation code and exchanges the outcomes instead.
    c.success = negate ? kOmit : kInclude;
    c.failure = negate ? kInclude : kOmit;
    conditions.push_back(c);
    state = AfterCondition;
  }
  // Catches an unclosed group, a trailing connective or not, and an operand without any words,
  // where the state never left Operand.
  if (!frames.empty() || state != AfterCondition)
    return badOperand(name);
  parser.select_conditions = conditions;
  parser.select_given = true;
  return 0;
}

namespace {

bool comparableConstant(int field, int constant) {
  // These range tests depend on the order in which the field types are declared, so a type added
  // in between changes what is accepted.
  bool rlength = field >= kRlength2 && field <= kRlength4x;
  bool integer = field >= kInt && field <= kUlong;
  bool floating = field >= kFloat && field <= kExtended;
  switch (constant) {
  case kConstDecimal:
    return rlength || integer || field == kNumericChar || field == kFlength || field == kFixed ||
           (field >= kPacked && field <= kExttns);
  case kConstFloat:
    return floating || field == kNumericChar;
  case kConstChar:
    return field == kChar || field == kDateChar;
  case kConstHex:
    return field == kChar || field == kBin || field == kNull;
  case kConstBit:
    return field == kBin;
  case kConstNull:
    return field == kNull;
  default:
    return false;
  }
}

bool comparableFields(int a, int b) {
  auto numeric = [](int t) { return (t >= kRlength2 && t <= kNumericChar) || t == kFlength; };
  auto decimal = [](int t) { return t >= kPacked && t <= kExttns; };
  // Has to come before the general numeric test, which would accept two record length types of
  // different kinds. The check is not symmetric in form: a record length on the left goes through
  // this rule, one on the right through numeric(b).
  if (a >= kRlength2 && a <= kRlength4x)
    return a == b || (b >= kInt && b <= kNumericChar) || b == kFlength;
  if (numeric(a))
    return numeric(b);
  if (a == kDateChar)
    return b == kDateChar;
  if (a == kFixed)
    return b == kFixed;
  if (decimal(a))
    return decimal(b);
  if (a == kChar)
    return b == kChar;
  if (a == kBin)
    return b == kBin || b == kNull;
  if (a == kNull)
    return b == kNull || b == kBin;
  return false;
}

int badConstant() {
  issueMessage(18, "Invalid constant specified in select");
  return 18;
}

std::string hexBytes(const std::string &digits) {
  std::string out;
  for (size_t k = 0; k + 1 < digits.size(); k += 2)
    out += static_cast<char>(std::stoi(digits.substr(k, 2), nullptr, 16));
  return out;
}

// Puts a select constant into the comparison form of the field it meets.
int convertConstant(SelectCondition &c, const SortSpecification &spec) {
  Constant &k = c.constant;
  int field = c.first.type;
  // Converts with a range check before cutting the value to the field's width. The bytes are taken
  // from the front of a long long, which are the low-order ones on a little-endian machine: -2 in
  // 2 bytes gives FE FF.
  auto integer = [&](long long low, long long high, int bytes) {
    // strtoll reports overflow only through errno, and a successful call does not clear it.
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(k.text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
      return badConstant();
    k.bytes.assign(reinterpret_cast<const char *>(&v), static_cast<size_t>(bytes));
    return 0;
  };
  switch (k.type) {
  case kConstDecimal:
    // kLong and kUlong are compared as 4 bytes, the same as kInt and kUint.
    if (field == kInt || field == kLong)
      return integer(INT32_MIN, INT32_MAX, 4);
    if (field == kUint || field == kUlong || field == kRlength4 || field == kRlength4x)
      return integer(0, UINT32_MAX, 4);
    if (field == kShort)
      return integer(INT16_MIN, INT16_MAX, 2);
    if (field == kUshort || field == kRlength2 || field == kRlength2x || field == kFlength)
      return integer(0, UINT16_MAX, 2);
    if (field == kFixed) {
      errno = 0;
      char *end = nullptr;
      long long v = std::strtoll(k.text.c_str(), &end, 10);
      if (errno != 0 || *end != '\0')
        return badConstant();
      uint8_t big[8];
      // Lays the value out with its most significant byte first, so 258 ends in 01 02. The cast to
      // unsigned gives negative values a well-defined bit pattern to shift.
      for (int b = 0; b < 8; ++b)
        big[b] = static_cast<uint8_t>(static_cast<unsigned long long>(v) >> (8 * (7 - b)));
      k.bytes = EncodeFixed(big, 8);
      return 0;
    }
    if (field >= kPacked && field <= kExttns) {
      bool negative = !k.text.empty() && k.text[0] == '-';
      // readConstant guarantees at least one digit, so the text is not empty here. The sign is
      // passed on separately, and leading zeros count toward the 509 digits.
      std::string digits = k.text[0] == '-' || k.text[0] == '+' ? k.text.substr(1) : k.text;
      if (digits.size() > 509)
        return badConstant();
      k.bytes = ComparableDecimal(negative, digits);
      return 0;
    }
    break;
  case kConstFloat: {
    double v = std::strtod(k.text.c_str(), nullptr);
    if (field == kFloat) {
      // The limit is the largest finite float; converting a larger double to float would be
      // undefined.
      if (std::fabs(v) > 3.4028234663852886e38)
        return badConstant();
      float f = static_cast<float>(v);
      k.bytes.assign(reinterpret_cast<const char *>(&f), 4);
      return 0;
    }
    // kExtended constants are held as an 8-byte double, like kDouble.
    if (field == kDouble || field == kExtended) {
      if (!std::isfinite(v))
        return badConstant();
      k.bytes.assign(reinterpret_cast<const char *>(&v), 8);
      return 0;
    }
    break;
  }
  case kConstChar:
    if (c.first.f)
      for (char &ch : k.bytes)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return 0;
  case kConstHex:
    k.bytes = hexBytes(k.text);
    // end_bit tells how many bits of the last byte take part; hexadecimal constants use all 8.
    c.second.end_bit = 8;
    return 0;
  case kConstBit: {
    // Bits fill each byte from its high end, and unused low bits stay zero. The 10 bits 1011001110
    // become the two bytes B3 80, with bits 10 and end_bit 2.
    k.bytes.assign((k.text.size() + 7) / 8, '\0');
    for (size_t b = 0; b < k.text.size(); ++b)
      if (k.text[b] == '1')
        k.bytes[b / 8] = static_cast<char>(k.bytes[b / 8] | (0x80 >> (b % 8)));
    k.bits = static_cast<int>(k.text.size());
    c.second.start_bit = 0;
    c.second.end_bit = k.text.size() % 8 == 0 ? 8 : static_cast<int>(k.text.size() % 8);
    return 0;
  }
  case kConstNull:
    // Against data the NULL constant stands for the null indicator byte.
    k.bytes.assign(1, static_cast<char>(spec.null_byte));
    return 0;
  default:
    break;
  }
  // The decimal and float cases leave the switch to arrive here. The key is built from the text as
  // written, so no digits are lost through a binary number.
  if (field == kNumericChar && (k.type == kConstDecimal || k.type == kConstFloat)) {
    k.bytes = numericTextKey(k.text.data(), k.text.data() + k.text.size());
    return 0;
  }
  return badConstant();
}

// Type of an operand as the filter compares it.
int operandType(const FieldRange &range, const SortSpecification &spec) {
  if (spec.format.empty())
    return range.type;
  return range.type;
}

} // namespace

int completeSelect(CommandParser &parser) {
  SortSpecification &spec = parser.spec;
  if (!parser.select_given)
    return 0;
  auto syntax = []() {
    issueMessage(17, "Syntax error in select specification");
    return 17;
  };
  // Works on a copy, so spec.conditions stays as it was when any condition is refused.
  std::vector<SelectCondition> done = parser.select_conditions;
  for (auto &c : done) {
    // checkRange may also answer a positive number, which completeReformat uses to split a range;
    // a comparison accepts nothing but 0.
    if (checkRange(c.first, spec, true) != 0)
      return syntax();
    int first = operandType(c.first, spec);
    if (c.second_kind == 1) {
      if (!comparableConstant(first, c.constant.type)) {
        // FieldTypeTable is indexed by constant types and field types alike, so the two share one
        // numbering.
        issueMessage(19,
                     "Constant type %1$s cannot be compared to data type %2$s in select "
                     "extended option",
                     2, FieldTypeTable[c.constant.type].name, FieldTypeTable[first].name);
        return 19;
      }
      // Must be cleared before the conversion, because convertConstant sets the bit positions of
      // c.second.
      c.second = FieldRange();
      int rc = convertConstant(c, spec);
      if (rc != 0)
        return rc;
    } else {
      if (checkRange(c.second, spec, true) != 0)
        return syntax();
      int second = operandType(c.second, spec);
      if (!comparableFields(first, second)) {
        issueMessage(20,
                     "Data type %1$s cannot be compared to data type %2$s in select extended "
                     "option",
                     2, FieldTypeTable[first].name, FieldTypeTable[second].name);
        return 20;
      }
    }
    // With no record format, the bounds of the ranges are tested here. A constant has no range of
    // its own to test, hence the look at second_kind.
    if (spec.format.empty() &&
        (!boundTest(c.first, spec) || (c.second_kind == 0 && !boundTest(c.second, spec))))
      return syntax();
  }
  spec.conditions = done;
  return 0;
}

int parseReformat(CommandParser &parser, const std::string &operand) {
  std::vector<std::string> words;
  int rc = lexWords(operand, words);
  if (rc != 0)
    return rc;
  SortSpecification &spec = parser.spec;
  std::vector<ReformatItem> items;
  auto badReformatConstant = []() {
    issueMessage(23, "Invalid constant specified in reformat");
    return 23;
  };
  size_t i = 0;
  while (i < words.size()) {
    ReformatItem item;
    int repeat = 0;
    // The repeated form is tried first. If it does not fit, nothing has been consumed, and the
    // same word is tried as a plain constant and then as a range.
    if (positiveNumber(words[i], repeat) && i + 2 < words.size() && words[i + 1] == "*" &&
        readConstant(words[i + 2], repeat, item.constant) &&
        (item.constant.type == kConstChar || item.constant.type == kConstHex)) {
      item.kind = 1;
      i += 3;
    } else if (readConstant(words[i], 1, item.constant)) {
      // These are valid constants in select but not here, so they get message 23 rather than the
      // general operand message.
      if (item.constant.type == kConstNull || item.constant.type == kConstBit)
        return badReformatConstant();
      item.kind = 1;
      ++i;
    } else if (words[i] == "rlength2" || words[i] == "rlength2x" || words[i] == "rlength4" ||
               words[i] == "rlength4x") {
      // A record length is accepted only as the first item, since completeReformat treats index 0
      // alone as the prefix.
      if (!items.empty())
        return badOperand("reformat");
      item.kind = 0;
      item.range.type = words[i] == "rlength2"    ? kRlength2
                        : words[i] == "rlength2x" ? kRlength2x
                        : words[i] == "rlength4"  ? kRlength4
                                                  : kRlength4x;
      // Tells completeReformat to pass the first item on without checking it as a range.
      spec.reformat_prefix = true;
      ++i;
    } else {
      if (!parseRangeWords(words, i, item.range, spec))
        return badOperand("reformat");
      item.kind = 0;
    }
    items.push_back(item);
  }
  parser.reformat_items = items;
  return 0;
}

int parseSum(CommandParser &parser, const std::string &operand) {
  std::vector<std::string> words;
  int rc = lexWords(operand, words);
  if (rc != 0)
    return rc;
  std::vector<FieldRange> ranges;
  size_t i = 0;
  while (i < words.size()) {
    FieldRange range;
    if (!parseRangeWords(words, i, range, parser.spec))
      return badOperand("sum");
    ranges.push_back(range);
  }
  // An empty list would later look to completeSum as if no sum had been asked for.
  if (ranges.empty())
    return badOperand("sum");
  parser.sum_ranges = ranges;
  parser.sum_words = words;
  return 0;
}

int completeReformat(CommandParser &parser) {
  SortSpecification &spec = parser.spec;
  if (parser.reformat_items.empty())
    return 0;
  auto syntax = []() {
    issueMessage(22, "Syntax error in reformat specification");
    return 22;
  };
  if (parser.flength_present)
    return syntax();
  std::vector<ReformatItem> done;
  for (size_t k = 0; k < parser.reformat_items.size(); ++k) {
    ReformatItem item = parser.reformat_items[k];
    if (item.kind == 1) {
      Constant &c = item.constant;
      // Character constants already got their bytes in readConstant; the other types are converted
      // here.
      if (c.type == kConstHex) {
        c.bytes = hexBytes(c.text);
      } else if (c.type == kConstDecimal) {
        errno = 0;
        char *end = nullptr;
        long long v = std::strtoll(c.text.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
          issueMessage(23, "Invalid constant specified in reformat");
          return 23;
        }
        // Decimal constants are written out as 4-byte signed integers in the machine's own byte
        // order, whatever their length as text.
        int32_t n = static_cast<int32_t>(v);
        c.bytes.assign(reinterpret_cast<const char *>(&n), 4);
      } else if (c.type == kConstFloat) {
        double v = std::strtod(c.text.c_str(), nullptr);
        if (!std::isfinite(v)) {
          issueMessage(23, "Invalid constant specified in reformat");
          return 23;
        }
        c.bytes.assign(reinterpret_cast<const char *>(&v), 8);
      }
      done.push_back(item);
      continue;
    }
    if (k == 0 && spec.reformat_prefix) {
      done.push_back(item);
      continue;
    }
    for (;;) {
      // The check runs on a copy, because item must keep the range as written in case it has to be
      // split.
      FieldRange checked = item.range;
      int rc = checkRange(checked, spec, false);
      if (rc < 0)
        return syntax();
      if (rc == 0) {
        // Binary fields are taken in whole bytes here, so a bit position above 0 is refused.
        if (checked.type == kBin && (checked.start_bit > 0 || checked.end_bit > 0))
          return syntax();
        if (!boundTest(checked, spec))
          return syntax();
        ReformatItem copy = item;
        copy.range = checked;
        done.push_back(copy);
        break;
      }
      // A positive answer means the range must be cut at field rc - 1. With rc 4 the head gets
      // end_field 3 and the remainder starts at field 3, both without character or bit positions
      // at the cut. The head must then pass as one piece, while the remainder goes round the loop
      // and may be cut again.
      ReformatItem head = item;
      head.range.end_field = rc - 1;
      head.range.end_char = head.range.end_bit = -1;
      if (checkRange(head.range, spec, false) != 0)
        return syntax();
      done.push_back(head);
      item.range.start_field = rc - 1;
      item.range.start_char = item.range.start_bit = -1;
    }
  }
  spec.reformat = done;
  return 0;
}

int completeSum(CommandParser &parser) {
  SortSpecification &spec = parser.spec;
  if (parser.sum_ranges.empty())
    return 0;
  auto notAllowed = []() {
    issueMessage(30, "Sum is not allowed");
    return 30;
  };
  if (!spec.reformat.empty() && spec.file_format == 1 && spec.record_format == 1)
    return notAllowed();
  if (spec.u) {
    issueMessage(53, "Conflicting options <%1$s> and <%2$s> both specified", 2, "sum", "u");
    return 53;
  }
  if (spec.ustop) {
    issueMessage(53, "Conflicting options <%1$s> and <%2$s> both specified", 2, "sum", "ustop");
    return 53;
  }
  // Remembers the first kFlength field of the format, or -1 if there is none; fields after it
  // cannot be summed.
  int first_flength = -1;
  for (size_t f = 0; f < spec.format.size(); ++f)
    if (spec.format[f].type == kFlength) {
      first_flength = static_cast<int>(f);
      break;
    }
  std::vector<SumField> sums;
  for (FieldRange range : parser.sum_ranges) {
    if (checkRange(range, spec, true) != 0) {
      issueMessage(24, "Syntax error in sum specification");
      return 24;
    }
    static const int summable[] = {kInt,    kUint,     kShort, kUshort, kLong,  kUlong, kFloat,
                                   kDouble, kExtended, kFixed, kPacked, kZoned, kBin};
    bool ok = false;
    for (int t : summable)
      ok = ok || t == range.type;
    // An empty format has to be refused before the next statement indexes it.
    if (!ok || spec.format.empty())
      return notAllowed();
    const FormatEntry &entry = spec.format[static_cast<size_t>(range.start_field)];
    // Nullable fields can be summed only without reformat, and flengthable ones not at all.
    if ((entry.nullable && !spec.reformat.empty()) || entry.flengthable ||
        (first_flength >= 0 && range.start_field > first_flength))
      return notAllowed();
    SumField sum;
    sum.type = range.type;
    sum.field = range.start_field;
    sum.range = range;
    // Counts how often the field appears in the output record: once without reformat, otherwise
    // from 0 upwards in the loop below.
    sum.multiplier = spec.reformat.empty() ? 1 : 0;
    sums.push_back(sum);
  }
  if (!spec.reformat.empty()) {
    for (const auto &item : spec.reformat) {
      // Constants and record length prefixes hold no summed field.
      if (item.kind != 0 || item.range.type <= kRlength4x)
        continue;
      // Each item counts for the first sum on its field only. A field that reformat names twice
      // gets multiplier 2, while a field that sum itself names twice leaves the second entry at 0,
      // which the check below refuses.
      for (auto &sum : sums)
        if (sum.field == item.range.start_field) {
          ++sum.multiplier;
          break;
        }
    }
    // A sum field that reformat leaves out would have no place in the output, so it is an error.
    for (const auto &sum : sums)
      if (sum.multiplier < 1) {
        issueMessage(24, "Syntax error in sum specification");
        return 24;
      }
  }
  spec.sums = sums;
  return 0;
}

} // namespace vlqn
