// Character conversions against the standard library's: text to FIXED DECIMAL
// and FLOAT against std::from_chars, values to text against std::to_chars, and
// a picture encode against snprintf; compare the pairs' times in one run.
#include "pli_test_support.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>

using namespace plitest;

namespace {

// Times the runtime's conversion calls beside their standard library counterparts on comparable
// values. Descriptors and operands are built ahead of each loop, so the loop holds just the
// conversions, and DoNotOptimize keeps their unread results alive. FromChars does two conversions
// per pass, so it compares with CharToFixedDec and CharToFloatLong added together, while the two
// benchmarks producing text do two each.
const PLI_KIND_RECORD kChar{8, 0, 0, 0, 0};
const char kText[] = "  -12345678901.25";

void CharToFixedDec(benchmark::State &state) {
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, sizeof kText - 1), td = fixedDec(15, 2);
  // Fifteen packed digits and a sign take 15 / 2 + 1 = 8 bytes, exactly this buffer.
  uint8_t out[8];
  for (auto _ : state) {
    ORXPCCAA(kText, &kChar, &sd, out, &td);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(CharToFixedDec);

void CharToFloatLong(benchmark::State &state) {
  PLI_DESCRIPTOR sd = stringDesc(PLI_FORM_CHAR, sizeof kText - 1),
                 td = floatDesc(FloatFormat::Long);
  double out;
  for (auto _ : state) {
    ORXPCCAA(kText, &kChar, &sd, &out, &td);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(CharToFloatLong);

void FromChars(benchmark::State &state) {
  // std::from_chars does not skip leading blanks, so the two in kText are stepped over.
  const char *first = kText + 2;
  for (auto _ : state) {
    double d = 0;
    long long i = 0;
    std::from_chars(first, kText + sizeof kText - 1, d);
    // The minus and eleven digits make 12 characters, which ends the integer before the decimal
    // point.
    std::from_chars(first, first + 12, i);
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(FromChars);

void FixedDecAndFloatToChar(benchmark::State &state) {
  Bytes v = pack("-12345678901.25", 15, 2);
  PLI_DESCRIPTOR sd = fixedDec(15, 2), fd = floatDesc(FloatFormat::Long);
  PLI_DESCRIPTOR td = stringDesc(PLI_FORM_CHAR, 24);
  double x = -12345678901.25;
  char out[24];
  for (auto _ : state) {
    ORXPCACA(v.data(), &sd, out, &kChar, &td);
    ORXPCACA(&x, &fd, out, &kChar, &td);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(FixedDecAndFloatToChar);

void ToChars(benchmark::State &state) {
  double x = -12345678901.25;
  // This is the decimal value times 100, the integer that a scale of 2 stands for.
  long long i = -1234567890125;
  char out[32];
  for (auto _ : state) {
    std::to_chars(out, out + 32, i);
    std::to_chars(out, out + 32, x, std::chars_format::scientific, 15);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(ToChars);

void PictureEncode(benchmark::State &state) {
  // $$$,$$9V.99CR
  const uint8_t pic[] = {5,    0x04, 7,    130, 12,   12,   0, 0, 0x58, 0x58, 0x58,
                         0x7C, 0x58, 0x54, 0,   0x84, 0x74, 0, 0, 0x24, '$'};
  Bytes v = pack("-1234.56", 9, 2);
  PLI_DESCRIPTOR sd = fixedDec(9, 2);
  // The picture yields 12 characters; V marks the decimal place and takes none.
  char out[12];
  for (auto _ : state) {
    ORXPCODP(v.data(), &sd, out, reinterpret_cast<const PLI_DESCRIPTOR *>(pic));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(PictureEncode);

void Snprintf(benchmark::State &state) {
  char out[32];
  for (auto _ : state) {
    std::snprintf(out, sizeof out, "%'12.2f", -1234.56);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(Snprintf);

} // namespace
