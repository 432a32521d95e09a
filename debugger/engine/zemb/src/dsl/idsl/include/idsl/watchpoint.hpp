// A storage-change breakpoint: a watched range, the kind of access watched,
// an optional condition and the listeners told when it fires or goes.
#pragma once

#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "idsl/debuggee_triggers.hpp"

#include <cstdint>
#include <memory>

class Location;
class Thread;

class Watchpoint : public Storage_Watch {
public:
  // A kind-0 watch keeps the watched bytes as they are now.
  Watchpoint(const Location &location, uint32_t length, uint8_t kind, Trigger_Condition *condition);
  Watchpoint(const Watchpoint &) = delete;
  Watchpoint &operator=(const Watchpoint &) = delete;
  // Tells nobody.
  ~Watchpoint() override;

  uint8_t kind() const { return kind_; }
  void add_listener(Watch_Listener *listener) override { listeners_.append(listener); }
  const Location &location() const { return *location_; }
  bool operator==(const Watchpoint &other) const { return this == &other; }
  bool operator!=(const Watchpoint &other) const { return this != &other; }
  // Takes out the first equal entry.
  void remove_listener(Watch_Listener *listener) override;
  uint32_t length() const { return length_; }
  const CUL_Buffer &contents() const { return contents_; }

  // 1 without a condition, else whether the condition lets the thread's hit
  // be reported.
  uint32_t condition_holds(Thread *thread);
  // Each listener hears of the hit through the call of the watch's kind:
  // 0 watch_written, 1 watch_read, 2 watch_changed, 3 watch_executed.
  void notify_hit(Thread *thread, uint32_t word);
  void notify_deleted();

private:
  CUL_Buffer contents_;
  Trigger_Condition *condition_;
  CUL_Pointer_List<Watch_Listener> listeners_;
  uint32_t cursor_ = 0;
  std::unique_ptr<Location> location_;
  uint32_t length_;
  uint8_t kind_;
};
