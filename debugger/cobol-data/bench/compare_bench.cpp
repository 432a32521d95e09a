// QTRGCEQ per column: the frame and the run-time calls of one comparison.
#include "cobol_data.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// The areas start zeroed and have to hold the largest operand, the 100 bytes of the text case.
struct Pair {
  CobItemDesc desc1{}, desc2{};
  unsigned char data1[128] = {};
  unsigned char data2[128] = {};
};

void run(benchmark::State &state, const Pair &p) {
  int32_t result = 0;
  for (auto _ : state) {
    // Without DoNotOptimize the compiler could drop work whose result is never used.
    benchmark::DoNotOptimize(QTRGCEQ(&p.desc1, p.data1, &p.desc2, p.data2, &result));
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void PackedAgainstSigned(benchmark::State &state) {
  Pair p;
  p.desc1.type = COBT_BINARY_SIGNED;
  const int64_t v = 123;
  std::memcpy(p.data1, &v, 8);
  // The number added to the type is the count of decimals, so the digits 123 stand for 1.23 and
  // the two operands differ.
  p.desc2.type = COBT_PACKED + 2;
  const unsigned char packed[10] = {0, 0, 0, 0, 0, 0, 0, 0x01, 0x23, 0x0C}; // 1.23
  std::memcpy(p.data2, packed, 10);
  run(state, p);
}

void ZonedAgainstZoned(benchmark::State &state) {
  Pair p;
  p.desc1.type = COBT_ZONED;
  std::memcpy(p.data1, "000000000000000123", 18);
  p.desc2.type = COBT_ZONED + 2;
  // With two decimals these digits mean 123.00, which equals the first operand only after scaling.
  std::memcpy(p.data2, "000000000000012300", 18);
  run(state, p);
}

void TextAgainstText(benchmark::State &state) {
  Pair p;
  p.desc1 = {COBT_ALPHANUMERIC, 1, 100};
  p.desc2 = {COBT_ALPHANUMERIC, 1, 100};
  // Both texts are equal throughout, so no early difference can end the comparison.
  std::memset(p.data1, 'A', 100);
  std::memset(p.data2, 'A', 100);
  run(state, p);
}

BENCHMARK(PackedAgainstSigned);
BENCHMARK(ZonedAgainstZoned);
BENCHMARK(TextAgainstText);

} // namespace

BENCHMARK_MAIN();
