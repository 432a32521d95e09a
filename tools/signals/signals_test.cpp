// The sort, the back end and a project build, each run as a job (a process group of its own)
// and stopped in its work phase and in its output phase by SIGTERM, SIGINT, SIGHUP (sent to the
// job's group, as a terminal or a job runner sends them), by its output's reader going away
// (SIGPIPE) and by SIGKILL followed by a later run of the same program. After the run (after
// the later run for SIGKILL) nothing of the run is left in its work folder or its current
// folder, no process of the run is alive, and the old output is whole. The sort is stopped by
// SIGQUIT too, as TERM stops it. Started as nohup and a background job start them (SIGHUP, or
// SIGINT, ignored), the sort and the build take that signal in their work phase and finish as
// though it never came.
//
// Each run is held in its phase by what the test gives it: an input pipe or FIFO fed and kept
// open, an output FIFO read up to a mark and then left, a compiler that waits on a FIFO; the
// test waits for the state it needs (work files there, the output begun), never for a time.
#include "test_namespace.h"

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
#include <iostream>
#include <map>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Polls CONDITION until it holds or SECONDS have passed.
bool waitFor(const std::function<bool()> &condition, int seconds = 120) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Every name under FOLDER, relative to it, sorted.
std::vector<std::string> namesUnder(const std::string &folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error))
    names.push_back(fs::relative(it->path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

size_t unreadBytes(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
}

// A process as /proc shows it.
struct ProcessEntry {
  pid_t pid = 0;
  char state = 0;
  pid_t parent = 0;
  pid_t group = 0;
};

std::vector<ProcessEntry> processes() {
  std::vector<ProcessEntry> found;
  DIR *proc = ::opendir("/proc");
  if (proc == nullptr)
    return found;
  while (const dirent *entry = ::readdir(proc)) {
    char *end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0')
      continue;
    const std::string line = readAll(std::string("/proc/") + entry->d_name + "/stat");
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(line.substr(close + 1));
    ProcessEntry process;
    process.pid = static_cast<pid_t>(pid);
    if (rest >> process.state >> process.parent >> process.group)
      found.push_back(process);
  }
  ::closedir(proc);
  return found;
}

// The processes of the run whose group is GROUP still alive: those of its group, and every
// process below the test, which starts nothing else meanwhile (it is the subreaper of what it
// starts, so an orphan stays below it). Zombies of the test are reaped on the way.
std::vector<pid_t> aliveOfRun(pid_t group) {
  std::map<pid_t, std::vector<pid_t>> children;
  std::vector<pid_t> alive;
  for (const ProcessEntry &process : processes()) {
    if (process.state == 'Z') {
      if (process.parent == ::getpid())
        ::waitpid(process.pid, nullptr, WNOHANG);
      continue;
    }
    children[process.parent].push_back(process.pid);
    if (process.group == group)
      alive.push_back(process.pid);
  }
  for (std::vector<pid_t> pending{::getpid()}; !pending.empty();) {
    const pid_t parent = pending.back();
    pending.pop_back();
    for (const pid_t child : children[parent]) {
      if (std::find(alive.begin(), alive.end(), child) == alive.end())
        alive.push_back(child);
      pending.push_back(child);
    }
  }
  return alive;
}

// What PIDS are: their command lines, states and what they wait in.
std::string described(const std::vector<pid_t> &pids) {
  std::string text;
  for (const pid_t pid : pids) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string command = readAll(proc + "/cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    const std::string stat = readAll(proc + "/stat");
    const size_t close = stat.rfind(')');
    text += "\n  " + std::to_string(pid) + " [" +
            (close != std::string::npos ? stat.substr(close + 2, 1) : std::string("?")) + " " +
            readAll(proc + "/wchan") + "] " + command;
  }
  return text;
}

// The run's end status; a run that does not end within the bound is killed. MEANWHILE runs
// while the test waits.
int finish(pid_t pid, const std::function<void()> &meanwhile) {
  int status = 0;
  if (waitFor([&] {
        meanwhile();
        return ::waitpid(pid, &status, WNOHANG) == pid;
      }))
    return status;
  ADD_FAILURE() << "the run did not end:" << described(aliveOfRun(pid));
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return status;
}

// Starts ARGS in DIR as a job (a process group of its own), with ENV over this process's
// environment; IN, OUT and ERR (-1: /dev/null) become its standard handles. The run starts with
// default signal handling and nothing blocked.
pid_t spawnJob(const std::vector<std::string> &args, const std::string &dir,
               const std::vector<std::string> &env, int in, int out, int err) {
  std::vector<std::string> environment = env;
  for (char **e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(env.begin(), env.end(),
                     [&](const std::string &given) { return given.rfind(name + "=", 0) == 0; }))
      environment.push_back(entry);
  }
  std::vector<char *> argv, envp;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string &e : environment)
    envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const int handles[3] = {in, out, err};
  for (int k = 0; k < 3; ++k) {
    if (handles[k] >= 0)
      posix_spawn_file_actions_adddup2(&actions, handles[k], k);
    else
      posix_spawn_file_actions_addopen(&actions, k, "/dev/null", O_RDWR, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  EXPECT_EQ(rc, 0) << args[0] << ": " << std::strerror(rc);
  return rc == 0 ? pid : -1;
}

int openLog(const std::string &path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void closeFd(int &fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

// Bytes written to FD without blocking, a piece at a time, as the reader takes them.
struct Feed {
  int fd = -1;
  std::string data;
  size_t done = 0;
  bool ending = false; // closed once everything is written
  // Writes what fits now; true once everything is written (or no one reads any more).
  bool pump() {
    while (fd >= 0 && done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EAGAIN)
        return false;
      if (n <= 0) {
        done = data.size();
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (ending)
      end();
    return done == data.size();
  }
  // Gives MORE after what was given, and the end of the input after it.
  void thenEnd(const std::string &more) {
    data += more;
    ending = true;
    pump();
  }
  void end() { closeFd(fd); }
};

// A pipe whose write end is non-blocking and whose ends are closed on exec.
void feedPipe(int &read_end, Feed &feed) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  read_end = ends[0];
  feed.fd = ends[1];
  ::fcntl(feed.fd, F_SETFL, O_NONBLOCK);
}

enum class Phase { Work, Output };

// One program under test: how its run is prepared, held in each phase, stopped and judged.
class Subject {
public:
  // The run's current folder is ROOT/run; beside it the test's own control folder, and the
  // run's home (configuration) and temporary folders.
  explicit Subject(const std::string &root) : top(root), dir(root + "/run") {}
  virtual ~Subject() = default;
  // Inputs, old outputs and what a run needs first.
  virtual void prepare() = 0;
  // Starts the run that is to be held in PHASE; with READER_GOES the output the test will stop
  // reading is a pipe or FIFO.
  virtual pid_t start(Phase phase, bool reader_goes) = 0;
  // True once the run is held in PHASE (polled; gives the run what it needs to get there).
  virtual bool reached(Phase phase) = 0;
  // The reader of the output goes away; the run gets what it waits for, so that it writes.
  virtual void readerGoes(Phase phase) = 0;
  // Goes on giving the run its input while the test waits for its end.
  virtual void keepFeeding() {}
  // Gives up whatever of the run the test still holds.
  virtual void release() = 0;
  // Judges the end of a run stopped by SIGNO.
  virtual void checkEnd(int signo, int status) = 0;
  // The folders in which nothing of the run may stay (each with what is under it).
  std::vector<std::string> folders() const { return {dir, top + "/tmp", top + "/home"}; }
  // The outputs that were there before the run and must stay byte for byte.
  virtual std::vector<std::string> oldOutputs() const = 0;
  // A plain run of the same program after a killed one; it must succeed.
  virtual void laterRun() = 0;
  // The run held in its work phase is let go on to its end: it gets what it waits for.
  virtual void letFinish() {}
  // Judges the end of a run held in its work phase and let go on: whole and right.
  virtual void checkFinished(int) {}
  // What starts the program, before its own arguments (nohup, say); nothing: it is run itself.
  std::vector<std::string> launcher;

protected:
  std::vector<std::string> launched(const std::vector<std::string> &args) const {
    std::vector<std::string> all = launcher;
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  std::string top, dir;
  std::string control() const { return top + "/control"; }
  std::string temporary() const { return top + "/tmp"; }
  std::vector<std::string> env() const {
    return {"HOME=" + top + "/home",
            "ORX_CONFIG_DIR=" + top + "/home",
            "TMPDIR=" + temporary(),
            "TMP=" + temporary(),
            "ORX_OBJECT_NAMESPACE=" + ownNamespace("signals"),
            "QT_QPA_PLATFORM=offscreen",
            "XDG_RUNTIME_DIR=" + top + "/home"};
  }
  void makeFolders() const {
    for (const char *folder : {"/run", "/control", "/home", "/tmp"})
      fs::create_directories(top + folder);
  }
  // Runs ARGS in FOLDER to its end; its output goes to the control folder's log.
  int runPlain(const std::vector<std::string> &args, const std::string &folder,
               const std::vector<std::string> &more_env = {}, int in = -1) {
    std::vector<std::string> environment = more_env;
    for (const std::string &e : env())
      environment.push_back(e);
    int log = openLog(control() + "/plain.log");
    const pid_t pid = spawnJob(args, folder, environment, in, log, log);
    closeFd(log);
    return pid > 0 ? finish(pid, [] {}) : -1;
  }
  std::string plainLog() const { return readAll(control() + "/plain.log"); }
};

const char *const kOld = "old output\nwith two lines\n";

// ---------------------------------------------------------------------------------------------
// The sort. Work phase: a sort of unsorted lines from a pipe the test keeps open, in 1 MB of
// memory, once its work files are written. Output phase: a merge of sorted lines from a FIFO the
// test keeps open, once its output has begun. The output is out.txt, or standard output when the
// reader is to go away.
class SortSubject : public Subject {
public:
  using Subject::Subject;

  void prepare() override {
    makeFolders();
    fs::create_directories(dir + "/T");
    writeAll(dir + "/out.txt", kOld);
    ASSERT_EQ(::mkfifo((dir + "/in.fifo").c_str(), 0644), 0);
    for (size_t k = 0; unsorted.size() < 3000000; ++k)
      unsorted += "w" + std::to_string((k * 7919) % 100003) + " line " + std::to_string(k) + "\n";
    char line[32];
    for (size_t k = 0; sorted.size() < 4000000; ++k) {
      std::snprintf(line, sizeof line, "w%09zu line\n", k);
      sorted += line;
    }
  }

  pid_t start(Phase phase, bool reader_goes) override {
    to_pipe = reader_goes;
    std::vector<std::string> args = {bin("vlqnsort"), "-x", "'memlim 1'", "-T", "T"};
    if (!to_pipe) {
      args.push_back("-o");
      args.push_back("out.txt");
    }
    int in = -1;
    if (phase == Phase::Work) {
      feedPipe(in, feed);
      feed.data = unsorted;
    } else {
      args.insert(args.begin() + 1, "-m");
      args.push_back("in.fifo");
      // Held open for reading and writing: the sort's open does not wait, and its input ends
      // only when the test closes it.
      feed.fd = ::open((dir + "/in.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      feed.data = sorted.substr(0, sorted.size() / 2);
      rest = sorted.substr(sorted.size() / 2);
    }
    int out = -1;
    if (to_pipe) {
      int ends[2];
      EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      drain = ends[0];
      out = ends[1];
    } else {
      out = openLog(control() + "/stdout");
    }
    const int err = openLog(control() + "/stderr");
    pid = spawnJob(launched(args), dir, env(), in, out, err);
    ::close(out);
    ::close(err);
    if (in >= 0)
      ::close(in);
    return pid;
  }

  bool reached(Phase phase) override {
    const bool fed = feed.pump();
    if (phase == Phase::Work)
      return fed && workFiles() >= 2;
    return to_pipe ? unreadBytes(drain) > 0 : outputBegun();
  }

  // The input's rest comes, then its end: the sort writes again, to a pipe no one reads.
  void readerGoes(Phase) override {
    closeFd(drain);
    feed.thenEnd(rest);
  }
  void keepFeeding() override { feed.pump(); }

  void release() override {
    feed.end();
    closeFd(drain);
  }

  void checkEnd(int signo, int status) override {
    if (signo == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    // The reader that went away is not told why the sort stopped.
    EXPECT_EQ(readAll(control() + "/stderr"),
              signo == SIGPIPE ? "" : "Velquin: 7731-042 Unexpected signal trapped by Velquin\n");
  }

  std::vector<std::string> oldOutputs() const override { return {dir + "/out.txt"}; }

  // The rest of the input, and its end.
  void letFinish() override { feed.thenEnd(""); }

  // The whole input sorted, as coreutils sort sorts it, and nothing of the run left in T.
  void checkFinished(int status) override {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << readAll(control() + "/stderr");
    writeAll(control() + "/unsorted", unsorted);
    ASSERT_EQ(runPlain({"/usr/bin/sort", "-o", "sorted", "unsorted"}, control()), 0) << plainLog();
    const std::string sorted_by_coreutils = readAll(control() + "/sorted");
    EXPECT_TRUE(readAll(dir + "/out.txt") == sorted_by_coreutils)
        << "out.txt is not the input sorted (" << readAll(dir + "/out.txt").size() << " bytes, "
        << sorted_by_coreutils.size() << " right)";
    EXPECT_EQ(namesUnder(dir + "/T"), std::vector<std::string>{});
  }

  void laterRun() override {
    fs::remove(dir + "/in.fifo");
    writeAll(dir + "/in.fifo", "a\nb\n");
    writeAll(control() + "/later.txt", "b\na\n");
    const int in = ::open((control() + "/later.txt").c_str(), O_RDONLY | O_CLOEXEC);
    const int status = runPlain({bin("vlqnsort"), "-T", "T", "-o", "out.txt"}, dir, {}, in);
    ::close(in);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << plainLog();
    EXPECT_EQ(readAll(dir + "/out.txt"), "a\nb\n");
  }

private:
  size_t workFiles() const {
    size_t n = 0;
    for (const auto &sort_dir : fs::directory_iterator(dir + "/T"))
      if (sort_dir.is_directory())
        for ([[maybe_unused]] const auto &file : fs::directory_iterator(sort_dir))
          ++n;
    return n;
  }

  // The sort holds a file of its own in its folder with bytes in it: the output being written.
  bool outputBegun() const {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(fds, error)) {
      std::error_code bad;
      const std::string target = fs::read_symlink(entry.path(), bad).string();
      struct stat st {};
      if (bad || target.rfind(dir + "/", 0) != 0 || target.rfind(control() + "/", 0) == 0 ||
          target.find("/T/") != std::string::npos || target == dir + "/in.fifo" ||
          ::stat(entry.path().c_str(), &st) != 0)
        continue;
      if (S_ISREG(st.st_mode) && st.st_size > 0)
        return true;
    }
    return false;
  }

  std::string unsorted, sorted;
  std::string rest; // the input not given while the sort is held
  Feed feed;
  int drain = -1;
  bool to_pipe = false;
  pid_t pid = -1;
};

// ---------------------------------------------------------------------------------------------
// The back end: a unit of 2000 statements translated with an object (-O), an assembler listing
// to a FIFO (-A) and a code listing (-C). Work phase: its code comes through a FIFO the test
// keeps open, once the work files of the object and of both listings are there. Output phase:
// all the code given, once the listing FIFO shows the code part (copied from a work file) and
// the test stops reading it.
class BackendSubject : public Subject {
public:
  using Subject::Subject;

  void prepare() override {
    makeFolders();
    std::string unit = "options lang=4 level=0\n"
                       "declare sym=$main class=10 dtype=14 name=\"main\"\n"
                       "declare sym=$a class=4 dtype=5 size=4 align=4 name=\"a\"\n"
                       "entry sym=$main linkage=31\nfile w\nentry/sym sym=$main\n";
    for (int k = 1; k <= 2000; ++k)
      unit += "load/sym sym=$a\nconst/value v1=" + std::to_string(k) +
              " dtype=5 size=4\nadd/plain\nstore/sym sym=$a\n";
    unit += "ret/plain\nexit/plain\n";
    writeAll(control() + "/u.txt", unit);
    ASSERT_EQ(runPlain({bin("wcasm"), "u.txt", "u"}, control()), 0) << plainLog();
    for (const char *part : {".wh", ".wi", ".ws"})
      fs::copy_file(control() + "/u" + part, dir + "/blk" + part);
    code = readAll(control() + "/u.w");
    writeAll(dir + "/blk.o", kOld);
    writeAll(dir + "/blk.cod", kOld);
    ASSERT_EQ(::mkfifo((dir + "/blk.w").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir + "/lst.fifo").c_str(), 0644), 0);
  }

  pid_t start(Phase phase, bool) override {
    // The listing's reader is there before the back end opens it; the code FIFO is held open
    // for writing, so the back end reads what the test gives it and waits for the rest.
    listing = ::open((dir + "/lst.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    feed.fd = ::open((dir + "/blk.w").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (phase == Phase::Output)
      feed.thenEnd(code);
    int log = openLog(control() + "/log");
    const pid_t pid = spawnJob(args("lst.fifo"), dir, env(), -1, log, log);
    ::close(log);
    return pid;
  }

  bool reached(Phase phase) override {
    if (phase == Phase::Work)
      return namesUnder(temporary()).size() >= 3;
    feed.pump();
    // The code part, copied from the work file at the end, begins with the procedure; reading
    // stops there, with far more than a pipe holds still to come.
    char buffer[4096];
    for (ssize_t n; seen.find("main\tproc") == std::string::npos &&
                    (n = ::read(listing, buffer, sizeof buffer)) > 0;)
      seen.append(buffer, static_cast<size_t>(n));
    return seen.find("main\tproc") != std::string::npos;
  }

  // Work phase: the code comes, then its end, and the back end reaches the listing again.
  void readerGoes(Phase phase) override {
    closeFd(listing);
    if (phase == Phase::Work)
      feed.thenEnd(code);
  }
  void keepFeeding() override { feed.pump(); }

  void release() override {
    feed.end();
    closeFd(listing);
  }

  void checkEnd(int signo, int status) override {
    if (signo == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 16);
    const std::string said = signo == SIGPIPE ? ""
                             : signo == SIGINT
                                 ? "Compilation aborted by user.\r\n"
                                 : "Compilation ended: the process was told to stop.\r\n";
    EXPECT_EQ(readAll(control() + "/log"), said);
  }

  std::vector<std::string> oldOutputs() const override {
    return {dir + "/blk.o", dir + "/blk.cod"};
  }

  void laterRun() override {
    fs::remove(dir + "/blk.w");
    writeAll(dir + "/blk.w", code);
    fs::remove(dir + "/lst.fifo");
    writeAll(dir + "/lst.fifo", "");
    const int status = runPlain(args("lst.fifo"), dir);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << plainLog();
    EXPECT_NE(readAll(dir + "/lst.fifo").find("main\tproc"), std::string::npos);
  }

private:
  std::vector<std::string> args(const std::string &listing_name) const {
    return {bin("backend"), "-F", dir + "/blk", "-O", "blk.o", "-A", listing_name, "-C", "blk.cod"};
  }

  std::string code, seen;
  Feed feed;
  int listing = -1;
};

// ---------------------------------------------------------------------------------------------
// A project build: the example C project with 41 sources more, built once; then every source
// is newer than its object. Work phase: make runs the compiles, one of which waits on a FIFO of
// the test. Output phase: the makefile generator writes the makefile into a FIFO that the test
// has made small and does not read.
class BuildSubject : public Subject {
public:
  using Subject::Subject;

  void prepare() override {
    makeFolders();
    const std::string proj = dir + "/proj";
    fs::copy(std::getenv("ORX_EXAMPLE_PROJECT"), proj, fs::copy_options::recursive);
    std::string text = readAll(proj + "/hello.pxp");
    for (size_t at; (at = text.find("@SRC@")) != std::string::npos;)
      text.replace(at, 5, proj + "/Src");
    writeAll(proj + "/hello.pxp", text);
    // The compiler: gcc, except that hold.c waits for the test while the hold FIFO is there (in
    // the shell itself, so that a signal to the compile ends its wait).
    const std::string hold = control() + "/hold.fifo";
    writeAll(control() + "/cc.sh", "#!/bin/sh\nfor a; do case \"$a\" in *hold.c) if [ -p '" + hold +
                                       "' ]; then read line < '" + hold +
                                       "' >/dev/null; fi;; esac; done\nexec gcc \"$@\"\n");
    fs::permissions(control() + "/cc.sh", fs::perms::owner_all);
    std::string solution = readAll(proj + "/Config/demo.slx");
    const std::string compiler = "+program=gcc\n+input=C";
    ASSERT_NE(solution.find(compiler), std::string::npos) << "the example's Compile tool changed";
    solution.replace(solution.find(compiler), compiler.size(),
                     "+program=" + control() + "/cc.sh\n+input=C");
    writeAll(proj + "/Config/demo.slx", solution);
    for (int k = 0; k < 40; ++k)
      writeAll(proj + "/Src/s" + std::to_string(k) + ".c",
               "int s" + std::to_string(k) + "(void) { return " + std::to_string(k) + "; }\n");
    writeAll(proj + "/Src/hold.c", "int hold(void) { return 0; }\n");
    const int status = runPlain(args(), dir, buildEnv());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << plainLog();
    ASSERT_TRUE(fs::exists(proj + "/Src/hello"));
    // Every object and the program older than the sources: the next build compiles them all.
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    for (const auto &entry : fs::directory_iterator(proj + "/Src"))
      if (entry.path().extension() == ".o" || entry.path().filename() == "hello")
        fs::last_write_time(entry.path(), past);
  }

  pid_t start(Phase phase, bool reader_goes) override {
    int out = -1;
    if (phase == Phase::Work) {
      EXPECT_EQ(::mkfifo((control() + "/hold.fifo").c_str(), 0644), 0);
      if (reader_goes) {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        drain = ends[0];
        out = ends[1];
      }
    } else {
      const std::string makefile = dir + "/proj/Src/hello.mak";
      fs::remove(makefile);
      EXPECT_EQ(::mkfifo(makefile.c_str(), 0644), 0);
      // Read by no one but there, and one page large: the generator's writes fill it and wait.
      makefile_reader = ::open(makefile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      EXPECT_GE(::fcntl(makefile_reader, F_SETPIPE_SZ, 4096), 0);
    }
    if (out < 0)
      out = openLog(control() + "/log");
    std::vector<std::string> environment = buildEnv();
    for (const std::string &e : env())
      environment.push_back(e);
    const pid_t pid = spawnJob(launched(args()), dir, environment, -1, out, out);
    ::close(out);
    return pid;
  }

  // Work phase: the waiting compile has the hold FIFO open for reading (only then does a
  // writer's open succeed); the test keeps its end open, so that the compile waits on.
  bool reached(Phase phase) override {
    if (phase == Phase::Work) {
      if (hold_writer < 0)
        hold_writer = ::open((control() + "/hold.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return hold_writer >= 0;
    }
    return unreadBytes(makefile_reader) >= 4096;
  }

  void readerGoes(Phase phase) override {
    if (phase == Phase::Output) {
      closeFd(makefile_reader);
      return;
    }
    closeFd(drain);
    // The waiting compile goes on; make then writes its next command line.
    closeFd(hold_writer);
  }

  void release() override {
    closeFd(hold_writer);
    closeFd(drain);
    closeFd(makefile_reader);
  }

  void checkEnd(int signo, int status) override {
    if (signo == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      return;
    }
    if (signo == SIGPIPE) {
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << status << readAll(control() + "/log");
    EXPECT_EQ(WEXITSTATUS(status), 128 + signo) << readAll(control() + "/log");
  }

  std::vector<std::string> oldOutputs() const override { return {dir + "/proj/Src/hello"}; }

  // The waiting compile goes on, and make with it.
  void letFinish() override { closeFd(hold_writer); }

  // Every source compiled and the program linked anew: it is newer than the sources.
  void checkFinished(int status) override {
    ASSERT_TRUE(WIFEXITED(status)) << status << readAll(control() + "/log");
    EXPECT_EQ(WEXITSTATUS(status), 0) << readAll(control() + "/log");
    const std::string src = dir + "/proj/Src";
    const auto program = fs::last_write_time(src + "/hello");
    for (const auto &entry : fs::directory_iterator(src))
      if (entry.path().extension() == ".c")
        EXPECT_GE(program, entry.last_write_time()) << entry.path() << " is newer than hello";
    for (int k = 0; k < 40; ++k)
      EXPECT_GE(fs::last_write_time(src + "/s" + std::to_string(k) + ".o"),
                fs::last_write_time(src + "/s" + std::to_string(k) + ".c"));
  }

  void laterRun() override {
    fs::remove(control() + "/hold.fifo");
    const std::string makefile = dir + "/proj/Src/hello.mak";
    if (fs::is_fifo(makefile))
      fs::remove(makefile);
    const int status = runPlain(args(), dir, buildEnv());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << plainLog();
    EXPECT_TRUE(fs::is_regular_file(makefile));
  }

private:
  std::vector<std::string> args() const {
    return {bin("qtrwbld1"), "/project", "proj/hello.pxp", "/make", "make -f %makefile%"};
  }
  std::vector<std::string> buildEnv() const { return {"CONFIG_PATH=" + dir + "/proj/Config"}; }

  int hold_writer = -1;
  int drain = -1;
  int makefile_reader = -1;
};

// ---------------------------------------------------------------------------------------------

enum class Program { Sort, Backend, Build };

struct Case {
  Program program;
  Phase phase;
  int signo;
};

std::string caseName(const Case &c) {
  const char *program = c.program == Program::Sort      ? "sort"
                        : c.program == Program::Backend ? "backend"
                                                        : "build";
  const char *phase = c.phase == Phase::Work ? "work" : "output";
  const char *signal = c.signo == SIGTERM   ? "TERM"
                       : c.signo == SIGINT  ? "INT"
                       : c.signo == SIGHUP  ? "HUP"
                       : c.signo == SIGQUIT ? "QUIT"
                       : c.signo == SIGPIPE ? "PIPE"
                                            : "KILL";
  return std::string(program) + "_" + phase + "_" + signal;
}

void PrintTo(const Case &c, std::ostream *os) { *os << caseName(c); }

std::vector<Case> cases() {
  std::vector<Case> all;
  for (Program program : {Program::Sort, Program::Backend, Program::Build})
    for (Phase phase : {Phase::Work, Phase::Output})
      for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGKILL})
        all.push_back({program, phase, signo});
  // A quit takes the sort's work folder away as TERM does.
  for (Phase phase : {Phase::Work, Phase::Output})
    all.push_back({Program::Sort, phase, SIGQUIT});
  return all;
}

class Stopped : public ::testing::TestWithParam<Case> {
protected:
  static void SetUpTestSuite() {
    // Whatever a run leaves running becomes this process's child, and is found.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // A write to a reader that is gone fails here; the runs start with SIGPIPE's default.
    std::signal(SIGPIPE, SIG_IGN);
  }
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orx.signals_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    const Case &c = GetParam();
    if (c.program == Program::Sort)
      subject = std::make_unique<SortSubject>(dir);
    else if (c.program == Program::Backend)
      subject = std::make_unique<BackendSubject>(dir);
    else
      subject = std::make_unique<BuildSubject>(dir);
  }
  void TearDown() override {
    if (subject)
      subject->release();
    // Nothing of a failed case runs on.
    for (const pid_t pid : aliveOfRun(group)) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    waitFor([&] { return aliveOfRun(group).empty(); }, 10);
    fs::remove_all(dir);
  }

  // The names in every folder that must be left as it was.
  std::vector<std::vector<std::string>> snapshot() const {
    std::vector<std::vector<std::string>> names;
    for (const std::string &folder : subject->folders())
      names.push_back(namesUnder(folder));
    return names;
  }

  void expectNothingOfTheRunLeft(const std::vector<std::vector<std::string>> &before,
                                 const char *when) {
    SCOPED_TRACE(when);
    const bool ended = waitFor([&] { return aliveOfRun(group).empty(); }, 30);
    EXPECT_TRUE(ended) << "processes of the run still alive:" << described(aliveOfRun(group));
    const std::vector<std::vector<std::string>> after = snapshot();
    const std::vector<std::string> folders = subject->folders();
    for (size_t k = 0; k < folders.size(); ++k)
      EXPECT_EQ(after[k], before[k]) << "in " << folders[k];
  }

  std::string dir;
  std::unique_ptr<Subject> subject;
  pid_t group = -1;
};

TEST_P(Stopped, NothingOfTheRunIsLeftAndTheOldOutputIsWhole) {
  const Case &c = GetParam();
  subject->prepare();
  if (HasFatalFailure())
    return;
  const std::vector<std::vector<std::string>> before = snapshot();
  std::vector<std::string> old;
  for (const std::string &output : subject->oldOutputs())
    old.push_back(readAll(output));

  const pid_t pid = subject->start(c.phase, c.signo == SIGPIPE);
  ASSERT_GT(pid, 0);
  group = pid;
  const bool held = waitFor([&] { return subject->reached(c.phase); });
  EXPECT_TRUE(held) << "the run did not reach its phase";
  if (c.signo == SIGPIPE)
    subject->readerGoes(c.phase);
  else
    EXPECT_EQ(::kill(-group, c.signo), 0);
  const int status = finish(pid, [&] { subject->keepFeeding(); });
  subject->checkEnd(c.signo, status);
  // Nothing of the run runs on once it ended, before the test lets go of what it held (a
  // process that runs on would go on with the work then).
  EXPECT_TRUE(waitFor([&] { return aliveOfRun(group).empty(); }, 30))
      << "processes of the run still alive:" << described(aliveOfRun(group));
  subject->release();

  const std::vector<std::string> outputs = subject->oldOutputs();
  for (size_t k = 0; k < outputs.size(); ++k)
    EXPECT_EQ(readAll(outputs[k]), old[k]) << outputs[k] << " is not the old output";
  if (c.signo != SIGKILL) {
    expectNothingOfTheRunLeft(before, "after the run");
    return;
  }
  // Killed, the run could clean nothing; a later run of the same program takes away what it
  // left.
  subject->laterRun();
  expectNothingOfTheRunLeft(before, "after the later run");
}

INSTANTIATE_TEST_SUITE_P(Table, Stopped, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return caseName(info.param); });

// ---------------------------------------------------------------------------------------------
// A run started with a stop signal ignored, as nohup starts it (SIGHUP) and a shell a background
// job (SIGINT), gets that signal on its whole group while it is held in its work phase; it keeps
// ignoring it, as do the programs it runs, and ends as a run that was never signalled.

struct IgnoredCase {
  Program program;
  int signo;
};

std::string ignoredName(const IgnoredCase &c) {
  return std::string(c.program == Program::Sort ? "sort" : "build") +
         (c.signo == SIGHUP ? "_nohup_HUP" : "_background_INT");
}

void PrintTo(const IgnoredCase &c, std::ostream *os) { *os << ignoredName(c); }

// True when process PID ignores SIGNO, as /proc tells.
bool ignores(pid_t pid, int signo) {
  std::istringstream status(readAll("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signo - 1) & 1) != 0;
  return false;
}

class Ignored : public ::testing::TestWithParam<IgnoredCase> {
protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::signal(SIGPIPE, SIG_IGN);
  }
  void SetUp() override {
    std::string pattern = fs::temp_directory_path().string() + "/ignored_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    if (GetParam().program == Program::Sort)
      subject = std::make_unique<SortSubject>(dir);
    else
      subject = std::make_unique<BuildSubject>(dir);
    // nohup itself; a background job's SIGINT as the shell sets it before the program starts.
    if (GetParam().signo == SIGHUP)
      subject->launcher = {"/usr/bin/nohup"};
    else
      subject->launcher = {"/bin/sh", "-c", "trap '' INT; exec \"$@\"", "sh"};
  }
  void TearDown() override {
    if (subject)
      subject->release();
    for (const pid_t pid : aliveOfRun(group)) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    waitFor([&] { return aliveOfRun(group).empty(); }, 10);
    std::error_code error;
    fs::remove_all(dir, error);
  }

  std::string dir;
  std::unique_ptr<Subject> subject;
  pid_t group = -1;
};

TEST_P(Ignored, TheRunKeepsIgnoringItAndEndsWhole) {
  const int signo = GetParam().signo;
  subject->prepare();
  if (HasFatalFailure())
    return;
  const pid_t pid = subject->start(Phase::Work, false);
  ASSERT_GT(pid, 0);
  group = pid;
  ASSERT_TRUE(waitFor([&] { return subject->reached(Phase::Work); }))
      << "the run did not reach its work phase";
  EXPECT_TRUE(ignores(pid, signo)) << "the launcher did not leave the signal ignored";
  // Every process of the run, the ones it started too, as a terminal's hang-up or Ctrl+C reach
  // them.
  ASSERT_EQ(::kill(-group, signo), 0);
  subject->letFinish();
  const int status = finish(pid, [&] { subject->keepFeeding(); });
  subject->checkFinished(status);
}

INSTANTIATE_TEST_SUITE_P(Table, Ignored,
                         ::testing::Values(IgnoredCase{Program::Sort, SIGHUP},
                                           IgnoredCase{Program::Sort, SIGINT},
                                           IgnoredCase{Program::Build, SIGHUP},
                                           IgnoredCase{Program::Build, SIGINT}),
                         [](const auto &info) { return ignoredName(info.param); });

// ---------------------------------------------------------------------------------------------
// Single runs as a user starts them: the test makes the run's folders, holds the run where it
// must be and looks at what is left.
class Road : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::signal(SIGPIPE, SIG_IGN);
  }
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orx.road_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    top = pattern;
    for (const char *folder : {"/run", "/control", "/home", "/tmp"})
      fs::create_directories(top + folder);
  }
  void TearDown() override {
    for (const pid_t pid : aliveOfRun(-1)) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    waitFor([&] { return aliveOfRun(-1).empty(); }, 10);
    std::error_code error;
    fs::remove_all(top, error);
  }
  std::vector<std::string> env() const {
    return {"HOME=" + top + "/home",
            "ORX_CONFIG_DIR=" + top + "/home",
            "TMPDIR=" + top + "/tmp",
            "TMP=" + top + "/tmp",
            "ORX_OBJECT_NAMESPACE=" + ownNamespace("road"),
            "XDG_RUNTIME_DIR=" + top + "/home"};
  }
  // Runs ARGS in FOLDER to its end; standard output and error go to the control folder's log.
  int run(const std::vector<std::string> &args, const std::string &folder) {
    int log = openLog(top + "/control/log");
    const pid_t pid = spawnJob(args, folder, env(), -1, log, log);
    closeFd(log);
    return pid > 0 ? finish(pid, [] {}) : -1;
  }
  std::string log() const { return readAll(top + "/control/log"); }
  // True once a process of the run other than the test is left (the test reaps what ended).
  bool runAlive() { return !aliveOfRun(-1).empty(); }

  std::string top;
};

// True once process PID has FILE open, or one of its threads waits in an open(2) that has not
// returned (what it opens then is a FIFO's end with no partner yet).
bool opening(pid_t pid, const std::string &file) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(proc + "/fd", error)) {
    std::error_code bad;
    if (fs::read_symlink(entry.path(), bad) == file)
      return true;
  }
  for (const auto &task : fs::directory_iterator(proc + "/task", error)) {
    const std::string call = readAll(task.path().string() + "/syscall");
    if (call.rfind("257 ", 0) == 0 || call.rfind("2 ", 0) == 0)
      return true;
  }
  return false;
}

// The sort's input is a FIFO no one writes: a stop signal ends the sort at once, as a trapped
// signal does (255 and message 42), and nothing of it is left.
class SortFifo : public Road, public ::testing::WithParamInterface<int> {};

TEST_P(SortFifo, AStopSignalEndsTheSortWaitingOnIt) {
  const int signo = GetParam();
  const std::string dir = top + "/run";
  writeAll(dir + "/out.txt", kOld);
  ASSERT_EQ(::mkfifo((dir + "/in.fifo").c_str(), 0644), 0);
  fs::create_directories(dir + "/T");
  int err = openLog(top + "/control/stderr");
  const pid_t pid =
      spawnJob({bin("vlqnsort"), "-T", "T", "-o", "out.txt", "in.fifo"}, dir, env(), -1, -1, err);
  closeFd(err);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor([&] { return opening(pid, dir + "/in.fifo"); }))
      << "the sort did not reach its input:" << described({pid});
  ASSERT_EQ(::kill(pid, signo), 0);
  const int status = finish(pid, [] {});
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(readAll(top + "/control/stderr"),
            "Velquin: 7731-042 Unexpected signal trapped by Velquin\n");
  EXPECT_EQ(readAll(dir + "/out.txt"), kOld);
  EXPECT_EQ(namesUnder(dir), (std::vector<std::string>{"T", "in.fifo", "out.txt"}));
  EXPECT_EQ(namesUnder(top + "/tmp"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, SortFifo, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const auto &info) {
                           return std::string(info.param == SIGTERM  ? "TERM"
                                              : info.param == SIGINT ? "INT"
                                              : info.param == SIGHUP ? "HUP"
                                                                     : "QUIT");
                         });

// The sort held under gdb at the rename that puts its output in place, its hidden temporary
// already named beside it; then stopped by SIGKILL or SIGTERM.
class SortRenameWindow : public Road, public ::testing::WithParamInterface<int> {
protected:
  struct Held {
    pid_t gdb = -1;
    pid_t sort = -1;
    std::vector<std::string> named; // the run folder's names at the rename
  };

  Held holdAtRename() {
    Held held;
    const std::string dir = top + "/run", control = top + "/control";
    writeAll(dir + "/out.txt", kOld);
    writeAll(dir + "/in.txt", "c\nb\na\n");
    fs::create_directories(dir + "/T");
    EXPECT_EQ(::mkfifo((control + "/go.fifo").c_str(), 0600), 0);
    const std::string py = "python open('" + control + "/";
    const std::vector<std::string> args = {
        "/usr/bin/gdb",
        "-nx",
        "-q",
        "-batch",
        "-ex",
        "set breakpoint pending on",
        "-ex",
        "set confirm off",
        "-ex",
        "handle SIGTERM nostop noprint pass",
        "-ex",
        "break rename if $_streq((char *)$rsi, \"out.txt\")",
        "-ex",
        "run",
        "-ex",
        py + "pid','w').write('%d\\n' % gdb.selected_inferior().pid)",
        "-ex",
        "shell cat '" + control + "/go.fifo' >/dev/null",
        "-ex",
        "continue",
        "-ex",
        py + "end','w').write('%s %s' % (gdb.convenience_variable('_exitcode'), "
             "gdb.convenience_variable('_exitsignal')))",
        "--args",
        bin("vlqnsort"),
        "-T",
        "T",
        "-o",
        "out.txt",
        "in.txt"};
    // The leak checker cannot run under gdb: off for the sort it holds.
    std::vector<std::string> environment = env();
    const char *asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(
        "ASAN_OPTIONS=" + (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
        "detect_leaks=0");
    int log = openLog(control + "/gdb.log");
    held.gdb = spawnJob(args, dir, environment, -1, log, log);
    closeFd(log);
    // Written whole once it ends with its line's end.
    EXPECT_TRUE(waitFor([&] {
      const std::string pid = readAll(control + "/pid");
      return !pid.empty() && pid.back() == '\n';
    })) << "the sort did not reach its rename:\n"
        << readAll(control + "/gdb.log");
    held.sort = std::atoi(readAll(control + "/pid").c_str());
    held.named = namesUnder(dir);
    return held;
  }
  // gdb lets the run go on; its end as gdb saw it: "CODE SIGNAL" (None for what does not apply).
  std::string goOn(const Held &held) {
    const std::string control = top + "/control";
    int go = -1;
    EXPECT_TRUE(waitFor([&] {
      go = ::open((control + "/go.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return go >= 0;
    }));
    closeFd(go);
    const int status = finish(held.gdb, [] {});
    EXPECT_TRUE(WIFEXITED(status)) << readAll(control + "/gdb.log");
    return readAll(control + "/end");
  }
  std::string hiddenOf(const std::vector<std::string> &names, pid_t sort) const {
    const std::string prefix = ".out.txt.orx" + std::to_string(sort) + "_";
    for (const std::string &name : names)
      if (name.rfind(prefix, 0) == 0)
        return name;
    return {};
  }
};

TEST_P(SortRenameWindow, TheOutputAndTheEndAgree) {
  const int signo = GetParam();
  const std::string dir = top + "/run";
  const Held held = holdAtRename();
  ASSERT_GT(held.sort, 0);
  const std::string hidden = hiddenOf(held.named, held.sort);
  EXPECT_FALSE(hidden.empty()) << "no hidden temporary at the rename";
  EXPECT_EQ(readAll(dir + "/" + hidden), "a\nb\nc\n");
  ASSERT_EQ(::kill(held.sort, signo), 0);
  const std::string end = goOn(held);
  if (signo == SIGKILL) {
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(held.sort))) << "the sort runs on";
    EXPECT_EQ(readAll(dir + "/out.txt"), kOld);
    EXPECT_EQ(namesUnder(dir), held.named) << "the hidden temporary stays until a later run";
    // A later run leaves nothing of the killed one.
    writeAll(dir + "/in.txt", "2\n1\n");
    ASSERT_EQ(run({bin("vlqnsort"), "-T", "T", "-o", "out.txt", "in.txt"}, dir), 0) << log();
    EXPECT_EQ(readAll(dir + "/out.txt"), "1\n2\n");
  } else {
    // Too late to stop the sort: its output is complete and goes in place.
    EXPECT_EQ(end, "0 None");
    EXPECT_EQ(readAll(dir + "/out.txt"), "a\nb\nc\n");
  }
  EXPECT_EQ(namesUnder(dir), (std::vector<std::string>{"T", "in.txt", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, SortRenameWindow, ::testing::Values(SIGKILL, SIGTERM),
                         [](const auto &info) {
                           return std::string(info.param == SIGKILL ? "KILL" : "TERM");
                         });

// The build program alone is killed outright while make runs a compile: make and what it started
// end with it, while the compile that waits is still held, and the old program stays.
TEST_F(Road, AKilledBuildProgramEndsItsMake) {
  BuildSubject build(top);
  build.prepare();
  if (HasFatalFailure())
    return;
  const std::string program = top + "/run/proj/Src/hello";
  const std::string old = readAll(program);
  const pid_t pid = build.start(Phase::Work, false);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitFor([&] { return build.reached(Phase::Work); }));
  pid_t make = 0;
  for (const pid_t process : aliveOfRun(pid))
    if (readAll("/proc/" + std::to_string(process) + "/comm") == "make\n")
      make = process;
  ASSERT_GT(make, 0) << "no make below the build program:" << described(aliveOfRun(pid));
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Orphaned, make may become the test's child: it has ended once it is a zombie or gone.
  const bool ended = waitFor([&] {
    const std::string stat = readAll("/proc/" + std::to_string(make) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
  });
  const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed);
  EXPECT_TRUE(ended) << "make runs on:" << described(aliveOfRun(pid));
  std::cout << "make ended " << took.count() << " s after the build program\n";
  // Nothing of the build is left, though the test still holds the waiting compile.
  EXPECT_TRUE(waitFor([&] { return !runAlive(); }, 30)) << described(aliveOfRun(pid));
  build.release();
  EXPECT_EQ(readAll(program), old);
  build.laterRun();
}

// lsdrive's work folder (a copy of its data file) while it waits on its script, a FIFO whose
// writer says nothing: a stop signal ends it by that signal without the folder; SIGKILL leaves
// the folder to the next run.
class LsdriveWork : public Road, public ::testing::WithParamInterface<int> {};

TEST_P(LsdriveWork, TheWorkFolderEndsWithTheRun) {
  const int signo = GetParam();
  const std::string dir = top + "/run", tmp = top + "/tmp";
  writeAll(dir + "/doc.pli", " A: PROC;\n END A;\n");
  fs::copy_file(bin("qzkpprs.dat"), dir + "/data.dat");
  ASSERT_EQ(::mkfifo((dir + "/script.fifo").c_str(), 0644), 0);
  const std::vector<std::string> args = {bin("lsdrive"), "--lib",   "pliscan.so", "--doc",
                                         "doc.pli",      "--data",  "data.dat",   "--dump",
                                         "dump.txt",     "--script"};
  std::vector<std::string> held = args;
  held.push_back("script.fifo");
  // Ended by QUIT, it leaves no core file.
  struct rlimit core {};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
  core.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &core), 0);
  const pid_t pid = spawnJob(held, dir, env(), -1, -1, -1);
  ASSERT_GT(pid, 0);
  // The script's writer is there and says nothing: lsdrive reads on.
  int writer = -1;
  ASSERT_TRUE(waitFor([&] {
    writer = ::open((dir + "/script.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return writer >= 0;
  }));
  const std::vector<std::string> work = namesUnder(tmp);
  ASSERT_EQ(work.size(), 2u) << "the work folder and its data file";
  EXPECT_EQ(work[0].rfind("lsdrive_" + std::to_string(pid) + "_", 0), 0u) << work[0];
  ASSERT_EQ(::kill(pid, signo), 0);
  const int status = finish(pid, [] {});
  closeFd(writer);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), signo);
  EXPECT_FALSE(fs::exists(dir + "/dump.txt"));
  if (signo == SIGKILL) {
    EXPECT_EQ(namesUnder(tmp), work);
    std::vector<std::string> later = args;
    writeAll(dir + "/script.txt", "init\nterm\n");
    later.push_back("script.txt");
    EXPECT_EQ(run(later, dir), 0) << log();
    EXPECT_TRUE(fs::exists(dir + "/dump.txt"));
  }
  EXPECT_EQ(namesUnder(tmp), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, LsdriveWork,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGKILL),
                         [](const auto &info) {
                           return std::string(info.param == SIGTERM   ? "TERM"
                                              : info.param == SIGINT  ? "INT"
                                              : info.param == SIGHUP  ? "HUP"
                                              : info.param == SIGQUIT ? "QUIT"
                                                                      : "KILL");
                         });

// Runs ARGS in FOLDER, which the run cannot write: for root a read-only view of it (a bind mount
// in a mount namespace of the run's own), for another user the folder without write permission.
// TMPDIR is TEMPORARY and TMP is unset. The run's status; 77 when no such folder can be made.
int runInClosedFolder(const std::string &folder, const std::vector<std::string> &args,
                      const std::string &temporary, const std::string &log_path) {
  const bool root = ::geteuid() == 0;
  if (!root && ::chmod(folder.c_str(), 0555) != 0)
    return 77;
  int log = openLog(log_path);
  const pid_t child = ::fork();
  if (child == 0) {
    if (root &&
        (::unshare(CLONE_NEWNS) != 0 ||
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
         ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
      ::_exit(77);
    if (::chdir(folder.c_str()) != 0 || ::dup2(log, 1) < 0 || ::dup2(log, 2) < 0)
      ::_exit(78);
    ::unsetenv("TMP");
    ::setenv("TMPDIR", temporary.c_str(), 1);
    std::vector<char *> argv;
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(79);
  }
  closeFd(log);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!root)
    ::chmod(folder.c_str(), 0755);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr const char *kNoClosedFolder =
    "no folder the run cannot write can be made here: root (as the tests run) writes any folder, "
    "and no mount namespace of the run's own was to be had for a read-only view";

// The back end run in a folder it cannot write, with TMPDIR writable and no TMP: its work files go
// to TMPDIR and the listing is written.
TEST_F(Road, TheBackEndsWorkFilesGoToTmpdirNotTheCurrentFolder) {
  const std::string control = top + "/control", src = top + "/run/src", out = top + "/run/out";
  fs::create_directories(src);
  fs::create_directories(out);
  std::string unit = "options lang=4 level=0\n"
                     "declare sym=$main class=10 dtype=14 name=\"main\"\n"
                     "entry sym=$main linkage=31\nfile w\nentry/sym sym=$main\n"
                     "ret/plain\nexit/plain\n";
  writeAll(control + "/u.txt", unit);
  ASSERT_EQ(run({bin("wcasm"), "u.txt", "u"}, control), 0) << log();
  for (const char *part : {".wh", ".wi", ".ws", ".w"})
    fs::copy_file(control + "/u" + part, src + "/blk" + part);
  // "out" and the object are the folder's names for files elsewhere, which the run may write.
  fs::create_symlink(out + "/listing", src + "/out");
  fs::create_symlink(out + "/blk.o", src + "/blk.o");
  const int status =
      runInClosedFolder(src, {bin("backend"), "-F", "blk", "-O", "blk.o", "-A", "out"},
                        top + "/tmp", control + "/log");
  if (status == 77)
    GTEST_SKIP() << kNoClosedFolder;
  EXPECT_EQ(status, 0) << readAll(control + "/log");
  EXPECT_NE(readAll(out + "/listing").find("main\tproc"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(out + "/blk.o"));
  EXPECT_EQ(namesUnder(top + "/tmp"), std::vector<std::string>{});
}

// The sort in a folder it cannot write, with no option file: its work folder goes to TMPDIR.
TEST_F(Road, TheSortsWorkFolderGoesToTmpdirNotTheCurrentFolder) {
  const std::string control = top + "/control", src = top + "/run/src", out = top + "/run/out";
  fs::create_directories(src);
  fs::create_directories(out);
  writeAll(src + "/in.txt", "b\na\n");
  const int status = runInClosedFolder(src, {bin("vlqnsort"), "-o", out + "/sorted", "in.txt"},
                                       top + "/tmp", control + "/log");
  if (status == 77)
    GTEST_SKIP() << kNoClosedFolder;
  EXPECT_EQ(status, 0) << readAll(control + "/log");
  EXPECT_EQ(readAll(out + "/sorted"), "a\nb\n");
  EXPECT_EQ(namesUnder(top + "/tmp"), std::vector<std::string>{});
}

} // namespace
