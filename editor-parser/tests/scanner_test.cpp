#include "parser_fixture.h"

using namespace fixture;

namespace {

// The bits follow the position of each name in the CLASSES string that Session sets: SPACE is
// first and has the top bit, INCLUDE is eighth and has 0x80000000 >> 7 = 0x01000000. Changing that
// string means changing these.
constexpr uint32_t SPACE = 0x80000000u, CODE = 0x20000000u, ERROR = 0x10000000u,
                   EXTENSION = 0x00400000u, PERCENT = 0x00800000u, INCLUDE = 0x01000000u;

std::vector<std::string> allStyles(Session &s) {
  std::vector<std::string> out;
  for (int n = 1; n <= tessel::lineCount(s.handle()); ++n)
    out.push_back(s.styles(n));
  return out;
}

TEST(Scanner, ClassifiesAndColoursStatements) {
  Session s(
      {"DCL X FIXED;", "L: IF X = 1 THEN CALL P(2); /* c */", "X Y Z;", "", "PUT LIST('a');"});
  EXPECT_EQ(s.command("ALL"), 0);
  EXPECT_EQ(allStyles(s),
            (std::vector<std::string>{"KKK_A_KKKKKS", "AS_FF_A_S_N_KKKK_FFFF_ASNSS_CCCCCCC",
                                      "A_E_EE", "", "KKK_KKKKSLLLSS"}));
}

TEST(Scanner, UnrecognisedStatementIsErrorFromFarthest) {
  Session s({"X Y Z; A = 1;"});
  s.command("ALL");
  // X could begin a statement, so the error starts at Y and runs through the semicolon; A = 1 is
  // then read normally.
  EXPECT_EQ(s.styles(1), "A_E_EE_A_S_NS");
  EXPECT_EQ(s.classWord(1), CODE | ERROR);
}

TEST(Scanner, StatementOverMaxTokensIsCut) {
  Session s({"A = B + C;"}, testVocabulary(), "langlvl(kub) maxtokens(3)");
  // Drops what the start logged, so the count below is for ALL alone.
  tessel::clearLog();
  s.command("ALL");
  EXPECT_EQ(logged("LoadMessage(40").size(), 1u);
  EXPECT_EQ(logged("LoadMessage(40").at(0), "LoadMessage(40, 3, 1)");
  EXPECT_EQ(s.styles(1), "A_S_A_E_EE") << "A = B fails at its end, + C; is a statement";
}

TEST(Scanner, PreprocessorStatementLetters) {
  Session s({"%SKIP;", "%PAGE;", "%FOO BAR;"});
  s.command("ALL");
  EXPECT_EQ(allStyles(s), (std::vector<std::string>{"QQQQQR", "QQQQQR", "QAAA_EEEE"}));
  EXPECT_EQ(s.classWord(1), PERCENT) << "R and Q: percent only";
}

// The first semicolon belongs to the %INCLUDE and is styled R; the one on the next line ends the
// assignment and is styled S.
TEST(Scanner, EmbeddedIncludeIsTheAssignmentSource) {
  Session s({"X = %INCLUDE A;", ";"});
  s.command("ALL");
  EXPECT_EQ(s.styles(1), "A_S_QIIIIIII_AR");
  EXPECT_EQ(s.styles(2), "S");
  // ERROR is in the mask to show that it is not set; other bits are left open.
  EXPECT_EQ(s.classWord(1) & (INCLUDE | PERCENT | ERROR), INCLUDE | PERCENT);
}

TEST(Scanner, LexdropForEveryLineRead) {
  Session s({"A = 1;", "B = 2;", "C = 3;"});
  tessel::setViewFlags(s.handle(), EDIT_VIEW_LEXDROP);
  tessel::clearLog();
  s.command("ALL");
  EXPECT_EQ(logged("lexdrop"),
            (std::vector<std::string>{"lexdrop(1)", "lexdrop(2)", "lexdrop(3)"}));
  tessel::setViewFlags(s.handle(), 0);
  tessel::clearLog();
  s.command("ALL");
  EXPECT_TRUE(logged("lexdrop").empty());
}

TEST(Scanner, ProcessMarginsApplyToLaterLines) {
  // A *PROCESS statement is still found in column 1 after the left margin has moved to 2, while
  // other text in column 1 is styled "?": XA = 1 is read as A = 1. Text after the semicolon of a
  // *PROCESS line counts as comment.
  Session s({"*PROCESS MARGINS(2,72); rest", "XA = 1;", "*PROCESS MARGINS(2,72,1);", "+B = 2;"});
  s.command("ALL");
  EXPECT_EQ(s.styles(1), "QQQQQQQQ_QQQQQQQSNSNNSRCCCCC");
  EXPECT_EQ(s.styles(2), "?A_S_NS");
  EXPECT_EQ(s.inst().ccColumn, 1);
  EXPECT_EQ(s.styles(4), "?A_S_NS");
}

TEST(Scanner, ProcessCharacterOptions) {
  Session s({"*PROCESS NAMES('#', '$') OR('!') NOT('^');", "#A = B ! C ^ D;"});
  s.command("ALL");
  EXPECT_STREQ(s.inst().nameChars, "#$");
  EXPECT_STREQ(s.inst().orChars, "!");
  EXPECT_STREQ(s.inst().notChars, "^");
  // #A is one name and both new operators are accepted, so no E appears.
  EXPECT_EQ(s.styles(2), "AA_S_A_S_A_S_AS");
}

TEST(Scanner, ProcessLanglvlMakesOtherLevelsExtensions) {
  // The same DISPLAY stands before and after the option, showing that LANGLVL acts only on the
  // lines below it.
  Session s({"DISPLAY X;", "*PROCESS LANGLVL(KUB2 NOEXT);", "DISPLAY X;", "THREAD X;"});
  s.command("ALL");
  EXPECT_EQ(s.inst().languageLevels, 0x40000000u);
  EXPECT_EQ(s.styles(1).substr(0, 7), "KKKKKKK");
  EXPECT_EQ(s.styles(3).substr(0, 7), "GGGGGGG");
  EXPECT_TRUE(s.classWord(3) & EXTENSION);
  EXPECT_FALSE(s.classWord(1) & EXTENSION);
  EXPECT_EQ(s.styles(4).substr(0, 6), "KKKKKK") << "THREAD is a KUB2 word";
}

TEST(Scanner, BrokenProcessOptionsAreMarked) {
  Session s({"*PROCESS MARGINS 2;", "*PROCESS OR('ABCDEFGHIJKLMNOPQRS');"});
  s.command("ALL");
  EXPECT_EQ(s.styles(1), "QQQQQQQQ_EEEEEEE_NR");
  // Columns 10 and 11 hold the word OR. Its 19 characters are refused as a whole, so orChars stays
  // empty.
  EXPECT_EQ(s.styles(2).substr(9, 2), "EE");
  EXPECT_STREQ(s.inst().orChars, "");
}

// A margin past what an int holds is a broken option, marked like one; the margins stay.
TEST(Scanner, ProcessMarginPastAnIntIsRefused) {
  // The last two single values mark the limit: 2147483648 is refused and 2147483647 accepted. One
  // refused number drops the whole option, so the 2 in MARGINS(2,4294967296) has no effect either.
  const struct {
    const char *statement, *styles;
    int left, right, cc;
  } rows[] = {
      {"*PROCESS MARGINS(2,4294967296);", "QQQQQQQQ_EEEEEEESNSNNNNNNNNNNSR", 1, 32000, 0},
      {"*PROCESS MARGINS(2147483648);", "QQQQQQQQ_EEEEEEESNNNNNNNNNNSR", 1, 32000, 0},
      {"*PROCESS MARGINS(2,72,99999999999);", "QQQQQQQQ_EEEEEEESNSNNSNNNNNNNNNNNSR", 1, 32000, 0},
      {"*PROCESS MARGINS(2,2147483647);", "QQQQQQQQ_QQQQQQQSNSNNNNNNNNNNSR", 2, 2147483647, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.statement);
    Session s({row.statement, "XA = 1;"});
    s.command("ALL");
    EXPECT_EQ(s.styles(1), row.styles);
    EXPECT_EQ(s.inst().leftMargin, row.left);
    EXPECT_EQ(s.inst().rightMargin, row.right);
    EXPECT_EQ(s.inst().ccColumn, row.cc);
    // The second line shows which left margin is really in use: at 1, XA is a whole name; at 2,
    // its X falls outside.
    EXPECT_EQ(s.styles(2), row.left == 1 ? "AA_S_NS" : "?A_S_NS");
  }
}

// Margins that leave no room (the right one left of the left one) leave the *PROCESS lines
// after them, read between columns 1 and 72, styled where they stand: each line is read a few
// times, not once for each statement before it.
TEST(Scanner, MarginsWithoutRoomKeepTheScanLinear) {
  std::vector<std::string> lines = {"*PROCESS MARGINS(10,5);"};
  lines.resize(2001, "*PROCESS NAMES('#',");
  Session s(lines);
  tessel::clearLog();
  s.command("ALL");
  EXPECT_EQ(s.inst().leftMargin, 10);
  EXPECT_EQ(s.inst().rightMargin, 5);
  // Four reads a line allow about 8000 calls; rereading for each earlier statement would take
  // around two million.
  EXPECT_LT(tessel::callCount("EditQueryText"), 4 * 2001);
  // The statement runs on without ";": NAMES is broken, the lines after it abandoned.
  EXPECT_EQ(s.styles(2), "QQQQQQQQ_EEEEESLLLS");
  EXPECT_EQ(s.styles(3), "EEEEEEEE_EEEEEEEEEE");
  EXPECT_EQ(s.styles(2001), "EEEEEEEE_EEEEEEEEEE");
}

TEST(Scanner, ProcessNamesLongerThan19TogetherAreRefused) {
  // Each list has 10 characters and would fit alone, but together they make 20. The second
  // statement shows that a refusal doesn't block a later option.
  Session s({"*PROCESS NAMES('ABCDEFGHIJ', 'KLMNOPQRST');", "*PROCESS NAMES('#', '$');"});
  s.command("ALL");
  EXPECT_EQ(s.styles(1).substr(9, 5), "EEEEE");
  EXPECT_STREQ(s.inst().nameChars, "#$");
  // With no valid option to follow, this shows that a refused one leaves nothing behind in
  // nameChars.
  Session t({"*PROCESS NAMES('ABCDEFGHIJ', 'KLMNOPQRST');"});
  t.command("ALL");
  EXPECT_STREQ(t.inst().nameChars, "");
}

TEST(Scanner, ControlStatements) {
  Session s({"%CONTROL;", "%CONTROL(NOFORMAT);", "%CONTROL(X);"});
  s.command("ALL");
  EXPECT_EQ(s.styles(1), "QQQQQQQQR");
  EXPECT_EQ(s.styles(2), "QQQQQQQQSQQQQQQQQSR");
  EXPECT_NE(s.styles(3).find('E'), std::string::npos);
}

// Text reads and style writes of CURRENT after a one-line edit at line 500.
std::pair<int, int> currentCost(int lines) {
  std::vector<std::string> text;
  for (int i = 0; i < lines; ++i)
    text.push_back("A" + std::to_string(i) + " = " + std::to_string(i) + ";");
  Session s(text);
  s.command("ALL");
  tessel::clearChanged(s.handle());
  tessel::editLine(s.handle(), 500, "B = 1 +");
  tessel::editLine(s.handle(), 501, "2;");
  tessel::clearLog();
  s.command("CURRENT", 500);
  EXPECT_EQ(s.styles(500), "A_S_N_S");
  EXPECT_EQ(s.styles(501), "NS");
  return {tessel::callCount("EditQueryText"), tessel::callCount("EditSetStyle")};
}

TEST(Scanner, CurrentReadsOnlyAroundTheEdit) {
  auto small = currentCost(1000);
  auto large = currentCost(5000);
  // Equal counts for 1000 and 5000 lines show that the cost doesn't depend on the document's
  // length.
  EXPECT_EQ(small, large);
  EXPECT_LT(small.second, 20);
}

TEST(Scanner, HelpWithoutLibraryReportsOncePerStatement) {
  Session s({"A = 1; B = 2;"});
  s.command("ALL");
  tessel::clearLog();
  s.command("HELP", 1);
  // HELP on a line with two statements reports once for each of them.
  EXPECT_EQ(logged("LoadMessage(43").size(), 2u);
}

TEST(Scanner, MissingLibraryLeavesHelpUnloaded) {
  Session s({"A = 1;"});
  s.command("INITNDX nosuchlibrary");
  // A failed load must leave both fields empty, so that a later HELP reports message 43 instead of
  // using the library.
  EXPECT_EQ(s.inst().helpLibraryLoaded, 0);
  EXPECT_EQ(s.inst().helpLibrary, nullptr);
  tessel::clearLog();
  s.command("HELP", 1);
  EXPECT_TRUE(messageReported(43));
}

TEST(Scanner, AtTheEndOfTheDocument) {
  // The document ends with a statement that has no semicolon and a comment that is never closed;
  // ALL must still finish and style the open comment to its last column.
  Session s({"A = 1", "/* open"});
  EXPECT_EQ(s.command("ALL"), 0);
  EXPECT_EQ(s.styles(2), "CCCCCCC");
}

} // namespace
