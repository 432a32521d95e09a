// What a process's listeners hear.
#pragma once

#include <istring.hpp>

#include <cstdint>

class Location;
class Module;
class Process;
class Thread;

// The engine's program model: the process stopped.
class Stop_Listener {
public:
  virtual ~Stop_Listener() = default;
  virtual void stopped(Process *process, const IString &message) = 0;
  virtual void stopped_at(Process *process, const Location &location, Module *module,
                          const IString &text) = 0;
  virtual void stopped_quietly(Process *process) = 0;
};

// Modules and threads come and go; reasons: process_stopped 0 ordinary, 2
// after a heap-check report; thread_added 1; thread_removed 1, or 2 while
// the process ends.
class Process_Listener {
public:
  virtual ~Process_Listener() = default;
  virtual void module_added(Module *module) = 0;
  virtual void module_removed(Module *module) = 0;
  virtual void process_event(Process *process) = 0;
  virtual void process_stopped(const IString &message, uint8_t reason) = 0;
  virtual void thread_added(Thread *thread, uint8_t reason) = 0;
  virtual void thread_removed(Thread *thread, uint8_t reason) = 0;
};

// Notices a process hands its watchers; the word is the process's to keep.
class Process_Notice_Listener {
public:
  virtual ~Process_Notice_Listener() = default;
  virtual void notice(uint32_t value, uint32_t *word) = 0;
};
