// The run state of one macro preprocessor run, the run-ending exception and the
// statement compiler's routines that the storage, table and value services
// call.
#pragma once

#include "macro_driver.h"
#include "macro_interpreter.h"
#include "macro_parse_tables.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_tokens.h"
#include "macro_scanner.h"
#include "macro_statement.h"
#include "pp_control_block.h"

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pp {
class PliServices;
}

namespace pp::macro {
// A dictionary's names by chain, each chain's in its order (the blank-padded comparison the run
// time's ORXPBCCA makes), with their entries' offsets; not ordered once the run time's
// comparison was seen to order two names otherwise, when the chains are walked instead.
struct PaddedOrder {
  bool operator()(const std::string &a, const std::string &b) const;
};
struct DictionaryChains {
  using Chain = std::multimap<std::string, int32_t, PaddedOrder>;
  std::array<Chain, 128> chains;
  bool ordered = true;
};
} // namespace pp::macro
struct LOGICAL_TABLE_ENTRY;

extern "C" {

// An anchor whose address the storage manager keeps current when its table moves.
struct TABLE_ANCHOR {
  TABLE_ANCHOR *previous;
  TABLE_ANCHOR *next;
  int16_t table;
  int32_t offset;
  uint8_t *address;
};

// Run state (our name for the statement compiler's and the interpreter's shared
// state).
struct MACRO_RUN_STATE {
  PP_CONTROL_BLOCK *control;
  pp::PliServices *pli; // the PL/I run-time services
  PP_STORAGE_REQUEST *get_request;
  PP_STORAGE_REQUEST *free_request;

  // Storage manager.
  uint8_t *table_of_tables; // data of table 1
  int16_t table_count;
  int16_t first_free_hint;
  int16_t lowest_maybe_free;     // no number below it is free
  std::set<int16_t> free_tables; // the free numbers from 3 up, so none is looked for
  TABLE_ANCHOR *anchor_head;
  void *first_block;
  uint8_t storage_debug; // option DEBUGMA
  uint8_t table_dump;    // on while ZAMKUALB prints the dump

  // Terminating-error fields read by ZAMKDERR.
  int32_t error_number;
  const char *error_insert;
  int16_t error_insert_length;
  uint8_t terminating;   // a terminating end is under way
  char error_buffer[16]; // holds a formed insert

  // Listing.
  char print_line[209];
  int16_t carriage_control; // 1 single, 2 double, 3 triple

  // Options and modes.
  int16_t language_mode; // 0 PL/I, 1 KTW, 2 KTWREG
  uint8_t fixed_decimal; // DEFAULT(FIXED(DECIMAL))
  int32_t fixed_limit;   // 99999 or 2147483647
  int32_t highest_return_code;
  uint8_t fold_table[256];

  // Dictionaries and cross references.
  int16_t global_dictionary;
  uint8_t xref_on;
  uint8_t global_listing;
  uint8_t compiling_declare;
  int32_t statement_number;
  int32_t source_line_file; // current source line and file, one word
  // The last record of each entry's list, by cross-reference table and entry: a name used
  // n times is appended to n times, and walking its list each time took n * n steps.
  std::unordered_map<int16_t, std::unordered_map<int32_t, int32_t>> xref_tails;
  // Each dictionary's chains in order, by dictionary table: the hash sends names that differ in
  // their last characters to a few of its 128 chains, and walking a chain to find a name's place
  // took a step for every name declared before it.
  std::unordered_map<int16_t, pp::macro::DictionaryChains> dictionary_chains;

  // Passes: the pass table (PROCEDURE_TABLE_ENTRY records, numbered from 1).
  int16_t pass_table;
  int32_t pass_count;
  int32_t pass_room; // entries the pass table has room for
  int32_t current_pass;
  uint8_t procedure_available; // a procedure was defined without error
  uint8_t compiling_procedure; // a definition is being compiled into the current entry
  char current_name[100];      // the statement compiler's current name
  int32_t current_name_length;

  // Text tables and temporaries.
  TABLE_ANCHOR cursor;     // current text table, offset and item address
  uint8_t cursor_on_chain; // the cursor is registered while a table is open for writing
  uint8_t *item_buffer;    // the item being built
  uint8_t line_marker;     // a line marker precedes the next item
  uint8_t line_marker_suppressed;
  int32_t source_reference;      // for the item's head
  int32_t source_line_reference; // for the line marker
  int16_t activation_storage;    // automatic storage table of the current activation, 0: none

  // Character storage pools. The automatic pool's numbers and the growth flag stand in for
  // the current activation record's fields until that record is declared.
  int16_t static_storage; // the static storage table (owners of the static pool)
  int16_t static_first;
  int16_t static_current;
  int16_t auto_first;
  int16_t auto_current;
  uint8_t growth_flag;

  int16_t activation;          // the current ACTIVATION_RECORD's table, 0: none
  int16_t global_string_first; // the global string chain (ZAMKUCTT), 0: empty
  int16_t global_string_current;

  // The interpreter's hand-over fields.
  int16_t invocation_text_table;
  int32_t invocation_text_length;
  int32_t invocation_lead_length; // "?" and the name, or -1 without arguments
  uint8_t running_reference;
  int32_t nesting_level; // nested runs and nested open-text scans; 9315 above 3000
  struct INVOCATION_RESULT *result;

  // Shared conversion fields of ZAMKCVB and ZAMKCVD.
  int32_t cv_value;
  char *cv_field;
  int16_t cv_width;
  int16_t cv_error; // 6: invalid
  uint8_t cv_zero_fill;

  STMT_COMPILER_STATE statement;
  MACRO_DRIVER_STATE driver;
  OPEN_CODE_SCANNER scanner;
  OPEN_CODE_PARSER parser;
  PROCEDURE_TOKEN procedure_token;
  PROCEDURE_PARSER procedure_parser;
  INTERPRETER_STATE interpreter;
};

// ZAMKERRS request: cleared and filled by the caller.
struct ZAMK_ERROR_REQUEST {
  int32_t number;
  const char *inserts[3];
  uint8_t lengths[3];
  int16_t severity4; // out: effective severity times 4
};

void ZAMKERRS(ZAMK_ERROR_REQUEST *request);
[[noreturn]] void ZAMKDERR();
void ZAMKPRNT();
void ZAMKFOLD(char *target, const char *source, int32_t length);

} // extern "C"

namespace pp::macro {

// Thrown by ZAMKDERR; the entry catches it and returns to the compiler.
class RunEnded : public std::exception {
public:
  explicit RunEnded(int32_t message) : message_(message) {}
  int32_t message() const noexcept { return message_; }
  const char *what() const noexcept override { return "macro preprocessor run ended"; }

private:
  int32_t message_;
};

// The one pointer to the current run's state.
MACRO_RUN_STATE *currentRun();

// Binds a run state for the lifetime of the object.
class RunBinding {
public:
  explicit RunBinding(MACRO_RUN_STATE &state);
  ~RunBinding();
  RunBinding(const RunBinding &) = delete;
  RunBinding &operator=(const RunBinding &) = delete;

private:
  MACRO_RUN_STATE *previous_;
};

// Prints TEXT as one listing line through ZAMKPRNT (carriage control 1 single, 2 double, 3
// triple).
void printText(int16_t carriage_control, std::string_view text);

// Reports MESSAGE through ZAMKERRS with an optional insert (at most 255 characters of it).
void report(int32_t message, const char *insert = nullptr, int32_t length = 0);

// Terminating internal error with an optional insert; never returns.
[[noreturn]] void terminate(int32_t message, const char *insert = nullptr, int16_t length = 0);

// Decimal text right-aligned and blank-filled in width positions (cut from the
// left if longer).
void decimalField(int64_t value, char *field, int width);

} // namespace pp::macro
