// The run state of the table-driven macro facility and the helpers every part
// of it uses. One record per run, reached through run().
#pragma once

#include "nmac_lexer.h"
#include "nmac_types.h"
#include "nmac_values.h"
#include "pp_conditions.hpp"
#include "pp_control_block.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace pp {
class PliServices;
}

namespace nmac {

struct TXT_NODE;
struct INVOCATION;

constexpr int kNameBuckets = 383;
constexpr int32_t kTokenTextSize = 65536;
constexpr int32_t kWorkAreaSize = 262143;
// The steps a run may take beyond one pass over its source (groups run by the tree executor,
// expression items evaluated, characters scanned and written, and one for every kBytesPerStep
// bytes of a value made or stored): a source whose loops never end is stopped with message 3955
// instead of holding the compile for ever. Each character of the primary source allows for the
// steps of its own pass.
constexpr int64_t kStepLimit = int64_t{1} << 24;
constexpr int64_t kStepsPerSourceCharacter = 4;
constexpr int32_t kBytesPerStep = 1024;

struct RunState {
  PP_CONTROL_BLOCK *control = nullptr;
  PP_OPTION_BLOCK *options = nullptr;
  PP_SERVICE svc_input = nullptr;
  PP_SERVICE svc_output = nullptr;
  PP_SERVICE svc_print = nullptr;
  PP_SERVICE svc_report = nullptr;
  PP_SERVICE svc_message = nullptr;
  PP_SERVICE svc_severity = nullptr;
  pp::PliServices *pli = nullptr;

  bool list_input = false;
  bool heading_printed = false;
  bool trace = false;
  bool count = false;
  bool ebcdic = false;
  int16_t left_margin = 0;
  int16_t right_margin = 0;
  const uint8_t *fold_table = nullptr;
  uint8_t class_table[256] = {};
  char pad = ' ';
  int decimal_precision = 15;
  int binary_precision = 31;
  int identifier_precision = 0;

  int32_t position = 0; // current source position

  MSG_ENTRY *queue_first = nullptr;
  MSG_ENTRY *queue_last = nullptr;
  MSG_ENTRY *queue_tails[4] = {}; // the last queued entry of each severity
  int16_t insert_count = 0;
  MSG_INSERT *inserts = nullptr; // the insert buffer, kMaxInserts records
  MSG_ENTRY *reserve = nullptr;  // queues the message of a refused get
  bool storage_refused = false;

  int32_t unit_count = 0;
  int32_t scope = 0;         // the current scan-level word
  int32_t outer_scope = 0;   // the outer scan-level word
  bool names_active = false; // some name was activated, declared or replaced
  SRC_UNIT *unit = nullptr;
  int32_t process_count = 0;

  // Character reading of the current unit.
  const char *chars = nullptr;
  const char *chars_end = nullptr;
  bool end_of_input = false;

  void *name_table = nullptr;
  NAME_ENTRY *name_pool[kNamePoolBuckets] = {};
  POOL_STRING *string_pool[kPoolBuckets] = {};
  EXP_ENTRY stack[kStackEntries + 1] = {}; // entries 1..383
  int32_t stack_top = 0;
  bool underscore_ok = false; // the lexer's underscore flag

  // The lexer: token ring (entries 1..4000), its indexes, the persistent
  // reader state and the previous-token text word.
  LEX_TOKEN *ring = nullptr; // ring[0] is entry 1
  int16_t ring_current = 0;
  int16_t ring_fill = 0;
  bool lex_primed = false;
  char lex_char = 0;
  uint8_t lex_class = 1;
  int32_t lex_char_position = 0;
  const int16_t *previous_text = nullptr;
  const char *lex_char_at = nullptr; // where the pending character lies in its record
  SRC_RECORD *record = nullptr;      // the record being read

  // The statement parser: the text bounds of the last run, the lists open.
  SRC_RECORD *text_first = nullptr;
  SRC_RECORD *text_last = nullptr;
  TXT_NODE *list = nullptr;
  std::vector<TXT_NODE *> sublists;
  char *token_text = nullptr;
  char *work_area = nullptr;

  // Macro procedures and the scanner.
  INVOCATION *invocation = nullptr; // the active invocation, or 0
  int32_t invocation_count = 0;
  int32_t trace_depth = 0;
  int32_t counter = 0;      // the COUNTER built-in
  int32_t macro_column = 0; // MACCOL
  int32_t rescan_depth = 0;
  int64_t steps = 0; // counted against kStepLimit

  pp::ResumePoint *exit_label = nullptr;
  // Every block got and not yet freed: freed at the end of the run.
  std::vector<std::pair<void *, int32_t>> held;
};

RunState &run();
// Starts a fresh run state for CONTROL (the entry does it; tests do it too).
void resetRun(PP_CONTROL_BLOCK *control, pp::PliServices *pli);
// Frees every block still held.
void releaseRun();

// Counts steps of the run; past kStepLimit the run ends with message 3955.
[[noreturn]] void STEP_LIMIT_REACHED();
inline void COUNT_STEP(int64_t steps = 1) {
  if ((run().steps += steps) > kStepLimit)
    STEP_LIMIT_REACHED();
}

void *GET_STORAGE(int32_t size);
void FREE_STORAGE(void *address, int32_t size);
// Storage refused, by the compiler's service or by the heap: message 3997 naming GET_STORAGE
// and the end of the run.
[[noreturn]] void storageRefused();

// Inserts for the next QUEUE_MESSAGE, numbered from 1 in the order added.
void addNameInsert(const void *length_prefixed);
void addIntegerInsert(int32_t value);
void addStringInsert(const char *text, int32_t length);
void QUEUE_MESSAGE(int32_t number, int32_t position);
inline void QUEUE_MESSAGE(int32_t number) { QUEUE_MESSAGE(number, run().position); }
// Severity 0..3 from the message number.
uint8_t messageSeverity(int32_t number);
// Issues every queued message through the compiler's services.
void issueMessages();

[[noreturn]] void EXIT_TO_DRIVER();
[[noreturn]] void LOGIC_ERROR(const char *name, int32_t length);
[[noreturn]] inline void LOGIC_ERROR(std::string_view name) {
  LOGIC_ERROR(name.data(), static_cast<int32_t>(name.size()));
}

// Option string and initialisation of the run.
void parseOptionString();
void initialiseRun();

// Input: reads one unit; answers whether another unit follows.
bool READ_UNIT();
// Moves the reading of the current unit to its next record; answers its first
// character, or 0 (and sets end_of_input) when none is left.
char NEXT_SOURCE_RECORD();

// Runs the group tree of a unit.
void SCAN_A_TREE(GRP_NODE *root);
// Scans one text group and writes its output records.
void ORXNSCN(GRP_NODE &group);

// Runs all phases of one call.
void phaseDriver();

} // namespace nmac
