// The program event behind a storage-change breakpoint: a watch over bytes
// at one machine address.
#pragma once

#include "program/trigger.hpp"

#include <memory>

class Address_Space;
class Location;
class Module_Address;
class Program_Thread;
class Storage_Watch;
class Symbol_Address;

class Watch_Event : public Trigger, public Watch_Listener {
public:
  Watch_Event(Debuggee_Program *owner, const Location &address, uint32_t length, uint8_t kind,
              Program_Thread *thread, uint32_t maximum, uint32_t from, uint32_t to, uint32_t every);
  // Removes the watch when one is set, else tells the listeners.
  ~Watch_Event() override;

  Trigger *as_watch_event() override { return this; }
  // Always 0.
  uint16_t disable() override;
  // The address space's code: 0 when the watch was set.
  uint16_t enable() override;
  bool operator==(const Trigger &other) const override { return this == &other; }

  const Location &address() const { return *address_; }
  // The watched address relative to its module, made on first use; none
  // while no section holds the address.
  const Module_Address *module_address();
  // The function entry that holds the address; the last one found.
  Symbol_Address *symbol();
  uint32_t length() const { return length_; }
  uint8_t kind() const { return kind_; }
  Storage_Watch *watch() const { return watch_; }

  void watch_written(Storage_Watch *watch, uint32_t word, Thread *thread) override;
  void watch_read(Storage_Watch *watch, uint32_t word, Thread *thread) override;
  void watch_executed(Storage_Watch *watch, uint32_t word, Thread *thread) override;
  void watch_ended(Storage_Watch *watch) override;
  void watch_changed(Storage_Watch *watch, uint32_t word, Thread *thread) override;

private:
  std::unique_ptr<Location> address_;
  uint32_t length_;
  std::unique_ptr<Module_Address> module_address_;
  Symbol_Address *symbol_ = nullptr;
  Storage_Watch *watch_ = nullptr;
  Address_Space *address_space_;
  uint8_t kind_;
};
