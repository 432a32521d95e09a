/* Built-ins over strings of 16-bit units, lengths 0..40 and alignments 0..3
   (in units) of both operands, against reference loops over unsigned short:
   the same units with guard units around every destination left alone, the
   same pointers, and comparisons of the same sign. */
#include <stdio.h>
#include <string.h>

/* Runs built-ins on prepared operands and compares each result with that of a plain loop. The
   globals are the interface to the procedures: the driver stores operands in them, makes the call,
   then reads r_int or r_ptr. main sweeps lengths and alignments through reads and writes, then
   takes the constants in kstrings through constant_reads and constant_writes. A mismatch does not
   stop the run; report prints it and sets bad, which becomes the exit status. */
typedef unsigned short u16;
char *p_dst, *p_a, *p_b, *r_ptr;
int n, c, r_int;
void do_wcslen(void);
void do_wcscmp(void);
void do_wcsncmp(void);
void do_wcschr(void);
void do_wcschr_q(void);
void do_wcsrchr(void);
void do_wcscpy(void);
void do_wcscat(void);
void do_wcsncpy(void);
void do_wcsncat(void);

/* Both sizes are in units. The furthest unit touched in writes is index 65: 16 guard units,
   alignment 3, 6 units already there, 40 appended and a terminator. */
enum { ROOM = 160, GUARD = 16 };
static u16 got[ROOM], want[ROOM], a[ROOM], b[ROOM];
static int bad;

static int sign(int v) { return v < 0 ? -1 : v > 0; }
static int len16(const u16 *s) {
  int k = 0;
  while (s[k])
    ++k;
  return k;
}
/* Compares at most limit units as unsigned values and returns exactly -1, 0 or 1; limit 0 gives 0.
   Callers pass 1 << 30 to mean no limit. */
static int cmp16(const u16 *s, const u16 *t, int limit) {
  for (int k = 0; k < limit; ++k) {
    if (s[k] != t[k])
      return s[k] < t[k] ? -1 : 1;
    if (s[k] == 0)
      return 0;
  }
  return 0;
}
static const u16 *chr16(const u16 *s, u16 ch) {
  for (;; ++s) {
    /* Testing for a match before the end makes a search for 0 return the terminator's address, not
       null; rchr16 keeps the same order. */
    if (*s == ch)
      return s;
    if (*s == 0)
      return 0;
  }
}
static const u16 *rchr16(const u16 *s, u16 ch) {
  const u16 *last = 0;
  for (;; ++s) {
    if (*s == ch)
      last = s;
    if (*s == 0)
      return last;
  }
}
/* Pads with zeros up to m units, but writes no terminator when m is not above the length of s:
   "abc" with m 2 stores just two units. */
static void ncpy16(u16 *d, const u16 *s, int m) {
  int k = 0;
  for (; k < m && s[k]; ++k)
    d[k] = s[k];
  for (; k < m; ++k)
    d[k] = 0;
}
/* Writes up to m + 1 units, since the terminator comes on top of the count. With an empty d and a
   huge m it is a plain copy, which is how the wcscpy cases use it. */
static void ncat16(u16 *d, const u16 *s, int m) {
  d += len16(d);
  int k = 0;
  for (; k < m && s[k]; ++k)
    d[k] = s[k];
  d[k] = 0;
}

/* The final | 1 keeps every unit nonzero, so a terminator that was not written cannot be masked by
   a zero already in the buffer. */
static void fill(u16 *buf, int seed) {
  for (int k = 0; k < ROOM; ++k)
    buf[k] = (u16)(k * 977 + seed * 11 + 1) | 1;
}

static void report(const char *what, int len, int da, int sa, int arg) {
  printf("MISMATCH %s length %d alignments %d %d argument %d\n", what, len, da, sa, arg);
  bad = 1;
}

/* len units with one 0x415 at len / 2 and a unit above 0x7FFF at len / 3. */
static u16 *text(u16 *buf, int len, int at, int seed) {
  for (int k = 0; k < ROOM; ++k)
    buf[k] = 0x5555;
  u16 *s = buf + GUARD + at;
  /* These units lie between 0x61 and 0x270, so the only zero in the string is the one stored at
     len. */
  for (int k = 0; k < len; ++k)
    s[k] = (u16)(0x61 + (k * 7 + seed) % 16 + (k % 3) * 0x100);
  if (len > 2)
    s[len / 2] = 0x415;
  /* From length 6 on the two positions differ (2 and 3 at length 6), so this store leaves the
     0x415 in place. */
  if (len > 5)
    s[len / 3] = 0xE901;
  s[len] = 0;
  return s;
}

static void reads(int len, int da, int sa) {
  u16 *s = text(a, len, sa, 1);
  p_a = (char *)s;
  do_wcslen();
  if (r_int != len16(s))
    report("wcslen", len, da, sa, r_int);
  for (int k = 0; k <= len; ++k)
    for (int up = 0; up < 2; ++up) {
      u16 *t = text(b, len, da, 1);
      /* At k == len, up 0 leaves t equal to s, and up 1 turns t's terminator into 1, making t the
         longer string. Smaller k change one unit by one in either direction. */
      if (k < len || up)
        t[k] = (u16)(up ? t[k] + 1 : (k < len ? t[k] - 1 : 0));
      if (k < len && t[k] == 0)
        t[k] = 1;
      p_a = (char *)s;
      p_b = (char *)t;
      do_wcscmp();
      if (sign(r_int) != sign(cmp16(s, t, 1 << 30)))
        report("wcscmp", len, da, sa, k);
      /* Counts run past the terminator to len + 2; above length 8 only every third is tried. */
      for (int m = 0; m <= len + 2; m += (len > 8 ? 3 : 1)) {
        n = m;
        do_wcsncmp();
        if (sign(r_int) != cmp16(s, t, m))
          report("wcsncmp", len, da, sa, m);
      }
    }
  /* 0x7A never occurs in the text, so null is expected. 0x10061 does not fit a unit, and the
     reference searches for its low 16 bits, 0x61. */
  int units[] = {0x415, 0, 0xE901, 0x61, 0x7A, 0x61 + (len % 16), 0x10061};
  for (unsigned i = 0; i < sizeof units / sizeof units[0]; ++i) {
    p_a = (char *)s;
    c = units[i];
    do_wcschr();
    if (r_ptr != (char *)chr16(s, (u16)c))
      report("wcschr", len, da, sa, c);
    do_wcsrchr();
    if (r_ptr != (char *)rchr16(s, (u16)c))
      report("wcsrchr", len, da, sa, c);
  }
  do_wcschr_q();
  if (r_ptr != (char *)chr16(s, 0x415))
    report("wcschr 0x415", len, da, sa, 0x415);
}

static void writes(int len, int da, int sa) {
  u16 *s = text(a, len, sa, 2);
  for (int kind = 0; kind < 4; ++kind)
    for (int m = 0; m <= len + 3; m += (kind >= 2 ? 1 : len + 4)) {
      /* The copies start from an empty destination; the appends find 0 to 6 units there, for
         example (5 + 3) % 7 = 1. */
      int dlen = kind == 1 || kind == 2 ? 0 : (len + da) % 7;
      fill(got, 3);
      fill(want, 3);
      u16 *g = got + GUARD + da, *w = want + GUARD + da;
      for (int k = 0; k < dlen; ++k)
        g[k] = w[k] = (u16)(0x178 + k);
      g[dlen] = w[dlen] = 0;
      p_dst = (char *)g;
      p_a = (char *)s;
      n = m;
      const char *what = "";
      switch (kind) {
      case 0:
        what = "wcscat";
        do_wcscat();
        ncat16(w, s, 1 << 30);
        break;
      case 1:
        what = "wcscpy";
        do_wcscpy();
        ncat16(w, s, 1 << 30);
        break;
      case 2:
        what = "wcsncpy";
        do_wcsncpy();
        ncpy16(w, s, m);
        break;
      default:
        what = "wcsncat";
        do_wcsncat();
        ncat16(w, s, m);
        break;
      }
      /* Comparing the whole arrays also catches stray writes before or after the string, as both
         began with the same fill. */
      if (memcmp(got, want, sizeof got) != 0 || r_ptr != (char *)g)
        report(what, len, da, sa, m);
    }
}

/* A pointer into a constant against the reference's pointer into its twin:
   both null, or the same suffix. */
static int same_place(const u16 *got_p, const u16 *want_p) {
  if (got_p == 0 || want_p == 0)
    return got_p == want_p;
  return len16(got_p) == len16(want_p) && cmp16(got_p, want_p, 1 << 30) == 0;
}

/* Variant `which` of constant k at buf + GUARD + at: k, its prefixes, k with
   one unit lowered or raised, k with one unit more; 3 * len16(k) + 3 of them. */
static u16 *variant(u16 *buf, const u16 *k, int which, int at) {
  int kl = len16(k);
  for (int j = 0; j < ROOM; ++j)
    buf[j] = 0x5555;
  u16 *s = buf + GUARD + at;
  for (int j = 0; j <= kl; ++j)
    s[j] = k[j];
  if (which >= 1 && which <= kl) {
    s[which - 1] = 0;
  } else if (which > kl && which <= 3 * kl) {
    /* Each position takes two consecutive numbers, lowered then raised. With kl 3, which 4 and 5
       change unit 0, and 9 raises unit 2. */
    int j = (which - kl - 1) / 2;
    u16 v = (u16)((which - kl - 1) % 2 ? s[j] + 1 : s[j] - 1);
    /* A change that lands on 0 would shorten the string, so 1 is stored instead. */
    s[j] = v ? v : 1;
  } else if (which > 3 * kl) {
    /* 0xF001 against the constant's terminator tells unsigned from signed comparison: as a signed
       16-bit value it would sort below 0. */
    s[kl] = which == 3 * kl + 1 ? 0x78 : 0xF001;
    s[kl + 1] = 0;
  }
  return s;
}

static void constant_reads(int i) {
  const u16 *k = kstrings[i];
  int kl = len16(k);
  kprocs[i][K_WCSLEN]();
  if (r_int != kl)
    report("constant wcslen", kl, 0, 0, r_int);
  for (int w = 0; w < 3 * kl + 3; ++w)
    for (int sa = 0; sa < 4; ++sa) {
      u16 *s = variant(a, k, w, sa);
      p_a = (char *)s;
      kprocs[i][K_WCSCMP]();
      if (sign(r_int) != sign(cmp16(s, k, 1 << 30)))
        report("constant wcscmp", kl, w, sa, r_int);
      kprocs[i][K_WCSNCMP_MAX]();
      /* The constant is the first operand here and in the counted comparison below, but the second
         in wcscmp above, so the expected signs are reversed. */
      if (sign(r_int) != sign(cmp16(k, s, 1 << 30)))
        report("constant wcsncmp -1", kl, w, sa, r_int);
      for (int m = 0; m <= kl + 2; ++m) {
        n = m;
        kprocs[i][K_WCSNCMP]();
        if (sign(r_int) != cmp16(k, s, m))
          report("constant wcsncmp", kl, w, sa, m);
      }
    }
  int units[] = {0x415, 0, 0xE901, 0x61, 0x7A, 0x162, 0x10415};
  for (unsigned j = 0; j < sizeof units / sizeof units[0]; ++j) {
    c = units[j];
    kprocs[i][K_WCSCHR]();
    if (!same_place((const u16 *)r_ptr, chr16(k, (u16)c)))
      report("constant wcschr", kl, 0, 0, c);
    kprocs[i][K_WCSRCHR]();
    if (!same_place((const u16 *)r_ptr, rchr16(k, (u16)c)))
      report("constant wcsrchr", kl, 0, 0, c);
  }
}

/* The writing built-ins from constant k into a destination holding dlen
   units at alignment da, with every count 0..len16(k) + 4 where the count is
   a variable. */
static void constant_writes(int i) {
  const u16 *k = kstrings[i];
  int kl = len16(k);
  for (int da = 0; da < 4; ++da)
    for (int dlen = 0; dlen <= 5; dlen += 5)
      for (int kind = K_WCSCPY; kind <= K_WCSNCAT_MAX; ++kind)
        for (int m = 0; m <= kl + 4; ++m) {
          /* Kinds without a variable count need a single pass. */
          if (m > 0 && kind != K_WCSNCPY && kind != K_WCSNCAT)
            break;
          fill(got, 4);
          fill(want, 4);
          u16 *g = got + GUARD + da, *w = want + GUARD + da;
          for (int j = 0; j < dlen; ++j)
            g[j] = w[j] = (u16)(0x178 + j);
          g[dlen] = w[dlen] = 0;
          p_dst = (char *)g;
          n = m;
          kprocs[i][kind]();
          switch (kind) {
          case K_WCSCPY:
            /* Emptying the twin first turns the append into a copy from the start; old units
               beyond the new terminator stay and are compared too. */
            w[0] = 0;
            ncat16(w, k, 1 << 30);
            break;
          case K_WCSCAT:
            ncat16(w, k, 1 << 30);
            break;
          case K_WCSNCPY:
            ncpy16(w, k, m);
            break;
          case K_WCSNCPY3:
            ncpy16(w, k, 3);
            break;
          case K_WCSNCPY40:
            ncpy16(w, k, 40);
            break;
          case K_WCSNCAT:
            ncat16(w, k, m);
            break;
          case K_WCSNCAT3:
            ncat16(w, k, 3);
            break;
          default:
            ncat16(w, k, 1 << 30);
            break;
          }
          /* The last argument packs two numbers: 503 means dlen 5 and count 3. */
          if (memcmp(got, want, sizeof got) != 0 || r_ptr != (char *)g)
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
