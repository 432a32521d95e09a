// Flow-graph clean-up after the Local Walk: jump chains are shortened, jumps
// to returns become returns, blocks entered only by falling through join
// their predecessor, unreferenced blocks go, and a conditional branch around a
// jump is inverted. Repeats until a pass changes nothing.
#include "flow_build.h"
#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/label_table.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Cleaner {
  bool before_loops = false;
  std::unordered_map<const IlBlock *, int> number;
  bool counts_complete = true; // every transfer to a label was counted
  // Labels named other than by label statements, branches and switches.
  std::unordered_set<const IlSymbol *> pinned;

  IlSharedVisits pinned_visits;

  void collect_pinned(const IlNode *n, bool counted) {
    if (!counted && n->symbol != nullptr && n->symbol->label() != nullptr)
      pinned.insert(n->symbol);
    for (int i = 0; i < n->operand_count; ++i) {
      const IlNode *op = n->operands[i];
      if (op != nullptr && pinned_visits.enter(op))
        collect_pinned(op, false);
    }
  }

  IlBlock *first() const { return opt_state.current_proc; }

  // The block each label starts, as of the last renumbering; a look-up checks
  // the block still starts with its label and is still in the chain, else
  // searches the chain.
  std::unordered_map<const IlSymbol *, IlBlock *> label_blocks;

  static bool starts_with(const IlBlock *b, const IlSymbol *label) {
    return b->first != nullptr && (b->first->opcode == 33 || b->first->opcode == 63) &&
           b->first->symbol == label;
  }

  bool linked(const IlBlock *b) const {
    return b == first() || (b->prev != nullptr && b->prev->next == b);
  }

  void renumber() {
    number.clear();
    label_blocks.clear();
    int n = 0;
    for (IlBlock *b = first(); b != nullptr; b = b->next) {
      number[b] = ++n;
      if (b->first != nullptr && (b->first->opcode == 33 || b->first->opcode == 63))
        label_blocks.emplace(b->first->symbol, b);
    }
  }

  IlBlock *block_of(IlSymbol *label) {
    if (auto it = label_blocks.find(label);
        it != label_blocks.end() && starts_with(it->second, label) && linked(it->second))
      return it->second;
    for (IlBlock *b = first(); b != nullptr; b = b->next)
      if (starts_with(b, label)) {
        label_blocks[label] = b;
        return b;
      }
    return nullptr;
  }

  IlBlock *block_holding(const IlNode *stmt) {
    for (IlBlock *b = first(); b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        if (s == stmt)
          return b;
    return nullptr;
  }

  bool has_back_edge(IlBlock *from, IlBlock *to) {
    for (IlBlock *b = to; b != nullptr && b != from->prev; b = b == first() ? nullptr : b->prev) {
      for (IlNode *s = b->first; s != nullptr; s = s->next) {
        if (s->opcode < 8 || s->opcode > 10)
          continue;
        IlBlock *t = block_of(s->symbol);
        if (t != nullptr && number[t] <= number[b])
          return true;
      }
      if (b == from)
        break;
    }
    return false;
  }

  std::vector<IlSymbol *> retarget_seen;
  // The jumps (IL 8 to 10) with their blocks as the first sweep met them,
  // for the first pass.
  std::vector<std::pair<IlBlock *, IlNode *>> jumps;
  bool jumps_listed = false;

  bool loops_guard() const {
    uint8_t f = opt_state.pass_flags;
    return opt_state.has_loops && (!(f & OPT_AFTER_LOOPS) || (f & OPT_INLINE_PREPASS));
  }

  // Shortens the chain of jumps behind the branch `j` in `block`.
  bool retarget_jump(IlNode *j, IlBlock *block) {
    bool changed = false;
    // The labels met on the chain: a handful, looked through in place.
    std::vector<IlSymbol *> &visited = retarget_seen;
    visited.assign(1, j->symbol);
    auto seen = [&visited](IlSymbol *l) {
      return std::find(visited.begin(), visited.end(), l) != visited.end();
    };
    for (int guard = 0; guard < 1000; ++guard) {
      IlSymbol *l = j->symbol;
      IlBlock *t = block_of(l);
      if (t == nullptr)
        return changed;
      IlNode *x = il_first_real_stmt(t->first);
      if (x != nullptr && x->opcode == 10 && x->symbol != nullptr) {
        IlSymbol *l2 = x->symbol;
        if (x == j || l2 == l || seen(l2))
          return changed;
        if (loops_guard() && block != first()) {
          IlBlock *t2 = block_of(l2);
          if (t2 == nullptr || number[block->prev] >= number[t2] || has_back_edge(block, t))
            return changed;
        }
        visited.push_back(l2);
        j->symbol = l2;
        label_table_drop_ref(l, 1);
        label_table_add(l2, nullptr, 1, 1);
        changed = true;
        continue;
      }
      if (j->opcode == 10 && x != nullptr && x->opcode == 31 && !before_loops) {
        j->opcode = 31;
        j->symbol = nullptr;
        j->value1 = 0;
        label_table_drop_ref(l, 1);
        return true;
      }
      if (x == nullptr) { // fall through into the next block's label
        IlBlock *next = t->next;
        if (next == nullptr || next->first == nullptr || next->first->opcode != 33)
          return changed;
        IlSymbol *l2 = next->first->symbol;
        if (seen(l2))
          return changed;
        visited.push_back(l2);
        j->symbol = l2;
        label_table_drop_ref(l, 1);
        label_table_add(l2, nullptr, 1, 1);
        changed = true;
        continue;
      }
      return changed;
    }
    return changed;
  }

  bool may_have_effect(const IlNode *n) {
    if (n->opcode == 39 || n->opcode == 41 || n->opcode == 74)
      return true;
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr && may_have_effect(n->operands[i]))
        return true;
    return false;
  }

  // Deletes a statement, taking the references it made from the label table.
  void delete_stmt(IlNode *s) {
    if (s->opcode >= 8 && s->opcode <= 10 && s->symbol != nullptr)
      label_table_drop_ref(s->symbol, 1);
    if (s->opcode == 118 && s->symbol != nullptr)
      label_table_drop_ref(s->symbol, 1);
    if (s->opcode == 118 && s->attach_kind == ATTACH_CASE_LIST)
      for (auto *k = static_cast<CaseRecord *>(s->attach); k != nullptr; k = k->link)
        if (k->label != nullptr)
          label_table_drop_ref(k->label, 1);
    if (s->opcode == 33 || s->opcode == 63)
      if (LabelExt *l = s->symbol != nullptr ? s->symbol->label() : nullptr;
          l != nullptr && l->statement == s)
        l->statement = nullptr;
    opt_delete_tree(s, true, true);
  }

  void delete_statements(IlBlock *b) {
    for (IlNode *s = b->first; s != nullptr;) {
      IlNode *next = s->next;
      delete_stmt(s);
      s = next;
    }
  }

  bool clean_label_block(IlBlock *p, IlBlock *b) {
    IlNode *label_stmt = b->first;
    IlSymbol *l = label_stmt->symbol;
    IlNode *last = flow_last_real(p);
    if (last != nullptr && last->opcode >= 8 && last->opcode <= 10 && last->symbol == l) {
      bool jump = last->opcode == 10;
      if (!jump && may_have_effect(last->operands[0])) {
        last->opcode = 52;
        last->symbol = nullptr;
      } else {
        opt_delete_tree(last, true, true);
      }
      label_table_drop_ref(l, 1);
      if (jump)
        label_table_add(l, nullptr, 1, 0);
      return true;
    }
    int32_t refs = 0;
    int32_t jumps = 0;
    if (!counts_complete || !label_table_counts(l, &refs, &jumps))
      return false;
    if ((flow_label_flags(l) & (LABEL_FIXED | LABEL_BLOCKS_LANDING | LABEL_NEEDS_LABEL)) ||
        pinned.count(l) != 0)
      return false;
    bool falls = last == nullptr || !flow_no_fallthrough(last);
    if (refs == 0) {
      delete_statements(b);
      if (b->first == nullptr)
        walk_merge_block(b);
      return true;
    }
    // Before the loop phases a block entered only by falling in keeps its
    // label: it may be a loop's way in after the loop before it, and the
    // rules for selects of constants look for the alternatives' own blocks.
    if (refs == 1 && falls && !before_loops) {
      if (LabelExt *e = l->label(); e != nullptr && e->statement == label_stmt)
        e->statement = nullptr;
      opt_delete_tree(label_stmt, true, true);
      walk_merge_block(b);
      return true;
    }
    return false;
  }

  // The block that the block starting with `label` shall follow: the last
  // block ending with a jump to it, when every reference is such a jump (the
  // label table agreeing); null otherwise.
  IlBlock *only_jumpers(IlSymbol *label) {
    int32_t refs = 0;
    int32_t jumps = 0;
    if (!label_table_counts(label, &refs, &jumps))
      return nullptr;
    IlBlock *d = nullptr;
    int32_t found = 0;
    for (IlBlock *b = first(); b != nullptr; b = b->next) {
      IlNode *last = flow_last_real(b);
      for (IlNode *s = b->first; s != nullptr; s = s->next) {
        if (s->opcode == 33 || s->opcode == 63 || !flow_names_label(s, label))
          continue;
        if (s != last || s->opcode != 10)
          return nullptr;
        ++found;
        d = b;
      }
    }
    return found == refs ? d : nullptr;
  }

  // A block that never falls through, entered only by jumps, goes behind the
  // (last) block that jumps to it, whose jump then falls into it.
  bool move_blocks() {
    if (!counts_complete)
      return false;
    uint8_t f = opt_state.pass_flags;
    bool after_loops = (f & OPT_AFTER_LOOPS) && !(f & OPT_INLINE_PREPASS);
    for (IlBlock *b = first(); b != nullptr; b = b->next) {
      IlNode *j = flow_last_real(b);
      if (j == nullptr || j->opcode != 10 || j->symbol == nullptr)
        continue;
      IlSymbol *l = j->symbol;
      if ((!after_loops && (l->flags & SYM_LABEL_MET_EARLY)) || pinned.count(l) != 0 ||
          (flow_label_flags(l) & (LABEL_FIXED | LABEL_BLOCKS_LANDING | LABEL_NEEDS_LABEL)))
        continue;
      IlBlock *t = block_of(l);
      if (t == nullptr || t == first() || t == b || t->first->opcode != 33)
        continue;
      IlNode *e = flow_last_real(t);
      if (e == nullptr || (e->opcode != 10 && e->opcode != 31))
        continue;
      bool alone = true; // E is T's one transfer, and T holds no region markers
      for (IlNode *s = t->first->next; s != nullptr && s != e; s = s->next)
        if ((il_attr_table[s->opcode].attributes & IL_CLOSES_CALLS) || s->opcode == 66 ||
            s->opcode == 67)
          alone = false;
      for (IlNode *s = e->next; s != nullptr; s = s->next)
        if (s->opcode == 66 || s->opcode == 67)
          alone = false;
      if (!alone)
        continue;
      if (e->opcode == 31) {
        IlNode *after = t->next != nullptr ? il_first_real_stmt(t->next->first) : nullptr;
        if (after == nullptr || after->opcode != 35)
          continue;
      }
      IlNode *before_t = flow_last_real(t->prev);
      if (before_t != nullptr && !flow_no_fallthrough(before_t))
        continue; // T is entered by falling in too
      IlBlock *d = only_jumpers(l);
      if (d == nullptr || d == t || d->next == t)
        continue;
      if (IlBlock *n = d->next; n != nullptr && n->first != nullptr &&
                                (n->first->opcode == 33 || n->first->opcode == 63) &&
                                (flow_label_flags(n->first->symbol) & LABEL_NEEDS_LABEL))
        continue;
      unlink_block(t);
      t->next = d->next;
      t->prev = d;
      if (d->next != nullptr)
        d->next->prev = t;
      else
        first()->prev = t;
      d->next = t;
      return true;
    }
    return false;
  }

  // B: ...; if (c) goto N; return; N: ... with a later block L: return:
  // if (!c) goto L, and B falls into N.
  bool branch_to_later_return(IlBlock *b) {
    IlNode *r = flow_last_real(b);
    if (r == nullptr || r->opcode != 31 || b->next == nullptr || r == b->first)
      return false;
    IlNode *k = r->prev;
    if (k->next != r || (k->opcode != 8 && k->opcode != 9) || k->symbol == nullptr ||
        k == b->first || k->prev->opcode == 77)
      return false;
    IlNode *head = b->next->first;
    if (head == nullptr || head->opcode != 33 || head->symbol != k->symbol)
      return false;
    for (IlBlock *t = b->next->next; t != nullptr; t = t->next) {
      IlNode *l = t->first;
      if (l == nullptr || l->opcode != 33 || l->symbol == nullptr || l->next == nullptr ||
          l->next->opcode != 31 || l->next->value1 != r->value1 || pinned.count(l->symbol) != 0)
        continue;
      k->opcode = k->opcode == 8 ? 9 : 8;
      label_table_drop_ref(k->symbol, 1);
      label_table_add(k->symbol, nullptr, 1, 0);
      k->symbol = l->symbol;
      label_table_add(l->symbol, nullptr, 1, 1);
      opt_delete_tree(r, true, true);
      return true;
    }
    return false;
  }

  // Takes the block out of the chain without freeing it.
  void unlink_block(IlBlock *t) {
    t->prev->next = t->next;
    if (t->next != nullptr)
      t->next->prev = t->prev;
    else
      first()->prev = t->prev;
    t->next = t->prev = nullptr;
  }

  bool pass() {
    bool changed = false;
    renumber();
    for (IlBlock *b = first(); b != nullptr;) {
      IlBlock *next = b->next;
      if (b->first == nullptr && b != first()) {
        walk_merge_block(b);
        changed = true;
      }
      b = next;
    }
    renumber();
    auto retarget = [&](IlNode *s, IlBlock *b) {
      if (s->opcode >= 8 && s->opcode <= 10 && s->symbol != nullptr &&
          !(flow_label_flags(s->symbol) & LABEL_FIXED))
        changed |= retarget_jump(s, b);
    };
    if (jumps_listed) {
      // The first pass: only empty blocks went since the jumps were listed,
      // and a retarget changes no statement but its own.
      jumps_listed = false;
      for (auto [b, s] : jumps)
        retarget(s, b);
      jumps.clear();
    } else {
      for (IlBlock *b = first(); b != nullptr; b = b->next)
        for (IlNode *s = b->first; s != nullptr; s = s->next)
          retarget(s, b);
    }
    for (IlBlock *b = first(); b != nullptr && b->next != nullptr;) {
      IlBlock *p = b;
      IlBlock *nb = b->next;
      IlNode *head = nb->first;
      if (head == nullptr) {
        b = nb;
        continue;
      }
      if (head->opcode == 33) {
        if (clean_label_block(p, nb)) {
          changed = true;
          if (p->next != nb)
            continue; // look at p's new successor
        }
      } else if (head->opcode != 63 && head->opcode != 129 && head->opcode != 40 &&
                 head->opcode != 35) {
        IlNode *last = flow_last_real(p);
        if (last != nullptr && flow_no_fallthrough(last) && counts_complete) {
          bool any = false;
          for (IlNode *s = nb->first; s != nullptr && s->opcode != 35;) {
            IlNode *after = s->next;
            if (!flow_is_transparent(s)) {
              delete_stmt(s);
              any = true;
            }
            s = after;
          }
          if (il_first_real_stmt(nb->first) == nullptr) {
            walk_merge_block(nb);
            changed = true;
            continue;
          }
          changed |= any;
        }
      }
      b = nb;
    }
    if (changed)
      return true;
    if (move_blocks())
      return true;
    for (IlBlock *b = first(); b != nullptr; b = b->next) {
      IlNode *j = flow_last_real(b);
      if (j == nullptr || j->opcode != 10 || b->next == nullptr)
        continue;
      IlNode *k = nullptr;
      for (IlNode *s = j; s != b->first;) {
        s = s->prev;
        if (!flow_is_transparent(s)) {
          k = s;
          break;
        }
      }
      if (k == nullptr || (k->opcode != 8 && k->opcode != 9))
        continue;
      IlNode *head = b->next->first;
      if (head == nullptr || head->opcode != 33 || head->symbol != k->symbol)
        continue;
      k->opcode = k->opcode == 8 ? 9 : 8;
      label_table_drop_ref(k->symbol, 1);
      k->symbol = j->symbol;
      opt_delete_tree(j, true, true);
      label_table_add(head->symbol, nullptr, 1, 0);
      return true;
    }
    for (IlBlock *b = first(); b != nullptr; b = b->next)
      if (branch_to_later_return(b))
        return true;
    return false;
  }
};

} // namespace

namespace {

IlBlock *clean_flow_graph(IlBlock *first, bool before_loops) {
  opt_state.current_proc = first;
  Cleaner c;
  c.before_loops = before_loops;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      if (s->opcode == 78 || s->opcode == 88 || s->opcode == 91 || s->opcode == 80)
        c.counts_complete = false;
      bool counted = s->opcode == 33 || s->opcode == 63 || (s->opcode >= 8 && s->opcode <= 10) ||
                     s->opcode == 118;
      if (s->opcode >= 8 && s->opcode <= 10)
        c.jumps.emplace_back(b, s);
      c.collect_pinned(s, counted);
    }
  c.jumps_listed = true;
  for (int guard = 0; guard < 10000 && c.pass(); ++guard) {
  }
  return opt_state.current_proc;
}

} // namespace

IlBlock *walk_clean_flow_graph(IlBlock *first) { return clean_flow_graph(first, false); }

IlBlock *walk_clean_flow_graph_before_loops(IlBlock *first) {
  return clean_flow_graph(first, true);
}

void walk_install_flow_cleanup() { opt_rule_hooks.clean_flow_graph = walk_clean_flow_graph; }
