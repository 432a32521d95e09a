// The skip handler of the debug operators.
#include "select/debug_operators.h"

#include "select/translate.h"

namespace {

void *skip(IlNode *) { return nullptr; }

} // namespace

void sel_skip_debug_operators() {
  for (int op : debug_operators)
    il_translate_table[op] = skip;
}
