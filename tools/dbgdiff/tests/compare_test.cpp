// The judge's rules: the engine's text forms against gdb's values, each
// rule with a case that must pass and one that must not.
#include "compare.hpp"
#include "json_value.hpp"

#include <gtest/gtest.h>

namespace {

using dbgdiff::Engine_Node;
using dbgdiff::parse_json;

Engine_Node value(const std::string &text, uint16_t tag = 3) {
  Engine_Node node;
  node.tag = tag;
  node.text = text;
  return node;
}

Engine_Node aggregate(uint16_t tag, std::vector<std::pair<std::string, Engine_Node>> children) {
  Engine_Node node;
  node.tag = tag;
  node.count = uint32_t(children.size());
  for (auto &[name, child] : children) {
    child.name = name;
    node.children.push_back(child);
  }
  return node;
}

struct Case {
  const char *gdb;
  Engine_Node engine;
  bool same;
};

TEST(DbgdiffCompare, TheEnginesTextFormsAreJudgedByTheirValues) {
  const Case cases[] = {
      {R"({"i": 17, "z": 4})", value("17"), true},
      {R"({"i": 17, "z": 4})", value("0x11"), true},
      {R"({"i": 17, "z": 4})", value("18"), false},
      {R"({"i": 17, "z": 4})", value("The value cannot be read."), false},
      // A wider integer shown as a character is a display fault.
      {R"({"i": -3, "z": 4})", value("'\\xFD'"), false},
      {R"({"i": 1, "z": 4})", value("'\\x01'"), false},
      // A character as a character, signed or not, and as both.
      {R"({"i": -3, "z": 1})", value("'\\xFD'"), true},
      {R"({"i": 113, "z": 1})", value("113  'q'"), true},
      {R"({"i": 113, "z": 1})", value("'q'"), true},
      {R"({"i": 10, "z": 1})", value("'\\n'"), true},
      {R"({"i": 8, "z": 1})", value("'\\010'"), true},
      {R"({"i": 113, "z": 1})", value("'r'"), false},
      // Enumerators: the value and, where gdb names it, the name.
      {R"({"i": 2, "z": 4, "name": "BLUE"})", value("2  /* BLUE */"), true},
      {R"({"i": 2, "z": 4, "name": "BLUE"})", value("2  /* GREEN */"), false},
      {R"({"i": 2, "z": 4, "name": "BLUE"})", value("2"), false},
      {R"({"i": 5, "z": 4, "name": "5"})", value("5"), true},
      // An unsigned value is its number, not the signed word of its bits.
      {R"({"i": 4294967291, "z": 4, "name": "4294967291"})", value("4294967291"), true},
      {R"({"i": 4294967291, "z": 4, "name": "4294967291"})", value("-5"), false},
      // A one-bit int field reads -1, as gdb reads it; 1 is another value.
      {R"({"m": [["on", {"i": -1, "z": 4}]]})", aggregate(4, {{"on", value("-1")}}), true},
      {R"({"m": [["on", {"i": -1, "z": 4}]]})", aggregate(4, {{"on", value("1")}}), false},
      // An integer as a pointer node is a display fault.
      {R"({"i": 3, "z": 4})", value("0x00000003", 8), false},
      {R"({"a": 1073758236})", value("0x4000401C", 8), true},
      {R"({"a": 1073758236})", value("4000401C", 8), true},
      {R"({"a": 1073758236})", value("0x40004024", 8), false},
      // A character pointer may show its string.
      {R"({"a": 1073750028, "str": "74776f"})", value("\"two\"", 8), true},
      {R"({"a": 1073750028, "str": "74776f"})", value("\"tw\"", 8), false},
      // Floating values at the precision the shorter text gives.
      {R"({"f": "1.5"})", value("1.5000000000000000E+00"), true},
      {R"({"f": "3.1415926535897931"})", value("3.14159265358979E+00"), true},
      {R"({"f": "3.1415926535897931"})", value("3.14159265358999E+00"), false},
      {R"({"f": "2.38793926e-38"})", value("2.387939E-38"), true},
      {R"({"f": "0.100000001"})", value("1.0000000149011612E-01"), true},
      {R"({"f": "0.1"})", value("1.0000000149011612E-01"), true},
      {R"({"f": "0.1"})", value("1.9E-01"), false},
      {R"({"f": "0.1"})", value("1.6E-01"), false},
      {R"({"f": "2.7182818284590452354"})", value("2.718281828459045235E+00"), true},
      {R"({"f": "2.7182818284590452354"})", value("2.718281828459045E+00"), true},
      {R"({"f": "2.7182818284590452354"})", value("2.718281828459047E+00"), false},
      // Near the top of the long double range, twenty digits are finer than its last place.
      {R"({"f": "-1.64738177580628763215e+4564"})", value("-1.6473817758062876321e+4564"), true},
      {R"({"f": "-1.64738177580628763215e+4564"})", value("-1.6473817758062876521e+4564"), false},
      {R"({"f": "0"})", value("0.0000000000000000E+00"), true},
      {R"({"f": "1.5"})", value("2.5000000000000000E+00"), false},
      {R"({"f": "<invalid float value>"})", value("nan"), true},
      {R"({"f": "<invalid float value>"})", value("0"), false},
      // A char array: the string up to its NUL, or each character.
      {R"({"s": "68656c6c6f0000"})", value("\"hello\""), true},
      {R"({"s": "68656c6c6f0000"})", value("\"hell\""), false},
      {R"({"s": "68656c6c6f0000"})", value("The value holds characters that cannot be shown."),
       false},
      {R"({"s": "6869"})", aggregate(5, {{"", value("'h'")}, {"", value("105")}}), true},
      {R"({"s": "6869"})", aggregate(5, {{"", value("'h'")}, {"", value("'j'")}}), false},
      // Arrays and structures member by member, names checked.
      {R"({"arr": [{"i": 1, "z": 4}, {"i": 2, "z": 4}], "n": 2})",
       aggregate(5, {{"", value("1")}, {"", value("2")}}), true},
      {R"({"arr": [{"i": 1, "z": 4}, {"i": 2, "z": 4}], "n": 3})",
       aggregate(5, {{"", value("1")}, {"", value("2")}}), false},
      {R"({"m": [["x", {"i": 3, "z": 4}], ["y", {"i": 4, "z": 4}]]})",
       aggregate(4, {{"x", value("3")}, {"y", value("4")}}), true},
      {R"({"m": [["x", {"i": 3, "z": 4}], ["y", {"i": 4, "z": 4}]]})",
       aggregate(4, {{"x", value("3")}, {"z", value("4")}}), false},
      {R"({"m": [["x", {"i": 3, "z": 4}], ["y", {"i": 4, "z": 4}]]})",
       aggregate(4, {{"x", value("3")}, {"y", value("6")}}), false},
      {R"({"m": [["", {"i": 3, "z": 4}]]})", aggregate(4, {{"anything", value("3")}}), true},
      // An unnamed structure or union member's members are the enclosing one's in the twin.
      {R"({"m": [["k", {"i": 1, "z": 4}], ["", {"m": [["w", {"i": 2, "z": 4}],
                 ["", {"m": [["lo", {"i": 3, "z": 1}]]}]]}], ["t", {"i": 4, "z": 4}]]})",
       aggregate(4, {{"k", value("1")}, {"w", value("2")}, {"lo", value("3")}, {"t", value("4")}}),
       true},
      {R"({"m": [["k", {"i": 1, "z": 4}], ["", {"m": [["w", {"i": 2, "z": 4}]]}]]})",
       aggregate(4, {{"k", value("1")}, {"w", value("5")}}), false},
      {R"({"m": [["k", {"i": 1, "z": 4}], ["", {"m": [["w", {"i": 2, "z": 4}]]}]]})",
       aggregate(4, {{"k", value("1")}, {"v", value("2")}}), false},
      {R"({"m": [["k", {"i": 1, "z": 4}], ["", {"m": [["w", {"i": 2, "z": 4}]]}]]})",
       aggregate(4, {{"k", value("1")}}), false},
      // A variable kept nowhere: the engine's "no value" only, of a value or of a pointer (whose
      // node the engine shows as a pointer's all the same).
      {R"({"gone": true})", value("No value is available."), true},
      {R"({"gone": true})", value("The value cannot be read."), false},
      {R"({"gone": true})", value("0"), false},
      {R"({"gone": true})", value("No value is available.", 8), true},
      {R"({"gone": true})", value("0x00000000", 8), false},
      {R"({"gone": true})", value("No value is available.", 4), false},
      // An object kept nowhere: its members' nodes say so, every one.
      {R"({"gone": true})",
       aggregate(11, {{"size", value("No value is available.")},
                      {"base", aggregate(11, {{"n", value("No value is available.")}})}}),
       true},
      {R"({"gone": true})",
       aggregate(11, {{"size", value("No value is available.")}, {"n", value("3")}}), false},
      {R"({"i": 0, "z": 4})", value("No value is available."), false},
      // A bool is true or false, or the number a byte of another value holds, as gdb shows it.
      {R"({"i": 1, "z": 1, "bool": true})", value("true"), true},
      {R"({"i": 0, "z": 1, "bool": true})", value("false"), true},
      {R"({"i": 1, "z": 1, "bool": true})", value("'\\x01'"), false},
      {R"({"i": 1, "z": 1, "bool": true})", value("1"), false},
      {R"({"i": 0, "z": 1, "bool": true})", value("true"), false},
      {R"({"i": 64, "z": 1, "bool": true})", value("64"), true},
      {R"({"i": 64, "z": 1, "bool": true})", value("true"), false},
      // A static member is marked, a static reference shown by its address.
      {R"({"m": [["made", {"i": 4, "z": 4}, "static"], ["serial", {"i": 2, "z": 4}]]})",
       aggregate(11, {{"static made", value("4")}, {"serial", value("2")}}), true},
      {R"({"m": [["made", {"i": 4, "z": 4}, "static"], ["serial", {"i": 2, "z": 4}]]})",
       aggregate(11, {{"made", value("4")}, {"serial", value("2")}}), false},
      {R"({"m": [["serial", {"i": 2, "z": 4}]]})", aggregate(11, {{"static serial", value("2")}}),
       false},
      {R"({"a": 134570496, "ref": true})", value("@0x08056200"), true},
      {R"({"a": 134570496, "ref": true})", value("0x08056200"), false},
      {R"({"a": 134570496, "ref": true})", value("@0x08056204"), false},
      {R"({"a": 134570496, "ref": true})", aggregate(11, {{"serial", value("2")}}), false},
      // An object of a class the program only declares.
      {R"({"incomplete": true})", value("<incomplete type>"), true},
      {R"({"incomplete": true})", aggregate(11, {}), false},
      // What gdb cannot give is never the same.
      {R"({"e": "No symbol \"b\" in current context."})", value("0"), false},
      {R"({"e": "value has been optimized out"})", value("No value is available."), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.gdb) + " against " + dbgdiff::engine_text(c.engine));
    EXPECT_EQ(dbgdiff::compare_value(parse_json(c.gdb), c.engine).empty(), c.same);
  }
}

// The engine cuts a string of more than 2000 characters of text; gdb's
// side reads on to 4096 bytes.
TEST(DbgdiffCompare, ALongStringTheEngineCutIsJudgedByWhatItShows) {
  auto hex = [](const std::string &bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      const char digits[] = "0123456789abcdef";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  };
  std::string held(3000, 'a');
  held[2500] = 'b';
  const dbgdiff::Json gdb = parse_json(R"({"a": 4096, "str": ")" + hex(held) + R"("})");
  const struct {
    std::string shown;
    bool same;
  } cases[] = {
      {held.substr(0, 1994), true},          // cut where the engine cuts
      {held.substr(0, 1990), false},         // shorter than any cut: not the whole string
      {held.substr(0, 1993) + "c", false},   // cut, but not the string's start
      {std::string(2500, 'a') + "c", false}, // past the cut
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown.size());
    EXPECT_EQ(dbgdiff::compare_value(gdb, value('"' + c.shown + '"', 8)).empty(), c.same);
  }
}

// The locals both sides list are listed in the same order: gdb's, the innermost block's first
// and each block's as declared. Names one side alone lists are differences of their own.
TEST(DbgdiffCompare, LocalsAreListedInGdbsOrder) {
  dbgdiff::Stop_Script script;
  script.actions.push_back({dbgdiff::Action::Kind::stop, "here"});
  dbgdiff::Session_Result<dbgdiff::Gdb_Stop> gdb;
  dbgdiff::Gdb_Stop &theirs = gdb.stops["here"];
  theirs.locals_asked = true;
  for (const char *name : {"f", "round", "held", "seen"})
    theirs.locals.emplace_back(name, dbgdiff::Gdb_Value{parse_json(R"({"i": 1, "z": 4})"), "1"});
  const auto differences = [&](std::vector<const char *> names) {
    dbgdiff::Session_Result<dbgdiff::Engine_Stop> engine;
    dbgdiff::Engine_Stop &ours = engine.stops["here"];
    for (const char *name : names)
      ours.locals.emplace_back(name, dbgdiff::Engine_Value{false, "", value("1")});
    std::vector<std::string> keys;
    for (const dbgdiff::Difference &d : compare_sessions(script, engine, gdb))
      keys.push_back(d.key + ": " + d.engine + " | " + d.gdb);
    return keys;
  };
  EXPECT_EQ(differences({"f", "round", "held", "seen"}), std::vector<std::string>{});
  EXPECT_EQ(differences({"seen", "held", "round", "f"}),
            std::vector<std::string>{"locals order: seen held round f | f round held seen"});
  EXPECT_EQ(differences({"f", "held", "seen"}),
            (std::vector<std::string>{"local round: (not listed) | 1"}))
      << "a name left out is no difference of order";
}

// gdb's error (a value it cannot read, not one the compiler kept nowhere)
// against the engine's refusal, its "No value is available.", or a structure
// of which it could read no member or whose every member has no value (an
// object through a reference kept nowhere), is a refusal on both sides: no
// difference, and counted as such.
TEST(DbgdiffCompare, ARefusalOnBothSidesIsCountedAsOne) {
  dbgdiff::Stop_Script script;
  script.actions.push_back({dbgdiff::Action::Kind::stop, "here"});
  dbgdiff::Session_Result<dbgdiff::Gdb_Stop> gdb;
  dbgdiff::Gdb_Stop &theirs = gdb.stops["here"];
  const auto error = parse_json(R"({"e": "Cannot access memory at address 0x0"})");
  for (const char *expression : {"a", "b", "c", "s", "t", "u", "w"})
    theirs.prints.emplace_back(expression, dbgdiff::Gdb_Value{error, "Cannot access memory"});
  theirs.prints.emplace_back("d", dbgdiff::Gdb_Value{parse_json(R"({"i": 1, "z": 4})"), "1"});
  dbgdiff::Session_Result<dbgdiff::Engine_Stop> engine;
  dbgdiff::Engine_Stop &ours = engine.stops["here"];
  ours.prints.emplace_back("a", dbgdiff::Engine_Value{true, "The expression cannot be used.", {}});
  ours.prints.emplace_back("b", dbgdiff::Engine_Value{false, "", value("No value is available.")});
  ours.prints.emplace_back("c", dbgdiff::Engine_Value{false, "", value("7")});
  // A structure none of whose members could be read, and one with a member that could.
  const Engine_Node unread = value("The value cannot be read.");
  ours.prints.emplace_back(
      "s", dbgdiff::Engine_Value{false, "", aggregate(4, {{"x", unread}, {"y", unread}})});
  ours.prints.emplace_back(
      "t", dbgdiff::Engine_Value{false, "", aggregate(4, {{"x", unread}, {"y", value("2")}})});
  const Engine_Node none = value("No value is available.");
  ours.prints.emplace_back(
      "u", dbgdiff::Engine_Value{false, "",
                                 aggregate(11, {{"x", none}, {"y", aggregate(4, {{"z", none}})}})});
  ours.prints.emplace_back(
      "w", dbgdiff::Engine_Value{false, "", aggregate(11, {{"x", none}, {"y", value("2")}})});
  ours.prints.emplace_back("d", dbgdiff::Engine_Value{true, "The expression cannot be used.", {}});
  std::vector<std::string> keys;
  for (const dbgdiff::Difference &d : compare_sessions(script, engine, gdb))
    keys.push_back(d.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"c", "t", "w", "d"}));
  const dbgdiff::Figures figures = count_figures(script, engine, gdb);
  EXPECT_EQ(figures.both_refused, 4u);
  EXPECT_EQ(figures.refused, 1u);
  EXPECT_EQ(figures.different, 3u);
}

// Code no symbol holds: the engine names its frame by its address, gdb by no
// name ("??"); any other name is a different function.
TEST(DbgdiffCompare, AFrameWithoutASymbolIsNamedByItsAddress) {
  dbgdiff::Stop_Script script;
  script.actions.push_back({dbgdiff::Action::Kind::stop, "here"});
  dbgdiff::Session_Result<dbgdiff::Gdb_Stop> gdb;
  dbgdiff::Gdb_Stop &theirs = gdb.stops["here"];
  theirs.frames_asked = true;
  theirs.frames = {{"by_value", 11}, {"", 0}, {"qsort_r", 0}, {"main", 32}};
  const auto differences = [&](const char *second) {
    dbgdiff::Session_Result<dbgdiff::Engine_Stop> engine;
    dbgdiff::Engine_Stop &ours = engine.stops["here"];
    ours.frames = {{"by_value", 11}, {second, 0}, {"qsort_r", 0}, {"main", 32}};
    return compare_sessions(script, engine, gdb).size();
  };
  EXPECT_EQ(differences("0x3F5CD1EE"), 0u);
  EXPECT_EQ(differences("msort_with_tmp"), 1u);
  EXPECT_EQ(differences("0x"), 1u);
  EXPECT_EQ(differences("0xG1"), 1u);
}

// A class node (tag 11) lists its members, then its base classes, where gdb gives the bases
// first; each is judged by its name and value. A structure node keeps gdb's order.
TEST(DbgdiffCompare, AClassListsItsMembersThenItsBases) {
  const char *gdb = R"({"m": [["zoo::Named", {"m": [["legs", {"i": 4, "z": 4}]]}, true],
                             ["serial", {"i": 2, "z": 4}], ["size", {"i": 1, "z": 4}]]})";
  const auto base = [](const char *legs) { return aggregate(11, {{"legs", value(legs)}}); };
  const Case cases[] = {
      {gdb,
       aggregate(11, {{"serial", value("2")}, {"size", value("1")}, {"zoo::Named", base("4")}}),
       true},
      {gdb,
       aggregate(11, {{"serial", value("2")}, {"size", value("1")}, {"zoo::Named", base("5")}}),
       false},
      {gdb,
       aggregate(11, {{"zoo::Named", base("4")}, {"serial", value("2")}, {"size", value("1")}}),
       false},
      {gdb, aggregate(4, {{"zoo::Named", base("4")}, {"serial", value("2")}, {"size", value("1")}}),
       true},
      {gdb, aggregate(11, {{"serial", value("2")}, {"size", value("1")}}), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(compare_value(parse_json(c.gdb), c.engine).empty(), c.same)
        << c.gdb << " | " << engine_text(c.engine);
}

// Past its first difference a value is compared on to its end: every member and element
// that differs is named.
TEST(DbgdiffCompare, EveryDifferingMemberIsNamed) {
  const auto parsed = parse_json(
      R"({"m": [["a", {"i": 1, "z": 4}], ["b", {"m": [["c", {"i": 2, "z": 4}],
                ["d", {"i": 3, "z": 4}]]}], ["e", {"arr": [{"i": 5, "z": 4}, {"i": 6, "z": 4},
                {"i": 7, "z": 4}], "n": 3}], ["f", {"i": 8, "z": 4}]]})");
  const Engine_Node engine =
      aggregate(4, {{"a", value("9")},
                    {"b", aggregate(4, {{"c", value("2")}, {"d", value("4")}})},
                    {"e", aggregate(5, {{"", value("5")}, {"", value("0")}, {"", value("1")}})},
                    {"g", value("8")}});
  EXPECT_EQ(compare_value(parsed, engine),
            ".a: 9 where gdb gives 1; .b.d: 4 where gdb gives 3; .e[1]: 0 where gdb gives 6; "
            ".e[2]: 1 where gdb gives 7; .f: no member of this name; .g: a member gdb does not "
            "show");
}

// Parts left out of the comparison: those whose path ends in a listed path, any element's
// index as "[]"; each that differs counted.
TEST(DbgdiffCompare, PartsLeftOutByTheEndOfTheirPath) {
  const auto parsed =
      parse_json(R"({"m": [["_size", {"i": 1, "z": 4}], ["_pool", {"arr": [{"i": 7, "z": 4},
                                       {"i": 8, "z": 4}], "n": 2}]]})");
  const Engine_Node engine =
      aggregate(4, {{"_size", value("1")},
                    {"_pool", aggregate(5, {{"", value("7")}, {"", value("-1234567")}})}});
  EXPECT_FALSE(compare_value(parsed, engine).empty()) << "the unwritten element differs";
  dbgdiff::Unwritten unwritten{{"._pool[]"}, {0}};
  EXPECT_EQ(compare_value(parsed, engine, "", &unwritten), "");
  EXPECT_EQ(unwritten.skipped[0], 1u) << "the element that differs";
  dbgdiff::Unwritten other{{"._stack[]"}, {0}};
  EXPECT_FALSE(compare_value(parsed, engine, "", &other).empty());
  EXPECT_EQ(other.skipped[0], 0u);
}

TEST(DbgdiffCompare, JsonNumbersKeepTheirBitsPastTheSignedRange) {
  EXPECT_EQ(parse_json(R"({"i": 18446744073709551615})")["i"].number, -1);
  EXPECT_EQ(parse_json(R"({"i": -9223372036854775808})")["i"].number, INT64_MIN);
  EXPECT_EQ(parse_json(R"(["a\u00ffb"])").items[0].text, std::string("a\xff"
                                                                     "b"));
}

} // namespace

// A breakpoint's hit count is compared where the script asks for it: a
// count the engine gives otherwise is a difference, and each is counted.
TEST(DbgdiffCompare, HitCountsAreComparedWhereAsked) {
  dbgdiff::Stop_Script script;
  script.actions.push_back({dbgdiff::Action::Kind::stop, "here"});
  dbgdiff::Session_Result<dbgdiff::Gdb_Stop> gdb;
  gdb.stops["here"].hits = {{"main", 1}, {"lex", 5}};
  dbgdiff::Session_Result<dbgdiff::Engine_Stop> engine;
  engine.stops["here"].hits = {{"main", 1}, {"lex", 4}};
  const std::vector<dbgdiff::Difference> found = compare_sessions(script, engine, gdb);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].key, "hits lex");
  EXPECT_EQ(found[0].engine, "4");
  EXPECT_EQ(found[0].gdb, "5");
  const dbgdiff::Figures figures = count_figures(script, engine, gdb);
  EXPECT_EQ(figures.hits, 2u);
  EXPECT_EQ(figures.hits_equal, 1u);
}
