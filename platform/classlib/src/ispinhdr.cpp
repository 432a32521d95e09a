#include "ispinhdr.hpp"

#include "ilistctl.hpp"

bool ISpinHandler::dispatchHandlerEvent(IEvent &event) {
  // A text spin field reports its moves as changes of its entry field.
  const bool textSpin = event.eventId() == IEntryField::changedEvent &&
                        dynamic_cast<ITextSpinButton *>(event.window()) != nullptr;
  if (!textSpin && event.eventId() != INumericSpinButton::changedEvent)
    return false;
  return spinEnded(event);
}
