// The unit's own code and data segments, as the W-code declares them: the
// reader sizes the two tables and fills them entry by entry; the segments
// reach the object writer all at once, when the last entry is known.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UserSegment {
  int32_t section = 0;     // the writer's section number (-1 when no object is written)
  uint32_t class_name = 0; // the writer's name index of the class
  std::string name;
  std::string class_text; // data segments: "" for the class "DATA"
  uint16_t alignment = 0; // data segments only
  bool defined = false;
};

// Sizes a table (count 0 does nothing); entry 0 stands for the standard
// section: 1 for code, 4 for data.
void emit_alloc_code_segments(uint32_t count);
void emit_alloc_data_segments(uint32_t count);
// Fills entry `index` (1..count). Out-of-range indices and repeated entries
// answer false and change nothing.
bool emit_define_code_segment(uint32_t index, std::string_view name);
bool emit_define_data_segment(uint32_t index, std::string_view name, std::string_view class_name,
                              uint16_t alignment);
// The tables: empty when the unit declares no segments of the kind.
const std::vector<UserSegment> &user_code_segments();
const std::vector<UserSegment> &user_data_segments();
// The section of data segment `index`, or 4 when the table has none such.
int32_t user_data_section(int32_t index);
// The section of code segment `index`, or 1 when the table has none such.
int32_t user_code_section(int32_t index);
// The code-segment index of a section: 0 for the standard code section and
// for sections that are no code segment of the unit.
int32_t user_code_index(int32_t section);
// The user data segment of a section, or null.
const UserSegment *user_data_segment_of(int32_t section);
// Forgets both tables (run end and tests).
void user_segments_reset();
