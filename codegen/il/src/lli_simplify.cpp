// The simplifiers of built-in calls applied over a procedure's trees, the
// operands first, so that a call sees its operands already rewritten.
#include "il/il.h"
#include "il/lli_lower.h"
#include "select/builtin_ll_simplify.h"
#include "select/select.h"
#include "symbols/symbol.h"

namespace {

BuiltinSimplifier simplifier_of(const IlNode *n) {
  if (n->opcode != 39 || n->symbol == nullptr || n->symbol->storage_class != 66)
    return nullptr;
  const ProcExt *p = n->symbol->proc();
  if (p == nullptr || p->builtin_index == 0)
    return nullptr;
  return reinterpret_cast<BuiltinSimplifier>(
      select_services().builtin(p->builtin_index)->walk_rule);
}

IlNode *simplify(IlNode *n) {
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      n->operands[i] = simplify(n->operands[i]);
  if (n->operand_count > 0)
    il_compute_height(n);
  BuiltinSimplifier rule = simplifier_of(n);
  return rule != nullptr ? rule(n) : n;
}

} // namespace

void lli_simplify_calls(IlBlock *first) {
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      for (int i = 0; i < s->operand_count; ++i)
        if (s->operands[i] != nullptr)
          s->operands[i] = simplify(s->operands[i]);
}
