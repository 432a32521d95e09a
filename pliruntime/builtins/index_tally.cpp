// INDEX and TALLY for CHARACTER, BIT and GRAPHIC strings.
#include "bit_fetch.h"
#include "internal.h"

#include <cstring>

using namespace pli;

extern "C" {

int32_t ORXPBCIN(const void *s, int32_t sl, const void *t, int32_t tl, int32_t start) {
  if (start <= 0 || start > sl + 1 || sl - start + 1 < 1 || tl <= 0)
    return 0;
  const auto *ps = static_cast<const uint8_t *>(s);
  for (int32_t p = start; sl - p + 1 >= tl; ++p)
    if (std::memcmp(ps + p - 1, t, tl) == 0)
      return p;
  return 0;
}

int32_t ORXPBGIN(const void *s, int32_t sl, const void *t, int32_t tl, int32_t start) {
  if (start <= 0 || start > sl || tl <= 0)
    return 0;
  const auto *ps = static_cast<const uint8_t *>(s);
  for (int32_t p = start; sl - p + 1 >= tl; ++p)
    if (std::memcmp(ps + 2 * (p - 1), t, 2 * static_cast<size_t>(tl)) == 0)
      return p;
  return 0;
}

int32_t ORXPBBIN(const void *s, int32_t sbits, int32_t soff, const void *t, int32_t tbits,
                 int32_t toff, int32_t start) {
  if (start <= 0 || start > sbits + 1)
    return 0;
  const auto *ps = static_cast<const uint8_t *>(s);
  for (int32_t p = start; sbits - p + 1 >= tbits && sbits - p + 1 > 0 && tbits > 0; ++p) {
    int64_t bit = static_cast<int64_t>(soff) + p - 1;
    if (ORXPBBCM(ps + bit / 8, tbits, static_cast<int32_t>(bit % 8), t, tbits, toff) == 0)
      return p;
  }
  return 0;
}

int32_t ORXPBBI1(const void *s, int32_t sbits, int32_t soff, uint8_t value) {
  if (sbits <= 0)
    return 0;
  const auto *p = static_cast<const uint8_t *>(s);
  bool sought = value & 0x80;
  for (int32_t i = 0; i < sbits; ++i)
    if (bit_at(p, static_cast<int64_t>(soff) + i) == sought)
      return i + 1;
  return 0;
}

int32_t ORXPBCTY(const void *s, int32_t sl, const void *t, int32_t tl) {
  int32_t count = 0;
  for (int32_t p = ORXPBCIN(s, sl, t, tl, 1); p > 0; p = ORXPBCIN(s, sl, t, tl, p + 1))
    ++count;
  return count;
}

int32_t ORXPBBTY(const void *s, int32_t sbits, int32_t soff, const void *t, int32_t tbits,
                 int32_t toff) {
  int32_t count = 0;
  for (int32_t p = ORXPBBIN(s, sbits, soff, t, tbits, toff, 1); p > 0;
       p = ORXPBBIN(s, sbits, soff, t, tbits, toff, p + 1))
    ++count;
  return count;
}

int32_t ORXPBGTY(const void *s, int32_t sl, const void *t, int32_t tl) {
  int32_t count = 0;
  for (int32_t p = ORXPBGIN(s, sl, t, tl, 1); p > 0; p = ORXPBGIN(s, sl, t, tl, p + 1))
    ++count;
  return count;
}

void ORXPBCIX() {}
void ORXPBBIX() {}
void ORXPBGIX() {}

} // extern "C"
