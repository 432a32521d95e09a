// What the session window's two trees share: the handler of Enter, double
// clicks, pop-up requests and presentation changes, and their colour and
// font settings.
#pragma once

#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <icnrctl.hpp>
#include <icnrhdr.hpp>
#include <icolor.hpp>
#include <icontrol.hpp>
#include <ifont.hpp>

// TREE offers setCursor, openSelectedRow, showRowMenu (a ROW and a point)
// and takePresentation (the changed flags).
template <typename Tree, typename Row> class SessionTreeHandler : public ICnrHandler {
public:
  explicit SessionTreeHandler(Tree &tree) : tree_(tree) {}

  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() != IControl::presentationChangedEvent)
      return ICnrHandler::dispatchHandlerEvent(event);
    tree_.takePresentation(event.parameter1());
    return false;
  }

protected:
  bool requestPending() const { return tree_.services().isRequestPending(); }
  bool enter(ICnrEvent &event) override {
    if (event.object() == nullptr)
      return false;
    tree_.setCursor(event.object());
    tree_.openSelectedRow();
    return true;
  }
  bool popupMenuRequest(ICnrMenuEvent &event) override {
    if (event.object() == nullptr)
      return false;
    if (requestPending()) {
      beep();
      return true;
    }
    tree_.showRowMenu(static_cast<Row *>(event.object()), event.mousePosition());
    return true;
  }

  Tree &tree_;
};

// The tree's background colour and font from its settings.
inline void applyTreeLook(IContainerControl &tree, const IColor &background, const IFont &font) {
  tree.setRefreshOff(true);
  tree.setBackgroundColor(background);
  if (!font.name().empty())
    tree.setFont(font);
  tree.setRefreshOff(false);
  tree.refresh();
}

// What the user set on the tree directly (FLAGS of the presentation
// change) goes into the settings.
inline void takeTreeLook(const IContainerControl &tree, unsigned long flags, IColor &background,
                         IFont &font) {
  if ((flags & IControl::backgroundColorFlag) &&
      tree.backgroundColor().asRGBLong() != background.asRGBLong())
    background = tree.backgroundColor();
  if (flags & IControl::fontFlag)
    font = tree.font();
}
