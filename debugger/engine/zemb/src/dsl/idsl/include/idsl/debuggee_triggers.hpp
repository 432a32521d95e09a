// What the program model plants in a debuggee: breakpoint triggers at
// addresses, module-load watches and storage watches, with the condition a
// trigger asks whether a stop counts and the listeners told when one fires
// or goes away.
#pragma once

#include "cul/cul_list.hpp"
#include "idsl/address_location.hpp"

#include <istring.hpp>

#include <cstdint>

class Code_Patch;
class Location;
class Patch_Manager;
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

// What both kinds of trigger share: the condition asked before the trigger
// fires and the listeners told when it fires or goes.
class Listened_Trigger : public Debuggee_Trigger {
public:
  // The condition is not owned; none lets every firing through.
  explicit Listened_Trigger(Trigger_Condition *condition) : condition_(condition) {}
  Listened_Trigger(const Listened_Trigger &) = delete;
  Listened_Trigger &operator=(const Listened_Trigger &) = delete;
  // Every listener hears trigger_deleted first.
  ~Listened_Trigger() override;

  void add_listener(Trigger_Listener *listener) override { listeners_.append(listener); }
  // Removes the last equal entry; a firing under way tells the next one.
  void remove_listener(Trigger_Listener *listener) override;
  // 1 when it fired: the condition passed, then every listener heard
  // trigger_fired with the thread.
  uint32_t fire(Thread *thread);
  Trigger_Condition *condition() const { return condition_; }
  // Whether the condition says the trigger is used up.
  uint32_t is_used_up() const;

protected:
  // What the kind of trigger does before its listeners hear of a firing.
  virtual void on_fire() = 0;

private:
  Trigger_Condition *condition_;
  CUL_Pointer_List<Trigger_Listener> listeners_{1};
  uint32_t cursor_ = 0;
};

// A breakpoint on a code patch; the patch manager makes and deletes it.
class Patch_Trigger : public Listened_Trigger {
public:
  Patch_Trigger(Patch_Manager *manager, Code_Patch *patch, Trigger_Condition *condition);
  ~Patch_Trigger() override;

  // The patch's address.
  const Location *location() override { return location_.get(); }
  Code_Patch *patch() const { return patch_; }
  Patch_Manager *manager() const { return manager_; }

protected:
  // For stand-ins that bring their own location and listeners.
  Patch_Trigger() : Listened_Trigger(nullptr) {}
  // The manager's stop kind becomes trigger_stop.
  void on_fire() override;

private:
  std::unique_ptr<Address_Location> location_;
  Code_Patch *patch_ = nullptr;
  Patch_Manager *manager_ = nullptr;
};

// Waits for loads of a module by its canonical name, compared exactly; the
// module-load watch list makes and deletes it.
class Module_Load_Trigger : public Listened_Trigger {
public:
  Module_Load_Trigger(const IString &name, Trigger_Condition *condition)
      : Listened_Trigger(condition), name_(name) {}

  // None: a load watch has no place.
  const Location *location() override { return nullptr; }
  const IString &name() const { return name_; }

protected:
  // For stand-ins that bring their own location and listeners.
  Module_Load_Trigger() : Listened_Trigger(nullptr) {}
  void on_fire() override {}

private:
  IString name_;
};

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
