// The container of a monitor window: columns, the model's new monitors,
// keys and double clicks on rows, and the bulk operations.
#include "monitors/monitor_container.hpp"

#include "monitor_cnr_edit_handler.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"

#include <icnrhdr.hpp>
#include <imenu.hpp>
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

// The pop-up items' texts, read once for the program.
const std::array<std::string, 8> &popupTexts() {
  // The static is filled on the first call and shared by all containers after that. The
  // container's constructor calls popupTexts() early, so showPopupMenu() finds the strings ready.
  // Entry i holds text 17220 + i; index 3, for example, is text 17223.
  static const std::array<std::string, 8> texts = [] {
    std::array<std::string, 8> read;
    for (int i = 0; i < 8; ++i)
      read[static_cast<std::size_t>(i)] = resourceText(17220 + i);
    return read;
  }();
  return texts;
}

} // namespace

// The container's own events: Enter and double clicks, end of editing,
// character keys, and where a double click fell.
class MonitorContainer::Handlers : public ICnrHandler, public IKeyboardHandler {
public:
  explicit Handlers(MonitorContainer &container) : container_(container) {}
  // One override serves both handler bases. Clicks over no row are swallowed first by returning
  // true. A left double click is only noted: returning false lets it go on, so that the container
  // can still turn it into the Enter event that enter() receives. Whatever is left is offered to
  // the container events and then to the keys.
  bool dispatchHandlerEvent(IEvent &event) override {
    if (isClickOverNoRow(event))
      return true;
    if (event.eventId() == WM_LBUTTONDBLCLK) {
      doubleClick_ = true;
      pointer_ = IPoint(GET_X_LPARAM(event.parameter2()), GET_Y_LPARAM(event.parameter2()));
      return false;
    }
    if (event.eventId() == IControl::presentationChangedEvent) {
      container_.handlePresentationChange(event.parameter1());
      return false;
    }
    if (ICnrHandler::dispatchHandlerEvent(event))
      return true;
    return IKeyboardHandler::dispatchHandlerEvent(event);
  }

protected:
  // doubleClick_ tells an Enter that comes from a double click from one typed on the keyboard. It
  // is cleared as it is read, so one double click marks one Enter at most. pointer_ has a meaning
  // only when fromClick is true.
  bool enter(ICnrEvent &event) override {
    const bool fromClick = doubleClick_;
    doubleClick_ = false;
    return container_.onEnter(event.object(), fromClick, pointer_);
  }
  bool popupMenuRequest(ICnrMenuEvent &event) override {
    container_.showPopupMenu(
        event.object(), IPoint(GET_X_LPARAM(event.parameter2()), GET_Y_LPARAM(event.parameter2())));
    return true;
  }
  // The release of a key is left unhandled, so a character acts once, on the way down. When
  // onCharacter() returns false, the key travels on.
  bool characterKeyPress(IKeyboardEvent &event) override {
    if (event.isUpTransition())
      return false;
    return container_.onCharacter(event.character());
  }

private:
  // Button ups and double clicks where no row is; a button down still
  // takes the focus. The right button's up is the container's pop-up
  // request, which is not a click.
  bool isClickOverNoRow(const IEvent &event) const {
    switch (event.eventId()) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      return container_.objectAt(IPoint(GET_X_LPARAM(event.parameter2()),
                                        GET_Y_LPARAM(event.parameter2()))) == nullptr;
    default:
      return false;
    }
  }

  MonitorContainer &container_;
  bool doubleClick_ = false;
  IPoint pointer_;
};

// Texts, colours and columns are set up first and the handlers attached near the end, so events
// caused by the setup reach no handler. The handlers object is made in the initializer list but
// stays idle until handleEventsFor(). The frame is also kept as ownerWindow_, which gets the focus
// after a monitor is added and owns the pop-up menu.
MonitorContainer::MonitorContainer(MonitorWindowSite &owner, IWindow *frame,
                                   SessionServices &services, bool statusShown, bool locationShown,
                                   float splitPercentage, const std::optional<IColor> &text,
                                   const std::optional<IColor> &ground)
    : ListContainerBase(windowId, frame, frame, IRectangle(), tabStop | extendedSelection),
      owner_(owner), ownerWindow_(frame), services_(services), splitPercentage_(splitPercentage),
      handlers_(std::make_unique<Handlers>(*this)) {
  popupTexts();
  // Before the handlers: applying them is no change of the user's.
  if (text)
    setForegroundColor(*text);
  if (ground)
    setBackgroundColor(*ground);
  monitors_.reserve(100);
  selectedRecords_.reserve(100);
  selectedMonitors_.reserve(100);
  showDetailsView();
  // Headed columns as wide as their texts: a value is never cut short
  // while the window has room for it.
  constexpr int firstHeading = 17230;
  // The columns take texts 17230 to 17233 in the order of this list, which is also the order in
  // which they are added.
  int heading = firstHeading;
  for (IContainerColumn *column : {&nameColumn_, &valueColumn_, &statusColumn_, &locationColumn_})
    column->setHeadingText(resourceText(heading++)).setFitToContents();
  addColumn(&nameColumn_);
  addColumn(&valueColumn_);
  addColumn(&statusColumn_);
  addColumn(&locationColumn_);
  valueColumn_.enableDataUpdate();
  // Both optional columns start hidden because showStatusColumn() and showLocationColumn() return
  // at once when the state already matches. From this known start they set the separators
  // correctly: with both shown, the first call turns on the value column's separator and the
  // second the status column's.
  statusColumn_.hide();
  locationColumn_.hide();
  showStatusColumn(statusShown);
  showLocationColumn(locationShown);
  // The split starts at 0. moveSizeTo() moves it to splitPercentage_ of the width as soon as the
  // container's width changes.
  setDetailsViewSplit(&nameColumn_, 0);
  // Both handler bases offer handleEventsFor(), so the cast picks one. Attaching the container
  // half is enough, since dispatchHandlerEvent() passes events on to the keyboard half itself.
  static_cast<ICnrHandler &>(*handlers_).handleEventsFor(this);
  cellEditor_ = std::make_unique<MonitorCnrEditHandler>(*this);
}

// Events are stopped first, so that taking the rows away calls no handler, and an open edit window
// is closed before its row goes. Each MonitorItem destructor calls back into this container, so
// the entries must go while it can still answer. The columns leave in the reverse order of their
// adding.
MonitorContainer::~MonitorContainer() {
  static_cast<ICnrHandler &>(*handlers_).stopHandlingEventsFor(this);
  cellEditor_.reset();
  if (editWindow() != nullptr)
    closeEditWindow(false);
  // The rows go with their entries, before the columns.
  while (!monitors_.empty())
    monitors_.pop_back();
  deleteAllObjects();
  removeColumn(&locationColumn_);
  removeColumn(&statusColumn_);
  removeColumn(&valueColumn_);
  removeColumn(&nameColumn_);
}

// ---- Refresh pairing and the model's updates ----

uint32_t MonitorContainer::setRefreshOffPaired() {
  // The caller keeps the token and hands it back to setRefreshOnPaired(). Painting goes off only
  // when acquire() gives a nonzero token, and comes on again only when release() accepts the one
  // returned. Callers such as showElementRange() can therefore put a pair around methods that use
  // pairs of their own.
  const uint32_t token = refreshToken_.acquire();
  if (token != 0)
    setRefreshOff(true);
  return token;
}

void MonitorContainer::setRefreshOnPaired(uint32_t token) {
  if (!refreshToken_.release(token))
    return;
  setRefreshOff(false);
  refresh();
}

// The token waits in updateToken_ until endUpdate(). There is room for one only, so the two calls
// must alternate: a second beginUpdate() would overwrite the token needed to turn painting on
// again.
void MonitorContainer::beginUpdate() { updateToken_ = setRefreshOffPaired(); }

void MonitorContainer::endUpdate() {
  // The member is cleared before the token is used, and the owner is told last, when painting is
  // back on.
  const uint32_t token = updateToken_;
  updateToken_ = 0;
  setRefreshOnPaired(token);
  owner_.afterUpdateEnded();
}

// Takes ownership of entry and shows it directly after the anchor's monitor, or last without an
// anchor. The MonitorContainerEntry constructor adds the rows, and the entry joins monitors_
// afterwards. Both must have the same order, because next() and previous() in MonitorItem follow
// monitors_ from one monitor to the next. At the end the new top row is the only selected one and
// has the cursor.
void MonitorContainer::addMonitor(std::unique_ptr<MonitorEntry> entry, MonitorEntry *anchor,
                                  bool reveal) {
  entry->setWindowListener(this);
  MonitorContainerEntry *after = anchor != nullptr ? locateMonitor(anchor, true) : nullptr;
  auto shown = std::make_unique<MonitorContainerEntry>(std::move(entry), *this, after);
  MonitorContainerEntry *made = shown.get();
  if (after == nullptr) {
    monitors_.push_back(std::move(shown));
  } else {
    const auto at = std::find_if(monitors_.begin(), monitors_.end(),
                                 [after](const auto &held) { return held.get() == after; });
    monitors_.insert(at + 1, std::move(shown));
  }
  IContainerObject *top = made->root().row();
  if (reveal) {
    // The last row into view first, then the top row, which wins.
    const IRectangle visible = visibleRect();
    // If the visible part ends at 400 and the last row at 460, below is 60 and the view moves down
    // by 60. visibleRect() is then asked again because that scroll moved it. If the top row now
    // lies above the edge, above is negative and the view goes back up.
    IContainerObject *last = made->root().lastDescendant()->row();
    const long below = objectRect(last).maxPoint().y() - visible.maxPoint().y();
    if (below > 0)
      scrollVertically(below);
    const long above = objectRect(top).minPoint().y() - visibleRect().minPoint().y();
    if (above < 0)
      scrollVertically(above);
  }
  for (IContainerObject *selected : selectedObjects())
    setSelected(selected, false);
  setSelected(top, true);
  setCursor(top);
  if (ownerWindow_ != nullptr)
    ownerWindow_->setFocus();
  owner_.afterMonitorAdded();
}

// ---- Monitors ----

MonitorContainerEntry *MonitorContainer::locateMonitor(const MonitorEntry *entry,
                                                       bool mustExist) const {
  // Entries are compared by address. With mustExist a miss is reported as a fatal error, but null
  // is still returned, and addMonitor() then appends at the end.
  for (const auto &held : monitors_)
    if (&held->monitor() == entry)
      return held.get();
  if (mustExist)
    reportFatalError("M1.2", 0);
  return nullptr;
}

// The entry is moved out and its slot erased before it is destroyed. Its destructor removes rows
// and calls back into the container, and by then monitors_ holds neither the dying entry nor an
// empty pointer. The reference passed in must not be used afterwards.
void MonitorContainer::removeMonitor(MonitorContainerEntry &entry) {
  const auto at = std::find_if(monitors_.begin(), monitors_.end(),
                               [&entry](const auto &held) { return held.get() == &entry; });
  if (at == monitors_.end()) {
    reportFatalError("M1.2", 0);
    return;
  }
  std::unique_ptr<MonitorContainerEntry> doomed = std::move(*at);
  monitors_.erase(at);
  doomed.reset();
}

MonitorContainerEntry *MonitorContainer::firstMonitor() const {
  return monitors_.empty() ? nullptr : monitors_.front().get();
}

// Null starts the walk at the first monitor. The bound i + 1 keeps the last entry from matching,
// so the last one gives null, as does an entry that is not in the list.
MonitorContainerEntry *MonitorContainer::nextMonitor(const MonitorContainerEntry *entry) const {
  if (entry == nullptr)
    return firstMonitor();
  for (size_t i = 0; i + 1 < monitors_.size(); ++i)
    if (monitors_[i].get() == entry)
      return monitors_[i + 1].get();
  return nullptr;
}

MonitorContainerEntry *MonitorContainer::previousMonitor(const MonitorContainerEntry *entry) const {
  for (size_t i = 1; i < monitors_.size(); ++i)
    if (monitors_[i].get() == entry)
      return monitors_[i - 1].get();
  return nullptr;
}

// ---- Bulk operations ----

void MonitorContainer::busy(bool on) {
  if (on)
    services_.showSessionBusyMessage(17124, 0);
  else
    services_.showSessionReadyMessage();
}

void MonitorContainer::selectAll() {
  const uint32_t token = setRefreshOffPaired();
  for (IContainerObject *row : rows())
    setSelected(row, true);
  setRefreshOnPaired(token);
}

void MonitorContainer::deselectAll() {
  const uint32_t token = setRefreshOffPaired();
  for (IContainerObject *row : selectedObjects())
    setSelected(row, false);
  setRefreshOnPaired(token);
}

void MonitorContainer::collectSelection(std::vector<MonitorItem *> &records,
                                        std::vector<MonitorContainerEntry *> &monitors) const {
  records.clear();
  monitors.clear();
  // Rows of any depth go into records, but only a top row, one without a parent, stands for its
  // whole monitor. A selected array element therefore yields a record and no monitor.
  for (IContainerObject *row : selectedObjects()) {
    MonitorItem *item = MonitorItem::ofRow(row);
    if (item == nullptr)
      continue;
    records.push_back(item);
    if (item->parent() == nullptr)
      monitors.push_back(&item->entry());
  }
}

void MonitorContainer::setEnabled(bool enabled,
                                  const std::vector<MonitorContainerEntry *> &monitors) {
  busy(true);
  const uint32_t token = setRefreshOffPaired();
  for (MonitorContainerEntry *entry : monitors)
    entry->setEnabled(enabled);
  setRefreshOnPaired(token);
  busy(false);
}

void MonitorContainer::closeMonitors(const std::vector<MonitorContainerEntry *> &monitors) {
  const uint32_t token = setRefreshOffPaired();
  // Each reply may take an entry away: close by monitor id, once each.
  std::vector<uint16_t> ids;
  for (MonitorContainerEntry *entry : monitors)
    ids.push_back(entry->monitor().monitorId());
  for (uint16_t id : ids)
    for (const auto &held : monitors_)
      if (held->monitor().monitorId() == id) {
        held->close();
        // close() may take the entry out of monitors_ and so invalidate this loop's iterator; the
        // break leaves before it is used again. An id that is no longer found is passed over.
        break;
      }
  setRefreshOnPaired(token);
}

void MonitorContainer::deleteMonitors(const std::vector<MonitorContainerEntry *> &monitors) {
  busy(true);
  closeMonitors(monitors);
  busy(false);
}

void MonitorContainer::deleteAllMonitors() {
  std::vector<MonitorContainerEntry *> all;
  for (const auto &held : monitors_)
    all.push_back(held.get());
  deleteMonitors(all);
}

void MonitorContainer::deleteAllMonitorsConfirmed() {
  busy(true);
  const std::string title = resourceText(17217), text = resourceText(17218);
  if (MessageBoxA(ownerWindow_ != nullptr ? ownerWindow_->handle() : nullptr, text.c_str(),
                  title.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // Gathered only after the answer, because the message box runs its own message loop and
    // monitors may come or go while it is open. closeMonitors() is called directly since the busy
    // state is already set here.
    std::vector<MonitorContainerEntry *> all;
    for (const auto &held : monitors_)
      all.push_back(held.get());
    closeMonitors(all);
  }
  busy(false);
}

// Walks the rows of all monitors in display order. maxLine uses the longest name so far, because
// values start in one common column: rows with name and value lengths 10/4 and 6/20 give 14 and
// then 10 + 20 = 30 characters. Width and height add room for the scroll bars.
MonitorContainer::Preferred MonitorContainer::preferredSize() {
  size_t rowsShown = 0, maxName = 0, maxLine = 0;
  MonitorContainerEntry *first = firstMonitor();
  for (MonitorItem *at = first != nullptr ? &first->root() : nullptr; at != nullptr;
       at = at->next()) {
    ++rowsShown;
    maxName = std::max(maxName, at->nameText().size());
    maxLine = std::max(maxLine, maxName + at->valueText().size());
  }
  const IFont shownFont = font();
  const long charWidth = shownFont.textWidth("0");
  const long charHeight = shownFont.charHeight();
  const long n = static_cast<long>(rowsShown);
  Preferred preferred;
  preferred.width =
      (static_cast<long>(maxLine) + 8) * charWidth + GetSystemMetrics(SM_CXVSCROLL) + 10;
  preferred.height = rowHeight() * (n + 1) + GetSystemMetrics(SM_CYVSCROLL) + n * charHeight;
  // The split divides at most 400 pixels in the ratio of name to line. With maxName 10, maxLine 30
  // and a width of 500 it is 400 * 10 / 30 = 133. The test for 0 avoids a division by zero when
  // there are no rows.
  preferred.splitPosition = maxLine == 0
                                ? 0
                                : std::min(preferred.width, 400L) * static_cast<long>(maxName) /
                                      static_cast<long>(maxLine);
  return preferred;
}

void MonitorContainer::editValue(MonitorItem &record) {
  if (record.row() != nullptr)
    cellEditor_->startEdit(record.row(), &valueColumn_);
}

// Carries changed colours and fonts over into the window's settings. Changes during the owner's
// construction are ignored, since they come from setting the window up. The font is stored only if
// the owner reports it as chosen.
void MonitorContainer::handlePresentationChange(unsigned long flags) {
  MonitorWindowSettings *settings = owner_.windowSettings();
  if (settings == nullptr || owner_.isConstructing())
    return;
  if ((flags & coloursChanged) != 0) {
    if (foregroundColor().asRGBLong() != settings->colorA.asRGBLong())
      settings->colorA = foregroundColor();
    if (backgroundColor().asRGBLong() != settings->colorB.asRGBLong())
      settings->colorB = backgroundColor();
  }
  if ((flags & fontChanged) != 0 && owner_.fontChosen())
    settings->font = font();
}

// ---- Pop-up menu ----

void MonitorContainer::showPopupMenu(IContainerObject *object, const IPoint &at) {
  if (services_.isRequestPending()) {
    beep();
    return;
  }
  // The two lists are what the menu acts on: popupItems() reads them to choose the items, and they
  // stay filled after the menu is shown. Without a row both remain empty, so only items that need
  // no row can appear.
  selectedRecords_.clear();
  selectedMonitors_.clear();
  if (MonitorItem *item = MonitorItem::ofRow(object)) {
    if (isSelected(object)) {
      collectSelection(selectedRecords_, selectedMonitors_);
    } else {
      // An unselected row: the menu acts on it alone.
      selectedRecords_.push_back(item);
      if (item->parent() == nullptr)
        selectedMonitors_.push_back(&item->entry());
    }
  }
  IWindow *menuOwner = ownerWindow_ != nullptr ? ownerWindow_ : this;
  IPopUpMenu menu(popupMenuId, menuOwner, services_.resourceLibrary());
  const std::array<std::string, 8> &texts = popupTexts();
  for (const unsigned long id : popupItems()) {
    // Items 5702 to 5709 carry texts 17220 to 17227 in this order.
    static constexpr unsigned long textOf[] = {0, 3, 5, 0, 2, 1, 4, 6, 7};
    menu.addText(id, texts[textOf[id - placeholderItem]].c_str());
  }
  if (menu.hasItem(placeholderItem))
    menu.deleteItem(placeholderItem);
  POINT p{static_cast<LONG>(at.x()), static_cast<LONG>(at.y())};
  // The point is relative to this container while the menu takes it relative to its owner, so it
  // is converted by way of screen coordinates when the two windows differ.
  if (menuOwner != this) {
    ClientToScreen(handle(), &p);
    ScreenToClient(menuOwner->handle(), &p);
  }
  menu.show(IPoint(p.x, p.y));
}

std::vector<unsigned long> MonitorContainer::popupItems() const {
  // The order of the pushes is the order in the menu. A single enabled pointer in a top row gets
  // edit, dereference and delete, then disable if the owner offers it. With several rows selected,
  // only is null and the items for one record drop out. A mix of enabled and disabled monitors can
  // get both disable and enable.
  std::vector<unsigned long> items;
  MonitorItem *only = selectedRecords_.size() == 1 ? selectedRecords_.front() : nullptr;
  const bool onlyEnabled = only != nullptr && only->entry().isEnabled();
  if (onlyEnabled && (only->kind() == MonitorItem::scalar || only->isPointer()))
    items.push_back(editItem);
  if (onlyEnabled && only->isPointer())
    items.push_back(dereferenceItem);
  if (!selectedMonitors_.empty())
    items.push_back(deleteItem);
  const auto anyIn = [this](bool enabled) {
    return std::any_of(selectedMonitors_.begin(), selectedMonitors_.end(),
                       [enabled](MonitorContainerEntry *m) { return m->isEnabled() == enabled; });
  };
  if (owner_.offersDisabling() && anyIn(true))
    items.push_back(disableItem);
  if (anyIn(false))
    items.push_back(enableItem);
  if (!selectedRecords_.empty() && MonitorItem::canChangeRepresentation(selectedRecords_))
    items.push_back(representationItem);
  if (only != nullptr && only->hasMoreElementsThanShown())
    items.push_back(elementRangeItem);
  if (owner_.offersFontItem())
    items.push_back(fontItem);
  return items;
}

// ---- Keys and double clicks ----

bool MonitorContainer::onEnter(IContainerObject *object, bool doubleClick, const IPoint &pointer) {
  // Every path returns true, so an Enter goes no further. The key acts on the row as a whole, a
  // double click on the column under the pointer, and a click beside the columns does nothing.
  MonitorItem *item = MonitorItem::ofRow(object);
  if (item == nullptr)
    return true;
  if (!doubleClick) {
    item->activate();
    return true;
  }
  IContainerColumn *column = columnAt(pointer.x());
  if (column == nullptr)
    return true;
  const unsigned long field = column->field();
  if (field < nameField || field > locationField) {
    reportFatalError("M1.1", 0);
    return true;
  }
  item->activateColumn(static_cast<int>(field));
  return true;
}

bool MonitorContainer::onCharacter(char character) {
  MonitorItem *item = MonitorItem::ofRow(cursoredObject());
  if (item == nullptr)
    return false;
  // Expanding and dereferencing need an enabled monitor and no pending request; collapsing needs
  // only the latter, so a disabled monitor can still be folded. A key that does not suit the
  // item's kind or state returns false and is passed on.
  switch (character) {
  case '+':
    if (!item->entry().isEnabled() || services_.isRequestPending()) {
      beep();
      return true;
    }
    return item->expand();
  case '-':
    if (services_.isRequestPending()) {
      beep();
      return true;
    }
    return item->collapse();
  case '>':
    if (!item->entry().isEnabled() || services_.isRequestPending()) {
      beep();
      return true;
    }
    return item->dereference();
  default:
    return false;
  }
}

// ---- Columns and split ----

void MonitorContainer::showStatusColumn(bool shown) {
  if (statusColumn_.isVisible() == shown)
    return;
  statusColumn_.show(shown);
  // The separator belongs to the column left of a boundary. With the location column visible, the
  // value column already has its separator and the status column's own one changes; otherwise it
  // is the value column's.
  if (shown) {
    (locationColumn_.isVisible() ? statusColumn_ : valueColumn_).showVerticalSeparator(true);
  } else {
    (locationColumn_.isVisible() ? statusColumn_ : valueColumn_).showVerticalSeparator(false);
  }
  refresh();
}

void MonitorContainer::showLocationColumn(bool shown) {
  if (locationColumn_.isVisible() == shown)
    return;
  locationColumn_.show(shown);
  (statusColumn_.isVisible() ? statusColumn_ : valueColumn_).showVerticalSeparator(shown);
  refresh();
}

// The percentage is worked out afresh only in the details view with a nonzero width. Otherwise the
// last known value is returned, at first the one given to the constructor.
float MonitorContainer::splitPercentage() {
  const long width = size().width();
  if (isDetailsView() && width != 0)
    splitPercentage_ = static_cast<float>(splitBarPosition()) * 100.0F / static_cast<float>(width);
  return splitPercentage_;
}

IWindow &MonitorContainer::moveSizeTo(const IRectangle &rectangle) {
  const long oldWidth = size().width();
  IWindow &moved = ListContainerBase::moveSizeTo(rectangle);
  const long newWidth = size().width();
  if (newWidth == oldWidth)
    return moved;
  // The share is taken against the old width before the split is moved: a bar at 100 of 400 is 25
  // percent and goes to 150 when the width becomes 600. On the first sizing the old width is 0, so
  // the percentage from the constructor applies.
  if (oldWidth > 0 && oldWidth > splitBarPosition())
    splitPercentage_ =
        static_cast<float>(splitBarPosition()) * 100.0F / static_cast<float>(oldWidth);
  setDetailsViewSplit(&nameColumn_,
                      static_cast<long>(static_cast<float>(newWidth) * splitPercentage_ / 100.0F));
  refresh();
  return moved;
}
