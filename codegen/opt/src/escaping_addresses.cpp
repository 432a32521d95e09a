// Locals whose address was taken but only ever reaches memory through loads
// and stores that name the local: after the first walk nothing else can see
// their storage, and they become register candidates.
#include "il/il.h"
#include "il/transform1.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t SYM_ADDRESS_TAKEN = 0x10000000; // W-code storage attributes
constexpr uint32_t SYM_KEEP_ADDRESS = 0x00000004;  // back-end flags: stays address-taken
constexpr uint32_t PROC_REGISTER_HOMES = 0x00004000;

IlSymbol *procedure(IlBlock *first) {
  IlNode *s = first != nullptr ? il_first_real_stmt(first->first) : nullptr;
  if (s != nullptr && (s->opcode == 40 || s->opcode == 129) && s->symbol != nullptr)
    return s->symbol;
  return opt_state.proc_symbol;
}

// The item whose storage holds `s`: members belong to their base item.
const IlSymbol *storage_of(const IlSymbol *s) {
  while (s->parent != nullptr && s->parent->proc() == nullptr)
    s = s->parent;
  return s;
}

bool nested_in(const IlSymbol *s, const IlSymbol *proc) {
  if (s == nullptr || s->proc() == nullptr)
    return false;
  for (const IlSymbol *p = s->parent; p != nullptr; p = p->parent)
    if (p == proc)
      return true;
  return false;
}

struct Scan {
  const IlSymbol *proc;
  std::unordered_set<const IlSymbol *> escaped;
  IlNodeSet visited;
  std::vector<IlNode *> parents;
  std::vector<int> slots;
  bool give_up = false;
};

// Whether the address `n`, the operand `slots.back()` of `parents.back()`,
// goes anywhere but straight into the address of a load or store: those
// the address rules turn into direct accesses of the local. Through address
// arithmetic the access may be one the local's registers would not see, so
// that counts as escaping too.
bool escapes(const Scan &scan, const IlNode *n) {
  if (n->use_count > 1 || scan.parents.empty())
    return true;
  const IlNode *p = scan.parents.back();
  int slot = scan.slots.back();
  return !((p->opcode == 6 && slot == 0) || (p->opcode == 26 && slot == 1));
}

void visit(Scan &scan, IlNode *n) {
  if (n->opcode == 41 || ((n->opcode == 39 || n->opcode == 29) && nested_in(n->symbol, scan.proc)))
    scan.give_up = true;
  if (n->opcode == 29 && n->symbol != nullptr && escapes(scan, n))
    scan.escaped.insert(storage_of(n->symbol));
  // Members are reached by their own names: the base item keeps its flag.
  if (n->symbol != nullptr && n->symbol != storage_of(n->symbol))
    scan.escaped.insert(storage_of(n->symbol));
  if (n->use_count > 1 && !scan.visited.insert(n))
    return;
  for (int i = 0; i < n->operand_count; ++i) {
    if (n->operands[i] == nullptr)
      continue;
    scan.parents.push_back(n);
    scan.slots.push_back(i);
    visit(scan, n->operands[i]);
    scan.parents.pop_back();
    scan.slots.pop_back();
  }
}

bool candidate(const IlSymbol *s, const IlSymbol *proc) {
  return s->storage_class == 1 && s->parent == proc && s->base == nullptr &&
         (s->storage_attributes & SYM_ADDRESS_TAKEN) && !(s->flags & SYM_KEEP_ADDRESS) &&
         !(s->flags & SYM_MEMBER);
}

void collect(IlNode *n, const IlSymbol *proc, std::unordered_set<IlSymbol *> &out,
             IlNodeSet &seen) {
  if (n->use_count > 1 && !seen.insert(n))
    return;
  if (n->symbol != nullptr && candidate(n->symbol, proc))
    out.insert(n->symbol);
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      collect(n->operands[i], proc, out, seen);
}

} // namespace

void walk_release_unescaped_addresses(IlBlock *first) {
  IlSymbol *proc = procedure(first);
  if (proc == nullptr || (proc->flags & PROC_REGISTER_HOMES))
    return;
  if (ProcExt *p = proc->proc();
      p == nullptr || (proc_flag_word(p) & (PF_CALLS_DEEPER | PF_SETJMP)))
    return;
  std::unordered_set<IlSymbol *> locals;
  IlNodeSet seen;
  Scan scan{proc, {}, {}, {}, {}, false};
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      // Debug records name places; they do not hand addresses on.
      if (il_attr_table[s->opcode].attributes & IL_DEBUG)
        continue;
      collect(s, proc, locals, seen);
      scan.parents.clear();
      scan.slots.clear();
      visit(scan, s);
    }
  if (scan.give_up)
    return;
  for (IlSymbol *local : locals)
    if (scan.escaped.count(local) == 0)
      local->storage_attributes &= ~SYM_ADDRESS_TAKEN;
}
