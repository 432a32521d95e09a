// Every program that writes an output the user names, run from the programs' folder as a user
// runs it: a symbolic link stays a link and its target is written, a FIFO and a character
// device are written in place and stay what they were, and a failed or signalled run leaves
// the old output byte for byte, with nothing of its own beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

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

std::vector<std::string> names(const std::string &folder) {
  std::vector<std::string> out;
  for (const auto &entry : fs::directory_iterator(folder))
    out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A started program: its output and messages go to LOG.
struct Started {
  pid_t pid = -1;
};

// Starts ARGS in DIR with ENV added; INPUT (when >= 0) is its standard input. Only calls that
// are safe after a fork run in the child: a test may have a reader thread.
Started start(const std::vector<std::string> &args, const std::string &dir,
              const std::vector<std::string> &env, const std::string &log, int input = -1) {
  std::vector<std::string> environment = env;
  for (char **e = environ; *e != nullptr; ++e)
    environment.emplace_back(*e); // the first of a name wins
  std::vector<char *> argv, envp;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string &e : environment)
    envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  Started run;
  run.pid = ::fork();
  if (run.pid != 0)
    return run;
  if (::chdir(dir.c_str()) != 0)
    ::_exit(126);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// Waits for the program; after 60 s it is killed. Its wait status.
int finish(const Started &run) {
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (::waitpid(run.pid, &status, WNOHANG) == run.pid)
      return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(run.pid, SIGKILL);
  ::waitpid(run.pid, &status, 0);
  return status;
}

// One writer: how it is prepared and run. OUT is the path of the output it is to write.
struct Writer {
  const char *name;
  // Makes the inputs in the test's folder.
  std::function<void(const std::string &dir)> prepare;
  // The output written, relative to the test's folder.
  std::string output;
  // A run that writes the output.
  std::function<std::vector<std::string>(const std::string &out)> writes;
  // A run that fails on its input.
  std::function<std::vector<std::string>(const std::string &out)> fails;
  // A run that waits on the FIFO "in.fifo" (or, with no run, on a pipe as standard input).
  std::function<std::vector<std::string>(const std::string &out)> waits;
  bool waits_on_standard_input = false;
};

void PrintTo(const Writer &writer, std::ostream *os) { *os << writer.name; }

const char *kUnit = R"(options lang=4 level=0
declare sym=$main class=10 dtype=14 name="main"
declare sym=$a class=4 dtype=5 size=4 align=4 name="a"
entry sym=$main linkage=31
file w
entry/sym sym=$main
load/sym sym=$a
eval/plain
ret/plain
exit/plain
)";

void run(const std::vector<std::string> &args, const std::string &dir) {
  const int status = finish(start(args, dir, {}, dir + "/prepare.log"));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << args[0] << ": " << readAll(dir + "/prepare.log");
  fs::remove(dir + "/prepare.log");
}

// The back end's unit u, a broken unit bad, and a unit blk whose code is the FIFO in.fifo.
void prepareUnits(const std::string &dir) {
  writeAll(dir + "/u.txt", kUnit);
  run({bin("wcasm"), "u.txt", "u"}, dir);
  fs::remove(dir + "/u.txt");
  for (const char *part : {".wh", ".wi", ".ws"}) {
    fs::copy_file(dir + "/u" + part, dir + "/bad" + part);
    fs::copy_file(dir + "/u" + part, dir + "/blk" + part);
  }
  writeAll(dir + "/bad.w", std::string(64, '\x7f'));
  ::symlink("in.fifo", (dir + "/blk.w").c_str());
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

// The example project in proj/, its makefile proj/Src/hello.mak.
void prepareProject(const std::string &dir) {
  const std::string proj = dir + "/proj";
  fs::copy(std::getenv("ORX_EXAMPLE_PROJECT"), proj, fs::copy_options::recursive);
  std::string text = readAll(proj + "/hello.pxp");
  for (size_t at; (at = text.find("@SRC@")) != std::string::npos;)
    text.replace(at, 5, proj + "/Src");
  writeAll(proj + "/hello.pxp", text);
}

std::vector<Writer> writers() {
  const auto backend = [](const char *option) {
    return Writer{option[1] == 'O' ? "backend_object" : "backend_listing",
                  prepareUnits,
                  "out",
                  [=](const std::string &out) {
                    return std::vector<std::string>{bin("backend"), "-F", "u", option, out};
                  },
                  [=](const std::string &out) {
                    return std::vector<std::string>{bin("backend"), "-F", "bad", option, out};
                  },
                  [=](const std::string &out) {
                    return std::vector<std::string>{bin("backend"), "-F", "blk", option, out};
                  }};
  };
  return {
      backend("-O"),
      backend("-A"),
      {"dbgtwin",
       [](const std::string &dir) {
         writeAll(dir + "/prog.c", "int main(void) { return 0; }\n");
         run({"/usr/bin/gcc", "-m32", "-g", "-o", "prog", "prog.c"}, dir);
         writeAll(dir + "/text", "no program\n");
       },
       "out",
       [](const std::string &out) {
         return std::vector<std::string>{bin("dbgtwin"), "prog", out};
       },
       [](const std::string &out) {
         return std::vector<std::string>{bin("dbgtwin"), "text", out};
       },
       [](const std::string &out) {
         return std::vector<std::string>{bin("dbgtwin"), "in.fifo", out};
       }},
      {"zrccnv",
       [](const std::string &dir) {
         writeAll(dir + "/k.rc", "STRINGTABLE\nBEGIN\n  1 \"~A\"\nEND\n");
         writeAll(dir + "/bad.rc", "STRINGTABLE\nBEGIN\n  1 \"~A\"\n");
       },
       "out",
       [](const std::string &out) {
         return std::vector<std::string>{bin("zrccnv"), "k.rc", out};
       },
       [](const std::string &out) {
         return std::vector<std::string>{bin("zrccnv"), "bad.rc", out};
       },
       [](const std::string &out) {
         return std::vector<std::string>{bin("zrccnv"), "in.fifo", out};
       }},
      {"vlqnsort", [](const std::string &dir) { writeAll(dir + "/in.txt", "pear\napple\nfig\n"); },
       "out",
       [](const std::string &out) {
         return std::vector<std::string>{bin("vlqnsort"), "-o", out, "in.txt"};
       },
       [](const std::string &out) {
         return std::vector<std::string>{bin("vlqnsort"), "-o", out, "missing.txt"};
       },
       [](const std::string &out) {
         return std::vector<std::string>{bin("vlqnsort"), "-o", out};
       },
       true},
      {"imgconv_save",
       [](const std::string &dir) {
         writeAll(dir + "/in.bmp", smallBitmap());
         writeAll(dir + "/text", "no bitmap\n");
       },
       "out",
       [](const std::string &out) {
         return std::vector<std::string>{bin("imgconv_drive"), "bitmap", "in.bmp", out};
       },
       [](const std::string &out) {
         return std::vector<std::string>{bin("imgconv_drive"), "bitmap", "text", out};
       },
       nullptr},
      // The build's makefile: its name is the project's; a project without its options file
      // fails before the generator runs.
      {"build_makefile", prepareProject, "proj/Src/hello.mak",
       [](const std::string &) {
         return std::vector<std::string>{bin("qtrwbld1"), "/project", "proj/hello.pxp", "/make",
                                         "true"};
       },
       [](const std::string &) {
         return std::vector<std::string>{bin("qtrwbld1"), "/project", "proj/hello.pxp", "/make",
                                         "true"};
       },
       nullptr},
  };
}

class Writers : public ::testing::TestWithParam<Writer> {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/orx.writers_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir + "/home");
    env = {"HOME=" + dir + "/home",
           "ORX_CONFIG_DIR=" + dir + "/home",
           "CONFIG_PATH=" + dir + "/proj/Config",
           "TMPDIR=" + dir + "/home",
           "ORX_OBJECT_NAMESPACE=writers-" + std::to_string(::getpid()),
           "QT_QPA_PLATFORM=offscreen",
           "XDG_RUNTIME_DIR=" + dir + "/home"};
    GetParam().prepare(dir);
    out = dir + "/" + GetParam().output;
    folder = fs::path(out).parent_path().string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs ARGS in the test's folder; its wait status.
  int runWriter(const std::vector<std::string> &args) {
    return finish(start(args, dir, env, dir + "/home/log"));
  }
  std::string log() const { return readAll(dir + "/home/log"); }

  // What the writer writes to a regular file in the output's place.
  std::string reference() {
    const int status = runWriter(GetParam().writes(out));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
    const std::string text = readAll(out);
    EXPECT_FALSE(text.empty());
    fs::remove(out);
    return text;
  }

  std::string dir, out, folder;
  std::vector<std::string> env;
};

// The makefile's text holds the time it was made at: its second line is left out.
std::string comparable(const Writer &writer, std::string text) {
  if (std::string(writer.name) != "build_makefile")
    return text;
  const size_t first = text.find('\n');
  const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  return second == std::string::npos ? text : text.erase(first, second - first);
}

TEST_P(Writers, ALinkStaysALinkAndItsTargetIsWritten) {
  const std::string expected = reference();
  const std::string target = dir + "/target";
  writeAll(target, "old output\n");
  ASSERT_EQ(::symlink(target.c_str(), out.c_str()), 0);
  const int status = runWriter(GetParam().writes(out));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
  struct stat st {};
  ASSERT_EQ(::lstat(out.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(fs::read_symlink(out).string(), target);
  EXPECT_EQ(comparable(GetParam(), readAll(target)), comparable(GetParam(), expected));
}

TEST_P(Writers, AFifoIsWrittenInPlace) {
  const std::string expected = reference();
  ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0);
  std::string got;
  std::thread reader([&] { got = readAll(out); });
  const int status = runWriter(GetParam().writes(out));
  // A reader still waiting for a writer is let go.
  if (const int fd = ::open(out.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
    ::close(fd);
  reader.join();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
  struct stat st {};
  ASSERT_EQ(::lstat(out.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO became another kind of file";
  EXPECT_EQ(comparable(GetParam(), got), comparable(GetParam(), expected));
}

TEST_P(Writers, ADeviceStaysADevice) {
  if (::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod is not permitted here (" << std::strerror(errno)
                 << "): the tests run as root where it is";
  const int status = runWriter(GetParam().writes(out));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
  struct stat st {};
  ASSERT_EQ(::lstat(out.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device became another kind of file";
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
}

TEST_P(Writers, AFailedRunLeavesTheOldOutput) {
  const std::string old = "old output\nwith two lines\n";
  writeAll(out, old);
  if (std::string(GetParam().name) == "build_makefile")
    fs::remove(dir + "/proj/hello.PXO");
  const std::vector<std::string> before = names(folder);
  const int status = runWriter(GetParam().fails(out));
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
  EXPECT_EQ(readAll(out), old);
  EXPECT_EQ(names(folder), before);
}

// The writers that can be held waiting on their input while the signal comes.
class WaitingWriters : public Writers {};

TEST_P(WaitingWriters, ASignalledRunLeavesTheOldOutput) {
  const Writer &writer = GetParam();
  const std::string old = "old output\nwith two lines\n";
  writeAll(out, old);
  if (!writer.waits_on_standard_input) {
    ASSERT_EQ(::mkfifo((dir + "/in.fifo").c_str(), 0644), 0);
  }
  const std::vector<std::string> before = names(folder);
  int feed[2] = {-1, -1};
  Started started;
  if (writer.waits_on_standard_input) {
    ASSERT_EQ(::pipe(feed), 0);
    started = start(writer.waits(out), dir, env, dir + "/home/log", feed[0]);
    ::close(feed[0]);
    ASSERT_EQ(::write(feed[1], "b\na\n", 4), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  } else {
    started = start(writer.waits(out), dir, env, dir + "/home/log");
    // Open once the program has opened its end: it then waits for the input's bytes.
    feed[1] = ::open((dir + "/in.fifo").c_str(), O_WRONLY);
    ASSERT_GE(feed[1], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(::kill(started.pid, SIGTERM), 0);
  // A program that finishes its read before it looks at the signal sees the input end.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::close(feed[1]);
  const int status = finish(started);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
  EXPECT_EQ(readAll(out), old);
  EXPECT_EQ(names(folder), before) << log();
}

std::vector<Writer> waitingWriters() {
  std::vector<Writer> all = writers();
  all.erase(std::remove_if(all.begin(), all.end(), [](const Writer &w) { return !w.waits; }),
            all.end());
  return all;
}

INSTANTIATE_TEST_SUITE_P(Table, Writers, ::testing::ValuesIn(writers()),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Table, WaitingWriters, ::testing::ValuesIn(waitingWriters()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
