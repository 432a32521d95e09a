/* __memset of every shape against the C library's: the same bytes, guard
   bytes around the destination unchanged, the destination as the value.
   The including driver first includes the table of the procedures of known
   counts ("twin.h", from the corpus generator). */
#include <stdio.h>
#include <string.h>

/* Every check lays down a pattern, builds the wanted buffer with the C library's memset, runs one
   procedure and compares all ROOM bytes, so a write outside the range shows as well as a wrong
   fill. Procedures of known counts are picked by the index into lengths, the others read n, and
   p_dst and c carry the destination and fill. The verdict is in the output, as main returns 0
   either way. */
char *p_dst, *r_ptr;
int n, c;
/* The size must stay at least ROOM, since pattern and judge work on that many bytes of da. */
unsigned char da[1200] __attribute__((aligned(8)));
void var(void), var_unused(void), var_symbol(void);

enum { ROOM = 1200, GUARD = 16 };
static unsigned char dst[ROOM], want[ROOM];
static int bad, checks;

static void pattern(unsigned char *buf, size_t size, int seed) {
  for (size_t k = 0; k < size; ++k)
    buf[k] = (unsigned char)(k * 29 + seed * 7 + 3);
}

static void judge(const char *what, const unsigned char *got, int len, int at, int fill) {
  ++checks;
  if (memcmp(got, want, ROOM) != 0 && bad++ < 20)
    printf("MISMATCH %s length %d alignment %d fill %d\n", what, len, at, fill);
}

static void value(const char *what, int len, int at) {
  /* bad rises only on a mismatch, and judge shares it, so at most 20 lines are printed in all. */
  if (r_ptr != p_dst && bad++ < 20)
    printf("MISMATCH %s value length %d alignment %d\n", what, len, at);
}

int main(void) {
  int count = (int)(sizeof lengths / sizeof lengths[0]);
  /* memset uses only the low byte of the fill: 0x1A5 must act as 0xA5 and -1 as 0xFF. */
  static const int fills[] = {0, 1, 0x7F, 0x80, 0xFF, 0x1A5, -1};
  for (int i = 0; i < count; ++i) {
    int len = lengths[i];
    pattern(da, ROOM, 1);
    memcpy(want, da, ROOM);
    /* The procedure takes no fill from here, so 165, like 90 below, has to equal the constant it
       was built with. */
    memset(want, 165, (size_t)len);
    ks_procs[i]();
    judge("symbol", da, len, 0, 165);
    for (int at = 0; at < 8; ++at) {
      p_dst = (char *)dst + GUARD + at;
      pattern(dst, ROOM, 2);
      memcpy(want, dst, ROOM);
      memset(want + GUARD + at, 90, (size_t)len);
      r_ptr = 0;
      kp_procs[i]();
      judge("constant fill", dst, len, at, 90);
      value("constant fill", len, at);
      for (unsigned f = 0; f < sizeof fills / sizeof fills[0]; ++f) {
        c = fills[f];
        pattern(dst, ROOM, 3);
        memcpy(want, dst, ROOM);
        memset(want + GUARD + at, c, (size_t)len);
        /* p_dst stays the same through this loop, so without the reset the pointer left by the
           previous call would pass. */
        r_ptr = 0;
        kv_procs[i]();
        judge("run-time fill", dst, len, at, c);
        value("run-time fill", len, at);
        n = len;
        pattern(dst, ROOM, 4);
        memcpy(want, dst, ROOM);
        memset(want + GUARD + at, c, (size_t)len);
        r_ptr = 0;
        var();
        judge("run-time count", dst, len, at, c);
        value("run-time count", len, at);
      }
      pattern(dst, ROOM, 5);
      memcpy(want, dst, ROOM);
      memset(want + GUARD + at, 0, (size_t)len);
      /* n still holds len from the loop above, but c is left at -1, and the wanted fill is 0
         regardless. */
      var_unused();
      judge("run-time count, value unused", dst, len, at, 0);
    }
    n = len;
    c = 0x3C;
    pattern(da, ROOM, 6);
    memcpy(want, da, ROOM);
    memset(want, c, (size_t)len);
    var_symbol();
    judge("run-time count into a symbol", da, len, 0, c);
  }
  printf("%d checks%s\n", checks, bad ? "" : ", all equal");
  return 0;
}
