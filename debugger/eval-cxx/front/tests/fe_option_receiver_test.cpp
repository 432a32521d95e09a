// Option receiver operations, actions and the settings they reach.
#include "driver/fe_driver.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_align_rule.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_records.h"
#include "fe/fe_options.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <string>
#include <vector>

using namespace orx::fe;
using orx::fe::testing::RecordingDiagnostics;

namespace {

// The name test comes first in the condition, so form is counted down only on entries of that
// name: form 0 is the first entry called "maxerr", form 1 the second. The walk ignores the target
// mask. A name the table lacks throws, which fails the test with the name instead of handing back
// a bad reference.
const FeOptionEntry &optionReceiverEntry(const char *name, int form = 0) {
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e)
    if (std::strcmp(e->name, name) == 0 && form-- == 0)
      return *e;
  throw std::runtime_error(std::string("no entry ") + name);
}

class FeOptionReceiverTest : public ::testing::Test {
protected:
  void SetUp() override {
    feTargetMaskReset();
    // Gives mask 0xc1. Entries such as attr, switched on by 0x100, are outside that mask, yet the
    // helpers below can still invoke them because they take the entry straight from the table.
    feTargetMaskSelect(2);
    fePragmaContext() = 0;
    feGenOptimizeLevels() = FeGenOptimizeLevels{};
    feClearOptionLists();
    // Comes last, so each test starts from the evaluator's settings, for example halt level 12 and
    // maxerr count 999, rather than from a bare FeSettings.
    feEvaluatorOptions(s, pp);
  }
  void TearDown() override {
    feTargetMaskReset();
    fePragmaContext() = 0;
    feGenOptimizeLevels() = FeGenOptimizeLevels{};
    feClearOptionLists();
  }
  // Sets the text alone; on and value keep the defaults of FeOptionArg. A test that needs text
  // together with on = false fills the argument itself.
  void text(const char *name, const char *value, int form = 0) {
    FeOptionArg a;
    a.text = value;
    feInvokeOption(r, optionReceiverEntry(name, form), a);
  }
  void flag(const char *name, bool on, int form = 0) {
    FeOptionArg a;
    a.on = on;
    feInvokeOption(r, optionReceiverEntry(name, form), a);
  }
  void value(const char *name, int32_t v, int form = 0) {
    FeOptionArg a;
    a.value = v;
    feInvokeOption(r, optionReceiverEntry(name, form), a);
  }
  // The vector is taken by value so that the ending 0 can be added here; callers pass the values
  // without it. The pointer is fetched after push_back, which may move the storage, and is good
  // only until this helper returns.
  void list(const char *name, std::vector<int32_t> values, int form = 0) {
    values.push_back(0);
    FeOptionArg a;
    a.list = values.data();
    feInvokeOption(r, optionReceiverEntry(name, form), a);
  }
  // The entry's own value, as the parser passes it.
  void given(const char *name, int form = 0) {
    const FeOptionEntry &e = optionReceiverEntry(name, form);
    FeOptionArg a;
    // Value and switch both come from the table entry: O4 carries 4 and so arrives as value 4 with
    // on true, while an entry with value 0 arrives with on false.
    a.value = static_cast<int32_t>(e.value);
    a.on = e.value != 0;
    feInvokeOption(r, e, a);
  }

  FeSettings s;
  FePpOptions pp;
  // Built from s and pp, so it has to stay declared after them: members are initialised in the
  // order of declaration.
  FeEvaluatorOptionReceiver r{s, pp};
  // Handed to nothing here, yet it is where the tests find what r and the free functions report.
  RecordingDiagnostics rec;
};

// Checks what SetUp leaves behind. Other tests count on these values, such as the halt test on a
// starting level of 12.
TEST_F(FeOptionReceiverTest, EvaluatorSettings) {
  EXPECT_EQ(s.haltLevel, 12);
  EXPECT_EQ(s.maxerrCount, 999);
  EXPECT_TRUE(s.longlong);
  EXPECT_EQ(s.languageLevel, kFeLevelExtended);
  EXPECT_TRUE(pp.dollar);
  EXPECT_TRUE(pp.evaluator);
  EXPECT_EQ(s.infoStates.size(), 1u);
  EXPECT_TRUE(rec.reports.empty());
}

TEST_F(FeOptionReceiverTest, EvaluatorMasksFloatingPointTraps) {
  const int traps = FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW;
  // The enabled traps belong to the thread's floating-point environment and would outlast the
  // test, so they are kept for the last line to put back.
  int before = fegetexcept();
  std::feclearexcept(FE_ALL_EXCEPT); // earlier tests may leave flags that would trap at once
  feenableexcept(traps);
  // Makes sure the traps really were enabled; otherwise the check after feEvaluatorOptions would
  // pass without proving anything.
  ASSERT_EQ(fegetexcept() & traps, traps);
  feEvaluatorOptions(s, pp);
  EXPECT_EQ(fegetexcept() & traps, 0);
  // feenableexcept only adds traps, so everything is switched off first; then the saved set is
  // exactly what remains enabled.
  fedisableexcept(FE_ALL_EXCEPT);
  feenableexcept(before);
}

// With bad set, the option must report 3305 with the text and the option name as its inserts;
// otherwise it must report nothing.
struct ValueCase {
  const char *option;
  const char *text;
  bool bad;
};

TEST_F(FeOptionReceiverTest, MaxerrValues) {
  struct Case {
    const char *text;
    int count, severity; // count -1: bad value
  };
  // The count runs from 1 to 65535, so 0 and 65536 are the refused neighbours, and 99999999999
  // checks a number too large for 32 bits. The letters i, w, e and s give severities 0 to 3, and
  // no letter goes with 4. After a colon exactly one known letter must follow.
  const Case cases[] = {{"5", 5, 4},
                        {"5:e", 5, 2},
                        {"5:i", 5, 0},
                        {"7:s", 7, 3},
                        {"65535:w", 65535, 1},
                        {"0", -1, 0},
                        {"5:x", -1, 0},
                        {"5:", -1, 0},
                        {"5:ee", -1, 0},
                        {"x", -1, 0},
                        {"", -1, 0},
                        {"65536", -1, 0},
                        {"99999999999", -1, 0},
                        {"-3", -1, 0},
                        {"5x", -1, 0}};
  for (const Case &c : cases) {
    // Set anew for each row, because a refused value must leave the count alone: the check for 999
    // would otherwise see the count of the last accepted row.
    s.maxerrCount = 999;
    s.maxerrSeverity = 4;
    rec.clear();
    text("maxerr", c.text, 1);
    if (c.count < 0) {
      // An ASSERT, since the insert checks below read report 0 and need it to exist.
      ASSERT_EQ(rec.numbers(), std::vector<int>{3305}) << c.text;
      EXPECT_EQ(rec.insert(0, 0), c.text);
      EXPECT_EQ(rec.insert(0, 1), "maxerr");
      EXPECT_EQ(s.maxerrCount, 999);
    } else {
      EXPECT_TRUE(rec.reports.empty()) << c.text;
      EXPECT_EQ(s.maxerrCount, c.count) << c.text;
      EXPECT_EQ(s.maxerrSeverity, c.severity) << c.text;
    }
  }
  // The off form stores a count of 0, a number that the text form refuses.
  flag("maxerr", false);
  EXPECT_EQ(s.maxerrCount, 0);
}

TEST_F(FeOptionReceiverTest, BadValuesOfTheActionsAndTextOptions) {
  // Each group probes the edges of one option: unroll takes 1 to 8, initauto exactly two hex
  // digits in either case, and maxmem -1 but not -2. For flag, more than two levels, a missing
  // second level or two letters without a colon are refused. Language level words are matched
  // without regard to case.
  const ValueCase cases[] = {
      {"unroll", "9", true},
      {"unroll", "0", true},
      {"unroll", "8", false},
      {"unroll", "1", false},
      {"unroll", "12", true},
      {"initauto", "0g", true},
      {"initauto", "0F", false},
      {"initauto", "a5", false},
      {"initauto", "5", true},
      {"initauto", "123", true},
      {"maxmem", "-1", false},
      {"maxmem", "2048", false},
      {"maxmem", "-2", true},
      {"maxmem", "", true},
      {"maxmem", "12k", true},
      {"maxmem", "99999999999", true},
      {"halt", "ww", true},
      {"halt", "x", true},
      {"halt", "", true},
      {"flag", "x", true},
      {"flag", "e:", true},
      {"flag", "e:w:s", true},
      {"flag", "ew", true},
      {"langlvl", "c89", true},
      {"langlvl", "Extended", false},
  };
  for (const ValueCase &c : cases) {
    rec.clear();
    const char *name = c.option;
    // For unroll and initauto the entry that takes a text is the second of its name; for the
    // others it is the first.
    int form =
        std::strcmp(name, "unroll") == 0 || std::strcmp(name, "initauto") == 0
            ? 1
            : 0;
    text(name, c.text, form);
    if (!c.bad) {
      EXPECT_TRUE(rec.reports.empty()) << name << " " << c.text;
      continue;
    }
    ASSERT_EQ(rec.numbers(), std::vector<int>{3305}) << name << " " << c.text;
    EXPECT_EQ(rec.insert(0, 0), c.text);
    EXPECT_EQ(rec.insert(0, 1), name);
  }
}

TEST_F(FeOptionReceiverTest, HaltKeepsTheLowestLevel) {
  text("halt", "e");
  EXPECT_EQ(s.haltLevel, 8);
  text("halt", "w");
  EXPECT_EQ(s.haltLevel, 4);
  text("halt", "e");
  EXPECT_EQ(s.haltLevel, 4);
  text("halt", "I");
  EXPECT_EQ(s.haltLevel, 0);
}

TEST_F(FeOptionReceiverTest, FlagLevels) {
  struct Case {
    const char *text;
    uint16_t first, second;
  };
  // The levels go up in steps of 4: i is 0, w 4, e 8, s 12 and u 16. A single letter sets both
  // levels, so "e" gives 8 and 8, while "i:s" sets them apart as 0 and 12.
  const Case cases[] = {
      {"e", 8, 8}, {"i:s", 0, 12}, {"E:W", 8, 4}, {"u", 16, 16}};
  for (const Case &c : cases) {
    text("flag", c.text);
    EXPECT_EQ(s.flagLevels[0], c.first) << c.text;
    EXPECT_EQ(s.flagLevels[1], c.second) << c.text;
  }
  EXPECT_TRUE(rec.reports.empty());
  // The second form is refused whatever its text, and the report names it "noflag" rather than
  // "flag".
  text("flag", "W", 1);
  ASSERT_EQ(rec.numbers(), std::vector<int>{3049});
  EXPECT_EQ(rec.insert(0, 0), "noflag");
}

// A level brings other settings with it: of the three, compat alone turns overload on, and dollar
// goes off with ansi and comes back with extended. The order of the calls matters, as each check
// sees the change from the level before.
TEST_F(FeOptionReceiverTest, LanguageLevels) {
  text("langlvl", "ANSI");
  EXPECT_EQ(s.languageLevel, kFeLevelAnsi);
  EXPECT_FALSE(s.overload);
  EXPECT_FALSE(pp.dollar);
  text("langlvl", "compat");
  EXPECT_EQ(s.languageLevel, kFeLevelCompat);
  EXPECT_TRUE(s.overload);
  text("langlvl", "extended");
  EXPECT_EQ(s.languageLevel, kFeLevelExtended);
  EXPECT_FALSE(s.overload);
  EXPECT_TRUE(pp.dollar);
  // A null text changes nothing and reports nothing: the ASSERT further down finds just the one
  // report, from "bogus".
  text("langlvl", nullptr);
  EXPECT_EQ(s.languageLevel, kFeLevelExtended);
  text("langlvl", "bogus");
  ASSERT_EQ(rec.numbers(), std::vector<int>{3305});
  EXPECT_EQ(rec.insert(0, 0), "bogus");
  EXPECT_EQ(rec.insert(0, 1), "langlvl");
  EXPECT_EQ(s.languageLevel, kFeLevelExtended);
}

TEST_F(FeOptionReceiverTest, OptimisationLevelsAgainstTheGenerationSettings) {
  // The limit here is 2 and the level for a plain O is 3. So 4 and 3 are refused when asked for by
  // number, while 2 and 0 are accepted.
  feGenOptimizeLevels() = FeGenOptimizeLevels{3, 2};
  given("O4");
  ASSERT_EQ(rec.numbers(), std::vector<int>{3305});
  EXPECT_EQ(rec.insert(0, 0), "4");
  EXPECT_EQ(rec.insert(0, 1), "optimize");
  // A refused level leaves the setting as it was.
  EXPECT_EQ(s.optimize, 0);
  given("O2");
  EXPECT_EQ(s.optimize, 2);
  value("optimize", 3, 1);
  EXPECT_EQ(rec.reports.size(), 2u);
  EXPECT_EQ(rec.insert(1, 0), "3");
  given("O0");
  EXPECT_EQ(s.optimize, 0);
  // Without a number the level comes from the generation settings and is not held to the limit: 3
  // is stored although the limit is 2.
  flag("O", true);
  EXPECT_EQ(s.optimize, 3);
  flag("optimize", false);
  EXPECT_EQ(s.optimize, 0);
  // Raising the limit is enough for the O4 refused above to be stored.
  feGenOptimizeLevels().maxLevel = 4;
  given("O4");
  EXPECT_EQ(s.optimize, 4);
}

TEST_F(FeOptionReceiverTest, EveryEntryReachesItsOperation) {
  struct Recorder : FeOptionReceiver {
// Applied by FE_OPTION_OPERATIONS to each operation with its number and name. The override makes
// the compiler refuse a name that the receiver does not declare, and the body records the number,
// so a call shows which operation was reached.
#define FE_RECORD(n, name)                                                     \
  void name(const FeOptionArg &) override { calls.push_back(n); }
    FE_OPTION_OPERATIONS(FE_RECORD)
#undef FE_RECORD
    std::vector<int> calls;
  } recorder;
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e) {
    // Actions parse the text of their argument before they call an operation, so they cannot be
    // run with an empty one and get their own cases below.
    if (e->operation == kFeOptionAction)
      continue;
    recorder.calls.clear();
    feInvokeOption(recorder, *e, FeOptionArg{});
    // Compares the whole list, so a second call fails as much as a wrong one: alias, with
    // operation 25, must leave exactly {25}.
    EXPECT_EQ(recorder.calls, std::vector<int>{e->operation}) << e->name;
  }
  // The actions go to their value operations.
  const struct {
    const char *name, *text;
    int op, form;
  } actions[] = {{"maxerr", "3:w", 188, 1},
                 {"maxmem", "7", 184, 0},
                 {"unroll", "4", 185, 1},
                 {"initauto", "ff", 186, 1}};
  for (const auto &a : actions) {
    recorder.calls.clear();
    FeOptionArg arg;
    arg.text = a.text;
    // The action parses the text and passes the result on to an ordinary operation of the same
    // receiver: unroll with "4" must end up in operation 185 alone.
    feInvokeOption(recorder, optionReceiverEntry(a.name, a.form), arg);
    EXPECT_EQ(recorder.calls, std::vector<int>{a.op}) << a.name;
  }
}

TEST_F(FeOptionReceiverTest, FixedOperationsReportAtThePreprocessorPosition) {
  auto previous = feSetPpPositionSource([] {
    return FeSourcePosition{4, 17, 3};
  });
  r.reportNotHere("x");
  fePragmaContext() = 1;
  r.reportNotHere("x");
  fePragmaContext() = 0;
  r.reportBadValue("v", "opt");
  r.reportNeedsValue("a");
  r.reportUnsupported("b");
  r.reportNotInPragma("c");
  r.reportRestricted("d");
  feSetPpPositionSource(std::move(previous));
  EXPECT_EQ(rec.numbers(),
            (std::vector<int>{3237, 3049, 3305, 3341, 3049, 3237, 3290}));
  for (const FeDiagnostic &d : rec.reports) {
    EXPECT_EQ(d.position.fileIndex, 4u);
    EXPECT_EQ(d.position.line, 17u);
  }
  // Reports are numbered in call order: 0 and 1 come from the two reportNotHere calls, 2 from
  // reportBadValue and 6 from reportRestricted.
  EXPECT_EQ(rec.insert(2, 0), "v");
  EXPECT_EQ(rec.insert(2, 1), "opt");
  EXPECT_EQ(rec.insert(6, 0), "d");
  EXPECT_EQ(r.optionTable(), feOptionTable());
  EXPECT_EQ(r.subOptionTable(), feSubOptionTable());
}

TEST_F(FeOptionReceiverTest, LinkageNames) {
  // Overrides the one operation that the parser calls for each name. The text is copied during the
  // call and joined with the value, so c with value 3 is recorded as "c/3".
  struct Names : FeOptionReceiver {
    void optLinkageName(const FeOptionArg &a) override {
      names.push_back(std::string(a.text) + "/" + std::to_string(a.value));
    }
    std::vector<std::string> names;
  };
  struct Case {
    const char *text;
    std::vector<std::string> names;
    int report;         // 0 none
    const char *insert; // first insert of the report
  };
  // Names are handed over as they are read, so those before an error stay delivered. The report
  // then holds the rest from where parsing stopped: "a::b" delivers a and reports ":b". An empty
  // text has no rest to show, so 3341 names the option instead.
  const Case cases[] = {
      {"a:_b1:c", {"a/3", "_b1/3", "c/3"}, 0, nullptr},
      {"1a", {}, 3305, "1a"},
      {"", {}, 3341, "procimported"},
      {"a:", {"a/3"}, 3305, ":"},
      {"a-b", {"a/3"}, 3305, "-b"},
      {"a::b", {"a/3"}, 3305, ":b"},
  };
  for (const Case &c : cases) {
    Names n;
    rec.clear();
    feParseLinkageNames(n, c.text, 3, "procimported");
    EXPECT_EQ(n.names, c.names) << c.text;
    if (c.report == 0) {
      EXPECT_TRUE(rec.reports.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(rec.numbers(), std::vector<int>{c.report}) << c.text;
    EXPECT_EQ(rec.insert(0, 0), c.insert) << c.text;
  }
}

TEST_F(FeOptionReceiverTest, AlignCodesAndTheAlignmentStack) {
  const struct {
    int32_t value;
    // The loop only asks whether it is negative; for the other rows the stack column shows the
    // effect.
    int code;               // -1 bad value
    std::vector<int> stack; // the rule kinds on the stack after it, top first
  } cases[] = {{0, 2, {2}},
               {1, 2, {2, 2}},
               {10, 2, {2, 2, 2}},
               {2, 3, {3, 2, 2, 2}},
               {5, 1, {1, 3, 2, 2, 2}},
               {11, 1, {1, 1, 3, 2, 2, 2}},
               {6, 5, {5, 1, 1, 3, 2, 2, 2}},
               {7, 13, {13, 5, 1, 1, 3, 2, 2, 2}},
               {8, 13, {13, 13, 5, 1, 1, 3, 2, 2, 2}},
               {9, 25, {13, 5, 1, 1, 3, 2, 2, 2}}, // 25 pops one
               {3, -1, {13, 5, 1, 1, 3, 2, 2, 2}},
               {4, -1, {13, 5, 1, 1, 3, 2, 2, 2}},
               {12, -1, {13, 5, 1, 1, 3, 2, 2, 2}},
               {13, -1, {13, 5, 1, 1, 3, 2, 2, 2}}};
  // The rule kinds on the stack, top first.
  auto kinds = [this] {
    std::vector<int> out;
    for (const FeAlignRule *r = s.alignStack.top; r; r = r->next)
      out.push_back(r->kind);
    return out;
  };
  for (const auto &c : cases) {
    rec.clear();
    value("align", c.value);
    EXPECT_EQ(kinds(), c.stack) << c.value;
    if (c.code < 0) {
      ASSERT_EQ(rec.numbers(), std::vector<int>{3305}) << c.value;
      EXPECT_EQ(rec.insert(0, 1), "align");
      continue;
    }
    EXPECT_TRUE(rec.reports.empty()) << c.value;
  }
  EXPECT_EQ(s.alignStack.top->name, std::nullopt);
  fePragmaContext() = 1;
  value("align", 6);
  EXPECT_EQ(s.targetAlignment, 5);
  rec.clear();
  value("align", 9);
  EXPECT_EQ(rec.numbers(), std::vector<int>{3305});
  EXPECT_EQ(kinds(), (std::vector<int>{13, 5, 1, 1, 3, 2, 2, 2}));
  // The defaults start a new, empty stack.
  feOptionDefaults(s);
  EXPECT_EQ(s.alignStack.top, nullptr);
}

TEST_F(FeOptionReceiverTest, SuboptionArrays) {
  // 6 stands for ansi and 2 for typeptr, and a minus sign turns a suboption off. The walk takes 6,
  // reports 2 and ends there, so the -6 behind it never clears ansialias.
  list("alias", {6, 2, -6});
  EXPECT_TRUE(s.ansialias);
  ASSERT_EQ(rec.numbers(), std::vector<int>{3763});
  EXPECT_EQ(rec.insert(0, 0), "typeptr");
  EXPECT_EQ(rec.insert(0, 1), "alias");
  EXPECT_TRUE(s.ansialias); // the walk stopped at typeptr, before -6
  rec.clear();
  list("alias", {-6});
  EXPECT_FALSE(s.ansialias);
  EXPECT_TRUE(rec.reports.empty());

  list("ignprag", {3});
  EXPECT_FALSE(s.honourDisjoint);
  EXPECT_TRUE(s.honourIsolatedCall);
  // Put back by hand, here and after the next list, so that each list is judged by what it clears
  // itself: 3 the first setting, 4 the second, 5 both and 2 neither.
  s.honourDisjoint = true;
  list("ignprag", {4});
  EXPECT_TRUE(s.honourDisjoint);
  EXPECT_FALSE(s.honourIsolatedCall);
  s.honourIsolatedCall = true;
  list("ignprag", {2});
  EXPECT_TRUE(s.honourDisjoint && s.honourIsolatedCall);
  list("ignprag", {5});
  EXPECT_FALSE(s.honourDisjoint || s.honourIsolatedCall);
}

TEST_F(FeOptionReceiverTest, SettingsStoredByOperations) {
  flag("attr", true);
  EXPECT_EQ(s.attr, 1);
  value("attr", 0, 1);
  EXPECT_EQ(s.attr, 2);
  // attr still reads 2 after the off form, whereas the off form of xref does clear crossReference.
  flag("attr", false);
  EXPECT_EQ(s.attr, 2);
  flag("xref", true);
  EXPECT_EQ(s.xref, 1);
  EXPECT_TRUE(s.crossReference);
  flag("xref", false);
  EXPECT_FALSE(s.crossReference);
  value("xref", 0, 1);
  EXPECT_EQ(s.xref, 2);
  EXPECT_TRUE(s.crossReference);

  // One value sets four things: both browse flags, the level and the option text.
  value("browse", 2);
  EXPECT_TRUE(s.browseFull && s.browse);
  EXPECT_EQ(s.browseLevel, 2);
  EXPECT_EQ(s.bText, "-qbrowsefull");

  value("chars", 0);
  EXPECT_TRUE(s.signedChars);
  value("chars", 1);
  EXPECT_FALSE(s.signedChars);
  value("bitfields", 0);
  EXPECT_TRUE(s.signedBitfields);

  flag("Q", true);
  EXPECT_EQ(s.inlineMode, 2);
  given("Q!");
  EXPECT_EQ(s.inlineMode, 1);
  flag("P", true);
  EXPECT_FALSE(s.p);
  flag("g", true);
  EXPECT_TRUE(s.debug && s.linedebug);
  // Off is stored as 2, not as 0, so it stays distinct from the 1 stored for on.
  flag("vftable", false);
  EXPECT_EQ(s.vftable, 2);
  flag("vftable", true);
  EXPECT_EQ(s.vftable, 1);
  flag("stdinc", false);
  EXPECT_TRUE(s.stdincOff);
  flag("syntaxonly", true);
  EXPECT_TRUE(s.syntaxonly);
  EXPECT_FALSE(s.listingSuppress);
  // The value is stored one higher, 2 as 3 and 0 as 1. The rtti value below is shifted likewise,
  // which leaves 0 for its off form.
  value("objmodel", 2);
  EXPECT_EQ(s.objectModel, 3);
  value("objmodel", 0);
  EXPECT_EQ(s.objectModel, 1);
  value("rtti", 1, 1);
  EXPECT_EQ(s.rttiMode, 2);
  flag("rtti", false);
  EXPECT_EQ(s.rttiMode, 0);
  value("tabsize", 4);
  EXPECT_EQ(pp.tabWidth, 4u);
  value("nestinc", 12);
  EXPECT_EQ(pp.includeNesting, 12u);
  flag("exppragma", true);
  EXPECT_TRUE(pp.exppragma);

  // Filled by hand because tempinc needs a text and a switch together. Turning it off drops the
  // directory too, although the argument still carries "tmpl".
  FeOptionArg temp;
  temp.text = "tmpl";
  feInvokeOption(r, optionReceiverEntry("tempinc", 1), temp);
  EXPECT_TRUE(s.tempinc);
  EXPECT_EQ(s.tempincDir, "tmpl");
  temp.on = false;
  feInvokeOption(r, optionReceiverEntry("tempinc", 1), temp);
  EXPECT_FALSE(s.tempinc);
  EXPECT_FALSE(s.tempincDir.has_value());

  text("tovro", "abc");
  text("tovro", "N::C"); // a second class is asked for too
  // Requests are appended in order to a state outside the fixture; the exact comparison needs that
  // list to be empty when the test starts.
  EXPECT_EQ(tovState().releaseOrderRequests, (std::vector<std::string>{"abc", "N::C"}));
  flag("win32s", true);
  EXPECT_EQ(feSharedGenerationSupport().win32s, 1);
  flag("win32s", false);
  EXPECT_EQ(feSharedGenerationSupport().win32s, 0);
  FeLayoutOptionRecord layout;
  flag("autoimported", true); // no record yet: nothing stored
  // The option stores through this pointer and does nothing while it is null. It is set back to
  // null right after the call, because layout is a local and the pointer would outlive it.
  feLayoutSettings = &layout;
  flag("autoimported", true);
  feLayoutSettings = nullptr;
  EXPECT_EQ(layout.autoimported, 1);
  EXPECT_TRUE(rec.reports.empty());

  rec.clear();
  value("nestinc", 0);
  text("tovro", nullptr);
  EXPECT_EQ(rec.numbers(), (std::vector<int>{3305, 3305}));
  EXPECT_EQ(rec.insert(0, 0), "0");
  EXPECT_EQ(rec.insert(0, 1), "nestinc");
  EXPECT_EQ(rec.insert(1, 1), "tovro");
  EXPECT_EQ(tovState().releaseOrderRequests.size(), 2u); // nothing asked for without a name
}

// D and U share one list, told apart by the undefine flag, which keeps the order in which they
// were given.
TEST_F(FeOptionReceiverTest, ListsOwnedByTheDriver) {
  text("D", "A=1");
  text("U", "B");
  text("I", "inc1;inc2");
  // A directory text of 257 characters is dropped without a report: the list keeps one entry, and
  // the single 3305 checked below belongs to cincl. The text "inc1;inc2" is stored unsplit.
  std::string longDir(257, 'd');
  text("I", longDir.c_str());
  ASSERT_EQ(feDefineTexts().size(), 2u);
  EXPECT_EQ(feDefineTexts()[0].text, "A=1");
  EXPECT_FALSE(feDefineTexts()[0].undefine);
  EXPECT_EQ(feDefineTexts()[1].text, "B");
  EXPECT_TRUE(feDefineTexts()[1].undefine);
  EXPECT_EQ(feIncludeDirTexts(), std::vector<std::string>{"inc1;inc2"});

  // Split at the colons. The empty part between them is reported with an empty insert, while c1
  // and c2 are still stored.
  text("cincl", "c1::c2");
  EXPECT_EQ(feCIncludeLists().first, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_TRUE(s.cIncludeSwitch);
  ASSERT_EQ(rec.numbers(), std::vector<int>{3305});
  EXPECT_EQ(rec.insert(0, 0), "");
  EXPECT_EQ(rec.insert(0, 1), "cincl");
  FeOptionArg off;
  off.on = false;
  feInvokeOption(r, optionReceiverEntry("cincl"), off);
  EXPECT_FALSE(s.cIncludeSwitch);

  rec.clear();
  text("tovincl", "t1;t2");
  EXPECT_EQ(
      feTovIncludeLists().first.size() + feTovIncludeLists().second.size(), 2u);
  // The off form is refused, and the report calls the option "tovinc".
  flag("tovincl", false);
  ASSERT_EQ(rec.numbers(), std::vector<int>{3305});
  EXPECT_EQ(rec.insert(0, 1), "tovinc");
}

TEST_F(FeOptionReceiverTest, DoneChecksLinedebugWhereItExists) {
  s.debug = true;
  // linedebug needs bit 8, which mask 0xc1 lacks, so -g without it passes unnoticed at first.
  s.linedebug = false;
  feOptionsDone(s);
  EXPECT_TRUE(rec.reports.empty());
  EXPECT_FALSE(s.linedebug);

  // Adds to the mask instead of replacing it. With bit 8 present, the same settings are now
  // reported and linedebug is switched on, so a second feOptionsDone finds nothing more to report.
  feTargetMaskSelect(1024);
  feOptionsDone(s);
  ASSERT_EQ(rec.numbers(), std::vector<int>{3791});
  EXPECT_EQ(rec.insert(0, 0), "-g");
  EXPECT_EQ(rec.insert(0, 1), "-qnolinedebug");
  EXPECT_TRUE(s.linedebug);
  feOptionsDone(s);
  EXPECT_EQ(rec.reports.size(), 1u);

  // The limit is four times the severity for 0 to 3. Severity 4, which maxerr stores without a
  // letter, becomes the largest 32-bit value.
  const uint32_t limits[] = {0, 4, 8, 12, 0xffffffffu};
  for (uint8_t sev = 0; sev < 5; ++sev) {
    s.maxerrSeverity = sev;
    feOptionsDone(s);
    EXPECT_EQ(s.severityLimit, limits[sev]);
  }
}

} // namespace
