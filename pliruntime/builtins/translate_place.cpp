// TRANSLATE, REVERSE, placing a string left, right or centred, and GETENV.
#include "bit_fetch.h"
#include "internal.h"
#include "win32/environment.h"

#include <cstring>

using namespace pli;

namespace {

// Unit is the character size in bytes; whole characters are moved, so a double-byte character
// keeps its byte order. Source and target must not overlap, since early writes would destroy
// characters still to be read.
template <int Unit>
void reverse(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
             int8_t target_varying) {
  const uint8_t *src = varying_operand(s, length, varying);
  auto *t = static_cast<uint8_t *>(target);
  int32_t count = target_length;
  if (target_varying > 0) {
    // For a varying source, length is by now the value of its prefix, put there by
    // varying_operand.
    count = length < target_length ? length : target_length;
    store_native_prefix(t, count);
    t += 2;
  }
  for (int32_t i = 0; i < count; ++i)
    std::memcpy(t + Unit * i, src + Unit * (count - 1 - i), Unit);
}

// The run time's GETENV result block: capacity, then the characters.
struct GetenvBlock {
  // Blocks are allocated 5 bytes larger than this value: 4 for the field itself and one spare
  // after the text.
  uint32_t capacity;
  char text[1];
};

// One block for the run time; the multithread build keeps it per thread.
void *&getenv_block() { return pliThreadTia()->getenv_buffer; }

} // namespace

extern "C" {

void ORXPBCTD(const void *r, int32_t r_length, const void *p, int32_t p_length, uint8_t *table,
              uint8_t pad) {
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<uint8_t>(i);
  const auto *pr = static_cast<const uint8_t *>(r);
  const auto *pp = static_cast<const uint8_t *>(p);
  // Running backwards lets the first of repeated characters in p win: p 'aba' with r 'xyz' leaves
  // a mapped to x. Characters of p beyond the end of r map to pad.
  for (int32_t k = p_length; k >= 1; --k)
    table[pp[k - 1]] = k <= r_length ? pr[k - 1] : pad;
}

void ORXPBCTR(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying, const uint8_t *table) {
  const uint8_t *src = varying_operand(s, length, varying);
  // Never more than the target holds.
  if (target_length >= 0 && length > target_length)
    length = target_length;
  auto *t = static_cast<uint8_t *>(target);
  if (target_varying > 0) {
    store_native_prefix(t, length);
    t += 2;
  }
  // Only length bytes are written; the rest of a longer nonvarying target stays as it was.
  for (int32_t i = 0; i < length; ++i)
    t[i] = table[src[i]];
}

void ORXPBCTB() {}

void ORXPBCRV(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying) {
  reverse<1>(s, length, varying, target, target_length, target_varying);
}

void ORXPBGRV(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying) {
  reverse<2>(s, length, varying, target, target_length, target_varying);
}

void ORXPBBRV(const void *s, int32_t bits, int32_t offset, void *target) {
  const auto *p = static_cast<const uint8_t *>(s);
  auto *t = static_cast<uint8_t *>(target);
  // The loop below only sets one bits, so the target has to start as zeros.
  std::memset(t, 0, (bits + 7) / 8);
  for (int32_t i = 0; i < bits; ++i) {
    // With offset 2 and bits 3, source bits 4, 3 and 2 go to target bits 0, 1 and 2.
    int64_t k = static_cast<int64_t>(offset) + bits - 1 - i;
    if ((p[k >> 3] >> (7 - (k & 7))) & 1)
      t[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
  }
}

void ORXPBCCR(const void *s, int32_t length, int8_t varying, void *target, int32_t target_length,
              int8_t target_varying, const uint8_t *pad, int32_t code) {
  const uint8_t *src = varying_operand(s, length, varying);
  // A varying target must arrive with its prefix set: that length replaces target_length as the
  // width to fill, and the prefix is not rewritten.
  uint8_t *t = varying_operand(target, target_length, target_varying);
  int32_t S = length, T = target_length;
  int odd = code == 1 ? 1 : 0;
  if (T <= S) {
    // Code -2 keeps the left end, 2 the right end, and other codes the middle. Cutting 6
    // characters to 3 starts at index 2 with code 1, but at index 1 with the other centring codes.
    int32_t from = code == -2 ? 0 : code == 2 ? S - T : (S - T + odd) / 2;
    std::memmove(t, src + from, T > 0 ? T : 0);
    return;
  }
  if (S == 0) {
    std::memset(t, *pad, T);
    return;
  }
  int32_t left = code == -2 ? 0 : code == 2 ? T - S : (T - S + odd) / 2;
  std::memset(t, *pad, left);
  std::memmove(t + left, src, S);
  std::memset(t + left + S, *pad, T - S - left);
}

// The returned text lives in the thread's block, so it lasts only until the same thread calls
// again, which may overwrite or free it.
const char *ORXPBGTE(const char *name) {
  void *&slot = getenv_block();
  if (slot == nullptr) {
    slot = ORXPPGDA(85);
    static_cast<GetenvBlock *>(slot)->capacity = 80;
  }
  auto *block = static_cast<GetenvBlock *>(slot);
  DWORD n = GetEnvironmentVariableA(name, block->text, block->capacity);
  // For a buffer that is too small, Windows returns the size needed with the zero byte: 100
  // characters give n = 101, and the second call then returns 100, below the new capacity.
  if (n >= block->capacity) {
    ORXPPGDL(0, &slot);
    slot = ORXPPGDA(n + 5);
    block = static_cast<GetenvBlock *>(slot);
    block->capacity = n;
    n = GetEnvironmentVariableA(name, block->text, block->capacity);
  }
  // A variable that is missing, empty, or has outgrown the new block between the two calls gives
  // an empty string.
  if (n == 0 || n >= block->capacity)
    block->text[0] = 0;
  return block->text;
}

} // extern "C"
