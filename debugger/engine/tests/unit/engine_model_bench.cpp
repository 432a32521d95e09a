// The breakpoint table at the sizes of large programs: entry breakpoints for
// N entries, their automatic removal and N deferred breakpoints offered a
// module. Prints the time ratio of N = 20,000 to N = 2,000: about 10 is
// linear, about 100 quadratic.
#include "model_fakes.hpp"

#include "model/breakpoints/epdc_breakpoint_table.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

// The order of the members matters, since each is built from those before it: the session takes
// the addresses of root and queue, the model comes from the session and the table from the model.
struct Bench_Model {
  Request_Queue queue;
  Test_Root root;
  Test_Session session{&root, &queue};
  EPDC_Model *model = session.create_model();
  EPDC_Breakpoint_Table *table = model->breakpoint_table();
  Fake_Module module{1, nullptr};

  int64_t n;

  explicit Bench_Model(int64_t entries) : n(entries) {
    Fake_Part *part = module.add_part(1);
    // Identifiers run from 1 to n and names from e0, so every entry is distinct.
    for (int64_t i = 0; i < entries; ++i)
      part->add_entry(static_cast<uint32_t>(i + 1), "e" + std::to_string(i));
    // Switched on for every benchmark; the removal benchmark switches it off again once its
    // breakpoints are made.
    table->set_automatic_entries(1);
  }
  // The queue is flushed while session, model and module still exist, as members are destroyed
  // after this body.
  ~Bench_Model() { queue.flush(); }
};

std::map<std::string, std::map<int64_t, double>> &seconds() {
  static std::map<std::string, std::map<int64_t, double>> table;
  return table;
}

// Each iteration gets a fresh model, because the work changes the table. The time is also taken
// with a clock of its own, since main needs the raw seconds for the ratios; a later iteration of
// the same size would overwrite the earlier one.
template <class Setup, class Work>
void timed(benchmark::State &state, const char *name, Setup setup, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<Bench_Model>(state.range(0));
    setup(*model);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    work(*model);
    seconds()[name][state.range(0)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    // Destroyed while the timer is paused, so tearing down N breakpoints does not count.
    model.reset();
    state.ResumeTiming();
  }
}

void module_breakpoints(benchmark::State &state) {
  timed(
      state, "module_breakpoints", [](Bench_Model &) {},
      [](Bench_Model &m) { m.table->module_breakpoints(&m.module); });
}

void remove_automatic(benchmark::State &state) {
  timed(
      state, "remove_automatic",
      [](Bench_Model &m) {
        // Makes the breakpoints that the timed part removes, so making them is left out of the
        // time.
        m.table->module_breakpoints(&m.module);
        m.table->set_automatic_entries(0);
      },
      [](Bench_Model &m) { m.table->remove_automatic(); });
}

void bind_for_module(benchmark::State &state) {
  // Static because every breakpoint holds a plain pointer to it; it outlives all the models.
  static Fake_Request request(nullptr, "", "OTHER.DLL", 0, false);
  timed(
      state, "bind_for_module",
      [](Bench_Model &m) {
        for (int64_t i = 0; i < m.n; ++i) {
          auto breakpoint =
              std::make_unique<Fake_Breakpoint>(static_cast<uint32_t>(i + 1), m.table, nullptr);
          breakpoint->request_ = &request;
          m.table->add_or_replace(std::move(breakpoint));
        }
        // The module takes the name the request waits for, so the name matches for each of the N
        // breakpoints offered.
        m.module.name_ = IString("OTHER.DLL");
      },
      [](Bench_Model &m) { benchmark::DoNotOptimize(m.table->bind_for_module(&m.module)); });
}

} // namespace

// The sizes must stay the 2000 and 20000 that main looks up, or no ratio is printed.
BENCHMARK(module_breakpoints)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(remove_automatic)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bind_for_module)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // A benchmark that did not run at both sizes, for instance because a filter left it out, is
  // skipped. The test for a time above 0 guards the division: 2 ms and 20 ms print 10.0.
  for (const auto &[name, times] : seconds())
    if (times.count(2000) != 0 && times.count(20000) != 0 && times.at(2000) > 0)
      std::printf("%s: 20000/2000 time ratio %.1f\n", name.c_str(),
                  times.at(20000) / times.at(2000));
  return 0;
}
