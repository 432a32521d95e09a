// The group tree and the text lists of statements.
#pragma once

#include <cstdint>

namespace nmac {

enum GrpKind : int32_t {
  GRP_TXT = 0,
  GRP_DIRECTIVE = 1,
  GRP_STMT = 2,
  GRP_DO_GROUP = 3,
  GRP_DO_SIMPLE = 4,
  GRP_DO_LOOP = 5,
  GRP_IF_THEN = 6,
  GRP_IF_CLAUSE = 7,
  GRP_ELSE_CLAUSE = 8,
  GRP_PROC_GROUP = 9,
  GRP_PROC_STMT = 10,
  GRP_SELECTION = 11,
  GRP_SELECT_STMT = 12,
  GRP_WHEN_CLAUSE = 13,
  GRP_OTHER_CLAUSE = 14,
};

// head: a statement's TXT_NODE list head; GRP_TXT: its first SRC_RECORD; a
// structural group: its first child. body: the first node of the body;
// GRP_TXT: its last SRC_RECORD.
struct GRP_NODE {
  GRP_NODE *next;
  int32_t kind;
  void *head;
  void *body;
  GRP_NODE *parent;
};

// Kinds of text-list elements that the phases tell apart.
enum TxtKind : uint8_t {
  TXT_UNSET = 0,
  TXT_KEYWORD = 1,
  TXT_NUMBER = 2,
  TXT_STRING = 3,
  TXT_LEXEME = 4,
  TXT_PREFIX_OP = 6,
  TXT_PREFIX_NOT = 7,
  TXT_NAME = 9,
  TXT_STMT_MARKER = 16,
  TXT_END_OF_LIST = 17,
  TXT_EXPONENT_OP = 23,
  TXT_ADD_OP = 24,
  TXT_MULTIPLY_OP = 25,
  TXT_CONCAT_OP = 26,
  TXT_COMPARE_OP = 27,
  TXT_BITWISE_OP = 28,
  TXT_LAST_ORDINAL = 68,
};

// Bit of the kind byte: operand 1 is a nested list.
constexpr uint8_t TXT_NESTED = 0x80;

// One element of a circular, doubly linked list whose head has kind
// TXT_END_OF_LIST. Operands hold addresses or values.
struct TXT_NODE {
  TXT_NODE *next;
  TXT_NODE *previous;
  int16_t number;
  uint8_t flags;
  uint8_t kind;
  intptr_t operand1;
  intptr_t operand2;
  intptr_t operand3;
  uint8_t ordinal() const { return kind & 0x7F; }
};

// Deep copy of a list: every element, the operands of operators and nested
// lists.
TXT_NODE *COPY_TXT_LIST(const TXT_NODE *list);

} // namespace nmac
