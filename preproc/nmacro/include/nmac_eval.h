// The expression evaluator, the built-in functions and macro procedure
// invocation.
#pragma once

#include "nmac_symbols.h"
#include "nmac_tree.h"

#include <cstdint>

namespace nmac {

constexpr int kMaxParameters = 63;

// One active invocation of a macro procedure.
struct INVOCATION {
  void *parameters[kMaxParameters + 1]; // [k]: parameter k's value
  int32_t fixed_slots[kMaxParameters + 1];
  CHAR_STORAGE char_slots[kMaxParameters + 1];
  uint8_t not_given[8]; // bit k - 1 for parameter k, high-order bit first
  SYM_ENTRY *entry;
};

// Evaluates the expression that starts at ELEMENT: one more value on the stack.
void ORXNAEX(const TXT_NODE *element);
// A op b for LEX_STAR, LEX_PLUS, LEX_MINUS, else LEX_SLASH (ZERODIVIDE
// for b = 0).
int32_t FIXED_OPERATION(int16_t op, int32_t a, int32_t b);
// The top value as bits, complemented in place of it.
void BIT_NOT();
// The two top values as bits, combined by OP (LEX_VRULE, LEX_AND, else
// exclusive or) in place of them.
void BIT_BOOL(int16_t op);

// The built-in NUMBER with N arguments on the stack: they are replaced by its
// result.
void ORXNBIFE(int16_t number, int32_t n);
int builtinMinimum(int16_t number);
int builtinMaximum(int16_t number);

// Invokes the procedure ENTRY with the N top values as its arguments: they are
// replaced by its result.
void INVOKE_ENTRY(SYM_ENTRY *entry, int32_t n);
void EXP_INVOKE_ENTRY_IN_SCAN(SYM_ENTRY *entry, int32_t n);
void TRACE_ENTRY(const SYM_ENTRY &entry);
void TRACE_EXIT(const SYM_ENTRY &entry);

// The not-given bit of parameter K in the current invocation.
bool parameterNotGiven(int32_t k);

} // namespace nmac
