// SortKeyPointers against std::sort with the same word-wise comparator.
#include "engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// Times vlqn::SortKeyPointers and std::sort on the same generated keys, for three sizes and the
// four shapes named here. Keys are 20-byte records in one buffer, and the sorts reorder 32-bit
// byte offsets into it, not the keys. A shape travels as an integer benchmark argument and is cast
// back, so the loop that registers the shapes needs Uniform first and Presorted last.
enum Shape { Uniform, Duplicates, Dominant, Presorted };

struct Keys {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> pointers;
};

Keys makeKeys(size_t n, Shape shape) {
  // The fixed seed gives both benchmarks the same keys in the same starting order.
  std::mt19937 random(11);
  Keys keys;
  keys.bytes.resize(n * 20);
  for (size_t k = 0; k < n; ++k) {
    uint32_t words[5] = {16, 0, 0, 0, static_cast<uint32_t>(k)};
    switch (shape) {
    case Uniform:
      words[2] = static_cast<uint32_t>(random());
      words[3] = static_cast<uint32_t>(random());
      break;
    case Duplicates:
      words[2] = static_cast<uint32_t>(random() % 8);
      words[3] = static_cast<uint32_t>(random() % 8);
      break;
    case Dominant:
      // About 7 keys in 8 share this word, so the random word after it has to order them.
      words[2] = random() % 8 == 0 ? static_cast<uint32_t>(random()) : 0x41424344u;
      words[3] = static_cast<uint32_t>(random());
      break;
    case Presorted:
      // Makes runs of four: k = 0 to 3 give 0, k = 4 to 7 give 1.
      words[2] = static_cast<uint32_t>(k / 4);
      break;
    }
    std::memcpy(keys.bytes.data() + 20 * k, words, 20);
    keys.pointers.push_back(static_cast<uint32_t>(20 * k));
  }
  std::shuffle(keys.pointers.begin(), keys.pointers.end(), random);
  // Ascending offsets undo the shuffle, since offset 20 * k grows with k.
  if (shape == Presorted)
    std::sort(keys.pointers.begin(), keys.pointers.end());
  return keys;
}

void ours(benchmark::State &state) {
  Keys keys = makeKeys(static_cast<size_t>(state.range(0)), static_cast<Shape>(state.range(1)));
  for (auto _ : state) {
    // The sort works in place, so each iteration needs a fresh unsorted copy; both benchmarks
    // include its cost.
    std::vector<uint32_t> p = keys.pointers;
    vlqn::SortKeyPointers(p.data(), p.size(), keys.bytes.data());
    benchmark::DoNotOptimize(p.data());
  }
}

void standard(benchmark::State &state) {
  Keys keys = makeKeys(static_cast<size_t>(state.range(0)), static_cast<Shape>(state.range(1)));
  const uint8_t *base = keys.bytes.data();
  for (auto _ : state) {
    std::vector<uint32_t> p = keys.pointers;
    std::sort(p.begin(), p.end(),
              [base](uint32_t a, uint32_t b) { return vlqn::compareKeys(base + a, base + b) < 0; });
    benchmark::DoNotOptimize(p.data());
  }
}

void shapes(benchmark::internal::Benchmark *b) {
  for (int64_t n : {1000, 30000, 1000000})
    for (int64_t shape = Uniform; shape <= Presorted; ++shape)
      b->Args({n, shape});
}

BENCHMARK(ours)->Apply(shapes);
BENCHMARK(standard)->Apply(shapes);

} // namespace

BENCHMARK_MAIN();
