// List controls: the list box (one selected item, chosen by click or the
// Up and Down keys; with the multiple-selection style any number, a click
// turning an item's selection over), the combination box (an entry field whose list sets its
// text) and the numeric spin field (a value kept in its range). A list box
// sends itself one selection-changed event each time selecting or deselecting
// changes its selection, by user or by call (not when its items are removed).
#pragma once

#include "icontrol.hpp"

#include <string>
#include <vector>

// The vertical scroll bar of a list of rows (a list box's, the open list
// of a combination box's), at the right of a list of SIZE that shows ROWS
// of COUNT items from item TOP.
class IListScrollBar {
public:
  // A horizontal bar runs along the bottom edge instead, left to right, and
  // takes the sideways wheel and the wheel with Shift held.
  explicit IListScrollBar(bool horizontal = false) : horizontal_(horizontal) {}
  // The up (left) arrow, track and down (right) arrow and the box in the
  // track (list coordinates); empty when the items fit.
  struct Areas {
    IRectangle up, track, down, box;
  };
  // The bar runs down the right edge from EDGE (below a heading) to the
  // bottom of SIZE.
  static Areas areas(const ISize &size, long count, long rows, long top, long edge = 0);
  // The horizontal bar along the bottom of SIZE, from EDGE to its right.
  static Areas horizontalAreas(const ISize &size, long count, long rows, long top, long edge = 0);
  void paint(HDC__ *dc, const ISize &size, long count, long rows, long top, bool enabled,
             long edge = 0) const;
  // A mouse message of the list WINDOW: a press on an arrow scrolls STEP
  // items, on the track a page, on the box drags it; the wheel scrolls
  // wheelRows steps a notch. TOP becomes the item to show first. False
  // when the message is not the bar's.
  static constexpr long wheelRows = 3;
  bool handle(HWND__ *window, unsigned message, unsigned long wparam, long lparam,
              const ISize &size, long count, long rows, long &top, long edge = 0, long step = 1);
  // Whether X (list coordinates) is on the bar.
  static bool isOnBar(const ISize &size, long count, long rows, long x);

private:
  bool horizontal_;
  long dragFrom_ = -1;       // while the box is dragged: the mouse's offset in it
  bool tookCapture_ = false; // the drag captured the mouse
};

class IListBox : public IControl {
public:
  static constexpr long itemHeight = 16;
  static constexpr long noSelection = -1;
  static constexpr unsigned long multipleSelect = 0x100;
  // Parameter 1: the list box's id.
  static constexpr unsigned long selectionChangedEvent = 0xFFEA;
  IListBox(unsigned long id, IWindow *parent, IWindow *owner,
           const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  IListBox(Adopt adopted, unsigned long style) : IControl(adopted, style) {}
  IListBox &addAsLast(const char *text);
  // TEXT as item INDEX (the last when INDEX is past the end), unselected;
  // the items from INDEX on move one down with their selection, and no
  // selection event is sent.
  IListBox &add(unsigned long index, const char *text);
  // Removes item INDEX (nothing past the end); the items after it move up.
  IListBox &remove(unsigned long index);
  IListBox &removeAll();
  // A number kept with item INDEX for its owner (0 until set).
  IListBox &setItemHandle(unsigned long index, unsigned long handle);
  unsigned long itemHandle(unsigned long index) const;
  // The first item shown at the top (scrolled to); past the end, the last.
  IListBox &setTop(unsigned long index);
  unsigned long top() const { return top_; }
  unsigned long count() const { return static_cast<unsigned long>(items_.size()); }
  std::string itemText(unsigned long index) const;
  // An index past the end selects nothing.
  IListBox &select(long index);
  long selection() const { return selection_; }
  bool isMultipleSelect() const { return (style_ & multipleSelect) != 0; }
  // With the multiple-selection style and extended selection on, a click
  // selects only its item and a click with Ctrl held turns its item over;
  // with it off (the start) every click turns its item over.
  // Keys: Up, Down, Home and End select (extended: only that item) or, in a
  // list of multiple selection, move the cursor, which Space turns over.
  IListBox &setExtendedSelection(bool extended);
  bool isExtendedSelection() const { return extended_; }
  // With the multiple-selection style: selects or deselects item INDEX and
  // keeps the others; without it, as select(INDEX) or select(noSelection).
  IListBox &selectItem(unsigned long index, bool selected = true);
  bool isSelected(unsigned long index) const;
  unsigned long numberOfSelections() const;
  // When the items do not fit, a vertical scroll bar at the right: a press
  // on an arrow scrolls one row, on the track one page, and the box follows
  // the mouse while dragged; the mouse wheel (WM_MOUSEWHEEL) scrolls
  // wheelRows rows a notch.
  static constexpr long wheelRows = IListScrollBar::wheelRows;
  bool handleDefault(IEvent &event) override;
  // The rows the list shows at once.
  long visibleRows() const;
  // Whether the items need the scroll bar.
  bool isScrollable() const { return static_cast<long>(count()) > visibleRows(); }
  // The scroll bar's up arrow, track and down arrow and the box in the
  // track (control coordinates); empty when the list is not scrollable.
  using ScrollAreas = IListScrollBar::Areas;
  ScrollAreas scrollAreas() const;
  std::string dumpSelection() const override { return std::to_string(selection_); }
  std::vector<std::string> dumpItems() const override { return items_; }

protected:
  // Rows of itemHeight from the top in a frame; the selected ones in the
  // highlight colours, the focus on the cursored one.
  void paintWindow(HDC__ *dc) override;

private:
  // Sends the selection-changed event when the selection differs from
  // SELECTION and SELECTED.
  void notifyChange(long selection, const std::vector<bool> &selected);

  std::vector<std::string> items_;
  std::vector<unsigned long> handles_;
  long selection_ = noSelection;
  std::vector<bool> selected_; // with the multiple-selection style
  unsigned long top_ = 0;
  bool extended_ = false;
  IListScrollBar bar_;
  void scrollTo(long top);
  // Scrolls so that the cursored item is shown.
  void showCursor();
};

// The list part opens below the field (a click on the drop-down button, or
// anywhere on a read-only box, the drop-down list; Alt+Down or F4): on a
// display a pop-up window of its own, headless a child window of the
// field's top-level window. It opens with the selection highlighted (else
// the item the field shows); while it is open the Up and Down keys move its
// highlight, Enter (F4, Alt+Down or Alt+Up) or a click on an item chooses
// the item (as select), and Escape or a press outside it closes it
// unchanged. The box's window is the field, one row high; the open list
// shows up to listRows rows whatever height the box is given (a height
// beyond the field's is kept as dropHeight). In a box that cannot be typed
// into, typing chooses (or, while the list is open, highlights) the next
// item that begins with the letters typed within a second of each other.
class IComboBox : public IEntryField {
public:
  IComboBox(unsigned long id, IWindow *parent, IWindow *owner,
            const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  ~IComboBox() override;
  // Parameter 1: the box's id; sent to the handlers each time the list part
  // is about to be shown (showList, a click that opens it, or Alt+Down and
  // F4 in the box).
  static constexpr unsigned long listShownEvent = 0xFFEC;
  // The most rows the open list shows at once.
  static constexpr unsigned long listRows = 8;
  IComboBox &addAsLast(const char *text);
  // Empties the list; the text stays.
  IComboBox &removeAll();
  // Opens the list part: the list-shown event, then the list is shown.
  IComboBox &showList();
  // Closes the list part without choosing.
  IComboBox &hideList();
  bool isListShown() const { return list_ != nullptr; }
  // The open list's window; null while it is closed.
  HWND__ *listWindow() const { return list_; }
  // The item highlighted in the open list; IListBox::noSelection for none.
  long listHighlight() const { return highlight_; }
  // The first item the open list shows; its scroll bar (list coordinates),
  // empty while the items fit or the list is closed. The bar's presses and
  // the wheel scroll the list and leave it open.
  unsigned long listTop() const { return listTop_; }
  IListScrollBar::Areas listScrollAreas() const;
  unsigned long count() const { return static_cast<unsigned long>(items_.size()); }
  // Makes item INDEX the text; an index past the end changes nothing. A new
  // selection is reported (IListBox::selectionChangedEvent, parameter 1 the
  // box's id) while the box still shows the previous text.
  IComboBox &select(unsigned long index);
  // The field keeps its own height; the rest of RECTANGLE's is the list's.
  IWindow &moveSizeTo(const IRectangle &rectangle) override;
  // The height of the field: one line of the font in its frame.
  long fieldHeight() const;
  // The height of the open list as given; 0 for listRows rows.
  long dropHeight() const { return dropHeight_; }
  // The selected item; IListBox::noSelection before the first.
  long selection() const { return selection_; }
  std::string itemText(unsigned long index) const {
    return index < items_.size() ? items_[index] : std::string();
  }

  // CB_SETCURSEL selects item parameter 1 (CB_ERR past the end).
  bool handleDefault(IEvent &event) override;
  std::vector<std::string> dumpItems() const override { return items_; }

protected:
  // The field with its drop-down button, pressed while the list is open.
  void paintWindow(HDC__ *dc) override;

private:
  friend struct IComboBoxList;
  // The open list's keys; false for a key it leaves to the field.
  bool listKey(unsigned long key);
  void openList();
  void closeList(bool choose);
  // Highlights item INDEX of the open list, scrolled into its rows.
  void highlight(long index);
  // The rows the open list shows.
  long listRowsShown() const;
  // Type-ahead: CHARACTER added to the letters typed before it (within a
  // second), the next item they begin is chosen or highlighted.
  void typeAhead(char character);

  std::vector<std::string> items_;
  long selection_ = IListBox::noSelection;
  HWND__ *list_ = nullptr;
  long highlight_ = IListBox::noSelection;
  unsigned long listTop_ = 0;
  IListScrollBar listBar_;
  long dropHeight_ = 0;
  std::string typed_;
  unsigned long typedAt_ = 0;
};

// A spin field over a list of texts that may also be typed into. Moving
// to an item (spinTo, the up and down keys, or a click on the up or down
// button) and typing each send IEntryField::changedEvent.
class ITextSpinButton : public IEntryField {
public:
  ITextSpinButton(unsigned long id, IWindow *parent, IWindow *owner,
                  const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  ITextSpinButton &setItems(const std::vector<std::string> &items);
  ITextSpinButton &removeAll();
  unsigned long count() const { return static_cast<unsigned long>(items_.size()); }
  std::string itemText(unsigned long index) const {
    return index < items_.size() ? items_[index] : std::string();
  }
  // Shows item INDEX (kept within the items).
  ITextSpinButton &spinTo(unsigned long index);
  unsigned long index() const { return index_; }
  // The up key or a press on the up button moves to the next item, the
  // down key or the down button to the previous one; the button pressed is
  // drawn so until the mouse button is let go.
  bool handleDefault(IEvent &event) override;

protected:
  // The field with its up and down buttons, each disabled at its end.
  void paintWindow(HDC__ *dc) override;

private:
  void step(bool up);

  std::vector<std::string> items_;
  unsigned long index_ = 0;
  unsigned pressed_ = 0; // the ORX_PART_ flag of the button held down
};

class INumericSpinButton : public IControl {
public:
  INumericSpinButton(unsigned long id, IWindow *parent, IWindow *owner,
                     const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);
  // Parameter 1: the field's id; sent to its handlers after the user spun
  // it to another value (not for spinTo).
  static constexpr unsigned long changedEvent = 0xFFED;
  INumericSpinButton &setRange(long lower, long upper);
  long lower() const { return lower_; }
  long upper() const { return upper_; }
  // Kept within the range.
  INumericSpinButton &spinTo(long value);
  long value() const { return value_; }
  // The up and down keys, or a press on the up or down button, step the
  // value by one; the button pressed is drawn so until the mouse button is
  // let go.
  bool handleDefault(IEvent &event) override;

protected:
  // The value with up and down buttons, each disabled at its end of the
  // range.
  void paintWindow(HDC__ *dc) override;
  // Room for the widest value of the range beside the buttons.
  ISize calcMinimumSize() const override;

private:
  void step(bool up);

  long lower_ = 0, upper_ = 100, value_ = 0;
  unsigned pressed_ = 0; // the ORX_PART_ flag of the button held down
};
