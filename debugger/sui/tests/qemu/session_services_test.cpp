// What the control object's events, replies and dialogs ask of the real
// toolkit and the local engine, with dbg_basic.exe under qemu-i386: a
// storage window's close, the address breakpoint dialog, the saved
// breakpoint options, the tool bars at program end and the process list.
#include "bindings/breakpoint_record.hpp"
#include "bindings/breakpoint_tk.hpp"
#include "bindings/engine_tk.hpp"
#include "breakpoints/address_breakpoint_dialog.hpp"
#include "control/control_object.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/application.hpp"
#include "model/breakpoint_list.hpp"
#include "model/breakpoints_window.hpp"
#include "model/debuggee_process.hpp"
#include "model/storage_window_manager.hpp"
#include "reference_image.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "services/ui_events.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"
#include "storage/storage_window.hpp"
#include "windows/debugger_frame_window.hpp"
#include "windows/window_services.hpp"

#include <iapp.hpp>
#include <itoolbar.hpp>
#include <windows.h>

#include <gtest/gtest.h>
#include <test_processes.h>
#include <tool_output.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named: the unity build puts the other qemu tests in the same unit.
namespace session_services {

namespace fs = std::filesystem;

// The boxes shown from the FIRST on, one a line.
std::string shownBoxes(DWORD first = 0) {
  std::string text;
  ORX_MESSAGE_BOX_RECORD record{};
  for (DWORD i = first; OrxGetMessageBoxRecord(i, &record); ++i)
    text += std::string(record.text) + "\n";
  return text;
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// The modal loops to come, each answered by the first of these (taken away);
// a loop without one is cancelled.
using Driver = std::function<int(const ORX_MODAL_INFO &)>;
std::vector<Driver> &drivers() {
  static std::vector<Driver> queued;
  return queued;
}
int CALLBACK script(const ORX_MODAL_INFO *info, void *) {
  if (drivers().empty())
    return 2;
  const Driver drive = std::move(drivers().front());
  drivers().erase(drivers().begin());
  return drive(*info);
}

// A window with a tool bar of the run button and one more.
class ToolBarFrame : public DebuggerFrameWindow {
public:
  explicit ToolBarFrame(CascadeRecord &cascade)
      : DebuggerFrameWindow(currentSessionServices(), 4000, nullptr, IFrameWindow::defaultStyle, 0,
                            cascade, 77, DebuggerFrameWindow::noMenuId, nullptr) {
    addToolBarButton(2950, 0, 3000, runBitmap, 3001, haltBitmap);
    addToolBarButton(2950, 0, 3002, 26002);
  }
  void setWindowFont(const IFont &) override {}
  void showEventText(const std::string &text) override {
    if (told)
      told(text);
  }
  std::function<void(const std::string &)> told;
  bool anyButtonEnabled() const {
    bool any = IsWindowEnabled(runButton->handle()) != FALSE;
    for (IToolBarButton *button : toolBarButtons)
      any = any || IsWindowEnabled(button->handle()) != FALSE;
    return any;
  }
};

class SessionServices : public ::testing::Test {
protected:
  void SetUp() override {
    config_ = fs::path(std::getenv("ORX_TEST_TMPDIR")) /
              ("dbgui_services_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(config_);
    fs::create_directories(config_);
    ::setenv("ORX_CONFIG_DIR", config_.c_str(), 1);
    ASSERT_EQ(::chdir(ORX_DEBUGGEE_DIR), 0);
    add_ = nm_address(std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic", "add");
    main_ = nm_address(std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic", "main");
    ASSERT_NE(add_, 0u);
    ASSERT_NE(main_, 0u);
    StorageWindow::install();
    OrxResetMessageBoxes();
    drivers().clear();
    OrxSetModalScript(script, nullptr);
  }
  void TearDown() override {
    if (control_)
      exitSession();
    OrxSetModalScript(nullptr, nullptr);
    setStorageWindowManagerFactory({});
    EXPECT_TRUE(test_processes::own_descendants_named("qemu-i386").empty());
    fs::remove_all(config_);
  }
  // A session of dbg_basic.exe up to its first stop; its process.
  DebuggeeProcess *startSession() {
    IApplication::current().setArgs(2, argv_.data());
    control_ = std::make_unique<ControlObjectWindow>(2, argv_.data(), programSessionParts());
    installBreakpointLists(control_->services());
    control_->sendEvent(UIEV_START_SESSION, 0, 0);
    pumpMessages();
    boxesAtStart_ = 0;
    for (ORX_MESSAGE_BOX_RECORD record{}; OrxGetMessageBoxRecord(boxesAtStart_, &record);)
      ++boxesAtStart_;
    if (programEndRequested() || control_->application() == nullptr)
      return nullptr;
    return control_->application()->process(0);
  }
  void exitSession() {
    control_->sendEvent(UIEV_EXIT, 0, 0);
    IApplication::current().run();
    control_.reset();
    setBreakpointListFactory({});
    pumpMessages();
  }
  // The one breakpoint of PROCESS (null when it has none or several).
  static const BreakpointList::Breakpoint *onlyBreakpoint(DebuggeeProcess &process) {
    const auto &all = process.breakpointList()->breakpoints();
    return all.size() == 1 ? &all.begin()->second : nullptr;
  }

  fs::path config_;
  uint32_t add_ = 0, main_ = 0;
  std::string name_ = "dbgui", program_ = "dbg_basic.exe";
  std::vector<char *> argv_{name_.data(), program_.data(), nullptr};
  std::unique_ptr<ControlObjectWindow> control_;
  // The boxes the last start showed.
  DWORD boxesAtStart_ = 0;
};

TEST_F(SessionServices, ClosingAStorageWindowClosesItsStorageAtTheEngine) {
  DebuggeeProcess *process = startSession();
  ASSERT_NE(process, nullptr) << shownBoxes();
  StorageWindowManager *storage = process->storageManager();
  ASSERT_NE(storage, nullptr);
  storage->openWindow(hex(add_));
  uint16_t id = 0;
  for (uint16_t candidate = 1; candidate < 64 && id == 0; ++candidate)
    if (storage->hasWindow(candidate))
      id = candidate;
  ASSERT_NE(id, 0) << shownBoxes();

  control_->sendEvent(UIEV_CLOSE_STORAGE_WINDOW, id, 0);
  pumpMessages();
  // Only the engine's report of the closed storage takes the window away.
  EXPECT_FALSE(storage->hasWindow(id));
  EXPECT_EQ(shownBoxes(boxesAtStart_), "");
}

TEST_F(SessionServices, TheAddressDialogSetsAndChangesAnAddressBreakpoint) {
  DebuggeeProcess *process = startSession();
  ASSERT_NE(process, nullptr) << shownBoxes();
  DialogManager *manager = control_->dialogManager();
  ASSERT_NE(manager, nullptr);
  // Typed as a user types it; the dialog stays until the engine took it.
  const auto typing = [](const std::string &text) {
    return [text](const ORX_MODAL_INFO &info) {
      auto &dialog =
          dynamic_cast<AddressBreakpointDialog &>(*IWindow::windowWithHandle(info.window));
      dialog.form().field().setText(text.c_str());
      SendMessageA(info.window, WM_COMMAND, DebuggerDialog::okId, 0);
      return ORX_MODAL_PENDING;
    };
  };
  drivers().push_back(typing(hex(add_)));
  EXPECT_EQ(manager->openAddressBreakpointDialog(control_.get(), std::string(), 1), 1);
  const BreakpointList::Breakpoint *set = onlyBreakpoint(*process);
  ASSERT_NE(set, nullptr) << shownBoxes();
  EXPECT_EQ(set->type, BreakpointRecord::address);
  EXPECT_TRUE(set->enabled);
  // The engine's own text of the address it resolved.
  EXPECT_EQ(std::strtoul(set->texts[4].c_str(), nullptr, 16), add_) << set->texts[4];
  const uint32_t id = set->id;

  AddressBreakpointRecord change;
  change.breakpointId = id;
  change.flagByte2 = 1;
  change.addressText = hex(add_);
  drivers().push_back(typing(hex(main_)));
  // Built as the breakpoints window's opener builds it.
  { AddressBreakpointDialog dialog(change, control_.get(), control_->services(), *manager); }
  manager->popDialog();
  EXPECT_EQ(change.addressText, hex(main_));
  const BreakpointList::Breakpoint *changed = onlyBreakpoint(*process);
  ASSERT_NE(changed, nullptr) << shownBoxes();
  EXPECT_EQ(changed->type, BreakpointRecord::address);
  EXPECT_EQ(changed->id, id) << "replaced, not set anew";
  EXPECT_EQ(std::strtoul(changed->texts[4].c_str(), nullptr, 16), main_) << changed->texts[4];
  EXPECT_EQ(shownBoxes(boxesAtStart_), "");
}

// A breakpoints window that only says it is there.
class StandInBreakpointsWindow : public BreakpointsWindow {
public:
  void showWindow() override {}
  void setWindowFont(const IFont &) override {}
  void saveWindowPlacement() override {}
  void executionStarting(int, int) override {}
  void executionEnded(int, int) override {}
  void saveToProfile() override {}
};

TEST_F(SessionServices, TheBreakpointsWindowsEventsReachTheProcesssBreakpoints) {
  DebuggeeProcess *process = startSession();
  ASSERT_NE(process, nullptr) << shownBoxes();
  for (const uint32_t at : {add_, main_}) {
    AddressBreakpointRecord breakpoint;
    breakpoint.flagByte2 = 1;
    breakpoint.addressText = hex(at);
    ASSERT_EQ(BreakpointTK(control_->services()).submitBreakpoint(breakpoint, 0, 1),
              BreakpointTK::done);
  }
  const auto enabled = [process] {
    std::vector<bool> states;
    for (const auto &[id, breakpoint] : process->breakpointList()->breakpoints())
      states.push_back(breakpoint.enabled);
    return states;
  };
  ASSERT_EQ(enabled(), (std::vector<bool>{true, true}));
  control_->sendEvent(UIEV_SET_ALL_BREAKPOINTS_ENABLED, 1, 0);
  pumpMessages();
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false})) << "as the engine reports them";
  control_->sendEvent(UIEV_SET_ALL_BREAKPOINTS_ENABLED, 0, 0);
  pumpMessages();
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true}));

  setBreakpointsWindowFactory(
      [](BreakpointList &, const ProfileRecord *) -> std::unique_ptr<BreakpointsWindow> {
        return std::make_unique<StandInBreakpointsWindow>();
      });
  ASSERT_NE(process->breakpointList()->openWindow(nullptr), nullptr);
  control_->sendEvent(UIEV_CLOSE_BREAKPOINTS_WINDOW, 0, 0);
  pumpMessages();
  EXPECT_EQ(process->breakpointList()->window(), nullptr);
  setBreakpointsWindowFactory({});
  EXPECT_EQ(shownBoxes(boxesAtStart_), "");
}

TEST_F(SessionServices, SavedBreakpointOptionsReachTheEngineAtTheNextStart) {
  ASSERT_NE(startSession(), nullptr) << shownBoxes();
  ProgramViewSettings &saved = control_->settingsManager->programViewSettings(true);
  saved.automaticEntryBreakpoints = 1;
  saved.deferredBreakpoints = 1;
  exitSession();

  ASSERT_NE(startSession(), nullptr) << shownBoxes();
  EXPECT_EQ(EngineTK(control_->services()).autoEntryBreakpoints(), 1);
  EXPECT_EQ(EngineTK(control_->services()).deferredBreakpoints(), 1);
  EXPECT_EQ(shownBoxes(boxesAtStart_), "");
}

// The session ends with the program (the engine offers no new start), so
// the run goes in a child; what the windows were when the end was told goes
// to its standard error. No box asks for an answer.
TEST_F(SessionServices, AtProgramEndTheToolBarsAreDisabledAndNoProcessRemains) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto runToTheEnd = [this] {
    DebuggeeProcess *process = startSession();
    if (process == nullptr || !engineHasProcesses(control_->services()))
      std::exit(3);
    CascadeRecord cascade;
    cascade.x2 = 300;
    cascade.y2 = 200;
    auto frame = std::make_unique<ToolBarFrame>(cascade);
    if (!frame->anyButtonEnabled())
      std::exit(4);
    drivers().push_back([&](const ORX_MODAL_INFO &info) {
      std::fprintf(stderr, "a box: %s\n", info.text != nullptr ? info.text : "");
      return IDOK;
    });
    frame->told = [&](const std::string &text) {
      std::fprintf(stderr, "[%s] tool bars %s, %s\n", text.c_str(),
                   frame->anyButtonEnabled() ? "on" : "off",
                   engineHasProcesses(control_->services()) ? "a process remains" : "no process");
    };
    control_->sendEvent(UIEV_RUN, process->currentThreadId(), 0);
    pumpMessages();
    frame.reset();
    std::exit(0);
  };
  EXPECT_EXIT(runToTheEnd(), ::testing::ExitedWithCode(0),
              "^\\[The program has ended with exit code 7.\\] tool bars off, no process\n$");
}

} // namespace session_services
