/* __memcpy of every shape against the C library's: the same bytes, guard
   bytes around the destination unchanged, the destination as the value.
   The including driver first includes the table of the procedures of known
   counts ("twin.h", from the corpus generator). */
#include <stdio.h>
#include <string.h>

char *p_dst, *p_src, *r_ptr;
int n;
unsigned char da[640] __attribute__((aligned(8))), sa[640] __attribute__((aligned(8)));
void var(void), var_unused(void);

enum { ROOM = 700, GUARD = 16 };
static unsigned char dst[ROOM], src[ROOM], want[ROOM];
static int bad, checks;

static void pattern(unsigned char *buf, size_t size, int seed) {
  for (size_t k = 0; k < size; ++k)
    buf[k] = (unsigned char)(k * 29 + seed * 7 + 3);
}

static void judge(const char *what, const unsigned char *got, const unsigned char *expect,
                  size_t size, int len, int da_off, int sa_off) {
  ++checks;
  if (memcmp(got, expect, size) != 0 && bad++ < 20)
    printf("MISMATCH %s length %d alignments %d %d\n", what, len, da_off, sa_off);
}

int main(void) {
  int count = (int)(sizeof lengths / sizeof lengths[0]);
  for (int i = 0; i < count; ++i) {
    int len = lengths[i];
    /* Between the aligned arrays; the value is not used. */
    pattern(da, sizeof da, 1);
    pattern(sa, sizeof sa, 2);
    memcpy(want, da, sizeof da);
    memcpy(want, sa, (size_t)len);
    symbol_procs[i]();
    judge("symbols", da, want, sizeof da, len, 0, 0);
    /* Between pointers of every alignment; the value is the destination. */
    for (int d = 0; d < 4; ++d)
      for (int s = 0; s < 4; ++s) {
        pattern(dst, ROOM, 3);
        pattern(src, ROOM, 4);
        memcpy(want, dst, ROOM);
        memcpy(want + GUARD + d, src + GUARD + s, (size_t)len);
        p_dst = (char *)dst + GUARD + d;
        p_src = (char *)src + GUARD + s;
        r_ptr = 0;
        pointer_procs[i]();
        judge("pointers", dst, want, ROOM, len, d, s);
        if (r_ptr != p_dst && bad++ < 20)
          printf("MISMATCH value length %d alignments %d %d\n", len, d, s);
        pattern(dst, ROOM, 5);
        memcpy(want, dst, ROOM);
        memcpy(want + GUARD + d, src + GUARD + s, (size_t)len);
        n = len;
        r_ptr = 0;
        var();
        judge("run-time count", dst, want, ROOM, len, d, s);
        if (r_ptr != p_dst && bad++ < 20)
          printf("MISMATCH run-time count value length %d alignments %d %d\n", len, d, s);
        pattern(dst, ROOM, 6);
        memcpy(want, dst, ROOM);
        memcpy(want + GUARD + d, src + GUARD + s, (size_t)len);
        var_unused();
        judge("run-time count, value unused", dst, want, ROOM, len, d, s);
      }
  }
  printf("%d checks%s\n", checks, bad ? "" : ", all equal");
  return 0;
}
