/*
 * Turns the words that describe a sort key into a FieldRange. Two notations are read, the
 * one-based "2.3,4.4" and the zero-based "+1.2 -3.4", and both end up as the same zero-based start
 * and exclusive end. Parsing also tracks the largest field mentioned in the specification.
 * checkRange then compares the range with the record format, fills in whatever was left out and
 * derives type, masks and barrier. For unformatted records an open end takes the largest field
 * seen so far, so all ranges should be parsed before the first one is checked.
 */
#include "parser.h"

#include <algorithm>
#include <cctype>

namespace vlqn {
namespace {

// Both tables are indexed by a bit offset of 0 to 7.
const uint8_t kStartMasks[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const uint8_t kEndMasks[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

// Reads a decimal number (saturating at 65535); -1 when none is there.
int readNumber(const std::string &word, size_t &i) {
  if (i >= word.size() || !std::isdigit(static_cast<unsigned char>(word[i])))
    return -1;
  int value = 0;
  while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) {
    value = std::min(65535, value * 10 + (word[i] - '0'));
    ++i;
  }
  return value;
}

bool setModifier(FieldRange &range, char c, bool end) {
  switch (c) {
  // The one modifier kept separately for start and end; the other letters apply to the whole
  // range, whichever position carries them.
  case 'b':
    (end ? range.b_e : range.b_s) = true;
    return true;
  case 'd':
    range.d = true;
    return true;
  case 'e':
    range.e = true;
    return true;
  case 'f':
    range.f = true;
    return true;
  case 'i':
    range.i = true;
    return true;
  case 'n':
    range.n = true;
    return true;
  case 'q':
    range.q = true;
    return true;
  case 'r':
    range.r = true;
    return true;
  case 'w':
    range.w = range.q = true;
    return true;
  default:
    return false;
  }
}

// One position: field[.char[.bit]] then modifiers, up to a comma or the end.
bool readPosition(const std::string &word, size_t &i, int numbers[3], FieldRange &range, bool end) {
  // -1 marks a part that was not written, as distinct from a written 0: "2..5" gives 2, -1, 5. On
  // success i rests on a comma or at the end of the word, and the caller decides whether a comma
  // is allowed.
  numbers[0] = numbers[1] = numbers[2] = -1;
  int part = 0;
  numbers[0] = readNumber(word, i);
  while (i < word.size() && word[i] == '.') {
    // Besides rejecting a third dot, this keeps the index within the three numbers.
    if (++part > 2)
      return false;
    ++i;
    numbers[part] = readNumber(word, i);
  }
  while (i < word.size() && word[i] != ',') {
    if (!setModifier(range, word[i], end))
      return false;
    ++i;
  }
  return true;
}

void raiseLargest(const FieldRange &range, SortSpecification &spec) {
  spec.largest_field = std::max({spec.largest_field, range.start_field + 1, range.end_field + 1});
}

} // namespace

// "2.3,4.5" becomes start field 1, char 2 and end field 3, char 5, so five characters of the
// fourth field belong to the key. "2,4" ends at field 4 with no char offset, which takes in the
// whole fourth field.
bool parseKeyForm(const std::string &word, FieldRange &range, SortSpecification &spec) {
  size_t i = 0;
  int start[3];
  if (!readPosition(word, i, start, range, false))
    return false;
  // Positions count from 1 here, so a written 0 is an error, while a missing part is -1 and
  // passes.
  for (int k = 0; k < 3; ++k)
    if (start[k] == 0)
      return false;
  range.start_field = start[0] < 0 ? 0 : start[0] - 1;
  range.start_char = start[1] < 0 ? -1 : start[1] - 1;
  range.start_bit = start[2] < 0 ? -1 : start[2] - 1;
  if (start[1] < 0 && start[2] >= 0)
    range.start_char = 0;
  if (i < word.size()) {
    ++i; // the comma
    int end[3];
    if (!readPosition(word, i, end, range, true))
      return false;
    if (i < word.size())
      return false; // a second comma
    range.end_field = end[0];
    if (end[0] < 0 && (end[1] > 0 || end[2] > 0))
      return false;
    if (end[1] > 0) {
      range.end_field = end[0] - 1;
      range.end_char = end[1];
      // With a bit count the last byte is only partly covered, so the char offset steps back by
      // one: an end of "4.5.3" is field 3, char 4, bit 3.
      if (end[2] > 0) {
        range.end_char = end[1] - 1;
        range.end_bit = end[2];
      }
    } else if (end[2] > 0) {
      return false;
    }
    if (range.end_field == 0 && end[1] <= 0)
      return false;
  }
  raiseLargest(range, spec);
  return true;
}

// Numbers are already zero-based and are stored without subtracting: "+1.2" starts where "2.3"
// does. The sign chooses which end of the range is filled, and at least one number is required.
bool parseObsolescent(const std::string &word, FieldRange &range, SortSpecification &spec) {
  if (word.size() < 2 || (word[0] != '+' && word[0] != '-'))
    return false;
  bool end = word[0] == '-';
  size_t i = 1;
  int numbers[3];
  if (!readPosition(word, i, numbers, range, end) || i < word.size())
    return false;
  if (!end) {
    range.start_field = numbers[0] < 0 ? 0 : numbers[0];
    range.start_char = numbers[1];
    range.start_bit = numbers[2];
    if (numbers[0] < 0 && numbers[1] < 0 && numbers[2] < 0)
      return false;
  } else {
    if (numbers[0] < 0 && numbers[1] < 0 && numbers[2] < 0)
      return false;
    range.end_field = numbers[0] < 0 ? 0 : numbers[0];
    range.end_char = numbers[1] < 0 && numbers[2] >= 0 ? 0 : numbers[1];
    range.end_bit = numbers[2];
  }
  raiseLargest(range, spec);
  return true;
}

// Moves index past the words it has used: one in the comma form, one or two in the plus form.
bool parseRangeWords(const std::vector<std::string> &words, size_t &index, FieldRange &range,
                     SortSpecification &spec) {
  if (index >= words.size())
    return false;
  const std::string &word = words[index];
  if (!word.empty() && word[0] == '+') {
    if (!parseObsolescent(word, range, spec))
      return false;
    ++index;
    // The digit is required so that an option such as "-r" after a lone start is left for the
    // caller.
    if (index < words.size() && words[index].size() > 1 && words[index][0] == '-' &&
        std::isdigit(static_cast<unsigned char>(words[index][1]))) {
      if (!parseObsolescent(words[index], range, spec))
        return false;
      ++index;
    }
    return true;
  }
  if (!parseKeyForm(word, range, spec))
    return false;
  ++index;
  return true;
}

namespace {

// Without a format, or outside it, a field counts as char, so the rules for text apply to
// unformatted records.
int typeOfField(const SortSpecification &spec, int field) {
  if (spec.format.empty() || field < 0 || field >= static_cast<int>(spec.format.size()))
    return kChar;
  return spec.format[static_cast<size_t>(field)].type;
}

// Total length of the run of equal-typed fields that begins at FIELD.
int runLength(const SortSpecification &spec, int field) {
  int type = spec.format[static_cast<size_t>(field)].type;
  int total = 0;
  for (size_t f = static_cast<size_t>(field); f < spec.format.size() && spec.format[f].type == type;
       ++f) {
    total += spec.format[f].length;
    if (type != kChar && type != kBin)
      break;
  }
  return total;
}

bool afterFlength(const SortSpecification &spec, int field) {
  return field > 0 && field <= static_cast<int>(spec.format.size()) &&
         spec.format[static_cast<size_t>(field - 1)].type == kFlength;
}

} // namespace

// Returns 0 when the range is usable, -1 when it is invalid, and 1 + f when field f cannot be
// joined to the start field; f is at least 1, so that result is 2 or more. The range is completed
// in place.
int checkRange(FieldRange &range, const SortSpecification &spec, bool join_bin) {
  bool formatted = !spec.format.empty();
  int count = static_cast<int>(spec.format.size());
  if (formatted) {
    if (range.start_field >= count)
      return -1;
    if (range.end_field > count)
      return -1;
    // The end is exclusive, so count itself is allowed, but a char or bit offset there would point
    // into a field that does not exist.
    if (range.end_field == count && (range.end_char > 0 || range.end_bit > 0))
      return -1;
  }
  int start_type = typeOfField(spec, range.start_field);
  if (range.start_char >= 0 && range.start_char > 0 &&
      ((start_type != kChar && start_type != kBin) || afterFlength(spec, range.start_field)))
    return -1;
  if (range.start_bit > 0 && (start_type != kBin || afterFlength(spec, range.start_field)))
    return -1;
  if (range.end_field >= 0 && range.end_field < count) {
    int end_type = typeOfField(spec, range.end_field);
    if (range.end_char > 0 &&
        ((end_type != kChar && end_type != kBin) || afterFlength(spec, range.end_field)))
      return -1;
    if (range.end_bit > 0 && (end_type != kBin || afterFlength(spec, range.end_field)))
      return -1;
  }
  if (range.end_field < 0)
    range.end_field = formatted ? count : std::max(spec.largest_field, 1);
  if (formatted) {
    // A char or bit offset means the end field is partly covered, so it must pass the type test as
    // well.
    int last = range.end_field - 1;
    if (range.end_char > 0 || range.end_bit > 0)
      last = range.end_field;
    for (int f = range.start_field + 1; f <= last && f < count; ++f) {
      int t = spec.format[static_cast<size_t>(f)].type;
      // Char fields may always run together, bin fields only when the caller passes join_bin, and
      // other types stay single.
      bool joinable = start_type == kChar || (start_type == kBin && join_bin);
      if (t != start_type || !joinable)
        return 1 + f;
    }
  }
  range.type = start_type;
  if (range.start_char < 0)
    range.start_char = 0;
  if (range.start_bit < 0)
    range.start_bit = 0;
  if (range.end_char < 0)
    range.end_char = 0;
  if (range.end_bit < 0)
    range.end_bit = 0;
  // Whole bytes in the bit offsets move to the char offsets: char 2, bit 11 becomes char 3, bit 3.
  // The mask lookups below need the remainder under 8.
  range.start_char += range.start_bit / 8;
  range.start_bit %= 8;
  range.end_char += range.end_bit / 8;
  range.end_bit %= 8;
  if (formatted && (range.type == kChar || range.type == kBin)) {
    // Measured against the whole run: with "char 10 char 5" a start at char 12 of the first field
    // is valid, since the run has 15 bytes.
    if (range.start_char >= runLength(spec, range.start_field))
      return -1;
    if (range.end_field < count) {
      int run = runLength(spec, range.end_field);
      if (range.end_char > run || (range.end_char == run && range.end_bit > 0))
        return -1;
    }
  }
  range.start_mask = kStartMasks[range.start_bit];
  range.end_mask = kEndMasks[range.end_bit];
  range.barrier = formatted ? spec.format[static_cast<size_t>(range.start_field)].barrier
                            : spec.max_record_length;
  // Done last because the joining and run length tests above compare with kChar. The n modifier is
  // tested first, so it wins over q.
  if (range.type == kChar && range.n) {
    range.type = kNumericChar;
  } else if (formatted && range.type == kChar && range.q) {
    range.type = kDateChar;
    range.n = range.f = range.d = false;
  }
  if (formatted && range.type != kDateChar)
    range.q = range.w = false;
  return 0;
}

// Unformatted ranges pass when field plus char offset stays below the maximum record length at
// both ends. Call it after checkRange, which replaces the negative markers that would distort the
// sums.
bool boundTest(const FieldRange &range, const SortSpecification &spec) {
  if (!spec.format.empty())
    return true;
  return range.start_field + range.start_char < spec.max_record_length &&
         range.end_field + range.end_char < spec.max_record_length;
}

} // namespace vlqn
