// The Walk: post-order tree rewriting by per-opcode rules, the optimizer's
// per-procedure state, and the interface every rule family codes against.
//
// Rules
//   A rule is `IlNode *rule(IlNode *node)`. walk_tree calls the rule of a
//   node's IL code after the node's operands were walked (bottom-up). The
//   rule returns the node that replaces its argument: the argument itself
//   when nothing applies, or another node. Expression rules never return
//   null; a statement rule returns null when it deleted the statement (the
//   Walk then unlinks it). walk_tree stores the returned node into the
//   parent's operand slot itself and calls the rule of the returned node's
//   IL code again while the IL code or tree height changes; a rule never
//   writes into its parent. A statement rule that returns null leaves the
//   statement alone: the Walk deletes it (opt_delete_tree). One that puts a
//   new statement in its place calls walk_replace_stmt and returns it.
//
// Counts
//   The returned node carries the slot's use and reference: a rule that
//   replaces `node` by `r` takes one use of `r` and drops the one of `node`
//   (walk_replace does both, spilling shared subtrees of `node` first). A
//   rule copies a shared node (use count above 1) before it changes it
//   (opt_unshare). New nodes come from opt_new_node / opt_new_const: use and
//   reference count 1, stamped with opt_pass_number, height computed.
//   Rules never free IL directly: opt_delete_tree or il_release_node.
//
// Families
//   Each rule family has one install function that puts its rules into
//   walk_handler_table and its entry points into opt_rule_hooks;
//   walk_install_rules (rule_families.cpp) calls every family's install
//   function. A hook left null means "nothing applies": the dispatch
//   functions below return the node as it is.
#pragma once

#include "il/il.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct LinkCell;

using WalkRule = IlNode *(*)(IlNode *node);

// ---------------------------------------------------------------------------
// Optimizer state of the procedure being optimized.

enum : uint8_t {
  OPT_INLINE_PREPASS = 0x01,
  OPT_STAGE_TWO = 0x02,
  OPT_STAGE_THREE = 0x04,
  OPT_AFTER_LOOPS = 0x08,
  OPT_FINAL_WALK = 0x10,
  OPT_RERUN_WALK = 0x20,
};

struct OptState {
  IlBlock *current_proc = nullptr;
  IlSymbol *proc_symbol = nullptr;
  uint8_t pass_flags = 0;
  uint8_t level = 1; // the level this procedure is optimized at (1 to 3)
  bool has_loops = false;
  bool rerun_requested = false;
};
extern OptState opt_state;
// The pass counter is il.h's opt_pass_number.

// True for a late walk: stage two or level 1 (narrowing may change sizes).
bool opt_walk_is_late();

// ---------------------------------------------------------------------------
// Walk state, readable by the rules.

// Node flags used by the Walk and the rules.
enum : uint32_t {
  NODE_PINNED_STORE = 0x00004000,    // bit 14
  NODE_DOOMED = 0x00100000,          // bit 20
  NODE_SINGLE_USE_CONV = 0x00400000, // bit 22
};

// Block flags used by the Walk.
enum : uint16_t {
  BLK_RERUN = 0x0100,      // walk the block again at the end of the Walk
  BLK_HAS_DOOMED = 0x0200, // holds statements flagged NODE_DOOMED
};

// The store cells (with their store) each load was counted against. The
// reads counted against one cell form a group that follows the cell when it
// is copied, so that the end of a block touches only the cells.
class CountedReads {
public:
  using Cells = std::vector<std::pair<LinkCell *, const IlNode *>>;
  void add(const IlNode *load, LinkCell *cell, const IlNode *store);
  // The cells `load` was counted against; false when it was not counted.
  bool find(const IlNode *load, Cells &cells) const;
  void erase(const IlNode *load);
  void clear();
  // The reads counted against a cell of `moved` count against its copy; those
  // against a cell neither moved nor in `kept` are forgotten.
  void carry(const std::unordered_map<LinkCell *, LinkCell *> &moved,
             const std::unordered_set<const LinkCell *> &kept);

private:
  struct Group {
    LinkCell *cell;
    std::vector<const IlNode *> loads; // may name loads counted no more
  };
  void merge(Group *from, Group *into);
  std::unordered_map<const IlNode *, std::vector<std::pair<Group *, const IlNode *>>> by_load_;
  std::unordered_map<LinkCell *, std::unique_ptr<Group>> by_cell_;
};

// The cells of a store list by the symbols their stores may touch, so that a
// store or load of a symbol no other symbol aliases looks only at the stores
// of its own symbols and at the stores that may touch anything. A list takes
// cells only at its head; the index is told of every cell added or removed
// and rebuilds itself when it finds a head it does not know.
class StoreIndex {
public:
  void added(LinkCell **list, LinkCell *cell);
  void removed(LinkCell **list, LinkCell *cell);
  void cleared(LinkCell **list);
  // The cells of *list that a store or load `n` may touch, newest first; false
  // when `n` may touch any of them.
  bool candidates(LinkCell **list, const IlNode *n, std::vector<LinkCell *> &out);
  // The cells of *list that hold `store`, newest first, for the caller to remove.
  void take_cells_of(LinkCell **list, const IlNode *store, std::vector<LinkCell *> &out);

private:
  using Entry = std::pair<LinkCell *, uint64_t>;
  struct Slot {
    bool current = true; // the index holds the list headed by `head`
    LinkCell *head = nullptr;
    uint64_t next = 0;
    std::unordered_map<LinkCell *, uint64_t> live;
    // Whether the entry of each number above `base` is live, by number: what a query
    // scans the lists with (the numbers up to `base` went when the index was emptied).
    uint64_t base = 0;
    std::vector<uint8_t> alive;
    std::unordered_map<const IlSymbol *, std::vector<Entry>> by_symbol;
    std::vector<Entry> general;
    std::unordered_multimap<const IlNode *, Entry> by_store;
  };
  Slot &slot(LinkCell **list);
  static void empty_slot(Slot &slot);
  void enter(Slot &slot, LinkCell *cell);
  static void collect(Slot &slot, std::vector<Entry> &entries, std::vector<Entry> &found);
  static void forget(Slot &slot, LinkCell *cell);
  Slot slots_[2];
  // Kept from one query to the next so that a query allocates nothing: the
  // symbols of the store entered, of the node asked about, and the answer.
  std::vector<const IlSymbol *> entry_symbols_;
  std::vector<const IlSymbol *> query_symbols_;
  std::vector<Entry> found_;
  std::vector<Entry> merged_;
};

struct WalkState {
  IlBlock *cur_block = nullptr;
  IlNode *cur_stmt = nullptr;
  uint16_t cur_line = 0;
  bool in_stmt_walk = false;
  bool add_neg_pending = false;
  bool no_indirect_jump = true;
  bool tracking_on = true;
  IlSymbol *entry_symbol = nullptr;      // set by the procedure-entry rule
  std::vector<IlNode *> parent_stack;    // parents of the node being walked, root first
  std::vector<int> slot_stack;           // operand index of each level
  LinkCell *conv_uses = nullptr;         // conversions met in the block (tally in aux)
  LinkCell *shared_node_cache = nullptr; // answers of opt_shared_node_ok
  LinkCell *branch_seen = nullptr;
  LinkCell *avail_stores = nullptr;
  LinkCell *kept_stores = nullptr;
  LinkCell *pending_stmts = nullptr;
  // Labels whose return path is the same as another label's: branches to the
  // key go to the value.
  std::unordered_map<const IlSymbol *, IlSymbol *> ret_tail_map;
  // What the Walk counted, so that opt_delete_tree can give it back: the store
  // cells (with their store) each load was counted against, and the labels each
  // branch or switch took a reference on.
  CountedReads counted_reads;
  StoreIndex store_index;
  std::unordered_map<const IlNode *, std::vector<IlSymbol *>> counted_refs;
};
extern WalkState walk_state;

// The parent `depth` levels above the node being walked (0: its parent),
// or null. Valid inside a rule.
IlNode *walk_parent(int depth = 0);

// ---------------------------------------------------------------------------
// Rule table and family hooks.

extern WalkRule walk_handler_table[IL_OPCODE_COUNT];

struct RuleHooks {
  WalkRule simplify_unary = nullptr;         // unary and conversion rules
  WalkRule simplify_float_binary = nullptr;  // floating-point binary rules
  WalkRule simplify_const_operand = nullptr; // binary rules with a constant operand
  WalkRule simplify_address = nullptr;       // address arithmetic rules
  // Flow-graph clean-up after the Local Walk; answers the first block.
  IlBlock *(*clean_flow_graph)(IlBlock *first) = nullptr;
  // Fills walk_state.ret_tail_map before the final walk's Local Walk.
  void (*merge_return_paths)(IlBlock *first) = nullptr;
};
extern RuleHooks opt_rule_hooks;

// The procedure-wide passes of the Walk at level 3; a null entry is skipped.
struct WalkLevel3Hooks {
  void (*global_walk)(IlBlock *first) = nullptr; // before the Local Walk
  void (*late_opts)(IlBlock *first) = nullptr;   // after the flow-graph clean-up
};
extern WalkLevel3Hooks walk_level3_hooks;

// Fills walk_handler_table and opt_rule_hooks (each family's install function).
void walk_install_rules();
// The main road's own family: binary integer rules and procedure entry.
void walk_install_integer_rules();

IlNode *opt_simplify_unary(IlNode *node);
IlNode *opt_simplify_float_binary(IlNode *node);
IlNode *opt_simplify_const_operand(IlNode *node);
IlNode *opt_simplify_address(IlNode *node);
// The binary integer entry rule (IL codes 13-23, 44-46, 48-51, 79, 93, 95).
IlNode *opt_simplify_binary(IlNode *node);

// ---------------------------------------------------------------------------
// Node making and replacing.

// A node with use and reference count 1, stamped with opt_pass_number;
// each operand gains one use and one reference; height computed.
IlNode *opt_new_node(uint8_t opcode, uint8_t data_type, int32_t size, IlNode *op1,
                     IlNode *op2 = nullptr);
// An integer constant (IL code 27), normalized to its size and type.
IlNode *opt_new_const(uint8_t data_type, int32_t size, int64_t value);
int64_t opt_const_value(const IlNode *constant);
bool opt_is_const(const IlNode *node, int64_t value);
bool opt_is_int_type(uint8_t data_type); // 2, 4, 5, 6, 22
// `node` itself when used once, else a copy whose operands gain a reference
// each; the copy takes over one use of `node` (the caller's slot).
IlNode *opt_unshare(IlNode *node);
// Replaces `old_node` (held in the caller's slot) by `replacement`: takes a
// use of the replacement, places shared subtrees of the old tree, deletes
// it through opt_delete_tree and returns the replacement.
IlNode *walk_replace(IlNode *old_node, IlNode *replacement);
// Sets the operand `index` (0 or 1) to `value`, taking a use of it and
// releasing the one of the operand it replaces; recomputes the height.
void opt_set_operand(IlNode *node, int index, IlNode *value);

// Deletes a tree or statement keeping the Walk's bookkeeping right: 2 when
// everything was released, 0 when a part was, -1 when nothing was.
int opt_delete_tree(IlNode *node, bool statement, bool quiet);

// ---------------------------------------------------------------------------
// The Walk itself.

// Walks a procedure; answers its (possibly new) first block.
IlBlock *pass_walk(IlBlock *first);
// Post-order rewrite of a tree under the parent on top of the parent stack
// (slot: its operand index there; -1 for a statement root).
IlNode *walk_tree(IlNode *node, int slot);
void walk_block(IlBlock *block);
// Walks the blocks from `first` up to, not including, `end` once more.
void walk_block_range(IlBlock *first, IlBlock *end);
// The procedure's first block while it is walked.
IlBlock *walk_first_block();
// Puts `replacement` (a new statement) where `old_stmt` is and deletes the old
// one; a statement rule returns the replacement after this.
void walk_replace_stmt(IlNode *old_stmt, IlNode *replacement);
// Clears the address-taken flag of the procedure's locals whose address
// only ever forms the address of loads and stores (level 3, early walks).
void walk_release_unescaped_addresses(IlBlock *first);
// Appends the block's statements to the previous block and drops the block.
void walk_merge_block(IlBlock *block);
// Forgets the Walk's lists and state (between procedures in tests).
void walk_reset();
