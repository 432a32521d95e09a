// Calls of built-in functions: the argument check against the built-in table,
// the evaluation of the arguments and the routing to the handler of the class.
#include "builtin_table.hpp"

#include "references.hpp"

#include <cstring>

namespace plieval {

EXP_OPERAND *builtinArgument(const BuiltinCall &call, uint32_t i) {
  return OPERAND_AT(static_cast<int>(i) - static_cast<int>(call.count));
}

void failBuiltin(const BuiltinCall &call, int number) {
  failWith(number, builtinEntry(call.code)->name);
}

void EVAL_BUILTIN_CALL(const TXT_NODE *node, uint16_t code) {
  const BuiltinEntry *entry = builtinEntry(code);
  const TXT_LIST *arguments = node->ref.arguments;
  const uint32_t count = arguments != nullptr ? arguments->count : 0;
  // Codes without argument counts are refused whatever their arguments.
  if (entry->counted && count < entry->min_args)
    failWith(1086, entry->name);
  if (!entry->counted || count > entry->max_args)
    failWith(1087, entry->name);
  for (uint32_t i = 0; i < count; ++i) {
    const auto *argument = static_cast<const TXT_NODE *>(arguments->entries[i]);
    if (argument == nullptr || argument->kind == TXT_LEXEME)
      failWith(1109, entry->name);
    WALK_TEXT_ONE(argument);
    if (OPERAND_AT(0)->kind == 2 && (i != 0 || entry->aggregate_ok == 0))
      failWith(1042, entry->name);
  }
  const BuiltinCall call{code, entry->handler_class, entry->index, count};
  switch (entry->handler_class) {
  case 8:  // condition built-ins
  case 16: // ordinal built-ins
    refuseBuiltin(entry->name);
  case 5:
    return EVAL_MATH(call);
  case 14:
    return EVAL_STRING_SEARCH(call);
  default:
    EVAL_BUILTIN(call);
  }
}

} // namespace plieval
