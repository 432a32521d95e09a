// Cost of capture inside a program's message loop: 100,000 post and
// retrieve pairs, with this process registered and capture on, against the
// same loop with nothing monitored.
#include "orxdqmq1.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

LRESULT WINAPI procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND bench_window() {
  static HWND window = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = procedure;
    c.lpszClassName = "CaptureBench";
    RegisterClassA(&c);
    return CreateWindowExA(0, "CaptureBench", "bench", 0, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  }();
  return window;
}

void post_and_peek(benchmark::State &state, bool registered) {
  HWND window = bench_window();
  int h = -1;
  if (registered) {
    h = VjdVjdbgInitialize();
    VjdVjdbgRegisterPID(h, GetCurrentProcessId());
    VjdVjdbgSetMonitorMsgToApp(h, 1);
    VjdVjdbgSetMonitorPostMsg(h, 1);
    VjdVjdbgSetMonitorMsg(h, 1);
  }
  MSG message;
  MsgQueRecord record;
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) {
      PostMessageA(window, WM_USER, i, 0);
      PeekMessageA(&message, window, 0, 0, PM_REMOVE);
    }
    state.PauseTiming();
    if (registered)
      while (VjdVjdbgRemoveMsg(h, &record)) {
      }
    state.ResumeTiming();
  }
  if (registered)
    VjdVjdbgMsgClose(h);
}

void BM_Unregistered(benchmark::State &state) { post_and_peek(state, false); }
void BM_Registered(benchmark::State &state) { post_and_peek(state, true); }

BENCHMARK(BM_Unregistered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Registered)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  std::string space = "capture-bench-" + std::to_string(getpid());
  setenv("ORX_OBJECT_NAMESPACE", space.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
