#include "iselhdr.hpp"

bool ISelectHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == IEntryField::enterEvent)
    return enter(event);
  if (event.eventId() != IListBox::selectionChangedEvent)
    return false;
  return offer<ISelectEvent>(event, [this](ISelectEvent &typed) { return selected(typed); });
}

bool ISelectHandler::enter(IEvent &) { return false; }
