/* Runs arms(), consts(), facts() and points() over a table of inputs and compares
   each result with the same code in C. */
#include <stdio.h>

/* Four nested loops give x, y, z and c every combination of the six table values, 1296 runs. In
   each run the four procedures are called in turn on the same inputs, with r1 and r2 reset to -1
   before each call so that no result carries over. */
int x, y, z, c, r1, r2;
void arms(void);
void consts(void);
void facts(void);
void points(void);

static int bad;

static void check(const char *what, int got1, int got2, int want1, int want2) {
  if (got1 == want1 && got2 == want2)
    return;
  printf("MISMATCH %s(x=%d y=%d z=%d c=%d): %d %d, C gives %d %d\n", what, x, y, z, c, got1,
         got2, want1, want2);
  bad = 1;
}

int main(void) {
  static const int v[] = {0, 1, 5, -3, 300, -7};
  const int n = sizeof v / sizeof v[0];
  int runs = 0;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (int d = 0; d < n; ++d)
        for (int e = 0; e < n; ++e) {
          x = v[a], y = v[b], z = v[d], c = v[e];
          r1 = r2 = -1;
          arms();
          /* The same product lands in r2 when c is nonzero and in r1 when it is zero. */
          if (c)
            check("arms", r1, r2, 1, (x + y) * z);
          else
            check("arms", r1, r2, (x + y) * z, 0);
          r1 = r2 = -1;
          consts();
          /* With c = 0, x = 300 and y = 5 the results are 307 and 2. */
          check("consts", r1, r2, c ? 49 : 7 + x, 7 ^ y);
          r1 = r2 = -1;
          facts();
          /* The table holds 5 so that this case is reached. */
          if (x == 5)
            check("facts", r1, r2, 25, 0);
          else
            check("facts", r1, r2, x + y, c + z);
          r1 = r2 = -1;
          points();
          check("points", r1, r2, x + y, 2);
          ++runs;
        }
  printf("%d runs\n", runs);
  return bad;
}
