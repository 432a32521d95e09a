/* Byte reversal over a table of values against the compiler's bswap. */
#include <stdint.h>
#include <stdio.h>

/* For each ordered pair of table values, main stores x, y, h and w, calls rev() and compares the
   seven r_ globals with bswap expressions in C. The inputs and results pass through globals alone,
   so the stores must precede the call. A mismatch prints the inputs with all results, and the last
   line says "all equal" if none occurred. */
uint32_t x, y;
uint16_t h;
uint64_t w;
int32_t r_rev4, r_irev4, r_i2, r_u2, r_sum, r_live;
uint64_t r_rev8;
void rev(void);

static const uint32_t values[] = {0,          1,          0x80,       0xFF,       0x100,
                                  0x1234,     0x8001,     0xFFFF,     0x10000,    0x12345678,
                                  0x7FFFFFFF, 0x80000000, 0xDEADBEEF, 0xFFFFFFFE, 0xFFFFFFFF,
                                  0x00FF00FF, 0xFF00FF00, 0x01020304};

int main(void) {
  int bad = 0, cases = 0;
  unsigned count = sizeof values / sizeof values[0];
  for (unsigned i = 0; i < count; ++i)
    for (unsigned j = 0; j < count; ++j) {
      x = values[i];
      y = values[j];
      h = (uint16_t)(values[i] ^ (values[j] >> 16));
      w = (uint64_t)values[j] << 32 | values[i];
      rev();
      ++cases;
      /* The shifts work on int, so the cast must drop the bits above 15: 0x1234 gives 0x123412,
         then 0x3412. */
      uint16_t h2 = (uint16_t)(h << 8 | h >> 8);
      int32_t live = (int32_t)(x * 3 + __builtin_bswap32(y) + (x - y));
      if (r_rev4 != (int32_t)__builtin_bswap32(x) || r_irev4 != (int32_t)__builtin_bswap32(y) ||
          r_i2 != (int16_t)h2 || r_u2 != h2 || r_rev8 != __builtin_bswap64(w) ||
          r_sum != (int32_t)(__builtin_bswap32(x + y) ^ y) || r_live != live) {
        printf("MISMATCH x %08x y %08x h %04x: %08x %08x %08x %08x %016llx %08x %08x\n",
               (unsigned)x, (unsigned)y, (unsigned)h, (unsigned)r_rev4, (unsigned)r_irev4,
               (unsigned)r_i2, (unsigned)r_u2, (unsigned long long)r_rev8, (unsigned)r_sum,
               (unsigned)r_live);
        bad = 1;
      }
    }
  printf("%d cases%s\n", cases, bad ? "" : ", all equal");
  return 0;
}
