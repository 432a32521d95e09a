// The pass table's procedure records and the procedure directory.
#pragma once

#include <cstdint>

extern "C" {

// PROCEDURE_TABLE_ENTRY: 143 bytes per pass, fields at these offsets.
enum : int32_t {
  PT_ENTRY_SIZE = 143,
  PT_NAME = 0, // 100 characters, blank-padded
  PT_NAME_LENGTH = 100,
  PT_TRACE = 101,
  PT_STATE1 = 103,
  PT_STATE2 = 104,
  PT_MESSAGE_COUNT = 105,
  PT_FIRST_CODE_TABLE = 107,
  PT_DICTIONARY = 109,
  PT_TEMPORARY_SLOTS = 111,
  PT_CHAIN_FIRST = 113,
  PT_CHAIN_CURRENT = 115,
  PT_GOTO_TABLE = 117, // forward GO TO table, 0: none
  PT_SECONDARY_NAMES = 119,
  PT_DATA_TABLE = 121,
  PT_REENTRY_COUNT = 127,
  PT_LEAVE_TABLE = 133,
  PT_FIRST_KEYWORD = 135, // dictionary offset of the first parameter
  PT_KEYWORD_COUNT = 139, // number of parameters
  PT_SELECT_TABLE = 141,
  PT_GROWTH = 20, // entries the directory grows by when full
};

// First state byte.
enum : uint8_t {
  PS1_INVOKED = 0x80,
  PS1_RUNNING = 0x40,
  PS1_ERROR = 0x20, // an error message was issued while compiling it
  PS1_LIBRARY = 0x08,
  PS1_DEFAULTS = 0x04,
  PS1_GROUPS = 0x02,
  PS1_FIXED = 0x01, // RETURNS(FIXED)
};
// Second state byte.
enum : uint8_t {
  PS2_RETURNS = 0x80,
  PS2_RETURN = 0x40,
  PS2_ANSWER = 0x20,
  PS2_RETURN_VALUE = 0x10,
  PS2_STAR = 0x08, // "*" ends the parameter list
};

// A procedure name in the global dictionary: attribute byte 3 holds its invocation form, the
// location its procedure number (0: declared, not defined).
enum : uint8_t { DA2_STATEMENT_FORM = 0x40, DA2_NO_PARAMETERS = 0x20 };

// Secondary-name table: 32-bit count, then 104-byte entries (name, 16-bit
// length).
enum : int32_t { SN_ENTRY_SIZE = 104, SN_TABLE_SIZE = 256 };

// Finds the procedure named by the current name; mode 1 registers it when
// nothing matches. *mode_result: in the mode, out the procedure number (0:
// none).
void ZAMKUDIR(int32_t *mode_result, int32_t start);

} // extern "C"

namespace pp::macro {

// The directory entry of procedure NUMBER (from 1).
uint8_t *procedureEntry(int32_t number);

// A new, cleared directory entry, grown by PT_GROWTH entries when the room is used up; it becomes
// the current one. Answers its number.
int32_t newProcedure();

// ZAMKUDIR over NAME, the statement compiler's current name kept: the procedure's number, 0 when
// none; mode 1 registers NAME with the current procedure when none has it.
int32_t findProcedure(const char *name, int32_t length, int32_t mode = 0);

// How a procedure is invoked from open text.
struct InvocationForm {
  bool statement;     // to the next ";" outside parentheses
  bool no_parameters; // the name alone
};

// Enters NAME as an entry name of the current procedure: in the global dictionary as a macro
// procedure with its invocation form, and in the directory. 8347 when the name is already a
// procedure, or in the global dictionary as something else; false then.
bool defineEntryName(const char *name, int32_t length, InvocationForm form);

// The start of a definition: a new current directory entry with its dictionary, and its code
// begun with an empty parameter list. Answers the procedure's number.
int32_t startProcedureDefinition();

// After the procedure parser: lists, checks and reports procedure NUMBER, discards it when it was
// compiled with an error, and makes open code current again.
void finishProcedureDefinition(int32_t number);

} // namespace pp::macro
