/*
 * Builds sort keys: bytes that, compared in key order, put their records in the wanted order.
 * prepareKeyTables must first set up the tables of the keys. CreateKey then calls the encoder of
 * each key in turn; these append to one KeyWriter, and the input and sequence numbers follow.
 * Descending keys have their bytes inverted instead of being compared the other way. When a key
 * does not fit, the size needed is passed back through CreateKey to buildRecordKey, which enlarges
 * its buffer and starts again.
 */
#include "blank_scan.h"
#include "decimal_forms.h"
#include "engine.h"
#include "locale_keys.h"

#include <algorithm>
#include <cctype>

namespace vlqn {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A half-open range of bytes; fieldExtent makes sure that the end does not lie before the start.
struct Extent {
  const char *start;
  const char *end;
};

// A negative number gives the first field, one that is too high gives the last entry, the end of
// the data. A field the record lacks is therefore empty.
const char *fieldAt(const RecordView &record, int field) {
  size_t last = record.fields.size() - 1;
  return record.fields[std::min(static_cast<size_t>(std::max(field, 0)), last)];
}

// The bytes of a key field in a record (blank, separator and offset rules).
Extent fieldExtent(const RecordView &record, const FieldRange &key, const SortSpecification &spec) {
  // With a comma and the fields of "a,bc,d" at 0, 1, 4 and 6, a key from field 1 to field 2 with
  // end offset 0 starts behind the comma at 2 and ends at 4: "bc".
  const char *record_end = record.fields.back();
  const char *limit = record_end;
  bool text = spec.file_format == 0;
  const char *start = fieldAt(record, key.start_field);
  if (!spec.blank_separated && text && key.start_field > 0 && start < record_end)
    ++start;
  // Blanks are passed before the offset is added, so the offset counts from the first other
  // character.
  if (key.b_s)
    while (start < limit && isBlank(*start))
      ++start;
  start = std::min(start + key.start_char, record_end);
  const char *end = fieldAt(record, key.end_field);
  // An end offset counts inside the end field: past its separator, and past its blanks
  // with b; an end offset of 0 is the end of the field before.
  if (key.end_char > 0 || !text) {
    if (!spec.blank_separated && text && key.end_field > 0 && end < record_end)
      ++end;
    if (key.b_e && text)
      while (end < limit && isBlank(*end))
        ++end;
    end = std::min(end + key.end_char, record_end);
  }
  if (key.e)
    while (end > start && isBlank(end[-1]))
      --end;
  // A key whose end lies before its start is empty.
  if (end < start)
    end = start;
  return {start, end};
}

// Puts each byte through the key's table and ends with the fill byte. No data byte that is put
// equals the fill, so a text sorts before its own continuations: "ab" becomes 61 62 00, or 9E 9D
// FF when descending.
void KeyTextChar(const RecordView &record, const FieldRange &key, KeyWriter &out,
                 SortContext &context) {
  Extent x = fieldExtent(record, key, context.spec);
  const uint8_t *table = key.translate_table;
  uint8_t fill = key.r ? 0xFF : 0x00;
  const char *p = x.start;
  if (!key.f && !key.d && !key.i && !key.r) {
    // The table moves only the bytes below 10, and drops none: four bytes at a time while
    // a word has none of those.
    for (; p < x.end && (out.pos & 3) != 0; ++p)
      out.put(table[static_cast<uint8_t>(*p)]);
    for (; x.end - p >= 4; p += 4) {
      uint32_t word;
      std::memcpy(&word, p, 4);
      // A byte below 10 sets its high bit in the difference. A borrow may also flag a byte of
      // exactly 10, which merely sends the word through the table.
      if (((word - 0x0A0A0A0Au) & ~word & 0x80808080u) != 0) {
        for (int k = 0; k < 4; ++k)
          out.put(table[static_cast<uint8_t>(p[k])]);
        continue;
      }
      // The first byte of the text must be the highest of its word, as put would store it: "abcd"
      // lies in memory as d, c, b, a.
      uint32_t mirrored = __builtin_bswap32(word);
      std::memcpy(out.base + out.pos, &mirrored, 4);
      out.pos += 4;
    }
  }
  for (; p < x.end; ++p) {
    uint8_t t = table[static_cast<uint8_t>(*p)];
    // Bytes that d or i leaves out translate to the fill and are dropped here.
    if (t != fill)
      out.put(t);
  }
  out.put(fill);
}

void KeyNumericText(const RecordView &record, const FieldRange &key, KeyWriter &out,
                    SortContext &context) {
  Extent x = fieldExtent(record, key, context.spec);
  EncodeNumericString(x.start, x.end, out, key.r, context.spec.number_chars);
}

// Binary char fields.
void KeyCharBinary(const RecordView &record, const FieldRange &key, KeyWriter &out,
                   SortContext &context) {
  Extent x = fieldExtent(record, key, context.spec);
  // The data may hold any byte here, the fill included, so a fill in the data is followed by 1 and
  // the end is two fills. Ascending, "a" gives 61 00 00 and "a" with a zero byte gives 61 00 01 00
  // 00, which is higher. Descending, the end FF FF lies above the data's FF 01.
  uint8_t fill = key.r ? 0xFF : 0x00;
  for (const char *p = x.start; p < x.end; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    // No keep table means that all bytes are kept.
    if (key.keep_table != nullptr && !key.keep_table[c])
      continue;
    uint8_t t = key.translate_table != nullptr ? key.translate_table[c] : c;
    out.put(t);
    if (t == fill)
      out.put(1);
  }
  out.put(fill);
  out.put(fill);
}

void KeyCharCollated(const RecordView &record, const FieldRange &key, KeyWriter &out,
                     SortContext &context) {
  Extent x = fieldExtent(record, key, context.spec);
  uint8_t fill = key.r ? 0xFF : 0x00;
  const unsigned char *table = context.spec.collating_table;
  for (const char *p = x.start; p < x.end; ++p) {
    uint8_t w = table[static_cast<uint8_t>(*p)];
    // The collating table is the same for all keys, so the inversion is done here and not in the
    // table. The fill is told apart as in KeyCharBinary.
    if (key.r)
      w = static_cast<uint8_t>(~w);
    out.put(w);
    if (w == fill)
      out.put(1);
  }
  out.put(fill);
  out.put(fill);
}

// Leaves out start_char: the numeric encoders read from the start of their format entry, and
// KeyBits adds the offset itself.
const uint8_t *fieldStart(const RecordView &record, const FieldRange &key) {
  return reinterpret_cast<const uint8_t *>(fieldAt(record, key.start_field));
}

uint64_t readLittle(const uint8_t *p, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k)
    v = (v << 8) | p[k];
  return v;
}

// The highest byte goes first, so that comparing bytes compares values: 0x0102 is put as 01 02,
// inverted as FE FD.
void putBig(KeyWriter &out, uint64_t v, int bytes, bool invert) {
  for (int k = bytes - 1; k >= 0; --k) {
    uint8_t b = static_cast<uint8_t>(v >> (8 * k));
    out.put(invert ? static_cast<uint8_t>(~b) : b);
  }
}

// In variable records CreateKey deals with a missing field by a marker and does not call the
// encoder.
void KeyUInt16(const RecordView &record, const FieldRange &key, KeyWriter &out, SortContext &) {
  out.align(2);
  putBig(out, readLittle(fieldStart(record, key), 2), 2, key.r);
}

void KeyInt16(const RecordView &record, const FieldRange &key, KeyWriter &out, SortContext &) {
  out.align(2);
  // Flipping the sign bit puts the negative numbers below the others: -1 goes from FFFF to 7FFF, 0
  // to 8000 and 1 to 8001.
  uint64_t v = readLittle(fieldStart(record, key), 2) ^ 0x8000u;
  putBig(out, v, 2, key.r);
}

void KeyUInt32(const RecordView &record, const FieldRange &key, KeyWriter &out, SortContext &) {
  out.align(4);
  putBig(out, readLittle(fieldStart(record, key), 4), 4, key.r);
}

void KeyInt32(const RecordView &record, const FieldRange &key, KeyWriter &out, SortContext &) {
  out.align(4);
  uint64_t v = readLittle(fieldStart(record, key), 4) ^ 0x80000000u;
  putBig(out, v, 4, key.r);
}

void putFloatBits(KeyWriter &out, uint64_t bits, int bytes, bool reverse) {
  uint64_t sign = uint64_t{1} << (8 * bytes - 1);
  // Shifting a 64-bit value by 64 is undefined, so eight bytes have their own case.
  uint64_t mask = bytes == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
  if ((bits & mask) == sign)
    bits = 0; // negative zero sorts as zero
  // A positive number gets its top bit set, a negative one has all bits inverted, as a larger
  // magnitude must sort lower. As floats, 1.0 (3F800000) becomes BF800000, -1.0 becomes 407FFFFF
  // and -2.0 becomes 3FFFFFFF.
  uint64_t key = (bits & sign) ? (~bits & mask) : (bits | sign);
  putBig(out, key, bytes, reverse);
}

void KeyFloat(const RecordView &record, const FieldRange &key, KeyWriter &out, SortContext &) {
  out.align(4);
  putFloatBits(out, readLittle(fieldStart(record, key), 4), 4, key.r);
}

void KeyDouble(const RecordView &record, const FieldRange &key, KeyWriter &out, SortContext &) {
  out.align(4);
  putFloatBits(out, readLittle(fieldStart(record, key), 8), 8, key.r);
}

// bin and null fields: the bytes under the masks.
void KeyBits(const RecordView &record, const FieldRange &key, KeyWriter &out,
             SortContext &context) {
  const SortSpecification &spec = context.spec;
  // The end is exclusive; an end mask means that part of one more byte belongs to the key.
  const uint8_t *start = fieldStart(record, key) + key.start_char;
  const uint8_t *end = reinterpret_cast<const uint8_t *>(fieldAt(record, key.end_field)) +
                       key.end_char + (key.end_mask != 0 ? 1 : 0);
  const uint8_t *record_end = reinterpret_cast<const uint8_t *>(record.fields.back());
  bool variable = spec.file_format == 1 && spec.record_format == 1;
  bool cut = false;
  // The end mask belongs to a byte the record no longer has, so it must not be applied to the last
  // byte that is there.
  if (variable && end > record_end) {
    end = record_end;
    cut = true;
  }
  uint8_t fill = key.r ? 0xFF : 0x00;
  for (const uint8_t *p = start; p < end; ++p) {
    uint8_t b = *p;
    // When the key lies within one byte, both masks apply to it.
    if (p == start)
      b &= key.start_mask;
    if (p == end - 1 && key.end_mask != 0 && !cut)
      b &= key.end_mask;
    if (key.r)
      b = static_cast<uint8_t>(~b);
    out.put(b);
    // Only variable records can give keys of different lengths, so only they need the marked fills
    // and the two at the end, as in KeyCharBinary.
    if (variable && b == fill)
      out.put(1);
  }
  if (variable) {
    out.put(fill);
    out.put(fill);
  }
}

// Decimal and fixed fields: the order-preserving forms the filter also uses.
void KeyDecimal(const RecordView &record, const FieldRange &key, KeyWriter &out,
                SortContext &context) {
  const uint8_t *p = fieldStart(record, key);
  size_t length =
      static_cast<size_t>(context.spec.format[static_cast<size_t>(key.start_field)].length);
  std::string form;
  if (key.type == kFixed) {
    form = EncodeFixed(p, length);
  } else if (key.type == kScint || key.type == kScuint) {
    // The eight bytes are turned round before they are encoded, and the last argument tells the
    // signed type from the unsigned one.
    uint8_t big[8];
    for (int k = 0; k < 8; ++k)
      big[k] = p[7 - k];
    form = EncodeFixed(big, 8, key.type == kScint);
  } else {
    bool negative = false;
    std::string digits;
    decimalDigits(key.type, p, length, &negative, &digits);
    form = ComparableDecimal(negative, digits);
  }
  // The encoded forms ascend, so a descending key inverts all of their bytes.
  for (char c : form) {
    uint8_t b = static_cast<uint8_t>(c);
    out.put(key.r ? static_cast<uint8_t>(~b) : b);
  }
}

} // namespace

// Text under a locale's collation: the field's bytes, after d, i and f as in the C locale,
// keyed by the locale (see locale_keys.h).
void KeyLocaleText(const RecordView &record, const FieldRange &key, KeyWriter &out,
                   SortContext &context) {
  Extent x = fieldExtent(record, key, context.spec);
  const char *start = x.start, *end = x.end;
  // Keeps its storage from call to call, one for each thread, so that filtering does not allocate
  // for every record.
  thread_local std::string kept;
  if (key.d || key.i || key.f) {
    // The key's number is worked out from its address, so KEY must be an element of spec.keys and
    // not a copy.
    const auto &keep = context.work.keep_tables[static_cast<size_t>(&key - &context.spec.keys[0])];
    kept.clear();
    for (const char *p = start; p < end; ++p) {
      auto c = static_cast<unsigned char>(*p);
      if (!keep[c])
        continue;
      kept += key.f && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : *p;
    }
    start = kept.data();
    end = kept.data() + kept.size();
  }
  size_t needed = 0;
  // For the tie key the first level is enough, because CreateKey stops after it and records with
  // equal keys are compared from their data.
  bool tie_key = &key - &context.spec.keys[0] == context.tie_key;
  bool done = tie_key ? context.collation->encodeFirstLevel(start, end, key.r, out, &needed)
                      : context.collation->encode(start, end, key.r, out, &needed);
  // A nonzero value here makes CreateKey give up, so that the key can be made again with more
  // room.
  if (!done)
    out.needed = needed;
}

void rangeExtent(const RecordView &record, const FieldRange &range, const SortSpecification &spec,
                 const char **start, const char **end) {
  Extent x = fieldExtent(record, range, spec);
  *start = x.start;
  *end = x.end;
}

namespace {

// A character below '0' wraps round to a large value, so one comparison checks both ends.
bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The first byte from P on that is not a digit, or END; eight at a time.
const char *skipDigits(const char *p, const char *end) {
  constexpr uint64_t ones = 0x0101010101010101ull, low7 = 0x7F7F7F7F7F7F7F7Full;
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    // A byte is a digit when it differs from '0' by less than 10 in its low bits and not at all
    // above them: x + 118 reaches the high bit exactly for x of 10 and more.
    const uint64_t x = word ^ (ones * '0');
    // '5' gives x = 5 and a sum of 123, which leaves the high bit clear; ':' gives 10 and 128,
    // which sets it. A sum is at most 245, so nothing carries into the next byte.
    const uint64_t other = (((x & low7) + ones * 118) | x) & ~low7;
    if (other != 0)
      return p + (__builtin_ctzll(other) >> 3);
  }
  while (p < end && isDigit(*p))
    ++p;
  return p;
}

// A key writer's bytes with its place held apart, put without the writer's round trips.
struct KeyBytes {
  uint8_t *base;
  size_t pos;
  void put(uint8_t b) {
    // Within four bytes the places 0, 1, 2, 3 become 3, 2, 1, 0, so the group read as a
    // little-endian number has the first byte at the top. Whoever uses this must give pos back to
    // the writer at the end.
    base[pos ^ 3] = b;
    ++pos;
  } // as KeyWriter::put
};

// Digits packed two to a byte, each as its value + 1 (a lone last one beside a 1), each byte
// xored with G: the digits of P to E, where thousands separators may stand between them.
void packDigits(const char *p, const char *e, uint8_t g, KeyBytes &out) {
  int high = -1;
  for (; p < e; ++p) {
    if (!isDigit(*p))
      continue; // a separator
    // With 1 added no packed byte is 0, which leaves 0 free to end the number. "123" packs to 23
    // 41; the 1 beside a lone digit is what a '0' would give, so .5 and .50 would pack alike.
    int digit = *p - '0' + 1;
    if (high < 0) {
      high = digit;
      continue;
    }
    out.put(static_cast<uint8_t>(((high << 4) | digit) ^ g));
    high = -1;
  }
  if (high >= 0)
    out.put(static_cast<uint8_t>(((high << 4) | 1) ^ g));
}

// The same for digits alone: eight at a time, each pair's values + 1 made nibbles of a byte
// in one word, then two at a time.
inline void packPlainDigits(const char *p, const char *e, uint8_t g, KeyBytes &out) {
  constexpr uint64_t ones = 0x0101010101010101ull, evens = 0x00FF00FF00FF00FFull;
  for (; e - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    const uint64_t values = word - ones * ('0' - 1); // each digit's value + 1
    // Each 16-bit lane's low byte: its first digit in the high nibble, its second in the low.
    uint64_t pairs = ((values & evens) << 4) | ((values >> 8) & evens);
    // The two folds close the gaps between the pairs and leave them in the low four bytes in the
    // order of the text: "12345678" gives 23 45 67 89.
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFull;
    pairs = (pairs | (pairs >> 16)) & 0xFFFFFFFFull;
    for (int k = 0; k < 4; ++k)
      out.put(static_cast<uint8_t>((pairs >> (8 * k)) ^ g));
  }
  // At most seven digits remain: pairs first, then a lone one packed as in packDigits.
  for (; e - p >= 2; p += 2)
    out.put(static_cast<uint8_t>((((p[0] - '0' + 1) << 4) | (p[1] - '0' + 1)) ^ g));
  if (p < e)
    out.put(static_cast<uint8_t>((((p[0] - '0' + 1) << 4) | 1) ^ g));
}

} // namespace

// The form of a number: its sign's byte (1 negative, 2 not), its count of integer digits + 1
// in two bytes, its integer digits without leading zeros and its fraction's without trailing
// ones, packed; each byte after the sign's inverted for a negative number. No digits at all
// (zero, "-", "") is the form of zero. Made once, when the key is: the comparisons compare
// its bytes.
void EncodeNumericString(const char *start, const char *end, KeyWriter &writer, bool reverse,
                         const NumberChars &chars) {
  const uint8_t f = reverse ? 0xFF : 0x00;
  // There is no check for room on this path, so the writer must have space for the sign, the
  // count, the packed digits and the end byte before the call.
  KeyBytes out{writer.base, writer.pos};
  const char *p = start < end && isBlank(*start) ? skipBlanks(start, end) : start;
  bool negative = false;
  if (p < end && *p == chars.minus_sign) {
    negative = true;
    ++p;
  } else if (p < end && *p == chars.plus_sign) {
    ++p;
  }
  const int separator = chars.thousands;
  // The comparison is between ints, so a thousands value outside 0 to 255 matches no character.
  auto isSeparator = [separator](char c) { return static_cast<unsigned char>(c) == separator; };
  // Leading zeros must not count as digits, or 007 would sort above 12.
  while (p < end && (*p == '0' || isSeparator(*p)))
    ++p;
  const char *integer = p;
  size_t separators = 0;
  for (;;) {
    p = skipDigits(p, end);
    if (p == end || !isSeparator(*p))
      break;
    ++separators;
    ++p;
  }
  const char *integer_end = p;
  // "1,234" spans five characters with one separator, which makes four digits.
  const size_t digits = static_cast<size_t>(integer_end - integer) - separators;
  const bool grouped = separators != 0;
  const char *fraction = p, *fraction_end = p;
  if (p < end && *p == chars.decimal_point) {
    fraction = ++p;
    p = skipDigits(p, end);
    fraction_end = p;
    // Makes 1.50 and 1.5 the same key.
    while (fraction_end > fraction && fraction_end[-1] == '0')
      --fraction_end;
  }
  // Zero is 02 00 01 01 00 ascending, whatever its sign. The fourth byte, 01, lies below any
  // packed digits, so zero comes before 0.5, which is 02 00 01 61 00.
  if (digits == 0 && fraction_end == fraction) {
    out.put(f ^ 2);
    out.put(f);
    out.put(f ^ 1);
    out.put(f ^ 1);
    out.put(f);
    writer.pos = out.pos;
    return;
  }
  // A larger magnitude must sort lower for a negative number, so everything behind the sign is
  // inverted: 12 is 02 00 03 23 00 and -12 is 01 FF FC DC FF. With reverse the two inversions
  // cancel out.
  const uint8_t g = negative ? static_cast<uint8_t>(~f) : f;
  out.put(static_cast<uint8_t>(f ^ (negative ? 1 : 2)));
  // More integer digits mean a larger number, so the count is compared before any digit.
  const size_t count = digits + 1;
  out.put(static_cast<uint8_t>((count >> 8) ^ g));
  out.put(static_cast<uint8_t>((count & 0xFF) ^ g));
  if (grouped)
    packDigits(integer, integer_end, g, out);
  else
    packPlainDigits(integer, integer_end, g, out);
  // The fraction starts on a byte of its own: 123.4 is 02 00 04 23 41 51 00. The count in front
  // shows where the integer part ends.
  packPlainDigits(fraction, fraction_end, g, out);
  // Lies below any packed byte of a positive number and above any of a negative one, so 1.5 comes
  // before 1.55 and -1.55 before -1.5.
  out.put(g);
  writer.pos = out.pos;
}

std::string numericTextKey(const char *start, const char *end) {
  // The form packs two digits into a byte, so the length of the text is more than enough; the 64
  // covers the fixed bytes and the last group of four.
  std::vector<uint8_t> words(static_cast<size_t>(end - start) + 64, 0);
  KeyWriter out{words.data(), 0};
  EncodeNumericString(start, end, out, false);
  std::string bytes;
  // Undoes the turning within groups of four, so that the string can be compared from its first
  // byte on.
  for (size_t i = 0; i < out.pos; ++i)
    bytes += static_cast<char>(words[(i & ~size_t{3}) | (3 - (i & 3))]);
  return bytes;
}

void prepareKeyTables(SortContext &context) {
  SortSpecification &spec = context.spec;
  SortWorkArea &work = context.work;
  // The keys get pointers into these tables, so both are brought to their full size first and must
  // not be resized while the keys are in use.
  work.key_tables.assign(spec.keys.size(), {});
  work.keep_tables.assign(spec.keys.size(), {});
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    FieldRange &key = spec.keys[k];
    auto &table = work.key_tables[k];
    auto &keep = work.keep_tables[k];
    bool text = spec.file_format == 0;
    for (int c = 0; c < 256; ++c) {
      bool kept = true;
      // With both modifiers set, d decides.
      if (key.d)
        kept = c == '\t' || c == '\n' || c == ' ' || std::isalnum(c);
      else if (key.i)
        kept = c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E);
      keep[static_cast<size_t>(c)] = kept ? 1 : 0;
      int t = c;
      // Moves the bytes 0 to 9 up by one, which leaves 0 free as the end of an ascending text key.
      if (text && c <= 9)
        t = c + 1;
      if (key.f && c >= 'a' && c <= 'z')
        t = c - 'a' + 'A';
      // Must come after the other translations and before the inversion: a left-out byte becomes
      // 0, or 255 when descending, which is the fill KeyTextChar drops.
      if (text && !kept)
        t = 0;
      if (key.r)
        t = 255 - t;
      table[static_cast<size_t>(c)] = static_cast<uint8_t>(t);
    }
    if (text) {
      key.translate_table = table.data();
      // For text the translation already marks the bytes to drop. KeyLocaleText reads the keep
      // tables from the work area instead.
      key.keep_table = nullptr;
    } else {
      // A null pointer tells KeyCharBinary to keep or pass on every byte as it is.
      key.keep_table = (key.d || key.i) ? keep.data() : nullptr;
      key.translate_table = (key.f || key.r) ? table.data() : nullptr;
    }
  }
}

// Gives null for a type that has no encoder here, so the caller must expect that.
KeyEncoder chooseEncoder(const FieldRange &key, const SortSpecification &spec) {
  switch (key.type) {
  case kRlength2:
  case kRlength2x:
  case kUshort:
  case kFlength:
    return KeyUInt16;
  case kRlength4:
  case kRlength4x:
  case kUint:
  case kUlong:
    return KeyUInt32;
  case kInt:
  case kLong:
    return KeyInt32;
  case kShort:
    return KeyInt16;
  case kFloat:
    return KeyFloat;
  case kDouble:
  // These share the encoder that reads eight bytes.
  case kExtended:
    return KeyDouble;
  // A collating table comes before numeric order here, so such a field is then sorted by its
  // characters' weights.
  case kNumericChar:
    if (spec.collating_table != nullptr)
      return KeyCharCollated;
    return KeyNumericText;
  case kFixed:
  case kPacked:
  case kZoned:
  case kExtlss:
  case kExttss:
  case kExtlns:
  case kExttns:
  case kScint:
  case kScuint:
    return KeyDecimal;
  case kBin:
  case kNull:
    return KeyBits;
  // The order of the tests matters: a collating table goes before the locale, and the locale
  // before the choice between text and binary.
  case kChar:
    if (spec.collating_table != nullptr)
      return KeyCharCollated;
    if (spec.locale_keys)
      return KeyLocaleText;
    if (spec.file_format == 0)
      return KeyTextChar;
    return KeyCharBinary;
  default:
    return nullptr;
  }
}

// True when the one key is the entire line in plain byte order. With one field at most, field 1
// with end offset 0 is the end of the data.
bool wholeLineTextKey(const SortContext &context) {
  const SortSpecification &spec = context.spec;
  if (spec.keys.size() != 1 || spec.file_format != 0 || !spec.reformat.empty() ||
      spec.largest_field > 1)
    return false;
  const FieldRange &key = spec.keys[0];
  return chooseEncoder(key, spec) == KeyTextChar && !key.anyModifier() && key.start_field == 0 &&
         key.start_char == 0 && key.end_field == 1 && key.end_char == 0;
}

// Writes the length into the first four bytes of ENTRY and the key from byte 8 on; bytes 4 to 7
// are left alone. Returns the length with the trailing words, or 0 with the size wanted in *NEEDED
// when the room is too small.
size_t CreateKey(const RecordView &record, uint8_t *entry, size_t room, int input_number,
                 uint32_t sequence, SortContext &context, size_t *needed) {
  SortSpecification &spec = context.spec;
  // Room for the alignment and the two trailing words is kept back.
  KeyWriter out{entry + 8, 0, room > 12 ? room - 12 : 0};
  bool binary = spec.file_format == 1;
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    const FieldRange &key = spec.keys[k];
    bool descending = key.r;
    if (binary) {
      const FormatEntry &format = spec.format[static_cast<size_t>(key.start_field)];
      if (format.nullable) {
        if (record.null_flags[static_cast<size_t>(key.start_field)]) {
          // A value that is present starts with 44, so FF puts a null above it and 00 below. With
          // nullhighest and a descending key the marker is 00, which brings the nulls first, where
          // the highest values belong.
          bool high = spec.nullhighest != descending;
          out.put(high ? 0xFF : 0x00);
          if (spec.record_format == 1)
            out.put(descending ? 0xFE : 0x01);
          continue;
        }
        out.put(0x44);
      }
      if (spec.record_format == 1) {
        bool missing = record.missing[static_cast<size_t>(key.start_field)] != 0;
        // The field may be there while the key's offset in it lies behind the record's end; that
        // counts as missing too.
        if (!missing && key.start_char > 0) {
          const char *s = fieldAt(record, key.start_field) + key.start_char;
          if (s >= record.fields.back())
            missing = true;
        }
        if (missing) {
          // 01 sorts before the 44 of a value that is present, FE behind it, so missing fields
          // come first when ascending and last when descending.
          out.put(descending ? 0xFE : 0x01);
          continue;
        }
        out.put(0x44);
      }
    }
    context.work_encoders[k](record, key, out, context);
    if (out.needed != 0) {
      *needed = 8 + out.needed + 8 + 64;
      return 0;
    }
    // The keys after it are compared from the data, when these keys are equal.
    if (static_cast<int>(k) == context.tie_key)
      break;
  }
  // The trailing words are put in as whole native numbers and so must start on a multiple of 4.
  out.align(4);
  size_t length = out.pos;
  // A negative number means that there is no input number, and the key then has one trailing word
  // instead of two.
  if (input_number >= 0) {
    uint32_t n = static_cast<uint32_t>(input_number);
    std::memcpy(entry + 8 + length, &n, 4);
    length += 4;
  }
  // Placed behind all keys, so it can decide only between records whose keys are equal.
  std::memcpy(entry + 8 + length, &sequence, 4);
  length += 4;
  uint32_t key_length = static_cast<uint32_t>(length);
  std::memcpy(entry, &key_length, 4);
  return length;
}

void buildRecordKey(const RecordView &record, std::vector<uint8_t> &scratch, int input_number,
                    uint32_t sequence, SortContext &context) {
  // A generous first guess from the record's size: 100 bytes and two keys give 8 + 40 * 108 * 3 +
  // 64 = 13032. The buffer is not made smaller, so later records reuse it.
  size_t need = 8 + 40 * (record.total + 8) * (context.spec.keys.size() + 1) + 64;
  if (scratch.size() < need)
    scratch.resize(need);
  for (;;) {
    size_t needed = 0;
    if (CreateKey(record, scratch.data(), scratch.size() - 8, input_number, sequence, context,
                  &needed) != 0 ||
        needed == 0)
      return;
    // At least doubling keeps the number of attempts small even if the size asked for grows by
    // little.
    scratch.resize(std::max(needed, scratch.size() * 2));
  }
}

// TAIL_WORDS is the number of trailing words, 1 for the sequence alone and 2 with the input
// number. They differ between records with the same keys, so they are left out: of a length of 20
// with two words, 12 bytes are compared.
bool keysEqual(const uint8_t *a, const uint8_t *b, int tail_words) {
  uint32_t la = keyLength(a), lb = keyLength(b);
  if (la != lb)
    return false;
  uint32_t n = la - 4 * static_cast<uint32_t>(tail_words);
  return std::memcmp(a + 8, b + 8, n) == 0;
}

} // namespace vlqn
