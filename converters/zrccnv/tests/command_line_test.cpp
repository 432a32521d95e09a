// The program's command line, files and report, run as the shell runs it.
#include "run_zrccnv.h"

#include <gtest/gtest.h>

namespace zrccnv::test {
namespace {

// Runs the converter on small scripts and compares exit status, standard output, standard error
// and the output file with exact text. The constants and the helpers header() and lines() build
// the expected text, cases() combines them into a table, and one parameterized test runs each row
// in a directory named after it. Since whole strings are compared, a change to a single blank in a
// message or in the converted script fails the rows that use it. A separate test covers
// overwriting a longer output file.
const std::string kBanner = "ORX RC Converter\nVersion 1.01 \n\n";
const std::string kUsage = "Converts Resource files between Kavos RC files and Windows RC files\n\n"
                           "Usage : zrccnv <options> | <input file> | <output file>\n\n"
                           "Options:\n"
                           "  -w  : Convert from Kavos to Windows (default)\n"
                           "  -o  : Convert from Windows to Kavos \n"
                           "  -c  : Output to standard out\n"
                           "  -e  : Output to standard error\n"
                           "  -i  : Input from stdin\n"
                           "  -n  : Output in Windows native format (Windows only)\n"
                           "  -l  : Output in ZRC format (Windows only, default)\n"
                           "  -s  : Suppress warnings; comment lines with unrecognized keywords\n";
const std::string kStars =
    "//********************************************************************\n";

// The comment block expected at the top of converted output. NAME is the input as the program
// reports it, such as k.rc or STDIN. The blanks before "and" differ by direction, two for Kavos
// input and one for Windows input.
std::string header(const std::string &name, bool toWindows) {
  return kStars + "// This file was produced using Dravenic C++ ZRCC\n//\n//\n//\n" +
         "//  This file was read from " + name +
         (toWindows ? "  (Kavos .rc file)  and converted to \n//    Windows .rc file.\n"
                    : "  (Windows .rc file) and converted to \n//    Kavos .rc file.\n") +
         kStars;
}

// The two progress lines expected on standard error. The second ends in an empty line, and the
// file kinds swap with the direction.
std::string lines(const std::string &in, const std::string &out, bool toWindows) {
  return "Reading from:  " + in + (toWindows ? "\t(Kavos .rc file)\n" : "\t(Windows .rc file)\n") +
         "Writing to:    " + out +
         (toWindows ? "\t(Windows .rc file)\n\n" : "\t(Kavos .rc file)\n\n");
}

// The smallest script that shows a change: one string whose ~ marker must come out as &.
const std::string kKavos = "STRINGTABLE\nBEGIN\n  1 \"~A\"\nEND\n";
// The id is padded to 30 columns before its comma, which accounts for the 29 blanks after the 1.
const std::string kKavosConverted = "\nSTRINGTABLE\n  BEGIN\n    1                             ,"
                                    "    \"&A\"\n  END\n";
// Covers two things in one entry: ^C must become a lower-case c with CONTROL, and NOINVERT must
// cause a warning.
const std::string kWindows = "1 ACCELERATORS\nBEGIN\n  \"^C\", 100, NOINVERT\nEND\n";
const std::string kWindowsConverted =
    "\nACCELTABLE    1\n  BEGIN\n    \"c\"         ,    100                           ,  CONTROL,"
    "  NOINVERT\n  END\n";
// The 3 is the input line of the NOINVERT entry. Rows with -s expect no such warning;
// FormatIgnoredOSN expects the entry commented out instead.
const std::string kNoinvert =
    "Warning:  (3) Virtual key NOINVERT not known.  No Translation performed\n";
// Fits both sample scripts because each has four lines; adding a line to either means changing
// this count.
const std::string kDone4 = "Transformed 4 lines.\n\n\n";

struct Case {
  // Used as the directory name and as the test name, so it must be unique and made of letters,
  // digits or underscores, as GoogleTest requires.
  const char *name;
  std::vector<std::string> args;
  std::string stdinText;
  // The status as the shell sees it, one byte without sign: a result of -1 shows as 255, -2 as 254
  // and -3 as 253.
  int status;
  // Standard error in full: banner, progress lines, warnings and errors, plus the converted script
  // itself when -e is given.
  std::string err;
  std::string out;     // standard output
  std::string outFile; // expected content of out.rc ("" = must not exist)
};

// The rows go from rejected arguments through accepted option groups and file errors to failures
// during conversion. Repeating s is accepted while repeating i is not, and letters may be upper
// case. OutputNotWritten relies on the Linux device /dev/full, which refuses every write for lack
// of space. StdinStdoutStopped expects the output written before the error to remain, and the
// failure text to follow that error on the same line.
std::vector<Case> cases() {
  std::string bad = kBanner + "Error:  Bad Parameters.\n";
  // Expected when -n or -l is combined with -o; the conversion still runs and exits with 0.
  std::string ignored = "Warning:  Specified output format is ignored.\n";
  // The headers for the two sample files. Rows that read standard input build their own with the
  // name STDIN.
  std::string kHeaderK = header("k.rc", true), kHeaderW = header("w.rc", false);
  return {
      {"NoArgument", {}, "", 255, kBanner + kUsage, "", ""},
      {"FourArguments", {"-w", "k.rc", "out.rc", "x"}, "", 255, kBanner + kUsage, "", ""},
      {"GroupWO", {"-wo", "k.rc", "out.rc"}, "", 254, bad, "", ""},
      {"GroupCE", {"-ce", "k.rc"}, "", 254, bad, "", ""},
      {"GroupLN", {"-ln", "k.rc", "out.rc"}, "", 254, bad, "", ""},
      {"GroupII", {"-ii", "out.rc"}, "", 254, bad, "", ""},
      {"GroupONL", {"-onl", "w.rc", "out.rc"}, "", 254, bad, "", ""},
      {"UnknownLetter", {"-x", "k.rc", "out.rc"}, "", 254, bad, "", ""},
      {"DoubleS",
       {"-ss", "k.rc", "out.rc"},
       "",
       0,
       kBanner + lines("k.rc", "out.rc", true) + kDone4,
       "",
       kHeaderK + kKavosConverted},
      {"UpperCase",
       {"-WN", "k.rc", "out.rc"},
       "",
       0,
       kBanner + lines("k.rc", "out.rc", true) + kDone4,
       "",
       kHeaderK + kKavosConverted},
      {"FormatIgnoredON",
       {"-on", "w.rc", "out.rc"},
       "",
       0,
       kBanner + ignored + lines("w.rc", "out.rc", false) + kNoinvert + kDone4,
       "",
       kHeaderW + kWindowsConverted},
      {"FormatIgnoredOL",
       {"-ol", "w.rc", "out.rc"},
       "",
       0,
       kBanner + ignored + lines("w.rc", "out.rc", false) + kNoinvert + kDone4,
       "",
       kHeaderW + kWindowsConverted},
      {"FormatIgnoredOSN",
       {"-osn", "w.rc", "out.rc"},
       "",
       0,
       kBanner + ignored + lines("w.rc", "out.rc", false) + kDone4,
       "",
       kHeaderW +
           "\nACCELTABLE    1\n  BEGIN\n//  \"c\"         ,    100                           ,"
           "  CONTROL,  NOINVERT\n  END\n"},
      {"InputAlone",
       {"k.rc"},
       "",
       253,
       kBanner + "Error:  You must specify an output file.\n",
       "",
       ""},
      {"MissingInput",
       {"nosuch.rc", "out.rc"},
       "",
       253,
       kBanner + "Error:  Cannot open up input file nosuch.rc\n",
       "",
       ""},
      {"FolderInput",
       {"-w", "sub", "out.rc"},
       "",
       253,
       kBanner + "Error:  Cannot open up input file sub\n",
       "",
       ""},
      {"OutputInMissingFolder",
       {"k.rc", "none/out.rc"},
       "",
       253,
       kBanner + "Error:  Cannot open up output file none/out.rc\n",
       "",
       ""},
      {"OutputIsFolder",
       {"k.rc", "sub"},
       "",
       253,
       kBanner + "Error:  Cannot open up output file sub\n",
       "",
       ""},
      {"StdoutIgnoresExtra",
       {"-c", "k.rc", "extra"},
       "",
       0,
       kBanner + lines("k.rc", "STDOUT", true) + kDone4,
       kHeaderK + kKavosConverted,
       ""},
      {"Stderr",
       {"-e", "k.rc"},
       "",
       0,
       kBanner + lines("k.rc", "STDERR", true) + kHeaderK + kKavosConverted + kDone4,
       "",
       ""},
      {"Stdin",
       {"-i", "out.rc"},
       kKavos,
       0,
       kBanner + lines("STDIN", "out.rc", true) + kDone4,
       "",
       header("STDIN", true) + kKavosConverted},
      {"StdinStdout",
       {"-oic"},
       kWindows,
       0,
       kBanner + lines("STDIN", "STDOUT", false) + kNoinvert + kDone4,
       header("STDIN", false) + kWindowsConverted,
       ""},
      // A failed conversion says what failed, in which file, and the system's reason.
      {"OutputNotWritten",
       {"k.rc", "/dev/full"},
       "",
       1,
       kBanner + lines("k.rc", "/dev/full", true) +
           "Error:  Cannot write output file /dev/full: No space left on device\n"
           "Conversion failed!  /dev/full could not be written (No space left on device).\n\n\n",
       "",
       ""},
      {"StdinStdoutStopped",
       {"-ic"},
       "STRINGTABLE\nX\n",
       1,
       kBanner + lines("STDIN", "STDOUT", true) +
           "Error:  2  Expecting a begin.Conversion failed!  The error above stopped the "
           "conversion of STDIN.\n\n\n",
       header("STDIN", true) + "\nSTRINGTABLE\n",
       ""},
      {"StdinWithoutOutput",
       {"-i"},
       kKavos,
       253,
       kBanner + "Error:  You must specify an output file.\n",
       "",
       ""},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, StatusOutputAndMessages) {
  const Case &c = GetParam();
  auto dir = freshDir(c.name);
  writeAll(dir / "k.rc", kKavos);
  writeAll(dir / "w.rc", kWindows);
  // A folder that some rows pass as input or output, to check that it is refused like a file that
  // cannot be opened.
  std::filesystem::create_directory(dir / "sub");
  RunResult r = runZrccnv(dir, c.args, c.stdinText);
  // EXPECT rather than ASSERT, so one run reports every part that differs.
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, c.out);
  // An empty outFile is itself a check: rows that fail early, such as MissingInput, must not leave
  // an out.rc behind, and neither must rows that write to a stream.
  if (c.outFile.empty())
    EXPECT_FALSE(std::filesystem::exists(dir / "out.rc"));
  else
    EXPECT_EQ(readAll(dir / "out.rc"), c.outFile);
}

// Tests are listed as Table/CommandLine.StatusOutputAndMessages/ followed by the row's name, so a
// single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain TEST can use this suite name because the parameterized tests are registered under
// Table/CommandLine. A filter of CommandLine.* therefore selects this test alone.
TEST(CommandLine, OutputFileIsTruncated) {
  auto dir = freshDir("truncate");
  writeAll(dir / "k.rc", kKavos);
  // 5000 characters are far more than the converted script needs, so anything left of the old
  // content would show up after the new text in the comparison below.
  writeAll(dir / "out.rc", std::string(5000, 'x'));
  RunResult r = runZrccnv(dir, {"k.rc", "out.rc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readAll(dir / "out.rc"), header("k.rc", true) + kKavosConverted);
}

} // namespace
} // namespace zrccnv::test
