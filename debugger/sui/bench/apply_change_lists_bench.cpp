// Reply processing runs after every step: the change lists of a reply whose
// module and part walks report 10,000 changes, half of them removals,
// through the fake toolkit, against a plain loop over the same ids into an
// unordered map.
#include "bindings/engine_tk.hpp"
#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "neighbour_fakes.hpp"
#include "tkfake.hpp"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace {

constexpr int kModules = 5000, kParts = 5000;
constexpr uint32_t kModulesChanged = 1u << 20, kPartsChanged = 1u << 31;

// A process that counts what the walks remove.
class CountingProcess : public TestProcess {
public:
  void removeModule(uint32_t) override { ++removedModules; }
  void removePart(uint16_t) override { ++removedParts; }
  long removedModules = 0, removedParts = 0;
};

// Every other module and part removed.
std::string changeScript() {
  std::string script;
  for (int i = 1; i <= kModules; ++i)
    script += "once dbs_mod_get_next_changed 0 " + std::to_string(i == kModules ? 0 : i + 1) + " " +
              std::to_string(i % 2 == 0 ? 0x20 : 0x01) + " 0\n";
  for (int i = 1; i <= kParts; ++i)
    script += "once dbs_part_get_next_changed 0 " + std::to_string(i == kParts ? 0 : i + 1) + " " +
              std::to_string(i % 2 == 0 ? 0x10 : 0x01) + " 0\n";
  return "once dbs_mod_get_next_changed 0 1 1 0\n" +
         script.substr(0, script.find("once dbs_part")) +
         "once dbs_part_get_next_changed 0 1 1 0\n" + script.substr(script.find("once dbs_part"));
}

void ApplyChangeLists(benchmark::State &state) {
  tkfake::reset();
  char program[] = "dbgui";
  char *argv[] = {program, nullptr};
  auto control = std::make_unique<fakes::RecordingControl>(1, argv, fakes::parts());
  openEngineConnection(*control->engineBinding(), control->handle(), control->connection);
  control->startingUp = 0;
  tkfake::loadScript("answer dbs_why 0 9 2\n");
  auto application = std::make_unique<DebuggeeApplication>(control->services());
  application->keepProgram = 1;
  auto process = std::make_unique<CountingProcess>();
  application->addProcess(process.get());
  const std::string script = changeScript();
  // The fake's log is a test's oracle; nothing here reads it.
  tkfake::setRecording(false);
  for (auto _ : state) {
    state.PauseTiming();
    tkfake::loadScript(script);
    control->pushRequest(2, nullptr);
    control->setRequestStatus(kModulesChanged | kPartsChanged);
    state.ResumeTiming();
    control->applyChangeLists(0, nullptr);
    state.PauseTiming();
    control->popRequest();
    tkfake::reset();
    tkfake::loadScript("answer dbs_why 0 9 2\n");
    fakes::calls().clear();
    state.ResumeTiming();
  }
  tkfake::setRecording(true);
  application->removeProcess(process.get());
  application.reset();
  control->connectionClosed = 1;
  state.counters["removed"] = static_cast<double>(process->removedModules + process->removedParts);
  state.SetItemsProcessed(state.iterations() * (kModules + kParts));
}
BENCHMARK(ApplyChangeLists)->Unit(benchmark::kMillisecond);

void PlainLoopIntoAMap(benchmark::State &state) {
  for (auto _ : state) {
    std::unordered_map<uint32_t, int> modules, parts;
    for (uint32_t i = 1; i <= kModules; ++i)
      if (i % 2 == 0)
        modules.erase(i);
      else
        modules[i] = 1;
    for (uint32_t i = 1; i <= kParts; ++i)
      if (i % 2 == 0)
        parts.erase(i);
      else
        parts[i] = 1;
    benchmark::DoNotOptimize(modules.size() + parts.size());
  }
  state.SetItemsProcessed(state.iterations() * (kModules + kParts));
}
BENCHMARK(PlainLoopIntoAMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
