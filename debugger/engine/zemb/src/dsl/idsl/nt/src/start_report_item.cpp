#include "start_report_item.hpp"

#include "idsl/debuggee_os.hpp"

Start_Report_Item::Start_Report_Item(Debuggee_OS *services, uint32_t cookie, uint32_t message)
    : services_(services), cookie_(cookie), message_(message) {}

void Start_Report_Item::execute() {
  if (message_ == 0) {
    services_->notify_started(cookie_);
    return;
  }
  // The text is read on the queue thread, which owns the message library.
  IString text;
  services_->message_text(text, message_);
  services_->notify_failure(cookie_, 1, text);
}
