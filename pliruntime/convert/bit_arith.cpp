// BIT strings to and from FIXED BINARY, FIXED DECIMAL and FLOAT.
#include "char_side.h"

#include <cmath>
#include <cstring>

using namespace pli;

namespace {

const PLI_KIND_RECORD kBitKind{9, 0, 0, 0, 0};
constexpr PLI_DESCRIPTOR kBin31 = {{PLI_TYPE_FIXED_BIN, 0, 31, 0x80}};
constexpr PLI_DESCRIPTOR kBin63 = {{PLI_TYPE_FIXED_BIN, 0, 63, 0x80}};
constexpr PLI_DESCRIPTOR kDec10 = {{PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL, 10, 0x80}};
constexpr PLI_DESCRIPTOR kDec31 = {{PLI_TYPE_FIXED_DEC, 0x06, 31, 0x80}};

uint64_t field_bits(const uint8_t *data, int32_t n, int64_t offset) {
  uint64_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    int64_t k = offset + i;
    v = v << 1 | ((data[k >> 3] >> (7 - (k & 7))) & 1);
  }
  return v;
}

// Any 1 among the first count bits.
bool any_one(const Bits &b, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    int64_t k = b.offset + i;
    if ((b.data[k >> 3] >> (7 - (k & 7))) & 1)
      return true;
  }
  return false;
}

bool ebcdic_side(const CharSide &side) { return side.ebcdic; }

void bit_to_fixed_bin(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                      const CharSide &side) {
  Bits b = bit_field(s, sd);
  auto convert = ebcdic_side(side) ? ORXPHYXX : ORXPCYXX;
  if (b.count <= 31) {
    auto v = static_cast<int32_t>(field_bits(b.data, b.count, b.offset));
    convert(&v, &kBin31, t, td);
    return;
  }
  int64_t skip = 0;
  if (b.count > 63) {
    skip = b.count - 63;
    if (any_one(b, static_cast<int32_t>(skip))) {
      ORXPERRC(PLI_SIZE, 4, 32);
      return;
    }
  }
  auto v = static_cast<int64_t>(
      field_bits(b.data, static_cast<int32_t>(b.count - skip), b.offset + skip));
  convert(&v, &kBin63, t, td);
}

void bit_to_fixed_dec(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                      const CharSide &side) {
  Bits b = bit_field(s, sd);
  auto convert = ebcdic_side(side) ? ORXPHKDD : ORXPCKDD;
  if (b.count <= 31) {
    uint8_t packed[6];
    ORXPCI2D(static_cast<int32_t>(field_bits(b.data, b.count, b.offset)), packed);
    convert(packed, &kDec10, t, td);
    return;
  }
  int64_t skip = 0;
  if (b.count > 63) {
    skip = b.count - 63;
    if (!(td->arith.flags & PLI_FLAG_NO_SIZE) && any_one(b, static_cast<int32_t>(skip))) {
      ORXPERRC(PLI_SIZE, 4, 32);
      return;
    }
  }
  Digits d;
  digits_from_u64(field_bits(b.data, static_cast<int32_t>(b.count - skip), b.offset + skip), d);
  uint8_t packed[16];
  digits_to_packed(d, packed, 16, 0xC);
  convert(packed, &kDec31, t, td);
}

long double bits_value(const uint8_t *data, int32_t n, int32_t offset) {
  if (n <= 0)
    return 0;
  return static_cast<long double>(field_bits(data, n, offset));
}

void bit_to_float(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                  const CharSide &side) {
  Bits b = bit_field(s, sd);
  long double x;
  if (b.count >= 64) {
    int64_t skip = b.count - 63;
    if (any_one(b, static_cast<int32_t>(skip))) {
      ORXPERRC(PLI_SIZE, 4, 32);
      return;
    }
    x = bits_value(b.data, 63, static_cast<int32_t>(b.offset + skip));
  } else {
    x = bits_value(b.data, b.count, static_cast<int32_t>(b.offset));
  }
  uint8_t f = td->arith.flags;
  uint8_t ieee[16] = {};
  if (f & PLI_FLAG_EXTENDED) {
    store_extended(ieee, x);
  } else if (f & PLI_FLAG_LONG) {
    auto v = static_cast<double>(x);
    std::memcpy(ieee, &v, 8);
  } else {
    auto v = static_cast<float>(x);
    std::memcpy(ieee, &v, 4);
  }
  PLI_DESCRIPTOR real = *td;
  real.arith.flags &= static_cast<uint8_t>(~(PLI_FLAG_HEX | PLI_FLAG_COMPLEX));
  if (f & PLI_FLAG_HEX) {
    (ebcdic_side(side) ? ORXPHYFF : ORXPCYFF)(ieee, &real, t, td);
    return;
  }
  std::memcpy(t, ieee, float_size(td));
}

void bit_to_picture(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td,
                    const CharSide &side) {
  static constexpr PLI_DESCRIPTOR kExtendedDecimal = {{PLI_TYPE_FLOAT, 0x16, 33, 0x80}};
  uint8_t temp[32] = {};
  bit_to_float(s, sd, temp, &kExtendedDecimal, side);
  (ebcdic_side(side) ? ORXPHHFP : ORXPCHFP)(temp, &kExtendedDecimal, t, td);
}

// Assigns the l low-order bits of v to a BIT target.
void assign_low_bits(uint64_t v, int l, void *t, const PLI_KIND_RECORD *tk,
                     const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t work[8] = {};
  uint64_t aligned = l == 0 ? 0 : v << (64 - l);
  for (int i = 0; i < 8; ++i)
    work[i] = static_cast<uint8_t>(aligned >> (56 - 8 * i));
  PLI_DESCRIPTOR wd{};
  wd.str.cls = 2;
  wd.str.form = PLI_FORM_BIT;
  wd.str.flags = side.str_flags();
  wd.str.length = static_cast<uint32_t>(l);
  (ebcdic_side(side) ? ORXPHBBA : ORXPCBBA)(work, &kBitKind, &wd, t, tk, td);
}

void fixed_bin_to_bit(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                      const PLI_DESCRIPTOR *td, const CharSide &side) {
  int p = sd->arith.precision;
  int q = scale_of(sd);
  if (q >= 0 && q >= p) {
    assign_low_bits(0, 0, t, tk, td, side);
    return;
  }
  int l = p - q < 63 ? p - q : 63;
  uint64_t bits = fixed_bin_bits(s, sd);
  uint64_t m;
  if (sd->arith.flags & PLI_FLAG_UNSIGNED) {
    m = bits;
  } else if (bits == (uint64_t{1} << 63)) {
    ORXPERRC(PLI_SIZE, 4, 32);
    m = 0;
  } else {
    auto v = static_cast<int64_t>(bits);
    m = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
  }
  if (q >= 0) {
    m = q >= 64 ? 0 : m >> q;
  } else if (q >= -63) {
    if (m != 0 && (m >> (64 + q)) != 0) {
      ORXPERRC(PLI_SIZE, 4, 32);
      m = 0;
    }
    m <<= -q;
  } else if (m != 0) {
    ORXPERRC(PLI_SIZE, 4, 32);
    m = 0;
  }
  uint64_t mask = l >= 64 ? ~uint64_t{0} : (uint64_t{1} << l) - 1;
  assign_low_bits(m & mask, l, t, tk, td, side);
}

void float_to_bit(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                  const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t copy[32];
  PLI_DESCRIPTOR cd = *sd;
  if (sd->arith.flags & PLI_FLAG_HEX) {
    cd.arith.flags &= static_cast<uint8_t>(~PLI_FLAG_HEX);
    (ebcdic_side(side) ? ORXPHYFF : ORXPCYFF)(s, sd, copy, &cd);
    s = copy;
  }
  long double x = std::fabs(load_ieee(s, &cd));
  if (std::isnan(x) || x > 9223372036854775807.0L) {
    ORXPERRC(PLI_SIZE, 4, 32);
    x = 0;
  }
  int p = sd->arith.precision;
  int l = (sd->arith.flags & PLI_FLAG_DECIMAL) ? (849 * p + 255) / 256 : p;
  if (l > 63)
    l = 63;
  auto m = static_cast<uint64_t>(std::trunc(x));
  uint64_t mask = (uint64_t{1} << l) - 1;
  assign_low_bits(m & mask, l, t, tk, td, side);
}

void fixed_dec_to_bit(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                      const PLI_DESCRIPTOR *td, const CharSide &side) {
  int d = sd->arith.precision - scale_of(sd);
  if (d < 1)
    d = 1;
  int l = (849 * d + 255) / 256;
  if (l > 63)
    l = 63;
  PLI_DESCRIPTOR wd = {{PLI_TYPE_FIXED_BIN, 0, static_cast<uint8_t>(l), 0x80}};
  uint8_t work[8] = {};
  (ebcdic_side(side) ? ORXPHDN : ORXPCDN)(s, sd, work, &wd);
  fixed_bin_to_bit(work, &wd, t, tk, td, side);
}

void picture_to_bit(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                    const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DIGITS r;
  PLI_BCD_WORK w;
  long double x = 0;
  if (side.ebcdic) {
    pliPictureToDigitsE(s, sd, &r, nullptr);
    pliDigitsToBcdE(&r.sign, -r.scale, &w);
    pliBcdToFloatE(&w, &x);
  } else {
    pliPictureToDigits(s, sd, &r, nullptr);
    pliDigitsToBcd(&r.sign, -r.scale, &w);
    pliBcdToFloat(&w, &x);
  }
  int p = sd->arith.precision;
  if (sd->arith.type != PLI_TYPE_PICTURE_FLOAT)
    p -= scale_of(sd);
  PLI_DESCRIPTOR xd = {{PLI_TYPE_FLOAT, 0x16, static_cast<uint8_t>(p < 1 ? 1 : p), 0x80}};
  uint8_t temp[32] = {};
  store_extended(temp, x);
  float_to_bit(temp, &xd, t, tk, td, side);
}

} // namespace

extern "C" {

uint32_t ORXPCPB4(const void *data, int32_t n, int32_t offset) {
  return n <= 0 ? 0
                : static_cast<uint32_t>(
                      field_bits(static_cast<const uint8_t *>(data), n > 32 ? 32 : n, offset));
}
uint32_t ORXPHPB4(const void *data, int32_t n, int32_t offset) { return ORXPCPB4(data, n, offset); }
long double ORXPCPBQ(const void *data, int32_t n, int32_t offset) {
  return bits_value(static_cast<const uint8_t *>(data), n > 64 ? 64 : n, offset);
}
long double ORXPHPBQ(const void *data, int32_t n, int32_t offset) {
  return ORXPCPBQ(data, n, offset);
}

#define PLI_TWIN_FROM_BITS(ascii_name, ebcdic_name, body)                                          \
  void ascii_name(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,       \
                  const PLI_DESCRIPTOR *td) {                                                      \
    body(s, sd, t, td, kAsciiSide);                                                                \
  }                                                                                                \
  void ebcdic_name(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,      \
                   const PLI_DESCRIPTOR *td) {                                                     \
    body(s, sd, t, td, kEbcdicSide);                                                               \
  }
PLI_TWIN_FROM_BITS(ORXPCPBX, ORXPHPBX, bit_to_fixed_bin)
PLI_TWIN_FROM_BITS(ORXPCPBD, ORXPHPBD, bit_to_fixed_dec)
PLI_TWIN_FROM_BITS(ORXPCPBF, ORXPHPBF, bit_to_float)
PLI_TWIN_FROM_BITS(ORXPCPBP, ORXPHPBP, bit_to_picture)
#undef PLI_TWIN_FROM_BITS

PLI_ARITH_TO_STRING_TWIN(ORXPCRXB, ORXPHRXB, fixed_bin_to_bit)
PLI_ARITH_TO_STRING_TWIN(ORXPCRFB, ORXPHRFB, float_to_bit)
PLI_ARITH_TO_STRING_TWIN(ORXPCEDB, ORXPHEDB, fixed_dec_to_bit)
PLI_ARITH_TO_STRING_TWIN(ORXPCMPB, ORXPHMPB, picture_to_bit)

} // extern "C"
