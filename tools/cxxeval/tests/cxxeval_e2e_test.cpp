// cxxeval end to end: the plug-in loaded as the engine loads it, over fixtures of a debuggee.
#include "cxxpp_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using cxxpptest::capture;
using cxxpptest::env;
using cxxpptest::Output;

class CxxEval : public ::testing::Test {
public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "cxxevalXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Runs cxxeval with ARGS over INPUT; standard error is dropped.
  Output run(const std::string &args, const std::string &input) {
    const std::string in = folder + "/in.txt";
    std::ofstream(in) << input;
    return capture(env("ORX_BIN_DIR") + "/cxxeval " + args + " < " + in + " 2>/dev/null");
  }
  std::string fixture() const { return env("ORX_SOURCE_DIR") + "/examples/cxxeval/probe.fix"; }
  std::string write(const std::string &name, const std::string &text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // The fixture evalfix.py makes from its g++ -m32 program run under qemu-i386, without a corpus;
  // empty when it cannot be made.
  std::string oracle() {
    const std::string made = folder + "/oracle";
    const std::string command = "/usr/bin/python3 " + env("ORX_SOURCE_DIR") +
                                "/tools/cxxeval/evalfix.py --out " + made +
                                " --corpus /dev/null > /dev/null";
    return std::system(command.c_str()) == 0 ? made : std::string();
  }
  std::string folder;
};

TEST_F(CxxEval, EmptyFixtureEvaluatesConstants) {
  const Output o = run("", "1 + 2\n-1\n2.5 * 2\n'a'\nx y\n\nnothing\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.text, "2\ti\t32\t03000000\n"
                    "2\ti\t32\tffffffff\n"
                    "2\td\t32\t0000000000001440\n"
                    "2\tc\t32\t61\n"
                    "7\t\t-\t-\n"
                    "7\t\t-\t-\n"
                    "7\t\t-\t-\n");
}

TEST_F(CxxEval, ValuesOfTheFixturesDebuggee) {
  const struct {
    const char *text;
    const char *line;
  } cases[] = {
      {"count * 2 + 1", "2\ti\t32\t53000000"},
      {"ratio * 2", "2\td\t32\t0000000000000840"},
      {"origin.x - origin.y", "2\ti\t32\t07000000"},
      {"here->y", "2\ti\t32\tfcffffff"},
      {"row[2] - row[0]", "2\ti\t32\t14000000"},
      {"local + count", "2\ti\t32\t30000000"},
      {"count / zero", "2\ti\t35\t-"},
      {"count > 40 && ratio < 2", "2\tb\t32\t01"},
      {"sizeof origin", "2\tUi\t32\t08000000"},
      {"count = 1", "7\t\t-\t-"},
      {"origin", "2\t5Point\t32\t03000000fcffffff"},
      {"here", "2\tP5Point\t32\t00200000"},
      {"&count", "2\tPi\t32\t08200000"},
  };
  std::string input, expected;
  for (const auto &c : cases) {
    input += std::string(c.text) + "\n";
    expected += std::string(c.line) + "\n";
  }
  const Output o = run("--fixture " + fixture(), input);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.text, expected);
}

TEST_F(CxxEval, TestCodesAndRepeatedEvaluation) {
  const Output o = run("--test --repeat 50 --fixture " + fixture(),
                       "count\nzero\nratio - 1.5\ncount / zero\norigin\n&origin\n&ratio\n");
  EXPECT_EQ(o.text, "2\ti\t32\t29000000\t8\n"
                    "2\ti\t32\t00000000\t9\n"
                    "2\td\t32\t0000000000000000\t9\n"
                    "2\ti\t35\t-\t12\n"
                    "2\t5Point\t32\t03000000fcffffff\t11\n" // a class object cannot be tested
                    "2\tP5Point\t32\t00200000\t8\n"         // an address is tested as one
                    "2\tPd\t32\t10200000\t8\n");
}

// Every corpus expression and every operator over every pair of arithmetic types, against the
// bytes a real i386 program computes for it.
// Evaluates the lines of EXPRS over FIXTURE and compares each value with the line of EXPECTED;
// answers how many lines were compared.
int compareWithProgram(CxxEval &t, const std::string &fixture, const std::string &exprs,
                       const std::string &expectedFile);

TEST_F(CxxEval, ValuesEqualTheProgramsOwn) {
  const std::string src = env("ORX_SOURCE_DIR");
  const std::string made = folder + "/oracle";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + src + "/tools/cxxeval/evalfix.py --out " + made +
                         " --corpus " + src + "/debugger/eval-cxx/tests/eval/corpus.txt")
                            .c_str()),
            0);
  // In probe's innermost block, and in main's frame two frames up.
  EXPECT_GT(
      compareWithProgram(*this, made + "/probe.fix", made + "/exprs.txt", made + "/expected.txt"),
      3000);
  EXPECT_EQ(compareWithProgram(*this, made + "/main.fix", made + "/main_exprs.txt",
                               made + "/main_expected.txt"),
            7);
}

// A class object as the operand of an operator that takes none is refused, and the program ends
// cleanly after it.
TEST_F(CxxEval, AClassOperandOfAPointerOperatorIsRefused) {
  const std::string made = oracle();
  ASSERT_FALSE(made.empty());
  const Output o = run("--fixture " + made + "/probe.fix", "g_head - *g_head\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.text, "7\t\t-\t-\n");
}

// Operators that take no class operand refuse one, and the program still ends cleanly: the class
// types that go at exit leave the conversion cache alone, whichever of them goes first.
TEST_F(CxxEval, BuiltInOperatorsRefuseAClassOperand) {
  const Output o = run("--fixture " + fixture(), "origin + 1\n-origin\norigin == 1\ncount\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.text, "7\t\t-\t-\n7\t\t-\t-\n7\t\t-\t-\n2\ti\t32\t29000000\n");
}

// The program's bit fields are read by value, and `sizeof` refuses them however they are reached.
TEST_F(CxxEval, BitFieldMembersAreReadButHaveNoSize) {
  const std::string made = oracle();
  ASSERT_FALSE(made.empty());
  const Output o = run("--fixture " + made + "/probe.fix",
                       "g_nodes[0].u3\nnode->s5\ng_nodes[0].s5\nsizeof g_nodes[0].u3\n"
                       "sizeof node->s5\nsizeof(node->value)\n");
  EXPECT_EQ(o.status, 0);
  // Validity, result code and value bytes; the result type is left out.
  std::string got;
  std::istringstream lines(o.text);
  for (std::string line; std::getline(lines, line);) {
    const size_t type = line.find('\t');
    const size_t code = line.find('\t', type + 1);
    got += line.substr(0, type) + line.substr(code) + "\n";
  }
  // A field's value is the int it promotes to, the signed one sign-extended.
  EXPECT_EQ(got, "2\t32\t05000000\n"
                 "2\t32\t07000000\n"
                 "2\t32\tfdffffff\n"
                 "7\t-\t-\n"
                 "7\t-\t-\n"
                 "2\t32\t04000000\n");
}

int compareWithProgram(CxxEval &t, const std::string &fixture, const std::string &exprs,
                       const std::string &expectedFile) {
  std::ifstream in(exprs), expected(expectedFile);
  std::stringstream input;
  input << in.rdbuf();
  const Output o = t.run("--fixture " + fixture, input.str());
  EXPECT_EQ(o.status, 0);
  std::istringstream got(o.text), texts(input.str());
  std::string line, text, want;
  int n = 0;
  while (std::getline(texts, text)) {
    if (!std::getline(got, line) || !std::getline(expected, want)) {
      ADD_FAILURE() << "no line for " << text;
      break;
    }
    std::istringstream fields(line);
    std::string valid, type, code, bytes;
    std::getline(fields, valid, '\t');
    std::getline(fields, type, '\t');
    std::getline(fields, code, '\t');
    std::getline(fields, bytes, '\t');
    // An extended value's ten bytes; i386 pads it to twelve, the evaluator's item to sixteen.
    if (type == "r") {
      bytes = bytes.substr(0, 20);
      want = want.substr(0, 20);
    }
    ++n;
    if (valid != "2" || code != "32" || bytes != want)
      ADD_FAILURE() << text << ": " << line << " (the program: " << want << ")";
  }
  return n;
}

TEST_F(CxxEval, PinnedCases) {
  const std::string fix = write("pins.fix", "section 1 0x1000\n"
                                            "symbol probe static big int segment 1 offset 0\n"
                                            "symbol probe static zero int segment 1 offset 4\n"
                                            "symbol probe static least int segment 1 offset 8\n"
                                            "symbol probe static minus int segment 1 offset 12\n"
                                            "symbol probe static half double segment 1 offset 16\n"
                                            "symbol probe static dzero double segment 1 offset 24\n"
                                            "symbol probe static p int* segment 1 offset 32\n"
                                            "symbol probe static q int* segment 1 offset 36\n"
                                            "memory 0x1000 f0ffffff 00000000 00000080 ffffffff\n"
                                            "memory 0x1010 000000000000e03f 0000000000000000\n"
                                            "memory 0x1020 00100000 04100000\n");
  const struct {
    const char *text;
    const char *line;
  } cases[] = {
      {"big >> 40", "2\ti\t32\tffffffff\t8"}, {"big << 32", "2\ti\t32\t00000000\t9"},
      {"big / zero", "2\ti\t35\t-\t12"},      {"big % zero", "2\ti\t35\t-\t12"},
      {"half / dzero", "2\td\t35\t-\t12"},    {"5 / 0", "7\t\t-\t-\t11"},
      {"least / minus", "2\ti\t33\t-\t11"},   {"p < q", "2\tb\t32\t01\t8"},
      {"q <= p", "2\tb\t32\t00\t9"},          {"big = 1", "7\t\t-\t-\t11"},
      {"q - p", "2\ti\t32\t01000000\t8"},     {"dzero", "2\td\t32\t0000000000000000\t9"},
      {"\"abc\"", "2\t\t32\t61626300\t8"},    {"\"abc\"[0]", "4\t\t-\t-\t11"},
  };
  std::string input, expected;
  for (const auto &c : cases) {
    input += std::string(c.text) + "\n";
    expected += std::string(c.line) + "\n";
  }
  EXPECT_EQ(run("--test --fixture " + fix, input).text, expected);
}

// C derives from A and from B at offset 4: a pointer moves by the base's offset both ways, and a
// null pointer stays null.
TEST_F(CxxEval, BaseClassConversionsOfPointers) {
  const std::string fix = write("bases.fix", "section 1 0x1000\n"
                                             "type A class A size 4 items AItems\n"
                                             "type AItems list A_a\n"
                                             "type A_a member int offset 0 name a\n"
                                             "type B class B size 4 items BItems\n"
                                             "type BItems list B_b\n"
                                             "type B_b member int offset 0 name b\n"
                                             "type C class C size 8 items CItems\n"
                                             "type CItems list C_A C_B\n"
                                             "type C_A base A offset 0\n"
                                             "type C_B base B offset 4\n"
                                             "type CPtr pointer C\n"
                                             "symbol probe udt A A\n"
                                             "symbol probe udt B B\n"
                                             "symbol probe udt C C\n"
                                             "symbol probe static pc CPtr segment 1 offset 0\n"
                                             "symbol probe static pd CPtr segment 1 offset 4\n"
                                             "memory 0x1000 00000000 00200000\n");
  EXPECT_EQ(run("--fixture " + fix, "(B *)pc\n(B *)pd\n(A *)pd\n(C *)(B *)pd\n(C *)(B *)pc\n").text,
            "2\tP1B\t32\t00000000\n"
            "2\tP1B\t32\t04200000\n"
            "2\tP1A\t32\t00200000\n"
            "2\tP1C\t32\t00200000\n"
            "2\tP1C\t32\t00000000\n");
}

// A member pointer is valid C++ the evaluator does not support (4); void is no value (7). Neither
// reaches evaluation.
TEST_F(CxxEval, MemberPointerAndVoidResultsAreRefused) {
  EXPECT_EQ(run("--test --fixture " + fixture(), "&Point::x\n(void)count\ncount\n").text,
            "4\t\t-\t-\t11\n"
            "7\t\t-\t-\t11\n"
            "2\ti\t32\t29000000\t8\n");
}

// A segmented address is valid but not supported (4). A temporary the front end must declare has
// no storage in the debuggee: the declaration's message fails the validation (7).
TEST_F(CxxEval, SegmentedAddressesAndTemporariesAreRefused) {
  EXPECT_EQ(run("--test --fixture " + fixture(), "here : 1\nint()\nPoint()\ncount\n").text,
            "4\t\t-\t-\t11\n"
            "7\t\t-\t-\t11\n"
            "7\t\t-\t-\t11\n"
            "2\ti\t32\t29000000\t8\n");
}

// The corpus over a debuggee whose memory reads come back short or not at all.
TEST_F(CxxEval, ShortAndFailingReadsEndWithoutACrash) {
  const std::string src = env("ORX_SOURCE_DIR");
  std::ifstream corpus(src + "/debugger/eval-cxx/tests/eval/corpus.txt");
  std::stringstream input;
  input << corpus.rdbuf();
  const std::string lines = input.str();
  std::ifstream base(fixture());
  std::stringstream text;
  text << base.rdbuf();
  for (const char *reads : {"0", "2", "5"}) {
    const std::string fix =
        write(std::string("short") + reads + ".fix", text.str() + "shortreads " + reads + "\n");
    const Output o = run("--test --fixture " + fix, lines);
    EXPECT_EQ(o.status, 0) << reads;
    EXPECT_EQ(std::count(o.text.begin(), o.text.end(), '\n'),
              std::count(lines.begin(), lines.end(), '\n'))
        << reads;
  }
  // A debuggee without memory: every read fails, and the values are not available (the
  // result's code 39).
  const std::string empty =
      write("nomemory.fix", "section 1 0x2000\n"
                            "symbol probe static count int segment 1 offset 8\n"
                            "frame probe 0 0x8000\n"
                            "symbol probe frame local short offset -4\n");
  EXPECT_EQ(run("--test --fixture " + empty, "count\nlocal + 1\n&count\n").text,
            "2\ti\t32\t-\t13\n2\ti\t32\t-\t13\n2\tPi\t32\t08200000\t8\n");
}

// A monitor's life: requests built, validated, evaluated and freed again and again (under the
// sanitizers the leak checker judges the run's end).
TEST_F(CxxEval, HundredThousandRequestCycles) {
  const char *lines[] = {"count * 2 + 1\n",   "origin.x - origin.y\n", "here->y\n",
                         "row[2] - row[0]\n", "count / zero\n",        "x y\n",
                         "\"abc\"\n"};
  std::string input;
  for (int i = 0; i < 100000; ++i)
    input += lines[i % 7];
  const Output o = run("--fixture " + fixture(), input);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(std::count(o.text.begin(), o.text.end(), '\n'), 100000);
  EXPECT_EQ(o.text.substr(0, o.text.find('\n')), "2\ti\t32\t53000000");
}

// Values typed into a monitor window: the update code, the memory and register writes it made
// and the value read again.
TEST_F(CxxEval, UpdatesWrittenIntoTheDebuggee) {
  const std::string fix = write("update.fix", "section 1 0x3000\n"
                                              "type Name array char size 8\n"
                                              "type Three array char size 3\n"
                                              "symbol probe static name Name segment 1 offset 0\n"
                                              "symbol probe static three Three segment 1 offset 8\n"
                                              "symbol probe static text char* segment 1 offset 12\n"
                                              "symbol probe static count int segment 1 offset 16\n"
                                              "symbol probe register ecx int ECX\n"
                                              "register ECX 32 01020304\n"
                                              "memory 0x3000 7a7a7a7a7a7a7a7a 71717171 00000000\n"
                                              "memory 0x3010 29000000\n");
  const std::string asString = run("--update 6 --fixture " + fix,
                                   "name\t\"abc\"\nthree\t\"abc\"\nthree\t\"ab\"\ntext\t\"x\"\n")
                                   .text;
  EXPECT_EQ(asString, "2\tA8_c\t32\t-\t46\t1\t0\t-\n"               // four bytes written
                      "2\tA3_c\t32\t-\t47\t0\t0\t-\n"               // they do not fit in three
                      "2\tA3_c\t32\t-\t46\t1\t0\t-\n"               // three do
                      "2\tPc\t32\t00000000\t47\t0\t0\t00000000\n"); // a null pointer
  const std::string asNumber =
      run("--update 2 --fixture " + fix, "count\t40 + 2\necx\t0x11223344\ncount\tnowhere\n").text;
  EXPECT_EQ(asNumber, "2\ti\t32\t29000000\t46\t1\t0\t2a000000\n"
                      "2\ti\t32\t01020304\t46\t0\t1\t44332211\n" // the register, not memory
                      "2\ti\t32\t2a000000\t47\t0\t0\t2a000000\n");
  EXPECT_EQ(run("--update 11 --fixture " + fix, "name\t\"x\"\n").text,
            "2\tA8_c\t32\t-\t49\t0\t0\t-\n");
  EXPECT_EQ(run("--update 9 --fixture " + fix, "name\t\"x\"\n").text,
            "2\tA8_c\t32\t-\t49\t0\t0\t-\n");
  EXPECT_EQ(run("--update 16", "").status, 2);
}

// Pointer members, of a structure, of a member structure and through ->, hold a pointer's four
// bytes and take a new value as pointers do: four bytes written, read again.
TEST_F(CxxEval, PointerMembersAreUpdatedAsPointers) {
  const std::string made = oracle();
  ASSERT_FALSE(made.empty());
  const Output o = run("--update 2 --fixture " + made + "/probe.fix",
                       "g_holder.ip\t0\ng_holder.in.sp\t0\ng_head->next\t0\n");
  EXPECT_EQ(o.status, 0);
  std::istringstream lines(o.text);
  const char *types[] = {"Pi", "Ps", "P4Node"};
  for (const char *type : types) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << type;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    ASSERT_EQ(fields.size(), 8u) << line;
    EXPECT_EQ(fields[1], type) << line;
    EXPECT_EQ(fields[3].size(), 8u) << line; // the pointer's own bytes
    EXPECT_EQ(fields[4], "46") << line;
    EXPECT_EQ(fields[5], "1") << line;
    EXPECT_EQ(fields[7], "00000000") << line;
  }
}

TEST_F(CxxEval, LanguageThreeIsRefused) {
  EXPECT_EQ(run("--language 3", "1\n").text, "7\t\t-\t-\n");
}

TEST_F(CxxEval, BadArgumentsAndFixtures) {
  EXPECT_EQ(run("--help", "").status, 0);
  EXPECT_EQ(run("--repeat 0", "").status, 2);
  EXPECT_EQ(run("--repeat", "").status, 2);
  EXPECT_EQ(run("--bogus", "").status, 2);
  EXPECT_EQ(run("--fixture " + folder + "/missing.fix", "").status, 1);
  const std::string bad = write("bad.fix", "type T pointer Nowhere\n");
  EXPECT_EQ(run("--fixture " + bad, "1\n").status, 1);
  const std::string unknown = write("unknown.fix", "memory 0x10 zz\n");
  EXPECT_EQ(run("--fixture " + unknown, "1\n").status, 1);
}

TEST_F(CxxEval, HostileLinesEndWithoutACrash) {
  std::string input;
  const char *parts[] = {"(",     ")",      "[",    "]",      "->", ".",  "*", "&",
                         "count", "row",    "here", "origin", "1",  "\"", "'", "?",
                         ":",     "sizeof", "::",   ",",      "~",  "<<"};
  unsigned seed = 12345;
  for (int line = 0; line < 300; ++line) {
    const int n = 1 + static_cast<int>(seed % 9);
    for (int k = 0; k < n; ++k) {
      seed = seed * 1103515245u + 12345u;
      input += parts[(seed >> 16) % (sizeof parts / sizeof *parts)];
      input += ' ';
    }
    input += '\n';
  }
  const Output o = run("--fixture " + fixture(), input);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(std::count(o.text.begin(), o.text.end(), '\n'), 300);
}

// The corpus texts with characters dropped, doubled and replaced at seeded places.
TEST_F(CxxEval, MutatedCorpusLinesEndWithoutACrash) {
  std::ifstream corpus(env("ORX_SOURCE_DIR") + "/debugger/eval-cxx/tests/eval/corpus.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(corpus, line);)
    if (!line.empty() && line[0] != '#')
      lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  const char noise[] = "()[]*&.->,?:~!'\"\\0123456789xL";
  unsigned seed = 2026;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  std::string input;
  int count = 0;
  for (int round = 0; round < 8; ++round)
    for (std::string text : lines) {
      for (int edits = 1 + static_cast<int>(next() % 3); edits > 0 && !text.empty(); --edits) {
        const size_t at = next() % text.size();
        switch (next() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, 1, text[at]);
          break;
        default:
          text[at] = noise[next() % (sizeof noise - 1)];
          break;
        }
      }
      input += text + "\n";
      ++count;
    }
  // Over the debuggee the corpus is written for.
  const std::string src = env("ORX_SOURCE_DIR");
  const std::string made = folder + "/oracle";
  ASSERT_EQ(
      std::system(("/usr/bin/python3 " + src + "/tools/cxxeval/evalfix.py --out " + made).c_str()),
      0);
  const Output o = run("--test --fixture " + made + "/probe.fix", input);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(std::count(o.text.begin(), o.text.end(), '\n'), count);
  EXPECT_NE(o.text.find("2\ti\t32\t"), std::string::npos) << "some mutations stay valid";
}

} // namespace
