// 10,000 version requests through the engine's entry points, against a plain
// two-thread ping-pong (one hand-over each way) as the floor. Besides the
// total, the counters give the median and 99th percentile of one round trip
// in microseconds.
#include "engine_library.hpp"
#include "epdc_client.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One benchmark iteration makes this many trips, so the reported time is for 10,000 of them, while
// the counters are for a single one.
constexpr int round_trips = 10000;

using Clock = std::chrono::steady_clock;

// Times each round trip of the loop.
class Round_Trip_Times {
public:
  // The clock is read before push_back runs, so a reallocation of the vector is not counted in
  // this sample.
  void record(Clock::time_point start) { times_.push_back(Clock::now() - start); }
  void report(benchmark::State &state) {
    // With no samples, size() - 1 would wrap around and the index would lie far outside the
    // vector.
    if (times_.empty())
      return;
    std::sort(times_.begin(), times_.end());
    auto at = [&](double share) {
      // Rounds down to an existing sample: with 10,000 times, 0.5 gives 4999.5 and so index 4999,
      // and 0.99 gives 9899.01 and so index 9899.
      auto index = static_cast<size_t>(share * static_cast<double>(times_.size() - 1));
      return std::chrono::duration<double, std::micro>(times_[index]).count();
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
  }

private:
  std::vector<Clock::duration> times_;
};

void BM_EngineVersionRoundTrips(benchmark::State &state) {
  Engine_Library &engine = Engine_Library::instance();
  if (engine.connect(1) != 0) {
    state.SkipWithError("remote_connect failed");
    return;
  }
  const epdc_client::Bytes request = epdc_client::version_request(305);
  Round_Trip_Times times;
  for (auto _ : state) {
    for (int i = 0; i < round_trips; ++i) {
      auto start = Clock::now();
      engine.send_unguarded(request);
      benchmark::DoNotOptimize(engine.receive());
      times.record(start);
    }
  }
  engine.disconnect();
  times.report(state);
}
BENCHMARK(BM_EngineVersionRoundTrips)->Unit(benchmark::kMillisecond);

void BM_PingPongFloor(benchmark::State &state) {
  std::mutex mutex;
  std::condition_variable cv;
  int turn = 0; // 1: request waiting, 2: answer ready, -1: stop
  std::thread server([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // The predicate is tested before sleeping, so a turn set before this thread first waits is
      // not lost.
      cv.wait(lock, [&] { return turn == 1 || turn == -1; });
      if (turn == -1)
        return;
      turn = 2;
      cv.notify_all();
    }
  });
  Round_Trip_Times times;
  for (auto _ : state) {
    for (int i = 0; i < round_trips; ++i) {
      auto start = Clock::now();
      std::unique_lock<std::mutex> lock(mutex);
      turn = 1;
      cv.notify_all();
      cv.wait(lock, [&] { return turn == 2; });
      // Unlocked before recording, so that the vector's work does not hold up the server.
      lock.unlock();
      times.record(start);
    }
  }
  {
    // The last trip left turn at 2, so the server is waiting and needs this change and the notify
    // to return. It must be joined before the mutex and variables it refers to go away.
    std::lock_guard<std::mutex> lock(mutex);
    turn = -1;
  }
  cv.notify_all();
  server.join();
  times.report(state);
}
BENCHMARK(BM_PingPongFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
