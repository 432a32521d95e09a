/*
 * Opens the global type table on first use, finds its records by index within checked bounds, and
 * allocates zeroed blocks from a pool.
 */
#include "readers/codeview_globals.hpp"

#include "byte_reader.hpp"

#include <cstring>

void CodeView_Globals::open_types() {
  if (types_open)
    return;
  // Set before the checks, so a table that fails them is not tried again.
  types_open = true;
  if (global_types == nullptr)
    return;
  uint32_t length = 0;
  const uint8_t *bytes = global_types->contents_and_length(length);
  if (bytes == nullptr || length < 8)
    return;
  uint32_t count = bytes::u32(bytes, length, 4);
  uint64_t base = 8 + 4 * uint64_t{count};
  if (base > length)
    return;
  type_bytes = bytes;
  type_length = length;
  type_count = count;
  type_end = 0x1000 + count;
  records_base = base;
}

bool CodeView_Globals::type_record(uint32_t index, const uint8_t *&record, uint32_t &size) {
  open_types();
  if (type_bytes == nullptr || index < 0x1000 || index - 0x1000u >= type_count)
    return false;
  // Offsets count from the end of the offset table: with 3 types, index 0x1002 reads its offset at
  // 16 and adds it to 20.
  uint64_t at =
      records_base + bytes::u32(type_bytes, type_length, 8 + 4 * uint64_t{index - 0x1000u});
  if (at + 4 > type_length)
    return false;
  // The length word does not count itself: 14 there gives a size of 16.
  uint64_t end = at + 2 + bytes::u16(type_bytes, type_length, at);
  if (end > type_length)
    return false;
  record = type_bytes + at;
  size = static_cast<uint32_t>(end - at);
  return true;
}

void *CodeView_Globals::allocate(uint32_t size) {
  pool_.push_back(std::make_unique<uint8_t[]>(size == 0 ? 1 : size));
  return pool_.back().get();
}

const char *CodeView_Globals::allocate_name(const std::string &text) {
  auto *copy = static_cast<char *>(allocate(static_cast<uint32_t>(text.size()) + 1));
  // The terminator is the block's last byte, already zero from make_unique.
  std::memcpy(copy, text.data(), text.size());
  return copy;
}
