// The wait is on the path of every user action: requests through the fake
// toolkit (call, post from its worker thread, the wait returns) against a
// condition-variable ping-pong between two threads.
#include "bindings/engine_tk.hpp"
#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "neighbour_fakes.hpp"
#include "tkfake.hpp"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kRequests = 10000;

void RequestsThroughTheWait(benchmark::State &state) {
  tkfake::reset();
  char program[] = "dbgui";
  char *argv[] = {program, nullptr};
  auto control = std::make_unique<fakes::RecordingControl>(1, argv, fakes::parts());
  openEngineConnection(*control->engineBinding(), control->handle(), control->connection);
  control->startingUp = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      dba_determine_EPDC_level(0, 7);
      benchmark::DoNotOptimize(control->waitForEngineReply(7, nullptr, 1, 1, 1));
    }
    state.PauseTiming();
    fakes::calls().clear();
    state.ResumeTiming();
  }
  control->connectionClosed = 1;
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(RequestsThroughTheWait)->Unit(benchmark::kMillisecond);

void ConditionVariablePingPong(benchmark::State &state) {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0; // 0: the caller's, 1: the worker's
  bool stop = false;
  std::thread worker([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return turn == 1 || stop; });
      if (stop)
        return;
      turn = 0;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      std::unique_lock lock(mutex);
      turn = 1;
      changed.notify_all();
      changed.wait(lock, [&] { return turn == 0; });
    }
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  worker.join();
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(ConditionVariablePingPong)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
