// ZAMKIANS: an ANSWER statement or BLOCKANSWER group: its options place the output, its texts
// are rescanned into the output records, MESSAGE into the listing.
#include "macro_activation.h"
#include "macro_code.h"
#include "macro_interpreter.h"
#include "macro_storage.h"

#include <algorithm>

using namespace pp::macro;

namespace {

// Carries out an ANSWER statement or a BLOCKANSWER group by walking the items that follow it. The
// first loop mostly gathers options, though PAGE and line items write at once. The options are
// then applied in a fixed order: skip, margins, column, return code. After that the texts go
// through rescanText into the records and the message into the listing. The margins and the output
// end are changed in the shared driver state for the length of the statement and put back at the
// end.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_INSTRUCTION current() { return {run().cursor.address}; }

// given tells an option that was written from one left out. error marks an operand that gave no
// FIXED value, so the code applying the option can choose a substitute.
struct Option {
  bool given = false;
  bool error = false;
  int32_t value = 0;
};

Option fixedOption(int32_t at) {
  Option o;
  o.given = true;
  o.error = !fixedOperand(current().operand(at), o.value);
  return o;
}

char *record() { return run().driver.ring[run().driver.ring_slot - 1]; }

// The current record, blanked after the position, is written; the next starts at the left margin.
void writeRecord() {
  MACRO_DRIVER_STATE &d = run().driver;
  // The cursor marks the end of what was written, so the rest of the record is blanked here,
  // whatever the slot held before.
  if (d.out_cursor < RECORD_WIDTH)
    std::memset(record() + d.out_cursor, ' ', static_cast<size_t>(RECORD_WIDTH - d.out_cursor));
  // A record with no text has not been given a source position by put, so it gets one here.
  if (!d.slot_started) {
    d.ring_position[d.ring_slot - 1] = d.current_position;
    d.slot_started = 1;
  }
  ZAMKWUT1();
}

// Columns count from 1 and the cursor from 0. With the cursor at 4, moveTo(10) blanks positions 4
// to 8 and leaves the cursor at 9. Moving left blanks nothing, so callers usually write the record
// first.
void moveTo(int32_t column) {
  MACRO_DRIVER_STATE &d = run().driver;
  const int32_t at = std::clamp(column - 1, 0, RECORD_WIDTH - 1);
  while (d.out_cursor < at)
    record()[d.out_cursor++] = ' ';
  d.out_cursor = at;
}

int32_t column() { return run().driver.out_cursor + 1; }

} // namespace

extern "C" void ZAMKIANS() {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = r.driver;
  INTERPRETER_STATE &in = r.interpreter;
  const int16_t source_left = d.left_margin, source_right = d.right_margin;
  const int32_t saved_end = d.out_end;
  // In a nested activation the answer goes on from the current position, not from a new home
  // column, unless an option below moves it.
  if (*ZAMKUTR(r.activation, AR_FLAGS1) & AR_NESTED)
    in.answer_continues = 1;
  // Read before the loop, because ZAMKTXTO brings other items to the cursor.
  const bool repeating = current().opcode() == OP_BLOCKANSWER;

  Option col, skip, level, left, right;
  bool page = false, margins = false, margin_warning = false, text_ready = false;
  bool has_message = false;
  // Mode bits for rescanText: 0x40 scans replaced values again, 0x20 replaces names without
  // scanning variable values again, 0 copies the text as it is.
  uint8_t mode = 0x40;
  VALUE_DESCRIPTOR text{}, message{};
  for (;;) {
    ZAMKTXTO(0);
    if (r.cursor.address == nullptr)
      break;
    const MACRO_INSTRUCTION item = current();
    const uint8_t opcode = item.opcode();
    if (opcode == OP_ANSWER_END)
      break;
    switch (opcode) {
    case OP_ANSWER_COLUMN:
      col = fixedOption(AN_VALUE);
      break;
    case OP_ANSWER_SKIP:
      skip = fixedOption(AN_VALUE);
      break;
    case OP_ANSWER_MSGLEVEL:
      level = fixedOption(AN_VALUE);
      break;
    case OP_ANSWER_MARGINS: {
      margins = true;
      left = fixedOption(AN_LEFT);
      if (left.error) {
        left.value = source_left;
        margin_warning = true;
      }
      const VALUE_DESCRIPTOR r_operand = item.operand(AN_RIGHT);
      right = fixedOption(AN_RIGHT);
      // A right margin left out takes the source margin without a message; an erroneous one takes
      // it too but asks for the warning.
      if (r_operand.flags == 0 || right.error) {
        margin_warning = margin_warning || right.error;
        right.value = source_right;
      }
      break;
    }
    case OP_ANSWER_OPTIONS: {
      const uint8_t flags = item.at[AN_FLAGS];
      if (flags & AF_PAGE) {
        // Text already in the record is written first, so that %PAGE; gets a record of its own.
        if (column() > d.left_margin)
          writeRecord();
        in.answer_continues = 0;
        for (char c : std::string("%PAGE;"))
          record()[d.out_cursor++] = c;
        writeRecord();
        page = true;
        // The page change replaces a skip read before it, and the page flag below suppresses a
        // skip without a count.
        skip = Option{};
      }
      // SKIP without a count means one line.
      if ((flags & AF_SKIP) && !page)
        skip = Option{true, false, 1};
      if (flags & AF_MARGINS) {
        margins = true;
        // MARGINS without operands runs from the column of the invocation to the source's right
        // margin.
        left = Option{true, false, in.invocation_column};
        right = Option{true, false, source_right};
      }
      if (flags & AF_MSGLEVEL)
        level = Option{true, false, 4};
      // NOSCAN wins over SCAN; with neither, values are scanned again.
      mode = (flags & AF_NOSCAN) ? 0 : (flags & AF_SCAN) ? 0x20 : 0x40;
      break;
    }
    case OP_ANSWER_MESSAGE:
      has_message = true;
      message = item.operand(AN_VALUE);
      break;
    case OP_ANSWER_TEXT:
      text = item.operand(AN_VALUE);
      text_ready = true;
      break;
    case OP_ANSWER_LINE:
      writeRecord();
      break;
    case OP_MACLIST:
    case OP_PARAMETER:
    case OP_PARAMETER_INIT:
      ZAMKIKEY();
      break;
    // Other items, such as those that compute an operand, can stand between the options and are
    // run where they occur.
    default:
      ZAMKIEXP();
      break;
    }
    // A group stops at its first text, so its options are applied once before any text is written.
    // A single ANSWER reads on, since options may follow its text.
    if (repeating && text_ready)
      break;
  }

  if (skip.given) {
    in.answer_continues = 0;
    int32_t n = skip.value;
    // A count outside 1 to 256 is reported and taken as 1. For 3, the current record is written
    // and then two more without answer text.
    if (skip.error || n < 1 || n > 256) {
      report(8323);
      n = 1;
    }
    for (int32_t i = 0; i < n; ++i)
      writeRecord();
  }
  if (margins) {
    int32_t l = left.value, rr = right.value;
    bool replaced = margin_warning;
    // Margins can narrow the source margins but not widen them. With a source of 2 to 72, a
    // request for 1 to 80 becomes 2 to 72 with one 8343; a request for 60 to 50 is crossed and
    // also falls back to 2 to 72.
    if (l < std::min<int32_t>(source_left, d.left_margin)) {
      l = std::min<int32_t>(source_left, d.left_margin);
      replaced = true;
    }
    if (rr > std::max<int32_t>(source_right, d.right_margin)) {
      rr = std::max<int32_t>(source_right, d.right_margin);
      replaced = true;
    }
    if (rr < l) {
      l = source_left;
      rr = source_right;
      replaced = true;
    }
    if (replaced)
      report(8343);
    d.left_margin = static_cast<int16_t>(l);
    d.right_margin = static_cast<int16_t>(rr);
    // The right margin is a column counted from 1, which equals the first cursor position past it
    // counted from 0.
    d.out_end = rr;
  }
  if (col.given) {
    int32_t c = col.value;
    // With MARGINS the column must lie between the new margins, otherwise between 1 and the right
    // margin. This is why the margins are set first.
    if (margins ? (c < d.left_margin || c > d.right_margin)
                : (col.error || c < 1 || c > d.right_margin)) {
      c = margins ? d.left_margin : in.invocation_column;
      report(8352);
    }
    // A column to the left of the cursor can only be reached in the next record.
    if (c < column())
      writeRecord();
    moveTo(c);
  } else if (!in.answer_continues) {
    if (margins) {
      if (column() > d.left_margin)
        writeRecord();
      else
        moveTo(d.left_margin);
    } else {
      // The home column is where the macro was invoked, and at least 1.
      const int32_t home = std::max<int32_t>(in.invocation_column, 1);
      if (column() > home)
        writeRecord();
      moveTo(home);
    }
  }
  // The next ANSWER carries on in the same record unless it has an option that moves it or the
  // flag is cleared before then.
  in.answer_continues = 1;
  if (level.given) {
    int32_t m = level.value;
    // Levels run from 0 to 12. Anything else is reported and counts as 4, the level a message
    // without MSGLEVEL also gets.
    if (level.error || m < 0 || m > 12) {
      report(8342);
      m = 4;
    }
    mergeReturnCode(m);
  } else if (has_message) {
    mergeReturnCode(4);
  }
  if (text_ready) {
    // A full record is written first, so that start below is a column that can still take text.
    if (d.out_cursor >= d.out_end)
      writeRecord();
    // Later texts of the group are lined up at the column where the first one began.
    const int32_t start = column();
    rescanText(text, mode);
    if (repeating) {
      bool line_break = false;
      for (;;) {
        ZAMKTXTO(0);
        if (r.cursor.address == nullptr || current().opcode() == OP_ANSWER_END)
          break;
        const uint8_t opcode = current().opcode();
        if (opcode == OP_ANSWER_LINE) {
          writeRecord();
          // After a line item the cursor may stand at the left margin, where the test below would
          // write nothing. The flag makes the next text end that record as well.
          line_break = true;
        } else if (opcode == OP_ANSWER_TEXT) {
          if (column() > d.left_margin || line_break)
            writeRecord();
          line_break = false;
          moveTo(start);
          rescanText(current().operand(AN_VALUE), mode);
        } else if (opcode == OP_MACLIST || opcode == OP_PARAMETER || opcode == OP_PARAMETER_INIT) {
          ZAMKIKEY();
        } else {
          ZAMKIEXP();
        }
      }
    }
  }
  // The added 0x80 sends the text to the listing and leaves the output record alone.
  if (has_message)
    rescanText(message, static_cast<uint8_t>(mode | 0x80));
  // The changed margins held for this statement only.
  d.left_margin = source_left;
  d.right_margin = source_right;
  d.out_end = saved_end;
}
