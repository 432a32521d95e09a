// The interpreter of compiled macro code: its state, its steps and the operand rules they share.
#pragma once

#include "macro_values.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {

// Procedure state bits the interpreter adds to the directory entry's first state byte
// (macro_procedures.h): 0x80 active, 0x40 running, 0x20 not invocable.
enum : uint8_t { PS1_DO_NOT_RUN = 0x10 };

// First flag byte of an ACTIVATION_RECORD beyond AR_TRACED, AR_BEGIN_END, AR_VARIABLE_TRACE.
enum : uint8_t { AR_FAILED = 0x10, AR_SUSPENDED = 0x08, AR_NESTED = 0x04 };
// Second flag byte.
enum : uint8_t { AR_UNQUOTE = 0x20 };

// A parameter's storage: two status bytes, its CHAR_VALUE, the bound keyword entry's offset
// from the activation record's start (0: none).
enum : int32_t { PV_VALUE = 2, PV_BOUND = 10, PV_SIZE = 14 };
// Its first status byte: traced, defaulted by a reference, written with a default.
enum : uint8_t { PV_TRACED = 0x40, PV_DEFAULTED = 0x08, PV_DEFAULT_REFERENCE = 0x04 };

struct INTERPRETER_STATE {
  uint8_t busy;              // a run is in progress
  uint8_t stop;              // END, RETURN or a refused jump ends the loop
  uint8_t jumped;            // the item moved the code cursor
  uint8_t skip;              // short-circuit skip of an OR or AND
  uint8_t last_condition;    // the last relation or NOT gave 1
  int32_t skip_depth;        // markers met while skipping
  uint8_t trace_propagation; // a traced procedure is running
  uint8_t invocation_scan;   // the invocation step is scanning
  uint8_t failed;            // the invocation step failed
  uint8_t not_found;         // ... because the procedure could not be found
  uint8_t syntax_error;      // ... after a syntax error of the argument scan
  int16_t invoking;          // the procedure number the invocation step found
  int16_t invocation_count;  // activations created in the run
  uint8_t invocation_column; // column of the invocation (MACCOL)
  int32_t invoking_source;   // source reference of the invoking item
  // The time of day for the trace: hours, minutes, seconds, hundredths. Tests set their own;
  // none means the local time of day.
  void (*clock)(uint8_t time[4]);
  // The trace's executed-statement line: the last number listed and the numbers so far.
  int32_t trace_last;
  uint8_t answer_continues; // an ANSWER without COLUMN, SKIP or MARGINS goes on where one ended
  int16_t trace_used;
  char trace_numbers[96];
};

// Steps of the interpreter loop, each for the item at the code cursor.
void ZAMKINV();
void ZAMKIMAC();
void ZAMKIGO(uint8_t *jumped);
void ZAMKISCN();
void ZAMKIRET();
void ZAMKIEXP();
void ZAMKIREL();
void ZAMKIKEY();
void ZAMKIASG();
void ZAMKIANS();
void ZAMKIBIF();
// The MACKEYS text of the current activation in a new logical table the caller frees.
void ZAMKMKYS(int16_t *table, int32_t *length);

} // extern "C"

namespace pp::macro {

INTERPRETER_STATE &interpreter();

// An operand's FIXED value as the items read it; false when it is an unset temporary.
bool fixedOperand(const VALUE_DESCRIPTOR &operand, int32_t &value);
// Whether the operand is a temporary carrying the unset mark.
bool unsetOperand(const VALUE_DESCRIPTOR &operand);
// The operand as the source of a move (its text through ZAMKUCTT or ZAMKUCTV).
MOVE_REQUEST sourceOf(const VALUE_DESCRIPTOR &operand);
// The operand's text (FIXED operands converted as ZAMKUF2C does).
std::string operandText(const VALUE_DESCRIPTOR &operand);
// Stores a FIXED result into the temporary at OFFSET, with or without the unset mark.
void storeFixed(int32_t temporary, int32_t value, bool unset = false);
// Assigns TEXT to the CHARACTER temporary at OFFSET, clearing its unset mark (or setting it).
void storeText(int32_t temporary, const std::string &text, bool unset = false);
// Sets or clears a temporary's unset mark.
void markUnset(int32_t temporary, bool unset);

// The substring specification at AT of the current item, AT moved past it: its start and
// length, false when it is invalid.
bool substringOf(int32_t &at, int32_t &start, int32_t &length);
// The subscripts at AT of the current item, checked against the array's bounds (8724, 8731): the
// element's index from 0; AT moved past them, the subscript values kept when asked for.
int32_t elementIndex(int16_t dictionary, int32_t entry, int32_t &at,
                     std::vector<int32_t> *subscripts = nullptr);

// The argument area of the current activation: the index follows the argument text.
int32_t argumentIndexAt();

// Issues a %NOTE's text with the message its return code selects (8006 first when the code is
// adjusted).
void issueNote(std::string text, int32_t code);
// Runs the %NOTE item at the code cursor.
void runNoteItem();

// The trace's timed ended line of macro NAME started and ended at the times of day given (hours,
// minutes, seconds, hundredths).
std::string timedEndLine(std::string name, const uint8_t start[4], const uint8_t end[4]);

// Rescans an ANSWER's text and writes it out: MODE 0x40 rescans replacements, 0x20 scans without
// rescanning variable values, neither copies the text; 0x80 writes listing lines instead.
void rescanText(const VALUE_DESCRIPTOR &text, uint8_t mode);

// Merges a return code into the current activation's (cut to 12, raised to a multiple of 4)
// and raises the run's highest return code.
void mergeReturnCode(int32_t code);

} // namespace pp::macro
