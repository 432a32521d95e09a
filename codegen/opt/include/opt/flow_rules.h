// The Walk's control-flow rules: branches, jumps, returns and switches,
// labels, and the flow-graph clean-up after the Local Walk.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlNode;
struct IlSymbol;

void walk_install_branch_rules();
void walk_install_flow_cleanup();

IlNode *walk_branch_rules(IlNode *statement);
IlNode *walk_label_rules(IlNode *statement);
// A branch with its condition folded: the branch, a jump, or null when the
// branch is never taken (the caller deletes it).
IlNode *walk_simplify_branch(IlNode *branch);
IlNode *walk_switch_rules(IlNode *switch_stmt);
// A switch whose cases all store constants into the same places and leave
// the same way: the stores of table loads at the selector and that way out,
// which replaces the switch; null when the cases differ.
IlNode *walk_switch_to_table(IlNode *switch_stmt);
IlBlock *walk_clean_flow_graph(IlBlock *first);
// The clean-up of the walks before the loop phases: jumps to returns stay
// jumps, so that the ways into a join still meet for the rules that share
// their tails, and blocks entered only by falling in stay blocks of their own
// (a loop's way in, a select's alternative).
IlBlock *walk_clean_flow_graph_before_loops(IlBlock *first);
// A store `f` of `c` (0 or 1) into a compiler temporary that ends its block,
// whose next block starts with a label and a test of that temporary: a jump
// to where the test leads is put after `f`. With `jump`, the next statement
// after `f`, the jump is retargeted instead. Both answer `f`.
IlNode *walk_thread_flag_store(IlNode *f, int64_t c, IlBlock *block);
IlNode *walk_thread_flag_store_jump(IlNode *f, int64_t c, IlNode *jump);

// Label flags (the label record's flag word).
enum : uint32_t {
  LABEL_BLOCKS_LANDING = 0x02,
  LABEL_LOOP_HEAD = 0x04,
  LABEL_LOOP_CONTINUE = 0x08,
  LABEL_BEFORE_LOOP = 0x10,
  LABEL_FIXED = 0x40,
  LABEL_NEEDS_LABEL = 0x0200,
};
// Symbol flag of a label met in a walk before the final one.
constexpr uint32_t SYM_LABEL_MET_EARLY = 0x00000008;
// Symbol flag of a label reached one way only (one jump, or falling in), set
// by the last walk of a procedure.
constexpr uint32_t SYM_LABEL_SINGLE_REF = 0x00800000;
// Symbol flag of a table of constants made from a switch's cases.
constexpr uint32_t SYM_VALUE_TABLE = 0x00400000;

// Store, load and call rules.
void walk_install_store_rules();
// Deletes the block's stores whose value nobody reads before the procedure
// is left; at the exit statement every store cell is dropped.
void walk_remove_stores_at_exit(bool at_exit);
// Marks the available stores as passed by a branch out of the block.
void walk_mark_stores_passed();
// Moves the pending (sinking) stores that `stmt` may observe to just before
// it (`after`: behind it); with `all`, every pending store.
void walk_flush_pending(IlNode *stmt, bool all, bool after);
// At the end of a block's walk: the pending stores go to its end.
void walk_flush_pending_at_end(IlBlock *block);
// The statement is gone: it no longer waits on the pending list.
void walk_forget_pending(const IlNode *stmt);
