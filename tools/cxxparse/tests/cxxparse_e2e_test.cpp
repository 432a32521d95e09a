// cxxparse end to end: the grouping of every corpus and seeded expression against clang's AST,
// the syntax failures with their messages, and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

struct Output {
  int status = -1;
  std::string text;
};

Output capture(const std::string &cmd) {
  Output o;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return o;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    o.text.append(buf, n);
  const int rc = pclose(p);
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return o;
}

std::vector<std::string> splitLines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    out.push_back(l);
  return out;
}

std::string noBlanks(const std::string &s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t')
      out += c;
  return out;
}

class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cxxparse_XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : "/tmp";
  }
  ~TempDir() { capture("rm -rf '" + path + "'"); }
  std::string file(const std::string &name, const std::string &text) const {
    const std::string p = path + "/" + name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string path;
};

std::string cxxparse() { return env("ORX_BIN_DIR") + "/cxxparse"; }
std::string tools() { return env("ORX_SOURCE_DIR") + "/tools/cxxparse"; }
std::string fixture() { return tools() + "/tests/fixture.txt"; }

// Compares the parenthesised forms of cxxparse --syntax with clang's for every expression of
// EXPRS that clang accepts; answers how many were compared.
int compareWithClang(const std::string &exprs) {
  TempDir dir;
  const std::string in = dir.file("exprs.txt", exprs);
  const std::string cpp = dir.path + "/fixture.cpp";
  EXPECT_EQ(capture("/usr/bin/python3 " + tools() + "/fixture_cpp.py " + fixture() + " " + in +
                    " > " + cpp)
                .status,
            0);
  const Output theirs = capture("/usr/bin/python3 " + tools() + "/ast_paren.py " + cpp);
  EXPECT_EQ(theirs.status, 0);
  const Output ours =
      capture(cxxparse() + " --syntax --fixture " + fixture() + " < " + in + " 2>/dev/null");
  const std::vector<std::string> oursLines = splitLines(ours.text);
  const std::vector<std::string> exprLines = splitLines(exprs);
  EXPECT_EQ(oursLines.size(), exprLines.size());
  int compared = 0;
  for (const std::string &line : splitLines(theirs.text)) {
    const size_t tab = line.find('\t');
    const size_t n = std::stoul(line.substr(0, tab));
    const std::string form = line.substr(tab + 1);
    if (form == "REFUSED" || n >= oursLines.size())
      continue;
    ++compared;
    EXPECT_EQ(noBlanks(oursLines[n]), noBlanks(form)) << exprLines[n];
  }
  return compared;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(CxxparseOracle, CorpusGroupsAsClangDoes) {
  const std::string corpus =
      readFile(env("ORX_SOURCE_DIR") + "/debugger/eval-cxx/front/tests/parse/corpus.txt");
  ASSERT_FALSE(corpus.empty());
  EXPECT_GT(compareWithClang(corpus), 0);
}

class CxxparseRandom : public testing::TestWithParam<int> {};

TEST_P(CxxparseRandom, SeededExpressionsGroupAsClangDoes) {
  const Output exprs = capture("/usr/bin/python3 " + tools() + "/genexpr.py --seed " +
                               std::to_string(GetParam()) + " --count 300");
  ASSERT_EQ(exprs.status, 0);
  EXPECT_GT(compareWithClang(exprs.text), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CxxparseRandom, testing::Values(1, 2, 3, 4));

// Casts and sizeof over seeded random type-ids: pointers, member pointers, arrays and functions
// nested in every order, over built-in, class and instance types.
class CxxparseRandomTypes : public testing::TestWithParam<int> {};

TEST_P(CxxparseRandomTypes, SeededTypeIdsReadAsClangReadsThem) {
  const Output forms = capture("/usr/bin/python3 " + tools() + "/genexpr.py --types --seed " +
                               std::to_string(GetParam()) + " --count 200");
  ASSERT_EQ(forms.status, 0);
  EXPECT_GT(compareWithClang(forms.text), 100);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CxxparseRandomTypes, testing::Values(1, 2, 3));

// One expression through cxxparse: its output line and its messages.
Output run(const std::string &expr, const std::string &flags, std::string *messages) {
  TempDir dir;
  const std::string in = dir.file("in.txt", expr + "\n");
  const std::string err = dir.path + "/err.txt";
  Output o = capture(cxxparse() + " " + flags + " < " + in + " 2>" + err);
  *messages = readFile(err);
  return o;
}

TEST(CxxparseSyntax, FailuresReportTheFurthestCandidate) {
  struct Case {
    const char *text;
    const char *message; // number and inserts as cxxparse prints them
  };
  const Case cases[] = {
      {"f(1,)", "3090 [expression] [)]"},
      {"f(1 2", "3263 [,] [)] [2]"},
      {"f(", "3263 [expression] [)] [end of input]"},
      {"a[1", "3090 []] [end of input]"},
      {"x.", "3090 [member name] [.]"},
      {"x y", "3090 [end of input] [y]"},
      {"a ? b", "3090 [:] [end of input]"},
      {"(a", "3090 [)] [end of input]"},
      {"a +", "3090 [expression] [end of input]"},
      {"new () int", "3673 [int]"},
      {"{ {} }", "3090 [expression] [{]"}, // a brace list is no expression here
  };
  for (const Case &c : cases) {
    std::string messages;
    const Output o = run(c.text, "--syntax", &messages);
    EXPECT_EQ(o.text, "error\n") << c.text;
    EXPECT_EQ(messages, std::string(c.message) + "\n") << c.text;
    EXPECT_EQ(o.status, 1) << c.text;
  }
}

TEST(CxxparseSyntax, DialectFormsArePinned) {
  std::string messages;
  EXPECT_EQ(run("p : 10", "--syntax", &messages).text, "(p : 10)\n");
  EXPECT_EQ(run("c ? p : 10", "--syntax", &messages).text, "(c ? p : 10)\n");
  EXPECT_EQ(run("(int) a.b[1]", "--syntax", &messages).text, "((int) ((a.b)[1]))\n");
  EXPECT_EQ(run("::x", "--syntax", &messages).text, "::x\n");
  const std::string withFixture = "--syntax --fixture " + fixture();
  EXPECT_EQ(run("(struct Foo *) ps", withFixture, &messages).text, "((Foo*) ps)\n");
  EXPECT_EQ(run("(a) * p", withFixture, &messages).text, "(a * p)\n"); // a names a variable
  // At the compatibility level the old array-size form of delete drops its count.
  EXPECT_EQ(run("delete [n] p", "--syntax", &messages).text, "(delete[] p)\n");
  EXPECT_EQ(run("new (p) int(3)", "--syntax", &messages).text, "(new (p) int(3))\n");
  EXPECT_EQ(run("new (int)", "--syntax", &messages).text, "(new int)\n");
  EXPECT_TRUE(messages.empty()) << messages;
}

TEST(CxxparseSyntax, KeywordForms) {
  struct Case {
    const char *text;
    const char *out;
    const char *messages;
  } cases[] = {
      {"__offsetof(Foo, t.k)", "(offsetof(Foo, ((__offsetof.t).k)))\n", ""},
      {"__offsetof(Foo, r[2])", "(offsetof(Foo, ((__offsetof.r)[2])))\n", ""},
      {"__offsetof(Foo, 3)", "error\n", "3090 [member name] [3]\n"},
      {"__offsetof(Foo, m + 1)", "error\n", "3396 [m]\n"},
      {"__offsetof(Foo m)", "error\n", "3090 [,] [m]\n"},
      {"dynamic_cast<Foo *>(ps)", "(dynamic_cast<Foo*>(ps))\n", ""},
      {"dynamic_cast<Foo *>ps", "error\n", "3090 [(] [ps]\n"},
      // static_cast, const_cast and reinterpret_cast are explicit conversions.
      {"static_cast<int>(a)", "((int) a)\n", ""},
      {"const_cast<Foo *>(ps)", "((Foo*) ps)\n", ""},
      {"reinterpret_cast<char *>(ps)", "((char*) ps)\n", ""},
      {"static_cast<int>ps", "error\n", "3090 [(] [ps]\n"},
      {"typeid(int)", "(typeid(int))\n", ""},
      {"typeid(a + 1)", "(typeid((a + 1)))\n", ""},
      {"throw", "(throw)\n", ""},
  };
  const std::string withFixture = "--syntax --fixture " + fixture();
  for (const Case &c : cases) {
    std::string messages;
    EXPECT_EQ(run(c.text, withFixture, &messages).text, c.out) << c.text;
    EXPECT_EQ(messages, c.messages) << c.text;
  }
}

TEST(CxxparseSyntax, CheckedOutputHasTypeAndValueColumns) {
  std::string messages;
  const Output o = run("1 + 2", "", &messages);
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(std::count(o.text.begin(), o.text.end(), '\t'), 2) << o.text;
  EXPECT_EQ(o.text.substr(0, o.text.find('\t')), "(1 + 2)");
  // The value of a folded constant, as --tsv gives it.
  EXPECT_EQ(o.text, "(1 + 2)\tint\t3\n");
  EXPECT_EQ(run("1 + 2 * 3", "", &messages).text, "(1 + (2 * 3))\tint\t7\n");
  EXPECT_EQ(run("1 + 2 * 3", "--tsv", &messages).text, "int\tci\t7\t\n");
}

TEST(CxxparseChecked, CastsOfConstantsFoldIntoTheConstant) {
  struct Case {
    const char *text;
    const char *line;
    const char *messages;
  } cases[] = {
      {"(int)3.9", "((int) 3.9)\tint\t3\n", ""},
      {"(char)300", "((char) 300)\tchar\t44\n", ""},
      {"(unsigned long long)4294967295u",
       "((unsigned long long) 4294967295u)\tunsigned long long\t4294967295\n", ""},
      {"int(2.5)", "(int(2.5))\tint\t2\n", ""},
      {"(char *)0", "((char*) 0)\tchar*\t-\n", ""},
      {"(void)1", "((void) 1)\tvoid\t-\n", ""},
      {"int(1, 2)", "(int(1,2))\terror\n", "3080 [int]\n"},
  };
  for (const Case &c : cases) {
    std::string messages;
    EXPECT_EQ(run(c.text, "", &messages).text, c.line) << c.text;
    EXPECT_EQ(messages, c.messages) << c.text;
  }
}

// A bit field has no address; its value is read as any member's.
TEST(CxxparseChecked, TheAddressOfABitFieldIsRefused) {
  TempDir dir;
  const std::string fix =
      dir.file("fix.txt", "class S size 4\nmember bits i @0 width 3 bit 0\nmember whole i @0\n"
                          "var s 1S\n");
  std::string messages;
  EXPECT_EQ(run("&s.bits", "--fixture " + fix, &messages).text, "(&(s.bits))\terror\n");
  EXPECT_EQ(messages.substr(0, 8), "3087 [&]") << messages;
  EXPECT_EQ(run("&s.whole", "--fixture " + fix, &messages).text, "(&(s.whole))\tint*\t-\n");
  EXPECT_EQ(messages, "");
}

// Casts of constants fold to what a 32-bit program built with g++ computes. Plain char (unsigned
// on the debuggee's target) and wchar_t (two bytes there) are the target's own.
TEST(CxxparseChecked, FoldedCastsMatchACompiledProgram) {
  const struct {
    const char *type;
    bool isUnsigned;
  } types[] = {{"signed char", false}, {"unsigned char", true},
               {"short", false},       {"unsigned short", true},
               {"int", false},         {"unsigned int", true},
               {"long", false},        {"unsigned long", true},
               {"long long", false},   {"unsigned long long", true}};
  const char *literals[] = {"300", "70000", "4294967295u", "0x7FFFFFFF", "'a'",
                            "3.9", "65.5",  "100.25",      "1e2",        "2147483648u"};
  std::string exprs, program = "#include <stdio.h>\nint main() {\n";
  for (const auto &t : types)
    for (const char *l : literals) {
      const std::string e = std::string("(") + t.type + ")" + l;
      exprs += e + "\n";
      program += t.isUnsigned ? "  printf(\"%llu\\n\", (unsigned long long)(" + e + "));\n"
                              : "  printf(\"%lld\\n\", (long long)(" + e + "));\n";
    }
  program += "  return 0;\n}\n";
  TempDir dir;
  const std::string src = dir.file("consts.cpp", program);
  const std::string exe = dir.path + "/consts";
  ASSERT_EQ(capture("g++ -m32 -std=c++98 -w -o " + exe + " " + src + " 2>&1").status, 0);
  const std::vector<std::string> want = splitLines(capture("qemu-i386 " + exe).text);
  exprs.pop_back(); // run ends the text with a line feed
  std::string messages;
  const std::vector<std::string> got = splitLines(run(exprs, "", &messages).text);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string value = got[i].substr(got[i].rfind('\t') + 1);
    EXPECT_EQ(value, want[i]) << got[i];
  }
  EXPECT_TRUE(messages.empty()) << messages;
}

// A fixture line that cannot be read is named, and nothing is parsed.
TEST(CxxparseHostile, UnreadableFixtureLinesEndWithAMessage) {
  const struct {
    const char *text;
    const char *message;
  } cases[] = {
      {"class A size 4\nmember a i\n", "line 2: the member's offset must be @N"},
      {"class A size 4\nmember a i @\n", "not \"@\""},
      {"enum E1 size x signed\n", "line 1: the size must be N, a number below 2^32, not \"x\""},
      {"class A size 4294967296\n", "not \"4294967296\""},
      {"class A size 4\nmember f i @0 width w bit 1\n", "the width must be N"},
      {"class A size 4\nbase B\n", "the base's offset must be @N"},
  };
  TempDir dir;
  for (const auto &c : cases) {
    const std::string fix = dir.file("fix.txt", c.text);
    const Output o = capture("echo 1 | " + cxxparse() + " --fixture " + fix + " 2>&1");
    EXPECT_EQ(o.status, 2) << c.text;
    EXPECT_EQ(o.text.rfind("cxxparse: " + fix + ": line ", 0), 0u) << o.text;
    EXPECT_NE(o.text.find(c.message), std::string::npos) << c.text << o.text;
  }
}

TEST(CxxparseHostile, DeepNestingEndsWithAMessage) {
  const std::string deep[] = {
      std::string(100000, '(') + "a" + std::string(100000, ')'),
      std::string(100000, '-') + "a",
      [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
          s += "(int)";
        return s + "a";
      }(),
      std::string(100000, '!') + "a",
      // A long operator chain that fails is freed without a recursion as deep as the chain.
      [] {
        std::string s = "a";
        for (int i = 0; i < 200000; ++i)
          s += " < a";
        return s + " )";
      }(),
      // Declarators and template arguments nest too.
      "(int" + std::string(100000, '*') + ")p",
      "sizeof(int" + std::string(100000, '(') + "*" + std::string(100000, ')') + ")",
      [] {
        std::string s = "(Box<";
        for (int i = 0; i < 100000; ++i)
          s += "Box<";
        return s + "int" + std::string(100001, '>') + " *)p";
      }(),
      [] {
        std::string s = "(int (*)(";
        for (int i = 0; i < 100000; ++i)
          s += "int (*)(";
        return s + std::string(100001, ')') + ")p";
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
          s += "throw ";
        return s + "a";
      }(),
      // Parentheses that are neither nested declarators nor parameter lists, read once each.
      [] {
        std::string s;
        for (int i = 0; i < 24; ++i)
          s += "(int (*(*";
        return s;
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 5000; ++i)
          s += "(int (*(*";
        return s;
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
          s += "(int (*(*";
        return s + "[3]";
      }(),
      [] {
        std::string s = "(int ";
        for (int i = 0; i < 40; ++i)
          s += "(*(*(int ";
        return s + std::string(40, ')') + ")p";
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 50000; ++i)
          s += "typeid(dynamic_cast<int*>(";
        return s + "a";
      }(),
  };
  for (const std::string &text : deep) {
    std::string messages;
    const Output o = run(text, "--syntax", &messages);
    EXPECT_EQ(o.text, "error\n");
    EXPECT_EQ(messages.substr(0, 5), "3090 ");
    EXPECT_EQ(o.status, 1);
  }
  std::string messages;
  EXPECT_EQ(run(std::string(200, '(') + "a" + std::string(200, ')'), "--syntax", &messages).text,
            "a\n");
}

// Chains of a million (or a hundred thousand) operators parse into trees too deep for the passes
// that walk them: each fails with a message, checked or not; a chain of a thousand is an ordinary
// expression.
TEST(CxxparseHostile, MillionOperatorChainsEndWithAMessage) {
  auto repeated = [](const std::string &head, const std::string &step, int n) {
    std::string s = head;
    s.reserve(head.size() + step.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      s += step;
    return s;
  };
  const std::string chains[] = {
      repeated("a", " + a", 1000000), repeated("a", " = a", 100000),
      repeated("arr", "[0]", 100000), repeated("f", "()", 100000),
      repeated("s", ".m", 100000),    repeated("a", " ? a : a", 100000),
  };
  for (const std::string &text : chains)
    for (const char *flags : {"--syntax", ""}) {
      std::string messages;
      const Output o = run(text, std::string(flags) + " --fixture " + fixture(), &messages);
      EXPECT_EQ(o.text, "error\n") << text.substr(0, 12) << " " << flags;
      EXPECT_EQ(messages.substr(0, 5), "3090 ") << text.substr(0, 12) << " " << flags;
      EXPECT_EQ(o.status, 1);
    }
  std::string messages;
  const std::string sum = repeated("1", " + 1", 1000);
  const Output syntax = run(sum, "--syntax --fixture " + fixture(), &messages);
  EXPECT_EQ(syntax.text.substr(0, 1002), std::string(1000, '(') + "1 ");
  const Output checked = run(sum, "--fixture " + fixture(), &messages);
  EXPECT_EQ(checked.text.substr(checked.text.find('\t')), "\tint\t1001\n");
  EXPECT_EQ(checked.status, 0);
}

// Tokens dropped, doubled, swapped and lines cut short: every line ends with a tree or a
// message, and the program with status 0 or 1.
TEST(CxxparseHostile, MutatedCorpusNeverCrashes) {
  const std::string corpus =
      readFile(env("ORX_SOURCE_DIR") + "/debugger/eval-cxx/front/tests/parse/corpus.txt");
  const std::vector<std::string> lines = splitLines(corpus);
  std::string mutated;
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 3; ++round)
    for (const std::string &line : lines) {
      std::vector<std::string> words;
      std::istringstream in(line);
      for (std::string w; in >> w;)
        words.push_back(w);
      if (words.empty())
        continue;
      const size_t at = next() % words.size();
      switch (next() % 4) {
      case 0:
        words.erase(words.begin() + static_cast<long>(at));
        break;
      case 1:
        words.insert(words.begin() + static_cast<long>(at), words[at]);
        break;
      case 2:
        std::swap(words[at], words[(at + 1) % words.size()]);
        break;
      default:
        words.resize(at);
        break;
      }
      std::string out;
      for (const std::string &w : words)
        out += w + " ";
      mutated += out + "\n";
    }
  TempDir dir;
  const std::string in = dir.file("mutated.txt", mutated);
  const Output o = capture(cxxparse() + " --syntax < " + in + " 2>/dev/null");
  EXPECT_TRUE(o.status == 0 || o.status == 1) << o.status;
  EXPECT_EQ(splitLines(o.text).size(), splitLines(mutated).size());
}

// The value column of --tsv as a C++ literal of a 64-bit type, which compares equal with the
// expression's value whatever the expression's type.
std::string literalOf(const std::string &value) {
  if (value == "-9223372036854775808")
    return "(-9223372036854775807ll - 1)";
  if (!value.empty() && value[0] == '-')
    return "(-" + value.substr(1) + "ll)";
  return value + "ull";
}

// Lines of a C++ file that compile only when each value is the expression's: line N + 1 holds
// expression N.
std::string valueChecks(const std::vector<std::string> &exprs,
                        const std::vector<std::string> &values) {
  std::string text;
  for (size_t n = 0; n < exprs.size(); ++n)
    text += "typedef char v" + std::to_string(n) + "[((" + exprs[n] + ") == (" +
            literalOf(values[n]) + ")) ? 1 : -1];\n";
  return text;
}

std::string clangValues(const TempDir &dir, const std::string &text) {
  const std::string file = dir.file("values.cpp", text);
  return capture("clang -std=c++98 -m32 -funsigned-char -Wno-long-long -fsyntax-only " + file +
                 " 2>&1")
      .text;
}

// The expressions named by clang's errors.
std::string failingExpressions(const std::string &clangOutput,
                               const std::vector<std::string> &exprs) {
  std::string named;
  for (const std::string &line : splitLines(clangOutput)) {
    const size_t at = line.find(".cpp:");
    if (at == std::string::npos || line.find("error") == std::string::npos)
      continue;
    const size_t n = std::stoul(line.substr(at + 5)) - 1;
    named += (n < exprs.size() ? exprs[n] : line) + "\n";
  }
  return named;
}

std::vector<std::string> columns(const std::string &line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    out.push_back(line.substr(start, tab - start));
  out.push_back(line.substr(start));
  return out;
}

TEST(CxxparseFold, SeededConstantsFoldAsClangFoldsThem) {
  const Output gen =
      capture("/usr/bin/python3 " + tools() + "/genexpr.py --fold --seed 7 --count 2000");
  ASSERT_EQ(gen.status, 0);
  const std::vector<std::string> exprs = splitLines(gen.text);
  ASSERT_EQ(exprs.size(), 2000u);
  TempDir dir;
  const std::string in = dir.file("fold.txt", gen.text);
  const Output ours = capture(cxxparse() + " --tsv < " + in);
  const std::vector<std::string> lines = splitLines(ours.text);
  ASSERT_EQ(lines.size(), exprs.size());
  std::vector<std::string> values;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> c = columns(lines[n]);
    ASSERT_GE(c.size(), 3u) << exprs[n];
    EXPECT_EQ(c[1], "ci") << exprs[n];
    values.push_back(c[2]);
  }
  EXPECT_EQ(failingExpressions(clangValues(dir, valueChecks(exprs, values)), exprs), "");
  // The oracle judges: a value off by one is refused and named.
  std::vector<std::string> wrong = values;
  wrong[0] = std::to_string(std::stoll(values[0]) + 1);
  EXPECT_EQ(failingExpressions(clangValues(dir, valueChecks({exprs[0]}, {wrong[0]})), exprs),
            exprs[0] + "\n");
}

TEST(CxxparseFold, TsvColumnsOfThePinnedCases) {
  struct Case {
    const char *text;
    const char *line; // type, flags, value, messages
  };
  const Case cases[] = {
      {"0xFFFFFFFFFFFFFFFFull + 1ull", "unsigned long long\tci\t0\t"},
      {"(1ull << 63) >> 40", "unsigned long long\tci\t8388608\t"},
      {"(-1ll << 63) >> 40", "long long\tci\t-8388608\t"},
      {"(-9223372036854775807LL - 1) / -1", "long long\tci\t-9223372036854775808\t"},
      {"(-9223372036854775807LL - 1) % -1", "long long\tci\t0\t"},
      {"10 / 0", "-\t-\t-\t3157()"},
      {"0 && (1 / 0)", "int\tci\t0\t"},
      {"-1 < 0u", "int\tci\t0\t"},
      {"!0.0", "int\tc\t1\t"},
      {"1.5 > 1", "int\tc\t1\t"},
      {"0.0 / 0.0 != 1", "-\t-\t-\t3157()"},
      {"~(char)1", "int\tci\t-2\t"},
      {"(float)1 / 4", "float\tc\t0.25\t"},
      {"-(unsigned char)200", "int\tci\t-200\t"},
      {"2 + (int *)0", "int*\tc\t-\t"}, // an address constant: no integer value
      {"1 ? 2 : 3", "int\tci\t2\t"},
      {"(1 > 2) ? 10u : 20", "unsigned int\tci\t20\t"},
      {"0 ? 2 : 3.5", "double\tc\t3.5\t"},
      // A floating condition decides nothing while checking; the value still follows it.
      {"2.5 ? 1 : 2", "int\tc\t1\t"},
      {"0.0 ? 1 : 2", "int\tc\t2\t"},
  };
  std::string input, expected;
  for (const Case &c : cases) {
    input += std::string(c.text) + "\n";
    expected += std::string(c.line) + "\n";
  }
  TempDir dir;
  const Output o = capture(cxxparse() + " --tsv < " + dir.file("in.txt", input));
  EXPECT_EQ(o.text, expected);
}

std::string checksFixture() {
  return env("ORX_SOURCE_DIR") + "/debugger/eval-cxx/front/tests/checks/decls.fix";
}

// Every operator over every pair of the fixture's operands: the type --tsv prints is clang's
// (blanks removed), except where typing_expected.txt lists the line (or, with '*', the type
// pair) with its rule. A line clang refuses is one cxxparse types with no type.
TEST(CxxparseTyping, OperatorsAreTypedAsClangTypesThem) {
  const Output gen = capture("/usr/bin/python3 " + tools() + "/genexpr.py --typing");
  ASSERT_EQ(gen.status, 0);
  const std::vector<std::string> exprs = splitLines(gen.text);
  TempDir dir;
  const std::string in = dir.file("typing.txt", gen.text);
  const Output theirs =
      capture("/usr/bin/python3 " + tools() + "/clang_types.py " + checksFixture() + " " + in);
  ASSERT_EQ(theirs.status, 0);
  const Output ours = capture(cxxparse() + " --tsv --fixture " + checksFixture() + " < " + in);
  const std::vector<std::string> oursLines = splitLines(ours.text);
  const std::vector<std::string> theirLines = splitLines(theirs.text);
  ASSERT_EQ(oursLines.size(), exprs.size());
  ASSERT_EQ(theirLines.size(), exprs.size());
  std::map<std::string, std::string> byLine;     // expression -> clang's and our type
  std::map<std::string, std::string> everywhere; // clang's type -> ours
  for (const std::string &line : splitLines(readFile(tools() + "/typing_expected.txt"))) {
    if (line.empty() || line[0] == '#')
      continue;
    const std::vector<std::string> c = columns(line);
    ASSERT_EQ(c.size(), 4u) << line;
    if (c[0] == "*")
      everywhere[c[1]] = c[2];
    else
      byLine[c[0]] = c[1] + "\t" + c[2];
  }
  size_t listedSeen = 0;
  for (size_t n = 0; n < exprs.size(); ++n) {
    std::string clangType = noBlanks(columns(theirLines[n]).at(1));
    const std::string ourType = noBlanks(columns(oursLines[n]).at(0));
    const auto listed = byLine.find(exprs[n]);
    if (listed != byLine.end()) {
      ++listedSeen;
      EXPECT_EQ(clangType + "\t" + ourType,
                noBlanks(listed->second.substr(0, listed->second.find('\t'))) + "\t" +
                    noBlanks(listed->second.substr(listed->second.find('\t') + 1)))
          << exprs[n];
      continue;
    }
    if (clangType == "REFUSED")
      clangType = "-";
    const auto mapped = everywhere.find(clangType);
    if (mapped != everywhere.end())
      clangType = mapped->second;
    EXPECT_EQ(ourType, clangType) << exprs[n];
  }
  // Every listed line is still in the corpus.
  EXPECT_EQ(listedSeen, byLine.size());
}

// The messages of the operator checks with their numbers and inserts; the comparison (1),
// precedence (2) and enumeration (6) switches on.
TEST(CxxparseMessages, OperatorChecksReportWithTheirInserts) {
  struct Case {
    const char *text;
    const char *line; // type and messages
  };
  const Case cases[] = {
      {"e1 == e2", "int\t3137(==)"},
      {"u < 0", "int\t3139()"},
      {"0 < u", "int\t3140(!=)"},
      {"u < -1", "int\t3138()"},
      {"u <= 0", "int\t3140(==)"},
      {"u == -1", "int\t3138()"},
      {"u < 1", "int\t"},
      {"(i < l) | ch", "int\t3388(|,<,||)"},
      {"ch & (i == l)", "int\t3393(&,==,&&)"},
      {"(i + l) | ch", "long\t"},
      {"cp - ip", "-\t3054(-,char*,int*)"},
      {"-ip", "-\t3087(-,int*)"},
      {"~d", "-\t3087(~,double)"},
      {"d % i", "-\t3054(%,double,int)"},
      {"undeclared", "-\t3013(undeclared)"},
      {"undeclared + 1", "int\t"}, // reported once: later uses are quiet
      {"this", "-\t3048()"},       // no member function encloses the expression
      {"ip : 4", "int*\t"},
      {"4 : ip", "-\t3054(:,int,int*)"},
      {"L\"ab\"", "wchar_t*\t"},
      {"&3", "-\t3058(&)"},
      {"S::y", "-\t3079(y,S)"},
      {"Inc::y", "-\t3097(y,Inc)"}, // the records only declare Inc
      {"S::a", "-\t3078(S::a)"},    // no object: no member function encloses it
      {"*cip", "const int\t"},
      {"i[1.0]", "-\t3084() 3381(int,double)"},
      {"ip[ip]", "-\t3084() 3381(int*,int*)"},
      {"vp[1]", "-\t3106(void,[])"},
      {"cip[0]", "const int\t"},
      {"grid[1]", "int[3]\t"},
      {"i.m", "-\t3060(int,.,a class, structure or union)"},
      {"i->m", "-\t3056(->)"},
      {"inc.m", "-\t3292(.,Inc)"},
      {"s.y", "-\t3079(y,S)"},
      {"p->y", "-\t3079(y,S)"},
      {"ip->a", "-\t3060(int,->,a class, structure or union)"},
      {"cps->a", "const int\t"},
      {"i ? ip : cp", "-\t3054(:,int*,char*)"},
      {"i ? s : 1", "-\t3054(:,S,int)"},
      {"i ? nowhere : 1", "-\t3013(nowhere)"},
      {"s ? 1 : 2", "-\t3055(S,)"}, // a structure cannot be tested
      // A bit field the records give has no size, reached by name, `.` or `->`.
      {"sizeof s.bits", "-\t3087(sizeof,)"},
      {"sizeof(p->bits)", "-\t3087(sizeof,)"},
      {"sizeof s.a", "unsigned int\t"},
  };
  std::string input, expected, got;
  for (const Case &c : cases) {
    input += std::string(c.text) + "\n";
    expected += std::string(c.text) + "\t" + c.line + "\n";
  }
  TempDir dir;
  const Output o = capture(cxxparse() + " --tsv --switch 1 --switch 2 --switch 6 --fixture " +
                           checksFixture() + " < " + dir.file("in.txt", input));
  const std::vector<std::string> lines = splitLines(o.text);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> c = columns(lines[n]);
    got += std::string(cases[n].text) + "\t" + c.at(0) + "\t" + c.at(3) + "\n";
  }
  EXPECT_EQ(got, expected);
  // Without the switches the same lines are quiet.
  const Output quiet = capture(cxxparse() + " --tsv --fixture " + checksFixture() + " < " +
                               dir.file("q.txt", "e1 == e2\nu < 0\n(i < l) | ch\n"));
  EXPECT_EQ(quiet.text, "int\t-\t-\t\nint\t-\t-\t\nint\t-\t-\t\n");
}

TEST(CxxparseMessages, BadSwitchIsRefused) {
  const Output o = capture(cxxparse() + " --switch 64 < /dev/null 2>&1");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.text.find("--switch takes a number from 0 to 63"), std::string::npos);
}

// A fixture function: an unsigned parameter is passed to a pointer-to-function-typed name, an
// ellipsis is read; a type that does not decode stops the run before any input is read.
TEST(CxxparseChecked, FixtureFunctionsAreDeclared) {
  TempDir dir;
  const Output o = capture(cxxparse() + " --checked --fixture " +
                           dir.file("f.fix", "func g FUiPce_v\nfunc h Fv_d\n") + " < " +
                           dir.file("in.txt", "g\n*h\n"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.text, "(&g)\tvoid(*)(unsigned int,char*,...)\nh\tdouble()\n");
  const Output bad = capture(cxxparse() + " --checked --fixture " +
                             dir.file("b.fix", "func g FUi\n") + " < /dev/null 2>&1");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.text.find("has a type that does not decode"), std::string::npos);
}

// The evaluation steps of checked roots for their value (--steps): operands first, the unary
// operators end with their own step, unsigned negation goes through the signed type.
TEST(CxxparseSteps, OperatorsGenerateTheirSteps) {
  struct Case {
    const char *text;
    const char *steps;
  };
  const Case cases[] = {
      {"-i", "addr i load i4 neg"},
      {"~i", "addr i load i4 compl"},
      {"!i", "addr i load i4 not"},
      {"!ip", "addr ip load p4 null eq"},
      {"-u", "addr u load u4 conv i4 neg conv u4"},
      {"i + 1", "addr i load i4 const 1 add"},
      {"ch + sh", "addr ch load u1 conv i4 addr sh load i2 conv i4 add"},
      {"2 + ip", "addr ip load p4 const 2 const 4 mul add"},
      {"d * f", "addr d load f8 addr f load f4 conv f8 mul"},
      {"1.5", "fconst 1.5"},
      {"cp - ip", "-"},
      // An array element: base address, index scaled by the element size, then the load.
      {"arr[i]", "addr arr addr i load i4 index 20 load o20"},
      {"2[arr]", "addr arr const 2 index 20 load o20"},
      // An array of arrays leaves the inner array's address.
      {"grid[i]", "addr grid addr i load i4 index 12"},
      {"grid[1][2]", "addr grid const 1 index 12 const 2 index 4 load i4"},
      // A short index is converted to int first.
      {"arr[sh]", "addr arr addr sh load i2 conv i4 index 20 load o20"},
      {"*ip", "addr ip load p4 load i4"},
      {"&i", "addr i object i"},                         // its storage is marked address-taken
      {"&arr[1]", "addr arr const 1 index 20 object ?"}, // the element's storage inside arr
      // A member: the object's address, the member's offset added, then the load.
      {"s.a", "addr s const 8 padd load i4"},
      {"p->a", "addr p load p4 const 8 padd load i4"},
      // An array member stays an address.
      {"p->c", "addr p load p4 const 14 padd"},
      // A bit-field member has a load of its own: the unit's offset, the width.
      {"s.bits", "addr s field 18 3"},
      {"p->bits", "addr p load p4 field 18 3"},
      {"s.bits + 1", "addr s field 18 3 const 1 add"},
      // A volatile object read for effect records the read after the load.
      {"*vip, 0", "addr vip load p4 load i4 op 52 const 0"},
      {"*ip, 0", "const 0"}, // a plain one is not read
      {"s.c[1]", "addr s const 14 padd const 1 index 1 load u1"},
      {"arr[1].b", "addr arr const 1 index 20 const 12 padd load i2"},
      {"&s.b", "addr s const 12 padd object b"}, // the member's storage inside s
      {"cps->b", "addr cps load p4 const 12 padd load i2"},
      // A constant condition generates only its branch, converted to the common type.
      {"1 ? i : l", "addr i load i4 conv i4"},
      {"0 ? ch : sh", "addr sh load i2 conv i4"},
  };
  std::string input, expected, got;
  for (const Case &c : cases) {
    input += std::string(c.text) + "\n";
    expected += std::string(c.text) + "\t" + c.steps + "\n";
  }
  TempDir dir;
  const Output o = capture(cxxparse() + " --tsv --steps --fixture " + checksFixture() + " < " +
                           dir.file("in.txt", input) + " 2>/dev/null");
  const std::vector<std::string> lines = splitLines(o.text);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t n = 0; n < lines.size(); ++n)
    got += std::string(cases[n].text) + "\t" + columns(lines[n]).at(4) + "\n";
  EXPECT_EQ(got, expected);
}

// Checked as a compiler would, a throw is void and leaves nothing on the value stack: its stores
// and the run-time call are made for effect, a rethrow included. While evaluating, the stores the
// throw makes are refused (3349); a rethrow makes none.
TEST(CxxparseSteps, ThrowsAreVoidAndLeaveNoValue) {
  TempDir dir;
  const std::string in = dir.file("in.txt", "throw i\nthrow\nthrow s\n(throw ip, 1)\n");
  const std::vector<std::string> evaluated =
      splitLines(capture(cxxparse() + " --tsv --steps --fixture " + checksFixture() + " < " + in +
                         " 2>/dev/null")
                     .text);
  ASSERT_EQ(evaluated.size(), 4u);
  for (size_t n : {0u, 2u, 3u}) {
    const std::vector<std::string> c = columns(evaluated[n]);
    ASSERT_EQ(c.size(), 5u) << evaluated[n];
    EXPECT_EQ(c[0], "-") << evaluated[n];
    EXPECT_NE(c[3].find("3349()"), std::string::npos) << evaluated[n];
  }
  EXPECT_EQ(columns(evaluated[1]).at(0), "void");
  const Output o = capture(cxxparse() + " --tsv --steps --no-generate --fixture " +
                           checksFixture() + " < " + in + " 2>/dev/null");
  const std::vector<std::string> lines = splitLines(o.text);
  ASSERT_EQ(lines.size(), 4u);
  for (size_t n = 0; n < 3; ++n) {
    const std::vector<std::string> c = columns(lines[n]);
    ASSERT_EQ(c.size(), 5u) << lines[n];
    EXPECT_EQ(c[0], "void") << lines[n];
    EXPECT_EQ(c[4], "") << lines[n];
  }
  const std::vector<std::string> comma = columns(lines[3]);
  ASSERT_EQ(comma.size(), 5u);
  EXPECT_EQ(comma[0], "int");
  EXPECT_EQ(comma[4], "const 1");
}

// A static member is the variable itself: the object is neither needed nor evaluated.
TEST(CxxparseChecked, StaticMembersStandAlone) {
  TempDir dir;
  const std::string fix = dir.file("t.fix", "class T size 8\nmember sm i @0 static\n"
                                            "member k i @4\nvar t 1T\nvar tp P1T\n");
  const std::string in = dir.file("in.txt", "t.sm\ntp->sm\nt.k\n");
  const Output checked = capture(cxxparse() + " --checked --fixture " + fix + " < " + in);
  EXPECT_EQ(checked.text, "sm\tint\nsm\tint\n(t.k)\tint\n");
  const Output steps = capture(cxxparse() + " --tsv --steps --fixture " + fix + " < " + in);
  EXPECT_EQ(steps.text, "int\tl\t-\t\taddr sm load i4\nint\tl\t-\t\taddr sm load i4\n"
                        "int\tl\t-\t\taddr t const 4 padd load i4\n");
}

// A fixture bit field gives its width, its first bit and, by its type, its sign to the field load
// (width in the low byte, the bit above, 0x1000000 for an unsigned field); the C++ twin declares
// the widths.
TEST(CxxparseSteps, FixtureBitFieldsReachTheFieldLoad) {
  TempDir dir;
  const std::string fix = dir.file(
      "b.fix", "class U size 4\nmember f Ui @1 width 2 bit 3\nmember g i @2 width 5 bit 1\n"
               "var uu 1U\n");
  const Output o = capture(cxxparse() + " --tsv --steps --fixture " + fix + " < " +
                           dir.file("in.txt", "uu.f\nuu.g\n"));
  EXPECT_EQ(o.text, "unsigned int\tl\t-\t\taddr uu field 1 " +
                        std::to_string(0x1000000 | 3 << 8 | 2) + "\nint\tl\t-\t\taddr uu field 2 " +
                        std::to_string(1 << 8 | 5) + "\n");
  const Output twin = capture("/usr/bin/python3 " + tools() + "/fixture_cpp.py " + fix + " " +
                              dir.file("none.txt", ""));
  EXPECT_NE(twin.text.find("struct U { unsigned int f : 2; int g : 5; };"), std::string::npos)
      << twin.text;
}

// A member of a base lies at the base's offset, named plainly or through the base; a class that
// is no base of the object's is refused.
TEST(CxxparseSteps, BaseMembersLieInTheBasePart) {
  TempDir dir;
  const std::string fix =
      dir.file("d.fix", "class B size 4\nmember x i @0\nclass D size 12\nbase B @4\n"
                        "member y i @0\nclass O size 4\nmember z i @0\nvar dd 1D\nvar dp P1D\n");
  const std::string in = dir.file("in.txt", "dd.x\ndp->x\ndd.y\ndd.B::x\ndd.O::z\n");
  const Output o = capture(cxxparse() + " --tsv --steps --fixture " + fix + " < " + in);
  EXPECT_EQ(o.text, "int\tl\t-\t\taddr dd const 4 padd load i4\n"
                    "int\tl\t-\t\taddr dp load p4 const 4 padd load i4\n"
                    "int\tl\t-\t\taddr dd const 0 padd load i4\n"
                    "int\tl\t-\t\taddr dd const 4 padd load i4\n"
                    "-\t-\t-\t3037(O,D)\t-\n");
}

TEST(CxxparseMessages, ZeroDivisorWarningsFollowEitherSwitch) {
  TempDir dir;
  const std::string in = dir.file("in.txt", "i / 0\ni % 0\n");
  for (const char *sw : {"3", "7"}) {
    const Output o = capture(cxxparse() + " --tsv --switch " + sw + " --fixture " +
                             checksFixture() + " < " + in);
    EXPECT_EQ(o.text, "int\t-\t-\t3219()\nint\t-\t-\t3220()\n") << sw;
  }
  const Output quiet = capture(cxxparse() + " --tsv --fixture " + checksFixture() + " < " + in);
  EXPECT_EQ(quiet.text, "int\t-\t-\t\nint\t-\t-\t\n");
}

// The rewrites of the checks, in the parenthesised form of the checked tree.
TEST(CxxparseChecked, RewritesOfTheChecks) {
  struct Case {
    const char *text;
    const char *line; // tree and type
  };
  const Case cases[] = {
      {"*&i", "i\tint"},
      {"&*ip", "ip\tint*"},
      {"&(i, ch)", "(i , (&ch))\tchar*"},
      {"2 + ip", "(ip + (2 * 4))\tint*"},
      {"ip - ip", "((ip - ip) / 4)\tint"},
      {"*ip", "(*ip)\tint"},
      {"*3", "(*3)\terror"},
      {"&3", "(&3)\terror"},
      {"2[arr]", "(arr[2])\tS"},
      {"arr[i]", "(arr[i])\tS"},
      {"ip[i]", "(*(ip + (i * 4)))\tint"},
      {"1[sp]", "(*(sp + (1 * 2)))\tshort"},
      {"grid[1][2]", "((grid[1])[2])\tint"},
      {"*arr", "(arr[0])\tS"},
      {"ip[1.0]", "(ip[1.0])\terror"},
      {"fn", "(&fn)\tint(*)(int)"}, // a function named as a value is its address
      {"*fn", "fn\tint(int)"},
      {"(&s)->a", "(s.a)\tint"},
      {"arr->a", "((arr[0]).a)\tint"},
      {"p->b", "(p->b)\tshort"},
      {"cps->c", "(cps->c)\tconst char[4]"},
      {"(*p).a", "((*p).a)\tint"},
      // To a base at offset 0 the pointer itself; at offset 4 the conversion stays (over an
      // address, marked never null), and so does the cast back.
      {"(Pre*)derp", "derp\tPre*"},
      {"(S*)derp", "(derp)\tS*"},
      {"(S*)&der", "((&der))\tS*"},
      {"(D*)p", "(p)\tD*"},
      {"der.a", "(der.a)\tint"},
      // A constant condition leaves the branch it chooses, converted to the common type.
      {"1 ? i : l", "(i)\tlong"},
      {"0 ? i : l", "l\tlong"},
      {"i ? ip : 0", "(i ? ip : (0))\tint*"},
      {"i ? 1 : 2.0", "(i ? 1.0 : 2.0)\tdouble"}, // the constant converts in place
      // Class lvalues are chosen through their addresses.
      {"i ? s : *p", "(*(i ? (&s) : p))\tS"},
      // Pointers to void and to const int meet in a pointer to const void.
      {"i ? vp : cip", "(i ? vp : cip)\tconst void*"},
  };
  std::string input, expected;
  for (const Case &c : cases) {
    input += std::string(c.text) + "\n";
    expected += std::string(c.line) + "\n";
  }
  TempDir dir;
  const Output o = capture(cxxparse() + " --checked --fixture " + checksFixture() + " < " +
                           dir.file("in.txt", input) + " 2>/dev/null");
  EXPECT_EQ(o.text, expected);
}

} // namespace

// Member pointers: `&X::m` is the member's record, `.*` and `->*` reach the member through the
// record's displacement (a known one is a constant), a base's member pointer works in a derived
// object, and the operands are refused with their messages.
TEST(CxxparseMemberPointers, ConstantsUsesAndMessages) {
  struct Case {
    const char *text;
    const char *line; // type, flags, messages and steps
  };
  const Case cases[] = {
      // The record is stores into a temporary, which is not evaluated: its value cannot be given.
      {"&S::a", "int S::*\t-\t\tunsupported"},
      {"s.*pm", "int\tl\t\taddr s object s addr pm const 0 padd load i4 add load i4"},
      {"p->*pm", "int\tl\t\taddr p load p4 addr pm const 0 padd load i4 add load i4"},
      {"s.*&S::b", "short\tl\t\taddr s object s const 12 add load i2"},
      {"cps->*pm", "const int\tl\t\taddr cps load p4 addr pm const 0 padd load i4 add load i4"},
      {"(s.*pmc)[1]",
       "char\tl\t\taddr s object s addr pmc const 0 padd load i4 add const 1 index 1 load u1"},
      {"&(s.*&S::a)", "int*\t-\t\taddr s object s const 8 add"},
      // Comparisons go field by field; known records fold.
      {"pm == 0", "int\t-\t\taddr pm const 0 padd load i4 const -1 eq"},
      {"pm != pm", "int\t-\t\taddr pm const 0 padd load i4 addr pm const 0 padd load i4 ne"},
      {"&S::a == &S::a", "int\tci\t\tconst 1"},
      {"&S::a != &S::c", "-\t-\t3054(!=,int S::*,char(S::*)[4])\t-"},
      // A base's member: the member pointer is the base's, moved by the base's offset in D.
      {"&D::a", "int S::*\t-\t\tunsupported"},
      {"der.*&D::a", "int\tl\t\taddr der object der const 12 add load i4"},
      // Converted to D, the record is rebuilt in a temporary (the comma's left part, an
      // assignment, generates nothing); the temporary has no storage the evaluator can supply.
      {"derp->*pm", "int\tl\t\taddr derp load p4 unsupported const 0 padd load i4 add load i4"},
      {"i.*pm", "-\t-\t3060(int,.*,a class, structure or union)\t-"},
      {"s.*i", "-\t-\t3074(.*,int)\t-"},
      {"i->*pm", "-\t-\t3056(->*)\t-"},
      {"arr->*pm", "-\t-\t3056(->*)\t-"},
  };
  std::string input, expected, got;
  for (const Case &c : cases) {
    input += std::string(c.text) + "\n";
    expected += std::string(c.text) + "\t" + c.line + "\n";
  }
  TempDir dir;
  const Output o = capture(cxxparse() + " --tsv --steps --fixture " + checksFixture() + " < " +
                           dir.file("in.txt", input));
  const std::vector<std::string> lines = splitLines(o.text);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> c = columns(lines[n]);
    got += std::string(cases[n].text) + "\t" + c.at(0) + "\t" + c.at(1) + "\t" + c.at(3) + "\t" +
           c.at(4) + "\n";
  }
  EXPECT_EQ(got, expected);

  // The record of `&S::a` and the member a base's member pointer designates in a derived object.
  const std::string fix =
      dir.file("d.fix", "class B size 4\nmember x i @0\nclass D size 12\nbase B @4\n"
                        "member y i @0\nvar dd 1D\nvar pmx M1Bi\n");
  const Output checked = capture(cxxparse() + " --checked --fixture " + checksFixture() + " < " +
                                 dir.file("c.txt", "&S::a\n"));
  EXPECT_EQ(checked.text, "(((((?).__mdisp) = 8) , (((?).__pdisp) = -1)) , (?))\tint S::*\n");
  const Output derived = capture(cxxparse() + " --tsv --steps --fixture " + fix + " < " +
                                 dir.file("d.txt", "dd.*&B::x\ndd.*pmx\n"));
  const std::vector<std::string> d = splitLines(derived.text);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], "int\tl\t-\t\taddr dd object dd const 4 add load i4");
  EXPECT_EQ(columns(d[1]).at(0) + "\t" + columns(d[1]).at(1), "int\tl");
}

// A temporary without an initialising operand is declared (3350) as it is generated and then
// read as a variable; `s : o` generates both values and its operator.
TEST(CxxparseSteps, TemporariesAreDeclaredAndColonsGenerated) {
  TempDir dir;
  const Output o = capture(cxxparse() + " --tsv --steps --fixture " + checksFixture() + " < " +
                           dir.file("t.txt", "int()\np : 1\n"));
  EXPECT_EQ(o.text, "int\t-\t-\t3350()\taddr __0 load i4\n"
                    "S*\tl\t-\t\taddr p load p4 const 1 colon\n");
}

// Where a `this` is declared (a member function's), a member named alone is the member of
// `*this`; the address of a qualified member stays a member pointer.
TEST(CxxparseChecked, MembersInsideAMemberFunctionAreThoseOfThis) {
  TempDir dir;
  const std::string fix = dir.file("m.fix", "class T size 8\nmember k i @4\nmember sm i @0 static\n"
                                            "var this P1T\n");
  const std::string in = dir.file("in.txt", "T::k\n&T::k\nT::sm\nT::k + 1\n");
  const Output checked = capture(cxxparse() + " --checked --fixture " + fix + " < " + in);
  EXPECT_EQ(checked.text, "(this->k)\tint\n"
                          "(((((?).__mdisp) = 4) , (((?).__pdisp) = -1)) , (?))\tint T::*\n"
                          "T::sm\tint\n((this->k) + 1)\tint\n");
  const Output steps =
      capture(cxxparse() + " --tsv --steps --fixture " + fix + " < " + dir.file("s.txt", "T::k\n"));
  EXPECT_EQ(steps.text, "int\tl\t-\t\taddr this load p4 const 4 padd load i4\n");
}

// A conversion to a base moves the pointer by the base's offset where it cannot be null (over an
// address); at offset 0 the pointer is used as it is.
TEST(CxxparseSteps, ConversionsToBasesMoveThePointer) {
  TempDir dir;
  const Output o = capture(cxxparse() + " --tsv --steps --fixture " + checksFixture() + " < " +
                           dir.file("in.txt", "(S*)&der\n(Pre*)derp\n(D*)&s\n"));
  EXPECT_EQ(o.text, "S*\t-\t-\t\taddr der object der const 4 padd\n"
                    "Pre*\t-\t-\t\taddr derp load p4\n"
                    "D*\t-\t-\t\taddr s object s const -4 padd\n");
}

// `sizeof` over built-in types, arrays, pointers, a fixture structure and expressions: each value
// in the third column of --tsv makes clang's static check of the same `sizeof` compile (the
// target's wide character has two bytes).
TEST(CxxparseSizeof, ValuesAreClangs) {
  const std::vector<std::string> exprs = {"sizeof \"abc\"",
                                          "sizeof(int[3][5])",
                                          "sizeof(char)",
                                          "sizeof(unsigned char)",
                                          "sizeof(short)",
                                          "sizeof(unsigned short)",
                                          "sizeof(int)",
                                          "sizeof(unsigned)",
                                          "sizeof(long)",
                                          "sizeof(unsigned long)",
                                          "sizeof(long long)",
                                          "sizeof(float)",
                                          "sizeof(double)",
                                          "sizeof(wchar_t)",
                                          "sizeof(char *)",
                                          "sizeof(int (*)[7])",
                                          "sizeof(double[2][3][4])",
                                          "sizeof(const volatile short[9])",
                                          "sizeof(int &)",
                                          "sizeof(char &)",
                                          "sizeof(Bar)",
                                          "sizeof(Bar[3])",
                                          "sizeof(*q + 1)",
                                          "sizeof arr",
                                          "sizeof *p",
                                          "sizeof arr[1]",
                                          "sizeof(g * 2)",
                                          "sizeof(a + 1.0f)",
                                          "sizeof &arr",
                                          "sizeof L\"abc\"",
                                          "sizeof(\"\")",
                                          "sizeof sizeof(char)",
                                          "sizeof(pp)",
                                          "sizeof(*pp)"};
  TempDir dir;
  std::string text;
  for (const std::string &e : exprs)
    text += e + "\n";
  const Output ours =
      capture(cxxparse() + " --tsv --fixture " + fixture() + " < " + dir.file("s.txt", text));
  const std::vector<std::string> lines = splitLines(ours.text);
  ASSERT_EQ(lines.size(), exprs.size());
  const Output decls = capture("/usr/bin/python3 " + tools() + "/fixture_cpp.py " + fixture() +
                               " " + dir.file("none.txt", ""));
  ASSERT_EQ(decls.status, 0);
  // The fixture's declarations on the first line; expression N on line N + 2.
  std::string cpp;
  for (const std::string &l : splitLines(decls.text))
    if (l.rfind("//", 0) != 0)
      cpp += l + " ";
  cpp += "\n";
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> c = columns(lines[n]);
    ASSERT_GE(c.size(), 3u) << exprs[n];
    EXPECT_EQ(c[0] + "\t" + c[1], "unsigned int\tci") << exprs[n];
    cpp +=
        "typedef char z" + std::to_string(n) + "[(" + exprs[n] + ") == " + c[2] + " ? 1 : -1];\n";
  }
  const Output clang = capture("clang -std=c++98 -m32 -fshort-wchar -fsyntax-only -w " +
                               dir.file("z.cpp", cpp) + " 2>&1");
  std::string failing;
  for (const std::string &line : splitLines(clang.text)) {
    const size_t at = line.find(".cpp:");
    if (at != std::string::npos && line.find("error") != std::string::npos)
      failing += line + "\n";
  }
  EXPECT_EQ(failing, "");
  EXPECT_EQ(clang.status, 0) << clang.text;
}

// The refusals of `sizeof`, `offsetof` and the increments, with their inserts.
TEST(CxxparseSizeof, RefusalsAndOffsets) {
  TempDir dir;
  const std::string in = dir.file("r.txt", "__offsetof(int, x)\nx++\n++x\nsizeof(void)\n"
                                           "__offsetof(Foo, n)\n__offsetof(Foo, t.k)\n");
  const std::vector<std::string> lines =
      splitLines(capture(cxxparse() + " --tsv --fixture " + fixture() + " < " + in).text);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(columns(lines[0]).at(3), "3087(offsetof,int)");
  EXPECT_EQ(columns(lines[1]).at(3).substr(0, 5), "3347(");
  EXPECT_EQ(columns(lines[2]).at(3).substr(0, 5), "3347(");
  EXPECT_EQ(columns(lines[3]).at(3), "3106(void,sizeof)");
  EXPECT_EQ(lines[4], "unsigned int\tci\t4\t");
  EXPECT_EQ(lines[5], "unsigned int\tci\t8\t");
  // Subscripts step by the element; an offset before the object is refused.
  const std::string fix = dir.file("s.fix", "class S size 12\nmember z i @0\nmember a A2_i @4\n");
  const std::string subs = dir.file("s.txt", "__offsetof(S, a[1])\n__offsetof(S, a[-1])\n"
                                             "__offsetof(S, a[-2])\n");
  EXPECT_EQ(capture(cxxparse() + " --tsv --fixture " + fix + " < " + subs).text,
            "unsigned int\tci\t8\t\nunsigned int\tci\t0\t\n-\t-\t-\t3396()\n");
}

// The declarator parts of a type-id report what their operator forbids and go on repaired: a
// pointer to the referent, one element, `int` for the element.
TEST(CxxparseSizeof, DeclaratorPartsRepairWhatTheyReport) {
  TempDir dir;
  const std::string in = dir.file("d.txt", "sizeof(int&*)\nsizeof(int[0])\nsizeof(int[3][])\n"
                                           "sizeof(void[2])\nsizeof(int[-1])\n"
                                           "sizeof(int[2u-3u])\nsizeof(int(*)[2][3])\n");
  const std::vector<std::string> lines = splitLines(capture(cxxparse() + " --tsv < " + in).text);
  ASSERT_EQ(lines.size(), 7u);
  const char *want[][2] = {
      {"4", "3067("},  {"4", "3038()"}, {"4", "3035(int[])"}, {"8", "3076(void)"}, {"4", "3038()"},
      {"4", "3759()"}, {"4", ""}};
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> c = columns(lines[n]);
    ASSERT_EQ(c.size(), 4u) << lines[n];
    EXPECT_EQ(c[2], want[n][0]) << lines[n];
    EXPECT_EQ(c[3].substr(0, std::string(want[n][1]).size()), want[n][1]) << lines[n];
  }
  EXPECT_EQ(columns(lines[0]).at(3).find("int&"), columns(lines[0]).at(3).size() - 5);
}

// The declarator oracle: the type of every name a `decl:` line declares is the one clang gives
// the same declaration (blanks removed; parameters adjusted as clang adjusts them).
TEST(CxxparseDecl, DeclaratorTypesAreClangs) {
  const std::vector<std::string> decls = splitLines(readFile(tools() + "/tests/decls.txt"));
  ASSERT_FALSE(decls.empty());
  TempDir dir;
  std::string in;
  for (const std::string &d : decls)
    in += "decl: " + d + "\n";
  const std::string fix = dir.file("s.fix", "class S size 4\nmember x i @0\n");
  const std::vector<std::string> ours = splitLines(
      capture(cxxparse() + " --tsv --fixture " + fix + " < " + dir.file("d.txt", in)).text);
  ASSERT_EQ(ours.size(), decls.size());
  const Output theirs =
      capture("/usr/bin/python3 " + tools() + "/clang_decls.py " +
              dir.file("pre.txt", "struct S { int x; };\n") + " " + tools() + "/tests/decls.txt");
  ASSERT_EQ(theirs.status, 0);
  const std::vector<std::string> clang = splitLines(theirs.text);
  ASSERT_EQ(clang.size(), decls.size());
  for (size_t n = 0; n < decls.size(); ++n) {
    std::vector<std::string> want = columns(clang[n]), got = columns(ours[n]);
    ASSERT_NE(want.at(1), "REFUSED") << decls[n];
    want.erase(want.begin());
    // Ours: name, storage class, type for each name, then the messages.
    ASSERT_EQ(got.size(), want.size() / 2 * 3 + 1) << ours[n];
    EXPECT_EQ(got.back(), "") << decls[n];
    for (size_t k = 0; k < want.size() / 2; ++k) {
      EXPECT_EQ(got[3 * k], want[2 * k]) << decls[n];
      EXPECT_EQ(noBlanks(got[3 * k + 2]), noBlanks(want[2 * k + 1])) << decls[n];
    }
  }
}

// What the specifier check and the declarator parts report on `decl:` lines, and what they leave.
TEST(CxxparseDecl, ReportsAndRepairs) {
  TempDir dir;
  const std::string in =
      dir.file("d.txt", "decl: long char lc;\ndecl: unsigned double ud;\n"
                        "decl: typedef static int T;\ndecl: int &*p;\ndecl: int f()[3];\n"
                        "decl: static s1, *s2;\ndecl: int a[0];\n");
  EXPECT_EQ(capture(cxxparse() + " --tsv < " + in).text, "lc\t-\tchar\t3025(long,char)\n"
                                                         "ud\t-\tdouble\t3025(unsigned,double)\n"
                                                         "T\ttypedef\tint\t3025(static,typedef)\n"
                                                         "p\t-\tint*\t3067(,int&)\n"
                                                         "f\t-\t-\t3075(int[3])\n"
                                                         "s1\tstatic\tint\ts2\tstatic\tint*\t\n"
                                                         "a\t-\tint[1]\t3038()\n");
}

// An initializer on a `decl:` line is read but never compiled: an object that needs one is
// reported all the same.
TEST(CxxparseDecl, InitializersAreReadButNotCompiled) {
  TempDir dir;
  const std::string in = dir.file("d.txt", "decl: const int c = 1;\ndecl: int i2 = (1, 2);\n"
                                           "decl: typedef int t2 = 3;\ndecl: int &r2 = i2;\n"
                                           "decl: int e2 = 1 == 2;\n");
  EXPECT_EQ(capture(cxxparse() + " --tsv < " + in).text, "c\t-\tconst int\t3077(c)\n"
                                                         "i2\t-\tint\t\n"
                                                         "t2\ttypedef\tint\t3041(typedef)\n"
                                                         "r2\t-\tint&\t3102(r2)\n"
                                                         "e2\t-\tint\t\n");
}

// Assignments over plain variables, checked as a compiler checks them (generation off), and
// refused as the evaluator refuses them.
TEST(CxxparseAssign, PlainVariablesWithGenerationOff) {
  TempDir dir;
  const std::string fix = dir.file("a.fix", "var x i\nvar u Ui\nvar c Ci\nvar pc PCi\nvar r Ri\n");
  const std::string in = dir.file("a.txt", "x = 1\nx += 1\nu <<= 2\nc = 1\n*pc = 1\nr = 1\n"
                                           "1 = x\nx = pc\n");
  const std::vector<std::string> lines =
      splitLines(capture(cxxparse() + " --tsv --no-generate --fixture " + fix + " < " + in).text);
  const std::vector<std::string> expected = {
      "int\tl\t-\t",     "int\tl\t-\t", "unsigned int\tl\t-\t", "-\t-\t-\t3277(c)",
      "-\t-\t-\t3276()", "int\tl\t-\t", "-\t-\t-\t3058(=)",     "-\t-\t-\t3055(const int*,int)",
  };
  EXPECT_EQ(lines, expected);
  // With generation on (the default) every store is refused first.
  const std::vector<std::string> refused =
      splitLines(capture(cxxparse() + " --tsv --fixture " + fix + " < " + in).text);
  ASSERT_EQ(refused.size(), expected.size());
  EXPECT_EQ(refused[0], "-\t-\t-\t3347(=)");
  EXPECT_EQ(refused[1], "-\t-\t-\t3347(+=)");
  EXPECT_EQ(refused[2], "-\t-\t-\t3347(<<=)");
}

// Class objects from debug records, assigned with generation off: an empty class gives the comma
// of value and target; with the member-wise option a class whose member has runs of its own is
// assigned member by member, a class that is one raw run stays one block store; a class with its
// own operator= that no call reached is refused with 3191, one whose base or member has one with
// 3209.
TEST(CxxparseAssign, ClassObjectsByTheirCopyProperties) {
  TempDir dir;
  const std::string fix =
      dir.file("c.fix", "var e 5Empty\nvar f 5Empty\nvar h 4Hold\nvar k 4Hold\n"
                        "var p 5Plain\nvar q 5Plain\nvar a 3Foo\nvar b 3Foo\n"
                        "var o 3Own\nvar w 3Own\nvar d 4Derv\nvar g 4Derv\n"
                        "class Empty size 1\n"
                        "class Plain size 8\nmember x i @0\nmember y i @4\n"
                        "class Hold size 12\nmember c i @0\nmember pl 5Plain @4\n"
                        "class Own size 4\nmember v i @0\nmember __as Fv @0\n" // a type not decoded
                        "class Foo size 8\nmember m i @0\nmember t 3Own @4\n"
                        "class Derv size 8\nbase Own @0\nmember z i @4\n");
  const std::string in = dir.file("c.txt", "e = f\nh = k\np = q\n");
  const std::string memberwise = "(f , e)\tEmpty\n"
                                 "(((((h.pl)  (k.pl)) , (h.pl)) , ((h.c)  (k.c))) , h)\tHold\n"
                                 "(p = q)\tPlain\n";
  EXPECT_EQ(
      capture(cxxparse() + " --checked --no-generate --memberwise --fixture " + fix + " < " + in)
          .text,
      memberwise);
  EXPECT_EQ(capture(cxxparse() + " --checked --no-generate --fixture " + fix + " < " + in).text,
            "(f , e)\tEmpty\n(h = k)\tHold\n(p = q)\tPlain\n");
  const std::string refused = dir.file("r.txt", "a = b\no = w\nd = g\nh = k\n");
  EXPECT_EQ(splitLines(capture(cxxparse() + " --tsv --no-generate --memberwise --fixture " + fix +
                               " < " + refused)
                           .text),
            (std::vector<std::string>{"Foo\tl\t-\t3209(Foo)", "-\t-\t-\t3191(Own)",
                                      "Derv\tl\t-\t3209(Derv)", "Hold\tl\t-\t"}));
  // After 3209 the value is not converted (no temporary of Foo is made from b).
  const std::string one = dir.file("one.txt", "a = b\n");
  EXPECT_EQ(
      capture(cxxparse() + " --checked --no-generate --fixture " + fix + " < " + one + " 2>&1")
          .text,
      "3209 [Foo]\n(a = b)\tFoo\n");
}

namespace {

std::string tovFixtures() {
  return env("ORX_SOURCE_DIR") + "/debugger/eval-cxx/front/tov/tests/fixtures";
}

// "#pragma TOVAsDefault(on)" at file scope declares the object model's names and reads "tov.hh"
// from the "tovincl" directory, once: a second pragma reads nothing (the header's enumerator would
// be redeclared). The token types are the header's to give; the support makes no names for them.
TEST(CxxparseTov, APragmaAtFileScopeDeclaresTheSupportOnceAndReadsItsHeader) {
  TempDir dir;
  const std::string in = dir.file("t.txt", "decl: TOVObject *before;\n"
                                           "#pragma TOVAsDefault(on)\n"
                                           "tovFixtureHeaderRead\n"
                                           "decl: TOVObject *o;\n"
                                           "decl: TOVClass *c;\n"
                                           "decl: Environment *e;\n"
                                           "__TOVEnv\n"
                                           "decl: tovMToken m;\n"
                                           "decl: tovDToken d;\n"
                                           "#pragma TOVAsDefault(on)\n"
                                           "tovFixtureHeaderRead\n"
                                           "__TOVEnv\n");
  const Output out = capture(cxxparse() + " --tsv --option tovincl=" + tovFixtures() + " < " + in);
  EXPECT_EQ(out.text, "-\t-\t-\t3090(type name,*)\n"
                      "pragma\t\n"
                      "TovFixtureHeader\tci\t1\t\n"
                      "o\t-\tTOVObject*\t\n"
                      "c\t-\tTOVClass*\t\n"
                      "e\t-\tEnvironment*\t\n"
                      "Environment*\tl\t-\t\n"
                      "-\t-\t-\t3090(type name,m)\n"
                      "-\t-\t-\t3090(type name,d)\n"
                      "pragma\t\n"
                      "TovFixtureHeader\tci\t1\t\n"
                      "Environment*\tl\t-\t\n");
}

// Without "tov.hh" on the "tovincl" path the preprocessor reports it and the support is off
// again under a 0 pushed on the stack: the declarations made stay, and popping that 0 bares the
// 1, so the support tries (and fails) once more; a 0 bared by a pop tries nothing.
TEST(CxxparseTov, AMissingHeaderSwitchesTheSupportOffUnderAZero) {
  TempDir dir;
  const std::string in = dir.file("t.txt", "#pragma TOVAsDefault(on)\n"
                                           "decl: TOVObject *o;\n"
                                           "#pragma TOVAsDefault(pop)\n"
                                           "#pragma TOVAsDefault(off)\n"
                                           "#pragma TOVAsDefault(pop)\n");
  const Output out = capture(cxxparse() + " --tsv --option tovincl=" + dir.path + " < " + in);
  EXPECT_EQ(out.text, "pragma\t3008(tov.hh,,)\n"
                      "o\t-\tTOVObject*\t\n"
                      "pragma\t3008(tov.hh,,)\n"
                      "pragma\t\n"
                      "pragma\t\n");
}

// The names "tovro" gives are looked up when the input ends, each in the order given: a name
// that is no class, or no class of the object model, is reported, one not found too. After an
// error, or with the support off, the end of the input writes and reports nothing.
TEST(CxxparseTov, TheNamesTovroGivesAreLookedUpWhenTheInputEnds) {
  struct Case {
    const char *input;
    const char *output;
  };
  const Case cases[] = {
      {"#pragma TOVAsDefault(on)\ndecl: enum K { k };\ndecl: int n;\n",
       "pragma\t\n-\t-\t-\t\nn\t-\tint\t\nend\t3487(K) 3487(n) 3570(,,Missing)\n"},
      {"#pragma TOVAsDefault(on)\nnosuchname\ndecl: enum K { k };\n",
       "pragma\t\n-\t-\t-\t3013(nosuchname)\n-\t-\t-\t\n"},
      {"decl: enum K { k };\ndecl: int n;\n", "-\t-\t-\t\nn\t-\tint\t\n"},
  };
  const std::string options = " --tsv --option tovincl=" + tovFixtures() +
                              " --option tovro=K --option tovro=n --option tovro=Missing < ";
  for (const Case &c : cases) {
    TempDir dir;
    EXPECT_EQ(capture(cxxparse() + options + dir.file("t.txt", c.input)).text, c.output) << c.input;
  }
}

// A class or struct declared while the support is on is a class of the object model: "tovro"
// finds it (here still to be defined, 3619); a union, or a class declared before, is none.
TEST(CxxparseTov, AClassDeclaredWhileTheSupportIsOnIsAClassOfTheObjectModel) {
  struct Case {
    const char *input;
    const char *output;
  };
  const Case cases[] = {
      {"#pragma TOVAsDefault(on)\ndecl: class A;\ndecl: struct S;\ndecl: union U;\n",
       "pragma\t\n-\t-\t-\t\n-\t-\t-\t\n-\t-\t-\t\n"
       "end\t3619(A,) 3619(S,) 3487(U)\n"},
      {"decl: class A;\n#pragma TOVAsDefault(on)\ndecl: struct S;\ndecl: union U;\n",
       "-\t-\t-\t\npragma\t\n-\t-\t-\t\n-\t-\t-\t\n"
       "end\t3487(A) 3619(S,) 3487(U)\n"},
  };
  const std::string options = " --tsv --option tovincl=" + tovFixtures() +
                              " --option tovro=A --option tovro=S --option tovro=U < ";
  for (const Case &c : cases) {
    TempDir dir;
    EXPECT_EQ(capture(cxxparse() + options + dir.file("t.txt", c.input)).text, c.output) << c.input;
  }
}

TEST(CxxparseTov, AnUnknownOptionStopsTheRun) {
  EXPECT_EQ(capture(cxxparse() + " --tsv --option nosuchoption=1 < /dev/null 2>&1").status, 2);
}

} // namespace
