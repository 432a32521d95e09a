/*
 * Decides whether a record is left out by walking a table of conditions, where the outcome of one
 * condition names the next to try or ends the walk. Each condition compares a field range with a
 * second range or a constant and yields below, equal or above, which its relation turns into
 * success or failure. The operand types choose the method: numbers are read and compared by value,
 * while text, decimal and bit operands become byte strings for one bytewise comparison. Constants
 * must therefore already be stored in the form that the field side is turned into.
 */
#include "decimal_forms.h"
#include "engine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace vlqn {
namespace {

// Orders by unsigned bytes, then by length, so a string sorts after its own prefix: "ab" is below
// "abc".
int bytewise(const std::string &a, const std::string &b) {
  size_t n = std::min(a.size(), b.size());
  int c = std::memcmp(a.data(), b.data(), n);
  if (c != 0)
    return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Maps length types to the unsigned integers they are compared as, and kNull to kBin, so that the
// later tests need fewer cases.
int comparedType(int type) {
  switch (type) {
  case kRlength2:
  case kRlength2x:
  case kFlength:
    return kUshort;
  case kRlength4:
  case kRlength4x:
    return kUlong;
  case kNull:
    return kBin;
  default:
    return type;
  }
}

// These range tests depend on the order of the type enumerators; a type inserted between the
// bounds changes which comparison is used.
bool binaryNumber(int t) { return t >= kInt && t <= kExtended; }
bool binaryInteger(int t) { return t >= kInt && t <= kUlong; }
bool decimalType(int t) { return t >= kPacked && t <= kExttns; }

struct Number {
  bool is_signed;
  bool floating;
  long long i;
  unsigned long long u;
  long double f;
};

// Copies the bytes out with memcpy, as a field in a record need not be aligned. A type without a
// case of its own is read as an 8-byte double.
Number readNumber(int type, const uint8_t *p) {
  Number n{};
  switch (type) {
  case kInt:
  case kLong: {
    int32_t v;
    std::memcpy(&v, p, 4);
    n.is_signed = true;
    n.i = v;
    break;
  }
  case kUint:
  case kUlong: {
    uint32_t v;
    std::memcpy(&v, p, 4);
    n.u = v;
    break;
  }
  case kShort: {
    int16_t v;
    std::memcpy(&v, p, 2);
    n.is_signed = true;
    n.i = v;
    break;
  }
  case kUshort: {
    uint16_t v;
    std::memcpy(&v, p, 2);
    n.u = v;
    break;
  }
  case kFloat: {
    float v;
    std::memcpy(&v, p, 4);
    n.floating = true;
    n.f = v;
    break;
  }
  default: {
    double v;
    std::memcpy(&v, p, 8);
    n.floating = true;
    n.f = v;
    break;
  }
  }
  // Integers fill F as well, so that compareNumbers can set them against a floating operand.
  if (!n.floating) {
    if (n.is_signed)
      n.f = static_cast<long double>(n.i);
    else
      n.f = static_cast<long double>(n.u);
  }
  return n;
}

int compareNumbers(const Number &a, const Number &b, int ta, int tb) {
  if (a.floating || b.floating) {
    long double x = a.f, y = b.f;
    // With a kFloat on either side both values are narrowed to float. Otherwise a stored float
    // 0.1, which widens to about 0.1000000015, would never equal a double 0.1.
    if (ta == kFloat || tb == kFloat) {
      x = static_cast<float>(x);
      y = static_cast<float>(y);
    }
    // A NaN on either side fails both tests and so compares as equal.
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.is_signed && b.is_signed)
    return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
  // Negative values are settled before the casts below: -1 against an unsigned 5 would otherwise
  // become the largest unsigned value and compare above it.
  if (a.is_signed && a.i < 0)
    return -1;
  if (b.is_signed && b.i < 0)
    return 1;
  unsigned long long x = a.is_signed ? static_cast<unsigned long long>(a.i) : a.u;
  unsigned long long y = b.is_signed ? static_cast<unsigned long long>(b.i) : b.u;
  return x < y ? -1 : x > y ? 1 : 0;
}

std::string numericKey(const char *start, const char *end) { return numericTextKey(start, end); }

std::string printInteger(const Number &n) {
  char buffer[32];
  if (n.is_signed)
    std::snprintf(buffer, sizeof buffer, "%lld", n.i);
  else
    std::snprintf(buffer, sizeof buffer, "%llu", n.u);
  return buffer;
}

// A text operand with its d, f and i modifiers applied.
std::string textOperand(const RecordView &record, const FieldRange &range,
                        const SortSpecification &spec) {
  const char *start = nullptr, *end = nullptr;
  rangeExtent(record, range, spec, &start, &end);
  std::string text(start, end);
  if (range.type == kChar && (range.d || range.f || range.i)) {
    std::string kept;
    for (char ch : text) {
      unsigned char c = static_cast<unsigned char>(ch);
      // The d modifier takes precedence over i, and f folds only what is kept: "a-B 1" with d and
      // f gives "AB 1". The unsigned character matters, because isalnum and toupper are undefined
      // for negative values.
      if (range.d && !(c == '\t' || c == '\n' || c == ' ' || std::isalnum(c)))
        continue;
      if (!range.d && range.i && !(c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E)))
        continue;
      kept += range.f ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    }
    text = kept;
  }
  return text;
}

const uint8_t *fieldBytes(const RecordView &record, int field) {
  // The last entry of FIELDS marks the record's end, so a field number past it is clamped to an
  // empty position there. FIELDS must hold at least one entry, or the subtraction wraps.
  size_t last = record.fields.size() - 1;
  return reinterpret_cast<const uint8_t *>(
      record.fields[std::min(static_cast<size_t>(field), last)]);
}

std::string decimalForm(const RecordView &record, const FieldRange &range,
                        const SortSpecification &spec) {
  const uint8_t *p = fieldBytes(record, range.start_field);
  const uint8_t *e = fieldBytes(record, range.end_field);
  size_t length = static_cast<size_t>(e - p);
  if (range.type == kFixed)
    return EncodeFixed(p, length);
  bool negative = false;
  std::string digits;
  decimalDigits(range.type, p, length, &negative, &digits);
  (void)spec;
  return ComparableDecimal(negative, digits);
}

// Bytes of a bit range, masked; CUT when the record ended inside it.
std::string bitOperand(const RecordView &record, const FieldRange &range, bool *cut) {
  const uint8_t *start = fieldBytes(record, range.start_field) + range.start_char;
  // A nonzero end mask means that the range ends inside a byte, so that byte is included: end_char
  // 3 with a mask takes bytes up to and including 3.
  const uint8_t *end =
      fieldBytes(record, range.end_field) + range.end_char + (range.end_mask != 0 ? 1 : 0);
  const uint8_t *record_end = reinterpret_cast<const uint8_t *>(record.fields.back());
  *cut = end > record_end;
  if (*cut)
    end = record_end;
  std::string out;
  for (const uint8_t *p = start; p < end; ++p)
    out += static_cast<char>(*p);
  if (!out.empty()) {
    out[0] = static_cast<char>(static_cast<uint8_t>(out[0]) & range.start_mask);
    // In a cut range the last byte is not the one the end mask was made for, so it stays whole. A
    // range of a single byte gets both masks.
    if (range.end_mask != 0 && !*cut)
      out.back() = static_cast<char>(static_cast<uint8_t>(out.back()) & range.end_mask);
  }
  return out;
}

// A field counts as absent when it is flagged missing or when its start lies at or past the
// record's end. An empty MISSING leaves the decision to the position alone.
bool absent(const RecordView &record, const FieldRange &range) {
  if (!record.missing.empty() && record.missing[static_cast<size_t>(range.start_field)])
    return true;
  return record.fields[static_cast<size_t>(range.start_field)] + range.start_char >=
         record.fields.back();
}

int compareCondition(const SelectCondition &c, const RecordView &record, SortContext &context) {
  const SortSpecification &spec = context.spec;
  bool binary = spec.file_format == 1;
  int t1 = comparedType(c.first.type);
  int t2 = c.second_kind == 1 ? t1 : comparedType(c.second.type);
  if (binary) {
    bool null1 = record.null_flags[static_cast<size_t>(c.first.start_field)] != 0;
    bool null2 =
        c.second_kind == 0 && record.null_flags[static_cast<size_t>(c.second.start_field)] != 0;
    // Null ranks 0 and a value 1, so a null field is below any value and equal to another null or
    // a null constant. This must come before the field's bytes are interpreted.
    if (null1 || null2) {
      int a = null1 ? 0 : 1;
      int b = null2 || (c.second_kind == 1 && c.constant.type == kConstNull) ? 0 : 1;
      return a < b ? -1 : a > b ? 1 : 0;
    }
    if (spec.record_format == 1) {
      bool gone1 = absent(record, c.first);
      bool gone2 = c.second_kind == 0 && absent(record, c.second);
      // Absent fields rank the same way: below present ones and equal to each other. A constant is
      // never absent.
      if (gone1 || gone2) {
        int a = gone1 ? 0 : 1, b = gone2 ? 0 : 1;
        return a < b ? -1 : a > b ? 1 : 0;
      }
    }
  }
  const std::string &constant = c.constant.bytes;
  // A constant is read with the first operand's type, so its bytes must hold a value of that type.
  if (binaryNumber(t1) && (c.second_kind == 1 || binaryNumber(t2))) {
    Number a = readNumber(t1, fieldBytes(record, c.first.start_field));
    Number b = c.second_kind == 1
                   ? readNumber(t1, reinterpret_cast<const uint8_t *>(constant.data()))
                   : readNumber(t2, fieldBytes(record, c.second.start_field));
    return compareNumbers(a, b, t1, t2);
  }
  if (t1 == kNumericChar || t2 == kNumericChar) {
    auto text = [&](const FieldRange &range) { return textOperand(record, range, spec); };
    // The integer is printed and both sides become numeric text keys, which avoids rounding
    // through floating point. The final choice restores the operand order, since the integer may
    // be either one.
    if (binaryInteger(t1) || binaryInteger(t2)) {
      bool first_int = binaryInteger(t1);
      std::string printed = printInteger(
          readNumber(first_int ? t1 : t2,
                     fieldBytes(record, first_int ? c.first.start_field : c.second.start_field)));
      std::string other = text(first_int ? c.second : c.first);
      std::string pk = numericKey(printed.data(), printed.data() + printed.size());
      std::string ok = numericKey(other.data(), other.data() + other.size());
      return first_int ? bytewise(pk, ok) : bytewise(ok, pk);
    }
    if (t1 >= kFloat && t1 <= kExtended) {
      std::string other = text(c.second);
      Number a = readNumber(t1, fieldBytes(record, c.first.start_field));
      Number b{};
      b.floating = true;
      b.f = other.empty() ? 0 : std::strtod(other.c_str(), nullptr);
      // Empty text is below every number, even a negative one, rather than equal to zero. The
      // mirrored case below returns -1 for the same reason.
      if (other.empty())
        return 1;
      return compareNumbers(a, b, t1, kDouble);
    }
    if (t2 >= kFloat && t2 <= kExtended) {
      std::string first = text(c.first);
      if (first.empty())
        return -1;
      Number a{};
      a.floating = true;
      a.f = std::strtod(first.c_str(), nullptr);
      Number b = readNumber(t2, fieldBytes(record, c.second.start_field));
      return compareNumbers(a, b, kDouble, t2);
    }
    std::string first = text(c.first);
    std::string a = numericKey(first.data(), first.data() + first.size());
    if (c.second_kind == 1)
      return bytewise(a, constant);
    std::string second = text(c.second);
    return bytewise(a, numericKey(second.data(), second.data() + second.size()));
  }
  if (t1 == kFixed || decimalType(t1)) {
    std::string a = decimalForm(record, c.first, spec);
    std::string b = c.second_kind == 1 ? constant : decimalForm(record, c.second, spec);
    return bytewise(a, b);
  }
  if (t1 == kBin) {
    bool cut1 = false, cut2 = false;
    std::string a = bitOperand(record, c.first, &cut1);
    std::string b = c.second_kind == 1 ? constant : bitOperand(record, c.second, &cut2);
    int r = bytewise(a, b);
    if (r != 0)
      return r;
    // Counts the bits used in the last byte, 1 to 8: start 2 and end 5 give 11, so 3; start 5 and
    // end 2 give 5; equal bits give 8, a whole byte. It only breaks ties between equal bytes, the
    // shorter range being below.
    auto bits = [](const FieldRange &range, bool cut) {
      if (cut)
        return 8;
      int n = range.end_bit - range.start_bit + 8;
      return n > 8 ? n - 8 : n;
    };
    int bits1 = bits(c.first, cut1);
    // For a constant, end_bit of the second range holds the bit count itself, with 0 standing for
    // a full byte.
    int bits2 =
        c.second_kind == 1 ? (c.second.end_bit > 0 ? c.second.end_bit : 8) : bits(c.second, cut2);
    return bits1 < bits2 ? -1 : bits1 > bits2 ? 1 : 0;
  }
  if (t1 == kChar) {
    std::string a = textOperand(record, c.first, spec);
    std::string b = c.second_kind == 1 ? constant : textOperand(record, c.second, spec);
    return bytewise(a, b);
  }
  // Raw bytes of the ranges.
  auto raw = [&](const FieldRange &range) {
    const char *s = reinterpret_cast<const char *>(fieldBytes(record, range.start_field));
    const char *e = reinterpret_cast<const char *>(fieldBytes(record, range.end_field));
    // An end before the start gives an empty string instead of a negative length.
    return std::string(s, e > s ? e : s);
  };
  return bytewise(raw(c.first), c.second_kind == 1 ? constant : raw(c.second));
}

} // namespace

// Starts at condition 0, so the list must not be empty. OMIT is set on every call, and is true
// only when the walk stops at kOmit.
int tqzFilterOut(const RecordView &record, SortContext &context, bool *omit) {
  const auto &conditions = context.spec.conditions;
  int at = 0;
  size_t count = 0;
  // A negative index ends the walk. COUNT bounds it too, so conditions that lead back to each
  // other cannot loop forever.
  while (at >= 0 && count <= conditions.size()) {
    const SelectCondition &c = conditions[static_cast<size_t>(at)];
    int result = compareCondition(c, record, context);
    bool success = false;
    switch (c.relation) {
    case -3:
      success = result < 0;
      break;
    case -2:
      success = result <= 0;
      break;
    case -1:
      success = result != 0;
      break;
    case 1:
      success = result == 0;
      break;
    case 2:
      success = result > 0;
      break;
    default:
      success = result >= 0;
      break;
    }
    at = success ? c.success : c.failure;
    ++count;
  }
  *omit = at == kOmit;
  return 0;
}

} // namespace vlqn
