// CONTROLLED generations and tracked blocks against malloc and free; compare
// the pairs' times in one run.
#include "orxws20.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Each pass creates one generation through the anchor and frees it again, so generations don't
// pile up and the time is that of one create and free pair.
void BM_ControlledAllocateFree(benchmark::State &state) {
  void *anchor = nullptr;
  for (auto _ : state) {
    ORXPPAFC(&anchor, 64);
    // Makes the pointer observable, so the compiler can't drop the work around it as unused.
    benchmark::DoNotOptimize(anchor);
    ORXPPAFB(&anchor, 64);
  }
}
BENCHMARK(BM_ControlledAllocateFree);

void BM_MallocFree(benchmark::State &state) {
  for (auto _ : state) {
    // Asks for 80 bytes, 16 more than the 64 requested in the controlled benchmark.
    void *block = std::malloc(64 + 16);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MallocFree);

// With LIVE tracked blocks already in the table.
void BM_TrackedAllocateFree(benchmark::State &state) {
  // The count comes from Arg, so the pair is measured with 1000 and with 100000 blocks live.
  std::vector<void *> live(static_cast<size_t>(state.range(0)));
  for (void *&block : live)
    block = ORXPPGDM(32);
  // Only this loop is timed; filling the table before it and emptying it afterwards don't count.
  for (auto _ : state) {
    void *block = ORXPPGDM(32);
    benchmark::DoNotOptimize(block);
    ORXPPGDN(0, &block);
  }
  for (void *&block : live)
    ORXPPGDN(0, &block);
}
BENCHMARK(BM_TrackedAllocateFree)->Arg(1000)->Arg(100000);

void BM_MallocFreeWithLive(benchmark::State &state) {
  std::vector<void *> live(static_cast<size_t>(state.range(0)));
  for (void *&block : live)
    block = std::malloc(32);
  for (auto _ : state) {
    // The timed request is 56 bytes, while the live blocks set up above are 32 bytes each.
    void *block = std::malloc(32 + 24);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  for (void *block : live)
    std::free(block);
}
BENCHMARK(BM_MallocFreeWithLive)->Arg(1000)->Arg(100000);

} // namespace
