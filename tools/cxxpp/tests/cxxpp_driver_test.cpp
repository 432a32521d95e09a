// cxxpp through the driver: include search order, include names, option lists, exit codes.
#include "cxxpp_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using cxxpptest::capture;
using cxxpptest::cxxpp;
using cxxpptest::env;
using cxxpptest::Output;

// Makes one folder under the test's temporary root and returns its path. mkdir creates a single
// level, so a parent has to be made by an earlier call, as "order" is before "order/src". Its
// result is not looked at: a folder left by an earlier run is used again with whatever it holds.
std::string dir(const std::string &name) {
  std::string d = env("ORX_TEST_TMPDIR") + "/" + name;
  mkdir(d.c_str(), 0755);
  return d;
}

// Needs the folder to exist, since ofstream creates the file only. The stream is a temporary that
// closes at the end of the statement, so the text is on disk before a command reads it.
void write(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The driver's form of a path: current drive "c:", `\` separators.
std::string driverForm(const std::string &posix) {
  // The drive is put in front unconditionally, so the argument should be absolute: "/t/b.h" gives
  // "c:\t\b.h".
  std::string out = "c:";
  for (char c : posix)
    out += c == '/' ? '\\' : c;
  return out;
}

// Three copies of b.h compete: beside the includer a.h, in i2 and in the INCLUDE folder. The text
// that comes out tells which was opened. The folder i1 stays empty, so the search has to go on to
// the second entry of the -I list.
TEST(CxxppDriverTest, QuotedIncludesSearchSourceDirThenIThenInclude) {
  std::string top = dir("order");
  std::string src = dir("order/src");
  std::string sub = dir("order/src/sub");
  std::string i1 = dir("order/i1");
  std::string i2 = dir("order/i2");
  std::string envDir = dir("order/env");
  write(src + "/main.c", "#include \"sub/a.h\"\n#include <only_env.h>\n#include <in_src.h>\n");
  write(sub + "/a.h", "#include \"b.h\"\n");
  write(sub + "/b.h", "includer_dir\n"); // gcc takes this one
  write(i2 + "/b.h", "from_i2 __FILE__\n");
  write(envDir + "/b.h", "from_env\n");
  write(envDir + "/only_env.h", "only_env\n");
  write(src + "/in_src.h", "in_src\n");
  write(envDir + "/in_src.h", "angle_skips_source_dir\n");
  // The single quotes matter: without them the shell would end the command at the `;` that
  // separates the two -I folders.
  std::string cmd = "INCLUDE='" + envDir + "' " + cxxpp() + " -E -P -I '" + i1 + ";" + i2 + "' " +
                    src + "/main.c 2>&1";
  Output o = capture(cmd);
  EXPECT_EQ(o.status, 0) << o.text;
  std::string file = driverForm(i2 + "/b.h");
  std::string quoted;
  // __FILE__ expands to a string literal, so each backslash of the path appears doubled in the
  // output.
  for (char c : file) {
    quoted += c;
    if (c == '\\')
      quoted += c;
  }
  // The last line comes from the INCLUDE folder although src holds an in_src.h too: the angle form
  // passes over the source's own folder.
  EXPECT_EQ(o.text, "from_i2 \"" + quoted + "\"\nonly_env\nangle_skips_source_dir\n");
  // gcc searches the includer's directory first.
  Output g =
      capture("gcc -E -P -undef -nostdinc -x c -I " + i2 + " " + src + "/main.c 2>/dev/null");
  EXPECT_NE(g.text.find("includer_dir"), std::string::npos) << g.text;
  (void)top;
}

TEST(CxxppDriverTest, WithoutIncludeAnEnvOnlyHeaderIsMissing) {
  std::string d = dir("noenv");
  write(d + "/main.c", "#include <nowhere.h>\nafter\n");
  // Removing INCLUDE keeps the caller's environment from changing the result.
  Output o = capture("env -u INCLUDE " + cxxpp() + " -E -P " + d + "/main.c 2>&1");
  EXPECT_NE(o.text.find("(pp 55) [<nowhere.h>]"), std::string::npos) << o.text;
  EXPECT_NE(o.text.find("after"), std::string::npos) << o.text;
}

TEST(CxxppDriverTest, DefineAndUndefineListsInOrder) {
  std::string d = dir("defs");
  write(d + "/main.c", "A B C\n");
  // Each name checks one order: A is defined, then removed, and stays A; B is removed first, so
  // the later definition gives 2; C has no value and becomes 1.
  Output o = capture(cxxpp() + " -E -P -DA=1 -UA -UB -DB=2 -DC " + d + "/main.c");
  EXPECT_EQ(o.text, "A 2 1\n");
}

TEST(CxxppDriverTest, ExitCodesAndOptionMessages) {
  Output missing = capture(cxxpp() + " -E " + env("ORX_TEST_TMPDIR") + "/none.c 2>&1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.text.find("(pp 27)"), std::string::npos) << missing.text;
  std::string d = dir("nest");
  write(d + "/main.c", "x\n");
  Output bad = capture(cxxpp() + " -E -P --nesting 0 " + d + "/main.c 2>&1");
  // A refused option value is reported, yet the run goes on and succeeds.
  EXPECT_EQ(bad.status, 0);
  EXPECT_NE(bad.text.find("3305 [0] [nestinc]"), std::string::npos) << bad.text;
  EXPECT_NE(bad.text.find("x"), std::string::npos) << bad.text;
}

TEST(CxxppDriverTest, HelpGoesToStandardOutput) {
  Output o = capture(cxxpp() + " --help 2>/dev/null");
  EXPECT_EQ(o.status, 0);
  // rfind with position 0 can match only at the very start, so nothing may come before the usage
  // text.
  EXPECT_EQ(o.text.rfind("usage: cxxpp", 0), 0u) << o.text;
}

TEST(CxxppDriverTest, ErrorsGiveTheirTextAndAFailingStatus) {
  std::string d = dir("errors");
  write(d + "/open.c", "#if 1\nint x;\n");
  Output open = capture(cxxpp() + " -E " + d + "/open.c 2>&1");
  EXPECT_EQ(open.status, 1) << open.text;
  EXPECT_NE(open.text.find("3190 (pp 21)"), std::string::npos) << open.text;
  // an included file that leaves a group open is reported too
  write(d + "/outer.c", "#include \"open.c\"\nint y;\n");
  Output outer = capture(cxxpp() + " -E -P " + d + "/outer.c 2>&1");
  EXPECT_EQ(outer.status, 1) << outer.text;
  EXPECT_NE(outer.text.find("open.c:3:0: 3190 (pp 21)"), std::string::npos) << outer.text;
  EXPECT_NE(outer.text.find("int y;"), std::string::npos) << outer.text;

  write(d + "/missing.c", "#include \"nope.h\"\n");
  // Redirections act from left to right: stderr joins the captured stream first, then stdout is
  // dropped, so the text holds messages alone.
  Output missing = capture(cxxpp() + " -E " + d + "/missing.c 2>&1 >/dev/null");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.text.find("3008 (pp 55) [\"nope.h\"] [] []: "), std::string::npos)
      << missing.text;
  EXPECT_NE(missing.text.find("nope.h\".\n"), std::string::npos) << missing.text;

  write(d + "/error.c", "#error stop here\n");
  Output error = capture(cxxpp() + " -E " + d + "/error.c 2>&1 >/dev/null");
  EXPECT_EQ(error.status, 1);
  EXPECT_NE(error.text.find(": #error stop here"), std::string::npos) << error.text;

  // The counterpart of open.c: a group that is closed, with a skipped branch, leaves the status at
  // 0.
  write(d + "/closed.c", "#if 0\nx\n#else\ny\n#endif\n");
  EXPECT_EQ(capture(cxxpp() + " -E " + d + "/closed.c 2>&1").status, 0);
}

// A message names its file by the path it was read from, with `/` separators and no drive:
// an included header found through -I (the driver writes `c:\...\h.h` for it), a quoted one
// and the insert that names an earlier definition's file.
TEST(CxxppDriverTest, MessagesNameFilesByTheirPathsOnDisk) {
  std::string d = dir("names");
  std::string inc = dir("names/inc");
  write(inc + "/h.h", "#define A 1\n#error in h\n");
  write(inc + "/q.h", "#define A 2\n");
  write(d + "/main.c", "#include <h.h>\n#include \"inc/q.h\"\n");
  // Running inside the folder with a relative main.c makes the quoted header's path relative,
  // while the absolute -I folder gives an absolute one.
  Output o = capture("cd " + d + " && " + cxxpp() + " -E -P -I " + inc + " main.c 2>&1 >/dev/null");
  EXPECT_EQ(o.status, 1);
  // The added newline lets a search for "\n" plus a path match the first line too, and proves that
  // nothing, such as a drive, precedes the path.
  const std::string lines = "\n" + o.text;
  EXPECT_NE(lines.find("\n" + inc + "/h.h:2:"), std::string::npos) << o.text;
  EXPECT_NE(lines.find("\ninc/q.h:1:9: "), std::string::npos) << o.text;
  EXPECT_NE(o.text.find("at line 1 of " + inc + "/h.h."), std::string::npos) << o.text;
  EXPECT_EQ(o.text.find(driverForm(inc)), std::string::npos) << o.text;
  EXPECT_EQ(o.text.find('\\'), std::string::npos) << o.text;
}

// The level macros hold from the source's first line: exactly one of the three, for each level.
TEST(CxxppDriverTest, OneLanguageLevelMacroFromTheFirstLine) {
  std::string d = dir("langlvl");
  // Each level macro that is defined writes its own word, so two at once, or none, would break the
  // exact comparison. The last line shows _CHAR_UNSIGNED and _LONG_LONG expanding to 1 while
  // _CHAR_SIGNED stays a plain name.
  write(d + "/main.c", "#ifdef __ANSI__\nansi\n#endif\n"
                       "#ifdef __COMPAT__\ncompat\n#endif\n"
                       "#ifdef __EXTENDED__\nextended\n#endif\n"
                       "_CHAR_UNSIGNED _CHAR_SIGNED _LONG_LONG\n");
  struct Case {
    const char *options;
    const char *expansion;
  };
  const Case cases[] = {
      {"--ansi", "ansi\n1 _CHAR_SIGNED 1\n"},
      {"--langlvl compat", "compat\n1 _CHAR_SIGNED 1\n"},
      {"--langlvl extended", "extended\n1 _CHAR_SIGNED 1\n"},
      {"", "extended\n1 _CHAR_SIGNED 1\n"}, // the evaluator's level
      {"--langlvl compat --ansi", "ansi\n1 _CHAR_SIGNED 1\n"},
  };
  for (const Case &c : cases) {
    // Messages are captured along with the expansion, so an unexpected one fails the comparison as
    // well.
    Output o = capture(cxxpp() + " -E -P " + c.options + " " + d + "/main.c 2>&1");
    EXPECT_EQ(o.status, 0) << c.options;
    EXPECT_EQ(o.text, c.expansion) << c.options;
  }
}

TEST(CxxppDriverTest, LanguageLevelMacrosArePredefined) {
  std::string d = dir("langlvl_undef");
  write(d + "/main.c", "#ifdef __ANSI__\nansi\n#endif\n__ANSI__\n");
  // -U acts after the level macros were set, and taking a predefined one away is reported.
  Output o = capture(cxxpp() + " -E -P --ansi -U__ANSI__ " + d + "/main.c 2>&1");
  EXPECT_EQ(o.status, 0) << o.text;
  // The message comes with status 0, so removing the macro does not count as an error.
  EXPECT_NE(o.text.find("(pp 102) [__ANSI__]"), std::string::npos) << o.text;
  // Reported once: the macro was defined once, not taken away and defined again.
  EXPECT_EQ(o.text.find("(pp 102)"), o.text.rfind("(pp 102)")) << o.text;
  // The newlines on both sides tell the unexpanded name in the output from the bracketed one in
  // the message.
  EXPECT_NE(o.text.find("\n__ANSI__\n"), std::string::npos) << o.text;
  EXPECT_EQ(o.text.find("ansi\n"), std::string::npos) << o.text;
}

} // namespace
