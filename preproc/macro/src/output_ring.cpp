// The ring of ten output records: a record goes to the compiler only when its slot is needed
// again, so the scanners can still change the last records written.
#include "macro_run.h"

#include <algorithm>
#include <cstring>

namespace pp::macro {
namespace {

// Numbers ring slots from 1 to RING_SLOTS while the arrays behind them count from 0. ZAMKWUT1
// closes the current slot, moves to the next one and sends out what that one still holds;
// flushRing empties the whole ring. Both go through writeSlot, which writes only slots whose bit
// is set in ring_pending, and writeRecord, which hands the text and its source position to the
// output service.
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

void writeSlot(int32_t slot) {
  MACRO_DRIVER_STATE &d = drv();
  const uint16_t bit = static_cast<uint16_t>(1u << (slot - 1));
  if (!(d.ring_pending & bit))
    return;
  writeRecord(d.ring[slot - 1], d.ring_position[slot - 1]);
  // The slot is blanked so that a shorter record built here later shows nothing of the old one.
  std::memset(d.ring[slot - 1], ' ', RECORD_WIDTH);
  d.ring_pending = static_cast<uint16_t>(d.ring_pending & ~bit);
}

} // namespace

void writeRecord(const char *text, int32_t position) {
  MACRO_RUN_STATE &r = *currentRun();
  MACRO_DRIVER_STATE &d = drv();
  int32_t length = RECORD_WIDTH;
  if (d.right_margin < RECORD_WIDTH) {
    // Trailing blanks and nulls are cut, but not below the right margin: with margin 72, text
    // ending in column 40 is sent with length 72, text ending in column 75 with length 75.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0'))
      --length;
    length = std::max<int32_t>(length, d.right_margin);
  }
  PP_OUTPUT_REQUEST &o = *d.output;
  o.length = PP_LEN_OUTPUT;
  o.text = text;
  o.text_length = static_cast<int16_t>(length);
  o.flags = d.deck ? 0x80 : 0;
  o.file = position >> 20;
  o.line = position & 0xFFFFF;
  if (callService(r.control->svc_output, &o) != 0)
    report(9302);
}

void flushRing() {
  MACRO_DRIVER_STATE &d = drv();
  // Starts behind the current slot so the oldest record leaves first: with ten slots and slot 4
  // current, the order is 5 to 10, then 1 to 4.
  for (int32_t k = 1; k <= RING_SLOTS; ++k)
    writeSlot((d.ring_slot - 1 + k) % RING_SLOTS + 1);
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKWUT1() {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.slot_started)
    d.ring_position[d.ring_slot - 1] = d.current_position;
  d.slot_started = 0;
  d.ring_pending = static_cast<uint16_t>(d.ring_pending | (1u << (d.ring_slot - 1)));
  ++d.ring_started;
  d.ring_slot = d.ring_slot % RING_SLOTS + 1;
  // The slot just entered may still hold the record of the previous round, which must go out
  // before the copies below overwrite it.
  if (d.ring_started > RING_SLOTS)
    writeSlot(d.ring_slot);
  if (d.outer_columns) {
    char *slot = d.ring[d.ring_slot - 1];
    std::memcpy(slot, d.current, static_cast<size_t>(d.left_margin - 1));
    std::memcpy(slot + d.right_margin, d.current + d.right_margin,
                static_cast<size_t>(RECORD_WIDTH - d.right_margin));
    d.outer_columns = 0;
  }
  d.out_cursor = d.left_margin - 1;
  d.out_end = d.right_margin;
}

void ZAMKCRDO() {
  MACRO_DRIVER_STATE &d = drv();
  if (d.ring_mark[d.ring_slot - 1] != '@') {
    ZAMKWUT1();
    return;
  }
  // Each pass blanks the mark it steps over, so the loop ends even if the whole ring is marked.
  while (d.ring_mark[d.ring_slot - 1] == '@') {
    d.ring_mark[d.ring_slot - 1] = ' ';
    d.ring_slot = d.ring_slot % RING_SLOTS + 1;
  }
}

} // extern "C"
