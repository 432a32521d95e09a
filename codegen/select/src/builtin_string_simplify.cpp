// Tree rewrites of the string and memory built-in calls whose result is
// known before they run: a count of 0, or both strings the same node. A call
// whose dropped operands hold a call keeps its place: they must still run.
#include "select/builtin_string_simplify.h"
#include "builtin_strings.h"

#include "driver/options.h"
#include "il/il.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

namespace {

bool is_constant(const IlNode *n, int32_t v) {
  return n->opcode == 27 && n->result == nullptr && n->operand_count == 0 && n->value1 == v;
}

bool has_call(const IlNode *n) {
  if (n->opcode == 39 || n->opcode == 41)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (has_call(n->operands[i]))
      return true;
  return false;
}

bool usable(const IlNode *call, int operands) {
  if (call->use_count != 1 || call->ref_count != 1 || call->operand_count != operands ||
      call->result != nullptr)
    return false;
  for (int i = 0; i < operands; ++i)
    if (has_call(call->operands[i]))
      return false;
  return true;
}

// The call replaced by the integer `value`.
IlNode *integer(IlNode *call, int32_t value) {
  IlNode *z = il_new_node(27, 0);
  z->data_type = 5;
  z->size = 4;
  z->height = 1;
  z->value1 = value;
  z->use_count = z->ref_count = 1;
  z->line = call->line;
  il_release_node(call, true);
  return z;
}

IlNode *zero(IlNode *call) { return integer(call, 0); }

// The length of a constant string: __strlen's counts the terminator unless
// the small-code option is on (the call's user subtracts it otherwise).
IlNode *length(IlNode *call, uint8_t unit) {
  if (!usable(call, 1))
    return call;
  int32_t bytes = bi_constant_string_length(call->operands[0], unit);
  if (bytes < 0)
    return call;
  if (unit == 2)
    return integer(call, bytes / 2);
  return integer(call, backend_options.unit_opt_08000000 ? bytes : bytes + 1);
}

// The call of a bounded comparison (operand 1 the count, 2 and 3 the
// strings) or of one without a count (operands 1 and 2).
IlNode *compare(IlNode *call, bool counted) {
  if (!usable(call, counted ? 3 : 2))
    return call;
  IlNode *a = call->operands[counted ? 1 : 0];
  IlNode *b = call->operands[counted ? 2 : 1];
  if (a == b || (counted && is_constant(call->operands[0], 0)))
    return zero(call);
  return call;
}

} // namespace

int32_t bi_constant_string_length(const IlNode *n, uint8_t unit) {
  if (n->opcode != 29 || n->symbol == nullptr || n->value2 < 0 || n->value2 % unit != 0)
    return -1;
  IlSymbol *s = n->symbol;
  if (!(s->storage_attributes & 0x04000000)) // read-only data only
    return -1;
  if (!(unit == 1 ? sym_const_string_length(s) : sym_wide_const_length(s)))
    return -1;
  int32_t bytes = sym_const_value_length(s) - n->value2;
  return bytes >= 0 ? bytes : -1;
}

IlNode *bi_strlen_simplify(IlNode *call) { return length(call, 1); }
IlNode *bi_wcslen_simplify(IlNode *call) { return length(call, 2); }

IlNode *bi_memcmp_simplify(IlNode *call) { return compare(call, true); }
IlNode *bi_strncmp_simplify(IlNode *call) { return compare(call, true); }
IlNode *bi_strcmp_simplify(IlNode *call) { return compare(call, false); }

IlNode *bi_memchr_simplify(IlNode *call) {
  if (usable(call, 3) && is_constant(call->operands[0], 0))
    return zero(call);
  return call;
}

// A bounded copy or concatenation of 0 units: the destination.
IlNode *bi_bounded_copy_simplify(IlNode *call) {
  if (!usable(call, 3) || !is_constant(call->operands[0], 0))
    return call;
  IlNode *d = call->operands[2];
  ++d->use_count;
  ++d->ref_count;
  il_release_node(call, true);
  return d;
}
