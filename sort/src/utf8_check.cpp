#include "utf8_check.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VLQN_UTF8_VECTOR 1
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif
#endif

namespace vlqn {

size_t utf8CharacterLength(const unsigned char *p, size_t left) {
  auto follows = [&](size_t k) { return (p[k] & 0xC0) == 0x80; };
  unsigned c = p[0];
  if (c < 0x80)
    return 1;
  if (c < 0xC2 || c > 0xF4)
    return 0;
  if (c < 0xE0)
    return left >= 2 && follows(1) ? 2 : 0;
  if (c < 0xF0) {
    if (left < 3 || !follows(1) || !follows(2))
      return 0;
    return (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0) ? 0 : 3;
  }
  if (left < 4 || !follows(1) || !follows(2) || !follows(3))
    return 0;
  return (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90) ? 0 : 4;
}

namespace {

bool scalarWellFormed(const unsigned char *p, const unsigned char *e) {
  while (p < e) {
    if (e - p >= 8) {
      // ASCII eight bytes at a time, up to the first other byte.
      const size_t ascii = leadingAscii8(p);
      p += ascii;
      if (ascii == 8)
        continue;
    }
    size_t n = utf8CharacterLength(p, static_cast<size_t>(e - p));
    if (n == 0)
      return false;
    p += n;
  }
  return true;
}

#ifdef VLQN_UTF8_VECTOR
// The errors a byte and the one before it can show, one bit each, looked up by the high
// and low half of the first byte and the high half of the second: a pair is wrong when
// all three lookups share a bit.
constexpr uint8_t kTooShort = 1 << 0;  // a lead byte or ASCII after a lead byte
constexpr uint8_t kTooLong = 1 << 1;   // a continuation byte after ASCII
constexpr uint8_t kOverlong3 = 1 << 2; // E0 followed by 80 .. 9F
constexpr uint8_t kTooLarge = 1 << 3;  // past U+10FFFF: F4 90 .. and F5 .. FF
constexpr uint8_t kSurrogate = 1 << 4; // ED A0 .. BF
constexpr uint8_t kOverlong2 = 1 << 5; // C0 and C1
constexpr uint8_t kTooLarge1000 = 1 << 6;
constexpr uint8_t kOverlong4 = 1 << 6; // F0 80 .. 8F
constexpr uint8_t kTwoContinuations = 1 << 7;
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;

__attribute__((target("ssse3"))) inline __m128i lookup(__m128i table, __m128i index) {
  return _mm_shuffle_epi8(table, index);
}

__attribute__((target("ssse3"))) inline __m128i high(__m128i v) {
  return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

// The error bits of the sixteen bytes of INPUT, PREVIOUS the sixteen before them.
__attribute__((target("ssse3"))) inline __m128i blockErrors(__m128i input, __m128i previous) {
  const __m128i first_high = _mm_setr_epi8(
      kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
      static_cast<char>(kTwoContinuations), static_cast<char>(kTwoContinuations),
      static_cast<char>(kTwoContinuations), static_cast<char>(kTwoContinuations),
      kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
      kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
  const __m128i first_low = _mm_setr_epi8(
      static_cast<char>(kCarry | kOverlong3 | kOverlong2 | kOverlong4),
      static_cast<char>(kCarry | kOverlong2), static_cast<char>(kCarry),
      static_cast<char>(kCarry), static_cast<char>(kCarry | kTooLarge),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000 | kSurrogate),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000),
      static_cast<char>(kCarry | kTooLarge | kTooLarge1000));
  const __m128i second_high = _mm_setr_epi8(
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
      static_cast<char>(kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 |
                        kTooLarge1000 | kOverlong4),
      static_cast<char>(kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge),
      static_cast<char>(kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge),
      static_cast<char>(kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge),
      kTooShort, kTooShort, kTooShort, kTooShort);
  __m128i before1 = _mm_alignr_epi8(input, previous, 15);
  __m128i special = _mm_and_si128(
      _mm_and_si128(lookup(first_high, high(before1)),
                    lookup(first_low, _mm_and_si128(before1, _mm_set1_epi8(0x0F)))),
      lookup(second_high, high(input)));
  // The third and fourth bytes of a character must be continuations (and are where the
  // pairs say two continuations follow each other).
  __m128i before2 = _mm_alignr_epi8(input, previous, 14);
  __m128i before3 = _mm_alignr_epi8(input, previous, 13);
  __m128i third = _mm_subs_epu8(before2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  __m128i fourth = _mm_subs_epu8(before3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(must, special);
}

__attribute__((target("ssse3"))) bool vectorWellFormed(const unsigned char *p,
                                                       const unsigned char *e) {
  __m128i previous = _mm_setzero_si128();
  __m128i errors = _mm_setzero_si128();
  while (e - p >= 16) {
    __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // ASCII after a whole character: nothing to look at.
    if (_mm_movemask_epi8(_mm_or_si128(input, previous)) != 0)
      errors = _mm_or_si128(errors, blockErrors(input, previous));
    previous = input;
    p += 16;
  }
  // The last bytes, fewer than sixteen, and zeros after them: a character cut at the end
  // is one whose next byte is not a continuation. They are the end of the sixteen bytes
  // before E (the text has that many), moved to the front.
  static const signed char kMoves[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                         11, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  size_t rest = static_cast<size_t>(e - p);
  __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(e - 16));
  __m128i moves = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kMoves + 16 - rest));
  __m128i input = _mm_shuffle_epi8(last, moves);
  errors = _mm_or_si128(errors, blockErrors(input, previous));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}

// The C library's answer, found when it started: the compiler's own test would have every
// program that carries this code ask the processor again at its start.
bool haveVector() {
#ifdef CPU_FEATURE_ACTIVE
  static const bool have = CPU_FEATURE_ACTIVE(SSSE3);
#else
  static const bool have = __builtin_cpu_supports("ssse3");
#endif
  return have;
}
#endif

} // namespace

bool wellFormedUtf8Text(const char *p, const char *e) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  const auto *end = reinterpret_cast<const unsigned char *>(e);
#ifdef VLQN_UTF8_VECTOR
  // A text of fewer than sixteen bytes is looked at a character at a time.
  if (end - u >= 16 && haveVector())
    return vectorWellFormed(u, end);
#endif
  return scalarWellFormed(u, end);
}

} // namespace vlqn
