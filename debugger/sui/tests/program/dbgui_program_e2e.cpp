// Runs build/bin/dbgui as a child process on the fake toolkit (or, for the
// last test, on the real toolkit and engine) and reads the fake's call log
// and the window core's box log.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Starts the debugger program as a child process and judges it by what it leaves behind: exit
// code, the fake toolkit's call log, the log of message boxes, standard error and files in its
// directory. DbguiProgram::run() writes the fake's script, builds the child's environment, waits
// for its end and gathers the logs into a ProgramRun. It takes the start-up logo's traces out of
// them, so that tests can index the calls that follow. ORX_BIN_DIR must be set, and TKFAKE_DIR for
// runs on the fake.
extern char **environ;

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> calls;  // the fake's log, thread marks cut off
  std::vector<int> threads;        // the thread mark of each call
  std::vector<std::string> boxLog; // the window core's modal log
  std::string errorText;           // what it wrote to standard error
  bool fakeLogExists = false;
  // The start-up logo, taken off both logs: its dialog's loop
  // and its frame's help-library queries, which come before the dump file.
  std::string logoLoop;
  size_t logoQueries = 0;
};

// A file that is not there gives an empty list, so a run that wrote no box log reads as a run
// without boxes.
std::vector<std::string> readLines(const fs::path &path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Every run gets these lines ahead of the test's own, because a call that the fake logs as
// UNSCRIPTED fails the test in run().
constexpr const char *kSessionStartScript =
    // The start-up logo's help library, asked before the connection.
    "answer dbs_get_help_filename 0 \"\"\nanswer dbs_get_help_filename 0 \"\"\n"
    "answer cms_fct_startup 0\nanswer cms_fct_general_functions 0\n"
    "answer cms_fct_file_options 0\nanswer cms_fct_storage_options 0\n"
    "answer cms_fct_breakpoint_options 0\nanswer cms_fct_monitor_options 0\n"
    "answer cms_fct_windows_options 0\nanswer cms_fct_run_options 0\n"
    "answer cms_fct_exception_options 0\nanswer cms_fct_stack_options 0\n"
    "answer dbs_get_debug_engine_platform 0 6\n"
    "answer dbs_get_status 0 0 0\nanswer dbs_why 0 0 0\n"
    "answer dbs_bkpt_query_autoset_entry 0 0\nanswer dbs_bkpt_query_date 0 0\n"
    // The session control window's help menu and settings.
    "answer dbs_get_help_filename 0 \"\"\nanswer dbs_get_default_settings 0 0\n";

class DbguiProgram : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time apart.
    dir_ = fs::temp_directory_path() /
           ("dbgui_e2e_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
  }
  void TearDown() override { fs::remove_all(dir_); }

  ProgramRun run(const std::vector<std::string> &args, const std::string &script = "",
                 bool fakeToolkit = true) {
    const fs::path log = dir_ / "tk.log", boxes = dir_ / "boxes.log",
                   scriptFile = dir_ / "tk.script";
    // A test may run the program twice, and an old log would make fakeLogExists true for a run
    // that never loaded the fake.
    fs::remove(log);
    fs::remove(boxes);
    // What the session start asks of every engine, before the test's own.
    std::ofstream(scriptFile) << kSessionStartScript << script;
    std::vector<std::string> env;
    // Copies the environment without the variables that steer the toolkit, the logs and the dump,
    // so the test's own surroundings cannot change the result. rfind(name, 0) can match at
    // position 0 only, which makes it a prefix test.
    for (char **e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("LD_LIBRARY_PATH=", 0) != 0 && entry.rfind("TKUIFAKE_", 0) != 0 &&
          entry.rfind("ORX_MODAL_", 0) != 0 && entry.rfind("SUIDUMP=", 0) != 0 &&
          entry.rfind("ORX_CONFIG_DIR=", 0) != 0)
        env.push_back(entry);
    }
    // The loader looks in this folder before the default ones, so the fake is taken for the
    // toolkit. Without the entry the real one is loaded and the fake's log is not written, which
    // the later tests use as proof.
    if (fakeToolkit)
      env.push_back(std::string("LD_LIBRARY_PATH=") + std::getenv("TKFAKE_DIR"));
    env.push_back("TKUIFAKE_LOG=" + log.string());
    env.push_back("TKUIFAKE_SCRIPT=" + scriptFile.string());
    env.push_back("ORX_MODAL_LOG=" + boxes.string());
    env.push_back("ORX_CONFIG_DIR=" + (dir_ / "config").string());
    const std::string program = std::string(std::getenv("ORX_BIN_DIR")) + "/dbgui";
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // Holds pointers into argv_text and env, since posix_spawn takes arrays closed by a null
    // pointer. Neither vector may change before the call, or the pointers would dangle.
    std::vector<char *> argv, envp;
    for (auto &a : argv_text)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs in the test's directory, so a file it names without a path, such as d.hex,
    // ends up there.
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    const fs::path errors = dir_ / "stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    ProgramRun result;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An end by signal is reported as a shell does it: signal 11 gives 139.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.fakeLogExists = fs::exists(log);
    for (const std::string &line : readLines(log)) {
      // The mark is a tab, an @ and the thread's number at the end of the line. Without one, tab
      // is npos, so substr keeps the whole line and the thread is 0.
      const size_t tab = line.rfind("\t@");
      result.calls.push_back(line.substr(0, tab));
      result.threads.push_back(tab == std::string::npos ? 0 : std::stoi(line.substr(tab + 2)));
    }
    result.boxLog = readLines(boxes);
    for (const std::string &line : readLines(errors))
      result.errorText += line + "\n";
    // Only the first entry can be the logo's. A program that ends before the logo keeps its box
    // log whole.
    if (!result.boxLog.empty() && result.boxLog.front().rfind("dialog\t", 0) == 0 &&
        result.boxLog.front().find("\tProduct Information\t") != std::string::npos) {
      result.logoLoop = result.boxLog.front();
      result.boxLog.erase(result.boxLog.begin());
    }
    // std::remove moves the calls to keep to the front of the stretch before the dump file and
    // returns where they end. With two help queries and then suiOpenDumpFile(), kept is the start,
    // logoQueries is 2 and suiOpenDumpFile() becomes calls[0]. Help queries after it stay. If the
    // dump file was never opened, the stretch is the whole log.
    const auto dumpFile = std::find(result.calls.begin(), result.calls.end(), "suiOpenDumpFile()");
    const auto kept = std::remove(result.calls.begin(), dumpFile,
                                  std::string("dbs_get_help_filename(handle=-1)"));
    // Counted before the erase, which makes both iterators invalid.
    result.logoQueries = static_cast<size_t>(dumpFile - kept);
    result.calls.erase(kept, dumpFile);
    for (const std::string &call : result.calls)
      EXPECT_EQ(call.rfind("UNSCRIPTED ", 0), std::string::npos) << call;
    return result;
  }

  fs::path dir_;
};

// Gives the first match, or npos when the call was not made.
size_t indexOf(const ProgramRun &run, const std::string &call) {
  for (size_t i = 0; i < run.calls.size(); ++i)
    if (run.calls[i] == call)
      return i;
  return std::string::npos;
}

TEST_F(DbguiProgram, StartsUpConnectsAndEndsForTheSelfCheck) {
  const ProgramRun r = run({"-qselfcheck", "-qhost=h", "prog", "a"});
  ASSERT_TRUE(r.fakeLogExists);
  EXPECT_EQ(r.exitCode, 67);
  // Stops the test on a short log, since the indexes up to 4 below would run past its end.
  ASSERT_GE(r.calls.size(), 5u);
  EXPECT_EQ(r.calls[0], "suiOpenDumpFile()");
  EXPECT_EQ(r.calls[1], "cms_msgnum(message=1026)");
  EXPECT_EQ(r.calls[2], "dbs_msgnum(message=1025)");
  const std::string open = r.calls[3];
  // The window's address can differ from run to run, so the call is compared up to it and the
  // address only for its form.
  EXPECT_EQ(open.substr(0, open.find(", window=")),
            "cma_open(token=3, info={type=6, reserved=0, service=\"8000\", partner=\"h\", "
            "remote=1, extra=\"\", engine=\"\", mode=1}, mode=1");
  EXPECT_NE(open.find(", window=0x"), std::string::npos);
  EXPECT_EQ(r.calls[4], "post(message=1026, param1=0x00000003)");
  EXPECT_TRUE(r.boxLog.empty()) << (r.boxLog.empty() ? std::string() : r.boxLog.front());
  EXPECT_TRUE(r.boxLog.empty());
}

TEST_F(DbguiProgram, TheStartUpLogoClosesBeforeTheDumpFileOpens) {
  const ProgramRun r = run({"-qselfcheck", "-qhost=h", "prog"});
  ASSERT_TRUE(r.fakeLogExists);
  EXPECT_EQ(r.logoLoop.rfind("dialog\t0x", 0), 0u) << r.logoLoop;
  // run() counts only queries ahead of the dump file's opening, so a count above zero shows that
  // the logo came first.
  EXPECT_GT(r.logoQueries, 0u);
  ASSERT_FALSE(r.calls.empty());
  EXPECT_EQ(r.calls[0], "suiOpenDumpFile()");
}

TEST_F(DbguiProgram, DumpOptionsComeBeforeTheDumpFileOpens) {
  ProgramRun r = run({"-qselfcheck", "-qsuid=d", "prog"});
  ASSERT_TRUE(r.fakeLogExists);
  EXPECT_EQ(r.exitCode, 67);
  ASSERT_GE(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[0], "suiCommandLine(name=\"d\")");
  EXPECT_EQ(r.calls[1], "suiOpenDumpFile()");
  r = run({"-qselfcheck", "-qnosu", "prog"});
  ASSERT_TRUE(r.fakeLogExists);
  EXPECT_EQ(r.calls[0], "suiCommandLine(name=\"\")");
}

TEST_F(DbguiProgram, UsageShowsOneInformationBox) {
  const ProgramRun r = run({"-?"});
  ASSERT_TRUE(r.fakeLogExists);
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.boxLog.size(), 2u);
  EXPECT_EQ(r.boxLog[0], "beep\t0x30");
  // box, owner, style, answer, caption, text (line feeds written as \n).
  const std::string expected =
      "box\t0x0\t0x40\t1\tInformation\tdbgui [options] [program [program parameters]]\\n\\n"
      "Options:"
      "\\n  /p+   Restore the program's windows and breakpoints"
      "\\n  /p-   Do not restore the program's windows and breakpoints"
      "\\n  /a pid   Attach to the running process pid"
      "\\n  /cnames   Debug the child programs names (separated by ;)"
      "\\n  /e    Ignored"
      "\\n  /i    Stop at the program's first instruction"
      "\\n  /jname   Use the job name"
      "\\n  /mt|j   Startup mode"
      "\\n  /s    Run the program at once"
      "\\n  /zpid;value   Attach to process pid at start";
  EXPECT_EQ(r.boxLog[1], expected);
  // The self-check test finds this call right after the dump file opens, so its absence means the
  // session start was not reached.
  EXPECT_EQ(indexOf(r, "cms_msgnum(message=1026)"), std::string::npos) << "no session starts";
  EXPECT_TRUE(r.logoLoop.empty()) << "the program ends before the logo";
}

TEST_F(DbguiProgram, AnUnknownOptionEndsWithAFailure) {
  const ProgramRun r = run({"-x", "prog"});
  ASSERT_TRUE(r.fakeLogExists);
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.boxLog.size(), 2u);
  EXPECT_EQ(r.boxLog[1],
            "box\t0x0\t0x40\t1\tInformation\tdbgui [options] [program [program parameters]]");
  EXPECT_EQ(indexOf(r, "cms_msgnum(message=1026)"), std::string::npos);
}

TEST_F(DbguiProgram, AFailedConnectionShowsItsMessageAndEndsWithAFailure) {
  // The script makes cma_open finish with 22, which the program must treat as a failed connection.
  const ProgramRun r = run({"prog"}, "call cma_open done=22\n");
  ASSERT_TRUE(r.fakeLogExists);
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.boxLog.size(), 2u);
  EXPECT_EQ(r.boxLog[1], "box\t0x0\t0x2010\t1\tError\tThe debug engine has not connected.");
}

} // namespace

namespace {

TEST_F(DbguiProgram, ConnectsToTheLocalEngineThroughTheRealToolkit) {
  const ProgramRun r = run({"-qselfcheck", "-qsuid=d", "prog"}, "", false);
  EXPECT_FALSE(r.fakeLogExists) << "the real toolkit was loaded";
  EXPECT_EQ(r.exitCode, 67);
  // The engine cannot load "prog": its message is the one box.
  ASSERT_EQ(r.boxLog.size(), 2u) << (r.boxLog.empty() ? "" : r.boxLog.back());
  EXPECT_EQ(r.boxLog[0], "beep\t0x30");
  EXPECT_NE(r.boxLog[1].find("prog"), std::string::npos) << r.boxLog[1];
  ASSERT_TRUE(fs::exists(dir_ / "d.hex"));
  const std::string check = "/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                            "/tools/epdc/epdc_check.py' '" + (dir_ / "d.hex").string() +
                            "' > /dev/null";
  // The checker's exit code alone decides, as its output is dropped. The single quotes keep paths
  // with spaces whole for the shell.
  EXPECT_EQ(std::system(check.c_str()), 0);
  // The session start made the profile directory and stored where it is.
  EXPECT_TRUE(fs::is_directory(dir_ / "config" / "dprofile"));
  // The name of the settings file is left open: the entries of the folder are searched for the
  // text.
  bool stored = false;
  for (const auto &entry : fs::directory_iterator(dir_ / "config"))
    for (const std::string &line : readLines(entry.path()))
      stored = stored || line.find("MORVA INI PATH 01") != std::string::npos;
  EXPECT_TRUE(stored);
}

#ifdef ORX_DEBUGGEE_DIR
// A first start on the real neighbours: no configuration folder yet, the
// program named by its absolute path (an i386 ELF program with DWARF, whose
// twin the platform makes); the session stops at main with no box, as a
// start stops, and what the boxes say is on standard error too.
TEST_F(DbguiProgram, AFirstStartDebugsAProgramNamedByItsAbsolutePath) {
  // SetUp made this folder; without it the program must create it, which the last check confirms.
  fs::remove_all(dir_ / "config");
  const fs::path program = dir_ / "road";
  fs::copy_file(fs::path(ORX_DEBUGGEE_DIR) / "dbg_road", program);
  const ProgramRun r = run({"-qselfcheck", program.string()}, "", false);
  EXPECT_FALSE(r.fakeLogExists) << "the real toolkit was loaded";
  EXPECT_EQ(r.exitCode, 67) << r.errorText;
  // front() may not be called on an empty list, but gtest evaluates what follows the check only
  // when it fails, and then there is an entry.
  EXPECT_TRUE(r.boxLog.empty()) << r.boxLog.front();
  EXPECT_EQ(r.errorText.find("Debug engine: The program stopped."), std::string::npos)
      << r.errorText;
  EXPECT_EQ(r.errorText.find("severe"), std::string::npos) << r.errorText;
  EXPECT_TRUE(fs::is_directory(dir_ / "config" / "dprofile"));
}
#endif

} // namespace
