// The NB04 block of HLL debug data: each unit's subsections, then the
// directory that names them.
#pragma once

#include "hll_unit.hpp"

#include <cstdint>
#include <vector>

namespace dbgtwin {

class Hll_Directory {
public:
  Hll_Directory();
  // Appends a unit's subsections; false when the block has no room for more units.
  bool add_unit(Hll_Subsections unit);
  uint32_t unit_count() const { return units_; }
  // The whole block, its directory last.
  Bytes finish();

private:
  struct Entry {
    uint16_t type;
    uint16_t module;
    uint32_t offset;
    uint32_t size;
  };
  void add(uint16_t type, const Bytes &data);

  Bytes bytes_;
  std::vector<Entry> entries_;
  uint16_t units_ = 0;
};

} // namespace dbgtwin
