// Range steps over the source lines of dbg_loop's loop under qemu-i386,
// against gdb's stepi over the same instructions. The engine steps a line by
// planting stops where control leaves it; gdb single-steps every
// instruction. BM_range_step counts the instructions its steps cover and the
// debug events they took (events_per_step, events_per_instruction);
// BM_gdb_stepi times gdb's stepi over as many instructions, its start-up
// taken out. BM_stack_walk walks the 1,000 frames of dbg_recurse at its
// deepest call, BM_gdb_bt times gdb's bt at the same stop. tools/bench-ratio
// prints the rates of ours over gdb's.
//
// Usage: run_control_bench --benchmark_format=json > run.json; tools/bench-ratio run.json
// (ORX_BIN_DIR names the folder of the debuggees.)
#include "debuggee_test_support.hpp"
#include "qemu_test_support.h"
#include "stop_waiters.hpp"

#include "idsl/address_location.hpp"
#include "idsl/address_range.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread_command.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One source line of main: its first address and the bytes it covers.
struct Line_Range {
  uint32_t line = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t instructions = 0;
};

// The lines of main as objdump -d -l lists them, in address order.
std::vector<Line_Range> main_lines(const std::string &elf) {
  std::istringstream text(qemu_test::output_of("objdump -d -l --disassemble=main '" + elf + "'"));
  const std::regex place(R"(^.*\.c:([0-9]+)$)");
  const std::regex row(R"(^ *([0-9a-f]+):\t([0-9a-f ]+)\t.*$)");
  std::vector<Line_Range> lines;
  uint32_t current = 0;
  for (std::string line; std::getline(text, line);) {
    std::smatch match;
    if (std::regex_match(line, match, place)) {
      current = uint32_t(std::stoul(match[1].str()));
      continue;
    }
    if (!std::regex_match(line, match, row) || current == 0)
      continue;
    const uint32_t address = uint32_t(std::stoul(match[1].str(), nullptr, 16));
    std::istringstream bytes(match[2].str());
    uint32_t length = 0;
    for (std::string byte; bytes >> byte;)
      ++length;
    if (lines.empty() || lines.back().line != current || lines.back().end != address)
      lines.push_back({current, address, address, 0});
    lines.back().end = address + length;
    ++lines.back().instructions;
  }
  return lines;
}

// A debuggee's PE twin debugged through the services under qemu-i386.
class Qemu_Debuggee {
public:
  explicit Qemu_Debuggee(const std::string &elf) {
    const std::string twin = elf + ".exe";
    services_ = std::make_unique<Scripted_Services>(true, std::set<std::string>{twin}, true);
    services_->loader().images[twin] = twin;
    win32::script::install(win32::script::Script{"NOTHING.EXE", 0, "", {}, {}, {}, {}, {}});
    services_->os().start(1, IString(twin), IString(""), 0, 1);
    take()->execute();
    std::unique_ptr<Queue_Work_Item> created = take();
    auto *item = dynamic_cast<Create_Process_Item *>(created.get());
    if (item == nullptr)
      return;
    const uint32_t pid = item->process_id();
    created->execute();
    process_ = services_->os().find_process(pid);
    if (process_ == nullptr)
      return;
    process_->add_listener(&stops_);
    process_->add_stop_listener(&stops_);
    waiter_ = std::make_unique<Patch_Waiter>(process_);
    process_->set_pending_command_for_testing(waiter_.get());
    take()->execute();
  }
  ~Qemu_Debuggee() {
    if (process_ != nullptr && services_->os().find_process(process_->process_id()) != nullptr) {
      process_->remove_listener(&stops_);
      process_->remove_stop_listener(&stops_);
    }
    services_.reset();
  }
  bool ready() const { return process_ != nullptr; }
  // Runs on to a stop planted at the address, which goes again.
  bool run_to(uint32_t address) {
    Patch_Trigger *trigger =
        process_->address_space()->plant_trigger(Unsigned_Bits(address), nullptr);
    if (trigger == nullptr)
      return false;
    process_->go();
    while (waiter_->patch_stops == 0)
      take()->execute();
    process_->address_space()->remove_patch_trigger(trigger);
    process_->clear_pending_command();
    thread()->invalidate_location();
    return pc() == address;
  }
  // Steps over the range; the debug events the step took.
  long step_over(uint32_t start, uint32_t length) {
    Address_Location at(process_->address_space(), Unsigned_Bits(start));
    Location_Range range(at, Unsigned_Bits(length));
    if (thread()->step_range({&range}, 3, 0, nullptr) != 0)
      return -1;
    long events = 0;
    const int before = stops_.stops;
    while (stops_.stops == before) {
      take()->execute();
      ++events;
    }
    process_->clear_pending_command();
    thread()->invalidate_location();
    return events;
  }
  uint32_t pc() { return thread()->current_pc().low_word(); }
  // The frames of a walk made afresh.
  uint32_t walk() {
    thread()->forget_cached_state();
    return thread()->frame_count();
  }

private:
  std::unique_ptr<Queue_Work_Item> take() { return services_->queue().take(); }
  NT_Thread *thread() { return static_cast<NT_Thread *>(process_->threads().at(0)); }

  std::unique_ptr<Scripted_Services> services_;
  NT_Process *process_ = nullptr;
  Stop_Counter stops_;
  std::unique_ptr<Patch_Waiter> waiter_;
};

struct Setting {
  std::string dir, elf;
  std::vector<Line_Range> lines;
  uint32_t top = 0; // the loop's first line
};

Setting &setting() {
  static Setting s = [] {
    Setting made;
    const char *bin = std::getenv("ORX_BIN_DIR");
    made.dir = std::string(bin != nullptr ? bin : ".") + "/debuggees";
    setenv("ORX_DEBUGGEE_DIR", made.dir.c_str(), 1);
    made.elf = made.dir + "/dbg_loop";
    made.lines = main_lines(made.elf);
    // The loop starts with the line after main's first.
    for (const Line_Range &line : made.lines)
      if (line.line != 0 && made.top == 0 && line.start != made.lines.front().start)
        made.top = line.start;
    return made;
  }();
  return s;
}

const Line_Range *line_at(uint32_t address) {
  for (const Line_Range &line : setting().lines)
    if (address >= line.start && address < line.end)
      return &line;
  return nullptr;
}

void BM_range_step(benchmark::State &state) {
  qemu_test::TempFolder folder;
  const std::string console = folder.path() + "/console.txt";
  setenv("ORX_CONSOLE_FILE", console.c_str(), 1);
  Qemu_Debuggee debuggee(setting().elf);
  if (!debuggee.ready() || setting().top == 0 || !debuggee.run_to(setting().top)) {
    state.SkipWithError("dbg_loop did not reach its loop");
    return;
  }
  long events = 0;
  long steps = 0;
  long instructions = 0;
  for (auto _ : state) {
    const Line_Range *line = line_at(debuggee.pc());
    if (line == nullptr) {
      state.SkipWithError("the step left main");
      break;
    }
    const long taken = debuggee.step_over(line->start, line->end - line->start);
    if (taken < 0) {
      state.SkipWithError("the step was refused");
      break;
    }
    events += taken;
    ++steps;
    instructions += line->instructions;
  }
  unsetenv("ORX_CONSOLE_FILE");
  state.SetItemsProcessed(instructions);
  state.counters["events_per_step"] = steps == 0 ? 0.0 : double(events) / double(steps);
  state.counters["events_per_instruction"] =
      instructions == 0 ? 0.0 : double(events) / double(instructions);
}

// The seconds gdb takes to stop at the address of ELF under a second
// qemu-i386 and run the commands; its output in TEXT.
double gdb_seconds(const std::string &elf, uint32_t address, const std::string &commands,
                   std::string *text = nullptr) {
  qemu_test::TempFolder folder;
  const std::string socket = folder.path() + "/stub";
  pid_t pid = qemu_test::spawn({"qemu-i386", "-g", socket, elf}, {});
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0 && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  char breakpoint[32];
  std::snprintf(breakpoint, sizeof breakpoint, "break *0x%x", address);
  const auto began = std::chrono::steady_clock::now();
  std::string out =
      qemu_test::output_of("gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " + socket + "' -ex '" + breakpoint +
                           "' -ex continue " + commands + " '" + elf + "' </dev/null 2>&1");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  ::kill(pid, SIGKILL);
  qemu_test::wait_status(pid);
  if (text != nullptr)
    *text = out;
  return seconds;
}

double gdb_stepi_seconds(uint32_t count) {
  return gdb_seconds(setting().elf, setting().top, "-ex 'stepi " + std::to_string(count) + "'");
}

void BM_gdb_stepi(benchmark::State &state) {
  if (setting().top == 0) {
    state.SkipWithError("no loop in dbg_loop's main");
    return;
  }
  const uint32_t count = uint32_t(state.range(0));
  for (auto _ : state) {
    // The stepping alone: a run with one step is taken off.
    const double seconds = gdb_stepi_seconds(count + 1) - gdb_stepi_seconds(1);
    state.SetIterationTime(seconds > 0 ? seconds : 1e-9);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.counters["events_per_instruction"] = 1.0;
}

std::string recurse_elf() { return setting().dir + "/dbg_recurse"; }

uint32_t bottom_address() {
  const std::map<std::string, uint32_t> symbols = qemu_test::symbols("dbg_recurse");
  auto found = symbols.find("bottom");
  return found == symbols.end() ? 0 : found->second;
}

void BM_stack_walk(benchmark::State &state) {
  qemu_test::TempFolder folder;
  const std::string console = folder.path() + "/console.txt";
  setenv("ORX_CONSOLE_FILE", console.c_str(), 1);
  const uint32_t bottom = bottom_address();
  Qemu_Debuggee debuggee(recurse_elf());
  if (bottom == 0 || !debuggee.ready() || !debuggee.run_to(bottom)) {
    state.SkipWithError("dbg_recurse did not reach its deepest call");
    unsetenv("ORX_CONSOLE_FILE");
    return;
  }
  uint32_t frames = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(frames = debuggee.walk());
  unsetenv("ORX_CONSOLE_FILE");
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  state.counters["frames"] = frames;
}

void BM_gdb_bt(benchmark::State &state) {
  const uint32_t bottom = bottom_address();
  if (bottom == 0) {
    state.SkipWithError("no dbg_recurse");
    return;
  }
  uint32_t frames = 0;
  for (auto _ : state) {
    std::string text;
    // The walk alone: the same stop without bt is taken off.
    const double seconds = gdb_seconds(recurse_elf(), bottom, "-ex 'bt'", &text) -
                           gdb_seconds(recurse_elf(), bottom, "");
    state.SetIterationTime(seconds > 0 ? seconds : 1e-9);
    std::istringstream lines(text);
    frames = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 1 && line[0] == '#')
        ++frames;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  state.counters["frames"] = frames;
}

BENCHMARK(BM_range_step)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_gdb_stepi)->Arg(1400)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stack_walk)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gdb_bt)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The debuggees are built beside the programs; without them there is nothing to time.
int main(int argc, char **argv) {
  if (std::getenv("ORX_BIN_DIR") == nullptr) {
    const std::string own = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    setenv("ORX_BIN_DIR", own.c_str(), 1);
  }
  const std::string folder = std::string(std::getenv("ORX_BIN_DIR")) + "/debuggees";
  for (const char *name : {"dbg_loop", "dbg_recurse"}) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder + "/" + name, error)) {
      std::fprintf(stderr, "run_control_bench: no debuggee %s/%s\n", folder.c_str(), name);
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
