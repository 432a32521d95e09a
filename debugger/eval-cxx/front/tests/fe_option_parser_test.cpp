// The option parser over the front end's option table and over small tables of its own: what
// each word reaches, what it reports, and the bytes it leaves in the entries.
#include "../src/options/fe_option_lookup.h"
#include "fe/fe_option_parser.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Writes down every operation and report as a line of text.
class Recorder : public FeOptionReceiver {
public:
  FeOptionEntry *table = nullptr; // null: the front end's table
  const FeSubOption *subs = nullptr;
  std::vector<std::string> log;

  FeOptionEntry *optionTable() override { return table ? table : FeOptionReceiver::optionTable(); }
  const FeSubOption *subOptionTable() override {
    return subs ? subs : FeOptionReceiver::subOptionTable();
  }
  void reportNotHere(const char *t) override { log.push_back(std::string("unknown ") + t); }
  void reportBadValue(const char *t, const char *n) override {
    log.push_back(std::string("bad ") + n + " [" + t + "]");
  }
  void reportNeedsValue(const char *n) override { log.push_back(std::string("missing ") + n); }
  void reportUnsupported(const char *n) override { log.push_back(std::string("unavailable ") + n); }
  void reportNotInPragma(const char *t) override { log.push_back(std::string("not here ") + t); }
  void reportRestricted(const char *t) override { log.push_back(std::string("restricted ") + t); }

#define FE_RECORD(n, name)                                                                         \
  void name(const FeOptionArg &a) override { record(n, a); }
  FE_OPTION_OPERATIONS(FE_RECORD)
#undef FE_RECORD

private:
  void record(int n, const FeOptionArg &a) {
    std::string line =
        "op " + std::to_string(n) + (a.on ? " on" : " off") + " " + std::to_string(a.value);
    if (a.text)
      line += " text [" + std::string(a.text) + "]";
    if (a.list) {
      line += " list";
      for (const int32_t *v = a.list;; ++v) {
        line += " " + std::to_string(*v);
        if (*v == 0)
          break;
      }
    }
    log.push_back(line);
  }
};

// The front end's table, copied so that the bytes the parser writes stay here; the compiler's
// own entries (mode 0x100) are made available under the start mask.
std::vector<FeOptionEntry> landedCopy() {
  std::vector<FeOptionEntry> table(feOptionTable(), feOptionTable() + kFeOptionCount + 1);
  for (FeOptionEntry &e : table)
    if (e.targetsOn & 0x100)
      e.targetsOn |= 1;
  return table;
}

class OptionParser : public ::testing::Test {
protected:
  void SetUp() override {
    feTargetMaskReset();
    recorder.table = table.data();
    install();
  }
  FeOptionEntry &landed(const char *name, int form = 0) {
    for (FeOptionEntry &e : table)
      if (e.name && std::strcmp(e.name, name) == 0 && form-- == 0)
        return e;
    throw std::runtime_error(std::string("no entry ") + name);
  }
  void TearDown() override {
    feOptionParserInit();
    feOptionLookupInstall(nullptr);
    feTargetMaskReset();
  }
  void install() { feOptionParserInstall(parser, recorder); }
  // The log of one word (and the word counter it leaves).
  std::vector<std::string> parse(const char *text, bool restricted = false,
                                 bool restrictedOption = false, const char *next = "") {
    recorder.log.clear();
    feParseOption(parser, text, restricted, restrictedOption, next, counter);
    return recorder.log;
  }
  using Log = std::vector<std::string>;

  std::vector<FeOptionEntry> table = landedCopy();
  Recorder recorder;
  FeOptionParser parser;
  int counter = 0;
};

// Names, prefixes and abbreviations over the front end's table.
TEST_F(OptionParser, NamesPrefixesAndCase) {
  struct Row {
    const char *text;
    Log log;
  } rows[] = {
      // "tempinc" of minimum length 3 in the "q" family.
      {"qtem", {"op 159 on 1"}},
      {"qtempinc", {"op 159 on 1"}},
      {"qte", {"unknown te"}},            // shorter than the minimum
      {"qTEMPINC", {"op 159 on 1"}},      // lower-case names take either case
      {"QTEMPINC", {"unknown QTEMPINC"}}, // the "q" must be lower case
      {"tempinc", {"unknown tempinc"}},   // a "q"-family entry needs the "q"
      {"qtempincx", {"unknown tempincx"}},
      {"qnotempinc", {"op 159 off 0"}},
      {"qNOtempinc", {"op 159 off 0"}},
      {"qtempinc=dir", {"op 160 on 1 text [dir]"}},
      {"qnotempinc=dir", {"op 160 off 0 text [dir]"}},
      // A capital letter of a name is matched exactly: "o2" is the "o" option with "2".
      {"O2", {"op 16 on 2"}},
      {"o2", {"op 114 on 1 text [2]"}},
      {"O3", {"op 16 on 3"}},
      // A negative form of an entry that has none is unknown, with its "no" given back.
      {"qnolanglvl=ansi", {"unknown nolanglvl=ansi"}},
      {"qlanglvl=ansi", {"op 96 on 1 text [ansi]"}},
      {"qlanglvl", {"missing langlvl"}},
      {"q", {"unknown "}},
      {"", {"unknown "}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(parse(r.text), r.log) << r.text;
}

TEST_F(OptionParser, NumberValues) {
  struct Row {
    const char *text;
    Log log;
  } rows[] = {
      {"qtabsize=12", {"op 157 on 12"}},
      {"qtabs=0", {"op 157 on 0"}},
      {"qtabsize=12x", {"bad tabsize [12x]"}},
      {"qtabsize=-1", {"bad tabsize [-1]"}},
      {"qtabsize=", {"bad tabsize []"}},
      {"qtabsize", {"missing tabsize"}},
      {"qtabsize=2147483647", {"op 157 on 2147483647"}},
      // One past 32 bits is a bad value rather than a wrapped number.
      {"qtabsize=2147483648", {"bad tabsize [2147483648]"}},
      {"qtabsize=99999999999999999999", {"bad tabsize [99999999999999999999]"}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(parse(r.text), r.log) << r.text;
}

TEST_F(OptionParser, SubOptionValues) {
  landed("align").targetsOn |= 1; // an entry of another target
  struct Row {
    const char *text;
    Log log;
  } rows[] = {
      {"qalign=packed", {"op 26 on 2"}},
      {"qalign=natural", {"op 26 on 5"}},
      {"qalign=nat", {"bad align [nat]"}}, // "natural" must be given whole
      {"qalign=PACKED", {"op 26 on 2"}},
      {"qalign=packed:natural", {"bad align [packed:natural]"}},
      {"qalign=", {"bad align []"}},
      {"qalign=bogus", {"bad align [bogus]"}},
      {"qalign", {"missing align"}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(parse(r.text), r.log) << r.text;
}

TEST_F(OptionParser, ListValues) {
  // "alias": typeptr 2, allptrs 3, addrtaken 4, union 5, ansi 6.
  struct Row {
    const char *text;
    Log log;
  } rows[] = {
      {"qalias=typeptr:noallptrs", {"op 25 on 0 list 2 -3 0"}},
      {"qalias=typ:NOALLP", {"op 25 on 0 list 2 -3 0"}},
      {"qalias=ansi:", {"bad alias [:]", "op 25 on 0 list 6 0"}},
      {"qalias=bogus:ansi", {"bad alias [bogus]", "op 25 on 0 list 6 0"}},
      {"qalias=no", {"bad alias [NO]", "op 25 on 0 list 0"}},
      {"qalias=no:union", {"bad alias [NO]", "op 25 on 0 list 5 0"}},
      {"qalias=ansi::union", {"bad alias [:union]", "op 25 on 0 list 6 0"}},
      {"qalias==x", {"bad alias [=x]", "op 25 on 0 list 0"}},
      {"qalias=", {"bad alias []", "op 25 on 0 list 0"}},
      {"qalias", {"missing alias"}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(parse(r.text), r.log) << r.text;
}

// A value that may be the next word takes it only when nothing follows the name.
TEST_F(OptionParser, ValueFromTheNextWord) {
  EXPECT_EQ(parse("Idir", false, false, "next"), Log{"op 13 on 1 text [dir]"});
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(parse("I", false, false, "next"), Log{"op 13 on 1 text [next]"});
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(parse("I", false, false, ""), Log{"missing I"});
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(parse("Uname", false, false, "next"), Log{"op 11 on 1 text [name]"});
  EXPECT_EQ(counter, 1);
}

// An entry the target mask does not allow is unavailable, also when it needs "=".
TEST_F(OptionParser, EntriesOutsideTheMask) {
  EXPECT_EQ(parse("qlinedebug"), Log{"unavailable linedebug"});
  EXPECT_EQ(parse("qarch=x86"), Log{"unavailable arch"});
  EXPECT_EQ(parse("qarch"), Log{"unavailable arch"});
  feTargetMaskSelect(1024);
  EXPECT_EQ(parse("qlinedebug"), Log{"op 100 on 1"});
}

TEST_F(OptionParser, RestrictedMode) {
  struct Row {
    const char *text;
    bool restrictedOption;
    Log log;
  } rows[] = {
      {"langlvl=ansi", false, {"op 96 on 1 text [ansi]"}},
      {"source", false, {"not here source"}}, // the entry may not be given there
      {"nosource", false, {"not here nosource"}},
      // The later "tempinc" entry, which needs "=", leaves the last state.
      {"tempinc", false, {"missing tempinc"}},
      {"qtempinc", false, {"unknown qtempinc"}}, // no "q" form there
      {"tabsize=4", false, {"op 157 on 4"}},
      {"tabsize=4", true, {"restricted tabsize=4"}},
      {"langlvl=ansi", true, {"op 96 on 1 text [ansi]"}}, // no restricted-option bit
  };
  for (const Row &r : rows)
    EXPECT_EQ(parse(r.text, true, r.restrictedOption), r.log) << r.text;
}

TEST_F(OptionParser, EntriesRememberWhatWasGiven) {
  FeOptionEntry &on = landed("tempinc", 0);
  FeOptionEntry &tempmax = landed("tempmax");
  EXPECT_EQ(on.specified, 0);
  parse("qnotempinc");
  EXPECT_EQ(on.specified, 1);
  EXPECT_EQ(on.givenPositive, 0);
  parse("qtempinc");
  EXPECT_EQ(on.givenPositive, 1);
  // A minimum length of 0 becomes the whole name's length on first use.
  EXPECT_EQ(tempmax.minLength, 0);
  EXPECT_EQ(parse("qtempma=1"), Log{"unknown tempma=1"});
  EXPECT_EQ(tempmax.minLength, 7);
  EXPECT_EQ(parse("qtempmax=3"), Log{"op 161 on 3"});
}

// Tables of the parser's own: entries without an operation, the only-negative form, the
// cells after the first, and the lookup reading the installed table.
TEST_F(OptionParser, OwnTables) {
  FeOptionEntry table[] = {
      {"bare", 0x1, 0, 0, kFeOptionAction, nullptr, 0, 1, 0, -1, 0},
      {"gone", 0x1 | kFeOptUnavailable, 0, 0, kFeOptionAction, nullptr, 0, 1, 0, -1, 0},
      {"only", 0x1 | kFeOptNoPrefixToo | kFeOptBoolean, 0, 0, 9, nullptr, 0, 1, 0, -1, 0},
      {"val", 0x1 | kFeOptValue | kFeOptNoPrefix | kFeOptEquals, 0, 0, 9, nullptr, 5, 1, 0, -1, 0},
      {nullptr, 0, 0, 0, 0, nullptr, 0, 0, 0, -1, 0},
  };
  FeOptionEntry second[] = {
      {"later", 0x400, 0, 0, 10, nullptr, 0, 1, 0, -1, 0},
      {nullptr, 0, 0, 0, 0, nullptr, 0, 0, 0, -1, 0},
  };
  recorder.table = table;
  install();
  EXPECT_TRUE(feOptionKnown("bare"));
  EXPECT_FALSE(feOptionKnown("source"));

  EXPECT_EQ(parse("qbare"), Log{});
  EXPECT_EQ(table[0].specified, 1);
  EXPECT_EQ(table[0].givenPositive, 1);
  EXPECT_EQ(parse("qbare=x"), Log{"unknown bare=x"}); // something follows: not taken
  EXPECT_EQ(parse("qgone"), Log{"unavailable gone"});
  EXPECT_EQ(table[1].specified, 0);
  EXPECT_EQ(parse("qonly"), Log{"unknown only"});
  EXPECT_EQ(parse("qnoonly"), Log{"op 9 off 0"});
  EXPECT_EQ(parse("qval=t"), Log{"op 9 on 5 text [t]"});
  EXPECT_EQ(parse("qnoval=t"), Log{"op 9 off 0 text [t]"});

  EXPECT_EQ(parse("later"), Log{"unknown later"});
  feOptionTableCells()[2] = second;
  EXPECT_EQ(parse("later"), Log{"op 10 on 1"});
}

TEST(OptionParserStartUp, RunsWhenTheLibraryIsLoaded) {
  // Cells the driver does not fill hold the empty table, whose ending entry has no action,
  // before anything calls the start-up step (each test runs in a process of its own).
  for (int i = 1; i < kFeOptionTableCellCount; ++i) {
    const FeOptionEntry *cell = feOptionTableCells()[i];
    EXPECT_EQ(cell->name, nullptr);
    EXPECT_EQ(cell->operation, kFeOptionAction);
    EXPECT_EQ(cell->action, nullptr);
    EXPECT_EQ(cell->subList, -1);
  }
}

TEST_F(OptionParser, StartUpLeavesEmptyTables) {
  feOptionParserInit();
  for (FeOptionEntry *cell : feOptionTableCells()) {
    EXPECT_EQ(cell, feOptionTableCells()[0]);
    EXPECT_EQ(cell->name, nullptr);
    EXPECT_EQ(cell->operation, kFeOptionAction);
    EXPECT_EQ(cell->action, nullptr);
  }
  EXPECT_EQ(parse("qsource"), Log{"unknown source"});
  install();
  EXPECT_EQ(feOptionTableCells()[0], table.data());
  EXPECT_EQ(parse("qsource"), Log{"op 149 on 1"});
}

TEST_F(OptionParser, MatchOptionName) {
  struct Row {
    const char *text, *name;
    uint32_t n;
    char sep;
    bool trailing;
    int at; // -1: no match
  } rows[] = {
      {"tem", "tempinc", 3, '\0', false, 3},
      {"te", "tempinc", 3, '\0', false, -1},
      {"tempinc", "tempinc", 3, '\0', false, 7},
      {"tempincs", "tempinc", 3, '\0', false, -1},
      {"tempincs", "tempinc", 3, '\0', true, 7},
      {"tem=x", "tempinc", 3, '=', false, 3},
      {"tex", "tempinc", 2, '\0', false, -1},
      {"TEM", "tempinc", 3, '\0', false, 3},
      {"x", "X", 1, '\0', false, -1},
      {"X", "X", 1, '\0', false, 1},
      {"a:b", "all", 1, ':', false, 1},
      {"", "all", 0, ':', false, 0},
      {"no", "no", 2, ' ', true, 2},
      {"Nope", "no", 2, ' ', true, 2},
      {"n", "no", 2, ' ', true, -1},
      {"ab", "a", 3, '\0', true, -1},
  };
  for (const Row &r : rows) {
    const char *p = feMatchOptionName(r.text, r.name, r.n, r.sep, r.trailing);
    EXPECT_EQ(p ? static_cast<int>(p - r.text) : -1, r.at) << r.text << " " << r.name;
  }
}

// Sub-options and lists read directly: a ":" at the end, a doubled ":" and a value after "="
// stop the reading; bad pieces are reported and reading goes on after them.
TEST_F(OptionParser, SubOptionAndListReaders) {
  const FeOptionEntry &align = landed("align");
  const FeSubOption *alignTable = feSubOptionTable() + align.subList;
  struct Row {
    const char *value;
    Log log;
  } rows[] = {
      {"packed:natural", {"op 26 on 2", "op 26 on 5"}},
      {"packed:", {"op 26 on 2", "bad align [:]"}},
      {"packed::natural", {"op 26 on 2", "bad align [:natural]"}},
      {"packed:=x", {"op 26 on 2", "bad align [=x]"}},
      {"zz:packed", {"bad align [zz]", "op 26 on 2"}},
      {"", {"bad align []"}},
  };
  for (const Row &r : rows) {
    recorder.log.clear();
    feParseSubOptions(parser, r.value, alignTable, align);
    EXPECT_EQ(recorder.log, r.log) << r.value;
  }
  EXPECT_EQ(feSubOptionLength("ab:cd"), 2u);
  EXPECT_EQ(feSubOptionLength("abcd"), 4u);
  EXPECT_EQ(feSubOptionLength(":"), 0u);

  // A list grows past its first 32 places.
  const FeSubOption *aliasTable = feSubOptionTable() + landed("alias").subList;
  std::string many;
  for (int i = 0; i < 40; ++i)
    many += i % 2 ? "noansi:" : "union:";
  many += "union";
  recorder.log.clear();
  std::vector<int32_t> list = feParseValueList(parser, many.c_str(), aliasTable, "alias");
  ASSERT_EQ(list.size(), 42u);
  EXPECT_EQ(list[0], 5);
  EXPECT_EQ(list[1], -6);
  EXPECT_EQ(list[40], 5);
  EXPECT_EQ(list[41], 0);
  EXPECT_TRUE(recorder.log.empty());

  int32_t code = 7;
  const char *rest = feParseListValue(parser, "nounion:x", aliasTable, "alias", code);
  EXPECT_EQ(code, -5);
  EXPECT_STREQ(rest, ":x");
  rest = feParseListValue(parser, "what:x", aliasTable, "alias", code);
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(rest, ":x");
  EXPECT_EQ(recorder.log, Log{"bad alias [what]"});
}

TEST(OptionValueList, AppliesCodesToFlags) {
  uint8_t a = 0, b = 0, c = 0;
  const FeValueFlag pairs[] = {{&a, 2}, {&b, 3}, {&c, 2}, {nullptr, 0}};
  const int32_t all[] = {1, 0};
  feApplyValueList(pairs, all);
  EXPECT_EQ(a + b + c, 3);
  const int32_t some[] = {-2, -3, 0};
  feApplyValueList(pairs, some);
  EXPECT_EQ(a, 0); // the first flag of code 2 only
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);
  const int32_t none[] = {-1, 2, 9, 0};
  feApplyValueList(pairs, none);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
}

} // namespace
} // namespace orx::fe
