// The statement compiler's driver state (options, request blocks, character tables, message
// switches, listing state, source chains and the output record ring) and the entries of the
// driver, input and output, messages and listing.
#pragma once

#include "macro_values.h"
#include "pp_control_block.h"

#include <cstdint>

extern "C" {

// One node of a record chain.
struct SOURCE_RECORD {
  SOURCE_RECORD *previous;
  SOURCE_RECORD *next;
  int32_t position; // file * 2^20 + line
  uint8_t kind;     // 0 ordinary, 1 TWOPASS copy of a declaration, 2 its original
  char text[100];
};

// One open source; the headers form a stack.
struct SOURCE_HEADER {
  SOURCE_HEADER *including;
  int32_t count;
  int32_t taken;
  SOURCE_RECORD *first;
  SOURCE_RECORD *last;
  SOURCE_RECORD *next;
  uint8_t origin[20]; // the input request's %INCLUDE origin as the next member was opened
};

enum : int32_t { RECORD_WIDTH = 100, RING_SLOTS = 10, PRINT_WIDTH = 221, HEADING_WIDTH = 250 };
enum : int32_t { CHARACTER_TABLES = 11 };

// The system words of the SYSTEM built-in, by target system code 1 to 10.
extern const char *const MACRO_SYSTEM_NAMES[10];

// A listing-control statement as recognised.
enum : uint8_t {
  LS_NONE = 0,
  LS_PRINT_STATE = 5,
  LS_SKIP = 6,
  LS_PAGE = 7,
  LS_TEST = 8,
  LS_CONTROL = 9,
  LS_OPTION = 10,
};
enum : uint8_t {
  LS_POP = 0x01,
  LS_PUSH = 0x02,
  LS_NOPRINT = 0x04,
  LS_PRINT = 0x10,
  LS_USER_NAME = 0x40,
  LS_ERROR = 0x80,
};
struct LISTING_STATEMENT {
  uint8_t kind;
  uint8_t flags;
  int16_t skip;
  uint8_t has_title;
  int16_t title_length;
  char title[72];
};

struct MACRO_DRIVER_STATE {
  // Request blocks got at start (null until got) and the driver's own blocks.
  PP_INPUT_REQUEST *input;
  PP_OUTPUT_REQUEST *output;
  PP_REPORT_REQUEST *report;
  PP_MESSAGE_REQUEST *message;
  PP_SEVERITY_REQUEST *severity;
  uint8_t *trace_area; // 12 bytes
  uint8_t *char_tables[CHARACTER_TABLES];
  PP_PRINT_REQUEST print;
  PP_STORAGE_REQUEST get;
  PP_STORAGE_REQUEST free;
  PP_LOADMSG_REQUEST loadmsg;
  PP_TERM_REQUEST term;
  char *folded_options; // the option string folded to upper case while it is parsed
  int32_t folded_length;
  uint8_t term_called;
  uint8_t message_file_loaded;

  // Options.
  uint8_t source;  // SOURCE
  uint8_t deck;    // DECK
  uint8_t xref;    // XREF
  uint8_t debugma; // DEBUGMA
  uint8_t twopass; // TWOPASS
  uint8_t scope_internal;
  uint8_t default_switch[2]; // the DEFAULT mode's two further switches
  int16_t system;            // target system 1..10, 0: none
  char version[22];
  char sysparm[64];
  int16_t sysparm_length;
  int16_t left_margin;  // 1-based, at most right_margin
  int16_t right_margin; // at most 100
  uint8_t line_file_style;
  const uint8_t *collating_sequence;
  char compile_date[17];   // yyyymmddhhmmssttt
  int32_t procedure_limit; // 500
  int32_t rescan_limit;    // 4096
  int32_t counter;         // of COUNTER

  // Message switches.
  uint8_t suppressed_open; // severity service answered 4
  uint8_t suppressed_procedure;
  uint8_t refused; // severity service answered 8
  uint8_t in_report;
  uint8_t context_guard;
  uint8_t note_severity;
  uint8_t label_search; // a forward %GOTO is searching its label
  uint8_t storage_failure_end;

  // Listing.
  uint8_t listing_on;
  uint8_t print_state;
  int16_t pending_ejects;
  int16_t pending_skips;
  uint8_t eject_only;
  uint8_t source_line_switch;
  uint8_t printing_failed;
  uint8_t in_xref;
  uint8_t rescan_listing;
  uint8_t report_mark; // the report's first line is marked for the compiler
  int16_t title_length;
  char title[72];
  struct {
    int16_t length;
    char text[HEADING_WIDTH];
  } heading;
  char print_line[PRINT_WIDTH];
  const char *current_text; // at least 140 characters
  char source_line[PRINT_WIDTH];
  LISTING_STATEMENT statement; // of the current record; kind 0: an ordinary record
  int16_t push_depth;          // 0 to 255
  uint8_t pushed[255];         // print states saved by %PUSH

  // Source input.
  SOURCE_HEADER *sources; // top of the header stack
  uint8_t end_of_input;
  uint8_t pending_record; // the next ZAMKREAD takes the record already made current
  char fetched[RECORD_WIDTH];
  uint8_t fetched_kind;
  char current[RECORD_WIDTH];
  int32_t current_position;
  // %INCLUDE: the member name the statement asks for, its state and the mid-record save stack.
  const char *include_name;
  int32_t include_length;
  uint8_t include_plain;      // read the member without an origin and without fetching
  uint8_t include_mid_record; // the statement ended inside its record
  uint8_t include_failed;
  uint8_t parser_state_bit;
  int32_t include_position;        // source position of the statement
  int32_t include_statement;       // its statement number
  uint8_t restored_remainder;      // the current record is the rest of such a record
  uint8_t include_no_fetch;        // open the member without making its first record current
  uint8_t include_remainder_saved; // the rest of the record is saved already
  uint8_t outer_kept;              // the current output slot holds an including record's columns
  // Member names of %INCLUDE statements waiting to be read: entries of origin, length and a
  // 256-character name; a marker (";") separates the statements.
  int16_t include_stack_table;
  int16_t include_stack_count;
  int16_t mid_record_table; // logical table of 100-character entries
  int32_t mid_record_depth;
  int32_t cursor; // 0-based: one before the left margin
  int32_t end;    // 0-based exclusive: the right margin

  // Output ring.
  char ring[RING_SLOTS][RECORD_WIDTH];
  int32_t ring_position[RING_SLOTS];
  char ring_mark[RING_SLOTS];
  uint16_t ring_pending;
  int32_t ring_slot;    // 1..10
  int32_t ring_started; // records started, from 1
  int32_t out_cursor;
  int32_t out_end;
  uint8_t outer_columns; // the scanners asked for the record's outer columns
  uint8_t slot_started;  // the current slot took its position with its first character
};

// The one run of BMMACRO's body.
void ZAMKCTL2(PP_CONTROL_BLOCK **argument);
[[noreturn]] void ZAMKDER2();
int32_t ZAMKCOMP(const char *first, int32_t first_length, const char *second,
                 int32_t second_length);
void TRTM(const char *string, int32_t length, const uint8_t *table, const char **position,
          uint8_t *value);
void ZAMKUMSF();

// Lists one dictionary's names, attributes, references and sets; frees its reference table.
void ZAMKXREF(int16_t dictionary);

void ZAMKUMSG(int32_t number);
void ZAMKERPT();

void ZAMKRCTL();
void ZAMKRDPT();

void ZAMKREAD();
void ZAMKIOIN();
void ZAMKINC();
// The open-code %INCLUDE statement (366, 342, 39) and the next member of one (999).
void ZAMKEINC(int16_t action);
void ZAMKWUT1();
void ZAMKCRDO();

// Entries of later layers that this one calls.
void ZAMKDEF(int16_t action); // macro procedure definition and its statement's actions
uint8_t ZAMKCSLB();           // compile a macro from the library; 0x80: not available
void ZAMKMTRC(char action);   // macro trace listing: I, B, O, L, T, E or N
// Joins the texts of two CHARACTER operands into the CHARACTER temporary RESULT (only marked
// unset when either is an unset temporary).
void ZAMKICOS(const VALUE_DESCRIPTOR *first, const VALUE_DESCRIPTOR *second, int32_t result);
// INDEX: the 1-based position of the search text in the text at or after START, 0 when absent.
int32_t ZAMKINDX(int16_t string, int32_t string_length, int16_t search, int32_t search_length,
                 int32_t start);
// TRANSLATE in place: COUNT 1 upper-cases, 2 and 3 replace the characters of FROM (all 256
// byte values for 2) by those of TO padded with blanks; a table given as 0 is absent.
void ZAMKTRNS(uint8_t count, int16_t string, int32_t string_length, int16_t to, int32_t to_length,
              int16_t from, int32_t from_length);
// %NOTE: action 467 (message and return code) or 468 (message alone); mode 0 issues it at once,
// 1 compiles its item, 2 runs the item at the code cursor.
void ZAMKNOTE(int16_t action, int16_t mode);

} // extern "C"

struct MACRO_RUN_STATE;
namespace pp {
class PliServices;
}

namespace pp::macro {

// BMMACRO's body on a given run state and run-time binding: the run, with every way out caught.
void runBmmacro(PP_CONTROL_BLOCK *control, MACRO_RUN_STATE &state, pp::PliServices &pli);

// The run's get and free storage: a refused get is the terminating error 9307.
void *getStorage(int32_t size);
void freeStorage(void *address, int32_t size);

// Calls a service of the control block with a request block; answers its return code.
int32_t callService(PP_SERVICE service, void *request, int32_t *reason = nullptr);

// ZAMKCSLB for the macro NAME, the current name kept.
uint8_t compileFromLibrary(const char *name, int32_t length);

// Frees every piece of the run's storage that is still held (tables, records, request blocks,
// character tables), ignoring refusals.
void releaseRunStorage();

// The run's start-up (everything before the open-code pass) and its normal end.
void startUp(PP_CONTROL_BLOCK *control);
void endNormally();

// Ends a run left by an exception: return code 16, storage released, TERM when asked and not
// called yet.
void endAbruptly(bool call_term);

// Parses the option string (already folded to upper case).
void parseOptions(const char *text, int32_t length);

// The print routine and a source line for the current record.
void printRoutine();
void listSourceLine();

// TWOPASS: moves the source's labelled procedure definitions to the front of its chain and puts
// copies of its declarations there.
void gatherTwopass(SOURCE_HEADER &header);

// A library member the input service has opened, read as the whole input (its end is the end of
// input), and its end, which goes back to the including source and clears the end of input.
// INCLUDING receives the source the member's end goes back to.
SOURCE_HEADER *openLibraryMember(SOURCE_HEADER *&including);
void closeLibraryMember(SOURCE_HEADER *member, SOURCE_HEADER *including);

// Pops the rest of a record saved by a mid-record %INCLUDE into INTO (dropped when null).
void popRemainder(char *into);

// At the end of a member: opens the next member the same %INCLUDE statement names; false when
// there is none or it could not be opened. MID_RECORD: the statement's record goes on after it.
bool includeNextMember(bool mid_record);

// ZAMKXREF's body; PROCEDURE: the table of a macro procedure.
void listCrossReference(int16_t dictionary, bool procedure);

// Writes one output record.
void writeRecord(const char *text, int32_t position);
// Flushes the ring at the end of input, oldest first.
void flushRing();

// Severity of a message number, 0 to 4.
int severityOf(int32_t number);

} // namespace pp::macro
