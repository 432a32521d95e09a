/* Structures passed by value from generated code: the callee sees every
   byte. */
#include <stdio.h>

/* Fills s17, calls pass(), then compares r12 and r17 with what take12 and take17 return when C
   calls them directly on the same two globals. Any difference makes the exit status 1. */
struct s12 {
  int a, b, c;
};
struct s17 {
  unsigned char b[17];
};
struct s12 s12 = {0x11111111, 0x22222222, 0x33333333};
struct s17 s17;
int r12, r17;
void pass(void);

static int sum(const unsigned char *b, int n) {
  int s = 0;
  for (int i = 0; i < n; ++i)
    s = s * 31 + b[i];
  return s;
}
int take12(struct s12 v) { return v.a ^ (v.b * 3) ^ (v.c * 7); }
int take17(struct s17 v) { return sum(v.b, 17); }

int main(void) {
  /* The bytes run 1, 14, 27 up to 209, all different, so a byte taken from the wrong offset has
     the wrong value. */
  for (int i = 0; i < 17; ++i)
    s17.b[i] = (unsigned char)(i * 13 + 1);
  pass();
  int bad = 0;
  int want[2] = {take12(s12), take17(s17)};
  int got[2] = {r12, r17};
  for (int i = 0; i < 2; ++i) {
    printf("%d: %d\n", i, got[i]);
    if (got[i] != want[i]) {
      printf("MISMATCH argument %d: C gives %d\n", i, want[i]);
      bad = 1;
    }
  }
  return bad;
}
