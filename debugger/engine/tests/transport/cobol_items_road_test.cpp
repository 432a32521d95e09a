// A COBOL unit of our own in W-code (cobol_items/items.wca: an alphanumeric
// item, a record of DISPLAY, packed and alphanumeric members, a DISPLAY
// total, a binary counter and a table in a record, each described by its
// descriptor text), built by the back end and debugged through the engine
// library's entry points under qemu-i386 with COBOL expressions. gdb attached
// to the same program under qemu-i386 reads the same storage at the same stop
// through the items' ELF symbols.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_monitors;
using road_test::in_quotes;
using road_test::Monitor_Item;
using road_test::monsvalue_request;

// "MOVE WS-NAME(2:4) TO WS-COUNT." and "STOP RUN RETURNING WS-COUNT.".
constexpr uint32_t move_line = 3, stop_line = 4;

std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The bytes gdb's "x/Nxb" printed after the line LABEL and a colon.
std::vector<unsigned> bytes_after(const std::string &gdb, const std::string &label) {
  std::vector<unsigned> out;
  const size_t at = gdb.find("\n" + label + ":\n");
  if (at == std::string::npos)
    return out;
  std::istringstream lines(gdb.substr(at + label.size() + 3));
  std::string line;
  while (std::getline(lines, line) && line.find("0x") == 0) {
    const size_t colon = line.find(':');
    std::istringstream words(line.substr(colon + 1));
    for (std::string word; words >> word;)
      out.push_back(unsigned(std::stoul(word, nullptr, 16)));
  }
  return out;
}

// A DISPLAY number's value: its digits, a trailing overpunched sign.
long zoned_value(const std::vector<unsigned> &bytes, size_t from, size_t count) {
  long value = 0;
  for (size_t k = from; k < from + count; ++k)
    value = value * 10 + long(bytes[k] & 0x0F);
  return (bytes[from + count - 1] & 0xF0) == 0x70 ? -value : value;
}

// A packed number's value: two digits a byte, the sign in the last half.
long packed_value(const std::vector<unsigned> &bytes, size_t from, size_t count) {
  long value = 0;
  for (size_t k = from; k < from + count; ++k) {
    value = value * 10 + long(bytes[k] >> 4);
    if (k + 1 < from + count)
      value = value * 10 + long(bytes[k] & 0x0F);
  }
  return (bytes[from + count - 1] & 0x0F) == 0x0D ? -value : value;
}

std::string text_of(const std::vector<unsigned> &bytes, size_t from, size_t count) {
  std::string out;
  for (size_t k = from; k < from + count; ++k)
    out += char(bytes[k]);
  return out;
}

class Cobol_Items_Road : public road_test::Road_Test {
protected:
  Cobol_Items_Road() : Road_Test("cobol_items_") {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = road_test::own_folder("cobol_items_road");
    std::filesystem::copy_file(COBOL_ITEMS_DIR "/items.cbl", folder_ / "items.cbl");
    const std::string build =
        "cd " + in_quotes(folder_.string()) + " && " + WCASM + " " +
        in_quotes(COBOL_ITEMS_DIR "/items.wca") + " u && " + BACKEND +
        " -F u -S items.cbl -T S -I 0 -O u.o >backend.out 2>&1 && gcc -m32 -c " +
        in_quotes(ABBR_TABLE) +
        " -o abbr.o && gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o abbr.o";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    program_ = (folder_ / "u").string();
  }
  void TearDown() override {
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }
  // The expression's monitor, or the engine's message.
  Monitor_Item evaluate(const std::string &expression, std::string &message) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, move_line));
    message.clear();
    if (Reader(reply).u32(4) != 0) {
      message = Reader(reply).text(24);
      return {};
    }
    std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
    return made.empty() ? Monitor_Item{} : made.back();
  }
  std::string value_of(const std::string &expression) {
    std::string message;
    Monitor_Item item = evaluate(expression, message);
    if (!message.empty())
      return "refused: " + message;
    return item.nodes.empty() ? "(no value)" : trimmed(item.nodes.front().value);
  }

  std::filesystem::path folder_;
  std::string program_;
  uint16_t part_ = 0;
};

// What gdb reads at the stop on the MOVE: the items' bytes.
struct Gdb_Items {
  std::vector<unsigned> name, rec, total, table, cust, order;
  long count = 0;
};

Gdb_Items ask_gdb(const std::string &program) {
  const std::string gdb = road_test::gdb_under_qemu(
      "cobol_items", program,
      "-ex 'break items.cbl:" + std::to_string(move_line) +
          "' -ex continue -ex 'echo NAME:\\n' -ex 'x/6xb &WS_NAME' -ex 'echo REC:\\n' "
          "-ex 'x/8xb &WS_REC' -ex 'echo TOTAL:\\n' -ex 'x/3xb &WS_TOTAL' -ex 'echo TABLE:\\n' "
          "-ex 'x/6xb &WS_TABLE' -ex 'echo CUST:\\n' -ex 'x/3xb &WS_CUST' -ex 'echo ORDER:\\n' "
          "-ex 'x/6xb &WS_ORDER' -ex 'print *(int*)&WS_COUNT' -ex kill");
  Gdb_Items items;
  items.name = bytes_after(gdb, "NAME");
  items.rec = bytes_after(gdb, "REC");
  items.total = bytes_after(gdb, "TOTAL");
  items.table = bytes_after(gdb, "TABLE");
  items.cust = bytes_after(gdb, "CUST");
  items.order = bytes_after(gdb, "ORDER");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(gdb, m, std::regex(R"(\$1 = (-?\d+))"))) << gdb;
  if (!m.empty())
    items.count = std::stol(m[1]);
  EXPECT_EQ(items.name.size(), 6u) << gdb;
  EXPECT_EQ(items.rec.size(), 8u) << gdb;
  EXPECT_EQ(items.total.size(), 3u) << gdb;
  EXPECT_EQ(items.table.size(), 6u) << gdb;
  EXPECT_EQ(items.cust.size(), 3u) << gdb;
  EXPECT_EQ(items.order.size(), 6u) << gdb;
  return items;
}

// The number text the evaluator shows for a numeric item: a minus sign when
// negative, then the digits, zero-filled to the item's count.
std::string number_text(long value, size_t digits) {
  std::string text = std::to_string(value < 0 ? -value : value);
  if (text.size() < digits)
    text.insert(0, digits - text.size(), '0');
  return (value < 0 ? "-" : "") + text;
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }
std::string truth(bool holds) { return holds ? "TRUE" : "FALSE"; }

// At the stop on the MOVE, each data item, member, element and reference
// modification shows what gdb reads in the same storage; what the
// evaluator's grammar and operations do not take is refused with the
// engine's message for the evaluator's answer.
TEST_F(Cobol_Items_Road, CobolExpressionsHoldWhatGdbReads) {
  const Gdb_Items g = ask_gdb(program_);
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(prepare_part(program_, "items.cbl", part_));
  ASSERT_NO_FATAL_FAILURE(start_with_registers());
  Bytes reply;
  ASSERT_NO_FATAL_FAILURE(run_to_breakpoint(part_, move_line, reply));
  const std::string name = text_of(g.name, 0, 6);
  const std::string no_arithmetic = "The COBOL evaluator computes no arithmetic: an expression "
                                    "with +, -, *, / or ** is not evaluated.";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"WS-NAME", quoted(name)},
      {"WS-NAME(2:3)", quoted(name.substr(1, 3))},
      {"WS-NAME(4:)", quoted(name.substr(3))},
      {"WS-A", number_text(zoned_value(g.rec, 0, 3), 3)},
      {"WS-A OF WS-REC", number_text(zoned_value(g.rec, 0, 3), 3)},
      {"WS-A IN WS-REC", number_text(zoned_value(g.rec, 0, 3), 3)},
      {"WS-B", number_text(packed_value(g.rec, 3, 3), 5)},
      {"WS-B OF WS-REC", number_text(packed_value(g.rec, 3, 3), 5)},
      {"WS-C", quoted(text_of(g.rec, 6, 2))},
      {"WS-C(2:1)", quoted(text_of(g.rec, 7, 1))},
      {"WS-TOTAL", number_text(zoned_value(g.total, 0, 3), 3)},
      {"WS-COUNT", number_text(g.count, 18)},
      {"WS-TAB(1)", number_text(zoned_value(g.table, 0, 2), 2)},
      {"WS-TAB(2)", number_text(zoned_value(g.table, 2, 2), 2)},
      {"WS-TAB OF WS-TABLE(3)", number_text(zoned_value(g.table, 4, 2), 2)},
      // A member of the same name in two records, by its record.
      {"CUST-ID OF WS-CUST", number_text(zoned_value(g.cust, 0, 3), 3)},
      {"CUST-ID IN WS-ORDER", number_text(zoned_value(g.order, 2, 3), 3)},
      {"ORD-NO", number_text(zoned_value(g.order, 0, 2), 2)},
      // Condition names (level 88): whether their item holds one of their values.
      {"RUSH-KIND", truth(g.order[5] == 'R' || g.order[5] == 'U')},
      {"RUSH-KIND OF WS-ORDER", truth(g.order[5] == 'R' || g.order[5] == 'U')},
      {"OLD-ORDER", truth(zoned_value(g.order, 0, 2) >= 1 && zoned_value(g.order, 0, 2) <= 5)},
      {"RUSH-NUMBER", truth(zoned_value(g.order, 0, 2) == 7)},
      // Refused, each with its cause: the name alone matches both members; LENGTH OF is no
      // part of the grammar (LENGTH is taken as a member of WS-NAME, which has none); an
      // arithmetic operator has no operation; a name that is no data item and no register is
      // not known; a truth value has no representation to be shown in.
      {"CUST-ID", "refused: CUST-ID names more than one item (CUST-ID OF WS-CUST, CUST-ID OF "
                  "WS-ORDER): qualify it with OF or IN."},
      {"LENGTH OF WS-NAME", "refused: LENGTH is not a member of WS-NAME."},
      {"CUST-ID OF WS-REC", "refused: CUST-ID is not a member of WS-REC."},
      {"2 + 3", "refused: " + no_arithmetic},
      {"WS-TOTAL + 1", "refused: " + no_arithmetic},
      {"WS-A * 2", "refused: " + no_arithmetic},
      {"WS-B - WS-A", "refused: " + no_arithmetic},
      {"WS-X", "refused: The name WS-X is not known here."},
      {"WS-TOTAL = 14", "No value is available."},
  };
  for (const auto &[expression, value] : expected) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(value_of(expression), value);
  }
  // The record is a group of its three members.
  std::string message;
  Monitor_Item rec = evaluate("WS-REC", message);
  ASSERT_TRUE(message.empty()) << message;
  ASSERT_FALSE(rec.nodes.empty());
  EXPECT_EQ(rec.nodes.front().children, 3u);

  // WS-NAME = 'ABC' through its monitor: the MOVE takes the new bytes, so
  // WS-COUNT, which the program returns, holds what gdb finds after the same
  // write, and gdb sees the program return its low byte.
  Monitor_Item item = evaluate("WS-NAME", message);
  ASSERT_FALSE(item.nodes.empty()) << message;
  reply = round_trip(monsvalue_request(item.identifier, item.nodes.front().identifier, "'ABC'"));
  EXPECT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  EXPECT_EQ(value_of("WS-NAME"), quoted("ABC   "));
  const std::string after = road_test::gdb_under_qemu(
      "cobol_items_write", program_,
      "-ex 'break items.cbl:" + std::to_string(move_line) +
          "' -ex continue -ex 'set var *(int*)&WS_NAME = 0x20434241' "
          "-ex 'set var *(short*)((char*)&WS_NAME + 4) = 0x2020' -ex 'break items.cbl:" +
          std::to_string(stop_line) + "' -ex continue -ex 'print *(int*)&WS_COUNT' -ex continue");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(after, m, std::regex(R"(\$1 = (-?\d+))"))) << after;
  const long returned = std::stol(m[1]);
  EXPECT_EQ(returned, 0x20204342) << "bytes 2 to 5 of \"ABC   \"";
  ASSERT_TRUE(std::regex_search(after, m, std::regex(R"(exited with code (\d+))"))) << after;
  EXPECT_EQ(std::stol(m[1], nullptr, 8), returned & 0xFF);
  epdc_client::Breakpoint_Set set;
  set.part = part_;
  set.line = stop_line;
  reply = round_trip(epdc_client::breakpoint_set_request(set));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  epdc_client::Step run;
  run.type = 5;
  run.view = 1;
  reply = round_trip(epdc_client::step_request(run));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
  Bytes stop = round_trip(road_test::evalexpr_request("WS-COUNT", 1, part_, stop_line));
  ASSERT_EQ(Reader(stop).u32(4), 0u) << Reader(stop).text(24);
  std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
  ASSERT_FALSE(made.empty());
  ASSERT_FALSE(made.back().nodes.empty());
  EXPECT_EQ(trimmed(made.back().nodes.front().value), number_text(returned, 18));
  round_trip(epdc_client::code_request(25));
}

// The twin has the unit's procedure and block once, and each 01-level item
// once at the address nm gives its ELF symbol; the members are no statics of
// their own.
TEST_F(Cobol_Items_Road, TheTwinListsEachItemOnceAtItsSymbol) {
  ASSERT_EQ(std::system((std::string(DBGTWIN) + " " + in_quotes(program_)).c_str()), 0);
  const std::string dump =
      road_test::output_of(std::string(SYMDUMP) + " " + in_quotes(program_ + ".exe"));
  std::map<std::string, std::vector<uint32_t>> statics;
  int procedures = 0, blocks = 0;
  std::regex item(R"(^static \d+ - (\S+) 0x([0-9a-f]+) )");
  std::smatch m;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, item))
      statics[m[1]].push_back(uint32_t(std::stoul(m[2], nullptr, 16)));
    procedures += line.rfind("procedure ", 0) == 0;
    blocks += line.rfind("block ", 0) == 0;
  }
  EXPECT_EQ(procedures, 1) << dump;
  EXPECT_EQ(blocks, 1) << dump;
  const std::map<std::string, std::string> symbols = {
      {"WS-NAME", "WS_NAME"},   {"WS-REC", "WS_REC"},     {"WS-TOTAL", "WS_TOTAL"},
      {"WS-COUNT", "WS_COUNT"}, {"WS-TABLE", "WS_TABLE"}, {"WS-CUST", "WS_CUST"},
      {"WS-ORDER", "WS_ORDER"},
  };
  EXPECT_EQ(statics.size(), symbols.size()) << dump;
  for (const auto &[name, symbol] : symbols) {
    SCOPED_TRACE(name);
    EXPECT_EQ(statics[name], std::vector<uint32_t>{road_test::symbol_address(program_, symbol)});
  }
}

// A relation is a condition: a breakpoint on the ADD with the relation as its
// condition stops there when the relation holds on what gdb reads, else the
// run goes on to the MOVE.
struct Relation {
  const char *condition;
  // From gdb's reads.
  bool (*holds)(const Gdb_Items &g);
};

class Cobol_Relation_Road : public Cobol_Items_Road,
                            public ::testing::WithParamInterface<Relation> {};

constexpr uint32_t add_line = 2;

TEST_P(Cobol_Relation_Road, AConditionHoldsAsGdbsReadsSay) {
  const Relation &relation = GetParam();
  const Gdb_Items g = ask_gdb(program_);
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(prepare_part(program_, "items.cbl", part_));
  ASSERT_NO_FATAL_FAILURE(start_with_registers());
  epdc_client::Breakpoint_Set set;
  set.part = part_;
  set.line = add_line;
  set.condition = relation.condition;
  Bytes reply = round_trip(epdc_client::breakpoint_set_request(set));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  ASSERT_FALSE(last_changes[road_test::changed_breakpoints].empty());
  const uint32_t conditional = Reader(last_changes[road_test::changed_breakpoints].back()).u32(20);
  set.line = move_line;
  set.condition.clear();
  reply = round_trip(epdc_client::breakpoint_set_request(set));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  const uint32_t plain = Reader(last_changes[road_test::changed_breakpoints].back()).u32(20);
  epdc_client::Step run;
  run.type = 5;
  run.view = 1;
  reply = round_trip(epdc_client::step_request(run));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
  ASSERT_NE(Reader(reply).u32(34), 0u) << "a breakpoint stops the run";
  EXPECT_EQ(Reader(reply).u32(38), relation.holds(g) ? conditional : plain);
  round_trip(epdc_client::code_request(25));
}

const Relation relations[] = {
    {"WS-TOTAL = 14", [](const Gdb_Items &g) { return zoned_value(g.total, 0, 3) == 14; }},
    {"WS-TOTAL = 15", [](const Gdb_Items &g) { return zoned_value(g.total, 0, 3) == 15; }},
    {"WS-TOTAL > 20", [](const Gdb_Items &g) { return zoned_value(g.total, 0, 3) > 20; }},
    {"WS-TOTAL < 20", [](const Gdb_Items &g) { return zoned_value(g.total, 0, 3) < 20; }},
    {"WS-TOTAL NOT = 14", [](const Gdb_Items &g) { return zoned_value(g.total, 0, 3) != 14; }},
    {"WS-TOTAL NOT > 14", [](const Gdb_Items &g) { return zoned_value(g.total, 0, 3) <= 14; }},
    {"WS-A OF WS-REC >= 42", [](const Gdb_Items &g) { return zoned_value(g.rec, 0, 3) >= 42; }},
    {"WS-B < 0", [](const Gdb_Items &g) { return packed_value(g.rec, 3, 3) < 0; }},
    {"WS-B <= -1235", [](const Gdb_Items &g) { return packed_value(g.rec, 3, 3) <= -1235; }},
    {"WS-TAB(2) = 20", [](const Gdb_Items &g) { return zoned_value(g.table, 2, 2) == 20; }},
    {"WS-NAME = 'ALPHA'", [](const Gdb_Items &g) { return text_of(g.name, 0, 6) == "ALPHA "; }},
    {"WS-NAME(1:2) = 'AL'", [](const Gdb_Items &g) { return text_of(g.name, 0, 2) == "AL"; }},
    {"WS-C = 'XZ'", [](const Gdb_Items &g) { return text_of(g.rec, 6, 2) == "XZ"; }},
    // Condition names, as conditions.
    {"RUSH-KIND", [](const Gdb_Items &g) { return g.order[5] == 'R' || g.order[5] == 'U'; }},
    {"OLD-ORDER", [](const Gdb_Items &g) { return zoned_value(g.order, 0, 2) <= 5; }},
};

INSTANTIATE_TEST_SUITE_P(Relations, Cobol_Relation_Road, ::testing::ValuesIn(relations),
                         [](const ::testing::TestParamInfo<Relation> &info) {
                           std::string name;
                           for (const char *c = info.param.condition; *c != '\0'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name + "_" + std::to_string(info.index);
                         });

} // namespace
