// The stop dialogs, recorded: their answer is a setting, and the flags the
// control object holds while one is up are kept.
#include "control_object.hpp"
#include "neighbour_fakes.hpp"
#include "session_parts.hpp"

using fakes::record;

unsigned long DialogManager::showExceptionOccurredDialog(int reason, const std::string &message,
                                                         int attachFlag) {
  record("showExceptionOccurredDialog(" + std::to_string(reason) + "," + message + "," +
         std::to_string(attachFlag) + ")");
  fakes::settings().flagsDuringDialog = {services().isRequestPending(),
                                         services().isInReplyDialog()};
  return fakes::settings().dialogAnswer;
}
unsigned long DialogManager::showStopReasonChoiceDialog() {
  record("showStopReasonChoiceDialog()");
  fakes::settings().flagsDuringDialog = {services().isRequestPending(),
                                         services().isInReplyDialog()};
  return fakes::settings().dialogAnswer;
}
bool DialogManager::showStopReasonOptionDialog(const std::string &program) {
  record("showStopReasonOptionDialog(" + program + ")");
  return fakes::settings().dialogAnswer != 0;
}
