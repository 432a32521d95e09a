// The disassembly listing paging through a large part (the i386 libstdc++
// .text, or the ELF file given as argument), against one plain decoding pass.
#include "corpus_support.hpp"
#include "listing_fakes.hpp"

#include "cul/cul_list.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/instruction_info.hpp"
#include "model/views/line_block_map.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <string>

namespace {

// Times decoding, chunk building, paging, random lookups and mixed-view block placement over one
// shared code corpus. The static source is built on first use, main fills it before the benchmarks
// run, and the bodies then read its first range and its bytes. That range must therefore exist and
// hold code. Setup outside the state loop is untimed, and the item counts turn the times into
// rates.
Scripted_Listing_Source &corpus_source() {
  static Scripted_Listing_Source source;
  return source;
}

uint32_t corpus_address() { return corpus_source().ranges.front().start; }

void BM_disassemble_block(benchmark::State &state) {
  Scripted_Listing_Source &source = corpus_source();
  const std::vector<uint8_t> &bytes = source.memory.begin()->second;
  CUL_Buffer code(bytes.data(), static_cast<uint32_t>(bytes.size()));
  Unsigned_Bits start(corpus_address());
  int64_t done = 0;
  // The list and the deletes are inside the timed loop, so the cost of freeing the instructions
  // counts as part of the decoding pass.
  for (auto _ : state) {
    CUL_Value_List<Instruction_Info *> out;
    source.instruction_set.disassemble_block(out, code, &start, 0, 2, 2, nullptr);
    done += out.count();
    for (uint32_t i = 0; i < out.count(); ++i)
      delete out.at(i); // the decoder hands over raw instruction objects
  }
  state.SetItemsProcessed(done);
}

void BM_build_chunks(benchmark::State &state) {
  int64_t done = 0;
  for (auto _ : state) {
    // A new listing per iteration puts construction, the line count and destruction all in the
    // measured time.
    Part_Listing listing(corpus_source());
    done += listing.line_count();
  }
  state.SetItemsProcessed(done);
}

void BM_page_lines(benchmark::State &state) {
  Part_Listing listing(corpus_source());
  const uint32_t count = listing.line_count();
  int64_t done = 0;
  for (auto _ : state) {
    // Without this, later iterations could be answered from lines cached by the first one.
    listing.clear_line_cache();
    // Lines count from 1, so pages start at 1, 51, 101 and so on. With 120 lines the last page
    // starts at 101 and asks for 50 though 20 remain, which is why the texts received are counted.
    for (uint32_t first = 1; first <= count; first += 50) {
      std::vector<IString> texts;
      std::vector<uint8_t> flags;
      listing.lines(texts, flags, first, 50);
      done += texts.size();
    }
  }
  state.SetItemsProcessed(done);
}

void BM_random_line_text(benchmark::State &state) {
  Part_Listing listing(corpus_source());
  const uint32_t count = listing.line_count();
  // The fixed seed repeats the same sequence of lines in each run, which keeps runs comparable.
  // The line cache is not cleared here, unlike in the paging benchmark.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> line(1, count);
  int64_t done = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i)
      benchmark::DoNotOptimize(listing.line_text(line(random), true));
    done += 10000;
  }
  state.SetItemsProcessed(done);
}

void BM_random_line_of_address(benchmark::State &state) {
  Part_Listing listing(corpus_source());
  const uint32_t size = corpus_source().ranges.front().length;
  std::mt19937 random(11);
  // Both bounds are inclusive, hence size - 1. An offset is any byte of the range, so it may fall
  // inside an instruction and not at its start.
  std::uniform_int_distribution<uint32_t> offset(0, size - 1);
  int64_t done = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i)
      benchmark::DoNotOptimize(listing.line_of_address(corpus_address() + offset(random)));
    done += 10000;
  }
  state.SetItemsProcessed(done);
}

// The blocks of a mixed view over 10^4 source lines, each with the code of
// an equal share of the listing, and every view line placed once.
void BM_mixed_view_blocks(benchmark::State &state) {
  Part_Listing listing(corpus_source());
  const uint32_t count = listing.line_count();
  Line_Block_Map::Segment segment{1, 1, 0, corpus_source().ranges.front().length, {}};
  segment.offsets.reserve(count);
  for (uint32_t line = 1; line <= count; ++line) {
    uint32_t address = 0;
    // Lines without an address are left out, so offsets can be shorter than the line count.
    if (listing.address_of_line(line, address))
      segment.offsets.push_back(address - corpus_address());
  }
  const std::vector<Line_Block_Map::Segment> segments = {segment};
  constexpr uint32_t source_lines = 10000;
  // Integer division drops the remainder: 250007 offsets give a share of 25 and leave the last 7
  // unused. The share must be at least 1, which takes 10000 offsets or more.
  const uint32_t share = static_cast<uint32_t>(segment.offsets.size()) / source_lines;
  int64_t done = 0;
  for (auto _ : state) {
    Line_Block_Map map;
    for (uint32_t line = 0; line < source_lines; ++line) {
      const uint32_t first = segment.offsets[line * share];
      const uint32_t end = segment.offsets[(line + 1) * share - 1] + 1;
      map.add_line(line + 1, {{1, first, end - first}}, segments);
    }
    const uint32_t view_lines = map.line_count(source_lines);
    uint32_t run = 0;
    // place_of reports through run how many view lines its answer covers, and the loop skips that
    // many, so run must come back above zero.
    for (uint32_t v = 1; v <= view_lines; v += run)
      benchmark::DoNotOptimize(map.place_of(v, run));
    done += view_lines;
  }
  state.SetItemsProcessed(done);
}

BENCHMARK(BM_disassemble_block)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_build_chunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_page_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_random_line_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_random_line_of_address)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mixed_view_blocks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the benchmark library's own flags from argv, so what is left at
  // index 1 is the path.
  std::string path = argc > 1 ? argv[1] : idsl_test::libstdcxx_path;
  try {
    idsl_test::Text_Section text = idsl_test::load_text_bytes(path);
    corpus_source().add_code(text.address, std::move(text.bytes));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "listing_bench: %s\n", e.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
