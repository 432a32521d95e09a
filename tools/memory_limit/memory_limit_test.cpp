// Every reader of outside input, run as a user runs it under an address-space limit (as
// `ulimit -v` sets one) with an input larger than the limit: it ends with its own message for
// memory that runs out and its own status, leaves no output behind, and never aborts. The
// inputs are sparse files: the disk holds none of their bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The limit every program runs under, and the size of the input that outgrows it.
constexpr rlim_t kLimit = 160u << 20;
constexpr off_t kInputSize = off_t{256} << 20;

std::string readAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Ended {
  int status = -1; // the exit status, -1 when the program did not exit
  int signal = 0;  // the signal that ended it
  std::string out;
  std::string err;
};

// Runs ARGV (the program named from the programs' folder) in DIR under LIMIT bytes of address
// space, with standard input from IN (none when empty).
Ended runLimited(const fs::path &dir, std::vector<std::string> argv, const std::string &in,
                 rlim_t limit) {
  argv[0] = std::string(std::getenv("ORX_BIN_DIR")) + "/" + argv[0];
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit bound{limit, limit};
    if (::chdir(dir.c_str()) != 0 || ::setrlimit(RLIMIT_AS, &bound) != 0)
      ::_exit(126);
    const int input = ::open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
    const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || error < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 ||
        ::dup2(error, 2) < 0)
      ::_exit(126);
    std::vector<char *> args;
    for (std::string &a : argv)
      args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  Ended ended;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
    return ended;
  if (WIFEXITED(status))
    ended.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    ended.signal = WTERMSIG(status);
  ended.out = readAll(out);
  ended.err = readAll(err);
  return ended;
}

// A file of SIZE bytes that holds none on the disk.
void sparseFile(const fs::path &path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
  ASSERT_EQ(::ftruncate(fd, size), 0) << path << ": " << std::strerror(errno);
  ::close(fd);
}

class MemoryLimit : public ::testing::Test {
protected:
  void SetUp() override {
    if (ORX_SANITIZED)
      GTEST_SKIP() << "the sanitizers' shadow memory outgrows any address-space limit";
    dir_ = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "memory_limit";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "members");
    sparseFile(dir_ / "big", kInputSize);
    // One sparse file under every name a program is given.
    for (const char *name : {"big.rc", "big.c", "big.txt", "big.wh", "big.wi", "big.w", "big.ws",
                             "big.pli", "big.y", "members/BIG"})
      fs::create_hard_link(dir_ / "big", dir_ / name);
    std::ofstream(dir_ / "include.pli") << " %INCLUDE BIG;\n X;\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

struct Case {
  const char *what; // the test's name
  std::vector<std::string> argv;
  const char *in;        // standard input, or ""
  int status;            // the program's own status for memory that runs out
  const char *said;      // what it says
  const char *where;     // "err", "out" or a file it writes its messages to
  const char *untouched; // an output that must not be left, or ""
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

// Each program's message: from its catalog where it has one (the C++ front end's 3088, the
// macro preprocessor's 9400, the macro facility's 3997 as for storage the compiler refuses),
// else in the form of its other messages. Each program's status: 1, or the one its own
// messages end with (the preprocessors' return code 16 through their driver, the driver's 2
// for an error of its own).
const Case kCases[] = {
    {"ZrccnvOnAFile",
     {"zrccnv", "big.rc", "out.rc"},
     "",
     1,
     "Error:  There is not enough memory for the conversion.\n",
     "err",
     "out.rc"},
    {"ZrccnvOnItsStandardInput",
     {"zrccnv", "-i", "-c"},
     "big.rc",
     1,
     "Error:  There is not enough memory for the conversion.\n",
     "err",
     ""},
    {"Cxxpp",
     {"cxxpp", "-E", "-P", "big.c"},
     "",
     1,
     "cxxpp: 3088: Not enough storage is available.\n",
     "err",
     ""},
    {"Cxxparse",
     {"cxxparse"},
     "big.c",
     1,
     "cxxparse: 3088: Not enough storage is available.\n",
     "err",
     ""},
    {"Cxxeval", {"cxxeval"}, "big.c", 1, "cxxeval: not enough memory\n", "err", ""},
    {"Cxxnames", {"cxxnames"}, "big.txt", 1, "cxxnames: not enough memory\n", "err", ""},
    {"Wcasm", {"wcasm", "big.txt", "out"}, "", 1, "wcasm: not enough memory\n", "err", "out.wh"},
    {"Wcdump", {"wcdump", "big"}, "", 1, "wcdump: not enough memory\n", "err", ""},
    {"PpdriveOnItsSource",
     {"ppdrive", "--lib", "macro.so", "--entry", "BMMACRO", "--profile", "macro", "--source",
      "big.pli"},
     "",
     2,
     "ppdrive: not enough memory\n",
     "err",
     ""},
    {"MacroOnAnIncludedMember",
     {"ppdrive", "--lib", "macro.so", "--entry", "BMMACRO", "--profile", "macro", "--source",
      "include.pli", "--members", "members", "--messages", "messages.txt"},
     "",
     16,
     "ORX9400 severity=4 stmt=1 (0,1)\n    The preprocessor ran out of storage.",
     "messages.txt",
     ""},
    {"OrxnmacOnAnIncludedMember",
     {"ppdrive", "--lib", "orxnmac.so", "--entry", "ORXMAKRO", "--profile", "nmacro", "--source",
      "include.pli", "--members", "members", "--messages", "messages.txt"},
     "",
     16,
     "ORX3997 severity=3 stmt=0 (0,1) 1='GET_STORAGE'\n    Internal error in GET_STORAGE.",
     "messages.txt",
     ""},
    {"Lsdrive",
     {"lsdrive", "--lib", "pliscan.so", "--doc", "big.pli"},
     "",
     1,
     "lsdrive: not enough memory\n",
     "err",
     ""},
    {"Lrgen",
     {"lrgen", "big.y", "--tables", "out.cpp", "--name", "X"},
     "",
     1,
     "lrgen: not enough memory for big.y\n",
     "err",
     "out.cpp"},
};

class Readers : public MemoryLimit, public ::testing::WithParamInterface<Case> {};

TEST_P(Readers, AnInputLargerThanTheLimitEndsWithTheProgramsOwnMessage) {
  const Case &c = GetParam();
  const Ended e = runLimited(dir_, c.argv, c.in, kLimit);
  const std::string where = c.where;
  const std::string text = where == "err"   ? e.err
                           : where == "out" ? e.out
                                            : readAll(dir_ / c.where);
  EXPECT_EQ(e.signal, 0) << e.err;
  EXPECT_EQ(e.status, c.status) << e.err;
  EXPECT_NE(text.find(c.said), std::string::npos) << text << e.err;
  EXPECT_EQ(e.err.find("bad_alloc"), std::string::npos) << e.err;
  if (*c.untouched)
    EXPECT_FALSE(fs::exists(dir_ / c.untouched));
}

INSTANTIATE_TEST_SUITE_P(MemoryLimit, Readers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           return std::string(info.param.what);
                         });

// The back end on a unit of one long procedure, whose intermediate code outgrows the limit:
// message 6, the run's end with 16, no object.
TEST_F(MemoryLimit, ABackEndUnitLargerThanTheLimitEndsWithMessage6) {
  std::string unit = "options lang=4 level=0\n"
                     "declare sym=$main class=10 dtype=14 name=\"main\"\n"
                     "declare sym=$a class=4 dtype=5 size=4 align=4 name=\"a\"\n"
                     "declare sym=$b class=4 dtype=5 size=4 align=4 name=\"b\"\n"
                     "entry sym=$main linkage=31\n"
                     "file w\n"
                     "entry/sym sym=$main\n";
  for (int i = 0; i < 200000; ++i)
    unit += "load/sym sym=$a\nload/sym sym=$b\nadd/plain\nstore/sym sym=$a\n";
  unit += "ret/plain\nexit/plain\n";
  std::ofstream(dir_ / "long.txt") << unit;
  ASSERT_EQ(runLimited(dir_, {"wcasm", "long.txt", "long"}, "", RLIM_INFINITY).status, 0);
  // A limit the start leaves room under, far below the unit's needs.
  const Ended e =
      runLimited(dir_, {"backend", "-F", "long", "-I", "2", "-O", "long.o"}, "", rlim_t{48} << 20);
  EXPECT_EQ(e.signal, 0) << e.err;
  EXPECT_EQ(e.status, 16) << e.out << e.err;
  EXPECT_EQ(e.out, "(N/A)(0:0) : severe error ORX4006: There is not enough memory to continue.\n")
      << e.err;
  EXPECT_FALSE(fs::exists(dir_ / "long.o"));
}

} // namespace
