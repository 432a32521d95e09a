// Stop after stop in one session: the same functions hit again from main and
// from a recursion at several depths, with line steps and runs between the
// stops, and step into at every call of main. frames.c, built with gcc -m32
// -g -O0, is debugged through the engine library's entry points under
// qemu-i386 (the platform makes its twin); gdb, attached to the same program
// under qemu-i386 and given the same runs and steps, judges every stop: where
// it is, its parameters and locals and their addresses.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_breakpoints;
using road_test::changed_registers;
using road_test::in_quotes;
using road_test::Monitor_Item;
using road_test::output_of;

using road_test::changed_monitors;
constexpr const char *source_name = "frames.c";

std::string lower(std::string text) {
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

uint32_t hex(const std::string &text) { return uint32_t(std::stoul(text, nullptr, 16)); }

// gdb's value in the engine's notation: a pointer as its address alone.
std::string engine_form(const std::string &gdb) {
  std::smatch m;
  static const std::regex pointer(R"(^\([^)]*\) (0x[0-9a-f]+)(?: <.*>)?$)");
  if (std::regex_match(gdb, m, pointer))
    return m[1];
  return gdb;
}

// What the program's functions are judged by at a stop in them.
const std::map<std::string, std::vector<std::string>> expressions_of = {
    {"scale", {"x", "factor", "product", "&x", "&factor", "&product", "&bias"}},
    {"depth", {"n", "acc", "here", "&n", "&acc", "&here"}},
    {"spread", {"p.left", "p.right", "(int)tag", "&p", "&wide"}},
    {"main", {"total", "&total"}},
};

// A run to the next breakpoint, a line step (gdb's next) or a step into
// (gdb's step), and the function it is to stop in.
enum class Action { run, next, step };
struct Planned_Stop {
  Action action;
  const char *function;
};

// One stop as gdb saw it.
struct Gdb_Stop {
  std::string function;
  uint32_t line = 0;
  uint32_t pc = 0;
  std::map<std::string, std::string> locals; // info args and info locals
  std::map<std::string, std::string> values; // the function's expressions
};

const char *gdb_command(Action action) {
  switch (action) {
  case Action::run:
    return "continue";
  case Action::next:
    return "next";
  case Action::step:
    return "step";
  }
  return "";
}

// gdb on PROGRAM under qemu-i386: BREAKS set, then the plan's actions, each
// stop read.
std::vector<Gdb_Stop> ask_gdb(const std::string &program, const std::vector<std::string> &breaks,
                              const std::vector<Planned_Stop> &plan) {
  const std::string socket = program + ".gdb";
  std::remove(socket.c_str());
  std::string commands = "-ex 'set remotetimeout 60' -ex 'target remote " + socket + "'";
  for (const std::string &where : breaks)
    commands += " -ex 'break " + where + "'";
  for (const Planned_Stop &stop : plan) {
    commands += std::string(" -ex '") + gdb_command(stop.action) + "'";
    commands += " -ex 'echo @@stop\\n' -ex frame -ex 'print $pc' -ex 'info args' -ex 'info locals'";
    commands += " -ex 'echo @@values\\n'";
    for (const std::string &expression : expressions_of.at(stop.function))
      commands += " -ex 'print " + expression + "'";
  }
  commands += " -ex kill";
  // The emulator gets the environment the engine gives its debuggees (this
  // process's own, marked with VRQ4ZOLT=on), so that both stacks start at the
  // same address.
  std::vector<std::string> variables;
  for (char **at = environ; *at != nullptr; ++at)
    if (std::string(*at).rfind("VRQ4ZOLT=", 0) != 0)
      variables.emplace_back(*at);
  variables.emplace_back("VRQ4ZOLT=on");
  std::vector<char *> envp;
  for (std::string &variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  std::string arguments[] = {"qemu-i386", "-g", socket, program};
  char *argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                  arguments[3].data(), nullptr};
  pid_t qemu = 0;
  const int spawned = posix_spawnp(&qemu, "qemu-i386", &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0)
    return {};
  while (!std::filesystem::exists(socket) && waitpid(qemu, nullptr, WNOHANG) == 0)
    usleep(50000);
  const std::string text =
      output_of("gdb -batch -nx " + commands + " " + in_quotes(program) + " 2>&1");
  kill(qemu, SIGKILL);
  waitpid(qemu, nullptr, 0);
  std::remove(socket.c_str());

  std::vector<Gdb_Stop> stops;
  static const std::regex frame(R"(^#0 +(?:0x[0-9a-f]+ in )?(\w+) \(.*\) at .*:(\d+)$)");
  static const std::regex pc(R"(^\$\d+ = \(void \(\*\)\(\)\) 0x([0-9a-f]+))");
  static const std::regex local(R"(^([A-Za-z_]\w*) = (.*)$)");
  static const std::regex value(R"(^\$\d+ = (.*)$)");
  std::istringstream lines(text);
  bool in_values = false;
  size_t printed = 0;
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (line == "@@stop") {
      stops.emplace_back();
      in_values = false;
      printed = 0;
      continue;
    }
    if (stops.empty() || stops.size() > plan.size())
      continue;
    Gdb_Stop &stop = stops.back();
    const std::vector<std::string> &wanted = expressions_of.at(plan[stops.size() - 1].function);
    if (line == "@@values") {
      in_values = true;
    } else if (!in_values) {
      if (std::regex_match(line, m, frame)) {
        stop.function = m[1];
        stop.line = uint32_t(std::stoul(m[2]));
      } else if (stop.pc == 0 && std::regex_search(line, m, pc)) {
        stop.pc = hex(m[1]);
      } else if (std::regex_match(line, m, local)) {
        stop.locals[m[1]] = m[2];
      }
    } else if (printed < wanted.size()) {
      // A refused print takes its place too.
      stop.values[wanted[printed++]] = std::regex_match(line, m, value) ? m[1].str() : line;
    }
  }
  return stops;
}

class Repeated_Stops_Road : public road_test::Program_Copy_Road_Test {
protected:
  Repeated_Stops_Road()
      : Program_Copy_Road_Test("repeated_stops_", "repeated_stops",
                               road_test::corpus_program("frames_O0")) {}

  // Prepared and started, registers open; the part of frames.c.
  void start() {
    ASSERT_NO_FATAL_FAILURE(prepare_part(program_, source_name, part_));
    Bytes reply = exchange(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    reply = exchange(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
  }
  // A line breakpoint in frames.c, or an entry breakpoint on a function.
  void break_at(uint32_t line) {
    epdc_client::Breakpoint_Set set;
    set.part = part_;
    set.line = line;
    Bytes reply = exchange(epdc_client::breakpoint_set_request(set));
    EXPECT_EQ(Reader(reply).u32(4), 0u) << line << ": " << Reader(reply).text(24);
  }
  void break_at(const std::string &function) {
    epdc_client::Breakpoint_Set set;
    set.type = 2;
    set.texts[0] = function;
    Bytes reply = exchange(epdc_client::breakpoint_set_request(set));
    EXPECT_EQ(Reader(reply).u32(4), 0u) << function << ": " << Reader(reply).text(24);
    EXPECT_FALSE(last_changes[changed_breakpoints].empty()) << function;
  }
  // Runs (5), steps over a line (2) or into it (1): the EIP it stops at.
  uint32_t go(Action action) {
    epdc_client::Step step;
    step.type = action == Action::run ? 5 : action == Action::next ? 2 : 1;
    step.view = 1;
    Bytes reply = exchange(epdc_client::step_request(step));
    EXPECT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    return eip_;
  }
  // The value of an expression evaluated at LINE, as the new monitor shows
  // it; the monitor is kept as the first at that line when it is.
  std::string value_of(const std::string &expression, uint32_t line) {
    Bytes reply = exchange(road_test::evalexpr_request(expression, 1, part_, line));
    if (Reader(reply).u32(4) != 0)
      return "(refused: " + Reader(reply).text(24) + ")";
    std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      if (it->expression == expression && !it->nodes.empty()) {
        expression_monitors_.insert(it->identifier);
        first_monitors_.emplace(std::make_pair(line, expression), it->identifier);
        return lower(it->nodes.front().value);
      }
    return "(no value)";
  }
  // What the first monitor of an expression made at LINE shows now, as the
  // changes since told; empty when there is none.
  std::string kept_value_of(const std::string &expression, uint32_t line) {
    auto first = first_monitors_.find(std::make_pair(line, expression));
    if (first == first_monitors_.end())
      return "";
    auto kept = monitors_.find(first->second);
    if (kept == monitors_.end() || kept->second.nodes.empty())
      return "(gone)";
    return lower(kept->second.nodes.front().value);
  }
  // The locals monitor of the thread, opened at the first call and kept up
  // to date by the change packets since: each name and its value.
  std::map<std::string, std::string> locals() {
    if (!locals_open_) {
      Bytes reply = exchange(epdc_client::word_request(40, 1));
      EXPECT_EQ(Reader(reply).u32(4), 0u);
      locals_open_ = true;
    }
    std::map<std::string, std::string> out;
    for (const auto &[identifier, item] : monitors_)
      if (expression_monitors_.count(identifier) == 0 && !item.nodes.empty())
        out[item.expression] = lower(item.nodes.front().value);
    return out;
  }
  // A round trip whose changes are noted: the EIP, the monitors.
  Bytes exchange(const Bytes &request) {
    Bytes reply = round_trip(request);
    if (const uint32_t eip = road_test::eip_in(last_changes[changed_registers]); eip != 0)
      eip_ = eip;
    for (uint16_t identifier : road_test::deleted_monitors(last_changes[changed_monitors]))
      monitors_.erase(identifier);
    for (Monitor_Item &item : road_test::monitors_of(last_changes[changed_monitors]))
      monitors_[item.identifier] = std::move(item);
    return reply;
  }
  void terminate() {
    Bytes reply = round_trip(epdc_client::code_request(25));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
  }
  // Takes the plan's stops under the engine: each where gdb stopped, with
  // gdb's values; the locals monitor is compared where LOCALS says.
  void follow(const std::vector<Planned_Stop> &plan, const std::vector<Gdb_Stop> &gdb,
              bool compare_locals);

  uint16_t part_ = 0;
  uint32_t eip_ = 0;
  std::map<uint16_t, Monitor_Item> monitors_;
  std::set<uint16_t> expression_monitors_;
  std::map<std::pair<uint32_t, std::string>, uint16_t> first_monitors_;
  bool locals_open_ = false;
};

void Repeated_Stops_Road::follow(const std::vector<Planned_Stop> &plan,
                                 const std::vector<Gdb_Stop> &gdb, bool compare_locals) {
  ASSERT_EQ(gdb.size(), plan.size()) << "gdb took every stop";
  for (size_t k = 0; k < plan.size(); ++k) {
    const Gdb_Stop &expected = gdb[k];
    SCOPED_TRACE("stop " + std::to_string(k) + " in " + expected.function + " at line " +
                 std::to_string(expected.line));
    ASSERT_EQ(expected.function, plan[k].function) << "gdb stops where the plan says";
    ASSERT_NE(expected.pc, 0u);
    ASSERT_EQ(go(plan[k].action), expected.pc);
    for (const auto &[expression, text] : expected.values) {
      SCOPED_TRACE(expression);
      // A monitor made at an earlier stop on this line shows this stop's
      // value, and so does one made now.
      const std::string kept = kept_value_of(expression, expected.line);
      if (!kept.empty()) {
        EXPECT_EQ(kept, lower(engine_form(text))) << "the monitor made at an earlier stop";
      }
      EXPECT_EQ(value_of(expression, expected.line), lower(engine_form(text)));
    }
    if (!compare_locals)
      continue;
    std::map<std::string, std::string> wanted;
    for (const auto &[name, text] : expected.locals)
      wanted[name] = lower(engine_form(text));
    EXPECT_EQ(locals(), wanted);
  }
  terminate();
}

// Breakpoints in scale (after its first statement) and in depth (after its
// call of scale): scale's stops come from main twice and then from each depth
// of the recursion, each with a frame of its own, and a line step follows
// some of them. Every stop reads its own frame.
TEST_F(Repeated_Stops_Road, EveryStopReadsItsOwnFrame) {
  constexpr uint32_t in_scale = 12, in_depth = 18;
  const std::vector<Planned_Stop> plan = {
      {Action::run, "scale"},  {Action::next, "scale"}, {Action::run, "scale"},
      {Action::run, "scale"},  {Action::run, "depth"},  {Action::next, "depth"},
      {Action::run, "scale"},  {Action::run, "depth"},  {Action::run, "scale"},
      {Action::next, "scale"}, {Action::run, "depth"},  {Action::run, "scale"},
      {Action::run, "depth"},  {Action::next, "depth"},
  };
  const std::vector<Gdb_Stop> gdb =
      ask_gdb(program_,
              {std::string(source_name) + ":" + std::to_string(in_scale),
               std::string(source_name) + ":" + std::to_string(in_depth)},
              plan);
  start();
  break_at(in_scale);
  break_at(in_depth);
  follow(plan, gdb, true);
}

// At each call of main, step into lands where gdb's step does: on the first
// line of the body, past the entry code, where the parameters read; at the
// call of printf, which has no line data, on main's next line.
TEST_F(Repeated_Stops_Road, StepIntoLandsWhereGdbsStepDoes) {
  const std::vector<uint32_t> calls = {31, 32, 34, 35};
  const std::vector<Planned_Stop> plan = {
      {Action::run, "main"},   {Action::step, "scale"},  {Action::run, "main"},
      {Action::step, "scale"}, {Action::run, "main"},    {Action::step, "depth"},
      {Action::run, "main"},   {Action::step, "spread"}, {Action::run, "main"},
      {Action::step, "main"},
  };
  std::vector<std::string> breaks;
  for (uint32_t line : calls)
    breaks.push_back(std::string(source_name) + ":" + std::to_string(line));
  const std::vector<Gdb_Stop> gdb = ask_gdb(program_, breaks, plan);
  start();
  for (uint32_t line : calls)
    break_at(line);
  follow(plan, gdb, false);
}

// An entry breakpoint on a function stops where gdb's break on it does, with
// the parameters readable, at every hit.
TEST_F(Repeated_Stops_Road, EntryBreakpointsStopWhereGdbsBreakDoes) {
  const std::vector<std::string> functions = {"scale", "depth", "spread"};
  const std::vector<Planned_Stop> plan = {
      {Action::run, "scale"}, {Action::run, "scale"}, {Action::run, "depth"},
      {Action::run, "scale"}, {Action::run, "depth"}, {Action::run, "scale"},
  };
  const std::vector<Gdb_Stop> gdb = ask_gdb(program_, functions, plan);
  start();
  for (const std::string &function : functions)
    break_at(function);
  follow(plan, gdb, false);
}

} // namespace
