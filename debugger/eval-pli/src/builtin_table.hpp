// The PL/I built-in functions the evaluator knows: names, codes, argument
// counts and the handler that evaluates each.
#pragma once

#include <cstdint>
#include <string_view>

namespace plieval {

constexpr uint16_t kBuiltinCount = 264;
// Codes above this one have names and handlers but no argument counts.
constexpr uint16_t kBuiltinCountedLast = 243;

struct BuiltinEntry {
  const char *name;
  uint8_t min_args;
  uint8_t max_args;
  uint8_t aggregate_ok;
  uint8_t handler_class; // 1-16
  uint8_t index;         // within the class
  bool counted;          // has argument counts
};

// The entry of code 1..264, or null.
const BuiltinEntry *builtinEntry(uint16_t code);
// The code of an upper-case name, or 0.
uint16_t BUILTIN_CODE_OF(std::string_view name);
uint8_t BUILTIN_MIN_ARGS(uint16_t code);
uint8_t BUILTIN_MAX_ARGS(uint16_t code);
uint8_t BUILTIN_AGGREGATE_OK(uint16_t code);
// The number of names of one length (for the lookup's groups).
uint32_t builtinGroupSize(uint32_t length);

} // namespace plieval

#include "evaluation.hpp"

namespace plieval {

// A built-in call being evaluated: its arguments are the topmost stack entries.
struct BuiltinCall {
  uint16_t code;
  uint8_t handler_class;
  uint8_t index;
  uint32_t count; // arguments on the stack, the last on top
};

// Checks the argument count, evaluates the arguments and runs the handler of
// the built-in's class, which pops them and pushes the result.
void EVAL_BUILTIN_CALL(const TXT_NODE *node, uint16_t code);
// The locator, bit, bound and hexadecimal built-ins (and the refusals of the
// classes routed with them).
void EVAL_BUILTIN(const BuiltinCall &call);
// The mathematical built-ins (class 5).
void EVAL_MATH(const BuiltinCall &call);
// The string search built-ins (class 14), LENGTH and MAXLENGTH.
void EVAL_STRING_SEARCH(const BuiltinCall &call);
// The search of one string kind: function is the class-14 index.
void ORXQEVC(uint8_t function, const uint8_t *s, uint32_t s_length, const uint8_t *t,
             uint32_t t_length, int32_t start, int32_t *result);
void ORXQEVB(uint8_t function, const uint8_t *s, uint32_t s_length, const uint8_t *t,
             uint32_t t_length, int32_t start, int32_t *result);
void ORXQEVG(uint8_t function, const uint8_t *s, uint32_t s_length, const uint8_t *t,
             uint32_t t_length, int32_t start, int32_t *result);
// The argument i (1 = first) of the call.
EXP_OPERAND *builtinArgument(const BuiltinCall &call, uint32_t i);
[[noreturn]] void failBuiltin(const BuiltinCall &call, int number);
// The upper-case hexadecimal text of bytes of a value (most significant byte
// first for its type), into the static HEX result; with a separator between
// groups of four bytes.
void HEX_TEXT(const void *value, const PLI_DESCRIPTOR *type, uint32_t bytes);
void HEX_TEXT_SEPARATED(const void *value, const PLI_DESCRIPTOR *type, uint32_t bytes,
                        char separator);

} // namespace plieval
