// IControl: a child window of the class library that takes part in the
// dialog keys (Tab and Shift+Tab move the focus through the enabled,
// visible tab stops in child order; Enter presses the default push button;
// Alt with the mnemonic of a label or group box gives the focus to the next
// tab stop after it, with a button's, check box's or radio button's presses
// it as the space key does)
// and carries colours and a font, whose change reaches its handlers as the
// presentation-change event.
#pragma once

#include "icolor.hpp"
#include "ifont.hpp"
#include "ihandle.hpp"
#include "iwindow.hpp"

#include <optional>
#include <string>
#include <vector>

class IDynamicLinkLibrary;
class IFrameWindow;
class IPushButton;
struct HDC__;

class IControl : public IWindow {
public:
  // An existing window (of a system control class) taken over as the
  // control: the model of its state and painting.
  struct Adopt {
    HWND__ *handle;
  };
  enum Style : unsigned long { noStyle = 0, tabStop = 0x1, group = 0x2 };
  // The presentation-change event: parameter 1 holds the flags of what
  // changed.
  static constexpr unsigned long presentationChangedEvent = 0xFFE1;
  static constexpr unsigned long foregroundColorFlag = 0x01;
  static constexpr unsigned long backgroundColorFlag = 0x02;
  static constexpr unsigned long fontFlag = 0x20;

  IControl(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
           unsigned long style);
  ~IControl() override;

  unsigned long style() const { return style_; }
  bool isTabStop() const { return (style_ & tabStop) != 0; }
  bool isGroup() const { return (style_ & group) != 0; }
  IControl &setText(const char *text);
  std::string text() const;

  IControl &setForegroundColor(const IColor &color);
  IControl &setBackgroundColor(const IColor &color);
  IControl &setFont(const IFont &font);
  IColor foregroundColor() const { return foreground_; }
  IColor backgroundColor() const { return background_; }
  IFont font() const { return font_; }

  // Paints on WM_PAINT through paintWindow.
  bool handleDefault(IEvent &event) override;

protected:
  // A control whose window is of WINDOWCLASS (a class of the library's
  // window procedure).
  IControl(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
           unsigned long style, const char *windowClass);
  // The window class of a control that takes double clicks.
  static const char *doubleClickClass();
  IControl(Adopt adopted, unsigned long style);
  // Draws the whole control into DC (its background and text here).
  virtual void paintWindow(HDC__ *dc);
  // Marks the whole control for painting.
  void refresh();
  // During paintWindow: the area being painted (drawing outside it is
  // clipped); else the whole control.
  IRectangle paintRect() const;
  // The nearest frame the control is in, or null.
  IFrameWindow *frame() const;
  // Sends a command with the control's id to its frame.
  void postCommand() const;
  // Whether setBackgroundColor was called.
  bool backgroundSet() const { return backgroundSet_; }

public:
  // At a modal frame that holds the focus itself: Tab gives it to the first
  // tab stop (Shift+Tab the last), Enter presses the default button and
  // Escape is the close request; Alt with a control's mnemonic acts as at a
  // control. Answers whether the key was one of them.
  static bool handleFrameKey(IFrameWindow &frame, IEvent &event);
  // The first control of TOP (depth first, in child order) that takes the
  // focus from Tab: a tab stop, enabled and shown. Null for none.
  static IControl *firstTabStop(IWindow &top);

protected:
  unsigned long style_;

private:
  void moveFocus(bool backwards);
  void pressDefault();

  std::optional<IRectangle> painting_; // during paintWindow
  IColor foreground_{IColor::black};
  IColor background_{IColor::white};
  bool backgroundSet_ = false;
  IFont font_;
};

class IPushButton : public IControl {
public:
  IPushButton(Adopt adopted, unsigned long style) : IControl(adopted, style) {}
  static constexpr unsigned long defaultButton = 0x100;
  static constexpr unsigned long helpButton = 0x200;
  IPushButton(unsigned long id, IWindow *parent, IWindow *owner,
              const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  bool isDefault() const { return (style_ & defaultButton) != 0; }
  // As a click: a command with the button's id at the frame, or for a help
  // button the help request (message 83) instead.
  IPushButton &click();
  bool handleDefault(IEvent &event) override;
  // Room around the text of a button sized from it.
  static constexpr long textMarginX = 12, textMarginY = 6;

protected:
  void paintWindow(HDC__ *dc) override;
  // Its text in its font with the margins on every side; 0 by 0 without a
  // text.
  ISize calcMinimumSize() const override;

private:
  bool pressed_ = false;
};

class ICheckBox : public IControl {
public:
  ICheckBox(Adopt adopted, unsigned long style) : IControl(adopted, style) {}
  ICheckBox(unsigned long id, IWindow *parent, IWindow *owner,
            const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  // Parameter 1: the box's id; sent to its handlers after a click or the
  // space key turned it over (not for select).
  static constexpr unsigned long clickedEvent = 0xFFEE;
  ICheckBox &select(bool selected = true);
  bool isSelected() const { return selected_; }
  bool handleDefault(IEvent &event) override;
  std::string dumpChecked() const override { return selected_ ? "1" : "0"; }
  // The box, at the left and centred in height; checked, its inner square
  // is filled with the foreground colour.
  IRectangle boxRect() const;
  static constexpr long boxSize = 13;

protected:
  void paintWindow(HDC__ *dc) override;
  // The box and its text beside it ("&" marks not counted), a line of its
  // font high at least.
  ISize calcMinimumSize() const override;

private:
  bool selected_ = false;
};

// One radio button of each group is selected; a group is the run of radio
// buttons of one parent from one with the group style to the next one.
class IRadioButton : public IControl {
public:
  IRadioButton(unsigned long id, IWindow *parent, IWindow *owner,
               const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  // Parameter 1: the button's id; sent to its handlers after a click or
  // the space key selected it (not for select).
  static constexpr unsigned long clickedEvent = ICheckBox::clickedEvent;
  IRadioButton &select();
  // Leaves the group with this button off (possibly none selected).
  IRadioButton &deselect();
  bool isSelected() const { return selected_; }
  bool handleDefault(IEvent &event) override;
  std::string dumpChecked() const override { return selected_ ? "1" : "0"; }

protected:
  void paintWindow(HDC__ *dc) override;
  // As a check box's.
  ISize calcMinimumSize() const override;

private:
  bool selected_ = false;
};

class IStaticText : public IControl {
public:
  IStaticText(Adopt adopted, unsigned long style) : IControl(adopted, style) {}
  IStaticText(unsigned long id, IWindow *parent, IWindow *owner,
              const IRectangle &rectangle = IRectangle(), unsigned long style = noStyle);

protected:
  // Its text in its font ("&" marks not counted); 0 by 0 without a text.
  ISize calcMinimumSize() const override;
  // The text with its mnemonic ("&x") underlined, "&&" one "&".
  void paintWindow(HDC__ *dc) override;
};

class IGroupBox : public IControl {
public:
  IGroupBox(Adopt adopted, unsigned long style);
  IGroupBox(unsigned long id, IWindow *parent, IWindow *owner,
            const IRectangle &rectangle = IRectangle(), unsigned long style = noStyle);

protected:
  void paintWindow(HDC__ *dc) override;
};

// A one-line entry field; typing stops at the text limit. It edits as a
// single-line field does: a blinking caret while it has the focus, Home, End,
// Left and Right (with Ctrl by words) move it, with Shift they select; Delete
// and Backspace remove at the caret or the selection; Ctrl+A selects all;
// Ctrl+X, Ctrl+C and Ctrl+V (Shift+Delete, Ctrl+Insert, Shift+Insert) cut,
// copy and paste through the clipboard's text; a click places the caret,
// Shift with it or a drag selects. The selection is drawn highlighted while
// the field has the focus.
class IEntryField : public IControl {
public:
  IEntryField(Adopt adopted, unsigned long style) : IControl(adopted, style) {}
  static constexpr unsigned long defaultLimit = 32;
  // Parameter 1: the field's id; sent to its handlers after typing changed
  // the text (not for setText).
  static constexpr unsigned long changedEvent = 0xFFEF;
  // Enter in the field, offered to its handlers (parameter 1: the field's
  // id) before the default push button is pressed; a handler that takes it
  // keeps the button from being pressed.
  static constexpr unsigned long enterEvent = 0xFFD1;
  // The caret's timer (WM_TIMER of the field) and its half period.
  static constexpr unsigned long caretTimerId = 0x4345;
  static constexpr unsigned caretBlinkMs = 530;
  IEntryField(unsigned long id, IWindow *parent, IWindow *owner,
              const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  ~IEntryField() override;
  IEntryField &setLimit(unsigned long limit);
  unsigned long limit() const { return limit_; }
  // A read-only field takes no typing, cutting or pasting; setText still
  // changes it.
  IEntryField &setReadOnly(bool readOnly = true);
  bool isReadOnly() const { return readOnly_; }
  // An unreadable field (a password) draws one '*' for each character and
  // gives nothing to the clipboard.
  IEntryField &setUnreadable(bool unreadable = true);
  bool isUnreadable() const { return unreadable_; }
  // The selection from START to END; the caret stands at END.
  IEntryField &selectRange(unsigned long start, unsigned long end);
  IEntryField &selectAll();
  // The selected text; empty without a selection.
  std::string selectedText() const;
  bool hasSelectedText() const { return anchor() != cursorPosition(); }
  unsigned long cursorPosition() const;
  // The selection to the clipboard; cut removes it as well. Paste types the
  // clipboard's text (to its first line end) over the selection, within the
  // limit. Each answers whether it did anything.
  bool copy();
  bool cut();
  bool paste();
  // Whether the caret shows now: the field has the focus, takes typing and
  // the blink is in its shown half.
  bool isCaretShown() const;
  bool handleDefault(IEvent &event) override;
  // The selected range "from-to" (equal without a selection).
  std::string dumpSelection() const override;
  // Where the text starts, from the control's left edge.
  static constexpr long textIndent = 3;

protected:
  void paintWindow(HDC__ *dc) override;
  // The field drawn as PART (ORX_PART_ value) in the state FLAGS added to
  // its own, its text in the part's text area.
  void paintField(HDC__ *dc, unsigned part, unsigned flags);
  // Its text and a line of its font, with the indent on every side.
  ISize calcMinimumSize() const override;

private:
  void type(char character);
  // Puts TEXT in place of the selection (cut to the limit), the caret after
  // it; the changed event when the text changed.
  void replaceSelection(const std::string &text);
  // The caret to AT, the anchor with it unless EXTEND.
  void moveCursor(unsigned long at, bool extend);
  // An editing key of WM_KEYDOWN; false for another key.
  bool editKey(unsigned long key);
  // The character boundary nearest X (the control's coordinates).
  unsigned long boundaryAt(long x) const;
  unsigned long anchor() const;
  // The caret shown again from now, its blink started over.
  void restartCaret();
  void stopCaret();
  // The text as it is drawn.
  std::string shownText() const;

  unsigned long limit_ = defaultLimit;
  bool readOnly_ = false;
  bool unreadable_ = false;
  unsigned long anchor_ = 0;
  unsigned long cursor_ = 0;
  // The first character drawn: the text scrolls to keep the caret in view.
  unsigned long first_ = 0;
  bool caretOn_ = false;
  bool dragging_ = false;
};

// Shows an icon at its top left: an icon of the resources, or a system
// icon (ISystemPointerHandle's questionIcon and the others).
class IIconControl : public IControl {
public:
  IIconControl(unsigned long id, IWindow *parent, IWindow *owner, const IPointerHandle &icon,
               const IRectangle &rectangle = IRectangle(), unsigned long style = noStyle);
  IIconControl &setIcon(const IPointerHandle &icon);
  const IPointerHandle &icon() const { return icon_; }
  // The icon's size (32 by 32).
  ISize calcMinimumSize() const override;
  // "system icon N" or "icon"; nothing without an icon.
  std::vector<std::string> dumpItems() const override;

protected:
  void paintWindow(HDC__ *dc) override;

private:
  IPointerHandle icon_;
};

// Shows a bitmap of the application's resources, by id, at its top left.
class IBitmapControl : public IControl {
public:
  IBitmapControl(unsigned long id, IWindow *parent, IWindow *owner, unsigned long bitmapId,
                 const IRectangle &rectangle = IRectangle(), unsigned long style = noStyle);
  // The bitmap BITMAPID of RESOURCES.
  IBitmapControl(unsigned long id, IWindow *parent, IWindow *owner, unsigned long bitmapId,
                 const IDynamicLinkLibrary &resources, const IRectangle &rectangle = IRectangle(),
                 unsigned long style = noStyle);
  ~IBitmapControl() override;
  // Raises the system error of LoadBitmap when the application's user
  // resource library holds no such bitmap.
  IBitmapControl &setBitmap(unsigned long bitmapId);
  // The bitmap of RESOURCES instead; raises the same error.
  IBitmapControl &setBitmap(unsigned long bitmapId, const IDynamicLinkLibrary &resources);
  unsigned long bitmapId() const { return bitmapId_; }
  ISize bitmapSize() const;

protected:
  // The bitmap's size: a canvas gives the control room for all of it.
  ISize calcMinimumSize() const override { return bitmapSize(); }
  void paintWindow(HDC__ *dc) override;

private:
  void *bitmap_ = nullptr;
  unsigned long bitmapId_ = 0;
};
