// Every row of a unit's line table, as the twin's line-rows table carries
// them (twin_records.hpp): the line of each address, where optimised code
// has rows that begin no statement.
#pragma once

#include "hll_encoding.hpp"

#include <cstdint>
#include <vector>

namespace dbgtwin {

class Line_Rows {
public:
  void add(uint32_t address, uint32_t line, uint16_t file, bool statement);
  void end_sequence(uint32_t address) { add(address, 0, 0, false); }
  // The table's bytes; empty when every row begins a statement (the unit's
  // line rows say all).
  Bytes finish();

private:
  struct Row {
    uint32_t address, line;
    uint16_t file;
    bool statement;
  };
  std::vector<Row> rows_;
  bool all_statements_ = true;
};

} // namespace dbgtwin
