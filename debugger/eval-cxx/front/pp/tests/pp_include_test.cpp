// #include: guarded headers, include-once and the nesting limit.
#include "pp_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// The tests write small headers and a main source into a folder of their own, run the preprocessor
// over the main file, and compare the spelled tokens, their places and the diagnostic numbers. The
// fixture makes that folder before the test body runs, and `file()` returns the full path it
// wrote. Headers are named relative to the folder in the `#include` lines, so the result depends
// on the search order as well as on the texts.
class PpIncludeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Named after the running test, so that the `m.c` of one test does not overwrite that of
    // another.
    dir_ = pptest::tempDir() + "/inc_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0755);
  }
  std::string file(const std::string &name, const std::string &text) {
    std::string p = dir_ + "/" + name;
    pptest::writeFile(p, text);
    return p;
  }
  std::string dir_;
};

TEST_F(PpIncludeTest, GuardedHeaderReadOnceAndAgainAfterUndef) {
  file("g.h", "#ifndef G\n#define G\nbody\n#endif\n");
  std::string main =
      file("m.c", "#include \"g.h\"\n#include \"g.h\"\n#undef G\n#include \"g.h\"\n");
  pptest::Run r = pptest::runFile(main);
  // Three inclusions give two bodies: the first defines G, the second finds it defined, and
  // `#undef G` opens the guard for the third.
  EXPECT_EQ(r.spelled(), "body body");
  EXPECT_TRUE(r.diags.empty());
}

TEST_F(PpIncludeTest, ConditionalTextIsReadAgainUnderANewCondition) {
  file("c.h", "#if MODE == 1\none\n#endif\n#if MODE == 2\ntwo\n#endif\n");
  std::string main = file(
      "m.c", "#define MODE 1\n#include \"c.h\"\n#undef MODE\n#define MODE 2\n#include \"c.h\"\n");
  // No single guard encloses `c.h`, so having read it once is no reason to skip it: MODE 1 selects
  // `one`, MODE 2 selects `two`.
  EXPECT_EQ(pptest::runFile(main).spelled(), "one two");
}

// A header without a guard read four times: from the third reading on its text is the one kept
// at the second, with the same tokens, lines, columns and file names as a reading from disk.
TEST_F(PpIncludeTest, AHeaderReadAgainAndAgainGivesItsTextAndPlacesEachTime) {
  file("r.h",
       "#if MODE == 1\none\n#elif MODE == 2\n\ttwo \\\n  half\n#else\n\t #error other\n#endif\n");
  std::string main = file("m.c", "#define MODE 1\n#include \"r.h\"\n#undef MODE\n#define MODE 2\n"
                                 "#include \"r.h\"\n#undef MODE\n#include \"r.h\"\n"
                                 "#include \"r.h\"\n#define MODE 1\n#include \"r.h\"\n");
  pptest::Run r = pptest::runFile(main);
  EXPECT_EQ(r.spelled(), "one two half one");
  ASSERT_EQ(r.diags.size(), 2u);
  for (const orx::pp::PpDiagnostic &d : r.diags) {
    EXPECT_EQ(d.fileName, r.diags[0].fileName);
    EXPECT_EQ(d.filePath, dir_ + "/r.h");
    EXPECT_EQ(d.line, 7u);
    EXPECT_EQ(d.column, r.diags[0].column);
    EXPECT_EQ(d.inserts[0], "other");
  }
  ASSERT_EQ(r.toks.size(), 4u);
  for (size_t i : {0, 3}) {
    EXPECT_EQ(r.toks[i].line, 2u);
    EXPECT_EQ(r.toks[i].column, 1u);
  }
  EXPECT_EQ(r.toks[1].line, 4u);
  EXPECT_EQ(r.toks[1].column, 9u);
  EXPECT_EQ(r.toks[2].line, 5u);
}

TEST_F(PpIncludeTest, IncludeOnceSkipsASecondInclusion) {
  file("p.h", "plain\n");
  std::string main = file("m.c", "#include \"p.h\"\n#include \"p.h\"\n");
  // With default options even an unguarded header is read twice; only `includeOnce` drops the
  // second reading.
  EXPECT_EQ(pptest::runFile(main).spelled(), "plain plain");
  orx::pp::PpOptions once;
  once.includeOnce = true;
  EXPECT_EQ(pptest::runFile(main, once).spelled(), "plain");
}

TEST_F(PpIncludeTest, NestingLimit) {
  file("a.h", "a\n#include \"b.h\"\n");
  file("b.h", "b\n#include \"c.h\"\n");
  file("c.h", "c\n");
  std::string main = file("m.c", "#include \"a.h\"\nend\n");
  orx::pp::PpOptions o;
  // The primary source counts as a level: `m.c`, `a.h` and `b.h` use up the three, so `c.h` is
  // refused with one 53 and reading goes on to `end`.
  o.nestingLimit = 3;
  pptest::Run r = pptest::runFile(main, o);
  EXPECT_EQ(r.spelled(), "a b end");
  ASSERT_EQ(r.numbers(), std::vector<int>{53});
  EXPECT_EQ(r.diags[0].message, 3256);
}

TEST_F(PpIncludeTest, SelfIncludeStopsAtTheLimit) {
  std::string main = file("self.c", "x\n#include \"self.c\"\n");
  pptest::Run r = pptest::runFile(main);
  // Each level gives one `x` before it includes itself, so 256 tokens mean 256 open levels, the
  // primary source among them. Only the innermost inclusion fails, hence a single 53.
  EXPECT_EQ(r.toks.size(), 256u);
  EXPECT_EQ(r.numbers(), std::vector<int>{53});
}

TEST_F(PpIncludeTest, SearchOrderAndFileNames) {
  mkdir((dir_ + "/sub").c_str(), 0755);
  mkdir((dir_ + "/i1").c_str(), 0755);
  file("q.h", "primary_dir __FILE__\n");
  file("i1/q.h", "include_dir\n");
  file("i1/r.h", "r __FILE__\n");
  file("sub/inner.h", "#include \"q.h\"\n");
  std::string main = file("m.c", "#include \"sub/inner.h\"\n#include <q.h>\n#include <r.h>\n");
  orx::pp::PpOptions o;
  o.includeDirs.push_back(dir_ + "/i1");
  // Keeps an INCLUDE variable set in the caller's environment from adding folders to the search.
  o.useIncludeEnv = false;
  pptest::Run r = pptest::runFile(main, o);
  ASSERT_EQ(r.toks.size(), 5u) << r.spelled();
  EXPECT_EQ(r.toks[0].text,
            "primary_dir"); // quoted: primary source's directory, not the includer's
  std::string bs = dir_;
  // `__FILE__` is expected with backslashes for slashes, and each of them doubled because the
  // token is a string literal: `/t/q.h` is spelled `"\\t\\q.h"`.
  for (char &c : bs)
    if (c == '/')
      c = '\\';
  std::string escaped;
  for (char c : bs + "\\q.h")
    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(r.toks[1].text, "\"" + escaped + "\"");
  EXPECT_EQ(r.toks[2].text, "include_dir");
  EXPECT_EQ(r.toks[3].text, "r");
}

TEST_F(PpIncludeTest, IncludeEnvironmentList) {
  mkdir((dir_ + "/e1").c_str(), 0755);
  mkdir((dir_ + "/e2").c_str(), 0755);
  file("e2/env.h", "from_env\n");
  std::string main = file("m.c", "#include <env.h>\n");
  // The header is only in the second folder, so the search has to split the list at the semicolon
  // and go on past `e1`.
  std::string list = dir_ + "/e1;" + dir_ + "/e2";
  setenv("INCLUDE", list.c_str(), 1);
  pptest::Run r = pptest::runFile(main);
  // The variable belongs to the whole process, so it must go before later tests run; the run below
  // also relies on its absence to get 55.
  unsetenv("INCLUDE");
  EXPECT_EQ(r.spelled(), "from_env");
  EXPECT_EQ(pptest::runFile(main).numbers(), std::vector<int>{55});
}

TEST_F(PpIncludeTest, TimestampMatchesDate) {
  std::string main = file("ts.c", "__TIMESTAMP__\n");
  pptest::Run r = pptest::runFile(main);
  ASSERT_EQ(r.toks.size(), 1u);
  // `date -r` prints the file's modification time, and `%e` pads a one-digit day with a blank.
  std::string cmd = "date -r '" + main + "' '+%a %b %e %H:%M:%S %Y'";
  // `pclose` as the deleter closes the pipe even when the assertion below leaves the test early.
  std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
  char buf[128] = {};
  ASSERT_TRUE(std::fgets(buf, sizeof buf, p.get()));
  std::string expected(buf);
  // Drops the newline that `date` writes.
  expected.pop_back();
  EXPECT_EQ(r.toks[0].text, "\"" + expected + "\"");
  // Text that comes from no file has no modification time and gets a fixed one.
  pptest::Run t = pptest::runText("__TIMESTAMP__\n");
  EXPECT_EQ(t.spelled(), "\"Tue Jan  1  0:00:01 1991\"");
}

TEST_F(PpIncludeTest, UnreadablePrimaryIs27) {
  pptest::Run r = pptest::runFile(dir_ + "/missing.c");
  ASSERT_EQ(r.numbers(), std::vector<int>{27});
  EXPECT_EQ(r.diags[0].message, 3008);
}

} // namespace
