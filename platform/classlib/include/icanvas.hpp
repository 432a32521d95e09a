// Canvases: child windows that lay out their children when sized. The
// multi-cell canvas places them in a grid of cells (one cell filled by one
// child serves as a single-cell canvas); the set canvas puts them in a row
// at their minimum sizes; the split canvas shares its area among its panes
// by percentages, with split bars the user can drag. Coordinates have y from
// the top; cells, columns and rows are numbered from 1.
#pragma once

#include "icolor.hpp"
#include "ifont.hpp"
#include "iwindow.hpp"

#include <map>
#include <optional>
#include <vector>

class ICanvas : public IWindow {
public:
  ICanvas(unsigned long id, IWindow *parent, IWindow *owner,
          const IRectangle &rectangle = IRectangle());
  ~ICanvas() override;
  IWindow &moveSizeTo(const IRectangle &rectangle) override;
  bool handleDefault(IEvent &event) override;
  // Places the children in the canvas's current size.
  virtual void layout() = 0;
  // The colour the canvas paints its area with; until one is set, that of
  // the canvas it lies in, or the system's window colour.
  ICanvas &setBackgroundColor(const IColor &color);
  IColor backgroundColor() const;

protected:
  ISize extent() const;

private:
  std::optional<IColor> background_;
};

class IMultiCellCanvas : public ICanvas {
public:
  // The width and height of a column or row nothing else sizes.
  static ISize defaultCell() { return ISize(10, 10); }

  IMultiCellCanvas(unsigned long id, IWindow *parent, IWindow *owner,
                   const IRectangle &rectangle = IRectangle());
  IMultiCellCanvas &addToCell(IWindow *window, unsigned long column, unsigned long row,
                              unsigned long columnSpan = 1, unsigned long rowSpan = 1);
  IMultiCellCanvas &removeFromCell(IWindow *window);
  // WIDTH is the column's least width; an expandable column takes a share of
  // any width beyond the canvas's minimum.
  IMultiCellCanvas &setColumnWidth(unsigned long column, long width, bool expandable = false);
  IMultiCellCanvas &setRowHeight(unsigned long row, long height, bool expandable = false);
  // The laid-out widths and heights of columns and rows 1 to the last used.
  std::vector<long> columnWidths() const;
  std::vector<long> rowHeights() const;
  void layout() override;

protected:
  ISize calcMinimumSize() const override;

private:
  struct Cell {
    unsigned long column, row, columnSpan, rowSpan;
  };
  struct Line {
    long size = -1; // -1: the default cell's
    bool expandable = false;
  };
  std::vector<long> sizes(bool columns, long available) const;

  std::map<IWindow *, Cell> cells_;
  std::map<unsigned long, Line> columns_;
  std::map<unsigned long, Line> rows_;
};

class ISetCanvas : public ICanvas {
public:
  ISetCanvas(unsigned long id, IWindow *parent, IWindow *owner,
             const IRectangle &rectangle = IRectangle());
  // Space around the row of children, and between two of them.
  ISetCanvas &setMargin(const ISize &margin);
  ISetCanvas &setPad(const ISize &pad);
  ISize margin() const { return margin_; }
  ISize pad() const { return pad_; }
  // With a text the canvas is a group box: a frame with the text in its top
  // edge, the row of children below the text.
  ISetCanvas &setText(const char *text);
  std::string text() const;
  ISetCanvas &setFont(const IFont &font);
  IFont font() const { return font_; }
  void layout() override;
  bool handleDefault(IEvent &event) override;

protected:
  ISize calcMinimumSize() const override;

private:
  // The room the text takes above the children.
  long titleHeight() const;

  ISize margin_;
  ISize pad_;
  IFont font_;
};

class ISplitCanvas : public ICanvas {
public:
  // Panes side by side (horizontal) or one above the other (vertical).
  enum Orientation { horizontalSplit, verticalSplit };
  static constexpr long splitBarThickness = 4;
  static constexpr unsigned long maximumPanes = 10;

  ISplitCanvas(unsigned long id, IWindow *parent, IWindow *owner,
               Orientation orientation = horizontalSplit,
               const IRectangle &rectangle = IRectangle());
  ISplitCanvas &setOrientation(Orientation orientation);
  Orientation orientation() const { return orientation_; }
  // The panes are the canvas's children in child order (the first ten);
  // each gets its percentage's share of the area the split bars leave
  // (equal shares while every percentage is 0).
  ISplitCanvas &setSplitWindowPercentage(IWindow *pane, unsigned long percentage);
  unsigned long splitWindowPercentage(IWindow *pane) const;
  // Moves split bar INDEX (0: after the first pane) by DELTA pixels, as a
  // drag does; the two panes' percentages follow their new sizes.
  ISplitCanvas &moveSplitBar(unsigned long index, long delta);
  void layout() override;
  bool handleDefault(IEvent &event) override;

private:
  std::vector<IWindow *> panes() const;
  std::vector<long> paneSizes(const std::vector<IWindow *> &panes) const;
  long available(size_t count) const;

  // A pane's percentage with the handle it was set for: a window made later
  // at a destroyed pane's address does not take the pane's share.
  struct Share {
    HWND__ *handle;
    unsigned long percentage;
  };
  void forgetGonePanes();

  Orientation orientation_;
  std::map<IWindow *, Share> percentages_;
  long dragBar_ = -1;
  long dragFrom_ = 0;
};
