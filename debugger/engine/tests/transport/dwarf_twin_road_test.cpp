// A program built with gcc -m32 -g -O0 (position-independent, dynamically
// linked) debugged at source level through the engine library's entry points
// under qemu-i386: once through the twin dbgtwin wrote beside it, once through
// the program itself (the platform makes the twin). gdb attached to the
// program under qemu-i386 judges every stop: the line breakpoints' addresses,
// the line step, the locals, the expressions and the call stack.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_breakpoints;
using road_test::changed_parts;
using road_test::changed_registers;
using road_test::changed_stacks;
using road_test::in_quotes;

using road_test::changed_monitors;
constexpr const char *source_name = "list.c";
// The line of sum the expressions are judged at: "k += p->value;", on its second round.
constexpr uint32_t judged_line = 33;
const char *const expressions[] = {"k", "p->value", "p->next->value", "g.field", "arr[2]", "*p"};

std::string lower(std::string text) {
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What gdb says of the program under qemu-i386.
struct Gdb_Facts {
  std::map<uint32_t, uint32_t> line_addresses; // each line of sum with code: where it starts
  std::map<std::string, std::string> values;   // at the judged stop, as print shows them
  std::vector<std::pair<std::string, uint32_t>> frames; // bt: function and line
  uint32_t after_next = 0;                              // the pc after next
};

uint32_t hex(const std::string &text) { return uint32_t(std::stoul(text, nullptr, 16)); }

Gdb_Facts ask_gdb(const std::string &program) {
  std::string commands = "-ex 'info line sum'";
  for (uint32_t line = 25; line <= 45; ++line)
    commands += " -ex 'info line " + std::string(source_name) + ":" + std::to_string(line) + "'";
  commands += " -ex 'break sum' -ex 'break " + std::string(source_name) + ":" +
              std::to_string(judged_line) +
              "' -ex continue -ex 'delete 1' -ex continue -ex continue";
  for (const char *expression : expressions)
    commands += std::string(" -ex 'print ") + expression + "'";
  commands += " -ex 'info locals' -ex 'info args' -ex bt -ex next -ex 'print/x $pc' -ex kill";
  const std::string text = road_test::gdb_under_qemu("dwarf_road", program, commands);

  Gdb_Facts facts;
  std::regex starts(R"(^Line (\d+) of ".*" starts at address 0x([0-9a-f]+) <sum[+>])");
  std::regex value(R"(^\$(\d+) = (.*)$)");
  std::regex frame(R"(^#\d+ +(?:0x[0-9a-f]+ in )?(\w+) \(.*\) at .*:(\d+)$)");
  std::regex local(R"(^([A-Za-z_]\w*) = (.*)$)");
  std::smatch m;
  std::istringstream lines(text);
  std::vector<std::string> printed;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, starts))
      facts.line_addresses[uint32_t(std::stoul(m[1]))] = hex(m[2]);
    else if (std::regex_search(line, m, value))
      printed.push_back(m[2]);
    else if (std::regex_search(line, m, frame))
      facts.frames.emplace_back(m[1], uint32_t(std::stoul(m[2])));
    else if (std::regex_match(line, m, local))
      facts.values["local " + m[1].str()] = m[2];
  }
  for (size_t i = 0; i < std::size(expressions) && i < printed.size(); ++i)
    facts.values[expressions[i]] = printed[i];
  if (printed.size() == std::size(expressions) + 1)
    facts.after_next = hex(printed.back().substr(2));
  // The stack once, at the judged stop (the first bt came with the first stop).
  if (facts.frames.size() > 2)
    facts.frames.erase(facts.frames.begin(), facts.frames.end() - 2);
  return facts;
}

const Gdb_Facts &gdb_facts() {
  static const Gdb_Facts facts = ask_gdb(std::string(ORX_DWARF_CORPUS_DIR) + "/list_O0");
  return facts;
}

using road_test::eip_in;
using road_test::evalexpr_request;
using road_test::items_of;
using road_test::Monitor_Item;
using road_test::monitors_of;
using road_test::subtree_request;
using road_test::Value_Node;

// The functions of a stack packet's frames, innermost first, by entry number.
std::map<uint32_t, std::string> functions_of(const Bytes &packet) {
  std::map<uint32_t, std::string> functions;
  Reader r(packet);
  const size_t item = 20;
  const uint32_t n = r.u32(item + 4);
  for (uint32_t k = 0; k < n; ++k) {
    const size_t record = n > 1 ? r.u32(item + 16 + 4 * k) : item + 16;
    if (const uint16_t number = r.u16(record); number != 0)
      functions[number] = r.text(r.u32(record + 2 + 4)); // column 1
  }
  EXPECT_FALSE(r.overrun);
  return functions;
}

// gdb's value of an expression in the engine's notation: "0x..." pointers in
// capitals, a structure as its members' values.
std::string engine_form(const std::string &gdb) {
  std::smatch m;
  static const std::regex pointer(R"(^\([^)]*\) (0x[0-9a-f]+)$)");
  if (std::regex_match(gdb, m, pointer))
    return m[1];
  return gdb;
}

struct Program_Under_Test {
  const char *label;
  bool twin_beside; // prepare PROG.exe that dbgtwin wrote, else PROG itself
};

class Dwarf_Twin_Road : public road_test::Program_Copy_Road_Test {
protected:
  explicit Dwarf_Twin_Road(Program_Under_Test under_test)
      : Program_Copy_Road_Test(std::string("dwarf_twin_") + under_test.label + "_",
                               std::string("dwarf_road_") + under_test.label,
                               road_test::corpus_program("list_O0")),
        under_test_(under_test) {}
  const Program_Under_Test &GetParam() const { return under_test_; }

  void SetUp() override {
    Program_Copy_Road_Test::SetUp();
    ASSERT_FALSE(gdb_facts().line_addresses.empty()) << "gdb answers";
    if (GetParam().twin_beside) {
      ASSERT_EQ(std::system((std::string(DBGTWIN) + " " + in_quotes(program_)).c_str()), 0);
    }
  }

  // Prepared and started, registers open; the part of list.c.
  void start() {
    const std::string prepared = GetParam().twin_beside ? program_ + ".exe" : program_;
    ASSERT_NO_FATAL_FAILURE(prepare_part(prepared, source_name, part_));
    ASSERT_NO_FATAL_FAILURE(start_with_registers());
  }
  // A line breakpoint in list.c: its identifier.
  uint32_t break_at(uint32_t line) {
    epdc_client::Breakpoint_Set set;
    set.part = part_;
    set.line = line;
    Bytes reply = round_trip(epdc_client::breakpoint_set_request(set));
    EXPECT_EQ(Reader(reply).u32(4), 0u) << line << ": " << Reader(reply).text(24);
    if (last_changes[changed_breakpoints].empty())
      return 0;
    return Reader(last_changes[changed_breakpoints].back()).u32(20);
  }
  // Runs (5) or steps (2, over a source line) the current thread: the breakpoint hit, or 0.
  uint32_t go(uint8_t type) {
    epdc_client::Step step;
    step.type = type;
    step.view = 1;
    Bytes reply = round_trip(epdc_client::step_request(step));
    Reader r(reply);
    EXPECT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
    note_eip();
    return r.u32(34) != 0 ? r.u32(38) : 0;
  }
  void note_eip() {
    if (const uint32_t eip = eip_in(last_changes[changed_registers]); eip != 0)
      eip_ = eip;
  }
  Monitor_Item evaluate(const std::string &expression) {
    Bytes reply = round_trip(evalexpr_request(expression, 1, part_, judged_line));
    EXPECT_EQ(Reader(reply).u32(4), 0u) << expression << ": " << Reader(reply).text(24);
    std::vector<Monitor_Item> made = monitors_of(last_changes[changed_monitors]);
    return made.empty() ? Monitor_Item{} : made.back();
  }
  // The value of an evaluated expression in gdb's notation (a structure's
  // members shown after expanding it).
  std::string value_of(const std::string &expression) {
    Monitor_Item item = evaluate(expression);
    if (item.nodes.empty())
      return "(no value)";
    const Value_Node &root = item.nodes.front();
    if (root.tag != 4)
      return root.value;
    Bytes reply = round_trip(subtree_request(item.identifier, root.identifier, 1, root.children));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    return road_test::members_text(last_changes[changed_monitors], lower);
  }
  // The stack's frames, innermost first: the function and the source line
  // of each, as a client finds it (the frame's listing line, converted to
  // the source view).
  std::vector<std::pair<std::string, uint32_t>> frames() {
    std::vector<std::pair<std::string, uint32_t>> out;
    Bytes reply = round_trip(epdc_client::word_request(13, 1));
    EXPECT_EQ(last_changes[changed_stacks].size(), 1u);
    if (last_changes[changed_stacks].empty())
      return out;
    const std::map<uint32_t, std::string> functions = functions_of(last_changes[changed_stacks][0]);
    for (auto it = functions.rbegin(); it != functions.rend(); ++it) {
      reply = round_trip(epdc_client::words_request(15, {1, it->first}));
      Reader place(reply);
      EXPECT_EQ(place.u32(4), 0u);
      reply =
          round_trip(epdc_client::context_convert_request(place.u16(24), 2, 1, place.u32(32), 1));
      EXPECT_EQ(Reader(reply).u32(4), 0u);
      out.emplace_back(it->second, Reader(reply).u32(32));
    }
    return out;
  }
  void line_breakpoints_stop_where_gdb_says_the_lines_start();
  void at_a_stop_the_data_and_the_stack_are_gdbs();
  void terminate() {
    Bytes reply = round_trip(epdc_client::code_request(25));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
  }

  Program_Under_Test under_test_;
  uint16_t part_ = 0;
  uint32_t eip_ = 0;
};

// A breakpoint at every line of sum: each line's first stop is where gdb's
// "info line" says the line starts.
void Dwarf_Twin_Road::line_breakpoints_stop_where_gdb_says_the_lines_start() {
  const std::map<uint32_t, uint32_t> &expected = gdb_facts().line_addresses;
  ASSERT_GE(expected.size(), 7u);
  start();
  std::map<uint32_t, uint32_t> line_of;
  for (const auto &[line, address] : expected)
    line_of[break_at(line)] = line;
  ASSERT_EQ(line_of.size(), expected.size());
  std::map<uint32_t, uint32_t> stopped;
  for (int round = 0; round < 40 && stopped.size() < expected.size(); ++round) {
    const uint32_t hit = go(5);
    if (hit == 0 || line_of.count(hit) == 0)
      break;
    stopped.emplace(line_of.at(hit), eip_);
  }
  EXPECT_EQ(stopped, expected);
  terminate();
}

// At "k += p->value;" on its second round: a line step lands where gdb's next
// does, the locals are sum's, the expressions have gdb's values, and the stack
// is sum's and main's at their lines.
void Dwarf_Twin_Road::at_a_stop_the_data_and_the_stack_are_gdbs() {
  const Gdb_Facts &facts = gdb_facts();
  start();
  const uint32_t breakpoint = break_at(judged_line);
  ASSERT_NE(breakpoint, 0u);
  ASSERT_EQ(go(5), breakpoint);
  ASSERT_EQ(go(5), breakpoint);
  ASSERT_EQ(eip_, facts.line_addresses.at(judged_line));

  for (const char *expression : expressions) {
    SCOPED_TRACE(expression);
    ASSERT_TRUE(facts.values.count(expression)) << "gdb printed it";
    EXPECT_EQ(value_of(expression), lower(engine_form(facts.values.at(expression))));
  }

  Bytes reply = round_trip(epdc_client::word_request(40, 1));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  std::map<std::string, std::string> locals;
  for (const auto &[expression, value] : road_test::root_values(last_changes[changed_monitors]))
    locals[expression] = lower(value);
  std::map<std::string, std::string> gdb_locals;
  for (const auto &[key, value] : facts.values)
    if (key.rfind("local ", 0) == 0)
      gdb_locals[key.substr(6)] = lower(engine_form(value));
  EXPECT_EQ(locals, gdb_locals);
  EXPECT_EQ(locals.size(), 2u) << "p and k";

  EXPECT_EQ(frames(), facts.frames);
  ASSERT_EQ(facts.frames.size(), 2u);

  go(2);
  EXPECT_EQ(eip_, facts.after_next);
  EXPECT_NE(facts.after_next, 0u);
  terminate();
}

// The twin dbgtwin wrote beside the program, prepared as PROG.exe.
class Twin_Beside_Road : public Dwarf_Twin_Road {
protected:
  Twin_Beside_Road() : Dwarf_Twin_Road({"twin_beside", true}) {}
};

// The program itself: the platform makes its twin.
class Program_Itself_Road : public Dwarf_Twin_Road {
protected:
  Program_Itself_Road() : Dwarf_Twin_Road({"program_itself", false}) {}
};

TEST_F(Twin_Beside_Road, LineBreakpointsStopWhereGdbSaysTheLinesStart) {
  line_breakpoints_stop_where_gdb_says_the_lines_start();
}
TEST_F(Twin_Beside_Road, AtAStopTheDataAndTheStackAreGdbs) {
  at_a_stop_the_data_and_the_stack_are_gdbs();
}
TEST_F(Program_Itself_Road, LineBreakpointsStopWhereGdbSaysTheLinesStart) {
  line_breakpoints_stop_where_gdb_says_the_lines_start();
}
TEST_F(Program_Itself_Road, AtAStopTheDataAndTheStackAreGdbs) {
  at_a_stop_the_data_and_the_stack_are_gdbs();
}

#ifdef BACKEND
// The listing's source lines: file name, line, and the procedure and offset
// in it (the listing counts from each procedure's start) of the first
// instruction after each "; Source Line:" comment.
struct Listed_Line {
  std::string file;
  uint32_t line;
  std::string procedure;
  uint32_t offset;
};

// A W-code unit with source-line items compiled by the back end (-T S, with
// its code listing -C), linked with gcc -m32 -g as a fixed program (the back
// end's code addresses its data absolutely) and prepared by its ELF name.
class Back_End_Road : public road_test::Road_Test {
protected:
  // build: the commands, run in the test's folder, that leave the program u
  // and the listing u.cod.
  explicit Back_End_Road(std::string build) : Road_Test("dwarf_twin_back_end_"), build_(build) {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = road_test::own_folder("dwarf_road_back_end");
    const std::string build = "cd " + in_quotes(folder_.string()) + " && " + build_;
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
  }
  void TearDown() override {
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }
  // A line breakpoint at each of the lines (by the part's file numbers, the
  // unit's own file first) stops where the back end's listing puts the
  // line's first instruction.
  void line_breakpoints_stop_where_listed(const std::vector<Listed_Line> &lines,
                                          const std::string &unit_file,
                                          const std::map<std::string, uint32_t> &file_number);
  std::string build_;
  std::filesystem::path folder_;
};

// A line of another file than the unit's (unit_file) names its file.
std::vector<Listed_Line> listed_lines(const std::string &listing, const std::string &unit_file) {
  std::vector<Listed_Line> out;
  std::ifstream in(listing);
  std::regex comment(R"(^; (?:Source File: (\S+) -- )?Source Line: (\d+))");
  std::regex procedure(R"(^ +(\w+)\tproc\b)");
  std::regex instruction(R"(^([0-9a-f]{8}) [0-9a-f]{2})");
  std::smatch m;
  std::string current;
  bool waiting = false;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, procedure)) {
      current = m[1];
    } else if (std::regex_search(line, m, comment)) {
      out.push_back(
          {m[1].matched ? m[1].str() : unit_file, uint32_t(std::stoul(m[2])), current, 0});
      waiting = true;
    } else if (waiting && std::regex_search(line, m, instruction)) {
      out.back().offset = hex(m[1]);
      waiting = false;
    }
  }
  return out;
}

void Back_End_Road::line_breakpoints_stop_where_listed(
    const std::vector<Listed_Line> &lines, const std::string &unit_file,
    const std::map<std::string, uint32_t> &file_number) {
  const std::string program = (folder_ / "u").string();
  initialize();
  Bytes reply = round_trip(epdc_client::prepare_request(program));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  // The unit's parts: the back end writes a compilation unit for each
  // procedure, and the twin a part for each.
  std::vector<uint16_t> parts;
  for (const Bytes &packet : last_changes[changed_parts])
    for (size_t at : items_of(packet)) {
      Reader r(packet);
      if ((r.u8(at + 2) & 2) != 0 && r.text(r.u32(at + 8)).find(unit_file) != std::string::npos)
        parts.push_back(r.u16(at));
    }
  ASSERT_FALSE(parts.empty()) << "the unit's part";
  reply = round_trip(epdc_client::code_request(31));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
  reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  std::map<uint32_t, size_t> listed_of;
  for (size_t k = 0; k < lines.size(); ++k) {
    // In the part whose procedure holds the line.
    epdc_client::Breakpoint_Set set;
    set.file = file_number.at(lines[k].file);
    set.line = lines[k].line;
    for (uint16_t part : parts) {
      set.part = part;
      reply = round_trip(epdc_client::breakpoint_set_request(set));
      if (Reader(reply).u32(4) == 0)
        break;
    }
    ASSERT_EQ(Reader(reply).u32(4), 0u) << lines[k].file << ":" << lines[k].line;
    ASSERT_EQ(last_changes[changed_breakpoints].size(), 1u);
    listed_of[Reader(last_changes[changed_breakpoints][0]).u32(20)] = k;
  }
  std::map<size_t, uint32_t> stopped;
  for (int round = 0; round < 40 && stopped.size() < lines.size(); ++round) {
    epdc_client::Step run;
    run.type = 5;
    reply = round_trip(epdc_client::step_request(run));
    Reader r(reply);
    if (r.u32(4) != 0 || r.u32(34) == 0 || listed_of.count(r.u32(38)) == 0)
      break;
    stopped.emplace(listed_of.at(r.u32(38)), eip_in(last_changes[changed_registers]));
  }
  ASSERT_EQ(stopped.size(), lines.size());
  for (const auto &[k, eip] : stopped) {
    const uint32_t start = road_test::symbol_address(program, lines[k].procedure);
    ASSERT_NE(start, 0u) << lines[k].procedure;
    EXPECT_EQ(eip, start + lines[k].offset) << lines[k].file << ":" << lines[k].line;
  }
  round_trip(epdc_client::code_request(25));
}

// The back end's own end-to-end unit of line items (moving between two
// files), with a C main.
class Line_Items_Road : public Back_End_Road {
protected:
  Line_Items_Road()
      : Back_End_Road("cp " DWARF_LINES_DIR "/u.wca u.txt && cp " DWARF_LINES_DIR
                      "/main.c main.c && " +
                      std::string(WCASM) + " u.txt u && " + BACKEND +
                      " -F u -S u.pli -T S -I 0 -O u.o -C u.cod >backend.out 2>&1 && gcc -m32 -c " +
                      in_quotes(ABBR_TABLE) +
                      " -o abbr.o && gcc -m32 -g -no-pie -o u main.c u.o abbr.o 2>/dev/null") {}
};

TEST_F(Line_Items_Road, LineBreakpointsStopWhereTheBackEndsListingPutsTheLines) {
  const std::vector<Listed_Line> lines = listed_lines((folder_ / "u.cod").string(), "u.pli");
  ASSERT_EQ(lines.size(), 8u);
  line_breakpoints_stop_where_listed(lines, "u.pli", {{"u.pli", 1}, {"inc.pli", 2}});
}

#ifdef ORX_I386_TREE
// A program on its own: one of the run time's programs (a W-code main
// procedure), its line items named for a source file, linked with -g against
// the i386 run time and the helper routines only.
class Runtime_Program_Road : public Back_End_Road {
protected:
  explicit Runtime_Program_Road(const std::string &name)
      : Back_End_Road("sed -e 's/^options lang=4 level=1$/& out=3 bits=1/' -e 's/^file wi$/source "
                      "file=0 name=\"" +
                      name + ".pli\"\\n&/' " RUNTIME_PROGRAMS_DIR "/" + name + ".wca >u.txt && " +
                      WCASM + " u.txt u && " + BACKEND + " -F u -S " + name +
                      ".pli -T S -I 0 -O u.o -C u.cod >backend.out 2>&1 && gcc -m32 -c " +
                      in_quotes(ABBR_TABLE) +
                      " -o abbr.o && gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o abbr.o "
                      "-L" ORX_I386_TREE "/lib -lorxcgrt " ORX_I386_TREE
                      "/bin/orxws20.so " ORX_I386_TREE "/bin/KBRWS20.so -Wl,-rpath," ORX_I386_TREE
                      "/bin"),
        name_(name) {}
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(ORX_I386_TREE "/bin/orxws20.so"))
        << "the i386 tree " ORX_I386_TREE " (./build.sh builds it)";
    Back_End_Road::SetUp();
  }
  std::vector<Listed_Line> lines(const std::string &procedure = "") const {
    std::vector<Listed_Line> out;
    for (const Listed_Line &line : listed_lines((folder_ / "u.cod").string(), name_ + ".pli"))
      if (procedure.empty() || line.procedure == procedure)
        out.push_back(line);
    return out;
  }
  std::string name_;
};

// The SIGNAL program: a breakpoint at each of its lines, its ON-unit's among
// them (the run time calls it when the program signals its condition),
// stops where the listing puts the line.
class Signal_Program_Road : public Runtime_Program_Road {
protected:
  Signal_Program_Road() : Runtime_Program_Road("signal_onunit") {}
};

TEST_F(Signal_Program_Road, LineBreakpointsStopInTheMainProcedureAndItsOnUnit) {
  const std::vector<Listed_Line> all = lines();
  std::set<std::string> procedures;
  for (const Listed_Line &line : all)
    procedures.insert(line.procedure);
  EXPECT_EQ(procedures, (std::set<std::string>{"main", "overdrawn_unit"}));
  ASSERT_GE(all.size(), 6u);
  line_breakpoints_stop_where_listed(all, name_ + ".pli", {{name_ + ".pli", 1}});
}

// The divide-by-zero program: a breakpoint in the ON-unit for ZERODIVIDE
// stops there, when the processor's exception, passed on to the program,
// has become the condition.
class Zero_Divide_Program_Road : public Runtime_Program_Road {
protected:
  Zero_Divide_Program_Road() : Runtime_Program_Road("zero_divide") {}
};

TEST_F(Zero_Divide_Program_Road, ALineBreakpointInTheOnUnitStopsAfterTheDivide) {
  const std::vector<Listed_Line> unit = lines("zerodivide_unit");
  ASSERT_FALSE(unit.empty());
  line_breakpoints_stop_where_listed(unit, name_ + ".pli", {{name_ + ".pli", 1}});
}
#endif
#endif

} // namespace
