// symbols_bench: the reader base's line and address indexes, built over generated line items in
// ascending, descending and shuffled order and asked random address and line questions, beside
// a reference that stable-sorts the same items into per-file and per-range vectors and answers
// with binary searches. Prints the build and lookup ratios; tools/bench-ratio reads the JSON.
//   symbols_bench [--items N] [Google Benchmark flags]
#include "readers/debug_reader.hpp"
#include "symbol_fakes.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Not constant, because main may replace it from --items. That has to happen before the benchmarks
// run, since Items and Questions take their sizes from it.
uint32_t item_count = 100000;
constexpr uint32_t file_count = 16;
constexpr uint32_t range_count = 64;
constexpr uint32_t range_size = 0x10000;
const char *const order_names[] = {"ascending", "descending", "shuffled"};

// The items, their files, sections and ranges; the items come in one of the three orders.
struct Items {
  // order indexes order_names: 0 leaves the records ascending, 1 reverses them and 2 shuffles
  // them.
  explicit Items(int order) {
    section.number = 1;
    files.resize(file_count);
    for (uint32_t f = 0; f < file_count; ++f)
      files[f].depth = f;
    ranges.resize(range_count);
    // Ranges lie back to back in one section: range 1 covers 0x10000 to 0x1FFFF.
    for (uint32_t r = 0; r < range_count; ++r)
      ranges[r] =
          Segment_Range{IString(std::to_string(r + 1)), r * range_size, &section, range_size};
    records.resize(item_count);
    const uint32_t step = range_count * range_size / item_count;
    for (uint32_t i = 0; i < item_count; ++i) {
      Line_Record &record = records[i];
      record.source = &files[i % file_count];
      record.line = 1 + i / file_count;
      record.section = &section;
      record.offset = i * (step == 0 ? 1 : step);
    }
    if (order == 1)
      std::reverse(records.begin(), records.end());
    // The fixed seed gives the reader and the reference the same shuffled order.
    if (order == 2)
      std::shuffle(records.begin(), records.end(), std::mt19937(2026));
  }
  // Records and ranges point at this section, and records at elements of files. A copied Items
  // would still point into the old one, so build it in place and leave the vectors at their size.
  Image_Section section;
  std::vector<Source_Node> files;
  std::vector<Segment_Range> ranges;
  std::vector<Line_Record> records;
};

// The questions: addresses inside the ranges and lines of the files.
struct Questions {
  // Seeded alike on each construction, so both benchmarks answer the same questions. Lines are
  // drawn from 1 to item_count / file_count, which is 6250 for 100000 items; the lower limit main
  // sets on --items keeps that divisor from being zero. The positions point into items, which must
  // outlive this object.
  explicit Questions(const Items &items) {
    std::mt19937 random(7);
    for (uint32_t i = 0; i < item_count; ++i) {
      addresses.push_back(static_cast<uint32_t>(random() % (range_count * range_size)));
      lines.push_back({&items.files[random() % file_count],
                       1 + static_cast<uint32_t>(random() % (item_count / file_count))});
    }
  }
  std::vector<uint32_t> addresses;
  std::vector<Line_Position> lines;
};

// Nanoseconds of the last run of each benchmark, by name.
std::map<std::string, double> &timings() {
  static std::map<std::string, double> kept;
  return kept;
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The run's build and lookup times, as counters and for the ratios.
void keep(benchmark::State &state, const char *who, int order, double build, double lookup) {
  state.counters["build_ms"] = build / 1e6;
  state.counters["lookup_ms"] = lookup / 1e6;
  timings()[std::string(who) + " build " + order_names[order]] = build;
  timings()[std::string(who) + " lookup " + order_names[order]] = lookup;
}

void BM_reader(benchmark::State &state) {
  const int order = static_cast<int>(state.range(0));
  const Items items(order);
  const Questions questions(items);
  double build = 0, lookup = 0;
  size_t found = 0;
  for (auto _ : state) {
    Scripted_Reader reader;
    // The lists take non-const pointers, hence the casts. They are filled before the clock starts,
    // so the build time leaves out the appending.
    for (const Segment_Range &range : items.ranges)
      reader.ranges.append(const_cast<Segment_Range *>(&range));
    for (const Line_Record &record : items.records)
      reader.lines.append(const_cast<Line_Record *>(&record));
    auto start = std::chrono::steady_clock::now();
    CUL_Pointer_List<Line_Record> out;
    // Asking one address here puts the index building into the build time instead of the first
    // timed lookup.
    reader.address_lines(out, Section_Address{&items.section, 0}); // builds the indexes
    build = since(start);
    start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < item_count; ++i) {
      CUL_Pointer_List<Line_Record> at;
      reader.address_lines(at, Section_Address{&items.section, questions.addresses[i]});
      CUL_Pointer_List<Line_Record> of;
      reader.line_items(of, questions.lines[i]);
      // Adding up the counts gives the lookups a result that is used, so they cannot be optimized
      // away.
      found += at.count() + of.count();
    }
    lookup = since(start);
  }
  benchmark::DoNotOptimize(found);
  keep(state, "reader", order, build, lookup);
}

// Line items against a line, both ways round.
struct By_Line {
  bool operator()(const Line_Record *record, uint32_t line) const { return record->line < line; }
  bool operator()(uint32_t line, const Line_Record *record) const { return line < record->line; }
};

void BM_reference(benchmark::State &state) {
  const int order = static_cast<int>(state.range(0));
  const Items items(order);
  const Questions questions(items);
  double build = 0, lookup = 0;
  size_t found = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // Distributing the items belongs to the reference's build time, together with the sorting.
    std::vector<std::vector<const Line_Record *>> by_file(file_count), by_range(range_count);
    for (const Line_Record &record : items.records) {
      by_file[record.source->depth].push_back(&record);
      by_range[record.offset / range_size].push_back(&record);
    }
    for (auto &file : by_file)
      std::stable_sort(file.begin(), file.end(), [](const Line_Record *a, const Line_Record *b) {
        return a->line < b->line;
      });
    for (auto &range : by_range)
      std::stable_sort(range.begin(), range.end(), [](const Line_Record *a, const Line_Record *b) {
        return a->offset < b->offset;
      });
    build = since(start);
    start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < item_count; ++i) {
      const uint32_t address = questions.addresses[i];
      // Address 0x12345 divided by 0x10000 picks by_range[1]; only that vector is searched.
      const auto &range = by_range[address / range_size];
      auto above = std::upper_bound(
          range.begin(), range.end(), address,
          [](uint32_t value, const Line_Record *record) { return value < record->offset; });
      // Adds the number of items in the range at or below the address.
      found += static_cast<size_t>(above - range.begin());
      const auto &file = by_file[questions.lines[i].source->depth];
      const auto same =
          std::equal_range(file.begin(), file.end(), questions.lines[i].line, By_Line());
      found += static_cast<size_t>(same.second - same.first);
    }
    lookup = since(start);
  }
  benchmark::DoNotOptimize(found);
  keep(state, "reference", order, build, lookup);
}

// The arguments 0 to 2 are the three orders. With a single iteration, the build and lookup times
// kept are those of the one run.
BENCHMARK(BM_reader)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  // Our own flag first; the rest are Google Benchmark's.
  std::vector<char *> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    // A trailing --items without a value is not taken here. It goes on to Google Benchmark, which
    // reports it as unrecognized, and main returns 2.
    if (std::strcmp(argv[i], "--items") == 0 && i + 1 < argc) {
      const long n = std::strtol(argv[++i], nullptr, 10);
      // Text that is not a number comes out of strtol as 0 and is refused by the lower limit.
      if (n < static_cast<long>(file_count) || n > 10000000) {
        std::fprintf(stderr, "symbols_bench: --items wants a count from %u to 10000000\n",
                     file_count);
        return 2;
      }
      item_count = static_cast<uint32_t>(n);
      continue;
    }
    rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  // Initialize removes the flags it knows and lowers count, so whatever remains is an unknown
  // argument.
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
    return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::map<std::string, double> &t = timings();
  for (const char *order : order_names)
    for (const char *what : {"build", "lookup"}) {
      auto reader = t.find(std::string("reader ") + what + " " + order);
      auto reference = t.find(std::string("reference ") + what + " " + order);
      // A benchmark filter can leave out either side, in which case no ratio is printed for that
      // pair. A ratio of 2.00 means the reader took twice as long as the reference.
      if (reader != t.end() && reference != t.end() && reference->second > 0)
        std::printf("ratio %s %s %.2f\n", what, order, reader->second / reference->second);
    }
  return 0;
}
