// Loop unrolling and block moves: a counted one-block loop with constant
// bounds (or addresses of one symbol) is unrolled completely into its
// preheader or by a factor with the remaining trips peeled off; a loop with
// run-time bounds behind a zero-trip guard is unrolled by a factor that
// divides its trip count, and a loop that copies or fills an array element
// by element becomes one call of "__memcpy" or "__memset".
#include "opt/unrolling.h"

#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "opt/driver.h"
#include "opt/expr_rules.h"
#include "opt/lists.h"
#include "opt/loop_transforms.h"
#include "opt/loops.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "select/processor.h"
#include "select/select.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

enum : int8_t { PHASE_UNROLLING = 36 };
enum : uint32_t {
  NODE_HOISTED = 0x00002000,
  SYM_REDUCTION_TEMP = 0x00000800, // a temporary of strength reduction
  SYM_BLOCK_MOVE_TARGET = 0x10000000,
  BUILTIN_PURE = 0x40, // no side effects
};

// A start or end of the counter: a constant, the address of a symbol plus an
// offset, or a run-time value that the loop does not change plus an offset.
enum class BoundKind { constant, address, value };
struct Bound {
  BoundKind kind = BoundKind::constant;
  int64_t offset = 0;
  IlSymbol *symbol = nullptr; // of an address
  IlNode *tree = nullptr;     // of a run-time value
};

// What the analysis found out about one loop.
struct Loop {
  LoopRecord *record = nullptr;
  IlBlock *block = nullptr; // the loop's only block
  IlBlock *preheader = nullptr;
  IlNode *label = nullptr; // the header label
  IlNode *jump = nullptr;  // the closing jump
  IlNode *counter_store = nullptr;
  IlSymbol *counter = nullptr;
  std::vector<IlNode *> body;   // the statements between the label and the jump
  uint8_t relation = 0;         // normalised closing relation
  Bound start_bound, end_bound; // the end adjusted by the normalisation
  IlNode *start_store = nullptr;
  int64_t start = 0; // a constant start, or the offset from an address's symbol
  int64_t step = 0;
  int64_t trips = 0; // run-time counts: the trips' known power-of-two factor
  int32_t size = 0;
  int32_t partial_size = 0;
  int8_t end_adjustment = 0;
  bool constant_trip = true;
  bool span_exact = false;     // a run-time span that is a multiple of the step
  bool unit_step_mode = false; // run-time count, an end the counter meets exactly
  bool extra_cost = false;     // a call of an unknown routine
  bool has_branch = false;
  bool reads_counter = false;
};

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }

bool is_call(const IlNode *n) { return il_attr_table[n->opcode].call_class != 0; }

// Statements that copies of the body leave out: debug and line statements
// stay with the original body, so they appear once.
bool copied(const IlNode *s) { return !transparent(s) && s->opcode != 67; }

bool int32_fits(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

bool is_load_of(const IlNode *n, const IlSymbol *sym) {
  return n->opcode == 30 && n->symbol == sym && n->operand_count == 0;
}

// A plain 4-byte signed integer constant.
bool int_constant(const IlNode *n, int64_t *value) {
  if (n->opcode != 27 || !opt_is_int_type(n->data_type) ||
      (n->size != 4 && n->size != 2 && n->size != 1))
    return false;
  *value = opt_const_value(n);
  return true;
}

bool mentions(const IlNode *n, const IlSymbol *sym, std::unordered_set<const IlNode *> &seen) {
  if (!seen.insert(n).second)
    return false;
  if (n->symbol == sym && n->opcode != 12)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && mentions(n->operands[i], sym, seen))
      return true;
  return false;
}

bool takes_address(const IlNode *n, const IlSymbol *sym) {
  if (n->opcode == 29 && n->symbol == sym)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && takes_address(n->operands[i], sym))
      return true;
  return false;
}

IlBlock *procedure_first_block(IlBlock *b) {
  while (b->prev != nullptr && b->prev != b && b->prev->next == b)
    b = b->prev;
  return b;
}

// A variable that only the direct stores of this procedure change: an
// automatic item or a parameter whose address is never taken.
bool is_private(const IlSymbol *sym, IlBlock *any_block) {
  if (sym == nullptr || sym->base != nullptr)
    return false;
  if (sym->storage_class != 1 && sym->automatic() == nullptr && sym->param() == nullptr)
    return false;
  // The loop phases never take a new variable's address: one missing from
  // the procedure's set has none taken now.
  if (!loop_address_taken().count(sym))
    return true;
  for (IlBlock *b = procedure_first_block(any_block); b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (takes_address(s, sym))
        return false;
  return true;
}

int predecessor_count(const FlowBlock *b) {
  int count = 0;
  for (uint32_t w : b->predecessors.words)
    count += __builtin_popcount(w);
  return count;
}

bool names_label(const IlNode *s, const IlSymbol *label) {
  if ((il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND) && s->symbol == label)
    return true;
  if (s->opcode == 118 && s->attach_kind == ATTACH_CASE_LIST)
    for (auto *k = static_cast<const CaseRecord *>(s->attach); k != nullptr; k = k->link)
      if (k->label == label)
        return true;
  return false;
}

// The loop's shape: one block entered from one other block, closed by the
// only jump to its label.
bool shape(Loop &l) {
  LoopRecord *r = l.record;
  if (r->head != r->tail || r->back_edge == nullptr)
    return false;
  FlowBlock *h = r->head;
  if (predecessor_count(h) != 2 || !h->predecessors.test(h->index))
    return false;
  l.block = h->block;
  l.label = l.block->first;
  if (l.label == nullptr || l.label->opcode != 33)
    return false;
  l.jump = r->back_edge;
  if (l.jump->opcode != 8 && l.jump->opcode != 9)
    return false;
  int jumps = 0;
  bool jump_in_block = false;
  for (IlNode *s = l.label->next; s != nullptr; s = s->next) {
    jump_in_block = jump_in_block || s == l.jump;
    if (names_label(s, l.label->symbol))
      ++jumps;
  }
  return jump_in_block && jumps == 1;
}

bool stored_in_loop(const Loop &l, const IlSymbol *sym) {
  for (IlNode *s = l.label->next; s != nullptr; s = s->next)
    if (s->opcode == 12 && s->symbol == sym)
      return true;
  return false;
}

bool loads_symbol(const IlNode *n, const IlSymbol *sym) {
  if (n == nullptr)
    return false;
  if (n->opcode == 30 && n->symbol == sym)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (loads_symbol(n->operands[i], sym))
      return true;
  return false;
}

// The value of a 4-byte integer tree of constants (what strength reduction
// leaves unfolded: a start shifted by a constant).
bool constant_tree(const IlNode *n, int64_t *value) {
  if (int_constant(n, value))
    return true;
  if (!opt_is_int_type(n->data_type) || n->size != 4)
    return false;
  int64_t a = 0, b = 0;
  if (n->opcode == 5 && n->operand_count == 1 && constant_tree(n->operands[0], &a)) {
    *value = a + n->value1;
  } else if (n->operand_count != 2 || !constant_tree(n->operands[0], &a) ||
             !constant_tree(n->operands[1], &b)) {
    return false;
  } else if (n->opcode == 13) {
    *value = a + b;
  } else if (n->opcode == 17) {
    *value = b - a;
  } else if (n->opcode == 16) {
    *value = a * b;
  } else if ((n->opcode == 48 || n->opcode == 50) && a >= 0 && a < 31) {
    *value = b * (int64_t{1} << a);
  } else {
    return false;
  }
  return int32_fits(*value);
}

// A start or end as constant, address or run-time value, through integer
// conversions of 4 bytes and increments (IL code 5).
Bound parse_bound(IlNode *n) {
  int64_t added = 0;
  for (;;) {
    if (n->opcode == 5 && n->operand_count == 1) {
      added += n->value1;
      n = n->operands[0];
    } else if (n->opcode == 65 && n->operand_count == 1 && opt_is_int_type(n->data_type) &&
               n->size == 4 && opt_is_int_type(n->operands[0]->data_type) &&
               n->operands[0]->size == 4) {
      n = n->operands[0];
    } else {
      break;
    }
  }
  Bound b;
  int64_t v;
  if (constant_tree(n, &v)) {
    b.offset = v + added;
  } else if (n->opcode == 29 && n->operand_count == 0 && n->symbol != nullptr) {
    b.kind = BoundKind::address;
    b.symbol = n->symbol;
    b.tree = n;
    b.offset = n->value2 + added;
  } else {
    b.kind = BoundKind::value;
    b.tree = n;
    b.offset = added;
  }
  return b;
}

bool same_bound(const Bound &a, const Bound &b) {
  if (a.kind != b.kind || a.offset != b.offset)
    return false;
  switch (a.kind) {
  case BoundKind::constant:
    return true;
  case BoundKind::address:
    return a.symbol == b.symbol;
  case BoundKind::value:
    return il_trees_equal(a.tree, b.tree);
  }
  return false;
}

// A run-time value the loop leaves alone: integer arithmetic over constants
// and loads of private variables that the loop block does not store.
bool stable_value(const IlNode *n, const Loop &l) {
  if (n == nullptr || !opt_is_int_type(n->data_type))
    return false;
  switch (n->opcode) {
  case 27:
    return true;
  case 30:
    return n->operand_count == 0 && n->size == 4 && n->symbol != l.counter &&
           !stored_in_loop(l, n->symbol) && is_private(n->symbol, l.block);
  case 5:
  case 13:
  case 16:
  case 17:
  case 44:
  case 45:
  case 46:
  case 48:
  case 49:
  case 50:
  case 51:
  case 65:
    if (n->operand_count < 1)
      return false;
    for (int i = 0; i < n->operand_count; ++i)
      if (!stable_value(n->operands[i], l))
        return false;
    return true;
  default:
    return false;
  }
}

// True when a statement after `from` in its list stores a variable that
// `tree` loads.
bool changed_after(const IlNode *from, const IlNode *tree) {
  for (const IlNode *s = from->next; s != nullptr; s = s->next)
    if ((s->opcode == 12 && loads_symbol(tree, s->symbol)) || s->opcode == 26 || is_call(s) ||
        (s->opcode == 52 && s->operand_count == 1 && is_call(s->operands[0])))
      return true;
  return false;
}

// The last plain store of `sym` in the preheader.
IlNode *last_preheader_store(const Loop &l, const IlSymbol *sym) {
  IlNode *first = l.preheader->first;
  if (first == nullptr)
    return nullptr;
  for (IlNode *s = first->prev;; s = s->prev) {
    if (s->opcode == 12 && s->symbol == sym)
      return s;
    if (s == first)
      return nullptr;
  }
}

// A run-time bound read from a variable stored in the preheader is the value
// stored there, when nothing after that store changes what it reads.
Bound follow_store(const Loop &l, Bound b) {
  if (b.kind != BoundKind::value || b.tree->opcode != 30 || b.tree->operand_count != 0)
    return b;
  IlNode *store = last_preheader_store(l, b.tree->symbol);
  if (store == nullptr || changed_after(store, store->operands[0]))
    return b;
  Bound stored = parse_bound(store->operands[0]);
  if (stored.kind == BoundKind::value && !stable_value(stored.tree, l))
    return b;
  stored.offset += b.offset;
  return stored;
}

// The counter: the last store before the jump whose value `left` is, or whose
// variable `left` loads after every other statement of the body.
bool find_counter(Loop &l, IlNode *left) {
  l.counter_store = nullptr;
  l.counter = nullptr;
  // A counter of 1 or 2 bytes is compared widened to 4.
  if (left->opcode == 65 && left->operand_count == 1 && left->size == 4 && left->data_type == 5 &&
      left->operands[0]->data_type == 5 &&
      (left->operands[0]->size == 1 || left->operands[0]->size == 2))
    left = left->operands[0];
  for (IlNode *s = l.jump->prev; s != l.label; s = s->prev) {
    if (s->opcode != 12 || s->size != left->size)
      continue;
    bool tested = s->operands[0] == left;
    if (!tested && is_load_of(left, s->symbol)) {
      // A load of the stored variable at the jump, not one read earlier.
      tested = true;
      for (IlNode *t = l.label->next; t != l.jump && tested; t = t->next) {
        std::unordered_set<const IlNode *> seen;
        std::vector<const IlNode *> work{t};
        while (!work.empty() && tested) {
          const IlNode *n = work.back();
          work.pop_back();
          if (!seen.insert(n).second)
            continue;
          if (n == left)
            tested = false;
          for (int i = 0; i < n->operand_count; ++i)
            if (n->operands[i] != nullptr)
              work.push_back(n->operands[i]);
        }
      }
    }
    if (!tested)
      continue;
    l.counter_store = s;
    l.counter = s->symbol;
    break;
  }
  if (l.counter_store == nullptr || !opt_is_int_type(l.counter_store->data_type))
    return false;
  for (IlNode *s = l.counter_store->next; s != l.jump; s = s->next)
    if (s->opcode == 12 && s->symbol == l.counter)
      return false;
  return is_private(l.counter, l.block);
}

// unroll_test: the closing test brought to a normal relation against a
// bound that the loop does not change, and the store whose value it tests.
bool closing_test(Loop &l) {
  IlNode *cond = l.jump->operands[0];
  if (cond == nullptr || !(il_attr_table[cond->opcode].attributes & IL_RELATIONAL) ||
      cond->operand_count != 2)
    return false;
  for (int side = 0; side < 2; ++side) {
    IlNode *bound = cond->operands[side];
    IlNode *left = cond->operands[1 - side];
    uint8_t rel = side == 0 ? cond->opcode : il_reverse_relation(cond->opcode);
    // A counter of 1 or 2 bytes may be compared in its own size.
    bool narrow =
        (left->size == 1 || left->size == 2) && left->data_type == 5 && bound->size == left->size;
    if ((left->size != 4 && !narrow) || !find_counter(l, left))
      continue;
    Bound b = parse_bound(bound);
    if (b.kind == BoundKind::value && !stable_value(b.tree, l))
      continue;
    // Constants and run-time values compare signed; addresses as addresses.
    if (b.kind == BoundKind::address ? left->data_type != 4 && left->data_type != 6
                                     : left->data_type != 5 || bound->data_type != 5)
      continue;
    std::optional<NormalTest> normal = unroll_normalise(rel, l.jump->opcode == 9);
    if (!normal)
      return false;
    l.relation = normal->relation;
    l.end_bound = follow_store(l, b);
    l.end_bound.offset += normal->adjustment;
    l.end_adjustment = normal->adjustment;
    if (l.end_bound.kind == BoundKind::constant && !int32_fits(l.end_bound.offset))
      return false;
    return true;
  }
  return false;
}

// unroll_start: the last store of the counter in the preheader; a start of
// another kind than the end (or another symbol's address) leaves a trip count
// known only at run time.
bool start_value(Loop &l) {
  IlNode *store = last_preheader_store(l, l.counter);
  if (store == nullptr)
    return false;
  l.start_store = store;
  Bound b = follow_store(l, parse_bound(store->operands[0]));
  if (b.kind == BoundKind::value &&
      (!stable_value(b.tree, l) || changed_after(store, b.tree) || loads_symbol(b.tree, l.counter)))
    return false;
  if (b.kind == BoundKind::constant && !int32_fits(b.offset))
    return false;
  l.start_bound = b;
  const Bound &e = l.end_bound;
  l.start = b.offset;
  if (b.kind == BoundKind::constant && e.kind == BoundKind::constant)
    return true;
  if (b.kind == BoundKind::address && e.kind == BoundKind::address && b.symbol == e.symbol)
    return true;
  if (b.kind == BoundKind::address || e.kind == BoundKind::address)
    return false;
  l.constant_trip = false;
  return true;
}

// Whether a test that lets the loop run while (a rel b + adjustment) asks
// what the closing test asks of the start: (start rel end). Run-time values
// must be the same on both sides, with the same increments (the compared
// values wrap the same way); only the constants may move across.
bool same_entry(const Loop &l, const Bound &a, const Bound &b, int8_t adjustment) {
  const Bound &start = l.start_bound;
  Bound end = l.end_bound;
  end.offset -= l.end_adjustment;
  if (a.kind != start.kind || b.kind != end.kind || a.kind == BoundKind::address ||
      b.kind == BoundKind::address)
    return false;
  if (a.kind == BoundKind::value && !same_bound(a, start))
    return false;
  if (b.kind == BoundKind::value && !same_bound(b, end))
    return false;
  return a.offset - b.offset - adjustment == start.offset - end.offset - l.end_adjustment;
}

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool scaled_value(const IlNode *t, const IlNode **x, int64_t *m);

// The values a run-time integer can take, where the tree bounds them (a
// mask with a constant, and multiples, shifts and increments of that).
bool value_range(const IlNode *n, int64_t *lo, int64_t *hi) {
  auto fits = [&] { return int32_fits(*lo) && int32_fits(*hi); };
  switch (n->opcode) {
  case 27:
    *lo = *hi = opt_const_value(n);
    return true;
  case 44:
    for (int i = 0; i < 2; ++i)
      if (n->operand_count == 2 && n->operands[i]->opcode == 27 &&
          opt_const_value(n->operands[i]) >= 0) {
        *lo = 0;
        *hi = opt_const_value(n->operands[i]);
        return true;
      }
    return false;
  case 5:
    if (!value_range(n->operands[0], lo, hi))
      return false;
    *lo += n->value1;
    *hi += n->value1;
    return fits();
  default:
    break;
  }
  const IlNode *x = nullptr;
  int64_t m = 0;
  if (!scaled_value(n, &x, &m) || !value_range(x, lo, hi))
    return false;
  *lo *= m;
  *hi *= m;
  return fits();
}

// A tree that is x times a positive constant m (a multiply or a left shift).
bool scaled_value(const IlNode *t, const IlNode **x, int64_t *m) {
  if (t->opcode == 16 && t->operand_count == 2) {
    for (int i = 0; i < 2; ++i)
      if (t->operands[i]->opcode == 27 && opt_const_value(t->operands[i]) > 0) {
        *m = opt_const_value(t->operands[i]);
        *x = t->operands[1 - i];
        return true;
      }
    return false;
  }
  if ((t->opcode == 48 || t->opcode == 50) && t->operand_count == 2 &&
      t->operands[0]->opcode == 27) {
    int64_t k = opt_const_value(t->operands[0]);
    if (k <= 0 || k > 30)
      return false;
    *m = int64_t{1} << k;
    *x = t->operands[1];
    return true;
  }
  return false;
}

// Whether a test of x (the guard's run-time value) asks what the closing test
// asks of the start when strength reduction made the counter count m * x: a
// constant start s against an end m * x + c that cannot wrap. The loop runs
// while s <= m * x + c (or >=), that is x >= ceil((s - c) / m) (x <= floor).
bool same_scaled_entry(const Loop &l, const Bound &a, const Bound &b, int8_t adjustment) {
  const Bound &start = l.start_bound;
  const Bound &end = l.end_bound;
  if (start.kind != BoundKind::constant || end.kind != BoundKind::value ||
      a.kind != BoundKind::constant || b.kind != BoundKind::value || b.offset != 0)
    return false;
  const IlNode *x = nullptr;
  int64_t m = 0, lo = 0, hi = 0;
  if (!scaled_value(end.tree, &x, &m) || !il_trees_equal(x, b.tree) || !value_range(x, &lo, &hi))
    return false;
  const int64_t written = end.offset - l.end_adjustment; // the increments in the tree
  if (!int32_fits(m * lo + written) || !int32_fits(m * hi + written))
    return false;
  const int64_t limit = a.offset - adjustment; // the guard: x >= limit (x <= limit)
  const int64_t d = start.offset - end.offset;
  const int64_t need = l.relation == REL_LESS_EQUAL ? -floor_div(-d, m) : floor_div(d, m);
  return limit == need;
}

// What may stand between the guard and the loop: stores that invariant code
// motion or strength reduction placed there, and other plain stores of values
// without calls (what they store is checked against the bounds).
bool before_loop_store(const IlNode *s) {
  if (s->opcode != 12)
    return false;
  if ((s->flags & NODE_HOISTED) ||
      (s->symbol != nullptr && (s->symbol->flags & SYM_REDUCTION_TEMP)))
    return true;
  std::vector<const IlNode *> work{s->operands[0]};
  while (!work.empty()) {
    const IlNode *n = work.back();
    work.pop_back();
    if (is_call(n) || n->opcode == 26)
      return false;
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr)
        work.push_back(n->operands[i]);
  }
  return true;
}

// unroll_guard: a loop with a run-time trip count must sit behind the test
// that skips it when it would run no trip, a test of the start against the
// same bound under the same relation (the loop is entered only from the
// preheader, so only when that test does not jump). Walking back from the
// end of the preheader, only stores that change neither the counter nor
// what start and end read, and transparent statements, may follow the test.
bool guard(Loop &l) {
  if (l.constant_trip)
    return true;
  for (IlNode *s = l.jump->next; s != nullptr; s = s->next)
    if (!transparent(s))
      return false;
  IlNode *first = l.preheader->first;
  if (first == nullptr)
    return false;
  IlNode *test = nullptr;
  std::vector<IlNode *> between;
  for (IlNode *s = first->prev;; s = s->prev) {
    if (s->opcode == 8 || s->opcode == 9) {
      test = s;
      break;
    }
    if (!transparent(s) && !before_loop_store(s))
      return false;
    between.push_back(s);
    if (s == first)
      return false;
  }
  // The loop is entered only through the preheader, so only by not jumping.
  if (test->symbol == l.label->symbol)
    return false;
  // A constant start may be stored after the test (a temporary of strength
  // reduction starts there); nothing there changes what start and end read.
  bool start_before = true;
  for (IlNode *s : between) {
    if (s == l.start_store && l.start_bound.kind == BoundKind::constant) {
      start_before = false;
      continue;
    }
    if (s->symbol == l.counter ||
        (l.end_bound.kind == BoundKind::value && loads_symbol(l.end_bound.tree, s->symbol)) ||
        (l.start_bound.kind == BoundKind::value && loads_symbol(l.start_bound.tree, s->symbol)))
      return false;
  }
  IlNode *cond = test->operands[0];
  if (cond == nullptr || !(il_attr_table[cond->opcode].attributes & IL_RELATIONAL) ||
      cond->operand_count != 2)
    return false;
  for (int side = 0; side < 2; ++side) {
    uint8_t rel = side == 0 ? cond->opcode : il_reverse_relation(cond->opcode);
    // The loop is entered when the test does not jump.
    std::optional<NormalTest> normal = unroll_normalise(rel, test->opcode == 8);
    if (!normal || normal->relation != l.relation)
      continue;
    IlNode *start = cond->operands[1 - side];
    if (is_load_of(start, l.counter) && !start_before)
      continue;
    // What the test reads must still hold when the loop starts.
    bool stale = false;
    for (IlNode *s : between)
      stale =
          stale ||
          (s->opcode == 12 && !is_load_of(start, l.counter) && loads_symbol(start, s->symbol)) ||
          (s->opcode == 12 && loads_symbol(cond->operands[side], s->symbol));
    if (stale)
      continue;
    Bound a = is_load_of(start, l.counter) ? l.start_bound : parse_bound(start);
    Bound b = parse_bound(cond->operands[side]);
    for (const Bound &x : {a, follow_store(l, a)})
      for (const Bound &y : {b, follow_store(l, b)})
        if (same_entry(l, x, y, normal->adjustment) ||
            same_scaled_entry(l, x, y, normal->adjustment))
          return true;
  }
  return false;
}

// The power of two that a run-time value is known to be a multiple of (a
// multiply by or a left shift of a constant); wrap-around keeps it.
int64_t power_of_two_factor(const Bound &b) {
  if (b.kind != BoundKind::value)
    return 0; // a constant adds to the offset only
  const IlNode *t = b.tree;
  int64_t factor = 1;
  if (t->opcode == 16 && t->operand_count == 2) {
    for (int i = 0; i < 2; ++i)
      if (t->operands[i]->opcode == 27) {
        int64_t c = opt_const_value(t->operands[i]);
        if (c != 0)
          factor = std::max(factor, c & -c);
      }
  } else if ((t->opcode == 48 || t->opcode == 50) && t->operand_count == 2 &&
             t->operands[0]->opcode == 27) {
    int64_t k = opt_const_value(t->operands[0]);
    if (k > 0 && k < 31)
      factor = int64_t{1} << k;
  }
  return std::min<int64_t>(factor, int64_t{1} << 30);
}

// For a run-time trip count: the power of two that divides every trip count
// the loop can have (1 when none is known), from the multiples of its start
// and end, their constant parts and the step; notes whether the span from
// start to end is always a multiple of the step.
int64_t trip_multiple(Loop &l) {
  int64_t fs = power_of_two_factor(l.start_bound);
  int64_t fe = power_of_two_factor(l.end_bound);
  int64_t g = fs == 0 ? fe : fe == 0 ? fs : std::min(fs, fe);
  const int64_t stride = l.step < 0 ? -l.step : l.step;
  const int64_t span = l.end_bound.offset - l.start_bound.offset;
  l.span_exact = stride == 1 || (g % stride == 0 && span % stride == 0);
  if (g <= 1 || (stride & (stride - 1)) != 0 || g % stride != 0)
    return 1;
  g /= stride;
  // trips = (end - start) / step + 1 = (a multiple of g) + rest
  int64_t rest = floor_div(span, l.step) + 1;
  while (g > 1 && rest % g != 0)
    g /= 2;
  return g;
}

// Adds the size of a call: built-ins by their kind and cost, other
// routines once, with the extra cost of a call noted.
void measure_call(const IlNode *n, Loop &l) {
  const IlSymbol *callee = n->opcode == 39 ? n->symbol : nullptr;
  const ProcExt *p = callee != nullptr ? callee->proc() : nullptr;
  const BuiltinDesc *b =
      p != nullptr && p->builtin_index != 0 ? select_services().builtin(p->builtin_index) : nullptr;
  if (b != nullptr && (b->flags & BUILTIN_PURE)) {
    l.size -= 1;
    l.partial_size -= 1;
    l.has_branch = true;
    return;
  }
  if (b != nullptr) {
    l.size += b->cost;
    l.partial_size += b->cost;
    return;
  }
  l.extra_cost = true;
  const bool prepass = opt_state.pass_flags & OPT_INLINE_PREPASS;
  l.size += prepass ? 100 : 1;
  l.partial_size += prepass ? 50 : 1;
}

int32_t weight(const IlNode *n) {
  switch (n->opcode) {
  case 8:
  case 9:
    return n->operands[0] != nullptr && (n->operands[0]->flags & 0x00000100) ? -2 : 1;
  case 14:
  case 15:
    return n->operands[0]->opcode == 27 ? 2 : 1;
  default:
    return 1;
  }
}

// Adds the nodes under `n` not yet measured; false for a node the copies
// cannot reproduce.
bool measure(const IlNode *n, Loop &l, std::unordered_set<const IlNode *> &seen) {
  if (!seen.insert(n).second)
    return true;
  if (n->attach_kind == ATTACH_CASE_LIST)
    return false;
  if (n->opcode == 29 && n->symbol == l.counter)
    return false;
  if (is_call(n)) {
    measure_call(n, l);
  } else {
    l.size += weight(n);
    l.partial_size += weight(n);
  }
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && !measure(n->operands[i], l, seen))
      return false;
  return true;
}

// unroll_body: the statements the copies repeat, their size, and whether
// the body reads the counter or branches.
bool body(Loop &l) {
  std::unordered_set<const IlNode *> seen;
  for (IlNode *s = l.label->next; s != l.jump; s = s->next) {
    l.body.push_back(s);
    if (!copied(s))
      continue;
    switch (s->opcode) {
    case 12:
      if (s->symbol == l.counter && s != l.counter_store)
        return false;
      break;
    case 26:
    case 39:
    case 41:
    case 52:
      break;
    case 8:
    case 9:
      l.has_branch = true;
      break;
    default:
      return false;
    }
    if (!measure(s, l, seen))
      return false;
  }
  std::unordered_set<const IlNode *> read;
  for (IlNode *s : l.body)
    if (s != l.counter_store && copied(s) && mentions(s, l.counter, read))
      l.reads_counter = true;
  if (l.extra_cost) {
    // A call costs more where the processor pays for it.
    if (processor_info().bytes[1] & 0x08)
      l.partial_size += 50;
    else
      l.partial_size *= 2;
  }
  if (l.size <= 0)
    l.size = 1;
  if (l.partial_size <= 0)
    l.partial_size = 1;
  return true;
}

// unroll_step: the counter store adds a constant to the counter, one that
// fits the relation.
bool step(Loop &l) {
  IlNode *v = l.counter_store->operands[0];
  const int32_t size = l.counter_store->size;
  // Stepped in 4 bytes and narrowed, or stepped in its own size: only with
  // constant bounds that keep every value the counter takes, its exit value
  // too, in its size.
  const bool own_size = size != 4 && v->opcode == 5 && v->size == size;
  if (size != 4) {
    if (l.counter_store->data_type != 5 || v->data_type != 5 || !l.constant_trip ||
        l.start_bound.kind != BoundKind::constant)
      return false;
    if (!own_size) {
      if (v->opcode != 65 || v->operand_count != 1 || v->size != size)
        return false;
      v = v->operands[0];
    }
  }
  int64_t sum = 0;
  while (v->opcode == 5 && v->operand_count == 1) {
    sum += v->value1;
    v = v->operands[0];
  }
  if (size != 4 && !own_size) {
    if (v->opcode != 65 || v->operand_count != 1 || v->size != 4 || v->data_type != 5)
      return false;
    v = v->operands[0];
  }
  if (!is_load_of(v, l.counter) || sum == 0)
    return false;
  l.step = sum;
  if (size != 4) {
    const int64_t highest = size == 1 ? 127 : 32767;
    std::optional<int64_t> trips =
        unroll_trip_count(l.relation, l.start, l.end_bound.offset, l.step);
    const int64_t exit = trips ? l.start + *trips * l.step : 0;
    auto fits = [&](int64_t x) { return x >= -highest - 1 && x <= highest; };
    if (!trips || !fits(l.start) || !fits(l.end_bound.offset) || !fits(exit))
      return false;
  }
  if (l.constant_trip)
    return true;
  // A run-time count: a step that fits the relation, and an end the counter
  // meets exactly (a block move) or a trip count known to be a multiple of a
  // power of two (unrolling by a factor of it).
  if ((sum > 0 && l.relation != REL_LESS_EQUAL) || (sum < 0 && l.relation != REL_GREATER_EQUAL))
    return false;
  l.trips = trip_multiple(l);
  l.unit_step_mode = l.span_exact;
  return l.span_exact || l.trips >= 2;
}

// Copies statements with their shared nodes shared the same way.
class Copier {
public:
  IlNode *copy(IlNode *n) {
    auto it = made_.find(n);
    if (it != made_.end()) {
      ++it->second->use_count;
      ++it->second->ref_count;
      return it->second;
    }
    IlNode *c = il_new_node(n->opcode, n->operand_count);
    il_copy_node(c, n);
    c->next = c->prev = nullptr;
    c->result = nullptr;
    c->link = nullptr;
    c->use_count = c->ref_count = 1;
    c->pass_stamp = opt_pass_number;
    made_[n] = c;
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr)
        c->operands[i] = copy(n->operands[i]);
    return c;
  }

private:
  std::unordered_map<const IlNode *, IlNode *> made_;
};

// Multiplies the increments of a counter store by `k`.
void scale_increments(IlNode *store, int64_t k) {
  IlNode *top = store->operands[0];
  if (top->opcode == 65 && top->operand_count == 1) // a narrowed counter
    top = top->operands[0];
  for (IlNode *v = top; v->opcode == 5 && v->operand_count == 1; v = v->operands[0])
    v->value1 = static_cast<int32_t>(v->value1 * k);
}

// One copy of the body; the counter store only when `with_counter`.
// Statements go before `before`, or at the end of `block` when it is null.
IlNode *copy_body(const Loop &l, bool with_counter, IlNode *before, IlBlock *block) {
  Copier copier;
  IlNode *counter_copy = nullptr;
  for (IlNode *s : l.body) {
    if (!copied(s) || (s == l.counter_store && !with_counter))
      continue;
    IlNode *c = copier.copy(s);
    if (s == l.counter_store)
      counter_copy = c;
    if (before != nullptr)
      il_insert_before(c, before);
    else
      il_append_stmt(&block->first, c);
  }
  return counter_copy;
}

// unroll_by: k - 1 copies of the body go in front of it, so that the
// original body runs last and what follows the loop still reads its values;
// n copies are peeled off into the preheader.
void unroll_by(Loop &l, int64_t k, int64_t n, bool keep_updates) {
  IlNode *first_body = *std::find_if(l.body.begin(), l.body.end(), copied);
  for (int64_t c = 1; c < k; ++c)
    copy_body(l, keep_updates, first_body, nullptr);
  for (int64_t c = 0; c < n; ++c) {
    bool last = c == n - 1;
    IlNode *counter = copy_body(l, keep_updates || last, nullptr, l.preheader);
    if (!keep_updates && counter != nullptr)
      scale_increments(counter, n);
  }
  if (!keep_updates)
    scale_increments(l.counter_store, k);
}

// A node of fresh operands: the new node holds their only use.
IlNode *make(uint8_t opcode, uint8_t data_type, IlNode *a, IlNode *b = nullptr) {
  IlNode *n = opt_new_node(opcode, data_type, 4, a, b);
  for (IlNode *op : {a, b})
    if (op != nullptr) {
      --op->use_count;
      --op->ref_count;
    }
  return n;
}

// The value of a bound plus `extra`, as new nodes.
IlNode *bound_value(const Bound &b, int64_t extra) {
  int64_t offset = b.offset + extra;
  if (b.kind == BoundKind::constant)
    return opt_new_const(5, 4, offset);
  IlNode *t = il_copy_tree(b.tree);
  t->pass_stamp = opt_pass_number;
  if (offset == 0)
    return t;
  IlNode *n = make(5, t->data_type, t);
  n->value1 = static_cast<int32_t>(offset);
  return n;
}

// Turns the counter's stored value into the value it holds after the loop;
// every reader of that node reads the exit value.
void store_exit_value(Loop &l) {
  IlNode *v = l.counter_store->operands[0];
  for (int i = 0; i < v->operand_count; ++i)
    il_release_node(v->operands[i], true);
  v->operand_count = 0;
  v->symbol = nullptr;
  if (!l.constant_trip && l.end_bound.kind == BoundKind::value) {
    // The end is known at run time: exit = end + step.
    v->opcode = 5;
    v->operands[0] = bound_value(l.end_bound, -l.end_bound.offset);
    v->operand_count = 1;
    v->value1 = static_cast<int32_t>(l.end_bound.offset + l.step);
    v->value2 = 0;
  } else if (!l.constant_trip) {
    v->opcode = 27;
    int64_t exit = l.end_bound.offset + l.step;
    v->value1 = static_cast<int32_t>(exit);
    v->value2 = exit < 0 ? -1 : 0;
  } else if (l.start_bound.kind == BoundKind::address) {
    v->opcode = 29;
    v->symbol = l.start_bound.symbol;
    v->sym_class = l.start_bound.tree->sym_class;
    v->value1 = l.start_bound.tree->value1;
    v->value2 = static_cast<int32_t>(l.start + l.trips * l.step);
  } else {
    v->opcode = 27;
    int64_t exit = l.start + l.trips * l.step;
    v->value1 = static_cast<int32_t>(exit);
    v->value2 = exit < 0 ? -1 : 0;
  }
  il_compute_height(v);
}

// unroll_dissolve: the loop block's statements (without its label and
// closing jump) run once, at the end of the preheader.
void dissolve(Loop &l) {
  for (IlNode *s = l.preheader->first; s != nullptr; s = s->next)
    if (s->opcode == 12)
      s->flags &= ~uint32_t(NODE_HOISTED);
  il_release_node(il_unlink_stmt(l.jump, l.block), true);
  il_release_node(il_unlink_stmt(l.label, l.block), true);
  while (l.block->first != nullptr)
    il_append_stmt(&l.preheader->first, il_unlink_stmt(l.block->first, l.block));
  for (IlNode *s = l.preheader->first; s != nullptr; s = s->next)
    il_recompute_heights(s);

  FlowBlock *gone = l.record->head;
  FlowBlock *pre = flow_block_of(l.preheader);
  pre->successors.clear(gone->index);
  gone->successors.each([&](uint32_t i) {
    if (i == gone->index)
      return;
    FlowBlock *t = flow_block_number(i);
    t->predecessors.clear(gone->index);
    t->predecessors.set(pre->index);
    pre->successors.set(i);
  });
  loops_replace_block(l.record, gone, pre);

  IlBlock *b = l.block;
  IlBlock *first = b->next == nullptr ? procedure_first_block(l.preheader) : nullptr;
  b->prev->next = b->next;
  if (b->next != nullptr)
    b->next->prev = b->prev;
  else
    first->prev = b->prev;
  b->next = b->prev = nullptr;
  flow_block_remove(gone);
  il_free_block(b);
  loop_discard(l.record);
}

// The array base of an element address indexed by the counter: the address
// constant under base + counter * size, or under base + counter where the
// counter counts bytes; `unit` is the bytes one step of the counter moves.
IlNode *element_base(IlNode *address, int32_t size, const IlSymbol *counter, int32_t *unit) {
  if (address->opcode != 94 || address->operand_count != 2)
    return nullptr;
  IlNode *index = address->operands[0];
  IlNode *base = address->operands[1];
  if (base->opcode != 29 || base->symbol == nullptr || base->symbol->base != nullptr)
    return nullptr;
  bool indexed = false;
  *unit = size;
  if (is_load_of(index, counter))
    *unit = 1;
  if (*unit == 1)
    indexed = true;
  else if (index->opcode == 48 || index->opcode == 50)
    indexed = index->operands[0]->opcode == 27 && is_load_of(index->operands[1], counter) &&
              index->operands[0]->value1 >= 0 && index->operands[0]->value1 < 4 &&
              (1 << index->operands[0]->value1) == size;
  else if (index->opcode == 13 && size == 2)
    indexed = is_load_of(index->operands[0], counter) && is_load_of(index->operands[1], counter);
  else if (index->opcode == 16)
    indexed = (opt_is_const(index->operands[0], size) && is_load_of(index->operands[1], counter)) ||
              (opt_is_const(index->operands[1], size) && is_load_of(index->operands[0], counter));
  return indexed ? base : nullptr;
}

// The address of element `first` of the array at `base`.
IlNode *element_address(const IlNode *base, int64_t offset) {
  IlNode *b = il_copy_tree(const_cast<IlNode *>(base));
  b->pass_stamp = opt_pass_number;
  IlNode *k = opt_new_const(5, 4, offset);
  IlNode *at = opt_new_node(94, 4, 4, k, b);
  for (IlNode *n : {k, b}) { // the new node holds their only use
    --n->use_count;
    --n->ref_count;
  }
  return at;
}

// The byte a fill with `value` repeats in every byte of an element of
// `size` bytes; none when the element's bytes differ.
std::optional<uint8_t> fill_byte(const IlNode *value, int32_t size) {
  if (value->data_type == 11) {
    long double v;
    if (!il_float_ref_value(value, &v) || v != 0 || std::signbit(v))
      return std::nullopt;
    return uint8_t{0};
  }
  int64_t v;
  if (value->opcode != 27 || !opt_is_int_type(value->data_type))
    return std::nullopt;
  v = opt_const_value(value);
  auto byte = static_cast<uint8_t>(v);
  for (int i = 1; i < size; ++i)
    if (static_cast<uint8_t>(v >> (8 * i)) != byte)
      return std::nullopt;
  return byte;
}

// True when a statement after the loop reads a node of the body other than
// the counter's stored value (it would be computed anew after the loop).
bool body_values_used_after(const Loop &l) {
  std::unordered_set<const IlNode *> inside;
  std::vector<const IlNode *> work(l.body.begin(), l.body.end());
  while (!work.empty()) {
    const IlNode *n = work.back();
    work.pop_back();
    if (!inside.insert(n).second)
      continue;
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr)
        work.push_back(n->operands[i]);
  }
  const IlNode *value = l.counter_store->operands[0];
  std::unordered_set<const IlNode *> seen;
  for (IlNode *s = l.jump->next; s != nullptr; s = s->next)
    work.push_back(s);
  work.push_back(l.jump->operands[0]);
  while (!work.empty()) {
    const IlNode *n = work.back();
    work.pop_back();
    if (n == value || !seen.insert(n).second)
      continue;
    if (inside.count(n))
      return true;
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr)
        work.push_back(n->operands[i]);
  }
  return false;
}

// The address of the lowest element the loop stores, in the array at `base`.
IlNode *first_element(const Loop &l, const IlNode *base, int32_t unit) {
  if (l.constant_trip) {
    const int64_t lowest = l.step > 0 ? l.start : l.start + (l.trips - 1) * l.step;
    return element_address(base, lowest * unit);
  }
  const Bound &lowest = l.step > 0 ? l.start_bound : l.end_bound;
  if (lowest.kind == BoundKind::constant)
    return element_address(base, lowest.offset * unit);
  IlNode *index = bound_value(lowest, 0);
  if (unit != 1)
    index = make(16, 5, opt_new_const(5, 4, unit), index);
  IlNode *b = il_copy_tree(const_cast<IlNode *>(base));
  b->pass_stamp = opt_pass_number;
  return make(94, 4, index, b);
}

// The bytes the loop stores: (highest - lowest) * unit + size, from the start
// through the end (after the guard, at least one element).
IlNode *byte_count(const Loop &l, int32_t size, int32_t unit) {
  if (l.constant_trip)
    return opt_new_const(5, 4, size * l.trips);
  const Bound &high = l.step > 0 ? l.end_bound : l.start_bound;
  const Bound &low = l.step > 0 ? l.start_bound : l.end_bound;
  const int32_t steps_per_element = size / unit; // the step's size in counter units
  IlNode *span = nullptr;
  if (low.kind == BoundKind::constant) {
    span = bound_value(high, steps_per_element - low.offset);
  } else {
    span = make(17, 5, bound_value(low, -low.offset), bound_value(high, -high.offset));
    if (high.offset - low.offset + steps_per_element != 0) {
      span = make(5, 5, span);
      span->value1 = static_cast<int32_t>(high.offset - low.offset + steps_per_element);
    }
  }
  if (unit == 1)
    return span;
  return make(16, 5, opt_new_const(5, 4, unit), span);
}

ListCell *alias_copy(const IlNode *n) {
  return n->attach_kind == ATTACH_ALIAS_LIST ? list_copy(static_cast<const ListCell *>(n->attach))
                                             : nullptr;
}

// unroll_block_move: a loop whose body stores element i of one array, from
// element i of another array or from a value whose bytes are all one byte,
// becomes one call.
bool block_move(Loop &l) {
  IlNode *store = nullptr;
  for (IlNode *s : l.body) {
    if (!copied(s) || s == l.counter_store)
      continue;
    if (store != nullptr || s->opcode != 26)
      return false;
    store = s;
  }
  if (store == nullptr || body_values_used_after(l))
    return false;
  const int32_t size = store->size;
  if (size != 1 && size != 2 && size != 4 && size != 8)
    return false;
  int32_t unit = 0;
  IlNode *to = element_base(store->operands[1], size, l.counter, &unit);
  // One step moves one element.
  if (to == nullptr || unit * (l.step < 0 ? -l.step : l.step) != size)
    return false;
  IlNode *value = store->operands[0];
  if (l.start_bound.kind == BoundKind::address)
    return false;
  IlNode *source = nullptr;
  IlNode *from = nullptr;
  if (value->opcode == 6) {
    int32_t from_unit = 0;
    from = element_base(value->operands[0], size, l.counter, &from_unit);
    if (from == nullptr || from_unit != unit || value->size != size ||
        value->data_type != store->data_type || from->symbol == to->symbol)
      return false;
    source = first_element(l, from, unit);
  } else if (std::optional<uint8_t> byte = fill_byte(value, size)) {
    source = opt_new_const(5, 4, *byte);
  } else if (size == 1 && is_load_of(value, value->symbol) && value->size == 4 &&
             opt_is_int_type(value->data_type) && value->symbol != l.counter &&
             is_private(value->symbol, l.block)) {
    source = value;
    ++value->use_count;
    ++value->ref_count;
  } else {
    return false;
  }
  const char *name = from != nullptr ? "__memcpy" : "__memset";
  IlSymbol *routine = sym_find_or_add_external(name, 8, 66, 0, 4, 4);
  IlNode *call = il_new_node(39, 3);
  call->symbol = routine;
  call->sym_class = routine->storage_class;
  call->data_type = 4;
  call->size = 4;
  call->operand_count = 3;
  call->operands[0] = byte_count(l, size, unit);
  call->operands[1] = source;
  call->operands[2] = first_element(l, to, unit);
  call->use_count = call->ref_count = 1;
  call->pass_stamp = opt_pass_number;
  il_compute_height(call);
  ListCell *aliases = list_new_cell(routine);
  aliases->flags = ALIAS_WRITTEN;
  list_append(&aliases, alias_copy(store));
  if (from != nullptr)
    list_append(&aliases, alias_copy(value));
  call->attach = aliases;
  call->attach_kind = ATTACH_ALIAS_LIST;
  IlNode *eval = il_new_node(52, 1);
  eval->data_type = 5;
  eval->size = 4;
  eval->operand_count = 1;
  eval->operands[0] = call;
  eval->use_count = eval->ref_count = 1;
  eval->pass_stamp = opt_pass_number;
  eval->line = store->line;
  il_compute_height(eval);
  to->symbol->storage_attributes |= SYM_BLOCK_MOVE_TARGET;
  il_insert_before(eval, store);
  il_release_node(il_unlink_stmt(store, l.block), true);
  std::replace(l.body.begin(), l.body.end(), store, eval);
  store_exit_value(l);
  return true;
}

bool analyse(Loop &l) {
  if (!closing_test(l) || !start_value(l) || !guard(l) || !body(l) || !step(l))
    return false;
  if (!l.constant_trip)
    return true;
  std::optional<int64_t> trips = unroll_trip_count(l.relation, l.start, l.end_bound.offset, l.step);
  if (!trips || *trips <= 0 || !int32_fits(l.start + *trips * l.step) ||
      !int32_fits(*trips * l.step))
    return false;
  l.trips = *trips;
  return true;
}

void walk_preheader(const Loop &l) { loop_walk_range(l.preheader, l.preheader->next); }

bool unroll(LoopRecord *record) {
  Loop l;
  l.record = record;
  if (!shape(l))
    return false;
  l.preheader = loop_preheader(record);
  uint8_t language = backend_options.source_language;
  if (language == 3 || language == 5) {
    int count = 0;
    for (IlNode *s = l.preheader->first; s != nullptr; s = s->next)
      ++count;
    if (count >= 300)
      return false;
  }
  ++opt_pass_number;
  loop_cse_block(l.preheader);
  loop_cse_block(l.block);
  if (!analyse(l))
    return false;
  const bool prepass = opt_state.pass_flags & OPT_INLINE_PREPASS;
  if (!((l.constant_trip || l.unit_step_mode) && block_move(l))) {
    if (backend_options.unit_opt_08000000 || (!l.constant_trip && l.trips < 2))
      return false;
    UnrollChoice choice;
    if (l.constant_trip) {
      UnrollBody measured{l.size, l.partial_size, l.has_branch, false};
      choice = unroll_choose(l.trips, measured, prepass);
    } else if (!prepass) {
      // A run-time count: the largest factor that divides every count.
      const int64_t most = 50 / l.partial_size;
      for (int64_t f = l.trips; f >= 2 && choice.factor == 0; f /= 2)
        if (f <= most)
          choice.factor = f;
    }
    const bool keep_updates = l.reads_counter || l.has_branch;
    if (choice.complete) {
      unroll_by(l, l.trips, 0, keep_updates);
    } else if (choice.factor >= 2) {
      unroll_by(l, choice.factor, choice.remainder, keep_updates);
      if (l.has_branch)
        loop_forget_exits(record); // the copies hold exits of their own
      if (choice.remainder > 0)
        loop_cse_block(l.preheader);
      loop_cse_block(l.block);
      loop_walk_range(l.preheader, l.block->next);
      return false;
    } else {
      return false;
    }
  }
  dissolve(l);
  ++opt_pass_number;
  loop_cse_block(l.preheader);
  walk_preheader(l);
  loop_cse_block(l.preheader);
  return true;
}

} // namespace

bool pass_unrolling(OptLoop *loop) {
  timer_phase_begin(&phase_timer, PHASE_UNROLLING);
  bool gone = loop != nullptr && unroll(loop_record(loop));
  timer_phase_end(&phase_timer, PHASE_UNROLLING);
  return gone;
}

void unrolling_install() { opt_phases.unrolling = pass_unrolling; }
