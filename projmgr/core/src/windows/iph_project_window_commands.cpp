// The project window's commands: menus, tool bars, accelerators, the system
// menu's Close and Enter on a record.
#include "iph_file.hpp"
#include "iph_menu_cfg.hpp"
#include "iph_project_window.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "iphtrwreg.hpp"
#include "phobjw.hpp"

#include "iph_initial_dialog.hpp"
#include "iph_settings_dialog.hpp"
#include "iph_tools_setup_window.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <icontrol.hpp>
#include <idll.hpp>
#include <ihelp.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>
#include <istddlg.hpp>
#include <isysmenu.hpp>

#include <windows.h>

#include <string>

namespace {

constexpr const char *kProjectWindowCommandsComponent = "IPHPWin";
// A run of 26 command ids, one for each letter from A to Z; handleToolAccelerator works out the
// letter from the distance to the first.
constexpr unsigned long kFirstAccelerator = 20033, kLastAccelerator = 20058;
// The object window closes every project on this message.
constexpr unsigned int kCloseAllMessage = 30002;

IPH_HANDLE handleOf(const IWindow &window) { return reinterpret_cast<IPH_HANDLE>(window.handle()); }

} // namespace

// Sorts the window's messages into results of watched processes, commands and the system menu's
// Close. Returning false leaves a message to other handlers and the default processing.
bool IPHProjectWindow::CommandHdr::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == actionEndedEvent) {
    // The parameters arrive as watchAction posted them: the exit code first, then 1 for a build or
    // 0.
    window_.actionEnded(event.parameter1(), event.parameter2() != 0);
    return true;
  }
  // The low word of WM_COMMAND's first parameter is the command id. The high word says where it
  // came from, such as 1 for an accelerator, and is masked off so that menus and accelerators
  // reach the same code.
  if (event.eventId() == WM_COMMAND)
    return window_.command(event.parameter1() & 0xFFFF);
  // Windows uses the low four bits of the system command for itself, so they are masked before
  // comparing: 0xF063 becomes 0xF060.
  if (event.eventId() == WM_SYSCOMMAND && (event.parameter1() & 0xFFF0) == ISystemMenu::idClose) {
    // The message counts as handled, so the default processing does not close the window and
    // systemCommand decides.
    event.setResult(0);
    return window_.systemCommand(ISystemMenu::idClose);
  }
  return false;
}

// Attaches to the container here and detaches in the destructor, so the container must outlive
// this handler. The window's destructor keeps to that by resetting cnrHdr_ before container_.
IPHProjectWindow::CnrHdr::CnrHdr(IPHProjectWindow &window, IContainerControl &container)
    : window_(window), container_(container) {
  handleEventsFor(&container_);
}

IPHProjectWindow::CnrHdr::~CnrHdr() { stopHandlingEventsFor(&container_); }

bool IPHProjectWindow::CnrHdr::enter(ICnrEvent &event) {
  // The event may carry no object; the window's enter tests for null.
  window_.enter(event.object());
  return true;
}

// The container opens or closes the folder itself; the window keeps its icon
// and remembers it for the next refresh.
bool IPHProjectWindow::CnrHdr::treeExpanded(IContainerObject *object, IContainerControl *) {
  if (object != nullptr)
    window_.treeExpanded(static_cast<IPHContainerObj *>(object));
  return false;
}

bool IPHProjectWindow::CnrHdr::treeCollapsed(IContainerObject *object, IContainerControl *) {
  if (object != nullptr)
    window_.treeCollapsed(static_cast<IPHContainerObj *>(object));
  return false;
}

bool IPHProjectWindow::FilterHdr::enter(IEvent &event) {
  return window_.enterFilter(event.parameter1());
}

// Stores the text of the filter box in the project and refills the container. Exceptions are shown
// here and do not travel back into the event dispatch, and the event counts as handled even then.
bool IPHProjectWindow::enterFilter(unsigned long controlId) {
  IPHTrace trace("IPHProjectWindow::enter(IControlEvent&)", 2, kProjectWindowCommandsComponent);
  try {
    IASSERTSTATE(controlId == filterBox_->id() && "event.controlId() == IDC_PRJ_FILTER");
    const IString filter = filterBox_->text();
    // The project must have the new filter before filterFiles runs, since addFiles reads it from
    // there.
    project_->filter(filter);
    filterFiles(filter);
  } catch (IException &exception) {
    IphShowException(exception, this);
  } catch (...) {
    IphShowUnknownException("iph3pwin", "IPHProjectWindow::enter(IControlEvent&)", __LINE__, this);
  }
  return true;
}

// The text passed in is not used. The refill is forced, so filtering works with the refresh switch
// off, and it does not reload, because the set of files has not changed.
void IPHProjectWindow::filterFiles(const IString &) {
  IPHTrace trace("IPHProjectWindow::filterFiles(const IString&)", 2,
                 kProjectWindowCommandsComponent);
  // The records the filter hides are left out of the container, so none of
  // them stays selected.
  refreshView(false, true);
}

// The boundary for exceptions from commands: handleEvent may throw freely, and what it throws is
// shown or traced here. In those cases the result is false, so the event is not marked as handled.
bool IPHProjectWindow::command(unsigned long id) {
  IPHTrace trace("IPHProjectWindow::command(ICommandEvent&)", 2, kProjectWindowCommandsComponent);
  try {
    return handleEvent(id);
  } catch (const IPHFoundCPPSLX &) {
    // This exception is treated as a notice: it is traced and no message is shown to the user.
    IPHTrace("IPHProjectWindow::command(ICommandEvent&)", 1, "IPH3PWIN")
        .write("Processing C++ Project file");
  } catch (IException &exception) {
    IphShowException(exception, this);
  } catch (...) {
    IphShowUnknownException("iph3pwin", "IPHProjectWindow::command(ICommandEvent&)", __LINE__,
                            this);
  }
  return false;
}

// Looks first in the id ranges of the configured menus and tool bar, then among the fixed ids. A
// configured range that overlaps a fixed id therefore wins. An unknown id is traced and still
// returns true.
bool IPHProjectWindow::handleEvent(unsigned long id) {
  IPHTrace trace("IPHProjectWindow::handleEvent(ICommandEvent&)", 2,
                 kProjectWindowCommandsComponent);
  const IString directory = project_->defaultDir();
  IPHOptionMenuCfg *options = solution_ != nullptr ? solution_->getOptionMenuCfg() : nullptr;
  if (toolBarCfg_ != nullptr && toolBarCfg_->inRange(id)) {
    toolBarCfg_->run(id, *this, project_, directory);
    return true;
  }
  if (popUpCfg_ != nullptr && popUpCfg_->inRange(id)) {
    popUpCfg_->run(id, *this, project_, directory);
    return true;
  }
  if (options != nullptr && options->inRange(id)) {
    // Covers the time the dialog's call takes; systemCommand checks optionsDialogs_ and refuses
    // the system menu's Close while it is not 0.
    const Busy busy(optionsDialogs_);
    options->showOptionsDialog(id, this, project_);
    return true;
  }
  if (projectMenu_ != nullptr && projectMenu_->inRange(id)) {
    projectMenu_->run(id, *this, project_, directory);
    return true;
  }
  switch (id) {
  case 20030: {
    // The current directory is noted before it is changed to the project's own, where the file
    // dialog is to start.
    const IPHFileSystem current(".", true);
    IPHFileSystem(IPHFileSystem(project_->projectFile(), true).parent(), true).changeDirectory();
    IFileDialog::Settings settings;
    settings.setTitle(resourceLib()->loadString(28).str()).setFileName("*.pxp");
    bool chosen = false;
    std::string file;
    {
      // The current directory comes back however the dialog ends.
      struct Back {
        // The destructor also runs when the dialog throws. It swallows an IException because one
        // leaving a destructor would end the process.
        const IPHFileSystem &directory;
        ~Back() {
          try {
            directory.changeDirectory();
          } catch (const IException &) {
          }
        }
      } back{current};
      IFileDialog dialog(IWindow::desktopWindow(), this, settings);
      // The answer is copied into variables outside the block, so the dialog is gone and the
      // directory restored before the project is opened.
      chosen = dialog.pressedOK();
      file = dialog.fileName();
    }
    if (chosen)
      IPHProject::find(file.c_str())->openWindow();
    break;
  }
  case 20029:
    solution_->runCreateProject();
    break;
  case 20019:
    // The explicit refresh reloads the files and is forced, so it works with the refresh switch
    // off.
    refreshView(true, true);
    break;
  case 20004:
  case 20005:
  case 20061:
    // 20004 gives view 1, 20005 the tree as 2 and 20061 the details view as 3, the values that the
    // constructor accepts.
    view_ = id == 20004 ? 1 : id == 20005 ? 2 : 3;
    controlMenuItems();
    refreshView(false, true);
    break;
  case 20006:
  case 20007:
  case 20008:
  case 20009:
  case 20010:
  case 20062:
  case 20063: {
    // One dialog object serves all seven commands and the inner switch picks the page; 20006 and
    // 20007 share the target page.
    IPHSettingsDialog settings(this, project_, *resourceLib());
    switch (id) {
    case 20008:
      settings.showDirectoriesPage();
      break;
    case 20009:
      settings.showNamePage();
      break;
    case 20010:
      settings.showEnvPage();
      break;
    case 20062:
      settings.showColumnsPage();
      break;
    case 20063:
      settings.showSortPage();
      break;
    default:
      settings.showTargetPage();
      break;
    }
    break;
  }
  case 2100:
    // A set-up window the solution already has open gets the focus and no second one is made.
    // Without a solution the pointer is null and a new window follows.
    if (IPHToolsSetupWindow *open = solution_ != nullptr ? solution_->setupWindow() : nullptr) {
      open->setFocus();
      break;
    }
    {
      // Runs modally while it is made.
      const IPHToolsSetupWindow setup(this, project_, *resourceLib());
    }
    break;
  case 20021:
  case 20022:
  case 20024:
    // When no help window belongs to this frame, the command does nothing.
    if (IHelpWindow *help = IHelpWindow::helpWindow(this))
      help->show(id == 20021   ? IHelpWindow::general
                 : id == 20022 ? IHelpWindow::keys
                               : IHelpWindow::index);
    break;
  case 20064:
    columns_.setSortEnabled(!columns_.sortEnabled());
    // Switching sorting on refills the container so that the sort runs, unless the refresh switch
    // is off. Switching it off leaves the records in their present order until the next refill.
    if (columns_.sortEnabled())
      refreshView(false, false);
    break;
  case 20065:
    // Flips the switch alone. Switching it on does not catch up on refreshes that were skipped;
    // the next refreshView does.
    columns_.setRefreshOn(!columns_.refreshOn());
    break;
  // 20026 selects and 20028 deselects, through the same loop. In the tree view both do nothing.
  case 20026:
  case 20028:
    // The records the filter hides are not in the container.
    if (view_ != 2)
      for (IContainerObject *record : container_->childObjects())
        container_->setSelected(record, id == 20026);
    break;
  case 2036:
  case 20023: {
    const IPHFile help(solution_->howDoIHelp(), *solution_);
    // Without a help file name or a tool set the command ends quietly.
    if (help.fullName().length() == 0 || solution_->toolSet() == nullptr)
      break;
    // Looked up by its title.
    for (const auto &tool : solution_->toolSet()->fileToolList().tools())
      if (tool->title() == "View How Do I") {
        tool->run(project_, help, directory);
        break;
      }
    break;
  }
  case 2035:
  case 20032: {
    // Like the options dialogs, this call holds off the system menu's Close while it runs.
    const Busy busy(optionsDialogs_);
    iphtrw::showBuildKenning(project_->projectFile().data(), handleOf(*this));
    break;
  }
  case 2037:
    openMonitor(directory, project_);
    break;
  case 20025:
    iphtrw::ProductInformation("", "", "", 0, handleOf(*this));
    break;
  case 20011:
    // The flag changes here and refreshToolbar applies it; it reaches the project when the window
    // is destroyed. The tool bar and hover help switches below work the same way.
    showInfoLine_ = !showInfoLine_;
    refreshToolbar();
    break;
  case 20013:
    showToolbar_ = !showToolbar_;
    refreshToolbar();
    break;
  case 20014:
    showHoverHelp_ = !showHoverHelp_;
    refreshToolbar();
    break;
  case 20016:
  case 20017:
  case 20018:
    // The three ids map to the styles 0, 1 and 2, so they must stay consecutive and in this order.
    toolbarStyle_ = static_cast<int>(id - 20016);
    refreshToolbar();
    break;
  // The message goes straight to the window and so passes by the check in systemCommand.
  // CloseHandler only hides the window and posts its deletion, so this object still exists when
  // the call returns.
  case 20059:
    // Closes even while an options dialog is open.
    SendMessageA(handle(), WM_CLOSE, 0, 0);
    break;
  case 20060:
    if (PHObjectWindow *objectWindow = PHObjectWindow::getObjectWindow())
      SendMessageA(objectWindow->handle(), kCloseAllMessage, 0, 0);
    // Both copies of the dialog pointer are cleared after the close, so neither goes on referring
    // to a closed dialog.
    if (PHObjectWindow::xinitDlg != nullptr) {
      PHObjectWindow::xinitDlg->close();
      PHObjectWindow::xinitDlg = PHObjectHandler::xinitDlg = nullptr;
    }
    break;
  default:
    // Ids 20033 to 20058 are the letter accelerators and 20601 to 20696 the help menu's entries;
    // 20600 itself lies outside.
    if (id >= kFirstAccelerator && id <= kLastAccelerator)
      handleToolAccelerator(id);
    else if (id > 20600 && id <= 20696)
      iphtrw::LaunchHelp(helpMenu_, id);
    else
      trace.write("Unexpected message id=" + IString(id));
    break;
  }
  return true;
}

// Runs the tool bound to a letter: a file tool if files are selected and it supports them,
// otherwise the project tool with that letter. When neither is found, the letter is traced and
// nothing runs.
void IPHProjectWindow::handleToolAccelerator(unsigned long id) {
  IPHTrace trace("IPHProjectWindow::handleToolAccelerator(unsigned long)", 2,
                 kProjectWindowCommandsComponent);
  if (id < kFirstAccelerator || id > kLastAccelerator) {
    trace.write("Invalid accel key");
    return;
  }
  // 20033 gives A, 20035 gives C and 20058 gives Z; the range check above keeps the result a
  // letter.
  const char letter = static_cast<char>('A' + (id - kFirstAccelerator));
  IPHFileSet files;
  unsigned long count = 0;
  for (IContainerObject *selected : container_->selectedObjects()) {
    auto *record = static_cast<IPHContainerObj *>(selected);
    // Folder records have no file to pass on. They are not counted either, so a selection of
    // folders alone goes on to the project tool.
    if (record->isFolder())
      continue;
    files.add(*record->file());
    ++count;
  }
  IPHToolSet *tools = solution_ != nullptr ? solution_->toolSet() : nullptr;
  if (tools == nullptr) {
    trace.write(IString("No project tool found for accel=") + IString(letter));
    return;
  }
  // The file tool has to support the selection as a whole. If it does not, the letter falls
  // through to the project tool instead of ending here.
  if (count > 0) {
    auto *tool = static_cast<IPHFileTool *>(tools->findFileTool(letter));
    if (tool != nullptr && tool->supports(files)) {
      tool->run(project_, files, project_->defaultDir());
      return;
    }
  }
  if (auto *tool = static_cast<IPHProjectTool *>(tools->findProjectTool(letter))) {
    tool->run(project_, project_->defaultDir());
    return;
  }
  trace.write(IString("No project tool found for accel=") + IString(letter));
}

// Returns true for Close whether or not the window closes, which keeps the default processing from
// closing it anyway.
bool IPHProjectWindow::systemCommand(unsigned long command) {
  IPHTrace trace("IPHProjectWindow::systemCommand(ICommandEvent&)", 2,
                 kProjectWindowCommandsComponent);
  if (command != ISystemMenu::idClose)
    return false;
  // With no options dialog open the window gets WM_CLOSE. Otherwise it stays open and the info
  // line shows the reason, so a dialog does not lose its owner while in use.
  if (optionsDialogs_ == 0) {
    SendMessageA(handle(), WM_CLOSE, 0, 0);
  } else {
    trace.write("Cannot close project as an options dialog is active.");
    infoLine_->setText(resourceLib()->loadString(16422).data());
  }
  return true;
}

void IPHProjectWindow::enter(IContainerObject *object) {
  IPHTrace trace("IPHProjectWindow::enter(ICnrEnterEvent&)", 2, kProjectWindowCommandsComponent);
  auto *record = static_cast<IPHContainerObj *>(object);
  // Entering on empty space gives null, and a folder has nothing to open, so both are ignored.
  if (record == nullptr || record->isFolder())
    return;
  try {
    record->processOpen(*this, project_);
  } catch (IException &exception) {
    IphShowException(exception, this);
  } catch (...) {
    IphShowUnknownException("iph3pwin", "IPHProjectWindow::enter(ICnrEnterEvent&)", __LINE__, this);
  }
}
