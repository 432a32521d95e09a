// The command line: e2e against the program, and the option values.
#include "cgtest/support.h"

#include "driver/backend.h"
#include "driver/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using cgtest::run_program;

// The leading space is the only gap after a plain source name: "x.pli" + kBad gives "x.pli :
// severe error". The "N/A" form brings a space of its own and so shows two.
const std::string kBad =
    " : severe error : The command line passed to the back end is not correct.\n";

// The usage that follows the error when the command line asks for help or
// lacks an argument: its first line.
const std::string kUsageHead = "usage: backend [-O object]";

// One run of the program: args leaves out the program name, out is what standard output must hold,
// code the exit status.
struct Case {
  std::vector<std::string> args;
  std::string out;
  int code;
};

TEST(CommandLine, ErrorsEndWith16) {
  const std::string na = "file N/A ";
  // The rows pin the left-to-right reading of the words. -S before the wrong -T puts x.pli in the
  // message instead of N/A. -E D before the wrong -T silences the message, while the same -E D
  // after it comes too late and the message is printed.
  const Case cases[] = {
      {{"-T", "X", "-F", "u"}, na + kBad, 16},
      {{"-A", "a", "-A", "b", "-F", "u"}, na + kBad, 16},
      {{"-C", "c", "-F", "u"}, na + kBad, 16},
      {{"-AB", "x", "-F", "u"}, na + kBad, 16},
      {{"", "-F", "u"}, na + kBad, 16},
      {{"a", "b", "c", "d", "e"}, na + kBad, 16},
      {{"-F", "u", "-O"}, na + kBad + kUsageHead, 16},
      {{"-D", "-F", "u"}, na + kBad + kUsageHead, 16},
      {{}, na + kBad + kUsageHead, 16},
      {{"-O", "u.o"}, na + kBad + kUsageHead, 16},
      {{"-S", "x.pli", "-T", "X", "-F", "u"}, "x.pli" + kBad, 16},
      {{"-E", "D", "-T", "X", "-F", "u"}, "", 16},
      {{"-T", "X", "-E", "D", "-F", "u"}, na + kBad, 16},
      {{"-E", "Q", "-F", "u"}, na + kBad, 16},
      {{"-I"}, na + kBad + kUsageHead, 16},
  };
  std::string dir = cgtest::temp_dir();
  for (const Case &c : cases) {
    std::vector<std::string> argv = {cgtest::bin_dir() + "/backend"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run_program(argv, dir);
    std::string shown;
    // The brackets keep an empty word visible in a failure report: {"", "-F", "u"} shows as
    // [][-F][u].
    for (auto &a : c.args)
      shown += "[" + a + "]";
    // With the usage only its first words are pinned.
    std::string out = r.out;
    // A row whose expected text ends in kUsageHead has the real output cut to the expected length,
    // so the error line is compared in full and the rest of the usage is ignored. The size test
    // comes first because the subtraction is unsigned: for the empty text of the -E D row, 0 - 26
    // would wrap and compare would throw. Other rows must print no usage.
    if (c.out.size() > kUsageHead.size() &&
        c.out.compare(c.out.size() - kUsageHead.size(), kUsageHead.size(), kUsageHead) == 0)
      out = out.substr(0, std::min(out.size(), c.out.size()));
    else
      EXPECT_EQ(r.out.find("usage:"), std::string::npos) << shown;
    EXPECT_EQ(out, c.out) << shown;
    EXPECT_EQ(r.exit_code, c.code) << shown;
  }
}

// The back end's own line names no word: standard error, before it, says which word was wrong
// and why; with -E D neither is printed.
TEST(CommandLine, StandardErrorNamesTheWrongWord) {
  // said is only the beginning of the output. The back end's own error line, and the usage where
  // there is one, may follow it.
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--no-such-option-zz", "-F", "u"}, "backend: unknown option --no-such-option-zz\n"},
      {{"-A", "a", "-A", "b", "-F", "u"}, "backend: option -A given twice\n"},
      {{"-T", "X", "-F", "u"}, "backend: -T X: the target is O, W, S or L\n"},
      {{"-F", "u", "-O"}, "backend: option -O needs a value\n"},
      {{"a", "b", "c", "d", "e"}, "backend: unexpected argument e after four file names\n"},
      {{}, "backend: no input: -F base or four file names\n"},
      {{"-C", "c", "-F", "u"}, "backend: -C needs -O\n"},
      {{"-E", "D", "-T", "X", "-F", "u"}, ""},
  };
  std::string dir = cgtest::temp_dir();
  for (const auto &c : cases) {
    std::vector<std::string> argv = {cgtest::bin_dir() + "/backend"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Run with these further arguments, r.out holds standard error as well as standard output.
    auto r = run_program(argv, dir, {}, true, 20, true);
    // rfind with position 0 can match only at the very start, so this is a prefix test and not a
    // search through the output.
    EXPECT_EQ(r.out.rfind(c.said, 0), 0u) << r.out;
    EXPECT_EQ(r.exit_code, 16);
  }
  // Full equality here pins both streams and their order: the line with the system's reason, then
  // the back end's own. InputThatCannotBeOpened runs the same command and sees just the second.
  auto r = run_program({cgtest::bin_dir() + "/backend", "-F", "nosuch"}, dir, {}, true, 20, true);
  EXPECT_EQ(r.out, "backend: cannot open nosuch.wh: No such file or directory\n"
                   "file N/A  : severe error : Error occurred while opening file nosuch.wh \n");
}

// --help, wherever it stands, gives the usage alone and ends with 0.
TEST(CommandLine, HelpPrintsTheUsageAndEnds0) {
  std::string dir = cgtest::temp_dir();
  // The loop takes the type of the list from its first element, which is why that one is spelled
  // out; the other two are converted to it.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--help"}, {"-E", "D", "--help"}, {"-T", "X", "--help"}}) {
    std::vector<std::string> argv = {cgtest::bin_dir() + "/backend"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The rows put --help after -E D and after a wrong -T value: the first must not silence the
    // usage, the second must not turn it into an error with 16.
    auto r = run_program(argv, dir);
    EXPECT_EQ(r.out.rfind(kUsageHead, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("severe error"), std::string::npos) << r.out;
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(CommandLine, InputThatCannotBeOpened) {
  std::string dir = cgtest::temp_dir();
  auto r = run_program({cgtest::bin_dir() + "/backend", "-F", "nosuch"}, dir);
  EXPECT_EQ(r.out, "file N/A  : severe error : Error occurred while opening file nosuch.wh \n");
  EXPECT_EQ(r.exit_code, 16);
}

// Writes the same unit in two places: as "u" in a directory with a semicolon in its name, for the
// tests that reach it through TMP, and as "abs", for the one that gives the whole path. No
// directory "a" is made, so a path cut at the semicolon leads nowhere.
class TmpTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = cgtest::temp_dir() + "/tmp-case";
    // Makes the parents too and accepts directories that are already there, which matters because
    // SetUp runs again before each test.
    std::filesystem::create_directories(dir + "/a;x");
    wcb::UnitBuilder b;
    b.options({});
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a unit that
    // was not written.
    ASSERT_TRUE(b.write(dir + "/a;x/u"));
    ASSERT_TRUE(b.write(dir + "/abs"));
  }
  std::string dir;
};

TEST_F(TmpTest, QuotedTmpKeepsItsSemicolon) {
  // The quotes belong to the value of TMP. Empty output and exit code 0 show that u was found
  // below "a;x".
  auto r = run_program({cgtest::bin_dir() + "/backend", "-F", "u"}, cgtest::temp_dir(),
                       {"TMP=\"" + dir + "/a;x\""}, false);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
  // Unquoted, the text stops at the ";".
  r = run_program({cgtest::bin_dir() + "/backend", "-F", "u"}, cgtest::temp_dir(),
                  {"TMP=" + dir + "/a;x"}, false);
  // The name in the message shows the cut: ".../a;x" became ".../a", and "/u.wh" was added to
  // that.
  EXPECT_EQ(r.out,
            "file N/A  : severe error : Error occurred while opening file " + dir + "/a/u.wh \n");
  EXPECT_EQ(r.exit_code, 16);
}

// The value opens a quote and has no second one. Just the message number is pinned, wherever it
// stands in the output.
TEST_F(TmpTest, TmpWithoutClosingQuoteIs4033) {
  auto r = run_program({cgtest::bin_dir() + "/backend", "-F", "u"}, cgtest::temp_dir(),
                       {"TMP=\"" + dir}, false);
  EXPECT_NE(r.out.find("VUX4033"), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_code, 16);
}

TEST_F(TmpTest, AbsoluteNameOpensAsItStands) {
  // TMP names a directory that does not exist, so the run would end with 16 if TMP were put before
  // an absolute name.
  auto r = run_program({cgtest::bin_dir() + "/backend", "-F", dir + "/abs"}, cgtest::temp_dir(),
                       {"TMP=/nonexistent-dir"}, false);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
}

// The result points into the strings of args, so args must outlive it and must not be changed
// meanwhile. The closing null pointer makes the vector one longer than argc; callers therefore
// pass args.size().
std::vector<char *> argv_of(std::vector<std::string> &args) {
  std::vector<char *> v;
  for (auto &a : args)
    v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

// Levels 0 to 2 are stored one higher, 3 is held at 3, and other values count as 0 and give 1. A
// stored 0 thus means that no -I was given.
TEST(CommandLine, OptimisationLevels) {
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"-I", "0"}, 1}, {{"-I", "1"}, 2}, {{"-I", "2"}, 3}, {{"-I", "3"}, 3},
      {{"-I", "7"}, 1}, {{"-I", "x"}, 1}, {{}, 0},
  };
  for (auto &[opts, level] : cases) {
    // The parser runs inside the test process and writes to globals; without the reset the last
    // row, which has no -I, would see the level of the row before.
    cgtest::reset_all();
    std::vector<std::string> args = {"backend", "-F", "u"};
    args.insert(args.end(), opts.begin(), opts.end());
    auto v = argv_of(args);
    backend_parse_command_line(static_cast<int>(args.size()), v.data());
    EXPECT_EQ(backend_options.opt_level, level) << (opts.empty() ? "none" : opts[1]);
  }
}

TEST(CommandLine, TargetsStemsAndNames) {
  cgtest::reset_all();
  // The stem loses only what follows the last dot: "a.b.pli" becomes "a.b", of length 3.
  std::vector<std::string> args = {"backend", "-T", "L", "-S", "a.b.pli",
                                   "p",       "q",  "r", "-F", "base"};
  auto v = argv_of(args);
  backend_parse_command_line(static_cast<int>(args.size()), v.data());
  EXPECT_EQ(backend_options.target, 3);
  EXPECT_TRUE(backend_options.target_l_variant);
  EXPECT_EQ(backend_files.source_stem, "a.b");
  EXPECT_EQ(backend_files.source_stem_length, 3);
  // Three names and -F: the derived names replace them.
  EXPECT_EQ(backend_files.inputs[0], "base.wh");
  EXPECT_EQ(backend_files.inputs[3], "base.ws");

  cgtest::reset_all();
  std::string long_name(1000, 'n');
  // A lower-case target and "/i" in place of "-I" are accepted. Without -F the four names are used
  // as given, with no extension added.
  args = {"backend", "-T", "w", "/i", "2", long_name + "1", "w2", "w3", "w4"};
  // Assigning to args replaced its strings, so the pointers in the old v no longer hold and must
  // be collected again.
  v = argv_of(args);
  backend_parse_command_line(static_cast<int>(args.size()), v.data());
  EXPECT_EQ(backend_options.target, 2);
  EXPECT_EQ(backend_options.opt_level, 3);
  EXPECT_EQ(backend_files.inputs[0], long_name + "1"); // names of any length
  EXPECT_EQ(backend_files.inputs[2], "w3");
  cgtest::reset_all();
}

} // namespace
