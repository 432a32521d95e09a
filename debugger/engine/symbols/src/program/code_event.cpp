#include "program/code_event.hpp"

#include "eval/evaluation_context.hpp"
#include "idsl/address_space.hpp"
#include "idsl/location.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"

#include <algorithm>

namespace {

Thread *thread_of(Program_Thread *thread) { return thread == nullptr ? nullptr : thread->thread(); }

Program_Process *bound_process(Program_Thread *thread, Program_Process *process) {
  return thread != nullptr ? thread->process() : process;
}

} // namespace

Code_Event::Code_Event(Debuggee_Program *owner, const Location &address, Program_Process *process,
                       Program_Thread *thread, Evaluation_Context *condition, uint32_t maximum,
                       uint32_t from, uint32_t to, uint32_t every)
    : Trigger(owner, nullptr, maximum, from, to, every), condition_(condition),
      process_(bound_process(thread, process)) {
  bind_thread(thread_of(thread));
  set_filter(this);
  addresses_.push_back(address.clone());
}

Code_Event::Code_Event(Debuggee_Program *owner, const Location &address, Program_Process *process,
                       Trigger *filter)
    : Trigger(owner, filter), process_(process) {
  addresses_.push_back(address.clone());
}

Code_Event::Code_Event(Debuggee_Program *owner,
                       const std::vector<std::unique_ptr<Module_Address>> &addresses,
                       const IString *module_name, Program_Process *process, Program_Thread *thread,
                       Evaluation_Context *condition, uint32_t maximum, uint32_t from, uint32_t to,
                       uint32_t every)
    : Trigger(owner, nullptr, maximum, from, to, every), condition_(condition),
      process_(bound_process(thread, process)),
      module_name_(module_name == nullptr ? IString() : *module_name) {
  bind_thread(thread_of(thread));
  set_filter(this);
  for (const std::unique_ptr<Module_Address> &address : addresses)
    module_addresses_.push_back(*address);
}

Code_Event::Code_Event(Debuggee_Program *owner,
                       const std::vector<std::unique_ptr<Module_Address>> &addresses,
                       const IString *module_name, Program_Process *process, Trigger *filter)
    : Trigger(owner, filter), process_(process),
      module_name_(module_name == nullptr ? IString() : *module_name) {
  for (const std::unique_ptr<Module_Address> &address : addresses)
    module_addresses_.push_back(*address);
}

Code_Event::~Code_Event() {
  if (owner() != nullptr)
    owner()->forget_code_event(this);
  tell_remove();
  while (!breakpoints_.empty())
    remove_breakpoint(breakpoints_.back());
}

int Code_Event::install(Location &address, std::vector<Patch_Trigger *> &planted) {
  Patch_Trigger *breakpoint = address.plant_trigger(filter());
  if (breakpoint == nullptr)
    return 0;
  if (breakpoint->location() != nullptr)
    address.assign(*breakpoint->location());
  breakpoints_.push_back(breakpoint);
  planted.push_back(breakpoint);
  set_disabled(false);
  set_not_installed(false);
  return 1;
}

void Code_Event::listen_to(const std::vector<Patch_Trigger *> &planted) {
  for (Patch_Trigger *breakpoint : planted)
    breakpoint->add_listener(this);
}

void Code_Event::remove_breakpoint(Patch_Trigger *breakpoint) {
  const Location *at = breakpoint->location();
  Address_Space *space = at == nullptr ? nullptr : at->address_space();
  std::erase(breakpoints_, breakpoint);
  // The space deletes it; a breakpoint that tells of its going is already out.
  if (space != nullptr)
    space->remove_patch_trigger(breakpoint);
}

void Code_Event::remove_breakpoint_at(const Location &address) {
  for (Patch_Trigger *breakpoint : breakpoints_) {
    const Location *at = breakpoint->location();
    if (at != nullptr && *at == address) {
      remove_breakpoint(breakpoint);
      return;
    }
  }
}

void Code_Event::add_machine_addresses(Program_Process *process) {
  for (const Module_Address &address : module_addresses_)
    process->to_machine_addresses(addresses_, address);
}

int Code_Event::install_in(Program_Process *process) {
  if (process_ != nullptr)
    process = process_;
  if (process != nullptr) {
    add_machine_addresses(process);
  } else if (owner() != nullptr) {
    CUL_Pointer_List<Program_Process> &processes = owner()->processes();
    for (uint32_t i = 0; i < processes.count(); ++i)
      add_machine_addresses(processes.at(i));
  }
  std::vector<Patch_Trigger *> planted;
  int count = 0;
  for (std::unique_ptr<Location> &address : addresses_)
    count += install(*address, planted);
  if (count != 0) {
    listen_to(planted);
    tell_resolved();
  }
  return count;
}

uint16_t Code_Event::disable() {
  while (!breakpoints_.empty())
    remove_breakpoint(breakpoints_.back());
  set_disabled(true);
  tell_unresolved();
  return 0;
}

uint16_t Code_Event::enable() {
  if (not_installed()) {
    set_disabled(false);
    return 0;
  }
  if (breakpoints_.size() == addresses_.size())
    return 1;
  const std::vector<Patch_Trigger *> before = breakpoints_;
  std::vector<Patch_Trigger *> planted;
  for (std::unique_ptr<Location> &address : addresses_) {
    const bool present = std::any_of(before.begin(), before.end(), [&](Patch_Trigger *breakpoint) {
      return breakpoint->location() != nullptr && *address == *breakpoint->location();
    });
    if (!present)
      install(*address, planted);
  }
  if (planted.empty())
    return 1;
  set_disabled(false);
  listen_to(planted);
  tell_resolved();
  return 0;
}

uint32_t Code_Event::condition_holds(Thread *thread) {
  if (condition_ == nullptr)
    return 1;
  if (owner() == nullptr)
    return 0;
  CUL_Pointer_List<Program_Process> &processes = owner()->processes();
  for (uint32_t i = 0; i < processes.count(); ++i)
    for (Program_Thread *candidate : processes.at(i)->threads())
      if (candidate->is_for(thread) != 0)
        return condition_->evaluate(candidate) != 0 ? 1 : 0;
  return 0;
}

void Code_Event::trigger_deleted(Debuggee_Trigger *trigger) {
  std::erase_if(breakpoints_, [&](Patch_Trigger *breakpoint) { return breakpoint == trigger; });
}

void Code_Event::trigger_fired(Debuggee_Trigger *, Thread *thread) { fire_for(thread); }

void Code_Event::module_loaded(Module *module) {
  if (!breakpoints_.empty() || module == nullptr || module->image() == nullptr)
    return;
  const IString &name = module->image()->name();
  std::vector<Patch_Trigger *> planted;
  for (const Module_Address &address : module_addresses_) {
    if (address.module_name() != name)
      continue;
    set_not_installed(false);
    if (addresses_.empty()) {
      // Unbound: the addresses are made in every process of the program.
      if (process_ != nullptr) {
        add_machine_addresses(process_);
      } else if (owner() != nullptr) {
        CUL_Pointer_List<Program_Process> &processes = owner()->processes();
        for (uint32_t i = 0; i < processes.count(); ++i)
          add_machine_addresses(processes.at(i));
      }
      tell_resolved();
    }
    if (disabled())
      continue;
    for (std::unique_ptr<Location> &machine : addresses_) {
      const bool present =
          std::any_of(breakpoints_.begin(), breakpoints_.end(), [&](Patch_Trigger *breakpoint) {
            return breakpoint->location() != nullptr && *machine == *breakpoint->location();
          });
      if (!present)
        install(*machine, planted);
    }
  }
  if (!planted.empty()) {
    listen_to(planted);
    tell_resolved();
  }
}

void Code_Event::forget_segments(CUL_Pointer_List<Section> &segments) {
  bool dropped = false;
  for (size_t i = addresses_.size(); i-- > 0;) {
    const Location &address = *addresses_[i];
    for (uint32_t k = 0; k < segments.count(); ++k) {
      Section *segment = segments.at(k);
      if (segment->address_space() != address.address_space() ||
          !segment->contains(address.address()))
        continue;
      remove_breakpoint_at(address);
      addresses_.erase(addresses_.begin() + static_cast<std::ptrdiff_t>(i));
      dropped = true;
      break;
    }
  }
  if (!dropped)
    return;
  set_not_installed(true);
  if (module_addresses_.empty() && owner() != nullptr) {
    owner()->delete_event(this);
    return;
  }
  tell_unresolved();
}

void Code_Event::clear_addresses() {
  bool dropped = false;
  for (size_t i = addresses_.size(); i-- > 0;) {
    remove_breakpoint_at(*addresses_[i]);
    addresses_.erase(addresses_.begin() + static_cast<std::ptrdiff_t>(i));
    dropped = true;
  }
  if (!dropped)
    return;
  set_not_installed(true);
  tell_unresolved();
}

void Code_Event::forget_process(Program_Process *process) {
  if (process == nullptr || process->process() == nullptr)
    return;
  const Process_Description &identity = process->process()->description();
  for (size_t i = addresses_.size(); i-- > 0;) {
    Address_Space *space = addresses_[i]->address_space();
    Process *holder = space == nullptr ? nullptr : space->process();
    if (holder == nullptr || !Debuggee_Program::same_identity(holder->description(), identity))
      continue;
    remove_breakpoint_at(*addresses_[i]);
    addresses_.erase(addresses_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
