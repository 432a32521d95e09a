// The loaded bytes of a file region, as the readers walk them.
#pragma once

#include "images/file_region.hpp"

#include <cstdint>

struct Region_Bytes {
  const uint8_t *bytes = nullptr;
  uint32_t length = 0;
};

// What could be read of the region (none for no region); loads it on demand.
inline Region_Bytes region_bytes(File_Region *region) {
  Region_Bytes view;
  if (region == nullptr)
    return view;
  view.bytes = region->contents_and_length(view.length);
  if (view.bytes == nullptr)
    view.length = 0;
  return view;
}

// Gives the loaded bytes back; they are read again when next needed.
inline void release_region(File_Region *region) {
  if (region != nullptr)
    region->release_window();
}
