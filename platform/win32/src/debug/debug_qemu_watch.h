// Write watches of the debug registers, emulated by comparing the watched
// bytes after each single step (the stub has no watchpoints of its own).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace win32::debug {

struct WriteWatch {
  unsigned index = 0;   // 0-3: which of Dr0-Dr3
  uint32_t address = 0; // aligned down to the length, as the processor does
  uint32_t length = 0;  // 1, 2 or 4
};

// The enabled write watches (RW 01 or 11, local or global enable) that DR7
// and DR0-DR3 describe; other kinds are not emulated.
std::vector<WriteWatch> write_watches(const uint32_t (&address)[4], uint32_t dr7);

// The watched bytes as last seen.
class WatchSnapshot {
public:
  using Reader = std::function<std::optional<std::vector<uint8_t>>(uint32_t, uint32_t)>;

  // Takes the current bytes of WATCHES; unreadable ones never trigger.
  void take(const std::vector<WriteWatch> &watches, const Reader &read);
  // The DR6 bits (Bn) of the watches whose bytes changed since the last
  // take or compare; the snapshot follows the new bytes.
  uint32_t compare(const Reader &read);
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

private:
  struct Entry {
    WriteWatch watch;
    std::optional<std::vector<uint8_t>> bytes;
  };
  std::vector<Entry> entries_;
};

} // namespace win32::debug
