// Benchmarks of the macro preprocessor's services, each against a baseline in the same run.
#include "fake_pli_services.hpp"
#include "macro_char_storage.h"
#include "macro_dictionary.h"
#include "macro_driver.h"
#include "macro_storage.h"
#include "macro_values.h"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One run the driver starts and ends normally.
struct Run {
  // Order matters: pli is built from fake, and members are destroyed in reverse, so the binding
  // goes before the state it was made from.
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  pp::test::PpTestCompiler compiler;
  MACRO_RUN_STATE state{};
  std::unique_ptr<pp::macro::RunBinding> binding;
  Run() {
    binding = std::make_unique<pp::macro::RunBinding>(state);
    state.pli = &pli;
    pp::macro::startUp(compiler.control());
  }
  // The destructor body runs before any member is destroyed, so the run ends while its binding,
  // state and compiler still exist.
  ~Run() { pp::macro::endNormally(); }
  Run(const Run &) = delete;
  Run &operator=(const Run &) = delete;
};

// Times n table allocations and their frees in random order; starting and ending the run is part
// of the measured time.
void BM_TablesAllocateFree(benchmark::State &st) {
  const auto n = static_cast<int>(st.range(0));
  for (auto _ : st) {
    Run run;
    // Seeding inside the loop gives every iteration the same sizes and the same order of frees.
    std::mt19937 random(1);
    std::vector<int16_t> tables;
    for (int i = 0; i < n; ++i) {
      int32_t size = static_cast<int32_t>(random() % 2000);
      tables.push_back(ZAMKUALB(&size, 0, KIND_STR));
    }
    std::shuffle(tables.begin(), tables.end(), random);
    for (int16_t t : tables)
      ZAMKUFLB(t);
  }
}
// The arguments are tenfold apart, so a time that grows much more than tenfold shows a cost that
// is not linear.
BENCHMARK(BM_TablesAllocateFree)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The baseline for BM_TablesAllocateFree: the same seed and the same draws, but straight calls of
// the compiler's storage services.
void BM_RawGetsFrees(benchmark::State &st) {
  const auto n = static_cast<int>(st.range(0));
  for (auto _ : st) {
    Run run;
    std::mt19937 random(1);
    std::vector<std::pair<void *, int32_t>> blocks;
    for (int i = 0; i < n; ++i) {
      // Adds 15, rounds down to a multiple of 4 and takes at least 256: a draw of 1999 gives 2012,
      // a draw of 100 gives 112 and so 256.
      PP_STORAGE_REQUEST request{
          PP_LEN_STORAGE, nullptr,
          std::max<int32_t>((static_cast<int32_t>(random() % 2000) + 15) / 4 * 4, 256)};
      int32_t rc = 0, reason = 0;
      pp::callService(run.compiler.control(), run.compiler.control()->svc_getstorage, &request, rc,
                      reason);
      // Both are kept because the request that frees a block names its address and its size.
      blocks.emplace_back(request.address, request.size);
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (auto [address, size] : blocks) {
      PP_STORAGE_REQUEST request{PP_LEN_STORAGE, address, size};
      int32_t rc = 0, reason = 0;
      pp::callService(run.compiler.control(), run.compiler.control()->svc_freestorage, &request, rc,
                      reason);
    }
  }
}
BENCHMARK(BM_RawGetsFrees)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Extends one table 10000 times while anchors are registered; the argument 0 is the baseline
// without any.
void BM_ExtendWithAnchors(benchmark::State &st) {
  const auto anchors = static_cast<int>(st.range(0));
  for (auto _ : st) {
    Run run;
    int32_t size = 16;
    const int16_t target = ZAMKUALB(&size, 0, KIND_STR);
    const int16_t other = ZAMKUALB(&size, 0, KIND_STR);
    // Sized once, because ZAMKUREG is handed pointers to the elements and growing the vector would
    // move them.
    std::vector<TABLE_ANCHOR> held(static_cast<size_t>(anchors));
    for (int i = 0; i < anchors; ++i) {
      // With 1000 anchors, 0 to 99 lie on the table being extended and 100 to 999 on the other.
      held[static_cast<size_t>(i)] =
          TABLE_ANCHOR{nullptr, nullptr, i < anchors / 10 ? target : other, 0, nullptr};
      held[static_cast<size_t>(i)].address = ZAMKUTR(held[static_cast<size_t>(i)].table, 0);
      ZAMKUREG(&held[static_cast<size_t>(i)]);
    }
    // Asks for 40000 further bytes in steps of 4, on a table that began with 16.
    for (int i = 0; i < 10000; ++i) {
      int32_t extension = 4;
      ZAMKUEXT(target, &extension);
    }
    // Done while the elements still exist: held is destroyed before run, whose destructor then
    // ends the run.
    for (auto &a : held)
      ZAMKUUNR(&a);
  }
}
BENCHMARK(BM_ExtendWithAnchors)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// The index at the end makes all 100000 names distinct even if a random number repeats.
std::vector<std::string> names(bool sorted) {
  std::mt19937 random(3);
  std::vector<std::string> out;
  for (int i = 0; i < 100000; ++i)
    out.push_back("N" + std::to_string(random()) + "_" + std::to_string(i));
  // Sorting changes the order alone, so both arguments use the same set of names.
  if (sorted)
    std::sort(out.begin(), out.end());
  return out;
}

void BM_DictionaryEnterLookup(benchmark::State &st) {
  const auto list = names(st.range(0) != 0);
  for (auto _ : st) {
    Run run;
    // Only the dictionary bit is set; no cross-reference or storage table is asked for.
    DICT_CONTROL control{0x08, 0, 0, 0};
    ZAMKUDAL(&control);
    for (int pass = 0; pass < 2; ++pass)
      for (const auto &name : list) {
        DICT_REQUEST r{};
        r.table = control.dictionary;
        // The first pass enters the names; the second looks up the same names and adds nothing.
        r.function = pass ? DF_LOOKUP_ONLY : 0;
        r.attributes[0] = DK_LABEL;
        r.name_length = static_cast<int32_t>(name.size());
        // Copied without a terminator, the length being passed separately; the longest name has 17
        // characters, well within the 100 of the field.
        std::memcpy(r.name, name.data(), name.size());
        ZAMKUDIC(&r);
        benchmark::DoNotOptimize(r.entry);
      }
  }
}
BENCHMARK(BM_DictionaryEnterLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline for BM_DictionaryEnterLookup: the same names, each inserted once and then found
// once.
void BM_UnorderedMap(benchmark::State &st) {
  const auto list = names(st.range(0) != 0);
  for (auto _ : st) {
    std::unordered_map<std::string, int32_t> map;
    int32_t n = 0;
    for (const auto &name : list)
      map.emplace(name, n++);
    for (const auto &name : list)
      benchmark::DoNotOptimize(map.find(name));
  }
}
BENCHMARK(BM_UnorderedMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CharacterAssign(benchmark::State &st) {
  std::string text(5000, 'x');
  for (auto _ : st) {
    Run run;
    // Room for 60 CHAR_VALUEs of 8 bytes after the first 8 bytes, 488 in all.
    int32_t size = 8 + 60 * 8;
    run.state.static_storage = ZAMKUALB(&size, 0, KIND_STOR);
    // Zeroed so that each value starts with length 0 and no segment.
    std::memset(ZAMKUTR(run.state.static_storage, 0), 0, static_cast<size_t>(size));
    std::mt19937 random(5);
    for (int i = 0; i < 100000; ++i) {
      MOVE_REQUEST move{};
      move.options = MO_ADDRESS | MO_TARGET_STATIC;
      move.source_address = reinterpret_cast<const uint8_t *>(text.data());
      move.source_length = static_cast<int32_t>(random() % 5000);
      // Gives offsets 8 to 480 in steps of 8; the last value ends exactly at the table's 488
      // bytes.
      move.target = 8 + static_cast<int32_t>(random() % 60) * 8;
      ZAMKUCTV(&move);
    }
  }
}
BENCHMARK(BM_CharacterAssign)->Unit(benchmark::kMillisecond);

// The baseline for BM_CharacterAssign: the same seed, with the length drawn before the target, so
// both assign the same lengths to the same variables.
void BM_StringAssign(benchmark::State &st) {
  std::string text(5000, 'x');
  for (auto _ : st) {
    std::vector<std::string> values(60);
    std::mt19937 random(5);
    for (int i = 0; i < 100000; ++i) {
      const auto length = random() % 5000;
      values[random() % 60].assign(text.data(), length);
    }
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_StringAssign)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
