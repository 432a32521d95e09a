// Opening a %INCLUDE member: the input request's origin area, the rest of a record the statement
// ended in, and the compiler's refusals.
#include "macro_storage.h"

#include <algorithm>
#include <cstring>

namespace pp::macro {
namespace {

// Opens one include member through the input service and keeps the unread tail of the record it
// interrupts. ZAMKINC builds the request from the driver state, pushes the tail when the statement
// ended mid-record, and takes it off again if the service refuses. The tails lie in fixed-width
// slots, last in first out, in a table that exists while the depth is above zero.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

enum : int32_t { MID_START = 244, MID_GROWTH = 256 };

// The tail keeps its columns: with the cursor at 20, bytes 0 to 19 of the slot are blank and the
// rest comes from the current record.
void pushRemainder() {
  MACRO_DRIVER_STATE &d = drv();
  const int32_t offset = d.mid_record_depth * RECORD_WIDTH;
  if (d.mid_record_table == 0) {
    int32_t size = MID_START;
    d.mid_record_table = ZAMKUALB(&size, 0, KIND_OTHER);
  }
  // The table's size counts its header, so that is taken off before the new slot is measured
  // against it.
  while (tableEntry(d.mid_record_table).size - BLOCK_HEADER < offset + RECORD_WIDTH) {
    int32_t growth = MID_GROWTH;
    ZAMKUEXT(d.mid_record_table, &growth);
  }
  uint8_t *entry = ZAMKUTR(d.mid_record_table, offset);
  std::memset(entry, ' ', RECORD_WIDTH);
  const int32_t from = std::clamp<int32_t>(d.cursor, 0, RECORD_WIDTH);
  std::memcpy(entry + from, d.current + from, static_cast<size_t>(RECORD_WIDTH - from));
  ++d.mid_record_depth;
}

} // namespace

// Needs a depth of at least one. The depth is lowered first and then is the slot's index; a null
// target discards the tail.
void popRemainder(char *into) {
  MACRO_DRIVER_STATE &d = drv();
  --d.mid_record_depth;
  if (into)
    std::memcpy(into, ZAMKUTR(d.mid_record_table, d.mid_record_depth * RECORD_WIDTH), RECORD_WIDTH);
  if (d.mid_record_depth == 0) {
    ZAMKUFLB(d.mid_record_table);
    d.mid_record_table = 0;
  }
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKINC() {
  MACRO_DRIVER_STATE &d = drv();
  PP_INPUT_REQUEST &in = *d.input;
  in.length = PP_LEN_INPUT;
  in.function = PP_INPUT_INCLUDE;
  int32_t length = d.include_length;
  if (length > 255) {
    report(9046);
    length = 255;
  }
  in.member_name = d.include_name;
  in.significant_length = static_cast<int16_t>(length);
  if (!d.include_plain) {
    in.origin = PP_INCLUDE_ORIGIN{};
    in.origin.position = d.include_position;
    in.origin.flags =
        static_cast<uint8_t>((d.parser_state_bit ? 0x80 : 0) | (d.include_mid_record ? 0x40 : 0));
    in.origin.statement = static_cast<int16_t>(d.include_statement);
  }
  if (d.include_mid_record && !d.include_remainder_saved)
    pushRemainder();
  // Return codes other than 12, 13 and 16 count as an opened member.
  const int32_t rc = callService(run().control->svc_input, &in);
  if (rc == 12 || rc == 13 || rc == 16) {
    if (rc == 16)
      report(9019);
    else
      report(rc == 12 ? 9002 : 9007, d.include_name, length);
    d.include_failed = 1;
    if (d.include_mid_record && !d.include_remainder_saved) {
      popRemainder(nullptr);
      --d.cursor;
      d.include_mid_record = 0;
    }
    return;
  }
  d.parser_state_bit = 0;
  d.include_mid_record = 0;
  ZAMKIOIN();
  // With include_no_fetch set the member is opened but its first record stays unread.
  if (!d.include_plain && !d.include_no_fetch) {
    ZAMKREAD();
    d.pending_record = 1;
  }
}

} // extern "C"
