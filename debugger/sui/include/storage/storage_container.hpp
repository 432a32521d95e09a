// StorageContainer: the client area of a storage window, one row per line
// of a storage view of the engine. The engine formats every text; the
// container fetches the lines it holds, cuts the contents into columns,
// keeps the engine's held range in step with the scrolling and refreshes
// or rebuilds on the view's change flags.
#pragma once

#include "bindings/storage_tk.hpp"
#include "storage/storage_layout.hpp"
#include "windows/cnr_edit_handler.hpp"
#include "windows/list_container_base.hpp"

#include <icnrcol.hpp>
#include <icnrobj.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SessionServices;

// One row: the line number and one text per column.
class StorageLineRecord : public IContainerObject {
public:
  explicit StorageLineRecord(uint32_t columnCount) : texts_(columnCount) {}
  // A column at or beyond the count is ignored.
  void setText(uint32_t column, const std::string &text);
  const std::string &text(uint32_t column) const;
  uint32_t columnCount() const { return static_cast<uint32_t>(texts_.size()); }
  int32_t lineNumber() const { return line_; }
  void setLineNumber(int32_t line) { line_ = line; }

  std::string fieldText(unsigned long field) const override { return text(uint32_t(field)); }
  IContainerObject &setFieldText(unsigned long field, const std::string &text) override {
    setText(uint32_t(field), text);
    return *this;
  }

  static StorageLineRecord *ofRow(IContainerObject *row) {
    return dynamic_cast<StorageLineRecord *>(row);
  }

private:
  std::vector<std::string> texts_;
  int32_t line_ = 0;
};

// A details column that shows text INDEX of the rows.
class StorageColumn : public IContainerColumn {
public:
  explicit StorageColumn(uint32_t index) : IContainerColumn(index), index_(index) {}
  uint32_t index() const { return index_; }

private:
  uint32_t index_;
};

// What the container asks of the frame it is the client of (the storage
// window); a frame without it gets neither title nor stored settings.
class StorageContainerOwner {
public:
  virtual ~StorageContainerOwner() = default;
  virtual void setTitleText(const std::string &text) = 0;
  virtual bool isConstructing() const = 0;
  virtual bool fontChosen() const = 0;
};

class StorageContainer : public ListContainerBase {
public:
  static constexpr unsigned long windowId = 10240;
  // Makes a row the top row once the rows are laid out (parameter 1).
  static constexpr unsigned long topRowEvent = 1077;

  // The display parameters of the view come from the toolkit's cache;
  // OPTION clear switches the column separators' second style off.
  // The session's settings, request gate and resources come from SERVICES.
  StorageContainer(IWindow *frame, SessionServices &services, uint16_t storageId,
                   bool option = true);
  ~StorageContainer() override;

  // First filling: the row whose address text is SELECT_TEXT gets the
  // cursor, else line 0.
  void fill(const std::string &selectText);
  // Bit 10 rebuilds, bit 11 refreshes the changed lines.
  void applyChange(uint16_t flags);
  // Moves the view to TEXT in the view's context; true when done.
  bool setExpression(const std::string &text);
  // Moves the view to TEXT with no context; true when NOT done.
  bool setExpressionFromDialog(const std::string &text, uint8_t fixedAddress);
  std::string titleText(bool marker) const;
  StorageLineRecord *topRow() const;
  StorageLineRecord *bottomRow() const;
  void rememberView();

  uint16_t storageId() const { return storageId_; }
  uint8_t displayStyle() const { return displayStyle_; }
  uint8_t unit() const { return unit_; }
  int32_t unitsPerLine() const { return unitsPerLine_; }
  uint8_t fixedAddress() const { return fixedAddress_; }
  bool option() const { return option_; }
  const StorageLayout &layout() const { return layout_; }
  const StorageLineRange &requestedRange() const { return requested_; }
  // A container made again for a view keeps the range asked for before.
  void setRequestedRange(const StorageLineRange &range) { requested_ = range; }
  const StorageLineRange &heldRange() const { return held_; }
  const StoragePosition &base() const { return base_; }
  // The expression of the last range request.
  const StoragePosition &rangePosition() const { return rangePosition_; }
  const std::string &typedExpression() const { return typedExpression_; }
  void setTypedExpression(const std::string &text) { typedExpression_ = text; }
  const std::optional<StorageContext> &context() const { return context_; }
  const std::optional<StorageContext> &savedContext() const { return savedContext_; }
  bool isReady() const { return ready_; }

  // ---- Editing and navigation ----
  // A text committed in COLUMN of ROW: an address cell moves the view, a
  // contents cell writes the storage; true when done.
  bool commitText(IContainerObject *row, IContainerColumn *column, const std::string &text);
  bool updateStorage(IContainerObject *row, const std::string &text, uint32_t columnIndex);
  // Commands of the pop-up menus on the cursored row.
  void editCell();
  void showCellAddress();
  // The pop-up menu over COLUMN (0: none, and a beep while a request is
  // outstanding); COLUMN is the one the menu's commands act on.
  unsigned long popupMenuFor(IContainerColumn *column);
  // Enter on ROW: the key edits the address cell, a double click the cell
  // under POINTER.
  void enterRow(IContainerObject *row, bool doubleClick, long pointerX);
  void noteEditCell(IContainerObject *row, IContainerColumn *column) {
    editRow_ = row;
    editColumn_ = column;
  }
  IContainerColumn *popupColumn() const { return popupColumn_; }
  // A pop-up request over ROW at POSITION (container coordinates): the
  // menu of the column there, its commands going to the window; true when
  // one was shown.
  bool showPopupMenu(IContainerObject *row, const IPoint &position);
  // A fixed-address view's title follows the cursored row.
  void cursorMoved();
  // Colours and a font the user set on the container (the presentation
  // change's FLAGS) become the stored storage settings.
  void takePresentation(unsigned long flags);
  CnrEditHandler &editor() const;
  // The address a style 1 cell shows: its byte pairs in reverse order.
  static std::string followedAddress(uint8_t style, const std::string &cell);

  static constexpr unsigned long editMenu = 7600, followMenu = 7610;

  // The style names and address headings, loaded once for the program.
  static const std::string &styleName(uint8_t style);

private:
  class Handlers;

  void readEnablement();
  std::unique_ptr<StorageLineRecord> makeRow(int32_t line);
  void fillRow(StorageLineRecord &row);
  void makeColumns();
  void readContext();
  bool requestRange(const std::string &text, const StorageContext *context, uint8_t fixedAddress);
  void rebuild();
  void refreshChangedLines();
  long characterHeight() const;
  bool onDelta(bool atTop);
  void makeTopRow(IContainerObject *row);
  void bringIntoView(IContainerObject *row);
  StorageLineRecord *rowAtViewportPoint(long y) const;

  StorageTK tk_;
  IWindow *frame_;
  SessionServices &services_;
  uint16_t storageId_;
  bool option_;
  uint8_t displayStyle_ = 0, unit_ = 0;
  int32_t unitsPerLine_ = 0;
  StorageLayout layout_;
  StorageLineRange changed_, requested_, held_;
  StoragePosition rangePosition_, base_;
  uint8_t enablementA_ = 0, fixedAddress_ = 0;
  std::string expressionText_, typedExpression_;
  std::optional<StorageContext> context_, savedContext_;
  bool ready_ = true;
  bool positioning_ = false;
  std::vector<std::unique_ptr<StorageColumn>> columns_;
  std::unique_ptr<Handlers> handlers_;
  std::unique_ptr<CnrEditHandler> editor_;
  IContainerObject *editRow_ = nullptr;
  IContainerColumn *editColumn_ = nullptr, *popupColumn_ = nullptr;
};
