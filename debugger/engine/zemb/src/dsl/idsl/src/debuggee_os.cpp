#include "idsl/debuggee_os.hpp"

#include "cul/cul_exception.hpp"
#include "host/cul_os_services.hpp"
#include "host/image_loader.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/watchpoint_manager.hpp"

Debuggee_OS::Debuggee_OS(Request_Queue *dispatcher, HSL_Machine *machine_description,
                         Image_Loader *loader)
    : machine_(machine_description == nullptr ? nullptr : machine_description->instruction_set()),
      dispatcher_(dispatcher), name_source_(loader == nullptr ? nullptr : loader->os_services()),
      host_services_(loader), machine_description_(machine_description) {}

Debuggee_OS::~Debuggee_OS() {
  for (uint32_t i = 0; i < processes_.count(); ++i)
    delete processes_.at(i);
  exception_registry_.reset();
}

void Debuggee_OS::add_listener(Debuggee_OS_Listener *listener) { listeners_.append(listener); }

void Debuggee_OS::remove_listener(Debuggee_OS_Listener *listener) {
  for (uint32_t i = listeners_.count(); i-- > 0;) {
    if (listeners_.at(i) != listener)
      continue;
    // The notification loop steps the cursor on after each call.
    if (cursor_ >= i)
      --cursor_;
    listeners_.remove_at(i);
    return;
  }
}

Exception_Kind *Debuggee_OS::add_exception_kind(uint32_t, uint32_t) { return nullptr; }

IString &Debuggee_OS::message_text(IString &result, uint32_t number) {
  if (name_source_ == nullptr)
    return result = IString();
  return name_source_->message_text(result, number);
}

void Debuggee_OS::process_added(Process *process, uint8_t started, uint32_t word) {
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->os_process_added(process, started, word);
}

void Debuggee_OS::process_ended(Process *process, uint8_t reason) {
  if (Address_Space *space = process->address_space()) {
    if (Patch_Manager *patches = space->patch_manager())
      patches->remove_all_from_memory(space);
    if (Module_Load_Watch_List *watches = space->module_load_watches())
      watches->delete_all();
    if (Watchpoint_Manager *watchpoints = space->watchpoint_manager())
      watchpoints->clear();
  }
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->os_process_removed(process, reason);
}

Exception_Registry *Debuggee_OS::exception_registry() const {
  if (exception_registry_ == nullptr)
    throw CUL_Exception("zemb/src/dsl/idsl/idcos", 260, CUL_OPERATION_FAILED);
  return exception_registry_.get();
}

void Debuggee_OS::notify_started(uint32_t cookie) {
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->os_start_done(cookie);
}

void Debuggee_OS::notify_failure(uint32_t cookie, uint16_t severity, const IString &text) {
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->os_start_failed(cookie, severity, text);
}

void Debuggee_OS::set_exception_registry(std::unique_ptr<Exception_Registry> registry) {
  exception_registry_ = std::move(registry);
}
