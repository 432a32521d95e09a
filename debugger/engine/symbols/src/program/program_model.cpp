/*
 * Keeps the list of debuggee programs, starts and restarts them through the host's debuggee
 * system, and turns that system's process events into wrappers and observer calls. Starting makes
 * a program current first, because a new process without a known relative is given to the current
 * program. Removal finds wrappers by process identity and deletes them once observers have been
 * told. The model owns its programs, and its destructor takes the wrappers down before them.
 */
#include "program/program_model.hpp"

#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/trigger.hpp"

#include <cctype>

namespace {

// Blanks inside the text go too: "my prog.exe" becomes "myprog.exe".
IString without_white_space(const IString &text) {
  std::string kept;
  for (char c : text.str())
    if (std::isspace(static_cast<unsigned char>(c)) == 0)
      kept.push_back(c);
  return IString(kept);
}

} // namespace

Program_Model::Program_Model(Engine_Host_Services *host, Request_Queue *queue)
    : Program_Model_Root(host, queue) {
  if (host != nullptr)
    host->set_program_model(this);
}

Program_Model::~Program_Model() {
  // Another model may have registered with the host since, and its registration must stay.
  if (host_services() != nullptr && host_services()->program_model() == this)
    host_services()->set_program_model(nullptr);
  // Wrappers still registered with live processes would outlive their
  // programs: they go first, and the system stops telling this model.
  for (uint32_t p = 0; p < programs_.count(); ++p) {
    CUL_Pointer_List<Program_Process> &wrappers = programs_.at(p)->processes();
    while (wrappers.count() != 0) {
      Program_Process *wrapper = wrappers.at(wrappers.count() - 1);
      // The wrapper leaves the list before it is deleted, so the list holds no dead pointer while
      // the destructor runs.
      wrappers.remove_at(wrappers.count() - 1);
      delete wrapper;
    }
  }
  // The member is tested directly because system() would fetch and attach a system during
  // destruction.
  if (system_ != nullptr)
    system_->remove_listener(this);
  while (programs_.count() != 0)
    remove_program(programs_.at(programs_.count() - 1));
}

Debuggee_Program *Program_Model::start_program(uint32_t cookie, const IString &name,
                                               const IString &arguments, uint32_t reserved,
                                               uint8_t mode) {
  Debuggee_OS *debuggee_system = system();
  if (debuggee_system == nullptr)
    return nullptr;
  CUL_OS_Services *os = os_services();
  IString file;
  if (os != nullptr)
    os->find_executable(file, without_white_space(name));
  // Without host services for files the name stays empty too, so beyond this point os is not null.
  if (file.isEmpty())
    return nullptr; // nothing to start: the caller answers that it could not be loaded
  auto *program = new Debuggee_Program(this, debuggee_system, file, arguments);
  // Set before the start call, while the program is not in the list yet: a process reported during
  // that call finds its owner through current_.
  current_ = program;
  os->set_program(file);
  debuggee_system->start(cookie, file, arguments, reserved, mode);
  programs_.append(program);
  return current_;
}

void Program_Model::terminate_process(Program_Process *process) {
  Process *target = process == nullptr ? nullptr : process->process();
  if (target != nullptr && target->os() != nullptr)
    target->os()->terminate(target);
}

// Mode 2 disables the events and leaves them in place, while other modes delete them; mode 0 also
// discards the modules. The mode handed to the system is 2 whichever was given here.
void Program_Model::restart_program(Debuggee_Program *program, uint8_t mode) {
  Debuggee_OS *debuggee_system = program == nullptr ? nullptr : program->system();
  if (debuggee_system == nullptr)
    return;
  // Walks a copy, so removals from the program's own list cannot shift the entries still to be
  // visited.
  const CUL_Pointer_List<Program_Process> wrappers = program->processes();
  for (uint32_t i = wrappers.count(); i-- > 0;)
    program->remove_process_matching(wrappers.at(i));
  for (uint32_t i = program->events().count(); i-- > 0;) {
    // Deleting one event may take others with it, so the index is checked against the present
    // count.
    if (i >= program->events().count())
      continue;
    Trigger *event = program->events().at(i);
    if (mode == 2)
      event->disable();
    else
      program->delete_event(event);
  }
  if (mode == 0) {
    const CUL_Pointer_List<Module_Debug_Model> modules = program->modules();
    for (uint32_t i = modules.count(); i-- > 0;)
      program->discard_module(modules.at(i));
  }
  IString file, arguments;
  program->file(file);
  program->arguments(arguments);
  current_ = program;
  debuggee_system->start(0, file, arguments, 0, 2);
}

Debuggee_Program *Program_Model::new_program() {
  auto *program = new Debuggee_Program(this);
  programs_.append(program);
  return program;
}

// Events are deleted while the program is still whole; the program then leaves the list and the
// current slot, so neither points to it once it is deleted.
void Program_Model::remove_program(Debuggee_Program *program) {
  for (uint32_t i = program->events().count(); i-- > 0;)
    if (i < program->events().count())
      program->delete_event(program->events().at(i));
  for (uint32_t i = programs_.count(); i-- > 0;)
    if (programs_.at(i) == program)
      programs_.remove_at(i);
  if (current_ == program)
    current_ = nullptr;
  delete program;
}

// Fetches the system from the host on first use. A failed attempt stores nothing, so the next call
// tries again.
Debuggee_OS *Program_Model::system() {
  if (system_ != nullptr)
    return system_;
  system_ = host_services() == nullptr ? nullptr : host_services()->debuggee_os();
  if (system_ == nullptr)
    return nullptr;
  system_->add_listener(this);
  // The member is already set during the broadcast, so an observer calling system() returns at
  // once without a second announcement. The local keeps the result independent of what observers
  // do.
  Debuggee_OS *attached = system_;
  broadcast([&](Program_Model_Observer *observer) { observer->system_attached(this, 0); });
  return attached;
}

// Just the listening changes here; the system that start_program uses stays the same.
void Program_Model::attach_system(Debuggee_OS *debuggee_system) {
  if (debuggee_system != nullptr)
    debuggee_system->add_listener(this);
}

void Program_Model::detach_system(Debuggee_OS *debuggee_system) {
  if (debuggee_system != nullptr)
    debuggee_system->remove_listener(this);
}

void Program_Model::notify_process_added(Program_Process *process, uint8_t) {
  broadcast([&](Program_Model_Observer *observer) { observer->process_added(process); });
}

void Program_Model::announce_process_removed(Program_Process *process, uint8_t) {
  broadcast([&](Program_Model_Observer *observer) { observer->process_removed(process); });
}

void Program_Model::os_start_done(uint32_t) {
  broadcast([&](Program_Model_Observer *observer) { observer->program_started(); });
}

void Program_Model::os_start_failed(uint32_t, uint16_t, const IString &text) {
  const std::string message = text.str();
  broadcast(
      [&](Program_Model_Observer *observer) { observer->program_start_failed(message.c_str()); });
}

void Program_Model::os_process_added(Process *process, uint8_t started, uint32_t) {
  if (process == nullptr)
    return;
  // One wrapper, for the last program that holds the related process.
  Debuggee_Program *owner = nullptr;
  const Process_Description *related = process->related_identity();
  for (uint32_t i = 0; related != nullptr && i < programs_.count(); ++i)
    if (programs_.at(i)->process_with_identity(*related) != nullptr)
      owner = programs_.at(i);
  // A process with no relative in the list belongs to the program started last, or is ignored if
  // no program is current.
  if (owner == nullptr)
    owner = current_;
  if (owner == nullptr)
    return;
  auto *wrapper = new Program_Process(owner, process);
  // The wrapper is listed and listening before observers hear of it, so they can already find it
  // in its program.
  owner->processes().append(wrapper);
  process->add_listener(wrapper);
  notify_process_added(wrapper, started);
}

void Program_Model::os_process_removed(Process *process, uint8_t reason) {
  if (process == nullptr)
    return;
  const uint32_t count = programs_.count();
  // Both limits matter: programs added by an observer on the way are not visited, and removed ones
  // do not carry the index past the end.
  for (uint32_t p = 0; p < count && p < programs_.count(); ++p) {
    Debuggee_Program *program = programs_.at(p);
    for (uint32_t i = program->processes().count(); i-- > 0;) {
      if (i >= program->processes().count())
        continue;
      Program_Process *wrapper = program->processes().at(i);
      // Descriptions are compared, not pointers, so a wrapper matches even if the system reports
      // the process through another object.
      if (wrapper->process() == nullptr ||
          !Debuggee_Program::same_identity(wrapper->process()->description(),
                                           process->description()))
        continue;
      // Observers are told while the wrapper is still in its program; its deletion then
      // unregisters it from the process.
      announce_process_removed(wrapper, reason);
      program->remove_process_matching(wrapper);
      delete wrapper;
    }
  }
}
