// The source text control and the mouse: the cursor from the prefix area,
// words and drag ranges in the text area, the breakpoint toggle on a double
// click, and the second button's step.
#include "control/session_parts.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"
#include "views/source_text_control.hpp"

#include <idll.hpp>
#include <imenu.hpp>
#include <imouse.hpp>
#include <windows.h>

#include <algorithm>

// Turns mouse events on a source text control into cursor moves, selections, breakpoint toggles,
// steps and pop-up menus. A first button press in the text starts a drag, each move paints a
// provisional range kept in the drag fields, and the release copies that range into the selection
// or picks the word under the press point. A double click acts on the selection made by the click
// before it, or toggles a breakpoint when it falls in the prefix area. The second button either
// steps or opens a menu, as the owner's setting says. Menu commands come back through
// handleDefault(), which offers them to the owner first.
class SourceTextControl::MouseHandler : public IMouseHandler {
public:
  explicit MouseHandler(SourceTextControl &control) : control_(control) {}

protected:
  bool mouseClicked(IMouseEvent &event) override {
    const IPoint at = event.windowPosition();
    const int32_t x = int32_t(at.x()), y = int32_t(at.y());
    if (event.mouseButton() == IMouseEvent::button2) {
      if (control_.owner_.mouseButton2Action() != 1) {
        // The pop-up menus open as the button comes up.
        if (event.mouseAction() == IMouseEvent::up)
          control_.showPopupMenu(x, y);
        // The press is reported as not handled and only the release as handled, since the release
        // is what opens the menu.
        return event.mouseAction() == IMouseEvent::up;
      }
      // The second press of a quick pair arrives as a double click. Counting it as a press gives
      // one step for each press.
      if (event.mouseAction() == IMouseEvent::down ||
          event.mouseAction() == IMouseEvent::doubleClick)
        control_.secondButton();
      return true;
    }
    if (event.mouseButton() != IMouseEvent::button1)
      return false;
    switch (event.mouseAction()) {
    case IMouseEvent::down:
      control_.firstButton(Press::down, x, y, event.isCtrlDown());
      return true;
    case IMouseEvent::up:
      control_.firstButton(Press::up, x, y, event.isCtrlDown());
      return true;
    case IMouseEvent::doubleClick:
      control_.firstButton(Press::doubleClick, x, y, event.isCtrlDown());
      return true;
    default:
      return false;
    }
  }
  bool mouseMoved(IMouseEvent &event) override {
    const IPoint at = event.windowPosition();
    control_.mouseMovedTo(int32_t(at.x()), int32_t(at.y()));
    // Reported as not handled even during a drag, so that other handlers still see the move.
    return false;
  }

private:
  SourceTextControl &control_;
};

// The handler class is complete only in this file, so its deletion has to be compiled here.
void SourceTextControl::dropMouseHandler(MouseHandler *handler) {
  std::default_delete<MouseHandler>()(handler);
}

void SourceTextControl::startMouseHandling() {
  mouse_.reset(std::make_unique<MouseHandler>(*this).release());
  mouse_->handleEventsFor(this);
}

void SourceTextControl::stopMouseHandling() {
  if (mouse_)
    mouse_->stopHandlingEventsFor(this);
  // mouseCaptured_ is set by the press, while SetCapture() waits for the first real move.
  if (mouseCaptured_)
    ReleaseCapture();
}

void SourceTextControl::toggleBreakpoint(int32_t number, int everyThread) {
  const ViewLineLocation where{owner_.partId(), fileIndex_, owner_.viewNumber(), uint32_t(number)};
  // Views that are not line based identify the place by the line's prefix text. Line based views
  // pass an empty address.
  const std::string address = owner_.isLineBased() ? std::string() : linePrefix(number);
  owner_.toggleBreakpoint(where, everyThread, address);
}

// Checks the engine for the kind of breakpoint this view uses: line breakpoints in a line based
// view, address breakpoints otherwise. Ctrl passes 0 for everyThread, a plain double click 1.
void SourceTextControl::toggleBreakpointAtRow(int32_t y, bool ctrl) {
  const int32_t number = layout_.lineAt(y);
  if (number < layout_.minLine || number > layout_.maxLine)
    return;
  const EngineCapabilities engine;
  const bool can = owner_.isLineBased() ? engine.canSetLineBreakpoint() != 0
                                        : engine.canSetAddressBreakpoint() != 0;
  if (!can) {
    beep();
    return;
  }
  toggleBreakpoint(number, ctrl ? 0 : 1);
}

void SourceTextControl::clearSelection() {
  if (selectionLine < 0)
    return;
  // The number is saved and the fields are reset before the redraw, so that the line is painted
  // without its highlight. A selectionLine of -1 means no selection.
  const int32_t number = selectionLine;
  selectionLine = -1;
  dragLine_ = -1;
  selectionText.clear();
  if (number >= layout_.firstLine && number <= lastPaintable())
    redrawLine(number);
}

bool SourceTextControl::isInSelection(int32_t x, int32_t y) const {
  const int32_t s = selectionLine;
  // The selection may have scrolled out of view, so its line must be on screen before the pixel
  // test means anything.
  if (s < 1 || s < layout_.firstLine || s > lastPaintable() || layout_.lineAt(y) != s)
    return false;
  // Not limited to the first visible column.
  const Span span = characterSpan(selectionStart, selectionEnd);
  return x >= span.x && x <= span.x + span.width;
}

// Positions count from 1 and include the prefix, and END is exclusive. With w 8, prefix 6 and
// first column 0, positions 7 to 10 give x = 8 * 6 + 2 = 50, which is textLeft, and a width of 24.
SourceTextControl::Span SourceTextControl::characterSpan(int32_t from, int32_t end) const {
  const SourceTextMetrics m = metrics();
  if (layout_.proportional)
    return {int32_t(m.zerosWidth(from - layout_.firstColumn - 1)) + 2,
            int32_t(m.zerosWidth(end - from))};
  return {int32_t(m.averageWidth * (from - layout_.firstColumn - 1)) + 2,
          int32_t(m.averageWidth * (end - from))};
}

int32_t SourceTextControl::columnAt(int32_t x) const {
  const SourceTextMetrics m = metrics();
  const int32_t offset = x - layout_.textLeft;
  // In a fixed font the result counts from 1 at the first visible text column: with w 8, offsets 0
  // to 7 give 1 and offset 20 gives 3.
  int32_t k = m.averageWidth > 0 ? int32_t(offset / m.averageWidth) + 1 : 1;
  if (layout_.proportional)
    while (k > 0 && m.zerosWidth(k) > offset)
      --k;
  return k;
}

// Extends the provisional range to X on the row of the press, however far the pointer strays up or
// down. The result goes into moved_: 1 once a range is recorded, 0 when it would start past the
// end of the line.
int SourceTextControl::dragSelect(int32_t x) {
  const SourceTextMetrics m = metrics();
  const int32_t w = int32_t(m.averageWidth), h = w / 2;
  const int32_t number = layout_.lineAt(downY_);
  const int32_t base = layout_.prefixLength + layout_.firstColumn;
  const int32_t left = layout_.textLeft;
  // The middle of the character in column K.
  const auto middle = [&](int32_t k) {
    return layout_.proportional ? int32_t(m.zerosWidth(k)) + left - h : w * k + left - h;
  };
  const int32_t leftX = std::max(std::min(x, downX_), left + w);
  const int32_t rightX = std::max(x, downX_);
  uint8_t attribute = 0;
  std::string text;
  line(number, attribute, text);
  const int32_t length = int32_t(text.size());

  // Past the middle of the character under a point, that character is
  // left out (end exclusive).
  const auto position = [&](int32_t at) {
    // Fixed font, w 8, text at 50, base 6: x 72 lies in character 3, whose middle is 70, so the
    // position is 10. At x 69 it is 9.
    const int32_t k = columnAt(at);
    return middle(k) < at ? base + k + 1 : base + k;
  };
  const int32_t start = position(leftX);
  if (start > length + 1)
    return 0;
  // The largest end is one past the last character, since the end is exclusive.
  const int32_t end = std::min(position(rightX), length + 1);
  // Nothing changed since the last move, so nothing is repainted and moved_ keeps its value.
  if (start == dragStart_ && end == dragEnd_ && number == dragLine_)
    return moved_;
  // When the range shrinks on either side, the plain text is drawn again first, because
  // highlighting the smaller range would leave the old highlight outside it.
  if (dragLine_ == number && (dragStart_ < start || end < dragEnd_))
    drawLineText(number, text, textElement(attribute, number));
  if (start < end) {
    // Drawn as the selection is; the selection itself is not changed.
    const int32_t keptLine = selectionLine, keptStart = selectionStart, keptEnd = selectionEnd;
    // drawSelection() takes no arguments, so the selection fields carry the provisional range for
    // the length of the call.
    selectionLine = number;
    selectionStart = start;
    selectionEnd = end;
    drawSelection();
    selectionLine = keptLine;
    selectionStart = keptStart;
    selectionEnd = keptEnd;
  }
  dragLine_ = number;
  dragStart_ = start;
  dragEnd_ = end;
  return 1;
}

void SourceTextControl::selectAt(int32_t x, int32_t y) {
  // A drag that covered at least one character becomes the selection. A plain click, or a drag
  // with an empty range, picks the word at the point instead.
  if (moved_ != 0 && dragStart_ != dragEnd_ && dragLine_ > 0) {
    selectionLine = dragLine_;
    selectionStart = dragStart_;
    selectionEnd = dragEnd_;
  } else {
    clearSelection();
    pickWord(layout_.lineAt(y), x);
  }
  makeSelectionText();
}

void SourceTextControl::cursorToRow(int32_t y) {
  // The mark must come off while cursorLine still names the old line.
  unmarkCursorLine();
  setCursorLine(layout_.lineAt(y));
}

void SourceTextControl::firstButton(Press press, int32_t x, int32_t y, bool ctrl) {
  const auto endDrag = [&] {
    if (mouseCaptured_) {
      mouseCaptured_ = dragging_ = false;
      moved_ = 0;
    }
    // A double click is followed by another release. With the press point at 0, 0 that release
    // does not hit the text area, so it leaves the selection alone.
    downX_ = downY_ = 0;
    ReleaseCapture();
  };
  switch (press) {
  case Press::down: {
    downX_ = x;
    downY_ = y;
    const SourceTextLayout::Hit hit = layout_.hitTest(x, y);
    if (hit == SourceTextLayout::textArea) {
      // A press inside the selection starts no drag and keeps the selection, so that a double
      // click can act on it.
      if (isInSelection(x, y))
        return;
      clearSelection();
      if (!mouseCaptured_) {
        mouseCaptured_ = dragging_ = true;
        moved_ = 0;
        dragLine_ = dragStart_ = dragEnd_ = -1;
      }
    } else if (hit == SourceTextLayout::prefixArea) {
      cursorToRow(y);
    } else {
      beep();
    }
    return;
  }
  case Press::up:
    // The release works from the press point. A click inside the selection without a drag changes
    // nothing.
    if (layout_.hitTest(downX_, downY_) == SourceTextLayout::textArea &&
        (!isInSelection(downX_, downY_) || moved_ != 0)) {
      selectAt(downX_, downY_);
      // The text is painted first and the highlight goes on top of it.
      repaintText();
      drawSelection();
    }
    endDrag();
    return;
  case Press::doubleClick: {
    const SourceTextLayout::Hit hit = layout_.hitTest(x, y);
    if (hit == SourceTextLayout::prefixArea)
      toggleBreakpointAtRow(y, ctrl);
    else if (hit == SourceTextLayout::outside)
      beep();
    else
      actOnSelection();
    // endDrag() clears dragging_ and moved_ only when this flag is set, so it is set here whatever
    // the earlier press did.
    mouseCaptured_ = true;
    endDrag();
    return;
  }
  }
}

void SourceTextControl::actOnSelection() {
  if (selectionLine < layout_.minLine || selectionLine > layout_.maxLine) {
    // No selection: under the project manager the file opens in its editor.
    Integration *integration = owner_.services().integration();
    if (integration == nullptr || !integration->isEnabled())
      return;
    if (!viewTK_.isLocalFile(key())) {
      beep();
      return;
    }
    integration->editFile(viewTK_.fileName(key()).pathName, layout_.cursorLine);
    return;
  }
  makeSelectionText();
  SettingsManager *manager = owner_.services().settingsManager();
  // Without a settings manager no bit is set, and the loop ends without doing anything.
  const uint32_t choices = manager != nullptr ? manager->monitorDialogSettings(true).choices : 0;
  // Bits 5 to 8 name the target; the lowest set one counts.
  for (int target = 0; target < 4; ++target)
    if ((choices & (0x20u << target)) != 0) {
      // With bits 6 and 8 set (0x140), target 1 is used and target 3 is ignored.
      owner_.monitorSelection(target, selectionLine, selectionText);
      return;
    }
}

void SourceTextControl::mouseMovedTo(int32_t x, int32_t y) {
  // A move that reports the press point again is not a drag, so a click in place still picks a
  // word.
  if (!dragging_ || (x == downX_ && y == downY_))
    return;
  moved_ = dragSelect(x);
  // With the capture, moves outside the control keep arriving until endDrag() releases it.
  SetCapture(handle());
}

void SourceTextControl::secondButton() {
  ThreadViewLocation where;
  uint16_t part = 0;
  const bool pending = owner_.services().isRequestPending();
  // The order matters: stopLocation() fills WHERE and PART, which the tests after it read. A step
  // needs a stop in this very part and file, no pending request and no drag under way.
  if (pending || mouseCaptured_ || !owner_.stopLocation(where, part) || part != owner_.partId() ||
      where.fileIndex != fileIndex_) {
    beep();
    return;
  }
  owner_.stepInView();
}

bool SourceTextControl::showPopupMenu(int32_t x, int32_t y) {
  if (owner_.mouseButton2Action() == 1)
    return false;
  if (owner_.services().isRequestPending()) {
    beep();
    return false;
  }
  const SourceTextLayout::Hit hit = layout_.hitTest(x, y);
  if (hit == SourceTextLayout::outside) {
    beep();
    return false;
  }
  if (hit == SourceTextLayout::prefixArea) {
    cursorToRow(y);
  } else {
    if (!isInSelection(x, y))
      selectAt(x, y);
    // Still no selection after selectAt() means there is nothing for the text menu to work on.
    if (selectionLine < 0) {
      beep();
      return false;
    }
  }
  const IDynamicLinkLibrary *resources = owner_.services().resourceLibrary();
  IPopUpMenu menu(hit == SourceTextLayout::prefixArea ? prefixMenuId : textMenuId, this, resources);
  // The menu starts complete and loses what does not apply. An item that the loaded menu lacks is
  // skipped.
  const auto drop = [&](std::initializer_list<unsigned long> items) {
    for (const unsigned long item : items)
      if (menu.hasItem(item))
        menu.deleteItem(item);
  };
  const EngineCapabilities engine;
  if (hit == SourceTextLayout::textArea) {
    if (engine.canSetEntryBreakpoint() == 0)
      drop({2938});
    if (engine.hasStorageWindow() == 0)
      drop({2934});
  } else {
    const int32_t number = layout_.lineAt(y);
    uint8_t attribute = 0;
    std::string text;
    line(number, attribute, text);
    const int element = textElement(attribute, number);
    // Lines of other kinds lose the whole group of run, jump and breakpoint items below.
    if (element == executable || element == execution) {
      if (engine.canRunToLocation() == 0)
        drop({2508});
      if (engine.canJumpToLocation() == 0)
        drop({2509});
      const bool lineBreakpoints = engine.canSetLineBreakpoint() != 0;
      const bool addressBreakpoints = engine.canSetAddressBreakpoint() != 0;
      // Of 2301 and 2303 at most one survives: the first in line based views, the second in the
      // others, and each only if the engine supports it.
      if (!lineBreakpoints || !owner_.isLineBased())
        drop({2301});
      if (!addressBreakpoints || owner_.isLineBased())
        drop({2303});
      if (!lineBreakpoints && !addressBreakpoints) {
        drop({2309, 2310, 2922, 2921});
      } else {
        // cursorToRow() above has already moved the cursor to the clicked row, so cursorLine is
        // the line the menu is for.
        const ViewLineLocation where{owner_.partId(), fileIndex_, owner_.viewNumber(),
                                     uint32_t(layout_.cursorLine)};
        // State 1 leaves 2921 and 2310, state 2 leaves 2922 and 2310, and any other state leaves
        // 2309.
        switch (owner_.breakpointState(where)) {
        case 1:
          drop({2922, 2309});
          break;
        case 2:
          drop({2921, 2309});
          break;
        default:
          drop({2921, 2922, 2310});
          break;
        }
      }
    } else {
      drop({2508, 2509, 2301, 2303, 2309, 2310, 2922, 2921});
    }
  }
  const long below = owner_.sourceFont().charHeight();
  // The menu opens one character height below the pointer, which leaves the clicked row readable.
  if (!menu.show(IPoint(x, y + below))) {
    beep();
    return false;
  }
  return true;
}

bool SourceTextControl::handleDefault(IEvent &event) {
  // The low word of the first parameter is the command's number. What the owner does not take goes
  // on to the default handling.
  if (event.eventId() == WM_COMMAND && owner_.viewCommand(event.parameter1() & 0xFFFF))
    return true;
  return IControl::handleDefault(event);
}
