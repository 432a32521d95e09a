// The storage container: rows of a storage view's held lines, the range
// kept in step with the scrolling, refresh and rebuild on change flags.
#include "storage/storage_container.hpp"

#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "storage_cnr_edit_handler.hpp"
#include "windows/data_window_event_handler.hpp"

#include <icnrhdr.hpp>
#include <iexcept.hpp>
#include <ifont.hpp>
#include <ikeyboard.hpp>
#include <imenu.hpp>
#include <windows.h>

#include <algorithm>
#include <array>

namespace {

// Resource texts: the title marker and the two address headings.
constexpr int titleMarkerText = 17502;

// One lasting string for the functions that return a reference, so an index out of range still
// yields something that outlives the call.
const std::string &emptyText() {
  static const std::string empty;
  return empty;
}

} // namespace

// ---- Rows ----

void StorageLineRecord::setText(uint32_t column, const std::string &text) {
  // A column the row has no place for is ignored, and text() answers it with the empty string, so
  // a cell index that does not fit never reaches outside the vector.
  if (column < texts_.size())
    texts_[column] = text;
}

const std::string &StorageLineRecord::text(uint32_t column) const {
  return column < texts_.size() ? texts_[column] : emptyText();
}

// ---- Handlers ----

// The delta notification and the private event that sets the top row.
class StorageContainer::Handlers {
public:
  explicit Handlers(StorageContainer &container)
      : cnr_(container), events_(container), keys_(container) {}
  // Attaching is apart from construction because the handlers call back into the container: they
  // exist from its initialiser list on but hear no events until start. stop detaches them in
  // reverse order.
  void start(StorageContainer &container) {
    keys_.handleEventsFor(&container);
    cnr_.handleEventsFor(&container);
    events_.handleEventsFor(&container);
  }
  void stop(StorageContainer &container) {
    events_.stopHandlingEventsFor(&container);
    cnr_.stopHandlingEventsFor(&container);
    keys_.stopHandlingEventsFor(&container);
  }

private:
  class Cnr : public ICnrHandler {
  public:
    explicit Cnr(StorageContainer &container) : container_(container) {}

  protected:
    bool deltaReached(ICnrDeltaEvent &event) override {
      return container_.onDelta(event.isAtTop());
    }
    bool popupMenuRequest(ICnrMenuEvent &event) override {
      return container_.showPopupMenu(event.object(), event.mousePosition());
    }
    // Only a cursor change matters here; false leaves the event to the container's further
    // handling.
    bool emphasisChanged(ICnrEmphasisEvent &event) override {
      if (event.emphasis() == ICnrEmphasisEvent::cursored)
        container_.cursorMoved();
      return false;
    }
    // The flag is cleared as it is read, so an Enter key after a double click is not taken for
    // another click at the old pointer position.
    bool enter(ICnrEvent &event) override {
      const bool fromClick = doubleClick_;
      doubleClick_ = false;
      container_.enterRow(event.object(), fromClick, pointerX_);
      return true;
    }

  public:
    // Looks at raw events before ICnrHandler sorts them. A double click is only noted, with its x
    // position, for enter() to use; returning false lets the container go on with the message.
    bool dispatchHandlerEvent(IEvent &event) override {
      if (event.eventId() == IControl::presentationChangedEvent) {
        container_.takePresentation(event.parameter1());
        return false;
      }
      if (event.eventId() == WM_LBUTTONDBLCLK) {
        doubleClick_ = true;
        pointerX_ = GET_X_LPARAM(event.parameter2());
        return false;
      }
      return ICnrHandler::dispatchHandlerEvent(event);
    }

  private:
    bool doubleClick_ = false;
    long pointerX_ = 0;

  private:
    StorageContainer &container_;
  };
  class Events : public DataWindowEventHandler {
  public:
    explicit Events(StorageContainer &container) : container_(container) {}

  protected:
    // The row travels as an address in the first parameter, so "no row" arrives as null;
    // makeTopRow checks for that.
    bool handlePrivateEvent(IEvent &event) override {
      if (event.eventId() != topRowEvent)
        return false;
      container_.makeTopRow(reinterpret_cast<IContainerObject *>(event.parameter1()));
      return true;
    }

  private:
    StorageContainer &container_;
  };
  // Home and End put the cursor on the top or bottom row of the view;
  // Page Down makes the bottom row the top one. All three are taken: the
  // container's own keys would move the cursor again.
  class Keys : public IKeyboardHandler {
  public:
    explicit Keys(StorageContainer &container) : container_(container) {}

  protected:
    // Acts on the press alone, so one keystroke does its work once.
    bool virtualKeyPress(IKeyboardEvent &event) override {
      if (event.isUpTransition())
        return false;
      switch (event.virtualKey()) {
      case IVirtualKeys::home:
        if (StorageLineRecord *top = container_.topRow())
          container_.setCursor(top);
        return true;
      case IVirtualKeys::end:
        if (StorageLineRecord *bottom = container_.bottomRow())
          container_.setCursor(bottom);
        return true;
      case IVirtualKeys::pageDown:
        if (StorageLineRecord *bottom = container_.bottomRow()) {
          container_.setCursor(bottom);
          // The cast to IContainerObject * must come before the one to an integer: the receiver
          // turns the number back into that type, and a derived object's address need not equal
          // its base's.
          container_.sendEvent(
              topRowEvent, reinterpret_cast<unsigned long>(static_cast<IContainerObject *>(bottom)),
              0);
        }
        return true;
      default:
        return false;
      }
    }

  private:
    StorageContainer &container_;
  };
  Cnr cnr_;
  Events events_;
  Keys keys_;
};

// ---- Construction ----

const std::string &StorageContainer::styleName(uint8_t style) {
  // Read from the resources once, at the first call, and shared by all containers. Entry 0 and
  // styles without a name text stay empty.
  static const std::array<std::string, 22> names = [] {
    std::array<std::string, 22> read;
    for (uint8_t s = 1; s < read.size(); ++s)
      if (const int id = storageStyleInfo(s).nameText; id != 0)
        read[s] = resourceText(id);
    return read;
  }();
  return style < names.size() ? names[style] : emptyText();
}

// The order matters: the engine's style supplies the unit and units per line that
// StorageLayout::of needs, and the handlers start last, when the layout and the editor are there
// to serve events. Rows and columns are not made here but in fill.
StorageContainer::StorageContainer(IWindow *frame, SessionServices &services, uint16_t storageId,
                                   bool option)
    : ListContainerBase(windowId, frame, frame), tk_(services), frame_(frame), services_(services),
      storageId_(storageId), option_(option), handlers_(std::make_unique<Handlers>(*this)) {
  showDetailsView();
  const StorageStyle style = tk_.queryStyle(storageId_);
  displayStyle_ = style.style;
  unit_ = style.unit;
  unitsPerLine_ = static_cast<int32_t>(style.unitsPerLine);
  readEnablement();
  requested_ = tk_.queryRange(storageId_);
  layout_ = StorageLayout::of(displayStyle_, unit_, unitsPerLine_);
  editor_ = std::make_unique<StorageCnrEditHandler>(*this);
  handlers_->start(*this);
}

CnrEditHandler &StorageContainer::editor() const { return *editor_; }

// The handlers are detached first, so that closing the editor and deleting rows is not answered by
// a container half taken down. The columns are removed from the control while columns_ still owns
// them; they are freed after this body.
StorageContainer::~StorageContainer() {
  handlers_->stop(*this);
  editor_.reset();
  if (editWindow() != nullptr)
    closeEditWindow(false);
  deleteAllObjects();
  for (auto &column : columns_)
    removeColumn(column.get());
}

// With a fixed address the expression is not read and expressionText_ keeps its earlier value;
// titleText then uses the base address instead.
void StorageContainer::readEnablement() {
  tk_.queryEnablement(storageId_, enablementA_, fixedAddress_);
  if (fixedAddress_ == 0)
    expressionText_ = tk_.queryExpression(storageId_);
}

// Relies on fixedAddress_, so readEnablement must have run before. A fixed address has no context,
// and setExpression then passes null.
void StorageContainer::readContext() {
  if (fixedAddress_ != 0)
    context_.reset();
  else
    context_ = tk_.queryContext(storageId_);
}

// ---- Rows and columns ----

std::unique_ptr<StorageLineRecord> StorageContainer::makeRow(int32_t line) {
  // The row gets as many texts as the layout has columns at this moment, so rows made under
  // another layout would not fit.
  auto row = std::make_unique<StorageLineRecord>(static_cast<uint32_t>(layout_.columnCount));
  row->setLineNumber(line);
  fillRow(*row);
  return row;
}

// Asks the engine only for what the layout shows: a second address when there are two address
// columns, second contents for the character column of a grouped style. It overwrites the texts in
// place, so refreshChangedLines can use it on rows already in the container.
void StorageContainer::fillRow(StorageLineRecord &row) {
  const int32_t line = row.lineNumber();
  StorageLineTexts texts;
  texts.address1 = tk_.lineAddress(storageId_, line, 1);
  if (layout_.addressColumns == 2)
    texts.address2 = tk_.lineAddress(storageId_, line, 2);
  const StorageLayoutKind kind = storageStyleInfo(displayStyle_).kind;
  texts.contents1 = tk_.lineContents(storageId_, line, 1);
  if (kind == StorageLayoutKind::grouped)
    texts.contents2 = tk_.lineContents(storageId_, line, 2);
  const std::vector<std::string> cells = storageRowTexts(displayStyle_, layout_, texts);
  for (uint32_t i = 0; i < cells.size(); ++i)
    row.setText(i, cells[i]);
}

// Old columns leave the control before clear() frees them. Headings and columns both follow
// layout_, so heading i belongs to column i, and i is also the index of the row text that the
// column shows.
void StorageContainer::makeColumns() {
  for (auto &column : columns_)
    removeColumn(column.get());
  columns_.clear();
  const std::vector<std::string> headings =
      storageHeadings(displayStyle_, unit_, layout_, [](int id) {
        // Ids from 17520 up are looked up among the style names, which styleName already holds; an
        // id that no style uses falls through to the resource.
        if (id >= 17520)
          for (uint8_t s = 1; s <= 21; ++s)
            if (storageStyleInfo(s).nameText == id)
              return styleName(s);
        return resourceText(id);
      });
  for (int32_t i = 0; i < layout_.columnCount; ++i) {
    auto column = std::make_unique<StorageColumn>(static_cast<uint32_t>(i));
    // Separators stand between columns, so the last one has none.
    column->showVerticalSeparator(i + 1 < layout_.columnCount);
    column->enableDataUpdate();
    column->setHeadingText(headings[static_cast<size_t>(i)]);
    addColumn(column.get());
    columns_.push_back(std::move(column));
  }
}

void StorageContainer::fill(const std::string &selectText) {
  setRefreshOff(true);
  readEnablement();
  base_ = tk_.queryBase(storageId_);
  held_ = tk_.queryRange(storageId_);
  IContainerObject *lineZero = nullptr, *matching = nullptr;
  IContainerObject *last = nullptr;
  for (int32_t line = held_.first; line <= held_.last; ++line) {
    auto row = makeRow(line);
    // Compared before the row is given to the container, since the moved pointer can no longer be
    // used.
    const bool matches = !selectText.empty() && row->text(0) == selectText;
    last = addObjectAfter(std::move(row), last);
    if (line == 0)
      lineZero = last;
    if (matches && matching == nullptr)
      matching = last;
  }
  makeColumns();
  readContext();
  setRefreshOff(false);
  refresh();
  IContainerObject *target = matching != nullptr ? matching : lineZero;
  if (target != nullptr) {
    setCursor(target);
    bringIntoView(target);
  }
  sendEvent(topRowEvent, reinterpret_cast<unsigned long>(target), 0);
}

// ---- Changes ----

void StorageContainer::applyChange(uint16_t flags) {
  // Read first because readContext at the end depends on the fixed address flag. When both change
  // flags are set the rebuild wins, as it reads every held line anew anyway.
  readEnablement();
  if ((flags & STGCHG_REBUILD) != 0)
    rebuild();
  else if ((flags & STGCHG_CONTENTS) != 0)
    refreshChangedLines();
  readContext();
}

void StorageContainer::refreshChangedLines() {
  setRefreshOff(true);
  changed_ = tk_.queryChanged(storageId_);
  const auto &list = rows();
  size_t at = 0;
  for (int32_t line = changed_.first; line <= changed_.last; ++line) {
    // Rows are in line order: the search goes on from the row found last.
    size_t i = at;
    while (i < list.size() && StorageLineRecord::ofRow(list[i])->lineNumber() < line)
      ++i;
    if (i < list.size() && StorageLineRecord::ofRow(list[i])->lineNumber() == line) {
      fillRow(*StorageLineRecord::ofRow(list[i]));
      at = i;
    } else {
      at = i;
    }
  }
  setRefreshOff(false);
  refresh();
}

void StorageContainer::rebuild() {
  // Taken while the old rows still exist, and at least 1 because the viewport height is divided by
  // it.
  const long height = std::max(1L, rowHeight());
  base_ = tk_.queryBase(storageId_);
  held_ = tk_.queryRange(storageId_);
  setRefreshOff(true);
  // From here until the new rows are shown, onDelta and cursorMoved do nothing, so a half-filled
  // list neither asks for a range nor changes the title.
  ready_ = false;
  deleteAllObjects();
  changed_ = tk_.queryChanged(storageId_);
  const long fit = viewportHeight() / height;
  IContainerObject *lineZero = nullptr, *last = nullptr;
  for (int32_t line = held_.first; line <= held_.last; ++line) {
    last = addObjectAfter(makeRow(line), last);
    if (line == 0)
      lineZero = last;
  }
  IContainerObject *top = lineZero;
  if (lineZero != nullptr && static_cast<long>(held_.last) + 1 < fit) {
    // Rows after line 0 would leave the view half empty.
    const long before = fit - (static_cast<long>(held_.last) + 1);
    const auto &list = rows();
    const long zeroAt =
        static_cast<long>(std::find(list.begin(), list.end(), lineZero) - list.begin());
    top = list[static_cast<size_t>(std::max(0L, zeroAt - before))];
  }
  setRefreshOff(false);
  refresh();
  // Set before the cursor moves, since cursorMoved ignores a change while ready_ is false.
  ready_ = true;
  if (lineZero != nullptr) {
    setCursor(lineZero);
    bringIntoView(lineZero);
  }
  sendEvent(topRowEvent, reinterpret_cast<unsigned long>(top), 0);
}

// ---- Range requests ----

long StorageContainer::characterHeight() const { return font().charHeight(); }

bool StorageContainer::requestRange(const std::string &text, const StorageContext *context,
                                    uint8_t fixedAddress) {
  uint32_t h = 0;
  if (SettingsManager *manager = services_.settingsManager()) {
    const IRectangle &rect = manager->storageSettings(true).windowRect();
    h = static_cast<uint32_t>(std::max(0L, rect.maxPoint().y() - rect.minPoint().y()));
  }
  // A font without height would divide by zero: one pixel per line then.
  const auto c = static_cast<uint32_t>(std::max(1L, characterHeight()));
  // The quotient becomes signed before the minus; negated as unsigned it would wrap to a huge
  // number.
  requested_.first = -static_cast<int32_t>(2 * h / c);
  requested_.last = static_cast<int32_t>(3 * h / c);
  rangePosition_ = {text, 0, 0};
  return tk_.setRange(storageId_, text, enablementA_, fixedAddress, context, requested_.first,
                      requested_.last);
}

// Keeps the present context and address mode, as scrolling, typed addresses and followed cells all
// need.
bool StorageContainer::setExpression(const std::string &text) {
  return requestRange(text, context_ ? &*context_ : nullptr, fixedAddress_);
}

// The answer is the reverse of setExpression's: true means that requestRange returned false. The
// old context is dropped first, so the text is sent without one.
bool StorageContainer::setExpressionFromDialog(const std::string &text, uint8_t fixedAddress) {
  context_.reset();
  return !requestRange(text, nullptr, fixedAddress);
}

// Reaching either end of the rows asks for a new range around the address of the row at that end.
// False means nothing was asked: there are no rows, the container itself is scrolling, or a
// rebuild is under way.
bool StorageContainer::onDelta(bool atTop) {
  const auto &list = rows();
  if (list.empty() || positioning_ || !ready_)
    return false;
  setRefreshOff(true);
  // Applies to the bottom only. With 75 asked for and 40 held as the last line, no more is
  // requested; at the top the request goes out regardless.
  if (!atTop && held_.last < requested_.last) {
    // The engine could not give all the lines asked for: the end is near.
    setRefreshOff(false);
    return false;
  }
  // A copy, not a reference, because the request may rebuild the rows it is read from.
  const std::string text = StorageLineRecord::ofRow(atTop ? list.front() : list.back())->text(0);
  setExpression(text);
  setRefreshOff(false);
  refresh();
  return true;
}

// ---- Title, top and bottom rows, profile ----

std::string StorageContainer::titleText(bool marker) const {
  // A fixed address names itself by its base address, and the marker has no effect there.
  if (fixedAddress_ != 0)
    return base_.text + " " + styleName(displayStyle_);
  return expressionText_ + (marker ? resourceText(titleMarkerText) : std::string(" ")) +
         styleName(displayStyle_);
}

// A null row, or one no longer in the container, is ignored, so senders need not check their
// target.
void StorageContainer::makeTopRow(IContainerObject *row) {
  if (row == nullptr || !containsObject(row))
    return;
  // Placing the rows is no scrolling of the user's: it asks for no range.
  positioning_ = true;
  scrollToObject(row);
  positioning_ = false;
}

// positioning_ is set around the scroll so that onDelta does not take it for the user's and ask
// for a new range.
void StorageContainer::bringIntoView(IContainerObject *row) {
  positioning_ = true;
  scrollToObject(row);
  positioning_ = false;
}

// y counts from the top of the visible part, so the viewport's own offset is added before objectAt
// looks. Null where no row lies.
StorageLineRecord *StorageContainer::rowAtViewportPoint(long y) const {
  return StorageLineRecord::ofRow(objectAt(IPoint(2, viewportRect().minPoint().y() + y)));
}

StorageLineRecord *StorageContainer::topRow() const {
  // Looks three quarters of a character down, so a row mostly scrolled out at the top does not
  // count. At a height of 16 that is y = 12.
  return rowAtViewportPoint((characterHeight() / 4) * 3);
}

StorageLineRecord *StorageContainer::bottomRow() const {
  // The same margin from below: a viewport of 200 and characters of 16 give y = 187. Where the
  // rows end above that point the last row serves, and an empty container gives null.
  const long from = viewportHeight() - 1 - (characterHeight() / 4) * 3;
  if (StorageLineRecord *row = rowAtViewportPoint(std::max(0L, from)))
    return row;
  return rows().empty() ? nullptr : StorageLineRecord::ofRow(rows().back());
}

// Saves what is needed to ask for this view again. With a fixed address that is the top row's
// address, so the place scrolled to is kept, and no context; otherwise it is the expression with
// its context. If there is no top row, the earlier text stays.
void StorageContainer::rememberView() {
  if (fixedAddress_ != 0) {
    if (StorageLineRecord *top = topRow())
      typedExpression_ = top->text(0);
    savedContext_.reset();
  } else {
    typedExpression_ = expressionText_;
    savedContext_ = context_;
  }
}

// ---- Editing and navigation ----

namespace {

// A storage column shows the row text of its own index.
uint32_t indexOf(IContainerColumn *column) {
  // A null column gives 0, the index of the first address column.
  return column != nullptr ? static_cast<uint32_t>(column->field()) : 0;
}

} // namespace

bool StorageContainer::commitText(IContainerObject *row, IContainerColumn *column,
                                  const std::string &text) {
  noteEditCell(row, column);
  const uint32_t i = indexOf(column);
  // With two address columns, text in column 0 or 1 moves the view and text from column 2 on is
  // written to storage.
  if (static_cast<int32_t>(i) < layout_.addressColumns)
    return setExpression(text);
  return updateStorage(row, text, i);
}

// Turns a cell into an engine position: the base address, the line number and an offset in units
// within the line. For a grouped style of 16 units with one address column, cell 3 has offset (3 -
// 1) * 4 = 8 and count 4, while cell 5, the last, holds characters and covers all 16 units from
// offset 0.
bool StorageContainer::updateStorage(IContainerObject *row, const std::string &text, uint32_t i) {
  const StorageLineRecord *line = StorageLineRecord::ofRow(row);
  if (line == nullptr)
    return false;
  const StorageLayoutKind kind = storageStyleInfo(displayStyle_).kind;
  uint32_t count = kind == StorageLayoutKind::textOnly
                       ? static_cast<uint32_t>(unitsPerLine_)
                       : static_cast<uint32_t>(layout_.unitsPerColumn);
  uint32_t textKind = 1;
  if (static_cast<int32_t>(i) == layout_.columnCount - 1 && kind == StorageLayoutKind::grouped) {
    // The character column.
    textKind = 2;
    count = static_cast<uint32_t>(unitsPerLine_);
  }
  const uint32_t offset =
      textKind == 1 ? (i - static_cast<uint32_t>(layout_.addressColumns)) * count : 0;
  const StoragePosition position{base_.text, static_cast<uint32_t>(line->lineNumber()), offset};
  // The reply may rebuild the rows: nothing of ROW is used after the request.
  return tk_.update(storageId_, position, text, textKind, count);
}

// Uses the column noted by popupMenuFor and the cursored row, which showPopupMenu has set to the
// row of the menu.
void StorageContainer::editCell() {
  IContainerObject *row = cursoredObject();
  if (row == nullptr || popupColumn_ == nullptr)
    return;
  noteEditCell(row, popupColumn_);
  editor_->startEdit(row, popupColumn_);
}

// A cell of blanks alone gives an empty text: find_last_not_of returns npos, and npos + 1 wraps to
// 0.
std::string StorageContainer::followedAddress(uint8_t style, const std::string &cell) {
  // The blanks that pad a short cell are the container's, not the engine's.
  const std::string text = cell.substr(0, cell.find_last_not_of(' ') + 1);
  if (style != 1)
    return text;
  // Style 1 needs its digit pairs in the opposite order. The whole text is reversed, then each
  // pair is turned back: "78563412" becomes "21436587" and then "12345678".
  const std::string reversed(text.rbegin(), text.rend());
  std::string address;
  for (size_t at = 0; at < reversed.size(); at += 2) {
    const std::string piece = reversed.substr(at, 2);
    address.append(piece.rbegin(), piece.rend());
  }
  return address;
}

// Takes the cell's contents as the new address of the view. The address is a string of its own, so
// the rows may be rebuilt by the request.
void StorageContainer::showCellAddress() {
  IContainerObject *row = cursoredObject();
  const StorageLineRecord *line = StorageLineRecord::ofRow(row);
  if (line == nullptr || popupColumn_ == nullptr)
    return;
  const std::string address = followedAddress(displayStyle_, line->text(indexOf(popupColumn_)));
  setExpression(address);
}

unsigned long StorageContainer::popupMenuFor(IContainerColumn *column) {
  if (services_.isRequestPending()) {
    beep();
    return 0;
  }
  // Kept for the menu command that comes later, and set to null when the click hit no column, so
  // an older column is not used by mistake. While a request is pending it is left unchanged.
  popupColumn_ = column;
  if (column == nullptr)
    return 0;
  const auto i = static_cast<int32_t>(indexOf(column));
  const bool contents = i >= layout_.addressColumns;
  // Following is offered for every contents column of styles 8 and 14, and for style 1 except in
  // its last column, which holds characters and no address.
  const bool follows = displayStyle_ == 8 || displayStyle_ == 14 ||
                       (displayStyle_ == 1 && i != layout_.columnCount - 1);
  return contents && follows ? followMenu : editMenu;
}

// A double click edits the column under the pointer. The Enter key has no position, so it takes
// the first column, an address.
void StorageContainer::enterRow(IContainerObject *row, bool doubleClick, long pointerX) {
  if (row == nullptr)
    return;
  IContainerColumn *column = nullptr;
  if (doubleClick)
    column = columnAt(pointerX);
  else if (!columns().empty())
    column = columns().front();
  if (column == nullptr)
    return;
  noteEditCell(row, column);
  editor_->startEdit(row, column);
}

bool StorageContainer::showPopupMenu(IContainerObject *row, const IPoint &position) {
  if (services_.isRequestPending()) {
    beep();
    return false;
  }
  if (row == nullptr)
    return false;
  const unsigned long menuId = popupMenuFor(columnAt(position.x()));
  if (menuId == 0)
    return false;
  // The cursor must be on this row before the menu shows, as editCell and showCellAddress act on
  // the cursored row. It moves only once a menu is certain to be tried.
  setSelected(row);
  setCursor(row);
  // The commands reach the storage window's command handler.
  try {
    IPopUpMenu menu(menuId, frame_, services_.resourceLibrary());
    menu.show(position);
  } catch (IInvalidRequest &) {
    return false;
  }
  return true;
}

// ---- The window's title and settings ----

void StorageContainer::cursorMoved() {
  // Null when the frame is not a StorageContainerOwner; the title is then left alone. Only a view
  // with a fixed address has the cursor row's address in its title.
  auto *window = dynamic_cast<StorageContainerOwner *>(frame_);
  if (window == nullptr || fixedAddress_ == 0 || !ready_)
    return;
  if (const StorageLineRecord *row = StorageLineRecord::ofRow(cursoredObject()))
    window->setTitleText(row->text(0) + " - " + styleName(displayStyle_));
}

// Carries changed colours and fonts into the stored settings, but not while the window is being
// constructed. Colours are compared by RGB value, so a setting is written only when it differs; a
// font is stored only if the window reports it as chosen.
void StorageContainer::takePresentation(unsigned long flags) {
  auto *window = dynamic_cast<StorageContainerOwner *>(frame_);
  SettingsManager *manager = services_.settingsManager();
  if (window == nullptr || window->isConstructing() || manager == nullptr)
    return;
  StorageWindowSettings &stored = manager->storageSettings(true);
  if ((flags & (IControl::foregroundColorFlag | IControl::backgroundColorFlag)) != 0) {
    if (foregroundColor().asRGBLong() != stored.colorA.asRGBLong())
      stored.setColorA(foregroundColor());
    if (backgroundColor().asRGBLong() != stored.colorB.asRGBLong())
      stored.setColorB(backgroundColor());
  }
  if ((flags & IControl::fontFlag) != 0 && window->fontChosen())
    stored.setFont(font());
}
