// Select statements: a chain of tests in source order at level 1, a search
// tree over the sorted case values at levels 2 and 3.
#include "il/transform1.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "symbols/frame.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Turns a select statement and its case markers into labels, compares, jumps and jump tables.
// xf_select drops dead code after the select, then walks to the matching end, making each case a
// label and collecting a CaseRange for it. At level 1 Tests writes one test after another; above
// that the ranges are sorted, merged and clustered, the selector goes to a temporary, and a stack
// of parts drives the tests. Emitter holds the insertion point that all tests advance, so they
// must be written in their final order. xf_multiway gives a default and a guard to tables that
// come without them.
struct CaseRange {
  int64_t low;
  int64_t high;
  IlSymbol *label;                // null for a jump-table cluster
  uint64_t cost = 0;              // of the tests that serve the range
  std::vector<CaseRange> members; // a cluster's ranges, in value order
};

// Ranges tried together as one cluster from a first range.
constexpr size_t kClusterWindow = 256;

uint64_t test_cost(const CaseRange &r) { return r.low == r.high ? 8 : 10; }

// A table over low..high: half an entry per value plus the guard and jump.
uint64_t table_cost(int64_t low, int64_t high) {
  // Unsigned subtraction gives the true distance even where high - low would overflow int64_t.
  uint64_t span = uint64_t(high) - uint64_t(low);
  if (span >= (uint64_t{1} << 32))
    return UINT64_MAX;
  // Three lone values 1, 2, 3 cost 24 as tests and 3 / 2 + 16 = 17 as a table, so the table wins;
  // two neighbours cost 16 against 17 and stay tests.
  return (span + 1) / 2 + 16;
}

bool is_cluster(const CaseRange &r) { return !r.members.empty(); }

// Joins `r` to `into` as one cluster.
void join(CaseRange &into, const CaseRange &r, uint64_t cost) {
  // A plain range that turns into a cluster becomes its own first member, copied first because
  // members is part of the same object.
  if (!is_cluster(into)) {
    CaseRange first = into;
    into.members.push_back(first);
    into.label = nullptr;
  }
  // A cluster's members are appended one by one, so clusters do not nest and the table can be
  // built in a single pass.
  if (is_cluster(r))
    into.members.insert(into.members.end(), r.members.begin(), r.members.end());
  else
    into.members.push_back(r);
  // low is left alone: r has to lie above into, as the sorted input provides.
  into.high = r.high;
  into.cost = cost;
}

// Neighbouring ranges become jump-table clusters where the table costs less
// than the tests it replaces.
std::vector<CaseRange> cluster(std::vector<CaseRange> &sorted) {
  for (CaseRange &r : sorted)
    r.cost = test_cost(r);
  std::vector<CaseRange> out;
  // A finished range or cluster still joins the one before it when a single table over both is
  // cheaper than the two apart. This can take a cluster past kClusterWindow members.
  auto push = [&](CaseRange r) {
    if (!out.empty()) {
      uint64_t joined = table_cost(out.back().low, r.high);
      if (joined < out.back().cost + r.cost) {
        join(out.back(), r, joined);
        return;
      }
    }
    out.push_back(std::move(r));
  };
  // From each first range the search keeps the farthest end whose table beats the tests, not the
  // cheapest one. For 1, 2, 3, 100 the table up to 3 wins with 17 against 24, the one up to 100
  // loses with 66 against 32, and 100 is left for the next round.
  for (size_t i = 0; i < sorted.size();) {
    size_t best = i;
    uint64_t sum = sorted[i].cost, best_cost = 0;
    for (size_t j = i + 1; j < sorted.size() && j - i < kClusterWindow; ++j) {
      sum += sorted[j].cost;
      uint64_t c = table_cost(sorted[i].low, sorted[j].high);
      if (c == UINT64_MAX)
        break;
      if (c < sum) {
        best = j;
        best_cost = c;
      }
    }
    // With best still at i no join runs, and the range goes out with its plain test cost.
    CaseRange r = sorted[i];
    for (size_t j = i + 1; j <= best; ++j)
      join(r, sorted[j], best_cost);
    push(std::move(r));
    i = best + 1;
  }
  return out;
}

// Appends statements after a point, opening a new block for each label.
struct Emitter {
  IlBlock *block;
  IlNode *at;

  void put(IlNode *s) {
    if (at->next == nullptr) { // the block's last statement: no search for its first
      s->next = nullptr;
      s->prev = at;
      at->next = s;
      // The first statement's prev names the last one, so it has to follow each append.
      block->first->prev = s;
    } else {
      il_insert_after(s, at);
    }
    at = s;
  }
  void label(IlSymbol *l) {
    IlNode *s = il_new_label_stmt(l);
    s->next = nullptr;
    // A lone statement is first and last at once, so its prev names itself.
    s->prev = s;
    IlBlock *nb = il_new_block();
    nb->first = s;
    xf_link_block_after(block, nb);
    block = nb;
    at = s;
  }
  // Op 9 jumps when the condition holds, op 8 when it does not.
  void jump(uint8_t op, IlNode *condition, IlSymbol *target) {
    IlNode *j = xf_new(op, 1, 4, 4);
    j->symbol = target;
    xf_set_operand(j, 0, condition);
    il_compute_height(j);
    put(j);
  }
  void go(IlSymbol *target) {
    IlNode *j = il_new_jump(target);
    put(j);
  }
};

// Callers pass the constant as `a`, so op 20 reads as constant < value and op 22 as constant >
// value.
IlNode *compare(uint8_t op, IlNode *a, IlNode *b) { return xf_binary(op, a, b, 6, 1); }

IlNode *as_type(IlNode *n, uint8_t data_type) {
  return n->data_type == data_type ? n : xf_convert(n, data_type, n->size);
}

int64_t case_low(const IlNode *c) {
  // The low half goes through uint32_t so that its sign does not fill the high half: value1 = -1
  // with value2 = 0 gives 4294967295, not -1.
  if (c->size == 8)
    return int64_t(uint32_t(c->value1)) | int64_t(c->value2) << 32;
  // Sign-extended, which gives the sorted ranges a signed order; the tests for `less` convert the
  // selector to type 5 to match.
  return c->value1;
}

int64_t case_high(const IlNode *c) {
  // An 8-byte low bound takes up value1 and value2, so the high bound sits in values 3 and 4.
  if (c->size == 8)
    return int64_t(uint32_t(il_value3(c))) | int64_t(il_value4(c)) << 32;
  return c->value2;
}

void become_label(IlNode *s, IlSymbol *l) {
  // Changed in place, so the statement keeps its position in the block.
  s->opcode = 33;
  s->symbol = l;
  s->data_type = 4;
  s->size = 4;
  s->operand_count = 0;
  if (LabelExt *e = l->label())
    e->statement = s;
}

// The tests of one range against `selector` (a fresh node per use).
class Tests {
public:
  Tests(Emitter &e, IlSymbol *temp, IlNode *shared, bool moves)
      : e_(e), temp_(temp), shared_(shared), moves_(moves) {}
  // The amount already subtracted from the temporary on the path being written; case values are
  // compared minus this. With base 10, case 13 is tested as 3.
  int64_t base = 0;
  bool bases_moved = false;
  bool single_store = false;

  IlNode *selector() {
    if (temp_ == nullptr)
      return xf_use(shared_);
    return xf_reference(temp_, temp_->data_type, temp_->size, ALIAS_READ);
  }
  void value(const CaseRange &r, IlSymbol *less) {
    int32_t size = temp_ != nullptr ? temp_->size : shared_->size;
    if (less != nullptr)
      e_.jump(9, compare(22, xf_constant(r.low - base, 5, size), as_type(selector(), 5)), less);
    e_.jump(9, compare(18, xf_constant(r.low - base, 6, size), selector()), r.label);
  }
  void range(const CaseRange &r, IlSymbol *less) {
    int64_t amount = r.low - base;
    IlNode *rebased;
    // Storing the rebased selector saves later tests their own subtraction. Only a temporary can
    // be overwritten, so at level 1 the subtraction stays inside each test.
    if (moves_ && amount != 0) {
      IlNode *sum = rebase(selector(), amount);
      IlNode *store = xf_new(12, 1, temp_->data_type, temp_->size);
      store->symbol = temp_;
      store->sym_class = temp_->storage_class;
      xf_alias(store, temp_, ALIAS_WRITTEN);
      xf_set_operand(store, 0, sum);
      il_compute_height(store);
      e_.put(store);
      base = r.low;
      bases_moved = true;
      amount = 0;
    }
    int32_t size = temp_ != nullptr ? temp_->size : shared_->size;
    if (less != nullptr)
      e_.jump(9, compare(22, xf_constant(0, 5, size), as_type(rebase(selector(), amount), 5)),
              less);
    // One unsigned compare checks both ends. For 10..20 the limit is 10: a 4-byte selector of 25
    // gives 15 and one of 5 wraps to 4294967291, both above it, while 12 gives 2 and jumps.
    rebased = as_type(rebase(selector(), amount), 6);
    e_.jump(8, compare(20, xf_constant(r.high - r.low, 6, size), rebased), r.label);
  }
  // A jump table over the cluster; indexes outside it go to `out`.
  void table(const CaseRange &r, IlSymbol *less, IlSymbol *out, IlSymbol *deflt) {
    int32_t size = temp_ != nullptr ? temp_->size : shared_->size;
    e_.label(sym_new_block_label());
    if (less != nullptr)
      e_.jump(9, compare(22, xf_constant(r.low - base, 5, size), as_type(selector(), 5)), less);
    // A table that starts a few entries early needs no rebasing.
    int64_t start = !single_store && r.low - base >= 0 && r.low - base <= 5 ? base : r.low;
    int64_t amount = start - base;
    // For a cluster 3..9 at base 0 the limit is 9 and indexes 0 to 2 have no record; with
    // single_store the start is 3, the amount 3 and the limit 6.
    int64_t highest = r.high - start;
    // Values below start wrap to large unsigned numbers and leave by the same jump as those past
    // the limit.
    e_.jump(9, compare(20, xf_constant(highest, 6, size), as_type(rebase(selector(), amount), 6)),
            out);
    IlNode *w = xf_new(118, 1, 4, 4);
    // The default for indexes without a record. Being set, it also makes xf_multiway leave this
    // node alone, since the guard is already written.
    w->symbol = deflt;
    w->value1 = static_cast<int32_t>(highest);
    xf_set_operand(w, 0, as_type(rebase(selector(), amount), 6));
    il_compute_height(w);
    CaseRecord *head = nullptr;
    // Appending through tail keeps the records in value order.
    CaseRecord **tail = &head;
    PoolClass *cls = pool_size_class(sizeof(CaseRecord));
    for (const CaseRange &m : r.members) {
      auto *c = static_cast<CaseRecord *>(pool_class_alloc(cls));
      *c = CaseRecord{};
      c->words[0] = static_cast<int32_t>(m.low - start);
      c->words[1] = static_cast<int32_t>(m.high - start);
      c->label = m.label;
      *tail = c;
      tail = &c->link;
    }
    w->attach = head;
    w->attach_kind = ATTACH_CASE_LIST;
    e_.put(w);
    // A fresh `out` label opens the block where the tests for values outside the cluster go on.
    if (out != deflt)
      e_.label(out);
  }

private:
  static IlNode *rebase(IlNode *sel, int64_t amount) {
    if (amount == 0)
      return sel;
    // Op 5 carries its step in the 32-bit value1; a larger amount needs a full constant and an
    // add.
    if (amount >= INT32_MIN && amount <= INT32_MAX) {
      IlNode *inc = xf_new(5, 1, sel->data_type, sel->size);
      inc->value1 = static_cast<int32_t>(-amount);
      xf_set_operand(inc, 0, sel);
      il_compute_height(inc);
      return inc;
    }
    return xf_binary(13, xf_constant(-amount, sel->data_type, sel->size), sel, sel->data_type,
                     sel->size);
  }
  Emitter &e_;
  IlSymbol *temp_;
  IlNode *shared_;
  bool moves_;
};

void emit_test(Tests &t, const CaseRange &r, IlSymbol *less) {
  if (r.low == r.high)
    t.value(r, less);
  else
    t.range(r, less);
}

// Takes a block out of the chain and frees it.
void drop_block(IlBlock *b) {
  // b must not be the first block, whose prev is the last block and not a predecessor.
  b->prev->next = b->next;
  if (b->next != nullptr) {
    b->next->prev = b->prev;
  } else { // the first block names the last one
    IlBlock *first = b->prev;
    // The walk back stops at the block whose prev does not link forward to it, which is the first.
    while (first->prev != nullptr && first->prev->next == first)
      first = first->prev;
    first->prev = b->prev;
  }
  il_free_block(b);
}

// Nothing reaches the code between a select and its first case: it goes,
// up to a label, a case or the select's end. Markers stay, except line
// statements; a select nested in the dropped code goes whole.
void drop_unreachable(IlBlock *block) {
  int nest = 0;
  for (IlBlock *b = block->next; b != nullptr;) {
    for (IlNode *st = b->first; st != nullptr;) {
      uint8_t op = st->opcode;
      if (nest == 0 && (op == 33 || op == 63 || op == 89 || op == 90))
        return;
      // Read before st can be released.
      IlNode *next = st->next;
      if (op == 88)
        ++nest;
      else if (op == 89)
        --nest;
      bool keep =
          (il_attr_table[op].attributes & IL_TRANSPARENT) && op != 37 && op != 89 && op != 90;
      if (!keep) {
        il_unlink_stmt(st, b);
        il_release_node(st, true);
      }
      st = next;
    }
    IlBlock *next_block = b->next;
    if (b->first == nullptr)
      drop_block(b);
    b = next_block;
  }
}

} // namespace

IlNode *xf_select(IlNode *s, IlBlock *block) {
  drop_unreachable(block);
  bool tree = backend_options.opt_level >= 2;
  IlSymbol *end = sym_new_block_label();
  IlSymbol *deflt = nullptr;
  IlSymbol *current = nullptr;
  std::vector<CaseRange> ranges;
  int nest = 0;
  // Levels 2 and 3: every alternative is one store into the same place (or
  // one set-return-value statement); such selects keep their tables rebased.
  bool single_store = tree;
  int real = 0;
  IlNode *body = nullptr, *first_body = nullptr;
  IlBlock *b = block;
  for (IlNode *st = s->next;;) {
    if (st == nullptr) {
      b = b->next;
      if (b == nullptr)
        break;
      st = b->first;
      continue;
    }
    IlNode *next = st->next;
    // Counts what the current alternative really does; statements inside a nested select are not
    // counted.
    if (nest == 0 && st->opcode != 33 && st->opcode != 89 && st->opcode != 90 && st->opcode != 91 &&
        !(il_attr_table[st->opcode].attributes & IL_TRANSPARENT)) {
      ++real;
      body = st;
    }
    if (st->opcode == 88) {
      ++nest;
    } else if (st->opcode == 89 && nest > 0) {
      --nest;
    } else if (st->opcode == 89) {
      become_label(st, end);
      if (LabelExt *e = end->label())
        e->label_flags |= 0x04;
      break;
    } else if (st->opcode == 90 && nest == 0) {
      real = 0;
      // The first statement's prev names the last one, so prev is a real predecessor only when it
      // links back to st. Blocks follow the same rule.
      IlNode *prev = st->prev != nullptr && st->prev->next == st ? st->prev : nullptr;
      IlBlock *before = b->prev != nullptr && b->prev->next == b ? b->prev : nullptr;
      IlSymbol *l;
      if (prev != nullptr && prev->opcode == 33 && prev->symbol != nullptr) {
        l = prev->symbol; // the alternative's label so far: values share it
        il_unlink_stmt(prev, b);
        il_release_node(prev, false);
      } else if (prev == nullptr && before != nullptr && before != block &&
                 before->first != nullptr && before->first->opcode == 33 &&
                 il_first_real_stmt(before->first->next) == nullptr) {
        // The block before holds only the label: it is merged away.
        IlNode *label_stmt = before->first;
        l = label_stmt->symbol;
        il_unlink_stmt(label_stmt, before);
        il_release_node(label_stmt, false);
        // Remaining markers move in front of st in their old order before the emptied block goes.
        while (IlNode *t = before->first) {
          il_unlink_stmt(t, before);
          xf_insert_before(t, st, b);
        }
        drop_block(before);
      } else {
        l = sym_new_block_label();
      }
      // Type 1 marks the default, 3 a range, anything else a single value. Kind and bounds are
      // read before become_label overwrites the type and size that they depend on.
      uint8_t kind = st->data_type;
      int64_t low = case_low(st), high = kind == 3 ? case_high(st) : low;
      become_label(st, l);
      if (kind == 1)
        deflt = l;
      else
        ranges.push_back({low, high, l, 0, {}});
      current = l;
    } else if (st->opcode == 91 && nest == 0) {
      if (single_store) {
        // An alternative passes with exactly one real statement, of op 12 or 77, that agrees with
        // the first alternative's; one failure settles it for the whole select.
        bool one = real == 1 && (body->opcode == 12 || body->opcode == 77);
        if (one && first_body == nullptr)
          first_body = body;
        else if (one)
          one = body->opcode == first_body->opcode &&
                (body->opcode == 77 ||
                 (body->symbol == first_body->symbol && body->value2 == first_body->value2 &&
                  body->size == first_body->size));
        single_store = one;
      }
      real = 0;
      IlNode *prev = st->prev != nullptr && st->prev->next == st ? st->prev : nullptr;
      if (prev != nullptr && prev->opcode == 33 && prev->symbol == current)
        for (CaseRange &r : ranges)
          if (r.label == current)
            r.label = end; // an empty alternative goes straight to the end
      st->opcode = 10;
      st->symbol = end;
      st->data_type = 4;
      st->size = 4;
      st->operand_count = 0;
    }
    st = next;
  }
  if (deflt == nullptr)
    deflt = end;
  IlNode *sel = s->operands[0];
  Emitter e{block, s};
  if (!tree) {
    // No temporary at this level: each test adds a use of the one selector node.
    Tests t(e, nullptr, sel, false);
    for (const CaseRange &r : ranges)
      emit_test(t, r, nullptr);
    e.go(deflt);
    // s now evaluates the selector ahead of the tests placed behind it.
    s->opcode = 52;
    s->data_type = sel->data_type;
    s->size = sel->size;
    return s;
  }
  // Values that share the default's alternative need no test, as whatever matches nothing ends
  // there anyway. Inside a table they become indexes without a record.
  ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                              [&](const CaseRange &r) { return r.label == deflt; }),
               ranges.end());
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const CaseRange &a, const CaseRange &b) { return a.low < b.low; });
  std::vector<CaseRange> merged;
  for (const CaseRange &r : ranges) {
    // Cases 1 and 2 with one label become 1..2, a single test of cost 10 in place of two of cost
    // 8.
    if (!merged.empty() && merged.back().label == r.label && merged.back().high + 1 == r.low)
      merged.back().high = r.high;
    else
      merged.push_back(r);
  }
  if (sel->size == 8 && !merged.empty()) {
    int64_t lowest = merged.front().low, highest = merged.back().high;
    uint64_t span = uint64_t(highest) - uint64_t(lowest);
    if (span < (uint64_t{1} << 32)) {
      // Guard: outside lowest..highest goes to the default; then 4-byte tests.
      IlNode *from_low =
          xf_binary(13, xf_constant(-lowest, sel->data_type, 8), xf_use(sel), sel->data_type, 8);
      IlNode *guard = xf_new(9, 1, 4, 4);
      guard->symbol = deflt;
      xf_set_operand(guard, 0, compare(20, xf_constant(int64_t(span), 6, 8), as_type(from_low, 6)));
      il_compute_height(guard);
      // The guard has to run before the 4-byte conversion, which drops the high half: 4294967301
      // would pass for 5.
      xf_insert_before(guard, s, block);
      // Values that do not all fit in 32 signed bits are moved so that the lowest becomes
      // INT32_MIN. For 5000000000..5000000010 the shift is 7147483648 and the range becomes
      // -2147483648..-2147483638.
      int64_t shift = lowest >= INT32_MIN && highest <= INT32_MAX ? 0 : lowest - INT32_MIN;
      IlNode *narrowed = sel;
      if (shift != 0) {
        // s's reference of the selector passes to the add.
        narrowed = xf_binary(13, xf_constant(-shift, sel->data_type, 8), sel, sel->data_type, 8);
      }
      sel = xf_convert(narrowed, sel->data_type, 4);
      s->operands[0] = sel;
      s->size = 4;
      for (CaseRange &r : merged) {
        r.low -= shift;
        r.high -= shift;
      }
    }
  }
  // A selector that is still 8 bytes wide gets tests only, no tables.
  if (sel->size <= 4)
    merged = cluster(merged);
  IlSymbol *temp = frame_services().sym_new_temporary(cur_proc, sel->data_type, sel->size);
  // The select becomes the store of its own selector, which is thus evaluated once, and the tests
  // may overwrite the copy.
  s->opcode = 12;
  s->symbol = temp;
  s->sym_class = temp->storage_class;
  s->data_type = sel->data_type;
  s->size = sel->size;
  xf_alias(s, temp, ALIAS_WRITTEN);
  Tests t(e, temp, nullptr, true);
  t.single_store = single_store;
  struct Part {
    size_t begin, end;
    IlSymbol *label;
    // Tests::base on entry to the part, since each path may have moved the temporary by a
    // different amount.
    int64_t base;
  };
  // With no ranges left this one part writes just the jump to the default.
  std::vector<Part> stack{{0, merged.size(), nullptr, 0}};
  while (!stack.empty()) {
    Part p = stack.back();
    stack.pop_back();
    if (p.label != nullptr)
      e.label(p.label);
    t.base = p.base;
    size_t count = p.end - p.begin;
    if (count > 3) {
      // Seven ranges split around index 3 into three and three, four around index 1 into one and
      // two, so neither half is empty.
      size_t m = p.begin + (count - 1) / 2;
      IlSymbol *low = sym_new_block_label();
      if (is_cluster(merged[m]))
        t.table(merged[m], low, sym_new_block_label(), deflt);
      else
        emit_test(t, merged[m], low);
      // The right half is pushed last and so written next, directly behind the pivot and without a
      // label; the left half waits under `low`. Both start from the base that the pivot's test
      // left.
      stack.push_back({p.begin, m, low, t.base});
      stack.push_back({m + 1, p.end, nullptr, t.base});
      continue;
    }
    bool table_last = false;
    for (size_t i = p.begin; i < p.end; ++i) {
      // A table in last place sends the values outside it to the default by itself, so it needs no
      // closing jump.
      table_last = is_cluster(merged[i]) && i + 1 == p.end;
      if (!is_cluster(merged[i]))
        emit_test(t, merged[i], nullptr);
      else // values past a table that is not last go on to the next tests
        t.table(merged[i], nullptr, table_last ? deflt : sym_new_block_label(), deflt);
    }
    if (!table_last)
      e.go(deflt);
  }
  if ((t.bases_moved || sel->opcode != 30) && sel->size < 8) {
    block->flags |= 0x04;
    temp->flags |= 0x1000;
    if (t.bases_moved)
      temp->flags |= 0x2000;
  }
  return s;
}

IlNode *xf_multiway(IlNode *w, IlBlock *block) {
  // A table that already names a default, such as one from xf_select, is left as it is.
  if (w->symbol != nullptr || w->operand_count == 0)
    return w;
  IlBlock *next = block->next;
  IlNode *head = next != nullptr ? next->first : nullptr;
  IlSymbol *deflt;
  // Values out of range go on behind w: a label that opens the next block is reused, otherwise a
  // new one is put there.
  if (head != nullptr && (head->opcode == 33 || head->opcode == 63) && head->symbol != nullptr) {
    deflt = head->symbol;
  } else {
    deflt = sym_new_block_label();
    IlNode *l = il_new_label_stmt(deflt);
    if (next == nullptr) {
      next = il_new_block();
      xf_link_block_after(block, next);
    }
    if (next->first == nullptr) {
      l->next = nullptr;
      l->prev = l;
      next->first = l;
    } else {
      xf_insert_before(l, next->first, next);
    }
  }
  w->symbol = deflt;
  IlNode *sel = w->operands[0];
  // Type 6 makes the guard's compare unsigned, so an index of -1 becomes the largest value and
  // goes to the default too.
  if (sel->data_type != 6) {
    sel = xf_convert(sel, 6, sel->size); // w's reference passes to the conversion
    w->operands[0] = sel;
    il_compute_height(w);
  }
  IlNode *guard = xf_new(9, 1, 4, 4);
  guard->symbol = deflt;
  xf_set_operand(guard, 0, compare(20, xf_constant(w->value1, 6, sel->size), xf_use(sel)));
  il_compute_height(guard);
  xf_insert_before(guard, w, block);
  return w;
}
