// ZAMKDINC: %INCLUDE inside a macro procedure. The member's records become procedure text at once;
// a marker on the member-name stack brings the reading back to the procedure after the statement.
#include "macro_procedure_parser.h"
#include "macro_run.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace pp::macro;

extern "C" void ZAMKDINC(int16_t) {
  MACRO_RUN_STATE &r = *currentRun();
  MACRO_DRIVER_STATE &d = r.driver;
  PROCEDURE_TOKEN &t = r.procedure_token;
  // The member named first (blanks and what follows them end the name).
  std::string text;
  if (t.string_table != 0 && t.raw_length > 0)
    text.assign(reinterpret_cast<const char *>(ZAMKUTR(t.string_table, 0)),
                static_cast<size_t>(t.raw_length));
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos)
    return;
  const std::string name = text.substr(start, text.find_first_of(" ,;", start) - start);
  // A character the tokenizer read after the ";" belongs to the rest of the record.
  if (t.pending >= 0 && d.cursor > 0 &&
      static_cast<uint8_t>(d.current[d.cursor - 1]) == static_cast<uint8_t>(t.pending))
    --d.cursor;
  t.pending = -1;
  const bool rest = std::any_of(d.current + std::min(d.cursor, d.end), d.current + d.end,
                                [](char c) { return c != ' '; });
  d.include_mid_record = rest ? 1 : 0;
  d.include_name = name.data();
  d.include_length = static_cast<int32_t>(name.size());
  d.include_position = d.current_position;
  d.include_statement = r.statement_number;
  d.include_failed = 0;
  d.include_remainder_saved = 0;
  d.include_no_fetch = 0;
  char including[RECORD_WIDTH];
  std::memcpy(including, d.current, RECORD_WIDTH);
  // A member that cannot be opened leaves the procedure's text where it was: the cursor
  // already stands at the rest of the record, and the step back the source input takes for
  // open code would read the statement's last character again (or, at a record's start,
  // before the record).
  const int32_t cursor = d.cursor;
  ZAMKINC();
  d.include_name = nullptr;
  d.include_mid_record = 0;
  if (d.include_failed) {
    d.include_failed = 0;
    d.cursor = cursor;
    return;
  }
  // The including record's columns outside the margins stay with the output record, which now
  // holds included text.
  char *slot = d.ring[d.ring_slot - 1];
  std::memcpy(slot, including, static_cast<size_t>(d.left_margin - 1));
  std::memcpy(slot + d.right_margin, including + d.right_margin,
              static_cast<size_t>(RECORD_WIDTH - d.right_margin));
  d.outer_kept = 1;
  ZAMKEINC(998);
  d.pending_record = 0;
  ZAMKRDPT();
}
