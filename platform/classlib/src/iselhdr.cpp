/*
 * Routes list selections and check box clicks to selected as typed events, while an entry field's
 * enter event goes to enter untyped.
 */
#include "iselhdr.hpp"

bool ISelectHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == IEntryField::enterEvent)
    return enter(event);
  // A check box's click is its selection changing.
  if (event.eventId() != IListBox::selectionChangedEvent &&
      event.eventId() != ICheckBox::clickedEvent)
    return false;
  return offer<ISelectEvent>(event, [this](ISelectEvent &typed) { return selected(typed); });
}

bool ISelectHandler::enter(IEvent &) { return false; }
