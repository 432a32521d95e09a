// Compares whose flags serve a later branch too. The optimizer numbers such a
// compare on the condition that makes it and marks each later condition it
// serves with the same number; the later branch then reads the flags alone,
// reversing its relation when the compare exchanged its operands. A marked
// condition whose compare was not made here (another form of test) is
// compared again.
#include "shared_compare.h"

#include "il/il.h"
#include "select/translate.h"

#include <cstdint>
#include <unordered_map>

namespace {

// Compare number -> operands exchanged.
std::unordered_map<uintptr_t, bool> g_compares;

uintptr_t number_of(const IlNode *cond) { return reinterpret_cast<uintptr_t>(cond->link); }

} // namespace

void sel_note_compare(const IlNode *cond, bool exchanged) {
  if (cond->link != nullptr && !(cond->flags & NODE_SHARED_COMPARE))
    g_compares[number_of(cond)] = exchanged;
}

uint8_t sel_shared_relation(IlNode *cond) {
  if (!(cond->flags & NODE_SHARED_COMPARE) || cond->link == nullptr || cond->result != nullptr ||
      cond->opcode < 18 || cond->opcode > 23 || cond->operand_count != 2)
    return 0;
  auto it = g_compares.find(number_of(cond));
  if (it == g_compares.end())
    return 0;
  sel_consume(cond->operands[0]);
  sel_consume(cond->operands[1]);
  sel_consume(cond);
  return it->second ? il_reverse_relation(cond->opcode) : cond->opcode;
}

void sel_shared_compares_reset() { g_compares.clear(); }
