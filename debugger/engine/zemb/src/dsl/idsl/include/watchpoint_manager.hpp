// The storage-change breakpoints of one address space.
#pragma once

class Address_Space;
class Thread;

class Watchpoint_Manager {
public:
  explicit Watchpoint_Manager(Address_Space *owner);
  Watchpoint_Manager(const Watchpoint_Manager &) = delete;
  Watchpoint_Manager &operator=(const Watchpoint_Manager &) = delete;
  virtual ~Watchpoint_Manager();

  // Removes every watch, last first; each tells its listeners.
  virtual void clear();
  // Every active watch goes into the debug registers of a new thread.
  virtual void plant_on_thread(Thread *thread);

  Address_Space *owner() const { return owner_; }

private:
  Address_Space *owner_;
};
