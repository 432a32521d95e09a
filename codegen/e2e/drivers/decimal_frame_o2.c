/* Decimal programs on frame items in procedures whose frame is addressed
   through esp because ebp holds a value, against the same procedures in C. */
#include "packed_items.h"

/* Feeds 64 mixes of eight int arguments and two 7-digit packed values to three procedures and to
   their C twins, and compares the results. The packed operands in a and b are set before the
   calls, and fa also leaves results in c and y, which are read back right after it. A mismatch is
   printed and remembered in bad, which becomes the exit status. */
unsigned char a[8], b[8], c[8];
int32_t y;
int fa(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7);
int fb(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7);
int fc(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7);

static int64_t va, vb;
static int bad = 0;

int cmix3(int i, int j, int k) { return (int)((unsigned)i * 3u + (unsigned)j * 5u - (unsigned)k); }

#include "twin.h"

static void check(const char *what, int64_t got, int64_t want) {
  if (got != want) {
    printf("MISMATCH %s a=%lld b=%lld: got %lld, C gives %lld\n", what, (long long)va,
           (long long)vb, (long long)got, (long long)want);
    bad = 1;
  }
}

int main(void) {
  static const int v[] = {0, 1, -1, 7, 0x7fffffff, (int)0x80000000u, 12345, -999};
  static const int64_t decimals[] = {0, 1, -1, 50, -12345, 314159, 9999999, -9999999};
  int checks = 0;
  for (int k = 0; k < 64; ++k) {
    int p[8];
    for (int i = 0; i < 8; ++i)
      p[i] = v[(k + 3 * i + (k >> 3) * i) % 8] + i;
    /* The two indices together reach each of the 64 value pairs once: k % 8 fixes a, and k / 8
       then shifts b through all eight values. For k = 9, a is 1 and b is decimals[28 % 8], -12345. */
    va = decimals[k % 8];
    vb = decimals[(k / 8 + 3 * k) % 8];
    pack(a, 7, va);
    pack(b, 7, vb);
    check("fa", fa(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]),
          c_fa(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]));
    /* No wrap is needed, as the largest sum, 3 * 9999999 = 29999997, fits the 9 digits of c. */
    check("fa: c = t + u", unpack(c, 9), va + vb + vb);
    check("fa: y = u", y, vb);
    check("fb", fb(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]),
          c_fb(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]));
    check("fc", fc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]),
          c_fc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]));
    checks += 5;
  }
  printf("%d checks\n", checks);
  return bad;
}
