// SourceTextControl: draws the lines of one source file of a program view
// (prefix area, separator, text area) in the view's colour elements, from
// the lines its conduit holds; a paint that cannot have its lines now is
// retried by timer 2.
#pragma once

#include "bindings/view_locations.hpp"
#include "bindings/view_tk.hpp"
#include "services/session_services.hpp"
#include "settings/program_view_settings.hpp"
#include "views/source_text_layout.hpp"
#include "windows/timer_handler.hpp"

#include <icontrol.hpp>

#include <cstdint>
#include <memory>
#include <string>

struct HDC__;
struct HBRUSH__;
struct HFONT__;

// What the control asks of its program view.
class SourceTextOwner {
public:
  virtual ~SourceTextOwner() = default;
  virtual uint16_t partId() const = 0;
  virtual uint16_t viewNumber() const = 0;
  virtual IFont sourceFont() const = 0;
  virtual ProgramViewSettings::ColorPair colourPair(int element) const = 0;
  // Where the view's thread stopped in this view number, and in which part;
  // false when it has no such location.
  virtual bool stopLocation(ThreadViewLocation &where, uint16_t &part) const = 0;
  virtual bool isThreadFrozen() const = 0;
  // The breakpoints of the view's thread at a line: 0 none, 1 some
  // disabled, 2 all enabled.
  virtual int breakpointState(const ViewLineLocation &line) const = 0;
  // The view's ready flag, cleared while a line fetch waits (or null).
  virtual int *readyFlag() { return nullptr; }
  // The language code of the view's part.
  virtual uint32_t language() const { return 0; }
  // Whether the view shows source lines (else, as the disassembly, lines
  // named by the addresses in their prefixes).
  virtual bool isLineBased() const { return true; }
  // Sets or removes the breakpoints of the view's thread at LINE: a line
  // breakpoint, or in other views one at ADDRESS.
  virtual void toggleBreakpoint(const ViewLineLocation &, int /*everyThread*/,
                                const std::string & /*address*/) {}
  // The second button's step: the thread's step of kind 2 in this view.
  virtual void stepInView() {}
  // A double click on the selection: TEXT of LINE goes to monitor TARGET (0
  // pop-up, 1 the view's own, 2 the program monitor, 3 a storage window).
  virtual void monitorSelection(int /*target*/, int32_t /*line*/, const std::string & /*text*/) {}
  // The second mouse button steps (1) or opens the pop-up menus.
  virtual int mouseButton2Action() const { return 0; }
  // A digit typed in a line-based view opens the go-to-line dialog with it.
  virtual void openGoToLine(const std::string & /*initial*/) {}
  // A command of the control's pop-up menus, for the view's command
  // handling; false when not handled.
  virtual bool viewCommand(unsigned long /*commandId*/) { return false; }
  // The session's services (an owner without a session: one that has ended).
  virtual SessionServices &services() const { return endedSessionServices(); }
};

class SourceTextControl : public IControl {
public:
  static constexpr unsigned long windowId = 26502;
  static constexpr uint32_t retryTimerId = 2, retryMilliseconds = 500;
  // The width of the breakpoint colour left beside, above and below the
  // cursor on its line.
  static constexpr int32_t breakpointFrame = 3;
  // Colour elements.
  enum Element : int {
    frozenExecution = 0,
    executable = 1,
    notExecutable = 2,
    selected = 3,
    disabledBreakpoint = 4,
    execution = 5,
    noBreakpoint = 6,
    enabledBreakpoint = 7
  };

  SourceTextControl(SourceTextOwner &owner, IWindow *page, uint32_t fileIndex);
  ~SourceTextControl() override;

  // The view's line count, record and prefix lengths again, then the layout
  // for the stored size.
  void reloadMetrics();
  // A new size (the page's), then the layout.
  void resizeTo(const ISize &size);

  SourceTextLayout &layout() { return layout_; }
  const SourceTextLayout &layout() const { return layout_; }
  ViewTK &viewTK() { return viewTK_; }
  ViewKey key() const { return {owner_.partId(), fileIndex_, owner_.viewNumber()}; }
  uint32_t fileIndex() const { return fileIndex_; }

  bool hasHeldLines();
  bool canFetchLines() const { return !ViewTK::lineFetchInProgress(); }
  bool holdLines(int32_t first, int32_t last);
  // The first P characters of LINE, blanks past its end; the previous
  // answer for a line out of range.
  const std::string &linePrefix(int32_t line);
  // The address of LINE: its first P characters (blanks past its end, a
  // leading ':' dropped) when it is an executable line, else empty.
  std::string addressText(int32_t line);

  int textElement(uint8_t attribute, int32_t line) const;
  int prefixElement(int32_t line) const;

  void paintText(HDC__ *dc, int32_t first, int32_t last, bool fillBelow);
  void paintPrefixes(HDC__ *dc, int32_t first, int32_t last, bool fillBelow);
  void repaintText();
  void repaintPrefixes();
  void drawLineText(int32_t line, const std::string &text, int element);
  void drawLinePrefix(int32_t line, const std::string &text, int element, bool cursorLine);
  void clearTextRow(int32_t line);
  void clearRow(int32_t line);
  bool drawSelection();
  void redrawLine(int32_t line);
  void showExecutionLine(int32_t line);
  void moveCursorTo(int32_t line, bool withContext, bool forceScroll);
  // The cursor line, within the visible rows, marked; no scroll.
  void setCursorLine(int32_t line);
  void unmarkCursorLine();
  // One line by the system's scroll call, painting only the uncovered row:
  // 0 scrolled, 2 the lines cannot be had now; 1 from scrolling down when
  // the cursor line was the partial row.
  int scrollUpOneLine();
  int scrollDownOneLine();
  // A row drawn whole: its text and its prefix.
  void drawLine(int32_t line);

  // The selection: line (-1 none), start and end position (end exclusive).
  int32_t selectionLine = -1, selectionStart = -1, selectionEnd = -1;
  // The selected characters as the monitors take them.
  std::string selectionText;
  static constexpr const char *delimiters = " (=;)<>-+*/,[].&!%:?{}|~^";
  // The word under X (from the control's left edge) in LINE becomes the
  // selection, drawn; false when there is none.
  bool pickWord(int32_t line, int32_t x);
  void makeSelectionText();

  // ---- Mouse ----
  // Sets or removes the breakpoints of the view's thread at LINE.
  void toggleBreakpoint(int32_t line, int everyThread);
  // The double click in the prefix area at Y; beeps without the engine's
  // breakpoint capability for the view.
  void toggleBreakpointAtRow(int32_t y, bool ctrl);
  void clearSelection();
  // The double click in the text area: the selection is monitored where the
  // monitor dialog's settings say.
  void actOnSelection();
  // Whether X, Y (from the top left) lies on the drawn selection.
  bool isInSelection(int32_t x, int32_t y) const;
  // The first button (DOWN, UP or DOUBLE) and moves at X, Y from the top.
  enum class Press { down, up, doubleClick };
  void firstButton(Press press, int32_t x, int32_t y, bool ctrl);
  void secondButton();
  void mouseMovedTo(int32_t x, int32_t y);
  // Extends the drag selection on the mouse-down line to X: 1 when a range
  // was drawn.
  int dragSelect(int32_t x);
  // The drag range, or the word under X, Y, becomes the selection.
  void selectAt(int32_t x, int32_t y);
  void cursorToRow(int32_t y);
  bool isMouseCaptured() const { return mouseCaptured_; }
  // The pop-up menu of the prefix area (2920) or of the text area (2930) at
  // X, Y, with the items the engine and the line allow; false when none is
  // shown.
  static constexpr unsigned long prefixMenuId = 2920, textMenuId = 2930;
  bool showPopupMenu(int32_t x, int32_t y);
  // The menus' commands go to the view.
  bool handleDefault(IEvent &event) override;
  // The window dump's items: the lines shown, the execution line, the
  // cursor line and the breakpoints of the lines shown.
  std::vector<std::string> dumpItems() const override;

  // Timer 2's tick.
  void retryTimer();
  bool retryTimerRunning() const;

protected:
  void paintWindow(HDC__ *dc) override;

private:
  class RetryTimer;
  SourceTextMetrics metrics() const;
  void applyColours(HDC__ *dc, uint32_t foreground, uint32_t background);
  void fill(HDC__ *dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void drawSeparator(HDC__ *dc);
  // Runs WORK with the control's font selected into DC.
  template <typename Work> void withFont(HDC__ *dc, Work work);
  bool line(int32_t number, uint8_t &attribute, std::string &text);
  void startRetry();
  // The rows below line LAST, LEFT to RIGHT, in ELEMENT's background.
  void fillBelowLast(HDC__ *dc, int32_t last, int element, int32_t left, int32_t right);
  // Full repaint of the text area (TEXT) or the prefixes; false when the
  // lines could not be had.
  bool repaintAll(bool text);
  void drawRow(int32_t line, const std::string &text, int element, bool prefix, bool inverted);
  // The line number cell of LINE in ELEMENT's colours: on the cursor line its
  // characters inverted, or the whole cell when WHOLEINVERTED.
  void drawPrefixCell(HDC__ *dc, int32_t line, const std::string &text, int element, bool cursor,
                      bool wholeInverted);
  void drawCell(HDC__ *dc, std::string text, bool prefix, int32_t left, int32_t right,
                const SourceTextLayout::Span &row);
  int32_t lastPaintable() const { return layout_.lastLine + layout_.partialRow; }

  SourceTextOwner &owner_;
  const uint32_t fileIndex_;
  ViewTK viewTK_{owner_.services()};
  SourceTextLayout layout_;
  std::string prefixText_;
  HBRUSH__ *brush_ = nullptr;
  HFONT__ *font_ = nullptr;
  IFont madeFont_{"", 0};
  std::unique_ptr<RetryTimer> timer_;
  class MouseHandler;
  // Deleted where the handler's class is complete.
  static void dropMouseHandler(MouseHandler *handler);
  std::unique_ptr<MouseHandler, void (*)(MouseHandler *)> mouse_{nullptr, &dropMouseHandler};
  void startMouseHandling();
  void stopMouseHandling();
  // Where characters FROM to END - 1 are drawn: left edge and width.
  struct Span {
    int32_t x = 0, width = 0;
  };
  Span characterSpan(int32_t from, int32_t end) const;
  // Column K of X in the text area (the proportional font's zeros count).
  int32_t columnAt(int32_t x) const;
  bool mouseCaptured_ = false, dragging_ = false;
  int moved_ = 0;
  int32_t downX_ = 0, downY_ = 0;
  int32_t dragLine_ = -1, dragStart_ = -1, dragEnd_ = -1;
};
