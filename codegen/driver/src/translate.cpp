// The Translate phase: procedure by procedure through the code-generation passes.
#include "driver/backend.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "machine/machine.h"
#include "objout/output.h"
#include "opt/optimizer.h"
#include "select/insn.h"
#include "select/loop_registers.h"
#include "select/register_use.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"
#include "wcode/build.h"

#include <algorithm>
#include <cstring>

// Takes each procedure of the unit from its tree form to emitted code. pass_translate asks
// pass_build_procedure for one block list after another until it returns null, and
// translate_procedure runs each list through the optimizer, then selection and register assignment
// block by block, then the passes over the whole procedure and the output. The block list is
// circular: the first block's prev is the last block, which is how the loops know where to stop.
IlSymbol *translate_proc = nullptr;
// Terminated, cut to 255 bytes, and empty between procedures or when the symbol has no name.
char translate_proc_name[256];

namespace {

void set_proc_name(const IlSymbol *s) {
  translate_proc_name[0] = 0;
  if (s == nullptr || s->name == nullptr)
    return;
  size_t n = std::min<size_t>(s->name_length, sizeof translate_proc_name - 1);
  std::memcpy(translate_proc_name, s->name, n);
  translate_proc_name[n] = 0;
}

void translate_procedure(IlBlock *blocks) {
  SelectServices &sel = select_services();
  MachineServices &mach = machine_services();
  BackendOptions &o = backend_options;
  IlNode *entry = il_first_real_stmt(blocks->first);
  IlSymbol *proc = entry != nullptr ? entry->symbol : nullptr;
  translate_proc = proc;
  set_proc_name(proc);
  msg_prepare_fault_texts();
  // Both options are restored at the end, so lowering them below affects this procedure alone.
  uint8_t saved_level = o.opt_level;
  bool saved_scheduling = o.scheduling;
  // A listed procedure drops from level 3 to 1. The later tests read the lowered value, so it also
  // skips fix-instructions, peephole and value tracking.
  if (o.opt_level == 3 && optimizer_services().opt_in_noopt_list(translate_proc_name)) {
    o.opt_level = 1;
    o.scheduling = false;
  }
  sel.reset_procedure();
  if (proc != nullptr)
    sym_name_cstr(proc);
  blocks = optimizer_services().pass_optimizer(blocks, false);
  frame_services().prepare_storage(proc);
  mach.ra_init_procedure(proc);
  for (IlBlock *b = blocks; b != nullptr;) {
    // Null after the last block; following next from there would lead back to the first.
    IlBlock *next = b == blocks->prev ? nullptr : b->next;
    pass_traverse_trees(b->first);
    if (o.opt_level > 1) {
      mach.pass_fix_instructions();
      mach.pass_peephole();
    }
    if (o.scheduling)
      mach.pass_scheduling(false);
    mach.pass_register_assign();
    sel.mi_list_reset();
    sel.cg_reset_frame_caches();
    il_release_statements(b);
    b = next;
  }
  ProcExt *p = proc != nullptr ? proc->proc() : nullptr;
  // Rounds up to a multiple of 4: 13 becomes 16, and 16 stays.
  if (p != nullptr)
    p->frame_size = (p->frame_size + 3) & ~3;
  if (p == nullptr || !(proc_flag_word(p) & PROC_NO_PROLOGUE))
    sel.pass_prologue_epilogue();
  if (o.opt_level == 3) {
    // The argument is true on the last tracking run: with scheduling the order is track(false),
    // schedule(true), track(true); without it there is a single track(true).
    mach.pass_value_tracking(!o.scheduling);
    if (o.scheduling) {
      mach.pass_scheduling(true);
      mach.pass_value_tracking(true);
    }
  }
  // The object takes precedence: with both wanted, only emit_object is called here.
  if (o.object_wanted)
    output_services().emit_object();
  else if (o.listing_wanted)
    output_services().emit_listing();
  if (sel.tables_pending()) {
    sel.emit_case_tables();
    sel.emit_jump_tables();
  }
  // What callers compiled later may rely on, read from the code as emitted.
  sym_update_call_info(proc, mi_register_use(proc_head));
  frame_services().finish_storage(proc);
  cur_proc = proc;
  sym_release_procedure_locals();
  mach.vreg_free_all();
  sel.mi_list_free();
  il_free_blocks(blocks);
  o.opt_level = saved_level;
  o.scheduling = saved_scheduling;
  translate_proc = nullptr;
  translate_proc_name[0] = 0;
}

} // namespace

// Runs once per block, so its phase count is a number of blocks, not procedures. Pending parameter
// cleanup is flushed after each statement marked IL_CLOSES_CALLS and once more at the end, so that
// none is carried into the next block.
void pass_traverse_trees(IlNode *first) {
  timer_phase_begin(&phase_timer, PHASE_TRAVERSE_TREES);
  SelectServices &sel = select_services();
  for (IlNode *s = first; s != nullptr; s = s->next) {
    sel.translate(s);
    if (il_attr_table[s->opcode].attributes & IL_CLOSES_CALLS)
      sel.mi_flush_parm_cleanup();
  }
  sel.mi_flush_parm_cleanup();
  sel_loop_registers_end_block();
  timer_phase_end(&phase_timer, PHASE_TRAVERSE_TREES);
}

// Handles at most three operands and returns how many it looked at, deferred ones included.
int il_translate_operands(IlNode *node, bool force) {
  int n = std::min<int>(node->operand_count, 3);
  IlNode *order[3];
  for (int i = 0; i < n; ++i)
    order[i] = node->operands[i];
  // Taller subtrees go first, so a short one's result is not held while a tall one is computed.
  // Ties keep operand order: heights 1, 3, 3 give operands 1, 2, 0.
  std::stable_sort(order, order + n,
                   [](const IlNode *a, const IlNode *b) { return a->height > b->height; });
  for (int i = 0; i < n; ++i) {
    IlNode *op = order[i];
    bool deferred =
        op->opcode == 27 || (op->opcode == 29 && op->symbol != nullptr &&
                             op->symbol->storage_class != 1 && op->symbol->storage_class != 2);
    if (deferred) {
      // Without force the operand is left with this mark for the caller to deal with; with force
      // it is marked and still translated below.
      op->flags |= NODE_UNTRANSLATED;
      if (!force)
        continue;
    }
    // An operand that already has a result is not translated a second time.
    if (op->result == nullptr)
      op->result = select_services().translate(op);
  }
  return n;
}

void pass_translate() {
  timer_phase_begin(&phase_timer, PHASE_TRANSLATE);
  for (IlBlock *blocks = pass_build_procedure(); blocks != nullptr; blocks = pass_build_procedure())
    translate_procedure(blocks);
  // The global blocks follow the last procedure and are translated for debug information only;
  // they go through selection but none of the other passes in translate_procedure.
  if (backend_options.debug_info && build_state.global_blocks != nullptr) {
    IlBlock *g = build_state.global_blocks;
    for (IlBlock *b = g; b != nullptr;) {
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        select_services().translate(s);
      if (b == g->prev)
        break;
      b = b->next;
    }
    il_release_blocks(g);
    build_state.global_blocks = nullptr;
  }
  timer_phase_end(&phase_timer, PHASE_TRANSLATE);
}
