// A breakpoint list's window: made through the factory the breakpoints
// window's code registers, shown, and told what the process hears.
#include "model/breakpoint_list.hpp"
#include "model/breakpoints_window.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <imsgbox.hpp>

#include <string>

namespace {

// Builds the breakpoints window the first time it is asked for, through a factory registered from
// elsewhere, and hands later notices on to it. With no factory, or when the factory yields null,
// showing the list falls back to a message box that holds the breakpoints as text. The forwarding
// methods at the end act only on a window that exists; none of them makes one. The factory sits in
// a function-local static, so it is constructed on first use, whatever order static objects
// elsewhere are initialised in.
BreakpointsWindowFactory &factory() {
  static BreakpointsWindowFactory made;
  return made;
}

} // namespace

void setBreakpointsWindowFactory(BreakpointsWindowFactory made) { factory() = std::move(made); }

BreakpointList::~BreakpointList() = default;

BreakpointsWindow *BreakpointList::openWindow(const ProfileRecord *record) {
  // A null result is not remembered, so the next call tries the factory again. Once a window
  // exists, record is ignored.
  if (!window_ && factory())
    window_ = factory()(*this, record);
  return window_.get();
}

void BreakpointList::showWindow(IWindow *owner) {
  if (BreakpointsWindow *window = openWindow(nullptr)) {
    window->showWindow();
    return;
  }
  IMessageBox box(owner);
  box.setTitle(services_.resourceText(listTitle).c_str());
  box.show(listText().c_str(), IMessageBox::okButton | IMessageBox::informationIcon |
                                   IMessageBox::moveable);
}

std::string BreakpointList::listText() const {
  if (breakpoints_.empty())
    return services_.resourceText(noneText);
  std::string text = services_.resourceText(listHeading);
  for (const auto &[id, each] : breakpoints_) {
    std::string row;
    // Takes texts[3], or texts[2] when that is empty, and cuts the directory at the last slash of
    // either kind: src/lib\a.cpp is shown as a.cpp. A name without a slash is shown whole.
    const std::string &file = each.texts[3].empty() ? each.texts[2] : each.texts[3];
    const size_t slash = file.find_last_of("/\\");
    const std::string shown = slash == std::string::npos ? file : file.substr(slash + 1);
    // A line breakpoint without locations must not reach front(), which is undefined on an empty
    // list; it gets the general entry text instead.
    if (each.type == Type::line && !each.locations.empty())
      row = withInserts(services_.resourceText(shown.empty() ? lineOnlyText : lineText),
                        {std::to_string(each.locations.front().line), shown});
    else if (each.type == Type::address)
      row = withInserts(services_.resourceText(addressText),
                        {each.texts[4].empty() ? each.texts[0] : each.texts[4]});
    else
      row = withInserts(services_.resourceText(entryText), {each.texts[0]});
    if (!each.enabled)
      row += services_.resourceText(disabledText);
    // The line break leads each row, so the heading keeps its own line and the text ends without a
    // blank one.
    text += "\n  " + row;
  }
  return text;
}

void BreakpointList::destroyWindow() { window_.reset(); }

void BreakpointList::setWindowFont(const IFont &font) {
  if (window_)
    window_->setWindowFont(font);
}

void BreakpointList::saveWindowPlacement() {
  if (window_)
    window_->saveWindowPlacement();
}

void BreakpointList::executionStarting(int hide, int flag) {
  if (window_)
    window_->executionStarting(hide, flag);
}

void BreakpointList::executionEnded(int show, int value) {
  if (window_)
    window_->executionEnded(show, value);
}

void BreakpointList::saveWindowToProfile() {
  if (window_)
    window_->saveToProfile();
}
