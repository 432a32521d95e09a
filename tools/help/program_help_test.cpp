// The command line of every program in build/bin: --help gives the usage on standard output,
// nothing started, and the exit status 0; an unknown option is named and fails; a file that
// cannot be read is named with the system's reason and fails. The programs are what build/bin
// holds; the build's list of its programs tells a leftover of an earlier build.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The programs build/bin holds: executable files that are not libraries.
std::set<std::string> programsInBin(const std::string &bin) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(bin)) {
    if (!entry.is_regular_file())
      continue;
    const std::string name = entry.path().filename().string();
    const bool executable =
        (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (executable && name.find(".so") == std::string::npos)
      names.insert(name);
  }
  return names;
}

// The programs the build makes there, one a line.
std::set<std::string> programsMade() {
  std::set<std::string> names;
  std::ifstream in(std::getenv("ORX_PROGRAM_LIST"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      names.insert(line);
  return names;
}

TEST(ProgramHelp, BinHoldsOnlyTheProgramsTheBuildMakes) {
  const std::set<std::string> made = programsMade();
  ASSERT_FALSE(made.empty());
  for (const std::string &name : programsInBin(std::getenv("ORX_BIN_DIR")))
    EXPECT_TRUE(made.count(name)) << name
                                  << " is in build/bin, but no target of the build makes it";
  for (const std::string &name : made)
    EXPECT_TRUE(fs::exists(std::string(std::getenv("ORX_BIN_DIR")) + "/" + name)) << name;
}

TEST(ProgramHelp, UsageOnStandardOutput) {
  const std::string bin = std::getenv("ORX_BIN_DIR");
  const std::string err = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/stderr";
  const std::set<std::string> programs = programsInBin(bin);
  ASSERT_FALSE(programs.empty());
  for (const std::string &name : programs) {
    SCOPED_TRACE(name);
    // A program that would start instead of answering is ended by the time-out.
    const std::string command =
        "timeout 30 '" + bin + "/" + name + "' --help </dev/null 2>'" + err + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A usage names its program (dbgui's, from its resources, has no word "usage"); the
    // benchmark library's lists its --benchmark_ options.
    EXPECT_TRUE(out.find(name) != std::string::npos ||
                out.find("--benchmark_") != std::string::npos)
        << out;
    EXPECT_NE(out.find('\n'), std::string::npos) << out;
  }
}

// A user's mistake on the command line: the program says what went wrong, and fails.
TEST(ProgramMistakes, SayWhatWentWrongAndFail) {
  const std::string bin = std::getenv("ORX_BIN_DIR");
  const std::string tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::string file = tmp + "/notes.txt";
  std::ofstream(file) << "a file\n";
  struct Case {
    std::string program, argument;
    int status;
    std::string said; // the start of what standard error holds
  };
  const Case cases[] = {
      {"symdump", tmp + "/missing.exe", 1,
       "symdump: cannot open " + tmp + "/missing.exe: No such file or directory\n"},
      {"msgmon", file, 2, "msgmon: unexpected argument " + file + "\nusage: msgmon"},
      {"plisguide", file, 2, "plisguide: unexpected argument " + file + "\nUsage: plisguide"},
  };
  const std::string err = tmp + "/stderr";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program);
    const std::string command = "timeout 30 '" + bin + "/" + c.program + "' '" + c.argument +
                                "' </dev/null >/dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
  }
}

// What a program answers to one command line.
struct Answer {
  int status = -1; // -1: it did not end by itself in time
  std::string out, err;
};

// Runs PROGRAM of build/bin with WORDS, standard input empty, ended after 30 seconds.
Answer runProgram(const std::string &program, const std::vector<std::string> &words) {
  const std::string tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::string outFile = tmp + "/answer.out", errFile = tmp + "/answer.err";
  std::vector<std::string> command = {"timeout", "-k", "5", "30",
                                      std::string(std::getenv("ORX_BIN_DIR")) + "/" + program};
  command.insert(command.end(), words.begin(), words.end());
  std::vector<char *> argv;
  for (std::string &word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen(outFile.c_str(), "w", stdout) ||
        !std::freopen(errFile.c_str(), "w", stderr))
      ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  Answer answer;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child)
    return answer;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 124 && WEXITSTATUS(status) != 137)
    answer.status = WEXITSTATUS(status);
  auto slurp = [](const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  answer.out = slurp(outFile);
  answer.err = slurp(errFile);
  return answer;
}

// Where a program's answer departs from the common one, with why; "@" in the words and texts
// stands for the missing file. A status of 0 here means any failing status.
struct Departure {
  std::string says;
  int status = 0;
  std::string why;
};

struct CommandLine {
  // The words that give the program a file to read; the file alone when empty.
  std::vector<std::string> fileWords;
  // The file its answer names, when it adds to the name it was given.
  std::string named = "@";
  std::optional<Departure> unknownOption, missingFile;
};

std::string withFile(std::string text, const std::string &file) {
  for (size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += file.size())
    text.replace(at, 1, file);
  return text;
}

const char kUnknown[] = "--no-such-option-zz";
const char kReason[] = "No such file or directory";

// Programs that take no file: the word is refused as one they do not take.
Departure takesNoFile(const std::string &why) { return {"@", 0, why}; }

// How each program takes a file, and what it answers otherwise. A program not listed takes
// the file as its one argument and gives the common answers.
const std::map<std::string, CommandLine> &commandLines() {
  static const std::map<std::string, CommandLine> table = {
      {"backend", {{"-F", "@"}, "@.wh", std::nullopt, std::nullopt}},
      {"cg_cc_cache",
       {{"@.cache", "gcc", "-c", "@", "-o", "@.o"}, "@", std::nullopt, std::nullopt}},
      {"cxxeval", {{"--fixture", "@"}, "@", std::nullopt, std::nullopt}},
      {"cxxnames", {{}, "@", std::nullopt, takesNoFile("it reads the names on standard input")}},
      {"cxxparse", {{"--fixture", "@"}, "@", std::nullopt, std::nullopt}},
      {"cxxpp",
       {{},
        "@",
        std::nullopt,
        Departure{"3008 (pp 27) [@] [] []: Unable to open the file @.", 1,
                  "the preprocessor's own message 3008 names the file, as a compiler's "
                  "listing shows it"}}},
      {"dbgdiff", {{"@", "@"}, "@", std::nullopt, std::nullopt}},
      {"dbgdiff_session_bench", {{"@", "@"}, "@", std::nullopt, std::nullopt}},
      {"dbgui",
       {{},
        "@",
        std::nullopt,
        Departure{"The program @ could not be loaded for debugging.", 1,
                  "the debugger takes the program as the engine finds it (a case-insensitive "
                  "match, a PE image's twin), and the engine's message names the program it "
                  "could not load"}}},
      {"debug_step_bench", {{"1", "@"}, "@", std::nullopt, std::nullopt}},
      {"engine_drive", {}},
      {"imgconv", {{}, "@", std::nullopt, takesNoFile("it opens its files from its window")}},
      {"imgconv_drive", {{"bitmap", "@", "@.out"}, "@", std::nullopt, std::nullopt}},
      {"lrgen", {{"@", "--tables", "@.cpp", "--name", "t"}, "@", std::nullopt, std::nullopt}},
      {"lsdrive", {{"--lib", "pliscan.so", "--doc", "@"}, "@", std::nullopt, std::nullopt}},
      {"msgmon", {{}, "@", std::nullopt, takesNoFile("it watches the windows of a process")}},
      {"orxwmak1",
       {{"/project", "@"},
        "@",
        std::nullopt,
        Departure{"The project @.pxp could not be opened.", 31,
                  "the build's own message 16414 names the project file, with the build's "
                  "status 31, which the project manager reads"}}},
      {"msgsource",
       {{}, "@", std::nullopt, takesNoFile("it reads its commands on standard input")}},
      // Its word is a compiler's message that names the file and line.
      {"orxgoto", {{"@:3: error: x"}, "@", std::nullopt, std::nullopt}},
      {"pefix", {{"@", "@.exe"}, "@", std::nullopt, std::nullopt}},
      {"plisguide",
       {{}, "@", std::nullopt, takesNoFile("the guide opens its own windows on no file")}},
      {"plisym",
       {{"wcode", "P", "@"},
        "@",
        std::nullopt,
        takesNoFile("it reads the declarations on standard input")}},
      {"ppdrive",
       {{"--lib", "macro.so", "--entry", "BMMACRO", "--source", "@"},
        "@",
        std::nullopt,
        std::nullopt}},
      {"qtrwbld1",
       {{"/project", "@"},
        "@",
        std::nullopt,
        Departure{"The project @.pxp could not be opened.", 31,
                  "the build's own message 16414 names the project file, with the build's "
                  "status 31, which the project manager reads"}}},
      {"vlqnsort",
       {{},
        "@",
        std::nullopt,
        Departure{"Velquin: 7731-036 Cannot open input file <@>, rc=", 36,
                  "the sort's message 36 names the file with the system's error code, and "
                  "its status is the message's number, as for every sort message"}}},
      {"wcasm", {{"@", "@.unit"}, "@", std::nullopt, std::nullopt}},
      {"zrccnv",
       {{"@", "@.rc"},
        "@",
        Departure{"Error:  Bad Parameters.\n", 254,
                  "the converter's options are letters of one word; a wrong letter is answered "
                  "with the converter's own refusal and status -2, which its callers test"},
        Departure{"Error:  Cannot open up input file @\n", 253,
                  "the converter's own refusal names the file, with status -3, which its "
                  "callers test"}}},
  };
  return table;
}

// A program built on the benchmark library: its --help lists the library's options.
bool isBenchmark(const std::string &program) {
  return runProgram(program, {"--help"}).out.find("--benchmark_") != std::string::npos;
}

void expectDeparture(const Departure &departure, const Answer &answer, const std::string &file) {
  SCOPED_TRACE(departure.why);
  EXPECT_NE(answer.status, -1) << "it did not end";
  if (departure.status == 0)
    EXPECT_GT(answer.status, 0);
  else
    EXPECT_EQ(answer.status, departure.status);
  EXPECT_NE((answer.err + answer.out).find(withFile(departure.says, file)), std::string::npos)
      << answer.err << answer.out;
}

TEST(ProgramCommandLines, UnknownOptionAndMissingFileAreNamed) {
  const std::string tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::set<std::string> programs = programsInBin(std::getenv("ORX_BIN_DIR"));
  ASSERT_FALSE(programs.empty());
  for (const std::string &name : programs) {
    SCOPED_TRACE(name);
    const auto row = commandLines().find(name);
    CommandLine line = row == commandLines().end() ? CommandLine{} : row->second;
    if (row == commandLines().end() && isBenchmark(name))
      line.missingFile =
          takesNoFile("a benchmark reads no file: the benchmark library names a word it "
                      "does not take");

    // An unknown option: named on standard error, and a failing status.
    {
      SCOPED_TRACE(kUnknown);
      const Answer answer = runProgram(name, {kUnknown});
      if (line.unknownOption) {
        expectDeparture(*line.unknownOption, answer, "");
      } else {
        EXPECT_GT(answer.status, 0) << answer.err;
        EXPECT_NE(answer.err.find(kUnknown), std::string::npos) << answer.err << answer.out;
      }
    }

    // A file that does not exist: named with the system's reason, and a failing status. Each
    // program gets a folder of its own.
    const std::string folder = tmp + "/" + name;
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/missing-file";
    std::vector<std::string> words =
        line.fileWords.empty() ? std::vector<std::string>{"@"} : line.fileWords;
    for (std::string &word : words)
      word = withFile(word, file);
    SCOPED_TRACE(file);
    const Answer answer = runProgram(name, words);
    if (line.missingFile) {
      expectDeparture(*line.missingFile, answer, file);
    } else {
      EXPECT_GT(answer.status, 0) << answer.err;
      const std::string named = withFile(line.named, file);
      const size_t at = answer.err.find(named);
      EXPECT_NE(at, std::string::npos) << answer.err << answer.out;
      EXPECT_NE(answer.err.find(kReason, at), std::string::npos) << answer.err << answer.out;
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "a refused run made the file";
  }
}

} // namespace
