// ZAMKTXTI, ZAMKUTXT and ZAMKTXTO: writing and reading compiled macro code.
#include "macro_numbers.h"
#include "macro_procedures.h"
#include "macro_storage.h"
#include "macro_text.h"

#include <algorithm>

using namespace pp::macro;

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

uint8_t *passRecord() {
  return ZAMKUTR(run().pass_table, (run().current_pass - 1) * PT_ENTRY_SIZE);
}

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
  MACRO_RUN_STATE &r = run();
  const int16_t table = r.cursor.table;
  const int32_t used = load<int16_t>(ZAMKUTR(table, TT_USED));
  int32_t size = used;
  ZAMKUTRC(table, &size);
  store<int16_t>(ZAMKUTR(table, TT_FREE), static_cast<int16_t>(size - used));
  r.cursor.address = ZAMKUTR(table, r.cursor.offset);
}

void startTable() {
  MACRO_RUN_STATE &r = run();
  int32_t size = TT_DATA_SIZE;
  const int16_t table = ZAMKUALB(&size, 0, KIND_TEXT);
  uint8_t *t = ZAMKUTR(table, 0);
  store<int16_t>(t + TT_NEXT, 0);
  store<int16_t>(t + TT_USED, TT_ITEMS);
  store<int16_t>(t + TT_FREE, static_cast<int16_t>(size - TT_ITEMS));
  r.cursor.table = table;
  r.cursor.offset = TT_ITEMS;
  r.cursor.address = t + TT_ITEMS;
  openCursor();
}

void printHex(const uint8_t *item, int32_t length) {
  MACRO_RUN_STATE &r = run();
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
  const int32_t need = length + marker;
  const int16_t first = load<int16_t>(passRecord() + PT_FIRST_CODE_TABLE);
  if (first == 0) {
    startTable();
    store<int16_t>(passRecord() + PT_FIRST_CODE_TABLE, r.cursor.table);
  } else if (load<int16_t>(ZAMKUTR(r.cursor.table, TT_FREE)) < need) {
    const int16_t old = r.cursor.table;
    cutBack();
    closeCursor();
    startTable();
    store<int16_t>(ZAMKUTR(old, TT_NEXT), r.cursor.table);
  } else {
    openCursor();
    r.cursor.address = ZAMKUTR(r.cursor.table, r.cursor.offset);
  }
  uint8_t *at = r.cursor.address;
  if (marker) {
    at[0] = OP_LINE_MARKER;
    store<int16_t>(at + 1, LINE_MARKER_SIZE);
    store<int32_t>(at + 3, r.source_reference);
    store<int32_t>(at + 7, r.source_line_reference);
    at += marker;
  }
  std::memcpy(at, r.item_buffer, static_cast<size_t>(length));
  if (length >= 7)
    store<int32_t>(at + 3, r.source_reference);
  uint8_t *t = ZAMKUTR(r.cursor.table, 0);
  store<int16_t>(t + TT_FREE, static_cast<int16_t>(load<int16_t>(t + TT_FREE) - need));
  store<int16_t>(t + TT_USED, static_cast<int16_t>(load<int16_t>(t + TT_USED) + need));
  r.cursor.offset += need;
  r.cursor.address += need;
  if (close & 0x80) {
    r.line_marker = 0;
    cutBack();
    closeCursor();
  }
  if (r.storage_debug)
    printHex(r.item_buffer, length);
}

void ZAMKUTXT(int32_t length) {
  store<int16_t>(run().item_buffer + 1, static_cast<int16_t>(length));
  ZAMKTXTI(length, 0);
}

void ZAMKTXTO(uint8_t jumped) {
  MACRO_RUN_STATE &r = run();
  if (!(jumped & 0x80)) {
    const int16_t length = load<int16_t>(r.cursor.address + 1);
    r.cursor.offset += length;
    r.cursor.address += length;
  }
  if (r.cursor.offset == load<int16_t>(ZAMKUTR(r.cursor.table, TT_USED))) {
    const int16_t next = load<int16_t>(ZAMKUTR(r.cursor.table, TT_NEXT));
    r.cursor.table = next;
    r.cursor.offset = TT_ITEMS;
    r.cursor.address = next ? ZAMKUTR(next, TT_ITEMS) : nullptr;
  }
}

} // extern "C"
