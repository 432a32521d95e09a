// cxxnames end to end: llvm-undname as the oracle over a clang-compiled corpus, the columns of
// the re-encoding and the converters, and mutated names that must not crash the decoders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// An unset variable reads as empty text, since a std::string must not be made from a null pointer.
std::string env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

std::string dir() { return env("ORX_TEST_TMPDIR"); }
std::string tools() { return env("ORX_SOURCE_DIR") + "/tools/cxxnames"; }
std::string cxxnames() { return env("ORX_BIN_DIR") + "/cxxnames"; }
std::string python() { return "/usr/bin/python3 "; }

// Runs COMMAND in the test's folder; its exit status, or -1 when it did not exit.
int run(const std::string &command) {
  // COMMAND goes to the shell as it stands, so its pipes and redirections work and its relative
  // file names fall in the test's folder. If cd fails, && skips COMMAND and the status is not 0. A
  // pipeline answers the status of its last command.
  int status = std::system(("cd '" + dir() + "' && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives empty text, so it shows up as a mismatch in the caller's
// comparison.
std::string slurp(const std::string &file) {
  std::ifstream in(dir() + "/" + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the next
// command finds the whole file.
void write(const std::string &file, const std::string &text) {
  std::ofstream(dir() + "/" + file, std::ios::binary) << text;
}

// Splits into lines and then at tabs, keeping empty columns: "-\t\t-" gives "-", "" and "-". The
// newline that ends the text adds no row of its own.
std::vector<std::vector<std::string>> rows(const std::string &text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> columns;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      columns.push_back(line.substr(start, tab - start));
    // What follows the last tab is a column even when it is empty, so a line with six tabs has
    // seven columns.
    columns.push_back(line.substr(start));
    out.push_back(columns);
  }
  return out;
}

// The corpus's decorated names, as the oracle run makes them.
void compileCorpus() {
  std::string corpus = env("ORX_SOURCE_DIR") + "/debugger/eval-cxx/tests/names/corpus";
  ASSERT_EQ(run("clang -target i386-pc-windows-msvc -w -c '" + corpus +
                "/decorated.cpp' -o decorated.obj"),
            0);
  // Prints the bare symbol names, so that the grep below can pick the decorated ones by their
  // leading question mark.
  ASSERT_EQ(run("llvm-nm-14 --defined-only -j decorated.obj > symbols.txt"), 0);
  ASSERT_EQ(run("grep '^?' symbols.txt | sort -u > names.txt"), 0);
}

TEST(CxxnamesOracleTest, CorpusTextsAgreeWithLlvmUndname) {
  compileCorpus();
  ASSERT_EQ(run("llvm-undname-14 --no-access-specifier < names.txt > undname.txt"), 0);
  ASSERT_EQ(run("awk 'NR % 3 == 2' undname.txt > llvm.txt"), 0);
  ASSERT_EQ(run(cxxnames() + " < names.txt > ours.txt"), 0);
  int status = run(python() + tools() + "/undname_compare.py names.txt llvm.txt ours.txt > " +
                   "compare.txt 2>&1");
  // The report holds the script's error stream too, so a failure shows why the script ended.
  std::string report = slurp("compare.txt");
  EXPECT_EQ(status, 0) << report;
  // Most of the corpus is compared without any rule.
  int total = 0;
  int plain = 0;
  // The totals are on the report's last line. The search starts before the final newline and so
  // finds the one that ends the line before; with a single line it finds none, and npos + 1 is 0,
  // the start of the text. An empty report reads no numbers and fails here.
  ASSERT_EQ(std::sscanf(report.substr(report.rfind('\n', report.size() - 2) + 1).c_str(),
                        "%d names, %d compared", &total, &plain),
            2)
      << report;
  // These floors keep the test from passing on a corpus that came out nearly empty, or on one
  // where the script's rules excuse most differences.
  EXPECT_GE(total, 90);
  EXPECT_GE(plain, 65);
  // The names the mended readings are about are part of the corpus.
  std::string names = slurp("names.txt");
  // The newline is part of the search, so a longer name that merely begins with this one does not
  // count.
  for (const char *name :
       {"?lng@@YAXJKCPANAAO@Z", "?s@A@@SAXXZ", "?s@A@@SAHH@Z", "??0A@@QAE@UB@@PAU1@@Z",
        "??0?$Foo@H@@QAE@ABU0@@Z", "?g@@YAXU?$Foo@UB@@@@PAUB@@PAU1@@Z", "?m@?$Buf@$0A@@@QAEXXZ",
        "?m@?$Buf@$09@@QAEXXZ", "?m@?$Buf@$0BA@@@QAEXXZ", "?m@?$Buf@$0BCM@@@QAEXXZ",
        "?pa@@YAXPAY09HAAY123HPAY0GE@D@Z"})
    EXPECT_NE(names.find(std::string(name) + "\n"), std::string::npos) << name;
}

// Long argument lists whose arguments refer back to earlier ones or to the class's name, as
// the growth benchmark's (cxxnames_growth_bench times them): the same text as llvm-undname's,
// once its calling conventions are dropped and its ", " written ",".
TEST(CxxnamesOracleTest, BackReferencedArgumentsAgreeWithLlvmUndname) {
  auto repeated = [](const std::string &piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += piece;
    return out;
  };
  // Ten pointer arguments to ten different structs, PAUB0@@ to PAUB9@@, so that each digit from 0
  // to 9 has an argument of its own to refer to.
  std::string ten;
  for (char d = '0'; d <= '9'; ++d)
    ten += std::string("PAUB") + d + "@@";
  // Each name carries at least 2000 arguments. The second refers back to the class's name inside a
  // pointer type (PAU0@), the others to whole earlier arguments.
  const std::vector<std::string> names = {
      "??1A@@QAE@PAUB@@" + repeated("0", 2000) + "@Z",
      "??1A@@QAE@" + repeated("PAU0@", 2000) + "@Z",
      "??1A@@QAE@" + ten + repeated("0123456789", 200) + "@Z",
      "??0A@@QAE@PAUB@@" + repeated("0", 2000) + "@Z",
      "?f@@YAXPAUB@@" + repeated("0", 2000) + "@Z",
  };
  std::string all;
  for (const std::string &name : names)
    all += name + "\n";
  write("backref.txt", all);
  ASSERT_EQ(run("llvm-undname-14 --no-access-specifier < backref.txt > backref-llvm.txt"), 0);
  ASSERT_EQ(run(cxxnames() + " --text-only < backref.txt > backref-ours.txt"), 0);
  std::istringstream llvm(slurp("backref-llvm.txt"));
  std::istringstream ours(slurp("backref-ours.txt"));
  for (const std::string &name : names) {
    // Both outputs are read in step: three lines of the oracle's and one of cxxnames's for each
    // name. The echoed name is checked first, so a shift between the two is reported as such.
    std::string echoed, text, blank, mine;
    ASSERT_TRUE(std::getline(llvm, echoed) && std::getline(llvm, text) &&
                std::getline(llvm, blank));
    ASSERT_EQ(echoed, name);
    ASSERT_TRUE(std::getline(ours, mine)) << name.substr(0, 40);
    // Each pass erases one occurrence and searches again from the start, until none is left.
    for (const char *dropped : {"__thiscall ", "__cdecl "})
      for (size_t at; (at = text.find(dropped)) != std::string::npos;)
        text.erase(at, std::strlen(dropped));
    // Only the blank after the comma goes: "a, b" becomes "a,b".
    for (size_t at; (at = text.find(", ")) != std::string::npos;)
      text.erase(at + 1, 1);
    // 2000 arguments take more than 2000 characters, so two texts that are equally short cannot
    // pass as equal.
    ASSERT_GT(text.size(), 2000u) << name.substr(0, 40) << ": " << text.substr(0, 80);
    EXPECT_EQ(mine, text) << name.substr(0, 40);
  }
}

TEST(CxxnamesColumnsTest, KindTextRestMangledNameAndParts) {
  write("in.txt", "?x@A@@2PAHA\n?f@A@@QBEHXZ\n?g@@YGPAXPBDZZ\n?x@@3HA\n?bb@@YAX_N_W_J@Z\n"
                  "main\n?f@@YAX0@Z\n");
  ASSERT_EQ(run(cxxnames() + " < in.txt > out.txt"), 0);
  // The third column is where the demangler stopped. For ?f@A@@QBEHXZ that is 12, its whole
  // length; ?x@A@@2PAHA has 11 characters and stops at 10, before its last A. A refused name has
  // "-" for its kind, an empty text and result 1, and comes back unchanged in the columns after;
  // main is refused at offset 0.
  std::vector<std::vector<std::string>> expected = {
      {"1", "static int * A::x", "10", "x__1A 0", "x__1A", "A::x", "x"},
      {"3", "int A::f(void) const", "12", "f__1AFv 0", "f__1AFv", "A::f(void) const", "f"},
      {"2", "void * __stdcall g(const char *,...)", "14", "g__FPCce 0", "g__FPCce",
       "g(const char *,...)", "g"},
      {"7", "int x", "7", "x 0", "x", "x", "?x@@3HA"},
      {"-", "", "-", "?bb@@YAX_N_W_J@Z 1", "?bb@@YAX_N_W_J@Z", "?bb@@YAX_N_W_J@Z",
       "?bb@@YAX_N_W_J@Z"},
      {"-", "", "0", "main 1", "main", "main", "main"},
      {"-", "", "-", "?f@@YAX0@Z 1", "?f@@YAX0@Z", "?f@@YAX0@Z", "?f@@YAX0@Z"},
  };
  EXPECT_EQ(rows(slurp("out.txt")), expected);

  ASSERT_EQ(run(cxxnames() + " --text-only < in.txt > text.txt"), 0);
  // A refused name still gives an empty line, so output lines stay in step with the names: the
  // last three here are empty.
  EXPECT_EQ(slurp("text.txt"), "static int * A::x\nint A::f(void) const\n"
                               "void * __stdcall g(const char *,...)\nint x\n\n\n\n");

  write("maker.txt", "f__FiPc\nx__1A\nmain\n");
  ASSERT_EQ(run(cxxnames() + " --maker < maker.txt > made.txt"), 0);
  EXPECT_EQ(slurp("made.txt"), "f(int,char*)\tf\nA::x\tx\nmain\tmain\n");
  EXPECT_NE(run(cxxnames() + " --unknown < maker.txt > /dev/null 2>&1"), 0);
}

// Each run must end normally with nothing on the error stream (the sanitizer builds report
// there and exit with an error).
void survives(const std::string &input, const std::string &options) {
  // A crash gives a status other than 0, whether the shell reports the signal or run answers -1.
  int status = run(cxxnames() + " " + options + " < " + input + " > /dev/null 2> errors.txt");
  EXPECT_EQ(status, 0) << input << " " << options;
  EXPECT_EQ(slurp("errors.txt"), "") << input << " " << options;
}

TEST(CxxnamesRobustnessTest, MutatedCorpusNamesAndADeepName) {
  compileCorpus();
  ASSERT_EQ(run(python() + tools() + "/mutate_names.py 54 20000 < names.txt > mutated.txt"), 0);
  survives("mutated.txt", "");
  // A hundred thousand pointers to pointers: a decoder that recursed once a level would need as
  // many stack frames.
  std::string deep = "?f@@YAX";
  for (int i = 0; i < 100000; ++i)
    deep += "PA";
  write("deep.txt", deep + "H@Z\n");
  survives("deep.txt", "");
  // survives throws the output away, so the name is run again to see that it is refused, with no
  // kind, text or rest offset.
  ASSERT_EQ(run(cxxnames() + " < deep.txt > deep-out.txt"), 0);
  EXPECT_EQ(slurp("deep-out.txt").substr(0, 4), "-\t\t-");
}

TEST(CxxnamesRobustnessTest, MutatedCompilerNamesThroughTheOutsideLibrary) {
  write("own.txt", "f__FiPc\ng__1AFv\n__pl__1AF1A\nm__Q2_1A1BFPiRi\nx__1A\nf13__FP1B\n"
                   "A__1AFRC1A\ntl__F7intListP9characterR8constant\ng__FPCce\ncv__FPCViPVc\n"
                   "lng__FlUlScPdRr\nun__F1U3FooXTi_3FooXTi_\n"
                   "m__3TwoXT3FooXTi_T1B_F3FooXTi_1B\ng__F3FooXT1B_P1BP3FooXT1B_\n"
                   "k__1AFP1BR1B\nz__3BufXTSP16_\nf__FiN21\nh__FPCcT1\ng__1CCFv\n"
                   "m__Q2_5Outer5InnerFv\n");
  ASSERT_EQ(run(python() + tools() + "/mutate_names.py 9 20000 < own.txt > own-mutated.txt"), 0);
  survives("own-mutated.txt", "--maker");
  // The same depth in the compiler's own encoding, where P is a pointer, as in f__FiPc for
  // f(int,char*).
  std::string deep = "f__F";
  for (int i = 0; i < 100000; ++i)
    deep += "P";
  write("own-deep.txt", deep + "i\n");
  survives("own-deep.txt", "--maker");
}

// A long qualifier the demangler refuses in the end: the name comes back whole in the
// decorated column, at two sizes (cxxnames_growth_bench times the two).
TEST(CxxnamesLongNameTest, ALongRefusedQualifierComesBackWhole) {
  for (int i = 0; i < 2; ++i) {
    // 40,000 and then 80,000 pieces of 9 characters after the 4 of "?cou": 360,004 and 720,004
    // characters.
    const int n = 40000 << i;
    std::string name = "?cou";
    for (int k = 0; k < n; ++k)
      name += "nt@Stats@";
    write("long" + std::to_string(i) + ".txt", name + "\n");
    ASSERT_EQ(run(cxxnames() + " < long" + std::to_string(i) + ".txt > long-out.txt"), 0) << n;
    std::vector<std::vector<std::string>> lines = rows(slurp("long-out.txt"));
    ASSERT_EQ(lines.size(), 1u) << n;
    ASSERT_EQ(lines[0].size(), 7u) << n;
    EXPECT_EQ(lines[0][0], "-") << n;
    // A blank and the result follow the name in this column, so only its first part is compared.
    EXPECT_EQ(lines[0][3].substr(0, name.size()), name) << n;
  }
}

} // namespace
