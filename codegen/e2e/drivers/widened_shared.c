/* Products of widened 4-byte values whose widening is shared with another
   statement, before and after the product or through dup, against C. */
#include <stdint.h>
#include <stdio.h>


/* Checks signed and unsigned 32-to-64-bit products, along with the widened operand itself, for
   every ordered pair of eight edge values. Each pair goes through all three procedures, with
   operands and results passed in these globals, making 192 checks. */
int32_t xs, ms;
uint32_t xu, mu;
int64_t sw, smul;
uint64_t uw, umul;
void before(void);
void after(void);
void duplicated(void);

int main(void) {
  static const uint32_t v[] = {0,           1,           7,           0xfffffff9u,
                               0x7fffffffu, 0x80000000u, 0xffffffffu, 0x9abcdef0u};
  const int n = (int)(sizeof v / sizeof v[0]);
  int bad = 0, checks = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < 3; ++k) {
        xs = (int32_t)v[i];
        ms = (int32_t)v[j];
        xu = v[i];
        mu = v[j];
        /* Clearing the results keeps those of the previous call from passing as this one's. */
        sw = smul = 0;
        uw = umul = 0;
        if (k == 0)
          before();
        else if (k == 1)
          after();
        else
          duplicated();
        /* The same bits give different products: 0xfffffff9 times 7 is -49 signed but 30064771023
           unsigned. */
        int64_t want_s = (int64_t)xs * (int64_t)ms;
        uint64_t want_u = (uint64_t)xu * (uint64_t)mu;
        if (smul != want_s || sw != (int64_t)xs || umul != want_u || uw != (uint64_t)xu) {
          printf("MISMATCH %s %#x %#x: %lld %lld %llu %llu\n",
                 k == 0   ? "before"
                 : k == 1 ? "after"
                          : "duplicated",
                 v[i], v[j], (long long)smul, (long long)sw, (unsigned long long)umul,
                 (unsigned long long)uw);
          bad = 1;
        }
        ++checks;
      }
  printf("%d checks\n", checks);
  return bad;
}
