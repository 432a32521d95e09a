/* __cmpxchg8 and __smp_cmpxchg8 over a table of qwords: the old value comes
   back, the new one is stored only when the old one equals the comparand,
   and the neighbouring words stay. */
#include <stdio.h>

char *p_w;
long long v64, c64, r64;
void do_cx8(void);
void do_scx8(void);

int main(void) {
  static const long long values[] = {0, 1, -1, 0x100000000LL, 0x7FFFFFFFFFFFFFFFLL,
                                     (long long)0x8000000000000000ULL, 0x123456789ABCDEF0LL};
  enum { N = sizeof values / sizeof values[0] };
  int bad = 0;
  for (int locked = 0; locked < 2; ++locked)
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j)
        for (int e = 0; e < 3; ++e) {
          long long words[3] = {0x5A5A5A5A5A5A5A5ALL, values[i], 0x3C3C3C3C3C3C3C3CLL};
          long long old = values[i];
          p_w = (char *)&words[1];
          v64 = values[j];
          /* equal, unequal in the low word, unequal in the high word */
          c64 = e == 0 ? old : e == 1 ? old ^ 1 : old ^ 0x100000000LL;
          (locked ? do_scx8 : do_cx8)();
          long long want = c64 == old ? v64 : old;
          if (r64 != old || words[1] != want || words[0] != 0x5A5A5A5A5A5A5A5ALL ||
              words[2] != 0x3C3C3C3C3C3C3C3CLL) {
            printf("MISMATCH %s %llx %llx %llx: %llx %llx\n", locked ? "smp" : "plain",
                   (unsigned long long)old, (unsigned long long)v64, (unsigned long long)c64,
                   (unsigned long long)r64, (unsigned long long)words[1]);
            bad = 1;
          }
        }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
