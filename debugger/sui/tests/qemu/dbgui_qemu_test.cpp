// The session road of the window program on the real toolkit and the local
// engine, with dbg_basic.exe under qemu-i386: the session prepares and starts
// the program, a step stops on the next line, and the exit writes a settings
// file the independent checker reads, leaving no emulator behind.
#include "bindings/breakpoint_tk.hpp"
#include "control/control_object.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/application.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/monitor_tree.hpp"
#include "model/part_view_set.hpp"
#include "model/storage_window_manager.hpp"
#include "monitors/monitor_model.hpp"
#include "qemu/register_rows.hpp"
#include "services/error_reporting.hpp"
#include "services/ui_events.hpp"
#include "session/window_builders.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "stack/stack_manager.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_control.hpp"
#include "views/source_text_page.hpp"

#include <iapp.hpp>
#include <iwindow_dump.hpp>
#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <test_processes.h>
#include <tool_output.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Handles what is queued; the requests wait for their replies themselves.
void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The boxes shown so far, one a line.
std::string shownBoxes() {
  std::string text;
  ORX_MESSAGE_BOX_RECORD record{};
  for (DWORD i = 0; OrxGetMessageBoxRecord(i, &record); ++i)
    text += std::string(record.text) + "\n";
  return text;
}

// The line THREAD stands on in VIEW, 0 when it has none there.
uint32_t stopLine(const DebuggeeThread &thread, uint16_t view) {
  const auto found = thread.locationCache().find(view);
  return found == thread.locationCache().end() ? 0 : found->second.line;
}

// EIP of THREAD as the engine's register rows give it (0 when none does).
uint32_t eipOf(ControlObjectWindow &control, uint32_t threadId) {
  const int16_t handle = control.toolkitHandle();
  if (dba_registers_open(handle, 78, threadId, 0) != 0)
    return 0;
  control.waitForEngineReply(78, nullptr, 0, 0, 1);
  for (uint32_t number = 0, group = 0, walked = 0; walked < 200; ++walked) {
    uint32_t next = 0;
    uint32_t flags = 0;
    if (dbs_registers_get_next_changed(handle, threadId, number, &next, &group, &flags) != 0 ||
        next == 0)
      return 0;
    const char *registerName = nullptr, *value = nullptr;
    uint32_t word = 0;
    if (dbs_registers_query_data(handle, threadId, group, next, &registerName, &word, &value) != 0)
      return 0;
    if (registerName != nullptr && std::string(registerName) == "EIP" && value != nullptr)
      return static_cast<uint32_t>(std::strtoul(value, nullptr, 16));
    number = next;
  }
  return 0;
}

// The control object as the program makes it, with the builders of its
// windows.
std::unique_ptr<ControlObjectWindow> makeControl(std::vector<char *> &argv) {
  // A test that failed before left its end request and its boxes.
  forgetProgramEnd();
  OrxResetMessageBoxes();
  const int count = static_cast<int>(argv.size()) - 1;
  IApplication::current().setArgs(count, argv.data());
  auto control = std::make_unique<ControlObjectWindow>(count, argv.data(), programSessionParts());
  installWindowBuilders(control->services());
  return control;
}

// One session of dbg_basic.exe up to its first stop.
std::unique_ptr<ControlObjectWindow> startSession(std::vector<char *> &argv) {
  auto control = makeControl(argv);
  control->sendEvent(UIEV_START_SESSION, 0, 0);
  pump();
  return control;
}

// The session's one process once the start stood still, or none.
DebuggeeProcess *firstProcess(ControlObjectWindow &control) {
  if (programEndRequested() || control.application() == nullptr)
    return nullptr;
  return control.application()->process(0);
}

void exitSession(std::unique_ptr<ControlObjectWindow> &control) {
  control->sendEvent(UIEV_EXIT, 0, 0);
  IApplication::current().run();
  // As the program keeps them: the windows that go below still ask.
  const std::shared_ptr<SessionServices> services = control->sharedServices();
  control.reset();
  // As at the program's end: the Application and its windows go after the
  // control object.
  programSessionParts().destroyApplication();
  removeWindowBuilders();
  pump();
}

// Ends what a test that stopped early left of its session, in the order the
// program ends it.
struct SessionCleanup {
  std::unique_ptr<ControlObjectWindow> &control;
  ~SessionCleanup() {
    if (!control)
      return;
    const std::shared_ptr<SessionServices> services = control->sharedServices();
    control.reset();
    programSessionParts().destroyApplication();
    removeWindowBuilders();
    pump();
  }
};

TEST(DbguiOnQemu, AnAddressBreakpointOfOneSessionStopsTheNextFromTheProfile) {
  const fs::path config = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "dbgui_qemu_profile";
  fs::remove_all(config);
  fs::create_directories(config);
  ::setenv("ORX_CONFIG_DIR", config.c_str(), 1);
  ASSERT_EQ(::chdir(ORX_DEBUGGEE_DIR), 0);
  const uint32_t add = nm_address(std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic", "add");
  ASSERT_NE(add, 0u);
  char address[16];
  std::snprintf(address, sizeof address, "0x%X", add);
  std::string program = "dbg_basic.exe";
  std::string name = "dbgui";
  std::vector<char *> argv{name.data(), program.data(), nullptr};

  auto control = startSession(argv);
  SessionCleanup cleanup{control};
  DebuggeeProcess *process = firstProcess(*control);
  ASSERT_NE(process, nullptr) << programEndCode() << "\n" << shownBoxes();
  AddressBreakpointRecord breakpoint;
  breakpoint.addressText = address;
  breakpoint.flagByte2 = 1; // enabled
  EXPECT_EQ(BreakpointTK(control->services()).submitBreakpoint(breakpoint, 0, 1), 0)
      << shownBoxes();
  ASSERT_EQ(process->breakpointList()->breakpoints().size(), 1u) << shownBoxes();
  exitSession(control);

  // The program's profile, beside the debugger's settings file.
  std::vector<fs::path> profiles;
  for (const auto &entry : fs::recursive_directory_iterator(config))
    if (entry.path().extension().string().rfind(".@w", 0) == 0 &&
        entry.path().stem().string() != name)
      profiles.push_back(entry.path());
  ASSERT_EQ(profiles.size(), 1u);
  const std::string check = "/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                            "/tools/dbgui/profile_check.py' --dump '" + profiles[0].string() + "'";
  const std::string dump = tool_output(check);
  // Kept as the engine's text of the exact address.
  char kept[16];
  std::snprintf(kept, sizeof kept, "0x%08X", add);
  EXPECT_NE(dump.find(std::string("\"address\": \"") + kept + "\""), std::string::npos) << dump;

  // The next session sets it again at its first stop; a run stops there.
  control = startSession(argv);
  process = firstProcess(*control);
  ASSERT_NE(process, nullptr) << programEndCode() << "\n" << shownBoxes();
  ASSERT_EQ(process->breakpointList()->breakpoints().size(), 1u) << shownBoxes();
  const BreakpointList::Breakpoint &restored =
      process->breakpointList()->breakpoints().begin()->second;
  EXPECT_EQ(restored.type, BreakpointRecord::address);
  DebuggeeThread *thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  control->sendEvent(UIEV_RUN, thread->threadId(), 0);
  pump();
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  ASSERT_EQ(dbs_bkpt_get_stopped_bpids(control->toolkitHandle(), &count, &ids), 0);
  ASSERT_EQ(count, 1u) << shownBoxes();
  EXPECT_EQ(ids[0], restored.id);
  // EIP is add's address.
  thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(eipOf(*control, thread->threadId()), add);
  exitSession(control);
  EXPECT_TRUE(test_processes::own_descendants_named("qemu-i386").empty());
  fs::remove_all(config);
}

TEST(DbguiOnQemu, StartsStepsToTheNextLineAndExitsWithTheSettingsWritten) {
  const fs::path config = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "dbgui_qemu_config";
  fs::remove_all(config);
  fs::create_directories(config);
  ::setenv("ORX_CONFIG_DIR", config.c_str(), 1);
  ASSERT_EQ(::chdir(ORX_DEBUGGEE_DIR), 0);
  std::string program = "dbg_basic.exe";
  std::string name = "dbgui";
  std::vector<char *> argv{name.data(), program.data(), nullptr};
  auto control = startSession(argv);
  SessionCleanup cleanup{control};
  ASSERT_FALSE(programEndRequested()) << programEndCode() << "\n" << shownBoxes();
  Application *application = control->application();
  ASSERT_NE(application, nullptr) << shownBoxes();
  ASSERT_TRUE(application->hasProcess(0));
  DebuggeeProcess *process = application->process(0);
  DebuggeeThread *thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  // The disassembly view: the image has no line numbers, so its lines are
  // the instructions.
  constexpr uint16_t view = 2;
  const uint32_t line = stopLine(*thread, view);
  ASSERT_NE(line, 0u) << "the start stopped nowhere";
  // The stop opened the program view of the stop's part, the disassembly.
  ASSERT_NE(thread->stopPart(), 0);
  const PartViewSet *set = thread->viewSet(thread->stopPart());
  ASSERT_NE(set, nullptr) << shownBoxes();
  const ProgramView *opened = set->view(view);
  ASSERT_NE(opened, nullptr) << shownBoxes();
  EXPECT_TRUE(opened->isOpen());
  EXPECT_EQ(shownBoxes().find("severe"), std::string::npos) << shownBoxes();
  EXPECT_FALSE(test_processes::own_descendants_named("qemu-i386").empty()) << "runs under qemu";

  control->sendEvent(UIEV_STEP_KIND2, thread->threadId(), view);
  pump();
  thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(stopLine(*thread, view), line + 1);

  // Exit, not attached: no question.
  exitSession(control);

  // The settings file of the session (named after the debugger, beside the
  // program's profile), as the checker reads it.
  std::vector<fs::path> settings;
  for (const auto &entry : fs::recursive_directory_iterator(config))
    if (entry.path().extension().string().rfind(".@w", 0) == 0 &&
        entry.path().stem().string() == name)
      settings.push_back(entry.path());
  std::string found;
  for (const fs::path &path : settings)
    found += path.string() + "\n";
  ASSERT_EQ(settings.size(), 1u) << found;
  const std::string check = "/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                            "/tools/dbgui/settings_check.py' '" + settings[0].string() +
                            "' > /dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_TRUE(test_processes::own_descendants_named("qemu-i386").empty());
  fs::remove_all(config);
}

TEST(DbguiOnQemu, RunToTheEndShowsThatTheProgramHasEnded) {
  // A first start: no configuration folder yet.
  const fs::path config = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "dbgui_qemu_end" / "orx";
  fs::remove_all(config.parent_path());
  ::setenv("ORX_CONFIG_DIR", config.c_str(), 1);
  ASSERT_EQ(::chdir(ORX_DEBUGGEE_DIR), 0);
  std::string program = "dbg_basic.exe";
  std::string name = "dbgui";
  std::vector<char *> argv{name.data(), program.data(), nullptr};
  auto control = startSession(argv);
  SessionCleanup cleanup{control};
  DebuggeeProcess *process = firstProcess(*control);
  ASSERT_NE(process, nullptr) << programEndCode() << "\n" << shownBoxes();
  EXPECT_TRUE(fs::is_directory(config / "dprofile"));
  OrxResetMessageBoxes();
  control->sendEvent(UIEV_RUN, process->currentThreadId(), 0);
  pump();
  // The end is told, with the program's exit code, and no box asks for an
  // answer: the start-up dialog alone asks for the next program.
  EXPECT_EQ(shownBoxes(), "");
  EXPECT_EQ(control->eventText(), "The program has ended with exit code 7.");
  EXPECT_TRUE(test_processes::own_descendants_named("qemu-i386").empty()) << "the program ended";
  ASSERT_NE(control->dialogManager(), nullptr);
  EXPECT_TRUE(control->dialogManager()->isModalDialogOpen());
  control.reset();
  programSessionParts().destroyApplication();
  removeWindowBuilders();
  pump();
  fs::remove_all(config.parent_path());
}

// Where the road's window images and tree dumps go.
fs::path roadFolder() { return fs::path(std::getenv("ORX_TEST_TMPDIR")) / "dbgui_road"; }

// The window's image and its tree dump at one step of the road.
std::string saveStep(IWindow *window, const std::string &step) {
  pump();
  const fs::path image = roadFolder() / (step + ".png");
  EXPECT_TRUE(saveWindowImage(window->handle(), image.c_str())) << step;
  const std::string dump = OrxDumpWindowTree(window->handle(), true);
  std::ofstream(roadFolder() / (step + ".txt")) << dump;
  return dump;
}

// The newest shown top-level window whose title holds TEXT, as a class
// library window.
IWindow *topWindowNamed(const std::string &text) {
  struct Search {
    std::string text;
    std::vector<HWND> found;
  } search{text, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto *s = reinterpret_cast<Search *>(param);
        char title[256] = {};
        GetWindowTextA(window, title, sizeof title);
        if (IsWindowVisible(window) && std::string(title).find(s->text) != std::string::npos)
          s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found.empty() ? nullptr : IWindow::windowWithHandle(search.found.back());
}

ProgramViewWindow *programView(DebuggeeThread &thread, uint16_t view) {
  const PartViewSet *set = thread.viewSet(thread.stopPart());
  return set == nullptr ? nullptr : dynamic_cast<ProgramViewWindow *>(set->view(view));
}

TEST(DbguiRoad, ACProgramWithDebugDataFromItsFirstStartToItsEnd) {
  const fs::path config = roadFolder() / "config";
  fs::remove_all(roadFolder());
  fs::create_directories(roadFolder());
  ::setenv("ORX_CONFIG_DIR", config.c_str(), 1);
  ASSERT_EQ(::chdir(ORX_DEBUGGEE_DIR), 0);
  // The ELF program itself, by its absolute path: its twin is made from its
  // DWARF.
  // (A copy away from the twin without debug data built beside it.)
  fs::create_directories(roadFolder() / "program");
  fs::copy_file(fs::path(ORX_DEBUGGEE_DIR) / "dbg_road", roadFolder() / "program" / "road");
  std::string program = (roadFolder() / "program" / "road").string();
  std::string name = "dbgui";
  std::vector<char *> argv{name.data(), program.data(), nullptr};
  auto control = startSession(argv);
  SessionCleanup cleanup{control};
  DebuggeeProcess *process = firstProcess(*control);
  ASSERT_NE(process, nullptr) << programEndCode() << "\n" << shownBoxes();
  DebuggeeThread *thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(fs::is_directory(config / "dprofile"));
  // Stopped at main: its source view, with the execution line on main.
  constexpr uint16_t sourceView = 1;
  ASSERT_EQ(stopLine(*thread, sourceView), 22u) << shownBoxes();
  ProgramViewWindow *view = programView(*thread, sourceView);
  ASSERT_NE(view, nullptr) << shownBoxes();
  EXPECT_NE(view->sourceFileName(0).find("DBG_ROAD.C"), std::string::npos)
      << view->sourceFileName(0);
  EXPECT_EQ(view->currentFileIndex(), 0u);
  saveStep(view, "01_main");
  EXPECT_EQ(shownBoxes().find("severe"), std::string::npos) << shownBoxes();

  // A double click in the prefix of line 15, in sum_list, sets a line
  // breakpoint.
  SourceTextPage *page = view->page(0);
  ASSERT_NE(page, nullptr);
  SourceTextControl &text = page->control();
  const SourceTextLayout::Span row = text.layout().rowOf(15);
  const LONG x = (text.layout().prefixLeft + text.layout().prefixRight) / 2;
  const LONG y = (row.top + row.bottom) / 2;
  const ORX_INPUT clicks[] = {{ORX_INPUT_BUTTON_DOWN, text.handle(), x, y, ORX_BUTTON_LEFT, 0},
                              {ORX_INPUT_BUTTON_UP, text.handle(), x, y, ORX_BUTTON_LEFT, 0},
                              {ORX_INPUT_BUTTON_DOWN, text.handle(), x, y, ORX_BUTTON_LEFT, 0},
                              {ORX_INPUT_BUTTON_UP, text.handle(), x, y, ORX_BUTTON_LEFT, 0}};
  ASSERT_EQ(OrxSendInput(4, clicks), 4u);
  pump();
  ASSERT_EQ(process->breakpointList()->breakpoints().size(), 1u) << shownBoxes();
  const BreakpointList::Breakpoint &set = process->breakpointList()->breakpoints().begin()->second;
  EXPECT_EQ(set.type, BreakpointRecord::line);
  saveStep(view, "02_breakpoint");

  // Run stops there.
  control->sendEvent(UIEV_RUN, thread->threadId(), 0);
  pump();
  thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(stopLine(*thread, sourceView), 15u) << shownBoxes();
  view = programView(*thread, sourceView);
  ASSERT_NE(view, nullptr) << shownBoxes();
  saveStep(view, "03_run");

  // A step over moves the execution line one line.
  control->sendEvent(UIEV_STEP_KIND2, thread->threadId(), sourceView);
  pump();
  thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(stopLine(*thread, sourceView), 16u) << shownBoxes();
  saveStep(view, "04_step");

  // The local variables of sum_list, with their values.
  thread->showLocalsMonitor();
  pump();
  IWindow *locals = topWindowNamed("Local Variables - Thread:");
  ASSERT_NE(locals, nullptr) << shownBoxes();
  const std::string localsDump = saveStep(locals, "05_locals");
  // After one pass of the loop: total is bias plus the first value.
  for (const char *row : {"item \"total \t6 ", "item \"bias \t1 ", "item \"> p \t0x"})
    EXPECT_NE(localsDump.find(row), std::string::npos) << row << "\n" << localsDump;

  // A program monitor of p->next->value: 7.
  MonitorModel *model = monitorModelOf(*process);
  ASSERT_NE(model, nullptr);
  MonitorContext context;
  context.threadId = thread->threadId();
  context.viewNumber = sourceView;
  context.partId = thread->stopPart();
  context.fileIndex = 0;
  context.line = 16;
  EXPECT_NE(model->openProgramMonitor("p->next->value", context, view), 0) << shownBoxes();
  pump();
  IWindow *monitor = topWindowNamed("Program Monitor");
  ASSERT_NE(monitor, nullptr) << shownBoxes();
  const std::string monitorDump = saveStep(monitor, "06_program_monitor");
  EXPECT_NE(monitorDump.find("item \"p->next->value \t7 "), std::string::npos) << monitorDump;

  // A storage window over the global counter shows its bytes.
  StorageWindowManager *storage = process->storageManager();
  ASSERT_NE(storage, nullptr);
  EXPECT_NE(storage->openWindowFor("&counter", context, view), 0) << shownBoxes();
  pump();
  IWindow *bytes = topWindowNamed("&counter ");
  ASSERT_NE(bytes, nullptr) << shownBoxes();
  const std::string storageDump = saveStep(bytes, "07_storage");
  char counterRow[32];
  std::snprintf(counterRow, sizeof counterRow, "item \"%08X\t34120000\t",
                nm_address(std::string(ORX_DEBUGGEE_DIR) + "/dbg_road", "counter"));
  EXPECT_NE(storageDump.find(counterRow), std::string::npos) << counterRow << "\n" << storageDump;

  // The call stack: sum_list called from main.
  thread->showStack();
  pump();
  auto *stacks = dynamic_cast<StackManager *>(thread->stackManager());
  ASSERT_NE(stacks, nullptr);
  IWindow *stack = stacks->window();
  ASSERT_NE(stack, nullptr) << shownBoxes();
  const std::string stackDump = saveStep(stack, "08_stack");
  EXPECT_GT(stack->size().width(), 0) << stackDump;
  EXPECT_GT(stack->size().height(), 0) << stackDump;
  for (const char *function : {"\tsum_list\t", "\tmain\t"})
    EXPECT_NE(stackDump.find(function), std::string::npos) << function << "\n" << stackDump;

  // Run to the end.
  OrxResetMessageBoxes();
  control->sendEvent(UIEV_RUN, thread->threadId(), 0);
  pump();
  control->sendEvent(UIEV_RUN, process->currentThreadId(), 0);
  pump();
  EXPECT_EQ(shownBoxes().find("The program has ended"), std::string::npos) << shownBoxes();
  EXPECT_EQ(control->eventText().rfind("The program has ended with exit code ", 0), 0u)
      << control->eventText();
  EXPECT_TRUE(test_processes::own_descendants_named("qemu-i386").empty());
  // The start-up dialog asks for the next program; the user cancels it and
  // exits: the program ends with 0.
  ASSERT_NE(control->dialogManager(), nullptr);
  ASSERT_TRUE(control->dialogManager()->isModalDialogOpen());
  control->dialogManager()->postCommandToTop(2);
  pump();
  EXPECT_FALSE(control->dialogManager()->isModalDialogOpen());
  exitSession(control);
  // As the program's main answers it.
  EXPECT_EQ(programEndRequested() ? programEndCode() : 0, 0) << shownBoxes();
  if (HasFailure())
    return;

  // The second session restores the program view from the profile, at the
  // place it had.
  control = startSession(argv);
  process = firstProcess(*control);
  ASSERT_NE(process, nullptr) << programEndCode() << "\n" << shownBoxes();
  thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  view = programView(*thread, sourceView);
  ASSERT_NE(view, nullptr) << shownBoxes();
  EXPECT_EQ(stopLine(*thread, sourceView), 22u);
  saveStep(view, "09_second_session");
  // The breakpoint in sum_list is set again.
  ASSERT_EQ(process->breakpointList()->breakpoints().size(), 1u) << shownBoxes();
  EXPECT_EQ(process->breakpointList()->breakpoints().begin()->second.type, BreakpointRecord::line);
  // And the windows open at the end: the locals and the call stack.
  EXPECT_NE(topWindowNamed("Local Variables - Thread:"), nullptr) << shownBoxes();
  stacks = dynamic_cast<StackManager *>(thread->stackManager());
  ASSERT_NE(stacks, nullptr);
  EXPECT_NE(stacks->window(), nullptr);
  exitSession(control);
}

// The road at machine level: a program without debug data, stopped at its
// first instruction.
TEST(DbguiRoad, MachineLevelFromTheFirstInstruction) {
  const fs::path config = roadFolder() / "machine_config";
  fs::remove_all(config);
  ::setenv("ORX_CONFIG_DIR", config.c_str(), 1);
  ASSERT_EQ(::chdir(ORX_DEBUGGEE_DIR), 0);
  const std::string header =
      tool_output("readelf -h '" + std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic'");
  const size_t at = header.find("Entry point address:");
  ASSERT_NE(at, std::string::npos) << header;
  const uint32_t entry = std::strtoul(header.c_str() + at + 20, nullptr, 16);
  std::string option = "-i";
  std::string program = "dbg_basic.exe";
  std::string name = "dbgui";
  std::vector<char *> argv{name.data(), option.data(), program.data(), nullptr};
  auto control = startSession(argv);
  SessionCleanup cleanup{control};
  DebuggeeProcess *process = firstProcess(*control);
  ASSERT_NE(process, nullptr) << programEndCode() << "\n" << shownBoxes();
  DebuggeeThread *thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  constexpr uint16_t disassembly = 2;
  const uint32_t line = stopLine(*thread, disassembly);
  ASSERT_NE(line, 0u);
  ProgramViewWindow *view = programView(*thread, disassembly);
  ASSERT_NE(view, nullptr) << shownBoxes();
  saveStep(view, "m01_first_instruction");
  // The registers window, with EIP at the first instruction: the status and
  // instruction group is shown beside the general purpose one by default.
  const RegistersWindowSettings &groups = control->settingsManager->registersSettings(true);
  ASSERT_EQ(groups.groupCount, 2u);
  EXPECT_EQ(std::set<uint32_t>(groups.groupId.begin(), groups.groupId.begin() + 2),
            (std::set<uint32_t>{1, 2}));
  thread->showRegistersWindow();
  pump();
  ASSERT_NE(thread->registersWindow(), nullptr) << shownBoxes();
  const std::string registers = saveStep(&thread->registersWindow()->frame(), "m02_registers");
  EXPECT_NE(registers.find("item \"ESP\t"), std::string::npos) << registers;
  EXPECT_EQ(eipRowOf(registers), entry) << registers;

  // An instruction step moves the execution line to the next instruction,
  // and EIP in the registers window.
  control->sendEvent(UIEV_STEP_KIND2, thread->threadId(), disassembly);
  pump();
  thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(stopLine(*thread, disassembly), line + 1);
  saveStep(view, "m03_step");
  ASSERT_NE(thread->registersWindow(), nullptr);
  const std::string stepped = saveStep(&thread->registersWindow()->frame(), "m04_registers");
  const uint32_t next = eipRowOf(stepped);
  EXPECT_GT(next, entry) << stepped;
  EXPECT_LT(next, entry + 16) << "one instruction on";
  // As the engine has it.
  thread->registersWindow()->frame().close();
  pump();
  EXPECT_EQ(eipOf(*control, thread->threadId()), next);
  EXPECT_EQ(shownBoxes().find("severe"), std::string::npos) << shownBoxes();
  exitSession(control);
}

// A registers window still open when the debugger ends goes with its thread,
// after the control object: it saves its place to nothing, and what it asks
// is answered as by a session that has ended.
TEST(DbguiOnQemu, ARegistersWindowOpenAtTheEndGoesAfterTheControlObject) {
  const fs::path config = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "dbgui_registers_at_end";
  fs::remove_all(config);
  fs::create_directories(config);
  ::setenv("ORX_CONFIG_DIR", config.c_str(), 1);
  ASSERT_EQ(::chdir(ORX_DEBUGGEE_DIR), 0);
  std::string name = "dbgui", program = "dbg_basic.exe";
  std::vector<char *> argv{name.data(), program.data(), nullptr};
  auto control = startSession(argv);
  SessionCleanup cleanup{control};
  DebuggeeProcess *process = firstProcess(*control);
  ASSERT_NE(process, nullptr) << programEndCode() << "\n" << shownBoxes();
  DebuggeeThread *thread = process->findThread(process->currentThreadId());
  ASSERT_NE(thread, nullptr);
  thread->showRegistersWindow();
  pump();
  ASSERT_NE(thread->registersWindow(), nullptr) << shownBoxes();

  control->sendEvent(UIEV_EXIT, 0, 0);
  IApplication::current().run();
  const std::shared_ptr<SessionServices> services = control->sharedServices();
  control.reset();
  EXPECT_EQ(services->settingsManager(), nullptr);
  EXPECT_EQ(services->dialogManager(), nullptr);
  EXPECT_FALSE(services->isRequestPending());
  EXPECT_EQ(services->toolkitHandle(), -1);
  EXPECT_EQ(services->waitForEngineReply(0, nullptr, {}), TKRC_ENGINE_NOT_CONNECTED);
  services->sendEvent(UIEV_EXIT, 0, 0); // reaches nothing
  programSessionParts().destroyApplication();
  removeWindowBuilders();
  pump();
  EXPECT_EQ(shownBoxes().find("severe"), std::string::npos) << shownBoxes();
  fs::remove_all(config);
}

} // namespace
