// The integration with the project manager and the class browser: what the
// window program hands the integration library and what it keeps of it.
#include "control/session_parts.hpp"

#include "bindings/info_tk.hpp"
#include "control/control_object.hpp"
#include "integrator.hpp"
#include "iwindow.hpp"
#include "model/application.hpp"
#include "services/assertion_report.hpp"
#include "services/error_reporting.hpp"
#include "the_control_object.hpp"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Connects the debugger's windows to the project manager and class browser through the integration
// library. createMenus builds the project and help menus for a window and records them in a table
// under its handle; launchAction, launchHelp and destroyMenus find them there by the same handle.
// The browser is started on the first browse and its handle is kept for later ones. Apart from the
// constructor's null check, the public calls do nothing, or report false or 0, while the library
// is not enabled.
constexpr uint32_t kProjectMenuId = 2940, kFirstActionId = 9000, kHelpMenuId = 2806,
                   kHelpItemId = 2805;
constexpr const char *kFileFilter = "*.cpp";
constexpr int kIndexHelpTitle = 17800, kIndexHelpText = 17801;
constexpr int kProductTexts[] = {17802, 17803, 17804};

struct FilterAction {
  const char *name;
  const char *trace; // null: none
};

// Handed to the project menu in this order. A null trace skips only the trace line; the action is
// still added.
constexpr FilterAction kFilterActions[] = {
    {"Debugger", "Just finished calling FilterAction debug."},
    {"Tracelyn", "Just finished calling FilterAction Analyze."},
    {"Run Target", "Just finished calling FilterAction Bind."},
    {"C++ Browser", "Just finished calling FilterAction Browse."},
    {"Tessel editor", "Just finished calling FilterAction Edit."},
    {"Cadrell", "Just finished calling FilterAction Cadrell."},
    {"Makefile Generator", "Just finished calling FilterAction Makefile Generator."},
    {"NMake", "Just finished calling FilterAction NMake."},
    {"Run", "Just finished calling FilterAction Run."},
    {"Rebuild all", "Just finished calling FilterAction Build."},
    {"Open", "Just finished calling FilterAction Open."},
    {"Run Foreground", "Just finished calling FilterAction Run Foreground."},
    {"Run Monitored", nullptr},
    {"Tessel Browser", nullptr},
    {"Rowsmith", nullptr},
    {"View Info", nullptr},
    {"View RTF Help", nullptr},
    {"Message Compiler", nullptr},
    {"Resource Compiler", nullptr},
    {"NUV Compiler", nullptr},
    {"RTF Compiler", nullptr},
    {"Resource Precompiler", nullptr},
    {"NMake all", nullptr},
    {"Make Def file", nullptr},
    {"XTOV post processing", nullptr},
    {"Vyn Bind", nullptr},
    {"Vyn Precompile", nullptr},
    {"Linker", nullptr},
    {"Import Lib (from def)", nullptr},
    {"Build normal", nullptr},
};

bool libraryEnabled() { return INTEGRATOR::isIntegrationDLLEnabled(); }

// Gives 0 for no window, which entryOf takes as nothing to look for.
uint32_t windowHandleOf(IWindow *window) {
  return window != nullptr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window->handle()))
                           : 0;
}

} // namespace

// A null control object ends the process at once. Integration is on only if the library is
// enabled, DEBUG_WITHOUT_INTEGRATION is not set and IPH.PROJECT is. The control object must have
// its languageKind by now, because it is read here and not again.
ProjectIntegration::ProjectIntegration(ControlObjectWindow *control) : control_(control) {
  if (control == nullptr) {
    reportAssertion("debObjectWindow", "ipinteg", 340);
    std::abort();
  }
  if (libraryEnabled()) {
    // The values are kept whole, whatever their length.
    if (std::getenv("DEBUG_WITHOUT_INTEGRATION") != nullptr) {
      traceIntegration("DEBUG_WITHOUT_INTEGRATION is set.");
    } else if (const char *project = std::getenv("IPH.PROJECT")) {
      projectName_ = project;
      traceIntegration("Get a project.");
      if (libraryEnabled()) {
        traceIntegration("Integration is enabled");
        enabled_ = 1;
      }
    }
  }
  // The browser is offered for language kinds 1 and 2 only, and only with integration on.
  browserAvailable_ = enabled_ != 0 && (control->languageKind == 2 || control->languageKind == 1);
}

ProjectIntegration::~ProjectIntegration() {
  if (!libraryEnabled() || enabled_ != 1)
    return;
  if (browserHandle_ != 0) {
    traceIntegration("Ready to destroy the browser FE.");
    DLL_BrowserFrontEnd_destroy(browserHandle_);
    browserHandle_ = 0;
  }
  enabled_ = browserAvailable_ = 0;
}

// The library is asked each time, so the answer can turn false even though enabled_ is still set.
bool ProjectIntegration::isEnabled() const { return libraryEnabled() && enabled_ != 0; }

bool ProjectIntegration::isBrowserAvailable() const {
  return libraryEnabled() && browserAvailable_ != 0;
}

ProjectIntegration::MenuEntry *ProjectIntegration::entryOf(IWindow *owner) {
  const uint32_t handle = windowHandleOf(owner);
  // Free table entries have owner 0, so a search for 0 would return one of them as a match.
  if (handle == 0)
    return nullptr;
  for (MenuEntry &entry : menuTable_)
    if (entry.owner == handle)
      return &entry;
  return nullptr;
}

// The window must already have its handle, which becomes the key of the table entry. The filter
// actions are added between creating and showing the project menu. If either of those two steps
// fails, enabled_ goes to 0 and isEnabled is false for every window from then on.
void ProjectIntegration::createMenus(IWindow *owner) {
  if (!libraryEnabled())
    return;
  const uint32_t handle = windowHandleOf(owner);
  const uint32_t projectMenu = DLL_PrjCreateMenu(handle, kProjectMenuId, kFileFilter, 0);
  if (projectMenu == 0) {
    enabled_ = 0;
    return;
  }
  traceIntegration("Just created the project menu.");
  for (const FilterAction &action : kFilterActions) {
    DLL_PrjFilterAction(projectMenu, action.name);
    if (action.trace != nullptr)
      traceIntegration(action.trace);
  }
  if (DLL_PrjShowMenu(projectMenu, "", kFirstActionId) == 0) {
    enabled_ = 0;
    return;
  }
  traceIntegration("Just showed the project menu.");
  const uint32_t helpMenu = DLL_HelpCreateMenu(handle, kHelpMenuId, 0, nullptr);
  // The help menu is optional: on failure the 0 is recorded as it is, and launchHelp then does
  // nothing for this window.
  if (helpMenu != 0) {
    traceIntegration("Just created the help menu.");
    DLL_HelpShowMenu(helpMenu, kHelpMenuId, kHelpItemId);
    traceIntegration("Just showed the help menu.");
  }
  // Takes the first free entry, the one whose owner is 0.
  for (MenuEntry &entry : menuTable_) {
    if (entry.owner != 0)
      continue;
    entry.projectMenu = projectMenu;
    entry.helpMenu = helpMenu;
    entry.owner = handle;
    std::strncpy(entry.fileFilter, kFileFilter, sizeof entry.fileFilter - 1);
    return;
  }
}

// Has to run while the window still has its handle, since the entry is found by it. Clearing the
// entry sets its owner to 0 and frees it for another window.
void ProjectIntegration::destroyMenus(IWindow *owner) {
  if (!libraryEnabled())
    return;
  MenuEntry *entry = entryOf(owner);
  if (entry == nullptr)
    return;
  if (entry->projectMenu != 0)
    DLL_PrjDestroyMenu(entry->projectMenu);
  if (entry->helpMenu != 0)
    DLL_HelpDestroyMenu(entry->helpMenu);
  *entry = MenuEntry{};
}

// Works only for a window whose menus were recorded by createMenus. The id is passed on as 16
// bits; the menu's own ids start at 9000.
void ProjectIntegration::launchAction(IWindow *owner, unsigned long id,
                                      const std::string &fileName) {
  if (!libraryEnabled())
    return;
  MenuEntry *entry = entryOf(owner);
  if (entry == nullptr || entry->projectMenu == 0)
    return;
  traceIntegration("Ready to launch action.");
  // The list ends with a null pointer, and its text is valid only as long as fileName is.
  const char *texts[] = {fileName.c_str(), nullptr};
  DLL_PrjLaunchAction(entry->projectMenu, static_cast<uint16_t>(id), texts);
}

void ProjectIntegration::launchHelp(IWindow *owner, unsigned long id) {
  if (!libraryEnabled())
    return;
  MenuEntry *entry = entryOf(owner);
  if (entry == nullptr || entry->helpMenu == 0)
    return;
  traceIntegration("Ready to launch help.");
  DLL_LaunchHelp(entry->helpMenu, static_cast<uint32_t>(id));
}

// Needs no menu entry: the project name read in the constructor is enough, and it is empty if none
// was read.
void ProjectIntegration::editFile(const std::string &fileName, int32_t line) {
  if (!libraryEnabled())
    return;
  DLL_PrjEditFile(projectName_.c_str(), fileName.c_str(), line, 1, nullptr);
  traceIntegration("Just called PrjEditFile.");
}

void ProjectIntegration::openProjectWindow() {
  if (!libraryEnabled())
    return;
  DLL_PrjOpenProjectWindow(projectName_.c_str());
}

// Starts the browser first, even if the id turns out to be unknown or the text empty. When the
// start fails, the handle stays 0 and the next call tries again.
void ProjectIntegration::browse(unsigned long id, const std::string &text) {
  if (!libraryEnabled())
    return;
  if (browserHandle_ == 0) {
    // The program's name whole, in a buffer of its own size.
    std::vector<char> program;
    {
      InfoTK info(theControlObject->services());
      const std::string name = info.programName();
      program.assign(name.begin(), name.end());
    }
    // The assignment copied the characters alone, and the browser expects a C string. The vector
    // also gives the writable buffer that a char * argument needs.
    program.push_back('\0');
    char *arguments[] = {program.data()};
    browserHandle_ = DLL_BrowserFrontEnd_init(1, arguments, projectName_.c_str(), 1, 1);
    if (browserHandle_ == 0)
      return;
  }
  switch (id) {
  // This id and 2944 work on a class name and do nothing without one; the four after them ignore
  // the text.
  case 2943:
    if (!text.empty()) {
      traceIntegration("Ready to call listMembers.");
      DLL_BrowserFrontEnd_ListMembersWithInheritance(browserHandle_, text.c_str());
    }
    break;
  case 2944:
    if (!text.empty()) {
      traceIntegration("Ready to call lFraphClasses.");
      DLL_BrowserFrontEnd_GraphBaseAndDerivedClasses(browserHandle_, text.c_str());
    }
    break;
  case 2945:
    traceIntegration("Ready to call listAllClasses.");
    DLL_BrowserFrontEnd_ListAllClasses(browserHandle_);
    break;
  case 2946:
    traceIntegration("Ready to call listAllFunctions.");
    DLL_BrowserFrontEnd_ListAllFunctions(browserHandle_);
    break;
  case 2947:
    traceIntegration("Ready to call GraphInheritance.");
    DLL_BrowserFrontEnd_GraphInheritance(browserHandle_);
    break;
  case 2948:
    traceIntegration("Ready to call GraphIncludedFiles.");
    DLL_BrowserFrontEnd_GraphIncludeFiles(browserHandle_);
    break;
  default:
    break;
  }
}

// A result other than 0 from the index help ends the call; 0 leads to the message box.
void ProjectIntegration::showIndexHelp(const std::string &text) {
  if (!libraryEnabled())
    return;
  if (DLL_do_ndx_help(text.c_str(), nullptr) != 0)
    return;
  // Left null while the session is starting up, and the flag is then not touched. The same pointer
  // serves before and after the box, so the flag is cleared on the object it was set on.
  Application *application = control_->startingUp == 0 ? control_->application() : nullptr;
  if (application != nullptr)
    application->messageBoxOpen = 1;
  const std::string title = resourceText(kIndexHelpTitle);
  const std::string message = resourceText(kIndexHelpText);
  MessageBoxA(nullptr, message.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
  if (application != nullptr)
    application->messageBoxOpen = 0;
}

// Returns 0 only when the library is not enabled; 1 says that the call was made, not how it went.
int ProjectIntegration::showProductInformation(IWindow *owner, uint16_t mode) {
  if (!libraryEnabled())
    return 0;
  // The texts are held in locals so that the pointers passed below stay valid during the call.
  const std::string title = resourceText(kProductTexts[0]);
  const std::string text = resourceText(kProductTexts[1]);
  const std::string version = resourceText(kProductTexts[2]);
  DLL_ProductInformation(title.c_str(), text.c_str(), version.c_str(), mode, windowHandleOf(owner));
  return 1;
}
