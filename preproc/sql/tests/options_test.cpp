// The option string: defaults, values, checks and their messages, and the options listing.
#include "sql_fixture.hpp"

#include <algorithm>

namespace sqlpp::test {
namespace {

using Options = SqlRun;

// The whole row must match, including the two leading blanks that some rows carry.
bool has(const std::vector<std::string> &lines, const std::string &line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// An options row starts with ten blanks, which are cut off here, and lines without them are
// skipped. Some rows are indented by two more blanks, and these stay in the result, as in "
// DBNAME(SAMPLE)".
std::vector<std::string> optionRows(const std::vector<std::string> &listing) {
  std::vector<std::string> rows;
  for (const std::string &line : listing)
    if (line.rfind("          ", 0) == 0)
      rows.push_back(line.substr(10));
  return rows;
}

// The blank after WHAT ends the number, so asking for "SQL 21" does not also count a code such as
// 210.
int severityCalls(const pp::test::PpTestCompiler &c, const std::string &what) {
  int n = 0;
  for (const auto &line : c.calls())
    if (line.rfind("SEVERITY " + what + " ", 0) == 0)
      ++n;
  return n;
}

TEST_F(Options, ListingOfARunWithoutOptions) {
  ::setenv("VYNDBDFT", "sample", 1);
  // The default database name must be set before the run and inside the test, because SetUp
  // removes VYNDBDFT each time. The lower-case value is listed as SAMPLE.
  run("", mainRoad());
  EXPECT_EQ(rc(), 0);
  const std::vector<std::string> expected = {
      "NOBIND",  "  BLOCK(UNAMBIG)", "  DATETIME(DEF)", "  DBNAME(SAMPLE)",
      "NODECK",  "  ISOLATION(CS)",  "NOOPTIMIZE",      "  PLAN(MAIN.PLI)",
      "NOPRINT", "NOSOURCE",         "  ONEPASS",       "  STDSQL(NO)"};
  // Comparing whole vectors checks the order of the rows too, and fails on an extra row.
  EXPECT_EQ(optionRows(listingLines()), expected);
}

TEST_F(Options, NoDatabaseNameEndsTheRun) {
  run("", mainRoad());
  EXPECT_EQ(rc(), 16);
  EXPECT_EQ(severityCalls(compiler_, "SQL -24"), 1);
  // The run ends before the precompiler is started, so there is nothing to finish either. A trace
  // file that was never created reads as empty and satisfies both checks.
  EXPECT_EQ(trace().find("sqlainit"), std::string::npos);
  EXPECT_EQ(trace().find("sqlafini"), std::string::npos);
}

// The return code is compared in every case. The row, severity and report checks are skipped when
// their text is empty.
struct Case {
  const char *options;
  int rc;
  const char *row;      // a row the options listing must show
  const char *severity; // a message the run must ask about
  const char *report;   // a text the message listing must carry
};

class OptionTable : public SqlRun, public ::testing::WithParamInterface<Case> {};

// The running test's name ends in a slash and the case index. SetUp turns the slash into an
// underscore, which gives each case a trace file and work folder of its own.
TEST_P(OptionTable, ValueRowAndMessage) {
  const Case &c = GetParam();
  run(c.options, mainRoad());
  EXPECT_EQ(rc(), c.rc) << compiler_.messageStream();
  if (*c.row) {
    EXPECT_TRUE(has(optionRows(listingLines()), c.row)) << compiler_.listingStream();
  }
  if (*c.severity) {
    EXPECT_EQ(severityCalls(compiler_, c.severity), 1) << compiler_.callLog();
  }
  if (*c.report) {
    // reports() returns a new vector on each call, so one copy is kept to give the search a
    // matching begin and end.
    const auto r = reports();
    EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const std::string &t) {
      return t.find(c.report) != t.npos;
    })) << compiler_.callLog();
  }
}

// Of two contradicting options the later one wins: PRINT NOPRINT lists NOPRINT. A value that is
// cut off or unknown falls back to the default with return code 4, as ISOLATION( does to CS. A
// rejected value can still be listed, as STDSQL(86) is with return code 12. Case is folded for
// plan(prog) but kept for DBUID(me).
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionTable,
    ::testing::Values(
        Case{"db(sample) isolation(ur) plan(prog)", 0, "  ISOLATION(UR)", "", ""},
        Case{"db(sample) plan(prog)", 0, "  PLAN(PROG)", "", ""},
        Case{"DB(SAMPLE) ISOLATION(", 4, "  ISOLATION(CS)", "SQL 21", "\"ISOLATION\""},
        Case{"DB(SAMPLE) INSERT(XYZ)", 4, "  INSERT(DEF)", "SQL 21", "\"INSERT\""},
        Case{"DB(SAMPLE) PRINT NOPRINT", 0, "NOPRINT", "", ""},
        Case{"DB(SAMPLE) NOPRINT,PRINT", 0, "  PRINT", "", ""},
        Case{"DB(SAMPLE) ONEPASS TWOPASS", 0, "  TWOPASS", "", ""},
        Case{"DB(SAMPLE) NOPLANSYNTAX", 0, "NOPLANSYNTAX", "", ""},
        Case{"DB(SAMPLE) FROBNICATE", 4, "", "SQL 21", "\"FROBNICATE\""},
        Case{"DB(SAMPLE9XY)", 16, "  DBNAME(SAMPLE9XY)", "SQL -23", "\"SAMPLE9XY\""},
        Case{"DB(SAMPLE) ISOLATION BIND", 0, "NOBIND", "", ""},
        Case{"DB(SAMPLE),,PRINT", 4, "  PRINT", "SQL 21", ""},
        Case{"DB(SAMPLE) TBQUAL(ABCDEFGHI)", 16, "  TBQUAL(ABCDEFGHI)", "ORX 7039", ""},
        Case{"DB(SAMPLE) PLAN(ABCDEFGHIJ)", 16, "NOPLAN", "SQL -4004", "\"ABCDEFGHIJ\""},
        Case{"DB(SAMPLE) DBUID(me)", 0, "  DBUID(me)", "", ""},
        Case{"DB(SAMPLE) STDSQL(86)", 12, "  STDSQL(86)", "SQL -306", ""}));

TEST_F(Options, NineCharacterNameStopsBeforeThePrecompiler) {
  run("DB(SAMPLE123)", mainRoad());
  EXPECT_EQ(rc(), 16);
  EXPECT_EQ(trace().find("sqlainit"), std::string::npos);
  EXPECT_EQ(trace().find("sqlafini"), std::string::npos);
  // Both listings are printed.
  EXPECT_EQ(messageNumbers().front(), 7013);
  EXPECT_NE(std::find(messageNumbers().begin(), messageNumbers().end(), 7011),
            messageNumbers().end());
}

TEST_F(Options, SqlrulesTwiceIsOneArrayEntry) {
  run("DB(SAMPLE) SQLRULES(STD) SQLRULES(VYN)", mainRoad());
  // The line feed at the end of the search text matters: the list must stop after its sixth pair,
  // so a further entry for the repeated option would fail the test.
  EXPECT_NE(trace().find("options=6/6 3:0 2:1 1:0 4:1 5:0 17:1\n"), std::string::npos) << trace();
}

TEST_F(Options, BindFileInTheBindFolder) {
  ::setenv("ORX.BIND", databaseFolder().c_str(), 1);
  run("DB(SAMPLE) BIND", mainRoad());
  // The listed name joins folder and file with a backslash, while the file itself is looked up
  // below as an ordinary member of the folder.
  const std::string file = databaseFolder().string() + "\\MAIN.PLI.BND";
  EXPECT_TRUE(has(optionRows(listingLines()), "  BIND(" + file + ")"));
  // Finished with severity 0: the bind file is written where the name says.
  EXPECT_TRUE(fs::exists(databaseFolder() / "MAIN.PLI.BND"));
  // The database folder is shared by the whole test program and TearDown removes only the test's
  // own trace, script and work folder, so the bind file has to be deleted here.
  fs::remove(databaseFolder() / "MAIN.PLI.BND");
}

TEST_F(Options, OverlongValueIsCutAndReported) {
  run("DB(SAMPLE) OWNER(" + std::string(130, 'A') + ")", mainRoad());
  // Of the 130 characters 124 are kept. The closing parenthesis in the expected row proves that
  // the cut is exact.
  EXPECT_TRUE(has(optionRows(listingLines()), "  OWNER(" + std::string(124, 'A') + ")"));
  EXPECT_EQ(severityCalls(compiler_, "SQL 21"), 1);
}

// The password never appears: not in the listing, a message, the calls or the trace.
TEST_F(Options, PasswordIsNeverShown) {
  // The values cover a complete password, the other spelling of the option, a second option that
  // breaks off after its parenthesis, and a long value. Searching for "secret" also catches a
  // value that was shortened but not masked.
  for (const char *options :
       {"DB(SAMPLE) DBUID(me) DBPWD(secret)", "DB(SAMPLE) DBPW(secret)",
        "DB(SAMPLE) dbpwd(secret) DBPWD(", "DB(SAMPLE) DBPWD(secret6789012345678)"}) {
    SCOPED_TRACE(options);
    pp::test::PpTestCompiler fresh;
    fresh.setProfile(pp::test::Profile::Strict);
    fresh.setOptionString(options);
    fresh.setSource(mainRoad());
    // All passes share one trace path, so the file is removed to let each pass search only its own
    // trace.
    fs::remove(trace_);
    fresh.run([](PP_CONTROL_BLOCK *control) { runSql(control, *current()); });
    const std::string all = fresh.callLog() + fresh.outputStream() + fresh.listingStream() +
                            fresh.messageStream() + trace();
    EXPECT_EQ(all.find("secret"), std::string::npos) << all;
  }
  run("DB(SAMPLE) DBUID(me) DBPWD(secret)", mainRoad());
  // The masked row shows that the option was accepted, so the searches above do not succeed merely
  // because the password was ignored.
  EXPECT_TRUE(has(optionRows(listingLines()), "  DBPWD(******)"));
  EXPECT_NE(trace().find("SQLGCALL 29 5"), std::string::npos);
}

} // namespace
} // namespace sqlpp::test
