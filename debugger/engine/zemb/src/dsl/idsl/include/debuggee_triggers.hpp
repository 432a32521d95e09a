// What the program model plants in a debuggee: breakpoint triggers at
// addresses, module-load watches and storage watches, with the condition a
// trigger asks whether a stop counts and the listeners told when one fires
// or goes away.
#pragma once

#include <cstdint>

class Location;
class Thread;

// Asked by a trigger whether a thread's stop counts; 0 lets it go on.
class Trigger_Condition {
public:
  virtual ~Trigger_Condition() = default;
  virtual uint32_t passes(Thread *thread) = 0;
};

class Debuggee_Trigger;

class Trigger_Listener {
public:
  virtual ~Trigger_Listener() = default;
  // The trigger is being deleted.
  virtual void trigger_deleted(Debuggee_Trigger *trigger) = 0;
  // A stop of the thread counted.
  virtual void trigger_fired(Debuggee_Trigger *trigger, Thread *thread) = 0;
};

// A breakpoint trigger or a module-load watch; its owner deletes it.
class Debuggee_Trigger {
public:
  virtual ~Debuggee_Trigger() = default;
  virtual void add_listener(Trigger_Listener *listener) = 0;
  // Where a breakpoint trigger stops; none for a load watch.
  virtual const Location *location() = 0;
  virtual void remove_listener(Trigger_Listener *listener) = 0;
};

class Patch_Trigger : public Debuggee_Trigger {};

class Module_Load_Trigger : public Debuggee_Trigger {};

class Storage_Watch;

// Hits carry the thread that changed the storage; the watch ends with
// watch_ended.
class Watch_Listener {
public:
  virtual ~Watch_Listener() = default;
  virtual void watch_written(Storage_Watch *watch, uint32_t word, Thread *thread) = 0;
  virtual void watch_read(Storage_Watch *watch, uint32_t word, Thread *thread) = 0;
  virtual void watch_executed(Storage_Watch *watch, uint32_t word, Thread *thread) = 0;
  virtual void watch_ended(Storage_Watch *watch) = 0;
  virtual void watch_changed(Storage_Watch *watch, uint32_t word, Thread *thread) = 0;
};

// A storage watch an address space set; the address space deletes it.
class Storage_Watch {
public:
  virtual ~Storage_Watch() = default;
  virtual void add_listener(Watch_Listener *listener) = 0;
  virtual void remove_listener(Watch_Listener *listener) = 0;
};
