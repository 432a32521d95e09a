// The storage-change breakpoints of one address space. The manager checks a
// request, has its platform form make the watch, keeps the watches in
// creation order and, when a thread stops for a watch, tells the watches
// that fired.
#pragma once

#include "cul/cul_list.hpp"

#include <cstdint>
#include <memory>

class Address_Space;
class Location;
class Thread;
class Trigger_Condition;
class Watchpoint;

class Watchpoint_Manager {
public:
  explicit Watchpoint_Manager(Address_Space *owner);
  Watchpoint_Manager(const Watchpoint_Manager &) = delete;
  Watchpoint_Manager &operator=(const Watchpoint_Manager &) = delete;
  // Destroys the watches left, telling nobody.
  virtual ~Watchpoint_Manager();

  // The platform's watch object; the code is 0 when it was set. Without a
  // platform no watch is made (code 4).
  virtual std::unique_ptr<Watchpoint> create_watch(uint16_t &code, const Location &location,
                                                   uint32_t length, uint8_t kind,
                                                   Trigger_Condition *condition);
  // Fills the hit list with the watches that fired for the thread and
  // copies it into OUT.
  virtual void hit_watches(CUL_Pointer_List<Watchpoint> &out, Thread *thread, uint32_t word);
  virtual uint32_t supports_kind(uint8_t kind);
  virtual uint32_t is_aligned(const Location &location, uint32_t length);
  // Takes the watch out of the threads' registers.
  virtual void remove_from_threads(Watchpoint *watch);
  // Removes every watch, last first; each tells its listeners.
  virtual void clear();
  // Every active watch goes into the debug registers of a new thread.
  virtual void plant_on_thread(Thread *thread);

  // The new watch, or none with code 4 (kind not supported), 11 (not
  // aligned) or the platform's code; a watch the platform could not set
  // everywhere is taken out again.
  Watchpoint *add(uint16_t &code, const Location &location, uint32_t length, uint8_t kind,
                  Trigger_Condition *condition);
  // The watch tells its listeners, leaves the threads and goes; nothing for
  // a watch not held here.
  void remove(Watchpoint *watch);
  // 1 when at least one fired watch whose condition holds was told.
  uint32_t collect_hits(Thread *thread, uint32_t word);
  const CUL_Pointer_List<Watchpoint> &watchpoint_requests() const { return requests_; }
  const CUL_Pointer_List<Watchpoint> &hits() const { return hits_; }

  Address_Space *owner() const { return owner_; }

protected:
  CUL_Pointer_List<Watchpoint> &hit_list() { return hits_; }

private:
  // Out of both lists first, so that a listener removing the watch while it
  // is told finds nothing left to remove.
  void discard(uint32_t index);

  Address_Space *owner_;
  // The watches in creation order; owned.
  CUL_Pointer_List<Watchpoint> requests_;
  CUL_Pointer_List<Watchpoint> hits_;
};
