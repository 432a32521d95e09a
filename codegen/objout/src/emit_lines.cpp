// Line-number bookkeeping of the emit phase.
#include "objout/emit_lines.h"

#include "driver/options.h"
#include "objout/object_writer.h"
#include "select/insn.h"
#include "select/source_lines.h"

#include <vector>

namespace {

// The line range of one code segment or own section, in the order the
// ranges were first met.
struct LineRange {
  int32_t section = 0;
  IlSymbol *owner = nullptr;
  int32_t first = -1;
  int32_t last = -1;
  int32_t current = -1; // the line item of the last instruction placed
  uint32_t count = 0;
};

std::vector<LineRange> g_ranges;

LineRange &range_of(int32_t section, IlSymbol *owner) {
  for (LineRange &r : g_ranges)
    if (r.section == section && r.owner == owner)
      return r;
  g_ranges.push_back({section, owner});
  return g_ranges.back();
}

void give_line_numbers(ObjectWriter &w, const LineRange &r) {
  LineItem *items = line_items();
  items[r.last].next = -1;
  w.addLineNumbers(r.section, r.count, &items[r.first], items, r.owner);
}

} // namespace

void emit_note_line(const MachInsn *insn, uint32_t offset, int32_t section, IlSymbol *owner,
                    bool code) {
  int32_t index = insn->line;
  // The DWARF line program follows every instruction that leaves code (a
  // pseudo-instruction's stack adjustment too), as the listing does.
  bool elf = backend_options.target == 3;
  if (!backend_options.line_numbers || index <= 0 || index >= line_item_count() ||
      (elf ? !code : insn_is_pseudo(insn->op)))
    return;
  LineRange &r = range_of(section, owner);
  if (index == r.current)
    return;
  r.current = index;
  LineItem *items = line_items();
  if (items[index].used) {
    // Code the scheduler moved among another line's: the DWARF line
    // program gets a row at every change of line.
    if (!elf)
      return;
    index = line_item_repeat(index);
    items = line_items();
  }
  LineItem &item = items[index];
  item.offset = offset;
  item.next = -1;
  item.used = 1;
  if (r.last > 0)
    items[r.last].next = index;
  r.last = index;
  ++r.count;
  if (r.first < 0)
    r.first = index;
}

void emit_finish_unit(ObjectWriter &w) {
  bool elf = backend_options.target == 3;
  bool lines = false;
  for (const LineRange &r : g_ranges)
    lines = lines || r.first > 0;
  lines = lines && backend_options.line_numbers;
  if (elf) {
    if (lines) {
      // The code section first: each other section gets a line program
      // and unit entry of its own after it.
      w.beginLineNumbers();
      for (const LineRange &r : g_ranges)
        if (r.first > 0 && r.section == 1)
          give_line_numbers(w, r);
      for (const LineRange &r : g_ranges)
        if (r.first > 0 && r.section != 1)
          give_line_numbers(w, r);
    }
    w.finishAllSections(false);
  } else {
    w.finishAllSections(false);
    if (lines) {
      w.beginLineNumbers();
      // Code segments that received code, then the own records.
      for (const LineRange &r : g_ranges)
        if (r.first > 0 && r.owner == nullptr && w.sectionOffset(r.section) != 0)
          give_line_numbers(w, r);
      for (const LineRange &r : g_ranges)
        if (r.first > 0 && r.owner != nullptr)
          give_line_numbers(w, r);
    }
  }
  g_ranges.clear();
  line_items_reset();
}
