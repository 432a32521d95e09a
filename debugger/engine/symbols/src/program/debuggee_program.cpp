/*
 * Keeps a program's processes, modules and events in step. Adopting a process wraps it and brings
 * in the modules and threads it already has; releasing it also takes down the events and modules.
 * Module lookups hand the current module list to an index first, and a new model is made only when
 * no known one fits. Code events are also filed by module name, so that a load or unload reaches
 * just the events concerned. An event joins the program's list only once its installation has
 * succeeded, and from then on the program owns it.
 */
#include "program/debuggee_program.hpp"

#include "eval/scope_context_source.hpp"
#include "host/engine_host_services.hpp"
#include "host/image_loader.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "idsl/thread.hpp"
#include "images/module_image.hpp"
#include "images/pe_image_file.hpp"
#include "program/code_event.hpp"
#include "program/load_event.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/trigger.hpp"
#include "program/watch_event.hpp"
#include "program_module_index.hpp"

#include <algorithm>

// Both constructors create the context source and the module index up front, so the other methods
// use them without a null test.
Debuggee_Program::Debuggee_Program(Program_Model *owner)
    : Debuggee_Program_Base(owner), contexts_(std::make_unique<Scope_Context_Source>(this)),
      module_index_(std::make_unique<Program_Module_Index>()) {}

Debuggee_Program::Debuggee_Program(Program_Model *owner, Debuggee_OS *system, const IString &file,
                                   const IString &arguments)
    : Debuggee_Program_Base(owner), arguments_(arguments), file_(file),
      contexts_(std::make_unique<Scope_Context_Source>(this)),
      module_index_(std::make_unique<Program_Module_Index>()) {
  set_system(system);
}

Debuggee_Program::~Debuggee_Program() {
  // The index is tested again at each step because deleting one event may shorten the list by more
  // than one. With five events, if deleting index 4 leaves two, indices 3 and 2 are skipped and
  // the walk goes on at 1.
  for (uint32_t i = events().count(); i-- > 0;)
    if (i < events().count())
      delete_event(events().at(i));
  // Members are destroyed only after this body, so a module that still has attachments can call
  // note_module_gone() from its destructor and find module_index_ and contexts_ alive.
  for (uint32_t i = modules().count(); i-- > 0;)
    delete modules().at(i);
}

// Replays to the new wrapper what happened before it was listening: first the loaded modules, then
// the running threads. The wrapper is already in processes() and announced to the owner by then,
// so code reached from these calls can find it there.
Program_Process *Debuggee_Program::adopt_process(Process *process) {
  auto *wrapper = new Program_Process(this, process);
  process->add_listener(wrapper);
  processes().append(wrapper);
  if (owner() != nullptr)
    owner()->notify_process_added(wrapper, 0);
  Address_Space *space = process->address_space();
  if (space != nullptr) {
    const CUL_Pointer_List<Module> loaded = space->modules();
    for (uint32_t i = 0; i < loaded.count(); ++i)
      wrapper->module_added(loaded.at(i));
  }
  const CUL_Pointer_List<Thread> running = process->threads();
  for (uint32_t i = 0; i < running.count(); ++i)
    wrapper->thread_added(running.at(i), 0);
  // Comes last, so that a thread is reported as stopped only when the wrapper has been given the
  // modules and the other threads.
  for (Program_Thread *thread : wrapper->threads())
    thread->process_stopped(thread->thread());
  return wrapper;
}

// Returns 0 and changes nothing when no listed process equals the given one. On 1 the wrapper has
// been deleted and the caller's pointer is dead. Threads go first, then events, then modules,
// while the wrapper and its process can still be reached.
int Debuggee_Program::release_process(Program_Process *process) {
  if (remove_process_matching(process) == 0)
    return 0;
  std::vector<Program_Thread *> &threads = process->threads();
  for (size_t i = threads.size(); i-- > 0;)
    if (i < threads.size())
      process->thread_removed(threads[i]->thread(), 0);
  for (uint32_t i = events().count(); i-- > 0;)
    if (i < events().count())
      delete_event(events().at(i));
  for (uint32_t i = modules().count(); i-- > 0;) {
    Module_Debug_Model *module = modules().at(i);
    // Leaves the list and the index before the delete, so that neither keeps a pointer to a dead
    // module.
    remove_module(module);
    delete module;
  }
  // The process must drop the wrapper as a listener before the wrapper is deleted, or it would
  // later call into freed memory.
  if (process->process() != nullptr)
    process->process()->remove_listener(process);
  // The owner is told while the wrapper still exists and can be read, though it is no longer in
  // processes().
  if (owner() != nullptr)
    owner()->announce_process_removed(process, 0);
  delete process;
  return 1;
}

// Texts 0 and 1 must both agree; nothing else in the descriptions is compared. Two different
// Process objects can therefore count as the same process.
bool Debuggee_Program::same_identity(const Process_Description &a, const Process_Description &b) {
  return a.text(0) == b.text(0) && a.text(1) == b.text(1);
}

// Looks only in the first wrapper that has the identity of the thread's process. A thread held
// only by a later wrapper of equal identity gives null here; program_threads_of() finds it.
Program_Thread *Debuggee_Program::program_thread_of(Thread *thread) {
  if (thread == nullptr || thread->process() == nullptr)
    return nullptr;
  Program_Process *process = process_with_identity(thread->process()->description());
  if (process == nullptr)
    return nullptr;
  for (Program_Thread *candidate : process->threads())
    if (candidate->is_for(thread) != 0)
      return candidate;
  return nullptr;
}

// Goes through all wrappers of equal identity, so one thread can yield several entries, in the
// order of processes(). A null thread, or one without a process, gives an empty list.
std::vector<Program_Thread *> Debuggee_Program::program_threads_of(Thread *thread) {
  std::vector<Program_Thread *> found;
  if (thread == nullptr || thread->process() == nullptr)
    return found;
  const Process_Description &identity = thread->process()->description();
  for (uint32_t i = 0; i < processes().count(); ++i) {
    Program_Process *wrapper = processes().at(i);
    if (wrapper->process() == nullptr ||
        !same_identity(wrapper->process()->description(), identity))
      continue;
    for (Program_Thread *candidate : wrapper->threads())
      if (candidate->is_for(thread) != 0)
        found.push_back(candidate);
  }
  return found;
}

// The first match in list order wins. A wrapper without a process has no description to compare
// and is passed over.
Program_Process *Debuggee_Program::process_with_identity(const Process_Description &identity) {
  for (uint32_t i = 0; i < processes().count(); ++i) {
    Program_Process *wrapper = processes().at(i);
    if (wrapper->process() != nullptr && same_identity(wrapper->process()->description(), identity))
      return wrapper;
  }
  return nullptr;
}

// Compares by value, not by pointer, and takes out at most one entry, the last that matches. It
// only unlists the wrapper; deleting it is left to the caller, as release_process() does.
int Debuggee_Program::remove_process_matching(Program_Process *process) {
  for (uint32_t i = processes().count(); i-- > 0;)
    if (*process == *processes().at(i)) {
      processes().remove_at(i);
      return 1;
    }
  return 0;
}

// A result of 1 means that the process is listed, not that it was ended: it is also returned when
// the wrapper has no process or the process has no system. The wrapper stays in processes().
int Debuggee_Program::terminate_process(Program_Process *process) {
  for (uint32_t i = processes().count(); i-- > 0;) {
    if (!(*process == *processes().at(i)))
      continue;
    Process *target = processes().at(i)->process();
    if (target != nullptr && target->os() != nullptr)
      target->os()->terminate(target);
    return 1;
  }
  return 0;
}

// Deletes a module only when no process module is attached to it. A result of 0 means either still
// attached or not listed. The list test comes first in the condition, so an unlisted pointer is
// not dereferenced.
int Debuggee_Program::discard_module(Module_Debug_Model *module) {
  for (uint32_t i = modules().count(); i-- > 0;) {
    if (modules().at(i) != module || module->attached_count() != 0)
      continue;
    modules().remove_at(i);
    module_index_->removed(modules(), module);
    delete module;
    return 1;
  }
  return 0;
}

// Takes over the file in any case: when it has no module image, it is destroyed on return. Without
// an owner or host services the module is still built, with a null evaluator manager.
Module_Debug_Model *Debuggee_Program::adopt_image(std::unique_ptr<Image_File> file) {
  if (file == nullptr)
    return nullptr;
  // Fetched before the constructor call below, which moves the file away.
  Module_Image *image = file->module_image();
  if (image == nullptr)
    return nullptr;
  Engine_Host_Services *host = owner() == nullptr ? nullptr : owner()->host_services();
  Evaluator_Manager *manager = host == nullptr ? nullptr : host->evaluator_manager(owner());
  auto *module =
      new Module_Debug_Model(std::move(file), image, owner(), this, manager, contexts_.get());
  modules().append(module);
  module_index_->added(modules(), module);
  return module;
}

// Tries the cheap way first: the index by the name asked for, then the loader, then the index by
// the name the loader gave. If that second lookup succeeds, the file just loaded is destroyed on
// return and the known module is used, so one image does not get two models.
Module_Debug_Model *Debuggee_Program::module_by_name(const IString &name) {
  module_index_->follow(modules());
  std::vector<Module_Debug_Model *> known = module_index_->named(name);
  if (!known.empty())
    return known.front();
  Engine_Host_Services *host = owner() == nullptr ? nullptr : owner()->host_services();
  Image_Loader *loader = host == nullptr ? nullptr : host->image_loader();
  if (loader == nullptr)
    return nullptr;
  std::unique_ptr<Image_File> file(static_cast<Image_File *>(loader->load_image(name)));
  if (file == nullptr)
    return nullptr;
  // The loader names the file in its own form: the module may be known by it.
  module_index_->follow(modules());
  known = module_index_->named(file->name());
  if (!known.empty())
    return known.front();
  return adopt_image(std::move(file));
}

// Only looks up and never creates a model, unlike module_for(). Of several matches it gives the
// first; modules_matching() gives them all.
Module_Debug_Model *Debuggee_Program::known_module_for(Module *loaded) {
  module_index_->follow(modules());
  std::vector<Module_Debug_Model *> known = module_index_->matching(loaded);
  return known.empty() ? nullptr : known.front();
}

std::vector<Module_Debug_Model *> Debuggee_Program::modules_matching(Module *loaded) {
  module_index_->follow(modules());
  return module_index_->matching(loaded);
}

bool Debuggee_Program::lists_module(Module_Debug_Model *module) {
  module_index_->follow(modules());
  return module_index_->holds(module);
}

// Called from Module_Debug_Model::attach() after the model has recorded the process module itself;
// note_detached() is its counterpart in detach().
void Debuggee_Program::note_attached(Module_Debug_Model *module, Module *loaded) {
  module_index_->attached(module, loaded);
}

void Debuggee_Program::note_detached(Module_Debug_Model *module, Module *loaded) {
  module_index_->detached(module, loaded);
}

// Reached from the destructor of a model that still has attachments, so the index must drop a
// pointer that is about to die.
void Debuggee_Program::note_module_gone(Module_Debug_Model *module) {
  module_index_->forget(module);
}

// Does not use the image loader: the new file is described by the name, library name, owner and
// language handlers of the process's image. Null when nothing is known and the process module has
// no image.
Module_Debug_Model *Debuggee_Program::module_for(Module *loaded) {
  if (Module_Debug_Model *known = known_module_for(loaded))
    return known;
  Image_File *image = loaded == nullptr ? nullptr : loaded->image();
  if (image == nullptr)
    return nullptr;
  // The program module keeps a file of its own: the process's stays the host's.
  return adopt_image(std::make_unique<PE_Image_File>(image->name(), nullptr, image->library_name(),
                                                     image->owner(), image->language_handlers()));
}

// Unlike discard_module(), ignores attachments and does not delete. After a result of 1 the caller
// is the one who must delete the module.
int Debuggee_Program::remove_module(Module_Debug_Model *module) {
  for (uint32_t i = modules().count(); i-- > 0;)
    if (modules().at(i) == module) {
      modules().remove_at(i);
      module_index_->removed(modules(), module);
      return 1;
    }
  return 0;
}

// The address must not be null; the callers test it first. Null comes back if the address has no
// space, the space no process, or the process no wrapper here.
Program_Process *Debuggee_Program::process_of(Location *address) {
  Address_Space *space = address->address_space();
  Process *process = space == nullptr ? nullptr : space->process();
  return process == nullptr ? nullptr : process_with_identity(process->description());
}

// Installs before listing, so an event that fails is destroyed on return without a trace in the
// list or the index. When an address is passed, the caller's location is overwritten with the
// first address of the event, if it has one. Ownership is given up only in the last step.
Trigger *Debuggee_Program::keep_code_event(std::unique_ptr<Code_Event> event,
                                           Program_Process *process, Location *address) {
  if (event->install_in(process) == 0)
    return nullptr;
  if (address != nullptr && !event->addresses().empty())
    address->assign(*event->addresses().front());
  events().append(event.get());
  index_code_event(event.get());
  return event.release();
}

// The running number records the order in which events were filed; code_events_of() sorts by it.
// Events without module addresses go to a list of their own, since no name leads to them.
void Debuggee_Program::index_code_event(Code_Event *event) {
  code_event_order_[event] = next_code_event_++;
  if (event->module_addresses().empty()) {
    unnamed_code_events_.push_back(event);
    return;
  }
  // Comparing with the last entry is enough to list an event once per module, because nothing else
  // is filed during this loop. For addresses in a, b and a, the third step finds the event at the
  // end of a's list and adds nothing.
  for (const Module_Address &address : event->module_addresses()) {
    std::vector<Code_Event *> &list = code_events_by_module_[address.module_name().str()];
    if (list.empty() || list.back() != event)
      list.push_back(event);
  }
}

// The order map doubles as the record of what is filed, so an unknown event ends here at once. The
// event's module addresses must still carry the names it was filed under, or a stale entry would
// stay behind.
void Debuggee_Program::forget_code_event(Code_Event *event) {
  if (code_event_order_.erase(event) == 0)
    return;
  std::erase(unnamed_code_events_, event);
  for (const Module_Address &address : event->module_addresses()) {
    auto found = code_events_by_module_.find(address.module_name().str());
    if (found == code_events_by_module_.end())
      continue;
    std::erase(found->second, event);
    if (found->second.empty())
      code_events_by_module_.erase(found);
  }
}

// Returns a list of its own, so the caller can walk it while events are deleted and leave the
// index. The named list is already in filing order; adding the unnamed events calls for a sort.
// Named events 0 and 3 with unnamed event 1 come out as 0, 1, 3.
std::vector<Code_Event *> Debuggee_Program::code_events_of(const IString &module_name,
                                                           bool with_unnamed) const {
  std::vector<Code_Event *> out;
  auto found = code_events_by_module_.find(module_name.str());
  if (found != code_events_by_module_.end())
    out = found->second;
  if (with_unnamed) {
    out.insert(out.end(), unnamed_code_events_.begin(), unnamed_code_events_.end());
    std::sort(out.begin(), out.end(), [&](Code_Event *a, Code_Event *b) {
      return code_event_order_.at(a) < code_event_order_.at(b);
    });
  }
  return out;
}

// Passes the process on as given, even null, since a list of addresses is not used to find one. No
// location is written back.
Trigger *Debuggee_Program::add_short_code_event(const Address_List &addresses,
                                                const IString *module_name,
                                                Program_Process *process, Trigger *filter) {
  if (addresses.empty())
    return nullptr;
  return keep_code_event(
      std::make_unique<Code_Event>(this, addresses, module_name, process, filter), process,
      nullptr);
}

Trigger *Debuggee_Program::add_code_event(const Address_List &addresses, const IString *module_name,
                                          Program_Process *process, Program_Thread *thread,
                                          Evaluation_Context *condition, uint32_t maximum,
                                          uint32_t from, uint32_t to, uint32_t every) {
  if (addresses.empty())
    return nullptr;
  return keep_code_event(std::make_unique<Code_Event>(this, addresses, module_name, process, thread,
                                                      condition, maximum, from, to, every),
                         process, nullptr);
}

// A missing process is derived from the address and may remain null. On success the caller's
// location may have been changed by keep_code_event().
Trigger *Debuggee_Program::add_short_code_event_at(Location *address, Program_Process *process,
                                                   Trigger *filter) {
  if (address == nullptr)
    return nullptr;
  if (process == nullptr)
    process = process_of(address);
  return keep_code_event(std::make_unique<Code_Event>(this, *address, process, filter), process,
                         address);
}

Trigger *Debuggee_Program::add_code_event_at(Location *address, Program_Process *process,
                                             Program_Thread *thread, Evaluation_Context *condition,
                                             uint32_t maximum, uint32_t from, uint32_t to,
                                             uint32_t every) {
  if (address == nullptr)
    return nullptr;
  if (process == nullptr)
    process = process_of(address);
  return keep_code_event(std::make_unique<Code_Event>(this, *address, process, thread, condition,
                                                      maximum, from, to, every),
                         process, address);
}

// The code starts at 1 so that a null address already reads as a failure. After that it is the
// result of enable(), where 0 means success; with any other value the event is destroyed and null
// returned.
Trigger *Debuggee_Program::add_watch_event(uint16_t &code, Location *address, uint32_t length,
                                           Program_Thread *thread, uint32_t maximum, uint32_t from,
                                           uint32_t to, uint32_t every) {
  code = 1;
  if (address == nullptr)
    return nullptr;
  Address_Space *space = address->address_space();
  // Uses the first kind the address space offers, or 0 when there is no space or it offers none.
  const uint8_t kind = space == nullptr || space->watchpoint_kinds().count() == 0
                           ? 0
                           : space->watchpoint_kinds().at(0);
  auto event =
      std::make_unique<Watch_Event>(this, *address, length, kind, thread, maximum, from, to, every);
  code = event->enable();
  if (code != 0)
    return nullptr;
  events().append(event.get());
  return event.release();
}

// At least one watch must have been placed for the event to be kept. With neither process nor
// thread given and no process in the program, install() counts 0 and the result is null.
Trigger *Debuggee_Program::add_load_event(const IString &module_name, Program_Process *process,
                                          Program_Thread *thread, uint32_t maximum, uint32_t from,
                                          uint32_t to, uint32_t every) {
  if (module_name.isEmpty())
    return nullptr;
  auto event =
      std::make_unique<Load_Event>(this, module_name, process, thread, maximum, from, to, every);
  if (event->install() == 0)
    return nullptr;
  events().append(event.get());
  return event.release();
}

// Only the events of that module and those on machine addresses, last kept
// first; one deleted on the way is skipped.
void Debuggee_Program::module_unloaded(Module *loaded) {
  Image_File *image = loaded->image();
  const std::vector<Code_Event *> concerned =
      code_events_of(image == nullptr ? IString() : image->name(), true);
  for (size_t i = concerned.size(); i-- > 0;)
    if (indexed(concerned[i]))
      concerned[i]->forget_segments(loaded->sections());
}

// The events stay listed and are not deleted; they lose their addresses and their thread. Events
// of other kinds, and code events not bound to a thread, are passed over.
void Debuggee_Program::thread_gone(Thread *thread) {
  for (uint32_t i = events().count(); i-- > 0;) {
    auto *event = static_cast<Code_Event *>(events().at(i)->as_code_event());
    if (event == nullptr || event->thread() == nullptr || thread == nullptr ||
        !(*event->thread() == *thread))
      continue;
    event->clear_addresses();
    event->clear_thread();
  }
}

// Only the events whose module addresses name that module.
void Debuggee_Program::module_loaded(Module *loaded) {
  if (loaded == nullptr || loaded->image() == nullptr)
    return;
  for (Code_Event *event : code_events_of(loaded->image()->name(), false))
    if (indexed(event))
      event->module_loaded(loaded);
}

// Unlists at most one entry, found by value from the end, and then deletes the event passed in,
// whether or not an entry was found. The pointer is dead afterwards.
void Debuggee_Program::delete_event(Trigger *event) {
  for (uint32_t i = events().count(); i-- > 0;)
    if (*event == *events().at(i)) {
      events().remove_at(i);
      break;
    }
  delete event;
}
