// The monitor container's cell editor.
#include "monitor_cnr_edit_handler.hpp"

#include "monitors/monitor_container.hpp"
#include "monitors/monitor_items.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

// Sends an edited cell value to its monitor item and moves the editor between rows that hold
// values. The four move methods come down to moveTo with a direction.
MonitorCnrEditHandler::MonitorCnrEditHandler(MonitorContainer &container)
    : CnrEditHandler(container), services_(container.services()) {}

bool MonitorCnrEditHandler::commitValue(IContainerObject *object, IContainerColumn *,
                                        const std::string &text) {
  // While a request is pending the value is refused with a beep, before the item is touched.
  if (services_.isRequestPending()) {
    beep();
    return false;
  }
  MonitorItem *item = MonitorItem::ofRow(object);
  // A row without an item also counts as a failed commit.
  return item != nullptr && item->setValue(text);
}

void MonitorCnrEditHandler::moveTo(IContainerObject *object, IContainerColumn *column,
                                   bool forward) {
  MonitorItem *item = MonitorItem::ofRow(object);
  if (item == nullptr)
    return;
  MonitorItem *next = forward ? item->nextValueItem() : item->previousValueItem();
  // At either end the editor beeps and reopens on the same row: moving down from the last value
  // row edits that row again.
  if (next == nullptr) {
    beep();
    next = item;
  }
  startEdit(next->row(), column);
}

void MonitorCnrEditHandler::moveUp(IContainerObject *object, IContainerColumn *column) {
  moveTo(object, column, false);
}
void MonitorCnrEditHandler::movePrevious(IContainerObject *object, IContainerColumn *column) {
  moveTo(object, column, false);
}
void MonitorCnrEditHandler::moveDown(IContainerObject *object, IContainerColumn *column) {
  moveTo(object, column, true);
}
void MonitorCnrEditHandler::moveNext(IContainerObject *object, IContainerColumn *column) {
  moveTo(object, column, true);
}
