// Aggregates as C programs hold them (arrays of structures and unions,
// unnamed member types, typedef'd unnamed structures, nested structures,
// arrays inside structures reached through pointers), built with gcc -m32 -g
// -O0 and debugged at source level through the engine library's entry points
// under qemu-i386, the platform making the twin. At one stop, every
// expression of a table is evaluated by the engine and printed by gdb
// attached to the same program under qemu-i386: the values must be equal.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::in_quotes;
using road_test::Monitor_Item;
using road_test::monitors_of;
using road_test::Value_Node;

constexpr uint32_t changed_breakpoints = road_test::changed_breakpoints;
using road_test::changed_monitors;
constexpr const char *source_name = "aggregates.c";
constexpr const char *judged_text = "return total;";

// What is judged at the stop in visit, each as gdb prints it and as the
// engine evaluates it.
const char *const expressions[] = {
    // Arrays of structures, through a pointer and by name.
    "pa[0].x", "pa[1].x", "pa[1].y", "pa[2].y", "pts[2].y", "pts[1].x", "pa->y", "(*pa).x",
    "&pa[1]", "&pa[2]", "&pts[1]", "&pts[2].y", "pa[1]", "pts[2]", "nodes[2].value",
    "g_head[1].value", "g_head->next->next->value", "hold.corner[1].y", "h->corner[1].x",
    // Arrays of unions.
    "words[1].i", "words[0].b[0]", "words[1].b[3]", "words[1].h[1]", "&words[1]",
    // A typedef'd unnamed structure.
    "pairs[1].a", "pairs[1].b", "pairs[0].b", "gpair.a", "gpair.b", "&pairs[1].b",
    // sizeof of structures, unions and arrays.
    "sizeof(struct point)", "sizeof(pts)", "sizeof(pts[0])", "sizeof(*pa)", "sizeof(ia)",
    "sizeof(words[0])", "sizeof(words)", "sizeof(slots[0].top)", "sizeof(pair_t)", "sizeof(pairs)",
    "sizeof(gb)", "sizeof(grp)", "sizeof(struct holder)", "sizeof(s->top)", "sizeof(gb.in)",
    "sizeof(p->arr)", "sizeof(h->corner)",
    // Pointer arithmetic on structure pointers and casts to them.
    "g_head + 1", "g_head + 2", "(g_head + 1)->value", "*(g_head + 2)", "pa + 2", "(pa + 2)->y",
    "(struct point *)g_vp", "((struct point *)g_vp)->y", "((struct node *)&nodes[1])->value",
    "(pair_t *)&pairs[1]", "((pair_t *)&pairs[1])->b",
    // Members of unnamed unions and structures.
    "s->kind", "s->top.p", "s->top.off", "slots[1].top.off", "slots[0].top.p", "s->range.lo",
    "s->range.hi", "slots[0].range.hi", "b->u.i", "(int)b->u.c", "gbox.u.i", "(int)b->tag",
    "gbox.u", "gb.in", "pairs[1]", "gpair", "gb.before", "gb.in.a", "gb.in.b", "gb.n", "gb.k",
    "gb.x2", "gb.y2", "&gb.in.b", "&gb.y2",
    // Arrays inside structures reached through pointers.
    "p->arr[i]", "p->arr[0]", "p->arr[4]", "&p->arr[1]", "h->g->arr[1]", "h->g->count",
    "h->g->names[0]", "h->g->names[2]", "p->names[1]", "(void *)p->names[1]", "grp.arr[2]",
    "hold.g->arr[3]", "ia[3]", "i", "total",
    // Members of a section through the state's pointers, one of them null.
    "gstate.text_section->data_offset", "gstate.text_section->name[1]", "gstate.cur_text_section",
    "gstate.text_section->sh_num"};

// The line of the source that holds TEXT; 0 when none does.
uint32_t line_holding(const std::string &file, const std::string &text) {
  std::ifstream in(file);
  uint32_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find(text) != std::string::npos)
      return number;
  }
  return 0;
}

// gdb's print of each expression at the first stop at LINE: the value text,
// or "error: ..." when gdb refuses it.
std::map<std::string, std::string> ask_gdb(const std::string &program, uint32_t line) {
  std::string commands =
      "-ex 'break " + std::string(source_name) + ":" + std::to_string(line) + "' -ex continue";
  for (size_t k = 0; k < std::size(expressions); ++k)
    commands += " -ex 'echo ==" + std::to_string(k) + "==\\n' -ex \"print " + expressions[k] + "\"";
  commands += " -ex 'echo ==end==\\n' -ex kill";
  const std::string text = road_test::gdb_under_qemu("aggregate_road", program, commands);
  std::map<std::string, std::string> printed;
  std::regex marker(R"(^==(\d+)==$)");
  std::regex value(R"(^\$\d+ = (.*)$)");
  std::smatch m;
  std::istringstream lines(text);
  std::optional<size_t> current;
  for (std::string text_line; std::getline(lines, text_line);) {
    if (std::regex_match(text_line, m, marker)) {
      current = std::stoul(m[1]);
      continue;
    }
    if (!current || *current >= std::size(expressions) || text_line.rfind("==end==", 0) == 0)
      continue;
    const std::string expression = expressions[*current];
    if (std::regex_match(text_line, m, value))
      printed[expression] = m[1];
    else if (!printed.count(expression))
      printed[expression] = "error: " + text_line;
  }
  return printed;
}

// A value as a comparable text: a pointer as its hexadecimal address in
// lower case; a structure as its members' values in order; a number as it
// is written. gdb writes "(type *) 0x... <symbol>" and "0x... \"text\"" for
// pointers, "{x = 1, y = 2}" for structures; the engine "0x..." and the
// members one by one.
std::string comparable(std::string text) {
  if (text.size() > 2 && text.front() == '{' && text.back() == '}') {
    std::string out = "{";
    std::istringstream members(text.substr(1, text.size() - 2));
    for (std::string member; std::getline(members, member, ',');) {
      member.erase(0, member.find_first_not_of(' '));
      const size_t equals = member.find(" = ");
      if (equals == std::string::npos)
        return text; // nested: compared as written
      out += (out.size() > 1 ? ", " : "") + member.substr(0, equals) + " = " +
             comparable(member.substr(equals + 3));
    }
    return out + "}";
  }
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  // A character: gdb gives its code before it, the engine the character alone.
  static const std::regex character(R"(^-?\d+ ('[^'\\]'))");
  std::smatch c;
  if (std::regex_match(text, c, character))
    return c[1];
  // A character pointer: gdb gives the address and the string, the engine the string.
  static const std::regex string(R"(^0x[0-9a-f]+ (".*")$)");
  if (std::regex_match(text, c, string))
    return c[1];
  static const std::regex pointer(R"(^(?:\([^)]*\) )?(0x[0-9a-f]+)(?: <[^>]*>)?$)");
  std::smatch m;
  if (std::regex_match(text, m, pointer)) {
    std::string digits = m[1].str().substr(2);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return "0x" + digits;
  }
  return text;
}

class Aggregate_Values_Road : public road_test::Road_Test {
protected:
  Aggregate_Values_Road() : Road_Test("aggregate_values_") {}

  void SetUp() override {
    Road_Test::SetUp();
    folder_ = road_test::own_folder("aggregate_road");
    program_ = (folder_ / "aggregates").string();
    const std::string source = (folder_ / source_name).string();
    std::filesystem::copy_file(std::string(AGGREGATES_DIR) + "/" + source_name, source,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string build =
        "cd " + in_quotes(folder_.string()) + " && gcc -m32 -g -O0 -o aggregates " + source_name;
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    line_ = line_holding(source, judged_text);
    ASSERT_NE(line_, 0u);
  }
  void TearDown() override {
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // Prepared, started and stopped at the judged line.
  void stop_at_judged_line() {
    ASSERT_NO_FATAL_FAILURE(prepare_part(program_, source_name, part_));
    ASSERT_NO_FATAL_FAILURE(start_with_registers());
    epdc_client::Breakpoint_Set set;
    set.part = part_;
    set.line = line_;
    Bytes reply = round_trip(epdc_client::breakpoint_set_request(set));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
    ASSERT_FALSE(last_changes[changed_breakpoints].empty());
    const uint32_t breakpoint = Reader(last_changes[changed_breakpoints].back()).u32(20);
    epdc_client::Step run;
    run.type = 5;
    run.view = 1;
    reply = round_trip(epdc_client::step_request(run));
    Reader r(reply);
    ASSERT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
    ASSERT_NE(r.u32(34), 0u) << "a breakpoint hit";
    ASSERT_EQ(r.u32(38), breakpoint);
  }

  // The engine's text of an expression's value as the monitor shows it; a refusal as
  // "error: ...".
  std::string shown_value_of(const std::string &expression) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, line_));
    if (Reader(reply).u32(4) != 0)
      return "error: " + std::to_string(Reader(reply).u32(4)) + " " + Reader(reply).text(24);
    std::vector<Monitor_Item> made = monitors_of(last_changes[changed_monitors]);
    if (made.empty() || made.back().nodes.empty())
      return "(no value)";
    return made.back().nodes.front().value;
  }

  // The engine's value of an expression: a structure's as gdb writes it,
  // "{name = value, ...}", after expanding it; a refusal as "error: ...".
  std::string value_of(const std::string &expression) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, line_));
    if (Reader(reply).u32(4) != 0)
      return "error: " + std::to_string(Reader(reply).u32(4)) + " " + Reader(reply).text(24);
    std::vector<Monitor_Item> made = monitors_of(last_changes[changed_monitors]);
    if (made.empty() || made.back().nodes.empty())
      return "(no value)";
    const Value_Node &root = made.back().nodes.front();
    if (root.tag != 4)
      return comparable(root.value);
    reply = round_trip(
        road_test::subtree_request(made.back().identifier, root.identifier, 1, root.children));
    if (Reader(reply).u32(4) != 0)
      return "(not expanded)";
    return road_test::members_text(last_changes[changed_monitors], comparable);
  }

  void terminate() {
    Bytes reply = round_trip(epdc_client::code_request(25));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
  }

  std::filesystem::path folder_;
  std::string program_;
  uint32_t line_ = 0;
  uint16_t part_ = 0;
};

TEST_F(Aggregate_Values_Road, EveryExpressionHasGdbsValueAtTheStop) {
  const std::map<std::string, std::string> gdb = ask_gdb(program_, line_);
  ASSERT_EQ(gdb.size(), std::size(expressions)) << "gdb printed every expression";
  stop_at_judged_line();
  std::vector<std::string> differences;
  for (const char *expression : expressions) {
    const std::string &expected = gdb.at(expression);
    ASSERT_EQ(expected.rfind("error:", 0), std::string::npos) << expression << ": " << expected;
    if (const std::string got = value_of(expression); got != comparable(expected))
      differences.push_back(std::string(expression) + ": " + got + " where gdb has " +
                            comparable(expected));
  }
  std::string listed;
  for (const std::string &difference : differences)
    listed += "\n  " + difference;
  EXPECT_TRUE(differences.empty()) << differences.size() << " values differ from gdb's:" << listed;
  terminate();
}

// A character array whose storage cannot be read (the name of the section a null pointer points
// to) says so where gdb cannot read the memory; the same member of the section a pointer does
// point to shows the string gdb reads there.
TEST_F(Aggregate_Values_Road, ACharacterArrayThatCannotBeReadSaysSo) {
  const std::string gdb = road_test::gdb_under_qemu(
      "aggregate_road_unread", program_,
      "-ex 'break " + std::string(source_name) + ":" + std::to_string(line_) +
          "' -ex continue -ex 'print gstate.cur_text_section->name' -ex 'echo ==\\n' -ex 'print "
          "gstate.text_section->name' -ex kill");
  const size_t cut = gdb.find("==\n");
  ASSERT_NE(cut, std::string::npos) << gdb;
  EXPECT_NE(gdb.substr(0, cut).find("Cannot access memory at address"), std::string::npos) << gdb;
  std::smatch m;
  const std::string valid = gdb.substr(cut);
  ASSERT_TRUE(std::regex_search(valid, m, std::regex(R"(\$\d+ = "([^"\\]*))"))) << gdb;
  stop_at_judged_line();
  EXPECT_EQ(shown_value_of("gstate.cur_text_section->name"), "The value cannot be read.");
  EXPECT_EQ(shown_value_of("gstate.text_section->name"), "\"" + m[1].str() + "\"");
  terminate();
}

} // namespace
