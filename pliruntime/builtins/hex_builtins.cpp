// HEX: the storage of a value as hexadecimal digit pairs.
#include "internal.h"

using namespace pli;

namespace {

struct Pairs {
  char text[512];
  constexpr Pairs() : text{} {
    const char *digits = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      text[2 * b] = digits[b >> 4];
      text[2 * b + 1] = digits[b & 15];
    }
  }
};
constexpr Pairs kPairs{};

struct Out {
  char *t;
  const char *table;
  void byte(uint8_t b) {
    *t++ = table[2 * b];
    *t++ = table[2 * b + 1];
  }
};

// Bytes in storage order; a separator before the 5th, 9th, ... byte.
void grouped(Out &o, const uint8_t *p, int32_t n, const char *separator) {
  for (int32_t i = 0; i < n; ++i) {
    if (separator && i > 0 && i % 4 == 0)
      *o.t++ = *separator;
    o.byte(p[i]);
  }
}

// k bytes most significant first, grouped by four.
void reversed(Out &o, const uint8_t *p, int k, const char *separator) {
  uint8_t r[16];
  for (int i = 0; i < k; ++i)
    r[i] = p[k - 1 - i];
  grouped(o, r, k, separator);
}

void parts(Out &o, const uint8_t *p, int k, int part_size, bool complex, const char *separator,
           bool separate_parts) {
  reversed(o, p, k, separator);
  if (!complex)
    return;
  if (separator && separate_parts)
    *o.t++ = *separator;
  reversed(o, p + part_size, k, separator);
}

void typed(const uint8_t *v, int32_t n, char *target, const char *table, const uint8_t *d,
           const char *separator) {
  Out o{target, table};
  uint8_t type = d[0], flags = d[1];
  bool complex = flags & 0x01;
  auto plain = [&] { grouped(o, v, n, separator); };
  switch (type) {
  case 0:
  case 40: {
    if (flags & 0x20)
      return plain();
    int size = fixed_bin_size(reinterpret_cast<const PLI_DESCRIPTOR *>(d));
    if (size == 1)
      return grouped(o, v, n, nullptr);
    if (size == 2)
      return parts(o, v, 2, 2, complex, nullptr, false);
    return parts(o, v, size, size, complex, separator, true);
  }
  case 2:
    if (flags & 0x20)
      return plain();
    if (flags & 0x10) {
      for (int part = 0; part < (complex ? 2 : 1); ++part) {
        if (part == 1 && separator)
          *o.t++ = *separator;
        uint8_t r[16] = {};
        for (int i = 0; i < 10; ++i)
          r[i] = v[16 * part + 9 - i];
        grouped(o, r, 16, separator);
      }
      return;
    }
    if (flags & 0x02)
      return parts(o, v, 8, 8, complex, separator, true);
    return parts(o, v, 4, 4, complex, separator, true);
  case 10:
  case 11:
  case 15: {
    plain();
    if (!(flags & 0x24) && n >= 2) {
      Out prefix{target, table};
      prefix.byte(v[1]);
      prefix.byte(v[0]);
    }
    return;
  }
  case 36:
    if (flags & 0x20)
      return grouped(o, v, n, nullptr);
    return reversed(o, v, 4, nullptr);
  case 37:
  case 41:
  case 53:
    if (flags & 0x01) {
      reversed(o, v, 2, nullptr);
      reversed(o, v + 2, 2, nullptr);
      return;
    }
    if (flags & 0x20)
      return grouped(o, v, n, nullptr);
    return reversed(o, v, 4, nullptr);
  default:
    return plain();
  }
}

} // namespace

extern "C" {

const char *const pliHexDigitPairs = kPairs.text;

void ORXPBCHX(const void *data, int32_t n, char *target, const char *table) {
  Out o{target, table};
  grouped(o, static_cast<const uint8_t *>(data), n, nullptr);
}

void ORXPBCHZ(const void *data, int32_t n, char *target, const char *table, const char *separator) {
  Out o{target, table};
  grouped(o, static_cast<const uint8_t *>(data), n, separator);
}

void ORXPBCHY(const void *value, int32_t n, char *target, const char *table,
              const PLI_DESCRIPTOR *descriptor, const char *separator) {
  typed(static_cast<const uint8_t *>(value), n, target, table, descriptor->bytes, separator);
}

} // extern "C"
