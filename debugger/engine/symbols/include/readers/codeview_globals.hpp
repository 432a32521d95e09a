// The image-wide subsections of CodeView debug data, and the state of the
// global types every module's reader shares.
#pragma once

#include "images/file_region.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CodeView_Globals {
  std::unique_ptr<File_Region> global_publics;
  std::unique_ptr<File_Region> global_symbols;
  std::unique_ptr<File_Region> global_types;

  // Loads the global types once: u32 flags, u32 count, one u32 offset per type.
  void open_types();
  // The bytes of the record of a type index (its u16 length first), or false
  // when there is none or it does not lie wholly inside the loaded types.
  bool type_record(uint32_t index, const uint8_t *&record, uint32_t &size);
  // A zero-filled block that lives as long as this object.
  void *allocate(uint32_t size);
  // A copy of the text with a zero byte after it.
  const char *allocate_name(const std::string &text);
  // A new index past every real type.
  uint32_t next_type_index() { return ++type_end; }

  bool types_open = false;
  const uint8_t *type_bytes = nullptr;
  uint32_t type_length = 0;
  uint32_t type_count = 0;
  uint32_t type_end = 0x1000;
  uint64_t records_base = 0;

private:
  std::vector<std::unique_ptr<uint8_t[]>> pool_;
};
