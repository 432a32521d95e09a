// Least bodies of the generic process and thread until their owners land.
#include "address_space.hpp"
#include "debuggee_os.hpp"
#include "exception_kind.hpp"
#include "exception_registry.hpp"
#include "process.hpp"
#include "thread.hpp"

Process::Process(Debuggee_OS *os, HSL_Machine *machine_description, const IString &,
                 const IString &, Address_Space *address_space, const IString &)
    : address_space_(address_space), os_(os), machine_description_(machine_description) {
  if (os != nullptr)
    exception_actions_ = os->exception_registry()->default_actions();
}

Process::~Process() {
  for (uint32_t i = threads_.count(); i-- > 0;)
    delete threads_.at(i);
}

uint8_t Process::exception_action(const Exception_Kind *kind) {
  Exception_Registry *registry = os_->exception_registry();
  uint32_t index = registry->index_of(kind);
  while (exception_actions_.count() <= index)
    exception_actions_.append(registry->kind_at(exception_actions_.count())->default_action());
  return exception_actions_.at(index);
}

Patch_Manager *Process::patch_manager() {
  return address_space() == nullptr ? nullptr : address_space()->patch_manager();
}

void Process::append_exception_action(uint8_t action) { exception_actions_.append(action); }

void Process::process_ended() {
  while (threads_.count() != 0) {
    delete threads_.at(0);
    threads_.remove_at(0);
  }
}

void Process::notify_module_removed(Module *) {}

uint32_t Process::has_thread(const Thread *thread) {
  for (uint32_t i = 0; i < threads_.count(); ++i)
    if (threads_.at(i) == thread)
      return 1;
  return 0;
}

void Process::stopped_by(Thread *thread, const IString &) {
  thread->notify_process_stopped();
  for (uint32_t i = 0; i < threads_.count(); ++i)
    if (threads_.at(i) != thread)
      threads_.at(i)->notify_process_stopped();
}
