// Every program that writes an output the user names, run from the programs' folder as a user
// runs it. A symbolic link stays a link and its target is written; /dev/stdout to a pipe, a FIFO
// and a character device are written directly and stay what they were; a hard link, another
// owner's file and a file in a folder the writer cannot write keep their links, owner and mode.
// A failed run, a full disk and a writer killed while its output is open leave the old output
// byte for byte, with nothing of the writer's own beside it. Every wait is bounded.
#include "test_namespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// The longest any one program may take; past it the program is killed and the test fails.
constexpr auto kDeadline = std::chrono::seconds(60);
// The user a root test runs a writer as where the writer must not be root.
constexpr uid_t kOtherUser = 65534;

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
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator(folder, ec))
    out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct stat statusOf(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
  return st;
}

// How a program is started.
struct Launch {
  int input = -1;           // its standard input; /dev/null when < 0
  int output = -1;          // its standard output; the log when < 0
  int mountNamespace = -1;  // a mount namespace it runs in
  bool asOtherUser = false; // run as kOtherUser (the test is root)
  bool traced = false;      // stopped at its start for the test to trace
};

// Starts ARGS in DIR with ENV added; its messages go to LOG. Only calls that are safe after a
// fork run in the child: a test may have threads.
pid_t start(const std::vector<std::string> &args, const std::string &dir,
            const std::vector<std::string> &env, const std::string &log, const Launch &how = {}) {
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
  const pid_t pid = ::fork();
  if (pid != 0)
    return pid;
  if (how.mountNamespace >= 0 && ::setns(how.mountNamespace, CLONE_NEWNS) != 0)
    ::_exit(125);
  if (::chdir(dir.c_str()) != 0)
    ::_exit(126);
  const int messages = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  const int in = how.input >= 0 ? how.input : ::open("/dev/null", O_RDONLY);
  ::dup2(in, 0);
  ::dup2(how.output >= 0 ? how.output : messages, 1);
  ::dup2(messages, 2);
  if (how.asOtherUser &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
    ::_exit(124);
  if (how.traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
    ::_exit(123);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// Waits for the program; past the deadline it is killed. Its wait status.
int finish(pid_t pid) {
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return status;
}

// What the program writes to FD (a pipe or FIFO read end opened without blocking) until it
// ends; STATUS is its wait status. Bounded: past the deadline the program is killed.
std::string collect(int fd, pid_t pid, int &status) {
  std::string text;
  bool ended = false;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
      ended = true;
    pollfd p{fd, POLLIN, 0};
    // A FIFO shows no end until a writer came: once the program is gone, what is there is all.
    const int ready = ::poll(&p, 1, ended ? 0 : 20);
    if (ready > 0) {
      char buffer[65536];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0 && ended)
        break;
      if (n == 0) {
        // The writer closed its end: what is left comes once the program is gone.
        status = finish(pid);
        ended = true;
        continue;
      }
      if (errno != EAGAIN && errno != EINTR)
        break;
    } else if (ended) {
      break;
    }
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program wrote for longer than the deadline";
      break;
    }
  }
  return text;
}

bool succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The lines of /proc/PID/task/TID/status.
std::string taskStatus(pid_t pid, pid_t tid) {
  return readAll("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status");
}

// The number after FIELD in a status text.
unsigned long long field(const std::string &status, const std::string &name, int base) {
  const size_t at = status.find("\n" + name + ":");
  return at == std::string::npos ? 0
                                 : std::stoull(status.substr(at + name.size() + 2), nullptr, base);
}

bool blocksTermination(pid_t pid, pid_t tid) {
  return (field(taskStatus(pid, tid), "SigBlk", 16) >> (SIGTERM - 1) & 1) != 0;
}

// True when thread TID of process PID is not the only one that can take a SIGTERM sent to it:
// it blocks the signal, or another thread does not.
bool anotherThreadTakesTermination(pid_t pid, pid_t tid) {
  if (blocksTermination(pid, tid))
    return true;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const pid_t other = static_cast<pid_t>(std::stol(it->path().filename().string()));
    if (other != tid && !blocksTermination(pid, other))
      return true;
  }
  return false;
}

// The number of the system call thread TID is stopped in, or -1.
long systemCall(pid_t tid) {
  std::istringstream call(readAll("/proc/" + std::to_string(tid) + "/syscall"));
  long number = -1;
  return call >> number ? number : -1;
}

constexpr long kSigreturn = 15; // x86-64 rt_sigreturn: a signal handler has returned

// Runs the traced program PID (stopped at its start), every thread and process of it, to its
// end; at the first system call after a name starting with PREFIX shows in FOLDER, the process
// that made the call, the writer, is sent SIGTERM. The calling thread is held there until
// another thread of the writer has taken the signal (its handler has returned, or the thread
// that waits for signals ends the writer), so that the output cannot be finished before the
// writer knows; where no other thread can take it, it goes on to take it at once. SEEN is the
// name, empty when none showed. The program's wait status.
// The unnamed file (O_TMPFILE) in FOLDER that process PID holds open, as its descriptor's link
// names it ("FOLDER/#INODE (deleted)"), or "".
std::string unnamedFileOpenIn(pid_t pid, const std::string &folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(fds, error)) {
    const std::string link = fs::read_symlink(entry.path(), error).string();
    if (!error && link.rfind(folder + "/#", 0) == 0 && link.size() > 10 &&
        link.compare(link.size() - 10, 10, " (deleted)") == 0)
      return link;
  }
  return "";
}

int terminateOnceANameShows(pid_t pid, const std::string &folder, const std::string &prefix,
                            std::string &seen) {
  std::mutex lock;
  std::condition_variable done;
  bool over = false;
  // A program that never ends is killed, and the waits below end with it.
  std::thread watchdog([&] {
    std::unique_lock guard(lock);
    if (!done.wait_for(guard, kDeadline, [&] { return over; }))
      ::kill(pid, SIGKILL);
  });
  int status = 0;
  bool ended = false;
  if (::waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status)) {
    // The makefile is written by a program the build starts: its children are traced too.
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                 PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    bool sent = false;
    pid_t held = 0;
    std::vector<pid_t> handling; // threads running the writer's handler of the signal
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, 0);
    while (!ended) {
      int thread_status = 0;
      const pid_t tid = ::waitpid(-1, &thread_status, __WALL);
      if (tid < 0)
        break;
      if (WIFEXITED(thread_status) || WIFSIGNALED(thread_status)) {
        if (tid == pid) {
          status = thread_status;
          ended = true;
        }
        continue;
      }
      if (!WIFSTOPPED(thread_status))
        continue;
      const int signal = WSTOPSIG(thread_status);
      const bool inHandler = std::find(handling.begin(), handling.end(), tid) != handling.end();
      int deliver = 0;
      if (signal == (SIGTRAP | 0x80) && !sent) {
        const pid_t writer = static_cast<pid_t>(
            field(readAll("/proc/" + std::to_string(tid) + "/status"), "Tgid", 10));
        for (const std::string &name : names(folder))
          if (name.rfind(prefix, 0) == 0)
            seen = name;
        if (seen.empty())
          seen = unnamedFileOpenIn(writer, folder);
        if (!seen.empty()) {
          sent = ::kill(writer, SIGTERM) == 0;
          if (sent && anotherThreadTakesTermination(writer, tid)) {
            held = tid;
            continue;
          }
        }
      } else if (signal == (SIGTRAP | 0x80) && inHandler) {
        if (systemCall(tid) == kSigreturn && held != 0) {
          ::ptrace(PTRACE_CONT, held, nullptr, 0);
          held = 0;
        }
      } else if (signal != (SIGTRAP | 0x80) && (thread_status >> 16) == 0 && signal != SIGSTOP) {
        deliver = signal; // a signal for the program itself
        if (signal == SIGTERM && held != 0 && !inHandler)
          handling.push_back(tid);
      }
      const bool traceCalls =
          !sent || std::find(handling.begin(), handling.end(), tid) != handling.end();
      ::ptrace(traceCalls ? PTRACE_SYSCALL : PTRACE_CONT, tid, nullptr, deliver);
    }
  }
  if (!ended)
    status = finish(pid);
  {
    std::lock_guard guard(lock);
    over = true;
  }
  done.notify_one();
  watchdog.join();
  return status;
}

// A mount namespace of its own with a small tmpfs on a folder, held while the object lives.
class SmallDisk {
public:
  // Mounts SIZE bytes of tmpfs on FOLDER in a new namespace; REASON says why not.
  SmallDisk(const std::string &folder, const char *size, std::string &reason) {
    int ready[2], hold[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) {
      reason = std::strerror(errno);
      return;
    }
    const std::string options = std::string("size=") + size;
    holder_ = ::fork();
    if (holder_ == 0) {
      ::close(hold[1]);
      int error = 0;
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        error = errno;
      (void)!::write(ready[1], &error, sizeof error);
      char byte;
      (void)!::read(hold[0], &byte, 1); // held till the test closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    int error = ETIMEDOUT;
    pollfd p{ready[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(kDeadline / std::chrono::milliseconds(1))) > 0 &&
        ::read(ready[0], &error, sizeof error) != sizeof error)
      error = EIO;
    ::close(ready[0]);
    if (error != 0) {
      reason =
          std::string("mounting a tmpfs in a mount namespace of its own: ") + std::strerror(error);
      return;
    }
    namespace_ =
        ::open(("/proc/" + std::to_string(holder_) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
    if (namespace_ < 0)
      reason = std::string("the namespace cannot be opened: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (namespace_ >= 0)
      ::close(namespace_);
    if (hold_ >= 0)
      ::close(hold_);
    if (holder_ > 0)
      finish(holder_);
  }
  bool ready() const { return namespace_ >= 0; }
  int mountNamespace() const { return namespace_; }
  // PATH as the namespace sees it.
  std::string view(const std::string &path) const {
    return "/proc/" + std::to_string(holder_) + "/root" + path;
  }

private:
  pid_t holder_ = -1;
  int hold_ = -1;
  int namespace_ = -1;
};

// One writer: how it is prepared and run.
struct Writer {
  const char *name;
  // Makes the inputs in the test's folder.
  std::function<void(const std::string &dir)> prepare;
  // The output written, relative to the test's folder.
  std::string output;
  // A run that writes the output OUT.
  std::function<std::vector<std::string>(const std::string &out)> writes;
  // A run that fails on its input.
  std::function<std::vector<std::string>(const std::string &out)> fails;
  // A run that waits on the FIFO "in.fifo" (or, with no run, on a pipe as standard input).
  std::function<std::vector<std::string>(const std::string &out)> waits;
  bool waitsOnStandardInput = false;
  // The output's path is the one the command line gives, and the writer makes no other name
  // from it: it can be /dev/stdout.
  bool anyPath = true;
  // The output with what differs from run to run (a time) taken out.
  std::function<std::string(std::string)> comparable = [](std::string text) { return text; };
  // The other outputs the writer names after the output, beside it.
  std::vector<std::string> siblings = {};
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
  ASSERT_TRUE(succeeded(status)) << args[0] << ": " << readAll(dir + "/prepare.log");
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

// TEXT without its lines that hold MARK: where a time is written.
std::string withoutLinesHolding(const std::string &text, const std::string &mark) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(mark) == std::string::npos)
      out += line + "\n";
  return out;
}

const char *kGrammar = R"(%token EOI 1
%token ID 2
%token PLUS 3
%start e
%end EOI
e : e PLUS ID @1
e : ID @2
)";

using Args = std::vector<std::string>;

std::vector<Writer> writers() {
  const auto backend = [](const char *option) {
    return Writer{option[1] == 'O' ? "backend_object" : "backend_listing",
                  prepareUnits,
                  "out",
                  [=](const std::string &out) {
                    return Args{bin("backend"), "-F", "u", option, out};
                  },
                  [=](const std::string &out) {
                    return Args{bin("backend"), "-F", "bad", option, out};
                  },
                  [=](const std::string &out) {
                    return Args{bin("backend"), "-F", "blk", option, out};
                  }};
  };
  const auto ppdrive = [](const char *name, Args options) {
    Writer w{name,
             [](const std::string &dir) { writeAll(dir + "/s.pli", " A = 1;\n B = A;\n"); },
             "out",
             [=](const std::string &out) {
               Args args{bin("ppdrive"), "--lib", "macro.so", "--entry", "BMMACRO",
                         "--profile",    "macro", "--source", "s.pli"};
               args.insert(args.end(), options.begin(), options.end());
               args.push_back(out);
               return args;
             },
             [=](const std::string &out) {
               Args args{bin("ppdrive"), "--lib",    "macro.so", "--entry",
                         "NOSUCHENTRY",  "--source", "s.pli"};
               args.insert(args.end(), options.begin(), options.end());
               args.push_back(out);
               return args;
             },
             nullptr};
    return w;
  };
  std::vector<Writer> all = {
      backend("-O"),
      backend("-A"),
      {"dbgtwin",
       [](const std::string &dir) {
         writeAll(dir + "/prog.c", "int main(void) { return 0; }\n");
         run({"/usr/bin/gcc", "-m32", "-g", "-o", "prog", "prog.c"}, dir);
         writeAll(dir + "/text", "no program\n");
       },
       // It refuses a FIFO for a program before reading from it: it waits on no input.
       "out",
       [](const std::string &out) {
         return Args{bin("dbgtwin"), "prog", out};
       },
       [](const std::string &out) {
         return Args{bin("dbgtwin"), "text", out};
       },
       nullptr},
      {"zrccnv",
       [](const std::string &dir) {
         writeAll(dir + "/k.rc", "STRINGTABLE\nBEGIN\n  1 \"~A\"\nEND\n");
         writeAll(dir + "/bad.rc", "STRINGTABLE\nBEGIN\n  1 \"~A\"\n");
       },
       "out",
       [](const std::string &out) {
         return Args{bin("zrccnv"), "k.rc", out};
       },
       [](const std::string &out) {
         return Args{bin("zrccnv"), "bad.rc", out};
       },
       [](const std::string &out) {
         return Args{bin("zrccnv"), "in.fifo", out};
       }},
      {"vlqnsort", [](const std::string &dir) { writeAll(dir + "/in.txt", "pear\napple\nfig\n"); },
       "out",
       [](const std::string &out) {
         return Args{bin("vlqnsort"), "-o", out, "in.txt"};
       },
       [](const std::string &out) {
         return Args{bin("vlqnsort"), "-o", out, "missing.txt"};
       },
       [](const std::string &out) {
         return Args{bin("vlqnsort"), "-o", out};
       },
       true},
      {"imgconv_save",
       [](const std::string &dir) {
         writeAll(dir + "/in.bmp", smallBitmap());
         writeAll(dir + "/text", "no bitmap\n");
       },
       "out",
       [](const std::string &out) {
         return Args{bin("imgconv_drive"), "bitmap", "in.bmp", out};
       },
       [](const std::string &out) {
         return Args{bin("imgconv_drive"), "bitmap", "text", out};
       },
       nullptr},
      // The build's makefile: its name is the project's; a project without its options file
      // fails before the generator runs.
      {"build_makefile", prepareProject, "proj/Src/hello.mak",
       [](const std::string &) {
         return Args{bin("qtrwbld1"), "/project", "proj/hello.pxp", "/make", "true"};
       },
       [](const std::string &) {
         return Args{bin("qtrwbld1"), "/project", "proj/hello.pxp", "/make", "true"};
       },
       nullptr, false, false,
       // The makefile's second line holds the time it was made at.
       [](std::string text) {
         const size_t first = text.find('\n');
         const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
         return second == std::string::npos ? text : text.erase(first, second - first);
       }},
      // The image and its manifest OUT.json.
      {"pefix",
       [](const std::string &dir) {
         writeAll(dir + "/image.txt", "section .text 0x60000020 4096\nentry 0x1000\n");
         writeAll(dir + "/bad.txt", "section .text 0x60000020 4096\nno such line\n");
       },
       "out",
       [](const std::string &out) {
         return Args{bin("pefix"), "image.txt", out};
       },
       [](const std::string &out) {
         return Args{bin("pefix"), "bad.txt", out};
       },
       nullptr,
       false,
       false,
       [](std::string text) { return text; },
       {"out.json"}},
      // The listing's page headers hold the time of the run.
      {"cxxpp_listing",
       [](const std::string &dir) {
         writeAll(dir + "/x.c", "#define TWO 2\nint a;\nlong b, *c;\n");
       },
       "out",
       [](const std::string &out) {
         return Args{bin("cxxpp"), "--listing", out, "--xref-full", "x.c"};
       },
       // A source in error is listed with its messages: a command line in error fails.
       [](const std::string &out) {
         return Args{bin("cxxpp"), "--listing", out, "--nesting"};
       },
       nullptr, false, true,
       [](std::string text) {
         for (const char *day : {"Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat ", "Sun "})
           text = withoutLinesHolding(text, day);
         return text;
       }},
      ppdrive("ppdrive_output", {"--output"}),
      ppdrive("ppdrive_listing", {"--flags", "80", "--listing"}),
      {"lrgen_tables",
       [](const std::string &dir) {
         writeAll(dir + "/g.txt", kGrammar);
         writeAll(dir + "/bad.txt", "%token EOI 1\ne : X\n");
       },
       "out",
       [](const std::string &out) {
         return Args{bin("lrgen"), "g.txt", "--tables", out, "--name", "tables"};
       },
       [](const std::string &out) {
         return Args{bin("lrgen"), "bad.txt", "--tables", out, "--name", "tables"};
       },
       nullptr},
      {"lsdrive_dump",
       [](const std::string &dir) {
         writeAll(dir + "/doc.pli", " P: PROC;\n   DCL A FIXED;\n   A = 1;\n END P;\n");
       },
       "out",
       [](const std::string &out) {
         return Args{bin("lsdrive"), "--lib", "pliscan.so", "--doc", "doc.pli", "--dump", out};
       },
       [](const std::string &out) {
         return Args{bin("lsdrive"), "--lib", "pliscan.so", "--doc", "missing.pli", "--dump", out};
       },
       nullptr},
      // The unit's four files BASE.wh, .wi, .w and .ws; the test looks at BASE.w.
      {"wcasm",
       [](const std::string &dir) {
         writeAll(dir + "/u.txt", kUnit);
         writeAll(dir + "/bad.txt", "no such record\n");
       },
       "out.w",
       [](const std::string &out) {
         return Args{bin("wcasm"), "u.txt", out.substr(0, out.size() - 2)};
       },
       [](const std::string &out) {
         return Args{bin("wcasm"), "bad.txt", out.substr(0, out.size() - 2)};
       },
       nullptr,
       false,
       false,
       [](std::string text) { return text; },
       {"out.wh", "out.wi", "out.ws"}},
  };
  return all;
}

class Writers : public ::testing::TestWithParam<Writer> {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orx.writers_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::create_directories(dir + "/home");
    fs::create_directories(dir + "/tmp");
    fs::create_directories(dir + "/run");
    fs::permissions(dir + "/run", fs::perms::owner_all);
    env = {"HOME=" + dir + "/home",
           "ORX_CONFIG_DIR=" + dir + "/home",
           "CONFIG_PATH=" + dir + "/proj/Config",
           "TMPDIR=" + dir + "/tmp",
           "ORX_OBJECT_NAMESPACE=" + ownNamespace("writers"),
           "QT_QPA_PLATFORM=offscreen",
           "XDG_RUNTIME_DIR=" + dir + "/run"};
    GetParam().prepare(dir);
    out = dir + "/" + GetParam().output;
    folder = fs::path(out).parent_path().string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  // Runs ARGS in the test's folder; its wait status.
  int runWriter(const std::vector<std::string> &args, const Launch &how = {}) {
    return finish(start(args, dir, env, dir + "/home/log", how));
  }
  std::string log() const { return readAll(dir + "/home/log"); }
  std::string comparable(const std::string &text) const { return GetParam().comparable(text); }

  // What the writer writes to a regular file in the output's place; PRINTED is what it
  // printed on its standard output meanwhile.
  std::string reference(std::string *printed = nullptr) {
    const std::string printedPath = dir + "/home/printed";
    Launch how;
    how.output = ::open(printedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int status = runWriter(GetParam().writes(out), how);
    ::close(how.output);
    EXPECT_TRUE(succeeded(status)) << log();
    const std::string text = readAll(out);
    EXPECT_FALSE(text.empty());
    if (printed != nullptr)
      *printed = readAll(printedPath);
    fs::remove(printedPath);
    fs::remove(out);
    return text;
  }

  std::string dir, out, folder;
  std::vector<std::string> env;
};

const std::string kOld = "old output\nwith two lines\n";

TEST_P(Writers, ALinkStaysALinkAndItsTargetIsWritten) {
  const std::string expected = reference();
  const std::string target = dir + "/target";
  writeAll(target, "old output\n");
  ASSERT_EQ(::symlink(target.c_str(), out.c_str()), 0);
  const int status = runWriter(GetParam().writes(out));
  ASSERT_TRUE(succeeded(status)) << log();
  EXPECT_TRUE(S_ISLNK(statusOf(out).st_mode));
  EXPECT_EQ(fs::read_symlink(out).string(), target);
  EXPECT_EQ(comparable(readAll(target)), comparable(expected));
}

TEST_P(Writers, AFifoIsWrittenInPlace) {
  const std::string expected = reference();
  ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0);
  // Open before the writer starts, and never blocking: a writer that never opens the FIFO
  // fails the test instead of hanging it.
  const int reader = ::open(out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  int status = 0;
  const std::string got =
      collect(reader, start(GetParam().writes(out), dir, env, dir + "/home/log"), status);
  ::close(reader);
  ASSERT_TRUE(succeeded(status)) << log();
  EXPECT_TRUE(S_ISFIFO(statusOf(out).st_mode)) << "the FIFO became another kind of file";
  EXPECT_EQ(comparable(got), comparable(expected));
}

TEST_P(Writers, ADeviceStaysADevice) {
  if (::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod is not permitted here (" << std::strerror(errno)
                 << "): the tests run as root where it is";
  const int status = runWriter(GetParam().writes(out));
  EXPECT_TRUE(succeeded(status)) << log();
  const struct stat st = statusOf(out);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device became another kind of file";
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
}

TEST_P(Writers, AHardLinkKeepsItsLinksAndMode) {
  const std::string expected = reference();
  const std::string other = folder + "/other.link";
  writeAll(out, kOld);
  ASSERT_EQ(::chmod(out.c_str(), 0604), 0);
  ASSERT_EQ(::link(out.c_str(), other.c_str()), 0);
  const ino_t inode = statusOf(out).st_ino;
  const int status = runWriter(GetParam().writes(out));
  ASSERT_TRUE(succeeded(status)) << log();
  const struct stat st = statusOf(out);
  EXPECT_EQ(st.st_ino, inode) << "the output is another file than its second link";
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(comparable(readAll(other)), comparable(expected));
}

TEST_P(Writers, AnotherOwnersFileKeepsItsOwnerAndMode) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "giving the output to another owner needs root, as the tests run";
  const std::string expected = reference();
  writeAll(out, kOld);
  ASSERT_EQ(::chown(out.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  const int status = runWriter(GetParam().writes(out));
  ASSERT_TRUE(succeeded(status)) << log();
  const struct stat st = statusOf(out);
  EXPECT_EQ(st.st_uid, kOtherUser) << "the output was given to the writer";
  EXPECT_EQ(st.st_gid, kOtherUser);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(comparable(readAll(out)), comparable(expected));
}

// A writable output in a folder the writer cannot write: root runs the writer as another user.
TEST_P(Writers, AFileInAFolderTheWriterCannotWriteIsWritten) {
  const std::string expected = reference();
  const bool root = ::geteuid() == 0;
  // The writer runs in a folder it can write (its work files go there): an output beside
  // the inputs is moved to a folder of its own.
  if (folder == dir) {
    folder = dir + "/closed";
    fs::create_directories(folder);
    out = folder + "/" + fs::path(out).filename().string();
  }
  writeAll(out, kOld);
  ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
  // A writer cannot make a new name there: what it writes beside the output is there too.
  for (const std::string &sibling : GetParam().siblings) {
    writeAll(folder + "/" + sibling, kOld);
    ASSERT_EQ(::chmod((folder + "/" + sibling).c_str(), 0666), 0);
  }
  const ino_t inode = statusOf(out).st_ino;
  Launch how;
  if (root) {
    // The other user reads the inputs and writes the folder it runs in and its own, not the
    // output's.
    fs::permissions(dir, fs::perms::all);
    for (const char *own : {"/home", "/tmp", "/run"}) {
      for (const auto &entry : fs::recursive_directory_iterator(dir + own))
        ASSERT_EQ(::lchown(entry.path().c_str(), kOtherUser, kOtherUser), 0);
      ASSERT_EQ(::chown((dir + own).c_str(), kOtherUser, kOtherUser), 0);
    }
    env.insert(env.begin(), "ORX_OBJECT_NAMESPACE=" + ownNamespace("writers-other"));
    how.asOtherUser = true;
  }
  const std::vector<std::string> temporaries = names(dir + "/tmp");
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const std::vector<std::string> before = names(folder);
  const int status = runWriter(GetParam().writes(out), how);
  ASSERT_TRUE(succeeded(status)) << log();
  EXPECT_EQ(comparable(readAll(out)), comparable(expected));
  EXPECT_EQ(statusOf(out).st_ino, inode);
  EXPECT_EQ(names(folder), before);
  EXPECT_EQ(names(dir + "/tmp"), temporaries) << "a temporary was left behind";
}

TEST_P(Writers, AFailedRunLeavesTheOldOutput) {
  writeAll(out, kOld);
  if (std::string(GetParam().name) == "build_makefile")
    fs::remove(dir + "/proj/hello.PXO");
  const std::vector<std::string> before = names(folder);
  const int status = runWriter(GetParam().fails(out));
  EXPECT_FALSE(succeeded(status)) << log();
  EXPECT_EQ(readAll(out), kOld);
  EXPECT_EQ(names(folder), before);
}

// The disk fills while the output is written: the writer fails and the old output stays.
TEST_P(Writers, AFullDiskLeavesTheOldOutput) {
  // The disk holds the output's folder: a folder of its own for an output beside the inputs.
  std::string disk = folder;
  if (disk == dir) {
    disk = dir + "/disk";
    fs::create_directories(disk);
    out = disk + "/" + fs::path(out).filename().string();
  }
  std::string reason;
  SmallDisk small(disk, "64k", reason);
  if (!small.ready())
    GTEST_SKIP() << reason << "; the tests run as root where one can be mounted";
  const std::string view = small.view(disk);
  // What the folder held, on the small disk.
  for (const auto &entry : fs::directory_iterator(disk))
    fs::copy(entry.path(), view + "/" + entry.path().filename().string(),
             fs::copy_options::recursive);
  writeAll(small.view(out), kOld);
  // The rest of the disk filled, so that the output's first block finds no room.
  {
    const int filler = ::open((view + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    while (::write(filler, "f", 1) > 0) {
    }
    ::close(filler);
  }
  const std::vector<std::string> before = names(view);
  Launch how;
  how.mountNamespace = small.mountNamespace();
  const int status = runWriter(GetParam().writes(out), how);
  EXPECT_FALSE(succeeded(status)) << "a full disk passed for written:\n" << log();
  EXPECT_FALSE(WIFSIGNALED(status)) << "the writer was killed by signal " << WTERMSIG(status);
  EXPECT_EQ(readAll(small.view(out)), kOld);
  EXPECT_EQ(names(view), before) << log();
}

// The writer is told to stop (SIGTERM) as soon as its output's temporary shows.
TEST_P(Writers, AWriterKilledWithItsOutputOpenLeavesTheOldOutput) {
  writeAll(out, kOld);
  const std::vector<std::string> before = names(folder);
  Launch how;
  how.traced = true;
  const pid_t pid = start(GetParam().writes(out), dir, env, dir + "/home/log", how);
  std::string seen;
  // The output's temporary: a hidden name beside it that starts with the output's, or a file
  // without a name in its folder.
  const std::string prefix = "." + fs::path(out).filename().string() + ".";
  const int status = terminateOnceANameShows(pid, folder, prefix, seen);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 123)
    GTEST_SKIP() << "the writer cannot be traced here: the tests run where it can";
  ASSERT_FALSE(seen.empty()) << "no temporary showed beside the output:\n" << log();
  EXPECT_FALSE(succeeded(status)) << "the run went on after SIGTERM, with " << seen << " open";
  EXPECT_EQ(readAll(out), kOld);
  EXPECT_EQ(names(folder), before) << seen << " was left behind:\n" << log();
}

// The writers whose output can be any path.
class StreamWriters : public Writers {};

TEST_P(StreamWriters, StandardOutputToAPipeIsWritten) {
  std::string printed;
  const std::string expected = reference(&printed);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  Launch how;
  how.output = ends[1];
  const pid_t pid = start(GetParam().writes("/dev/stdout"), dir, env, dir + "/home/log", how);
  ::close(ends[1]);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  int status = 0;
  const std::string got = collect(ends[0], pid, status);
  ::close(ends[0]);
  ASSERT_TRUE(succeeded(status)) << log();
  // The output is there whole, beside what the writer prints on its standard output.
  std::string carried = comparable(got);
  const std::string output = comparable(expected);
  const size_t at = carried.find(output);
  if (at != std::string::npos)
    carried.erase(at, output.size());
  EXPECT_NE(at, std::string::npos) << "the output is not in what the pipe carried";
  EXPECT_EQ(carried, comparable(printed));
}

// The writers that can be held waiting on their input while the signal comes.
class WaitingWriters : public Writers {};

// True once the program PID has ended (it is not reaped).
bool ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// True once a thread of PID sleeps in a call that waits for input (x86-64 numbers: read,
// poll, pread64, readv, select, pselect6, ppoll).
bool readingInput(pid_t pid) {
  std::error_code ec;
  for (const auto &task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream call(readAll(task.path().string() + "/syscall"));
    long number = -1;
    if (call >> number)
      for (const long waiting : {0, 7, 17, 19, 23, 270, 271})
        if (number == waiting)
          return true;
  }
  return false;
}

TEST_P(WaitingWriters, ASignalledRunLeavesTheOldOutput) {
  const Writer &writer = GetParam();
  writeAll(out, kOld);
  if (!writer.waitsOnStandardInput) {
    ASSERT_EQ(::mkfifo((dir + "/in.fifo").c_str(), 0644), 0);
  }
  const std::vector<std::string> before = names(folder);
  int feed = -1;
  pid_t pid = -1;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  if (writer.waitsOnStandardInput) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Launch how;
    how.input = ends[0];
    pid = start(writer.waits(out), dir, env, dir + "/home/log", how);
    ::close(ends[0]);
    feed = ends[1];
    ASSERT_EQ(::write(feed, "b\na\n", 4), 4);
    // Once the input is read and the writer waits for more.
    for (int left = 1; std::chrono::steady_clock::now() < end && !ended(pid);
         std::this_thread::sleep_for(std::chrono::milliseconds(5)))
      if (::ioctl(feed, FIONREAD, &left) == 0 && left == 0 && readingInput(pid))
        break;
  } else {
    pid = start(writer.waits(out), dir, env, dir + "/home/log");
    // The FIFO opens for writing once the writer has opened it to read.
    while (feed < 0 && std::chrono::steady_clock::now() < end && !ended(pid)) {
      feed = ::open((dir + "/in.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (feed < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (feed < 0) {
      ::kill(pid, SIGKILL);
      finish(pid);
      FAIL() << "the writer never opened its input:\n" << log();
    }
    while (!readingInput(pid) && std::chrono::steady_clock::now() < end && !ended(pid))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A writer that ended on its own was never signalled: the test would show nothing.
  if (ended(pid)) {
    finish(pid);
    ::close(feed);
    FAIL() << "the writer ended before the signal:\n" << log();
  }
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  // The input stays open until the writer is gone: the signal alone ends the run.
  const int status = finish(pid);
  ::close(feed);
  EXPECT_FALSE(succeeded(status)) << log();
  EXPECT_EQ(readAll(out), kOld);
  EXPECT_EQ(names(folder), before) << log();
}

std::vector<Writer> writersWhere(bool (*keep)(const Writer &)) {
  std::vector<Writer> all = writers();
  all.erase(std::remove_if(all.begin(), all.end(), [&](const Writer &w) { return !keep(w); }),
            all.end());
  return all;
}

const auto kName = [](const auto &info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Table, Writers, ::testing::ValuesIn(writers()), kName);
INSTANTIATE_TEST_SUITE_P(
    Table, StreamWriters,
    ::testing::ValuesIn(writersWhere([](const Writer &w) { return w.anyPath; })), kName);
INSTANTIATE_TEST_SUITE_P(Table, WaitingWriters,
                         ::testing::ValuesIn(writersWhere([](const Writer &w) {
                           return static_cast<bool>(w.waits);
                         })),
                         kName);

} // namespace
