// Command syntax, messages, the catalog, the trace dump and the option file.
#include "sort_test_support.h"

using namespace sorttest;

namespace {

struct Result {
  int rc;
  std::string err;
  std::string out;
};

// The prefix comes first in the command, so a "cd ... &&" there takes effect before the sort
// starts, while the locale assignments and the redirections belong to the sort alone. The
// arguments go in unquoted: the shell splits them and removes one level of quotes. The folder must
// already hold in.txt, or the shell cannot open standard input and the sort never starts.
Result run(const std::string &dir, const std::string &args, const std::string &prefix = "",
           const std::string &locale = "LC_ALL=C") {
  Result r;
  r.rc = shell(prefix + " " + locale + " '" + vlqnsort() + "' " + args + " <'" + dir +
               "/in.txt' >'" + dir + "/stdout' 2>'" + dir + "/stderr'");
  r.err = readFile(dir + "/stderr");
  r.out = readFile(dir + "/stdout");
  return r;
}

// The arguments are shell text. The expected status repeats the last three digits of the message
// number: 7731-025 goes with 25.
struct SyntaxCase {
  const char *args;
  int rc;
  const char *line; // the first line on standard error
};

TEST(Syntax, MessagesAndReturnCodes) {
  std::string dir = freshDir("syntax");
  // The registry value outlives a test, so it is cleared first to get the built-in defaults.
  noOptionFile();
  writeFile(dir + "/in.txt", "b\na\n");
  // The file names itself, so following it would never end; the case below expects status 4.
  writeFile(dir + "/self.par", "-p self.par\n");
  // In "'skiprec 5" the double quotes are for the shell; the sort itself receives the lone single
  // quote and finds it unmatched. Likewise '' reaches it as an empty operand.
  const SyntaxCase cases[] = {
      {"-c -c", 25, "Velquin: 7731-025 Flag c specified multiple times\n"},
      {"-k", 6, "Velquin: 7731-006 Operand missing from option <k>\n"},
      {"-s copy -u", 53, "Velquin: 7731-053 Conflicting options <copy> and <u> both specified\n"},
      {"-z 1", 8, "Velquin: 7731-008 Invalid operand in option <z>\n"},
      {"-x \"'skiprec 5\"", 51, "Velquin: 7731-051 Non-matching quote\n"},
      {"-p self.par", 4, "Velquin: 7731-004 Error in parameter file <self.par>\n"},
      {"-x stdout", 11, "Velquin: 7731-011 Invalid extended option specified: stdout\n"},
      {"-x \"'format char 10 rlength2'\"", 21,
       "Velquin: 7731-021 Syntax error in format specification\n"},
      {"-k 0", 8, "Velquin: 7731-008 Invalid operand in option <key specification>\n"},
      {"-Q", 10, "Velquin: 7731-010 Invalid option specified: Q\n"},
      {"-bQ", 10, "Velquin: 7731-010 Invalid option specified: Q\n"},
      // A long option is named whole, not by its second minus.
      {"--no-such-option-zz", 10,
       "Velquin: 7731-010 Invalid option specified: --no-such-option-zz\n"},
      {"-o a -o b", 25, "Velquin: 7731-025 Flag o specified multiple times\n"},
      {"-m -s sort", 3, "Velquin: 7731-003 Multiple main functions specified\n"},
      {"-y 2000001", 8, "Velquin: 7731-008 Invalid operand in option <y>\n"},
      {"-t ''", 52, "Velquin: 7731-052 Non-matching double quote\n"},
      {"-x format", 7, "Velquin: 7731-007 Operand missing from extended option <format>\n"},
      {"-x \"'format int 4'\"", 9,
       "Velquin: 7731-009 Invalid operand in extended option <format>\n"},
      {"-s merge -x \"'skiprec 1'\"", 53,
       "Velquin: 7731-053 Conflicting options <merge> and <skiprec> both specified\n"},
  };
  for (const auto &c : cases) {
    // The change of folder lets the relative name self.par be found.
    Result r = run(dir, c.args, "cd '" + dir + "' &&");
    EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.err;
    // Without a line end, npos + 1 wraps to 0 and the substring is empty, so a missing message
    // fails here too.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.line) << c.args;
    EXPECT_EQ(r.err.find('\n') + 1, r.err.size()) << "only one message: " << c.args << r.err;
  }
  // --help, for a shell: the usage and a line for each option, on standard output, status 0.
  Result help = run(dir, "--help");
  EXPECT_EQ(help.rc, 0);
  EXPECT_EQ(help.err, "");
  // A reverse search limited to position 0 is a test for a prefix.
  EXPECT_EQ(help.out.rfind("Usage: vlqnsort [-s MainFunction]", 0), 0u) << help.out;
  for (const char *option :
       {"-A", "-b", "-c", "-d", "-e", "-f", "-h", "-i", "-k", "-m", "-n", "-o",    "-p",
        "-q", "-r", "-s", "-T", "-t", "-u", "-v", "-w", "-x", "-y", "-z", "+POS1", "--"})
    EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  Result h = run(dir, "-h");
  // Unlike --help, -h counts as a message: it goes to standard error with a number and status 1.
  EXPECT_EQ(h.rc, 1);
  EXPECT_EQ(h.err, "Velquin: 7731-800 Usage: vlqnsort [-s MainFunction]...[Option][-x "
                   "ExtendedOption]\n\t\t\t\t [-bdefinr][-k FieldRange]...[--]...[Infile]...\n");
}

TEST(Syntax, ParameterFilesAndClusteredLetters) {
  std::string dir = freshDir("params");
  noOptionFile();
  // The second fields tell numbers from text: as numbers 1, 2, 10 give c, a, b, whereas as text 1,
  // 10, 2 would give c, b, a.
  writeFile(dir + "/in.txt", "a 2\nb 10\nc 1\n");
  writeFile(dir + "/keys.par", "-s sort # the main function\n-k 2,2n\n");
  Result r = run(dir, "-p '" + dir + "/keys.par'");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "c 1\na 2\nb 10\n");
  // The cluster ends at k, which takes the rest, "2,2", as its operand; n and r before it apply to
  // that key, giving 10, 2, 1.
  r = run(dir, "-nrk2,2");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "b 10\na 2\nc 1\n");
  // "--" makes "-" a file name; it does not exist.
  r = run(dir, "-- -");
  EXPECT_EQ(r.rc, 36);
}

TEST(Messages, CatalogTextsAndInsertOrder) {
  std::string dir = freshDir("catalog");
  noOptionFile();
  writeFile(dir + "/in.txt", "x\n");
  // The folder name is what %L in NLSPATH becomes for LANG=en_US.UTF-8: the language name without
  // its underscore and dot, in capitals.
  std::filesystem::create_directories(dir + "/msg/ENUSUTF-8");
  // The replacement texts take their operands by position: the error number, second, is printed
  // before the file name, first. The %x and the last % match no operand and must come out
  // unchanged.
  std::string cmd = "/usr/bin/python3 '" + sourceDir() + "/tools/vlqnsort/vlqncat.py' '" + dir +
                    "/msg/ENUSUTF-8/vlqnsort.cat' '36=code %2$d for <%1$s> %x 100%' "
                    "'25=Option %1$s twice'";
  ASSERT_EQ(shell(cmd), 0);
  // An empty LC_ALL and LC_MESSAGES leave the choice of language to LANG; the default LC_ALL=C of
  // run would override it.
  std::string prefix = "NLSPATH='" + dir + "/msg/%L/%N.cat' LANG=en_US.UTF-8 LC_MESSAGES= ";
  Result r = run(dir, "'" + dir + "/none'", "", "LC_ALL= " + prefix);
  EXPECT_EQ(r.rc, 36);
  // Code 2 is the system's error number for a file that does not exist. The "Velquin: 7731-036"
  // part is not in the catalog text; the sort puts it in front.
  EXPECT_EQ(r.err, "Velquin: 7731-036 code 2 for <" + dir + "/none> %x 100%\n");
  r = run(dir, "-c -c", "", "LC_ALL= " + prefix);
  EXPECT_EQ(r.err, "Velquin: 7731-025 Option c twice\n");
  // Another language has no catalog.
  r = run(dir, "-c -c", "", "LC_ALL= NLSPATH='" + dir + "/msg/%L/%N.cat' LANG=de_DE.UTF-8");
  // With no catalog found, the built-in text is used.
  EXPECT_EQ(r.err, "Velquin: 7731-025 Flag c specified multiple times\n");
}

TEST(OptionFile, VersionsTextsAndTrace) {
  std::string dir = freshDir("optionfile");
  writeFile(dir + "/in.txt", "b\na\n");
  std::string ini = dir + "/vlqnsort.ini";
  noOptionFile();
  Result r = run(dir, "-x \"'trace " + dir + "/t0.txt'\"");
  EXPECT_EQ(r.rc, 0) << r.err;
  std::string trace = readFile(dir + "/t0.txt");
  // The leading blanks and the line end pin the whole value, so 41943040 would not match. T1 here
  // is a twentieth of T2: 4194304 / 20 = 209715, rounded down.
  EXPECT_NE(trace.find("   T2=4194304\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("   T1=209715\r\n"), std::string::npos);
  // Without an option file the work files go to the system's temporary folder, not the current
  // one.
  const char *temporary = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The sort inherits this process's environment, so both see the
  // same value.
  const std::string system_folder = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  EXPECT_NE(trace.find("   tdir=<" + system_folder + ">\r\n"), std::string::npos) << trace;

  useOptionFile(ini, "--version 1.2.0 --t2 10000000 --tdir '" + dir + "'");
  r = run(dir, "-x \"'trace " + dir + "/t1.txt'\"");
  EXPECT_EQ(r.rc, 0) << r.err;
  trace = readFile(dir + "/t1.txt");
  // T1 follows the T2 of the option file: 10000000 / 20 = 500000.
  EXPECT_NE(trace.find("   T1=500000\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("   tdir=<" + dir + ">\r\n"), std::string::npos) << trace;

  // One bad setting is enough to refuse the file, even for a sort without arguments.
  for (const char *bad : {"--version 2.0.0", "--version 0.0.0", "--length1 261", "--cut 1"}) {
    useOptionFile(ini, bad);
    r = run(dir, "");
    EXPECT_EQ(r.rc, 233) << bad;
    EXPECT_EQ(r.err, "Velquin: 7731-233 The Velquin option file is invalid or has been "
                     "corrupted\n")
        << bad;
  }
  // A registry value naming a deleted file is removed.
  useOptionFile(ini, "--t2 2000000");
  // The file goes only after the registry names it, which leaves a value pointing at nothing. The
  // sort must then work with its defaults and delete the value itself.
  std::filesystem::remove(ini);
  r = run(dir, "");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "a\nb\n");
  EXPECT_FALSE(registryHasIniPath());
}

// vlqninipath points the registry at an option file the sort can read, and says why it will
// not point it at one it cannot: the sort itself drops such a value without a word.
TEST(OptionFile, VlqninipathRefusesAFileItCannotRead) {
  std::string dir = freshDir("inipath");
  noOptionFile();
  const std::string tool = binDir() + "/vlqninipath";
  const std::string err = dir + "/stderr";
  EXPECT_EQ(shell("'" + tool + "' '" + dir + "/none.ini' 2>'" + err + "'"), 1);
  EXPECT_EQ(readFile(err),
            "vlqninipath: cannot open " + dir + "/none.ini: No such file or directory\n");
  EXPECT_FALSE(registryHasIniPath());
  // An empty file is accepted: it can be opened, and the tool does not require any content.
  writeFile(dir + "/opt.ini", "");
  EXPECT_EQ(shell("'" + tool + "' '" + dir + "/opt.ini' 2>'" + err + "'"), 0);
  EXPECT_TRUE(registryHasIniPath());
  // Forgetting it, and forgetting it again, leave no value and succeed.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(shell("'" + tool + "' 2>'" + err + "'"), 0);
    EXPECT_EQ(readFile(err), "");
    EXPECT_FALSE(registryHasIniPath());
  }
  // Status 2 marks wrong usage, 1 a file that cannot be opened.
  EXPECT_EQ(shell("'" + tool + "' --no-such-option-zz 2>'" + err + "'"), 2);
  EXPECT_EQ(readFile(err).rfind("vlqninipath: unknown option --no-such-option-zz\nusage: ", 0), 0u)
      << readFile(err);
  EXPECT_FALSE(registryHasIniPath());
}

TEST(Trace, SpecificationDump) {
  std::string dir = freshDir("dump");
  noOptionFile();
  writeFile(dir + "/in.txt", "");
  // Relative names keep the temporary folder's path out of the dump, which must equal a fixed
  // text.
  Result r = run(dir, "-x \"'trace t.txt'\" -x \"'format char 5 char 5 int'\" -k 1,3 -o out in.txt",
                 "cd '" + dir + "' &&");
  EXPECT_EQ(r.rc, 0) << r.err;
  std::string trace = readFile(dir + "/t.txt");
  auto at = trace.find("Syntax Compiled on: ");
  ASSERT_NE(at, std::string::npos);
  // The compilation stamp changes between builds, so it is masked up to its line end. The
  // assertion before it matters: replace at npos would throw.
  trace.replace(at, trace.find("\r\n", at) - at, "Syntax Compiled on: <masked>");
  std::string golden = readFile(sourceDir() + "/sort/tests/data/dump_golden.txt");
  // A missing file reads as empty, and an empty golden text would match any trace.
  ASSERT_FALSE(golden.empty());
  // Only the start is compared; the trace may continue past the golden text.
  EXPECT_EQ(trace.substr(0, golden.size()), golden) << trace;
}

} // namespace

namespace {

TEST(Syntax, UniqueStopAndLocales) {
  std::string dir = freshDir("ustop");
  noOptionFile();
  writeFile(dir + "/in.txt", "b 1\na 1\nc 2\na 3\n");
  // The output stops after the first record of the first equal pair; it is kept, rc 1.
  Result r = run(dir, "-x ustop -k1,1 -o '" + dir + "/out' '" + dir + "/in.txt'");
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Velquin: 7731-002 Equal-keyed records detected\n");
  // By the first field the order is a 1, a 3, b 1, c 2, so the first two records are already an
  // equal pair.
  EXPECT_EQ(readFile(dir + "/out"), "a 1\n");
  r = run(dir, "-x \"'locale xx_YY'\"");
  EXPECT_EQ(r.rc, 61);
  EXPECT_EQ(r.err, "Velquin: 7731-061 Locale xx_YY is not known to the system\n");
  r = run(dir, "-A -x \"'locale C'\"");
  EXPECT_EQ(r.rc, 53);
  r = run(dir, "-x \"'locale C'\" -k2,2n");
  EXPECT_EQ(r.rc, 0);
  // Both b 1 and a 1 have the key 1 and keep their input order; the whole line does not break the
  // tie.
  EXPECT_EQ(r.out, "b 1\na 1\nc 2\na 3\n");
}

} // namespace
