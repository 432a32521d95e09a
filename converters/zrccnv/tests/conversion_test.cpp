// Both conversion directions against checked-in expected scripts and messages.
#include "run_zrccnv.h"

#include <gtest/gtest.h>

namespace zrccnv::test {
namespace {

struct Case {
  const char *input; // golden/<input>.rc
  // Must start with a single dash, because the tests drop the first character to build file,
  // folder and test names.
  const char *options;
  // Zero compares the new output with the .out file. Any other value requires the previous output
  // to survive, so such a row needs only an .err file.
  int status;
};

// A pair of input and options may appear once only, since the test name is built from it and
// GoogleTest rejects duplicate names.
const Case kCases[] = {
    {"menu.k", "-l", 0},          {"menu.k", "-n", 0},         {"menu_styles.k", "-l", 0},
    {"menu_styles.k", "-n", 0},   {"menu_styles.k", "-ns", 0}, {"tables.k", "-n", 0},
    {"tables.k", "-s", 0},        {"help.k", "-l", 0},         {"help.k", "-n", 0},
    {"dialog.k", "-l", 0},        {"dialog.k", "-s", 0},       {"err_include.k", "-l", 1},
    {"err_helpitem.k", "-l", 1},  {"err_help_eof.k", "-l", 1}, {"err_begin.k", "-l", 1},
    {"err_syntax.k", "-l", 1},    {"err_comment.k", "-l", 1},  {"err_noend.k", "-l", 1},
    {"err_menuentry.k", "-l", 1}, {"cursor.w", "-o", 0},       {"help.w", "-o", 0},
    {"help.w", "-os", 0},         {"menu.w", "-o", 0},         {"dialog.w", "-o", 0},
    {"err_helpsub.w", "-o", 1},   {"err_popup.w", "-o", 1},    {"err_menuitem.w", "-o", 1},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.input << " " << c.options; }

class Conversion : public ::testing::TestWithParam<Case> {};

TEST_P(Conversion, MatchesExpectedOutputAndMessages) {
  const Case &c = GetParam();
  std::string tag = std::string(c.options).substr(1);
  std::filesystem::path golden = sourceDir() / "golden";
  // The tag keeps runs of one script apart: help.w with -o and with -os get different folders.
  auto dir = freshDir(std::string(c.input) + "-" + tag);
  writeAll(dir / "in.rc", readAll(golden / (std::string(c.input) + ".rc")));
  // A failed conversion leaves the old output as it was.
  const std::string old = "the old output\n";
  writeAll(dir / "out.rc", old);
  RunResult r = runZrccnv(dir, {c.options, "in.rc", "out.rc"});
  EXPECT_EQ(r.status, c.status);
  std::string base = std::string(c.input) + "." + tag;
  if (c.status == 0)
    EXPECT_EQ(readAll(dir / "out.rc"), readAll(golden / (base + ".out")));
  else
    EXPECT_EQ(readAll(dir / "out.rc"), old);
  // Only the script, the output and the .stdin, .stdout and .stderr files made by runZrccnv may
  // remain, so a leftover temporary file fails the test after success and failure alike. rfind
  // with position 0 is a prefix test.
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    EXPECT_TRUE(entry.path().filename() == "in.rc" || entry.path().filename() == "out.rc" ||
                entry.path().filename().string().rfind(".std", 0) == 0)
        << "left behind: " << entry.path();
  // The messages are compared for successful runs too, which pins down warnings as well as errors.
  EXPECT_EQ(r.err, readAll(golden / (base + ".err")));
  // A failed conversion is reported by an error line, and only then.
  EXPECT_EQ(r.err.find("Error") != std::string::npos, c.status != 0);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "menu.k" with "-l"
// becomes menu_k_l.
INSTANTIATE_TEST_SUITE_P(Golden, Conversion, ::testing::ValuesIn(kCases), [](const auto &info) {
  std::string name = std::string(info.param.input) + "_" + (info.param.options + 1);
  for (char &ch : name)
    if (ch == '.')
      ch = '_';
  return name;
});

std::string body(const std::string &out) {
  // Everything after the eight header lines.
  std::size_t pos = 0;
  // Each step moves pos just past one line end, so after eight steps it stands at the start of the
  // ninth line.
  for (int i = 0; i < 8 && pos != std::string::npos; ++i)
    pos = out.find('\n', pos) + 1;
  return out.substr(pos);
}

TEST(Conversion, CrLfScriptGivesTheSameBytesAsItsLfTwin) {
  // The two scripts are joined so that one run covers key tables and menu styles together.
  std::string lf = readAll(sourceDir() / "golden/tables.k.rc") +
                   readAll(sourceDir() / "golden/menu_styles.k.rc");
  std::string crlf;
  for (char c : lf)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const char *options : {"-n", "-l"}) {
    auto dir = freshDir(std::string("crlf") + options);
    writeAll(dir / "in.rc", lf);
    RunResult a = runZrccnv(dir, {options, "in.rc", "out.rc"});
    // Both runs write the same out.rc, so the first result has to be read before the second run
    // replaces it.
    std::string aOut = readAll(dir / "out.rc");
    writeAll(dir / "in.rc", crlf);
    RunResult b = runZrccnv(dir, {options, "in.rc", "out.rc"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(aOut, readAll(dir / "out.rc"));
    EXPECT_EQ(a.err, b.err);
  }
}

// The script ends right after END. The line count of 4 in the messages shows that this
// unterminated line is read and counted like the others.
TEST(Conversion, LastLineWithoutLineEndIsConverted) {
  auto dir = freshDir("nolineend");
  writeAll(dir / "in.rc", "STRINGTABLE\nBEGIN\n  1 \"~a\"\nEND");
  RunResult r = runZrccnv(dir, {"-c", "in.rc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(body(r.out), "\nSTRINGTABLE\n  BEGIN\n    1                             ,    \"&a\"\n"
                         "  END\n");
  EXPECT_NE(r.err.find("Transformed 4 lines."), std::string::npos);
}

// The 2000 characters must come out in one piece, and the #define behind the block shows that
// reading goes on at the right place after it.
TEST(Conversion, LongStringTableLineIsOneStatement) {
  auto dir = freshDir("longline");
  std::string text(2000, 'x');
  writeAll(dir / "in.rc", "STRINGTABLE\nBEGIN\n  1 \"" + text + "\"\nEND\n#define LAST 1\n");
  RunResult r = runZrccnv(dir, {"-c", "in.rc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(body(r.out), "\nSTRINGTABLE\n  BEGIN\n    1                             ,    \"" +
                             text + "\"\n  END\n#define  LAST 1\n");
  EXPECT_NE(r.err.find("Transformed 5 lines."), std::string::npos);
}

// A help table written on one line converts to the items of the same table one value a line.
TEST(Conversion, LongHelpTableLineGivesTheSameItems) {
  auto dir = freshDir("helpline");
  std::string oneLine = "3 HELPTABLE\nBEGIN\n ";
  std::string perLine = "3 HELPTABLE\nBEGIN\n";
  // The values run up to 99999, so an item starting at 99997 can only appear if the line was
  // walked to its end. That check also keeps two equally truncated outputs from passing as equal.
  for (int i = 1; i <= 99999; ++i) {
    oneLine += " " + std::to_string(i) + ",";
    perLine += "  " + std::to_string(i) + ",\n";
  }
  writeAll(dir / "one.rc", oneLine + "\nEND\n");
  writeAll(dir / "per.rc", perLine + "END\n");
  RunResult one = runZrccnv(dir, {"-oc", "one.rc"});
  RunResult per = runZrccnv(dir, {"-oc", "per.rc"});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(per.status, 0) << per.err;
  EXPECT_EQ(body(one.out), body(per.out));
  EXPECT_NE(body(one.out).find("HELPITEM  99997"), std::string::npos);
}

// A menu item's option list was copied again for every option it held.
TEST(Conversion, LongMenuOptionListIsTranslatedWhole) {
  auto dir = freshDir("menuoptions");
  // MIS_TEXT translates to a skip marker, so neither it nor the bar behind it shows up in the
  // expected list.
  std::string options = "MIS_TEXT";
  for (int i = 0; i < 50000; ++i)
    options += " | MIS_HELP , MIA_CHECKED";
  writeAll(dir / "in.rc", "MENU 100\nBEGIN\n  MENUITEM \"~Open\", 111, " + options + "\nEND\n");
  RunResult r = runZrccnv(dir, {"-wnc", "in.rc"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first pair has no bar in front of it, so the loop below starts at 1 and adds the other
  // 49,999 pairs. Commas and bars of the source are kept as separators.
  std::string expected = "RIGHTJUSTIFY  ,  CHECKED";
  for (int i = 1; i < 50000; ++i)
    expected += "  |  RIGHTJUSTIFY  ,  CHECKED";
  EXPECT_NE(body(r.out).find("111  ,  " + expected + "\n"), std::string::npos);
}

// Every line of a block is indented by its depth, so blocks nest at most 64 deep: a menu of 64
// levels converts, one of 65 stops at the BEGIN that opens the 65th with the message.
struct NestingCase {
  const char *options;
  const char *menu;
  const char *submenu;
  // Counts the outermost menu as level 1, so a script of 64 levels holds 63 submenus.
  int levels;
  int status;
};

TEST(Conversion, BlocksNestAtMostSixtyFourDeep) {
  for (const NestingCase c : {NestingCase{"-wc", "MENU 100", "SUBMENU \"~a\", 1", 64, 0},
                              NestingCase{"-wc", "MENU 100", "SUBMENU \"~a\", 1", 65, 1},
                              NestingCase{"-oc", "100 MENU", "POPUP \"&a\"", 64, 0},
                              NestingCase{"-oc", "100 MENU", "POPUP \"&a\"", 65, 1}}) {
    SCOPED_TRACE(std::string(c.options) + " " + std::to_string(c.levels));
    auto dir = freshDir("nesting");
    std::string script = std::string(c.menu) + "\nBEGIN\n";
    // Starts at 2 because the menu's own BEGIN has already opened level 1. The END loop starts at
    // 1 to close that one as well.
    for (int level = 2; level <= c.levels; ++level)
      script += std::string(c.submenu) + "\nBEGIN\n";
    for (int level = 1; level <= c.levels; ++level)
      script += "END\n";
    writeAll(dir / "in.rc", script);
    RunResult r = runZrccnv(dir, {c.options, "in.rc"});
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string message =
        "Error:  (" + std::to_string(2 * c.levels) + ") Blocks nested more than 64 deep.\n";
    EXPECT_EQ(r.err.find(message) != std::string::npos, c.status != 0) << r.err;
    // Looks for a BEGIN with at least 126 blanks before it. Since find matches inside a longer run
    // of blanks, a deeper indent passes too.
    if (c.status == 0)
      EXPECT_NE(body(r.out).find(std::string(2 * 63, ' ') + "BEGIN\n"), std::string::npos);
  }
}

TEST(Conversion, SkippedLinesAreCountedInMessages) {
  auto dir = freshDir("counted");
  writeAll(dir / "in.rc", "// one\n\n   \n/* a\n b */\nBOGUS\n");
  RunResult r = runZrccnv(dir, {"-c", "in.rc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error:  6  Unrecognized Syntax on line\n"), std::string::npos) << r.err;
}

} // namespace
} // namespace zrccnv::test
