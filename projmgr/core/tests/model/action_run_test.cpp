// Running actions: the program found, its parameters expanded and started
// in the working directory with or without the project's environment.
#include "argdump.h"
#include "project_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <iphexcpt.hpp>
#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

extern char **environ;

namespace {

struct Dump {
  std::vector<std::string> argv, envp;
  std::string cwd;
};

// Splits argdump's report: arguments, "", environment, "", directory.
Dump parse(const std::string &all) {
  std::vector<std::string> parts;
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\0', at);
    parts.push_back(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  Dump dump;
  auto gap = std::find(parts.begin(), parts.end(), "");
  dump.argv.assign(parts.begin(), gap);
  if (gap == parts.end())
    return dump;
  auto second = std::find(gap + 1, parts.end(), "");
  dump.envp.assign(gap + 1, second);
  if (second != parts.end() && second + 1 != parts.end())
    dump.cwd = *(second + 1);
  return dump;
}

struct RunFixture {
  ProjectFixture project;
  IPHProject::Ptr handle;
  std::string home;

  RunFixture() {
    home = project.dir + "/Mixed/Src";
    handle = IPHProject::find(project.project.c_str());
  }
  IPHSolutionConfig &solution() const { return *handle->solution(); }
};

// Removes DISPLAY while it lives. An action's program starts with a console
// of its own: on a display that is a terminal window, whose program gets the
// environment in the system's order and TERM=xterm.
class NoDisplay {
public:
  NoDisplay() {
    if (const char *value = std::getenv("DISPLAY"))
      old_ = value;
    ::unsetenv("DISPLAY");
  }
  ~NoDisplay() {
    if (old_)
      ::setenv("DISPLAY", old_->c_str(), 1);
  }
  NoDisplay(const NoDisplay &) = delete;
  NoDisplay &operator=(const NoDisplay &) = delete;

private:
  std::optional<std::string> old_;
};

// The entries of an environment, sorted: its order is no part of it.
std::vector<std::string> sorted(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

IPHFileTool fileAction(const char *program, const char *parm, bool setenv = false) {
  return IPHFileTool("Run", "Run", program, 'R', IPHTool::window, "", "", "Any", "", parm, "", "",
                     0, "", setenv ? 1 : 0);
}

TEST(ActionRun, StarStartsTheFileOrTheProjectTarget) {
  RunFixture f;
  const ArgDump hello(f.home, "HELLO.EXE");
  IPHFileTool star = fileAction("*", "");
  star.run(f.handle, IPHFile((f.home + "/HELLO.EXE").c_str(), f.solution()), f.home.c_str());
  const Dump started = parse(readBytes(hello.program() + ".dump"));
  ASSERT_EQ(started.argv.size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(started.argv[0], hello.program()));
  EXPECT_TRUE(std::filesystem::equivalent(started.cwd, f.home));

  // The project's target, in its default directory.
  f.handle->target("HELLO.EXE");
  IPHProjectTool project("Run", "Run", "*", 'R', IPHTool::window, "", "", "-p", "", "", 0, "", 0);
  project.run(f.handle, f.project.dir.c_str());
  const Dump second = parse(readBytes(hello.program() + ".dump"));
  ASSERT_EQ(second.argv.size(), 2u);
  EXPECT_TRUE(std::filesystem::equivalent(second.argv[0], hello.program()));
  EXPECT_EQ(second.argv[1], "-p");
  EXPECT_TRUE(std::filesystem::equivalent(second.cwd, f.project.dir));
}

TEST(ActionRun, ProgramsNotFoundOrNotRunnableLeaveTheDirectory) {
  RunFixture f;
  writeBytes(f.home + "/RUN.PIF", "pif");
  const auto before = std::filesystem::current_path();
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (f.project.dir + "/nowhere").c_str(), 1);
  const std::string notFound = exceptionText([&] {
    fileAction("notepad", "").run(f.handle, IPHFile("c:\\a.cbl", f.solution()), f.home.c_str());
  });
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(notFound, "IPHError: " + IPHMessageText(16405, "notepad").str());
  EXPECT_EQ(std::filesystem::current_path(), before);
  const std::string pif = f.home + "/RUN.PIF";
  const std::string refused = exceptionText([&] {
    fileAction(pif.c_str(), "").run(f.handle, IPHFile("c:\\a.cbl", f.solution()), f.home.c_str());
  });
  EXPECT_EQ(refused.rfind("IPHError: ", 0), 0u) << refused;
  EXPECT_NE(refused.find("RUN.PIF"), std::string::npos) << refused;
  EXPECT_EQ(std::filesystem::current_path(), before);
  const std::string noDir = exceptionText([&] {
    fileAction(pif.c_str(), "")
        .run(f.handle, IPHFile("c:\\a.cbl", f.solution()), (f.home + "/missing").c_str());
  });
  EXPECT_EQ(noDir, "IPHError: " + IPHMessageText(16409, (f.home + "/missing").c_str()).str());
}

TEST(ActionRun, ParametersExpandAndTheEnvironmentFollowsSetenv) {
  const NoDisplay noTerminal; // whatever display the caller has
  RunFixture f;
  const ArgDump tool(f.project.dir + "/bin", "TOOL.EXE");
  const std::string file = f.home + "/prog.cbl";
  writeBytes(file, "x");
  fileAction(tool.program().c_str(), "-x %f")
      .run(f.handle, IPHFile(file.c_str(), f.solution()), f.home.c_str());
  const Dump plain = parse(readBytes(tool.program() + ".dump"));
  ASSERT_EQ(plain.argv.size(), 3u);
  EXPECT_EQ(plain.argv[1], "-x");
  EXPECT_TRUE(std::filesystem::equivalent(plain.argv[2], file)) << plain.argv[2];
  // Without the project environment the child sees this process's.
  std::vector<std::string> own;
  for (char **e = environ; *e != nullptr; ++e)
    own.emplace_back(*e);
  EXPECT_EQ(sorted(plain.envp), sorted(own));
  fileAction(tool.program().c_str(), "", true)
      .run(f.handle, IPHFile(file.c_str(), f.solution()), f.home.c_str());
  const Dump withEnv = parse(readBytes(tool.program() + ".dump"));
  EXPECT_NE(std::find(withEnv.envp.begin(), withEnv.envp.end(), "IPH.ACTION=Run"),
            withEnv.envp.end());
  EXPECT_NE(std::find(withEnv.envp.begin(), withEnv.envp.end(),
                      "IPH.PROJECT=" + f.handle->projectFile().str()),
            withEnv.envp.end());
}

TEST(ActionRun, ReturnCodeRunsReportTheExitCodeAndReset) {
  RunFixture f;
  const std::string bin = f.project.dir + "/bin";
  std::filesystem::create_directories(bin);
  for (const auto &[name, code] : {std::pair{"EXIT3.EXE", 3}, std::pair{"EXIT0.EXE", 0}}) {
    writeBytes(bin + "/" + name, "#!/bin/sh\nexit " + std::to_string(code) + "\n");
    std::filesystem::permissions(bin + "/" + name, std::filesystem::perms::owner_all);
  }
  IPHFileTool fails = fileAction((bin + "/EXIT3.EXE").c_str(), "");
  IPH_ULONG rc = 99;
  const std::string text = exceptionText([&] {
    fails.run(f.handle, IPHFile("c:\\a.cbl", f.solution()), f.home.c_str(), "-preset", &rc);
  });
  EXPECT_EQ(text, "IPHError: " + IPHMessageText(16411, (bin + "/EXIT3.EXE").c_str(), "3").str());
  EXPECT_FALSE(fails.waitForEnd());
  EXPECT_EQ(fails.presetParm().str(), "");
  IPHFileTool works = fileAction((bin + "/EXIT0.EXE").c_str(), "");
  rc = 99;
  works.run(f.handle, IPHFile("c:\\a.cbl", f.solution()), f.home.c_str(), "", &rc);
  EXPECT_EQ(rc, 0u);
  EXPECT_FALSE(works.waitForEnd());
}

// Without parameters the options library gives them; its failure stops
// the run before anything starts.
TEST(ActionRun, ParametersFromTheOptionsLibrary) {
  RunFixture f;
  const ArgDump tool(f.project.dir + "/bin", "TOOL.EXE");
  IPHFileTool action("Run", "Run", tool.program().c_str(), 'R', IPHTool::window, "", "", "Any", "",
                     "", "IPHTESTOPT", "test", 0, "", 0);
  const std::string file = f.home + "/prog.cbl", failing = f.home + "/rc=87.cbl";
  writeBytes(file, "x");
  writeBytes(failing, "x");
  action.run(f.handle, IPHFile(file.c_str(), f.solution()), f.home.c_str());
  const Dump dump = parse(readBytes(tool.program() + ".dump"));
  ASSERT_EQ(dump.argv.size(), 3u);
  EXPECT_EQ(dump.argv[1], "-test");
  EXPECT_TRUE(std::filesystem::equivalent(dump.argv[2], file)) << dump.argv[2];
  std::filesystem::remove(tool.program() + ".dump");
  TraceCapture capture(3);
  action.run(f.handle, IPHFile(failing.c_str(), f.solution()), f.home.c_str());
  EXPECT_FALSE(std::filesystem::exists(tool.program() + ".dump"));
  const auto lines = capture.lines();
  EXPECT_TRUE(contains(lines, "Non-zero return code from options DLL.  Aborting. rc = 87"));
}

// A file set runs once when the parameters span it ("%a" before "%z"),
// else once per file; every run is waited for.
TEST(ActionRun, FileSetsRunOnceOverAllOrOncePerFile) {
  RunFixture f;
  const ArgDump tool(f.project.dir + "/bin", "TOOL.EXE");
  const std::string dump = tool.program() + ".dump";
  std::filesystem::remove(dump); // a plain file: each run rewrites it
  std::vector<std::string> names;
  std::vector<std::unique_ptr<IPHFile>> files;
  IPHFileSet set;
  for (const char *name : {"a.cbl", "b.cbl", "c.cbl"}) {
    names.push_back(f.home + "/" + name);
    writeBytes(names.back(), "x");
    files.push_back(std::make_unique<IPHFile>(names.back().c_str(), f.solution()));
    set.add(*files.back());
  }
  const std::string runScope = "+IPHTool::run(const IPHProject::Ptr&,const IString&,LIST_OF_"
                               "SOURCE*,const IString&,const IString&)";
  struct Case {
    const char *parm;
    size_t runs, arguments;
  } cases[] = {{"%a %z", 1, 4}, {"-x %f", 3, 3}};
  for (const Case &c : cases) {
    IPHFileTool action = fileAction(tool.program().c_str(), c.parm);
    action.setWaitForEnd(true);
    TraceCapture capture(3);
    action.run(f.handle, set, f.home.c_str());
    const auto lines = capture.lines();
    EXPECT_EQ(static_cast<size_t>(std::count(lines.begin(), lines.end(), runScope)), c.runs)
        << c.parm;
    const Dump last = parse(readBytes(dump));
    ASSERT_EQ(last.argv.size(), c.arguments) << c.parm;
    EXPECT_TRUE(std::filesystem::equivalent(last.argv.back(), names.back())) << c.parm;
    if (c.runs == 1) {
      EXPECT_TRUE(std::filesystem::equivalent(last.argv[1], names[0]));
      EXPECT_TRUE(std::filesystem::equivalent(last.argv[2], names[1]));
    }
  }
}

// The child is exec'd directly with the command line split by the Windows
// rules; no shell comes in between.
TEST(ActionRun, TheExecSeesTheSplitCommandLine) {
  RunFixture f;
  const ArgDump tool(f.project.dir + "/bin", "TOOL.EXE");
  std::filesystem::remove(tool.program() + ".dump");
  const std::string log = f.project.dir + "/strace.log";
  // The leak check cannot run under ptrace: off for the traced child.
  const std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                              "strace -f -s 4096 -e trace=execve -o '" +
                              log + "' '" + std::getenv("ORX_MODEL_CHILD") + "' run '" +
                              f.project.project + "' '" + tool.program() +
                              "' 'a \"b c\" d\\\"e' '" + f.home + "' >/dev/null 2>&1; echo $?";
  ASSERT_EQ(commandOutput(command), "0\n");
  const std::string trace = readBytes(log);
  const std::string expected =
      "execve(\"" + tool.program() + "\", [\"" + tool.program() + "\", \"a\", \"b c\", \"d\\\"e\"]";
  EXPECT_NE(trace.find(expected), std::string::npos) << trace;
  EXPECT_EQ(trace.find("/bin/sh"), std::string::npos) << trace;
  const Dump dump = parse(readBytes(tool.program() + ".dump"));
  EXPECT_EQ(dump.argv, (std::vector<std::string>{tool.program(), "a", "b c", "d\"e"}));
}

} // namespace
