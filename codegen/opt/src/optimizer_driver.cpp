// The optimizer driver: the phase sequence of one procedure by level.
#include "opt/driver.h"

#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "il/lli_lower.h"
#include "opt/const_pool.h"
#include "opt/cse.h"
#include "opt/flow_rules.h"
#include "opt/global_walk.h"
#include "opt/induction.h"
#include "opt/loop_registers.h"
#include "opt/loops.h"
#include "opt/optimizer.h"
#include "opt/register_parms.h"
#include "opt/tail_recursion.h"
#include "opt/tree_utils.h"
#include "opt/unrolling.h"
#include "opt/walk.h"
#include "select/select.h"
#include "symbols/symbol.h"

#include <cstdlib>
#include <cstring>

// Takes one procedure's block list through the optimizer: pass_optimizer resets opt_state, settles
// on a level from 1 to 3 and calls level1_path or full_path. These run the walk and CSE passes and
// the hooks in opt_phases, which are filled on the first run and each tested for null before its
// call. A walk may answer a new first block, so the list head travels back up through the return
// values. Later code tells how far the run has come from opt_pass_number, which stamps new nodes,
// and from the stage bits gathered in opt_state.pass_flags.
OptPhases opt_phases;

namespace {

enum : int8_t { PHASE_CSE = 31, PHASE_LOOPS = 32, PHASE_TREE_ADJUST = 40 };
constexpr uint32_t PF_HAS_64BIT_OPS = 0x00004000;
constexpr uint32_t SYM_GUARDED_LOOPS = 0x08000000;

ProcExt *proc_ext() {
  return opt_state.proc_symbol != nullptr ? opt_state.proc_symbol->proc() : nullptr;
}

bool registers_for_parameters() {
  ProcExt *p = proc_ext();
  if (p == nullptr)
    return false;
  const LinkageDesc *l = select_services().linkage(p->linkage);
  return l != nullptr && (l->parm_flags & 0x20);
}

bool has_64bit_ops() {
  ProcExt *p = proc_ext();
  return p != nullptr && (proc_flag_word(p) & PF_HAS_64BIT_OPS);
}

// Call only after has_64bit_ops() has answered true, which also proves that proc_ext() is not null
// here. Clearing the flag makes that test fail from now on, so the lowering is done once.
void transform_lli(IlBlock *first) {
  pass_transform_lli(first);
  lli_simplify_calls(first);
  proc_clear_flags(proc_ext(), PF_HAS_64BIT_OPS);
}

bool prepass() { return opt_state.pass_flags & OPT_INLINE_PREPASS; }

// Keeps opt_state.current_proc in step with the list head, which jump_index() starts from when it
// counts the jumps to labels. Callers must go on with the returned block, not the one they passed.
IlBlock *walk(IlBlock *first) {
  first = pass_walk(first);
  opt_state.current_proc = first;
  return first;
}

void loop_phases(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_LOOPS);
  if (opt_phases.loop_build(first)) {
    for (OptLoop *loop = opt_phases.loop_list ? opt_phases.loop_list() : nullptr;
         loop != nullptr;) {
      // Read before the hooks run, so that the step to the next loop does not depend on what they
      // leave in this record.
      OptLoop *next = loop->next;
      uint8_t language = backend_options.source_language;
      if (language == 1 && opt_state.proc_symbol != nullptr &&
          (opt_state.proc_symbol->flags & SYM_GUARDED_LOOPS) && loop->region_depth != 0)
        loop->flags |= LOOP_IN_GUARDED_REGION;
      if (language == 8 && (loop->flags & LOOP_HAS_GLOBAL_LABEL) &&
          std::getenv("OBE_NO_LOOP_OPT_WITH_GLAB") != nullptr) {
        loop = next;
        continue;
      }
      if (opt_phases.invariant)
        opt_phases.invariant(loop, 0);
      if (opt_phases.induction)
        opt_phases.induction(loop);
      // A loop that was unrolled gets no register assignment. The inlining pre-pass skips the
      // assignment too, though it runs the other loop hooks.
      bool unrolled = opt_phases.unrolling ? opt_phases.unrolling(loop) : false;
      if (!unrolled && !prepass() && opt_phases.loop_reg_assign)
        opt_phases.loop_reg_assign(loop, first);
      loop = next;
    }
    if (opt_phases.loop_list_free)
      opt_phases.loop_list_free();
  }
  timer_phase_end(&phase_timer, PHASE_LOOPS);
}

void tree_adjustments(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_TREE_ADJUST);
  ++opt_pass_number;
  // The jump index is cached by first block and pass number. Numbers start again with each
  // procedure and a block's address can come back, so an index left from before could pass for a
  // current one unless it is dropped here.
  opt_shared_compares_begin();
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    if (opt_phases.order_register_stores)
      opt_phases.order_register_stores(b);
    if (opt_phases.adjust_tree)
      for (IlNode *s = b->first; s != nullptr; s = s->next) {
        // The loop reads s->next only after adjust_tree returns, so the hook must leave s linked
        // in its block.
        il_prefetch_ahead(s);
        if (!(il_attr_table[s->opcode].attributes & IL_TRANSPARENT))
          opt_phases.adjust_tree(s, nullptr, b);
      }
  }
  timer_phase_end(&phase_timer, PHASE_TREE_ADJUST);
  if (opt_phases.merge_register_values)
    opt_phases.merge_register_values(first);
}

void adjust_trees(IlBlock *first) {
  if (opt_phases.adjust_trees)
    opt_phases.adjust_trees(first);
}

IlBlock *level1_path(IlBlock *first) {
  if (!prepass() && registers_for_parameters() && opt_phases.home_register_parms)
    opt_phases.home_register_parms(first);
  if (!prepass() && has_64bit_ops())
    transform_lli(first);
  ++opt_pass_number;
  // This path has a single walk, so it is the final one from the start. In the pre-pass that walk
  // is all that runs here.
  opt_state.pass_flags |= OPT_FINAL_WALK;
  first = walk(first);
  if (!prepass())
    adjust_trees(first);
  return first;
}

IlBlock *full_path(IlBlock *first) {
  uint8_t level = opt_state.level;
  // Homes come before the first walk, so every later pass sees the stores and register bindings of
  // the parameters as ordinary statements.
  if (!prepass() && registers_for_parameters() && opt_phases.home_register_parms)
    opt_phases.home_register_parms(first);
  if (!prepass() && opt_phases.tail_recursion)
    opt_phases.tail_recursion(first);
  // The number goes up between passes so that nodes built in one can be told from older ones by
  // their stamp: the first walk is 1, the first CSE 2, the second walk 3 and the second CSE 4.
  ++opt_pass_number;
  first = walk(first);
  ++opt_pass_number;
  pass_cse(first);
  ++opt_pass_number;
  opt_state.pass_flags |= OPT_STAGE_TWO;
  first = walk(first);
  ++opt_pass_number;
  pass_cse(first);
  opt_state.pass_flags |= OPT_STAGE_THREE;
  // A second try, on trees that two walks and two CSE passes have rewritten since the first.
  if (!prepass() && opt_phases.tail_recursion)
    opt_phases.tail_recursion(first);
  if (!prepass() && has_64bit_ops()) {
    // The lowering builds new trees, so they get a CSE pass of their own before the loop phases
    // look at them.
    transform_lli(first);
    ++opt_pass_number;
    pass_cse(first);
  }
  // has_loops was set to false when the run began, so it is true only if an earlier step of this
  // run found a loop.
  if (level == 3 && opt_state.has_loops && opt_phases.loop_build != nullptr)
    loop_phases(first);
  ++opt_pass_number;
  // Set even when no loop phase ran, for instance at level 2: from here on clean_flow uses the
  // form that need not keep joins and loop exits.
  opt_state.pass_flags |= OPT_AFTER_LOOPS;
  first = walk(first);
  ++opt_pass_number;
  pass_cse(first);
  opt_state.pass_flags |= OPT_FINAL_WALK;
  first = walk(first);
  if (opt_state.rerun_requested) {
    ++opt_pass_number;
    // The repeated walk must not look like the final one, so the two bits change places for its
    // length and change back afterwards. The request is tested once, so there is at most one
    // repeat.
    opt_state.pass_flags =
        static_cast<uint8_t>((opt_state.pass_flags & ~OPT_FINAL_WALK) | OPT_RERUN_WALK);
    first = walk(first);
    opt_state.pass_flags =
        static_cast<uint8_t>((opt_state.pass_flags & ~OPT_RERUN_WALK) | OPT_FINAL_WALK);
  }
  if (!prepass() && level == 3)
    tree_adjustments(first);
  if (!prepass())
    adjust_trees(first);
  return first;
}

class Optimizer final : public OptimizerServices {
public:
  IlBlock *pass_optimizer(IlBlock *first, bool inline_prepass) override {
    // The leading :: matters: without it the name would find this member and call itself without
    // end.
    return ::pass_optimizer(first, inline_prepass);
  }
  bool opt_in_noopt_list(const char *name) override { return ::opt_in_noopt_list(name); }
  IlSymbol *const_pool_lookup(const uint8_t *value, int32_t size, bool create) override {
    return const_pool_find(value, size, create);
  }
};

Optimizer g_optimizer;
OptimizerServices *g_current = nullptr;

} // namespace

// Falls back to the built-in object while no other is set. Only the pointer is kept, so an object
// passed to set_optimizer_services must live until it is replaced.
OptimizerServices &optimizer_services() { return g_current ? *g_current : g_optimizer; }
void set_optimizer_services(OptimizerServices *services) { g_current = services; }
void optimizer_install() { g_current = nullptr; }

bool opt_in_noopt_list(const char *name) {
  const char *value = std::getenv("OBE_NOOPT");
  if (value == nullptr)
    return false;
  char buffer[512] = {};
  // The buffer starts zeroed and its last byte is left alone, so the text is terminated even when
  // the value is cut at 511 characters.
  std::strncpy(buffer, value, sizeof buffer - 1);
  if (std::strncmp(buffer, "ALL", 3) == 0 || std::strncmp(buffer, "all", 3) == 0)
    return true;
  if (name == nullptr)
    return false;
  // Cuts the copy into words at each blank. With "foo bar" and the name "bar", the first blank
  // becomes the end of "foo", which differs, and the next word matches. Two blanks in a row make
  // an empty word, which matches nothing.
  for (char *word = buffer;;) {
    char *blank = std::strchr(word, ' ');
    if (blank != nullptr)
      *blank = '\0';
    if (std::strcmp(word, name) == 0 && *word != '\0')
      return true;
    if (blank == nullptr)
      return false;
    word = blank + 1;
  }
}

namespace {

// The flow-graph clean-up of the walks at levels 2 and 3: before the loop
// phases in its form that keeps joins and loop exits. Not in the inlining
// pre-pass: the procedure's own walks and loop phases are still to come.
IlBlock *clean_flow(IlBlock *first) {
  uint8_t flags = opt_state.pass_flags;
  if ((flags & OPT_INLINE_PREPASS) || opt_state.level < 2)
    return first;
  if (!(flags & OPT_AFTER_LOOPS))
    return walk_clean_flow_graph_before_loops(first);
  return walk_clean_flow_graph(first);
}

} // namespace

void optimizer_install_phases() {
  // Must come first: it empties walk_handler_table and opt_rule_hooks, so a rule or hook set
  // earlier, such as clean_flow below, would be lost.
  walk_install_rules();
  walk_install_integer_rules();
  opt_rule_hooks.clean_flow_graph = clean_flow;
  cse_install();
  adjust_trees_install();
  tail_recursion_install();
  register_parms_install();
  global_walk_install();
  loops_install();
  induction_install();
  unrolling_install();
  loop_reg_assign_install();
}

void pass_cse(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_CSE);
  if (opt_phases.cse_block != nullptr)
    for (IlBlock *b = first; b != nullptr; b = b->next)
      opt_phases.cse_block(b);
  timer_phase_end(&phase_timer, PHASE_CSE);
}

IlBlock *pass_optimizer(IlBlock *first, bool inline_prepass) {
  if (first == nullptr)
    return first;
  timer_phase_begin(&phase_timer, PHASE_OPTIMIZER);
  opt_state.pass_flags = inline_prepass ? OPT_INLINE_PREPASS : 0;
  opt_state.current_proc = first;
  opt_state.has_loops = false;
  opt_pass_number = 0;
  // home_entry adds to the mask and counts, so entries of the procedure before would pile up
  // without this reset.
  regparm_table = RegParmTable{};
  IlNode *entry = il_first_real_stmt(first->first);
  opt_state.proc_symbol = entry != nullptr ? entry->symbol : nullptr;
  // Holds the level between 1 and 3: 0 becomes 1 and 5 becomes 3. The list of excluded names is
  // consulted at level 3 only, and a listed procedure drops straight to 1.
  uint8_t level = backend_options.opt_level < 1 ? 1 : backend_options.opt_level;
  if (level > 3)
    level = 3;
  if (level == 3 && opt_state.proc_symbol != nullptr &&
      opt_in_noopt_list(sym_name_cstr(opt_state.proc_symbol)))
    level = 1;
  opt_state.level = level;
  // walk_install_rules fills entry 40, so a null there means that nothing has been installed yet.
  if (walk_handler_table[40] == nullptr)
    optimizer_install_phases();
  first = level == 1 ? level1_path(first) : full_path(first);
  if (level == 3 && !inline_prepass)
    opt_weigh_frame_items(first, opt_state.proc_symbol);
  opt_pass_number = 0;
  // Drops the stage bits but leaves the pre-pass bit as it was.
  opt_state.pass_flags &= OPT_INLINE_PREPASS;
  timer_phase_end(&phase_timer, PHASE_OPTIMIZER);
  return first;
}
