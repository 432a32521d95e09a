#include "iselhdr.hpp"

bool ISelectHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != IListBox::selectionChangedEvent)
    return false;
  return offer<ISelectEvent>(event, [this](ISelectEvent &typed) { return selected(typed); });
}
