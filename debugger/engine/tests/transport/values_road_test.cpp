// The values the debugger shows, judged by gdb at the same stop: a gcc -m32
// -g -O0 program (values.c of the corpus) debugged through the engine
// library's entry points under qemu-i386, stopped in probe. Pointers ordered
// and subtracted, enumerators and casts to an enumeration, bit fields signed
// and unsigned, char buffers holding strings and arrays cast to pointers:
// each expression's value (the number, the enumerator's name, the string's
// bytes, the address) must be gdb's, and the locals monitor shows them the
// same way.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::Monitor_Item;
using road_test::monitors_of;
using road_test::Value_Node;

using road_test::changed_monitors;
constexpr const char *source_name = "values.c";
// "return p->x + ...;" in probe.
constexpr uint32_t stop_line = 34;

// How a value is compared: as a number (an enumeration's also by its
// enumerator's name), as a character's code, as an address, or as the bytes
// of a string up to its terminating zero.
enum class Kind { number, enumerator, character, address, string };

struct Row {
  const char *expression;
  Kind kind;
};

const Row rows[] = {
    // Pointers ordered, compared and subtracted.
    {"p < q", Kind::number},
    {"p > q", Kind::number},
    {"p <= q", Kind::number},
    {"q >= p", Kind::number},
    {"q <= p", Kind::number},
    {"p >= p", Kind::number},
    {"p == q", Kind::number},
    {"(char *)q - (char *)p", Kind::number},
    // Arrays cast to pointers: the array's address, not its first bytes.
    {"(char *)vp - (char *)pts", Kind::number},
    {"(int *)(char *)pts", Kind::address},
    {"(int *)(char *)vp", Kind::address},
    {"(char *)vp - (char *)&pts[0]", Kind::number},
    {"(int *)pts", Kind::address},
    {"*(int *)pts", Kind::number},
    {"(int *)pts + 1", Kind::address},
    {"*((int *)pts + 3)", Kind::number},
    {"(char *)name", Kind::string},
    // Enumerators and enumerations.
    {"shade", Kind::enumerator},
    {"c", Kind::enumerator},
    {"(int)shade", Kind::number},
    {"(enum color)4", Kind::enumerator},
    {"(enum color)5", Kind::enumerator},
    {"(enum color)1", Kind::enumerator},
    // Bit fields, signed and unsigned.
    {"packed.small", Kind::number},
    {"packed.wide", Kind::number},
    {"packed.nibble", Kind::number},
    {"packed.flag", Kind::number},
    {"packed.whole", Kind::number},
    {"packed.one", Kind::number},
    {"b.small", Kind::number},
    {"b.wide", Kind::number},
    {"b.nibble", Kind::number},
    {"b.flag", Kind::number},
    {"b.whole", Kind::number},
    {"b.one", Kind::number},
    {"b.one == -1", Kind::number},
    {"b.wide + 1", Kind::number},
    // Char buffers holding strings.
    {"name", Kind::string},
    {"word", Kind::string},
    {"greeting", Kind::string},
    {"&name[1]", Kind::string},
    {"name[1]", Kind::character},
    {"word[3]", Kind::character},
};

// Enumerators named at file scope, and arithmetic on structure pointers: still refused or
// wrong, kept apart so that what holds stays judged on its own.
const Row rows_left[] = {
    {"red", Kind::enumerator},       {"blue", Kind::enumerator},    {"green + 1", Kind::number},
    {"shade == blue", Kind::number}, {"&pts[1] > p", Kind::number}, {"q - p", Kind::number},
};

// The text of a C string or character literal's body, escapes undone
// (gdb's octal ones and the evaluator's hexadecimal ones).
std::string unescaped(const std::string &body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    const char c = body[++i];
    static const std::string letters = "abtnvfr", codes = "\a\b\t\n\v\f\r";
    if (const size_t k = letters.find(c); k != std::string::npos) {
      out += codes[k];
    } else if (c == 'x') {
      size_t n = 0;
      out += char(std::stoul(body.substr(i + 1, 2), &n, 16));
      i += n;
    } else if (c >= '0' && c <= '7') {
      size_t n = 0;
      while (n < 3 && i + n < body.size() && body[i + n] >= '0' && body[i + n] <= '7')
        ++n;
      out += char(std::stoul(body.substr(i, n), nullptr, 8));
      i += n - 1;
    } else {
      out += c;
    }
  }
  return out;
}

// The first string literal of a text, up to its first zero byte.
std::optional<std::string> string_in(const std::string &text) {
  static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  std::smatch m;
  if (!std::regex_search(text, m, literal))
    return std::nullopt;
  std::string bytes = unescaped(m[1]);
  return bytes.substr(0, bytes.find('\0'));
}

// What gdb prints at the stop: for each row, its value in the row's form.
struct Gdb_Value {
  std::string number; // print/d or print/x
  std::string plain;  // print
};

std::map<std::string, Gdb_Value> ask_gdb(const std::string &program) {
  std::string commands =
      "-ex 'break " + std::string(source_name) + ":" + std::to_string(stop_line) + "' -ex continue";
  std::vector<std::string> asked;
  for (const Row &row : rows)
    asked.push_back(row.expression);
  for (const Row &row : rows_left)
    asked.push_back(row.expression);
  for (size_t k = 0; k < asked.size(); ++k) {
    const std::string mark = " -ex 'echo @" + std::to_string(k) + " ";
    commands += mark + "n\\n' -ex 'print/" +
                std::string(k < std::size(rows) && rows[k].kind == Kind::address ? "x" : "d") +
                " " + asked[k] + "'";
    commands += mark + "p\\n' -ex 'print " + asked[k] + "'";
  }
  commands += " -ex kill";
  const std::string text = road_test::gdb_under_qemu("values_road", program, commands);

  std::map<std::string, Gdb_Value> values;
  static const std::regex mark(R"(^@(\d+) ([np])$)"), value(R"(^\$\d+ = (.*)$)");
  std::istringstream lines(text);
  std::smatch m;
  size_t k = 0;
  char form = 0;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, m, mark)) {
      k = std::stoul(m[1]);
      form = m[2].str()[0];
    } else if (form != 0 && std::regex_match(line, m, value)) {
      (form == 'n' ? values[asked.at(k)].number : values[asked.at(k)].plain) = m[1];
      form = 0;
    }
  }
  return values;
}

// The value an engine text and a gdb text share, in one form, or nothing
// when the text does not hold one of that kind.
std::optional<std::string> engine_value(Kind kind, const std::string &text) {
  std::smatch m;
  switch (kind) {
  case Kind::number:
  case Kind::enumerator: {
    // An enumeration's value is followed by its enumerator's name.
    static const std::regex number(R"(^(-?\d+)(?:  /\* (\w+) \*/)?$)");
    if (!std::regex_match(text, m, number))
      return std::nullopt;
    return kind == Kind::number ? m[1].str() : m[1].str() + " " + m[2].str();
  }
  case Kind::character: {
    static const std::regex literal(R"(^'(.+)'$)");
    if (!std::regex_match(text, m, literal) || unescaped(m[1]).size() != 1)
      return std::nullopt;
    return std::to_string(int(static_cast<signed char>(unescaped(m[1])[0])));
  }
  case Kind::address: {
    static const std::regex address(R"(^0x([0-9A-Fa-f]+)$)");
    if (!std::regex_match(text, m, address))
      return std::nullopt;
    return std::to_string(std::stoul(m[1], nullptr, 16));
  }
  case Kind::string:
    if (text.empty() || text.front() != '"')
      return std::nullopt;
    return string_in(text);
  }
  return std::nullopt;
}

std::optional<std::string> gdb_value(Kind kind, const Gdb_Value &gdb) {
  switch (kind) {
  case Kind::number:
  case Kind::character:
    return gdb.number;
  case Kind::enumerator: {
    // gdb names a value that one enumerator has; any other it shows as
    // the enumerators it combines, or as a number.
    static const std::regex name(R"(^[A-Za-z_]\w*$)");
    return gdb.number + " " + (std::regex_match(gdb.plain, name) ? gdb.plain : "");
  }
  case Kind::address:
    return gdb.number.rfind("0x", 0) == 0 ? std::to_string(std::stoul(gdb.number, nullptr, 16))
                                          : std::optional<std::string>{};
  case Kind::string:
    return string_in(gdb.plain);
  }
  return std::nullopt;
}

class Values_Road : public road_test::Program_Copy_Road_Test {
protected:
  Values_Road()
      : Program_Copy_Road_Test("values_", "values_road", road_test::corpus_program("values_O0")) {}

  // Prepared, started and stopped at the line in probe.
  void stop_in_probe() {
    ASSERT_NO_FATAL_FAILURE(prepare_part(program_, source_name, part_));
    ASSERT_NO_FATAL_FAILURE(start_with_registers());
    Bytes reply;
    ASSERT_NO_FATAL_FAILURE(run_to_breakpoint(part_, stop_line, reply));
  }
  // The root's value text of an evaluated expression, or the refusal.
  std::string value_of(const std::string &expression) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, stop_line));
    if (Reader(reply).u32(4) != 0)
      return "(refused: " + Reader(reply).text(24) + ")";
    std::vector<Monitor_Item> made = monitors_of(last_changes[changed_monitors]);
    if (made.empty() || made.back().nodes.empty())
      return "(no value)";
    return made.back().nodes.front().value;
  }
  // A structure monitor's members as name = value text.
  std::map<std::string, std::string> members_of(const Monitor_Item &item) {
    std::map<std::string, std::string> out;
    if (item.nodes.empty() || item.nodes.front().tag != 4)
      return out;
    const Value_Node &root = item.nodes.front();
    Bytes reply =
        round_trip(road_test::subtree_request(item.identifier, root.identifier, 1, root.children));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    std::vector<Monitor_Item> expanded = monitors_of(last_changes[changed_monitors]);
    if (!expanded.empty())
      for (const Value_Node &node : expanded.back().nodes)
        if (node.depth == 1)
          out[node.name] = node.value;
    return out;
  }
  // Each row's value at the stop is gdb's.
  void expect_gdbs_values(std::span<const Row> table);
  void terminate() {
    Bytes reply = round_trip(epdc_client::code_request(25));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
  }

  uint16_t part_ = 0;
};

const std::map<std::string, Gdb_Value> &gdb_values() {
  static const std::map<std::string, Gdb_Value> values =
      ask_gdb(std::string(ORX_DWARF_CORPUS_DIR) + "/values_O0");
  return values;
}

void Values_Road::expect_gdbs_values(std::span<const Row> table) {
  for (const Row &row : table) {
    SCOPED_TRACE(row.expression);
    const std::optional<std::string> expected =
        gdb_value(row.kind, gdb_values().at(row.expression));
    ASSERT_TRUE(expected) << gdb_values().at(row.expression).plain;
    const std::string text = value_of(row.expression);
    EXPECT_EQ(engine_value(row.kind, text), expected) << "the engine shows " << text;
  }
}

TEST_F(Values_Road, EveryExpressionHasGdbsValue) {
  ASSERT_EQ(gdb_values().size(), std::size(rows) + std::size(rows_left)) << "gdb printed every row";
  stop_in_probe();
  expect_gdbs_values(rows);
  terminate();
}

TEST_F(Values_Road, EnumeratorsAndStructurePointerArithmeticHaveGdbsValues) {
  ASSERT_FALSE(gdb_values().empty()) << "gdb answers";
  stop_in_probe();
  expect_gdbs_values(rows_left);
  terminate();
}

// What the C++ evaluator does not take is refused naming it: a call of the
// program's functions, and the operators that store; a name it does not know
// says so.
TEST_F(Values_Road, RefusalsNameWhatIsNotTaken) {
  stop_in_probe();
  const struct {
    const char *expression, *refusal;
  } cases[] = {
      {"probe(p, q, c)",
       "The call of probe is not evaluated here: the debugger does not call the program's "
       "functions."},
      {"strlen(name) + 1",
       "The call of strlen is not evaluated here: the debugger does not call the program's "
       "functions."},
      {"b.whole++", "The operator ++ changes the program's storage and cannot be evaluated here."},
      {"--b.whole", "The operator -- changes the program's storage and cannot be evaluated here."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(value_of(c.expression), std::string("(refused: ") + c.refusal + ")");
  }
  // A refusal that names no cause keeps the engine's word, not the last one named.
  EXPECT_EQ(value_of("nosuch + 1").find("call"), std::string::npos);
  terminate();
}

// The locals monitor: the enumeration by its enumerator's name, the buffer
// as its string, the bit fields' members as numbers.
TEST_F(Values_Road, TheLocalsMonitorShowsNumbersNamesAndStrings) {
  ASSERT_FALSE(gdb_values().empty()) << "gdb answers";
  stop_in_probe();
  Bytes reply = round_trip(epdc_client::word_request(40, 1));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  std::map<std::string, Monitor_Item> locals;
  for (const Monitor_Item &item : monitors_of(last_changes[changed_monitors]))
    locals[item.expression] = item;
  ASSERT_EQ(locals.count("c"), 1u);
  ASSERT_EQ(locals.count("word"), 1u);
  ASSERT_EQ(locals.count("b"), 1u);
  ASSERT_FALSE(locals["c"].nodes.empty());
  EXPECT_EQ(engine_value(Kind::enumerator, locals["c"].nodes.front().value),
            gdb_value(Kind::enumerator, gdb_values().at("c")));
  ASSERT_FALSE(locals["word"].nodes.empty());
  EXPECT_EQ(engine_value(Kind::string, locals["word"].nodes.front().value),
            gdb_value(Kind::string, gdb_values().at("word")));
  const std::map<std::string, std::string> members = members_of(locals["b"]);
  for (const char *member : {"small", "wide", "nibble", "one", "flag", "whole"}) {
    SCOPED_TRACE(member);
    ASSERT_EQ(members.count(member), 1u);
    EXPECT_EQ(engine_value(Kind::number, members.at(member)),
              gdb_values().at(std::string("b.") + member).number);
  }
  terminate();
}

} // namespace
