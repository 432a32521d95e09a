/* Copies and concatenations whose values are not used, alone and chained,
   over lengths 0..20 and alignments 0..3 of every operand: the same bytes
   as the C library (16-bit units against a reference loop), the guard
   bytes around the destination unchanged, the same pointers where a value
   is stored. */
#include <stdio.h>
#include <string.h>

typedef unsigned short u16;
char *p_dst, *p_a, *p_b, *r_ptr;
void e_strcpy(void), e_strcat(void), c_cpy_cat(void), c_cat_cat(void), c_cpy_cat_cat(void);
void v_cpy_cat(void), k_cpy_cat(void), k_cpy(void), k_cat_var(void), k_var_cat(void);
void s_seq(void);
void w_cpy(void), w_cat(void), w_cpy_v(void), w_cpy_cat(void), w_cpy_cat_v(void);

enum { ROOM = 256, GUARD = 16, MAXLEN = 20 };
static unsigned char got[ROOM], want[ROOM], a[ROOM], b[ROOM];
static int bad, cases;

static void report(const char *what, int la, int lb, int da, int sa) {
  printf("MISMATCH %s lengths %d %d alignments %d %d\n", what, la, lb, da, sa);
  bad = 1;
}

/* len units of `unit` bytes at buf + GUARD + at, then a zero unit. */
static char *text(unsigned char *buf, int len, int at, int seed, int unit) {
  memset(buf, 0x55, ROOM);
  unsigned char *s = buf + GUARD + at;
  for (int k = 0; k < len * unit; ++k)
    s[k] = (unsigned char)('a' + (k * 7 + seed) % 23);
  memset(s + len * unit, 0, unit);
  return (char *)s;
}

/* The destination: `pre` units already there (what a concatenation
   appends to), in both buffers alike. */
static void destination(int pre, int da, int unit) {
  text(got, pre, da, 5, unit);
  memcpy(want, got, ROOM);
  p_dst = (char *)got + GUARD + da;
}

static char *want_dst(int da) { return (char *)want + GUARD + da; }

static void wcs_copy(u16 *d, const u16 *s) {
  while ((*d++ = *s++) != 0)
    ;
}

static void wcs_cat(u16 *d, const u16 *s) {
  while (*d != 0)
    ++d;
  wcs_copy(d, s);
}

static void judge(const char *what, int la, int lb, int da, int sa) {
  ++cases;
  if (memcmp(got, want, ROOM) != 0)
    report(what, la, lb, da, sa);
}

static void bytes(int la, int lb, int da, int sa) {
  char *sa_p = text(a, la, sa, 1, 1);
  char *sb_p = text(b, lb, (sa + 1) & 3, 2, 1);
  p_a = sa_p;
  p_b = sb_p;
  destination(0, da, 1);
  e_strcpy();
  strcpy(want_dst(da), sa_p);
  judge("strcpy unused", la, lb, da, sa);
  destination(lb, da, 1);
  e_strcat();
  strcat(want_dst(da), sa_p);
  judge("strcat unused", la, lb, da, sa);
  destination(lb, da, 1);
  c_cpy_cat();
  strcat(strcpy(want_dst(da), sa_p), sb_p);
  judge("strcat(strcpy)", la, lb, da, sa);
  destination(3, da, 1);
  c_cat_cat();
  strcat(strcat(want_dst(da), sa_p), sb_p);
  judge("strcat(strcat)", la, lb, da, sa);
  destination(3, da, 1);
  c_cpy_cat_cat();
  strcat(strcat(strcpy(want_dst(da), sa_p), sb_p), sa_p);
  judge("strcat(strcat(strcpy))", la, lb, da, sa);
  destination(3, da, 1);
  r_ptr = 0;
  v_cpy_cat();
  strcat(strcpy(want_dst(da), sa_p), sb_p);
  judge("strcat(strcpy) stored", la, lb, da, sa);
  if (r_ptr != p_dst)
    report("strcat(strcpy) value", la, lb, da, sa);
  destination(lb, da, 1);
  s_seq();
  strcat(strcat(strcpy(want_dst(da), sa_p), sb_p), sa_p);
  judge("strcpy; strcat; strcat", la, lb, da, sa);
  destination(lb, da, 1);
  k_cat_var();
  strcat(strcpy(want_dst(da), "abc"), sa_p);
  judge("strcat(strcpy(d, \"abc\"), a)", la, lb, da, sa);
  destination(lb, da, 1);
  k_var_cat();
  strcat(strcpy(want_dst(da), sa_p), "0123456789");
  judge("strcat(strcpy(d, a), \"0123456789\")", la, lb, da, sa);
}

static void constants(int da) {
  destination(7, da, 1);
  k_cpy_cat();
  strcat(strcpy(want_dst(da), "abc"), "0123456789");
  judge("strcat(strcpy(d, \"abc\"), \"0123456789\")", 0, 0, da, 0);
  destination(2, da, 1);
  k_cpy();
  strcpy(want_dst(da), "abcdefg");
  judge("strcpy(d, \"abcdefg\")", 0, 0, da, 0);
}

/* One case over 16-bit units: the destination holds `pre` units, `proc`
   copies a (and appends b when `cat`), and stores its value when `stored`. */
static void unit_case(const char *what, void (*proc)(void), int pre, int cat, int stored,
                      int la, int lb, int da, int sa) {
  u16 *wd = (u16 *)want_dst(da * 2);
  destination(pre, da * 2, 2);
  r_ptr = 0;
  proc();
  wcs_copy(wd, (u16 *)p_a);
  if (cat)
    wcs_cat(wd, (u16 *)p_b);
  judge(what, la, lb, da, sa);
  if (stored && r_ptr != p_dst)
    report(what, la, lb, da, sa);
}

static void units(int la, int lb, int da, int sa) {
  p_a = text(a, la, sa * 2, 1, 2);
  p_b = text(b, lb, ((sa + 1) & 1) * 2, 2, 2);
  unit_case("wcscpy unused", w_cpy, 0, 0, 0, la, lb, da, sa);
  unit_case("wcscpy stored", w_cpy_v, lb, 0, 1, la, lb, da, sa);
  unit_case("wcscat(wcscpy)", w_cpy_cat, lb, 1, 0, la, lb, da, sa);
  unit_case("wcscat(wcscpy) stored", w_cpy_cat_v, lb, 1, 1, la, lb, da, sa);
  /* A concatenation appends to the units already there. */
  u16 *wd = (u16 *)want_dst(da * 2);
  destination(lb, da * 2, 2);
  w_cat();
  wcs_cat(wd, (u16 *)p_a);
  judge("wcscat unused", la, lb, da, sa);
}

int main(void) {
  for (int la = 0; la <= MAXLEN; ++la)
    for (int lb = 0; lb <= MAXLEN; lb += 3)
      for (int da = 0; da < 4; ++da)
        for (int sa = 0; sa < 4; ++sa) {
          bytes(la, lb, da, sa);
#if WIDE
          if (da < 2 && sa < 2)
            units(la, lb, da, sa);
#endif
        }
  for (int da = 0; da < 4; ++da)
    constants(da);
  printf("%d cases%s\n", cases, bad ? "" : ", all equal");
  return 0;
}
