// The Walk: bottom-up rewriting of every statement tree by the rule table,
// removal of unreachable and empty blocks, and the rerun of flagged blocks.
#include "opt/walk.h"

#include "flow_build.h"

#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/label_table.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Drives the rewriting of a procedure's statements, with the block list headed by
// opt_state.current_proc and the rest of the shared state in walk_state. The main pass runs the
// level 3 hooks, drops or merges dead and empty blocks, and walks the remaining ones in list
// order. For each statement the operands are rewritten before the node, and pass stamps keep
// finished nodes from being walked again in the same pass. Stores to register candidates, and the
// reads counted against them, are carried from block to block. Blocks flagged for another round
// are walked again at the end, after the flow graph has been cleaned.
enum : int8_t {
  PHASE_WALK = 25,
  PHASE_GLOBAL_WALK = 26,
  PHASE_LOCAL_WALK = 27,
  PHASE_LATE_OPTS = 28,
  PHASE_RERUN_WALK = 29,
};

// A block holding one of these opcodes is never treated as unreachable by pass_walk, even if the
// block before it cannot fall through.
bool starts_anything(const IlBlock *block) {
  for (const IlNode *s = block->first; s != nullptr; s = s->next)
    switch (s->opcode) {
    case 33:
    case 35:
    case 40:
    case 63:
    case 129:
      return true;
    default:
      break;
    }
  return false;
}

bool only_transparent(const IlBlock *block) {
  for (const IlNode *s = block->first; s != nullptr; s = s->next)
    if (!flow_is_transparent(s))
      return false;
  return true;
}

// Takes the head by reference and nulls it, so the caller is left with an empty list instead of a
// pointer to freed cells.
void free_cells(LinkCell *&list) {
  dlist_free(list);
  list = nullptr;
}

// x + (-y) used once becomes y subtracted from x, over the whole statement.
void add_negate(IlNode *node, LinkCell *&visited) {
  for (int i = 0; i < node->operand_count; ++i) {
    IlNode *op = node->operands[i];
    if (op == nullptr || op->operand_count == 0)
      continue;
    // A shared node is reachable through several parents; the visited list makes sure it is
    // processed once.
    if (op->use_count > 1) {
      if (dlist_find(op, visited) != nullptr)
        continue;
      dlist_prepend(op, &visited);
    }
    // Operands come first, so the rewrite and the height below see their final form.
    add_negate(op, visited);
  }
  if (node->opcode == 13 && node->operand_count == 2) {
    for (int i = 0; i < 2; ++i) {
      IlNode *neg = node->operands[i];
      // A negation with other users has to stay as it is, so only one used here alone is folded
      // away.
      if (neg->opcode != 2 || neg->use_count != 1)
        continue;
      IlNode *value = neg->operands[0];
      IlNode *other = node->operands[1 - i];
      // The value gains its use by this node before the negation is released, because the negation
      // still holds it too.
      ++value->use_count;
      ++value->ref_count;
      node->opcode = 17;
      node->operands[0] = value;
      // The subtracted value is operand 0. For x + (-y) the operands x, -y become y, x.
      node->operands[1] = other;
      il_release_node(neg, true);
      break;
    }
  }
  if (node->operand_count > 0)
    il_compute_height(node);
}

// In the block list the first block's prev is the last block, while the last block's next is null.
// Each branch keeps both ends right. The block is freed, so a caller must fetch its next
// beforehand.
void unlink_block(IlBlock *block) {
  IlBlock *&first = opt_state.current_proc;
  if (block == first) {
    IlBlock *next = block->next;
    if (next != nullptr)
      next->prev = block->prev;
    // Removing the only block leaves the procedure with a null head.
    first = next;
  } else {
    block->prev->next = block->next;
    if (block->next != nullptr)
      block->next->prev = block->prev;
    else
      first->prev = block->prev;
  }
  il_free_block(block);
}

// At the end of a block the direct stores to register candidates go on into
// the next blocks (kept_stores, newest first); the other cells go.
void keep_register_stores() {
  WalkState &ws = walk_state;
  if (ws.avail_stores == nullptr)
    return;
  std::unordered_map<LinkCell *, LinkCell *> moved;
  // Starts at the tail and prepends each copy, so the newest store ends up first again and lands
  // ahead of those kept from earlier blocks. The head's prev is the tail, hence the explicit stop
  // after the head.
  for (LinkCell *c = ws.avail_stores->prev;; c = c->prev) {
    auto *store = static_cast<IlNode *>(c->value);
    if (store->opcode == 12 && store->symbol != nullptr &&
        sym_is_register_candidate(store->symbol, false)) {
      LinkCell *kept = dlist_prepend(store, &ws.kept_stores);
      ws.store_index.added(&ws.kept_stores, kept);
      kept->key = c->key;
      kept->aux = c->aux;
      kept->cellflags = c->cellflags;
      // Remembers which copy replaces which cell, so that counted reads can follow.
      moved[c] = kept;
    }
    if (c == ws.avail_stores)
      break;
  }
  free_cells(ws.avail_stores);
  ws.store_index.cleared(&ws.avail_stores);
  // The reads counted against a moved cell now count against its copy; those
  // counted against a dropped cell are forgotten.
  std::unordered_set<const LinkCell *> kept;
  // Takes in the whole kept list, both the new copies and the cells from earlier blocks, whose
  // reads must survive as well.
  for (const LinkCell *c = ws.kept_stores; c != nullptr; c = c->next)
    kept.insert(c);
  ws.counted_reads.carry(moved, kept);
}

} // namespace

// Loads point to a group and not to the cell itself, so moving a cell means changing one field
// however many loads name it. by_cell_ owns the groups; by_load_ holds plain pointers into them.
void CountedReads::add(const IlNode *load, LinkCell *cell, const IlNode *store) {
  std::unique_ptr<Group> &group = by_cell_[cell];
  if (group == nullptr)
    group = std::make_unique<Group>(Group{cell, {}});
  by_load_[load].emplace_back(group.get(), store);
  group->loads.push_back(load);
}

// On a miss the caller's cells are left untouched; they are cleared only once the load is found.
bool CountedReads::find(const IlNode *load, Cells &cells) const {
  auto it = by_load_.find(load);
  if (it == by_load_.end())
    return false;
  cells.clear();
  for (auto [group, store] : it->second)
    cells.emplace_back(group->cell, store);
  return true;
}

// The load stays listed in its groups. merge and carry therefore skip listed loads that no longer
// have an entry.
void CountedReads::erase(const IlNode *load) { by_load_.erase(load); }

void CountedReads::clear() {
  by_load_.clear();
  by_cell_.clear();
}

// The smaller group's reads join the larger one's.
void CountedReads::merge(Group *from, Group *into) {
  // Afterwards no load refers to the old group, which the caller needs because that group is about
  // to be destroyed. A load listed twice is added only once, since the second visit finds nothing
  // left to rename.
  for (const IlNode *load : from->loads) {
    auto l = by_load_.find(load);
    if (l == by_load_.end())
      continue;
    bool named = false;
    for (auto &entry : l->second)
      if (entry.first == from) {
        entry.first = into;
        named = true;
      }
    if (named)
      into->loads.push_back(load);
  }
}

void CountedReads::carry(const std::unordered_map<LinkCell *, LinkCell *> &moved,
                         const std::unordered_set<const LinkCell *> &kept) {
  // Moved groups wait here until the loop ends, because inserting into by_cell_ while iterating
  // could rehash it and invalidate the iterator.
  std::vector<std::unique_ptr<Group>> copied;
  for (auto it = by_cell_.begin(); it != by_cell_.end();) {
    LinkCell *cell = it->first;
    if (auto m = moved.find(cell); m != moved.end()) {
      it->second->cell = m->second;
      copied.push_back(std::move(it->second));
      it = by_cell_.erase(it);
      continue;
    }
    if (kept.contains(cell)) {
      ++it;
      continue;
    }
    Group *group = it->second.get();
    for (const IlNode *load : group->loads) {
      auto l = by_load_.find(load);
      if (l == by_load_.end())
        continue;
      // A load may also be counted against other cells, so only the entries of the dropped group
      // go. A load left with none is removed, so that find reports a miss.
      std::erase_if(l->second, [group](const auto &entry) { return entry.first == group; });
      if (l->second.empty())
        by_load_.erase(l);
    }
    // The group is destroyed here, after the last pointers to it have been removed.
    it = by_cell_.erase(it);
  }
  for (std::unique_ptr<Group> &group : copied) {
    std::unique_ptr<Group> &slot = by_cell_[group->cell];
    if (slot == nullptr) {
      slot = std::move(group);
      continue;
    }
    // A cell at a reused address already has reads: one group for both.
    if (slot->loads.size() < group->loads.size())
      std::swap(slot, group);
    // Both groups name the same cell by now, so either may be the survivor.
    merge(group.get(), slot.get());
  }
}

WalkLevel3Hooks walk_level3_hooks;

// The head changes when the first block is unlinked or the flow graph is cleaned, so ask again
// after such steps.
IlBlock *walk_first_block() { return opt_state.current_proc; }

// Appends the statements to the previous block and frees this one. An empty block is simply
// unlinked.
void walk_merge_block(IlBlock *block) {
  IlBlock *prev = block == opt_state.current_proc ? nullptr : block->prev;
  if (prev != nullptr && block->first != nullptr) {
    IlNode *stmts = block->first;
    // Detached first, so that the statements no longer hang on this block when it is freed.
    block->first = nullptr;
    if (prev->first == nullptr) {
      prev->first = stmts;
    } else {
      // The first statement's prev is the last statement. Joining a, b with c, d links b to c and
      // makes d the prev of a.
      IlNode *last = prev->first->prev;
      IlNode *tail = stmts->prev;
      last->next = stmts;
      stmts->prev = last;
      prev->first->prev = tail;
    }
  }
  unlink_block(block);
}

// Returns the node that now stands in this place, or null when a rule gives the node up. The
// caller must have pushed the parent and slot, except for a statement root, where the stack is
// empty and slot is unused.
IlNode *walk_tree(IlNode *node, int slot) {
  WalkState &ws = walk_state;
  int16_t height = 0;
  if (node->operand_count == 2 && node->operands[1] != nullptr)
    __builtin_prefetch(node->operands[1]); // read while the first operand is walked
  for (int i = 0; i < node->operand_count; ++i) {
    IlNode *op = node->operands[i];
    if (op == nullptr)
      continue;
    // A shared operand already stamped in this pass is not walked again; its height is still
    // counted below.
    if (op->pass_stamp < opt_pass_number) {
      ws.parent_stack.push_back(node);
      ws.slot_stack.push_back(i);
      walk_tree(op, i);
      ws.parent_stack.pop_back();
      ws.slot_stack.pop_back();
    }
    // Reads the operand again because the walk may have put another node into the slot.
    height = std::max(height, node->operands[i]->height);
  }
  node->height = static_cast<int16_t>(height + 1);
  IlNode *parent = ws.parent_stack.empty() ? nullptr : ws.parent_stack.back();
  // Rules that keep reshaping a node between equal forms stop after a few rounds.
  for (int round = 0; round < 8; ++round) {
    // Looked up in each round, since the previous rule may have returned a node with a different
    // opcode.
    WalkRule rule = walk_handler_table[node->opcode];
    if (rule == nullptr)
      break;
    uint8_t opcode = node->opcode;
    int16_t before = node->height;
    IlNode *result = rule(node);
    if (result == nullptr)
      return nullptr;
    node = result;
    // A statement root gets a single rule call; its caller has to continue from the returned node.
    if (parent == nullptr)
      break;
    parent->operands[slot] = node;
    // The same opcode and height are taken as a sign that nothing more will change. Otherwise the
    // new node goes through its own rule.
    if (node->opcode == opcode && node->height == before)
      break;
  }
  // A shared node directly below an opcode 52 parent stays unstamped, so it can be walked again
  // when reached through another parent in the same pass.
  if (!(node->use_count != 1 && parent != nullptr && parent->opcode == 52))
    node->pass_stamp = opt_pass_number;
  return node;
}

void walk_replace_stmt(IlNode *old_stmt, IlNode *replacement) {
  // Replacing a statement by itself would end in deleting it.
  if (old_stmt == replacement)
    return;
  il_insert_before(replacement, old_stmt);
  // Block heads are moved over before the deletion, so that none still names the old statement.
  for (IlBlock *b = opt_state.current_proc; b != nullptr; b = b->next)
    if (b->first == old_stmt) {
      b->first = replacement;
      break;
    }
  // Covers a current block that the scan from the procedure head does not reach.
  if (walk_state.cur_block != nullptr && walk_state.cur_block->first == old_stmt)
    walk_state.cur_block->first = replacement;
  opt_delete_tree(old_stmt, true, false);
}

// Walks one block's statements. The lists cleared here hold facts for this block only; the store
// lists are not touched, because they pass from block to block.
void walk_block(IlBlock *block) {
  WalkState &ws = walk_state;
  ws.cur_block = block;
  free_cells(ws.branch_seen);
  free_cells(ws.conv_uses);
  free_cells(ws.shared_node_cache);
  LinkCell *visited = nullptr;
  for (IlNode *s = block->first; s != nullptr;) {
    il_prefetch_ahead(s);
    ws.cur_line = s->line;
    ws.cur_stmt = s;
    walk_flush_pending(s, false, false);
    // Debug statements and those already stamped in this pass are skipped, but pending work has
    // been flushed before them.
    if ((il_attr_table[s->opcode].attributes & IL_DEBUG) || s->pass_stamp >= opt_pass_number) {
      s = s->next;
      continue;
    }
    // With empty stacks walk_tree sees the statement as a root without a parent.
    ws.parent_stack.clear();
    ws.slot_stack.clear();
    ws.in_stmt_walk = true;
    IlNode *result = walk_tree(s, -1);
    ws.in_stmt_walk = false;
    if (result == nullptr) {
      // Read only after the walk, so that it reflects changes the rules made to the list.
      IlNode *next = s->next;
      opt_delete_tree(s, true, false);
      s = next;
      continue;
    }
    if (ws.add_neg_pending) {
      // Each statement starts with a fresh visited list, so marks from an earlier tree cannot hide
      // nodes of this one.
      free_cells(visited);
      add_negate(result, visited);
      ws.add_neg_pending = false;
    }
    s = result->next;
  }
  free_cells(visited);
  walk_flush_pending_at_end(block);
  free_cells(ws.pending_stmts);
  if (opt_state.level >= 3) {
    for (LinkCell *c = ws.conv_uses; c != nullptr; c = c->next) {
      auto *conv = static_cast<IlNode *>(c->value);
      // The entry may be out of date, so the opcode is checked again. A null prev means the node
      // is not linked as a statement, as even a lone statement has itself as prev. The current use
      // count must not exceed the one recorded in aux.
      if (conv->opcode == 65 && conv->prev == nullptr &&
          conv->use_count <= static_cast<int32_t>(c->aux)) {
        conv->flags |= NODE_SINGLE_USE_CONV;
        // Only asks for another round; pass_walk does it after the late optimizations.
        block->flags |= BLK_RERUN;
      }
    }
  }
  free_cells(ws.branch_seen);
  free_cells(ws.conv_uses);
  free_cells(ws.shared_node_cache);
}

// Walks from first up to but not including end, with tracking off and the old setting restored
// afterwards.
void walk_block_range(IlBlock *first, IlBlock *end) {
  bool tracking = walk_state.tracking_on;
  walk_state.tracking_on = false;
  // A new pass number makes earlier stamps stale; without it the statements already walked would
  // be skipped.
  ++opt_pass_number;
  for (IlBlock *b = first; b != nullptr && b != end;) {
    IlBlock *next = b->next;
    walk_block(b);
    b = next;
  }
  walk_state.tracking_on = tracking;
}

// Runs the whole walk and returns the block list's head, which can differ from the one passed in.
IlBlock *pass_walk(IlBlock *first) {
  WalkState &ws = walk_state;
  timer_phase_begin(&phase_timer, PHASE_WALK);
  timer_phase_begin(&phase_timer, PHASE_GLOBAL_WALK);
  free_cells(ws.avail_stores);
  free_cells(ws.kept_stores);
  ws.store_index.cleared(&ws.avail_stores);
  ws.store_index.cleared(&ws.kept_stores);
  ws.counted_reads.clear();
  ws.counted_refs.clear();
  ws.no_indirect_jump = true;
  ws.tracking_on = true;
  opt_state.rerun_requested = false;
  // Must be set before the hooks and block removal, which work on the list through this head.
  opt_state.current_proc = first;
  if (opt_state.level >= 3 && walk_level3_hooks.global_walk != nullptr && first != nullptr)
    walk_level3_hooks.global_walk(first);
  ws.ret_tail_map.clear();
  if (opt_state.level >= 3 && (opt_state.pass_flags & OPT_FINAL_WALK) &&
      !(opt_state.pass_flags & OPT_INLINE_PREPASS) &&
      opt_rule_hooks.merge_return_paths != nullptr && first != nullptr)
    opt_rule_hooks.merge_return_paths(first);
  if (first != nullptr && first->first != nullptr)
    ws.cur_line = first->first->line;
  timer_phase_end(&phase_timer, PHASE_GLOBAL_WALK);

  timer_phase_begin(&phase_timer, PHASE_LOCAL_WALK);
  // Raised after the global part, so nodes stamped there are walked again here.
  ++opt_pass_number;
  for (IlBlock *b = opt_state.current_proc; b != nullptr;) {
    // Fetched now, because b may be merged away or unlinked before the loop moves on.
    IlBlock *next = b->next;
    bool unreachable = false;
    if (b != opt_state.current_proc && !starts_anything(b)) {
      IlNode *last = flow_last_real(b->prev);
      // The last real statement before b never falls through, and b holds none of the opcodes that
      // starts_anything looks for, so its statements can go.
      if (last != nullptr && (il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH)) {
        unreachable = true;
        ws.cur_block = b;
        for (IlNode *s = b->first; s != nullptr && s->opcode != 35;) {
          IlNode *after = s->next;
          opt_delete_tree(s, true, false);
          s = after;
        }
      }
    }
    // The first block is never merged, as it has no predecessor. Transparent statements left in an
    // unreachable block move to the previous one.
    if (b != opt_state.current_proc &&
        (b->first == nullptr || (unreachable && only_transparent(b)))) {
      walk_merge_block(b);
      b = next;
      continue;
    }
    walk_block(b);
    if (opt_state.level >= 3) {
      free_cells(ws.pending_stmts);
      // Runs after the block is walked and before the next, which then finds the surviving stores
      // in kept_stores.
      keep_register_stores();
    }
    if (b->first == nullptr)
      unlink_block(b);
    b = next;
  }
  timer_phase_end(&phase_timer, PHASE_LOCAL_WALK);
  // A second sweep catches blocks that became empty after the loop above had passed them.
  for (IlBlock *b = opt_state.current_proc; b != nullptr;) {
    IlBlock *next = b->next;
    if (b->first == nullptr)
      unlink_block(b);
    b = next;
  }
  if (opt_state.level >= 3 &&
      !(opt_state.pass_flags & (OPT_FINAL_WALK | OPT_RERUN_WALK | OPT_INLINE_PREPASS)))
    walk_release_unescaped_addresses(opt_state.current_proc);
  // The store facts end with the local walk and are dropped before cleaning reshapes the flow
  // graph.
  free_cells(ws.avail_stores);
  free_cells(ws.kept_stores);
  ws.store_index.cleared(&ws.avail_stores);
  ws.store_index.cleared(&ws.kept_stores);
  ws.counted_reads.clear();
  ws.counted_refs.clear();
  ws.ret_tail_map.clear();
  // Set to true at the start of the pass. If it was cleared since, the graph is left uncleaned and
  // has_loops is turned off.
  if (ws.no_indirect_jump) {
    if (opt_rule_hooks.clean_flow_graph != nullptr)
      opt_state.current_proc = opt_rule_hooks.clean_flow_graph(opt_state.current_proc);
  } else {
    opt_state.has_loops = false;
  }

  timer_phase_begin(&phase_timer, PHASE_LATE_OPTS);
  if (opt_state.level >= 3 && walk_level3_hooks.late_opts != nullptr)
    walk_level3_hooks.late_opts(opt_state.current_proc);
  timer_phase_end(&phase_timer, PHASE_LATE_OPTS);
  label_table_clear();
  ws.cur_block = nullptr;
  ws.cur_stmt = nullptr;

  timer_phase_begin(&phase_timer, PHASE_RERUN_WALK);
  if (opt_state.level >= 3) {
    for (IlBlock *b = opt_state.current_proc; b != nullptr; b = b->next)
      while (b->flags & BLK_RERUN) {
        // Cleared before the walk, because walk_block may set it again to ask for one more round;
        // the loop ends when a round leaves it unset.
        b->flags &= static_cast<uint16_t>(~BLK_RERUN);
        walk_block_range(b, b->next);
      }
  }
  timer_phase_end(&phase_timer, PHASE_RERUN_WALK);
  timer_phase_end(&phase_timer, PHASE_WALK);
  return opt_state.current_proc;
}

// The lists are freed first, since assigning a fresh WalkState would lose their heads.
// opt_pass_number is not touched here.
void walk_reset() {
  WalkState &ws = walk_state;
  free_cells(ws.conv_uses);
  free_cells(ws.shared_node_cache);
  free_cells(ws.branch_seen);
  free_cells(ws.avail_stores);
  free_cells(ws.kept_stores);
  free_cells(ws.pending_stmts);
  ws = WalkState{};
  opt_state = OptState{};
  label_table_clear();
}
