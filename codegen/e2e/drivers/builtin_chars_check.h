/* Character comparison and concatenation built-ins: the routines record
   what they are called with. */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Fills sa and sb with texts, sets the lengths and calls chars(), which calls back into the
   routines defined here. _CLC counts its calls and returns a real comparison, while the two
   concatenation routines only log their arguments. main then checks the comparison results, the
   number of _CLC calls and the logged words. */
unsigned char sa[16], sb[16];
int32_t na, nb, v1, v2, r_var, r_eq8, r_8_7, r_0;
void chars(void);

static int clc_calls;
static int bad;

static int sign(int v) { return (v > 0) - (v < 0); }

/* Compares the common length, then the longer string is the greater. */
int _CLC(const unsigned char *x, int nx, const unsigned char *y, int ny) {
  ++clc_calls;
  int c = memcmp(x, y, (size_t)(nx < ny ? nx : ny));
  /* With a length of 0 memcmp gives 0 and the lengths decide: 0 against 1 is -1. */
  return c != 0 ? sign(c) : sign(nx - ny);
}

/* Every call's arguments, one call after the other: routine, count, words. */
static int32_t log_words[64];
/* Next free word of the log. A call adds six words and two for each pair, with no bounds check,
   and main sets it back to 0 before each chars(). */
static int log_length;

/* The second word counts the arguments, four fixed ones and two for each pair, so one pair logs 6.
   The caller starts and ends ap. */
static void record(int routine, int32_t a1, int32_t a2, int32_t a3, int32_t pairs, va_list ap) {
  log_words[log_length++] = routine;
  log_words[log_length++] = 4 + 2 * pairs;
  log_words[log_length++] = a1;
  log_words[log_length++] = a2;
  log_words[log_length++] = a3;
  log_words[log_length++] = pairs;
  for (int i = 0; i < 2 * pairs; ++i)
    log_words[log_length++] = va_arg(ap, int32_t);
}

void _xilconc(int32_t a1, int32_t a2, int32_t a3, int32_t pairs, ...) {
  va_list ap;
  va_start(ap, pairs);
  record(1, a1, a2, a3, pairs, ap);
  va_end(ap);
}

void _xilaconc(int32_t a1, int32_t a2, int32_t a3, int32_t pairs, ...) {
  va_list ap;
  va_start(ap, pairs);
  record(2, a1, a2, a3, pairs, ap);
  va_end(ap);
}

static void expect(const char *what, int64_t got, int64_t want) {
  if (got == want)
    return;
  printf("MISMATCH %s: %lld, wanted %lld (na %d nb %d)\n", what, (long long)got, (long long)want,
         na, nb);
  bad = 1;
}

int main(void) {
  static const char *texts[] = {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNP", "ABCDEFGXIJKLMNO",
                                "ABCDEFG", "", "ZZZZZZZZZZZZZZZ"};
  static const int lengths[] = {0, 1, 7, 8, 15, 16};
  int nt = (int)(sizeof texts / sizeof texts[0]);
  int nl = (int)(sizeof lengths / sizeof lengths[0]);
  for (int i = 0; i < nt; ++i)
    for (int j = 0; j < nt; ++j)
      for (int l = 0; l < nl; ++l) {
        /* The texts have at most 15 characters and are copied without their terminator, so the
           rest of the 16 bytes stays blank and a length of 16 compares blanks too. */
        memset(sa, ' ', sizeof sa);
        memset(sb, ' ', sizeof sb);
        memcpy(sa, texts[i], strlen(texts[i]));
        memcpy(sb, texts[j], strlen(texts[j]));
        na = lengths[l];
        /* Shifting the index by i + j pairs each na with different nb, equal when i + j is a
           multiple of 6. */
        nb = lengths[(l + i + j) % nl];
        v1 = i * 100 + j;
        v2 = -l;
        clc_calls = 0;
        log_length = 0;
        chars();
        int want_var = sign(memcmp(sa, sb, (size_t)(na < nb ? na : nb)));
        expect("clc variable", r_var, want_var != 0 ? want_var : sign(na - nb));
        /* Only the sign is compared here, as this result does not come from _CLC, which returns
           exactly -1, 0 or 1. */
        expect("clc 8 8", sign(r_eq8), sign(memcmp(sa, sb, 8)));
        int c87 = sign(memcmp(sa, sb, 7));
        /* When the first seven bytes agree, the left string is longer and so the greater. */
        expect("clc 8 7", r_8_7, c87 != 0 ? c87 : 1);
        expect("clc 0 0", r_0, 0);
        /* "__clc" of equal non-zero constant lengths calls no routine. */
        expect("_CLC calls", clc_calls, 3);
        /* Four calls in order: _xilconc with 0, 1 and 2 pairs, then _xilaconc with 1 pair, in 6 +
           8 + 10 + 8 = 32 words. */
        const int32_t want[] = {1,  4, 11, 12, 13, 0,  1,  6,  21, v1, 23, 1,  v2, 25, 1,  8,
                                31, 32, 33, 2,  34, v1, 36, 37, 2,  6,  41, 42, 43, 1,  v2, 45};
        int n = (int)(sizeof want / sizeof want[0]);
        expect("concatenation words", log_length, n);
        /* Stopping at the shorter length keeps a short log from being compared with words left by
           an earlier round. */
        for (int w = 0; w < n && w < log_length; ++w)
          expect("concatenation word", log_words[w], want[w]);
      }
  printf("%s\n", bad ? "wrong" : "right");
  return bad;
}
