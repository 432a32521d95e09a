// Type and line lookups over a generated HLL unit of 100,000 type records and
// 100,000 line records, each beside a plain index over the same data:
// type_at on a fresh reader against a full vector of record offsets, and
// locations_at of the module debug model against std::upper_bound over the
// sorted line rows. tools/bench-ratio prints the two ratios.
#include "host/cul_os_services.hpp"
#include "images/image_file.hpp"
#include "images/image_file_factory.hpp"
#include "images/module_image.hpp"
#include "pefix.hpp"
#include "pefix_hll.hpp"
#include "program/module_debug_model.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

namespace hll = pefix::hll;

constexpr uint32_t record_count = 100000;
constexpr uint32_t line_count = 100000;
constexpr uint32_t code_step = 4;  // bytes of code per line
constexpr uint32_t lookups = 1000; // per timed batch

// Rows are appended with rising offsets, which the binary search in BM_line_upper_bound relies on.
struct Line_Row {
  uint32_t offset;
  uint32_t line;
};

// The generated image on disk, its types subsection and its line rows.
class Generated_Unit {
public:
  // Builds the type records and line tables in memory, writes them out as an executable image and
  // reads that back through the image factory. The plain copies in types_ and rows_ stay behind
  // for the reference benchmarks, so both sides work on the same data.
  Generated_Unit() : services_(nullptr, IString()), factory_(IString(), &services_) {
    // The process id in the name keeps benchmark processes running side by side from overwriting
    // each other's image.
    path_ = (std::filesystem::temp_directory_path() /
             ("hll_bench_" + std::to_string(::getpid()) + ".exe"))
                .string();
    // Record i holds the value i, so records differ in content but come in a known order.
    for (uint32_t i = 0; i < record_count; ++i) {
      pefix::Bytes value;
      pefix::put32(value, i);
      pefix::Bytes record = hll::type_record(4, 0x57, 0, hll::join({value, hll::name(4, 4, "n")}));
      types_.insert(types_.end(), record.begin(), record.end());
    }
    std::vector<pefix::Bytes> lines{hll::file_name_table(4, {"gen.pli"})};
    // Each table covers at most 10000 lines, with offsets counted from its own start, while rows_
    // counts from the start of the code. For i = 10001 the table starting at line index 10000 gets
    // offset 4, and the row is {40004, 10002}.
    for (uint32_t first = 0; first < line_count; first += 10000) {
      std::vector<hll::Line> table;
      for (uint32_t i = first; i < std::min(line_count, first + 10000); ++i) {
        table.push_back({i + 1, 1, (i - first) * code_step});
        rows_.push_back({i * code_step, i + 1});
      }
      // Kind 5: line numbers above 65535.
      lines.push_back(hll::address_line_table(5, 0x401000 + first * code_step, table));
    }
    pefix::Image image;
    image.sections.push_back({".text", pefix::code, 0, pefix::Bytes(line_count * code_step, 0xC3)});
    image.sections.push_back({".rdata", pefix::read_only_data, 0, pefix::Bytes(0x10, 0)});
    image.entry_rva = pefix::Image::rva_of(0);
    std::vector<pefix::Subsection> items{
        {0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, line_count * code_step}}, "gen", false)},
        {0x103, 1, types_},
        {0x109, 1, hll::join(lines)}};
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, items));
    pefix::write_file(path_, pefix::build(image));
    std::unique_ptr<Image_File> file = factory_.make_owned_file(IString(path_), nullptr);
    module_ = file->module_image();
    // Leaves unit_ and model_ null, which the benchmarks test before they use them and report as
    // an error.
    if (module_ == nullptr || module_->debug_units().count() != 1)
      return;
    unit_ = static_cast<Debug_Info *>(module_->debug_units().at(0));
    // The model takes over the file, while module_ and unit_ remain plain pointers obtained
    // through it. They are therefore usable only as long as model_ lives.
    model_ =
        std::make_unique<Module_Debug_Model>(std::move(file), module_, nullptr, nullptr, nullptr);
  }
  // The model owns the image file object, so it is released before the file is removed from disk.
  ~Generated_Unit() {
    model_.reset();
    std::filesystem::remove(path_);
  }

  Debug_Info *unit() const { return unit_; }
  Module_Debug_Model *model() const { return model_.get(); }
  const pefix::Bytes &types() const { return types_; }
  const std::vector<Line_Row> &rows() const { return rows_; }
  const std::string &path() const { return path_; }

private:
  Win32_OS_Services services_;
  Image_File_Factory factory_;
  std::string path_;
  pefix::Bytes types_;
  std::vector<Line_Row> rows_;
  Module_Image *module_ = nullptr;
  Debug_Info *unit_ = nullptr;
  std::unique_ptr<Module_Debug_Model> model_;
};

// Built on the first call and shared by the benchmarks, so the image is generated once per
// process, and not at all if no benchmark asks for it.
Generated_Unit &generated() {
  static Generated_Unit unit;
  return unit;
}

// The fixed seed makes equal arguments give equal values, so a benchmark and its reference ask the
// same questions. bound must be above zero, since bound - 1 would wrap.
std::vector<uint32_t> random_values(uint32_t count, uint32_t bound) {
  std::mt19937 random(21);
  std::uniform_int_distribution<uint32_t> pick(0, bound - 1);
  std::vector<uint32_t> out(count);
  for (uint32_t &value : out)
    value = pick(random);
  return out;
}

// Each batch starts from a fresh reader: the sample index is built again and
// every lookup steps from its sample.
void BM_type_at_sampled(benchmark::State &state) {
  Debug_Info *unit = generated().unit();
  if (unit == nullptr) {
    state.SkipWithError("the generated unit does not read");
    return;
  }
  std::vector<uint32_t> indexes = random_values(lookups, record_count);
  for (auto _ : state) {
    state.PauseTiming();
    // Dropping the old reader and choosing a new one happen off the clock; only the lookups are
    // timed.
    unit->release_reader();
    Debug_Reader *reader = unit->choose_reader();
    state.ResumeTiming();
    // Record i is asked for as type 512 + i.
    for (uint32_t index : indexes)
      benchmark::DoNotOptimize(reader->type_at(512 + index));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lookups);
}
BENCHMARK(BM_type_at_sampled);

// The same lookups through a vector of every record's offset, built for each batch.
void BM_type_offset_vector(benchmark::State &state) {
  const pefix::Bytes &types = generated().types();
  std::vector<uint32_t> indexes = random_values(lookups, record_count);
  for (auto _ : state) {
    // The vector is filled inside the timed loop, so each batch of 1000 lookups also pays for a
    // walk over all 100000 records.
    std::vector<uint32_t> offsets;
    offsets.reserve(record_count);
    // A record starts with a two-byte little-endian length that does not count itself. With a
    // length of 14 at offset 0, the next record starts at 16. The loop condition makes sure both
    // length bytes can be read.
    for (uint32_t at = 0; at + 2 <= types.size(); at += 2 + (types[at] | types[at + 1] << 8))
      offsets.push_back(at);
    for (uint32_t index : indexes) {
      uint32_t at = offsets[index];
      // The top byte is widened to unsigned before the shift, because 128 or more shifted by 24
      // would not fit a signed int.
      uint32_t value = types[at + 4] | types[at + 5] << 8 | types[at + 6] << 16 |
                       static_cast<uint32_t>(types[at + 7]) << 24;
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lookups);
}
BENCHMARK(BM_type_offset_vector);

void BM_locations_at(benchmark::State &state) {
  Module_Debug_Model *model = generated().model();
  if (model == nullptr) {
    state.SkipWithError("the generated unit does not read");
    return;
  }
  IString path(generated().path().c_str());
  // The bound is the code size, 400000 bytes, so every offset falls on a generated line.
  std::vector<uint32_t> offsets = random_values(lookups, line_count * code_step);
  Location_List warm;
  // One question before the loop keeps work the model does only on its first lookup out of the
  // timing.
  model->locations_at(warm, Module_Address(path, 1, 0));
  for (auto _ : state)
    for (uint32_t offset : offsets) {
      Location_List found;
      model->locations_at(found, Module_Address(path, 1, offset));
      benchmark::DoNotOptimize(found.data());
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lookups);
}
BENCHMARK(BM_locations_at);

void BM_line_upper_bound(benchmark::State &state) {
  const std::vector<Line_Row> &rows = generated().rows();
  std::vector<uint32_t> offsets = random_values(lookups, line_count * code_step);
  for (auto _ : state)
    for (uint32_t offset : offsets) {
      auto next = std::upper_bound(rows.begin(), rows.end(), offset,
                                   [](uint32_t o, const Line_Row &row) { return o < row.offset; });
      benchmark::DoNotOptimize(next == rows.begin() ? 0 : (next - 1)->line);
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lookups);
}
BENCHMARK(BM_line_upper_bound);

} // namespace

BENCHMARK_MAIN();
