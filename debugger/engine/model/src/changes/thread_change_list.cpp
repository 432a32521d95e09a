/*
 * Keeps one pending change per thread and writes it as a fixed-size item of state, numbers and
 * three view positions. Live threads are held as pointers and captured at writing, so the item
 * shows their state at that moment; ended ones are captured when added. Adding a thread moves it
 * between the two lists as needed, which keeps it from appearing twice. Live threads have the
 * lower item indexes.
 */
#include "model/changes/thread_change_list.hpp"

#include "codec/epdc_stream.hpp"
#include "idsl/thread.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_thread.hpp"
#include "record_views.hpp"

#include <algorithm>
#include <charconv>

namespace {

// Two 16-bit words, four 32-bit words and three view entries of 12 bytes: 4 + 16 + 36.
constexpr uint32_t item_bytes = 56;

Ended_Thread snapshot(EPDC_Thread *thread) {
  Ended_Thread out;
  Thread *debuggee = thread->controller() != nullptr ? thread->controller()->thread() : nullptr;
  if (debuggee != nullptr) {
    const IString &name = debuggee->name();
    // Reads the leading decimal digits of the name; if there are none, system_id keeps its
    // default.
    std::from_chars(name.data(), name.data() + name.length(), out.system_id);
    out.thread_word = debuggee->thread_word();
    out.state = debuggee->state();
    out.thawed = debuggee->is_thawed();
  }
  out.identifier = thread->identifier();
  out.location = thread->location();
  return out;
}

// The wire state and the frozen word of a thread state byte.
std::pair<uint16_t, uint16_t> wire_state(uint16_t state, uint16_t thawed) {
  // Only a thawed value of exactly 1 gives frozen 0. State 0 with thawed 1 becomes 2 and 0; an
  // unlisted state gives 0 and 2 whatever thawed says.
  uint16_t frozen = thawed == 1 ? 0 : 1;
  switch (state) {
  case 2:
    return {0, frozen};
  case 0:
    return {2, frozen};
  case 1:
    return {3, frozen};
  case 3:
    return {1, frozen};
  case 5:
    return {4, frozen};
  default:
    return {0, 2};
  }
}

} // namespace

EPDC_Thread_Change_List::EPDC_Thread_Change_List(EPDC_Stream_Factory *session)
    : Thread_Change_List(session) {}

EPDC_Thread_Change_List::~EPDC_Thread_Change_List() { clear_items(); }

void EPDC_Thread_Change_List::add(EPDC_Thread *thread) {
  Thread *debuggee = thread->controller() != nullptr ? thread->controller()->thread() : nullptr;
  uint32_t id = thread->identifier();
  // Snapshots are matched by identifier, live threads by pointer.
  auto ended = std::find_if(ended_.begin(), ended_.end(),
                            [id](const Ended_Thread &e) { return e.identifier == id; });
  auto live = std::find(live_.begin(), live_.end(), thread);
  // A thread with no debuggee thread behind it is kept as a snapshot too:
  // the program may destroy it before the packet is written.
  if (debuggee == nullptr || debuggee->state() == Thread::exited) {
    // The first snapshot stays if the thread is reported as ended again.
    if (ended == ended_.end()) {
      ended_.push_back(snapshot(thread));
      count_item();
    }
    if (live != live_.end()) {
      live_.erase(live);
      uncount_item();
    }
    return;
  }
  if (live == live_.end()) {
    live_.push_back(thread);
    count_item();
  }
  if (ended != ended_.end()) {
    ended_.erase(ended);
    uncount_item();
  }
}

void EPDC_Thread_Change_List::forget(const EPDC_Thread *thread) {
  // Only the live list points to the thread; a snapshot of it stays to be written.
  for (size_t i = live_.size(); i-- > 0;)
    if (live_[i] == thread) {
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
      uncount_item();
    }
}

uint32_t EPDC_Thread_Change_List::item_size(uint32_t index) {
  return index < item_count() ? item_bytes : 0;
}

void EPDC_Thread_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= item_count())
    return;
  Ended_Thread item = index < live_.size() ? snapshot(live_[index]) : ended_[index - live_.size()];
  auto [state, frozen] = wire_state(item.state, item.thawed);
  stream.put_u16(state);
  stream.put_u16(frozen);
  stream.put_u32(item.thread_word);
  stream.put_u32(item.system_id);
  stream.put_u32(item.identifier);
  stream.put_u32(3);
  put_record_views(stream, item.location, 3);
}

void EPDC_Thread_Change_List::clear_items() {
  live_.clear();
  ended_.clear();
}
