// Private helpers shared by the run time's sources.
#pragma once

#include "orxws20.h"

#include <cstdint>
#include <cstring>

struct PLI_THREAD_EXIT;

namespace pli {

inline int packed_length(int precision) { return precision / 2 + 1; }
inline bool negative_sign(uint8_t nibble) { return nibble == 0xB || nibble == 0xD; }
inline int scale_of(const PLI_DESCRIPTOR *d) { return static_cast<int>(d->arith.scale) - 128; }
inline bool is_complex(const PLI_DESCRIPTOR *d) { return d->arith.flags & PLI_FLAG_COMPLEX; }
inline bool is_unsigned(const PLI_DESCRIPTOR *d) { return d->arith.flags & PLI_FLAG_UNSIGNED; }

// Checks a packed field of len bytes; raises ERROR (ONCODE 8097) when invalid.
// Returns true when the field was valid.
bool check_packed(const void *field, int len);
bool packed_valid(const void *field, int len);

// Value of a packed field of at most 9 digits (checked first).
int32_t packed_to_int(const void *field, int precision);

// Decimal digits, least significant first.
constexpr int kMaxDigits = 160;
struct Digits {
  int n = 0;
  uint8_t d[kMaxDigits];
};

// The 2L-1 digit nibbles of a packed field (pad nibble included).
void digits_from_packed(const uint8_t *field, int len, Digits &out);
// Writes the low 2L-1 digits and the sign nibble into a field of len bytes.
void digits_to_packed(const Digits &in, uint8_t *field, int len, uint8_t sign);
void digits_trim(Digits &x);
bool digits_zero(const Digits &x);
int digits_compare(const Digits &a, const Digits &b);
void digits_add(const Digits &a, const Digits &b, Digits &out);
void digits_sub(const Digits &a, const Digits &b, Digits &out); // a >= b
void digits_mul(const Digits &a, const Digits &b, Digits &out);
void digits_from_u64(uint64_t v, Digits &out);
// q = a / m; returns a % m (m nonzero, below 2^40).
uint64_t digits_div_small(const Digits &a, uint64_t m, Digits &q);
// out = a * m (m below 2^40).
void digits_mul_small(const Digits &a, uint64_t m, Digits &out);
// q = a / b, r = a % b (b nonzero).
void digits_divmod(const Digits &a, const Digits &b, Digits &q, Digits &r);

// FLOAT helpers.
int float_size(const PLI_DESCRIPTOR *d);
long double load_ieee(const void *value, const PLI_DESCRIPTOR *d);
// Rounds v to the IEEE format of d and stores it. A finite v beyond the
// format's range raises OVERFLOW, a non-zero one below its smallest normal
// value UNDERFLOW; the processor's masked result is stored when the ON-unit
// returns.
void store_ieee(void *target, const PLI_DESCRIPTOR *d, long double v);
// The conditions of an extended result r made from finite operands: OVERFLOW
// when it is infinite, UNDERFLOW when it is below the smallest normal value
// (or 0, where NONZERO says the exact result is not).
void check_extended_range(long double r, bool nonzero);
// Distance from a FLOAT part to the next (extended parts occupy 16 bytes).
int part_size(const PLI_DESCRIPTOR *d);
void store_extended(void *target, long double v);
long double load_extended(const void *source);

// FIXED BINARY storage size.
int fixed_bin_size(const PLI_DESCRIPTOR *d);
// Raw bits of a FIXED BINARY value, sign-extended for signed forms.
uint64_t fixed_bin_bits(const void *value, const PLI_DESCRIPTOR *d);
// Writes the low bytes of v at the width and byte order of d.
void store_bits(void *target, const PLI_DESCRIPTOR *d, uint64_t v);

// While alive, an ON-unit of the evaluator's arithmetic entries turns an
// overflow of the result into the condition the caller asked for: with
// selector 0 ON SIZE SIGNAL FIXEDOVERFLOW, otherwise ON FIXEDOVERFLOW SIGNAL
// SIZE.
class OverflowReport {
public:
  explicit OverflowReport(int32_t selector);
  ~OverflowReport();
  OverflowReport(const OverflowReport &) = delete;
  OverflowReport &operator=(const OverflowReport &) = delete;

private:
  KBR_REGISTRATION registration_{};
  PLI_BLOCK_INFO block_{};
  PLI_FRAME_RECORD record_{};
  PLI_ONUNIT_ENTRY units_[2]{};
};

// ASCII and EBCDIC translation tables.
extern const uint8_t *const kAsciiToEbcdic;
extern const uint8_t *const kEbcdicToAscii;

// The multithread library's process-wide locks, held for a scope (a GO TO that
// unwinds through the scope gives the lock back). The single-thread library
// takes none.
enum class RunTimeLock { Fetch, StorageFile, Display, Dump };
class LockGuard {
public:
  explicit LockGuard(RunTimeLock lock);
  ~LockGuard();
  LockGuard(const LockGuard &) = delete;
  LockGuard &operator=(const LockGuard &) = delete;

private:
  [[maybe_unused]] void *handle_ = nullptr;
};

// The bookkeeping of the program heap and of tracked blocks: shared by the
// threads of the multithread library as the allocator under it is, so held
// under one lock there; nothing in the single-thread library.
class AllocatorGuard {
public:
  AllocatorGuard();
  ~AllocatorGuard();
  AllocatorGuard(const AllocatorGuard &) = delete;
  AllocatorGuard &operator=(const AllocatorGuard &) = delete;
};

// The current thread's exit point (the label its thread body leaves by), or
// null in the main thread and in threads the run time did not start.
const PLI_THREAD_EXIT *thread_exit_point();
// GO TO the thread's exit point when it is set; otherwise returns.
void leave_thread_if_started();

} // namespace pli
