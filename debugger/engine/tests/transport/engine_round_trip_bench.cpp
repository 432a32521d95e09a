// 10,000 version requests through the engine's entry points, against a plain
// two-thread ping-pong (one hand-over each way) as the floor.
#include "engine_library.hpp"
#include "epdc_client.hpp"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

constexpr int round_trips = 10000;

void BM_EngineVersionRoundTrips(benchmark::State &state) {
  Engine_Library &engine = Engine_Library::instance();
  if (engine.connect(1) != 0) {
    state.SkipWithError("remote_connect failed");
    return;
  }
  const epdc_client::Bytes request = epdc_client::version_request(305);
  for (auto _ : state) {
    for (int i = 0; i < round_trips; ++i) {
      engine.send_unguarded(request);
      benchmark::DoNotOptimize(engine.receive());
    }
  }
  engine.disconnect();
}
BENCHMARK(BM_EngineVersionRoundTrips)->Unit(benchmark::kMillisecond);

void BM_PingPongFloor(benchmark::State &state) {
  std::mutex mutex;
  std::condition_variable cv;
  int turn = 0; // 1: request waiting, 2: answer ready, -1: stop
  std::thread server([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      cv.wait(lock, [&] { return turn == 1 || turn == -1; });
      if (turn == -1)
        return;
      turn = 2;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    for (int i = 0; i < round_trips; ++i) {
      std::unique_lock<std::mutex> lock(mutex);
      turn = 1;
      cv.notify_all();
      cv.wait(lock, [&] { return turn == 2; });
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    turn = -1;
  }
  cv.notify_all();
  server.join();
}
BENCHMARK(BM_PingPongFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
