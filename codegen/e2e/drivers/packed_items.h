/* Packed decimal items for the twins, made from and read as decimal text
   (the run time's interpreter has its own arithmetic), and the count of
   overflow exceptions that interpreter raised. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern int __decimal_exceptions;

/* Powers of ten, 10**0 to 10**18. */
static int64_t P10[19];
__attribute__((constructor)) static void powers_of_ten(void) {
  P10[0] = 1;
  for (int i = 1; i < 19; ++i)
    P10[i] = P10[i - 1] * 10;
}

/* v's low digits, the sign in the last half byte. */
static void pack(unsigned char *p, int digits, int64_t v) {
  int bytes = digits / 2 + 1, width = 2 * bytes - 1;
  char text[48];
  unsigned long long m = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
  int n = snprintf(text, sizeof text, "%0*llu", width, m);
  const char *d = text + n - width;
  for (int i = 0; i < bytes; ++i) {
    int hi = d[2 * i] - '0', lo = i < bytes - 1 ? d[2 * i + 1] - '0' : v < 0 ? 0xD : 0xC;
    p[i] = (unsigned char)(hi << 4 | lo);
  }
}

static int64_t unpack(const unsigned char *p, int digits) {
  int bytes = digits / 2 + 1, n = 0;
  char text[48];
  for (int i = 0; i < bytes; ++i) {
    int hi = p[i] >> 4, lo = p[i] & 0xF;
    if (hi > 9 || (i < bytes - 1 && lo > 9)) {
      printf("MISMATCH bad packed digit\n");
      exit(2);
    }
    text[n++] = (char)('0' + hi);
    if (i < bytes - 1)
      text[n++] = (char)('0' + lo);
  }
  text[n] = 0;
  int sign = p[bytes - 1] & 0xF;
  if (sign < 0xA) {
    printf("MISMATCH bad packed sign\n");
    exit(2);
  }
  int64_t m = strtoll(text, NULL, 10);
  return sign == 0xB || sign == 0xD ? -m : m;
}
