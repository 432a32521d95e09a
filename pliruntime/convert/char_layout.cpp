// Fixed-point and floating-point character forms of a decimal digit record.
#include "char_side.h"

#include <cstring>

using namespace pli;

namespace {

// The record's digits in ASCII, its sign and whether it is zero.
struct Record {
  char d[34];
  bool negative;
  bool zero;
};

Record read_record(const char *record, const CharSide &side) {
  Record r{};
  r.negative = side.in(static_cast<uint8_t>(record[0])) == '-';
  r.zero = true;
  for (int i = 0; i < 34; ++i) {
    r.d[i] = static_cast<char>(side.in(static_cast<uint8_t>(record[1 + i])));
    if (r.d[i] != '0')
      r.zero = false;
  }
  if (r.zero)
    r.negative = false;
  return r;
}

// Text built from the right end of a buffer.
struct RightText {
  char buf[200];
  int pos = 200;
  void push(char c) {
    if (pos > 0)
      buf[--pos] = c;
  }
  void push(const char *s, int n) {
    for (int i = n - 1; i >= 0; --i)
      push(s[i]);
  }
  int length() const { return 200 - pos; }
  const char *data() const { return buf + pos; }
};

// Digits of the integer D x 10^shift (D the record's 34 digits), truncated or
// rounded half up; no leading zeros; n == 0 for the value zero.
struct Integer {
  char d[160];
  int n = 0;
};

Integer scaled_integer(const Record &r, int64_t shift, bool round) {
  Integer out;
  int first = 0;
  while (first < 34 && r.d[first] == '0')
    ++first;
  if (first == 34)
    return out;
  int keep = 34;
  bool up = false;
  if (shift < 0) {
    int64_t k = 34 + shift;
    if (k <= first) {
      up = round && k == first && r.d[first] >= '5';
      keep = first;
    } else {
      keep = static_cast<int>(k);
      up = round && keep < 34 && r.d[keep] >= '5';
    }
    shift = 0;
  }
  for (int i = first; i < keep; ++i)
    out.d[out.n++] = r.d[i];
  if (shift > 120)
    shift = 120;
  for (int64_t i = 0; i < shift; ++i)
    out.d[out.n++] = '0';
  if (up) {
    int i = out.n - 1;
    while (i >= 0 && out.d[i] == '9')
      out.d[i--] = '0';
    if (i >= 0) {
      ++out.d[i];
    } else {
      std::memmove(out.d + 1, out.d, out.n);
      out.d[0] = '1';
      ++out.n;
    }
  }
  return out;
}

int count_digits(int v) { return v <= 9 ? 1 : v <= 99 ? 2 : 3; }

void push_number(RightText &t, int v) {
  do {
    t.push(static_cast<char>('0' + v % 10));
    v /= 10;
  } while (v != 0);
}

// Writes count ASCII characters right-aligned in width side characters.
void place(uint8_t *field, int width, const char *text, int count, const CharSide &side) {
  int pad = width - count;
  std::memset(field, side.blank(), pad > 0 ? pad : 0);
  side.put(field + (pad > 0 ? pad : 0), text, count);
}

void fixed_for_assignment(const Record &r, int32_t e, int32_t P, int32_t Q, void *target,
                          const PLI_DESCRIPTOR *td, const CharSide &side) {
  Integer n = scaled_integer(r, static_cast<int64_t>(e) + Q, false);
  RightText t;
  int width;
  if (Q < 0 || Q > P) {
    int q = Q < 0 ? -Q : Q;
    push_number(t, q);
    t.push(Q < 0 ? '+' : '-');
    t.push('F');
    if (n.n == 0)
      t.push('0');
    t.push(n.d, n.n);
    width = P + count_digits(q) + 3;
  } else {
    int i = n.n;
    for (int k = 0; k < Q; ++k)
      t.push(i > 0 ? n.d[--i] : '0');
    if (Q > 0)
      t.push('.');
    if (i == 0)
      t.push('0');
    while (i > 0)
      t.push(n.d[--i]);
    width = P + 3;
  }
  if (r.negative && n.n != 0)
    t.push('-');
  if (t.length() > width)
    width = t.length();
  uint8_t field[200];
  place(field, width, t.data(), t.length(), side);
  assign_characters(field, width, target, td, side);
}

void f_item(const Record &r, int32_t e, uint8_t *field, const PLI_KIND_RECORD *item,
            const CharSide &side) {
  int w = static_cast<int16_t>(item->width);
  int d = item->fraction_digits;
  if (w <= 0)
    return;
  if (d >= w) {
    ORXPERRC(PLI_SIZE, 4, 32);
    return;
  }
  if (!r.zero)
    e += static_cast<int32_t>(item->scale_or_digits) - 128;
  Integer n = scaled_integer(r, static_cast<int64_t>(e) + d, true);
  RightText t;
  int i = n.n;
  for (int k = 0; k < d; ++k)
    t.push(i > 0 ? n.d[--i] : '0');
  if (d > 0)
    t.push('.');
  int integer_digits = i;
  int front = w - t.length();
  bool fits = integer_digits + (r.negative ? 1 : 0) <= front;
  if (!fits && !(item->flags & 0x02))
    ORXPERRC(PLI_SIZE, 4, 32);
  if (!fits) {
    for (int k = 0; k < front && i > 0; ++k)
      t.push(n.d[--i]);
    if (integer_digits == 0 && d == 0)
      t.push('0');
  } else {
    while (i > 0)
      t.push(n.d[--i]);
    if (integer_digits == 0 && (front >= 2 || d == 0))
      t.push('0');
    if (r.negative && t.length() < w)
      t.push('-');
  }
  place(field, w, t.data(), t.length() < w ? t.length() : w, side);
}

void exponent_field(uint8_t *field, int32_t exponent, int32_t w, const CharSide &side) {
  uint32_t m =
      exponent < 0 ? 0u - static_cast<uint32_t>(exponent) : static_cast<uint32_t>(exponent);
  char text[6] = {'E', exponent < 0 ? '-' : '+'};
  for (int k = 5; k >= 2; --k, m /= 10)
    text[k] = static_cast<char>('0' + m % 10);
  side.put(field + w - 6, text, 6);
}

void float_form(const char *record, const int32_t *scale, uint8_t *out, const PLI_KIND_RECORD *item,
                const CharSide &side) {
  int w = static_cast<int16_t>(item->width);
  int d = item->fraction_digits;
  int s = item->scale_or_digits;
  if (d > s || (w != 0 && s == 0))
    ORXPERRC(PLI_ERROR, 247, 0);
  Record r = read_record(record, side);
  int32_t e = -scale[1];
  char digits[256];
  for (int i = 0; i < s; ++i)
    digits[i] = i < 34 ? r.d[i] : '0';
  if (!r.zero && s < 34 && r.d[s] >= '5') {
    int i = s - 1;
    while (i >= 0 && digits[i] == '9')
      digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      if (s > 0)
        digits[0] = '1';
      ++e;
    }
  }
  RightText t;
  int32_t x = 0;
  int need;
  if (r.zero) {
    t.push("E+0000", 6);
    for (int k = 0; k < d; ++k)
      t.push('0');
    if (d > 0)
      t.push('.');
    t.push('0');
    need = s + 7;
  } else {
    if (d == 0) {
      x = e + 34 - s;
      need = s + 6;
    } else if (d < s) {
      x = e + 34 - s + d;
      need = s + 7;
    } else {
      x = e + 34;
      need = s + 8;
    }
    t.push("E+0000", 6);
    for (int k = s - 1; k >= s - d && k >= 0; --k)
      t.push(digits[k]);
    if (d > 0)
      t.push('.');
    for (int k = s - d - 1; k >= 0; --k)
      t.push(digits[k]);
    if (d >= s)
      t.push('0');
    if (r.negative) {
      t.push('-');
      ++need;
    }
  }
  if (need < t.length())
    need = t.length();
  if (w < need) {
    ORXPERRC(PLI_SIZE, 4, 32);
    return;
  }
  place(out, w, t.data(), t.length(), side);
  if (!r.zero)
    exponent_field(out, x, w, side);
  else
    exponent_field(out, 0, w, side);
}

void format_fixed(const char *record, int32_t e, const int32_t *pq, void *target,
                  const PLI_KIND_RECORD *kind, const PLI_DESCRIPTOR *td, const CharSide &side) {
  Record r = read_record(record, side);
  if (is_p_item(kind) && !(kind->flags & 0x08)) {
    f_item(r, e, static_cast<uint8_t *>(target), kind, side);
    return;
  }
  fixed_for_assignment(r, e, pq[0], pq[1], target, td, side);
}

} // namespace

extern "C" {

void pliFormatFixed(const char *record, int32_t e, const int32_t *pq, void *target,
                    const PLI_KIND_RECORD *kind, const PLI_DESCRIPTOR *td) {
  format_fixed(record, e, pq, target, kind, td, kAsciiSide);
}
void pliFormatFixedE(const char *record, int32_t e, const int32_t *pq, void *target,
                     const PLI_KIND_RECORD *kind, const PLI_DESCRIPTOR *td) {
  format_fixed(record, e, pq, target, kind, td, kEbcdicSide);
}
void pliFormatFloat(const char *record, const int32_t *scale, void *out,
                    const PLI_KIND_RECORD *item, const PLI_DESCRIPTOR *) {
  float_form(record, scale, static_cast<uint8_t *>(out), item, kAsciiSide);
}
void pliFormatFloatE(const char *record, const int32_t *scale, void *out,
                     const PLI_KIND_RECORD *item, const PLI_DESCRIPTOR *) {
  float_form(record, scale, static_cast<uint8_t *>(out), item, kEbcdicSide);
}
void pliFormatExponentField(void *field, int32_t exponent, int32_t width) {
  exponent_field(static_cast<uint8_t *>(field), exponent, width, kAsciiSide);
}
void pliFormatExponentFieldE(void *field, int32_t exponent, int32_t width) {
  exponent_field(static_cast<uint8_t *>(field), exponent, width, kEbcdicSide);
}

} // extern "C"
