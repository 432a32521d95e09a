// A PL/I program of three blocks of our own (pli_program/make_blocks.py: the
// main procedure ROAD, a BEGIN block in it and the procedure BUMP in that,
// whose parameter P is the caller's N passed by reference and W the caller's
// J passed by value; FIXED BINARY, packed FIXED DECIMAL, CHARACTER, VARYING,
// an array, a nested structure and STATIC variables with INIT), compiled by
// the back end at -I 0 and -I 2,
// linked with the i386 run time and debugged through the engine library's
// entry points under qemu-i386 with PL/I expressions. gdb attached to the
// same program reads the same storage at the same stops (each block's frame
// by gdb's own unwinding, the statics by their ELF symbols, P through its
// argument word), and each expression's value is computed from those reads.
// Assignments at the stops change what the program prints as the same
// writes under gdb do.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the road tests are compiled as one unit.
namespace pli_blocks {

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_breakpoints;
using road_test::changed_monitors;
using road_test::changed_parts;
using road_test::changed_registers;
using road_test::in_quotes;
using road_test::Monitor_Item;
using road_test::monsvalue_request;

constexpr const char *source_name = "blocks.pli";
// The stops: "PUT SKIP LIST (N, CODE);" in ROAD, "M = J + 1;" in the BEGIN
// block, "P = P + 1;" in BUMP.
constexpr uint32_t main_line = 11, begin_line = 15, bump_line = 21;
constexpr uint32_t stop_lines[] = {main_line, begin_line, bump_line};

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The numbers of one object of layout.json ("frame", "parameters").
std::map<std::string, int> numbers_in(const std::string &text, const std::string &object) {
  std::map<std::string, int> out;
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("\"" + object + "\": \\{([^}]*)\\}")))
    return out;
  const std::string listed = m[1];
  std::regex item(R"re("([A-Z_.]+)": (-?\d+))re");
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), item);
       it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = std::stoi((*it)[2]);
  return out;
}

std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// PL/I's forms of values: a bit, a number, a string, a FIXED DECIMAL(p,2) of cents.
std::string bit(bool b) { return b ? "'1'B" : "'0'B"; }
std::string num(long v) { return std::to_string(v); }
std::string str(const std::string &s) { return "'" + s + "'"; }
std::string cents(long v) {
  const long a = v < 0 ? -v : v;
  std::string f = std::to_string(a % 100);
  return (v < 0 ? "-" : "") + std::to_string(a / 100) + "." + (f.size() < 2 ? "0" : "") + f;
}

// The packed bytes (hex digits, sign last) as cents.
long packed_cents(const std::string &hex) {
  long v = 0;
  for (size_t k = 0; k + 1 < hex.size(); ++k)
    v = 10 * v + (hex[k] - '0');
  return hex.back() == 'd' ? -v : v;
}

// gdb's reads at one stop: NAME=VALUE lines it printed.
using Facts = std::map<std::string, std::string>;

// A read for gdb's printf: a 32-bit number, N characters or N bytes in hex at ADDRESS.
struct Read {
  std::string tag, address;
  char kind; // 'i', 'c', 'x'
  int count = 1;
};
std::string printf_of(const Read &r) {
  if (r.kind == 'i')
    return " -ex 'printf \"" + r.tag + "=%d\\n\", *(int*)(" + r.address + ")'";
  std::string format = r.tag + "=", values;
  for (int k = 0; k < r.count; ++k) {
    format += r.kind == 'c' ? "%c" : "%02x";
    values += ", *((unsigned char*)(" + r.address + ")+" + std::to_string(k) + ")";
  }
  return " -ex 'printf \"" + format + "\\n\"" + values + "'";
}

// An assignment at a stop: the target, the value in PL/I, and the same write
// for gdb (its commands, a line each).
struct Assignment {
  uint32_t line;
  std::string target, value, gdb_write;
};

class Pli_Blocks_Road : public road_test::Road_Test, public ::testing::WithParamInterface<int> {
protected:
  Pli_Blocks_Road() : Road_Test("pli_blocks_") {}
  void SetUp() override {
    Road_Test::SetUp();
    ASSERT_TRUE(std::filesystem::exists(ORX_I386_TREE "/bin/orxws20.so"))
        << "the i386 tree " ORX_I386_TREE " (./build.sh builds it)";
    folder_ = road_test::own_folder("pli_blocks_road_" + std::to_string(GetParam()));
    const std::string tree = ORX_I386_TREE;
    const std::string build =
        "cd " + in_quotes(folder_.string()) + " && /usr/bin/python3 -B " +
        in_quotes(PLI_PROGRAM_DIR "/make_blocks.py") + " " + in_quotes(PLISYM) + " " +
        in_quotes(RUNTIME_PROGRAMS_DIR) + " . && " + WCASM + " blocks.wca u && " + BACKEND +
        " -F u -S blocks.pli -T S -I " + std::to_string(GetParam()) +
        " -O u.o -C u.cod >backend.out 2>&1 && gcc -m32 -c " + in_quotes(ABBR_TABLE) +
        " -o abbr.o && gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o abbr.o -L" + tree +
        "/lib -lorxcgrt " + tree + "/bin/orxws20.so " + tree + "/bin/KBRWS20.so -Wl,-rpath," +
        tree + "/bin";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    program_ = (folder_ / "u").string();
    const std::string layout = read_file(folder_ / "layout.json");
    frame_ = numbers_in(layout, "frame");
    parameters_ = numbers_in(layout, "parameters");
    ASSERT_EQ(parameters_.count("P"), 1u) << layout;
    ASSERT_EQ(parameters_.count("W"), 1u) << layout;
    console_ = (folder_ / "console.txt").string();
  }
  void TearDown() override {
    unsetenv("ORX_CONSOLE_FILE");
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }

  std::string at(const std::string &name) { return "$ebp" + std::to_string(frame_.at(name)); }
  // What gdb reads at a stop of LINE: the block's variables, then (up the
  // stack) the enclosing blocks'.
  std::string reads_at(uint32_t line) {
    std::vector<Read> reads;
    auto main_reads = [&] {
      reads.insert(reads.end(), {{"N", at("N"), 'i'},
                                 {"AMOUNT", at("AMOUNT"), 'x', 4},
                                 {"CODE", at("CODE"), 'c', 4},
                                 {"NOTELEN", at("NOTE"), 'x', 2},
                                 {"NOTE", at("NOTE") + "+2", 'x', 8}, // past its length: any byte
                                 {"REC.ID", at("REC.ID"), 'i'},
                                 {"REC.INNER.X", at("REC.INNER.X"), 'i'},
                                 {"REC.INNER.TAG", at("REC.INNER.TAG"), 'c', 2},
                                 {"LIMIT", "&LIMIT", 'i'},
                                 {"TITLE", "&TITLE", 'c', 5}});
      for (int k = 1; k <= 4; ++k)
        reads.push_back({"V(" + std::to_string(k) + ")",
                         "$ebp" + std::to_string(frame_.at("V") + 4 * (k - 1)), 'i'});
    };
    std::string commands;
    auto flush = [&] {
      for (const Read &r : reads)
        commands += printf_of(r);
      reads.clear();
    };
    if (line == bump_line) {
      reads.push_back({"K", at("K"), 'i'});
      reads.push_back({"P", "*(int*)($ebp+" + std::to_string(parameters_.at("P")) + ")", 'i'});
      reads.push_back({"W", "$ebp+" + std::to_string(parameters_.at("W")), 'i'});
      flush();
      commands += " -ex up";
    }
    if (line != main_line) {
      reads.push_back({"J", at("J"), 'i'});
      reads.push_back({"STEP", "&STEP", 'i'});
      if (line == bump_line) // set by then
        reads.push_back({"M", at("M"), 'i'});
      flush();
      commands += " -ex up";
    }
    main_reads();
    flush();
    return commands;
  }
  // gdb's facts at each stop, with WRITES made at their stops: the run to the
  // end leaves what the program printed in the gdb console file.
  std::map<uint32_t, Facts> ask_gdb(const std::vector<Assignment> &writes = {}) {
    std::string commands;
    for (uint32_t line : stop_lines) {
      commands += " -ex 'break " + std::string(source_name) + ":" + std::to_string(line) +
                  "' -ex continue -ex 'printf \"STOP=" + std::to_string(line) + "\\n\"'" +
                  reads_at(line) + " -ex 'delete' -ex 'frame 0'";
      for (const Assignment &a : writes)
        if (a.line == line) {
          std::istringstream each(a.gdb_write);
          for (std::string command; std::getline(each, command);)
            commands += " -ex " + in_quotes(command);
        }
    }
    commands += " -ex continue";
    const std::string text = road_test::gdb_under_qemu("pli_blocks", program_, commands, "",
                                                       (folder_ / "gdb_console.txt").string());
    std::map<uint32_t, Facts> facts;
    uint32_t stop = 0;
    std::regex fact(R"(^([A-Z_.()0-9]+)=(.*)$)");
    std::smatch m;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (std::regex_match(line, m, fact)) {
        if (m[1] == "STOP")
          stop = uint32_t(std::stoul(m[2]));
        else
          facts[stop][m[1]] = m[2];
      }
    for (uint32_t line : stop_lines)
      if (facts[line].count("N") == 0)
        ADD_FAILURE() << "gdb said:\n" << text;
    return facts;
  }

  void start() {
    setenv("ORX_CONSOLE_FILE", console_.c_str(), 1);
    initialize();
    Bytes reply = round_trip(epdc_client::prepare_request(program_));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    for (const Bytes &packet : last_changes[changed_parts])
      for (size_t item : road_test::items_of(packet)) {
        Reader r(packet);
        if ((r.u8(item + 2) & 2) == 0 ||
            r.text(r.u32(item + 8)).find(source_name) == std::string::npos)
          continue;
        parts_.push_back(r.u16(item));
      }
    ASSERT_EQ(parts_.size(), 1u);
    part_ = parts_.front();
    reply = round_trip(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
  }
  // Every part listed so far with lines of blocks.pli (the back end makes a
  // unit of each procedure).
  std::set<uint16_t> source_parts() const {
    std::set<uint16_t> out;
    for (const Bytes &packet : changes) {
      if (road_test::list_bit(packet) != changed_parts)
        continue;
      for (size_t item : road_test::items_of(packet)) {
        Reader r(packet);
        if (r.text(r.u32(item + 8)).find(source_name) != std::string::npos)
          out.insert(r.u16(item));
      }
    }
    return out;
  }
  // A run to a line breakpoint, set in the part that has the line; that
  // part is the one evaluated in.
  void run_to(uint32_t line) {
    Bytes reply;
    bool set_in_part = false;
    std::string tried;
    for (uint16_t part : source_parts()) {
      epdc_client::Breakpoint_Set set;
      set.part = part;
      set.line = line;
      reply = round_trip(epdc_client::breakpoint_set_request(set));
      tried += " part " + std::to_string(part) + ": " + std::to_string(Reader(reply).u32(4)) + " " +
               Reader(reply).text(24);
      if (Reader(reply).u32(4) == 0 && !last_changes[changed_breakpoints].empty()) {
        part_ = part;
        set_in_part = true;
        break;
      }
    }
    ASSERT_TRUE(set_in_part) << "no part takes a breakpoint at line " << line << ":" << tried;
    const uint32_t breakpoint = Reader(last_changes[changed_breakpoints].back()).u32(20);
    epdc_client::Step step;
    step.type = 5;
    step.view = 1;
    reply = round_trip(epdc_client::step_request(step));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    ASSERT_EQ(Reader(reply).u32(38), breakpoint) << "the stop at line " << line;
  }
  // The value of an expression, or "refused: MESSAGE".
  std::string value_of(const std::string &expression, uint32_t line) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, line));
    if (Reader(reply).u32(4) != 0)
      return "refused: " + Reader(reply).text(24);
    std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
    return made.empty() || made.back().nodes.empty() ? "(no value)"
                                                     : trimmed(made.back().nodes.front().value);
  }
  // The assignment through the monitor of its target: "" or the refusal's message.
  std::string assign(const Assignment &a) {
    Bytes reply = round_trip(road_test::evalexpr_request(a.target, 1, part_, a.line));
    if (Reader(reply).u32(4) != 0)
      return "no monitor: " + Reader(reply).text(24);
    std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
    if (made.empty() || made.back().nodes.empty())
      return "no monitor";
    reply = round_trip(
        monsvalue_request(made.back().identifier, made.back().nodes.front().identifier, a.value));
    return Reader(reply).u32(4) == 0 ? "" : Reader(reply).text(24);
  }
  // The locals monitor's names.
  std::set<std::string> locals() {
    Bytes reply = round_trip(epdc_client::word_request(40, 1));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    std::set<std::string> names;
    for (const auto &[expression, value] : road_test::root_values(last_changes[changed_monitors]))
      names.insert(expression);
    return names;
  }
  // The words the program printed.
  static std::vector<std::string> words_of(const std::string &text) {
    std::istringstream words(text);
    return {std::istream_iterator<std::string>(words), {}};
  }
  void run_to_end() {
    epdc_client::Step step;
    step.type = 5;
    step.view = 1;
    round_trip(epdc_client::step_request(step));
  }

  std::filesystem::path folder_;
  std::string program_, console_;
  std::map<std::string, int> frame_, parameters_;
  std::vector<uint16_t> parts_;
  uint16_t part_ = 0;
};

// The expressions at each stop, each with its value computed from gdb's reads there.
using Expected = std::function<std::string(const Facts &)>;
struct Case {
  uint32_t line;
  const char *expression;
  Expected value;
};

// A fact gdb read; a missing one fails the test.
std::string get(const Facts &f, const std::string &name) {
  const auto found = f.find(name);
  if (found != f.end())
    return found->second;
  ADD_FAILURE() << "gdb read no " << name;
  return "0";
}
long i(const Facts &f, const std::string &name) { return std::stol(get(f, name)); }
std::string note(const Facts &f) {
  const std::string length = get(f, "NOTELEN") + "0000", hex = get(f, "NOTE");
  std::string text;
  for (size_t k = 0; k + 1 < hex.size(); k += 2)
    text += char(std::stoul(hex.substr(k, 2), nullptr, 16));
  return text.substr(0, std::stoul(length.substr(2, 2) + length.substr(0, 2), nullptr, 16));
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (uint32_t line : stop_lines) {
    // ROAD's variables, seen from each block.
    std::vector<Case> seen = {
        {line, "N", [](const Facts &f) { return num(i(f, "N")); }},
        {line, "AMOUNT", [](const Facts &f) { return cents(packed_cents(get(f, "AMOUNT"))); }},
        {line, "CODE", [](const Facts &f) { return str(get(f, "CODE")); }},
        {line, "NOTE", [](const Facts &f) { return str(note(f)); }},
        {line, "V(3)", [](const Facts &f) { return num(i(f, "V(3)")); }},
        {line, "REC.INNER.X", [](const Facts &f) { return num(i(f, "REC.INNER.X")); }},
        {line, "REC.INNER.TAG", [](const Facts &f) { return str(get(f, "REC.INNER.TAG")); }},
        {line, "INNER.X", [](const Facts &f) { return num(i(f, "REC.INNER.X")); }},
        {line, "TITLE", [](const Facts &f) { return str(get(f, "TITLE")); }},
        {line, "N ^= 2", [](const Facts &f) { return bit(i(f, "N") != 2); }},
        {line, "^(N = 2)", [](const Facts &f) { return bit(!(i(f, "N") == 2)); }},
        {line, "N + LIMIT", [](const Facts &f) { return num(i(f, "N") + i(f, "LIMIT")); }},
        {line, "CODE || TITLE",
         [](const Facts &f) { return str(get(f, "CODE") + get(f, "TITLE")); }},
    };
    out.insert(out.end(), seen.begin(), seen.end());
  }
  const std::vector<Case> in_main = {
      {main_line, "V(1)", [](const Facts &f) { return num(i(f, "V(1)")); }},
      {main_line, "V(4)", [](const Facts &f) { return num(i(f, "V(4)")); }},
      {main_line, "REC.ID", [](const Facts &f) { return num(i(f, "REC.ID")); }},
      {main_line, "ID", [](const Facts &f) { return num(i(f, "REC.ID")); }},
      {main_line, "X", [](const Facts &f) { return num(i(f, "REC.INNER.X")); }},
      {main_line, "TAG", [](const Facts &f) { return str(get(f, "REC.INNER.TAG")); }},
      {main_line, "LIMIT", [](const Facts &f) { return num(i(f, "LIMIT")); }},
      {main_line, "2 + 3", [](const Facts &) { return num(5); }},
      {main_line, "N + 1", [](const Facts &f) { return num(i(f, "N") + 1); }},
      {main_line, "N * 3 - 1", [](const Facts &f) { return num(i(f, "N") * 3 - 1); }},
      {main_line, "-N", [](const Facts &f) { return num(-i(f, "N")); }},
      {main_line, "V(2) - V(1)", [](const Facts &f) { return num(i(f, "V(2)") - i(f, "V(1)")); }},
      {main_line, "V(N)", [](const Facts &f) { return num(i(f, "V(" + get(f, "N") + ")")); }},
      {main_line, "V(N + 1) * REC.ID",
       [](const Facts &f) { return num(i(f, "V(" + num(i(f, "N") + 1) + ")") * i(f, "REC.ID")); }},
      {main_line, "REC.INNER.X + REC.ID",
       [](const Facts &f) { return num(i(f, "REC.INNER.X") + i(f, "REC.ID")); }},
      {main_line, "AMOUNT + 1",
       [](const Facts &f) { return cents(packed_cents(get(f, "AMOUNT")) + 100); }},
      {main_line, "AMOUNT - AMOUNT", [](const Facts &) { return cents(0); }},
      {main_line, "N = 2", [](const Facts &f) { return bit(i(f, "N") == 2); }},
      {main_line, "N ^< 2", [](const Facts &f) { return bit(!(i(f, "N") < 2)); }},
      {main_line, "N ^> 2", [](const Facts &f) { return bit(!(i(f, "N") > 2)); }},
      {main_line, "N ^< 3", [](const Facts &f) { return bit(!(i(f, "N") < 3)); }},
      {main_line, "N ^> 1", [](const Facts &f) { return bit(!(i(f, "N") > 1)); }},
      // The not sign as the program views send a typed one (Latin-1), which the engine hands the
      // evaluator in UTF-8.
      {main_line, "N \xAC= 2", [](const Facts &f) { return bit(i(f, "N") != 2); }},
      {main_line, "\xAC(N = 2)", [](const Facts &f) { return bit(!(i(f, "N") == 2)); }},
      {main_line, "N \xAC< 3", [](const Facts &f) { return bit(!(i(f, "N") < 3)); }},
      {main_line, "N \xAC> 1", [](const Facts &f) { return bit(!(i(f, "N") > 1)); }},
      {main_line, "CODE \xAC= 'ABCE'",
       [](const Facts &f) { return bit(get(f, "CODE") != "ABCE"); }},
      {main_line, "N ~= 2", [](const Facts &f) { return bit(i(f, "N") != 2); }},
      {main_line, "~(N = 2)", [](const Facts &f) { return bit(i(f, "N") != 2); }},
      {main_line, "N < V(1)", [](const Facts &f) { return bit(i(f, "N") < i(f, "V(1)")); }},
      {main_line, "N >= 2", [](const Facts &f) { return bit(i(f, "N") >= 2); }},
      {main_line, "N <= 1", [](const Facts &f) { return bit(i(f, "N") <= 1); }},
      {main_line, "V(4) > V(3)", [](const Facts &f) { return bit(i(f, "V(4)") > i(f, "V(3)")); }},
      {main_line, "CODE = 'ABCD'", [](const Facts &f) { return bit(get(f, "CODE") == "ABCD"); }},
      {main_line, "CODE ^= 'ABCE'", [](const Facts &f) { return bit(get(f, "CODE") != "ABCE"); }},
      {main_line, "CODE ^= CODE", [](const Facts &) { return bit(false); }},
      {main_line, "NOTE = 'HELLO'", [](const Facts &f) { return bit(note(f) == "HELLO"); }},
      {main_line, "TAG ^= 'XY'",
       [](const Facts &f) { return bit(get(f, "REC.INNER.TAG") != "XY"); }},
      {main_line, "(N = 2) | (N = 3)",
       [](const Facts &f) { return bit(i(f, "N") == 2 || i(f, "N") == 3); }},
      {main_line, "(N = 1) | (N = 3)",
       [](const Facts &f) { return bit(i(f, "N") == 1 || i(f, "N") == 3); }},
      {main_line, "(N = 2) & (V(1) = 10)",
       [](const Facts &f) { return bit(i(f, "N") == 2 && i(f, "V(1)") == 10); }},
      {main_line, "(N = 2) & (V(1) = 11)",
       [](const Facts &f) { return bit(i(f, "N") == 2 && i(f, "V(1)") == 11); }},
      {main_line, "^(N = 2) | (LIMIT = 7)",
       [](const Facts &f) { return bit(i(f, "N") != 2 || i(f, "LIMIT") == 7); }},
      {main_line, "'1'B | '0'B", [](const Facts &) { return bit(true); }},
      {main_line, "'1'B & '0'B", [](const Facts &) { return bit(false); }},
      {main_line, "^'1'B", [](const Facts &) { return bit(false); }},
      {main_line, "'AB' || 'CD'", [](const Facts &) { return str("ABCD"); }},
      {main_line, "CODE || NOTE", [](const Facts &f) { return str(get(f, "CODE") + note(f)); }},
      {main_line, "TAG || CODE || TAG",
       [](const Facts &f) {
         return str(get(f, "REC.INNER.TAG") + get(f, "CODE") + get(f, "REC.INNER.TAG"));
       }},
      {main_line, "LENGTH(NOTE)", [](const Facts &f) { return num(long(note(f).size())); }},
      {main_line, "LENGTH(CODE || NOTE)",
       [](const Facts &f) { return num(long(get(f, "CODE").size() + note(f).size())); }},
      {main_line, "INDEX(CODE, 'C')",
       [](const Facts &f) { return num(long(get(f, "CODE").find('C') + 1)); }},
      {main_line, "IAND(V(3), 7)", [](const Facts &f) { return num(i(f, "V(3)") & 7); }},
      {main_line, "IOR(N, 1)", [](const Facts &f) { return num(i(f, "N") | 1); }},
      {main_line, "HBOUND(V, 1)", [](const Facts &) { return num(4); }},
      {main_line, "LBOUND(V, 1)", [](const Facts &) { return num(1); }},
      {main_line, "DIM(V, 1)", [](const Facts &) { return num(4); }},
  };
  out.insert(out.end(), in_main.begin(), in_main.end());
  const std::vector<Case> in_begin = {
      {begin_line, "J", [](const Facts &f) { return num(i(f, "J")); }},
      {begin_line, "STEP", [](const Facts &f) { return num(i(f, "STEP")); }},
      {begin_line, "J - N * STEP",
       [](const Facts &f) { return num(i(f, "J") - i(f, "N") * i(f, "STEP")); }},
      {begin_line, "J ^= N * STEP + LIMIT",
       [](const Facts &f) { return bit(i(f, "J") != i(f, "N") * i(f, "STEP") + i(f, "LIMIT")); }},
      {begin_line, "J ^> N", [](const Facts &f) { return bit(!(i(f, "J") > i(f, "N"))); }},
      {begin_line, "(J > N) & (STEP ^= 0)",
       [](const Facts &f) { return bit(i(f, "J") > i(f, "N") && i(f, "STEP") != 0); }},
  };
  out.insert(out.end(), in_begin.begin(), in_begin.end());
  const std::vector<Case> in_bump = {
      {bump_line, "P", [](const Facts &f) { return num(i(f, "P")); }},
      {bump_line, "K", [](const Facts &f) { return num(i(f, "K")); }},
      {bump_line, "J", [](const Facts &f) { return num(i(f, "J")); }},
      {bump_line, "M", [](const Facts &f) { return num(i(f, "M")); }},
      {bump_line, "W", [](const Facts &f) { return num(i(f, "W")); }},
      {bump_line, "W ^= J", [](const Facts &f) { return bit(i(f, "W") != i(f, "J")); }},
      {bump_line, "P + W", [](const Facts &f) { return num(i(f, "P") + i(f, "W")); }},
      {bump_line, "M - J", [](const Facts &f) { return num(i(f, "M") - i(f, "J")); }},
      {bump_line, "V(2) + P", [](const Facts &f) { return num(i(f, "V(2)") + i(f, "P")); }},
      {bump_line, "REC.INNER.X * K",
       [](const Facts &f) { return num(i(f, "REC.INNER.X") * i(f, "K")); }},
      {bump_line, "K - P", [](const Facts &f) { return num(i(f, "K") - i(f, "P")); }},
      {bump_line, "P = N", [](const Facts &f) { return bit(i(f, "P") == i(f, "N")); }},
      {bump_line, "P ^= 2", [](const Facts &f) { return bit(i(f, "P") != 2); }},
      {bump_line, "K = P + J",
       [](const Facts &f) { return bit(i(f, "K") == i(f, "P") + i(f, "J")); }},
      {bump_line, "STEP * P", [](const Facts &f) { return num(i(f, "STEP") * i(f, "P")); }},
  };
  out.insert(out.end(), in_bump.begin(), in_bump.end());
  return out;
}

// Every variable, member, element, STATIC and the parameter, and the table
// of expressions, at the stops in each block: the values from gdb's reads.
// The locals monitor lists each block's variables with its statics.
TEST_P(Pli_Blocks_Road, ExpressionsInEachBlockHoldWhatGdbReads) {
  std::map<uint32_t, Facts> facts = ask_gdb();
  for (uint32_t line : stop_lines)
    ASSERT_EQ(facts[line].count("N"), 1u) << line;
  // The program's own state, as a check of the reads themselves.
  EXPECT_EQ(facts[main_line]["N"], "2");
  EXPECT_EQ(facts[bump_line]["P"], "2");
  EXPECT_EQ(facts[begin_line]["J"], "13");
  EXPECT_EQ(facts[bump_line]["W"], "13");
  ASSERT_NO_FATAL_FAILURE(start());
  const std::vector<Case> table = cases();
  EXPECT_GE(table.size(), 60u);
  const std::map<uint32_t, std::set<std::string>> expected_locals = {
      {main_line, {"N", "AMOUNT", "CODE", "NOTE", "V", "REC", "LIMIT", "TITLE"}},
      {begin_line, {"J", "M", "STEP"}},
      {bump_line, {"K"}},
  };
  for (uint32_t line : stop_lines) {
    SCOPED_TRACE("line " + std::to_string(line));
    ASSERT_NO_FATAL_FAILURE(run_to(line));
    // The locals monitor, opened at the first stop, is shown anew at each later one.
    std::set<std::string> listed;
    if (line == main_line) {
      listed = locals();
    } else {
      for (const auto &[expression, value] : road_test::root_values(last_changes[changed_monitors]))
        listed.insert(expression);
    }
    for (const std::string &name : expected_locals.at(line))
      EXPECT_EQ(listed.count(name), 1u) << name << " is not among the locals";
    for (const Case &c : table) {
      if (c.line != line)
        continue;
      SCOPED_TRACE(c.expression);
      EXPECT_EQ(value_of(c.expression, line), c.value(facts[line]));
    }
  }
  run_to_end();
}

// Assignments to each kind at the stops (FIXED BINARY, FIXED DECIMAL,
// CHARACTER, VARYING, an element, a nested member, STATICs, the BEGIN block's
// J at the line that reads it, the parameter and BUMP's K): the program
// prints what it prints after the same writes under gdb, and the values
// written.
TEST_P(Pli_Blocks_Road, AssignmentsChangeWhatTheProgramPrintsAsGdbsWritesDo) {
  const auto w = [&](const std::string &name, long v) {
    return "set var *(int*)(" + at(name) + ") = " + std::to_string(v);
  };
  const std::vector<Assignment> writes = {
      {main_line, "N", "4", w("N", 4)},
      {main_line, "AMOUNT", "3.25", "set var *(unsigned int*)(" + at("AMOUNT") + ") = 0x5c320000"},
      {main_line, "CODE", "'WXYZ'", "set var *(unsigned int*)(" + at("CODE") + ") = 0x5a595857"},
      {main_line, "NOTE", "'BYE'",
       "set var *(unsigned int*)(" + at("NOTE") + ") = 0x59420003\nset var *(char*)(" + at("NOTE") +
           "+4) = 'E'"},
      {main_line, "V(2)", "77", "set var *(int*)(" + at("V") + "+4) = 77"},
      {main_line, "REC.INNER.X", "9", w("REC.INNER.X", 9)},
      {main_line, "LIMIT", "11", "set var *(int*)&LIMIT = 11"},
      {main_line, "TITLE", "'PATHS'",
       "set var *(unsigned int*)&TITLE = 0x48544150\nset var *((char*)&TITLE+4) = 'S'"},
      {begin_line, "J", "500", w("J", 500)},
      {bump_line, "P", "40",
       "set var **(int**)($ebp+" + std::to_string(parameters_.at("P")) + ") = 40"},
      {bump_line, "K", "123", w("K", 123)},
  };
  ask_gdb(writes);
  const std::vector<std::string> gdb_printed = words_of(read_file(folder_ / "gdb_console.txt"));
  ASSERT_NO_FATAL_FAILURE(start());
  for (uint32_t line : stop_lines) {
    SCOPED_TRACE("line " + std::to_string(line));
    ASSERT_NO_FATAL_FAILURE(run_to(line));
    for (const Assignment &a : writes)
      if (a.line == line) {
        SCOPED_TRACE(a.target);
        EXPECT_EQ(assign(a), "");
      }
    if (line == main_line) {
      EXPECT_EQ(value_of("NOTE", line), "'BYE'");
      EXPECT_EQ(value_of("NOTE || CODE", line), "'BYEWXYZ'");
    }
    if (line == bump_line) {
      EXPECT_EQ(value_of("P", line), "40");
      EXPECT_EQ(value_of("N", line), "40") << "P is the caller's N";
    }
  }
  run_to_end();
  const std::vector<std::string> printed = words_of(read_file(console_));
  EXPECT_EQ(printed, gdb_printed);
  // PUT (N, CODE) at the first stop; (K, P) in BUMP; (J, M, N) after it;
  // (N, AMOUNT, REC.INNER.X, LIMIT, TITLE, V(2), CODE) at the end.
  const std::vector<std::string> expected = {"4",  "WXYZ", "123", "41", "500",   "501", "41",
                                             "41", "3.25", "9",   "11", "PATHS", "77",  "WXYZ"};
  EXPECT_EQ(printed, expected);
}

// Refusals, each with the evaluator's message for its cause, as the engine
// answers them.
TEST_P(Pli_Blocks_Road, RefusalsSayWhy) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(run_to(main_line));
  const struct {
    const char *expression, *message;
  } refusals[] = {
      {"N # 2", "The character # is not valid in a PL/I expression."},
      {"N @ 2", "The character @ is not valid in a PL/I expression."},
      {"CODE || $", "The character $ is not valid in a PL/I expression."},
      {"NOPE + 1", "The name NOPE is not known here."},
      {"V(5)", "A subscript is above its upper bound."},
      {"V(0)", "A subscript is below its lower bound."},
      {"V(N - 3)", "A subscript is below its lower bound."},
      {"V(1, 2)", "The reference has more subscripts than its dimensions."},
      {"N(1)", "The reference has more subscripts than its dimensions."},
      {"V + 1", "An array or a structure cannot be used here."},
      {"HBOUND(V, 2)", "The dimension number is above the number of dimensions."},
      {"HBOUND(V, 0)", "The dimension number is below 1."},
      {"HBOUND(N, 1)", "The first argument of a bound function must be an array."},
      // A condition the arithmetic raises names its cause.
      {"N / 0", "The expression divides by zero (ZERODIVIDE)."},
      {"9999999999999999999999999999999 + 1",
       "A fixed-point result has more digits than its precision allows (FIXEDOVERFLOW)."},
      {"LIMIT * 2147483647 * 2147483647",
       "A fixed-point result has more digits than its precision allows (FIXEDOVERFLOW)."},
      {"AMOUNT / 0", "The expression divides by zero (ZERODIVIDE)."},
      // What the evaluator does not take is named.
      {"ABS(N)", "The built-in function ABS is not evaluated here."},
      {"MAX(N, 3)", "The built-in function MAX is not evaluated here."},
      {"SUBSTR(CODE, 2, 2)", "The built-in function SUBSTR is not evaluated here."},
      {"ONCODE()", "The built-in function ONCODE is not evaluated here."},
      {"2 ** 3", "The power operator ** is not evaluated here."},
      {"(N + 1) ** 2", "The power operator ** is not evaluated here."},
      // A parse that names no cause: the engine's own word.
      {"(N", "The expression is not valid."},
  };
  for (const auto &r : refusals) {
    SCOPED_TRACE(r.expression);
    EXPECT_EQ(value_of(r.expression, main_line), std::string("refused: ") + r.message);
  }
  run_to_end();
}

// A monitor whose expression divides by zero at a later stop says so there, in the
// evaluator's words.
TEST_P(Pli_Blocks_Road, AMonitorThatLaterDividesByZeroSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(run_to(main_line));
  EXPECT_EQ(value_of("LIMIT / (3 - N)", main_line), "7"); // N = 2 here
  // BUMP has added one to N when the program's last line is reached.
  ASSERT_NO_FATAL_FAILURE(run_to(24));
  std::vector<Monitor_Item> changed = road_test::monitors_of(last_changes[changed_monitors]);
  ASSERT_FALSE(changed.empty());
  ASSERT_FALSE(changed.back().nodes.empty());
  EXPECT_EQ(trimmed(changed.back().nodes.front().value),
            "The expression divides by zero (ZERODIVIDE).");
  run_to_end();
}

// A PL/I unit that carries no PL/I symbol tables (no _SFI, nothing from
// plisym): the part is PL/I; an expression of constants is evaluated, one
// that names anything is refused with a message that says the tables are
// missing.
constexpr const char *untabled_unit = R"(options lang=4 level=1 out=3 bits=1
pseudo/imm3 v1=12 v2=2
type type=&t4 size=4 dtype=5
declare sym=$main class=10 dtype=14 name="main"
declare sym=$count class=4 dtype=5 size=4 align=4 name="COUNT"
entry sym=$main linkage=31 type=&t4
source file=0 name="plain.pli"
file w
dbgbasic/descr type=1 dtype=30 subcode=5 size=4
dbgproctype/descr type=2 ref=1 count=0
dbgendagg/plain
dbgtypesend/imm phase=1
entry/sym sym=$main
dbgdecl/descr type=2 class=10 sym=$main name="main"
dbgbegin/imm3 key=1 level=1
line/imm4 v2=1 attach=0
const/value v1=41 dtype=5 size=4
store/sym sym=$count
line/imm4 v2=2 attach=0
const/value v1=0 dtype=5 size=4
callval/value dtype=5 size=4
dbgend/imm2 key=1 level=1
ret/plain
exit/plain
dbgdecl/descr type=1 class=5 sym=$count name="COUNT"
dbgtypesend/imm phase=2
)";

class Pli_Unit_Without_Tables : public road_test::Road_Test {
protected:
  Pli_Unit_Without_Tables() : Road_Test("pli_untabled_") {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = road_test::own_folder("pli_untabled_road");
    std::ofstream(folder_ / "u.txt") << untabled_unit;
    std::ofstream(folder_ / "plain.pli") << "  COUNT = 41;\n  RETURN;\n";
    const std::string build = "cd " + in_quotes(folder_.string()) + " && " + WCASM +
                              " u.txt u && " + BACKEND +
                              " -F u -S plain.pli -T S -I 0 -O u.o >backend.out 2>&1 && gcc "
                              "-m32 -c " +
                              in_quotes(ABBR_TABLE) +
                              " -o abbr.o && gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o "
                              "abbr.o";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    program_ = (folder_ / "u").string();
  }
  void TearDown() override {
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  std::string program_;
};

TEST_F(Pli_Unit_Without_Tables, ConstantsAreEvaluatedNamesSayTheTablesAreMissing) {
  uint16_t part = 0;
  ASSERT_NO_FATAL_FAILURE(prepare_part(program_, "plain.pli", part));
  ASSERT_NO_FATAL_FAILURE(start_with_registers());
  Bytes reply;
  ASSERT_NO_FATAL_FAILURE(run_to_breakpoint(part, 2, reply));
  const struct {
    const char *expression, *value;
  } constants[] = {{"2 + 3", "5"}, {"'AB' = 'AB'", "'1'B"}, {"1.5E0 * 2", "3.0E+0000"}};
  for (const auto &c : constants) {
    SCOPED_TRACE(c.expression);
    reply = round_trip(road_test::evalexpr_request(c.expression, 1, part, 2));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
    std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
    ASSERT_FALSE(made.empty());
    ASSERT_FALSE(made.back().nodes.empty());
    EXPECT_EQ(trimmed(made.back().nodes.front().value), c.value);
  }
  for (const char *expression : {"COUNT", "COUNT + 1", "HEX(1)", "COUNT # 1"}) {
    SCOPED_TRACE(expression);
    reply = round_trip(road_test::evalexpr_request(expression, 1, part, 2));
    EXPECT_NE(Reader(reply).u32(4), 0u);
    EXPECT_EQ(Reader(reply).text(24),
              "The program carries no PL/I symbol tables at this location.");
  }
  round_trip(epdc_client::code_request(25));
}

INSTANTIATE_TEST_SUITE_P(Levels, Pli_Blocks_Road, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return "I" + std::to_string(info.param);
                         });

} // namespace

} // namespace pli_blocks
