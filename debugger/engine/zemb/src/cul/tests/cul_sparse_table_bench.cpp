// CUL_Sparse_Table::get over loaded indices against std::unordered_map.
#include "cul/cul_sparse_table.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t entries = 100000;

struct Entry : CUL_Sparse_Entry {
  explicit Entry(uint32_t v) : v(v) {}
  uint32_t entry_tag() const override { return v; }
  uint32_t v;
};

// A first get of an index calls load, which stores an entry for it, so the table fills itself on
// demand.
class Loading_Table : public CUL_Sparse_Table {
public:
  bool load(uint32_t index) override { return set(std::make_unique<Entry>(index), index); }
};

std::vector<uint32_t> order(bool random) {
  std::vector<uint32_t> v(entries);
  std::iota(v.begin(), v.end(), 0);
  if (random)
    std::shuffle(v.begin(), v.end(), std::mt19937(7));
  return v;
}

void sparse_get(benchmark::State &state) {
  // Touching each index before the timed loop keeps loading and allocation out of the measurement.
  Loading_Table table;
  for (uint32_t i = 0; i < entries; ++i)
    table.get(i);
  auto indices = order(state.range(0) != 0);
  for (auto _ : state)
    for (uint32_t i : indices)
      benchmark::DoNotOptimize(table.get(i));
  state.SetItemsProcessed(state.iterations() * entries);
}

void unordered_map_get(benchmark::State &state) {
  std::unordered_map<uint32_t, void *> map;
  // Owns the entries, while the map holds plain pointers to them.
  std::vector<std::unique_ptr<Entry>> owned;
  for (uint32_t i = 0; i < entries; ++i) {
    owned.push_back(std::make_unique<Entry>(i));
    map[i] = owned.back().get();
  }
  // Every index was inserted above, so the lookup below can use the result of find without
  // comparing it with end().
  auto indices = order(state.range(0) != 0);
  for (auto _ : state)
    for (uint32_t i : indices)
      benchmark::DoNotOptimize(map.find(i)->second);
  state.SetItemsProcessed(state.iterations() * entries);
}

} // namespace

// Argument 0 visits the indices in ascending order and 1 in shuffled order; both benchmarks take
// the same pair so their rows can be compared.
BENCHMARK(sparse_get)->Arg(0)->Arg(1)->ArgName("random");
BENCHMARK(unordered_map_get)->Arg(0)->Arg(1)->ArgName("random");
BENCHMARK_MAIN();
