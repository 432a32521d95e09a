/*
 * Shows help windows and finds the one that serves a given window. A single map behind a mutex
 * links associated windows to their IHelpWindow; setAssociatedWindow writes it and helpWindow
 * searches it up the parent chain. IHelpHandler sorts incoming help events: WM_HELP finds the help
 * window that way and shows its general help, while the other kinds go to methods that answer
 * false here.
 */
#include "ihelp.hpp"

#include "iexcept.hpp"

#include <windows.h>

#include <map>
#include <mutex>

namespace {

std::mutex associations_lock;
std::map<const IWindow *, IHelpWindow *> &associations() {
  static std::map<const IWindow *, IHelpWindow *> map;
  return map;
}

} // namespace

IHelpWindow::IHelpWindow(unsigned long helpTableId, IWindow *owner, const char *title)
    : helpTableId_(helpTableId),
      frame_(std::make_unique<IFrameWindow>(helpTableId, nullptr, owner, IRectangle(),
                                            IFrameWindow::defaultStyle, title ? title : "")) {}

// Takes this object out of the map, so that helpWindow cannot return a destroyed help window.
IHelpWindow::~IHelpWindow() { setAssociatedWindow(nullptr); }

std::string IHelpWindow::title() const { return frame_->title(); }

IHelpWindow &IHelpWindow::setTitle(const char *title) {
  frame_->setTitle(title ? title : "");
  return *this;
}

IHelpWindow &IHelpWindow::setHelpLibraries(const char *names) {
  libraries_ = names ? names : "";
  return *this;
}

IHelpWindow &IHelpWindow::setAssociatedWindow(IWindow *frame) {
  std::lock_guard<std::mutex> hold(associations_lock);
  auto &map = associations();
  // The old entry goes only if it still points here: another help window may have been associated
  // with the same frame since, and its entry must stay.
  if (associated_) {
    auto at = map.find(associated_);
    if (at != map.end() && at->second == this)
      map.erase(at);
  }
  associated_ = frame;
  if (frame)
    map[frame] = this;
  return *this;
}

IHelpWindow *IHelpWindow::helpWindow(const IWindow *window) {
  std::lock_guard<std::mutex> hold(associations_lock);
  auto &map = associations();
  // A child without an entry of its own gets the help window of its nearest associated ancestor.
  // Handles with no IWindow behind them are passed over.
  for (HWND at = window ? window->handle() : nullptr; at; at = GetParent(at)) {
    const IWindow *candidate = IWindow::windowWithHandle(at);
    auto found = map.find(candidate);
    if (candidate && found != map.end())
      return found->second;
  }
  return nullptr;
}

IHelpWindow &IHelpWindow::show(HelpType type) {
  IASSERTPARM(type <= index);
  // The keys help is the panel the associated window names, if it names one.
  if (type == keys && associated_ != nullptr) {
    const long panel = associated_->sendEvent(IHELP_KEYS_HELP_ID);
    if (panel > 0)
      return showPanel(static_cast<unsigned long>(panel));
  }
  // Drops the panel of an earlier showPanel, which in turn resets type_ to general, so the two
  // fields do not keep a mix of old and new requests.
  panel_ = noPanel;
  type_ = type;
  frame_->show();
  return *this;
}

IHelpWindow &IHelpWindow::showPanel(unsigned long panelId) {
  IASSERTPARM(panelId != noPanel);
  panel_ = panelId;
  type_ = general;
  frame_->show();
  return *this;
}

bool IHelpWindow::isShowing() const { return frame_->isVisible(); }

IHelpWindow &IHelpWindow::hide() {
  frame_->hide();
  return *this;
}

bool IHelpHandler::dispatchHandlerEvent(IEvent &event) {
  switch (event.eventId()) {
  case WM_HELP:
    return showHelp(event);
  case IHELP_SUBITEM_NOT_FOUND:
    return offer<IHelpSubitemNotFoundEvent>(
        event, [this](IHelpSubitemNotFoundEvent &typed) { return subitemNotFound(typed); });
  case IHELP_ERROR:
    return offer<IHelpErrorEvent>(event,
                                  [this](IHelpErrorEvent &typed) { return handleError(typed); });
  case IHELP_UNDEFINED:
    return helpUndefined(event);
  case IHELP_KEYS_HELP_ID:
    return keysHelpId(event);
  default:
    return false;
  }
}

bool IHelpHandler::subitemNotFound(IHelpSubitemNotFoundEvent &) { return false; }
bool IHelpHandler::handleError(IHelpErrorEvent &) { return false; }
bool IHelpHandler::helpUndefined(IEvent &) { return false; }

bool IHelpHandler::showHelp(IEvent &event) {
  IHelpWindow *help = IHelpWindow::helpWindow(event.window());
  if (!help)
    return false;
  help->show(IHelpWindow::general);
  return true;
}

bool IHelpHandler::keysHelpId(IEvent &) { return false; }
