// Numeric PICTURE values: decoding edited characters into a digit record and
// encoding a digit record under a picture.
#include "char_side.h"

#include <cstring>

using namespace pli;

namespace {

// Translates between edited picture text and the PLI_DIGITS record by walking a picture's code
// bytes from left to right. read_picture unpacks a descriptor into a Picture, whose pointers refer
// back into that descriptor. decode runs a new Decoder for each attempt; encode first selects and
// aligns the digits and then lets an Encoder write them. In both walkers codes 0x10 and 0x14
// switch to the exponent, after which digits and signs belong to it. Characters are tested in
// ASCII, with CharSide translating at the edges.
struct Picture {
  const uint8_t *d;
  int p, q, n, length;
  uint8_t field_flags, exponent_flags;
  const uint8_t *codes;
  uint8_t currency;
  const uint8_t *string; // currency string, or null
  int string_length;
  bool floating() const { return d[0] == PLI_TYPE_PICTURE_FLOAT; }
};

Picture read_picture(const PLI_DESCRIPTOR *desc) {
  Picture pic{};
  pic.d = desc->bytes;
  const uint8_t *b = reinterpret_cast<const uint8_t *>(desc);
  pic.d = b;
  pic.p = b[2];
  // Stored with 128 added, so a byte of 130 means 2 and one of 126 means -2.
  pic.q = static_cast<int>(b[3]) - 128;
  pic.n = b[4];
  pic.length = b[5];
  pic.field_flags = b[6];
  pic.exponent_flags = b[7];
  pic.codes = b + 8;
  // The currency byte comes directly after the last code.
  pic.currency = b[8 + pic.n];
  // A leading 0x94 carries a currency string inside the codes: one length byte, then the text.
  // Both walkers skip this group when they reach it.
  if (pic.n >= 2 && pic.codes[0] == 0x94) {
    pic.string_length = pic.codes[1];
    pic.string = pic.codes + 2;
  }
  return pic;
}

// 0x68 and 0x74 lie in the range but are left out: the Encoder prints them unconditionally, while
// an insertion character gives way to the fill before the first significant digit.
bool is_insertion(uint8_t c) { return c >= 0x60 && c <= 0x7C && c != 0x68 && c != 0x74; }

// One decoding attempt; false after CONVERSION (or with the error flag set).
struct Decoder {
  const Picture &pic;
  const uint8_t *value;
  PLI_DIGITS *out;
  int32_t *error_flag;
  const CharSide &side;

  int written = 0;
  bool negative = false;
  bool plus_seen = false;
  bool exponent_mode = false;
  char exponent_digits[8]{};
  int exponent_count = 0;
  bool exponent_negative = false;
  int mantissa_count = 0;

  // With an error flag the failure is recorded there and no condition is raised. The result is
  // false either way, so callers can return it directly.
  bool fail(const uint8_t *at) {
    if (error_flag) {
      *error_flag = 1;
      return false;
    }
    side.raise(40, value, pic.length, at);
    return false;
  }
  void digit(int v) {
    if (exponent_mode) {
      if (exponent_count < 8)
        exponent_digits[exponent_count] = static_cast<char>('0' + v);
      ++exponent_count;
      return;
    }
    // Digits beyond 34 are counted but not stored; run needs the true count to correct the scale.
    if (written < 34)
      out->digits[written] = side.out(static_cast<uint8_t>('0' + v));
    ++written;
  }
  bool digit_test(const uint8_t *c) {
    // Testing the low nibble works for both codes: 7 is 0x37 in ASCII and 0xF7 in EBCDIC. A blank,
    // 0x20 or 0x40, reads as 0, which is how suppressed zeros come back as digits.
    int v = *c & 0x0F;
    if (v > 9)
      return fail(c);
    digit(v);
    return true;
  }
  void set_negative() { (exponent_mode ? exponent_negative : negative) = true; }
  // Compares raw bytes without translation, and looks no further than the remaining field length.
  bool matches_string(const uint8_t *c, int remaining) const {
    return pic.string && pic.string_length <= remaining &&
           std::memcmp(c, pic.string, pic.string_length) == 0;
  }

  bool run() {
    if (error_flag)
      *error_flag = 0;
    out->sign = static_cast<char>(side.out('+'));
    std::memset(out->digits, side.out('0'), 34);
    out->count = 34;
    // Digits fill the 34 places from the left, so the scale must count the unused ones. With p = 5
    // and q = 2 it is 31: 12345 followed by 29 zeros, times 10^-31, is 123.45.
    out->scale = pic.q - pic.p + 34;
    // A field made up of stars is a suppressed zero, and the record set up above already holds
    // zero. It needs this early test because the star's low nibble is above 9, so most digit codes
    // would refuse it.
    if ((pic.field_flags & PLI_PICTURE_ALL_SUPPRESSED) && pic.length > 0 &&
        side.in(value[0]) == '*') {
      bool all = true;
      for (int i = 1; i < pic.length; ++i)
        all &= value[i] == value[0];
      if (all)
        return true;
    }
    int pos = 0;
    bool string_drift = false;
    for (int i = 0; i < pic.n; ++i) {
      uint8_t code = pic.codes[i];
      const uint8_t *c = value + pos;
      uint8_t a = side.in(*c);
      switch (code) {
      case 0x00:
      case 0x04:
      case 0x08:
        ++pos;
        if (!digit_test(c))
          return false;
        break;
      case 0x0C:
        ++pos;
        if (a == '*')
          digit(0);
        else if (!digit_test(c))
          return false;
        break;
      case 0x10:
      case 0x14:
        // Steps over the exponent length byte that follows the code; 0x10 also has a character of
        // its own in the field, 0x14 has none.
        ++i;
        if (code == 0x10)
          ++pos;
        mantissa_count = written;
        // The mantissa's sign has to be settled here, before plus_seen is cleared for the exponent
        // and set_negative starts to act on the exponent.
        if ((pic.field_flags & PLI_PICTURE_DRIFTING_PLUS) && !plus_seen)
          negative = true;
        exponent_mode = true;
        plus_seen = false;
        break;
      case 0x18:
      case 0x1C:
      case 0x20:
        ++pos;
        if ((code == 0x18 || code == 0x1C) && a == '{')
          digit(0);
        else if ((code == 0x18 || code == 0x1C) && a >= 'A' && a <= 'I')
          digit(a - 'A' + 1);
        else if ((code == 0x18 || code == 0x20) && a == '}')
          digit(0), set_negative();
        else if ((code == 0x18 || code == 0x20) && a >= 'J' && a <= 'R')
          digit(a - 'J' + 1), set_negative();
        else {
          if (!digit_test(c))
            return false;
          // Under 0x1C just the positive digits are overpunched, so a plain digit means a negative
          // value.
          if (code == 0x1C)
            set_negative();
        }
        break;
      case 0x24:
      case 0x28:
        // CR or DB takes two positions that are blank unless the value is negative, so testing the
        // second one is enough.
        if (value[pos + 1] != side.blank())
          set_negative();
        pos += 2;
        break;
      case 0x30:
      case 0x34:
        ++pos;
        // The sign itself adds no digit, which matches the Encoder: the first position of a
        // drifting run consumes none.
        if (a == '-')
          set_negative();
        else if (a != '+' && !digit_test(c))
          return false;
        break;
      case 0x38:
      case 0x44:
        ++pos;
        // Anything other than a plus counts as a minus, including the blank that the Encoder
        // writes for 0x44.
        if (a == '+')
          plus_seen = true;
        else
          set_negative();
        break;
      case 0x3C:
      case 0x40:
        ++pos;
        // Here the plus counts as a digit 0, because a negative field shows a blank in that place
        // and the blank reads as 0 too. The one digit too many is taken out of the scale at the
        // end.
        if (a == '+')
          digit(0), plus_seen = true;
        else if (!digit_test(c))
          return false;
        break;
      case 0x48:
      case 0x4C:
        ++pos;
        if (a == '-')
          digit(0), set_negative();
        else if (!digit_test(c))
          return false;
        break;
      case 0x50:
        ++pos;
        if (a == '-')
          set_negative();
        break;
      case 0x54:
      case 0x58:
      case 0x55:
      case 0x59: {
        ++pos;
        // The dollar sign is compared after translation, the picture's own currency byte as it is
        // stored.
        bool currency = (code == 0x54 || code == 0x58) ? a == '$' : *c == pic.currency;
        if (!currency && !digit_test(c))
          return false;
        break;
      }
      case 0x88:
      case 0x8C:
        string_drift = code == 0x8C;
        // The string may be longer than the single position its code stands for, so pos moves by
        // the string's length and not by one.
        if (matches_string(c, pic.length - pos)) {
          pos += pic.string_length;
        } else {
          ++pos;
          if (!digit_test(c))
            return false;
        }
        break;
      case 0x90:
        pos += pic.string_length;
        break;
      case 0x84:
        break;
      case 0x94:
        // Skips the length byte and the text; the loop's own step skips the code.
        i += 1 + pic.string_length;
        break;
      default:
        if (is_insertion(code)) {
          // A drifting string or sign can come to rest on an insertion position, so those places
          // are searched for it as well.
          if (string_drift && matches_string(c, pic.length - pos)) {
            pos += pic.string_length;
            break;
          }
          if (a == '+')
            plus_seen = true;
          else if (a == '-')
            set_negative();
        }
        ++pos;
        break;
      }
    }
    int count;
    if (pic.floating()) {
      // A missing plus means a negative value when the flag says that a plus would have been
      // shown.
      if ((pic.exponent_flags & PLI_PICTURE_DRIFTING_PLUS) && !plus_seen)
        exponent_negative = true;
      int32_t x = 0;
      if (exponent_count > 0 && exponent_count <= 5)
        for (int k = 0; k < exponent_count; ++k)
          x = x * 10 + (exponent_digits[k] - '0');
      // The value is the digits times 10^-scale, so a positive exponent lowers the scale: exponent
      // 3 turns 31 into 28.
      out->scale -= exponent_negative ? -x : x;
      count = exponent_mode ? mantissa_count : written;
    } else {
      if ((pic.field_flags & PLI_PICTURE_DRIFTING_PLUS) && !plus_seen)
        negative = true;
      count = written;
      out->count = written;
    }
    if (negative)
      out->sign = static_cast<char>(side.out('-'));
    int k = 0;
    // Leading zeros are moved out, at most 32, and the scale rises by one for each. With p = 5 and
    // q = 0, 00123 starts at scale 29 and ends as 123 in front at scale 31.
    while (k < 32 && side.in(static_cast<uint8_t>(out->digits[k])) == '0')
      ++k;
    if (k >= 1) {
      std::memmove(out->digits, out->digits + k, 32 - k);
      std::memset(out->digits + 32 - k, side.out('0'), k);
      out->scale += k;
    }
    // Corrects for a drifting sign counted as a digit. With p = 4 and q = 0, two blanks, a plus
    // and 12 give the five digits 00012; the scale drops by one, and the value is 12 instead of
    // 1.2.
    if (count > pic.p)
      out->scale += pic.p - count;
    return true;
  }
};

void decode(const void *value, const PLI_DESCRIPTOR *desc, PLI_DIGITS *out, int32_t *error_flag,
            const CharSide &side) {
  Picture pic = read_picture(desc);
  // A new Decoder clears the state of the failed attempt, and the same storage is read again.
  // Without an error flag this repeats until the field decodes, so it relies on the raised
  // condition changing the field or not returning.
  for (;;) {
    Decoder dec{pic, static_cast<const uint8_t *>(value), out, error_flag, side};
    if (dec.run() || error_flag)
      return;
  }
}

// Writes one field. digits, di, negative, significant and fill describe the part being written and
// are reset for the exponent. significant ends zero suppression. While drift is set, drift_pos is
// the place reserved for a floating symbol, which moves right with each suppressed position until
// end_drift puts the symbol there.
struct Encoder {
  const Picture &pic;
  uint8_t *t;
  const CharSide &side;
  char digits[40]{}; // ASCII digits the positions consume
  int ndigits = 0;
  int di = 0;
  bool negative = false;
  bool significant = false;
  bool drift = false;
  int drift_pos = 0;
  uint8_t drift_code = 0;
  uint8_t drift_char = 0;
  bool drift_fill = false;
  uint8_t fill = ' ';
  int pos = 0;

  // Positions beyond the supplied digits read as zero.
  char next_digit() { return di < ndigits ? digits[di++] : '0'; }
  void put(uint8_t ascii) { t[pos++] = side.out(ascii); }

  void start_drift(uint8_t code) {
    drift = true;
    drift_pos = pos;
    drift_code = code;
    drift_fill = false;
    switch (code) {
    case 0x30:
    case 0x34:
      drift_char = negative ? '-' : '+';
      break;
    case 0x3C:
    case 0x40:
      drift_char = negative ? ' ' : '+';
      break;
    case 0x48:
    case 0x4C:
      drift_char = negative ? '-' : ' ';
      break;
    case 0x54:
    case 0x58:
      drift_char = '$';
      break;
    default:
      // Currency and string codes have no single translated character; end_drift writes them from
      // the picture.
      drift_char = 0;
      break;
    }
    // A placeholder, since the symbol's final place is not known yet.
    put(' ');
  }

  void end_drift() {
    if (!drift)
      return;
    drift = false;
    // A suppression code met during the drift gives the reserved place to the fill character and
    // drops the symbol.
    if (drift_fill) {
      t[drift_pos] = side.out(fill);
      return;
    }
    if (drift_code == 0x55 || drift_code == 0x59) {
      t[drift_pos] = pic.currency;
      return;
    }
    if (drift_code == 0x88 || drift_code == 0x8C) {
      // One position was reserved, so the text behind it moves right by the rest of the string,
      // two places for a string of three, and pos grows with it.
      int extra = pic.string_length - 1;
      if (extra > 0) {
        std::memmove(t + drift_pos + 1 + extra, t + drift_pos + 1, pos - drift_pos - 1);
        pos += extra;
      }
      if (pic.string)
        std::memcpy(t + drift_pos, pic.string, pic.string_length);
      return;
    }
    t[drift_pos] = side.out(drift_char);
  }

  void overpunch(char d, bool negative_form) {
    int v = d - '0';
    if (negative_form)
      put(v == 0 ? '}' : static_cast<uint8_t>('J' + v - 1));
    else
      put(v == 0 ? '{' : static_cast<uint8_t>('A' + v - 1));
  }

  void drifting(uint8_t code) {
    // The first code of a run reserves a place and consumes no digit. Five dollar codes with the
    // digits 0012 move that place to index 2 and give two blanks, a dollar sign and 12.
    if (!drift && !significant) {
      start_drift(code);
      return;
    }
    char d = next_digit();
    if (!significant && d == '0') {
      put(' ');
      drift_pos = pos - 1;
      return;
    }
    significant = true;
    put(static_cast<uint8_t>(d));
  }

  void run(const char *mantissa, int count, int32_t exponent, bool neg, const uint8_t *exp_text) {
    std::memcpy(digits, mantissa, count);
    ndigits = count;
    negative = neg;
    fill = (pic.field_flags & PLI_PICTURE_FILL_STAR) ? '*' : ' ';
    for (int i = 0; i < pic.n; ++i) {
      uint8_t code = pic.codes[i];
      switch (code) {
      case 0x00:
        put(static_cast<uint8_t>(next_digit()));
        significant = true;
        break;
      case 0x04: {
        char d = next_digit();
        // Zeros turn blank here even after a significant digit, unlike 0x08, so 105 shows as 1,
        // blank, 5.
        put(d == '0' ? ' ' : static_cast<uint8_t>(d));
        if (d != '0')
          significant = true;
        break;
      }
      case 0x08:
      case 0x0C: {
        if (drift)
          drift_fill = true;
        char d = next_digit();
        if (!significant && d == '0') {
          put(code == 0x0C ? '*' : fill);
        } else {
          significant = true;
          put(static_cast<uint8_t>(d));
        }
        break;
      }
      case 0x10:
      case 0x14: {
        // Must come before the exponent's settings are loaded: end_drift may use the mantissa's
        // fill, and the exponent may start a drift of its own.
        end_drift();
        if (code == 0x10)
          put('E');
        int e = pic.codes[++i];
        int32_t mag = exponent < 0 ? -exponent : exponent;
        // Length bytes outside 1 to 3 are shown as four digits.
        int shown = (e >= 1 && e <= 3) ? e : 4;
        // If the condition returns, the low digits are still written: 123 in two positions shows
        // 23.
        if ((e == 1 && mag > 9) || (e == 2 && mag > 99) || (e == 3 && mag > 999))
          ORXPERRC(PLI_SIZE, 4, 32);
        ndigits = shown;
        std::memcpy(digits, exp_text + 4 - shown, shown);
        di = 0;
        negative = exponent < 0;
        // Suppression starts afresh, so the exponent's leading zeros are judged apart from the
        // mantissa.
        significant = false;
        fill = (pic.exponent_flags & PLI_PICTURE_FILL_STAR) ? '*' : ' ';
        break;
      }
      case 0x18:
        overpunch(next_digit(), negative);
        significant = true;
        break;
      case 0x1C: {
        char d = next_digit();
        if (negative)
          put(static_cast<uint8_t>(d));
        else
          overpunch(d, false);
        significant = true;
        break;
      }
      case 0x20: {
        char d = next_digit();
        if (negative)
          overpunch(d, true);
        else
          put(static_cast<uint8_t>(d));
        significant = true;
        break;
      }
      case 0x24:
        put(negative ? 'C' : ' ');
        put(negative ? 'R' : ' ');
        break;
      case 0x28:
        put(negative ? 'D' : ' ');
        put(negative ? 'B' : ' ');
        break;
      case 0x2C:
        put(' ');
        break;
      case 0x30:
      case 0x34:
      case 0x3C:
      case 0x40:
      case 0x48:
      case 0x4C:
      case 0x54:
      case 0x58:
      case 0x55:
      case 0x59:
      case 0x88:
      case 0x8C:
        drifting(code);
        break;
      case 0x38:
        put(negative ? '-' : '+');
        break;
      case 0x44:
        put(negative ? ' ' : '+');
        break;
      case 0x50:
        put(negative ? '-' : ' ');
        break;
      case 0x5C:
        put('$');
        break;
      case 0x5D:
        t[pos++] = pic.currency;
        break;
      case 0x68:
        put('/');
        break;
      case 0x74:
        put('.');
        break;
      case 0x80:
        put(',');
        break;
      case 0x84:
        break;
      case 0x90:
        if (pic.string)
          std::memcpy(t + pos, pic.string, pic.string_length);
        pos += pic.string_length;
        break;
      case 0x94:
        i += 1 + pic.string_length;
        break;
      default:
        if (is_insertion(code)) {
          uint8_t ch = code <= 0x64 ? '/' : code <= 0x70 ? '.' : ',';
          // Before the first significant digit a comma, point or slash becomes the fill, and a
          // drifting symbol moves onto that place so that it stays next to the number.
          if (significant) {
            put(ch);
          } else {
            put(fill);
            if (drift)
              drift_pos = pos - 1;
          }
          break;
        }
        ++pos; // left unwritten
        break;
      }
    }
    end_drift();
  }
};

void encode(const PLI_DIGITS *rec, void *target, const PLI_DESCRIPTOR *desc, const CharSide &side) {
  Picture pic = read_picture(desc);
  char d[34];
  // The digits are turned into ASCII once, so the selection below and the Encoder need no
  // knowledge of the record's code.
  for (int i = 0; i < 34; ++i)
    d[i] = static_cast<char>(side.in(static_cast<uint8_t>(rec->digits[i])));
  int s = rec->scale;
  int fz = 0;
  while (fz < 34 && d[fz] == '0')
    ++fz;
  int m = 34 - fz;
  char taken[40];
  int p = pic.p;
  if (p > 34)
    p = 34;
  int32_t exponent = 0;
  bool zero;
  if (pic.floating()) {
    // Makes the first significant digit fill the first picture position. 12345 at scale 2 with p =
    // 5 and q = 4 gives 5 - 2 - 1 = 2, so 123.45 shows as 1.2345 with exponent 2. Zero keeps
    // exponent 0.
    if (m != 0)
      exponent = m - s - (pic.p - pic.q);
    for (int k = 0; k < p; ++k)
      taken[k] = fz + k < 34 ? d[fz + k] : '0';
    zero = m == 0;
  } else {
    // Index of the digit that belongs in the first position: scale 2 with p = 5 and q = 2 gives 34
    // - 2 - 3 = 29, the last five digits. It can lie outside the array, where positions take 0.
    int64_t st = 34 - static_cast<int64_t>(s) - (pic.p - pic.q);
    bool lost = false;
    // Nonzero digits to the left of the picture raise SIZE unless the descriptor turns it off;
    // those to the right are cut without a signal.
    for (int64_t k = 0; k < 34 && k < st; ++k)
      lost |= d[k] != '0';
    for (int k = 0; k < p; ++k) {
      int64_t idx = st + k;
      taken[k] = idx >= 0 && idx < 34 ? d[idx] : '0';
    }
    if (lost && !(pic.d[1] & PLI_FLAG_NO_SIZE))
      ORXPERRC(PLI_SIZE, 4, 32);
    // Zero is judged on the digits kept, so -0.001 under two decimals is edited as a plain zero
    // with no minus.
    zero = true;
    for (int k = 0; k < p; ++k)
      zero &= taken[k] == '0';
  }
  bool negative = !zero && side.in(static_cast<uint8_t>(rec->sign)) == '-';
  auto *t = static_cast<uint8_t *>(target);
  // A zero blanks or stars the whole field, insertion characters included, so the walk is skipped.
  if (zero && (pic.field_flags & PLI_PICTURE_ALL_SUPPRESSED)) {
    std::memset(t, side.out((pic.field_flags & PLI_PICTURE_FILL_STAR) ? '*' : ' '), pic.length);
    return;
  }
  uint8_t exp_text[4];
  int32_t mag = exponent < 0 ? -exponent : exponent;
  // Holds the last four digits with leading zeros, from which the Encoder takes as many as it
  // shows: 7 in two positions is 07.
  for (int k = 3; k >= 0; --k, mag /= 10)
    exp_text[k] = static_cast<uint8_t>('0' + mag % 10);
  Encoder enc{pic, t, side};
  enc.run(taken, p, exponent, negative, exp_text);
}

} // namespace

extern "C" {

void pliPictureToDigits(const void *v, const PLI_DESCRIPTOR *d, PLI_DIGITS *out, int32_t *flag) {
  decode(v, d, out, flag, kAsciiSide);
}
void pliPictureToDigitsE(const void *v, const PLI_DESCRIPTOR *d, PLI_DIGITS *out, int32_t *flag) {
  decode(v, d, out, flag, kEbcdicSide);
}
void pliDigitsToPicture(const PLI_DIGITS *rec, void *t, const PLI_DESCRIPTOR *d) {
  encode(rec, t, d, kAsciiSide);
}
void pliDigitsToPictureE(const PLI_DIGITS *rec, void *t, const PLI_DESCRIPTOR *d) {
  encode(rec, t, d, kEbcdicSide);
}

} // extern "C"
