// The launcher: its command line and refusals in this process, and the
// hand-over between real phprep processes and a headless manager process.
#include "argdump.h"
#include "phprep.hpp"
#include "project_files.h"
#include "trace_capture.h"

#include <iphmsg.hpp>
#include <iphsem.hpp>
#include <ph_request_area.hpp>
#include <phobjw.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

int runPhprep(std::vector<std::string> args) {
  args.insert(args.begin(), "phprep");
  std::vector<char *> argv;
  for (auto &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int result = phprep(static_cast<int>(args.size()), argv.data());
  // Each run makes its own lock; main gives it back at the end.
  delete phprepState().launchLock;
  phprepState().launchLock = nullptr;
  return result;
}

std::vector<std::string> boxTexts() {
  std::vector<std::string> texts;
  ORX_MESSAGE_BOX_RECORD record{};
  for (DWORD i = 0; OrxGetMessageBoxRecord(i, &record); ++i) {
    EXPECT_EQ(std::string(record.caption), IPHMessageText(66).data());
    texts.emplace_back(record.text);
  }
  return texts;
}

// The running-instance record, when there is one.
std::optional<PHActiveRecord> activeRecord() {
  try {
    IPHUtilSharedMemory record(PH_ACTIVE_RECORD_SIZE, const_cast<char *>(PH_ACTIVE_RECORD_NAME));
    auto *words = static_cast<unsigned char *>(record.get(IPHUtilSharedMemory::Access_All));
    return phReadActiveRecord(std::span<const unsigned char>(words, PH_ACTIVE_RECORD_SIZE));
  } catch (const IException &) {
    return std::nullopt;
  }
}

long launcherCountOf(const std::vector<std::string> &lines, const std::string &text) {
  return std::count(lines.begin(), lines.end(), text);
}

// In-process cases: nothing runs in this test's namespace.
TEST(LauncherCommandLine, CommandWithoutManagerTracesAndCreatesNothing) {
  OrxResetMessageBoxes();
  TraceCapture trace(3);
  EXPECT_EQ(runPhprep({"/cm", "refresh"}), 1);
  EXPECT_EQ(launcherCountOf(trace.lines(), IPHMessageText(16428).data()), 1);
  // Lower case is no solution word: nothing is made either.
  EXPECT_EQ(runPhprep({"/cm", "soln=x.slx"}), 1);
  EXPECT_EQ(hwndPHObject, nullptr);
  EXPECT_FALSE(activeRecord());
  EXPECT_TRUE(boxTexts().empty());
}

TEST(LauncherCommandLine, ErrorsShowTheirMessageAndFail) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"/cm"}, IPHMessageText(16427).data()},
      {{"/cm", "/h"}, IPHMessageText(16427).data()},
      {{"proj", "/x", "/h"}, IPHMessageText(16425, "/X").data()},
      // A path to nothing is a project that cannot be found, not an option.
      {{"/no/such/file"},
       std::string(IPHMessageText(16429, "/no/such/file").data()) + "\nNo such file or directory"},
      // A project named that is not there, with the file system's reason.
      {{"no-such-project"},
       std::string(IPHMessageText(16429, "no-such-project").data()) +
           "\nNo such file or directory"},
      // A shell's option is named as typed; a project name never starts with "-".
      {{"--no-such-option-zz"}, IPHMessageText(16425, "--no-such-option-zz").data()},
      {{"proj", "-x"}, IPHMessageText(16425, "-x").data()},
      {{"/command", "", "/oops"}, IPHMessageText(16427).data()},
      // Names that cannot go in one request are refused before anything is sent.
      {{std::string(2100, 'a'), std::string(2100, 'b')}, IPHMessageText(16448).data()},
  };
  for (const Case &c : cases) {
    OrxResetMessageBoxes();
    EXPECT_EQ(runPhprep(c.args), -1) << c.args[0];
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.text}) << c.args[0];
  }
  EXPECT_EQ(hwndPHObject, nullptr);
  EXPECT_FALSE(activeRecord());
}

TEST(LauncherCommandLine, HelpStartsTheViewerAndStops) {
  const std::string dir = folder();
  const ArgDump viewer(dir, "nuview");
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
  OrxResetMessageBoxes();
  const int result = runPhprep({"/h", "proj"});
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(result, 1);
  const auto args = viewer.arguments();
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()),
            std::vector<std::string>{"orxwhdi1.inf"});
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(hwndPHObject, nullptr);
}

// Real processes.
class Launcher : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = folder();
    dump_ = dir_ + "/dump";
    std::filesystem::create_directories(dump_);
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  pid_t start(const std::vector<std::string> &args) {
    std::vector<std::string> all{std::getenv("ORX_PHPREP")};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &arg : all)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"ORX_PHOBJW_DUMP_DIR=" + dump_};
    for (char **entry = environ; *entry != nullptr; ++entry)
      if (std::string(*entry).rfind("ORX_PHOBJW_DUMP_DIR=", 0) != 0)
        env.emplace_back(*entry);
    std::vector<char *> envp;
    for (auto &entry : env)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failed, 0);
    running_.push_back(pid);
    return pid;
  }

  // The exit status of PID (-1 when it did not end normally).
  int finish(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    std::erase(running_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int run(const std::vector<std::string> &args) { return finish(start(args)); }

  // Starts a manager and waits until its record names it.
  pid_t startManager() {
    const pid_t pid = start({});
    for (int i = 0; i < 3000; ++i) {
      auto record = activeRecord();
      if (record && record->ownerPid == static_cast<uint32_t>(pid) && record->window != 0)
        return pid;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(running_, pid);
        ADD_FAILURE() << "the manager ended";
        return pid;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the manager did not publish its window";
    return pid;
  }

  // The decoded request N of the manager's dump, as the python reader prints it.
  std::string decoded(int n) {
    const std::string out = dump_ + "/decoded.txt";
    const std::string command = std::string("/usr/bin/python3 ") +
                                std::getenv("ORX_REQUEST_READER") + " " + dump_ + "/request-" +
                                std::to_string(n) + ".bin > " + out;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return readBytes(out);
  }

  size_t dumps() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dump_),
                                             std::filesystem::directory_iterator()));
  }

  std::string dir_;
  std::string dump_;
  std::vector<pid_t> running_;
};

TEST_F(Launcher, FirstLauncherBecomesManagerAndShowsInitialDialog) {
  TraceCapture trace(1);
  const pid_t manager = startManager();
  EXPECT_EQ(decoded(0), "projects=\ncommand=\n");
  EXPECT_EQ(run({"/cm", "exit"}), 0);
  // EXIT with no project open closes the object window: the manager ends.
  EXPECT_EQ(finish(manager), 0);
  const auto lines = trace.lines();
  EXPECT_EQ(launcherCountOf(lines, "made"), 1);
  EXPECT_EQ(launcherCountOf(lines, "shown"), 1);
  EXPECT_EQ(launcherCountOf(lines, "closed"), 1);
}

TEST_F(Launcher, SecondLauncherHandsOverFullPaths) {
  ProjectFixture fixture({}, dir_);
  writeBytes(dir_ + "/a.pxp", sectionKeyText(fixture.common()));
  writeBytes(dir_ + "/b.pxp", sectionKeyText(fixture.common()));
  TraceCapture trace(1);
  const pid_t manager = startManager();
  EXPECT_EQ(run({"a", "b"}), 0);
  EXPECT_EQ(decoded(1), "projects=" + dir_ + "/a;" + dir_ + "/b;\ncommand=\n");
  // The launcher made no window of its own: the record still names the manager.
  EXPECT_EQ(activeRecord()->ownerPid, static_cast<uint32_t>(manager));
  const auto lines = trace.lines();
  // Opened by the names as given: the folder keeps its capitals.
  EXPECT_EQ(launcherCountOf(lines, "opened " + dir_ + "/a.pxp"), 1);
  EXPECT_EQ(launcherCountOf(lines, "opened " + dir_ + "/b.pxp"), 1);
  EXPECT_EQ(run({"/cm", "exit"}), 0);
  EXPECT_EQ(finish(manager), 0);
}

TEST_F(Launcher, AnAbsoluteProjectPathIsAProjectNotAnOption) {
  ProjectFixture fixture({}, dir_);
  const std::string folder = dir_ + "/My Work";
  std::filesystem::create_directories(folder);
  writeBytes(folder + "/Hello.PXP", sectionKeyText(fixture.common()));
  TraceCapture trace(1);
  const pid_t manager = startManager();
  // An existing file, and a name ending in .pxp whatever its case.
  EXPECT_EQ(run({folder + "/Hello.PXP"}), 0);
  EXPECT_EQ(decoded(1), "projects=" + folder + "/Hello.PXP;\ncommand=\n");
  EXPECT_EQ(launcherCountOf(trace.lines(), "opened " + folder + "/Hello.PXP"), 1);
  EXPECT_EQ(run({"/cm", "exit"}), 0);
  EXPECT_EQ(finish(manager), 0);
}

TEST_F(Launcher, CommandWordsAreQuotedAndJoined) {
  const pid_t manager = startManager();
  EXPECT_EQ(run({"/cm", "one", "two words", "/cm", "three"}), 0);
  EXPECT_EQ(decoded(1), "projects=\ncommand= one \"two words\" three\n");
  // Too long: refused in the launcher, nothing reaches the manager.
  EXPECT_EQ(run({std::string(3000, 'a'), std::string(1100, 'b')}), 255);
  EXPECT_EQ(dumps(), 3u); // two requests and decoded.txt
  EXPECT_EQ(run({"/cm", "EXIT"}), 0);
  EXPECT_EQ(finish(manager), 0);
}

TEST_F(Launcher, AfterTheManagerIsKilledTheNextLauncherTakesOver) {
  const pid_t first = startManager();
  // Held open here, the record outlives the killed manager.
  IPHUtilSharedMemory held(PH_ACTIVE_RECORD_SIZE, const_cast<char *>(PH_ACTIVE_RECORD_NAME));
  held.get(IPHUtilSharedMemory::Access_All);
  ::kill(first, SIGKILL);
  EXPECT_EQ(finish(first), -1);
  ASSERT_EQ(activeRecord()->ownerPid, static_cast<uint32_t>(first));
  const pid_t second = startManager();
  EXPECT_NE(second, first);
  EXPECT_EQ(run({"/cm", "exit"}), 0);
  EXPECT_EQ(finish(second), 0);
}

} // namespace

namespace {
// The real program from a shell: the refusal's text and the usage on standard error, and the
// status of a refused command line.
TEST(LauncherProgram, ABadCommandLineGivesItsMessageAndUsage) {
  const std::string err = folder() + "/stderr";
  const std::string command =
      "timeout 20 " + std::string(std::getenv("ORX_PHPREP")) + " /x </dev/null 2>'" + err + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(readBytes(err), std::string(IPHMessageText(16425, "/X").data()) +
                                "\nusage: phprep [PROJECT...] [/CM COMMAND...] [/?]\n");
}
} // namespace

namespace {
// A project that is not there: its message and the file system's reason on
// standard error, and the status of a refused command line; no manager is
// left running.
TEST(LauncherProgram, AMissingProjectSaysWhy) {
  const std::string dir = folder();
  const std::string err = dir + "/stderr";
  const std::string name = dir + "/none.pxp";
  const std::string command = "timeout 20 " + std::string(std::getenv("ORX_PHPREP")) + " '" + name +
                              "' </dev/null 2>'" + err + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(readBytes(err), std::string(IPHMessageText(16429, name.c_str()).data()) +
                                "\nphprep: cannot open " + name + ": No such file or directory\n");
}
} // namespace

namespace {
// A language this installation does not deliver: the library it needs is named, on standard
// error, and the manager does not start.
TEST(LauncherProgram, AMissingLanguageLibraryIsNamed) {
  const std::string err = folder() + "/stderr";
  const std::string command = "SOLUTION_LANG_SUPPORT=';DEU' timeout 20 " +
                              std::string(std::getenv("ORX_PHPREP")) + " </dev/null 2>'" + err +
                              "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(readBytes(err), "phprep: LoadLibrary ORXWRDEU: The module was not found.\n");
}
} // namespace
