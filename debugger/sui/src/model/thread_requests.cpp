// The requests a thread makes: steps, run and jump to a location, freeze and
// thaw, and running on after a stop.
#include "model/debuggee_thread.hpp"

#include "model/debuggee_process.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "services/ui_events.hpp"

// Turns what the user asks of a thread into session events or direct toolkit calls. Steps, runs
// and the choice after an exception go out as events with the thread id and one number, while
// jumps and freezing call ThreadTK at once. Steps and runs to a location are dropped while a modal
// dialog refuses them.
void DebuggeeThread::requestStep(uint16_t viewNumber, int kind) {
  if (process_.services().refusedForModalDialog())
    return;
  unsigned event = 0;
  switch (kind) {
  case 1:
    event = UIEV_STEP_KIND1;
    break;
  case 2:
    event = UIEV_STEP_KIND2;
    break;
  case 3:
    event = UIEV_STEP_KIND3;
    break;
  case 4:
    event = UIEV_STEP_KIND4;
    break;
  default:
    beep();
    return;
  }
  // The view number travels sign-extended, as -1 asks for a kind.
  const auto view = static_cast<long>(static_cast<int16_t>(viewNumber));
  process_.services().sendEvent(event, threadId_, static_cast<unsigned long>(view));
}

void DebuggeeThread::runToLocation(const RunToLocationSource &view) {
  if (process_.services().refusedForModalDialog())
    return;
  // The view's address travels as a number, so the view must still exist when the event is
  // handled.
  process_.services().sendEvent(UIEV_RUN_TO_LOCATION, threadId_,
                                reinterpret_cast<unsigned long>(&view));
}

void DebuggeeThread::jumpToLocation(uint16_t partId, uint32_t fileIndex, uint16_t viewNumber,
                                    uint32_t line) {
  threadTK_.runToLocation(threadId_, partId, fileIndex, viewNumber, line,
                          ThreadTK::jumpToLocationMode);
}

// The toolkit's value runs the other way round: 0 thaws the thread and 1 freezes it.
void DebuggeeThread::setThawed(bool thawed) { threadTK_.setEnablement(threadId_, thawed ? 0 : 1); }

void DebuggeeThread::runOn(unsigned long kind) {
  process_.services().sendEvent(UIEV_RUN_THREAD, threadId_, kind);
}

void DebuggeeThread::continueAfterException(unsigned eventNumber) {
  if (exceptionPending == 0)
    return;
  // Cleared before the event is sent, so a second choice for the same exception stops at the test
  // above. Choice B, for example, sends kind 10 once.
  exceptionPending = 0;
  unsigned long kind = 0;
  if (eventNumber == UIEV_EXCEPTION_CHOICE_A)
    kind = 6;
  else if (eventNumber == UIEV_EXCEPTION_CHOICE_B)
    kind = 10;
  else if (eventNumber == UIEV_EXCEPTION_CHOICE_C)
    kind = 11;
  else
    return;
  process_.services().sendEvent(UIEV_RUN_AFTER_EXCEPTION, threadId_, kind);
}
