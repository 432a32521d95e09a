// The unit's source-line table.
#include "select/source_lines.h"

#include "select/insn.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Entry 0 is a placeholder, so real lines start at index 1.
std::vector<LineItem> g_items(1, LineItem{0, 0, -1, 0, 0, 0, 0, 0});
// By file index: the W-code's indexes need not be dense.
std::unordered_map<int32_t, std::string> g_file_names;

} // namespace

int32_t cg_note_source_line(int32_t stmt, uint32_t line, int32_t info, uint16_t file) {
  int32_t last = line_item_count() - 1;
  bool same = last > 0 && g_items[last].line_number == line && g_items[last].file == file;
  if (!same) {
    g_items.push_back({});
    last = line_item_count() - 1;
  }
  // Repeating the last line and file reuses its entry: statement and info are refreshed until it
  // is marked used, then kept.
  if (!g_items[last].used)
    g_items[last] = {0, line, -1, stmt, info, file, 0, uint8_t(line > 0xFFFF ? 5 : 0)};
  current_line_index = last;
  return last;
}

// Valid only until the table next grows, since push_back may move the entries.
LineItem *line_items() { return g_items.data(); }

int32_t line_item_count() { return static_cast<int32_t>(g_items.size()); }

int32_t line_item_repeat(int32_t index) {
  LineItem copy = g_items[static_cast<size_t>(index)];
  copy.next = -1;
  copy.used = 0;
  g_items.push_back(copy);
  return line_item_count() - 1;
}

void line_items_reset() {
  // Keeps the placeholder; file names have their own reset.
  g_items.resize(1);
  current_line_index = 0;
}

void cg_record_source_file(int32_t index, const char *name, uint16_t length) {
  g_file_names[index].assign(name != nullptr ? name : "", length);
}

// Empty for an unknown index; otherwise a view of the stored string, good until that index is
// recorded again or the names are reset.
std::string_view source_file_name(int32_t index) {
  auto it = g_file_names.find(index);
  return it == g_file_names.end() ? std::string_view() : std::string_view(it->second);
}

void source_files_reset() { g_file_names.clear(); }
