// The change lists' packet writing at the sizes of large programs, against a
// memcpy of the same bytes, and at a tenth of each size to show the growth.
#include "change_item_fakes.hpp"
#include "cul/cul_list.hpp"
#include "hsl/hsl_machine.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/changes/register_change_list.hpp"
#include "model/changes/stack_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/registers/register_item.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes every packet of the list; the bytes written.
uint64_t write_packets(EPDC_Change_List &list) {
  // Measured as part of the run, so the timings cover sizing the list as well as writing it.
  uint64_t bytes = list.packet_size();
  CUL_Pointer_List<EPDC_Stream> packets;
  list.make_packets(packets);
  // The list hands over raw pointers that the caller owns. Each one is wrapped in a unique_ptr
  // that deletes it at once, which puts the release of the packets into the timing too.
  for (uint32_t i = 0; i < packets.count(); ++i)
    std::unique_ptr<EPDC_Stream> free(packets.at(i));
  return bytes;
}

// The best of five runs, in seconds.
double best_time(const std::function<void()> &run) {
  // Starts above any real time, so the first run always replaces it. The minimum is kept because
  // other load on the machine can only make a run slower.
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

double memcpy_time(uint64_t bytes) {
  // Both buffers are allocated and filled before the clock starts, so only the copy is timed.
  std::vector<char> from(bytes, 'x'), to(bytes);
  return best_time([&] {
    std::memcpy(to.data(), from.data(), bytes);
    // The copied bytes are never read, so without these two calls the compiler could drop the
    // memcpy.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

// Counters: the bytes, the time against a memcpy of as many bytes, and the
// time against the same case at a tenth of its size (about 10 when linear).
void report(benchmark::State &state, const std::function<uint64_t(uint32_t)> &run) {
  // Runs after the benchmark loop and takes its own timings, apart from those of the library. With
  // 20000 items the comparison run has 2000; a vs_tenth far above 10 points to cost that grows
  // faster than the size.
  uint32_t n = uint32_t(state.range(0));
  uint64_t bytes = 0;
  double full = best_time([&] { bytes = run(n); });
  double tenth = best_time([&] { run(n / 10); });
  state.counters["bytes"] = double(bytes);
  state.counters["vs_memcpy"] = full / memcpy_time(bytes);
  state.counters["vs_tenth"] = full / tenth;
  // The library wants the total over all iterations, while bytes holds a single run.
  state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
}

void BM_Breakpoints(benchmark::State &state) {
  Item_Session session;
  uint32_t n = uint32_t(state.range(0));
  std::vector<std::unique_ptr<Item_Breakpoint>> breakpoints;
  // The list is filled anew each time but the breakpoints are shared, so their construction stays
  // out of the timing. A count must not exceed n, as it indexes the vector.
  auto run = [&](uint32_t count) {
    EPDC_Breakpoint_Change_List list(&session);
    for (uint32_t i = 0; i < count; ++i)
      list.add(breakpoints[i].get());
    return write_packets(list);
  };
  for (uint32_t i = 0; i < n; ++i) {
    auto b = std::make_unique<Item_Breakpoint>(i + 1, 2);
    // Lengths run from 20 to 60 characters, so the items differ in size.
    std::string text(20 + i % 41, char('a' + i % 26));
    b->request_.text_1 = text.c_str();
    b->request_.text_4 = text.c_str();
    b->address = text.c_str();
    breakpoints.push_back(std::move(b));
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(run(n));
  report(state, run);
}

std::unique_ptr<Item_Node> wide_tree(uint32_t nodes) {
  auto root = std::make_unique<Item_Node>(1, "array", "", 2);
  // Rows of 100 children, each row under one child of the root.
  Item_Node *row = nullptr;
  // The root and the rows count as nodes too. For 10000 that gives the root and 99 full rows of
  // 101 nodes each.
  for (uint32_t i = 1; i < nodes; ++i) {
    // A new row uses up this turn of the loop, so the total stays exact.
    if (row == nullptr || row->children_built() == 100) {
      row = root->add(std::make_unique<Item_Node>(i + 1, "row", "", 2));
      continue;
    }
    Item_Node *leaf = row->add(std::make_unique<Item_Node>(i + 1, "element", "12345", 0));
    leaf->type_.representations = {1, 8};
  }
  return root;
}

void BM_Monitor(benchmark::State &state) {
  Item_Session session;
  // The monitor owns its tree, so both are built inside the run and their construction is timed as
  // well, unlike in the breakpoint case.
  auto run = [&](uint32_t nodes) {
    EPDC_Monitor monitor(std::make_unique<Item_Tree>("array", wide_tree(nodes)), nullptr, 1, 1,
                         EPDC_Location{}, "M", "P", "F");
    Monitor_Change_List list(&session, nullptr);
    list.add(&monitor);
    return write_packets(list);
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(run(uint32_t(state.range(0))));
  report(state, run);
}

void BM_Stack(benchmark::State &state) {
  Item_Session session;
  auto run = [&](uint32_t n) {
    Item_Stack stack(nullptr, n);
    Stack_Change_List list(&session, {0, 1, 2, 3, 4, 5, 6, 7});
    list.add(&stack, n, Stack_Change::opened);
    return write_packets(list);
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(run(uint32_t(state.range(0))));
  report(state, run);
}

void BM_Registers(benchmark::State &state) {
  Item_Session session;
  uint32_t n = uint32_t(state.range(0));
  HSL_Register_Descriptor d{
      HSL_Register_Descriptor::writable, 0, 0, 0, "EAX", nullptr, nullptr, 32, 0, 0};
  // All rows share this one register and differ only in their row number.
  HSL_Register reg(d, nullptr, nullptr);
  std::vector<std::unique_ptr<Register_Item>> rows;
  for (uint32_t i = 0; i < n; ++i)
    rows.push_back(std::make_unique<Register_Item>(&reg, nullptr, i + 1, nullptr, 1));
  auto run = [&](uint32_t count) {
    Register_Change_List list(&session);
    for (uint32_t i = 0; i < count; ++i)
      list.add(rows[i].get());
    return write_packets(list);
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(run(n));
  report(state, run);
}

} // namespace

// The size must be at least 10, or the run at a tenth would have no items to compare with.
BENCHMARK(BM_Breakpoints)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Monitor)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stack)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Registers)->Arg(500)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
