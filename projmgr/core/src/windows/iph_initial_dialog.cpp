// The open or create project dialog: open an existing project file, create a
// project through the current solution, or do nothing.
#include "iph_initial_dialog.hpp"

#include "iph_project.hpp"
#include "iph_solution.hpp"
#include "iphtrwreg.hpp"
#include "phobjw.hpp"

#include <iphexcpt.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <icanvas.hpp>
#include <idll.hpp>
#include <istddlg.hpp>
#include <isysmenu.hpp>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

IString IphSolutionFile("drpli.slx");

namespace {

constexpr const char *kInitialDialogComponent = "IPHInitialDialog";
constexpr unsigned long kInitialFrameId = 2038, kImageId = 2200, kOpenId = 2039, kNewId = 2040,
                        kCancelId = 2041;
constexpr unsigned long kInitialTitleString = 1, kCancelString = 25, kFileDialogTitle = 28,
                        kOpenString = 53, kNewString = 54;
constexpr unsigned long kFrameResource = 5, kImageResource = 4;

bool projectOpenedHere = false;
std::string lastProjectFolder;

} // namespace

IPHInitialDialog::IPHInitialDialog()
    : IFrameWindow(kInitialFrameId, IWindow::desktopWindow(), IWindow::desktopWindow(),
                   IRectangle(), titleBar | systemMenu | dialogBorder) {
  IPHTrace trace("IPHInitialDialog::IPHInitialDialog()", 2, kInitialDialogComponent);
  handleEventsFor(this);
  resources_ = std::make_unique<IDynamicLinkLibrary>(resourceFileName());
  title_ = resources_->loadString(kInitialTitleString);
  setTitle(title_.data());
  canvas_ = std::make_unique<IMultiCellCanvas>(nextId(), this, this);
  // The frame's icon is the resource the dialog attaches and never reads.
  setIcon(kFrameResource, *resources_);
  image_ = std::make_unique<IBitmapControl>(kImageId, canvas_.get(), canvas_.get(), kImageResource,
                                            *resources_);
  open_ = std::make_unique<IPushButton>(kOpenId, canvas_.get(), canvas_.get(), IRectangle(),
                                        IControl::tabStop | IPushButton::defaultButton);
  // Each button a tab stop, as in any dialog.
  new_ = std::make_unique<IPushButton>(kNewId, canvas_.get(), canvas_.get(), IRectangle(),
                                       IControl::tabStop);
  cancel_ = std::make_unique<IPushButton>(kCancelId, canvas_.get(), canvas_.get(), IRectangle(),
                                          IControl::tabStop);
  open_->setText(resources_->loadString(kOpenString).data());
  new_->setText(resources_->loadString(kNewString).data());
  // The shared "Cancel" text has no mnemonic; here Alt+C presses it.
  std::string cancel = resources_->loadString(kCancelString).data();
  if (cancel.find('&') == std::string::npos)
    cancel.insert(0, "&");
  cancel_->setText(cancel.c_str());
  // Esc on any button cancels, as in a dialog.
  handleEventsFor(open_.get());
  handleEventsFor(new_.get());
  handleEventsFor(cancel_.get());

  setClient(canvas_.get());
  canvas_->addToCell(image_.get(), 2, 2, 1, 6)
      .addToCell(open_.get(), 4, 2)
      .addToCell(new_.get(), 4, 4)
      .addToCell(cancel_.get(), 4, 6)
      .setRowHeight(9, 10)
      .setColumnWidth(5, 10)
      .setRowHeight(7, IMultiCellCanvas::defaultCell().height(), true);

  // Sized to the canvas's least size, centred on the desktop.
  const ISize least = canvas_->minimumSize();
  const ISize size =
      frameRectFor(IRectangle(IPoint(0, 0), IPoint(least.width(), least.height()))).size();
  const ISize screen = IWindow::desktopWindow()->size();
  const long width = size.width(), height = size.height();
  const IPoint corner((screen.width() - width) / 2, (screen.height() - height) / 2);
  moveSizeTo(IRectangle(corner, IPoint(corner.x() + width, corner.y() + height)));
  IPHTrace("IPHInitialDialog::IPHInitialDialog()", 1, kInitialDialogComponent).write("made");
}

IPHInitialDialog::~IPHInitialDialog() {
  IPHTrace trace("IPHInitialDialog::~IPHInitialDialog()", 2, kInitialDialogComponent);
  stopHandlingEventsFor(this);
  stopHandlingEventsFor(open_.get());
  stopHandlingEventsFor(new_.get());
  stopHandlingEventsFor(cancel_.get());
  setClient(nullptr);
  cancel_.reset();
  new_.reset();
  open_.reset();
  image_.reset();
  canvas_.reset();
}

IPHInitialDialog &IPHInitialDialog::show(bool visible) {
  IPHTrace trace("IPHInitialDialog::show()", 2, kInitialDialogComponent);
  IWindow::show(visible);
  if (visible)
    IPHTrace("IPHInitialDialog::show()", 1, kInitialDialogComponent).write("shown");
  return *this;
}

IPHInitialDialog &IPHInitialDialog::setFocus() {
  IWindow::setFocus();
  return *this;
}

void IPHInitialDialog::close() {
  IPHTrace("IPHInitialDialog::close()", 1, kInitialDialogComponent).write("closed");
  delete this;
}

bool IPHInitialDialog::projectOpened() { return projectOpenedHere; }

void IPHInitialDialog::rememberProject(const IString &projectFile) {
  std::string folder = projectFile.str();
  std::replace(folder.begin(), folder.end(), '\\', '/');
  const size_t slash = folder.rfind('/');
  lastProjectFolder = slash == std::string::npos ? std::string()
                      : slash == 0               ? "/"
                                                 : folder.substr(0, slash);
}

std::string IPHInitialDialog::openFolder() {
  if (!lastProjectFolder.empty())
    return lastProjectFolder;
  const char *start = std::getenv("PWD");
  return start != nullptr && start[0] == '/' ? start : std::string();
}

bool IPHInitialDialog::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == WM_KEYDOWN && event.parameter1() == VK_ESCAPE) {
    handleCancel();
    event.setResult(0);
    return true;
  }
  if (event.eventId() == WM_COMMAND)
    return command(event.parameter1() & 0xFFFF);
  if (event.eventId() == WM_SYSCOMMAND && systemCommand(event.parameter1() & 0xFFF0)) {
    event.setResult(0);
    return true;
  }
  return false;
}

bool IPHInitialDialog::command(unsigned long id) {
  const char *scope = "IPHInitialDialog::command(ICommandEvent&)";
  IPHTrace trace(scope, 2, kInitialDialogComponent);
  try {
    switch (id) {
    case kOpenId:
      return handleOpen();
    case kNewId:
      return handleNew();
    case kCancelId:
      return handleCancel();
    default:
      return false;
    }
  } catch (const IPHFoundCPPSLX &) {
    IPHTrace(scope, 1, "IPH3PWIN").write("Processing C++ Project file");
  } catch (const IException &exception) {
    if (!phIsBadEnvironment(exception, opening_)) {
      IphShowException(exception, this);
      // Hidden by the choice that failed, the dialog is all that shows the manager.
      showWhenAlone();
      return true;
    }
    IPHTrace error(scope, 1, "IPH3PWIN");
    error.write("Error adding a new project to table");
    IphShowException(exception, this);
    // The EXIT request ends the running manager; not waited for.
    if (IphStartProgram("", kIphProjectManagerProgram, "/CM EXIT", 3, "", 0, 0, nullptr, 0, 0, 1) !=
        0) {
      error.write("Cannot run Plexhall.");
      error.write("spawn of EXIT request failed.");
    }
  }
  return true;
}

bool IPHInitialDialog::systemCommand(unsigned long id) {
  IPHTrace trace("IPHInitialDialog::systemCommand(ICommandEvent&)", 2, kInitialDialogComponent);
  if (id != ISystemMenu::idClose)
    return false;
  return handleCancel();
}

bool IPHInitialDialog::handleOpen() {
  IPHTrace trace("IPHInitialDialog::handleOpen()", 2, kInitialDialogComponent);
  IFileDialog::Settings settings;
  const std::string folder = openFolder();
  settings.setTitle(resources_->loadString(kFileDialogTitle).data())
      .setFileName(folder.empty() ? "*.pxp" : (folder == "/" ? "" : folder) + "/*.pxp");
  IFileDialog dialog(IWindow::desktopWindow(), this, settings);
  hide();
  // Cancelled, the person is back where they chose Open: this dialog (Esc here ends).
  if (!dialog.pressedOK()) {
    show();
    return true;
  }
  opening_ = dialog.fileName();
  IPHProject::Ptr project = IPHProject::find(IString(opening_.c_str()));
  if (!projectOpenedHere) {
    // The assignment stays for the life of the process.
    static std::string assignment;
    assignment = "IPH.PROJECT=" + dialog.fileName();
    ::putenv(assignment.data());
    iphtrw::ProductInformation("", "", "", 1, nullptr);
    projectOpenedHere = true;
  }
  project->openWindow();
  return true;
}

bool IPHInitialDialog::handleNew() {
  IPHTrace trace("IPHInitialDialog::handleNew()", 2, kInitialDialogComponent);
  hide();
  opening_.clear();
  void *guide = nullptr;
  IPHSolutionConfig::find(IphSolutionFile)->runCreateProject(&guide);
  // The guide stands in for this dialog while it runs; when it ends without a project
  // opened, the dialog shows again.
  PHObjectHandler::watchUntilEnd(guide);
  return true;
}

bool IPHInitialDialog::handleCancel() {
  IPHTrace trace("IPHInitialDialog::handleCancel()", 2, kInitialDialogComponent);
  hide();
  endIfNothingOpen();
  return true;
}

void IPHInitialDialog::showWhenAlone() {
  if (PHObjectWindow *objects = PHObjectWindow::getObjectWindow())
    objects->postEvent(PHObjectHandler::aloneEvent);
}

void IPHInitialDialog::endIfNothingOpen() {
  // Hidden with no project open, the manager would run on with no window
  // at all: its object window ends it (30002 closes all, and with nothing
  // open ends the message loop).
  if (IPHProject::anyProjects())
    return;
  if (PHObjectWindow *objects = PHObjectWindow::getObjectWindow())
    objects->postEvent(30002);
}
