// One preprocessor run: start-up from the option block and option string, the open-code pass,
// the end of the run and the terminating end.
#include "macro_activation.h"
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include "pp_conditions.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace pp::macro {
namespace {

// The reference is good only while a RunBinding is in force, because currentRun() is null before
// the first one.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

// Built-in values of character tables 1 and 2 (listing-control tokens), 5 and 6 (open-code
// scanner), 7 and 8 (procedure tokenizer); the other tables start empty here and are filled by
// the scanners that read them.
void initialTable(int n, uint8_t *table) {
  // The number n counts from 1, so startUp passes index + 1. Assignments further down override
  // earlier ones, which is why each table is filled with its default class first.
  std::memset(table, 0, 256);
  if (n == 1) {
    std::memset(table, 6, 256);
    table[static_cast<uint8_t>(' ')] = 0;
    for (int c = 0; c < 256; ++c)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' || c == '$' || c == '@' ||
          c == '_')
        table[c] = 1;
      else if (c >= '0' && c <= '9')
        table[c] = 2;
    table[static_cast<uint8_t>('\'')] = 3;
    for (const char c : {'(', ')', '*', ';'})
      table[static_cast<uint8_t>(c)] = 4;
  } else if (n == 5 || n == 6) {
    // The open-code scanner's classes: statement half (5) and open-text half (6).
    std::memset(table, 3, 256);
    table[static_cast<uint8_t>(' ')] = 4;
    for (int c = 0; c < 256; ++c)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        table[c] = 13;
      else if (c >= '0' && c <= '9')
        table[c] = 6;
    table[static_cast<uint8_t>('"')] = 7;
    table[static_cast<uint8_t>('\'')] = 19;
    // Placed after the letter loop because the underscore has a class of its own here, whereas
    // tables 1 and 2 class it with the letters.
    table[static_cast<uint8_t>('_')] = 26;
    if (n == 6) {
      table[0] = 17;
      table[static_cast<uint8_t>('%')] = 18;
    }
  } else if (n == 7) {
    // The procedure tokenizer's character classes.
    std::memset(table, 11, 256);
    for (int c = 0; c < 256; ++c)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        table[c] = 2;
      else if (c >= '0' && c <= '9')
        table[c] = 6;
    table[static_cast<uint8_t>('_')] = 26;
    for (const char c : {' ', '"', '\'', '%', '&', '(', ')', '*', '+', ',', '-', '.', '/', ':', ';',
                         '<', '=', '>', '?'})
      table[static_cast<uint8_t>(c)] = 25;
  } else if (n == 8) {
    // Its constant suffix classes.
    std::memset(table, 11, 256);
    for (int c = '0'; c <= '9'; ++c)
      table[c] = 6;
    for (const char c : {'G', 'K', 'M', 'g', 'k', 'm'})
      table[static_cast<uint8_t>(c)] = 8;
    // Letters are listed in both cases because the table is indexed by the raw byte. 'K' and 'k'
    // give 8, 'B' and 'b' give 9, and a letter such as 'Z' keeps the default 11.
    for (const char c : {'A', 'B', 'C', 'D', 'E', 'F', 'a', 'b', 'c', 'd', 'e', 'f'})
      table[static_cast<uint8_t>(c)] = 9;
    table[static_cast<uint8_t>('X')] = table[static_cast<uint8_t>('x')] = 10;
  } else if (n == 2) {
    std::memset(table, 6, 256);
    // The characters that get 1 or 2 in table 1 all get 0 here, and the rest stay 6: 'A' and '7'
    // give 0, '+' gives 6.
    for (int c = 0; c < 256; ++c)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#' ||
          c == '$' || c == '@' || c == '_')
        table[c] = 0;
  }
}

// Patches by the compiler's character classes, in the order the scanners rely on.
void patchTables(const uint8_t *classes) {
  struct Patch {
    int table;
    int cls;
    uint8_t value;
  };
  // Class 3 takes the value a letter already has in tables 1, 2, 5, 6 and 7, so such a character
  // is scanned like a letter there. Tables 9, 10 and 11 have no built-in values and start from
  // zero.
  static constexpr Patch patches[] = {{7, 1, 25}, {7, 2, 25}, {7, 3, 2},  {8, 3, 2},
                                      {5, 3, 13}, {6, 3, 13}, {11, 3, 1}, {9, 3, 2},
                                      {1, 3, 1},  {2, 3, 0},  {10, 3, 13}};
  if (!classes)
    return;
  // Only the low three bits of a class byte count: 0x0B & 7 is 3, so that character becomes 13 in
  // table 5. A patch overrides the built-in value. The table number again counts from 1, hence the
  // - 1.
  for (const Patch &p : patches)
    for (int c = 0; c < 256; ++c)
      if ((classes[c] & 7) == p.cls)
        drv().char_tables[p.table - 1][c] = p.value;
}

} // namespace

// Builds the run state in dependency order: request blocks, message file, option defaults, storage
// manager, option string, then the dictionaries and limits that depend on the options. Any step
// may throw RunEnded and leave the state partly built, so the release code has to accept null
// pointers.
void startUp(PP_CONTROL_BLOCK *control) {
  static pp::PliServices *kept_pli = nullptr;
  // The assignment below wipes the whole state, so the services pointer set by runBmmacro is
  // carried across it.
  kept_pli = run().pli;
  run() = MACRO_RUN_STATE{};
  run().pli = kept_pli;
  run().control = control;
  MACRO_DRIVER_STATE &d = drv();
  // This is a reference to the caller's block, so the change to o.flags further down is visible to
  // the caller.
  PP_OPTION_BLOCK &o = *control->option_block;
  if (o.fold_table)
    std::memcpy(run().fold_table, o.fold_table, 256);
  else
    for (int c = 0; c < 256; ++c)
      run().fold_table[c] = static_cast<uint8_t>(c);

  std::memcpy(d.version, o.version, sizeof d.version);
  // A system number outside 1 to 10 is treated as 0, so 11 and -1 both give 0.
  d.system = o.target_system >= 1 && o.target_system <= 10 ? o.target_system : 0;

  // Both pointers lead into this very state object, so a copy of the state would still point at
  // the original.
  run().get_request = &d.get;
  run().free_request = &d.free;
  d.print.length = PP_LEN_PRINT;
  // The blocks hold native pointers: their sizes are the structures', not the length marks.
  d.input = static_cast<PP_INPUT_REQUEST *>(getStorage(sizeof(PP_INPUT_REQUEST)));
  d.output = static_cast<PP_OUTPUT_REQUEST *>(getStorage(sizeof(PP_OUTPUT_REQUEST)));
  d.report = static_cast<PP_REPORT_REQUEST *>(getStorage(sizeof(PP_REPORT_REQUEST)));
  d.message = static_cast<PP_MESSAGE_REQUEST *>(getStorage(sizeof(PP_MESSAGE_REQUEST)));
  d.severity = static_cast<PP_SEVERITY_REQUEST *>(getStorage(sizeof(PP_SEVERITY_REQUEST)));
  d.trace_area = static_cast<uint8_t *>(getStorage(12));
  *d.input = PP_INPUT_REQUEST{};
  *d.output = PP_OUTPUT_REQUEST{};
  *d.report = PP_REPORT_REQUEST{};
  *d.message = PP_MESSAGE_REQUEST{};
  *d.severity = PP_SEVERITY_REQUEST{};
  std::memset(d.trace_area, 0, 12);
  // Each address is stored as soon as it is obtained, so if a later request fails,
  // releaseRunStorage still finds the earlier tables.
  for (int n = 0; n < CHARACTER_TABLES; ++n) {
    d.char_tables[n] = static_cast<uint8_t *>(getStorage(256));
    initialTable(n + 1, d.char_tables[n]);
  }
  // Has to follow the loop, since the patches write to tables up to number 11.
  patchTables(o.class_table);

  d.loadmsg.length = PP_LEN_LOADMSG;
  std::memcpy(d.loadmsg.prefix, "ORXMF", 5);
  // Listing and message requests share one heading, so a change to d.heading shows in both.
  d.print.heading = &d.heading;
  d.message->heading = &d.heading;
  d.message->length = PP_LEN_MESSAGE;
  int32_t reason = 0;
  const int32_t rc = callService(control->svc_loadmsg, &d.loadmsg, &reason);
  if (rc != 0) {
    // No message can be issued without the file: one listing line says why.
    char line[140];
    // The parts take 62 + 5 + 16 + 5 + 37 = 125 columns, and this fill leaves the remaining 15
    // blank. Lengthening a text must keep the sum within 140.
    std::memset(line, ' ', sizeof line);
    static constexpr char head[] = "Unable to load Macro Preprocessor message file.  Return code: ";
    std::memcpy(line, head, sizeof head - 1);
    size_t at = sizeof head - 1;
    decimalField(rc, line + at, 5);
    at += 5;
    static constexpr char mid[] = " - Reason code: ";
    std::memcpy(line + at, mid, sizeof mid - 1);
    at += sizeof mid - 1;
    decimalField(reason, line + at, 5);
    at += 5;
    static constexpr char tail[] = ".  Macro Preprocessor is terminating.";
    std::memcpy(line + at, tail, sizeof tail - 1);
    d.listing_on = 1;
    d.print.function = PP_PRINT_LINE;
    d.print.text = line;
    d.print.text_length = sizeof line;
    d.print.flags = (o.flags & PP_OPT_MARK) ? 0x80 : 0;
    int32_t ignored = 0;
    callService(control->svc_print, &d.print, &ignored);
    // The return code is set here because RunEnded goes straight to runBmmacro, whose handler only
    // releases storage.
    control->return_code = 16;
    d.term_called = 1; // the terminating service is not called
    throw RunEnded(0);
  }
  // From here on endOfRun may produce its cross-reference and report.
  d.message_file_loaded = 1;

  // Seven fields are packed without separators into 17 bytes: 4 for the year, five pairs, and 3
  // for the thousandths.
  std::memcpy(d.compile_date, o.date_year, 4);
  std::memcpy(d.compile_date + 4, o.date_month, 2);
  std::memcpy(d.compile_date + 6, o.date_day, 2);
  std::memcpy(d.compile_date + 8, o.time_hour, 2);
  std::memcpy(d.compile_date + 10, o.time_minute, 2);
  std::memcpy(d.compile_date + 12, o.time_second, 2);
  std::memcpy(d.compile_date + 14, o.time_thousandths, 3);
  d.procedure_limit = 500;
  d.rescan_limit = 4096;

  // Margins outside the record would index past it.
  const int16_t right = std::clamp<int16_t>(o.right_margin & 0xFF, 1, RECORD_WIDTH);
  d.right_margin = right;
  // The left margin is limited by the right one already corrected, so left never exceeds right. A
  // right margin of 0 becomes 1, which forces the left margin to 1 as well.
  d.left_margin = std::clamp<int16_t>(o.left_margin & 0xFF, 1, right);
  d.listing_on = 1;
  d.print_state = 1;
  d.sysparm_length = std::clamp<int16_t>(o.sysparm_length, 0, 64);
  std::memcpy(d.sysparm, o.sysparm, sizeof d.sysparm);
  d.collating_sequence = o.collating_sequence;
  d.line_file_style = o.flags & PP_OPT_LINE_FILE;
  d.source = (o.flags & PP_OPT_SOURCE) != 0;
  d.deck = (o.flags & PP_OPT_DECK) != 0;

  // Storage manager and the run's tables.
  ZAMKUSTI();
  // ZAMKUALB returns a table number, not an address, and ZAMKUTR turns number and offset into an
  // address. The size is passed by pointer and read again after the call.
  int32_t size = 100 * PT_ENTRY_SIZE;
  run().pass_table = ZAMKUALB(&size, 0x80, KIND_DIR);
  uint8_t *open_code = ZAMKUTR(run().pass_table, 0);
  std::memset(open_code, 0, static_cast<size_t>(size));
  std::memset(open_code + PT_NAME, ' ', 100);
  // The first entry stands for open code under the name '%'. It is the one entry in use, so
  // pass_count and current_pass are both 1.
  open_code[PT_NAME] = '%';
  run().pass_count = 1;
  run().pass_room = 100;
  run().current_pass = 1;

  size = AR_OPEN_CODE_SIZE;
  run().activation = ZAMKUALB(&size, 0, KIND_STR);
  uint8_t *record = ZAMKUTR(run().activation, 0);
  std::memset(record, 0, static_cast<size_t>(size));
  store<int16_t>(record + AR_PROCEDURE, 1);
  store<int16_t>(record + AR_LAST_RETURN_CODE, -1);
  store<int16_t>(record + AR_TRACE_WIDTH, 8);
  std::memset(record + AR_NAME, ' ', 8);
  record[AR_NAME] = '%';

  // Defaults, then the option string.
  d.default_switch[0] = d.default_switch[1] = 1;
  run().fixed_decimal = 1;
  run().language_mode = 0;
  // A length below 1 means no options, and otherwise only the low 15 bits count.
  const int32_t length = control->option_length < 1 ? 0 : (control->option_length & 0x7FFF);
  if (length > 0 && control->option_string) {
    // Folded into our own copy: the compiler's string is not ours to change.
    d.folded_options = static_cast<char *>(getStorage(length));
    // Kept with the pointer so that releaseRunStorage can free the copy if parseOptions ends the
    // run.
    d.folded_length = length;
    ZAMKFOLD(d.folded_options, control->option_string, length);
    parseOptions(d.folded_options, length);
    char *folded = d.folded_options;
    // Cleared before the block is freed, so the final release cannot free it a second time.
    d.folded_options = nullptr;
    freeStorage(folded, length);
  }
  // Writes the source and deck settings, as they stand after option parsing, back to the caller's
  // block and leaves its other flag bits alone.
  o.flags = static_cast<uint8_t>((o.flags & ~(PP_OPT_SOURCE | PP_OPT_DECK)) |
                                 (d.source ? PP_OPT_SOURCE : 0) | (d.deck ? PP_OPT_DECK : 0));
  run().storage_debug = d.debugma;
  run().xref_on = d.xref;

  // Built only after the options are parsed, because d.xref decides the 0x04 bit. The global pair
  // is kept in the run state. The local pair belongs to open code, so its dictionary goes into the
  // first pass entry and its storage into the activation record.
  DICT_CONTROL global{static_cast<uint8_t>(0x08 | 0x02 | (d.xref ? 0x04 : 0)), 0, 0, 0};
  ZAMKUDAL(&global);
  run().global_dictionary = global.dictionary;
  run().static_storage = global.storage;
  DICT_CONTROL local{static_cast<uint8_t>(0x08 | 0x02 | (d.xref ? 0x04 : 0)), 0, 0, 0};
  ZAMKUDAL(&local);
  store<int16_t>(ZAMKUTR(run().pass_table, PT_DICTIONARY), local.dictionary);
  store<int16_t>(ZAMKUTR(run().activation, AR_AUTOMATIC), local.storage);
  run().activation_storage = local.storage;

  size = 1012;
  STMT_COMPILER_STATE &s = run().statement;
  s.stack_table = ZAMKUALB(&size, 0, KIND_STR);
  s.stack_size = size;
  s.stack_pointer = ZAMKUTR(s.stack_table, 0);

  ZAMKETAB();
  ZAMKDTAB();

  d.heading.length = 140;
  d.pending_ejects = 1;
  // The limit is 99999, five decimal digits, only if the language mode is 0 and fixed_decimal is
  // still set. Otherwise it is the largest 32-bit signed integer. Both inputs must be final by
  // now.
  run().fixed_limit = run().language_mode == 0 && run().fixed_decimal ? 99999 : 2147483647;
  for (auto &slot : d.ring)
    std::memset(slot, ' ', RECORD_WIDTH);
  std::memset(d.ring_mark, ' ', sizeof d.ring_mark);
  d.ring_slot = 1;
  d.ring_started = 1;
  // The cursor counts from zero while margins count from 1: a left margin of 2 puts it at 1.
  d.out_cursor = d.left_margin - 1;
  d.out_end = d.right_margin;
}

namespace {

// The activation test comes first because a run can end before its activation record exists.
bool hasQueuedMessages() {
  return run().activation && load<int16_t>(ZAMKUTR(run().activation, AR_MESSAGES)) != 0;
}

// Reads the dictionary and queued messages, so it has to run before releaseRunStorage.
void endOfRun() {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.storage_failure_end && d.message_file_loaded && run().activation) {
    run().current_pass = 1;
    if (d.xref && run().pass_table != 0) {
      const int16_t dictionary = load<int16_t>(ZAMKUTR(run().pass_table, PT_DICTIONARY));
      if (dictionary != 0)
        ZAMKXREF(dictionary);
    }
    // The report is also due with no message queued, if d.suppressed_open or d.refused is set.
    if (hasQueuedMessages() || d.suppressed_open || d.refused)
      ZAMKERPT();
  }
}

void callTerm() {
  MACRO_DRIVER_STATE &d = drv();
  if (d.term_called)
    return;
  // Set before the call, so an end that is entered again while the service runs does not call it
  // twice.
  d.term_called = 1;
  d.term.word0 = 0;
  d.term.word1 = 0x40200000;
  callService(run().control->svc_term, &d.term);
}

// getStorage raises 9307 and runBmmacro raises 9400 when the heap is exhausted. For these numbers
// endOfRun skips the cross-reference and report.
bool isStorageFailure(int32_t number) {
  return number == 9304 || number == 9307 || number == 9308 || number == 9400;
}

// Issues the terminating error's own message when the message block exists.
void issueTerminating(int32_t number) {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.message || !d.report || number == 9401 || number == 0)
    return;
  // At most one insert is sent, as number 1, and it goes ahead of the message request.
  int n = 0;
  if (run().error_insert && run().error_insert_length > 0) {
    d.report->insert_number = static_cast<int16_t>(++n);
    d.report->insert_type = 1;
    d.report->address = run().error_insert;
    d.report->length = run().error_insert_length;
    callService(run().control->svc_report, d.report);
  }
  d.message->length = PP_LEN_MESSAGE;
  d.message->heading = &d.heading;
  d.message->number = number;
  d.message->statement = std::max(run().statement_number, 0);
  d.message->severity = 4;
  d.message->flags =
      static_cast<uint8_t>(0x80 | ((run().control->option_block->flags & PP_OPT_MARK) ? 0x40 : 0));
  d.message->file = d.current_position >> 20;
  d.message->line = d.current_position & 0xFFFFF;
  callService(run().control->svc_message, d.message);
}

} // namespace

// Can run twice for one run, since ZAMKDERR releases and runBmmacro's handler releases again.
// Pointers are therefore cleared as their blocks go, and a second pass skips them. Requests go
// through d.free, which is part of the state and not one of the blocks released.
void releaseRunStorage() {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = drv();
  if (r.table_of_tables) {
    // Entry 1 is left to the end, because tableEntry and setTableEntry are still needed for the
    // others.
    for (int32_t n = 2; n <= r.table_count; ++n) {
      const LOGICAL_TABLE_ENTRY entry = tableEntry(static_cast<int16_t>(n));
      if (entry.block) {
        setTableEntry(static_cast<int16_t>(n), LOGICAL_TABLE_ENTRY{});
        freeStorage(entry.block, storageSize(entry.block));
      }
    }
    const LOGICAL_TABLE_ENTRY first = tableEntry(1);
    r.table_of_tables = nullptr;
    r.anchor_head = nullptr;
    freeStorage(first.block, storageSize(first.block));
  }
  while (d.sources) {
    SOURCE_HEADER *header = d.sources;
    for (SOURCE_RECORD *rec = header->first; rec;) {
      // The link is read before the record holding it is freed.
      SOURCE_RECORD *next = rec->next;
      freeStorage(rec, sizeof(SOURCE_RECORD));
      rec = next;
    }
    d.sources = header->including;
    freeStorage(header, sizeof(SOURCE_HEADER));
  }
  auto release = [](auto *&block, int32_t size) {
    if (block) {
      void *address = block;
      block = nullptr;
      freeStorage(address, size);
    }
  };
  release(d.input, sizeof(*d.input));
  release(d.output, sizeof(*d.output));
  release(d.report, sizeof(*d.report));
  release(d.message, sizeof(*d.message));
  release(d.severity, sizeof(*d.severity));
  release(d.trace_area, 12);
  release(d.folded_options, d.folded_length);
  for (auto *&table : d.char_tables)
    release(table, 256);
  releaseScannerStorage();
}

// The order matters: the final report needs the tables, and the terminating service is called once
// storage is back. The highest return code is stored last.
void endNormally() {
  endOfRun();
  releaseRunStorage();
  callTerm();
  run().control->return_code = run().highest_return_code;
}

// Skips endOfRun, so neither cross-reference nor report is produced.
void endAbruptly(bool call_term) {
  run().control->return_code = 16;
  releaseRunStorage();
  if (call_term)
    callTerm();
}

namespace {

// A terminating error raised outside the run's statements: its message and the run's end.
void endTerminating(int32_t number, const char *insert = nullptr, int16_t length = 0) {
  // terminate leads to ZAMKDERR, which normally leaves by RunEnded with return code 16 set. Any
  // other exception raised on the way is turned into an abrupt end.
  try {
    terminate(number, insert, length);
  } catch (const RunEnded &) {
    releaseRunStorage();
  } catch (...) {
    endAbruptly(true);
  }
}

} // namespace

void runBmmacro(PP_CONTROL_BLOCK *control, MACRO_RUN_STATE &state, pp::PliServices &pli) {
  // Comes first, because everything below finds the state through currentRun(). Its destructor
  // restores the previous binding on every way out.
  RunBinding binding(state);
  state = MACRO_RUN_STATE{};
  state.pli = &pli;
  state.control = control;
  PP_CONTROL_BLOCK *argument = control;
  try {
    ZAMKCTL2(&argument);
  } catch (const RunEnded &) {
    // The error return: storage is released and TERM called already where it is due.
    releaseRunStorage();
  } catch (const pp::PliCondition &) {
    endAbruptly(true);
  } catch (const std::bad_alloc &) {
    // Storage of our own the heap could not give ends the run as the compiler's refused does,
    // once the statement that asked has been unwound.
    endTerminating(9400);
  } catch (const std::exception &e) {
    // A run-time service the binding cannot give: a terminating internal error naming it, and
    // the compiler still gets control back.
    std::string_view what = e.what();
    // Keeps what follows the last ": ", so "a: b: NAME" gives NAME. Text without that separator is
    // used whole, and the insert takes at most 8 characters.
    if (const size_t colon = what.rfind(": "); colon != std::string_view::npos)
      what.remove_prefix(colon + 2);
    char insert[8];
    const auto length = static_cast<int16_t>(std::min<size_t>(what.size(), sizeof insert));
    std::memcpy(insert, what.data(), static_cast<size_t>(length));
    endTerminating(9399, insert, length);
  }
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

// An exception from any step skips the normal end and is handled in runBmmacro.
void ZAMKCTL2(PP_CONTROL_BLOCK **argument) {
  startUp(*argument);
  ZAMKEPAR(1);
  endNormally();
}

// Does not return to its caller: it ends in RunEnded, so code after terminate can rely on not
// being reached.
void ZAMKDERR() {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = drv();
  r.control->return_code = 16;
  // Copied because an error raised during the ending would overwrite r.error_number. The first
  // number is the one thrown.
  const int32_t number = r.error_number;
  if (r.terminating) {
    releaseRunStorage();
    callTerm();
    throw RunEnded(number);
  }
  // Set before any work that can fail, so that a further error takes the short branch above
  // instead of starting this sequence again.
  r.terminating = 1;
  d.storage_failure_end = isStorageFailure(number);
  try {
    // The records written before the terminating statement still reach the compiler.
    if (d.output)
      flushRing();
    issueTerminating(number);
    ++d.pending_ejects;
    endOfRun();
  } catch (const RunEnded &) {
    // A second terminating end already released the storage and called TERM.
    throw RunEnded(number);
  }
  releaseRunStorage();
  r.control->return_code = 16;
  callTerm();
  throw RunEnded(number);
}

// Ends the run with code 16 but without flushing records, issuing a message or producing the
// report.
void ZAMKDER2() {
  run().terminating = 1;
  MACRO_RUN_STATE &r = run();
  r.control->return_code = 16;
  releaseRunStorage();
  callTerm();
  throw RunEnded(0);
}

} // extern "C"
