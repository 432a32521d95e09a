// Snapshots of ranges of debuggee memory, rebuilt when the debuggee stops or
// resumes and after writes that touch them; listeners hear when a snapshot
// changed and when its monitor goes.
#pragma once

#include "cul/cul_list.hpp"
#include "idsl/address_location.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class Address_Space;
class Memory_Block;
class Storage_Monitor;
class Unsigned_Bits;

class Storage_Monitor_Listener {
public:
  virtual ~Storage_Monitor_Listener() = default;
  virtual void monitor_changed(Storage_Monitor *monitor) = 0;
  virtual void monitor_deleted(Storage_Monitor *monitor) = 0;
};

using Memory_Blocks = std::vector<std::unique_ptr<Memory_Block>>;

class Storage_Monitor_Interface {
public:
  virtual ~Storage_Monitor_Interface() = default;
  virtual void add_listener(Storage_Monitor_Listener *listener) = 0;
  // The snapshot in address order.
  virtual const Memory_Blocks &blocks() const = 0;
  virtual const Address_Location &start() const = 0;
  virtual bool operator==(const Storage_Monitor_Interface &other) const = 0;
  virtual bool operator!=(const Storage_Monitor_Interface &other) const = 0;
  // Takes out the last entry equal to the listener.
  virtual void remove_listener(Storage_Monitor_Listener *listener) = 0;
  virtual uint32_t length() const = 0;
};

class Storage_Monitor : public Storage_Monitor_Interface {
public:
  Storage_Monitor(uint32_t identifier, const Address_Location &start, uint32_t length,
                  Memory_Blocks blocks);
  ~Storage_Monitor() override;

  void add_listener(Storage_Monitor_Listener *listener) override { listeners_.append(listener); }
  const Memory_Blocks &blocks() const override { return blocks_; }
  const Address_Location &start() const override { return start_; }
  // Same identifier and same start.
  bool operator==(const Storage_Monitor_Interface &other) const override;
  bool operator!=(const Storage_Monitor_Interface &other) const override {
    return !(*this == other);
  }
  void remove_listener(Storage_Monitor_Listener *listener) override;
  uint32_t length() const override { return length_; }
  uint32_t identifier() const { return identifier_; }

  // Takes a fresh snapshot; the listeners hear once when it differs.
  void refresh(Memory_Blocks fresh);
  void notify_changed();
  void notify_deleted();

private:
  CUL_Pointer_List<Storage_Monitor_Listener> listeners_{1};
  uint32_t cursor_ = 0;
  uint32_t identifier_;
  Address_Location start_;
  Memory_Blocks blocks_;
  uint32_t length_;
};

// The monitors of one address space, in creation order; owned.
class Storage_Monitor_Table {
public:
  explicit Storage_Monitor_Table(Address_Space *address_space);
  Storage_Monitor_Table(const Storage_Monitor_Table &) = delete;
  Storage_Monitor_Table &operator=(const Storage_Monitor_Table &) = delete;
  // Deletes every monitor, last first, telling nobody.
  ~Storage_Monitor_Table();

  // A monitor of the low 32 bits of LENGTH bytes from START, with the next
  // identifier.
  Storage_Monitor *create(const Location &start, const Unsigned_Bits &length);
  // The first monitor equal to the given one hears monitor_deleted and goes.
  void remove(Storage_Monitor *monitor);
  void refresh_all();
  // Refreshes every monitor whose range touches [address, address + count],
  // ends included.
  void refresh_touching(const Unsigned_Bits &address, uint32_t count);
  const std::vector<std::unique_ptr<Storage_Monitor>> &monitors() const { return monitors_; }

  // The snapshot of LENGTH bytes from START: readable stretches with their
  // bytes, unreadable ones zero-filled.
  Memory_Blocks build_blocks(const Location &start, uint32_t length);

private:
  Address_Space *address_space_;
  uint32_t next_identifier_ = 1;
  std::vector<std::unique_ptr<Storage_Monitor>> monitors_;
};
