#include "main_frame.hpp"

#include "idll.hpp"
#include "istddlg.hpp"
#include "monitor_startup.hpp"
#include "nt/nt_process_lister.hpp"
#include "prodinfo.hpp"
#include "product_info.hpp"
#include "queue_window.hpp"

#include <windows.h>

#include <unistd.h>

#include <memory>

namespace {
MonitorMainFrame *theFrame = nullptr;
constexpr unsigned long mainStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu |
                                    IFrameWindow::minimizeButton | IFrameWindow::sizingBorder;

} // namespace

MonitorMainFrame *mainFrame() { return theFrame; }

IRectangle MonitorMainFrame::initialRectangle() {
  const long h = IWindow::desktopWindow()->size().height();
  return screenRect(35, h - 279, 453 - 35, 249);
}

MonitorMainFrame::MonitorMainFrame(const IRectangle &rectangle)
    : MonitorFrame(1000, 1000, nullptr, rectangle, mainStyle), events_(*this), listShown_(*this),
      keys_(*this) {
  theFrame = this;
  menu_ = std::make_unique<IMenuBar>(1000, this, &monitorResources());
  adjustHelpMenu(*menu_, 1140, *helpBinding(this).manager);
  if (isProductInformationHTM())
    showHTMProductInformation(1, this);
  canvas_ = std::make_unique<IMultiCellCanvas>(1001, this, this);
  prompt_ = std::make_unique<IStaticText>(1002, canvas_.get(), canvas_.get());
  list_ = std::make_unique<IComboBox>(1003, canvas_.get(), canvas_.get());
  canvas_->addToCell(prompt_.get(), 2, 2);
  canvas_->addToCell(list_.get(), 2, 3);
  canvas_->setColumnWidth(2, IMultiCellCanvas::defaultCell().width(), true);
  canvas_->setColumnWidth(3, IMultiCellCanvas::defaultCell().width(), false);
  canvas_->setRowHeight(4, IMultiCellCanvas::defaultCell().height(), false);
  prompt_->setText(monitorText(1010).c_str());
  list_->setMinimumSize(ISize(386, 62));
  fillProcessList();
  setFocus();
  setClient(canvas_.get());
  events_.handleEventsFor(this);
  listShown_.handleEventsFor(list_.get());
  keys_.handleEventsFor(list_.get());
  list_->select(0);
  VJDebugInitialize();
}

MonitorMainFrame::~MonitorMainFrame() {
  events_.stopHandlingEventsFor(this);
  listShown_.stopHandlingEventsFor(list_.get());
  keys_.stopHandlingEventsFor(list_.get());
  destroyQueueWindow();
  list_.reset();
  prompt_.reset();
  canvas_.reset();
  if (theFrame == this)
    theFrame = nullptr;
}

void MonitorMainFrame::destroyQueueWindow() {
  queue_ = nullptr;
  owned_.reset();
}

void MonitorMainFrame::enterBusy() {
  ++busy_;
  list_->disable();
}

void MonitorMainFrame::leaveBusy() {
  if (--busy_ <= 0) {
    busy_ = 0;
    list_->enable();
  }
}

void MonitorMainFrame::fillProcessList() {
  const uint32_t own = static_cast<uint32_t>(::getpid());
  CUL_Pointer_List<Process_Entry> entries;
  NT_Process_Lister().list(entries);
  for (uint32_t i = 0; i < entries.count(); ++i) {
    const std::unique_ptr<Process_Entry> p(entries.at(i));
    if (p->process_id() != own)
      list_->addAsLast(
          (p->program_name().str() + " (" + std::to_string(p->process_id()) + ")").c_str());
  }
}

void MonitorMainFrame::clearProcessList() { list_->removeAll(); }

uint32_t MonitorMainFrame::chosenProcessId() const {
  const std::string entry = list_->text();
  const size_t open = entry.rfind('('), close = entry.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return 0;
  return static_cast<uint32_t>(
      std::strtoul(entry.substr(open + 1, close - open - 1).c_str(), nullptr, 10));
}

bool MonitorMainFrame::command(unsigned long id) {
  switch (id) {
  case 1101:
    PostMessageA(handle(), WM_QUIT, 0, 0);
    return true;
  case 1112:
    if (queue_) {
      queue_->setFocus();
      queue_->show();
      return true;
    }
    enterBusy();
    setMonitoredProcessId(chosenProcessId());
    VJDebugRegisterPID();
    owned_.reset();
    owned_ = std::make_unique<MsgQMain>(this);
    queue_ = owned_.get();
    return true;
  case 1120:
  case 1122:
    return true;
  case 1121: {
    IFont font = list_->font();
    IFontDialog dialog(IWindow::desktopWindow(), this, font, monitorText(10056).c_str());
    if (dialog.pressedOK())
      list_->setFont(font);
    return true;
  }
  case 1141:
    showHelpIndex();
    return true;
  case 1142:
    showGeneralHelp();
    return true;
  case 1143:
    showUsingHelp();
    return true;
  case 1144:
  case 9510:
    showProductInformation(this);
    return true;
  case 42302:
    leaveBusy();
    // The queue window is gone; release its object now, outside its events.
    if (!queue_)
      owned_.reset();
    return true;
  default:
    if (id >= 9501 && id <= 9509) {
      showHelpPage(helpBinding(this), id);
      return true;
    }
    return false;
  }
}

bool MonitorMainFrame::closeRequested() {
  if (IFrameWindow *dialog = currentModalDialog()) {
    MessageBeep(MB_OK);
    dialog->setFocus();
    dialog->show();
    return true;
  }
  if (queue_ || owned_) {
    if (queue_)
      queue_->MsgQueShutdown();
    destroyQueueWindow();
  }
  // The default close processing destroys the frame, and with it what is
  // posted to it: the loop ends by a quit message of the thread.
  PostQuitMessage(0);
  return false;
}

bool MonitorMainFrame::Events::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == WM_COMMAND)
    return frame_.command(event.parameter1() & 0xFFFF);
  return IFrameHandler::dispatchHandlerEvent(event);
}

bool MonitorMainFrame::Events::closed(IFrameEvent &) { return frame_.closeRequested(); }

bool MonitorMainFrame::ListShown::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == IComboBox::listShownEvent) {
    frame_.clearProcessList();
    frame_.fillProcessList();
  }
  return false;
}
