// The statement parser: input items for the group parser.
#pragma once

#include "nmac_tree.h"

#include <cstdint>

namespace nmac {

// Statement classes; 16..26 repeat 5..15 for a statement inside a procedure
// body written without a percent sign.
enum STMT_CLASS : int16_t {
  CLASS_NONE = 0,
  CLASS_EOI = 1,
  CLASS_TEXT = 2,
  CLASS_BLANK_TEXT = 3,
  CLASS_DIRECTIVE = 4,
  CLASS_STMT = 5,
  CLASS_DCL = 6,
  CLASS_DO = 7,
  CLASS_END = 8,
  CLASS_IF = 9,
  CLASS_THEN = 10,
  CLASS_ELSE = 11,
  CLASS_PROC = 12,
  CLASS_SELECT = 13,
  CLASS_WHEN = 14,
  CLASS_OTHERWISE = 15,
  CLASS_IN_PROC = 11, // added to 5..15 for the in-procedure classes
};

// Text-list kinds the statement parser builds besides those of the tree.
enum : uint8_t {
  TXT_INT = 5,
  TXT_ASTERISK = 12,
  TXT_ASSIGN_OP = 29,
  TXT_RFRNC = 51,
  TXT_TXT = 52,
  TXT_EXPR = 53,
  TXT_BOUNDS_LIST = 57,
  TXT_ATTRIBUTES_LIST = 58,
  TXT_DCL_LIST = 59,
  TXT_ARRAY_BOUND = 60,
  TXT_TARGET_RFRNC = 62,
  TXT_ASSIGNMENT = 64,
  TXT_KEYED_LIST = 67,
};

// Flag of a TXT_STRING element that holds its constant's source text.
constexpr uint8_t kSourceText = 0x01;

// The kind byte of an element that holds a nested list of ordinal N.
constexpr uint8_t nestedKind(uint8_t n) { return static_cast<uint8_t>(0x80 + (n - 50)); }

// The next input item of the current unit: a text run (its records in the
// run state's text bounds), a listing directive or a macro statement (its
// list). DEPTH is the procedure depth.
void NEXT_ITEM(int depth, int16_t &item_class, TXT_NODE *&statement);
// Starts reading a unit afresh at its scan cursor.
void resetStatementParser();

// Builds the group tree of the current unit into its root.
void PARSE_GROUPS();

} // namespace nmac
