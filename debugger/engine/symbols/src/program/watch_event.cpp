/*
 * Turns accesses to a stretch of debuggee storage into firings of a trigger. The event listens to
 * one watch in the address space: enabling asks for the watch and joins it as a listener, while
 * disabling and destruction leave it before handing it back. The access callbacks differ in name
 * but all pass their thread to the same firing routine. A null watch pointer means that no watch
 * is held, and the other steps are decided by it.
 */
#include "program/watch_event.hpp"

#include "idsl/address_space.hpp"
#include "idsl/location.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_thread.hpp"

Watch_Event::Watch_Event(Debuggee_Program *owner, const Location &address, uint32_t length,
                         uint8_t kind, Program_Thread *thread, uint32_t maximum, uint32_t from,
                         uint32_t to, uint32_t every)
    : Trigger(owner, thread == nullptr ? nullptr : thread->thread(), maximum, from, to, every),
      address_(address.clone()), length_(length), address_space_(address.address_space()),
      kind_(kind) {}

Watch_Event::~Watch_Event() {
  if (watch_ != nullptr) {
    // Leaves the watch before it is removed, so that it holds no listener that is being destroyed.
    watch_->remove_listener(this);
    address_space_->remove_watch(watch_);
  } else {
    tell_remove();
  }
}

uint16_t Watch_Event::disable() {
  set_disabled(true);
  if (watch_ == nullptr)
    return 0;
  watch_->remove_listener(this);
  address_space_->remove_watch(watch_);
  watch_ = nullptr;
  return 0;
}

uint16_t Watch_Event::enable() {
  // An enabled event keeps its one watch.
  if (watch_ != nullptr)
    return 0;
  // The answer when there is no address space to set a watch in.
  uint16_t code = 1;
  if (address_space_ == nullptr)
    return code;
  Storage_Watch *watch = address_space_->set_watch(code, *address_, length_, kind_, filter());
  if (watch == nullptr)
    return code;
  watch_ = watch;
  watch_->add_listener(this);
  // Reached only with a watch in hand, so a refused request leaves both flags as they were.
  set_disabled(false);
  set_not_installed(false);
  return code;
}

const Module_Address *Watch_Event::module_address() {
  // Only a successful result is kept; while the address has no section, the next call looks again.
  if (module_address_ != nullptr)
    return module_address_.get();
  Section *segment = address_->section();
  if (segment == nullptr)
    return nullptr;
  Module *module = segment->module();
  Image_File *image = module == nullptr ? nullptr : module->image();
  // The offset counts from the section's start: address 0x401234 in a section starting at 0x401000
  // gives 0x234.
  module_address_ = std::make_unique<Module_Address>(
      image == nullptr ? IString() : image->name(), segment->number(),
      address_->address() - segment->start().address());
  return module_address_.get();
}

Symbol_Address *Watch_Event::symbol() {
  const Module_Address *at = module_address();
  // Without a place or an owner the symbol found by an earlier call, if there was one, still
  // stands.
  if (at == nullptr || owner() == nullptr)
    return symbol_;
  Module_Debug_Model *module = owner()->module_by_name(at->module_name());
  if (module != nullptr)
    symbol_ = module->symbol_at(*at);
  return symbol_;
}

void Watch_Event::watch_written(Storage_Watch *, uint32_t, Thread *thread) { fire_for(thread); }

void Watch_Event::watch_read(Storage_Watch *, uint32_t, Thread *thread) { fire_for(thread); }

void Watch_Event::watch_executed(Storage_Watch *, uint32_t, Thread *thread) { fire_for(thread); }

// The address space has freed the watch: it is not touched again.
void Watch_Event::watch_ended(Storage_Watch *watch) {
  if (watch == watch_)
    watch_ = nullptr;
  tell_remove();
}

void Watch_Event::watch_changed(Storage_Watch *, uint32_t, Thread *thread) { fire_for(thread); }
