// Packed decimal arithmetic and FLOAT to FIXED DECIMAL against the same work on
// native integers and std::to_chars; compare the pairs' times in one run.
#include "pli_test_support.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

using namespace plitest;

namespace {

// Packed operands go through the runtime's arithmetic calls in packed(), and through unpack, an
// __int128 operation and pack128 in native(), which therefore times the conversions too. Both
// build equal operands from digits(), so their results can be compared. A packed number holds two
// digits per byte and ends with a digit and a sign, where B or D means negative: the bytes 12 3D
// read as -123.
__int128 unpack(const uint8_t *p, int precision) {
  int len = precision / 2 + 1;
  __int128 v = 0;
  for (int i = 0; i < len - 1; ++i)
    v = v * 100 + (p[i] >> 4) * 10 + (p[i] & 0xF);
  v = v * 10 + (p[len - 1] >> 4);
  uint8_t s = p[len - 1] & 0xF;
  return (s == 0xB || s == 0xD) ? -v : v;
}

// The bytes are filled from the right, the last digit with its sign first: -123 at precision 3
// gives 3D, then 12. Digits beyond the precision's bytes are dropped.
void pack128(__int128 v, uint8_t *p, int precision) {
  int len = precision / 2 + 1;
  bool negative = v < 0;
  // Negating as unsigned is defined even for the smallest __int128.
  unsigned __int128 m = negative ? -static_cast<unsigned __int128>(v) : v;
  p[len - 1] = static_cast<uint8_t>(((m % 10) << 4) | (negative ? 0xD : 0xC));
  m /= 10;
  for (int i = len - 2; i >= 0; --i) {
    unsigned d = static_cast<unsigned>(m % 100);
    m /= 100;
    p[i] = static_cast<uint8_t>(((d / 10) << 4) | (d % 10));
  }
}

// The first digit is the caller's, so a nonzero one gives exactly n significant digits: digits(4,
// '3') is 3741.
std::string digits(int n, char first) {
  std::string s(1, first);
  for (int i = 1; i < n; ++i)
    s += static_cast<char>('0' + (i * 7) % 10);
  return s;
}

enum class Op { Add, Multiply, Divide };

void packed(benchmark::State &state, Op op) {
  int p = static_cast<int>(state.range(0));
  // At 31 digits the factor has 7, so the product has at most 38 digits and, with these operands,
  // still fits __int128 in native(). The same rule stands there and must change along with this
  // one.
  int pb = op == Op::Multiply ? (p == 31 ? 7 : 9) : p - 4;
  Bytes a = pack(digits(p, '9'), p), b = pack(digits(pb, '3'), pb);
  uint8_t r[40];
  for (auto _ : state) {
    switch (op) {
    case Op::Add:
      // One digit more than the longer operand leaves room for a carry.
      ORXPXDAD(a.data(), p, b.data(), pb, r, p + 1);
      break;
    case Op::Multiply:
      ORXPXDMD(a.data(), p, b.data(), pb, r, p + pb);
      break;
    case Op::Divide:
      ORXPXDDD(a.data(), p, b.data(), pb, r, p);
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}

void native(benchmark::State &state, Op op) {
  int p = static_cast<int>(state.range(0));
  int pb = op == Op::Multiply ? (p == 31 ? 7 : 9) : p - 4;
  Bytes a = pack(digits(p, '9'), p), b = pack(digits(pb, '3'), pb);
  uint8_t r[40];
  for (auto _ : state) {
    __int128 x = unpack(a.data(), p), y = unpack(b.data(), pb);
    benchmark::DoNotOptimize(x);
    switch (op) {
    case Op::Add:
      pack128(x + y, r, p + 1);
      break;
    case Op::Multiply:
      pack128(x * y, r, p + pb);
      break;
    case Op::Divide:
      pack128(x / y, r, p);
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}

void float_to_decimal(benchmark::State &state) {
  PLI_DESCRIPTOR fd = floatDesc(FloatFormat::Long), dd = fixedDec(15, 2);
  double x = 1234567.891;
  uint8_t r[16];
  for (auto _ : state) {
    ORXPCHFD(&x, &fd, r, &dd);
    benchmark::DoNotOptimize(r);
    // The input changes on each pass, so the conversion cannot be computed once and reused.
    x += 0.01;
  }
}

void to_chars_fixed(benchmark::State &state) {
  double x = 1234567.891;
  char text[64];
  for (auto _ : state) {
    auto res = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
    benchmark::DoNotOptimize(res.ptr);
    x += 0.01;
  }
}

// Each Arg reaches the function as state.range(0), the precision of the first operand.
BENCHMARK_CAPTURE(packed, ORXPXDAD, Op::Add)->Arg(15)->Arg(31);
BENCHMARK_CAPTURE(native, int128_add, Op::Add)->Arg(15)->Arg(31);
BENCHMARK_CAPTURE(packed, ORXPXDMD, Op::Multiply)->Arg(15)->Arg(31);
BENCHMARK_CAPTURE(native, int128_multiply, Op::Multiply)->Arg(15)->Arg(31);
BENCHMARK_CAPTURE(packed, ORXPXDDD, Op::Divide)->Arg(15)->Arg(31);
BENCHMARK_CAPTURE(native, int128_divide, Op::Divide)->Arg(15)->Arg(31);
BENCHMARK(float_to_decimal);
BENCHMARK(to_chars_fixed);

} // namespace

BENCHMARK_MAIN();
