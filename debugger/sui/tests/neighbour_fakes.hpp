// Recording stand-ins for the parts of the window program that later issues
// build (session start, reply processing, the Application, the session
// control window, the owned managers and the window services).
#pragma once

#include "control/control_object.hpp"
#include "model/application.hpp"
#include "model/thread_reg_hook.hpp"
#include "recording_dialog_manager.hpp"
#include "recording_session_parts.hpp"
#include "recording_session_windows.hpp"
#include "services/session_control_window.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fakes {

// Every call of a stand-in, in order, as "name(arguments)".
std::vector<std::string> &calls();
void record(const std::string &call);
bool called(const std::string &call);
size_t count(const std::string &prefix);

class RecordingApplication : public Application {
public:
  using Application::Application;
  void step(int stepKind, unsigned long threadId, unsigned long viewNumber, int flags) override;
  void beginExecution(int generalOption, int runFlag) override;
  void applyExceptionChoice(unsigned eventNumber) override;
  void runAllThreads(unsigned long value) override;
  void showRunningDisplay(int flag) override;
  void startProgram() override;
  bool showCurrentLocation() override;
  void endExecution(int windowFlag, int stoppedFlag) override;
  void run() override;
  void halt() override;
  void setFontForAllWindows(const IFont &font) override;
  void saveAllPositions() override;
  void runToLocation(unsigned long threadId, unsigned long view) override;
  void setCurrentThread(unsigned long threadId) override;
  void threadsChanged() override;
  void walkChangedModules() override;
  void walkChangedParts() override;
  void stacksChanged() override;
  void storageChanged() override;
  void breakpointsChanged() override;
  void registersChanged() override;
};

class RecordingSessionWindow : public SessionControlWindow {
public:
  void showBusyMessage(unsigned long messageId, int running) override;
  void showReadyMessage() override;
  void setToolBarRunning(int flag) override;
  void setToolBarStopped(int flag) override;
  void refreshContainers(int resort, int refill) override;
  void restoreFromMinimized() override;
  void minimize() override;
  void focusWithProgramView() override;
  void disableToolBarButtons() override;
  void close() override;
  void setTitleText(const std::string &title) override;
  void updateThreadsContainer() override;
  void updateModulesInComponents() override;
  void updatePartsInComponents() override;
  void rebuildProcessList() override;
  void showStatusText(int textNumber, int emphasis) override;
  void resetStatus() override;
  void takeProgramName(const std::string &program) override;
};

// The dialog manager's answers are the recording manager's (modalDialogOpen,
// findDialog, numberEntryAnswer, dialogAnswer, promptAnswers, entryChooser).
struct Settings : DialogAnswers {
  // A stop dialog notes the request flags while it is up.
  Settings();
  // createApplication makes a RecordingApplication (owned here).
  bool createApplications = true;
  // What Application::step does besides recording (a request, say).
  std::function<void()> onStep;
  // What processReply does besides recording.
  std::function<void()> onProcessReply;
  // Whether the current thread can show where it stands.
  bool hasCurrentThread = true;
  // Whether the control object's reply processing runs (otherwise the
  // reply is only recorded).
  bool realReplies = false;
  // Whether closing and the ends of a process or program run for real.
  bool realControl = false;
  // The request flags while a stop dialog was up.
  std::pair<int, int> flagsDuringDialog{-1, -1};
};
Settings &settings();

// A recording dialog manager over SERVICES: its calls go to calls(), its
// answers come from settings() and its release is counted in releases().
std::unique_ptr<DialogManager> makeDialogManager(SessionServices &services);

// A registers window a test's registers hook makes: it registers with its
// thread and records what it is told ("updateRegister(1)" ...).
class RecordingRegistersWindow : public ThreadRegistersWindow {
public:
  RecordingRegistersWindow(DebuggeeThread &thread, int requestFinished, void *record);
  ~RecordingRegistersWindow() override;
  void updateRegister(int requestFinished) override;
  void setDisplayPercentage() override;
  IFrameWindow &frame() override;
  void discard() override;
  void setWindowFont(const IFont &font) override;
  void saveWindowPlacement() override;
  void saveToProfile() override;
  DebuggeeThread &thread;
  int madeWithRequestFinished;
  void *record;

private:
  std::unique_ptr<IFrameWindow> frame_;
};
// The windows made and not discarded, oldest first.
std::vector<std::unique_ptr<RecordingRegistersWindow>> &registersWindows();

// The control object of the tests: records each reply the wait hands over
// and processes it only when asked to.
class RecordingControl : public ControlObjectWindow {
public:
  // Hands the control object the recording session windows.
  RecordingControl(int argc, char **argv, SessionPartMaker &parts);
  void processReply(int applyChanges, int showMessage, int code, void *target,
                    uint16_t rc) override;
  void closeDebugger(bool confirm) override;
  void processEnded() override;
  void programEnded() override;
  void detachProcess(unsigned long process) override;
  void attachProcess(unsigned long process) override;
  void switchProcess(unsigned long processId) override;
  void restartAfterEnd() override;
  void runCommand() override;
  void runToLocation(unsigned long threadId, unsigned long view) override;
  void runOn(unsigned long threadId, unsigned long value) override;
  // The session start's manager is a recording one.
  std::unique_ptr<DialogManager> makeDialogManager() override;
};

// What the tests' control objects are made with: it records to calls(), and
// reset makes its Application a RecordingApplication and its session window
// sessionWindow().
RecordingSessionParts &parts();
// The Application the parts made (null before), and a session window owned
// here; the control object only refers to them.
RecordingApplication *application();
RecordingSessionWindow &sessionWindow();

// The session windows every RecordingControl is handed: their calls go to
// calls().
RecordingSessionWindows &sessionWindows();

// Releases of the owned parts.
struct Releases {
  int dialogManager = 0;
};
Releases &releases();

// showRunningDisplay calls, readable from a test's clock thread.
std::atomic<int> &runningDisplays();

void reset();

} // namespace fakes

#include "profile/profile_record.hpp"

namespace fakes {

// The profile record kinds of the tests: every top-level code but the
// status-information window's (42263), which stands for a kind not built.
// The body is one 4-byte value; restoring records "restore(CODE,VALUE)".
class FakeProfileRecord : public ProfileRecord {
public:
  FakeProfileRecord(uint16_t code, uint32_t value = 0) : ProfileRecord(code), value(value) {}
  ~FakeProfileRecord() override;
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;
  uint32_t value;
};
// Destroyed fake records.
int &destroyedProfileRecords();
// A fake record of CODE, as the tests' profiles hold them (none for a code
// that cannot stand in a file).
std::unique_ptr<ProfileRecord> makeFakeProfileRecord(uint16_t code);

} // namespace fakes

#include "model/debuggee_module.hpp"
#include "model/debuggee_process.hpp"

#include <map>

// A process of the tests that holds nothing of the engine's.
class TestProcess : public DebuggeeProcess {
public:
  TestProcess() = default;
  explicit TestProcess(SessionServices &services) : DebuggeeProcess(services) {}
};
