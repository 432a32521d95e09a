/*
 * Reads and writes the memory of a debuggee through the handle its process holds, and says which
 * kinds of watchpoint it offers. Reads may come back shorter than asked, and readable_range builds
 * on that to find how much can be read from a place. The process must outlive the address space,
 * which only points to it.
 */
#include "nt/nt_address_space.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/address_location.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_watchpoint_manager.hpp"

#include <algorithm>
#include <vector>

namespace {
constexpr uint32_t page_bytes = 4096;
// The x86 INT3. Being one byte long, it can replace the start of any instruction without touching
// the next.
constexpr uint8_t breakpoint_instruction = 0xCC;
} // namespace

NT_Address_Space::NT_Address_Space(NT_Process *process, uint32_t process_id,
                                   CUL_OS_Services *name_normalizer)
    : Address_Space(process, IString(process_id), CUL_Buffer(1, breakpoint_instruction),
                    name_normalizer),
      nt_process_(process) {
  // Debug_Register_Watch turns kind 3 into access code 3 and kind 2 into code 1.
  add_watchpoint_kind(2);
  add_watchpoint_kind(3);
  watchpoints() = std::make_unique<NT_Watchpoint_Manager>(this);
}

NT_Address_Space::~NT_Address_Space() = default;

void *NT_Address_Space::process_handle() const { return nt_process_->process_handle(); }

std::unique_ptr<Location_Range> NT_Address_Space::readable_range(const Location &location) {
  CUL_Buffer bytes;
  const uint32_t count = location.read(bytes, page_bytes);
  // Nothing readable gives null, not an empty range.
  if (count == 0)
    return nullptr;
  return std::make_unique<Location_Range>(location, Unsigned_Bits(count));
}

Watchpoint_Manager *NT_Address_Space::watchpoint_manager() { return watchpoints().get(); }

Unsigned_Bits &NT_Address_Space::os_page_size(Unsigned_Bits &out) {
  out = Unsigned_Bits(page_bytes);
  return out;
}

uint32_t NT_Address_Space::read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address,
                                    uint32_t length) {
  std::vector<uint8_t> work(length);
  const uint32_t start = address.low_word();
  uint32_t count = 0;
  // ReadProcessMemory fails as a whole when a part of the range cannot be read. The loop below
  // then saves the readable beginning, page by page.
  if (ReadProcessMemory(process_handle(), start, work.data(), length, nullptr)) {
    count = length;
  } else {
    Unsigned_Bits page;
    const uint32_t page_size = os_page_size(page).low_word();
    // The first piece ends at a page boundary. For 0x100 bytes from 0x1FF0 it is 0x10 bytes, and
    // the next piece takes the other 0xF0.
    uint32_t piece = std::min(page_size - start % page_size, length);
    while (count < length && ReadProcessMemory(process_handle(), start + count, work.data() + count,
                                               piece, nullptr)) {
      count += piece;
      piece = std::min(page_size, length - count);
    }
  }
  buffer.assign(work.data(), count);
  if (count == 0)
    buffer = CUL_Buffer();
  return count;
}

uint32_t NT_Address_Space::write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                                     uint32_t length) {
  // Refuses a length the buffer does not hold, which would read past its end.
  if (length > buffer.length())
    return 0;
  SIZE_T written = 0;
  if (!WriteProcessMemory(process_handle(), address.low_word(), buffer.bytes(), length, &written))
    return 0;
  return static_cast<uint32_t>(written);
}
