/* __memmove of every shape against the C library's: the same bytes when the
   destination overlaps the source from below or above, or not at all,
   nothing else of the buffer changed, the destination as the value. The
   including driver first includes the table of the procedures of known
   counts ("twin.h", from the corpus generator). */
#include <stdio.h>
#include <string.h>

char *p_dst, *p_src, *r_ptr;
int n;
void var(void);

enum { ROOM = 160, BASE = 48 };
static unsigned char buf[ROOM], want[ROOM];
static int bad, checks;

static void pattern(unsigned char *b, int seed) {
  for (int k = 0; k < ROOM; ++k)
    b[k] = (unsigned char)(k * 29 + seed * 7 + 3);
}

/* One move of len bytes from BASE + s to BASE + s + shift, by proc (or by
   var with the count in n when proc is null). */
static void check(void (*proc)(void), int len, int s, int shift) {
  pattern(buf, len + shift);
  memcpy(want, buf, ROOM);
  memmove(want + BASE + s + shift, want + BASE + s, (size_t)len);
  p_src = (char *)buf + BASE + s;
  p_dst = p_src + shift;
  r_ptr = 0;
  n = len;
  if (proc)
    proc();
  else
    var();
  ++checks;
  if (memcmp(buf, want, ROOM) != 0 && bad++ < 20)
    printf("MISMATCH %s length %d source offset %d shift %d\n", proc ? "known" : "run-time", len,
           s, shift);
  if (r_ptr != p_dst && bad++ < 20)
    printf("MISMATCH value length %d source offset %d shift %d\n", len, s, shift);
}

int main(void) {
  int count = (int)(sizeof lengths / sizeof lengths[0]);
  for (int i = 0; i < count; ++i)
    for (int s = 0; s < 4; ++s)
      for (int shift = -44; shift <= 44; ++shift)
        if (shift > -10 && shift < 10 ? 1 : shift % 11 == 0) {
          check(procs[i], lengths[i], s, shift);
          check(0, lengths[i], s, shift);
        }
  printf("%d checks%s\n", checks, bad ? "" : ", all equal");
  return 0;
}
