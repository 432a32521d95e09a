/*
 * Watches stretches of a debugged program's memory and tells listeners when the contents change.
 * The table owns the monitors; on a refresh it reads a monitor's range again into blocks, and the
 * monitor compares these with the ones it holds and calls its listeners if something differs.
 * Listeners can drop out during a notification, since the loop position is a member that removal
 * adjusts.
 */
#include "idsl/storage_monitor.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/address_space.hpp"
#include "idsl/memory_block.hpp"

Storage_Monitor::Storage_Monitor(uint32_t identifier, const Address_Location &start,
                                 uint32_t length, Memory_Blocks blocks)
    : identifier_(identifier), start_(start), blocks_(std::move(blocks)), length_(length) {}

Storage_Monitor::~Storage_Monitor() = default;

bool Storage_Monitor::operator==(const Storage_Monitor_Interface &other) const {
  const auto *monitor = dynamic_cast<const Storage_Monitor *>(&other);
  return monitor != nullptr && monitor->identifier_ == identifier_ && monitor->start_ == start_;
}

// Searches from the end and drops one registration, so a listener added twice needs two calls.
// Entries behind the removed one move down, hence the cursor's step back: with the cursor at 2 and
// entry 1 removed, old entry 3 sits at 2, where the loop's next step lands.
void Storage_Monitor::remove_listener(Storage_Monitor_Listener *listener) {
  for (uint32_t index = listeners_.count(); index != 0; --index) {
    if (listeners_.at(index - 1) != listener)
      continue;
    // At 0 the cursor wraps; the notification loop's step brings it back.
    if (cursor_ >= index - 1)
      --cursor_;
    listeners_.remove_at(index - 1);
    return;
  }
}

void Storage_Monitor::notify_changed() {
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->monitor_changed(this);
}

void Storage_Monitor::notify_deleted() {
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->monitor_deleted(this);
}

// Compares by position when the block counts agree, and listeners hear once however many blocks
// differ. Unchanged blocks keep their old objects.
void Storage_Monitor::refresh(Memory_Blocks fresh) {
  if (fresh.size() != blocks_.size()) {
    blocks_ = std::move(fresh);
    notify_changed();
    return;
  }
  // Every differing block is replaced, so no stale stretch outlives a refresh.
  bool changed = false;
  for (size_t i = 0; i < fresh.size(); ++i) {
    if (*fresh[i] != *blocks_[i]) {
      blocks_[i] = std::move(fresh[i]);
      changed = true;
    }
  }
  if (changed)
    notify_changed();
}

Storage_Monitor_Table::Storage_Monitor_Table(Address_Space *address_space)
    : address_space_(address_space) {}

Storage_Monitor_Table::~Storage_Monitor_Table() {
  while (!monitors_.empty())
    monitors_.pop_back();
}

// The table keeps ownership; the returned pointer is good until the monitor is removed or the
// table is destroyed.
Storage_Monitor *Storage_Monitor_Table::create(const Location &start, const Unsigned_Bits &length) {
  const uint32_t count = length.low_word();
  Address_Location first(start.address_space(), start.address());
  monitors_.push_back(std::make_unique<Storage_Monitor>(next_identifier_, first, count,
                                                        build_blocks(first, count)));
  ++next_identifier_;
  return monitors_.back().get();
}

void Storage_Monitor_Table::remove(Storage_Monitor *monitor) {
  if (monitor == nullptr)
    return;
  for (auto it = monitors_.begin(); it != monitors_.end(); ++it) {
    if (!(**it == *monitor))
      continue;
    // Taken out of the list before listeners run, so a callback that walks the table no longer
    // meets it; the object itself lives until the return.
    std::unique_ptr<Storage_Monitor> gone = std::move(*it);
    monitors_.erase(it);
    gone->notify_deleted();
    return;
  }
}

void Storage_Monitor_Table::refresh_all() {
  // Indexed because refresh runs listeners, and one that creates a monitor may reallocate the
  // vector and spoil iterators.
  for (size_t i = 0; i < monitors_.size(); ++i) {
    Storage_Monitor &monitor = *monitors_[i];
    monitor.refresh(build_blocks(monitor.start(), monitor.length()));
  }
}

void Storage_Monitor_Table::refresh_touching(const Unsigned_Bits &address, uint32_t count) {
  // Compared in 64 bits so that ranges near the top of memory do not wrap.
  const uint64_t a = address.low_word();
  const uint64_t a_end = a + count;
  for (size_t i = 0; i < monitors_.size(); ++i) {
    Storage_Monitor &monitor = *monitors_[i];
    const uint64_t m = monitor.start().address().low_word();
    const uint64_t m_end = m + monitor.length();
    // Both ends count as touching: a monitor of 0x10 bytes at 0x1000 is refreshed by a change at
    // 0x1010 too. The middle test catches a change that covers the whole monitor.
    if ((m <= a && a <= m_end) || (a <= m && m_end <= a_end) || (m <= a_end && a_end <= m_end))
      monitor.refresh(build_blocks(monitor.start(), monitor.length()));
  }
}

// Reads as far as it can, then skips to the next page and tries again; the skipped stretch becomes
// a zero-filled block of status 0. With 0x1000 pages, 0x30 bytes from 0x1FF0 and the first page
// unreadable, the result is 0x10 zeros at 0x1FF0 and 0x20 read bytes at 0x2000.
Memory_Blocks Storage_Monitor_Table::build_blocks(const Location &start, uint32_t length) {
  Memory_Blocks blocks;
  Address_Space *space = start.address_space() != nullptr ? start.address_space() : address_space_;
  Unsigned_Bits page_bits;
  uint32_t page = space->page_size(page_bits).low_word();
  if (page == 0)
    page = 1;
  const uint32_t first = start.address().low_word();
  auto block_at = [&](uint32_t at, const CUL_Buffer &bytes, uint32_t status) {
    const Location_Range range(Address_Location(space, Unsigned_Bits(at)),
                               Unsigned_Bits(bytes.length()));
    blocks.push_back(std::make_unique<Memory_Block>(range, bytes, status));
  };
  bool in_gap = false;
  uint32_t gap_start = 0;
  auto close_gap = [&](uint32_t end) {
    if (in_gap && end != gap_start)
      block_at(gap_start, CUL_Buffer(end - gap_start, 0), 0);
    in_gap = false;
  };
  // A length past 2 GB reads nothing.
  int64_t remaining = static_cast<int32_t>(length);
  uint32_t at = first;
  CUL_Buffer bytes;
  while (remaining > 0) {
    const uint32_t wanted = static_cast<uint32_t>(remaining);
    uint32_t got = space->read(bytes, Unsigned_Bits(at), wanted);
    if (got > wanted)
      got = wanted;
    if (got == wanted) {
      close_gap(at);
      block_at(at, CUL_Buffer(bytes.bytes(), got), 1);
      return blocks;
    }
    if (got == 0 && !in_gap) {
      in_gap = true;
      gap_start = at;
    }
    if (got != 0) {
      close_gap(at);
      block_at(at, CUL_Buffer(bytes.bytes(), got), 1);
      in_gap = true;
      gap_start = at + got;
    }
    // Go on at the page after the first byte that did not read.
    const uint32_t failed = at + got;
    // In 64 bits the top page ends at 0x100000000, not 0, so the distance taken off remaining
    // stays positive.
    const uint64_t next = uint64_t(failed) - failed % page + page;
    remaining -= int64_t(next - at);
    at = static_cast<uint32_t>(next);
  }
  close_gap(first + length);
  return blocks;
}
