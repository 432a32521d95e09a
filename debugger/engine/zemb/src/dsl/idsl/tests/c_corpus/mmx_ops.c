/* MMX code through the compiler's intrinsics. */
#include <mmintrin.h>

/* Works on 64-bit MMX values as packed 8, 16 and 32-bit integers. MMX registers share storage with
   the x87 stack, so the functions that return an int or nothing call _mm_empty before they return,
   while those returning an __m64 leave that to the caller. */
__m64 add_words(__m64 a, __m64 b) { return _mm_add_pi16(a, b); }

int saturating_sum(const __m64 *v, int n) {
  __m64 acc = _mm_setzero_si64();
  for (int i = 0; i < n; ++i)
    acc = _mm_adds_pi16(acc, v[i]);
  /* Folds four lanes into the lowest: 1, 2, 3, 4 become 4 and 6, then 10. The loop saturates, but
     these additions wrap. */
  acc = _mm_add_pi16(acc, _mm_srli_si64(acc, 32));
  acc = _mm_add_pi16(acc, _mm_srli_si64(acc, 16));
  int r = _mm_cvtsi64_si32(acc) & 0xFFFF;
  _mm_empty();
  return r;
}

void blend(__m64 *out, const __m64 *a, const __m64 *b, int n, int shift) {
  for (int i = 0; i < n; ++i) {
    /* Each mask lane is all ones or all zeros, so the and/andnot pair picks the larger word
       without a branch. */
    __m64 mask = _mm_cmpgt_pi16(a[i], b[i]);
    __m64 hi = _mm_and_si64(mask, a[i]);
    __m64 lo = _mm_andnot_si64(mask, b[i]);
    __m64 x = _mm_or_si64(hi, lo);
    x = _mm_slli_pi16(x, 3);
    /* Shifts 32-bit lanes, so the low bit of each upper word moves into the word below. */
    x = _mm_srai_pi32(x, 1);
    x = _mm_sll_pi16(x, _mm_cvtsi32_si64(shift));
    out[i] = _mm_xor_si64(x, _mm_cmpeq_pi8(a[i], b[i]));
  }
  _mm_empty();
}

__m64 pack_unpack(__m64 a, __m64 b) {
  __m64 p = _mm_packs_pi16(a, b);
  /* The unsigned pack clamps to 0 to 255 and the signed one to -128 to 127: 300 gives 255 here and
     127 in p. */
  __m64 q = _mm_packs_pu16(a, b);
  __m64 r = _mm_unpacklo_pi8(p, q);
  __m64 s = _mm_unpackhi_pi16(p, q);
  __m64 t = _mm_unpacklo_pi32(r, s);
  __m64 u = _mm_packs_pi32(t, a);
  return _mm_madd_pi16(_mm_mulhi_pi16(u, t), _mm_mullo_pi16(r, s));
}

__m64 arith(__m64 a, __m64 b) {
  __m64 x = _mm_sub_pi8(a, b);
  x = _mm_subs_pu8(x, b);
  x = _mm_adds_pu16(x, a);
  x = _mm_sub_pi32(x, _mm_add_pi32(a, b));
  x = _mm_srl_si64(x, _mm_cvtsi32_si64(5));
  x = _mm_srli_pi32(x, 2);
  x = _mm_slli_si64(x, 9);
  return _mm_sra_pi16(x, b);
}

/* Any nonzero i selects the upper half. The value is moved to an int before the MMX state is
   cleared. */
int lane(__m64 a, int i) {
  int r = i ? _mm_cvtsi64_si32(_mm_srli_si64(a, 32)) : _mm_cvtsi64_si32(a);
  _mm_empty();
  return r;
}
