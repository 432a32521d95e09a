/* String built-ins over lengths 0..40 and alignments 0..3 of both operands,
   against the C library: the same bytes with guard bytes around every
   destination left alone, the same pointers, and comparisons of the same
   sign. */
#include <stdio.h>
#include <string.h>

char *p_dst, *p_a, *p_b, *r_ptr;
int n, c, r_int;
void do_strlen(void);
void do_strcmp(void);
void do_strncmp(void);
void do_strchr(void);
void do_strchr_q(void);
void do_strchr_0(void);
void do_strrchr(void);
void do_strcpy(void);
void do_strcat(void);
void do_strncpy(void);
void do_strncpy9(void);
void do_strncat(void);
void do_strncat5(void);
void do_memcmp(void);
void do_memcmp5(void);
void do_memcmp16(void);
void do_memchr(void);

enum { ROOM = 160, GUARD = 16 };
static unsigned char got[ROOM], want[ROOM], a[ROOM], b[ROOM];
static int bad;

static int sign(int v) { return v < 0 ? -1 : v > 0; }

static void fill(unsigned char *buf, int seed) {
  for (int k = 0; k < ROOM; ++k)
    buf[k] = (unsigned char)(k * 37 + seed * 11 + 1) | 1;
}

static void report(const char *what, int len, int da, int sa, int arg) {
  printf("MISMATCH %s length %d alignments %d %d argument %d\n", what, len, da, sa, arg);
  bad = 1;
}

/* A string of len bytes at a + GUARD + sa: letters with one 'q' at len / 2
   and a high byte at len / 3 when long enough. */
static char *text(unsigned char *buf, int len, int at, int seed) {
  memset(buf, 0x55, ROOM);
  unsigned char *s = buf + GUARD + at;
  for (int k = 0; k < len; ++k)
    s[k] = (unsigned char)('a' + (k * 7 + seed) % 16);
  if (len > 2)
    s[len / 2] = 'q';
  if (len > 5)
    s[len / 3] = 0xE9;
  s[len] = 0;
  return (char *)s;
}

static void reads(int len, int da, int sa) {
  char *s = text(a, len, sa, 1);
  p_a = s;
  do_strlen();
  if (r_int != (int)strlen(s))
    report("strlen", len, da, sa, r_int);
  /* equal, then unequal at each position k with bytes below and above */
  for (int k = 0; k <= len; ++k)
    for (int up = 0; up < 2; ++up) {
      char *t = text(b, len, da, 1);
      if (k < len || up)
        t[k] = (char)(up ? (unsigned char)t[k] + 1 : (k < len ? (unsigned char)t[k] - 1 : 0));
      if (k < len && (unsigned char)t[k] == 0)
        t[k] = 1;
      p_a = s;
      p_b = t;
      do_memcmp5();
      if (sign(r_int) != sign(memcmp(s, t, 5)))
        report("memcmp 5", len, da, sa, k);
      do_memcmp16();
      if (sign(r_int) != sign(memcmp(s, t, 16)))
        report("memcmp 16", len, da, sa, k);
      do_strcmp();
      if (sign(r_int) != sign(strcmp(s, t)))
        report("strcmp", len, da, sa, k);
      for (int m = 0; m <= len + 2; m += (len > 8 ? 3 : 1)) {
        n = m;
        do_strncmp();
        if (sign(r_int) != sign(strncmp(s, t, (size_t)m)))
          report("strncmp", len, da, sa, m);
        if (m <= len) {
          do_memcmp();
          if (sign(r_int) != sign(memcmp(s, t, (size_t)m)))
            report("memcmp", len, da, sa, m);
        }
      }
    }
  int chars[] = {'q', 0, 0xE9, 'a', 'z', 'a' + (len % 16), 0x155};
  for (unsigned i = 0; i < sizeof chars / sizeof chars[0]; ++i) {
    p_a = s;
    c = chars[i];
    do_strchr();
    if (r_ptr != strchr(s, (char)c))
      report("strchr", len, da, sa, c);
    do_strrchr();
    if (r_ptr != strrchr(s, (char)c))
      report("strrchr", len, da, sa, c);
    for (int m = 0; m <= len + 1; m += (len > 8 ? 4 : 1)) {
      n = m;
      do_memchr();
      if (r_ptr != memchr(s, (char)c, (size_t)m))
        report("memchr", len, da, sa, c * 100 + m);
    }
  }
  do_strchr_q();
  if (r_ptr != strchr(s, 'q'))
    report("strchr q", len, da, sa, 'q');
  do_strchr_0();
  if (r_ptr != strchr(s, 0))
    report("strchr 0", len, da, sa, 0);
}

/* Runs `proc` with p_dst in got and the C library's `what` in want, both
   destinations holding a string of dlen bytes first. */
static void writes(int len, int da, int sa) {
  char *s = text(a, len, sa, 2);
  for (int kind = 0; kind < 6; ++kind)
    for (int m = 0; m <= len + 3; m += (kind == 2 || kind == 4 ? 1 : len + 4)) {
      int dlen = kind == 2 || kind == 3 || kind == 1 ? 0 : (len + da) % 7;
      fill(got, 3);
      fill(want, 3);
      unsigned char *g = got + GUARD + da, *w = want + GUARD + da;
      memset(g, 'x', (size_t)dlen);
      memset(w, 'x', (size_t)dlen);
      g[dlen] = w[dlen] = 0;
      p_dst = (char *)g;
      p_a = s;
      n = m;
      char *expect = (char *)w;
      const char *what = "";
      switch (kind) {
      case 0:
        what = "strcat";
        do_strcat();
        strcat((char *)w, s);
        break;
      case 1:
        what = "strcpy";
        do_strcpy();
        strcpy((char *)w, s);
        break;
      case 2:
        what = "strncpy";
        do_strncpy();
        strncpy((char *)w, s, (size_t)m);
        break;
      case 3:
        what = "strncpy 9";
        do_strncpy9();
        strncpy((char *)w, s, 9);
        break;
      case 4:
        what = "strncat";
        do_strncat();
        strncat((char *)w, s, (size_t)m);
        break;
      default:
        what = "strncat 5";
        do_strncat5();
        strncat((char *)w, s, 5);
        break;
      }
      if (memcmp(got, want, ROOM) != 0 || r_ptr != (char *)g || expect != (char *)w)
        report(what, len, da, sa, m);
    }
}

/* The largest count, which the built-ins take as unsigned. */
size_t count_max = (size_t)-1;

/* A pointer into a constant string against the C library's pointer into its
   twin: both null, or the same suffix. */
static int same_place(const char *got_p, const char *want_p) {
  if (got_p == 0 || want_p == 0)
    return got_p == want_p;
  return strlen(got_p) == strlen(want_p) && strcmp(got_p, want_p) == 0;
}

/* Variant `which` of constant k at buf + GUARD + at: k, its prefixes, k with
   one byte lowered or raised, k with one byte more (a letter or a high byte);
   3 * strlen(k) + 3 variants. */
static char *variant(unsigned char *buf, const char *k, int which, int at) {
  int kl = (int)strlen(k);
  memset(buf, 0x55, ROOM);
  char *s = (char *)buf + GUARD + at;
  strcpy(s, k);
  if (which >= 1 && which <= kl) {
    s[which - 1] = 0;
  } else if (which > kl && which <= 3 * kl) {
    int j = (which - kl - 1) / 2;
    unsigned char v = (unsigned char)s[j];
    v = (unsigned char)((which - kl - 1) % 2 ? v + 1 : v - 1);
    s[j] = (char)(v ? v : 1);
  } else if (which > 3 * kl) {
    s[kl] = (char)(which == 3 * kl + 1 ? 'x' : 0xE9);
    s[kl + 1] = 0;
  }
  return s;
}

static void constant_reads(int i) {
  const char *k = kstrings[i];
  int kl = (int)strlen(k);
  kprocs[i][K_STRLEN]();
  if (r_int != kl)
    report("constant strlen", kl, 0, 0, r_int);
  for (int w = 0; w < 3 * kl + 3; ++w)
    for (int sa = 0; sa < 4; ++sa) {
      p_a = variant(a, k, w, sa);
      kprocs[i][K_STRCMP]();
      if (sign(r_int) != sign(strcmp(p_a, k)))
        report("constant strcmp", kl, w, sa, r_int);
      kprocs[i][K_STRNCMP5]();
      if (sign(r_int) != sign(strncmp(k, p_a, 5)))
        report("constant strncmp 5", kl, w, sa, r_int);
      kprocs[i][K_STRNCMP_MAX]();
      if (sign(r_int) != sign(strncmp(k, p_a, count_max)))
        report("constant strncmp -1", kl, w, sa, r_int);
      for (int m = 0; m <= kl + 2; ++m) {
        n = m;
        kprocs[i][K_STRNCMP]();
        if (sign(r_int) != sign(strncmp(k, p_a, (size_t)m)))
          report("constant strncmp", kl, w, sa, m);
      }
    }
  int chars[] = {'q', 0, 'a', 'c', 'z', 0xE9, 'q' + 0x100};
  for (unsigned j = 0; j < sizeof chars / sizeof chars[0]; ++j) {
    c = chars[j];
    kprocs[i][K_STRCHR]();
    if (!same_place(r_ptr, strchr(k, (char)c)))
      report("constant strchr", kl, 0, 0, c);
    kprocs[i][K_STRRCHR]();
    if (!same_place(r_ptr, strrchr(k, (char)c)))
      report("constant strrchr", kl, 0, 0, c);
  }
}

/* The writing built-ins from constant k into a destination holding a string
   of dlen bytes at alignment da, with every count 0..strlen(k) + 4 where the
   count is a variable. */
static void constant_writes(int i) {
  const char *k = kstrings[i];
  int kl = (int)strlen(k);
  for (int da = 0; da < 4; ++da)
    for (int dlen = 0; dlen <= 5; dlen += 5)
      for (int kind = K_STRCPY; kind <= K_STRNCAT_MAX; ++kind)
        for (int m = 0; m <= kl + 4; ++m) {
          if (m > 0 && kind != K_STRNCPY && kind != K_STRNCAT)
            break;
          fill(got, 4);
          fill(want, 4);
          char *g = (char *)got + GUARD + da, *w = (char *)want + GUARD + da;
          memset(g, 'x', (size_t)dlen);
          memset(w, 'x', (size_t)dlen);
          g[dlen] = w[dlen] = 0;
          p_dst = g;
          n = m;
          kprocs[i][kind]();
          switch (kind) {
          case K_STRCPY:
            strcpy(w, k);
            break;
          case K_STRCAT:
            strcat(w, k);
            break;
          case K_STRNCPY:
            strncpy(w, k, (size_t)m);
            break;
          case K_STRNCPY3:
            strncpy(w, k, 3);
            break;
          case K_STRNCPY9:
            strncpy(w, k, 9);
            break;
          case K_STRNCPY60:
            strncpy(w, k, 60);
            break;
          case K_STRNCAT:
            strncat(w, k, (size_t)m);
            break;
          case K_STRNCAT3:
            strncat(w, k, 3);
            break;
          default:
            strncat(w, k, count_max);
            break;
          }
          if (memcmp(got, want, ROOM) != 0 || r_ptr != g)
            report("constant write", kl, da, kind, dlen * 100 + m);
        }
}

int main(void) {
  for (int len = 0; len <= 40; ++len)
    for (int da = 0; da < 4; ++da)
      for (int sa = 0; sa < 4; ++sa) {
        reads(len, da, sa);
        writes(len, da, sa);
      }
  for (int i = 0; i < KCOUNT; ++i) {
    constant_reads(i);
    constant_writes(i);
  }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
