// A PL/I main program of our own (pli_program/make_program.py: a counter
// loop, FIXED DEC(7,2), CHARACTER(8), an array, a structure, two STATIC
// variables with initial values and a nested procedure, with the symbol
// tables its compiler keeps), compiled by the back end (-T S), linked with
// the i386 run time and debugged at source level through the engine
// library's entry points under qemu-i386, with PL/I expressions. gdb attached
// to the same program under qemu-i386 reads the storage at the same stops:
// the frame at the offsets the tables give, the statics through their ELF
// symbols.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
using road_test::changed_parts;
using road_test::changed_registers;
using road_test::in_quotes;
using road_test::Monitor_Item;
using road_test::monsvalue_request;

using road_test::changed_monitors;
constexpr const char *source_name = "counter.pli";
// "S.F = S.F + I;" in the loop, and "PUT LIST (K, A(2));" in SHOW.
constexpr uint32_t loop_line = 10, show_line = 18;
// The part's language in the parts list: PL/I.
constexpr uint8_t pli_language = 4;

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each variable's offset from its procedure's frame base, as make_program.py
// wrote them ("_SFI": the frame items', main's first).
std::map<std::string, int> frame_offsets(const std::filesystem::path &layout) {
  std::map<std::string, int> out;
  const std::string text = read_file(layout);
  std::regex item(R"re("([A-Z_.]+)": (\[(-?\d+), (-?\d+)\]|-?\d+))re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
       ++it) {
    const std::smatch &m = *it;
    if (m[3].matched) {
      out[m[1].str() + " main"] = std::stoi(m[3]);
      out[m[1].str() + " show"] = std::stoi(m[4]);
    } else {
      out[m[1]] = std::stoi(m[2]);
    }
  }
  return out;
}

// Each STATIC variable's ELF symbol, as make_program.py wrote them.
std::map<std::string, std::string> static_symbols(const std::filesystem::path &layout) {
  std::map<std::string, std::string> out;
  const std::string text = read_file(layout);
  std::smatch statics;
  if (!std::regex_search(text, statics, std::regex(R"re("statics": \{([^}]*)\})re")))
    return out;
  const std::string listed = statics[1];
  std::regex item(R"re("([A-Z_]+)": "(\w+)")re");
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), item);
       it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = (*it)[2];
  return out;
}

// The FIXED DECIMAL(7,2) value of packed bytes, as PL/I lists it.
std::string packed_text(const std::vector<unsigned> &bytes) {
  std::string digits;
  for (size_t k = 0; k < bytes.size(); ++k) {
    digits += char('0' + (bytes[k] >> 4));
    if (k + 1 < bytes.size())
      digits += char('0' + (bytes[k] & 15));
  }
  const bool negative = (bytes.back() & 15) == 0xD;
  std::string whole = digits.substr(0, digits.size() - 2);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  return (negative ? "-" : "") + whole + "." + digits.substr(digits.size() - 2);
}

// What gdb reads at the two stops: the loop's second round and SHOW.
struct Gdb_Facts {
  long i = 0, a_i = 0, s_f = 0, limit = 0, k = 0, outer_i = 0, a_2 = 0, show_limit = 0;
  std::string total, name, g, title;
  bool complete = false;
};

Gdb_Facts ask_gdb(const std::string &program, const std::map<std::string, int> &at,
                  const std::map<std::string, std::string> &statics) {
  auto word = [&](const std::string &name) {
    return "*(int*)($ebp" + std::to_string(at.at(name)) + ")";
  };
  std::string commands = "-ex 'break " + std::string(source_name) + ":" +
                         std::to_string(loop_line) + "' -ex continue -ex continue";
  commands += " -ex 'print " + word("I") + "'";
  commands += " -ex 'x/4xb $ebp" + std::to_string(at.at("TOTAL")) + "'";
  commands += " -ex 'print *(char(*)[8])($ebp" + std::to_string(at.at("NAME")) + ")'";
  commands += " -ex 'print ((int*)($ebp" + std::to_string(at.at("A")) + "))[" + word("I") + "-1]'";
  commands += " -ex 'print " + word("S.F") + "'";
  commands += " -ex 'print *(char(*)[3])($ebp" + std::to_string(at.at("S.G")) + ")'";
  const std::string limit = "*(int*)&" + statics.at("LIMIT");
  commands += " -ex 'print " + limit + "' -ex 'x/6c &" + statics.at("TITLE") + "'";
  commands += " -ex 'delete' -ex 'break " + std::string(source_name) + ":" +
              std::to_string(show_line) + "' -ex continue";
  commands += " -ex 'print " + word("K") + "' -ex up -ex 'print " + word("I") + "'";
  commands += " -ex 'print ((int*)($ebp" + std::to_string(at.at("A")) + "))[1]'";
  commands += " -ex 'print " + limit + "' -ex kill";
  const std::string text = road_test::gdb_under_qemu("pli_road", program, commands);

  Gdb_Facts facts;
  std::regex value(R"(^\$\d+ = (-?\d+|"[^"]*"))");
  std::regex bytes(
      R"(^0x[0-9a-f]+:\s+0x([0-9a-f]{2})\s+0x([0-9a-f]{2})\s+0x([0-9a-f]{2})\s+0x([0-9a-f]{2}))");
  // x/6c: "0x... <TITLE>:\t84 'T'\t79 'O' ...".
  std::regex characters(R"(^0x[0-9a-f]+ <\w+>:((\s+\d+ '.')+)\s*$)");
  std::regex character(R"(\d+ '(.)')");
  std::vector<std::string> printed;
  std::smatch m;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, value)) {
      printed.push_back(m[1]);
    } else if (std::regex_match(line, m, characters)) {
      const std::string listed = m[1];
      for (auto it = std::sregex_iterator(listed.begin(), listed.end(), character);
           it != std::sregex_iterator(); ++it)
        facts.title += (*it)[1].str();
    } else if (std::regex_search(line, m, bytes))
      facts.total = packed_text(
          {unsigned(std::stoul(m[1], nullptr, 16)), unsigned(std::stoul(m[2], nullptr, 16)),
           unsigned(std::stoul(m[3], nullptr, 16)), unsigned(std::stoul(m[4], nullptr, 16))});
  }
  if (printed.size() != 10 || facts.total.empty() || facts.title.size() != 6) {
    ADD_FAILURE() << "gdb said:\n" << text;
    return facts;
  }
  facts.i = std::stol(printed[0]);
  facts.name = printed[1].substr(1, printed[1].size() - 2);
  facts.a_i = std::stol(printed[2]);
  facts.s_f = std::stol(printed[3]);
  facts.g = printed[4].substr(1, printed[4].size() - 2);
  facts.limit = std::stol(printed[5]);
  facts.k = std::stol(printed[6]);
  facts.outer_i = std::stol(printed[7]);
  facts.a_2 = std::stol(printed[8]);
  facts.show_limit = std::stol(printed[9]);
  facts.complete = true;
  return facts;
}

// A value without its leading blanks.
std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

class Pli_Program_Road : public road_test::Road_Test {
protected:
  Pli_Program_Road() : Road_Test("pli_program_") {}
  void SetUp() override {
    Road_Test::SetUp();
    ASSERT_TRUE(std::filesystem::exists(ORX_I386_TREE "/bin/orxws20.so"))
        << "the i386 tree " ORX_I386_TREE " (./build.sh builds it)";
    folder_ = road_test::own_folder("pli_program_road");
    const std::string tree = ORX_I386_TREE;
    const std::string build =
        "cd " + in_quotes(folder_.string()) + " && /usr/bin/python3 -B " +
        in_quotes(PLI_PROGRAM_DIR "/make_program.py") + " " + in_quotes(PLISYM) + " " +
        in_quotes(RUNTIME_PROGRAMS_DIR) + " . && " + WCASM + " counter.wca u && " + BACKEND +
        " -F u -S counter.pli -T S -I 0 -O u.o -C u.cod >backend.out 2>&1 && gcc -m32 -c " +
        in_quotes(ABBR_TABLE) + " -o abbr.o && gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o " +
        "abbr.o -L" + tree + "/lib -lorxcgrt " + tree + "/bin/orxws20.so " + tree +
        "/bin/KBRWS20.so -Wl,-rpath," + tree + "/bin";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    program_ = (folder_ / "u").string();
    offsets_ = frame_offsets(folder_ / "layout.json");
    statics_ = static_symbols(folder_ / "layout.json");
    ASSERT_EQ(statics_.size(), 2u) << read_file(folder_ / "layout.json");
    console_ = (folder_ / "console.txt").string();
    setenv("ORX_CONSOLE_FILE", console_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORX_CONSOLE_FILE");
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // Prepared and started: the one part of counter.pli, COUNTER's and SHOW's
  // code.
  void start() {
    initialize();
    Bytes reply = round_trip(epdc_client::prepare_request(program_));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    for (const Bytes &packet : last_changes[changed_parts])
      for (size_t at : road_test::items_of(packet)) {
        Reader r(packet);
        if ((r.u8(at + 2) & 2) == 0 || r.text(r.u32(at + 8)).find(source_name) == std::string::npos)
          continue;
        parts_.push_back(r.u16(at));
      }
    ASSERT_EQ(parts_.size(), 1u);
    reply = round_trip(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
  }
  // A line breakpoint in the part: its identifier.
  uint32_t break_at(uint32_t line) {
    for (uint16_t part : parts_) {
      epdc_client::Breakpoint_Set set;
      set.part = part;
      set.line = line;
      Bytes reply = round_trip(epdc_client::breakpoint_set_request(set));
      if (Reader(reply).u32(4) == 0 && !last_changes[changed_breakpoints].empty()) {
        part_ = part;
        return Reader(last_changes[changed_breakpoints].back()).u32(20);
      }
    }
    ADD_FAILURE() << "no part takes a breakpoint at line " << line;
    return 0;
  }
  // Runs (5) or steps over a line (2): the breakpoint hit, or 0.
  uint32_t go(uint8_t type, uint32_t *return_code = nullptr) {
    epdc_client::Step step;
    step.type = type;
    step.view = 1;
    Bytes reply = round_trip(epdc_client::step_request(step));
    Reader r(reply);
    if (return_code != nullptr)
      *return_code = r.u32(4);
    else
      EXPECT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
    if (const uint32_t eip = road_test::eip_in(last_changes[changed_registers]); eip != 0)
      eip_ = eip;
    return r.u32(34) != 0 ? r.u32(38) : 0;
  }
  Monitor_Item evaluate(const std::string &expression, uint32_t line) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, line));
    EXPECT_EQ(Reader(reply).u32(4), 0u) << expression << ": " << Reader(reply).text(24);
    std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
    return made.empty() ? Monitor_Item{} : made.back();
  }
  // The latest language each part of counter.pli was listed with.
  std::map<uint16_t, uint8_t> languages() const {
    std::map<uint16_t, uint8_t> out;
    for (const Bytes &packet : changes) {
      if (road_test::list_bit(packet) != changed_parts)
        continue;
      for (size_t at : road_test::items_of(packet)) {
        Reader r(packet);
        if (r.text(r.u32(at + 8)).find(source_name) != std::string::npos)
          out[r.u16(at)] = r.u8(at + 3);
      }
    }
    return out;
  }
  // The value shown, without the blanks PL/I lists numbers with.
  std::string value_of(const std::string &expression, uint32_t line) {
    Monitor_Item item = evaluate(expression, line);
    return item.nodes.empty() ? "(no value)" : trimmed(item.nodes.front().value);
  }
  // The source line of a code address: its line in the line table.
  uint32_t line_of(uint32_t address) {
    const std::string text = road_test::output_of("readelf --debug-dump=decodedline " +
                                                  in_quotes(program_) + " 2>/dev/null");
    std::regex row(R"(^\S+\s+(\d+)\s+0x([0-9a-f]+))");
    std::smatch m;
    std::istringstream lines(text);
    uint32_t best = 0, best_address = 0;
    for (std::string line; std::getline(lines, line);)
      if (std::regex_search(line, m, row)) {
        const uint32_t at = uint32_t(std::stoul(m[2], nullptr, 16));
        if (at <= address && at >= best_address) {
          best_address = at;
          best = uint32_t(std::stoul(m[1]));
        }
      }
    return best;
  }

  std::filesystem::path folder_;
  std::string program_, console_;
  std::map<std::string, int> offsets_;
  std::map<std::string, std::string> statics_;
  std::vector<uint16_t> parts_;
  uint16_t part_ = 0;
  uint32_t eip_ = 0;
};

// At the loop's second round and in SHOW the PL/I expressions have the values
// gdb reads; the locals are the block's; assignments to a static in the loop
// and to K in SHOW change what the program prints; a line step lands on the
// next line; the run ends.
TEST_F(Pli_Program_Road, PliExpressionsAtAStopHoldWhatGdbReads) {
  const Gdb_Facts facts = ask_gdb(program_, offsets_, statics_);
  ASSERT_TRUE(facts.complete);
  ASSERT_NO_FATAL_FAILURE(start());
  const uint32_t loop = break_at(loop_line);
  ASSERT_NE(loop, 0u);
  ASSERT_EQ(go(5), loop);
  ASSERT_EQ(go(5), loop);
  // Once loaded, the part is PL/I.
  const std::map<uint16_t, uint8_t> listed = languages();
  ASSERT_EQ(listed.size(), 1u);
  for (const auto &[part, language] : listed)
    EXPECT_EQ(language, pli_language) << "part " << part;

  const std::map<std::string, std::string> expected = {
      {"I", std::to_string(facts.i)},         {"TOTAL", facts.total},
      {"NAME", "'" + facts.name + "'"},       {"A(I)", std::to_string(facts.a_i)},
      {"S.F", std::to_string(facts.s_f)},     {"I + 1", std::to_string(facts.i + 1)},
      {"LIMIT", std::to_string(facts.limit)}, {"TITLE", "'" + facts.title + "'"},
  };
  for (const auto &[expression, value] : expected) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(value_of(expression, loop_line), value);
  }
  // S, a structure: its members, shown after expanding it.
  Monitor_Item s = evaluate("S", loop_line);
  ASSERT_FALSE(s.nodes.empty());
  const road_test::Value_Node &root = s.nodes.front();
  EXPECT_EQ(root.tag, 4) << "a structure";
  ASSERT_EQ(root.children, 2u);
  Bytes expanded = round_trip(road_test::subtree_request(s.identifier, root.identifier, 1, 2));
  ASSERT_EQ(Reader(expanded).u32(4), 0u);
  EXPECT_EQ(road_test::members_text(last_changes[changed_monitors], trimmed),
            "{F = " + std::to_string(facts.s_f) + ", G = '" + facts.g + "'}");

  // The evaluator has no SUBSTR (its string built-ins are not evaluated) and
  // its parser takes no power operator: both are refused, each named.
  const struct {
    const char *expression, *why;
  } refused[] = {{"SUBSTR(NAME, 1, 3)", "The built-in function SUBSTR is not evaluated here."},
                 {"2 ** 3", "The power operator ** is not evaluated here."}};
  for (const auto &r : refused) {
    SCOPED_TRACE(r.expression);
    Bytes reply = round_trip(road_test::evalexpr_request(r.expression, 1, part_, loop_line));
    EXPECT_NE(Reader(reply).u32(4), 0u);
    EXPECT_EQ(Reader(reply).text(24), r.why);
  }

  // The locals monitor lists the block's variables, its statics too, with the same values.
  Bytes reply = round_trip(epdc_client::word_request(40, 1));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  std::map<std::string, std::string> locals;
  for (const auto &[expression, value] : road_test::root_values(last_changes[changed_monitors]))
    locals[expression] = value;
  std::set<std::string> names;
  for (const auto &[name, value] : locals)
    names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"I", "TOTAL", "NAME", "A", "S", "LIMIT", "TITLE"}));
  for (const char *name : {"I", "TOTAL", "NAME", "LIMIT", "TITLE"})
    EXPECT_EQ(trimmed(locals[name]), expected.at(name)) << name;

  // The statics hold their initial values, which the program doubles after
  // the loop (gdb reads LIMIT in SHOW). LIMIT = 7 through its monitor: the
  // program doubles 7.
  EXPECT_EQ(facts.limit, 5);
  EXPECT_EQ(facts.title, "TOTALS");
  EXPECT_EQ(facts.show_limit, 2 * facts.limit);
  Monitor_Item limit = evaluate("LIMIT", loop_line);
  ASSERT_FALSE(limit.nodes.empty());
  reply = round_trip(monsvalue_request(limit.identifier, limit.nodes.front().identifier, "7"));
  EXPECT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  EXPECT_EQ(value_of("LIMIT", loop_line), "7");
  EXPECT_EQ(value_of("LIMIT + I", loop_line), std::to_string(7 + facts.i));

  // A step over the loop's line lands on the next one.
  go(2);
  EXPECT_EQ(line_of(eip_), loop_line + 1);

  // In SHOW: its own K and COUNTER's I and A.
  round_trip(epdc_client::code_request(31));
  const uint32_t show = break_at(show_line);
  ASSERT_NE(show, 0u);
  uint32_t hit = 0;
  for (int round = 0; round < 10 && hit != show; ++round)
    hit = go(5);
  ASSERT_EQ(hit, show);
  EXPECT_EQ(value_of("K", show_line), std::to_string(facts.k));
  EXPECT_EQ(value_of("I", show_line), std::to_string(facts.outer_i));
  EXPECT_EQ(value_of("A(2)", show_line), std::to_string(facts.a_2));
  // COUNTER's statics, seen from SHOW: LIMIT doubled.
  EXPECT_EQ(value_of("LIMIT", show_line), "14");
  EXPECT_EQ(value_of("TITLE", show_line), "'" + facts.title + "'");

  // K = 103 through its monitor: the program prints 103 for K.
  Monitor_Item k = evaluate("K", show_line);
  ASSERT_FALSE(k.nodes.empty());
  reply = round_trip(monsvalue_request(k.identifier, k.nodes.front().identifier, "103"));
  EXPECT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  EXPECT_EQ(value_of("K", show_line), "103");

  // To the end.
  uint32_t code = 0;
  go(5, &code);
  const std::string printed = read_file(console_);
  std::istringstream words(printed);
  std::vector<std::string> items{std::istream_iterator<std::string>(words), {}};
  ASSERT_EQ(items.size(), 8u) << printed;
  EXPECT_EQ(items[0], "103") << printed;
  EXPECT_EQ(items[1], std::to_string(facts.a_2));
  EXPECT_EQ(items[2], "6");
  EXPECT_EQ(items[3], facts.total);
  EXPECT_EQ(items[4], "COUNTER");
  EXPECT_EQ(items[5], "15");
  EXPECT_EQ(items[6], "14");
  EXPECT_EQ(items[7], facts.title);
}

// The twin's symbols are the back end's: dbgtwin's twin, listed by symdump,
// has the unit in PL/I and each variable at the frame offset the tables (and
// the listing's frame items) give.
TEST_F(Pli_Program_Road, TheTwinListsThePliUnitsAndTheirFrames) {
  ASSERT_EQ(std::system((std::string(DBGTWIN) + " " + in_quotes(program_)).c_str()), 0);
  const std::string dump =
      road_test::output_of(std::string(SYMDUMP) + " " + in_quotes(program_ + ".exe"));
  std::regex language(R"(^language (\d+) (\d+)$)");
  std::regex frame(R"(^frame \d+ (\w+) (\w+) (-?\d+) )");
  std::map<std::string, int> listed;
  std::set<std::string> languages;
  std::smatch m;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, m, language))
      languages.insert(m[2]);
    else if (std::regex_search(line, m, frame))
      listed[m[2].str() == "_SFI" ? "_SFI " + m[1].str() : m[2].str()] = std::stoi(m[3]);
  }
  EXPECT_EQ(languages, std::set<std::string>{"9"}) << dump;
  for (const char *name : {"I", "TOTAL", "NAME", "A", "S", "K", "_SFI main", "_SFI show"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(listed.count(name), 1u) << dump;
    EXPECT_EQ(listed.at(name), offsets_.at(name));
  }
  // The listing fills each _SFI's word 3 at the item's offset + 12.
  const std::string listing = read_file(folder_ / "u.cod");
  for (const char *procedure : {"main", "show"}) {
    const int word3 = -(offsets_.at(std::string("_SFI ") + procedure)) - 12;
    std::ostringstream field;
    field << "[ebp-0" << std::hex << word3 << "h],eax;\t_SFI";
    EXPECT_NE(listing.find(field.str()), std::string::npos) << field.str();
  }
}

#ifdef WITH_COBOL_EVALUATOR
// A COBOL unit of our own in W-code (a static data item counted up), built
// by the back end: its part is COBOL and the COBOL evaluator gives the item's
// value, which gdb reads through the item's ELF symbol.
constexpr const char *cobol_unit = R"(options lang=6 level=1 out=3 bits=1
pseudo/imm3 v1=12 v2=2
type type=&t4 size=4 dtype=5
declare sym=$main class=10 dtype=14 name="main"
declare sym=$count class=4 dtype=5 size=4 align=4 name="WS_COUNT"
entry sym=$main linkage=31 type=&t4
source file=0 name="count.cbl"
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
load/sym sym=$count
const/value v1=1 dtype=5 size=4
add/plain
store/sym sym=$count
line/imm4 v2=3 attach=0
const/value v1=0 dtype=5 size=4
callval/value dtype=5 size=4
dbgend/imm2 key=1 level=1
ret/plain
exit/plain
dbgdecl/descr type=1 class=5 sym=$count name="WS-COUNT"
dbgtypesend/imm phase=2
)";
// The part's language in the parts list: COBOL.
constexpr uint8_t cobol_language = 6;

class Cobol_Program_Road : public road_test::Road_Test {
protected:
  Cobol_Program_Road() : Road_Test("cobol_program_") {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = road_test::own_folder("cobol_program_road");
    std::ofstream(folder_ / "u.txt") << cobol_unit;
    std::ofstream(folder_ / "count.cbl")
        << "       MOVE 41 TO WS-COUNT.\n       ADD 1 TO WS-COUNT.\n"
           "       STOP RUN.\n";
    const std::string build =
        "cd " + in_quotes(folder_.string()) + " && " + WCASM + " u.txt u && " + BACKEND +
        " -F u -S count.cbl -T S -I 0 -O u.o >backend.out 2>&1 && gcc -m32 "
        "-c " +
        in_quotes(ABBR_TABLE) +
        " -o abbr.o && gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o abbr.o";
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

TEST_F(Cobol_Program_Road, TheCobolEvaluatorGivesADataItemsValue) {
  const std::string gdb = road_test::gdb_under_qemu(
      "cobol_road", program_,
      "-ex 'break count.cbl:3' -ex continue -ex 'print *(int*)&WS_COUNT' -ex kill");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(gdb, m, std::regex(R"(\$1 = (-?\d+))"))) << gdb;
  uint16_t part = 0;
  ASSERT_NO_FATAL_FAILURE(prepare_part(program_, "count.cbl", part));
  ASSERT_NO_FATAL_FAILURE(start_with_registers());
  Bytes reply;
  ASSERT_NO_FATAL_FAILURE(run_to_breakpoint(part, 3, reply));
  // Once loaded, the part is COBOL: its latest listing says so.
  uint8_t language = 0;
  for (const Bytes &packet : changes) {
    if (road_test::list_bit(packet) != changed_parts)
      continue;
    for (size_t at : road_test::items_of(packet))
      if (Reader r(packet); r.u16(at) == part)
        language = r.u8(at + 3);
  }
  EXPECT_EQ(language, cobol_language);
  reply = round_trip(road_test::evalexpr_request("WS-COUNT", 1, part, 3));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
  ASSERT_FALSE(made.empty());
  ASSERT_FALSE(made.back().nodes.empty());
  EXPECT_EQ(trimmed(made.back().nodes.front().value), m[1].str());
  round_trip(epdc_client::code_request(25));
}
#endif

} // namespace
