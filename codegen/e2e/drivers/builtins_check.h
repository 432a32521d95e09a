/* __memcpy, __memmove, __memset and __strcat over lengths 0..40 and
   alignments 0..3 of both operands, against the C library: the same bytes,
   the destination as the result, guard bytes around the destination left
   alone. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

char *p_dst, *p_src, *r_result;
int n, c;
void do_memcpy(void);
void do_memmove(void);
void do_memset(void);
void do_strcat(void);

enum { ROOM = 128, GUARD = 16 };
static unsigned char got[ROOM], want[ROOM], source[ROOM];
static int bad;

static void fill(unsigned char *b, int seed) {
  for (int k = 0; k < ROOM; ++k)
    b[k] = (unsigned char)(k * 37 + seed * 11 + 1);
}

static void check(const char *what, int len, int da, int sa, char *result, char *dst) {
  if (memcmp(got, want, ROOM) != 0 || result != dst) {
    printf("MISMATCH %s length %d alignments %d %d%s\n", what, len, da, sa,
           result != dst ? " (result)" : "");
    bad = 1;
  }
}

int main(void) {
  for (int len = 0; len <= 40; ++len)
    for (int da = 0; da < 4; ++da)
      for (int sa = 0; sa < 4; ++sa) {
        /* memcpy from another buffer */
        fill(got, 1);
        fill(want, 1);
        fill(source, 2);
        p_dst = (char *)got + GUARD + da;
        p_src = (char *)source + GUARD + sa;
        n = len;
        do_memcpy();
        memcpy(want + GUARD + da, source + GUARD + sa, (size_t)len);
        check("memcpy", len, da, sa, r_result, p_dst);
        /* memmove within one buffer, both directions */
        for (int dir = 0; dir < 2; ++dir) {
          fill(got, 3);
          fill(want, 3);
          int d = GUARD + da + (dir ? 5 : 0), s = GUARD + sa + (dir ? 0 : 5);
          p_dst = (char *)got + d;
          p_src = (char *)got + s;
          n = len;
          do_memmove();
          memmove(want + d, want + s, (size_t)len);
          check(dir ? "memmove up" : "memmove down", len, da, sa, r_result, p_dst);
        }
        /* memset */
        fill(got, 4);
        fill(want, 4);
        p_dst = (char *)got + GUARD + da;
        c = 0x100 + len * 7 + sa;
        n = len;
        do_memset();
        memset(want + GUARD + da, c, (size_t)len);
        check("memset", len, da, sa, r_result, p_dst);
        /* strcat: a string of sa bytes, then one of len bytes */
        fill(got, 5);
        fill(want, 5);
        memset(source, 0, ROOM);
        memset(source + GUARD, 'a' + sa, (size_t)len);
        got[GUARD + da + sa] = want[GUARD + da + sa] = 0;
        memset(got + GUARD + da, 'x', (size_t)sa);
        memset(want + GUARD + da, 'x', (size_t)sa);
        p_dst = (char *)got + GUARD + da;
        p_src = (char *)source + GUARD;
        do_strcat();
        strcat((char *)want + GUARD + da, (char *)source + GUARD);
        check("strcat", len, da, sa, r_result, p_dst);
      }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
