#include "idsl/watchpoint.hpp"

#include "idsl/location.hpp"

Watchpoint::Watchpoint(const Location &location, uint32_t length, uint8_t kind,
                       Trigger_Condition *condition)
    : condition_(condition), location_(location.clone()), length_(length), kind_(kind) {
  if (kind_ == 0)
    location_->read(contents_, length_);
}

Watchpoint::~Watchpoint() = default;

void Watchpoint::remove_listener(Watch_Listener *listener) {
  for (uint32_t index = 0; index < listeners_.count(); ++index) {
    if (listeners_.at(index) != listener)
      continue;
    // At 0 the cursor wraps; the notification loop's step brings it back.
    if (cursor_ >= index)
      --cursor_;
    listeners_.remove_at(index);
    return;
  }
}

uint32_t Watchpoint::condition_holds(Thread *thread) {
  if (condition_ == nullptr)
    return 1;
  return condition_->passes(thread) != 0 ? 1 : 0;
}

void Watchpoint::notify_hit(Thread *thread, uint32_t word) {
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_) {
    Watch_Listener *listener = listeners_.at(cursor_);
    switch (kind_) {
    case 0:
      listener->watch_written(this, word, thread);
      break;
    case 1:
      listener->watch_read(this, word, thread);
      break;
    case 2:
      listener->watch_changed(this, word, thread);
      break;
    case 3:
      listener->watch_executed(this, word, thread);
      break;
    default:
      break;
    }
  }
}

void Watchpoint::notify_deleted() {
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->watch_ended(this);
}
