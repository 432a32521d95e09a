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

Thread::Thread(Process *process, HSL_Machine *machine_description, const IString &name)
    : address_space_(process == nullptr ? nullptr : process->address_space()), process_(process),
      machine_description_(machine_description), name_(name) {}

Thread::~Thread() = default;

const Unsigned_Bits &Thread::current_pc() {
  if (location_valid_ == 0)
    refresh_location();
  return pc_;
}

void Thread::set_pc_value(const Unsigned_Bits &pc) {
  pc_ = pc;
  location_valid_ = 1;
}
