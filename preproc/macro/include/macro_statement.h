// The statement compiler's working state that the shared services read and write: the semantic
// stack (its token list), the pending labels, the expression-list state and the state saved around
// a procedure reference. The item buffer, the source references, the line-marker state and the
// current name itself are fields of the run state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {

// Semantic-stack entry: kind +0, length of the entry +2, length of the entry below +4 (0 for the
// bottom one). Entries are packed at any offset: read and write them through memcpy.
enum : int32_t { SE_KIND = 0, SE_LENGTH = 2, SE_BELOW = 4, SE_HEADER = 6 };

// Entry kinds the services read or write.
enum : int16_t {
  SE_NAME = 251,      // a name or keyword token: length +6, text +8 (100)
  SE_ATTRIBUTE = 254, // a DECLARE attribute keyword (a retyped name entry)
  SE_SIGN = 256,      // "+ " or "- " at +6
  SE_LABEL = 288,     // label prefix
  SE_REFERENCE = 325, // reference to a name
  SE_SUBSTRING = 314, // substring qualifier: length +8 (its kind +12), start +16 (its kind +20)
  SE_BOUND = 257,     // a bound of a declared dimension: i32 +8
  SE_DIMENSION = 252, // a declared dimension: lower +8, upper +12, +6 0x80 a bound was out of range
  SE_STAR = 255,      // a dimension written "*"
  SE_VALUE = 452,     // value (0x1C4)
  SE_MULTIPLY = 458,  // "* " at +6
  SE_DIVIDE = 444,    // "/ " or "//" at +6
  SE_RELATION = 331,  // relational operator: "< ", "= ", "> ", "<=", ">=" or "^=" at +6
  SE_IF = 353,        // %IF entry: +6 0x80 opened while skipping, 0x40 opened normally
  SE_DO = 374,        // an open %DO group: its label in a name entry's fields (length 0: none)
  SE_ACTIVATE_RESCAN = 504,    // an ACTIVATE item (a retyped name entry) with rescan
  SE_ACTIVATE_NO_RESCAN = 506, // and without
};
enum : int32_t { SN_LENGTH = 6, SN_TEXT = 8, SN_SIZE = 108, SO_TEXT = 6, SO_SIZE = 8 };

// Value entry: value kind +6, value +8.
enum : int32_t { SV_KIND = 6, SV_VALUE = 8, SV_SIZE = 20 };
enum : int32_t {
  SS_LENGTH = 8,
  SS_LENGTH_KIND = 12,
  SS_START = 16,
  SS_START_KIND = 20,
  SS_SIZE = 22
};

// Reference entry: name length +6 (bit 15 is not part of it), argument count +8, name +10 (blank
// padded), built-in code +111, attribute word +115, dictionary entry +119.
enum : int32_t {
  SR_NAME_LENGTH = 6,
  SR_COUNT = 8,
  SR_NAME = 10,
  SR_BUILTIN = 111,
  SR_ATTRIBUTES = 115,
  SR_ENTRY = 119,
  SR_SIZE = 123,
};

// Label entry: name length +6, own depth +8 (32 bits), code table +12, code offset +14, flags
// +16, other depth +17 (32 bits), statement number +21, name +25 (blank padded).
enum : int32_t {
  SL_NAME_LENGTH = 6,
  SL_DEPTH = 8,
  SL_TABLE = 12,
  SL_OFFSET = 14,
  SL_FLAGS = 16,
  SL_OTHER_DEPTH = 17,
  SL_STATEMENT = 21,
  SL_NAME = 25,
  SL_SIZE = 129,
};
enum : uint8_t {
  SL_RESOLVED = 0x80, // location final: the labelled statement's first item is written
  SL_ERROR = 0x40,
  SL_DO = 0x20,
  SL_SELECT = 0x10,
};

// Scan-state bits cleared while a procedure reference runs at compile time.
enum : uint8_t { SCAN_REFERENCE_BITS = 0xC0 };

struct STMT_COMPILER_STATE {
  // Semantic stack: table, top offset (first free byte), address of the top, allocated size, length
  // of the topmost entry.
  int16_t stack_table;
  int32_t stack_top;
  uint8_t *stack_pointer;
  int32_t stack_size;
  int16_t stack_top_length;

  // Labels waiting for the next item: label entries from labels_first up to labels_end in
  // label_table (none when labels_end <= labels_first).
  int16_t label_table;
  int32_t labels_first;
  int32_t labels_end;

  // Expression list (a DO head's control part): an assignment item committed meanwhile sets
  // control_character when its target is not FIXED and clears it when it is.
  uint8_t expression_list;
  uint8_t control_character;

  // The rest of the current-name state (the name and its length are run-state fields).
  int16_t name_fields[2];
  int32_t name_word;

  uint8_t scan_state;
  uint8_t scan_mode; // the language mode while a procedure reference runs

  // The %PROCEDURE statement being compiled: where its entries begin on the stack, and its
  // options (cleared after each statement).
  int32_t procedure_base;
  uint8_t option_trace;
  uint8_t option_statement;
  uint8_t option_keys;
  uint8_t traced_items; // the items after the statement carry statement numbers
};

// Open-code statement compilers, each taking the reduced rule.
void ZAMKEEXP(int16_t rule);
// Writes a held concatenation into its temporary; every rule but a concatenation does first.
void ZAMKEJON();
void ZAMKEASG(int16_t rule);
void ZAMKDCL(int16_t rule);
// Relational and logical reductions.
void ZAMKEREL(int16_t rule);
// %THEN, %ELSE and the end of their clauses.
void ZAMKEIF(int16_t rule);
// Labels (290), %GOTO (318, 319), %DO (374) and %END (389 to 392).
void ZAMKELBL(int16_t rule);
void ZAMKEGO(int16_t rule);
void ZAMKEEND(int16_t rule);
// A constant of a REPLACE statement (261, 262): the target is declared with the constant's type
// and assigned its value (a string keeps its quotes).
void replaceWithConstant(int16_t rule);
// The names of an activation statement (RESCAN, NOSCAN, DEACTIVATE, SCAN, ACTIVATE).
void ZAMKESCN(int16_t rule);
// Evaluates a built-in reference: the reference entry at REFERENCE with COUNT argument values
// above it become one value entry.
// SUBSTRING, when not null, is the qualifier's start and length that cut a CHARACTER result.
void ZAMKEBIF(uint8_t code, int32_t count, int32_t reference, const int32_t *substring);

} // extern "C"

namespace pp::macro {

// The semantic stack: pushes a zero-filled entry and answers its offset; the topmost entry's
// offset (-1 when empty); pops it.
int32_t pushEntry(int16_t kind, int32_t length);
int32_t topEntry();
void popEntry();
uint8_t *entryAt(int32_t offset);
int16_t entryKind(int32_t offset);
// A value entry.
int32_t pushValueEntry(uint8_t kind, int32_t value);
// An entry holding a name (length +6, text +8, blank padded), and the name it holds.
int32_t pushNameEntry(int16_t kind, std::string_view name);
std::string entryName(int32_t offset);
// Takes the entries from offset FROM up to END out of the stack, those above moving down; answers
// the bytes removed.
int32_t removeEntries(int32_t from, int32_t end);

// A %DO statement opens its group; the end of a statement drops the labels it did not take.
void openDoGroup();
// FIXED arithmetic of L OP R (OP2 the operator's second character: "//" is the remainder) with
// the overflow, zero-divide (8676, 0) and limit (8659, reduced) rules.
int32_t fixedArithmetic(int32_t l, char op, char op2, int32_t r);
void dropLabels();

} // namespace pp::macro
