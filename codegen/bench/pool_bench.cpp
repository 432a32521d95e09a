// pool_class_alloc/pool_class_free against malloc/free on 32-byte records.
#include "symbols/pool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Times rounds of 1024 allocations followed by 1024 frees, once through a pool size class and once
// through the C heap, and reports both as items per second, where one item is an allocation
// together with its free.
constexpr int kBatch = 1024;

void BM_PoolClass(benchmark::State &state) {
  pool_init();
  PoolClass *cls = pool_size_class(32);
  std::vector<void *> records(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      records[i] = pool_class_alloc(cls);
    benchmark::DoNotOptimize(records.data());
    for (int i = 0; i < kBatch; ++i)
      pool_class_free(cls, records[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  pool_release_all();
}

void BM_Malloc(benchmark::State &state) {
  std::vector<void *> records(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      records[i] = std::malloc(32);
    // Letting the pointers escape keeps the compiler from dropping the malloc and free pairs as
    // unused.
    benchmark::DoNotOptimize(records.data());
    for (int i = 0; i < kBatch; ++i)
      std::free(records[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_PoolClass);
BENCHMARK(BM_Malloc);

} // namespace

BENCHMARK_MAIN();
