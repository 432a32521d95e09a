// The listing: page ejects with their headings, skips, listing lines and source lines.
#include "macro_run.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

// Pads with blanks and cuts to the width: a text longer than the target loses its tail, and no
// terminator is written.
void fill(char *target, size_t width, std::string_view text) {
  std::memset(target, ' ', width);
  std::memcpy(target, text.data(), std::min(text.size(), width));
}

void callPrint() {
  MACRO_DRIVER_STATE &d = drv();
  const bool mark = (run().control->option_block->flags & PP_OPT_MARK) || d.report_mark;
  d.print.length = PP_LEN_PRINT;
  d.print.flags = mark ? 0x80 : 0;
  d.print.heading = &d.heading;
  d.print.statement = run().statement_number;
  d.print.file = d.current_position >> 20;
  d.print.line = d.current_position & 0xFFFFF;
  // A refused print is remembered in the driver state and reported as 9306; the line is not tried
  // again.
  if (callService(run().control->svc_print, &d.print) != 0) {
    d.printing_failed = 1;
    report(9306);
  }
}

// Prints the 221-character print line.
void printOneLine() {
  MACRO_DRIVER_STATE &d = drv();
  int32_t length = PRINT_WIDTH;
  // Trailing blanks and nulls are dropped, but not below the right margin plus the 19 columns in
  // front of the record. With margin 72 an otherwise blank line still goes out with 91 characters.
  if (d.right_margin + 20 < PRINT_WIDTH) {
    while (length > 0 && (d.print_line[length - 1] == ' ' || d.print_line[length - 1] == '\0'))
      --length;
    length = std::max<int32_t>(length, d.right_margin + 19);
  }
  // The switch serves one line and is cleared here. For a source line the 19 leading columns are
  // left out, so both the address and the length shift by 19.
  if (d.source_line_switch) {
    d.source_line_switch = 0;
    d.print.function = PP_PRINT_COLUMN20;
    d.print.text = d.print_line + 19;
    d.print.text_length = static_cast<int16_t>(length - 19);
  } else {
    d.print.function = PP_PRINT_LINE;
    d.print.text = d.print_line;
    d.print.text_length = static_cast<int16_t>(length);
  }
  callPrint();
}

// Overwrites the driver's print line, so the line that caused the eject may be put there only
// after the headings are done.
void printHeadingLine(std::string_view text) {
  MACRO_DRIVER_STATE &d = drv();
  fill(d.print_line, PRINT_WIDTH, text);
  std::memset(d.print_line + 140, ' ', PRINT_WIDTH - 140);
  // printOneLine would consume the switch set for the source line still waiting, and send that
  // line as an ordinary one.
  const uint8_t saved = d.source_line_switch;
  d.source_line_switch = 0;
  printOneLine();
  d.source_line_switch = saved;
}

} // namespace

// Pending ejects go first, then pending skips, then the line itself, so skips land below the
// headings of a new page.
void printRoutine() {
  MACRO_DRIVER_STATE &d = drv();
  PP_OPTION_BLOCK &o = *run().control->option_block;
  if (d.pending_ejects > 0) {
    // Reports and the cross-reference print their own column headings below, so the page heading
    // stays blank for them.
    const bool blank = d.in_report || d.in_xref;
    fill(d.heading.text, HEADING_WIDTH,
         blank               ? ""
         : d.line_file_style ? " Line.File"
                             : "Statement");
    d.heading.length = 140;
    for (; d.pending_ejects > 0; --d.pending_ejects) {
      d.print.function = PP_PRINT_PAGE;
      d.print.title = d.title_length > 0 ? &d.title_length : nullptr;
      callPrint();
      if (d.in_report) {
        const uint8_t flags = o.flags;
        const uint8_t mark = d.report_mark;
        // callPrint looks at both the option flag and the report mark; both are off while the
        // report headings print and come back before the message lines.
        o.flags = static_cast<uint8_t>(o.flags & ~PP_OPT_MARK);
        d.report_mark = 0;
        printHeadingLine(run().current_pass <= 1 ? "Macro Percent Messages"
                                                 : "Macro Procedure Messages");
        printHeadingLine("");
        printHeadingLine(d.line_file_style ? "Message     Line.File  Message Description"
                                           : "Message     Statement  Message Description");
        o.flags = flags;
        d.report_mark = mark;
      } else if (d.in_xref) {
        printHeadingLine(run().current_pass <= 1 ? "              Macro Percent Attrib/Xref Table"
                                                 : "            Macro Procedure Attrib/Xref Table");
        printHeadingLine("");
        printHeadingLine("");
        printHeadingLine(d.line_file_style
                             ? "    Line.File Identifier                      Attributes"
                             : " Stmt no      Identifier                      Attributes");
        printHeadingLine("");
      }
    }
    d.pending_ejects = 0;
  }
  if (d.pending_skips > 0) {
    d.print.function = PP_PRINT_SKIP;
    d.print.count = d.pending_skips;
    d.pending_skips = 0;
    callPrint();
  }
  // %PAGE comes here for the page alone, with no line to follow.
  if (d.eject_only)
    return;
  // 140 characters are copied whatever the text's length, so current_text must point to at least
  // that many.
  std::memcpy(d.print_line, d.current_text ? d.current_text : d.source_line, 140);
  std::memset(d.print_line + 140, ' ', PRINT_WIDTH - 140);
  printOneLine();
  std::memset(d.source_line, ' ', sizeof d.source_line);
}

// Needs both the listing and SOURCE on. The statement number goes to columns 9 to 16 and the
// record to column 20 onward, which is where printOneLine cuts.
void listSourceLine() {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.listing_on || !d.source || d.fetched_kind == 1 || d.restored_remainder)
    return;
  std::memset(d.source_line, ' ', sizeof d.source_line);
  decimalField(run().statement_number, d.source_line + 8, 8);
  std::memcpy(d.source_line + 19, d.current, RECORD_WIDTH);
  d.source_line_switch = 1;
  d.current_text = d.source_line;
  printRoutine();
  d.current_text = nullptr;
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKPRNT() {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = drv();
  // Report lines and rescan listing print whatever the listing state is; other lines need the
  // listing and SOURCE.
  if (!d.in_report && !d.rescan_listing && !(d.listing_on && d.source))
    return;
  // The callers' carriage control n asks for n - 1 blank lines first.
  if (r.carriage_control > 1)
    d.pending_skips = static_cast<int16_t>(d.pending_skips + r.carriage_control - 1);
  char text[140];
  std::memcpy(text, r.print_line, sizeof text);
  d.current_text = text;
  printRoutine();
  // The text is a local array, so the pointer must be gone before returning.
  d.current_text = nullptr;
}

} // extern "C"
