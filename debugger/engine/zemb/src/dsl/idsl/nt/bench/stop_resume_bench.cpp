// Stops and resumes of dbg_calls (f called 20,000 times) under qemu-i386,
// through the engine library's entry points with the C++ evaluator as the
// front end drives it, side by side in one run with gdb's target remote to
// qemu-i386 -g:
//   BM_condition   "break f if i == 19999": one stop after 20,000 judged hits
//   BM_hit_count   a breakpoint at f from its 20,000th hit (gdb: ignore 19999)
//   BM_line_steps  1,000 source-line steps over main's loop (gdb: next 1000)
//   BM_idle        dbg_loop runs two seconds, then a halt
// Each reports the engine's and gdb's hits (steps) a second, their ratio
// (engine over gdb) and the engine process's CPU time over the wall time
// while the program ran (cpu_per_wall). gdb's start-up and the program's own
// run are taken out by a run of gdb without the breakpoint. The two judged
// hits (condition, hit count) also report the CPU time a hit, user and
// system, of the engine with its qemu-i386 against gdb with its qemu-i386
// (the same difference of two runs), and every run the share of time the
// processors this process may run on were idle.
//
// Usage: stop_resume_bench [--load] [benchmark options] (ORX_BIN_DIR names
// the folder of the debuggees). With --load, stress-ng keeps twice the
// allowed cores busy while it runs (taskset chooses them). At the end each
// run's wall ratio, CPU a hit and idle share are printed, and for each
// benchmark in how many runs the engine made at least twice gdb's rate and
// took at most half its CPU time a hit. The exit status is 1 when the CPU
// goal is not met in 9 of 10 runs.
//
// A judged hit is one stop of the stub: the breakpoint's instruction (f's
// load of total) is carried out in place, not stepped, and the stub keeps
// the breakpoint. It takes five packets (g, the argument's m, the load's m,
// a P for edx, c ADDR), a hit counted four; gdb makes two stops with eight.
// Each packet is two switches between the engine's debug thread and the
// emulator's thread, which share one processor while the debug thread waits
// in place (on two, each hand-over woke an idle processor, and the engine
// with its emulator took 0.55 to 0.65 of gdb's CPU time a hit). Both are
// batch threads while they share it, so that no wake-up takes the processor
// from the other: a judged hit is 3.9 switches each side. With the emulator
// a normal thread it was 7.9: the answer taken from the link woke the
// emulator (waiting for its acknowledgement) into a switch and back, and a
// hit count under stress-ng cost 0.50 of gdb's CPU a hit (0.49 to 0.52, 4 of
// 10 at most 0.5); with the change 0.49 (0.47 to 0.50, 10 of 10). The debug
// thread gives the processor up when it next sleeps in a wait of its own
// (a reported stop waits for the user's next command): kept there as a batch
// thread, it woke for the command only at the next tick of the busy
// processor, 4 ms, and 1,000 line steps under stress-ng went at 0.23 to 0.29
// of gdb's rate in most runs; now 2.61 to 4.20, 10 of 10.
// Where a judged hit's CPU goes under stress-ng (perf, cpu-clock samples):
// the emulator about 95 us, 60 of them its code cache flushed at the stop
// (the stub does it at every stop), the rest its calls on the link, the
// switches and translating the loop again; the debug thread about 30 us,
// three quarters of it in the kernel: its sends and receipts, the switches
// and one poll. The hit takes four exchanges (g, m, P, c ADDR) and the stop;
// the stub waits for an acknowledgement after each answer, so each costs a
// round trip however the packets are sent.
// Ten condition runs each on four of the development machine's 15 cores
// (taskset -c 7-10, load 22 to 48 with other work), and in turn the build
// before this one's changes to the stop path:
//   beside others' work   CPU a hit 0.25-0.44 of gdb's, median 0.28 (engine
//   (idle 1-60%)          139-154 us, gdb 350-575 us), wall 2.31-4.10 times
//   stress-ng (--load),   CPU a hit 0.42-0.46 and 0.40-0.46, medians 0.45
//   two series            and 0.44, 10 of 10 at most 0.5 in each (145-162 us
//                         against 322-373 us), wall 2.83-6.88 times
//   the build before,     CPU a hit 0.45-0.50, median 0.47 (154-162 us
//   stress-ng             against 321-358 us)
// The engine's own part went from 43-50 us to 34-39 us under stress-ng: a
// stop where one thread is known counts the emulator's tasks with one fstat
// instead of reading its task folder, the code carried out is read from the
// program's file once, packets are decoded in runs. The emulator's part is
// 101-124 us: about half of it its code cache flushed at every stop (the
// hash table of its translations reset bucket by bucket), the rest its four
// calls a packet and translating the loop again.
#include "engine_library.hpp"
#include "epdc_client.hpp"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using epdc_client::Bytes;
using epdc_client::Reader;
using Clock = std::chrono::steady_clock;

constexpr uint32_t calls = 20000;
constexpr uint32_t line_steps = 1000;
// dbg_calls.c: f's body (where gdb's break f stops) and the loop's call.
constexpr uint32_t f_line = 5;
constexpr uint32_t call_line = 10;
constexpr uint32_t changed_parts = 1u << 31;
constexpr uint32_t changed_breakpoints = 1u << 30;

std::string output_of(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) != 0;)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string debuggee(const std::string &name) {
  const char *folder = std::getenv("ORX_BIN_DIR");
  return std::string(folder != nullptr ? folder : ORX_BIN_DIR_DEFAULT) + "/debuggees/" + name;
}

std::string in_quotes(const std::string &text) { return "'" + text + "'"; }

// CPU seconds, user and system, of this process (RUSAGE_SELF) or of its
// children waited for (RUSAGE_CHILDREN).
double cpu_seconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The fields after a /proc/PID/stat line's name (which may hold anything).
std::vector<std::string> stat_fields(const std::string &line) {
  std::vector<std::string> fields;
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos)
    return fields;
  std::string field;
  for (size_t at = name_end + 1; at <= line.size(); ++at) {
    if (at == line.size() || line[at] == ' ' || line[at] == '\n') {
      if (!field.empty())
        fields.push_back(field);
      field.clear();
    } else {
      field.push_back(line[at]);
    }
  }
  return fields;
}

// stress-ng, when --load started it.
pid_t load_pid = 0;

// CPU seconds, user and system, of the processes this one started that
// still run (the engine's qemu-i386; not stress-ng), from /proc.
double running_children_cpu_seconds() {
  std::map<long, long> parent;
  std::map<long, double> cpu;
  const double ticks = double(sysconf(_SC_CLK_TCK));
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    FILE *file = std::fopen((entry.path() / "stat").c_str(), "r");
    if (file == nullptr)
      continue;
    char line[1024];
    const size_t n = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    // After the name: state, ppid, ... utime and stime are the 12th and 13th.
    const std::vector<std::string> fields = stat_fields(std::string(line, n));
    if (fields.size() < 13)
      continue;
    const long pid = std::stol(name);
    parent[pid] = std::stol(fields[1]);
    cpu[pid] = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
  }
  double sum = 0;
  for (const auto &[pid, seconds] : cpu) {
    if (pid == load_pid)
      continue;
    for (long p = parent[pid], depth = 0; p > 1 && p != load_pid && depth < 32;
         p = parent[p], ++depth)
      if (p == getpid()) {
        sum += seconds;
        break;
      }
  }
  return sum;
}

// The idle and total ticks of the processors this process may run on
// (cpuN lines of /proc/stat; idle and iowait are the fourth and fifth).
struct Processor_Ticks {
  double idle = 0, total = 0;
};

Processor_Ticks processor_ticks() {
  Processor_Ticks ticks;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return ticks;
  FILE *file = std::fopen("/proc/stat", "r");
  if (file == nullptr)
    return ticks;
  char line[1024];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    int cpu = -1, used = 0;
    if (std::sscanf(line, "cpu%d%n", &cpu, &used) != 1 || cpu < 0 || cpu >= CPU_SETSIZE ||
        !CPU_ISSET(cpu, &allowed))
      continue;
    const char *p = line + used;
    for (int field = 1;; ++field) {
      char *end = nullptr;
      const double value = std::strtod(p, &end);
      if (end == p)
        break;
      p = end;
      ticks.total += value;
      if (field == 4 || field == 5)
        ticks.idle += value;
    }
  }
  std::fclose(file);
  return ticks;
}

// The share of the allowed processors' time they were idle since START.
double idle_share_since(const Processor_Ticks &start) {
  const Processor_Ticks now = processor_ticks();
  const double total = now.total - start.total;
  return total > 0 ? (now.idle - start.idle) / total : 0;
}

unsigned allowed_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return std::max(1u, std::thread::hardware_concurrency());
  return unsigned(std::max(1, CPU_COUNT(&allowed)));
}

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A copy of a debuggee in a folder of its own (the platform writes its twin
// beside it), prepared and started through the engine library.
class Engine_Session {
public:
  explicit Engine_Session(const std::string &name) {
    folder_ = std::filesystem::temp_directory_path() /
              ("stop_resume_bench_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::create_directories(folder_);
    program_ = (folder_ / name).string();
    std::filesystem::copy_file(debuggee(name), program_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~Engine_Session() {
    if (connected_) {
      round_trip(epdc_client::code_request(25));
      engine().disconnect();
    }
    std::filesystem::remove_all(folder_);
  }
  static Engine_Library &engine() { return Engine_Library::instance(); }

  // Prepared and started; an error text, empty when it went.
  std::string start(const std::string &source) {
    if (engine().connect(1) != 0)
      return "no connection";
    connected_ = true;
    if (Reader(round_trip(epdc_client::initialize_request({}))).u32(4) != 0)
      return "initialize refused";
    Bytes reply = round_trip(epdc_client::prepare_request(program_));
    if (Reader(reply).u32(4) != 0)
      return "prepare refused: " + Reader(reply).text(52);
    for (const Bytes &packet : changes_[changed_parts])
      for (size_t at : items_of(packet)) {
        Reader r(packet);
        if ((r.u8(at + 2) & 2) != 0 && r.text(r.u32(at + 8)).find(source) != std::string::npos)
          part_ = r.u16(at);
      }
    if (part_ == 0)
      return "no part for " + source;
    if (Reader(round_trip(epdc_client::code_request(31))).u32(4) != 0)
      return "start refused";
    return "";
  }
  // A line breakpoint of the part: its identifier, 0 when refused.
  uint32_t break_at(uint32_t line, const std::string &condition = "", uint32_t from = 1) {
    epdc_client::Breakpoint_Set set;
    set.part = part_;
    set.line = line;
    set.from = from;
    set.condition = condition;
    Bytes reply = round_trip(epdc_client::breakpoint_set_request(set));
    if (Reader(reply).u32(4) != 0 || changes_[changed_breakpoints].empty())
      return 0;
    return Reader(changes_[changed_breakpoints].back()).u32(20);
  }
  bool clear(uint32_t breakpoint) {
    return Reader(round_trip(epdc_client::word_request(32, breakpoint))).u32(4) == 0;
  }
  // Runs (5) or steps over a source line (2): the breakpoint hit, or 0.
  uint32_t go(uint8_t type) {
    epdc_client::Step step;
    step.type = type;
    step.view = 1;
    Bytes reply = round_trip(epdc_client::step_request(step));
    Reader r(reply);
    return r.u32(4) == 0 && r.u32(34) != 0 ? r.u32(38) : 0;
  }
  void send(const Bytes &request) { engine().send_unguarded(request); }
  // The reply; the change packets it announces are kept by list bit.
  Bytes take_reply() {
    changes_.clear();
    auto reply = engine().receive();
    if (!reply)
      return {};
    const uint32_t changed = Reader(*reply).u32(8);
    for (uint32_t bits = changed; bits != 0; bits &= bits - 1) {
      uint32_t seen = 0, total = 1;
      while (seen < total) {
        auto packet = engine().receive();
        if (!packet)
          return *reply;
        const uint32_t kind = Reader(*packet).u32(4);
        total = Reader(*packet).u32(12);
        seen += Reader(*packet).u32(16);
        changes_[kind >= 1 && kind <= 32 ? 1u << (32 - kind) : 0].push_back(*packet);
      }
    }
    return *reply;
  }
  Bytes round_trip(const Bytes &request) {
    send(request);
    return take_reply();
  }
  const std::string &program() const { return program_; }

private:
  static std::vector<size_t> items_of(const Bytes &packet) {
    Reader r(packet);
    const uint32_t count = r.u32(16);
    if (count == 1)
      return {20};
    std::vector<size_t> items;
    for (uint32_t i = 0; i < count; ++i)
      items.push_back(r.u32(20 + 4 * i));
    return items;
  }

  std::filesystem::path folder_;
  std::string program_;
  uint16_t part_ = 0;
  bool connected_ = false;
  std::map<uint32_t, std::vector<Bytes>> changes_;
};

// The seconds gdb takes over ELF under qemu-i386 -g with COMMANDS (its -ex
// options), and what it printed; *CPU is what gdb, its qemu-i386 and the
// shell that starts them took of the processors (user and system).
double gdb_seconds(const std::string &elf, const std::string &commands, std::string *text,
                   double *cpu = nullptr) {
  const std::string socket =
      (std::filesystem::temp_directory_path() / ("stop_resume_gdb_" + std::to_string(getpid())))
          .string();
  std::remove(socket.c_str());
  const std::string started = "qemu-i386 -g " + in_quotes(socket) + " " + in_quotes(elf) +
                              " >/dev/null 2>&1 & q=$!; " + "while [ ! -S " + in_quotes(socket) +
                              " ] && kill -0 $q 2>/dev/null; do sleep 0.01; done; ";
  const double children = cpu_seconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  *text = output_of(started + "gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " +
                    socket + "' " + commands + " -ex kill " + in_quotes(elf) +
                    " 2>&1; kill $q 2>/dev/null; wait $q");
  const double seconds = since(start);
  if (cpu != nullptr)
    *cpu = cpu_seconds(RUSAGE_CHILDREN) - children;
  std::remove(socket.c_str());
  return seconds;
}

// gdb's rate: COUNT over the seconds COMMANDS take beyond gdb running the
// program to its end without them, and likewise the CPU seconds a hit
// (*CPU_A_HIT). 0 when gdb's output lacks EXPECTED.
double gdb_rate(const std::string &elf, const std::string &commands, const std::string &expected,
                uint32_t count, double *cpu_a_hit) {
  std::string text;
  double cpu_with = 0, cpu_without = 0;
  const double with = gdb_seconds(elf, commands, &text, &cpu_with);
  *cpu_a_hit = 0;
  if (text.find(expected) == std::string::npos) {
    std::fprintf(stderr, "gdb said:\n%s\n", text.c_str());
    return 0;
  }
  std::string plain;
  const double without = gdb_seconds(elf, "-ex continue", &plain, &cpu_without);
  if (cpu_with > cpu_without)
    *cpu_a_hit = (cpu_with - cpu_without) / count;
  return with > without ? double(count) / (with - without) : 0;
}

// A judged hit may cost at most this share of gdb's CPU time a hit, in at
// least nine runs of ten.
constexpr double cpu_goal = 0.5;

// One run's figures, for the summary.
struct Run {
  double wall_ratio = 0;   // the engine's rate over gdb's
  double cpu_ratio = 0;    // CPU a hit, engine and its emulator over gdb and its own; 0: none
  double engine_cpu = 0;   // seconds a hit, the emulator's included
  double emulator_cpu = 0; // seconds a hit
  double gdb_cpu = 0;      // seconds a hit
  double idle_share = 0;   // of the allowed processors' time, over the run
};

std::map<std::string, std::vector<Run>> &runs() {
  static std::map<std::string, std::vector<Run>> kept;
  return kept;
}

void report(benchmark::State &state, const std::string &name, double engine_rate, double gdb_rate,
            double cpu_per_wall, Run run) {
  run.wall_ratio = gdb_rate > 0 ? engine_rate / gdb_rate : 0;
  if (run.engine_cpu > 0 && run.gdb_cpu > 0)
    run.cpu_ratio = run.engine_cpu / run.gdb_cpu;
  runs()[name].push_back(run);
  state.counters["engine_per_s"] = engine_rate;
  state.counters["gdb_per_s"] = gdb_rate;
  state.counters["engine_over_gdb"] = run.wall_ratio;
  state.counters["cpu_per_wall"] = cpu_per_wall;
  if (run.cpu_ratio > 0) {
    state.counters["engine_cpu_us"] = run.engine_cpu * 1e6;
    state.counters["gdb_cpu_us"] = run.gdb_cpu * 1e6;
    state.counters["cpu_over_gdb"] = run.cpu_ratio;
  }
  state.counters["idle_share"] = run.idle_share;
}

// One stop at f, from a condition (CONDITION) or a hit count (FROM), judged
// at each of the 20,000 calls.
void one_stop_at_f(benchmark::State &state, const std::string &name, const std::string &condition,
                   uint32_t from, const std::string &gdb_commands) {
  for (auto _ : state) {
    double engine_rate = 0, cpu_per_wall = 0;
    Run run;
    Processor_Ticks ticks;
    {
      Engine_Session session("dbg_calls");
      if (std::string error = session.start("dbg_calls.c"); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      const uint32_t breakpoint = session.break_at(f_line, condition, from);
      if (breakpoint == 0) {
        state.SkipWithError("the breakpoint was refused");
        return;
      }
      ticks = processor_ticks();
      const double emulator = running_children_cpu_seconds();
      const double cpu = cpu_seconds();
      const auto start = Clock::now();
      const uint32_t hit = session.go(5);
      const double wall = since(start);
      const double used = cpu_seconds() - cpu;
      // The emulator is stopped at f: what it took is all in.
      const double emulator_used = running_children_cpu_seconds() - emulator;
      if (hit != breakpoint) {
        state.SkipWithError("the program did not stop at f");
        return;
      }
      engine_rate = calls / wall;
      cpu_per_wall = used / wall;
      run.engine_cpu = (used + emulator_used) / calls;
      run.emulator_cpu = emulator_used / calls;
      state.SetIterationTime(wall);
    }
    const double gdb =
        gdb_rate(debuggee("dbg_calls"), gdb_commands, "i=19999", calls, &run.gdb_cpu);
    run.idle_share = idle_share_since(ticks);
    report(state, name, engine_rate, gdb, cpu_per_wall, run);
  }
}

void BM_condition(benchmark::State &state) {
  one_stop_at_f(state, "condition", "i == 19999", 1, "-ex 'break f if i == 19999' -ex continue");
}

void BM_hit_count(benchmark::State &state) {
  one_stop_at_f(state, "hit count", "", calls, "-ex 'break f' -ex 'ignore 1 19999' -ex continue");
}

void BM_line_steps(benchmark::State &state) {
  for (auto _ : state) {
    double engine_rate = 0, cpu_per_wall = 0;
    const Processor_Ticks ticks = processor_ticks();
    {
      Engine_Session session("dbg_calls");
      if (std::string error = session.start("dbg_calls.c"); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      const uint32_t breakpoint = session.break_at(call_line);
      if (breakpoint == 0 || session.go(5) != breakpoint || !session.clear(breakpoint)) {
        state.SkipWithError("no stop at the loop's call");
        return;
      }
      const double cpu = cpu_seconds();
      const auto start = Clock::now();
      for (uint32_t step = 0; step < line_steps; ++step)
        session.go(2);
      const double wall = since(start);
      engine_rate = line_steps / wall;
      cpu_per_wall = (cpu_seconds() - cpu) / wall;
      state.SetIterationTime(wall);
    }
    // gdb's steps, beyond its stop at the same line.
    std::string text;
    const std::string to_call =
        "-ex 'break dbg_calls.c:" + std::to_string(call_line) + "' -ex continue -ex 'delete 1'";
    const double with = gdb_seconds(
        debuggee("dbg_calls"),
        to_call + " -ex 'next " + std::to_string(line_steps) + "'" + " -ex 'print i'", &text);
    std::string plain;
    const double without = gdb_seconds(debuggee("dbg_calls"), to_call + " -ex 'print i'", &plain);
    const double gdb = with > without ? line_steps / (with - without) : 0;
    Run run;
    run.idle_share = idle_share_since(ticks);
    report(state, "line steps", engine_rate, gdb, cpu_per_wall, run);
  }
}

// The engine's CPU while dbg_loop runs two seconds untouched.
void BM_idle(benchmark::State &state) {
  for (auto _ : state) {
    Engine_Session session("dbg_loop");
    if (std::string error = session.start("dbg_loop.c"); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    epdc_client::Step run;
    run.type = 5;
    run.view = 1;
    // The request returns once the program stops: the halt comes from here.
    std::thread client([&] { session.round_trip(epdc_client::step_request(run)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpu = cpu_seconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double wall = since(start);
    const double used = cpu_seconds() - cpu;
    Engine_Session::engine().halt(0);
    client.join();
    state.SetIterationTime(wall);
    state.counters["cpu_per_wall"] = used / wall;
  }
}

BENCHMARK(BM_condition)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hit_count)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_line_steps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_idle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// stress-ng on twice the cores this process may run on (its workers inherit
// them), in a process group of its own; 0 when it does not start.
pid_t start_load() {
  const std::string workers = std::to_string(2 * allowed_processors());
  const char *words[] = {"stress-ng", "--cpu",   workers.c_str(), "--timeout",
                         "0",         "--quiet", nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "stress-ng", nullptr, &attributes,
                                   const_cast<char *const *>(words), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0)
    return 0;
  std::fprintf(stderr, "stop_resume_bench: stress-ng --cpu %s running\n", workers.c_str());
  return pid;
}

void stop_load(pid_t load) {
  if (load == 0)
    return;
  ::kill(-load, SIGTERM);
  ::waitpid(load, nullptr, 0);
}

} // namespace

int main(int argc, char **argv) {
  if (!std::filesystem::exists(debuggee("dbg_calls")) ||
      !std::filesystem::exists(debuggee("dbg_loop"))) {
    std::fprintf(stderr, "stop_resume_bench: no debuggees at %s\n", debuggee("").c_str());
    return 2;
  }
  bool loaded = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--load") == 0) {
      loaded = true;
      std::copy(argv + i + 1, argv + argc + 1, argv + i);
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 2;
  pid_t load = 0;
  if (loaded && (load_pid = load = start_load()) == 0) {
    std::fprintf(stderr, "stop_resume_bench: stress-ng does not start (Debian package "
                         "stress-ng)\n");
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  stop_load(load);
  benchmark::Shutdown();
  // An even count's median is the mean of the middle two.
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
  };
  bool goal_met = true;
  for (auto &[name, kept] : runs()) {
    std::vector<double> walls, cpus;
    size_t twice = 0, cheap = 0, judged = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      const Run &run = kept[i];
      walls.push_back(run.wall_ratio);
      twice += run.wall_ratio >= 2.0;
      std::printf("%s, run %zu: wall %.2f times gdb's rate", name.c_str(), i + 1, run.wall_ratio);
      if (run.cpu_ratio > 0) {
        ++judged;
        cpus.push_back(run.cpu_ratio);
        const bool met = run.cpu_ratio <= cpu_goal;
        cheap += met;
        std::printf(", CPU a hit %.2f of gdb's (%.0f us, the emulator's %.0f, against %.0f us)%s",
                    run.cpu_ratio, run.engine_cpu * 1e6, run.emulator_cpu * 1e6, run.gdb_cpu * 1e6,
                    met ? "" : ", goal not met");
      }
      std::printf(", processors idle %.0f%% of the run\n", 100 * run.idle_share);
    }
    std::printf("%s: engine/gdb median %.2f (runs %.2f to %.2f), at least 2 in %zu of %zu%s\n",
                name.c_str(), median(walls), *std::min_element(walls.begin(), walls.end()),
                *std::max_element(walls.begin(), walls.end()), twice, kept.size(),
                loaded ? ", loaded" : "");
    if (judged == 0)
      continue;
    std::printf("%s: CPU a hit median %.2f of gdb's (runs %.2f to %.2f), at most %.1f in %zu "
                "of %zu%s\n",
                name.c_str(), median(cpus), *std::min_element(cpus.begin(), cpus.end()),
                *std::max_element(cpus.begin(), cpus.end()), cpu_goal, cheap, kept.size(),
                loaded ? ", loaded" : "");
    // The goal: nine runs in ten (a run whose gdb figure went missing fails).
    goal_met = goal_met && 10 * cheap >= 9 * kept.size();
  }
  if (!goal_met)
    std::printf("stop_resume_bench: the CPU goal is not met\n");
  return goal_met ? 0 : 1;
}
