// program_model_bench: code events of a program over module loads and
// unloads on the scripted debuggee system, beside plain hash-map inserts and
// erases of the same count. tools/bench-ratio prints the ratio.
#include "idsl/module_address.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_process.hpp"
#include "program_debuggee_fakes.hpp"
#include "symbol_fakes.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

namespace {

constexpr uint32_t event_count = 1000;
constexpr uint32_t module_count = 200;

std::string module_name(uint32_t n) { return "m" + std::to_string(n) + ".dll"; }

// Each module is loaded, gets its share of the events and is unloaded again,
// which leaves those events waiting; every later load is told to all of them.
void events_over_module_loads(benchmark::State &state, uint32_t modules, uint32_t events) {
  std::vector<std::unique_ptr<Scripted_Image>> images;
  for (auto _ : state) {
    Scripted_Process process("1");
    Debuggee_Program program;
    for (uint32_t m = 0; m < modules; ++m) {
      images.push_back(std::make_unique<Scripted_Image>());
      images.back()->add(1, 1, 0x1000);
      program.modules().append(new Module_Debug_Model(
          std::make_unique<Image_File>(IString(module_name(m)), IString(), nullptr, nullptr),
          images.back().get(), nullptr, &program, nullptr));
    }
    Program_Process *wrapper = program.adopt_process(&process);
    for (uint32_t m = 0; m < modules; ++m) {
      Module *module = process.load(module_name(m), {{1, 0x10000000 + 0x10000 * m, 0x1000}});
      Address_List addresses;
      addresses.push_back(
          std::make_unique<Module_Address>(module_name(m), 1, Unsigned_Bits(0x20u)));
      for (uint32_t k = 0; k < events / modules; ++k)
        program.add_code_event(addresses, nullptr, wrapper, nullptr, nullptr, 0, 1, 0, 1);
      process.unload(module);
    }
    benchmark::DoNotOptimize(program.events().count());
    for (uint32_t i = program.events().count(); i-- > 0;)
      program.delete_event(program.events().at(i));
    delete wrapper;
    images.clear();
  }
  state.SetItemsProcessed(state.iterations() * events);
}

void BM_events_over_module_loads(benchmark::State &state) {
  events_over_module_loads(state, module_count, event_count);
}
BENCHMARK(BM_events_over_module_loads)->Unit(benchmark::kMillisecond);

// The same with the module count as argument and five events per module:
// with linear growth the items per second stay level.
void BM_events_over_module_loads_scaled(benchmark::State &state) {
  const auto modules = static_cast<uint32_t>(state.range(0));
  events_over_module_loads(state, modules, 5 * modules);
}
BENCHMARK(BM_events_over_module_loads_scaled)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);

void BM_unordered_map_reference(benchmark::State &state) {
  for (auto _ : state) {
    std::unordered_map<uint32_t, uint32_t> map;
    for (uint32_t m = 0; m < module_count; ++m) {
      for (uint32_t k = 0; k < event_count / module_count; ++k)
        map.emplace(m * 1000 + k, k);
      for (uint32_t k = 0; k < event_count / module_count; ++k)
        map.erase(m * 1000 + k);
    }
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * event_count);
}
BENCHMARK(BM_unordered_map_reference);

} // namespace

BENCHMARK_MAIN();
