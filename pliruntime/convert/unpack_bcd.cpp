// Sign and 34 digit characters of a decimal work value.
#include "internal.h"

namespace {

int32_t unpack(const void *work, char *target, char plus, char minus, char zero) {
  const auto *w = static_cast<const uint8_t *>(work);
  target[0] = (w[17] & 0x80) ? minus : plus;
  int k = 1;
  for (int i = 16; i >= 0; --i) {
    target[k++] = static_cast<char>(zero + (w[i] >> 4));
    target[k++] = static_cast<char>(zero + (w[i] & 0xF));
  }
  return 0;
}

} // namespace

extern "C" {

int32_t pliUnpackBcd(const void *work, char *target) { return unpack(work, target, '+', '-', '0'); }

int32_t pliUnpackBcdE(const void *work, char *target) {
  return unpack(work, target, '\x4E', '\x60', '\xF0');
}

} // extern "C"
