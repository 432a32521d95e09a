// SourceTextPage: one source file of a program view: its source text
// control with a vertical and a horizontal scroll bar, and the keys and
// scroll events that move the control's lines and columns.
#pragma once

#include "views/source_text_control.hpp"

#include <icanvas.hpp>
#include <iscrlbar.hpp>

#include <memory>

class SourceTextPage : public ICanvas {
public:
  static constexpr unsigned long windowId = 26502, horizontalId = 870, verticalId = 880;

  SourceTextPage(SourceTextOwner &owner, IWindow *parent, const ISize &size, uint32_t fileIndex,
                 int32_t line);
  ~SourceTextPage() override;

  SourceTextControl &control() { return *control_; }
  IScrollBar &verticalBar() { return *vertical_; }
  IScrollBar &horizontalBar() { return *horizontal_; }
  int32_t verticalScale() const { return verticalScale_; }
  int32_t horizontalScale() const { return horizontalScale_; }

  // The control and the bars in SIZE; LINE > 0 moves the cursor there.
  void layoutChildren(const ISize &size, int32_t line);
  // A new size of the page (a resized frame) lays the children out again.
  void layout() override;
  void updateScrollBars();

  void lineUp();
  void lineDown();
  void pageUp();
  void pageDown();
  void columnLeft();
  void columnRight();
  void pageLeft();
  void pageRight();
  void thumbMoved(bool vertical, long position);
  void cursorUp();
  void cursorDown();
  // The keys of the page; false for a key it does not take.
  bool keyPressed(unsigned long virtualKey, bool ctrl);
  // The characters of the page (Space, the digits); false for the others.
  bool characterTyped(char character, bool ctrl);

private:
  class ScrollHandler;
  class KeyHandler;
  class WheelHandler;
  // The wheel turned by DELTA (WHEEL_DELTA a notch, positive away from the
  // user): three lines a notch up or down.
  void wheelTurned(int delta);
  void verticalThumb();
  // Lines FIRST to LAST shown, the cursor moved to CURSOR.
  void showPage(int32_t first, int32_t last, int32_t cursor);
  void horizontalThumb();

  SourceTextOwner &owner_;
  std::unique_ptr<SourceTextControl> control_;
  std::unique_ptr<IScrollBar> horizontal_, vertical_;
  // The size the children were last laid out in.
  ISize laidOut_;
  int32_t horizontalScale_ = 1, verticalScale_ = 1;
  std::unique_ptr<ScrollHandler> scrolls_;
  std::unique_ptr<KeyHandler> keys_;
  std::unique_ptr<WheelHandler> wheel_;
  // What the wheel turned short of a line.
  int wheelRest_ = 0;
};
