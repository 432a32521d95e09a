// Inlining: the call graph between kept procedures and the choice of the
// next procedure to finish, small ones being copied into their callers first.
#include "wcode/inlining.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/build.h"

#include <string>
#include <vector>

InlineState inl_state;

namespace {

constexpr uint32_t PROC_INLINE_REQUESTED = 0x00000400;
constexpr uint32_t PROC_KEEP_WITHOUT_CALLERS = 0x00002000;

ProcExt *proc_of(const IlSymbol *s) { return s != nullptr ? s->proc() : nullptr; }

uint32_t flags_of(const IlSymbol *s) {
  const ProcExt *p = proc_of(s);
  return p != nullptr ? proc_flag_word(p) : 0;
}

bool candidate(const IlSymbol *s) { return flags_of(s) & PROC_CANDIDATE; }

// Nested procedures are finished after the procedures that enclose them.
bool finishable(const KeptProc *k) { return k->size > 0 && encl_all_done(k->symbol); }

bool ready(const KeptProc *k) { return finishable(k) && k->callees == nullptr; }

// An internal procedure that nothing calls.
bool internal_without_calls(const KeptProc *k) {
  const IlSymbol *s = k->symbol;
  const ProcExt *p = proc_of(s);
  return s->storage_class == 12 && !(s->storage_attributes & 0x10000000) && p != nullptr &&
         p->call_count == 0;
}

bool disposable(const KeptProc *k) {
  return internal_without_calls(k) && !(flags_of(k->symbol) & PROC_KEEP_WITHOUT_CALLERS) &&
         build_state.wcode_ended;
}

bool is_call(const IlNode *n) { return il_attr_table[n->opcode].call_class == 1; }

// Inlines R into each caller that may take it; false when the unit budget
// ran out first (R keeps its remaining callers).
bool inl_into_callers(KeptProc *r) {
  for (EdgeCell *e = r->callers; e != nullptr;) {
    IlSymbol *caller = e->procedure;
    ProcExt *cp = proc_of(caller);
    KeptProc *ck = cp != nullptr ? cp->kept : nullptr;
    if (ck == nullptr || ck->size <= 0) {
      e = e->next;
      continue;
    }
    if (!ck->prepared && backend_options.opt_level >= 3) {
      kept_proc_prepare(ck);
      e = r->callers;
      continue;
    }
    build_state.inline_total += inl_inline_calls(caller, r->symbol);
    EdgeCell *next = e->next;
    edge_remove_callee(r->symbol, caller);
    edge_remove_caller(caller, r->symbol);
    e = next;
    if (build_state.inline_total > inline_budget)
      return false;
  }
  return true;
}

// Without a procedure to inline, the first one whose enclosing procedures
// are done (a nested procedure never goes first).
KeptProc *first_finishable() {
  for (KeptProc *k = build_state.kept_procs; k != nullptr; k = k->next)
    if (finishable(k))
      return k;
  return nullptr;
}

enum class Outcome { Chosen, Restart, Next };

// Step 3 and 4 of the choice for one record: inline it into its callers,
// then finish it, discard it, or leave it.
Outcome inline_and_decide(KeptProc *r, KeptProc **chosen) {
  inl_into_callers(r);
  kept_proc_drop_callees(r, 0);
  if (r->callers != nullptr || !internal_without_calls(r)) {
    *chosen = r;
    return Outcome::Chosen;
  }
  if (disposable(r)) {
    kept_proc_discard(r);
    return Outcome::Restart;
  }
  return Outcome::Next;
}

KeptProc *choose() {
  for (;;) {
    bool restart = false;
    for (int step = 1; step <= 2 && !restart; ++step) {
      for (KeptProc *k = build_state.kept_procs; k != nullptr; k = k->next) {
        if (!ready(k) || candidate(k->symbol))
          continue;
        if (step == 1 && !(k->symbol->attributes & 0x00000002))
          continue;
        if (!internal_without_calls(k))
          return k;
        if (disposable(k)) {
          kept_proc_discard(k);
          restart = true;
          break;
        }
      }
    }
    if (restart)
      continue;
    for (KeptProc *k = build_state.kept_procs; k != nullptr && !restart; k = k->next) {
      if (!ready(k))
        continue;
      KeptProc *chosen = nullptr;
      switch (inline_and_decide(k, &chosen)) {
      case Outcome::Chosen:
        return chosen;
      case Outcome::Restart:
        restart = true;
        break;
      case Outcome::Next:
        break;
      }
    }
    if (restart)
      continue;
    KeptProc *smallest = nullptr;
    for (KeptProc *k = build_state.kept_procs; k != nullptr; k = k->next)
      if (finishable(k) && k->callers != nullptr &&
          (smallest == nullptr || k->size < smallest->size))
        smallest = k;
    if (smallest == nullptr)
      return first_finishable();
    KeptProc *chosen = nullptr;
    switch (inline_and_decide(smallest, &chosen)) {
    case Outcome::Chosen:
      return chosen;
    case Outcome::Restart:
      continue;
    case Outcome::Next:
      return first_finishable();
    }
  }
}

} // namespace

KeptProc *pass_inlining() {
  timer_phase_begin(&phase_timer, PHASE_INLINING);
  KeptProc *k = choose();
  timer_phase_end(&phase_timer, PHASE_INLINING);
  return k;
}

EdgeCell *inl_edge_cell(EdgeCell **list, IlSymbol *procedure) {
  for (EdgeCell *c = *list; c != nullptr; c = c->next)
    if (c->procedure == procedure)
      return c;
  auto *c = static_cast<EdgeCell *>(pool_class_alloc(edge_cell_class()));
  c->procedure = procedure;
  c->count = 0;
  c->next = *list;
  *list = c;
  return c;
}

void inl_record_call(IlSymbol *caller, IlSymbol *callee) {
  if (caller == nullptr || callee == nullptr || caller == callee)
    return;
  uint8_t cls = callee->storage_class;
  if (cls != 10 && cls != 12 && cls != 14)
    return;
  ProcExt *ce = proc_of(callee);
  ProcExt *pe = proc_of(caller);
  if (ce == nullptr || pe == nullptr || (proc_flag_word(ce) & PROC_COMPILED))
    return;
  if (ce->kept != nullptr && ce->kept->size > 0 && !(proc_flag_word(ce) & PROC_CANDIDATE))
    return;
  KeptProc *from = pe->kept != nullptr ? pe->kept : kept_proc_new(caller);
  KeptProc *to = ce->kept != nullptr ? ce->kept : kept_proc_new(callee);
  ++inl_edge_cell(&from->callees, callee)->count;
  inl_edge_cell(&to->callers, caller);
}

bool inl_within_size_limits(const IlSymbol *p, int32_t size) {
  if ((p->attributes & 0x00000080) && size < 2500)
    return true;
  uint16_t limit = backend_options.inline_limit;
  if (limit != 0 && size < limit)
    return true;
  return size < (p->storage_class == 12 ? 250 : 100);
}

int32_t inl_inline_calls(IlSymbol *caller, IlSymbol *callee) {
  inl_state.caller = caller;
  inl_state.callee = callee;
  inl_state.added = 0;
  ProcExt *pe = proc_of(caller);
  ProcExt *xe = proc_of(callee);
  KeptProc *k = pe != nullptr ? pe->kept : nullptr;
  if (k == nullptr || xe == nullptr)
    return 0;
  // The calls first: an expansion moves the statements behind it.
  std::vector<IlNode *> calls;
  for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (il_attr_table[s->opcode].attributes & IL_TRANSPARENT)
        continue;
      IlNode *t = s->opcode == 52 && s->operand_count > 0 ? s->operands[0] : s;
      if (is_call(t) && t->symbol == callee)
        calls.push_back(s);
    }
    if (b == k->blocks->prev)
      break;
  }
  int32_t total = 0;
  for (IlNode *s : calls) {
    if (inline_budget - build_state.inline_total < total)
      break;
    inl_state.caller = caller;
    inl_state.callee = callee;
    if (xe->linkage != 0)
      --xe->call_count;
    if (inl_expand_call(s))
      total += inl_state.added;
    else if (xe->linkage != 0)
      ++xe->call_count;
  }
  inl_state.added = total;
  if (candidate(caller) && !inl_within_size_limits(caller, k->size)) {
    proc_clear_flags(pe, PROC_CANDIDATE);
    if (proc_flag_word(pe) & PROC_INLINE_REQUESTED) {
      MsgContext *msg = msg_get();
      msg_add_insert(msg, sym_name_cstr(caller));
      msg_add_insert(msg, std::to_string(backend_options.inline_limit).c_str());
      msg_issue(msg, 30, 4);
    }
    kept_proc_drop_callers(k, 0);
  }
  return total;
}

void inlining_reset() {
  inl_state = InlineState{};
  inl_reset_scope_keys();
}
