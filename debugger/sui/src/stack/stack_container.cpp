// The stack window's container and its row order.
#include "stack/stack_container.hpp"

#include "services/session_services.hpp"

#include <icnrhdr.hpp>
#include <imenu.hpp>
#include <windows.h>

#include <memory>

class StackContainer::Handler : public ICnrHandler {
public:
  explicit Handler(StackContainer &container) : container_(container) {}

protected:
  bool enter(ICnrEvent &event) override {
    if (event.object() == nullptr)
      return false;
    container_.commandFor(event.object(), showSourceId);
    return true;
  }
  bool popupMenuRequest(ICnrMenuEvent &event) override {
    if (event.object() == nullptr)
      return false;
    container_.showPopupMenu(
        event.object(), IPoint(GET_X_LPARAM(event.parameter2()), GET_Y_LPARAM(event.parameter2())));
    return true;
  }

private:
  StackContainer &container_;
};

StackContainer::StackContainer(IWindow *parent, const uint32_t &displayWord,
                               SessionServices &services)
    : IContainerControl(windowId, parent, parent), frame_(parent), services_(services),
      handler_(std::make_unique<Handler>(*this)), displayWord_(displayWord),
      reversed_((displayWord & reverseOrderBit) != 0) {
  showDetailsView();
  handler_->handleEventsFor(this);
}

StackContainer::~StackContainer() {
  handler_->stopHandlingEventsFor(this);
  for (const auto &column : columns_)
    removeColumn(column.get());
}

void StackContainer::commandFor(IContainerObject *object, unsigned long id) {
  setCursor(object);
  if (frame_ != nullptr)
    PostMessageA(frame_->handle(), WM_COMMAND, id, 0);
}

void StackContainer::showPopupMenu(IContainerObject *object, const IPoint &at) {
  setCursor(object);
  if (frame_ == nullptr)
    return;
  IPopUpMenu menu(popupMenuId, frame_, services_.resourceLibrary());
  POINT p{static_cast<LONG>(at.x()), static_cast<LONG>(at.y())};
  ClientToScreen(handle(), &p);
  ScreenToClient(frame_->handle(), &p);
  menu.show(IPoint(p.x, p.y));
}

StackEntryRow &StackContainer::addEntry(uint32_t entry) {
  const auto &shown = rows();
  IContainerObject *last = shown.empty() ? nullptr : shown.back();
  auto row = std::make_unique<StackEntryRow>(entry);
  StackEntryRow &added = *row;
  if (last == nullptr)
    addObject(std::move(row));
  else
    addObjectAfter(std::move(row), last);
  return added;
}

StackEntryRow &StackContainer::addEntryInOrder(uint32_t entry) {
  if (!reversed_)
    return addEntry(entry);
  auto row = std::make_unique<StackEntryRow>(entry);
  StackEntryRow &added = *row;
  addObjectAfter(std::move(row), nullptr);
  return added;
}

const StackEntryRow *StackContainer::cursoredEntry() const {
  return dynamic_cast<const StackEntryRow *>(cursoredObject());
}

void StackContainer::applyRowOrder() {
  const bool wanted = (displayWord_ & reverseOrderBit) != 0;
  if (wanted == reversed_)
    return;
  reversed_ = wanted;
  if (objectCount() < 2)
    return;
  IContainerObject *cursored = cursoredObject();
  setRefreshOff(true);
  // Moving the second row to the front, then the third, ... reverses them.
  const std::vector<IContainerObject *> order = rows();
  for (size_t i = 1; i < order.size(); ++i)
    addObjectAfter(removeObject(order[i]), nullptr);
  setRefreshOff(false);
  if (cursored != nullptr)
    setCursor(cursored);
  refresh();
  if (cursored != nullptr)
    scrollToObject(cursored);
}

void StackContainer::applyColumns(const std::vector<StackTK::Column> &described) {
  setRefreshOff(true);
  for (const auto &column : columns_)
    removeColumn(column.get());
  columns_.clear();
  for (const StackTK::Column &column : described) {
    if (column.id < 1 || column.id > 10 || (displayWord_ & (1u << (column.id - 1))) == 0)
      continue;
    auto made = std::make_unique<IContainerColumn>(column.id - 1);
    made->setHeadingText(column.title).setFitToContents();
    addColumn(made.get());
    columns_.push_back(std::move(made));
  }
  setRefreshOff(false);
  refresh();
}
