// cxxpp end to end: gcc and mcpp as oracles, the dialect's pinned differences, token mode.
#include "cxxpp_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using cxxpptest::capture;
using cxxpptest::cxxpp;
using cxxpptest::env;
using cxxpptest::Output;

std::string tools() { return env("ORX_SOURCE_DIR") + "/tools/cxxpp"; }

std::string writeCase(const std::string &name, const std::string &text) {
  std::string path = env("ORX_TEST_TMPDIR") + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const std::string kGcc = "gcc -E -P -undef -nostdinc -std=gnu89 -trigraphs -funsigned-char -x c ";

// The pp-token sequence of a command's output, one token a line.
std::string tokensOf(const std::string &cmd) {
  return capture(cmd + " | /usr/bin/python3 " + tools() + "/pptokens.py").text;
}

std::string lines(std::initializer_list<const char *> toks) {
  std::string s;
  for (const char *t : toks)
    s += std::string(t) + "\n";
  return s;
}

// The seeded programs and the mutations run in shards, so the test runner spreads them over its
// jobs; the corpus files go with the first shard. Under the sanitizers every run of cxxpp starts
// slowly (shadow memory, the leak check at exit), so each shard runs fewer cases.
#ifdef CXXPP_SANITIZED
constexpr int kSeedsPerShard = 30;
constexpr int kMutationsPerShard = 60;
#else
constexpr int kSeedsPerShard = 100;
constexpr int kMutationsPerShard = 250;
#endif
constexpr int kOracleShards = 5;
constexpr int kMutationShards = 8;
// Each oracle must have compared at least this share of the cases (percent): gcc reads every
// generated program but the few whose macro calls expand to stray commas, mcpp every one that
// fits its dialect.
constexpr int kGccFloor = 90;
constexpr int kMcppFloor = 90;

class CxxppOracleTest : public testing::TestWithParam<int> {};

TEST_P(CxxppOracleTest, CorpusAndSeededProgramsMatchGccAndMcpp) {
  const int shard = GetParam();
  Output o = capture("/usr/bin/python3 " + tools() + "/compare.py " + cxxpp() + " " +
                     env("CXXPP_CORPUS") + " " + std::to_string(kSeedsPerShard) + " --first " +
                     std::to_string(shard * kSeedsPerShard) + (shard ? " --no-corpus" : "") +
                     " --gcc-floor " + std::to_string(kGccFloor) + " --mcpp-floor " +
                     std::to_string(kMcppFloor) + " 2>&1");
  EXPECT_EQ(o.status, 0) << o.text;
  // The summary line, checked here as well as by the script.
  long cases = -1, gcc = -1, mcpp = -1, unfit = -1, dropped = -1, differ = -1;
  auto at = o.text.rfind("cases ");
  ASSERT_NE(at, std::string::npos) << o.text;
  ASSERT_EQ(std::sscanf(o.text.c_str() + at,
                        "cases %ld compared gcc %ld mcpp %ld unfit-for-mcpp %ld dropped %ld "
                        "differ %ld",
                        &cases, &gcc, &mcpp, &unfit, &dropped, &differ),
            6)
      << o.text;
  long corpusFiles = 0;
  for (const auto &entry : std::filesystem::directory_iterator(env("CXXPP_CORPUS")))
    corpusFiles += shard == 0 && entry.path().extension() == ".c";
  EXPECT_EQ(cases, kSeedsPerShard + corpusFiles) << o.text;
  EXPECT_EQ(differ, 0) << o.text;
  EXPECT_GE(gcc * 100, kGccFloor * cases) << o.text;
  EXPECT_GE(mcpp * 100, kMcppFloor * cases) << o.text;
  EXPECT_EQ(2 * cases, gcc + mcpp + unfit + dropped) << o.text;
}

INSTANTIATE_TEST_SUITE_P(Shards, CxxppOracleTest, testing::Range(0, kOracleShards));

class CxxppRobustnessTest : public testing::TestWithParam<int> {};

TEST_P(CxxppRobustnessTest, MutatedCorpusNeverCrashes) {
  Output o = capture("/usr/bin/python3 " + tools() + "/robust.py " + cxxpp() + " " +
                     env("CXXPP_CORPUS") + " " + std::to_string(kMutationsPerShard) + " " +
                     std::to_string(GetParam() * kMutationsPerShard) + " 2>&1");
  EXPECT_EQ(o.status, 0) << o.text;
  EXPECT_NE(o.text.find(std::to_string(kMutationsPerShard) + " mutations, 0 failures"),
            std::string::npos)
      << o.text;
}

INSTANTIATE_TEST_SUITE_P(Shards, CxxppRobustnessTest, testing::Range(0, kMutationShards));

// The benchmark's three inputs, made small: the same token sequence as gcc's, and macros that
// did their work (the expansion-heavy one writes at least twice its text).
class CxxppBenchInputTest : public testing::TestWithParam<const char *> {};

TEST_P(CxxppBenchInputTest, TokenEqualWithGcc) {
  const std::string kind = GetParam();
  const std::string dir = env("ORX_TEST_TMPDIR") + "/bench_" + kind;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/input.c";
  Output made = capture("/usr/bin/python3 " + tools() + "/genpp.py --" + kind + " 0.05 " + path);
  ASSERT_EQ(made.status, 0) << made.text;
  Output ours = capture("cd " + dir + " && " + cxxpp() + " -E -P input.c 2>&1");
  EXPECT_EQ(ours.status, 0) << ours.text.substr(0, 2000);
  std::string ourTokens = tokensOf("cd " + dir + " && " + cxxpp() + " -E -P input.c 2>/dev/null");
  std::string gccTokens = tokensOf("cd " + dir + " && " + kGcc + " input.c 2>/dev/null");
  EXPECT_GT(ourTokens.size(), 10000u);
  EXPECT_TRUE(ourTokens == gccTokens) << kind << ": the token sequences differ";
  if (kind == "expansion") {
    EXPECT_GE(ours.text.size(), 2 * std::filesystem::file_size(path));
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, CxxppBenchInputTest,
                         testing::Values("big", "expansion", "ordinary"));

// A macro whose body is one call of another is called as that one at once, and a replacement
// naming no macro goes straight into an argument's expansion: where that would read the tokens
// otherwise than a rescan does, gcc tells.
TEST(CxxppMacroTest, ForwardedCallsAndDirectPlacementAsGcc) {
  const char *defs = "#define MUL(a,b) ((a)*(b))\n#define SQ(x) MUL(x,x)\n"
                     "#define CUBE(x) SQ(SQ(x))\n#define ID(x) x\n#define G(a) [a]\n"
                     "#define G2(a,b) <a|b>\n#define F(x) G(x)\n#define H(x) G2(x)\n"
                     "#define COMMA ,\n#define LP (\n#define RP )\n#define EMPTY()\n"
                     "#define K 5\n";
  struct Case {
    const char *name;
    const char *source;
  } cases[] = {
      {"chain", "SQ(1+2) CUBE(y) ID(SQ(z)) ID(CUBE(ID(w)))\n"},
      {"comma_in_argument", "H(1 COMMA 2) ID(H(3 COMMA 4))\n"},
      {"unpaired_parenthesis", "F(LP) ) ID(F(RP) x)\n"},
      {"recursive", "#define R(x) R(x)\nR(1) ID(R(2))\n"},
      {"object_like_callee", "#define O 7\n#define W(x) O(x)\nW(1) ID(W(2))\n"},
      {"redefined_callee",
       "#define U(x) V(x)\n#define V(a) 1 a\nU(2)\n#undef V\n#define V(a) a 2\nU(3) ID(U(4))\n"},
      {"empty_argument", "F() ID(F()) SQ()\n"},
      {"stringize_paste",
       "#define STR(x) #x\n#define XSTR(x) STR(x)\n#define CAT(a,b) a##b\n"
       "#define XCAT(a,b) CAT(a,b)\nXSTR(  a  +  K ) XCAT(x, XCAT(y,z)) ID(XSTR(SQ(1)))\n"},
      {"deferred_call",
       "#define DEFER(id) id EMPTY()\n#define A() 123\nID(DEFER(A)()) ID(A EMPTY() ()) "
       "ID(ID(A EMPTY() ()))\n#define STR(x) #x\n#define XSTR(x) STR(x)\nXSTR(ID(A EMPTY() ()))\n"},
      {"name_left_at_the_end", "#define T(x) (x) ID\nID(T(1) (2)) ID(ID(T(3)) (4))\n"},
      {"object_like_in_argument", "ID(K K) ID(ID(K)+K) SQ(K)\n"},
      {"painted_in_argument", "#define P(x) x P\nID(P(1)(2)) ID(ID(P(3))(4))\n"},
  };
  for (const Case &c : cases) {
    const std::string path =
        writeCase(std::string("forward_") + c.name + ".c", std::string(defs) + c.source);
    Output o = capture(cxxpp() + " -E -P " + path + " 2>&1 >/dev/null");
    EXPECT_EQ(o.status, 0) << c.name << ": " << o.text;
    std::string ours = tokensOf(cxxpp() + " -E -P " + path + " 2>/dev/null");
    std::string gccTokens = tokensOf(kGcc + path + " 2>/dev/null");
    EXPECT_GT(ours.size(), 0u) << c.name;
    EXPECT_EQ(ours, gccTokens) << c.name;
  }
}

TEST(CxxppHeadersTest, SystemHeadersInTokenMode) {
  for (const char *h : {"stdio", "stdlib", "string", "ctype", "errno", "limits", "math", "signal",
                        "time", "locale"}) {
    Output o = capture(cxxpp() +
                       " --tokens -q -I /usr/include -I /usr/include/x86_64-linux-gnu "
                       "-I /usr/lib/gcc/x86_64-linux-gnu/12/include /usr/include/" +
                       h + ".h 2>/dev/null");
    EXPECT_EQ(o.status, 0) << h;
    EXPECT_FALSE(o.text.empty()) << h;
  }
}

struct Dialect {
  const char *name;
  const char *source;
  std::string ours;    // our tokens
  const char *gccOpts; // extra gcc options for the comparison
  bool gccSame;        // whether gcc (with those options) agrees
};

TEST(CxxppDialectTest, PinnedDifferencesFromGcc) {
  Dialect cases[] = {
      {"variadic", "#define V(...) x\nV(1)\n", lines({"V", "(", "1", ")"}), "", false},
      {"comment_paste", "#define CAT(a,b) a/**/b\nCAT(x,y)\n", lines({"xy"}), "", false},
      {"comment_paste_traditional", "#define CAT(a,b) a/**/b\nCAT(x,y)\n", lines({"xy"}),
       "-traditional-cpp", true},
      {"c89_widths", "#if 0x7fffffff + 1 < 0\nwrap\n#endif\n#if -2147483648 < 0\nneg\n#endif\n",
       lines({"wrap"}), "", false},
      {"line_of_call", "\n\n\n\n\n#define F(a) a\nF(__LINE__\n\n)\n", lines({"9"}), "", false},
      {"no_stdc", "__STDC__\n", lines({"__STDC__"}), "", false},
      {"hex_e_plus", "0x1e+2\n", lines({"0x1e", "+", "2"}), "", false},
  };
  for (const Dialect &c : cases) {
    std::string path = writeCase(std::string(c.name) + ".c", c.source);
    std::string ours =
        capture(cxxpp() + " --tokens " + path + " 2>/dev/null | cut -d' ' -f3-").text;
    EXPECT_EQ(ours, c.ours) << c.name;
    std::string gccTokens = tokensOf(kGcc + c.gccOpts + " " + path + " 2>/dev/null");
    if (c.gccSame)
      EXPECT_EQ(gccTokens, c.ours) << c.name;
    else
      EXPECT_NE(gccTokens, c.ours) << c.name;
  }
}

TEST(CxxppDialectTest, MessagesOfVariadicAndStray) {
  std::string v = writeCase("variadic_msg.c", "#define V(...) x\n");
  Output o = capture(cxxpp() + " -E -P " + v + " 2>&1 >/dev/null");
  EXPECT_NE(o.text.find("3045 (pp 45)"), std::string::npos) << o.text;
  std::string s = writeCase("stray.c", "a # @ ` b\n");
  Output t = capture(cxxpp() + " --tokens " + s + " 2>&1");
  const Output tokensOnly = capture(cxxpp() + " --tokens " + s + " 2>/dev/null");
  EXPECT_EQ(tokensOnly.text.find(" @"), std::string::npos) << tokensOnly.text;
  size_t count = 0;
  for (size_t p = t.text.find("3104 (pp 37)"); p != std::string::npos;
       p = t.text.find("3104 (pp 37)", p + 1))
    ++count;
  EXPECT_EQ(count, 3u) << t.text;
}

TEST(CxxppTokenTest, KindsAndKeywords) {
  std::string c = writeCase("kinds.c", "a+b; new 2147483648 0x80000000 1.5f 'x' L\"w\" 1e2L\n");
  Output o = capture(cxxpp() + " --tokens " + c + " | cut -d' ' -f2");
  EXPECT_EQ(o.text, lines({"7", "166", "7", "207", "7", "23", "22", "29", "15", "10", "31"}));
  Output cxx = capture(cxxpp() + " --c++ --tokens " + c + " | cut -d' ' -f2 | sed -n 5p");
  EXPECT_EQ(cxx.text, "87\n");
  Output q = capture(cxxpp() + " --tokens -q " + c);
  EXPECT_EQ(q.text, "11\n");
}

TEST(CxxppExpansionTest, LineDirectivesInTheExpansion) {
  std::string c = writeCase("lines.c", "a\n\nb\n\n\n\nc\n");
  Output o = capture(cxxpp() + " -E " + c);
  std::string name = env("ORX_TEST_TMPDIR") + "/lines.c";
  EXPECT_EQ(o.text, "#line 1 \"" + name + "\"\na\n\nb\n#line 7\nc\n");
}

} // namespace
