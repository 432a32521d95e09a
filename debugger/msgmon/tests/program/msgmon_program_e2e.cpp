// Runs build/bin/msgmon as a program from a folder of its own, with the
// resource libraries each test chooses, and drives it through its windows:
// the test finds them in the window table its window core shares with the
// program and posts their commands; their contents it reads from the dumps
// the program writes when asked.
#include "listed_processes.hpp"
#include "monitor_startup.hpp"
#include "msgsource_process.hpp"
#include "test_namespace.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

BOOL CALLBACK collect(HWND window, LPARAM param) {
  auto &found = *reinterpret_cast<std::pair<DWORD, std::vector<HWND>> *>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == found.first)
    found.second.push_back(window);
  return TRUE;
}

class MsgmonProgram : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() / ("msgmon_e2e_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "work");
    setenv("ORX_OBJECT_NAMESPACE", ownNamespace("msgmon-e2e").c_str(), 1);
    const fs::path bin = std::getenv("ORX_BIN_DIR");
    for (const char *file : {"msgmon", "libwin32.so", "libwin32gdi.so", "libclasslib.so",
                             "ORXDQMQ1.so", "ORXDUNF1.so", "ORXDFHP1.so", "ORXDFPW1.so"})
      fs::copy_file(bin / file, dir_ / "bin" / file);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  // Puts resource library NAME (with its texts) beside the program.
  void addLibrary(const std::string &name) {
    const fs::path bin = std::getenv("ORX_BIN_DIR");
    fs::copy_file(bin / (name + ".so"), dir_ / "bin" / (name + ".so"));
    fs::copy_file(bin / (name + ".res"), dir_ / "bin" / (name + ".res"));
  }

  void start(const std::vector<std::string> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("LD_LIBRARY_PATH=", 0) && entry.rfind("LANG=", 0) && entry.rfind("LC_", 0) &&
          entry.rfind("LOCPATH=", 0) && entry.rfind("ZOLT-", 0) && entry.rfind("ORX_MODAL_", 0) &&
          entry.rfind("DISPLAY=", 0) && entry.rfind("WAYLAND_DISPLAY=", 0))
        env.push_back(entry);
    }
    env.push_back("ORX_MODAL_LOG=" + (dir_ / "boxes.log").string());
    env.push_back("ORX_WINDOW_DUMP=" + dumpFile().string());
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char *> envp;
    for (auto &e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = (dir_ / "bin" / "msgmon").string();
    char *argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, (dir_ / "work").c_str());
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // The program's top-level windows in the order they were made, once it
  // has at least COUNT; empty when it ends or takes too long.
  std::vector<HWND> windows(size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::pair<DWORD, std::vector<HWND>> found{static_cast<DWORD>(pid_), {}};
    while (Clock::now() < deadline) {
      found.second.clear();
      EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
      if (found.second.size() >= count)
        return found.second;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  int waitExit() {
    if (pid_ <= 0)
      return exit_;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -2;
  }

  // The structure dump with items of WINDOW, as the program writes it on
  // request into the file ORX_WINDOW_DUMP names (start passes it).
  std::string dump(HWND window) {
    const fs::path file = dumpFile();
    fs::remove(file);
    if (!PostMessageA(window, WM_ORX_DUMP_WINDOW_TREE, 0, 0))
      return "";
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (fs::exists(file))
        return readFile(file);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  fs::path dumpFile() const { return dir_ / "dump.txt"; }

  bool mapped(const std::string &library) const {
    return readFile("/proc/" + std::to_string(pid_) + "/maps").find("/" + library + ".so") !=
           std::string::npos;
  }

  fs::path dir_;
  pid_t pid_ = 0;
  int exit_ = -1;
};

TEST_F(MsgmonProgram, ResourceLibraryByLanguage) {
  struct Case {
    const char *lang;
    bool withGerman;
    const char *loaded;
  };
  const Case cases[] = {{"ja_JP", true, "ORXDRQJ1"}, {"en_US", true, "ORXDRQ1"},
                        {"zh_TW", true, "ORXDRQT1"}, {"zh_SG", true, "ORXDRQ1"},
                        {"de_DE", true, "ORXDRQG1"}, {"de_DE", false, "ORXDRQ1"}};
  addLibrary("ORXDRQ1");
  addLibrary("ORXDRQJ1");
  addLibrary("ORXDRQT1");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.withGerman ? " with German" : " without German"));
    if (c.withGerman && !fs::exists(dir_ / "bin" / "ORXDRQG1.so"))
      addLibrary("ORXDRQG1");
    if (!c.withGerman) {
      fs::remove(dir_ / "bin" / "ORXDRQG1.so");
      fs::remove(dir_ / "bin" / "ORXDRQG1.res");
    }
    start({std::string("LANG=") + c.lang});
    const std::vector<HWND> frames = windows(1);
    ASSERT_EQ(frames.size(), 1u);
    for (const char *name : {"ORXDRQ1", "ORXDRQJ1", "ORXDRQT1", "ORXDRQG1"})
      EXPECT_EQ(mapped(name), std::string(name) == c.loaded) << name;
    // Exit, from the main frame's menu.
    ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1101, 0));
    EXPECT_EQ(waitExit(), 0);
  }
}

TEST_F(MsgmonProgram, NoResourceLibraryEndsWithTheFatalBox) {
  start({"LANG=de_DE"});
  EXPECT_EQ(waitExit(), 4);
  const std::string log = readFile(dir_ / "boxes.log");
  const std::string text = "Unable to load ORXdrq1.DLL - Check to ensure the DLL is in a "
                           "directory pointed to by the LIBPATH  environment variable.";
  const size_t beep = log.find("beep\t");
  const size_t box = log.find("box\t");
  ASSERT_NE(beep, std::string::npos) << log;
  ASSERT_NE(box, std::string::npos) << log;
  EXPECT_LT(beep, box);
  EXPECT_EQ(log.find("beep\t", beep + 1), std::string::npos) << "one beep";
  EXPECT_NE(log.find("\tFatal Error loading DLL\t" + text + "\n"), std::string::npos) << log;
}

TEST_F(MsgmonProgram, TraceSwitches) {
  addLibrary("ORXDRQ1");
  struct Case {
    const char *variable;
    bool traced;
  };
  for (const Case &c : {Case{"ZOLT-DEBUG-MEMORY=1", false}, Case{"ZOLT-DEBUG-ALL=", false},
                        Case{"ZOLT-DEBUG-ALL=x", true}}) {
    SCOPED_TRACE(c.variable);
    start({"LANG=en_US", c.variable});
    const std::vector<HWND> frames = windows(1);
    ASSERT_EQ(frames.size(), 1u);
    PostMessageA(frames[0], WM_COMMAND, 1101, 0);
    EXPECT_EQ(waitExit(), 0);
    const std::string err = readFile(dir_ / "stderr.txt");
    EXPECT_EQ(err.find("VJDebugInitialize - routine entered\n"
                       "VJDebugInitialize - routine exiting(2)\n") != std::string::npos,
              c.traced)
        << err;
    if (!c.traced) {
      EXPECT_EQ(err.find("routine"), std::string::npos) << err;
    }
  }
}

TEST_F(MsgmonProgram, MonitorsMsgsourceAndEndsOnABadUserFile) {
  addLibrary("ORXDRQ1");
  // A good start first: the queue window opens for the chosen process.
  start({"LANG=en_US", "ZOLT-DEBUG-ALL=x"});
  std::vector<HWND> frames = windows(1);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1112, 0));
  frames = windows(2);
  ASSERT_EQ(frames.size(), 2u);
  // The queue window's Exit ends the program too.
  ASSERT_TRUE(PostMessageA(frames[1], WM_COMMAND, 13051, 0));
  EXPECT_EQ(waitExit(), 0);
  const std::string err = readFile(dir_ / "stderr.txt");
  EXPECT_NE(err.find("VJDebugRegisterPID - routine exiting(3)"), std::string::npos) << err;
  EXPECT_NE(err.find("MsgWM_CREATEmsg - routine exiting (2)"), std::string::npos) << err;

  // A user record without its FLAG field: text 11805 and exit code 3.
  std::ofstream(dir_ / "work" / "MSGMON.USR") << "MY_MESSAGE 0x5000 0 0 T\nBROKEN 0x5001 0 0";
  fs::remove(dir_ / "boxes.log");
  start({"LANG=en_US"});
  frames = windows(1);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1112, 0));
  EXPECT_EQ(waitExit(), 3);
  const std::string log = readFile(dir_ / "boxes.log");
  EXPECT_NE(log.find("\tMessage Monitor Error\tThe user message file could not be read: a "
                     "record is incomplete or the file is damaged.\n"),
            std::string::npos)
      << log;
}

// The shared memory segments of the test's namespace.
std::vector<std::string> segments() {
  const std::string prefix =
      "orx-" + std::to_string(getuid()) + "-" + std::getenv("ORX_OBJECT_NAMESPACE");
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator("/dev/shm")) {
    const std::string name = entry.path().filename().string();
    if (name == prefix || name.rfind(prefix + "-", 0) == 0)
      names.push_back(name.substr(prefix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// TERM, INT and HUP end the monitor as its Exit does, with a shell's status for the signal:
// the shared memory it made (its windows, the message queue's capture) goes with it.
TEST_F(MsgmonProgram, ASignalEndsItAsItsExitDoes) {
  addLibrary("ORXDRQ1");
  std::vector<std::string> afterExit;
  for (const int signo : {0, SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signo);
    start({"LANG=en_US"});
    std::vector<HWND> frames = windows(1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1112, 0));
    ASSERT_EQ(windows(2).size(), 2u);
    ASSERT_NE(segments(), afterExit) << "the monitor's own segments";
    if (signo == 0) {
      ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1101, 0));
      EXPECT_EQ(waitExit(), 0);
      afterExit = segments();
      continue;
    }
    ASSERT_EQ(::kill(pid_, signo), 0);
    EXPECT_EQ(waitExit(), 128 + signo);
    EXPECT_EQ(segments(), afterExit);
  }
}

TEST_F(MsgmonProgram, RegisteringWithoutAQueueDoesNothing) {
  addLibrary("ORXDRQ1");
  // A segment of another layout under the queue table's name.
  const std::string name = "/dev/shm/orx-" + std::to_string(getuid()) + "-" +
                           std::getenv("ORX_OBJECT_NAMESPACE") + "-msgcapture";
  std::ofstream(name, std::ios::binary) << std::string(4096, 'x');
  start({"LANG=en_US", "ZOLT-DEBUG-VJ-DEBUG=1"});
  std::vector<HWND> frames = windows(1);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1112, 0));
  frames = windows(2);
  ASSERT_EQ(frames.size(), 2u);
  // Closing the main frame closes the queue window and ends the program.
  ASSERT_TRUE(PostMessageA(frames[0], WM_CLOSE, 0, 0));
  EXPECT_EQ(waitExit(), 0);
  std::remove(name.c_str());
  // The trace lines (a toolkit's notes may stand among them).
  std::string trace;
  std::istringstream lines(readFile(dir_ / "stderr.txt"));
  for (std::string line; std::getline(lines, line);)
    if (line.find(" - routine ") != std::string::npos)
      trace += line + "\n";
  EXPECT_EQ(trace, "VJDebugInitialize - routine entered\n"
                   "VJDebugInitialize - routine exiting(2)\n"
                   "VJDebugRegisterPID - routine entered\n"
                   "VJDebugRegisterPID - routine exiting(1)\n");
}

// The item lines under the first window line of CLASS_NAME in DUMP.
std::vector<std::string> itemsOf(const std::string &dump, const std::string &className) {
  std::vector<std::string> items;
  std::istringstream lines(dump);
  size_t indent = std::string::npos;
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      if (line.compare(at, className.size() + 1, className + " ") == 0)
        indent = at;
      continue;
    }
    if (at <= indent || line.compare(at, 6, "item \"") != 0)
      break;
    items.push_back(line.substr(at + 6, line.size() - at - 7));
  }
  return items;
}

std::vector<std::string> split(const std::string &text, char separator) {
  std::vector<std::string> out(1);
  for (char c : text)
    if (c == separator)
      out.emplace_back();
    else
      out.back() += c;
  return out;
}

std::string hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

TEST_F(MsgmonProgram, ChoosesMsgsourceAndShowsItsMessages) {
  addLibrary("ORXDRQ1");
  // Settings that show all 16 columns and unlisted user messages too.
  loadMonitorSettings("/nonexistent/MQWA.DAT");
  MonitorSettings settings = defaultSettings();
  settings.setWord(28, 12345);
  settings.setWord(480, 1);
  for (unsigned column = 0; column < 16; ++column)
    settings.setWord(556 + 4 * column, 1);
  std::ofstream(dir_ / "work" / "MQWA.DAT", std::ios::binary)
      .write(reinterpret_cast<const char *>(settings.words), MonitorSettings::kBytes);

  Source source;
  ASSERT_NE(source.pid(), 0u);
  const ProcessSnapshot before = takeProcessSnapshot();
  start({"LANG=en_US"});
  std::vector<HWND> frames = windows(1);
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<std::string> listed = itemsOf(dump(frames[0]), "IComboBox");
  const ProcessSnapshot after = takeProcessSnapshot();

  // Every process ps shows before and after, never msgmon itself.
  const std::set<std::string> shown(listed.begin(), listed.end());
  const std::string own = " (" + std::to_string(pid_) + ")";
  for (const std::string &entry : listed)
    EXPECT_EQ(entry.find(own), std::string::npos) << entry;
  const std::vector<std::set<std::string>> expected =
      expectedEntries(before, after, static_cast<uint32_t>(pid_));
  EXPECT_GT(expected.size(), 1u);
  for (const std::set<std::string> &entry : expected)
    EXPECT_TRUE(showsOneOf(shown, entry)) << *entry.begin();
  for (const std::string &entry : kernelThreadEntries(before, after))
    EXPECT_EQ(shown.count(entry), 0u) << entry;
  EXPECT_TRUE(inNameOrder(listed));

  // Choose msgsource and open the queue window.
  const std::string entry = "msgsource (" + std::to_string(source.pid()) + ")";
  const auto chosen = std::find(listed.begin(), listed.end(), entry);
  ASSERT_NE(chosen, listed.end()) << entry;
  std::smatch found;
  const std::string tree = dump(frames[0]);
  ASSERT_TRUE(std::regex_search(tree, found, std::regex("IComboBox id=1003 handle=(0x[0-9A-F]+)")))
      << tree;
  HWND combo = reinterpret_cast<HWND>(std::strtoul(found[1].str().c_str(), nullptr, 16));
  ASSERT_TRUE(PostMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen - listed.begin()), 0));
  ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1112, 0));
  frames = windows(2);
  ASSERT_EQ(frames.size(), 2u);
  // The queue window is listed once it is made, but turns capture on only
  // later in the command that makes it. The program takes the dump request
  // after that command: msgsource's messages go after the answer.
  const std::string empty = dump(frames[1]);
  ASSERT_NE(empty.find("ListContainerBase id=14517 "), std::string::npos) << empty;
  EXPECT_TRUE(itemsOf(empty, "ListContainerBase").empty()) << empty;

  source.run("post main 0x410 1 2\nsend child 0x411 3 4\npost other 0x113 7 0\n"
             "send main 0x5 0 0x00C80064\npost main 0x412 0xFFFFFFFF 5");
  std::vector<std::string> lines;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (lines.size() < 5 && Clock::now() < deadline) {
    lines.clear();
    for (const std::string &item : itemsOf(dump(frames[1]), "ListContainerBase"))
      if (std::count(item.begin(), item.end(), '\t') == 15)
        lines.push_back(item);
  }
  ASSERT_EQ(lines.size(), 5u) << dump(frames[1]);

  const uint32_t main = source.window("main"), child = source.window("child"),
                 other = source.window("other");
  const std::string thread = std::to_string(source.thread("main"));
  // The registered pid is msgsource's: its messages come, with its pid.
  const std::string p = std::to_string(source.pid());
  // Columns 8 and 9 (time and point of a posted message) and 12 (a sent
  // message's result) are matched by form.
  const char *time = "0x[0-9A-F]{8}", *point = "-?[0-9]+, -?[0-9]+", *result = "-?[0-9]+";
  const std::vector<std::vector<std::string>> golden = {
      {"MsgSourceMain", hex8(main), "1040", "1040", "0x00000410", "0x00000001", "0x00000002",
       "Posted", time, point, "", "", "", p, thread, "To application"},
      {"MsgSourceChild", hex8(child), "1041", "1041", "0x00000411", "0x00000003", "0x00000004",
       "Sent", "", "", "0x00000007", p, result, p, thread, "Within application"},
      {"MsgSourceOther", hex8(other), "WM_TIMER", "275", "0x00000113", "7", "0x00000000", "Posted",
       time, point, "", "", "", p, thread, "To application"},
      {"MsgSourceMain", hex8(main), "WM_SIZE", "5", "0x00000005", "0", "0x0064, 200", "Sent", "",
       "", "0x00000000", p, result, p, thread, "Within application"},
      {"MsgSourceMain", hex8(main), "1042", "1042", "0x00000412", "0xFFFFFFFF", "0x00000005",
       "Posted", time, point, "", "", "", p, thread, "To application"},
  };
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::vector<std::string> texts = split(lines[r], '\t');
    ASSERT_EQ(texts.size(), 16u);
    for (unsigned c = 0; c < 16; ++c) {
      const std::string &want = golden[r][c];
      if (want == time || want == point || want == result)
        EXPECT_TRUE(std::regex_match(texts[c], std::regex(want)))
            << "line " << r << " column " << c << ": " << texts[c];
      else
        EXPECT_EQ(texts[c], want) << "line " << r << " column " << c;
    }
  }

  ASSERT_TRUE(PostMessageA(frames[0], WM_CLOSE, 0, 0));
  EXPECT_EQ(waitExit(), 0);
}

// This test's process sends a message to msgsource's main window while
// msgsource waits for a posted one: the queue window lists it as sent to the
// monitored program, handled by the window's thread.
TEST_F(MsgmonProgram, ListsAMessageAnotherProcessSends) {
  addLibrary("ORXDRQ1");
  loadMonitorSettings("/nonexistent/MQWA.DAT");
  MonitorSettings settings = defaultSettings();
  settings.setWord(28, 12345);
  settings.setWord(480, 1);
  for (unsigned column = 0; column < 16; ++column)
    settings.setWord(556 + 4 * column, 1);
  std::ofstream(dir_ / "work" / "MQWA.DAT", std::ios::binary)
      .write(reinterpret_cast<const char *>(settings.words), MonitorSettings::kBytes);

  Source source;
  ASSERT_NE(source.pid(), 0u);
  start({"LANG=en_US"});
  std::vector<HWND> frames = windows(1);
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<std::string> listed = itemsOf(dump(frames[0]), "IComboBox");
  const std::string entry = "msgsource (" + std::to_string(source.pid()) + ")";
  const auto chosen = std::find(listed.begin(), listed.end(), entry);
  ASSERT_NE(chosen, listed.end()) << entry;
  std::smatch found;
  const std::string tree = dump(frames[0]);
  ASSERT_TRUE(std::regex_search(tree, found, std::regex("IComboBox id=1003 handle=(0x[0-9A-F]+)")))
      << tree;
  HWND combo = reinterpret_cast<HWND>(std::strtoul(found[1].str().c_str(), nullptr, 16));
  ASSERT_TRUE(PostMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen - listed.begin()), 0));
  ASSERT_TRUE(PostMessageA(frames[0], WM_COMMAND, 1112, 0));
  frames = windows(2);
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_NE(dump(frames[1]).find("ListContainerBase id=14517 "), std::string::npos);

  const uint32_t main = source.window("main");
  HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(main));
  LRESULT answer = 0;
  // The post that ends msgsource's wait goes once the send is answered.
  std::thread sender([&] {
    answer = SendMessageA(target, 0x413, 8, 9);
    PostMessageA(target, 0x414, 0, 0);
  });
  source.run("wait");
  sender.join();
  EXPECT_EQ(answer, 17); // msgsource answers wParam + lParam

  std::vector<std::string> lines;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (lines.size() < 2 && Clock::now() < deadline) {
    lines.clear();
    for (const std::string &item : itemsOf(dump(frames[1]), "ListContainerBase"))
      if (std::count(item.begin(), item.end(), '\t') == 15)
        lines.push_back(item);
  }
  ASSERT_EQ(lines.size(), 2u) << dump(frames[1]);
  const std::string p = std::to_string(source.pid());
  const std::string thread = std::to_string(source.thread("main"));
  const std::vector<std::vector<std::string>> golden = {
      {"MsgSourceMain", hex8(main), "1043", "1043", "0x00000413", "0x00000008", "0x00000009",
       "Sent", "", "", "0x00000011", p, "", p, thread, "To application"},
      {"MsgSourceMain", hex8(main), "1044", "1044", "0x00000414", "0x00000000", "0x00000000",
       "Posted", "", "", "", "", "", p, thread, "To application"},
  };
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::vector<std::string> texts = split(lines[r], '\t');
    ASSERT_EQ(texts.size(), 16u);
    for (unsigned c = 0; c < 16; ++c) {
      // Time, point and the sent message's second number go by.
      if ((r == 0 && c == 12) || (r == 1 && (c == 8 || c == 9)))
        continue;
      EXPECT_EQ(texts[c], golden[r][c]) << "line " << r << " column " << c;
    }
  }

  ASSERT_TRUE(PostMessageA(frames[0], WM_CLOSE, 0, 0));
  EXPECT_EQ(waitExit(), 0);
}

} // namespace
