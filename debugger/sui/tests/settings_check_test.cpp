// The settings file of a session with every capability, as an independent
// reader (tools/dbgui/settings_check.py) walks it.
#include "capability_script.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/general_settings.hpp"
#include "settings/log_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "settings/window_settings.hpp"
#include "sui_fixture.hpp"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Checked {
  // Stays -1 when the reader could not be started or did not end by a normal exit, so it can't be
  // taken for an exit code.
  int status = -1;
  std::string output;
};

// Runs the reader in a shell and collects what it prints. Error output is merged in by 2>&1, so a
// refusal can be found in the same string as the record lines.
Checked runCheck(const fs::path &file) {
  const std::string command = "/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                              "/tools/dbgui/settings_check.py' '" + file.string() + "' 2>&1";
  Checked result;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[512];
  // A piece holds at most 511 characters; longer lines come in several pieces and are joined again
  // by the appending.
  while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    result.output += buffer;
  // pclose waits for the process and returns a wait status, from which the exit code has to be
  // unpacked. It comes after the reading, once the pipe has reached its end.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Works in a directory of its own, which is emptied before a test and removed after it, so the
// file checked is the one this test wrote.
class SettingsCheck : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    directory_ = testPath("check");
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override {
    ControlTest::TearDown();
    fs::remove_all(directory_);
  }

  // A session whose engine offers everything makes every record it keeps
  // and writes the settings file at its end.
  fs::path writeFullSession() {
    // The session is connected but not started through startSession(), so the features, the
    // settings manager and the file name are put in place by hand below.
    make({});
    connect();
    EXPECT_TRUE(
        tkfake::loadScript(capabilityWords({{"cms_fct_exception_options", 0xFFFFFFFFu},
                                            {"cms_fct_general_functions", 0xFFFFFFFFu},
                                            {"cms_fct_run_options", 0xFFFFFFFFu},
                                            {"cms_fct_windows_options", 0xFFFFFFFFu},
                                            {"cms_fct_breakpoint_options", 0xFFFFFFFFu}}) +
                           "answer dbs_exception_query_defaults 0 1 2 3 4 5\n"
                           "answer dbs_get_default_settings 0 2147483648\n"
                           "answer dbs_get_debug_engine_platform 0 6\n"
                           "answer dbs_environment_get_defaults 0 \"A=1\" \"PATH=/bin\" \"\"\n"
                           "answer dbs_vjdebugging_query_defaults 0 1 2 1\n"));
    // The engine's default register groups and its stack columns.
    EXPECT_TRUE(tkfake::loadScript("answer dbs_registers_details_intk 0 1\n"
                                   "answer dbs_registers_details_sync 0 0 3 3 4 5\n"
                                   "answer dbs_stack_details_intk 0 1\n"
                                   "answer dbs_stack_details_sync 0 3 1 \"a\" 0 0 2 \"b\" 0 0 "
                                   "7 \"c\" 0 0 0\n"));
    // The settings manager is built from the engine features, so they have to exist first.
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    // The trailing slash matters: directory and file name together must give the path returned at
    // the end.
    control_->profileDirectory_ = directory_.string() + "/";
    control_->settingsFileName = "dbgui.@wy";
    // The accessors called from here on cover twenty records, matching the slots 1 to 20 that the
    // first test expects. A new kind of record needs a call here and a further slot there.
    SettingsManager &m = *control_->settingsManager;
    m.generalSettings(true).setListFont(IFont("Lucida Console", 12).setBold());
    m.breakpointsSettings(true);
    m.messageQueueSettings(true);
    m.representationSettings(true).storeEntry(1, 2, {1, 2, 3, 4});
    m.exceptionSettings(true);
    m.localsMonitorSettings(true);
    m.monitorDialogSettings(true);
    m.programMonitorSettings(true);
    m.viewMonitorSettings(true);
    m.popupMonitorSettings(true);
    m.processSettings(true);
    m.stackSettings(true);
    m.storageSettings(true);
    StartupSettings &startup = m.startupSettings(true);
    startup.addToHistory("C:\\PROGS\\FIRST.EXE", "-x one");
    startup.addToHistory("second", "");
    startup.jobText = "NIGHTLY";
    m.registersSettings(true);
    m.commandLogSettings(true);
    m.programViewSettings(true);
    m.environmentSettings(true);
    EXPECT_TRUE(tkfake::loadScript("answer dbs_filepath_get_defaults 0 \"/src\" \"\"\n"));
    m.sourcePathSettings(true);
    m.statusInfoSettings(true);
    // This writes the file, so settings changed after it would not be in it. No message box may
    // have come up on the way.
    control_->shutDownSession();
    EXPECT_TRUE(boxes().empty());
    return directory_ / "dbgui.@wy";
  }

  fs::path directory_;
};

TEST_F(SettingsCheck, TheFileOfAFullSessionIsConsumedExactly) {
  const fs::path file = writeFullSession();
  const Checked checked = runCheck(file);
  EXPECT_EQ(checked.status, 0) << checked.output;
  // One line per record: slot, name, size; the sizes and the header make up
  // the whole file.
  std::istringstream lines(checked.output);
  std::string line;
  std::vector<int> slots;
  // Starts with the 84 bytes of the header, to which the record sizes are added.
  uintmax_t total = 84;
  while (std::getline(lines, line)) {
    // stoi stops at the first character after the number, and the size is taken from behind the
    // last blank. A line "3 name 40" would give slot 3 and add 40 bytes, so a line must begin and
    // end with a number.
    slots.push_back(std::stoi(line));
    total += std::stoul(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_EQ(slots, (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(total, fs::file_size(file));
}

TEST_F(SettingsCheck, ADamagedFileIsRefused) {
  const fs::path file = writeFullSession();
  std::vector<char> bytes;
  {
    // The block closes the input before the same path is opened for writing below.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  struct Case {
    const char *name;
    std::vector<char> content;
  };
  // The three contents differ from the good file by one byte each: the last one missing, a zero
  // added, or the first one replaced.
  std::vector<char> cut(bytes.begin(), bytes.end() - 1);
  std::vector<char> longer = bytes;
  longer.push_back(0);
  std::vector<char> foreign = bytes;
  foreign[0] = 0x94;
  const Case cases[] = {
      {"one byte short", cut}, {"one byte more", longer}, {"no signature", foreign}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Truncating is needed so that no bytes of the longer content before it remain, and the end
      // of the block flushes and closes the file before the reader opens it.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(c.content.data(), static_cast<std::streamsize>(c.content.size()));
    }
    const Checked checked = runCheck(file);
    EXPECT_EQ(checked.status, 1) << checked.output;
    // Python also exits with 1 after an uncaught exception, so the status alone does not prove a
    // refusal. The script's name followed by a colon and a blank marks its own message.
    EXPECT_NE(checked.output.find("settings_check.py: "), std::string::npos) << checked.output;
  }
}

} // namespace
