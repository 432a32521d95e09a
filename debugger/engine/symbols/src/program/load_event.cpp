/*
 * Places load watches for a module name, in one process or in those the program has at
 * installation, and fires when a watch does. The list of watches is the shared state: enabling
 * fills it, while disabling, destruction and a watch's own deletion empty it.
 */
#include "program/load_event.hpp"

#include "idsl/process.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"

#include <algorithm>

// A given thread decides the process; the process argument counts only without one.
Load_Event::Load_Event(Debuggee_Program *owner, const IString &module_name,
                       Program_Process *process, Program_Thread *thread, uint32_t maximum,
                       uint32_t from, uint32_t to, uint32_t every)
    : Trigger(owner, thread == nullptr ? nullptr : thread->thread(), maximum, from, to, every),
      module_name_(module_name), process_(thread != nullptr ? thread->process() : process) {}

Load_Event::~Load_Event() {
  tell_remove();
  remove_watches();
}

// The flags are cleared only once a watch is in place, so a failed attempt leaves them as they
// were.
int Load_Event::install_in(Program_Process *process) {
  if (process == nullptr || process->process() == nullptr)
    return 0;
  Module_Load_Trigger *watch = process->process()->add_load_watch(module_name_, filter());
  if (watch == nullptr)
    return 0;
  watch->add_listener(this);
  watches_.push_back(watch);
  set_disabled(false);
  set_not_installed(false);
  return 1;
}

// Returns the number of watches placed. Of three processes, one of them without a target, at most
// two are counted.
int Load_Event::install() {
  if (process_ != nullptr)
    return install_in(process_);
  if (owner() == nullptr)
    return 0;
  int count = 0;
  CUL_Pointer_List<Program_Process> &processes = owner()->processes();
  for (uint32_t i = 0; i < processes.count(); ++i)
    count += install_in(processes.at(i));
  return count;
}

void Load_Event::remove_watches() {
  for (size_t i = watches_.size(); i-- > 0;) {
    // Removing a watch may shorten the list further, so the index is tested again.
    if (i >= watches_.size())
      continue;
    Module_Load_Trigger *watch = watches_[i];
    // The holder deletes it; the others ignore a watch they do not hold. A
    // watch whose process has left the program stays there, no longer heard.
    watch->remove_listener(this);
    std::erase(watches_, watch);
    if (process_ != nullptr) {
      if (process_->process() != nullptr)
        process_->process()->remove_load_watch(watch);
      continue;
    }
    if (owner() == nullptr)
      continue;
    CUL_Pointer_List<Program_Process> &processes = owner()->processes();
    for (uint32_t k = 0; k < processes.count(); ++k)
      if (processes.at(k)->process() != nullptr)
        processes.at(k)->process()->remove_load_watch(watch);
  }
}

uint16_t Load_Event::disable() {
  remove_watches();
  set_disabled(true);
  tell_unresolved();
  return 0;
}

// The result is an error code, 0 for success, the reverse of install(), whose 0 means that nothing
// was placed.
uint16_t Load_Event::enable() {
  // An enabled event keeps the watches it has.
  if (!watches_.empty())
    return 0;
  return install() != 0 ? 0 : 1;
}

// The watch is being deleted elsewhere, so only its pointer is dropped and nothing is called on
// it.
void Load_Event::trigger_deleted(Debuggee_Trigger *trigger) {
  std::erase_if(watches_, [&](Module_Load_Trigger *watch) { return watch == trigger; });
}

void Load_Event::trigger_fired(Debuggee_Trigger *, Thread *thread) { fire_for(thread); }
