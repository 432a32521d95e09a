// The session window's trees after a reply: a thread change list of 5,000
// new threads into the threads tree, and a module list of 20,000 modules
// into the components tree, both sorted, through the fake toolkit; each
// against std::sort of the same keys in the same run. Each change list
// repaints its tree once ("repaints" counts them).
#include "bindings/engine_tk.hpp"
#include "control/control_object.hpp"
#include "neighbour_fakes.hpp"
#include "session/session_components_container.hpp"
#include "session/session_threads_container.hpp"
#include "tkfake.hpp"

#include <benchmark/benchmark.h>
#include <iframe.hpp>
#include <ihandler.hpp>
#include <windows.h>

#include <strings.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kThreads = 5000, kModules = 20000;

// The ids in a shuffled order, the same in every run.
std::vector<uint32_t> shuffledIds(int count) {
  std::vector<uint32_t> ids(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    ids[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  return ids;
}

struct Session {
  Session() {
    tkfake::reset();
    control = std::make_unique<fakes::RecordingControl>(1, argv, fakes::parts());
    openEngineConnection(*control->engineBinding(), control->handle(), control->connection);
    control->startingUp = 0;
    tkfake::setRecording(false);
  }
  ~Session() {
    tkfake::setRecording(true);
    control->connectionClosed = 1;
  }
  char program[6] = "dbgui";
  char *argv[2] = {program, nullptr};
  std::unique_ptr<fakes::RecordingControl> control;
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(300, 200)),
                     IFrameWindow::noStyle | IFrameWindow::visible};
};

// Counts the paints of the windows it handles, and lets them paint.
class PaintCounter : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override {
    paints += event.eventId() == WM_PAINT ? 1 : 0;
    return false;
  }
  long paints = 0;
};

// Delivers what is queued (the paints among it) outside the timing.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

const char *const kWords = "answer cms_fct_run_options 0 2147483648\n"
                           "answer dbs_get_process_id 0 3\n";

std::string threadScript(const std::vector<uint32_t> &ids) {
  std::string script = kWords;
  for (const uint32_t id : ids)
    script += "once dbs_thrd_get_next_changed 0 " + std::to_string(id) + " 2\n";
  script += "once dbs_thrd_get_next_changed 0 0 0\n"
            "answer dbs_thrd_get_info 0 0 0 0 1\n";
  return script;
}

void ThreadChangeList(benchmark::State &state) {
  Session session;
  const std::string script = threadScript(shuffledIds(kThreads));
  PaintCounter counter;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<SessionThreadsContainer>(&session.frame, &session.frame, "T", true,
                                                          session.control->services());
    tree->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(300, 200)));
    pump();
    counter.handleEventsFor(tree.get());
    tkfake::loadScript(script);
    state.ResumeTiming();
    tree->updateThreads();
    state.PauseTiming();
    pump();
    counter.stopHandlingEventsFor(tree.get());
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["repaints"] =
      benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ThreadChangeList)->Unit(benchmark::kMillisecond);

void SortThreadKeys(benchmark::State &state) {
  const std::vector<uint32_t> ids = shuffledIds(kThreads);
  for (auto _ : state) {
    std::vector<uint32_t> keys = ids;
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(SortThreadKeys)->Unit(benchmark::kMillisecond);

std::string moduleName(uint32_t id) { return "MOD" + std::to_string(id) + ".DLL"; }

void ModuleTree(benchmark::State &state) {
  Session session;
  const std::vector<uint32_t> ids = shuffledIds(kModules);
  std::string script = kWords;
  for (const uint32_t id : ids)
    script += "once dbs_mod_get_next_module 0 " + std::to_string(id) + " 5\n";
  script += "once dbs_mod_get_next_module 0 0 0\n";
  for (const uint32_t id : ids) {
    script += "once dbs_mod_get_module_designation 0 \"" + moduleName(id) + "\"\n";
    script += "once dbs_mod_get_module_location 0 \"/nowhere-orx/" + moduleName(id) + "\"\n";
  }
  PaintCounter counter;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<SessionComponentsContainer>(&session.frame, &session.frame, "C",
                                                             0x08, session.control->services());
    tree->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(300, 200)));
    pump();
    counter.handleEventsFor(tree.get());
    tkfake::loadScript(script);
    state.ResumeTiming();
    tree->fillModules();
    state.PauseTiming();
    pump();
    counter.stopHandlingEventsFor(tree.get());
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["repaints"] =
      benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ModuleTree)->Unit(benchmark::kMillisecond);

void SortModuleKeys(benchmark::State &state) {
  std::vector<std::string> names;
  for (const uint32_t id : shuffledIds(kModules))
    names.push_back(moduleName(id));
  for (auto _ : state) {
    std::vector<std::string> keys = names;
    std::sort(keys.begin(), keys.end(), [](const std::string &a, const std::string &b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(SortModuleKeys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
