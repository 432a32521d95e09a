// Trace costs: an untraced scope against an empty call; traced records per
// second from one and from four processes against write(2) to a pipe.
#include "iphtrace.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

__attribute__((noinline)) void emptyFunction(int level) { benchmark::DoNotOptimize(level); }

void BM_EmptyCall(benchmark::State &state) {
  for (auto _ : state)
    emptyFunction(2);
}
BENCHMARK(BM_EmptyCall);

void BM_UntracedScope(benchmark::State &state) {
  iphTraceAttach()->store(0);
  for (auto _ : state) {
    IPHTrace scope("IPHFileSystem::isRoot() const", 2, "IPH3util");
    benchmark::DoNotOptimize(&scope);
  }
}
BENCHMARK(BM_UntracedScope);

const char *const kLine = "+IPHFileSystem::findFirst2(const IPH_ULONG&)";

// The records written by PROCESSES processes of COUNT records each, while a
// reader thread of this process takes them out.
void tracedRun(int processes, int count) {
  iphTraceAttach()->store(2);
  std::thread reader([count, processes] {
    for (int i = 0; i < count * processes; ++i)
      iphTraceRing()->read();
  });
  std::vector<pid_t> children;
  for (int p = 1; p < processes; ++p) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (int i = 0; i < count; ++i)
        IPHTrace("", 2, "").write(kLine);
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (int i = 0; i < count; ++i)
    IPHTrace("", 2, "").write(kLine);
  for (pid_t child : children)
    ::waitpid(child, nullptr, 0);
  reader.join();
  iphTraceAttach()->store(0);
}

void BM_TracedRecords(benchmark::State &state) {
  const int processes = static_cast<int>(state.range(0));
  const int count = 2000;
  for (auto _ : state)
    tracedRun(processes, count);
  state.SetItemsProcessed(state.iterations() * count * processes);
}
BENCHMARK(BM_TracedRecords)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PipeWrites(benchmark::State &state) {
  int fds[2];
  if (::pipe(fds) != 0)
    return;
  std::thread drain([&] {
    char buffer[65536];
    while (::read(fds[0], buffer, sizeof buffer) > 0) {
    }
  });
  const size_t length = std::strlen(kLine) + 1;
  for (auto _ : state)
    for (int i = 0; i < 2000; ++i)
      benchmark::DoNotOptimize(::write(fds[1], kLine, length));
  state.SetItemsProcessed(state.iterations() * 2000);
  ::close(fds[1]);
  drain.join();
  ::close(fds[0]);
}
BENCHMARK(BM_PipeWrites)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
