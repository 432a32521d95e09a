/* Integer conversions and relations as values against C, the cases taken
   from the corpus generator's tables. */
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "twin.h"

/* Two passes share res: conv() results fill the first CONVERSION_COUNT slots and rels() results
   follow them. In both, main loads the source globals, presets res, makes the call and recomputes
   each entry of the generator's tables in long long, which holds signed and unsigned 4-byte values
   alike. */
signed char a51, k51;
unsigned char a61, k61;
short a52, k52;
unsigned short a62, k62;
int a54, k54, x5, y5, z5;
unsigned a64, k64, x6, y6, z6;
int res[CONVERSION_COUNT + RELATION_COUNT];
void conv(void);
void rels(void);

/* v as an integer of the type and size (wrapping). */
static long long as(long long v, int type, int size) {
  unsigned long long mask = size == 4 ? 0xffffffffull : (1ull << (8 * size)) - 1;
  unsigned long long u = (unsigned long long)v & mask;
  /* Type 5 is signed: 128 at size 1 has bit 7 set, so the bits above the mask are filled and -128
     comes back. Type 6 gives 128. */
  if (type == 5 && (u >> (8 * size - 1)) & 1)
    return (long long)(u | ~mask);
  return (long long)u;
}

/* Stores a and k in the pair of globals for this type and size, cut to that width; another
   combination stores nothing. */
static void set_source(int type, int size, long long a, long long k) {
  if (size == 1 && type == 5)
    a51 = (signed char)a, k51 = (signed char)k;
  if (size == 1 && type == 6)
    a61 = (unsigned char)a, k61 = (unsigned char)k;
  if (size == 2 && type == 5)
    a52 = (short)a, k52 = (short)k;
  if (size == 2 && type == 6)
    a62 = (unsigned short)a, k62 = (unsigned short)k;
  if (size == 4 && type == 5)
    a54 = (int)a, k54 = (int)k;
  if (size == 4 && type == 6)
    a64 = (unsigned)a, k64 = (unsigned)k;
}

/* b is the left operand. Codes outside 18 to 22 are taken as "not equal". */
static int holds(int relation, long long b, long long a) {
  switch (relation) {
  case 18:
    return b == a;
  case 19:
    return b >= a;
  case 20:
    return b > a;
  case 21:
    return b <= a;
  case 22:
    return b < a;
  default:
    return b != a;
  }
}

int main(void) {
  static const long long values[] = {0,       1,       -1,     5,      127,    128,
                                     255,     256,     0x7fff, 0x8000, 0xffff, 0x12345678,
                                     INT_MAX, INT_MIN, -129,   -32769};
  const int n = sizeof values / sizeof values[0];
  int bad = 0, checked = 0;
  for (int i = 0; i < n; ++i) {
    /* Every source holds values[i]; the register form adds values[n-1-i]. */
    for (int c = 0; c < CONVERSION_COUNT; ++c)
      set_source(conversions[c].from_type, conversions[c].from_size, values[i], values[n - 1 - i]);
    memset(res, 0, sizeof res);
    conv();
    for (int c = 0; c < CONVERSION_COUNT; ++c) {
      int st = conversions[c].from_type, ss = conversions[c].from_size;
      int tt = conversions[c].to_type, ts = conversions[c].to_size;
      long long v = as(values[i], st, ss);
      /* The sum wraps in the source type before it is converted. For a signed byte, 127 is paired
         with 0x12345678, which cuts to 120; 247 then wraps to -9. */
      if (conversions[c].in_register)
        v = as(v + as(values[n - 1 - i], st, ss), st, ss);
      long long want = as(v, tt, ts);
      long long got = 0;
      /* Just the target's ts bytes are taken from the slot, so what lies beyond them is not
         judged; as() then extends them by the target's type. */
      memcpy(&got, &res[c], ts);
      got = as(got, tt, ts);
      ++checked;
      if (got != want) {
        printf("MISMATCH conversion %d (%d:%d to %d:%d%s) of %lld: got %lld, C %lld\n", c, st, ss,
               tt, ts, conversions[c].in_register ? " in a register" : "", values[i], got, want);
        bad = 1;
      }
    }
  }
  static const long long pairs[] = {INT_MIN, -1, 0, 1, 5, INT_MAX};
  const int m = sizeof pairs / sizeof pairs[0];
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      x5 = (int)pairs[i], y5 = (int)pairs[j], z5 = 1000 + i;
      x6 = (unsigned)pairs[i], y6 = (unsigned)pairs[j], z6 = 2000 + j;
      /* A slot that rels() leaves alone reads 0x5a5a5a5a, which is no expected result. */
      memset(res, 0x5a, sizeof res);
      rels();
      for (int r = 0; r < RELATION_COUNT; ++r) {
        int u = relations[r].is_unsigned, form = relations[r].form;
        /* Widening x6 keeps it non-negative: -1 becomes 4294967295, so holds() orders it as
           unsigned. */
        long long x = u ? (long long)x6 : x5, y = u ? (long long)y6 : y5;
        /* Form 3 compares x with 5, form 4 compares 5 with x, and the others compare x with y. */
        long long b = form == 4 ? 5 : x, a = form == 3 || form == 4 ? (form == 4 ? x : 5) : y;
        int want = holds(relations[r].relation, b, a);
        /* Form 2 adds the relation to z: a true signed one with i = 0 gives 1001. */
        if (form == 2)
          want += u ? (int)z6 : z5;
        int got = res[CONVERSION_COUNT + r];
        ++checked;
        if (got != want) {
          printf("MISMATCH relation %d (%s, form %d) of %lld, %lld: got %d, C %d\n",
                 relations[r].relation, u ? "unsigned" : "signed", form, x, y, got, want);
          bad = 1;
        }
      }
    }
  printf("%d results %s\n", checked, bad ? "differ" : "agree");
  return bad;
}
