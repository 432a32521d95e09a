// CreateProcessA with CREATE_NEW_CONSOLE where no terminal window shows:
// which programs draw windows, a hidden console, no display and a terminal
// that cannot start. The terminal windows themselves are judged on a display
// (presenter/console_on_display.sh).
#include "processes/process_command_line.h"
#include "win32/process.h"
#include "win32/sync.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

std::string console_output(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProcessImageKind, WindowProgramsAreToldByTheirFiles) {
  const std::string dir = std::getenv("ORX_TEST_TMPDIR");
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe");
  std::ofstream(dir + "/script") << "#!/bin/sh\nexit 0\n";
  struct Case {
    std::string path;
    bool window;
  };
  const Case cases[] = {
      {"/usr/bin/xterm", true},                                            // needs libX11
      {(here.parent_path() / "win32_window_mark_fixture").string(), true}, // our mark
      {here.string(), false},
      {"/bin/sh", false},
      {dir + "/script", false},
      {dir + "/missing", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(win32::window_program(c.path), c.window) << c.path;
}

// Sets DISPLAY (unsets it for null) while it lives.
class DisplaySetting {
public:
  explicit DisplaySetting(const char *display) {
    if (const char *old = std::getenv("DISPLAY"))
      old_ = old;
    if (display)
      ::setenv("DISPLAY", display, 1);
    else
      ::unsetenv("DISPLAY");
  }
  ~DisplaySetting() {
    if (old_)
      ::setenv("DISPLAY", old_->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
  }

private:
  std::optional<std::string> old_;
};

// Runs COMMAND with a console of its own, shown or hidden, with this
// process's standard output going to FILE meanwhile; answers its exit code.
DWORD run_in_new_console(std::string command, bool hidden, const std::string &file) {
  std::fflush(stdout);
  int saved = ::dup(1);
  int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(out, 1);
  ::close(out);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.lpTitle = const_cast<char *>("Marker");
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = hidden ? 0 : 10;
  PROCESS_INFORMATION info{};
  DWORD code = STILL_ACTIVE;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                     nullptr, &startup, &info)) {
    if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0)
      GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  ::dup2(saved, 1);
  ::close(saved);
  return code;
}

TEST(ProcessConsole, WithoutATerminalWindowTheOutputStaysOursOrHiddenGoesNowhere) {
  const std::string file = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/console-out.txt";
  struct Case {
    const char *display; // null: none
    bool hidden;
    bool output_here;
  };
  const Case cases[] = {
      {nullptr, false, true}, // no display: this process's handles, as ever
      {nullptr, true, true},
      {":4711", false, true}, // no X server there: the terminal cannot start
      {":4711", true, false}, // a hidden console shows nothing
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "no display") + (c.hidden ? " hidden" : ""));
    DWORD code = 0;
    {
      DisplaySetting display(c.display);
      code = run_in_new_console("sh -c \"echo console marker; exit 6\"", c.hidden, file);
    }
    EXPECT_EQ(code, 6u);
    EXPECT_EQ(console_output(file), c.output_here ? "console marker\n" : "");
  }
}

// A window program asked to have a console of its own gets none, and a
// session of its own instead: the end of the terminal its starter runs on
// (a console program that ends) does not end it.
TEST(ProcessConsole, AWindowProgramWithANewConsoleHasASessionOfItsOwn) {
  const std::string file = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/session.txt";
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe");
  const std::string program = (here.parent_path() / "win32_window_mark_fixture").string();
  for (const DWORD flags : {DWORD{CREATE_NEW_CONSOLE}, DWORD{0}}) {
    SCOPED_TRACE(flags);
    std::filesystem::remove(file);
    std::string command = "\"" + program + "\" \"" + file + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    DisplaySetting display(nullptr);
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr,
                               nullptr, &startup, &info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    long pid = 0, session = 0;
    std::ifstream(file) >> pid >> session;
    ASSERT_NE(pid, 0);
    if (flags != 0)
      EXPECT_EQ(session, pid);
    else
      EXPECT_EQ(session, static_cast<long>(::getsid(0)));
  }
}

} // namespace
