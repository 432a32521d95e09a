// The host comparisons, the assignments and the display format on the paths
// that conditional breakpoints and monitor windows take.
#include "cobol_data.h"
#include "qtrrlib.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Code 1052 is the host form of zoned with two decimals, so the digits ending in 12300 stand for
// 123.00 and equal the binary 123. The last byte carries the plus sign in its high half and the
// digit 0 in its low half.
void HostZonedAgainstSigned(benchmark::State &state) {
  const CobItemDesc d1{COBT_BINARY_SIGNED, 1, 8};
  const CobItemDesc d2{1052, 1, 18};
  const int64_t v = 123;
  const unsigned char host[18] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0,
                                  0xF0, 0xF0, 0xF0, 0xF0, 0xF1, 0xF2, 0xF3, 0xF0, 0xC0};
  int32_t result = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QTRGCHEQ(&d1, &v, &d2, host, &result));
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

// Here the scaled operand is binary: 1152 is 1000 + 150 + 2, signed with two decimals, so 12300
// means 123.00 and matches the zoned 123.
void HostBinaryAgainstZoned(benchmark::State &state) {
  const CobItemDesc d1{COBT_ZONED, 1, 18};
  const CobItemDesc d2{1152, 1, 8};
  const char *zoned = "000000000000000123";
  const unsigned char host[8] = {0, 0, 0, 0, 0, 0, 0x30, 0x0C}; // 12300
  int32_t result = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QTRGCHEQ(&d1, zoned, &d2, host, &result));
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

// With two decimals in both codes used below, -1234567 is stored as the digits 123456700 with a
// minus sign. The 18 bytes of out hold the longer of the two results, one byte per zoned digit.
void assignLoop(benchmark::State &state, uint16_t code) {
  const CobItemDesc source{COBT_BINARY_SIGNED, 1, 8};
  const CobItemDesc target{code, 1, 18};
  const int64_t v = -1234567;
  unsigned char out[18] = {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(QTRGCOBA(&source, &v, &target, out));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

void SignedIntoHostZoned(benchmark::State &state) { assignLoop(state, 1052); }
void SignedIntoPacked(benchmark::State &state) { assignLoop(state, 202); }

void PackedDisplay(benchmark::State &state) {
  const uint16_t format = COBFMT_PACKED;
  const uint32_t length = 10;
  // Two digits per byte with the sign in the last half byte: D makes this -12345678.
  const unsigned char packed[10] = {0, 0, 0, 0, 0, 0x01, 0x23, 0x45, 0x67, 0x8D};
  char buffer[64];
  _qtrDebugBuf = buffer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QTRGCOBF(&format, &length, packed));
    benchmark::DoNotOptimize(buffer);
  }
  // The global must not keep pointing at buffer, which ends with this function.
  _qtrDebugBuf = nullptr;
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(HostZonedAgainstSigned);
BENCHMARK(HostBinaryAgainstZoned);
BENCHMARK(SignedIntoHostZoned);
BENCHMARK(SignedIntoPacked);
BENCHMARK(PackedDisplay);

} // namespace
