// Every row of a unit's line table, as the twin's line-rows table carries
// them (twin_records.hpp): the line of each address, where optimised code
// has rows that begin no statement.
#pragma once

#include "hll_encoding.hpp"

#include <cstdint>
#include <vector>

namespace dbgtwin {

// The rows are those a debugger keeps of the table (gdb's reading of it): of
// rows of one line in one file one after the other, a later one is dropped
// when a row of that line had a discriminator (it tells blocks of one line
// apart, which a debugger does not); and a row that begins no statement at
// the address where another file's row was is dropped.
class Line_Rows {
public:
  void add(uint32_t address, uint32_t line, uint16_t file, bool statement, uint32_t discriminator);
  void end_sequence(uint32_t address);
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
  // The sequence being read: its last row's line, the last kept row's file
  // and line, and whether the line has had a discriminator.
  uint32_t line_ = 0;
  uint32_t kept_line_ = 0;
  uint16_t kept_file_ = 0;
  uint32_t last_address_ = 0;
  bool any_row_ = false;
  bool discriminated_ = false;
};

} // namespace dbgtwin
