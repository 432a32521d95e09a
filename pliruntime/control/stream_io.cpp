// Stream statements: statement start, the item routine, line building, SKIP,
// LINE, PAGE and ENDPAGE on PRINT files, the record routines of disk stream
// files and the end of GET/PUT STRING.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"
#include "rdx.h"
#include "stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Builds output lines and fetches input records for stream statements. pliPutStart or pliGetStart
// selects the block, resets the request and carries out PAGE, LINE and SKIP; pliStreamItem then
// handles each item and, on the ending call, releases what the statement holds. Text gathers at
// fcb->current until the record routine kept in fcb->nodes_used writes the line and resets
// position. On PRINT files the carriage control in the byte before the text belongs to the line
// still being built, so a control operation first writes that line and then sets the byte for the
// next.
constexpr const char kAsaByLines[] = "+ 0-";

// The last console output line ended with ':' (it stands for the prompt).
bool g_console_prompted = false;
// A PRINT file whose carriage controls become line ends writes a line's end
// in front of the next line: the file whose last line is still open on its
// device, and the one whose line a message ended early (its next line then
// omits that end).
const PLI_FCB *g_line_open = nullptr;
const PLI_FCB *g_line_ended = nullptr;
bool sameline() { return (ORXPPTCA[1] & 0x02) != 0; }

// The console file whose last PUT left a partial line; console GETs show it
// before they read.
PLI_FCB *g_pending_line_file = nullptr;

constexpr int32_t kConsoleLineLimit = 32767;

bool has(uint32_t a, uint32_t bit) { return (a & bit) != 0; }
bool is_print(const PLI_FCB *fcb) { return has(fcb->attributes, PLI_ATTR_PRINT); }
bool is_string(const PLI_FCB *fcb) { return has(fcb->attributes, PLI_ATTR_STRING); }
bool is_console(const PLI_FCB *fcb) { return !is_string(fcb) && (fcb->line_flags & 0x01) != 0; }
// Flag 0x80 lasts until the first line or record is transferred or a control operation finishes;
// it lets a first SKIP leave out the end of a line that does not exist.
bool fresh(const PLI_FCB *fcb) { return (fcb->state_flags & 0x80) != 0; }
void clear_fresh(PLI_FCB *fcb) { fcb->state_flags &= static_cast<uint8_t>(~0x80); }

char *line(PLI_FCB *fcb) { return static_cast<char *>(fcb->current); }
void set_asa(PLI_FCB *fcb, char asa) {
  if (!is_string(fcb))
    line(fcb)[-1] = asa;
}

PLI_STREAM_RECORD_ROUTINE record_routine(PLI_FCB *fcb) {
  return reinterpret_cast<PLI_STREAM_RECORD_ROUTINE>(fcb->nodes_used);
}

void error(const PLI_FCB *fcb, int32_t subcode) {
  ORXPERRF(PLI_ERROR, 237, subcode, fcb != nullptr ? fcb->file : nullptr);
}

// The block a statement runs on: the string block, or the file's open block.
PLI_FCB *statement_block(PLI_STREAM_ARGUMENTS *args) {
  PLI_STREAM_REQUEST *request = args->request;
  if (!(request->flags & PLI_STREAM_STRING) || request->fcb == nullptr)
    request->fcb = reinterpret_cast<PLI_FCB *>(pliFileBlock(args->file)->self);
  return request->fcb;
}

// Raises ENDPAGE once; when no ON-unit was entered the new page starts.
bool raise_endpage(PLI_FCB *fcb) {
  // The pending flag is set before the condition is raised, so lines written by the ON-unit do not
  // raise ENDPAGE again. It stays set after an ON-unit returns, until a new page starts.
  fcb->stream_flags |= 0x80;
  fcb->line_number = fcb->page_size + 1;
  if (ORXPERRE(PLI_ENDPAGE, 22, 0, fcb->file) == 1) {
    ++fcb->page_number;
    fcb->stream_flags &= ~0x80u;
    fcb->line_number = 1;
    set_asa(fcb, '1');
    return true;
  }
  return false;
}

void end_line_of(PLI_FCB *fcb);

// PAGELENGTH of the tab table in effect: the lines of a terminal page (0: the
// terminal has no pages).
int32_t page_length(const PLI_FCB *fcb) {
  const auto *tabs = static_cast<const uint16_t *>(fcb->tab_table);
  return tabs != nullptr ? tabs[3] : 0;
}

// While set, the record routine leaves LINENO alone: the console's line
// control has counted the lines it writes.
bool g_lines_counted = false;

// Standard output has had its first line (LRMSKIP).
bool g_stdout_started = false;

// Writes n line ends on a console file, counted already.
void console_line_ends(PLI_FCB *fcb, int32_t n) {
  const bool saved = g_lines_counted;
  g_lines_counted = true;
  for (int32_t i = 0; i < n; ++i)
    end_line_of(fcb);
  g_lines_counted = saved;
}

// A transmission error recorded on an output stream file: raised again
// (only cleared while CLOSE releases the file); true when one was.
bool raised_again(PLI_FCB *fcb) {
  if (!(fcb->state_flags & 0x02))
    return false;
  // Flag 0x10 suppresses the conditions while the error flag is still cleared. In either case true
  // tells the caller to give up the line.
  if (!(fcb->state_flags & 0x10)) {
    ORXPERRF(PLI_TRANSMIT, 20, 1, fcb->file);
    error(fcb, 3);
  }
  fcb->state_flags &= static_cast<uint8_t>(~0x02);
  return true;
}

void write_failed(PLI_FCB *fcb) {
  // Recorded before the conditions are raised: if an ON-unit leaves by GO TO, the next write or
  // PUT still finds the error.
  fcb->state_flags |= 0x02;
  ORXPERRF(PLI_TRANSMIT, 20, 1, fcb->file);
  error(fcb, 3);
}

// ENDPAGE after a line of a PRINT file is written. Without an ON-unit a
// terminal page is filled up to its PAGELENGTH.
void endpage_test(PLI_FCB *fcb, bool print) {
  // With a page size of 60 the test acts once LINENO has reached 61, and not again while an
  // ENDPAGE is pending.
  if (!print || (fcb->stream_flags & 0x80) || (fcb->state_flags & 0x20) ||
      fcb->line_number <= fcb->page_size)
    return;
  if (raise_endpage(fcb) && is_console(fcb)) {
    // A page size of 60 on a 66-line terminal leaves 6 blank lines to write. They go out with a
    // blank control and uncounted; the new page's '1' is then put back for its first line.
    const int32_t extra = page_length(fcb) - fcb->page_size;
    const char asa = line(fcb)[-1];
    const int32_t position = fcb->position;
    if (extra > 0 && position == 0) {
      set_asa(fcb, ' ');
      const bool saved = g_lines_counted;
      g_lines_counted = true;
      for (int32_t i = 0; i < extra; ++i)
        record_routine(fcb)(fcb);
      g_lines_counted = saved;
      set_asa(fcb, asa);
    }
  }
}

// Writes the current line with LINENO 0, so that it neither counts nor
// raises ENDPAGE.
void write_uncounted(PLI_FCB *fcb) {
  const int32_t saved = fcb->line_number;
  // Both the counting in the record routines and endpage_test ignore a zero LINENO; SKIP and PAGE
  // set the number themselves afterwards.
  fcb->line_number = 0;
  record_routine(fcb)(fcb);
  fcb->line_number = saved;
}

void end_line_of(PLI_FCB *fcb) {
  if (is_string(fcb)) {
    error(fcb, 2);
    return;
  }
  if (is_console(fcb)) {
    // With SAMELINE the line end goes in front of the line.
    if (sameline())
      fcb->sharing_flags |= 0x02;
    // The flag is spent here. If text has been added since the flush, position is above 0 and the
    // line is written as usual.
    const bool flushed = (fcb->line_flags & 0x10) && fcb->position == 0;
    fcb->line_flags &= static_cast<uint8_t>(~0x10);
    if (flushed)
      return; // the prompt flush wrote the line already
  }
  record_routine(fcb)(fcb);
}

// Writes the partial line of the terminal pending-line file, so that a
// prompt is shown before the reply is read.
void end_pending_console_line() {
  PLI_FCB *pending = g_pending_line_file;
  if (pending == nullptr || pending->position == 0 || pending->nodes_used == nullptr)
    return;
  record_routine(pending)(pending);
  // Makes end_line_of swallow the next line end, which would otherwise write an empty line after
  // the prompt.
  pending->line_flags |= 0x10;
}

// SKIP(n) on a non-PRINT file: n line ends, or n records skipped on input.
void skip_plain(PLI_STREAM_REQUEST *request, PLI_FCB *fcb, int32_t n, bool from_skip) {
  n = std::max(n, 1);
  const bool output = !has(fcb->attributes, PLI_ATTR_INPUT);
  // On an unused output file SKIP(1) writes nothing and SKIP(3) ends two lines, since there is no
  // earlier line to end.
  if (output && fresh(fcb) && from_skip)
    --n;
  for (int32_t i = 0; i < n; ++i) {
    if (output) {
      end_line_of(fcb);
    } else if (record_routine(fcb)(fcb) < 0) {
      // End of file ends the statement: the inactive request makes later edit items do nothing,
      // and the remaining records are not tried.
      request->active = 0;
      ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
      return;
    } else {
      pli::scan_record(fcb);
    }
  }
  clear_fresh(fcb);
}

enum class Control { kSkip, kLine, kPage };

// SKIP, LINE and PAGE on a console file: terminal pages of PAGELENGTH lines.
void console_control(PLI_STREAM_REQUEST *request, PLI_FCB *fcb, Control operation, int32_t n,
                     bool from_skip) {
  const bool print = is_print(fcb);
  const bool input = has(fcb->attributes, PLI_ATTR_INPUT);
  if (!print && operation != Control::kSkip) {
    error(fcb, 4);
    return;
  }
  const int32_t length = page_length(fcb);
  const int32_t size = fcb->page_size;
  const bool pending = (fcb->stream_flags & 0x80) != 0;
  const bool skip0 = (fcb->line_flags & 0x40) != 0;
  int32_t &lineno = fcb->line_number;
  // Input moves by one record whatever n is; output writes at least one line end, and at most
  // three when the terminal has no pages.
  if (!print) {
    n = input ? 1 : std::max(n, 1);
    if (length == 0 && n > 3)
      n = 3;
  } else if (operation == Control::kPage) {
    // PAGE turns into line ends. An untouched first line needs none. With page size 60 and LINENO
    // 10 it takes 51 to get one past the page; with ENDPAGE pending at LINENO 61 on a 66-line
    // terminal it takes 66 - 61 + 1 = 6.
    if (length == 0) {
      n = 3;
    } else if (lineno < 2 && fcb->position == 0) {
      n = 0;
      lineno = 1;
    } else if (lineno % length == 0) {
      n = 1;
      lineno = 0;
    } else if (!pending) {
      n = size - lineno + 1;
    } else {
      n = length - lineno % length + 1;
    }
  } else if (operation == Control::kSkip) {
    if (n < 1)
      n = skip0 ? 0 : 1;
    if (length == 0 && n > 3)
      n = 3;
    if (lineno + n > size && !pending)
      n = size - lineno + 1;
  } else if (length == 0) {
    n = 3;
  } else {
    n -= lineno;
    while (size > 0 && (n < 0 || (n == 0 && fcb->position > 0)))
      n += size;
  }
  if (print && length > 0 && operation != Control::kPage && lineno + n > size && lineno <= size)
    n = size - lineno + 1;
  // Counted before the line ends are written, which is why console_line_ends stops the record
  // routine from counting them too.
  if (print)
    lineno += n;
  if (skip0) {
    // SKIP(0) writes no line end: flag 0x04 holds it back, and position 0 makes the following text
    // overlay the line being built.
    if (n < 1) {
      fcb->stream_flags |= 0x04; // the terminal page end is emitted
      fcb->position = 0;
    } else {
      fcb->stream_flags &= ~0x04u;
    }
  }
  if ((fcb->line_flags & 0x04) && !input && fresh(fcb) && (request->flags & PLI_STREAM_COMPILED) &&
      operation == Control::kSkip && from_skip) {
    // LRMSKIP: the first line of standard output gets no line end before it.
    if (!g_stdout_started)
      n = std::max(n - 1, 0);
    if (fcb->device_code == 7)
      g_stdout_started = true;
  }
  if (input) {
    for (int32_t i = 0; i < n; ++i) {
      if (record_routine(fcb)(fcb) < 0) {
        request->active = 0;
        ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
        return;
      }
      pli::scan_record(fcb);
    }
  } else if (!(fcb->stream_flags & 0x04)) {
    console_line_ends(fcb, n);
  }
  if (operation == Control::kPage) {
    lineno = 1;
    ++fcb->page_number;
    fcb->stream_flags &= ~0x80u;
  }
  clear_fresh(fcb);
}

} // namespace

namespace pli {

void put_item_text(PLI_STREAM_REQUEST *request, std::string text) {
  const PLI_FCB *fcb = request->fcb;
  if ((fcb->sharing_flags & 0x40) && !is_console(fcb) && !(request->flags & PLI_STREAM_EBCDIC))
    pliAsciiToEbcdic(text.data(), text.data(), static_cast<int32_t>(text.size()));
  pliPutChars(request, text.data(), static_cast<int32_t>(text.size()));
}

void forget_console_line(const PLI_FCB *fcb) {
  // The file is remembered by address alone, so the entry must go before the block can be reused
  // for another file.
  if (g_pending_line_file == fcb)
    g_pending_line_file = nullptr;
}

void forget_line_end(const PLI_FCB *fcb) {
  if (g_line_open == fcb)
    g_line_open = nullptr;
  if (g_line_ended == fcb)
    g_line_ended = nullptr;
}

// Keeps the number of exceptions already in flight, so that a statement run during another unwind
// is not mistaken for an abandoned one.
StringStatementGuard::StringStatementGuard(PLI_STREAM_REQUEST *request)
    : request_(request), unwinding_(std::uncaught_exceptions()) {}

StringStatementGuard::~StringStatementGuard() {
  if (std::uncaught_exceptions() <= unwinding_)
    return;
  // An abandoned edit-directed statement gives back its pushed format frames.
  if (!(request_->flags & (PLI_STREAM_LIST | PLI_STREAM_DATA)) &&
      request_->format_stack != nullptr) {
    pliFreeFormatFrames(request_);
    request_->format_stack = nullptr;
  }
  PLI_FCB *block = request_->fcb;
  if (block == nullptr || !(request_->flags & PLI_STREAM_STRING) || !is_string(block))
    return;
  request_->fcb = nullptr;
  request_->active = 0;
  void *b = block;
  ORXPPGDL(0, &b);
}

} // namespace pli

extern "C" {

void pliPutChars(PLI_STREAM_REQUEST *request, const char *text, int32_t count) {
  PLI_FCB *fcb = request->fcb;
  // On a file with double-byte support a double-byte character is not split.
  const uint8_t *lead =
      (fcb->format_flags & 0x40) && !is_string(fcb) ? pliDbcsEnvironment->lead_bytes : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    // A lead byte that comes last in the text counts as a single character, since its partner is
    // not there to keep with it.
    const bool pair = lead != nullptr && lead[static_cast<uint8_t>(text[i])] && i + 1 < count;
    // In a line of 80, position 79 has room for a single character, but a pair needs position 78
    // or less.
    if (fcb->position >= fcb->line_size - (pair ? 1 : 0)) {
      pliEndLine(request);
      // For a string, pliEndLine raises an error and leaves position as it was; the rest of the
      // text is then dropped.
      if (fcb->position >= fcb->line_size - (pair ? 1 : 0))
        return; // nowhere to put it (the ON-unit returned)
    }
    line(fcb)[fcb->position++] = text[i];
    if (pair)
      line(fcb)[fcb->position++] = text[++i];
    fcb->sharing_flags |= 0x20;
  }
}

void pliPutBlanks(PLI_STREAM_REQUEST *request, int32_t count) {
  const char blank = (request->fcb->sharing_flags & 0x40) ? 0x40 : ' ';
  for (int32_t i = 0; i < count; ++i)
    pliPutChars(request, &blank, 1);
}

void pliEndLine(PLI_STREAM_REQUEST *request) { end_line_of(request->fcb); }

void pliTabToNext(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  const auto *tabs = static_cast<const uint16_t *>(fcb->tab_table);
  const int32_t n = tabs != nullptr ? tabs[7] : 0;
  // An empty line already stands at its first stop, so nothing is done at position 0; this also
  // ends the loop after a line end.
  while (fcb->position > 0) {
    const int32_t p = fcb->position;
    // At the line's edge, past the last stop or without stops, the start of the next line serves
    // as the tab.
    if (p >= fcb->line_size || n == 0 || p >= tabs[7 + n]) {
      pliEndLine(request);
      continue;
    }
    int32_t tab = 0;
    for (int32_t i = 1; i <= n && tab == 0; ++i)
      if (tabs[7 + i] > p)
        tab = tabs[7 + i];
    // With the default stops, position 10 takes 25 - 10 - 1 = 14 blanks, so the next character
    // lands in column 25. At position 24 the stop is again 25 and no blank is needed.
    if (tab - 1 > fcb->line_size)
      pliEndLine(request);
    else
      pliPutBlanks(request, tab - p - 1);
    return;
  }
}

void pliSkipLines(PLI_STREAM_REQUEST *request, int32_t n) {
  PLI_FCB *fcb = request->fcb;
  n = std::max(n, 0);
  write_uncounted(fcb);
  do {
    // A control byte can advance three lines at most. SKIP(5) sets '-' for 3, writes that as an
    // empty line, then sets '0' for 2. SKIP(0) makes one pass and sets '+', which overprints.
    const int32_t step = std::min(n, 3);
    fcb->line_number += step;
    if (fcb->line_number > fcb->page_size && !(fcb->stream_flags & 0x80)) {
      // The rest of the skip is dropped once the page overflows; with no ON-unit, raise_endpage
      // has set '1' for the next line.
      raise_endpage(fcb);
      break;
    }
    set_asa(fcb, kAsaByLines[step]);
    n -= step;
    if (n > 0) {
      // Writing the empty line adds one to LINENO, but the step has counted it already.
      --fcb->line_number;
      record_routine(fcb)(fcb);
    }
  } while (n > 0);
  fcb->sharing_flags |= 0x20;
}

void pliNewPage(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  // With ENDPAGE pending and no text gathered, the empty line is left out before the new page.
  if (!((fcb->stream_flags & 0x80) && fcb->position == 0))
    write_uncounted(fcb);
  ++fcb->page_number;
  fcb->stream_flags &= ~0x80u;
  set_asa(fcb, '1');
  fcb->line_number = 1;
  fcb->sharing_flags |= 0x20;
}

void pliStreamControl(PLI_STREAM_REQUEST *request) {
  PLI_FCB *fcb = request->fcb;
  if (is_string(fcb)) {
    error(fcb, 4);
    return;
  }
  enum { kSkip, kLine, kPage } operation;
  int32_t n = request->option_count;
  bool from_skip = true;
  if (request->call_flags & 0x80) {
    // A control format item.
    const auto *item = reinterpret_cast<const PLI_FORMAT_ITEM *>(
        (request->flags & PLI_STREAM_GET) ? request->source.type : request->target.type);
    n = item->width;
    operation = item->code == 104 ? kSkip : item->code == 108 ? kLine : kPage;
  } else if (request->flags & PLI_STREAM_PAGE) {
    operation = kPage;
    // Dropped so that a later call for LINE or SKIP of the same statement does not choose PAGE
    // again.
    request->flags &= static_cast<uint16_t>(~PLI_STREAM_PAGE);
  } else if (request->flags & PLI_STREAM_SKIP) {
    operation = kSkip;
  } else {
    operation = kLine;
    from_skip = false;
  }
  if (is_console(fcb)) {
    console_control(request, fcb,
                    operation == kSkip   ? Control::kSkip
                    : operation == kLine ? Control::kLine
                                         : Control::kPage,
                    n, from_skip);
    return;
  }
  if (!is_print(fcb)) {
    if (operation != kSkip) {
      error(fcb, 4);
      return;
    }
    skip_plain(request, fcb, n, from_skip);
    return;
  }
  if (operation == kPage) {
    pliNewPage(request);
  } else if (operation == kSkip) {
    if (fresh(fcb) && fcb->position == 0) {
      if (n > 1)
        pliSkipLines(request, n - 1);
    } else {
      pliSkipLines(request, n);
    }
  } else {
    n = std::max(n, 1);
    if (n == fcb->line_number && fcb->position == 0) {
      // already there
    } else if (n > fcb->line_number) {
      pliSkipLines(request, n - fcb->line_number);
    } else if (fcb->stream_flags & 0x80) {
      fcb->stream_flags &= ~0x80u;
      pliNewPage(request);
    } else {
      pliSkipLines(request, fcb->page_size + 1 - fcb->line_number);
    }
  }
  clear_fresh(fcb);
}

intptr_t pliPutStart(void *argument) {
  auto *args = static_cast<PLI_STREAM_ARGUMENTS *>(argument);
  PLI_STREAM_REQUEST *request = args->request;
  PLI_FCB *fcb = statement_block(args);
  if (request->flags & PLI_STREAM_GET) {
    pliFileCall(&fcb->head, PLI_OP_INVALID, argument);
    return 0;
  }
  if (fcb->state_flags & 0x02) {
    error(fcb, 3);
    return 0;
  }
  request->call_flags = 0;
  request->item_count = 0;
  request->work = 0;
  request->format_stack = nullptr;
  fcb->request = request;
  fcb->count = 0;
  if (!is_string(fcb)) {
    if (!is_print(fcb) && (request->flags & (PLI_STREAM_PAGE | PLI_STREAM_LINE))) {
      error(fcb, 4);
      return 0;
    }
    if (is_print(fcb)) {
      if (fresh(fcb)) {
        if (!is_console(fcb) || page_length(fcb) != 0)
          fcb->line_number = 1;
        fcb->page_number = 1;
        set_asa(fcb,
                (fcb->statement_flags & 0x02) || (request->flags & PLI_STREAM_PAGE) ? '1' : '+');
        fcb->sharing_flags |= 0x20;
      }
      // PAGE comes before LINE, whose number is then counted on the new page, and SKIP moves on
      // from there.
      if (request->flags & PLI_STREAM_PAGE)
        pliStreamControl(request);
      if (request->flags & PLI_STREAM_LINE) {
        const uint16_t saved = request->flags;
        // pliStreamControl tests SKIP before LINE, so SKIP is hidden for this call and restored
        // for its own turn below.
        request->flags &= static_cast<uint16_t>(~PLI_STREAM_SKIP);
        pliStreamControl(request);
        request->flags = saved;
      }
    }
    if (request->flags & PLI_STREAM_SKIP) {
      if (is_console(fcb) && g_pending_line_file != fcb)
        end_pending_console_line();
      pliStreamControl(request);
    }
  }
  request->active = 1;
  return 0;
}

intptr_t pliGetStart(void *argument) {
  auto *args = static_cast<PLI_STREAM_ARGUMENTS *>(argument);
  PLI_STREAM_REQUEST *request = args->request;
  PLI_FCB *fcb = statement_block(args);
  request->call_flags = 0;
  request->active = 1;
  if (!(request->flags & PLI_STREAM_GET)) {
    pliFileCall(&fcb->head, PLI_OP_INVALID, argument);
    return 0;
  }
  if ((fcb->state_flags & 0x40) && (request->flags & PLI_STREAM_COMPILED)) {
    request->active = 0;
    ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
    return 0;
  }
  request->item_count = 0;
  request->format_stack = nullptr;
  fcb->request = request;
  fcb->count = 0;
  if ((request->flags & PLI_STREAM_COPY) && request->copy_file != nullptr && !is_string(fcb) &&
      !(fcb->stream_flags & 0x40)) {
    // COPY: the consumed characters from here on go to the COPY file.
    fcb->key_position = reinterpret_cast<intptr_t>(request->copy_file);
    fcb->stream_flags |= 0x40;
    // On input, position counts from 1, so position 5 means the echo begins at offset 4; the clamp
    // keeps the start within the record.
    fcb->record_cell = line(fcb) + std::min(std::max(fcb->position - 1, 0), fcb->line_word);
  }
  // Standard input while a program manager was attached at OPEN is read by
  // the host, which shows no prompt.
  if (is_console(fcb) && !(fcb->device_code == 6 && (fcb->line_flags & 0x02)))
    end_pending_console_line();
  if ((request->flags & PLI_STREAM_SKIP) && !is_string(fcb)) {
    skip_plain(request, fcb, request->option_count, false);
    request->flags &= static_cast<uint16_t>(~PLI_STREAM_SKIP);
  }
  return 0;
}

intptr_t pliStreamItem(void *argument) {
  auto *args = static_cast<PLI_STREAM_ARGUMENTS *>(argument);
  PLI_STREAM_REQUEST *request = args->request;
  // Covers the whole call, because an ON-unit may leave the routines below by GO TO.
  pli::StringStatementGuard guard(request);
  PLI_FCB *fcb = request->fcb;
  const bool ending = (request->call_flags & 0x01) != 0;
  const bool edit = !(request->flags & (PLI_STREAM_LIST | PLI_STREAM_DATA));
  const bool data = (request->flags & PLI_STREAM_DATA) != 0;
  if (ending) {
    const bool get = (request->flags & PLI_STREAM_GET) != 0;
    if (get && !is_string(fcb) && (fcb->stream_flags & 0x40)) {
      pliCopyInputEcho(fcb);
      fcb->stream_flags &= ~0x40u;
    }
    if (edit)
      pliFreeFormatFrames(request);
    if (data && !get)
      pliPutDataEnd(request);
    // A string statement gives up its block. A file GET shows waiting console output; a PUT to a
    // console makes its file the one whose partial line a later GET shows.
    if (is_string(fcb))
      pliStringEnd(request);
    else if (get)
      end_pending_console_line();
    else if (is_console(fcb))
      g_pending_line_file = fcb;
    return 0;
  }
  if (edit) {
    const PLI_FORMAT_ITEM *item = pliNextFormatItem(request);
    if (item == nullptr || !request->active)
      return 0;
    if (request->flags & PLI_STREAM_GET)
      pliGetEditItem(request, item);
    else
      pliPutEditItem(request, item);
    return 0;
  }
  if (data) {
    if (request->flags & PLI_STREAM_GET)
      pliGetData(request);
    else
      pliPutData(request);
    return 0;
  }
  if (request->flags & PLI_STREAM_GET)
    pliGetList(request);
  else
    pliPutListItem(request);
  return 0;
}

void pliStringEnd(PLI_STREAM_REQUEST *request) {
  PLI_FCB *block = request->fcb;
  request->flags &= static_cast<uint16_t>(~PLI_STREAM_STRING);
  if (!(request->flags & PLI_STREAM_GET)) {
    const PLI_DESCRIPTOR *d = request->string_descriptor;
    // The target is completed by its form: a zero byte after the text, the length prefix, or
    // blanks. A fixed string of 8 with 5 characters put gets 3 blanks.
    switch (d->str.form) {
    case PLI_FORM_CHAR_VARYINGZ:
      line(block)[block->position] = 0;
      break;
    case PLI_FORM_CHAR_VARYING:
      pli::store_varying_prefix(request->string, static_cast<uint32_t>(block->position), d);
      break;
    default:
      std::memset(line(block) + block->position, (d->str.flags & PLI_STR_EBCDIC) ? 0x40 : ' ',
                  static_cast<size_t>(std::max(0, block->line_size - block->position)));
      break;
    }
  }
  request->fcb = nullptr;
  void *b = block;
  ORXPPGDL(0, &b);
}

int32_t pliWriteStreamLine(PLI_FCB *fcb) {
  if (raised_again(fcb))
    return 0;
  char *data = line(fcb);
  int32_t n = fcb->position;
  const bool print = is_print(fcb);
  // A translated line turns its carriage control into device characters in front of the text;
  // other PRINT lines carry the control byte itself as their first character.
  const bool translated = print && (fcb->line_flags & 0x80);
  const uint8_t t = fcb->type;
  if (t == 5 && !translated) {
    std::memset(data + n, (fcb->sharing_flags & 0x40) ? 0x40 : ' ',
                static_cast<size_t>(std::max(0, fcb->line_size - n)));
    n = std::max<int32_t>(n, fcb->line_size);
  }
  const bool lf = t == 1 || t == 2 || t == 6 || t == 7; // devices write LF lines
  std::string out;
  if (print && !translated) {
    out += data[-1];
  } else if (translated) {
    // '0' becomes CR LF LF, the end of the line before plus one empty line, and '-' has one LF
    // more. '+' returns without advancing, so the text overprints.
    switch (data[-1]) {
    case '+':
      out = "\r";
      break;
    case '1':
      out = (fcb->stream_flags & 0x20) ? "\r\f" : "\f";
      break;
    case '0':
      out = "\r\n\n";
      break;
    case '-':
      out = "\r\n\n\n";
      break;
    default:
      out = lf ? "\n" : "\r\n";
      break;
    }
  }
  // The last line was ended early by a message, so one line end is taken off the front: '0' keeps
  // one LF of its CR LF LF, while '+' and '1' are unchanged.
  if (translated && g_line_ended == fcb) {
    if (out.rfind("\r\n", 0) == 0)
      out.erase(0, 2);
    else if (out == "\n")
      out.clear();
  }
  g_line_ended = nullptr;
  const bool console = is_console(fcb);
  if (console)
    n = std::min(n, kConsoleLineLimit);
  // SAMELINE: console lines get no line end after them; a line ended as such
  // gets CR LF in front of it instead.
  const bool same_line = console && sameline() && !(fcb->line_flags & 0x02);
  if (same_line && (fcb->sharing_flags & 0x02))
    out.insert(0, "\r\n");
  fcb->sharing_flags &= static_cast<uint8_t>(~0x02);
  out.append(data, static_cast<size_t>(std::max(n, 0)));
  if (!translated && t != 5 && !same_line) {
    if (t == 1 || t == 2)
      out += '\n';
    else
      out += "\r\n";
  }
  // A console's lines are counted by its line control, or here when its
  // terminal has pages.
  if (print && fcb->line_number != 0 && !g_lines_counted &&
      (!console || !translated || page_length(fcb) > 0))
    ++fcb->line_number;
  // A colon also counts when one character, such as a blank, follows it; pliReadConsoleRecord then
  // shows no prompt of its own.
  if (console)
    g_console_prompted = (n >= 1 && data[n - 1] == ':') || (n >= 2 && data[n - 2] == ':');
  const ssize_t written = write(static_cast<int>(fcb->handle), out.data(), out.size());
  if (translated)
    g_line_open = n > 0 ? fcb : nullptr;
  // The block is made ready for a new line before a condition is raised, since an ON-unit may
  // write to the file or leave.
  set_asa(fcb, ' ');
  fcb->position = 0;
  fcb->sharing_flags &= static_cast<uint8_t>(~0x20);
  clear_fresh(fcb);
  if (written != static_cast<ssize_t>(out.size())) {
    write_failed(fcb);
    return 0;
  }
  endpage_test(fcb, print);
  return 0;
}

void ORXPFSHF(PLI_FCB *fcb) {
  const uint32_t a = fcb->attributes;
  if (has(a, PLI_ATTR_STREAM) && has(a, PLI_ATTR_OUTPUT) && !is_string(fcb) && fcb->position > 0 &&
      fcb->nodes_used != nullptr)
    record_routine(fcb)(fcb);
}

intptr_t pliFlushFile(void *argument) {
  auto *request = static_cast<PLI_STATEMENT_REQUEST *>(argument);
  PLI_FILE_BLOCK *block = pliFileBlock(request->file);
  if (block->self != block->owner)
    ORXPFSHF(reinterpret_cast<PLI_FCB *>(block));
  return 0;
}

void ORXPFSHA() {
  for (PLI_FILE_RECORD *r = pliFileRecords(); r != nullptr; r = r->head.link) {
    if (pliFileCall(r->cell, PLI_OP_STATE, nullptr) != PLI_STATE_OPEN)
      continue;
    PLI_STATEMENT_REQUEST request{0, &r->dcl, nullptr};
    pliFileCall(r->cell, PLI_OP_FLUSH, &request);
  }
}

void pliEndSysprintLine() {
  for (PLI_FILE_RECORD *r = pliFileRecords(); r != nullptr; r = r->head.link) {
    if (r->name_length != 8 || std::memcmp(r->name, "SYSPRINT", 8) != 0)
      continue;
    if (pliFileCall(r->cell, PLI_OP_STATE, nullptr) != PLI_STATE_OPEN)
      return;
    auto *fcb = reinterpret_cast<PLI_FCB *>(r->cell);
    if (has(fcb->attributes, PLI_ATTR_OUTPUT) && fcb->position > 0 && fcb->nodes_used != nullptr)
      record_routine(fcb)(fcb);
    // The message then starts on a line of its own.
    if (g_line_open == fcb) {
      const bool lf = fcb->type == 1 || fcb->type == 2 || fcb->type == 6 || fcb->type == 7;
      const char *end = lf ? "\n" : "\r\n";
      const size_t length = lf ? 1 : 2;
      // Noted when the write succeeded, so that the file's next line leaves out the end it would
      // have put first.
      if (write(static_cast<int>(fcb->handle), end, length) == static_cast<ssize_t>(length))
        g_line_ended = fcb;
      g_line_open = nullptr;
    }
    return;
  }
}

int32_t pliReadConsoleRecord(PLI_FCB *fcb) {
  clear_fresh(fcb);
  fcb->stream_flags &= ~0x08u;
  if (fcb->state_flags & 0x40)
    return -1;
  const int fd = static_cast<int>(fcb->handle);
  // A colon from the program's own last line takes the place of this prompt. With SAMELINE the ':'
  // goes out without its LF.
  if ((fcb->line_flags & 0x20) && !g_console_prompted) {
    static const char kPrompt[] = ":\n";
    [[maybe_unused]] const ssize_t shown = write(1, kPrompt, sameline() ? 1 : 2);
  }
  g_console_prompted = false;
  char *record = fcb->record_buffer;
  const int32_t max = fcb->logical_length;
  int32_t n = 0;
  bool any = false;
  char c = 0;
  // One byte beyond the record length is accepted, which leaves room for the CR of a full line.
  // Reading byte by byte leaves what follows the LF on the descriptor.
  while (n < max + 1) {
    const ssize_t got = read(fd, &c, 1);
    if (got < 0) {
      fcb->state_flags |= 0x02;
      ORXPERRF(PLI_TRANSMIT, 20, 2, fcb->file);
      error(fcb, 3);
      return -1;
    }
    if (got == 0)
      break;
    any = true;
    if (c == '\n')
      break;
    record[n++] = c;
  }
  if (n > 0 && record[n - 1] == '\r')
    --n;
  // Line flag 0x08: the previous line ended with '-'.
  if (!(fcb->line_flags & 0x08) && (!any || (n == 2 && record[0] == '/' && record[1] == '*'))) {
    fcb->state_flags |= 0x40;
    fcb->line_word = 0;
    return -1;
  }
  const bool continued = n > 0 && record[n - 1] == '-';
  fcb->line_flags = static_cast<uint8_t>((fcb->line_flags & ~0x08) | (continued ? 0x08 : 0));
  if (continued)
    --n; // the line goes on in the next one
  if (n == 0)
    record[n++] = ' ';
  const PLI_STREAM_REQUEST *request = static_cast<const PLI_STREAM_REQUEST *>(fcb->request);
  if (!continued && request != nullptr && (request->flags & PLI_STREAM_LIST) &&
      record[n - 1] != ',' && record[n - 1] != ' ')
    record[n++] = ','; // the line end ends the item
  fcb->current = record;
  fcb->line_word = n;
  fcb->position = 1;
  return 0;
}

int32_t pliReadStreamRecord(PLI_FCB *fcb) {
  clear_fresh(fcb);
  fcb->stream_flags &= ~0x08u;
  if (fcb->state_flags & 0x40)
    return -1;
  const int fd = static_cast<int>(fcb->handle);
  char *record = fcb->record_buffer;
  const int32_t max = fcb->logical_length;
  int32_t n = 0;
  auto next = [&](char &c) {
    // Bytes left in the buffer belong to the next record, so valid_bytes and position_word2
    // persist between calls.
    if (fcb->position_word2 >= fcb->valid_bytes) {
      const ssize_t got = read(fd, fcb->buffer, static_cast<size_t>(fcb->buffer_size));
      if (got <= 0)
        return false;
      fcb->valid_bytes = static_cast<int32_t>(got);
      fcb->position_word2 = 0;
    }
    c = fcb->buffer[fcb->position_word2++];
    return true;
  };
  char c = 0;
  bool any = false;
  if (fcb->type == 5) {
    while (n < max && next(c))
      record[n++] = c, any = true;
  } else {
    while (next(c)) {
      any = true;
      if (c == '\n')
        break;
      // With a length of 80, an 81st byte is held because it may be the CR; a further one before
      // the LF raises the error.
      if (n >= max + 1) {
        fcb->state_flags |= 0x02;
        ORXPERRF(PLI_ERROR, 201, 2, fcb->file);
        return -1;
      }
      record[n++] = c;
    }
    if (n > 0 && record[n - 1] == '\r' && fcb->type != 1 && fcb->type != 2)
      --n;
    // A lone 0x1A after the last LF is an end-of-file mark, not data.
    if (!any || (n == 1 && record[0] == 0x1A && c != '\n'))
      any = false;
  }
  if (!any) {
    fcb->state_flags |= 0x40;
    return -1;
  }
  fcb->current = record;
  fcb->line_word = n;
  fcb->position = 1;
  return 0;
}

int32_t pliReadRdxRecord(PLI_FCB *fcb) {
  clear_fresh(fcb);
  fcb->stream_flags &= ~0x08u;
  if (fcb->state_flags & 0x40)
    return -1;
  char *buffer = fcb->record_buffer;
  char result[16] = {};
  const auto next = pli::rdx<PLI_RDX_NEXT>(pli::kRdxSetNextRec);
  if (next(fcb->handle, 0x40, buffer, fcb->physical_length + PLI_RDX_HEADER, 1, result) != 0) {
    constexpr uint16_t kEnd = 0x120B;
    // The reply tells end of file, which is a normal result, from a failed transfer, which raises
    // TRANSMIT.
    if (pli::rdx_drain_replies(pli::rdx_reply(fcb)) == kEnd) {
      fcb->state_flags |= 0x40;
      return -1;
    }
    fcb->state_flags |= 0x02;
    ORXPERRF(PLI_TRANSMIT, 20, 2, fcb->file);
    error(fcb, 3);
    return -1;
  }
  // The record follows the object's head.
  int32_t length = 0;
  std::memcpy(&length, buffer, 4);
  fcb->current = buffer + PLI_RDX_HEADER;
  // The stored length includes the head, so that is taken off; the clamp holds the result between
  // 0 and physical_length.
  fcb->line_word = std::clamp(length - PLI_RDX_HEADER, 0, fcb->physical_length);
  fcb->position = 1;
  return 0;
}

int32_t pliWriteRdxLine(PLI_FCB *fcb) {
  if (raised_again(fcb))
    return 0;
  char *data = line(fcb);
  int32_t n = fcb->position;
  if (n == 0)
    data[n++] = ' ';
  const bool print = is_print(fcb);
  // The object's head is built in place, so the buffer needs PLI_RDX_HEADER free bytes before the
  // text, and one more on a PRINT file for the control.
  char *object = data - PLI_RDX_HEADER;
  if (print) {
    // The control character is the record's first byte.
    object -= 1;
    n += 1;
    if (fcb->sharing_flags & 0x40) {
      static const char kAsa[] = " 01-+";
      static const unsigned char kEbcdic[] = {0x40, 0xF0, 0xF1, 0x60, 0x4E};
      // A zero byte is tested apart because strchr would find the terminator. Controls are matched
      // by index, '1' at 2 giving 0xF1; an unlisted one becomes a blank.
      const char *at = data[-1] != 0 ? std::strchr(kAsa, data[-1]) : nullptr;
      data[-1] = static_cast<char>(at != nullptr ? kEbcdic[at - kAsa] : 0x40);
    }
    if (fcb->line_number != 0)
      ++fcb->line_number;
  }
  const int32_t length = n + PLI_RDX_HEADER;
  const uint16_t code_point = PLI_RDX_RECORD;
  std::memcpy(object, &length, 4);
  std::memcpy(object + 4, &code_point, 2);
  const auto insert = pli::rdx<PLI_RDX_INSERT_EOF>(pli::kRdxInsertRecEOF);
  const bool failed = insert(fcb->handle, 0, object, 1, nullptr, 0) != 0;
  set_asa(fcb, ' ');
  fcb->position = 0;
  fcb->sharing_flags &= static_cast<uint8_t>(~0x20);
  clear_fresh(fcb);
  if (failed) {
    pli::rdx_drain_replies(pli::rdx_reply(fcb));
    write_failed(fcb);
    return 0;
  }
  endpage_test(fcb, print);
  return 0;
}

} // extern "C"
