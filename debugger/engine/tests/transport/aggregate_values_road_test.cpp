// Aggregates as C programs hold them (arrays of structures and unions,
// unnamed member types, typedef'd unnamed structures, nested structures,
// arrays inside structures reached through pointers), built with gcc -m32 -g
// -O0 and debugged at source level through the engine library's entry points
// under qemu-i386, the platform making the twin. At one stop, every
// expression of a table is evaluated by the engine and printed by gdb
// attached to the same program under qemu-i386: the values must be equal.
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
using epdc_client::Writer;

namespace {

using road_test::changed_parts;
using road_test::items_of;
using road_test::output_of;

constexpr uint32_t changed_breakpoints = road_test::changed_breakpoints;
constexpr uint32_t changed_monitors = 1u << 28;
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
    "hold.g->arr[3]", "ia[3]", "i", "total"};

std::string in_quotes(const std::string &text) { return "'" + text + "'"; }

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
  const std::string socket =
      ::testing::TempDir() + "aggregate_road_gdb_" + std::to_string(getpid());
  std::remove(socket.c_str());
  std::string commands = "-ex 'target remote " + socket + "' -ex 'break " + source_name + ":" +
                         std::to_string(line) + "' -ex continue";
  for (size_t k = 0; k < std::size(expressions); ++k)
    commands += " -ex 'echo ==" + std::to_string(k) + "==\\n' -ex \"print " + expressions[k] + "\"";
  commands += " -ex 'echo ==end==\\n' -ex kill";
  const std::string text =
      output_of("qemu-i386 -g " + in_quotes(socket) + " " + in_quotes(program) +
                " >/dev/null 2>&1 & q=$!; while [ ! -S " + in_quotes(socket) +
                " ] && kill -0 $q 2>/dev/null; do sleep 0.05; done; gdb -batch -nx " + commands +
                " " + in_quotes(program) + " 2>&1; kill $q 2>/dev/null; wait $q");
  std::remove(socket.c_str());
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

// EPDC_EVALEXPR (3) of an enabled program monitor at a source line of a part.
Bytes evalexpr_request(const std::string &expression, uint16_t part, uint32_t line) {
  Writer w;
  w.u32(3);
  w.u32(0);
  w.u8(0x80);
  w.u8(0);
  w.u16(1);
  w.u32(28); // the block
  for (int i = 0; i < 3; ++i)
    w.u32(0); // module, part and file names
  w.u32(44);  // the view location
  w.u32(56);  // the expression
  w.u32(1);   // the thread
  w.u32(0);
  w.u16(part);
  w.u16(1);
  w.u32(1);
  w.u32(line);
  w.text(expression);
  w.patch_u32(4, uint32_t(w.bytes.size()));
  return w.bytes;
}

// EPDC_GETSUBTREE (37): children FIRST to LAST of a monitor's node.
Bytes subtree_request(uint16_t monitor, uint32_t node, uint32_t first, uint32_t last) {
  Writer w;
  w.u32(37);
  w.u32(22);
  w.u16(monitor);
  w.u32(node);
  w.u32(first);
  w.u32(last);
  return w.bytes;
}

// One node of a monitor's value tree: a value or pointer with its text, a
// structure with its member count.
struct Value_Node {
  uint32_t identifier = 0;
  uint16_t depth = 0;
  uint16_t tag = 0;
  uint32_t children = 0;
  std::string name, value;
};

struct Monitor_Item {
  uint16_t identifier = 0;
  std::vector<Value_Node> nodes;
};

void walk_nodes(const Reader &r, size_t record, std::vector<Value_Node> &out, int depth = 0) {
  if (record == 0 || depth > 16)
    return;
  Value_Node node;
  node.identifier = r.u32(record);
  node.depth = r.u16(record + 4);
  const size_t part = r.u32(record + 36);
  node.tag = r.u16(part);
  switch (node.tag) {
  case 3: // a value
    node.name = r.text(r.u32(part + 4));
    node.value = r.text(r.u32(part + 12));
    break;
  case 8: // a pointer
    node.name = r.text(r.u32(part + 6));
    node.value = r.text(r.u32(part + 18));
    break;
  case 4: // a structure
    node.children = r.u32(part + 2);
    node.name = r.text(r.u32(part + 6));
    break;
  default:
    break;
  }
  out.push_back(node);
  for (size_t child = r.u32(record + 16); child != 0 && !r.overrun; child = r.u32(child + 28))
    walk_nodes(r, child, out, depth + 1);
}

std::vector<Monitor_Item> monitors_of(const std::vector<Bytes> &packets) {
  std::vector<Monitor_Item> out;
  for (const Bytes &packet : packets)
    for (size_t item : items_of(packet)) {
      Reader r(packet);
      if (r.u32(item + 6) == 0)
        continue; // a deleted monitor
      Monitor_Item m;
      m.identifier = r.u16(item);
      walk_nodes(r, r.u32(item + 2), m.nodes);
      EXPECT_FALSE(r.overrun);
      out.push_back(m);
    }
  return out;
}

class Aggregate_Values_Road : public road_test::Road_Test {
protected:
  Aggregate_Values_Road() : Road_Test("aggregate_values_") {}

  void SetUp() override {
    Road_Test::SetUp();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("aggregate_road_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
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
    initialize();
    Bytes reply = round_trip(epdc_client::prepare_request(program_));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    for (const Bytes &packet : last_changes[changed_parts])
      for (size_t at : items_of(packet)) {
        Reader r(packet);
        if ((r.u8(at + 2) & 2) != 0 && r.text(r.u32(at + 8)).find(source_name) != std::string::npos)
          part_ = r.u16(at);
      }
    ASSERT_NE(part_, 0) << "a part with lines for " << source_name;
    reply = round_trip(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
    epdc_client::Breakpoint_Set set;
    set.part = part_;
    set.line = line_;
    reply = round_trip(epdc_client::breakpoint_set_request(set));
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

  // The engine's value of an expression: a structure's as gdb writes it,
  // "{name = value, ...}", after expanding it; a refusal as "error: ...".
  std::string value_of(const std::string &expression) {
    Bytes reply = round_trip(evalexpr_request(expression, part_, line_));
    if (Reader(reply).u32(4) != 0)
      return "error: " + std::to_string(Reader(reply).u32(4)) + " " + Reader(reply).text(24);
    std::vector<Monitor_Item> made = monitors_of(last_changes[changed_monitors]);
    if (made.empty() || made.back().nodes.empty())
      return "(no value)";
    const Value_Node &root = made.back().nodes.front();
    if (root.tag != 4)
      return comparable(root.value);
    reply = round_trip(subtree_request(made.back().identifier, root.identifier, 1, root.children));
    if (Reader(reply).u32(4) != 0)
      return "(not expanded)";
    std::vector<Monitor_Item> expanded = monitors_of(last_changes[changed_monitors]);
    if (expanded.empty())
      return "(not expanded)";
    std::string text = "{";
    for (const Value_Node &node : expanded.back().nodes)
      if (node.depth == 1)
        text += (text.size() > 1 ? ", " : "") + node.name + " = " + comparable(node.value);
    return text + "}";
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

} // namespace
