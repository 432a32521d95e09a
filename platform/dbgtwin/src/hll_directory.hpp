// The NB04 block of HLL debug data, written as it is made: each unit's
// subsections, then the directory that names them.
#pragma once

#include "hll_unit.hpp"
#include "twin_output.hpp"

#include <cstdint>
#include <vector>

namespace dbgtwin {

class Hll_Directory {
public:
  // The block written to OUT from its position on.
  explicit Hll_Directory(Twin_Output &out);
  // Writes a unit's subsections; false when the block has no room for more units.
  bool add_unit(const Hll_Subsections &unit);
  // Writes a subsection of the program as a whole (twin_records.hpp), named by module 0.
  void add_program_table(uint16_t type, const Bytes &data);
  uint32_t unit_count() const { return units_; }
  // The bytes of the block so far.
  uint64_t size() const { return out_.position() - start_; }
  // Writes the directory; the whole block's size.
  uint64_t finish();

private:
  struct Entry {
    uint16_t type;
    uint16_t module;
    uint32_t offset;
    uint32_t size;
  };
  void add(uint16_t type, const Bytes &data, uint16_t module);
  // The unit's type records in the order of their indices.
  void add_types(const Hll_Subsections &unit, uint16_t module);

  Twin_Output &out_;
  uint64_t start_;
  std::vector<Entry> entries_;
  uint16_t units_ = 0;
};

} // namespace dbgtwin
