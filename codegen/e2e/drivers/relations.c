/* Every pair of {INT_MIN, -1, 0, 1, INT_MAX} through the six relations,
   signed and unsigned, against C. */
#include <limits.h>
#include <stdio.h>

int sa, sb;
unsigned ua, ub;
int r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11;
void rel(void);

int main(void) {
  static const int v[] = {INT_MIN, -1, 0, 1, INT_MAX};
  int bad = 0;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      sa = v[i];
      sb = v[j];
      ua = (unsigned)v[i];
      ub = (unsigned)v[j];
      rel();
      /* EQ GE GT LE LT NE of the first operand to the second */
      int got[12] = {r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11};
      int want[12] = {sa == sb, sa >= sb, sa > sb, sa <= sb, sa < sb, sa != sb,
                      ua == ub, ua >= ub, ua > ub, ua <= ub, ua < ub, ua != ub};
      printf("%d %d:", sa, sb);
      for (int k = 0; k < 12; ++k)
        printf(" %d", got[k]);
      printf("\n");
      for (int k = 0; k < 12; ++k)
        if (got[k] != want[k]) {
          printf("MISMATCH relation %d of %d, %d: C gives %d\n", k, sa, sb, want[k]);
          bad = 1;
        }
    }
  return bad;
}
