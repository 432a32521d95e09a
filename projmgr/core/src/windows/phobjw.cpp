// The object window and its handler: requests of launchers (30000), the
// startup lock probe (30001), the window's own events 30002 to 30004, and
// the end of a window of the manager's (30005).
#include "phobjw.hpp"

#include "iph_initial_dialog.hpp"
#include "iph_project.hpp"
#include "iph_solution.hpp"
#include "iphbadenv.hpp"
#include "iphtrwreg.hpp"
#include "ph_request_area.hpp"

#include <imsgbox.hpp>
#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>
#include <orxwenv.h>

#include <win32/process.h>
#include <win32/window.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

PHObjectWindow *pPHObjectWindow = nullptr;
HWND__ *hwndPHObject = nullptr;
// The same dialog is held in two statics, one per class. Inside PHObjectWindow the plain name
// means its own, which hides the handler's, so code that sets or clears one must do the same for
// the other.
IPHInitialDialog *PHObjectWindow::xinitDlg = nullptr;
IPHInitialDialog *PHObjectHandler::xinitDlg = nullptr;

namespace {

constexpr const char *kPhobjwComponent = "IPH3Main";
constexpr unsigned long kFileMapAllAccess = 0xF001F;
// Set once the first project has been found and announced in the environment; addProjects does
// that a single time per process.
bool firstProjectFound = false;
// The programs started in place of a window (the project guide) that still run.
std::atomic<int> guidesRunning{0};

void traceObjects(int level, const char *scope, const std::string &text) {
  IPHTrace(scope, level, kPhobjwComponent).write(text.c_str());
}

// Strips blanks at both ends only: " A B " gives "A B". Text of nothing but blanks gives an empty
// string.
std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string objectUpper(std::string text) {
  // toupper is undefined for negative values, hence the unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Each non-empty element of a ";" list as given, with one ".pxp": the
// project table keys it in lower case, the file keeps its own case.
std::vector<std::string> projectNames(const std::string &list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // "a;;b.PXP" gives "a.pxp" and "b.PXP": the empty middle element is skipped, and the suffix is
  // compared in any case. The end of the list counts as a last ";", after which start passes the
  // size and the loop ends.
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos)
      end = list.size();
    std::string name = list.substr(start, end - start);
    start = end + 1;
    if (name.empty())
      continue;
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".pxp") != 0)
      name += ".pxp";
    names.push_back(name);
  }
  return names;
}

void showMessage(unsigned long number, const char *insert = nullptr) {
  IMessageBox box(IWindow::desktopWindow());
  box.setTitle(IPHMessageText(66).data());
  box.show(IPHMessageText(number, insert).data(), IMessageBox::okButton);
}

// Test hook: with ORX_PHOBJW_DUMP_DIR set, each request area as it arrived.
void dumpRequestArea(const unsigned char *area) {
  const char *dir = std::getenv("ORX_PHOBJW_DUMP_DIR");
  if (dir == nullptr || *dir == '\0')
    return;
  // Numbers the files from request-0.bin within this process.
  static std::atomic<int> count{0};
  std::ofstream out(std::string(dir) + "/request-" + std::to_string(count++) + ".bin",
                    std::ios::binary);
  out.write(reinterpret_cast<const char *>(area), PH_REQUEST_AREA_SIZE);
}

// Holds a named lock for a scope.
class ObjectLock {
public:
  // If the request throws, the object was never built and the destructor doesn't run, so a lock
  // that wasn't obtained is not released.
  explicit ObjectLock(const char *name) : sem_(IString(name)) { sem_.request(-1); }
  ~ObjectLock() { sem_.release(); }

private:
  IPHUtilMutexSem sem_;
};

} // namespace

// The window is its own handler: the base class gets this as owner and hands events 30002 to 30004
// back to userMessage. The two globals are set last and let other code, such as the watcher
// threads, reach the window.
PHObjectWindow::PHObjectWindow() : PHObjectHandler(this) {
  IPHTrace trace("PHObjectWindow::PHObjectWindow()", 3, kPhobjwComponent);
  handleEventsFor(this);
  hwndPHObject = handle();
  pPHObjectWindow = this;
}

PHObjectWindow::~PHObjectWindow() {
  IPHTrace trace("PHObjectWindow::~PHObjectWindow()", 3, kPhobjwComponent);
  stopHandlingEventsFor(this);
  hwndPHObject = nullptr;
  pPHObjectWindow = nullptr;
}

PHObjectWindow *PHObjectWindow::getObjectWindow() { return pPHObjectWindow; }

void PHObjectWindow::debug() const {
  IPHTrace trace("PHObjectWindow::debug() const", 3, kPhobjwComponent);
  IPHSolutionConfig::debugAll();
  IPHProject::debugAll();
}

// Returns true whatever happens, also for an unknown event or after an exception, which is shown
// here and does not reach the dispatcher.
bool PHObjectWindow::userMessage(IEvent &event) {
  IPHTrace trace("PHObjectWindow::userMessage(IEvent&)", 3, kPhobjwComponent);
  try {
    switch (event.eventId()) {
    case 30002:
      closeAll();
      break;
    case 30003:
      if (getObjectWindow() != nullptr)
        getObjectWindow()->debug();
      else
        traceObjects(1, "PHObjectWindow::userMessage(IEvent&)",
                     "Object Window pointer is NULL. Cannot debug.");
      break;
    case 30004: {
      // The parameter is the array that request() allocated and released; taking it over here
      // frees it even if refresh() throws.
      std::unique_ptr<char[]> list(reinterpret_cast<char *>(event.parameter1()));
      refresh(list.get());
      break;
    }
    default:
      break;
    }
  } catch (const IException &exception) {
    IphShowException(exception, nullptr);
  } catch (...) {
    trace.write("Caught an unknown exception");
    IphShowUnknownException("phobjw", "PHObjectWindow::userMessage(IEvent&)", __LINE__, nullptr);
  }
  return true;
}

// Ends the manager only if no project is left after deleteAllProjects(). Has to run on the thread
// of the message loop, since PostQuitMessage and DestroyWindow work on the calling thread's own
// queue and windows.
void PHObjectWindow::closeAll() {
  {
    ObjectLock terminate("/SEM32/ORXW1/terminat");
    IPHProject::deleteAllProjects();
  }
  if (IPHProject::anyProjects())
    return;
  // The object window is the manager's main window: closing it ends the
  // message loop of the process.
  HWND__ *window = handle();
  // Cleared before the window goes, so that a watcher thread ending later finds no window to post
  // to.
  hwndPHObject = nullptr;
  if (window != nullptr)
    DestroyWindow(window);
  PostQuitMessage(0);
}

void PHObjectWindow::closeEverything() {
  closeAll();
  if (IPHInitialDialog *dialog = xinitDlg) {
    // Both pointers are cleared before close(), so code that runs during the closing doesn't find
    // the dialog through them.
    xinitDlg = PHObjectHandler::xinitDlg = nullptr;
    dialog->close();
  }
}

void PHObjectWindow::refresh(const char *list) {
  const std::string text = trimmed(list != nullptr ? list : "");
  for (const std::string &name : projectNames(text)) {
    try {
      // refreshView gets a writable, NUL-terminated copy instead of the string's own buffer.
      std::vector<char> file(name.begin(), name.end());
      file.push_back('\0');
      IPHProject::refreshView(file.data());
    } catch (...) {
      traceObjects(1, "PHObjectWindow::userMessage(IEvent&)", "Error refreshing project " + name);
    }
  }
}

// The event's result is set after the work is done, so a sender that waits for the answer learns
// of the end and not just the arrival. Other events return false and are left to further handlers.
bool PHObjectHandler::dispatchHandlerEvent(IEvent &event) {
  switch (event.eventId()) {
  case PH_REQUEST_MESSAGE:
    request(event.parameter1(), event.parameter2());
    event.setResult(1);
    return true;
  case 30001:
    waitForStartup(event.parameter1());
    event.setResult(1);
    return true;
  case aloneEvent:
    showWhenAlone();
    event.setResult(1);
    return true;
  case 30002:
  case 30003:
  case 30004: {
    const bool handled = owner_->userMessage(event);
    event.setResult(handled ? 1 : 0);
    return handled;
  }
  default:
    return false;
  }
}

void PHObjectHandler::waitForStartup(unsigned long handle) {
  // Whoever holds the startup lock, request() for one, must finish before this gets it and the
  // probe is answered. The lock is given back on return.
  ObjectLock startup("/SEM32/ORXW1/startup");
  IPHUtilSharedMemory memory(reinterpret_cast<IPH_HANDLE>(handle));
}

void PHObjectHandler::request(unsigned long param1, unsigned long senderPid) {
  const char *scope = "PHObjectHandler::dispatchHandlerEvent(IEvent&)";
  IPHTrace trace(scope, 3, kPhobjwComponent);
  HANDLE handle = reinterpret_cast<HANDLE>(param1);
  // A handle is valid only in its own process. With a sender given, the handle is copied into this
  // process and the sender's is closed by the same call; with 0 it is used as it stands.
  if (senderPid != 0) {
    HANDLE sender = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(senderPid));
    HANDLE copy = nullptr;
    const BOOL duplicated =
        sender != nullptr && DuplicateHandle(sender, handle, GetCurrentProcess(), &copy,
                                             kFileMapAllAccess, FALSE, DUPLICATE_CLOSE_SOURCE);
    // Read before CloseHandle, which could overwrite it. If OpenProcess failed, this is that
    // call's code.
    const DWORD code = GetLastError();
    if (sender != nullptr)
      CloseHandle(sender);
    if (!duplicated) {
      traceObjects(1, scope, "Error duplicating handle. rc = " + std::to_string(code));
      return;
    }
    handle = copy;
  }
  if (handle == nullptr) {
    traceObjects(1, scope, "Error : shared memory handle is NULL.");
    return;
  }
  IPHUtilSharedMemory memory(handle);
  const auto *area =
      static_cast<const unsigned char *>(memory.get(IPHUtilSharedMemory::Access_All));
  // The memory comes from another process: one shorter than the area is
  // refused before anything in it is read.
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(area, &region, sizeof region) != sizeof region ||
      static_cast<const unsigned char *>(region.BaseAddress) + region.RegionSize <
          area + PH_REQUEST_AREA_SIZE) {
    traceObjects(1, scope, "Request refused: the shared memory is shorter than the request area.");
    return;
  }
  // Writes the full area size, so it belongs after the length check.
  dumpRequestArea(area);
  // The offsets come from another process: a text outside the area drops
  // the request.
  auto read = phReadRequest(std::span<const unsigned char>(area, PH_REQUEST_AREA_SIZE));
  if (!read) {
    traceObjects(1, scope, "Request refused: a text lies outside the request area.");
    return;
  }
  std::string command = objectUpper(trimmed(read->command));
  IString projects(read->projects.c_str());
  // Held to the end of the method, message boxes and project opening included, so startup probes
  // wait until the request has been carried out.
  ObjectLock startup("/SEM32/ORXW1/startup");
  if (command == "EXIT") {
    owner_->sendEvent(30002);
    // The initial dialog closes on EXIT even if closeAll left the manager running because projects
    // remain.
    if (xinitDlg != nullptr) {
      PHObjectWindow::xinitDlg = nullptr;
      xinitDlg->close();
      xinitDlg = nullptr;
    }
    return;
  }
  if (command == "DUMP") {
    owner_->sendEvent(30003);
    return;
  }
  if (command == "REFRESH") {
    if (read->projects.empty()) {
      showMessage(16426);
      return;
    }
    // The event carries just a pointer, so the text goes into an array of its own that the 30004
    // case of userMessage frees.
    auto copy = std::make_unique<char[]>(read->projects.size() + 1);
    std::memcpy(copy.get(), read->projects.c_str(), read->projects.size() + 1);
    owner_->sendEvent(30004, reinterpret_cast<unsigned long>(copy.release()), 0);
    return;
  }
  if (command.rfind("SOLN=", 0) == 0) {
    // "SOLN=X.SLN" leaves "X.SLN". Clearing the command lets the project list alone decide below:
    // projects are opened, an empty list brings the initial dialog.
    IphSolutionFile = IString(command.substr(5).c_str());
    command.clear();
  } else if (!command.empty()) {
    // An unknown command is reported, yet the projects that came with it are still opened. With
    // none, nothing opens, not even the initial dialog, because the command isn't empty.
    showMessage(16425, command.c_str());
  }
  if (!read->projects.empty() || !command.empty())
    addProjects(projects);
  else
    showInitialDialog();
}

void PHObjectHandler::showInitialDialog() {
  if (xinitDlg == nullptr) {
    xinitDlg = new IPHInitialDialog();
    PHObjectWindow::xinitDlg = xinitDlg;
  }
  xinitDlg->setFocus();
  xinitDlg->show();
}

bool PHObjectHandler::anyWindowShown() {
  if (PHObjectWindow::xinitDlg != nullptr && PHObjectWindow::xinitDlg->isVisible())
    return true;
  // A project may be open without a window; such a project doesn't count.
  for (IPHProject *project : IPHProject::openProjects())
    if (project->window() != nullptr)
      return true;
  return false;
}

void PHObjectHandler::showWhenAlone() {
  IPHTrace trace("PHObjectHandler::showWhenAlone()", 3, kPhobjwComponent);
  // A running guide counts as a window of the manager, so the dialog waits until the last one has
  // ended.
  if (guidesRunning.load() > 0 || anyWindowShown())
    return;
  showInitialDialog();
}

// Takes over the process handle, which the thread closes; the caller must not use it afterwards.
// Null is ignored. The thread touches no window itself but posts aloneEvent, so the dialog is
// shown on the window's own thread.
void PHObjectHandler::watchUntilEnd(void *process) {
  if (process == nullptr)
    return;
  // Raised before the thread starts, so a check made straight after this call already sees the
  // guide.
  guidesRunning.fetch_add(1);
  std::thread([process] {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    // Lowered before the post: if the event were handled first, showWhenAlone would still count
    // this guide and show nothing.
    guidesRunning.fetch_sub(1);
    if (HWND__ *window = hwndPHObject)
      PostMessageA(window, aloneEvent, 0, 0);
  }).detach();
}

void PHObjectHandler::addProjects(IString &list) {
  const char *scope = "PHObjectHandler::addProjects(IString&)";
  IPHTrace trace(scope, 3, kPhobjwComponent);
  // Each project has its own try block, so a failure is reported and the next name is still
  // handled.
  for (const std::string &name : projectNames(trimmed(list.data()))) {
    try {
      IPHProject::Ptr project = IPHProject::find(IString(name.c_str()));
      if (!firstProjectFound) {
        // The assignment stays for the life of the process.
        static std::string assignment;
        // For "a.pxp" the text is "IPH.PROJECT=a.pxp". putenv keeps the pointer and makes no copy,
        // so a local string would leave the environment pointing at freed memory.
        assignment = "IPH.PROJECT=" + name;
        ::putenv(assignment.data());
        iphtrw::ProductInformation("", "", "", 1, nullptr);
        firstProjectFound = true;
      }
      project->openWindow();
      // The project's window shows the manager now (a project the guide made, say).
      if (xinitDlg != nullptr && xinitDlg->isVisible())
        xinitDlg->hide();
    } catch (const IPHFoundCPPSLX &) {
      traceObjects(1, scope, "Handled C++ Project file " + name);
    } catch (const IException &exception) {
      traceObjects(1, scope, "Error adding project " + name + " to table");
      IphShowException(exception, nullptr);
      // In a bad environment the manager is asked to end by way of a second program that sends
      // EXIT, which comes back through request(). For other errors the user gets the initial
      // dialog to go on with.
      if (phIsBadEnvironment(exception, name)) {
        // Hidden, in a new console, not waited for.
        if (IphStartProgram("", kIphProjectManagerProgram, "/CM EXIT", 3, "", 0, 0, nullptr, 0, 0,
                            1) != 0) {
          trace.write("Cannot run Plexhall.");
          trace.write("spawn of EXIT request failed.");
        }
      } else {
        showInitialDialog();
      }
    } catch (...) {
      traceObjects(1, scope, "Error adding project " + name + " to table");
      IphShowUnknownException("phobjw", scope, __LINE__, nullptr);
      showInitialDialog();
    }
  }
}

// The project layer reports a missing solution search path as its message
// 16414, which it also gives for any project it cannot load: only with the
// path really missing is it the bad environment that ends the manager.
bool phIsBadEnvironment(const IException &exception, const std::string &name) {
  if (dynamic_cast<const IphBadEnvException *>(&exception) != nullptr)
    return true;
  // An unset and an empty path count alike. The message is rebuilt with the same name as insert
  // and compared exactly, so callers have to pass the name as it was given to the project layer,
  // suffix and case included.
  const char *path = readenv("CONFIG_PATH", "Plexhall");
  return (path == nullptr || *path == '\0') && dynamic_cast<const IPHError *>(&exception) &&
         std::strcmp(exception.text(), IPHMessageText(16414, name.c_str()).data()) == 0;
}
