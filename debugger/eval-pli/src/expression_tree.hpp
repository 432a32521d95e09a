// The expression tree: chains of nodes in evaluation order (operands before
// their operator); an expression node owns a sub-chain. Nodes and lists come
// from the scratch pool and live until its next reset.
#pragma once

#include "expression_lexer.hpp"

#include <cstdint>

struct CURRENT_BLK;

enum TxtKind : uint8_t {
  TXT_UNKNOWN = 0,
  TXT_RFRNC = 1,
  TXT_EXPRESSION = 2,
  TXT_CONSTANT = 3,
  TXT_PREFIX_OP = 4,
  TXT_INFIX_OP = 5,
  TXT_LEXEME = 6,
  TXT_LCTR = 7,
  TXT_ASSIGN_OP = 8,
  TXT_TYPE_FUN = 9,
};

// Reference-node flags.
enum : uint8_t { TXT_ARGS_BUILT = 0x40, TXT_MUST_SUBSCRIPT = 0x80 };

extern "C" {

struct TXT_NODE;

// A name list (interned texts) or an argument list (nodes): at most 15 entries.
constexpr uint32_t kTxtListMax = 15;
struct TXT_LIST {
  uint32_t count;
  const void *entries[kTxtListMax];
};

struct TXT_NODE {
  TXT_NODE *next;
  TXT_NODE *previous;
  uint8_t kind;
  uint8_t flags;    // reference: TXT_ARGS_BUILT, TXT_MUST_SUBSCRIPT
  uint16_t locator; // reference: LEX_LCTR, LEX_EQUALS_GT or LEX_DBL_PERIOD; 0 unqualified
  union {
    TXT_TOKEN token; // constants, operators, lexemes
    struct {
      TXT_LIST *names;     // outermost qualifier first
      TXT_NODE *sublist;   // the nodes that spelled the reference, until
      TXT_LIST *arguments; // ... the argument vector replaces them
      TXT_NODE *qualifier; // the reference a locator follows, detached
    } ref;
    struct {
      TXT_NODE *first;
    } expr;
    struct {
      const uint8_t *type_name;
      TXT_LIST *arguments; // null when there is none
      const uint8_t *function;
    } type_fun;
  };
};

// The exported parse entries: the root, or null when the text is refused.
__attribute__((visibility("default"))) TXT_NODE *TXT_PARSE_EXP(const void *text, uint32_t length,
                                                               const CURRENT_BLK *block);
__attribute__((visibility("default"))) TXT_NODE *TXT_PARSE_ASSIGN(const void *text, uint32_t length,
                                                                  const CURRENT_BLK *block);
}

namespace plieval {

// The most entries of the parse stack a text may need.
constexpr int kParseStackMax = 512;

// mode 0 an expression, 1 an assignment.
TXT_NODE *TXT_PARSE(const void *text, uint32_t length, const CURRENT_BLK *block, int mode);

} // namespace plieval
