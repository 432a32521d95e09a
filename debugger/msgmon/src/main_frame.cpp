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

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
MonitorMainFrame *theFrame = nullptr;
constexpr unsigned long mainStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu |
                                    IFrameWindow::minimizeButton | IFrameWindow::sizingBorder;

// A kernel thread (the kernel's flag PF_KTHREAD in /proc/PID/stat) runs no
// program: it has no windows to monitor, and hundreds of them would bury
// the programs.
bool isKernelThread(uint32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos)
    return false;
  // After the name: state, ppid, pgrp, session, tty, tpgid, flags.
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int i = 0; i < 7 && fields >> field; ++i) {
  }
  constexpr unsigned long kernelThreadFlag = 0x00200000;
  return !fields.fail() && (std::strtoul(field.c_str(), nullptr, 10) & kernelThreadFlag) != 0;
}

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
  // A drop-down list: its field shows the chosen entry and is not typed into.
  list_->setReadOnly();
  fillProcessList();
  setFocus();
  setClient(canvas_.get());
  events_.handleEventsFor(this);
  listShown_.handleEventsFor(list_.get());
  keys_.handleEventsFor(list_.get());
  list_->select(0);
  // The focus the frame took before its handlers came is the list's.
  if (GetFocus() == handle())
    list_->setFocus();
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
  struct Shown {
    std::string name, folded;
    uint32_t pid;
  };
  std::vector<Shown> shown;
  for (uint32_t i = 0; i < entries.count(); ++i) {
    const std::unique_ptr<Process_Entry> p(entries.at(i));
    if (p->process_id() == own || isKernelThread(p->process_id()))
      continue;
    std::string name = p->program_name().str(), folded = name;
    for (char &c : folded)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    shown.push_back({std::move(name), std::move(folded), p->process_id()});
  }
  // By name, so that typing a program's first letters reaches it.
  std::sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) {
    return a.folded != b.folded ? a.folded < b.folded : a.pid < b.pid;
  });
  for (const Shown &s : shown)
    list_->addAsLast((s.name + " (" + std::to_string(s.pid) + ")").c_str());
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
  // The frame focused (at start, or activated again) hands the focus to the
  // process list, so that keys and typed letters reach it.
  if (event.eventId() == WM_SETFOCUS && GetFocus() == frame_.handle() && frame_.list_ &&
      frame_.list_->isEnabled())
    frame_.list_->setFocus();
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
