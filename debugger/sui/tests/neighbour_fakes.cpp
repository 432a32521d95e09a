#include "neighbour_fakes.hpp"

#include "control/control_object.hpp"
#include "iframe.hpp"
#include "model/debuggee_thread.hpp"
#include "services/assertion_report.hpp"
#include "services/ui_events.hpp"

#include "bindings/neighbour_tks.hpp"
#include "control/session_parts.hpp"
#include "profile/profile_windows.hpp"
#include "settings/profile_stream.hpp"
#include "windows/window_services.hpp"
#include <ifont.hpp>
#include <orxdftk1.h>

#include <algorithm>

namespace fakes {
namespace {
// Arguments convert to unsigned long first, so a negative int is logged as a large number: -1
// becomes 4294967295 where that type has 32 bits.
std::string n(unsigned long value) { return std::to_string(value); }
// What the tests' control objects are made with, as reset makes it: a
// RecordingApplication unless the settings say otherwise, and the session
// window owned here.
void prepareParts(RecordingSessionParts &parts) {
  // The factory and the session window are set after reset, so they hold whatever reset leaves
  // behind.
  parts.reset();
  parts.makeApplication = [](SessionServices &services) -> std::unique_ptr<Application> {
    // Read when an Application is asked for, not when the factory is installed, so a test can
    // still clear createApplications after reset().
    if (!settings().createApplications)
      return nullptr;
    return std::make_unique<RecordingApplication>(services);
  };
  parts.sessionWindow = &sessionWindow();
}
} // namespace

std::vector<std::string> &calls() {
  static std::vector<std::string> list;
  return list;
}
void record(const std::string &call) { calls().push_back(call); }
// Compares the whole text: called("step") does not find "step(1,2,3,0)".
bool called(const std::string &call) {
  return std::find(calls().begin(), calls().end(), call) != calls().end();
}
size_t count(const std::string &prefix) {
  // rfind with position 0 matches at the start only. So "runToLocation(" leaves out
  // "Application::runToLocation(1,2)", while "run" counts "run()" and "runCommand()" alike. An
  // empty prefix counts every call.
  return static_cast<size_t>(std::count_if(calls().begin(), calls().end(),
                                           [&](const auto &c) { return c.rfind(prefix, 0) == 0; }));
}

Settings::Settings() {
  // The hook captures nothing and looks settings() up when it runs. That matters because reset()
  // assigns from a temporary Settings: a captured this would point at the temporary.
  whileStopDialog = [](SessionServices &services) {
    settings().flagsDuringDialog = {services.isRequestPending(), services.isInReplyDialog()};
  };
}
Settings &settings() {
  static Settings s;
  return s;
}
std::unique_ptr<DialogManager> makeDialogManager(SessionServices &services) {
  // The release counter goes in as a pointer into releases(). reset() assigns to that same object,
  // so the pointer stays valid for a manager that lives across a reset.
  return std::make_unique<RecordingDialogManager>(services, calls(), settings(),
                                                  &releases().dialogManager);
}
Releases &releases() {
  static Releases r;
  return r;
}
RecordingSessionParts &parts() {
  static RecordingSessionParts made(calls());
  return made;
}
RecordingApplication *application() {
  // Null when there is no Application, and also when the one there is not a RecordingApplication.
  return dynamic_cast<RecordingApplication *>(parts().application());
}
RecordingSessionWindow &sessionWindow() {
  static RecordingSessionWindow window;
  return window;
}

std::atomic<int> &runningDisplays() {
  static std::atomic<int> count{0};
  return count;
}

void reset() {
  runningDisplays() = 0;
  calls().clear();
  // The fresh Settings brings its constructor's whileStopDialog hook back and drops the onStep and
  // onProcessReply of the test before.
  settings() = Settings{};
  releases() = Releases{};
  prepareParts(parts());
  destroyedProfileRecords() = 0;
  RecordingSessionWindows &windows = sessionWindows();
  // Assigned into the existing object rather than replaced, because a control object is handed a
  // reference to it.
  windows = RecordingSessionWindows(calls());
#ifndef ORX_RECORDED_PROFILE_WINDOWS
  // The tests' profiles hold fake records; the records read back open real windows.
  windows.recordKinds = makeFakeProfileRecord;
  windows.openers = &programProfileWindows();
#endif
}

RecordingSessionWindows &sessionWindows() {
  static RecordingSessionWindows windows(calls());
  return windows;
}

// The session windows are the shared ones whatever parts the caller passes in.
RecordingControl::RecordingControl(int argc, char **argv, SessionPartMaker &parts)
    : ControlObjectWindow(argc, argv, parts, sessionWindows()) {}

void RecordingApplication::step(int stepKind, unsigned long threadId, unsigned long viewNumber,
                                int flags) {
  record("step(" + n(stepKind) + "," + n(threadId) + "," + n(viewNumber) + "," + n(flags) + ")");
  // The hook runs after the recording, so whatever it records itself stands behind the step in
  // calls(). run() uses the same hook.
  if (settings().onStep)
    settings().onStep();
}
void RecordingApplication::beginExecution(int generalOption, int runFlag) {
  record("beginExecution(" + n(generalOption) + "," + n(runFlag) + ")");
}
void RecordingApplication::applyExceptionChoice(unsigned eventNumber) {
  record("applyExceptionChoice(" + n(eventNumber) + ")");
}
void RecordingApplication::runAllThreads(unsigned long value) {
  record("runAllThreads(" + n(value) + ")");
}
void RecordingApplication::showRunningDisplay(int flag) {
  record("showRunningDisplay(" + n(flag) + ")");
  // The list of calls is a plain vector without a lock; this atomic is what another thread can
  // poll.
  ++runningDisplays();
}

void RecordingSessionWindow::showBusyMessage(unsigned long messageId, int running) {
  record("showBusyMessage(" + n(messageId) + "," + n(running) + ")");
}
void RecordingSessionWindow::showReadyMessage() { record("showReadyMessage()"); }
void RecordingSessionWindow::setToolBarRunning(int flag) {
  record("setToolBarRunning(" + n(flag) + ")");
}
void RecordingSessionWindow::setToolBarStopped(int flag) {
  record("setToolBarStopped(" + n(flag) + ")");
}
void RecordingSessionWindow::refreshContainers(int resort, int refill) {
  record("refreshContainers(" + n(resort) + "," + n(refill) + ")");
}
void RecordingSessionWindow::restoreFromMinimized() { record("restoreFromMinimized()"); }
// Logged under a name of its own, so a test has to look for "closeSessionWindow()", not "close()".
void RecordingSessionWindow::close() { record("closeSessionWindow()"); }

} // namespace fakes

using fakes::record;

namespace fakes {

FakeProfileRecord::~FakeProfileRecord() { ++destroyedProfileRecords(); }
void FakeProfileRecord::restore(DebuggeeProcess &) {
  record("restore(" + std::to_string(recordCode()) + "," + std::to_string(value) + ")");
}
void FakeProfileRecord::writeBody(ProfileOutputStream &stream) const {
  // The body is this one value, and readBody must take back exactly what is written here, or the
  // records behind it in the stream would be read from the wrong place.
  writeProfileULong(stream, value);
}
void FakeProfileRecord::readBody(ProfileInputStream &stream) { readProfileULong(stream, value); }
int &destroyedProfileRecords() {
  static int count = 0;
  return count;
}
std::unique_ptr<ProfileRecord> makeFakeProfileRecord(uint16_t code) {
  // The two monitors of a program view are read inside its record.
  const bool nested = code == PROFREC_VIEW_MONITOR || code == PROFREC_POPUP_MONITOR;
  // PROFREC_STATUS_INFO is refused whatever else holds for it, while the two monitor codes pass
  // although they need not be top-level. Callers have to expect null.
  if ((!isTopLevelProfileRecord(code) && !nested) || code == PROFREC_STATUS_INFO)
    return nullptr;
  return std::make_unique<FakeProfileRecord>(code);
}

} // namespace fakes

namespace fakes {

std::vector<std::unique_ptr<RecordingRegistersWindow>> &registersWindows() {
  // This list owns the windows, so erasing an entry destroys its window. Whoever makes one puts it
  // here if discard() is to find it.
  static std::vector<std::unique_ptr<RecordingRegistersWindow>> windows;
  return windows;
}

// THREAD is kept as a reference and used again in the destructor, so the window has to be
// destroyed before its thread.
RecordingRegistersWindow::RecordingRegistersWindow(DebuggeeThread &thread, int requestFinished,
                                                   void *record)
    : thread(thread), madeWithRequestFinished(requestFinished), record(record) {
  thread.setRegistersWindow(this);
}
RecordingRegistersWindow::~RecordingRegistersWindow() {
  // Clears the thread's pointer only while it still names this window. If a second window has
  // registered with the same thread since, its registration stays.
  if (thread.registersWindow() == this)
    thread.clearRegistersWindow();
}
void RecordingRegistersWindow::updateRegister(int requestFinished) {
  // The qualification is needed: inside this class the plain name record is the void pointer
  // member, which hides the function.
  fakes::record("updateRegister(" + std::to_string(requestFinished) + ")");
}
void RecordingRegistersWindow::setDisplayPercentage() { fakes::record("setDisplayPercentage()"); }
IFrameWindow &RecordingRegistersWindow::frame() {
  // Made on the first request and kept, so later calls return the same frame and a test that never
  // asks for it creates no window.
  if (!frame_)
    frame_ = std::make_unique<IFrameWindow>(42248, IWindow::desktopWindow(), nullptr);
  return *frame_;
}
void RecordingRegistersWindow::setWindowFont(const IFont &) {
  fakes::record("registersWindow.setWindowFont()");
}
void RecordingRegistersWindow::saveWindowPlacement() {
  fakes::record("registersWindow.saveWindowPlacement()");
}
void RecordingRegistersWindow::saveToProfile() { fakes::record("registersWindow.saveToProfile()"); }
void RecordingRegistersWindow::discard() {
  // Recorded before the search, so the call is logged even for a window that is not in the list;
  // such a window is not destroyed.
  fakes::record("discard()");
  auto &windows = registersWindows();
  for (auto it = windows.begin(); it != windows.end(); ++it)
    if (it->get() == this) {
      windows.erase(it); // deletes this
      // The erase has destroyed this object and made the iterator invalid, so neither may be
      // touched again and the loop cannot go on.
      return;
    }
}

} // namespace fakes

namespace fakes {

void RecordingApplication::startProgram() { record("startProgram()"); }
bool RecordingApplication::showCurrentLocation() {
  record("showCurrentLocation()");
  // The answer comes from settings(), so a test chooses the path its caller takes; the call is
  // logged either way.
  return settings().hasCurrentThread;
}
void RecordingSessionWindow::setTitleText(const std::string &title) {
  record("setTitleText(" + title + ")");
}

} // namespace fakes

namespace fakes {

void RecordingApplication::setCurrentThread(unsigned long threadId) {
  record("setCurrentThread(" + std::to_string(threadId) + ")");
}
void RecordingApplication::threadsChanged() { record("threadsChanged()"); }
void RecordingApplication::walkChangedModules() { record("walkChangedModules()"); }
void RecordingApplication::walkChangedParts() { record("walkChangedParts()"); }
void RecordingApplication::stacksChanged() { record("stacksChanged()"); }
void RecordingApplication::storageChanged() { record("storageChanged()"); }
void RecordingApplication::breakpointsChanged() { record("breakpointsChanged()"); }
void RecordingApplication::registersChanged() { record("registersChanged()"); }

void RecordingSessionWindow::updateThreadsContainer() { record("updateThreadsContainer()"); }
void RecordingSessionWindow::updateModulesInComponents() { record("updateModulesInComponents()"); }
void RecordingSessionWindow::updatePartsInComponents() { record("updatePartsInComponents()"); }
void RecordingSessionWindow::rebuildProcessList() { record("rebuildProcessList()"); }
void RecordingSessionWindow::showStatusText(int textNumber, int emphasis) {
  record("showStatusText(" + std::to_string(textNumber) + "," + std::to_string(emphasis) + ")");
}
void RecordingSessionWindow::resetStatus() { record("resetStatus()"); }
void RecordingSessionWindow::takeProgramName(const std::string &program) {
  record("takeProgramName(" + program + ")");
}

} // namespace fakes

void fakes::RecordingControl::processReply(int applyChanges, int showMessage, int code,
                                           void *target, uint16_t rc) {
  // TARGET is left out, since an address would differ from run to run. The entry is
  // "processReply(applyChanges,showMessage,code,rc)", for example "processReply(1,0,5,0)".
  record("processReply(" + std::to_string(applyChanges) + "," + std::to_string(showMessage) + "," +
         std::to_string(code) + "," + std::to_string(rc) + ")");
  // The real processing comes after the recording, so the calls it causes follow this entry. The
  // hook below runs last, whether or not the reply was processed.
  if (settings().realReplies)
    ControlObjectWindow::processReply(applyChanges, showMessage, code, target, rc);
  if (settings().onProcessReply)
    settings().onProcessReply();
}

std::unique_ptr<DialogManager> fakes::RecordingControl::makeDialogManager() {
  // Qualified because the member of the same name hides the free function; unqualified, the call
  // with an argument would not compile.
  return fakes::makeDialogManager(services());
}

void fakes::RecordingControl::closeDebugger(bool confirm) {
  record(confirm ? "closeDebugger(1)" : "closeDebugger(0)");
  // realControl is separate from realReplies: a test can process replies for real and still only
  // record the closing and ending they lead to.
  if (settings().realControl)
    ControlObjectWindow::closeDebugger(confirm);
}
void fakes::RecordingControl::processEnded() {
  record("processEnded()");
  if (settings().realControl)
    ControlObjectWindow::processEnded();
}
void fakes::RecordingControl::programEnded() {
  record("programEnded()");
  if (settings().realControl)
    ControlObjectWindow::programEnded();
}
// PARAMS and ARGS are passed with their parentheses, which keeps the commas inside them from
// splitting the macro's arguments. TEXT is evaluated in the generated body, where the parameter
// names are in scope.
#define FORWARD(name, params, args, text)                                                          \
  void fakes::RecordingControl::name params {                                                      \
    record(text);                                                                                  \
    if (settings().realControl)                                                                    \
      ControlObjectWindow::name args;                                                              \
  }
// With process 5 this logs "detachProcess(5)" and, only under realControl, goes on to
// ControlObjectWindow::detachProcess(5).
FORWARD(detachProcess, (unsigned long p), (p), "detachProcess(" + std::to_string(p) + ")")
FORWARD(attachProcess, (unsigned long p), (p), "attachProcess(" + std::to_string(p) + ")")
FORWARD(switchProcess, (unsigned long p), (p), "switchProcess(" + std::to_string(p) + ")")
FORWARD(restartAfterEnd, (), (), "restartAfterEnd()")
FORWARD(runCommand, (), (), "runCommand()")
FORWARD(runToLocation, (unsigned long t, unsigned long v), (t, v),
        "runToLocation(" + std::to_string(t) + "," + std::to_string(v) + ")")
FORWARD(runOn, (unsigned long t, unsigned long v), (t, v),
        "runOn(" + std::to_string(t) + "," + std::to_string(v) + ")")
#undef FORWARD

namespace fakes {
void RecordingApplication::endExecution(int windowFlag, int stoppedFlag) {
  record("endExecution(" + std::to_string(windowFlag) + "," + std::to_string(stoppedFlag) + ")");
}
void RecordingApplication::halt() { record("halt()"); }
void RecordingApplication::setFontForAllWindows(const IFont &font) {
  // Only the point size is logged, so two fonts of the same size look alike in calls().
  record("setFontForAllWindows(" + n(font.pointSize()) + ")");
}
void RecordingApplication::saveAllPositions() { record("saveAllPositions()"); }
void RecordingApplication::run() {
  record("run()");
  if (settings().onStep)
    settings().onStep();
}
void RecordingApplication::runToLocation(unsigned long threadId, unsigned long view) {
  // The prefix keeps this apart from RecordingControl::runToLocation, which logs
  // "runToLocation(t,v)" to the same list.
  record("Application::runToLocation(" + std::to_string(threadId) + "," + std::to_string(view) +
         ")");
}
void RecordingSessionWindow::minimize() { record("minimize()"); }
void RecordingSessionWindow::focusWithProgramView() { record("focusWithProgramView()"); }
void RecordingSessionWindow::disableToolBarButtons() { record("disableToolBarButtons()"); }
} // namespace fakes
