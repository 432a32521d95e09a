/* Relations built as 0/1 values and then added or subtracted, against C,
   in the order of the twin table. */
#include <stdio.h>
#include <string.h>

#include "twin.h"

/* One cv() call fills res with a result per entry of the cases table, and main recomputes each
   from the entry's relation, form and constant. The globals stay unchanged after the call because
   rel() reads them again for the expected value. */
int x, s, t, u;
unsigned a, b;
int res[CASE_COUNT];
void cv(void);

static unsigned rel(const char *r) {
  if (!strcmp(r, "eq0"))
    return x == 0;
  if (!strcmp(r, "ne0"))
    return x != 0;
  if (!strcmp(r, "ltu"))
    return a < b;
  if (!strcmp(r, "geu"))
    return a >= b;
  if (!strcmp(r, "gtu"))
    return a > b;
  if (!strcmp(r, "leu"))
    return a <= b;
  /* A name not matched above counts as the signed s < t. */
  return s < t;
}

int main(void) {
  static const unsigned v[] = {0, 1, 2, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
  const int nv = sizeof v / sizeof v[0];
  int bad = 0, checks = 0;
  for (int i = 0; i < nv; ++i)
    for (int j = 0; j < nv; ++j) {
      x = (int)v[i];
      a = v[i];
      b = v[j];
      /* s and t take a's and b's values crosswise. With a = 1 and b = 0xffffffff, a > b is 0,
         while s = -1 and t = 1 make s < t 1. */
      s = (int)v[j];
      t = (int)v[i];
      u = (int)v[(i + 2 * j) % nv];
      cv();
      /* Unsigned arithmetic makes overflow wrap, where int overflow would be undefined. */
      unsigned uu = (unsigned)u, v3 = uu * 3u;
      for (int c = 0; c < CASE_COUNT; ++c) {
        unsigned r = rel(cases[c].rel), k = (unsigned)cases[c].k, want;
        const char *f = cases[c].form;
        /* For u = 2, v3 is 6, vt is 7 and w is 35. */
        unsigned vt = v3 + 1u, w = vt * 5u;
        if (!strcmp(f, "v+r"))
          want = v3 + r;
        else if (!strcmp(f, "v-r"))
          want = v3 - r;
        else if (!strcmp(f, "vt+r"))
          want = vt + r;
        else if (!strcmp(f, "vt-r"))
          want = vt - r;
        else if (!strcmp(f, "w+r"))
          want = w + r;
        else if (!strcmp(f, "w-r"))
          want = w - r;
        else if (!strcmp(f, "r+w"))
          want = r + w;
        else if (!strcmp(f, "r-w"))
          want = r - w;
        else if (!strcmp(f, "r+vt"))
          want = r + v3 + 1u;
        else if (!strcmp(f, "r-vt"))
          want = r - (v3 + 1u);
        else if (!strcmp(f, "u+r"))
          want = uu + r;
        else if (!strcmp(f, "r+k"))
          want = r + k;
        else
          want = r - k;
        ++checks;
        if ((unsigned)res[c] != want) {
          /* Printing stops after ten mismatches, but bad goes on counting for the summary and the
             exit status. */
          if (++bad <= 10)
            printf("%s %s %d: x=%d a=%u b=%u s=%d t=%d u=%d got %d want %d\n", cases[c].rel, f,
                   cases[c].k, x, a, b, s, t, u, res[c], (int)want);
        }
      }
    }
  printf("carry values: %d checks, %d wrong\n", checks, bad);
  return bad != 0;
}
