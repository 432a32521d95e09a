// A reply that changes the values of 1,000 monitors shown in one program
// monitor, applied by the process's monitor model, against a plain loop
// that updates 1,000 strings in an unordered map.
#include "bindings/engine_tk.hpp"
#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "monitors/monitor_container.hpp"
#include "monitors/monitor_model.hpp"
#include "neighbour_fakes.hpp"
#include "tkfake.hpp"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace {

constexpr int kMonitors = 1000;

// Monitor I's node (id I) with VALUE, and a walk that reports every monitor
// with FLAGS.
std::string reply(const std::string &value, unsigned flags) {
  std::string script;
  for (int i = 1; i <= kMonitors; ++i)
    script += "monnode " + std::to_string(i) + " " + std::to_string(i) + " 0 3 \"v\" \"" + value +
              std::to_string(i) + "\" 1 0\n";
  for (int i = 1; i <= kMonitors; ++i)
    script +=
        "once dbs_mon_get_next_changed 0 " + std::to_string(i) + " " + std::to_string(flags) + "\n";
  return script + "once dbs_mon_get_next_changed 0 0 0\n";
}

const char *const kAnswers = "answer dbs_mon_get_type_flags 0 0\n"
                             "answer dbs_mon_get_context 0 1 0\n"
                             "answer dbs_mon_get_expression 0 \"v\"\n"
                             "answer dbs_mon_get_moduleName 0 \"M\"\n"
                             "answer dbs_mon_get_partName 0 \"P\"\n"
                             "answer dbs_mon_get_fileName 0 \"f\"\n"
                             "answer dbs_get_help_filename 0 \"\"\n";

void ApplyMonitorValueChanges(benchmark::State &state) {
  tkfake::reset();
  char program[] = "dbgui";
  char *argv[] = {program, nullptr};
  auto control = std::make_unique<fakes::RecordingControl>(1, argv, fakes::parts());
  openEngineConnection(*control->engineBinding(), control->handle(), control->connection);
  control->startingUp = 0;
  auto application = std::make_unique<DebuggeeApplication>(control->services());
  application->keepProgram = 1;
  installMonitorModels();
  auto process = std::make_unique<TestProcess>();
  MonitorModel &model = *monitorModelOf(*process);
  tkfake::setRecording(false);
  tkfake::loadScript(std::string(kAnswers) + reply("", MONCHG_NEW));
  model.applyChanges();
  long round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tkfake::loadScript(reply(std::to_string(++round) + "_", MONCHG_VALUES));
    state.ResumeTiming();
    model.applyChanges();
  }
  state.counters["monitors"] = static_cast<double>(model.entryCount());
  state.SetItemsProcessed(state.iterations() * kMonitors);
  tkfake::setRecording(true);
  process.reset();
  setMonitorTreeFactory(nullptr);
  application.reset();
  control->connectionClosed = 1;
}
BENCHMARK(ApplyMonitorValueChanges)->Unit(benchmark::kMillisecond);

void PlainLoopOverStrings(benchmark::State &state) {
  std::unordered_map<uint16_t, std::string> values;
  for (uint16_t i = 1; i <= kMonitors; ++i)
    values[i] = "v";
  long round = 0;
  for (auto _ : state) {
    const std::string prefix = std::to_string(++round) + "_";
    for (uint16_t i = 1; i <= kMonitors; ++i)
      values[i] = prefix + std::to_string(i);
    benchmark::DoNotOptimize(values.size());
  }
  state.SetItemsProcessed(state.iterations() * kMonitors);
}
BENCHMARK(PlainLoopOverStrings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
