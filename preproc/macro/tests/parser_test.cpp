// The open-code parser in whole runs: reductions listed under DEBUGMA, the error productions'
// messages and the recovery's insertion, deletion and end-of-input handling.
#include "fake_pli_services.hpp"
#include "macro_driver.h"
#include "macro_run.h"
#include "pp_runtime_services.hpp"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using pp::test::PpTestCompiler;

// The vectors numbers, inserts and lines run in parallel: index i in each belongs to the same
// message, because run() pushes to the three together. Tests rely on this to look up an insert by
// the position of its message number.
struct Outcome {
  std::vector<int32_t> numbers;
  std::vector<std::string> inserts; // first insert of each message
  std::vector<int32_t> lines;       // of each message
  std::vector<int> rules;           // DEBUGMA lines
  std::vector<std::string> output;
  int return_code = 0;
};

// Runs the macro phase once over the given records and gathers what the tests compare. The
// compiler, services and run state are local, so nothing such as a declared name or a counter
// value carries over from one call to the next.
Outcome run(std::vector<std::string> source, const std::string &options = "DEBUGMA",
            const std::function<void(PpTestCompiler &)> &setup = {}) {
  PpTestCompiler compiler;
  compiler.options().flags = PP_OPT_SOURCE;
  compiler.setOptionString(options);
  // The callback comes after the flags and the option string, so a test can overwrite single
  // option fields. An empty std::function would throw when called, hence the test for it.
  if (setup)
    setup(compiler);
  compiler.setSource(std::move(source));
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  pp::macro::runBmmacro(compiler.control(), state, pli);
  compiler.finishRun();
  Outcome r;
  for (const auto &m : compiler.messages()) {
    r.numbers.push_back(m.number);
    // A message without inserts still gets an entry, the empty string; skipping it would shift the
    // later entries against numbers.
    r.inserts.push_back(m.inserts.empty() ? "" : m.inserts[0]);
    r.lines.push_back(m.line);
  }
  // A DEBUGMA line is the rule number right-aligned in 20 columns and nothing else.
  for (const std::string &line : compiler.listing()) {
    // A blank line gives npos here and has to be skipped before the substr below, which would
    // throw for a start beyond the end of the line.
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line.rfind("<page>", 0) == 0)
      continue;
    // Cuts the line down to its nonblank stretch. Rule 301 is listed as 17 blanks and three
    // digits: first is 17, the text has length 3, and 17 + 3 gives the 20 columns asked for below.
    // A number that ends in another column is not taken as a rule.
    const std::string text = line.substr(first, line.find_last_not_of(' ') + 1 - first);
    if (!text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), ::isdigit) &&
        first + text.size() == 20)
      r.rules.push_back(std::stoi(text));
  }
  for (const auto &o : compiler.outputs()) {
    std::string t = o.text;
    // Trailing blanks are dropped so that expected records need no padding. For a record of blanks
    // find_last_not_of gives npos, npos + 1 wraps to 0, and the erase leaves an empty string.
    t.erase(t.find_last_not_of(' ') + 1);
    r.output.push_back(t);
  }
  r.return_code = compiler.control()->return_code;
  // Placed here, the check that the storage blocks have been given back applies to each test that
  // calls run(). It is an EXPECT, so the outcome is still returned when it fails.
  EXPECT_EQ(compiler.blocksHeld(), 0u);
  return r;
}

// Filters a rule list but keeps its order and its duplicates. The order of keep does not matter,
// so a test's expected vector states the order of the reductions themselves.
std::vector<int> only(const std::vector<int> &all, std::initializer_list<int> keep) {
  std::vector<int> out;
  for (int r : all)
    if (std::find(keep.begin(), keep.end(), r) != keep.end())
      out.push_back(r);
  return out;
}

bool has(const std::vector<int32_t> &numbers, int32_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

TEST(OpenCodeParser, DebugmaListsTheReducedRulesInOrder) {
  const Outcome r = run({" %DCL X FIXED;", " %L: DO;", " %X = 1;", " %END L;", " TEXT;"});
  // Rule 301 is named once in the filter but expected twice, before 290 and again before 392,
  // since duplicates survive. The filter leaves out other rules, so further reductions in the
  // listing do not disturb the test.
  EXPECT_EQ(only(r.rules, {290, 291, 374, 351, 451, 392, 348, 288, 301}),
            (std::vector<int>{301, 290, 291, 374, 351, 451, 301, 392, 348, 288}));
  EXPECT_TRUE(r.numbers.empty());
  EXPECT_EQ(r.output, std::vector<std::string>{" TEXT;"});
}

TEST(OpenCodeParser, ActivateListItems) {
  const Outcome r = run({" %ACT A, B NORESCAN;"});
  // 504 and 505 are in the filter although they are not expected: this asserts that they were not
  // reduced for this list.
  EXPECT_EQ(only(r.rules, {503, 504, 505, 506}), (std::vector<int>{503, 506}));
}

TEST(OpenCodeParser, ElseWithoutPercentIsReportedAndAccepted) {
  // A ";" ends statement mode, so a plain ELSE reaches the parser only inside a statement.
  const Outcome r = run({" %DCL (X, Y) FIXED;", " %IF 1 %THEN %X = 1 ELSE %Y = 2;"});
  // Rule 352 after rule 35 below shows that parsing went on past the two messages. The rules can
  // be compared here because run() is left at its default option DEBUGMA.
  EXPECT_EQ(r.numbers, (std::vector<int32_t>{8627, 8307}));
  EXPECT_EQ(only(r.rules, {35, 352}), (std::vector<int>{35, 352}));
}

TEST(OpenCodeParser, SemicolonMissingAfterAnIfUnitIsReportedAtTheIf) {
  const Outcome r = run({" %DCL (X, Y) FIXED;", " %IF 1 %THEN", " %X = 1", " %Y = 2;", " Y"}, "");
  EXPECT_EQ(r.numbers, std::vector<int32_t>{8627});
  // The message carries record 2, where the %IF stands, and not record 3, where the semicolon is
  // missing. The value 2 in the output shows that the assignment on record 4 was still carried
  // out.
  EXPECT_EQ(r.lines, std::vector<int32_t>{2});
  EXPECT_EQ(r.output, std::vector<std::string>{"        2"}); // Y in eight columns
  // Inside a %DO group of the clause the group is the open construct; after the %IF it is none.
  EXPECT_EQ(run({" %DCL X FIXED;", " %IF 1 %THEN %DO; %X = 1 %X = 2; %END;"}, "").numbers,
            std::vector<int32_t>{8351});
  EXPECT_EQ(run({" %DCL X FIXED;", " %IF 1 %THEN %X = 1;", " %X = 2 %X = 3;"}, "").numbers,
            std::vector<int32_t>{8351});
}

TEST(OpenCodeParser, SelectIsRejectedInOpenCode) {
  for (const char *text : {" %SELECT;", " %SELECT (X);", " %WHEN (1) %X = 2;"}) {
    const Outcome r = run({text}, "");
    // Equality demands exactly one message per text. In the %WHEN case the undeclared X therefore
    // draws no 8317 of its own, which an assignment to an undeclared name otherwise does.
    EXPECT_EQ(r.numbers, std::vector<int32_t>{8703}) << text;
  }
}

TEST(OpenCodeParser, MissingSemicolonBeforeTheNextStatementIsInserted) {
  const Outcome r = run({" %DCL (X, Y) FIXED;", " %X = 1 %Y = 2;"}, "");
  EXPECT_EQ(r.numbers, std::vector<int32_t>{8351});
  EXPECT_EQ(r.inserts, std::vector<std::string>{"1='';''"});
}

TEST(OpenCodeParser, StrayParenthesisIsDropped) {
  const Outcome r = run({" %DCL (X, Y) FIXED;", " %X = (1 + 2));", " %Y = 3;"}, "");
  // The first ")" already closes the expression and the second has no partner. A single message
  // also shows that the assignment on the next record parses without a follow-on error.
  EXPECT_EQ(r.numbers, std::vector<int32_t>{8315});
}

// The depth adds up over the records: 60 + 70 + 20 opening parentheses and 70 + 70 + 10 closing
// ones, 150 each. Each record starts with a blank to keep column 1 free.
TEST(OpenCodeParser, DeepParenthesesNeedNoMessage) {
  // 150 levels over records (column 1 is outside the margins).
  const Outcome deeper =
      run({" %DCL X FIXED;", " %X = " + std::string(60, '('), " " + std::string(70, '('),
           " " + std::string(20, '(') + "1", " " + std::string(70, ')'), " " + std::string(70, ')'),
           " " + std::string(10, ')') + ";"},
          "");
  EXPECT_TRUE(deeper.numbers.empty());
}

TEST(OpenCodeParser, SyntaxErrorAtEndOfInputEndsTheRun) {
  const Outcome r = run({" A = 1;", " %X = "}, "");
  // Looked up with has() and not compared as a whole list, so other messages may accompany 9301.
  EXPECT_TRUE(has(r.numbers, 9301));
  EXPECT_EQ(r.return_code, 16);
}

TEST(OpenCodeParser, ReplaceValueIsNoOuterConcatenation) {
  // The two statements differ in the parentheses alone. The bare concatenation must draw some
  // message, whichever it is, while the parenthesized one must draw none.
  EXPECT_FALSE(run({" %REPLACE A WITH 'X' || 'Y';"}, "").numbers.empty());
  EXPECT_TRUE(run({" %REPLACE A WITH ('X' || 'Y');"}, "").numbers.empty());
}

TEST(OpenCodeParser, SomeKeywordsServeAsVariableNames) {
  // FIXED stands in one declaration both as a variable name and as the attribute, and is then an
  // assignment target. DO in the same target position must be reported.
  EXPECT_TRUE(run({" %DCL (FIXED, TRACE) FIXED;", " %FIXED = 1; %TRACE = 2;"}, "").numbers.empty());
  EXPECT_FALSE(run({" %DO = 1;"}, "").numbers.empty());
}

TEST(OpenCodeParser, ErrorProductionsReportTheirMessages) {
  struct Case {
    const char *text;
    int32_t message;
    const char *insert;
  } cases[] = {
      {" %DCL;", 8723, ""},     {" %GOTO;", 8602, ""},
      {" %INCLUDE;", 8733, ""}, {" %X;", 8715, ""},
      {" %X = ;", 8630, ""},    {" %IF 1;", 8637, ""},
      {" %RESCAN;", 8709, ""},  {" %DO X;", 8605, ""},
      {" %END;", 8683, ""},     {" %A = 1 + DO;", 8645, "1=''DO''"},
  };
  for (const Case &c : cases) {
    const Outcome r = run({c.text}, "");
    if (c.message == 0) {
      EXPECT_TRUE(r.numbers.empty()) << c.text;
      continue;
    }
    // An ASSERT, because the failure text of the next check reads numbers[0], which an empty list
    // does not have. It ends the whole test, so the cases after a failing one do not run.
    ASSERT_FALSE(r.numbers.empty()) << c.text;
    EXPECT_TRUE(has(r.numbers, c.message)) << c.text << " gave " << r.numbers[0];
    // A row with an empty insert leaves the insert unchecked. Otherwise it is taken from the
    // message's own position, since other messages may precede the expected one.
    if (*c.insert) {
      const auto at = std::find(r.numbers.begin(), r.numbers.end(), c.message) - r.numbers.begin();
      EXPECT_EQ(r.inserts[static_cast<size_t>(at)], c.insert) << c.text;
    }
  }
}

TEST(OpenCodeParser, StatementsLeaveTheOutputAndTextStays) {
  const Outcome r = run({" A = 1; %X = 2; B = 3;", " %Y = 4;", " C = 5;"}, "");
  // A statement amid text is replaced by blanks, so the text behind it keeps its column: "%X = 2;"
  // has 7 characters, which with the blank on either side makes 9 blanks, and B stays in column
  // 17. The record that holds nothing but a statement is not written at all.
  EXPECT_EQ(r.output, (std::vector<std::string>{" A = 1;         B = 3;", " C = 5;"}));
}

} // namespace

namespace {

// Declared variables, assignments and their replacement in open text.
TEST(OpenCodeStatements, DeclaredVariablesAreAssignedAndReplaced) {
  // The replacement of A is itself scanned again: A gives B, and B gives C. N is 6 * 7 - 2 = 40,
  // shown without padding under FIXED(BIN). After %DEACT the last A stays as it is, although its
  // value is still set.
  const Outcome r = run({" %DCL A CHAR, B CHAR, N FIXED;", " %B = 'C';", " %A = 'B';",
                         " %N = 6 * 7 - 2;", " X = A + N;", " %DEACT A;", " Y = A;"},
                        "FIXED(BIN)");
  EXPECT_TRUE(r.numbers.empty());
  EXPECT_EQ(r.output, (std::vector<std::string>{" X = C + 40;", " Y = A;"}));
}

TEST(OpenCodeStatements, FixedValuesTakeEightColumnsUnderFixedDecimal) {
  const Outcome r = run({" %DCL N FIXED;", " %N = -5;", " X = N;"}, "");
  // One blank from the source precedes the eight columns of the value, which are six blanks and
  // "-5".
  EXPECT_EQ(r.output, (std::vector<std::string>{" X =       -5;"}));
}

TEST(OpenCodeStatements, ScanAttributesSetTheActivationMarks) {
  const Outcome r = run(
      {" %DCL (A, B) CHAR SCAN, C CHAR NOSCAN;", " %A = 'B';", " %B = 'Q';", " %C = 'Q';", " A C"},
      "");
  EXPECT_TRUE(r.numbers.empty());
  // A becomes B and stops there: under SCAN the inserted text is not replaced again, or Q would
  // appear. C is NOSCAN and stays in the text although it has a value.
  EXPECT_EQ(r.output, (std::vector<std::string>{" B C"}));
}

// value is what N shows after the assignment, also where the arithmetic was reported; messages is
// the complete list in order.
struct ArithmeticCase {
  const char *expression;
  const char *options;
  int32_t value;
  std::vector<int32_t> messages;
};

TEST(OpenCodeStatements, FixedArithmeticFollowsItsLimits) {
  // A reported overflow still yields a value. Under the default options five digits are kept:
  // 99999 + 1 = 100000 shows 0, and -99999 - 2 = -100001 shows -1. Division truncates toward zero,
  // so -7 / 2 is -3, and // gives the remainder with the sign of the dividend, -1. In '1 2' the
  // number ends at the inner blank, which leaves 1 and two messages.
  const ArithmeticCase cases[] = {
      {"2147483647 + 1", "FIXED(BIN)", 0, {8676}},
      {"99999 + 1", "", 0, {8659}},
      {"-99999 - 2", "", -1, {8659}},
      {"7 / 0", "FIXED(BIN)", 0, {8676}},
      {"7 // 0", "FIXED(BIN)", 0, {8676}},
      {"-7 / 2", "FIXED(BIN)", -3, {}},
      {"-7 // 2", "FIXED(BIN)", -1, {}},
      {"'0FFX' + 0", "FIXED(BIN)", 255, {}},
      {"'1 2' + 0", "FIXED(BIN)", 1, {8658, 8720}},
      {"(1 + 2) * 3", "FIXED(BIN)", 9, {}},
  };
  for (const ArithmeticCase &c : cases) {
    const Outcome r =
        run({" %DCL N FIXED;", std::string(" %N = ") + c.expression + ";", " X = N;"}, c.options);
    EXPECT_EQ(r.numbers, c.messages) << c.expression;
    ASSERT_EQ(r.output.size(), 1u) << c.expression;
    // Strips the five characters " X = " and the final ";". From " X = -3;", of size 8, two
    // characters are taken from offset 5, "-3". Under decimal options the value has leading
    // blanks, which stoi skips.
    const std::string shown = r.output[0].substr(5, r.output[0].size() - 6);
    EXPECT_EQ(std::stoi(shown), c.value) << c.expression << " gave " << r.output[0];
  }
}

TEST(OpenCodeStatements, ConcatenationJoinsTextsAndNumbers) {
  // FIXED(BIN) makes the number 1 a single character in the result; under the default options it
  // would bring its eight columns along.
  const Outcome r = run({" %DCL S CHAR;", " %S = 'A' || 1 || ('B' || 'C');", " S"}, "FIXED(BIN)");
  EXPECT_TRUE(r.numbers.empty());
  EXPECT_EQ(r.output, (std::vector<std::string>{" A1BC"}));
}

TEST(OpenCodeStatements, UndeclaredNameIsDeclaredCharacterOnce) {
  const Outcome r = run({" %U = 'V';", " %U = 'W';", " U"}, "");
  // One 8317 for two assignments: the first declares U, the second finds it declared. The output W
  // shows that both were carried out.
  EXPECT_EQ(r.numbers, std::vector<int32_t>{8317});
  EXPECT_EQ(r.output, (std::vector<std::string>{" W"}));
}

TEST(OpenCodeStatements, TwopassCopyOfADeclarationIsNoscanUntilItsOwnRecord) {
  const Outcome r = run({" A", " %DCL A CHAR;", " %A = 'X';", " A"}, "DFT(TWOPASS)");
  EXPECT_TRUE(r.numbers.empty());
  EXPECT_EQ(r.output, (std::vector<std::string>{" A", " X"}));
  // An internal name's copy and its own record are one declaration.
  const Outcome internal =
      run({" A", " %DCL A CHAR INTERNAL;", " %A = 'X';", " A"}, "DFT(TWOPASS)");
  EXPECT_TRUE(internal.numbers.empty());
  EXPECT_EQ(internal.output.front(), " A");
}

TEST(OpenCodeStatements, AssignmentTargetsAreChecked) {
  // The text is first reported as no number and then as unfit for the target, in that order. A
  // subscript on a variable declared without bounds is a different error, with a message of its
  // own.
  EXPECT_EQ(run({" %DCL N FIXED;", " %N = 'X';"}, "").numbers, (std::vector<int32_t>{8658, 8650}));
  EXPECT_EQ(run({" %DCL N FIXED;", " %N(1) = 2;"}, "").numbers, std::vector<int32_t>{8628});
}

} // namespace

namespace {

// name becomes part of the GoogleTest test name, so it must be unique within its instantiation and
// consist of letters and digits.
struct IfCase {
  const char *name;
  std::vector<std::string> source;
  std::vector<std::string> output;
  std::vector<int32_t> messages;
};

class OpenCodeIf : public ::testing::TestWithParam<IfCase> {};

// One body serves both instantiations, Conditions and Flow. FIXED(BIN) is fixed here, so a row
// that shows a number expects it without padding, as in " X 1".
TEST_P(OpenCodeIf, ClausesAreTakenOrSkipped) {
  const IfCase &c = GetParam();
  const Outcome r = run(c.source, "FIXED(BIN)");
  EXPECT_EQ(r.output, c.output);
  EXPECT_EQ(r.numbers, c.messages);
}

// Taken text keeps its source column, and the expected blanks are counted from the record: in "
// %IF ' 0' %THEN %DO; SKIPPED %END; AFTER" the word AFTER starts in column 36, hence 35 blanks. An
// empty message list can prove that a clause was skipped: a condition such as 'A' draws 8658 and
// 8726 when evaluated, so the inner %IF 'X' without messages was not evaluated.
INSTANTIATE_TEST_SUITE_P(
    Conditions, OpenCodeIf,
    ::testing::Values(
        IfCase{"ZeroSkips", {" %IF 0 %THEN %DO;", " SKIPPED", " %END;", " AFTER"}, {" AFTER"}, {}},
        IfCase{"BlankZeroTextSkips",
               {" %IF ' 0' %THEN %DO; SKIPPED %END; AFTER"},
               {std::string(35, ' ') + "AFTER"},
               {}},
        IfCase{"TextThatIsNoNumberIsTrue",
               {" %IF 'A' %THEN %DO; TAKEN %END;"},
               {std::string(20, ' ') + "TAKEN"},
               {8658, 8726}},
        IfCase{"ElseTakesTheOtherClause",
               {" %IF 1 = 2 %THEN %DO; A %END;", " %ELSE %DO; B %END;"},
               {std::string(12, ' ') + "B"},
               {}},
        IfCase{"InnerIfOfASkippedClauseIsNotEvaluated",
               {" %IF 0 %THEN %DO;", " %IF 'X' %THEN %DO; A %END; %ELSE %DO; B %END;", " %END;",
                " %ELSE %DO; C %END;"},
               {std::string(12, ' ') + "C"},
               {}},
        IfCase{"AssignmentOfASkippedClauseIsNotPerformed",
               {" %DCL N FIXED;", " %N = 1;", " %IF 0 %THEN %N = 2;", " X N"},
               {" X 1"},
               {}},
        IfCase{"TextComparisonPadsWithBlanks",
               {" %IF 'AB' = 'AB  ' & 'AB' < 'ABC' %THEN %DO; T %END;"},
               {"                                             T"},
               {}},
        IfCase{"NumberAgainstTextThatIsNoNumber",
               {" %IF 1 = 'A' %THEN %DO; T %END;"},
               {},
               {8658, 8725}},
        IfCase{"NotAndAnd",
               {" %IF ^'0' %THEN %DO; T1 %END;", " %IF -5 & 1 %THEN %DO; T2 %END;"},
               {"                     T1"},
               {}},
        IfCase{"ComparisonUsedAsANumber",
               {" %IF (1 = 1) + 1 %THEN %DO; T %END;"},
               {std::string(28, ' ') + "T"},
               {8720}}),
    [](const ::testing::TestParamInfo<IfCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// In the first row the skipped %X = 1 names an undeclared variable; no 8317 is expected, so the
// statement was not performed. A refused backward %GOTO lets the run go on with the next record,
// and B; is still written. When the input ends during the label search, the text passed over is
// not written, hence the empty output. For %END M inside group N one message is expected, so the
// second %END M finds its group.
INSTANTIATE_TEST_SUITE_P(
    Flow, OpenCodeIf,
    ::testing::Values(
        IfCase{"ForwardGotoSkipsToItsLabel",
               {" A;", " %GOTO L;", " SKIPPED; %X = 1;", " %L: ;", " B;"},
               {" A;", " B;"},
               {}},
        IfCase{"LabelInsideASkippedStatementEndsIt",
               {" A;", " %GOTO L;", " %X = 1 %L: ;", " B;"},
               {" A;", " B;"},
               {}},
        IfCase{"LabelAfterAnOperatorInASkippedStatement",
               {" A;", " %GOTO L;", " %X = %L: ;", " B;"},
               {" A;", " B;"},
               {}},
        IfCase{"LabelInASkippedDeclaration",
               {" A;", " %GOTO L;", " %DCL (X %L: ;", " B;"},
               {" A;", " B;"},
               {}},
        IfCase{
            "BackwardGotoIsRefused", {" %L: ;", " A;", " %GOTO L;", " B;"}, {" A;", " B;"}, {8669}},
        IfCase{"ReservedWordsAreNoLabels",
               {" %END: ; %X: ELSE: ; %DEACTIVATE: ; %NOTE: ; %LABEL: ;", " A;"},
               {" A;"},
               {8305, 8305, 8305, 8305}},
        IfCase{"EndWithoutDo", {" %END;", " A;"}, {" A;"}, {8683}},
        IfCase{"EndNamingAnOuterLabel",
               {" %M: DO;", " %N: DO;", " %END M;", " %END M;", " A;"},
               {" A;"},
               {8689}},
        IfCase{"LabelledGroupClosedByItsLabel",
               {" %M: DO;", " %N: DO;", " X;", " %END N;", " %END M;"},
               {" X;"},
               {}},
        IfCase{"InputEndsDuringTheLabelSearch", {" %GOTO NOWHERE;", " A;"}, {}, {9048}}),
    [](const ::testing::TestParamInfo<IfCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(OpenCodeStatements, ReplaceDeclaresAndAssignsItsConstant) {
  const Outcome r = run({" %REPLACE T WITH 'IT''S';", " %REPLACE N BY -5;", " %REPLACE M WITH 7;",
                         " X = T; Y = N + M;"},
                        "FIXED(BIN)");
  EXPECT_TRUE(r.numbers.empty());
  // The constant is inserted as written, with its quotes and the doubled quote inside. A text
  // assigned to a CHAR variable appears without them.
  EXPECT_EQ(r.output, (std::vector<std::string>{" X = 'IT''S'; Y = -5 + 7;"}));
}

} // namespace

namespace {

struct BuiltinCase {
  const char *expression;
  const char *options;
  const char *value; // as the text shows it
  std::vector<int32_t> messages;
};

TEST(OpenCodeBuiltins, ComputeTheirValues) {
  // A number used as text takes the form set by the options, so LENGTH(5) is 8 by default and 1
  // under FIXED(BIN). SUBSTR('ABCDE', 2, 5) would end at position 2 + 5 - 1 = 6 of 5; it is
  // reported and gives an empty text. INDEX with a start still counts from the beginning of the
  // text: searching from 4 finds C at 6. REPEAT('AB', 2) adds two copies to the first and gives
  // six characters.
  const BuiltinCase cases[] = {
      {"LENGTH('ABC')", "FIXED(BIN)", "3", {}},
      {"LENGTH(5)", "", "       8", {}},
      {"LENGTH(5)", "FIXED(BIN)", "1", {}},
      {"SUBSTR('ABCDE', 2, 3)", "", "BCD", {}},
      {"SUBSTR('ABCDE', 4)", "", "DE", {}},
      {"SUBSTR('ABCDE', 0, 1)", "", "", {8634}},
      {"SUBSTR('ABCDE', 6, 1)", "", "", {8635}},
      {"SUBSTR('ABCDE', 2, 5)", "", "", {8638}},
      {"SUBSTR('ABCDE')", "", "", {8728}},
      {"INDEX('ABCABC', 'CA')", "FIXED(BIN)", "3", {}},
      {"INDEX('ABCABC', 'C', 4)", "FIXED(BIN)", "6", {}},
      {"INDEX('ABC', 'C', 5)", "FIXED(BIN)", "0", {8302}},
      {"VERIFY('AABX', 'AB')", "FIXED(BIN)", "4", {}},
      {"REPEAT('AB', 2)", "", "ABABAB", {}},
      {"QUOTE('IT''S')", "", "'IT''S'", {}},
      {"MAX(3, 9, 4)", "FIXED(BIN)", "9", {}},
      {"MIN(3, 9, -4)", "FIXED(BIN)", "-4", {}},
      {"MAX(3)", "FIXED(BIN)", "3", {8366}},
      {"FIXED('12')", "FIXED(BIN)", "12", {}},
      {"COUNTER()", "", "00001", {}},
      {"CHAR(42, 5)", "DFT(KTW)", "00042", {}},
      {"CHAR(-42)", "DFT(KTW)", "42", {}},
      {"CHAR(42, 16)", "DFT(KTW)", "42", {8301}},
  };
  for (const BuiltinCase &c : cases) {
    // The angle brackets make an empty value and leading or trailing blanks visible. Without the
    // closing one, run() would cut off trailing blanks of the value with the rest of the record.
    const Outcome r =
        run({" %DCL S CHAR SCAN;", std::string(" %S = ") + c.expression + ";", " <S>"}, c.options);
    EXPECT_EQ(r.numbers, c.messages) << c.expression;
    ASSERT_EQ(r.output.size(), 1u) << c.expression;
    EXPECT_EQ(r.output[0], std::string(" <") + c.value + ">") << c.expression;
  }
}

} // namespace

namespace {

TEST(OpenCodeBuiltins, CompileTimeFromTheOptionBlock) {
  PpTestCompiler compiler;
  PP_OPTION_BLOCK &o = compiler.options();
  // The option fields hold bare characters: each length counts the digits only, and the
  // terminating null of the literal is not copied.
  std::memcpy(o.date_year, "2026", 4);
  std::memcpy(o.date_month, "01", 2);
  std::memcpy(o.date_day, "05", 2);
  std::memcpy(o.time_hour, "10", 2);
  std::memcpy(o.time_minute, "07", 2);
  std::memcpy(o.time_second, "09", 2);
  std::memcpy(o.time_thousandths, "123", 3);
  compiler.setSource(
      {" %DCL (T, D) CHAR SCAN;", " %T = COMPILETIME(); %D = COMPILEDATE();", " <T> <D>"});
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  pp::macro::runBmmacro(compiler.control(), state, pli);
  compiler.finishRun();
  ASSERT_EQ(compiler.outputs().size(), 1u);
  const std::string text = compiler.outputs()[0].text;
  // COMPILETIME shows the day "05" with a blank for its leading zero, the month as a word and two
  // digits of the year. COMPILEDATE strings the fields together unchanged, year to thousandths: 4
  // + 2 + 2 + 2 + 2 + 2 + 3 = 17 digits.
  EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1),
            " < 5.JAN.26 10:07:09> <20260105100709123>");
  EXPECT_TRUE(compiler.messages().empty());
}

// The 100,000th reference wraps to "00000" with 8666.
TEST(OpenCodeBuiltins, CounterWrapsAtItsHundredThousandthReference) {
  std::vector<std::string> source{" %DCL C CHAR;"};
  // 20,000 records with five references each make exactly 100,000. The declaration is record 1, so
  // the last assignment is record 20001, where the message is expected. C then holds the
  // references 99996 to 99999 followed by the wrapped 00000.
  for (int i = 0; i < 20000; ++i)
    source.push_back(" %C = COUNTER() || COUNTER() || COUNTER() || COUNTER() || COUNTER();");
  source.push_back(" C");
  const Outcome r = run(source, "");
  EXPECT_EQ(r.numbers, std::vector<int32_t>{8666});
  EXPECT_EQ(r.lines, std::vector<int32_t>{20001});
  EXPECT_EQ(r.output, std::vector<std::string>{" 9999699997999989999900000"});
}

} // namespace

namespace {

// A binding that has no string compare yet, as the fallback binding of a plug-in.
class NoCompare : public pp::test::FakePliServices {
public:
  // The text ends with the name of the entry, which the test below expects as the insert of
  // message 9399.
  int32_t ORXPBCCA(const char *, int32_t, const char *, int32_t) override {
    throw std::logic_error("PL/I run-time entry not available: ORXPBCCA");
  }
};

TEST(OpenCodeStatements, MissingRunTimeEntryEndsTheRunWith9399) {
  PpTestCompiler compiler;
  compiler.setSource({" %DCL A CHAR;", " %A = 'X';", " A"});
  // Handed to the run directly and not through RuntimePliServices as elsewhere, so the call
  // reaches the throwing override.
  NoCompare pli;
  MACRO_RUN_STATE state{};
  pp::macro::runBmmacro(compiler.control(), state, pli);
  compiler.finishRun();
  EXPECT_EQ(compiler.control()->return_code, 16);
  ASSERT_EQ(compiler.messages().size(), 1u);
  EXPECT_EQ(compiler.messages()[0].number, 9399);
  EXPECT_EQ(compiler.messages()[0].inserts[0], "1='ORXPBCCA'");
  // The early end must still clean up: termination is called exactly once and no storage block
  // stays held.
  EXPECT_EQ(compiler.callCount(pp::test::Service::Term), 1);
  EXPECT_EQ(compiler.blocksHeld(), 0u);
}

// Each level holds its marker and its name on the member-name stack: once they no longer fit the
// include is dropped as too deep, and the run ends there.
TEST(OpenCodeInclude, AMemberIncludingItselfEndsTheRunWith9315) {
  PpTestCompiler compiler;
  compiler.setSource({" A;", " %INCLUDE SELF;", " B;"});
  compiler.addMember("SELF", {" S; %INCLUDE SELF;"});
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  pp::macro::runBmmacro(compiler.control(), state, pli);
  compiler.finishRun();
  EXPECT_EQ(compiler.control()->return_code, 16);
  ASSERT_EQ(compiler.messages().size(), 1u);
  EXPECT_EQ(compiler.messages()[0].number, 9315);
  int opened = 0;
  // Adds 1 for each logged call that starts with this text, since the comparison yields 0 or 1.
  // rfind with position 0 tests the prefix alone.
  for (const std::string &call : compiler.calls())
    opened += call.rfind("INPUT fn=2 member='SELF' -> ", 0) == 0;
  EXPECT_EQ(opened, 510); // 511 entries: the outer marker, then a marker and a name per level
  EXPECT_EQ(compiler.callCount(pp::test::Service::Term), 1);
  EXPECT_EQ(compiler.blocksHeld(), 0u);
  EXPECT_TRUE(compiler.findings().empty());
}

} // namespace

namespace {

struct QualifiedCase {
  const char *options; // SYSENVLIST and DIM are built-ins only under DEFAULT(KTW) and (KTWREG)
  const char *expression;
  const char *value;
  std::vector<int32_t> messages;
};

TEST(OpenCodeBuiltins, TranslationTargetSystemAndSubstringsOfResults) {
  // (a:b) names the first and last position, (a::n) a start and a length: from HELLO, (2:3) gives
  // EL and (2::3) gives ELL. A range that leaves the value is reported and the whole value is
  // used, as in T(4::5), which would end at 4 + 5 - 1 = 8 of 5. COLLATE() starts with byte 0, so
  // position 66 holds byte 65, the letter A.
  const QualifiedCase cases[] = {
      {"FIXED(BIN)", "TRANSLATE('ABCA', 'xy', 'AB')", "xyCx", {}},
      {"FIXED(BIN)", "TRANS('ABC', 'x', 'AB')", "x C", {}}, // the replacement padded with blanks
      {"FIXED(BIN)", "TRANSLATE('ABA', 'xz', 'AA')", "xBx", {}}, // the first occurrence counts
      {"FIXED(BIN)", "TRANSLATE('A' || 'B', 'AB')", "  ", {}},   // every byte value is a position
      {"FIXED(BIN)", "SUBSTR(COLLATE(), 66, 3)", "ABC", {}},
      {"FIXED(BIN)", "LENGTH(COLLATE())", "256", {}},
      {"FIXED(BIN)", "SYSRULESMOD()", "", {}},
      {"DFT(KTW)", "SYSENVLIST()", " WIN ", {}},
      {"FIXED(BIN)", "SYSTEM()", " WIN ", {}},
      {"FIXED(BIN)", "SYSENVQUERY('win')", "1", {}},
      {"FIXED(BIN)", "SYSENVQUERY('WI')", "0", {}},
      {"FIXED(BIN)", "SYSENVQUERY('w')", "0", {}},
      {"FIXED(BIN)", "SYSENVQUERY(' WIN')", "0", {}},
      {"DFT(KTW)", "DIM('A')", "1", {8748}},
      {"FIXED(BIN)", "HBOUND(T, 1)", "1", {8748}},
      {"DFT(KTW)", "SYSENVLIST(2:4)", "WIN", {}},
      {"DFT(KTW)", "SYSENVLIST(2::2)", "WI", {}},
      {"DFT(KTW)", "SYSENVLIST(3::4)", " WIN ", {8722}},
      {"FIXED(BIN)", "COMPILETIME(4::3)", "JAN", {}},
      {"FIXED(BIN)", "SUBSTR('ABC', 1, 2:3)", "", {8728}},
      {"FIXED(BIN)", "T(2:3)", "EL", {}},
      {"FIXED(BIN)", "T(2::3)", "ELL", {}},
      {"FIXED(BIN)", "T(4::5)", "HELLO", {8722}},
      {"FIXED(BIN)", "T(0:1)", "HELLO", {8718}},
      {"FIXED(BIN)", "T(3:2)", "HELLO", {8718}},
      {"FIXED(BIN)", "N(1:2)", "12", {8722}},
      {"FIXED(BIN)", "REPEAT('AB', )", "AB", {}},
      {"FIXED(BIN)", "MAX(1, , 3)", "3", {}},
  };
  for (const QualifiedCase &c : cases) {
    const Outcome r = run({" %DCL (S, T) CHAR SCAN, N FIXED;", " %T = 'HELLO'; %N = 12;",
                           std::string(" %S = ") + c.expression + ";", " <S>"},
                          c.options, [](PpTestCompiler &compiler) {
                            // Needed by the COMPILETIME(4::3) row, which cuts the month name out
                            // of the date.
                            std::memcpy(compiler.options().date_month, "01", 2);
                          });
    EXPECT_EQ(r.numbers, c.messages) << c.expression;
    EXPECT_EQ(r.output, std::vector<std::string>{std::string(" <") + c.value + ">"})
        << c.expression;
  }
}

TEST(OpenCodeBuiltins, TargetSystemCodeSelectsTheSystemWord) {
  // The word comes with a blank on either side, and where there is none a single blank remains.
  // SYSENVQUERY compares without regard to case but with the whole word: VOR, the beginning of
  // VORTPL, still answers 0.
  const std::pair<int16_t, const char *> cases[] = {
      {0, " <0, >"}, {11, " <0, >"}, {1, " <0, VOR >"}, {2, " <1, VORTPL >"}, {10, " <0, WIN >"}};
  // The lambda below copies system through an initializer because a structured binding cannot be
  // captured by its plain name before C++20.
  for (const auto &[system, expected] : cases) {
    const Outcome r =
        run({" %DCL (S, Q) CHAR SCAN;", " %S = SYSTEM(); %Q = SYSENVQUERY('vortpl');", " <Q,S>"},
            "FIXED(BIN)", [system = system](PpTestCompiler &compiler) {
              compiler.options().target_system = system;
            });
    EXPECT_TRUE(r.numbers.empty()) << system;
    EXPECT_EQ(r.output, std::vector<std::string>{expected}) << system;
  }
}

} // namespace

namespace {

struct ArrayCase {
  const char *statements; // after the declarations
  const char *shown;      // the open text " <S>" as written out
  std::vector<int32_t> messages;
};

TEST(OpenCodeArrays, ElementsAreDeclaredSubscriptedAndAssigned) {
  // Elements never assigned count as 0: A(2) + A(1) is 7 + 0, and M(1, 1) adds the last digit of
  // "560". "3034" joins four results: 3 for the second dimension of M, bounds 0 and 3 of C, and
  // its 4 elements. A surplus subscript is reported and dropped, so A(1, 1) reads A(1).
  const ArrayCase cases[] = {
      {"%A(2) = 7; %S = A(2) + A(1);", "7", {}},
      {"%M(1, 3) = 5; %M(2, 1) = 6; %S = M(1, 3) || M(2, 1) || M(1, 1);", "560", {}},
      {"%C(0) = 'X'; %C(3) = 'Y'; %S = C(0) || C(3);", "XY", {}},
      {"%C(1) = 'HELLO'; %S = C(1, 2::3);", "ELL", {}},
      {"%A(1) = 4; %A(3) = 9; %S = A(4);", "4", {8730}},       // beyond: the lower bound
      {"%A(1) = 4; %S = A('3') + A('B');", "4", {8658, 8730}}, // '3' is 0, 'B' the lower bound
      {"%M(2, 1) = 3; %S = M(2);", "3", {8730}},               // the second: its lower bound
      {"%A(1) = 2; %S = A(1, 1);", "2", {8359}},
      {"%A(1) = 2; %S = A;", "2", {8730}},
      {"%S = DIM(M, 2) || LBOUND(C) || HBOUND(C, 1) || DIM(C);", "3034", {}},
      {"%S = HBOUND(M, 3);", "2", {8750}},
      {"%S = DIM(S);", "1", {8748}},
      {"%S = DIM(A(1));", "3", {8758}},
      {"%S = LBOUND(N);", "-2", {}},
  };
  for (const ArrayCase &c : cases) {
    const Outcome r = run({" %DCL S CHAR SCAN, A(3) FIXED, M(2, 3) FIXED, C(0:3) CHAR, N(-2:2);",
                           std::string(" ") + c.statements, " <S>"},
                          "DFT(KTW)");
    EXPECT_EQ(r.numbers, c.messages) << c.statements;
    EXPECT_EQ(r.output, std::vector<std::string>{std::string(" <") + c.shown + ">"})
        << c.statements;
  }
}

TEST(OpenCodeArrays, DeclaredBoundsAreChecked) {
  // Each row declares A and then asks for its extent, which shows the bounds in force after the
  // message. Reversed, zero or too large bounds end up as a single element, while a refused scan
  // mode leaves the three declared elements intact.
  const std::pair<const char *, std::vector<int32_t>> cases[] = {
      {"%DCL A(0:3) FIXED; %S = DIM(A);", {}},        // four elements
      {"%DCL A(3:0) FIXED; %S = DIM(A);", {8711}},    // (3, 3)
      {"%DCL A(0) FIXED; %S = DIM(A);", {8711}},      // (1, 1)
      {"%DCL A(40000) FIXED; %S = DIM(A);", {8711}},  // (1, 1)
      {"%DCL A(3) FIXED SCAN; %S = DIM(A);", {8706}}, // no scan mode for an array
      {"%DCL A(16000, 16000, 2) FIXED; %S = DIM(A);", {8699}},
      {"%DCL A(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1) FIXED; %S = DIM(A);", {8700}},
      {"%DCL A(*) FIXED; %S = DIM(A);", {8346, 8724}}, // internal under DFT(KTW)
  };
  // Belongs to the rows above by position: k moves on by one per row, inside the comparison of the
  // output. A new row needs its entry here at the same place.
  const char *dims[] = {"4", "1", "1", "1", "3", "1", "1", "1"};
  size_t k = 0;
  for (const auto &[statements, messages] : cases) {
    const Outcome r =
        run({" %DCL S CHAR SCAN;", std::string(" ") + statements, " <S>"}, "DFT(KTW)");
    EXPECT_EQ(r.numbers, messages) << statements;
    EXPECT_EQ(r.output, std::vector<std::string>{std::string(" <") + dims[k++] + ">"})
        << statements;
  }
}

} // namespace

namespace {

TEST(OpenCodeAssignment, SubstringsAndSubscriptsOfTargets) {
  // The assigned text is fitted to the addressed part: 'xy' into three positions becomes "xy" and
  // a blank, so ABCDE turns into "Axy E". A part just behind the end lengthens the text, AB to
  // ABCD. For a refused target the old value stays, as with N and T(1). The undeclared U with a
  // subscript draws 8628 alone.
  const ArrayCase cases[] = {
      {"%T = 'ABCDE'; %T(2::3) = 'xy'; %S = T;", "Axy E", {}},
      {"%T = 'AB'; %T(3:4) = 'CD'; %S = T;", "ABCD", {}},
      {"%C(2) = 'HELLO'; %C(2, 1::1) = 'J'; %S = C(2);", "JELLO", {}},
      {"%N = 1; %N(1::1) = 2; %S = N;", "1", {8608}},
      {"%T = 'A'; %T(1) = 'B'; %S = T;", "A", {8628}},
      {"%A(9) = 7; %S = A(1);", "7", {8730}}, // out of bounds: the lower bound
      {"%U(1) = 'X'; %S = 'Z';", "Z", {8628}},
  };
  for (const ArrayCase &c : cases) {
    const Outcome r = run({" %DCL (S, T) CHAR SCAN, A(3) FIXED, C(0:3) CHAR, N FIXED;",
                           std::string(" ") + c.statements, " <S>"},
                          "DFT(KTW)");
    EXPECT_EQ(r.numbers, c.messages) << c.statements;
    EXPECT_EQ(r.output, std::vector<std::string>{std::string(" <") + c.shown + ">"})
        << c.statements;
  }
}

} // namespace

namespace {

TEST(OpenCodeAssignment, AnAssignedOnlyVariableIsListedWithOneSet) {
  PpTestCompiler compiler;
  compiler.options().flags = PP_OPT_SOURCE;
  compiler.setOptionString("XREF");
  compiler.setSource({" %DCL V CHAR;", " %V = 'A';", " X"});
  pp::test::FakePliServices fake;
  pp::RuntimePliServices pli{fake};
  MACRO_RUN_STATE state{};
  pp::macro::runBmmacro(compiler.control(), state, pli);
  compiler.finishRun();
  std::vector<std::string> lines;
  bool table = false;
  // Taken by value, because the loop trims its own copy of the line.
  for (std::string line : compiler.listing()) {
    line.erase(line.find_last_not_of(' ') + 1);
    // Once the heading has been seen the flag stays set, so lines with the same labels before the
    // table are ignored.
    table = table || line.find("Attrib/Xref Table") != std::string::npos;
    if (table &&
        (line.find("Refs:") != std::string::npos || line.find("Sets:") != std::string::npos))
      lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  // The reference list is empty, and 2 is the record of the assignment; the declaration on record
  // 1 counts as neither.
  EXPECT_EQ(lines, (std::vector<std::string>{"Refs:", "Sets: 2"}));
}

} // namespace

namespace {

TEST(OpenCodeDeclare, AttributesConflictAndRedeclarationsAreChecked) {
  // Scope decides how a second declaration is judged. FIXED against CHAR draws 8644 when both are
  // external and 8606 when both are internal. A repetition with the same attributes is accepted
  // for an external array but draws 8347 for an internal name. Contradicting or doubled attributes
  // within one declaration share 8712.
  const struct {
    const char *options;
    const char *statements;
    std::vector<int32_t> messages;
  } cases[] = {
      {"", "%DCL A FIXED CHAR;", {8712}},
      {"", "%DCL A FIXED FIXED;", {8712}},
      {"", "%DCL A SCAN NOSCAN;", {8712}},
      {"", "%DCL A EXT INT;", {8712}},
      {"", "%DCL A ENTRY FIXED;", {8712, 8347}}, // an ENTRY of an unknown name
      {"", "%DCL A FIXED EXT SCAN;", {}},
      {"", "%DCL A FIXED; %DCL A CHAR;", {8644}}, // both external
      {"SCOPE(INTERNAL)", "%DCL A FIXED; %DCL A CHAR;", {8606}},
      {"", "%DCL A(2) FIXED; %DCL A FIXED;", {8606}},
      {"", "%DCL A(2) FIXED; %DCL A(3) FIXED;", {8732}},
      {"", "%DCL A(2) FIXED; %DCL A(2) FIXED;", {}}, // external by default
      {"", "%DCL A FIXED INT; %DCL A FIXED INT;", {8347}},
      {"SCOPE(INTERNAL)", "%DCL A FIXED; %DCL A FIXED;", {8347}},
      {"DFT(KTW)", "%DCL A FIXED; %DCL A FIXED;", {8347}}, // internal outside the default dialect
      {"", "%DCL INDEX BUILTIN; %DCL N FIXED; %N = INDEX('AB', 'B');", {}},
      {"", "%DCL FOO BUILTIN;", {8640}},
      {"", "%DCL N FIXED; %DCL N BUILTIN;", {8347}},
      {"", "%DCL Q ENTRY;", {8347}},
      {"", "%DCL N FIXED; %DCL N ENTRY;", {8347}},
  };
  for (const auto &c : cases) {
    const Outcome r = run({std::string(" ") + c.statements, " X"}, c.options);
    // The failure text names the options too, because the same statements occur in several rows
    // with different options and different messages.
    EXPECT_EQ(r.numbers, c.messages) << c.options << ": " << c.statements;
  }
}

} // namespace
