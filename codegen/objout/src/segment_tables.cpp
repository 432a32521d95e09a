// The unit's code-segment and data-segment tables.
#include "objout/segment_tables.h"

#include "objout/object_writer.h"

namespace {

// Keeps the code and data segments a unit defines and maps between table indexes and section
// numbers. A table is sized first, then its entries are filled in any order; the definition that
// completes it gives the entries their sections in one go, through object_writer if there is one.
// Until then the lookups answer with the standard section, index 0 or null. The tables and their
// counters are file-wide state that lasts until user_segments_reset or a new allocation.
std::vector<UserSegment> g_code;
std::vector<UserSegment> g_data;
uint32_t g_code_defined = 0;
uint32_t g_data_defined = 0;
// Section numbers when no object is written: the listing still tells the
// segments apart.
constexpr int32_t kUnwrittenBase = 2000;

void alloc(std::vector<UserSegment> &table, uint32_t &defined, uint32_t count, int32_t standard) {
  if (count == 0)
    return;
  // Slot 0 stands for the standard section, so user entries start at 1: a count of 2 makes three
  // slots.
  table.assign(count + 1, UserSegment{});
  table[0].section = standard;
  table[0].defined = true;
  defined = 0;
}

bool fill(std::vector<UserSegment> &table, uint32_t index, std::string_view name) {
  // A repeated index is refused here, before the caller raises its counter; counting it twice
  // would make the table look complete too early.
  if (index == 0 || index >= table.size() || table[index].defined || name.empty())
    return false;
  table[index].name.assign(name);
  table[index].defined = true;
  return true;
}

// Once every entry is known, each one becomes a section, in table order.
void define_all(std::vector<UserSegment> &table, uint32_t defined, uint8_t kind, int32_t base) {
  // With a count of 2, the first definition gives 1 + 1 against 3 slots and returns; the second
  // gives 3 and goes on.
  if (defined + 1 != table.size())
    return;
  for (size_t i = 1; i < table.size(); ++i) {
    UserSegment &s = table[i];
    s.section = base + static_cast<int32_t>(i);
    if (object_writer == nullptr)
      continue;
    // If the writer leaves this at -1, the section lookups fall back to the standard one.
    int32_t section = -1;
    object_writer->defineSection(kind, static_cast<uint16_t>(s.name.size()), s.name.c_str(),
                                 kind == 14 ? 4 : s.alignment, s.class_name, &section);
    s.section = section;
  }
}

uint32_t class_index(std::string_view text) {
  if (object_writer == nullptr)
    return 0;
  return object_writer->nameIndex(static_cast<uint16_t>(text.size()), text.data(), true);
}

} // namespace

void emit_alloc_code_segments(uint32_t count) { alloc(g_code, g_code_defined, count, 1); }
void emit_alloc_data_segments(uint32_t count) { alloc(g_data, g_data_defined, count, 4); }

bool emit_define_code_segment(uint32_t index, std::string_view name) {
  if (!fill(g_code, index, name))
    return false;
  // Must precede define_all, which may hand this entry's class to the writer straight away.
  g_code[index].class_name = class_index("CODE");
  define_all(g_code, ++g_code_defined, 14, kUnwrittenBase + 1000);
  return true;
}

bool emit_define_data_segment(uint32_t index, std::string_view name, std::string_view class_name,
                              uint16_t alignment) {
  if (!fill(g_data, index, name))
    return false;
  UserSegment &s = g_data[index];
  s.class_text.assign(class_name);
  s.alignment = alignment;
  s.class_name = class_index(class_name.empty() ? std::string_view("DATA") : class_name);
  define_all(g_data, ++g_data_defined, 15, kUnwrittenBase);
  return true;
}

const std::vector<UserSegment> &user_code_segments() { return g_code; }
const std::vector<UserSegment> &user_data_segments() { return g_data; }

int32_t user_data_section(int32_t index) {
  if (index <= 0 || static_cast<size_t>(index) >= g_data.size() ||
      g_data_defined + 1 != g_data.size() || g_data[index].section <= 0)
    return 4;
  return g_data[index].section;
}

int32_t user_code_section(int32_t index) {
  if (index <= 0 || static_cast<size_t>(index) >= g_code.size() ||
      g_code_defined + 1 != g_code.size() || g_code[index].section <= 0)
    return 1;
  return g_code[index].section;
}

int32_t user_code_index(int32_t section) {
  // Also catches an empty table, where 0 + 1 differs from size 0.
  if (g_code_defined + 1 != g_code.size())
    return 0;
  for (size_t i = 1; i < g_code.size(); ++i)
    if (g_code[i].section == section)
      return static_cast<int32_t>(i);
  return 0;
}

// The result points into g_data, so a later allocation or reset invalidates it.
const UserSegment *user_data_segment_of(int32_t section) {
  for (size_t i = 1; i < g_data.size(); ++i)
    if (g_data[i].section == section && g_data_defined + 1 == g_data.size())
      return &g_data[i];
  return nullptr;
}

void user_segments_reset() {
  g_code.clear();
  g_data.clear();
  g_code_defined = g_data_defined = 0;
}
