// Build Procedure (phase 4) and Process WCode (phase 5).
#include "wcode/build.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "il/transforms.h"
#include "opt/optimizer.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/inlining.h"
#include "wcode/interpreter.h"
#include "wcode/statements.h"

#include <cstring>
#include <vector>

// Carries the progress of the unit between calls: bodies read by pass_process_wcode either go
// straight to the caller of pass_build_procedure or wait in kept_procs until build_pick_procedure
// takes them. inline_total follows the size of the waiting bodies, and wcode_ended, budget_stop
// and count_stop decide whether more is read before the next pick.
BuildState build_state;

namespace {

PoolClass *g_kept_class = nullptr;

ProcExt *proc_of(const IlSymbol *s) { return s ? s->proc() : nullptr; }

bool has_flag(const KeptProc *k, uint32_t bit) {
  const ProcExt *p = proc_of(k->symbol);
  return p != nullptr && (proc_flag_word(p) & bit);
}

int32_t call_count(const KeptProc *k) {
  const ProcExt *p = proc_of(k->symbol);
  return p ? p->call_count : 0;
}

void mark_compiled(IlSymbol *s) {
  if (ProcExt *p = proc_of(s))
    proc_set_flags(p, PROC_COMPILED);
}

// procedure_nodes becomes the size of a kept procedure in build_next_procedure, so the counts must
// start from zero before each read.
void clear_reader_values() {
  wc_state.statement_nodes = 0;
  wc_state.procedure_nodes = 0;
  wc_stmt.real_statements = 0;
}

IlNode *last_of(IlBlock *block) { return il_last_stmt(block->first); }

// Translates the unit-level statements of a block at once.
void translate_unit_level(IlBlock *first) {
  for (IlBlock *b = first; b != nullptr;) {
    IlBlock *next = b->next;
    for (IlNode *s = b->first; s != nullptr;) {
      IlNode *n = s->next;
      select_services().translate(s);
      il_release_node(s, true);
      s = n;
    }
    il_free_block(b);
    if (b == first->prev)
      break;
    b = next;
  }
}

} // namespace

// Counts the node and all its operands, so a subtree used twice is counted twice. A store of the
// sum of two loads gives 1 + 1 + 2 = 4.
int32_t build_tree_size(const IlNode *tree) {
  if (tree == nullptr)
    return 0;
  int32_t n = 1;
  for (int i = 0; i < tree->operand_count; ++i)
    n += build_tree_size(tree->operands[i]);
  return n;
}

// Looks only at the ancestors, not at the procedure's own flag. A null or outermost procedure
// answers true, and ancestors without a ProcExt do not hold it back.
bool encl_all_done(const IlSymbol *procedure) {
  for (const IlSymbol *p = procedure ? procedure->parent : nullptr; p != nullptr; p = p->parent) {
    const ProcExt *e = p->proc();
    if (e != nullptr && !(proc_flag_word(e) & PROC_COMPILED))
      return false;
  }
  return true;
}

// Zeroing leaves the record with no blocks, size 0 and not prepared. New records go to the head of
// the list, so walks over kept_procs meet the latest procedure first.
KeptProc *kept_proc_new(IlSymbol *procedure) {
  if (g_kept_class == nullptr)
    g_kept_class = pool_size_class(sizeof(KeptProc));
  auto *k = static_cast<KeptProc *>(pool_class_alloc(g_kept_class));
  std::memset(static_cast<void *>(k), 0, sizeof *k);
  k->symbol = procedure;
  k->next = build_state.kept_procs;
  build_state.kept_procs = k;
  if (ProcExt *p = proc_of(procedure))
    p->kept = k;
  return k;
}

// Does nothing to the list when the record is not on it, but still frees its third list. With
// free_record set, the caller must not touch the record afterwards.
void kept_proc_unlink(KeptProc *k, bool free_record) {
  for (KeptProc **link = &build_state.kept_procs; *link != nullptr; link = &(*link)->next)
    if (*link == k) {
      *link = k->next;
      break;
    }
  k->next = nullptr;
  kept_proc_drop_enclosing(k);
  if (free_record && g_kept_class != nullptr)
    pool_class_free(g_kept_class, k);
}

// Drops a procedure without translating it. It is marked compiled all the same, since
// encl_all_done would otherwise hold back the procedures nested in it for good. The record is
// freed here, so a loop over the list must fetch the next link first.
void kept_proc_discard(KeptProc *k) {
  mark_compiled(k->symbol);
  build_state.inline_total -= k->size;
  for (IlBlock *b = k->blocks; b != nullptr;) {
    for (IlNode *s = b->first; s != nullptr;) {
      IlNode *n = s->next;
      il_release_node(s, true);
      s = n;
    }
    if (b == k->blocks->prev)
      break;
    b = b->next;
  }
  il_free_blocks(k->blocks);
  k->blocks = nullptr;
  k->size = 0;
  kept_proc_unlink(k, true);
}

// Runs once per body; build_next_procedure clears the prepared mark when it attaches new blocks.
// The size is counted again because the optimizer may have changed the trees.
void kept_proc_prepare(KeptProc *k) {
  if (k->prepared)
    return;
  k->prepared = true;
  IlSymbol *saved = cur_proc;
  // The optimizer is handed only the blocks, so the procedure they belong to is made current for
  // the call and the earlier one restored at the end.
  cur_proc = k->symbol;
  if (backend_options.opt_level >= 3)
    k->blocks = optimizer_services().pass_optimizer(k->blocks, true);
  int32_t size = 0;
  for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      size += build_tree_size(s);
    if (b == k->blocks->prev)
      break;
  }
  // One node is left out of the count: statements of 4 and 6 nodes give a size of 9.
  k->size = size - 1;
  cur_proc = saved;
}

// Decides whether calls to the procedure may be replaced by its body. It may call
// kept_proc_prepare, which changes the size, so it has to run before the size is added to
// inline_total.
void kept_proc_classify(KeptProc *k) {
  IlSymbol *s = k->symbol;
  ProcExt *p = proc_of(s);
  if (p == nullptr)
    return;
  uint32_t a = s->attributes;
  uint32_t w = proc_flag_word(p);
  // Attribute 0x20 rules a procedure out unless 0x08 is set too, while 0x10 rules it out only
  // together with 0x08. So 0x20 and 0x18 fail here, and 0x10 and 0x28 pass this part of the test.
  bool ok = !(a & 0x100) && !((a & 0x08) && (a & 0x10)) && ((a & 0x08) || !(a & 0x20)) &&
            !(w & (0x100 | 0x80 | 0x20)) &&
            (select_services().linkage(p->linkage)->inline_flags & 0x80) &&
            !(s->type_desc && (s->type_desc->data_type == 42 || s->type_desc->data_type == 3)) &&
            frame_services().frame_size_estimate(s) <= 16384;
  if (!ok)
    return;
  const BackendOptions &o = backend_options;
  bool candidate = false;
  if ((a & 0x80) && k->size <= 2499) {
    candidate = true;
  } else if (o.opt_level >= 3 && o.inline_limit != 0) {
    int32_t limit = o.inline_limit;
    // A body up to half above the limit is optimized first, as it may shrink below it. With a
    // limit of 100, a size of 140 is prepared and then tested again against 100, while 150 is left
    // as it is.
    if (k->size < limit + limit / 2)
      kept_proc_prepare(k);
    if (k->size < limit) {
      candidate = true;
      if (w & 0x400) {
        MsgContext *msg = msg_get();
        msg_add_insert(msg, sym_name_cstr(s));
        msg_issue(msg, 29, 4);
      }
    }
  } else if (o.opt_level >= 3 && !o.unit_opt_08000000) {
    bool internal = s->storage_class == 12;
    // The same two steps with fixed limits: storage class 12 is prepared below 375 and accepted
    // below 250, other classes below 150 and 100.
    if (k->size < (internal ? 375 : 150))
      kept_proc_prepare(k);
    candidate = k->size < (internal ? 250 : 100);
  }
  if (candidate)
    proc_set_flags(p, PROC_CANDIDATE);
  else
    kept_proc_drop_callers(k, 0);
}

// Runs before each pick, since the answer depends on the call counts and on whether the input has
// ended. Procedures with attribute 0x80 or a size below inline_limit keep their mark.
void build_withdraw_candidates() {
  for (KeptProc *k = build_state.kept_procs; k != nullptr; k = k->next) {
    ProcExt *p = proc_of(k->symbol);
    if (p == nullptr || !(proc_flag_word(p) & PROC_CANDIDATE) || (k->symbol->attributes & 0x80) ||
        k->size < backend_options.inline_limit)
      continue;
    // The 64-bit count keeps the products below from overflowing 32 bits.
    int64_t calls = p->call_count;
    // While W-code is still to come, further calls may turn up and the count is not final, so each
    // candidate that gets this far is withdrawn.
    bool withdraw = !build_state.wcode_ended;
    if (k->symbol->storage_class == 12)
      withdraw = withdraw || calls * k->size > 249;
    else
      withdraw = withdraw || (calls == 1 && k->size > 99) || (calls > 1 && calls * k->size > 49);
    if (withdraw)
      proc_clear_flags(p, PROC_CANDIDATE);
  }
}

// Answers the summed sizes of the callees expanded, which the caller adds to inline_total.
int32_t build_expand_calls(KeptProc *k) {
  kept_proc_prepare(k);
  // The offers are collected first: an expansion moves the statements
  // behind the call and brings in calls that are not offered again.
  std::vector<IlNode *> offers;
  for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (il_attr_table[s->opcode].attributes & IL_TRANSPARENT)
        continue;
      IlNode *call = s->opcode == 52 && s->operand_count ? s->operands[0] : s;
      if (il_attr_table[call->opcode].call_class == 1)
        offers.push_back(s);
    }
    if (b == k->blocks->prev)
      break;
  }
  int32_t added = 0;
  for (IlNode *s : offers) {
    inl_state.caller = k->symbol;
    added += build_offer_call(s);
  }
  bool calls_left = false;
  for (IlBlock *b = k->blocks; b != nullptr && !calls_left; b = b->next) {
    calls_left = il_count_calls(b, true) != 0;
    if (b == k->blocks->prev)
      break;
  }
  // build_pick_procedure reads this bit: once the input has ended it prefers procedures that have
  // it, before that it prefers those without.
  if (!calls_left)
    k->symbol->attributes |= 0x00000002;
  return added;
}

// inl_state.caller must name the procedure that holds the statement. inl_expand_call comes back
// here for the calls inside a body it has copied, so expansions can nest.
int32_t build_offer_call(IlNode *s) {
  IlNode *call = s->opcode == 52 && s->operand_count ? s->operands[0] : s;
  if (il_attr_table[call->opcode].call_class != 1)
    return 0;
  ProcExt *callee = proc_of(call->symbol);
  if (callee == nullptr || !(proc_flag_word(callee) & PROC_CANDIDATE) || callee->kept == nullptr)
    return 0;
  // Without an explicit limit, expansion stops as soon as inline_total exceeds inline_budget; an
  // explicit limit bypasses this test.
  if (backend_options.inline_limit == 0 && inline_budget - build_state.inline_total < 0)
    return 0;
  // The call disappears if it is expanded, so it is taken off the count beforehand and put back
  // when the expansion is refused.
  --callee->call_count;
  if (transform_services().inl_expand_call(s, callee->kept))
    return callee->kept->size;
  ++callee->call_count;
  return 0;
}

// Chooses one waiting procedure, detaches it from the list and hands its blocks to the caller.
// Null means that nothing is waiting. Except for a choice made by pass_inlining, a procedure
// qualifies only when all those enclosing it are marked compiled.
IlBlock *build_pick_procedure() {
  BuildState &st = build_state;
  KeptProc *chosen = nullptr;
  if (!backend_options.keep_procedures && !st.wcode_ended) {
    KeptProc *fallback = nullptr;
    for (KeptProc *k = st.kept_procs; k != nullptr; k = k->next) {
      if (k->size <= 0 || !encl_all_done(k->symbol))
        continue;
      // Overwritten on each turn, so without a preferred procedure the last one that qualifies in
      // the list is taken.
      fallback = k;
      if (!(k->symbol->attributes & 0x00000002)) {
        chosen = k;
        break;
      }
    }
    if (chosen == nullptr)
      chosen = fallback;
  } else if (!backend_options.keep_procedures) {
    KeptProc *fallback = nullptr;
    for (KeptProc *k = st.kept_procs; k != nullptr;) {
      KeptProc *next = k->next;
      IlSymbol *s = k->symbol;
      ProcExt *p = proc_of(s);
      // With the whole input read, a call count of zero is final, so a storage class 12 procedure
      // that nothing else marks as needed can go untranslated.
      bool disposable = s->storage_class == 12 && !(s->storage_attributes & 0x10000000) &&
                        p != nullptr && p->call_count == 0 && !(proc_flag_word(p) & 0x2000);
      bool orphan = s->level >= 2 && p != nullptr && p->kept != k;
      if (disposable || orphan) {
        kept_proc_discard(k);
      } else if (encl_all_done(s)) {
        fallback = k;
        // The first match is kept, but the walk goes on, because the rest of the list must still
        // be searched for procedures to discard.
        if (chosen == nullptr && (s->attributes & 0x00000002))
          chosen = k;
      }
      k = next;
    }
    if (chosen == nullptr)
      chosen = fallback;
  } else {
    chosen = transform_services().pass_inlining();
    if (chosen == nullptr && st.kept_procs != nullptr) {
      // A nested procedure still waits for the procedures enclosing it,
      // whose frames it reaches.
      for (KeptProc *k = st.kept_procs; k != nullptr; k = k->next)
        if (!has_flag(k, PROC_CANDIDATE) && encl_all_done(k->symbol) &&
            (chosen == nullptr || k->size > chosen->size))
          chosen = k;
      if (chosen == nullptr)
        for (KeptProc *k = st.kept_procs; k != nullptr; k = k->next)
          if (k->size > 0 && encl_all_done(k->symbol) &&
              (chosen == nullptr || call_count(k) < call_count(chosen)))
            chosen = k;
      if (chosen != nullptr)
        st.inline_total += build_expand_calls(chosen);
    }
  }
  if (chosen == nullptr) {
    if (st.kept_procs != nullptr) {
      MsgContext *msg = msg_get();
      msg_add_insert(msg, "kept procedures");
      msg_fatal(msg, MSG_INVALID_WCODE);
    }
    return nullptr;
  }
  // Cutting the edges on both sides first leaves no cell in another kept record that names a
  // procedure no longer waiting.
  kept_proc_drop_callers(chosen, 0);
  kept_proc_drop_callees(chosen, 0);
  // Enclosing procedures not yet finished are noted in the third list; it
  // goes when the procedure leaves the kept list.
  for (IlSymbol *up = chosen->symbol->parent; up != nullptr; up = up->parent)
    if (const ProcExt *e = proc_of(up); e != nullptr && !(proc_flag_word(e) & PROC_COMPILED))
      inl_edge_cell(&chosen->third, up);
  // Set when the procedure is handed out, not after translation: from here on its nested
  // procedures qualify for picking, and inl_expand_call refuses it as a callee.
  mark_compiled(chosen->symbol);
  st.inline_total -= chosen->size;
  IlBlock *blocks = chosen->blocks;
  // The blocks now belong to the caller. Clearing both links stops a later call from being
  // expanded from a body that is being translated.
  chosen->blocks = nullptr;
  if (ProcExt *p = proc_of(chosen->symbol))
    p->kept = nullptr;
  kept_proc_unlink(chosen, false);
  return blocks;
}

// Answers false when a procedure was put on the kept list and reading may go on. True means stop:
// either *slot holds a procedure to translate now, or it is null and the input has ended.
bool build_next_procedure(IlBlock **slot) {
  BuildState &st = build_state;
  *slot = nullptr;
  for (;;) {
    if (st.wcode_ended)
      return true;
    IlBlock *blocks = pass_process_wcode();
    if (blocks == nullptr) {
      st.wcode_ended = true;
      return true;
    }
    IlNode *last = last_of(blocks);
    if (st.global_blocks == nullptr && last != nullptr && last->opcode == 54 && last->value1 == 2) {
      st.global_blocks = blocks;
      continue;
    }
    IlNode *entry = il_first_real_stmt(blocks->first);
    if (entry != nullptr && (entry->opcode == 40 || entry->opcode == 129) && entry->symbol) {
      IlSymbol *s = entry->symbol;
      const BackendOptions &o = backend_options;
      // Immediate translation needs a level below 3, no keep_procedures and no unfinished
      // enclosing procedure.
      if (o.opt_level >= 3 || o.keep_procedures || !encl_all_done(s)) {
        ProcExt *p = proc_of(s);
        // A record may already hang on the symbol; it is filled in, so that a procedure never gets
        // a second one here.
        KeptProc *k = p && p->kept ? p->kept : kept_proc_new(s);
        k->size = wc_state.procedure_nodes;
        k->blocks = blocks;
        k->prepared = false;
        if (o.keep_procedures)
          kept_proc_classify(k);
        st.inline_total += k->size;
        ++st.kept_count;
        return false;
      }
      *slot = blocks;
      mark_compiled(s);
      return true;
    }
    translate_unit_level(blocks);
  }
}

// Returns the next procedure ready for translation, or null when the unit is done. Reading and
// picking alternate: it reads until a body arrives in the slot, the input ends or a stop is set,
// and picks from the kept list when the slot is empty.
IlBlock *pass_build_procedure() {
  BuildState &st = build_state;
  timer_phase_begin(&phase_timer, PHASE_BUILD_PROCEDURE);
  for (;;) {
    IlBlock *slot = nullptr;
    if (!st.budget_stop && !st.count_stop) {
      for (;;) {
        clear_reader_values();
        if (build_next_procedure(&slot))
          break;
        if (st.inline_total > proc_budget) {
          st.budget_stop = true;
          break;
        }
        uint32_t directive = backend_options.directive9_count;
        // kept_count is not reset when the stop is lifted, so the equality holds once and reading
        // then runs on past the directive's count.
        if (directive != 0 && backend_options.inline_limit == 0 &&
            static_cast<uint32_t>(st.kept_count) == directive) {
          st.count_stop = true;
          break;
        }
      }
    }
    build_withdraw_candidates();
    IlBlock *blocks = slot != nullptr ? slot : build_pick_procedure();
    if (blocks != nullptr) {
      // Reading resumes only once the total has fallen below proc_budget_third, not just below
      // proc_budget, so that it does not stop again after every procedure or two.
      if (st.budget_stop && st.inline_total < proc_budget_third)
        st.budget_stop = false;
      IlNode *entry = il_first_real_stmt(blocks->first);
      if (entry != nullptr && entry->symbol != nullptr)
        cur_proc = entry->symbol;
      transform_services().pass_transform2(blocks);
      timer_phase_end(&phase_timer, PHASE_BUILD_PROCEDURE);
      return blocks;
    }
    // Nothing was left to pick although reading had been stopped, so the stops are lifted and the
    // input is read further; only without a stop does an empty pick mean the end.
    if (st.budget_stop || st.count_stop) {
      st.budget_stop = st.count_stop = false;
      continue;
    }
    timer_phase_end(&phase_timer, PHASE_BUILD_PROCEDURE);
    return nullptr;
  }
}

// Builds one basic block, or answers null at the end of the input. The node that ends the block is
// only peeked at, so it stays in the pushed-back slot for the next call.
IlBlock *wcode_build_block() {
  wc_state.statement_nodes = 0;
  IlNode *tail = nullptr;
  IlNode *chain = wc_build_statements(&tail);
  if (chain == nullptr)
    return nullptr;
  IlBlock *block = il_new_block();
  block->loop_depth = wc_state.loop_depth;
  for (;;) {
    for (IlNode *s = chain; s != nullptr;) {
      // Fetched first because appending relinks the statement into the block.
      IlNode *next = s->next;
      il_append_stmt(&block->first, s);
      // Must follow the append: hoisted calls are inserted before the statement, in the list that
      // starts at block->first.
      wc_hoist_calls(s, nullptr, s, &block->first);
      s = next;
    }
    IlNode *last = il_last_stmt(block->first);
    if (il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH)
      break;
    IlNode *next = wc_peek_node();
    if (next == nullptr || next->opcode == 43)
      break;
    // A block holding just a line statement (opcode 37) does not end at a label. It takes the
    // label in, and the code after the loop swaps the two, so "line, label" becomes "label, line"
    // and the label still begins the block.
    bool only_line = block->first->opcode == 37 && block->first->next == nullptr;
    if ((il_attr_table[next->opcode].attributes & IL_BEGINS_BLOCK) && !only_line)
      break;
    chain = wc_build_statements(&tail);
    if (chain == nullptr)
      break;
  }
  IlNode *first = block->first;
  if (first->opcode == 37 && first->next != nullptr &&
      (il_attr_table[first->next->opcode].attributes & IL_BEGINS_BLOCK)) {
    IlNode *label = il_unlink_stmt(first->next, block);
    IlNode *line = block->first;
    il_insert_before(label, line);
    block->first = label;
  }
  return block;
}

// Collects the blocks of one procedure or unit-level stretch. Once last_opcode is 43 every further
// call answers null.
IlBlock *pass_process_wcode() {
  BuildState &st = build_state;
  if (st.last_opcode == 43)
    return nullptr;
  timer_phase_begin(&phase_timer, PHASE_PROCESS_WCODE);
  IlBlock *first = nullptr;
  for (;;) {
    IlBlock *block = wcode_build_block();
    if (block == nullptr) {
      st.last_opcode = 43; // the input is exhausted
      break;
    }
    if (block->first == nullptr) {
      il_free_block(block);
      continue;
    }
    if (first == nullptr) {
      first = block;
      // The first block's prev is the last block, whose next stays null. Every walk over the
      // blocks relies on this and stops at first->prev.
      block->prev = block;
    } else {
      IlBlock *last = first->prev;
      // A line statement that ended the previous block goes after the label.
      IlNode *tail = il_last_stmt(last->first);
      // The line statement moves only when it is not alone, so the previous block never becomes
      // empty.
      if (block->first->opcode == 33 && tail->opcode == 37 && tail != last->first) {
        il_unlink_stmt(tail, last);
        il_insert_after(tail, block->first);
      }
      last->next = block;
      block->prev = last;
      first->prev = block;
    }
    IlNode *last = il_last_stmt(block->first);
    if (last->opcode == 35 || (last->opcode == 54 && last->value1 == 1))
      break;
    IlNode *next = wc_peek_node();
    if (next == nullptr || next->opcode == 43) {
      st.last_opcode = 43;
      break;
    }
  }
  // The loop can leave at the procedure's end with the closing node already peeked at; noting it
  // here spares the next call from reading past it.
  if (IlNode *next = wc_stmt.pushed_back; next != nullptr && next->opcode == 43)
    st.last_opcode = 43;
  if (first != nullptr) {
    ++wc_state.procedure_count;
    wc_end_procedure_labels();
    IlNode *entry = il_first_real_stmt(first->first);
    if (entry != nullptr && entry->opcode == 40 && entry->symbol != nullptr) {
      cur_proc = entry->symbol;
      cur_proc->attributes |= 0x00000002;
      dbg_place_scope_stmts(first);
      for (IlBlock *b = first; b != nullptr; b = b->next) {
        for (IlNode *s = b->first; s != nullptr; s = s->next)
          if (!(il_attr_table[s->opcode].attributes & IL_TRANSPARENT))
            transform_services().lift_calls(s, b);
        // lift_calls may have put statements before the head. A true head's prev is the tail,
        // whose next is null; as long as prev->next leads back to b->first, something stands
        // before it, and the loop steps back once for each such statement.
        while (b->first != nullptr && b->first->prev->next == b->first)
          b->first = b->first->prev;
        if (b == first->prev)
          break;
      }
      transform_services().pass_transform1(first);
    }
  }
  timer_phase_end(&phase_timer, PHASE_PROCESS_WCODE);
  return first;
}

// Gathers the debug statements of an optimized procedure near its entry and exit: the first scope
// begin and the declarations go up behind the entry and parameters, and the remaining scope end
// goes down before the last exit.
void dbg_place_scope_stmts(IlBlock *first) {
  if (!backend_options.debug_info || backend_options.opt_level < 3 || first == nullptr)
    return;
  // Statements are moved and released during the main loop, so it runs over this snapshot;
  // following the live links would skip or repeat some.
  std::vector<IlNode *> all;
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      all.push_back(s);
    if (b == first->prev)
      break;
  }
  auto drop = [&](IlNode *s) {
    il_unlink_stmt(s, first);
    il_release_node(s, true);
  };
  auto move_after = [&](IlNode *s, IlNode *anchor) {
    if (anchor == nullptr || s == anchor)
      return;
    il_unlink_stmt(s, first);
    il_insert_after(s, anchor);
  };
  IlNode *anchor = nullptr;
  IlNode *scope_begin = nullptr;
  IlNode *scope_end = nullptr;
  IlNode *last_exit = nullptr;
  for (size_t i = 0; i < all.size(); ++i) {
    IlNode *s = all[i];
    IlNode *next = i + 1 < all.size() ? all[i + 1] : nullptr;
    switch (s->opcode) {
    case 40:
    case 11:
      anchor = s;
      break;
    case 35:
      last_exit = s;
      break;
    case 66:
      if (scope_begin == nullptr) {
        scope_begin = s;
        move_after(s, anchor);
      } else {
        drop(s);
      }
      break;
    case 67:
      // With a first scope of value2 1, an end with 2 belongs to an inner scope and is dropped,
      // while an end with 1 is kept. One standing right before an exit is already in place and is
      // not noted.
      if (scope_begin != nullptr && s->value2 > scope_begin->value2)
        drop(s);
      else if (next == nullptr || next->opcode != 35)
        scope_end = s;
      break;
    case 68: {
      auto *d =
          s->attach_kind == ATTACH_DESCRIPTOR ? static_cast<IlDescriptor *>(s->attach) : nullptr;
      // The length is tested before the fifth byte is read, since a record may be shorter.
      bool local = d != nullptr && d->length > 4 && d->words[4] == 1;
      if (local && backend_options.source_language != 3) {
        drop(s);
      } else {
        move_after(s, anchor);
        // Moving the anchor along keeps the declarations in their original order; with a fixed
        // anchor each would land before the previous one.
        anchor = s;
      }
      break;
    }
    default:
      break;
    }
  }
  if (scope_end != nullptr && last_exit != nullptr && scope_end->next != last_exit) {
    il_unlink_stmt(scope_end, first);
    for (IlBlock *b = first; b != nullptr; b = b->next) {
      if (b->first == last_exit) {
        il_insert_before(scope_end, last_exit);
        // When the exit heads its block, the block must be made to start at the scope end, or
        // walks from b->first would miss it. Elsewhere in a block the links alone are enough.
        b->first = scope_end;
        break;
      }
      if (b == first->prev) {
        il_insert_before(scope_end, last_exit);
        break;
      }
    }
  }
}

// Only forgets the state and frees nothing. The cached pool classes are dropped too, so the next
// allocation asks the pool for them again.
void build_reset() {
  build_state = BuildState{};
  g_kept_class = nullptr;
  edge_cells_reset();
}
