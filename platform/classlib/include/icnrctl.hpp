// IContainerControl: rows of container objects, in details view (columns
// bound to the objects' text fields, with headings and a split bar), in
// tree view (children under their parent, expanded or collapsed, with or
// without icons) or in one of the icon views (the top-level objects as
// cells: icon above text, icon before text, or text alone). The
// container owns the objects added to it. Geometry: rows are rowHeight high
// from the top of the workspace; the viewport lies below the heading area
// and shows the workspace from the vertical scroll offset. Only the rows
// in the viewport are laid out and painted. Points and rectangles of the
// window have y from the top.
#pragma once

#include "icnrcol.hpp"
#include "icnrobj.hpp"
#include "icontrol.hpp"
#include "ilistctl.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IEntryField;

class IContainerControl : public IControl {
public:
  // Events to the container's handlers (icnrhdr.hpp); parameter 1 is the
  // object (or 0).
  static constexpr unsigned long enterEvent = 0xFFE3;
  static constexpr unsigned long emphasisEvent = 0xFFE4;
  static constexpr unsigned long endEditEvent = 0xFFE5;
  static constexpr unsigned long helpEvent = 0xFFE6;
  static constexpr unsigned long popUpEvent = 0xFFE7;
  static constexpr unsigned long deltaEvent = 0xFFE8;
  static constexpr unsigned long clickEvent = 0xFFE9;
  // A collapsed object is being expanded (parameter 1: the object); it is
  // already marked expanded, and a handler that collapses it refuses.
  static constexpr unsigned long treeExpandedEvent = 0xFFF3;
  // An expanded object has been collapsed (parameter 1: the object).
  static constexpr unsigned long treeCollapsedEvent = 0xFFF4;

  static constexpr unsigned long singleSelection = 0x100;
  static constexpr unsigned long multipleSelection = 0x200;
  // Several objects selected as on a desktop: a click selects the object
  // alone, Ctrl with a click adds it or takes it out.
  static constexpr unsigned long extendedSelection = 0x400;
  static constexpr long splitBarWidth = 4;
  // The delta notification comes when the view is this many rows or fewer
  // from the first or last row.
  static constexpr long deltaRows = 5;

  // Orders two objects: below 0 keeps the first before the second, above 0
  // puts it after, 0 for equal.
  class CompareFn {
  public:
    virtual ~CompareFn();
    virtual int isEqual(IContainerObject *first, IContainerObject *second,
                        IContainerControl *container) const = 0;
    // A comparator whose order is that of a key per object may give it here
    // (true): a sibling list whose every object has a key is sorted by the
    // keys, reading each object once; equal keys keep their order. The keys
    // must order as isEqual does.
    struct SortKey {
      // Compared in this order; the text byte by byte.
      uint64_t number = 0;
      std::string text;
      uint64_t tie = 0;
      bool operator<(const SortKey &other) const;
    };
    virtual bool sortKey(const IContainerObject *object, SortKey &key) const;
  };

  IContainerControl(unsigned long id, IWindow *parent, IWindow *owner,
                    const IRectangle &rectangle = IRectangle(),
                    unsigned long style = tabStop | singleSelection);
  ~IContainerControl() override;

  enum View { detailsView, treeView, treeIconView, iconView, nameView, textView };
  IContainerControl &showDetailsView();
  // The tree without icons; the tree icon view draws each object's icon
  // before its text.
  IContainerControl &showTreeView();
  IContainerControl &showTreeIconView();
  // The icon views show the top-level objects only, one cell each, as wide
  // as the widest text needs: the icon view the icon above the text, the
  // name view the icon before it, the text view the text alone. Not
  // flowed, the icon view fills rows left to right and the name and text
  // views one column; flowed, the cells fill columns top to bottom, one
  // after the other.
  IContainerControl &showIconView();
  IContainerControl &showNameView();
  IContainerControl &showTextView();
  IContainerControl &setFlowed(bool flowed = true);
  bool isFlowed() const { return flowed_; }
  View view() const { return view_; }
  bool isDetailsView() const { return details_; }
  // Half-size icons (16 pixels instead of 32) in the views that draw icons.
  IContainerControl &showMiniIcons(bool mini = true);
  bool showsMiniIcons() const { return miniIcons_; }
  // The icon's edge in the current view; 0 where none is drawn.
  long iconSize() const;
  // The column headings of the details view (shown unless hidden); hidden,
  // they take no room.
  IContainerControl &showColumnTitles(bool shown = true);
  bool columnTitlesShown() const { return titles_; }

  // Objects. PARENT null: a top-level row. AFTER null: first among its
  // siblings.
  IContainerObject *addObject(std::unique_ptr<IContainerObject> object,
                              IContainerObject *parent = nullptr);
  IContainerObject *addObjectAfter(std::unique_ptr<IContainerObject> object,
                                   IContainerObject *after, IContainerObject *parent = nullptr);
  // Hands the object back; its children, if any, are deleted.
  std::unique_ptr<IContainerObject> removeObject(IContainerObject *object);
  IContainerControl &deleteAllObjects();
  unsigned long objectCount() const { return static_cast<unsigned long>(nodes_.size()); }
  bool containsObject(const IContainerObject *object) const;
  IContainerObject *parentObject(IContainerObject *object) const;
  std::vector<IContainerObject *> childObjects(IContainerObject *parent = nullptr) const;
  // The rows shown (every object in details view; expanded branches in tree
  // view), top to bottom.
  const std::vector<IContainerObject *> &rows() const;

  // Tree view. A row with children shows a button before it, in the
  // indent of its depth; a click on it, Right and + expand, Left and -
  // collapse (Right on an expanded row goes to its first child, Left on a
  // collapsed or childless one to its parent).
  IContainerControl &expand(IContainerObject *object);
  IContainerControl &collapse(IContainerObject *object);
  bool isCollapsed(IContainerObject *object) const;

  // Columns (not owned), in order.
  IContainerControl &addColumn(IContainerColumn *column);
  IContainerControl &removeColumn(IContainerColumn *column);
  const std::vector<IContainerColumn *> &columns() const { return columns_; }
  // The columns up to AFTER are the left pane; the others start at
  // POSITION + splitBarWidth. With fitted columns on both sides the bar
  // moves left of POSITION as far as the right pane's texts need, never
  // into the left pane's.
  IContainerControl &setDetailsViewSplit(IContainerColumn *after, long position);
  IContainerColumn *splitColumn() const { return split_; }
  long splitBarPosition() const { return splitPosition_; }
  // Sorting is stable and always ends, whatever COMPARE answers.
  IContainerControl &sort(const CompareFn &compare);
  // Sorts only the children of PARENT (the top-level objects for none), as
  // sort sorts each list; a container of thousands of rows whose deeper
  // lists keep their order need not read those again.
  IContainerControl &sortChildren(const CompareFn &compare, IContainerObject *parent = nullptr);

  // Emphasis: one cursored object, selected objects.
  IContainerControl &setCursor(IContainerObject *object);
  IContainerObject *cursoredObject() const { return cursor_; }
  IContainerControl &setSelected(IContainerObject *object, bool selected = true);
  bool isSelected(IContainerObject *object) const;
  std::vector<IContainerObject *> selectedObjects() const;

  // While refresh is off, changes paint nothing; switching it on repaints.
  IContainerControl &setRefreshOff(bool off = true);
  bool isRefreshOff() const { return refreshOff_; }
  IContainerControl &refresh();
  // The rows painted by the last paint.
  unsigned long rowsPainted() const { return rowsPainted_; }

  // Geometry.
  long rowHeight() const;
  long headingHeight() const;
  long viewportHeight() const;
  IRectangle viewportRect() const;
  // In the workspace (row i from i times the row height).
  IRectangle objectRect(IContainerObject *object) const;
  IRectangle visibleRect() const;
  long scrollOffset() const { return scrollTop_; }
  // The rows the viewport shows whole (in the icon views, lines of cells);
  // Page Up and Page Down move the cursor by as many (in the icon views the
  // view too, by exactly that page). A scroll bar on the right, over the
  // rows, when they do not fit; the wheel scrolls wheelRows a notch.
  long visibleRows() const;
  static constexpr long wheelRows = IListScrollBar::wheelRows;
  bool isScrollable() const;
  IListScrollBar::Areas scrollAreas() const;
  // Scrolls by PIXELS (down when positive), within the rows.
  IContainerControl &scrollVertically(long pixels);
  // The details view's columns side by side (the split's right pane
  // included); wider than the viewport, a scroll bar along the bottom moves
  // them, as do the sideways wheel, the wheel with Shift and Left and
  // Right (horizontalStep pixels an arrow, a key, a third of a notch).
  long columnsWidth() const;
  // The width the columns scroll over: theirs, and where no vertical bar
  // stands beside them the panel's frame at the right edge, so that the last
  // column's border shows once scrolled to the end.
  long scrolledWidth() const;
  // The width the columns take once the fitted ones fit their texts.
  long fittedColumnsWidth();
  static constexpr long horizontalStep = 16;
  bool isHorizontallyScrollable() const;
  IListScrollBar::Areas horizontalScrollAreas() const;
  long horizontalOffset() const { return scrollLeft_; }
  // Scrolls the columns by PIXELS (to the right when positive).
  IContainerControl &scrollHorizontally(long pixels);
  // Makes OBJECT the top row as far as the rows allow.
  IContainerControl &scrollToObject(IContainerObject *object);
  // The object whose row lies under POINT of the window; null for none.
  IContainerObject *objectAt(const IPoint &point) const;
  // The column under X of the window; null for none.
  IContainerColumn *columnAt(long x) const;
  // The column whose right border in the heading lies within
  // borderGrip pixels of X of the window; null for none. A press there
  // and a drag make the column as wide as the pointer takes its border
  // (at least minimumColumnWidth; a fitted column then keeps that width).
  IContainerColumn *columnBorderAt(long x) const;
  static constexpr long borderGrip = 3;
  static constexpr long minimumColumnWidth = 8;
  // The cell of OBJECT and COLUMN in the window.
  IRectangle cellRect(IContainerObject *object, IContainerColumn *column) const;

  // In-place editing: a real entry field over the cell, with the focus.
  // Enter in it ends the edit with the end-edit event; a handler that
  // answers it handled with result 0 keeps the cell's text.
  IEntryField *openEditWindow(IContainerObject *object, IContainerColumn *column);
  IEntryField *editWindow() const { return edit_.get(); }
  IContainerControl &closeEditWindow(bool apply = true);
  IContainerObject *editObject() const { return editObject_; }
  IContainerColumn *editColumn() const { return editColumn_; }

  bool handleDefault(IEvent &event) override;
  std::string dumpSelection() const override;
  // One per row: the column texts joined by tabs in details view, else the
  // icon text; in the icon views followed by " at (x,y)", the cell's top
  // left in the workspace.
  std::vector<std::string> dumpItems() const override;

protected:
  void paintWindow(HDC__ *dc) override;

private:
  // Sizes the fitted columns to their texts and places the split bar.
  void fitColumns();
  // A click's selection in an extended-selection container (CONTROL: Ctrl held).
  void selectByClick(IContainerObject *object, bool control);
  // The siblings are linked, so rows go in and out anywhere without moving
  // the others; the top-level rows are the children of a node without an
  // object.
  struct Node {
    std::unique_ptr<IContainerObject> object;
    Node *parent = nullptr;
    Node *first = nullptr, *last = nullptr;
    Node *previous = nullptr, *next = nullptr;
    bool collapsed = false;
    bool selected = false;
    long depth = 0;
  };
  // The nodes by object: an open-addressed table of pointers to nodes kept
  // in blocks that never move, reused once freed (thousands of rows come
  // and go with every change list).
  class NodeTable {
  public:
    NodeTable() = default;
    NodeTable(const NodeTable &) = delete;
    NodeTable &operator=(const NodeTable &) = delete;
    ~NodeTable() { clear(); }
    Node *find(const IContainerObject *object) const;
    Node &at(const IContainerObject *object) const;
    // A new node for OBJECT (not yet in the table).
    Node &emplace(const IContainerObject *object);
    void erase(const IContainerObject *object);
    // Deletes every object; the table's storage is kept for the next table
    // of the thread that grows as large.
    void clear();
    size_t size() const { return size_; }
    template <typename Visit> void forEach(Visit visit) const {
      for (const Slot &slot : slots_)
        if (slot.object)
          visit(slot.object, *slot.node);
    }
    // Every node in use, in the order they are stored.
    template <typename Visit> void forEachStored(Visit visit) {
      for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t count = b + 1 == blocks_.size() ? used_ : blockNodes;
        for (size_t i = 0; i < count; ++i)
          if (blocks_[b][i].object)
            visit(blocks_[b][i]);
      }
    }

  private:
    static constexpr size_t blockNodes = 256;
    struct Slot {
      const IContainerObject *object = nullptr;
      Node *node = nullptr;
    };
    struct Spare;
    // Null once the thread's spare is gone (at its end).
    static Spare *spare();
    size_t home(const IContainerObject *object) const;
    void grow();
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Node[]>> blocks_;
    size_t used_ = 0; // of the last block
    std::vector<Node *> free_;
    size_t size_ = 0;
  };
  // Links NODE into PARENT's children after AFTER (first for none).
  static void link(Node &node, Node &parent, Node *after);
  static void unlink(Node &node);
  IContainerObject *insert(std::unique_ptr<IContainerObject> object, Node &parent, Node *after);
  struct SortScratch;
  class SortScratchLease;
  void sortList(Node &parent, const CompareFn &compare, SortScratch &scratch);
  void forget(Node &node);
  void changed(bool structure);
  long rowIndex(IContainerObject *object) const;
  // The room the scroll bars take: the vertical one's width, the
  // horizontal one's height (0 for none).
  struct Bars {
    long vertical = 0, horizontal = 0;
  };
  Bars bars() const;
  // A line of the vertical scroll: a row, or a line of cells.
  long lineHeight() const;
  long lineCount() const;
  // The width the icon view fills with cells: less the bar's when they
  // need one.
  long cellsWidth() const;
  // The cells side by side in a line of the icon views (1 where they fill
  // columns).
  long cellsPerRow() const;
  void scrollLeftTo(long offset);
  long maxScroll() const;
  void scrollTo(long offset);
  // Makes row INDEX the cursored one and scrolls it into view.
  void moveCursorTo(long index);
  // The tree's keys and its buttons' clicks; true when taken.
  bool treeKey(unsigned long key);
  bool hasTreeButton(const Node &node) const;
  IRectangle treeButtonRect(const Node &node, const IRectangle &row) const;
  long scrollBarWidth() const;
  void notifyEmphasis(IContainerObject *object, unsigned long emphasis);
  long columnLeft(IContainerColumn *column) const;
  long textRight(IContainerColumn *column) const;
  void paintRow(HDC__ *dc, IContainerObject *object, const IRectangle &row);
  static void paintTreeButton(HDC__ *dc, const IRectangle &box, bool collapsed, uint32_t ink);
  // The column headings of the details view, as heading sections.
  void paintHeadings(HDC__ *dc);
  // The icon views (icnrviews.cpp).
  bool isIconLayout() const { return view_ >= iconView; }
  // Top to bottom first (flowed, or the name and text views not flowed).
  bool fillsColumns() const;
  ISize cellSize() const;
  IRectangle cellAt(long index) const;
  long cellIndexAt(const IPoint &workspace) const;
  long layoutHeight() const;
  void setView(View view);
  void paintCells(HDC__ *dc, const IRectangle &area);
  void paintCell(HDC__ *dc, IContainerObject *object, const IRectangle &cell);

  bool details_ = true;
  View view_ = detailsView;
  bool flowed_ = false;
  bool miniIcons_ = false;
  // The icon views' cell, for the texts and font it was measured with.
  mutable ISize cellSize_;
  mutable bool cellSizeValid_ = false;
  mutable IFont cellFont_{"", 0};
  bool titles_ = true;
  NodeTable nodes_;
  Node top_;
  mutable std::vector<IContainerObject *> rows_;
  mutable bool rowsValid_ = true;
  std::vector<IContainerColumn *> columns_;
  IContainerColumn *split_ = nullptr;
  long splitPosition_ = 0;
  // Where the split bar is drawn: splitPosition_, or left of it as the
  // fitted columns ask (fitColumns).
  long shownSplit_ = 0;
  IContainerObject *cursor_ = nullptr;
  bool refreshOff_ = false;
  long scrollTop_ = 0;
  long scrollLeft_ = 0;
  IListScrollBar bar_;
  IListScrollBar columnsBar_{true};
  unsigned long rowsPainted_ = 0;
  std::unique_ptr<IEntryField> edit_;
  IContainerObject *editObject_ = nullptr;
  IContainerColumn *editColumn_ = nullptr;
  std::string editText_;
  mutable IFont measuredFont_{"", 0};
  mutable long measuredHeight_ = 0;
  // The column whose border is being dragged, where the drag started and
  // its width then.
  IContainerColumn *sizing_ = nullptr;
  long sizingFrom_ = 0, sizingWidth_ = 0;
  // Heading presses, drags and releases that size a column; false for others.
  bool sizeColumn(unsigned message, const IPoint &point);
  friend class ICnrEndEditEvent;
};
