// Line-number bookkeeping of the emit phase.
#include "objout/emit_lines.h"

#include "driver/options.h"
#include "objout/object_writer.h"
#include "select/insn.h"
#include "select/source_lines.h"

namespace {

// The line range of the unit's code section.
struct LineRange {
  int32_t first = -1;
  int32_t last = -1;
  uint32_t count = 0;
};

LineRange g_range;

void give_line_numbers(ObjectWriter &w) {
  LineItem *items = line_items();
  items[g_range.last].next = -1;
  w.beginLineNumbers();
  w.addLineNumbers(1, g_range.count, &items[g_range.first], items, nullptr);
}

} // namespace

void emit_note_line(const MachInsn *insn, uint32_t offset) {
  int32_t index = insn->line;
  if (!backend_options.line_numbers || index <= 0 || index >= line_item_count() ||
      index == g_range.last || insn_is_pseudo(insn->op))
    return;
  LineItem *items = line_items();
  LineItem &item = items[index];
  if (item.used)
    return;
  item.offset = offset;
  item.next = -1;
  item.used = 1;
  if (g_range.last > 0)
    items[g_range.last].next = index;
  g_range.last = index;
  ++g_range.count;
  if (g_range.first < 0)
    g_range.first = index;
}

void emit_finish_unit(ObjectWriter &w) {
  bool elf = backend_options.target == 3;
  bool lines = backend_options.line_numbers && g_range.first > 0;
  if (elf) {
    if (lines)
      give_line_numbers(w);
    w.finishAllSections(false);
  } else {
    w.finishAllSections(false);
    if (lines && w.sectionOffset(1) != 0)
      give_line_numbers(w);
  }
  g_range = LineRange{};
  line_items_reset();
}
