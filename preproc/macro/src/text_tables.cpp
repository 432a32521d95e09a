// ZAMKTXTI, ZAMKUTXT and ZAMKTXTO: writing and reading compiled macro code.
#include "macro_dictionary.h"
#include "macro_instruction.h"
#include "macro_numbers.h"
#include "macro_procedures.h"
#include "macro_storage.h"
#include "macro_text.h"

#include <algorithm>

using namespace pp::macro;

namespace {

// Writes compiled macro items into a chain of text tables and steps through them again. ZAMKUTXT
// completes the item in item_buffer and passes it to ZAMKTXTI, which appends it at the run's
// cursor and starts a linked table when the current one lacks room. ZAMKTXTO moves that same
// cursor from item to item when the code is read. Labels waiting for the next item are tied to
// writing: they are moved when a new table begins and marked resolved once the item is stored.
MACRO_RUN_STATE &run() { return *currentRun(); }

uint8_t *passRecord() {
  return ZAMKUTR(run().pass_table, (run().current_pass - 1) * PT_ENTRY_SIZE);
}

// The flag keeps the cursor from being registered twice; closeCursor() uses it to unregister just
// what was registered.
void openCursor() {
  MACRO_RUN_STATE &r = run();
  if (!r.cursor_on_chain) {
    ZAMKUREG(&r.cursor);
    r.cursor_on_chain = 1;
  }
}

void closeCursor() {
  MACRO_RUN_STATE &r = run();
  if (r.cursor_on_chain) {
    ZAMKUUNR(&r.cursor);
    r.cursor_on_chain = 0;
  }
}

// Cuts the current table back to its used size.
void cutBack() {
  // The size is read back after the trim, since TT_FREE must describe what the table really has
  // left. The cursor's address is then worked out again from its offset.
  MACRO_RUN_STATE &r = run();
  const int16_t table = r.cursor.table;
  const int32_t used = load<int16_t>(ZAMKUTR(table, TT_USED));
  int32_t size = used;
  ZAMKUTRC(table, &size);
  store<int16_t>(ZAMKUTR(table, TT_FREE), static_cast<int16_t>(size - used));
  r.cursor.address = ZAMKUTR(table, r.cursor.offset);
}

// Visits the offset of each label entry still waiting for its location.
template <class Visit> void forPendingLabels(Visit visit) {
  const STMT_COMPILER_STATE &s = run().statement;
  for (int32_t at = s.labels_first; at < s.labels_end;) {
    const uint8_t *e = ZAMKUTR(s.label_table, at);
    // The entries vary in length, and a length of 0 or less would keep the loop from advancing, so
    // it ends the walk.
    const int16_t length = load<int16_t>(e + SE_LENGTH);
    if (length <= 0)
      return;
    if (load<int16_t>(e + SE_KIND) == SE_LABEL && !(e[SL_FLAGS] & (SL_RESOLVED | SL_ERROR)))
      visit(at);
    at += length;
  }
}

// A label waiting for the next item gets the new table's first item as its location.
void relocateLabel(int32_t at, int16_t table) {
  MACRO_RUN_STATE &r = run();
  const uint8_t *e = ZAMKUTR(r.statement.label_table, at);
  // Two dictionary calls are needed: the first finds what the name stands for, the second stores
  // the new location if it is still a label. The label table entry is changed last, because the
  // first call passes the old location.
  DICT_REQUEST request{};
  request.table = load<int16_t>(passRecord() + PT_DICTIONARY);
  request.function = DF_ATTRIBUTES | DF_NO_XREF;
  request.attributes[0] = DK_LABEL;
  request.label_location[0] = load<int16_t>(e + SL_TABLE);
  request.label_location[1] = load<int16_t>(e + SL_OFFSET);
  request.name_length = std::min<int32_t>(load<int16_t>(e + SL_NAME_LENGTH) & 0x7FFF, 100);
  std::memcpy(request.name, e + SL_NAME, static_cast<size_t>(request.name_length));
  ZAMKUDIC(&request);
  // A name used for something else keeps its own location.
  if (!(request.attributes[0] & DK_LABEL))
    return;
  request.function = DF_UPDATE | DF_NO_XREF;
  request.selector = 0x40;
  request.label_location[0] = table;
  request.label_location[1] = TT_ITEMS;
  ZAMKUDIC(&request);
  uint8_t *entry = ZAMKUTR(r.statement.label_table, at);
  store<int16_t>(entry + SL_TABLE, table);
  store<int16_t>(entry + SL_OFFSET, static_cast<int16_t>(TT_ITEMS));
}

// Leaves linking to the caller, which still knows the previous table. The cursor is set before the
// labels are moved.
void startTable(int32_t need) {
  MACRO_RUN_STATE &r = run();
  // An item longer than a table's usual room gets a table that holds it.
  int32_t size = std::max<int32_t>(TT_DATA_SIZE, TT_ITEMS + need);
  const int16_t table = ZAMKUALB(&size, 0, KIND_TEXT);
  uint8_t *t = ZAMKUTR(table, 0);
  store<int16_t>(t + TT_NEXT, 0);
  store<int16_t>(t + TT_USED, TT_ITEMS);
  store<int16_t>(t + TT_FREE, static_cast<int16_t>(size - TT_ITEMS));
  r.cursor.table = table;
  r.cursor.offset = TT_ITEMS;
  r.cursor.address = t + TT_ITEMS;
  openCursor();
  forPendingLabels([table](int32_t at) { relocateLabel(at, table); });
}

void printHex(const uint8_t *item, int32_t length) {
  MACRO_RUN_STATE &r = run();
  // Prints 60 bytes a line, so a 150-byte item takes three lines, the last with 30.
  for (int32_t at = 0; at < length; at += 60) {
    const int32_t n = std::min<int32_t>(60, length - at);
    std::memset(r.print_line, ' ', sizeof r.print_line);
    ZAMKCVH(item + at, r.print_line, n);
    r.carriage_control = 1;
    ZAMKPRNT();
  }
}

} // namespace

extern "C" {

void ZAMKTXTI(int32_t length, uint8_t close) {
  MACRO_RUN_STATE &r = run();
  const int32_t marker = r.line_marker && !r.line_marker_suppressed ? LINE_MARKER_SIZE : 0;
  // Marker and item are counted as one need, so they land next to each other in the same table.
  const int32_t need = length + marker;
  const int16_t first = load<int16_t>(passRecord() + PT_FIRST_CODE_TABLE);
  if (need > INT16_MAX - TT_ITEMS)
    terminate(9400); // no text table can hold it
  if (first == 0) {
    startTable(need);
    store<int16_t>(passRecord() + PT_FIRST_CODE_TABLE, r.cursor.table);
  } else if (load<int16_t>(ZAMKUTR(r.cursor.table, TT_FREE)) < need) {
    // The old number is saved because startTable() overwrites the cursor, and the link to the new
    // table is stored afterwards. The old table is trimmed while the cursor still points at it.
    const int16_t old = r.cursor.table;
    cutBack();
    closeCursor();
    startTable(need);
    store<int16_t>(ZAMKUTR(old, TT_NEXT), r.cursor.table);
  } else {
    openCursor();
    r.cursor.address = ZAMKUTR(r.cursor.table, r.cursor.offset);
  }
  // The item follows directly behind its line marker, if there is one.
  uint8_t *at = r.cursor.address;
  if (marker) {
    at[0] = OP_LINE_MARKER;
    store<int16_t>(at + 1, LINE_MARKER_SIZE);
    store<int32_t>(at + 3, r.source_reference);
    store<int32_t>(at + 7, r.source_line_reference);
    at += marker;
  }
  std::memcpy(at, r.item_buffer, static_cast<size_t>(length));
  if (length >= MI_HEAD)
    MACRO_INSTRUCTION{at}.setSource(r.source_reference);
  // The labels waiting for this item have their location now.
  forPendingLabels([&r](int32_t label) {
    uint8_t *e = ZAMKUTR(r.statement.label_table, label);
    e[SL_FLAGS] = static_cast<uint8_t>(e[SL_FLAGS] | SL_RESOLVED);
  });
  // TT_FREE and TT_USED move by the same need, keeping their sum unchanged; ZAMKTXTO depends on
  // TT_USED to see the end of a table.
  uint8_t *t = ZAMKUTR(r.cursor.table, 0);
  store<int16_t>(t + TT_FREE, static_cast<int16_t>(load<int16_t>(t + TT_FREE) - need));
  store<int16_t>(t + TT_USED, static_cast<int16_t>(load<int16_t>(t + TT_USED) + need));
  r.cursor.offset += need;
  r.cursor.address += need;
  // The 0x80 bit ends the writing: the last table is trimmed and the cursor leaves the chain.
  if (close & 0x80) {
    r.line_marker = 0;
    cutBack();
    closeCursor();
  }
  if (r.storage_debug)
    printHex(r.item_buffer, length);
}

void ZAMKUTXT(int32_t length) {
  MACRO_RUN_STATE &r = run();
  MACRO_INSTRUCTION item{r.item_buffer};
  item.setLength(static_cast<int16_t>(length));
  // The length test makes sure the flags byte is part of this item before it is read.
  if (r.statement.expression_list && item.opcode() == OP_ASSIGN && length > AS_FLAGS)
    r.statement.control_character = (item.at[AS_FLAGS] & AS_FIXED) ? 0 : 1;
  ZAMKTXTI(length, 0);
}

void ZAMKTXTO(uint8_t jumped) {
  MACRO_RUN_STATE &r = run();
  // After a jump the cursor already stands on its target, so just the end-of-table check below
  // applies.
  if (!(jumped & 0x80)) {
    const int16_t length = MACRO_INSTRUCTION{r.cursor.address}.length();
    r.cursor.offset += length;
    r.cursor.address += length;
  }
  // At the used end the cursor goes to the first item of the next table. With no next table it
  // gets table 0 and a null address, which marks the end of the code.
  if (r.cursor.offset == load<int16_t>(ZAMKUTR(r.cursor.table, TT_USED))) {
    const int16_t next = load<int16_t>(ZAMKUTR(r.cursor.table, TT_NEXT));
    r.cursor.table = next;
    r.cursor.offset = TT_ITEMS;
    r.cursor.address = next ? ZAMKUTR(next, TT_ITEMS) : nullptr;
  }
}

} // extern "C"
