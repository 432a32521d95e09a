// A source file's page: the control, its two scroll bars, and the scroll
// and key handling that move the visible lines and columns.
#include "views/source_text_page.hpp"

#include "services/error_reporting.hpp"

#include <ikeyboard.hpp>
#include <ivkeys.hpp>
#include <windows.h>

#include <algorithm>

// Lays out a source text control with its two scroll bars and moves the visible range in response
// to scroll bars, keys and the wheel. Three small handlers turn events into calls on the page,
// whose methods share the control's layout object. A typical vertical move first asks the control
// to hold the lines it needs, then changes the range and cursor, and last puts the thumb where the
// layout now stands. If the lines cannot be held, the range stays as it was. Sideways moves ask
// canFetchLines() instead, because the lines stay the same.
class SourceTextPage::ScrollHandler : public IScrollHandler {
public:
  explicit ScrollHandler(SourceTextPage &page) : page_(page) {}

protected:
  bool lineUp(IScrollEvent &) override { return run(&SourceTextPage::lineUp); }
  bool lineDown(IScrollEvent &) override { return run(&SourceTextPage::lineDown); }
  bool lineLeft(IScrollEvent &) override { return run(&SourceTextPage::columnLeft); }
  bool lineRight(IScrollEvent &) override { return run(&SourceTextPage::columnRight); }
  bool pageUp(IScrollEvent &) override { return run(&SourceTextPage::pageUp); }
  bool pageDown(IScrollEvent &) override { return run(&SourceTextPage::pageDown); }
  bool pageLeft(IScrollEvent &) override { return run(&SourceTextPage::pageLeft); }
  bool pageRight(IScrollEvent &) override { return run(&SourceTextPage::pageRight); }
  bool scrollBoxPositionChange(IScrollEvent &event) override {
    page_.thumbMoved(event.isVertical(), event.newScrollBoxPosition());
    return true;
  }

private:
  // A scroll event counts as handled even when the action finds nothing to move.
  bool run(void (SourceTextPage::*action)()) {
    (page_.*action)();
    return true;
  }
  SourceTextPage &page_;
};

class SourceTextPage::KeyHandler : public IKeyboardHandler {
public:
  explicit KeyHandler(SourceTextPage &page) : page_(page) {}

protected:
  bool virtualKeyPress(IKeyboardEvent &event) override {
    // Releases are ignored. A key that keyPressed() turns down is reported as not handled, so it
    // can still arrive as a character.
    return !event.isUpTransition() && page_.keyPressed(event.virtualKey(), event.isCtrlDown());
  }
  bool characterKeyPress(IKeyboardEvent &event) override {
    return !event.isUpTransition() && page_.characterTyped(event.character(), event.isCtrlDown());
  }

private:
  SourceTextPage &page_;
};

class SourceTextPage::WheelHandler : public IHandler {
public:
  explicit WheelHandler(SourceTextPage &page) : page_(page) {}

  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() != WM_MOUSEWHEEL)
      return false;
    // The high word is a signed amount. Without the cast to short, a turn towards the user would
    // arrive as a large positive number.
    page_.wheelTurned(static_cast<short>(HIWORD(event.parameter1())));
    event.setResult(0);
    return true;
  }

private:
  SourceTextPage &page_;
};

// The order of the body matters: the control comes first because its layout supplies the ranges
// for the scales, and layoutChildren() comes last because it needs the control, both bars and both
// scales.
SourceTextPage::SourceTextPage(SourceTextOwner &owner, IWindow *parent, const ISize &size,
                               uint32_t fileIndex, int32_t line)
    : ICanvas(windowId, parent, parent), owner_(owner),
      scrolls_(std::make_unique<ScrollHandler>(*this)), keys_(std::make_unique<KeyHandler>(*this)),
      wheel_(std::make_unique<WheelHandler>(*this)) {
  control_ = std::make_unique<SourceTextControl>(owner_, this, fileIndex);
  horizontal_ =
      std::make_unique<IScrollBar>(horizontalId, this, this, IRectangle(), IScrollBar::horizontal);
  vertical_ =
      std::make_unique<IScrollBar>(verticalId, this, this, IRectangle(), IScrollBar::vertical);
  const SourceTextLayout &text = control_->layout();
  verticalScale_ = SourceTextLayout::scrollScale(text.minLine, text.maxLine);
  horizontalScale_ = SourceTextLayout::scrollScale(text.minColumn, text.maxColumn);
  scrolls_->handleEventsFor(this);
  keys_->handleEventsFor(this);
  // Keys and wheel are handled on the control as well as the page, since either window may receive
  // the events.
  keys_->handleEventsFor(control_.get());
  wheel_->handleEventsFor(this);
  wheel_->handleEventsFor(control_.get());
  layoutChildren(size, line);
}

// The handlers are detached while the control and the page still exist, before the members are
// destroyed.
SourceTextPage::~SourceTextPage() {
  wheel_->stopHandlingEventsFor(control_.get());
  wheel_->stopHandlingEventsFor(this);
  keys_->stopHandlingEventsFor(control_.get());
  keys_->stopHandlingEventsFor(this);
  scrolls_->stopHandlingEventsFor(this);
}

void SourceTextPage::layout() {
  // Does nothing until the control and both bars have been created.
  if (!control_ || !vertical_ || !horizontal_)
    return;
  const ISize now = extent();
  if (now.width() != laidOut_.width() || now.height() != laidOut_.height())
    layoutChildren(now, 0);
}

// One thickness serves both bars: at 640 by 480 with t 17, the control gets 623 by 463 and the
// bars fill the right and bottom edges, leaving the corner free. A page smaller than a bar gives
// the control size 0, not a negative one.
void SourceTextPage::layoutChildren(const ISize &size, int32_t line) {
  const long t = GetSystemMetrics(SM_CXVSCROLL);
  const long width = size.width(), height = size.height();
  laidOut_ = size;
  if (line > 0)
    control_->moveCursorTo(line, true, false);
  control_->resizeTo(ISize(std::max(0L, width - t), std::max(0L, height - t)));
  vertical_->moveSizeTo(IRectangle(IPoint(width - t, 0), IPoint(width, height - t)));
  horizontal_->moveSizeTo(IRectangle(IPoint(0, height - t), IPoint(width - t, height)));
  // Runs after the control has its new size and before the bars are set, because they show the
  // visible ranges.
  control_->reloadMetrics();
  updateScrollBars();
}

// The range, the visible count and the thumb are all in scaled units, so thumbMoved() has to
// multiply a position by the same scale.
void SourceTextPage::updateScrollBars() {
  const SourceTextLayout &text = control_->layout();
  const SourceTextLayout::Bar lines = SourceTextLayout::scrollBar(
      text.minLine, text.maxLine, text.firstLine, text.lastLine, verticalScale_);
  vertical_->setScrollableRange(IRange(lines.low, lines.high));
  vertical_->setVisibleCount(lines.visible);
  vertical_->moveScrollBoxTo(lines.thumb);
  const SourceTextLayout::Bar columns = SourceTextLayout::scrollBar(
      text.minColumn, text.maxColumn, text.firstColumn, text.lastColumn, horizontalScale_);
  horizontal_->setScrollableRange(IRange(columns.low, columns.high));
  horizontal_->setVisibleCount(columns.visible);
  horizontal_->moveScrollBoxTo(columns.thumb);
}

void SourceTextPage::verticalThumb() {
  // scrollScale() yields at least 1 for a range that is not reversed, so the division is defined.
  vertical_->moveScrollBoxTo(control_->layout().firstLine / verticalScale_);
}

void SourceTextPage::horizontalThumb() {
  horizontal_->moveScrollBoxTo(control_->layout().firstColumn / horizontalScale_);
}

void SourceTextPage::lineDown() {
  SourceTextLayout &text = control_->layout();
  // The lines are secured before anything changes. At the end of the file, or if they cannot be
  // held, the view stays put.
  if (text.lastLine + 1 > text.maxLine ||
      !control_->holdLines(text.firstLine + 1, text.lastLine + 1))
    return;
  const int32_t cursor = text.cursorLine;
  control_->unmarkCursorLine();
  control_->scrollDownOneLine();
  // TEXT refers to the live layout, so firstLine is already the new one. With 10 to 19 visible and
  // the cursor on 10, the view becomes 11 to 20 and the cursor moves to 11.
  control_->setCursorLine(std::max(cursor, text.firstLine));
  verticalThumb();
}

void SourceTextPage::wheelTurned(int delta) {
  constexpr int kLinesPerNotch = 3;
  // Part notches add up: a delta of 30 adds 90, which is below 120 and moves nothing, and the next
  // 30 makes 180, which moves one line and leaves 60. A full notch of 120 moves three lines.
  wheelRest_ += delta * kLinesPerNotch;
  for (; wheelRest_ >= WHEEL_DELTA; wheelRest_ -= WHEEL_DELTA)
    lineUp();
  for (; wheelRest_ <= -WHEEL_DELTA; wheelRest_ += WHEEL_DELTA)
    lineDown();
}

void SourceTextPage::lineUp() {
  SourceTextLayout &text = control_->layout();
  if (text.firstLine - 1 < text.minLine ||
      !control_->holdLines(text.firstLine - 1, text.lastLine - 1))
    return;
  const int32_t cursor = text.cursorLine;
  control_->unmarkCursorLine();
  control_->scrollUpOneLine();
  // The cursor is pushed up only when the last visible line passes above it.
  control_->setCursorLine(std::min(cursor, text.lastLine));
  verticalThumb();
}

// Sets the range directly and repaints it all, unlike the line steps, which scroll. The caller
// must already hold the lines.
void SourceTextPage::showPage(int32_t first, int32_t last, int32_t cursor) {
  SourceTextLayout &text = control_->layout();
  text.firstLine = std::max(text.minLine, first);
  text.lastLine = std::min(text.maxLine, last);
  if (control_->isVisible()) {
    control_->repaintText();
    control_->repaintPrefixes();
  }
  control_->moveCursorTo(cursor, true, false);
  verticalThumb();
}

void SourceTextPage::pageDown() {
  const SourceTextLayout &text = control_->layout();
  const int32_t n = text.lastLine - text.firstLine + 1;
  int32_t first = text.firstLine + n, last = text.lastLine + n;
  // The last page stays full: with 50 lines and 20 rows, 21 to 40 is followed by 31 to 50, not 41
  // to 60.
  if (last > text.maxLine) {
    last = text.maxLine;
    first = text.maxLine - n + 1;
  }
  // The test is on the cursor and not on the range, so on the last page the key still works until
  // the cursor reaches the last line.
  if (text.cursorLine != text.maxLine && control_->holdLines(first, last))
    showPage(first, last, text.cursorLine + n);
}

void SourceTextPage::pageUp() {
  const SourceTextLayout &text = control_->layout();
  const int32_t d = text.lastLine - text.firstLine;
  // D is one less than the number of rows: from 21 to 40 it is 19, which gives 1 to 20. From 11 to
  // 30 the first line would be -9, so the page is moved to 1 to 20.
  int32_t first = text.firstLine - d - 1, last = text.firstLine - 1;
  if (first < text.minLine) {
    first = text.minLine;
    last = text.minLine + d;
  }
  if (text.cursorLine != text.minLine && control_->holdLines(first, last))
    showPage(first, last, text.cursorLine - d - 1);
}

void SourceTextPage::columnLeft() {
  SourceTextLayout &text = control_->layout();
  // Checked before the range changes, so that a refusal leaves columns, text and thumb in step.
  if (!control_->canFetchLines() || text.firstColumn - 1 < text.minColumn)
    return;
  text.setFirstColumn(text.firstColumn - 1);
  control_->repaintText();
  horizontalThumb();
}

void SourceTextPage::columnRight() {
  SourceTextLayout &text = control_->layout();
  if (!control_->canFetchLines() || text.lastColumn + 1 > text.maxColumn)
    return;
  text.setFirstColumn(text.firstColumn + 1);
  control_->repaintText();
  horizontalThumb();
}

void SourceTextPage::pageLeft() {
  SourceTextLayout &text = control_->layout();
  if (!control_->canFetchLines() || text.firstColumn == text.minColumn)
    return;
  const int32_t w = text.lastColumn - text.firstColumn + 1;
  // One column of the old view stays visible.
  text.setFirstColumn(std::max(text.minColumn, text.firstColumn - w + 1));
  if (control_->isVisible()) {
    control_->repaintText();
    control_->repaintPrefixes();
  }
  horizontalThumb();
}

void SourceTextPage::pageRight() {
  SourceTextLayout &text = control_->layout();
  if (!control_->canFetchLines() || text.firstColumn == text.maxColumn)
    return;
  const int32_t d = text.lastColumn - text.firstColumn;
  // With 0 to 39 visible and maxColumn 200 the new range is 39 to 78, which keeps column 39 in
  // view. With maxColumn 73 a whole page does not fit, so it becomes 34 to 73, still at full
  // width.
  text.setFirstColumn(text.lastColumn + d + 1 > text.maxColumn ? text.maxColumn - d
                                                               : text.firstColumn + d);
  if (control_->isVisible()) {
    control_->repaintText();
    control_->repaintPrefixes();
  }
  horizontalThumb();
}

void SourceTextPage::thumbMoved(bool vertical, long position) {
  SourceTextLayout &text = control_->layout();
  const int32_t scale = vertical ? verticalScale_ : horizontalScale_;
  const int32_t minimum = vertical ? text.minLine : text.minColumn;
  const auto value =
      static_cast<int32_t>(scale > 1 && position != minimum ? position * scale : position);
  if (!vertical) {
    if (value != text.firstColumn && control_->canFetchLines()) {
      text.setFirstColumn(value);
      control_->repaintText();
    }
    return;
  }
  if (value == text.cursorLine)
    return;
  // A vertical thumb move takes the cursor along to the new line. If the lines cannot be held, the
  // thumb goes back to the line still shown.
  if (control_->holdLines(value, value + (text.lastLine - text.firstLine) + 1)) {
    control_->moveCursorTo(value, false, true);
  } else {
    beep();
    verticalThumb();
  }
}

void SourceTextPage::cursorUp() {
  SourceTextLayout &text = control_->layout();
  const int32_t old = text.cursorLine, target = old - 1;
  if (target < text.minLine || target > text.maxLine ||
      !control_->holdLines(target, text.lastLine - 1))
    return;
  // Scrolling is needed only when the target lies above the view. A result of 2 is treated as
  // failure: the cursor is set on its old line again.
  if (target < text.firstLine && control_->scrollUpOneLine() == 2) {
    beep();
    control_->setCursorLine(old);
    return;
  }
  control_->unmarkCursorLine();
  control_->setCursorLine(target);
  verticalThumb();
}

void SourceTextPage::cursorDown() {
  SourceTextLayout &text = control_->layout();
  const int32_t old = text.cursorLine;
  int32_t target = old + 1;
  // The range starts one line lower because the view may have to scroll down by one to show the
  // target.
  if (target < text.minLine || target > text.maxLine ||
      !control_->holdLines(text.firstLine + 1, target))
    return;
  if (target > text.lastLine) {
    const int scrolled = control_->scrollDownOneLine();
    if (scrolled == 2) {
      beep();
      control_->setCursorLine(old);
      return;
    }
    // The partial row is whole now: the cursor stays on its line.
    if (scrolled == 1)
      target = old;
  }
  control_->unmarkCursorLine();
  control_->setCursorLine(target);
  verticalThumb();
}

// Returns true for each key it acts on, even if nothing could move, and false for the rest so that
// they are passed on.
bool SourceTextPage::keyPressed(unsigned long key, bool ctrl) {
  SourceTextLayout &text = control_->layout();
  const int32_t w = text.lastColumn - text.firstColumn + 1;
  // FIRST to LAST is the stretch of lines the view will need around the target. The thumb is reset
  // in either case, so it agrees with the layout after a refusal too.
  const auto toLine = [&](int32_t line, int32_t first, int32_t last) {
    if (!control_->holdLines(first, last)) {
      beep();
    } else if (text.cursorLine != line) {
      control_->moveCursorTo(line, false, true);
    }
    verticalThumb();
  };
  switch (key) {
  case IVirtualKeys::home:
    // Ctrl goes to the first line of the file. Plain Home moves sideways to the first columns and
    // repaints only if showColumns() moved the range.
    if (ctrl)
      toLine(text.minLine, text.minLine, text.minLine + (text.lastLine - text.firstLine) + 1);
    else if (text.showColumns(text.minColumn, text.minColumn + w - 1)) {
      control_->repaintText();
      horizontalThumb();
    }
    return true;
  case IVirtualKeys::end:
    // With maxColumn 73 and 40 visible columns, plain End asks for 34 to 73.
    if (ctrl)
      toLine(text.maxLine, text.maxLine - (text.lastLine - text.firstLine) - 1, text.maxLine);
    else if (text.showColumns(text.maxColumn - w + 1, text.maxColumn)) {
      control_->repaintText();
      horizontalThumb();
    }
    return true;
  case IVirtualKeys::pageUp:
    ctrl ? pageLeft() : pageUp();
    return true;
  case IVirtualKeys::pageDown:
    ctrl ? pageRight() : pageDown();
    return true;
  case IVirtualKeys::left:
    ctrl ? pageLeft() : columnLeft();
    return true;
  case IVirtualKeys::right:
    ctrl ? pageRight() : columnRight();
    return true;
  case IVirtualKeys::up:
    // With Ctrl the cursor goes to the first visible line. Ctrl and Down does the same with the
    // last one.
    if (!ctrl)
      cursorUp();
    else if (control_->canFetchLines() && text.cursorLine != text.firstLine)
      control_->moveCursorTo(text.firstLine, false, false);
    return true;
  case IVirtualKeys::down:
    if (!ctrl)
      cursorDown();
    else if (control_->canFetchLines() && text.cursorLine != text.lastLine)
      control_->moveCursorTo(text.lastLine, false, false);
    return true;
  case IVirtualKeys::backSpace: // virtual key 3
    if (!ctrl)
      return false;
    control_->toggleBreakpoint(text.cursorLine, 0);
    return true;
  default:
    return false;
  }
}

bool SourceTextPage::characterTyped(char character, bool ctrl) {
  // Space toggles the breakpoint on the cursor line, with the same meaning of Ctrl as a double
  // click in the prefix area.
  if (character == ' ') {
    control_->toggleBreakpoint(control_->layout().cursorLine, ctrl ? 0 : 1);
    return true;
  }
  if (character < '0' || character > '9')
    return false;
  // A digit starts the go to line dialog with that digit already entered. It counts as handled
  // even when a request is pending or the view is not line based.
  if (owner_.services().isRequestPending())
    beep();
  else if (owner_.isLineBased())
    owner_.openGoToLine(std::string(1, character));
  return true;
}
