// The sine service with its check against the C library's extended sine;
// compare the pair's times in one run.
#include "pli_test_support.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void ServiceSine(benchmark::State &state) {
  double x = 0.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    double y = JOKTDSIN(x);
    benchmark::DoNotOptimize(y);
    x += 1e-9;
  }
}
BENCHMARK(ServiceSine);

void LibrarySine(benchmark::State &state) {
  long double x = 0.5L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    long double y = sinl(x);
    benchmark::DoNotOptimize(y);
    x += 1e-9L;
  }
}
BENCHMARK(LibrarySine);

} // namespace
