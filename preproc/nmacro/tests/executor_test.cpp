// Whole runs: program text written record for record, listing directives
// written as records, activation statements run.
#include "fake_pli_services.hpp"
#include "nmac_entry.h"
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pp::test::PpTestCompiler;

pp::test::FakePliServices g_pli;
void executorEntry(PP_CONTROL_BLOCK *control) { nmac::runMakro(control, g_pli); }

// An output record together with the number of the source line it came from.
struct Written {
  std::string text;
  int32_t line;
};

class ExecutorTest : public ::testing::Test {
protected:
  void SetUp() override { compiler.setProfile(pp::test::Profile::Nmacro); }
  // Checks for held blocks and findings after the run without stopping the test, so the caller's
  // own expectations are still evaluated. The messages and return code stay in compiler for the
  // caller to inspect.
  std::vector<Written> run(std::vector<std::string> source) {
    compiler.setSource(std::move(source));
    compiler.run(executorEntry);
    EXPECT_EQ(compiler.blocksHeld(), 0u);
    for (const auto &finding : compiler.findings())
      ADD_FAILURE() << finding;
    std::vector<Written> out;
    for (const auto &record : compiler.outputs())
      out.push_back({record.text, record.line});
    return out;
  }
  // Numbers come in the order of issue, so a run with any queued message shows the heading 3006
  // first.
  std::vector<int32_t> messages() const {
    std::vector<int32_t> numbers;
    for (const auto &m : compiler.messages())
      numbers.push_back(m.number);
    return numbers;
  }
  PpTestCompiler compiler;
};

// Lengthens but does not cut: a text already wider than the width comes back unchanged.
std::string padded(std::string text, size_t width) {
  if (text.size() < width)
    text.resize(width, ' ');
  return text;
}

TEST_F(ExecutorTest, TextWithoutMacroStatementsComesOutRecordForRecord) {
  // The last record has 80 characters and padded() leaves it so, which makes the test expect the
  // text beyond column 72 to survive. The empty record comes out as 72 blanks, and the *PROCESS
  // record is passed on like text.
  const std::vector<std::string> source = {"AX = 1;", " Y = 2;   /* c */", "", "*PROCESS OPT;",
                                           std::string(80, 'Z')};
  const auto out = run(source);
  ASSERT_EQ(out.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    EXPECT_EQ(out[i].text, padded(source[i], 72)) << i;
    EXPECT_EQ(out[i].line, static_cast<int32_t>(i + 1));
  }
  EXPECT_EQ(compiler.control()->return_code, 0);
  EXPECT_TRUE(compiler.messages().empty());
}

TEST_F(ExecutorTest, DeckOptionMarksEveryRecord) {
  compiler.options().flags = PP_OPT_DECK;
  // One text record and one directive record, because both kinds must carry the flag.
  run({" A;", " %PAGE;"});
  ASSERT_EQ(compiler.outputs().size(), 2u);
  for (const auto &record : compiler.outputs())
    EXPECT_EQ(record.flags, 0x80);
}

TEST_F(ExecutorTest, DirectivesAreWrittenAsRecords) {
  struct Case {
    std::string source;
    std::string record;
    std::vector<int32_t> messages;
  };
  // The SKIP count is written with three digits: a missing one becomes 001, and 1200 is held at
  // 999 and reported with 3265.
  const std::vector<Case> cases = {
      {" %SKIP;", " % SKIP(001);", {}},
      {" %SKIP (7);", " % SKIP(007);", {}},
      {" %SKIP (1200);", " % SKIP(999);", {3006, 3265}},
      {" %PAGE;", " % PAGE;", {}},
      {" %NOPRINT;", " % NOPRINT;", {}},
      {" %PRINT;", " % PRINT;", {}},
      {" %PUSH;", " % PUSH;", {}},
      {" %POP;", " % POP;", {}},
      {" %OPTION FOO (3);", " % OPTION FOO(3);", {}},
      {" %OPTION BAR;", " % OPTION BAR;", {}},
  };
  for (const auto &c : cases) {
    PpTestCompiler local;
    local.setProfile(pp::test::Profile::Nmacro);
    local.setSource({" A;", c.source, " B;"});
    local.run(executorEntry);
    ASSERT_EQ(local.outputs().size(), 3u) << c.source;
    // Directive records are written 80 wide, whereas source text keeps the 72 of its margin.
    EXPECT_EQ(local.outputs()[1].text, padded(c.record, 80)) << c.source;
    EXPECT_EQ(local.outputs()[1].line, 2);
    EXPECT_EQ(local.outputs()[2].text, padded(" B;", 72));
    std::vector<int32_t> numbers;
    for (const auto &m : local.messages())
      numbers.push_back(m.number);
    EXPECT_EQ(numbers, c.messages) << c.source;
    EXPECT_EQ(local.blocksHeld(), 0u);
  }
}

TEST_F(ExecutorTest, ActivatingAnUndeclaredNameIsReportedOnce) {
  const auto out = run({" %ACTIVATE U;", " %DEACTIVATE SUBSTR;"});
  // Both records hold nothing but macro statements, so no text is left to write.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(messages(), (std::vector<int32_t>{3006, 3518}));
  EXPECT_EQ(compiler.messages()[1].inserts, std::vector<std::string>{"1='U'"});
  // 3518 lies in the band of severity 2, hence 2 * 4 = 8.
  EXPECT_EQ(compiler.control()->return_code, 8);
}

// A DO with no clause that could end it (no WHILE, UNTIL, LOOP or FOREVER) runs its body once.
TEST_F(ExecutorTest, DoWithoutAnEndingClauseRunsOnce) {
  const auto out =
      run({" %DCL K FIXED; %K = 0;", " %DO 1; %K = K + 1; %END;", " %ACTIVATE K;", " A = K;"});
  ASSERT_EQ(out.size(), 1u);
  // A number turned into text is right-aligned in eight characters. K went from 0 to 1 in the
  // single pass, so seven blanks and the 1 follow the source's own blank after the equals sign.
  EXPECT_EQ(out[0].text.find(" A =        1;"), 0u) << out[0].text;
}

// One cut short at the end of the source ends with the end-of-input message.
TEST_F(ExecutorTest, DoCutShortAtTheEndEnds) {
  EXPECT_TRUE(run({" %DO"}).empty());
  // Issued by severity: 3603 has severity 2 and comes before 3257 with severity 1.
  EXPECT_EQ(messages(), (std::vector<int32_t>{3006, 3603, 3257}));
  EXPECT_EQ(compiler.control()->return_code, 8);
}

// Concatenations read their operands where they lie, a variable's own text included: a
// variable joined to itself, assigned to itself and appended to itself, numbers joined, and a
// text of 180,000 characters grown by 20,000 passes, each joined to the pass's number.
TEST_F(ExecutorTest, ConcatenationsOfAVariableWithItselfAndOfALongText) {
  const auto out =
      run({" %DCL (S, T, U, W) CHAR; %DCL (I, L) FIXED;",
           " %S = 'AB'; %S = S || S; %S = S; %S ||= S;", " %T = 12 || 34; %W = S || '' || T;",
           " %U = ''; %DO I = 1 TO 20000; %U = U || I || ';'; %END;",
           " %L = LENGTH(U); %T = SUBSTR(U, 179993);", " %ACTIVATE S, T, W, L;", " S W L T"});
  ASSERT_EQ(out.size(), 1u);
  // S doubles twice, from AB to ABABABAB. W took T while it held 12 and 34, each eight wide. U
  // gains 8 + 1 characters in each of 20,000 passes, which makes 180,000, so SUBSTR from 179993
  // yields the last eight: two blanks, 20000 and the semicolon.
  EXPECT_EQ(out[0].text, padded(" ABABABAB ABABABAB      12      34   180000   20000;", 72));
  EXPECT_EQ(compiler.control()->return_code, 0);
}

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// difference.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bundled example: output, message stream and call log against the
// reviewed golden file.
TEST_F(ExecutorTest, ExampleRunMatchesItsGoldenStreams) {
  const std::string root = std::getenv("ORX_SOURCE_DIR");
  std::vector<std::string> source;
  std::ifstream in(root + "/examples/preproc/nmacro/hello.pli");
  for (std::string line; std::getline(in, line);)
    source.push_back(line);
  // Catches an example that could not be opened, which would give no records at all. The count has
  // to change along with the example.
  ASSERT_EQ(source.size(), 6u);
  run(source);
  const std::string text = "== output\n" + compiler.outputStream() + "== messages\n" +
                           compiler.messageStream() + "== calls\n" + compiler.callLog();
  const std::string golden = root + "/preproc/nmacro/tests/golden/hello.txt";
  if (text != slurp(golden)) {
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // diff reads it.
    std::ofstream("hello.actual.txt") << text;
    std::system(("diff -u '" + golden + "' hello.actual.txt").c_str());
    ADD_FAILURE() << "streams differ from " << golden;
  }
}

} // namespace
