// Every program that reads a named input, given a FIFO for it, in either order of start: the
// writer opens the FIFO first (its open waits for a reader) and then the program starts; or the
// program starts first and waits for its writer, who then opens and writes. 100 runs of each
// order: every run gives the right output and ends with status 0, and so does its writer. The
// right output is coreutils sort's for the sort, and otherwise the program's own for the same
// input as a regular file of the same name. Every wait is for a state (the writer waiting in its
// open, the program holding or opening the FIFO), bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 100;
// The longest any one run may take; past it the run is killed and the test fails.
constexpr auto kDeadline = std::chrono::seconds(60);

std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeAll(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string bin(const std::string &program) {
  return std::string(std::getenv("ORX_BIN_DIR")) + "/" + program;
}

// Polls CONDITION until it holds or the deadline has passed.
bool waitFor(const std::function<bool()> &condition) {
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// The wait status of PID; past the deadline it is killed first.
int finish(pid_t pid) {
  int status = 0;
  if (waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }))
    return status;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return status | 0x10000; // marks a run that did not end
}

std::string describe(int status) {
  if (status & 0x10000)
    return "did not end and was killed";
  if (WIFEXITED(status))
    return "ended with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return std::string("ended by ") + ::strsignal(WTERMSIG(status));
  return "ended with wait status " + std::to_string(status);
}

// True when a thread of PID waits in an open(2) of a FIFO for its partner: the kernel's name of
// the wait where it gives one, else the call it sleeps in.
bool waitsInOpen(pid_t pid) {
  std::error_code error;
  for (const auto &task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const std::string at = task.path().string();
    const std::string where = readAll(at + "/wchan");
    if (where == "wait_for_partner")
      return true;
    if (!where.empty() && where != "0")
      continue;
    const std::string stat = readAll(at + "/stat");
    const size_t close = stat.rfind(')');
    const std::string call = readAll(at + "/syscall");
    if (close != std::string::npos && stat.compare(close + 2, 1, "S") == 0 &&
        (call.rfind("257 ", 0) == 0 || call.rfind("2 ", 0) == 0))
      return true;
  }
  return false;
}

// True when PID has the file of ST open.
bool holds(pid_t pid, const struct stat &st) {
  std::error_code error;
  for (const auto &entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    struct stat open {};
    if (::stat(entry.path().c_str(), &open) == 0 && open.st_dev == st.st_dev &&
        open.st_ino == st.st_ino)
      return true;
  }
  return false;
}

// A writer of the FIFO PATH as a shell's redirection is: its open waits for a reader, then it
// writes TEXT whole and closes. Status 0, or 1 for a failed open or write; a write to a FIFO
// whose reader went away ends it by SIGPIPE. Only calls that are safe after a fork.
pid_t startWriter(const std::string &path, const std::string &text) {
  const pid_t pid = ::fork();
  if (pid != 0)
    return pid;
  ::signal(SIGPIPE, SIG_DFL);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    ::_exit(1);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      ::_exit(1);
    done += static_cast<size_t>(n);
  }
  ::_exit(::close(fd) == 0 ? 0 : 1);
}

// ARGS run in DIR, standard input /dev/null, standard output and error to OUT and ERR.
pid_t startProgram(const std::vector<std::string> &args, const std::string &dir,
                   const std::string &out, const std::string &err) {
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0)
    return pid;
  for (int signo = 1; signo < NSIG; ++signo)
    ::signal(signo, SIG_DFL);
  const int in = ::open("/dev/null", O_RDONLY);
  const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::chdir(dir.c_str()) != 0 || in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 ||
      ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
    ::_exit(126);
  ::execve(argv[0], argv.data(), environ);
  ::_exit(127);
}

// TEXT without its lines that hold a day's name: the listing's page headers hold the run's time.
std::string withoutTimes(std::string text) {
  std::string kept;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    bool timed = false;
    for (const char *day : {"Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat ", "Sun "})
      timed = timed || line.find(day) != std::string::npos;
    if (!timed)
      kept += line + "\n";
  }
  return kept;
}

// `w<n> line <k>` lines in no order, more than a pipe holds.
std::string unsortedLines() {
  std::string text;
  for (size_t k = 0; text.size() < 300000; ++k)
    text += "w" + std::to_string((k * 7919) % 100003) + " line " + std::to_string(k) + "\n";
  return text;
}

std::string sortedLines(int step) {
  std::string text;
  char line[32];
  for (int k = 0; k < 20000; ++k) {
    std::snprintf(line, sizeof line, "w%07d\n", k * 2 + step);
    text += line;
  }
  return text;
}

// A 2 x 2 Windows bitmap of 24-bit pixels.
std::string smallBitmap() {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
      s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  const std::string row = std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
  const std::string pixels = row + row;
  return "BM" + le(54 + pixels.size(), 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(2, 4) + le(2, 4) +
         le(1, 2) + le(24, 2) + le(0, 4) + le(pixels.size(), 4) + le(2835, 4) + le(2835, 4) +
         le(0, 4) + le(0, 4) + pixels;
}

const char *kUnit = R"(options lang=4 level=0
declare sym=$main class=10 dtype=14 name="main"
declare sym=$a class=4 dtype=5 size=4 align=4 name="a"
entry sym=$main linkage=31
file w
entry/sym sym=$main
load/sym sym=$a
const/value v1=7 dtype=5 size=4
add/plain
store/sym sym=$a
ret/plain
exit/plain
)";

// The unit's four files u.wh, u.wi, u.w and u.ws in DIR; the text of u.PART.
std::string unitPart(const std::string &dir, const char *part) {
  writeAll(dir + "/u.txt", kUnit);
  const pid_t pid =
      startProgram({bin("wcasm"), "u.txt", "u"}, dir, dir + "/wcasm.log", dir + "/wcasm.log");
  EXPECT_EQ(finish(pid), 0) << readAll(dir + "/wcasm.log");
  fs::remove(dir + "/u.txt");
  fs::remove(dir + "/wcasm.log");
  return readAll(dir + "/u." + std::string(part));
}

// One program that reads a named input: its input is "in" in its folder.
struct Reader {
  std::string name;
  // Writes what the run needs beside its input into the folder; the input's text.
  std::function<std::string(const std::string &dir)> prepare;
  std::vector<std::string> args;    // the program in ORX_BIN_DIR, then its arguments
  std::vector<std::string> outputs; // files it writes in its folder; "-" its standard output
  // Coreutils sort's arguments where it judges (the first output); otherwise the program does,
  // run on the input as a regular file.
  std::vector<std::string> sortJudges;
  // What of an output may differ from run to run taken away.
  std::function<std::string(std::string)> tidy = [](std::string text) { return text; };
};

void PrintTo(const Reader &r, std::ostream *os) { *os << r.name; }

std::vector<Reader> readers() {
  const auto literal = [](std::string text) {
    return [text](const std::string &) { return text; };
  };
  return {
      {"sort_to_file", literal(unsortedLines()), {"vlqnsort", "-o", "out", "in"}, {"out"}, {"in"}},
      {"sort_to_standard_output", literal(unsortedLines()), {"vlqnsort", "in"}, {"-"}, {"in"}},
      {"sort_merge",
       [](const std::string &dir) {
         writeAll(dir + "/b.txt", sortedLines(1));
         return sortedLines(0);
       },
       {"vlqnsort", "-m", "-o", "out", "in", "b.txt"},
       {"out"},
       {"-m", "in", "b.txt"}},
      {"zrccnv",
       literal("STRINGTABLE\nBEGIN\n  1 \"~A\"\n  2 \"B~C\"\nEND\n"),
       {"zrccnv", "in", "out"},
       {"out"}},
      {"imgconv", literal(smallBitmap()), {"imgconv_drive", "bitmap", "in", "out"}, {"out"}},
      {"cxxpp",
       [](const std::string &dir) {
         writeAll(dir + "/inc.h", "int included;\n");
         return "#define TWO 2\n#include \"inc.h\"\nint a = TWO;\n";
       },
       {"cxxpp", "-E", "-P", "in"},
       {"-"}},
      {"cxxpp_listing",
       [](const std::string &dir) {
         writeAll(dir + "/inc.h", "int included;\n");
         return "#define TWO 2\n#include \"inc.h\"\nint a = TWO;\nlong b;\n";
       },
       {"cxxpp", "-E", "-P", "--listing", "list", "in"},
       {"-", "list"},
       {},
       withoutTimes},
      {"macro_preprocessor",
       literal(" A = 1;\n B = A;\n"),
       {"ppdrive", "--lib", "macro.so", "--entry", "BMMACRO", "--profile", "macro", "--source",
        "in", "--output", "out"},
       {"-", "out"}},
      {"backend_code",
       [](const std::string &dir) { return unitPart(dir, "w"); },
       {"backend", "-O", "u.o", "u.wh", "u.wi", "in", "u.ws"},
       {"u.o"}},
      {"backend_strings",
       [](const std::string &dir) { return unitPart(dir, "ws"); },
       {"backend", "-O", "u.o", "u.wh", "u.wi", "u.w", "in"},
       {"u.o"}},
  };
}

enum class First { Writer, Program };

class FifoInput : public ::testing::TestWithParam<Reader> {
protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path().string() + "/readers_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    top = pattern;
    dir = top + "/run";
    fs::create_directories(dir);
    const Reader &r = GetParam();
    args = r.args;
    args[0] = bin(args[0]);
    input = r.prepare(dir);
    ASSERT_FALSE(HasFailure());
    writeAll(dir + "/in", input);
    expected = r.sortJudges.empty() ? ownOutputs() : sortOutput();
    ASSERT_FALSE(HasFailure());
    fs::remove(dir + "/in");
    ASSERT_EQ(::mkfifo((dir + "/in").c_str(), 0644), 0) << std::strerror(errno);
    ASSERT_EQ(::stat((dir + "/in").c_str(), &fifo), 0);
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(top, error);
  }

  std::string outputPath(const std::string &output) const {
    return output == "-" ? top + "/stdout" : dir + "/" + output;
  }
  std::vector<std::string> outputsNow() const {
    std::vector<std::string> texts;
    for (const std::string &output : GetParam().outputs)
      texts.push_back(GetParam().tidy(readAll(outputPath(output))));
    return texts;
  }
  void removeOutputs() const {
    for (const std::string &output : GetParam().outputs)
      fs::remove(outputPath(output));
  }

  // The program's outputs for its input as a regular file.
  std::vector<std::string> ownOutputs() {
    const int status = finish(startProgram(args, dir, top + "/stdout", top + "/stderr"));
    EXPECT_EQ(status, 0) << "on a regular file it " << describe(status) << ":\n"
                         << readAll(top + "/stderr");
    const std::vector<std::string> texts = outputsNow();
    removeOutputs();
    return texts;
  }
  // Coreutils sort's output for the inputs.
  std::vector<std::string> sortOutput() {
    std::vector<std::string> sort = {"/usr/bin/sort"};
    for (const std::string &a : GetParam().sortJudges)
      sort.push_back(a);
    const int status = finish(startProgram(sort, dir, top + "/sorted", top + "/stderr"));
    EXPECT_EQ(status, 0) << "coreutils sort " << describe(status);
    return {readAll(top + "/sorted")};
  }

  // KRUNS runs with FIRST started first; the first wrong run is told.
  void runAll(First first) {
    for (int run = 1; run <= kRuns; ++run) {
      SCOPED_TRACE("run " + std::to_string(run) + " of " + std::to_string(kRuns));
      pid_t writer = -1, program = -1;
      if (first == First::Writer) {
        writer = startWriter(dir + "/in", input);
        ASSERT_TRUE(waitFor([&] { return waitsInOpen(writer); })) << "the writer did not open";
        program = startProgram(args, dir, top + "/stdout", top + "/stderr");
      } else {
        program = startProgram(args, dir, top + "/stdout", top + "/stderr");
        const bool reached = waitFor([&] { return holds(program, fifo) || waitsInOpen(program); });
        writer = startWriter(dir + "/in", input);
        ASSERT_TRUE(reached) << "the program did not reach its input";
      }
      const int status = finish(program);
      if (status & 0x10000) {
        // The writer may wait for a reader that is gone.
        ::kill(writer, SIGKILL);
      }
      const int written = finish(writer);
      ASSERT_EQ(status, 0) << "the program " << describe(status) << ":\n"
                           << readAll(top + "/stderr");
      ASSERT_EQ(written, 0) << "the writer " << describe(written);
      const std::vector<std::string> got = outputsNow();
      for (size_t k = 0; k < got.size(); ++k)
        ASSERT_TRUE(got[k] == expected[k]) << GetParam().outputs[k] << ": " << got[k].size()
                                           << " bytes where " << expected[k].size() << " are right";
      removeOutputs();
    }
  }

  std::string top, dir, input;
  std::vector<std::string> args;
  std::vector<std::string> expected;
  struct stat fifo {};
};

TEST_P(FifoInput, TheWriterFirstLosesNothing) { runAll(First::Writer); }

TEST_P(FifoInput, TheProgramFirstLosesNothing) { runAll(First::Program); }

INSTANTIATE_TEST_SUITE_P(Readers, FifoInput, ::testing::ValuesIn(readers()),
                         [](const auto &info) { return info.param.name; });

} // namespace
