// Induction variables: counters a loop steps by a constant once per trip.
// 1- and 2-byte counters get a 4-byte copy kept in step with them; the range
// of the counter its closing test controls (or, against an invariant bound,
// the test itself) decides comparisons; products of a counter and an
// invariant become running sums kept in step with it; a counter used only by
// such products and its closing test is replaced by one of the sums.
#include "opt/induction.h"

#include "driver/timer.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/loop_transforms.h"
#include "opt/loops.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

enum : int8_t { PHASE_INDUCTION = 35 };
enum : uint32_t {
  NODE_INVARIANT = 0x00000100,
  SYM_NEVER_INVARIANT = 0x08000000,
  SYM_GUARDED_VOLATILE = 0x00000060, // seen by the handlers of a guarded region
  SYM_RUNNING_SUM = 0x00000800,      // a temporary of strength reduction
};

// A read of a counter: the reading node, where it sits and whether the
// counter has been stepped in this trip when it is read.
struct Use {
  IlNode *node;
  IlNode *parent;
  int slot;
  bool after_step;
  int position = 0;         // the reading statement's place in the loop
  IlBlock *block = nullptr; // the block of the reading statement
};

// A product of a counter and an invariant factor.
struct Derived {
  IlNode *node;
  IlNode *factor;                // the invariant operand (the count of a shift)
  std::optional<int64_t> scale;  // the factor as a constant
  int counter_slot;              // the operand that reads the counter
  IlSymbol *temporary = nullptr; // the running sum
  IlBlock *block = nullptr;      // the block of the statement holding it
};

struct Basic {
  IlSymbol *symbol;
  int32_t offset;
  IlNode *step_store; // x = x + step
  IlBlock *block;
  int32_t step;
  IlNode *initial = nullptr; // the preheader's store of the value before the loop
  std::vector<Use> uses;
  std::vector<std::unique_ptr<Derived>> derived;
  int step_position = 0;
  bool merged = false;      // replaced by another counter that steps with it
  bool kept = false;        // stands for a counter merged into it
  bool stepped = false;     // the statement being scanned follows the step
  bool other_reads = false; // the variable is named in another form (type, size, address)
  // The range of a counter its closing test controls.
  bool counted = false;
  int64_t first = 0, last = 0, exit = 0;
  // A closing test against an invariant, not constant, bound: the bound, the
  // relation (counter R bound) and LIMIT_* flags.
  IlNode *bound = nullptr;
  uint8_t relation = 0;
  uint8_t limit_flags = 0;
};

enum : uint8_t { LIMIT_INCLUSIVE = 0x04, LIMIT_UP = 0x08, LIMIT_DOWN = 0x10 };

// A 1- or 2-byte counter given a 4-byte copy: its comparisons can read the
// copy (its values never leave the type), and then the narrow counter need
// only be set at the loop's exits.
struct Widened {
  IlNode *step_store;        // c = c + k on the narrow counter
  IlBlock *block;            // its block
  IlSymbol *wide;            // the 4-byte copy
  IlNode *wide_step;         // the copy's own step, right after the counter's
  std::vector<Use> compares; // reads by relations
  bool droppable;            // every other read went to the copy
};

struct Phase {
  LoopRecord *loop = nullptr;
  std::vector<std::unique_ptr<Basic>> basics;
  const std::unordered_set<const IlSymbol *> *exposed = nullptr; // address taken somewhere
  bool exposed_locals = false;
  bool has_call = false;
  bool writes_memory = false; // a call or a store through a pointer in the loop
  std::unordered_set<const IlSymbol *> stored;
  IlBlock *preheader = nullptr;
  IlNode *closing = nullptr; // the closing conditional jump
  Basic *closing_var = nullptr;
  int closing_slot = -1;         // which operand of the relation is the counter
  IlBlock *scan_block = nullptr; // the block being scanned for uses
  // What the phase changed outside the loop's blocks, for the clean-up.
  bool preheader_changed = false;
  bool exits_changed = false;
  std::vector<Widened> widened;
  std::optional<std::vector<IlNode *>> exits; // where code after the loop starts
};

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }

bool is_relation(const IlNode *n) { return n->opcode >= 18 && n->opcode <= 23; }

// A relation reads operand 2 against operand 1: the relation that reads
// "operand SLOT R the other operand".
uint8_t relation_of(const IlNode *rel, int slot) {
  return slot == 1 ? rel->opcode : il_reverse_relation(rel->opcode);
}

// A block that belongs to a loop nested in `loop` runs more than once a trip.
bool in_inner_loop(const LoopRecord *loop, const IlBlock *b) {
  FlowBlock *fb = flow_block_of(b);
  return fb == nullptr || loop_inner_holds(loop, fb);
}

bool has_call(const IlNode *n) {
  if (il_attr_table[n->opcode].call_class == 1 || n->opcode == 39 || n->opcode == 41)
    return true;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr && has_call(n->operands[i]))
      return true;
  return false;
}

// A variable only this procedure's direct stores change.
bool is_private(const Phase &p, const IlSymbol *s) {
  if (s == nullptr || s->base != nullptr || p.exposed->count(s) ||
      (s->storage_attributes & SYM_NEVER_INVARIANT))
    return false;
  if (p.exposed_locals && p.has_call)
    return false;
  if ((p.loop->flags & LOOP_IN_GUARDED_REGION) && (s->storage_attributes & SYM_GUARDED_VOLATILE))
    return false;
  return s->storage_class == 1 || s->automatic() != nullptr || s->param() != nullptr;
}

bool integer(uint8_t t) { return t == 5 || t == 6; }

// A 4-byte value a counter may hold: an integer or an address (of data or
// of a procedure); ranges, products and removal are for integers only.
bool int4(const IlNode *n) {
  return n->size == 4 && (integer(n->data_type) || n->data_type == 4 || n->data_type == 2);
}

bool reads(const IlNode *n, const Basic &b) {
  return n->opcode == 30 && n->symbol == b.symbol && n->value1 == b.offset && int4(n);
}

// x = x + c: the step c.
std::optional<int32_t> step_of(const IlNode *store) {
  if (store->opcode != 12 || store->operand_count != 1 || !int4(store))
    return std::nullopt;
  const IlNode *v = store->operands[0];
  if (v->opcode != 5 || v->operand_count != 1 || v->attach_kind == ATTACH_OVERFLOW ||
      v->data_type != store->data_type || v->size != 4 || v->value1 == 0)
    return std::nullopt;
  const IlNode *x = v->operands[0];
  if (x->opcode != 30 || x->symbol != store->symbol || x->value1 != store->value1 ||
      x->data_type != store->data_type || x->size != 4)
    return std::nullopt;
  return v->value1;
}

// The last store of the variable in the preheader, when nothing after it
// may change the variable.
IlNode *initial_store(const Phase &p, const Basic &b) {
  if (p.preheader == nullptr || p.preheader->first == nullptr)
    return nullptr;
  for (IlNode *s = p.preheader->first->prev;; s = s->prev) {
    if (s->opcode == 12 && s->symbol == b.symbol)
      return s->value1 == b.offset && int4(s) && s->data_type == b.step_store->data_type ? s
                                                                                         : nullptr;
    // A called routine that sees the procedure's locals may set it.
    if (p.exposed_locals && has_call(s))
      return nullptr;
    if (s == p.preheader->first)
      return nullptr;
  }
}

// Stores inside a statement's tree (below its root).
void note_inner_stores(const IlNode *n, std::unordered_set<const IlSymbol *> &into) {
  for (int i = 0; i < n->operand_count; ++i) {
    const IlNode *o = n->operands[i];
    if (o == nullptr)
      continue;
    if ((o->opcode == 12 || o->opcode == 25) && o->symbol != nullptr)
      into.insert(o->symbol);
    note_inner_stores(o, into);
  }
}

// Walks the loop's statements: notes calls and memory writes, and every
// variable stored (P.stored); answers the variables stored more than once or
// inside another statement. ON_STORE sees each variable store.
template <class OnStore>
std::unordered_set<const IlSymbol *> scan_stores(Phase &p, OnStore on_store) {
  std::unordered_set<const IlSymbol *> stored_twice, stored;
  loop_each_stmt(p.loop, [&](IlNode *s, IlBlock *b) {
    if (transparent(s))
      return;
    if (has_call(s))
      p.has_call = p.writes_memory = true;
    if (s->opcode == 26)
      p.writes_memory = true;
    note_inner_stores(s, stored_twice);
    if (s->opcode != 12)
      return;
    p.stored.insert(s->symbol);
    if (!stored.insert(s->symbol).second)
      stored_twice.insert(s->symbol);
    on_store(s, b);
  });
  for (const IlSymbol *s : stored_twice)
    p.stored.insert(s);
  return stored_twice;
}

void find_basics(Phase &p) {
  std::vector<std::pair<IlNode *, IlBlock *>> stores;
  std::unordered_set<const IlSymbol *> stored_twice =
      scan_stores(p, [&](IlNode *s, IlBlock *b) { stores.emplace_back(s, b); });
  for (auto &[s, b] : stores) {
    std::optional<int32_t> step = step_of(s);
    if (!step || stored_twice.count(s->symbol) || !is_private(p, s->symbol) ||
        in_inner_loop(p.loop, b))
      continue;
    auto basic = std::make_unique<Basic>();
    basic->symbol = s->symbol;
    basic->offset = s->value1;
    basic->step_store = s;
    basic->block = b;
    basic->step = *step;
    p.basics.push_back(std::move(basic));
  }
}

Basic *basic_read_by(Phase &p, const IlNode *n) {
  for (auto &b : p.basics)
    if (reads(n, *b))
      return b.get();
  return nullptr;
}

// The counter a node reads: a load of it, or after its step the stepped
// value that common-subexpression elimination forwards to later reads.
Basic *counter_of(Phase &p, const IlNode *n) {
  for (auto &b : p.basics)
    if (reads(n, *b) || (b->stepped && n == b->step_store->operands[0]))
      return b.get();
  return nullptr;
}

// A constant, or a variable invariant code motion found unchanged by the loop.
bool invariant_factor(const Phase &p, const IlNode *n) {
  if (n->opcode == 27)
    return n->size == 4;
  if (n->opcode != 30 || !(n->flags & NODE_INVARIANT) || n->size != 4 || p.stored.count(n->symbol))
    return false;
  return is_private(p, n->symbol) || !p.writes_memory;
}

std::optional<int64_t> const_value(const IlNode *n) {
  if (n->opcode != 27 || n->size != 4)
    return std::nullopt;
  return n->data_type == 6 ? int64_t{static_cast<uint32_t>(n->value1)} : int64_t{n->value1};
}

// Products of a counter and an invariant factor: mul(x, c), shl(k, x).
void note_derived(Phase &p, IlNode *n) {
  if (n->operand_count != 2 || n->size != 4 || n->attach_kind == ATTACH_OVERFLOW ||
      (n->data_type != 5 && n->data_type != 6))
    return;
  if (n->opcode == 16) {
    for (int i = 0; i < 2; ++i) {
      Basic *b = counter_of(p, n->operands[i]);
      IlNode *factor = n->operands[1 - i];
      if (b == nullptr || !integer(b->step_store->data_type) || !invariant_factor(p, factor) ||
          basic_read_by(p, factor) != nullptr)
        continue;
      auto d = std::make_unique<Derived>();
      d->node = n;
      d->counter_slot = i;
      d->factor = factor;
      d->scale = const_value(factor);
      d->block = p.scan_block;
      b->derived.push_back(std::move(d));
      return;
    }
    return;
  }
  if (n->opcode == 48 || n->opcode == 50) {
    // The count is operand 1, the shifted value operand 2.
    Basic *b = counter_of(p, n->operands[1]);
    std::optional<int64_t> k = const_value(n->operands[0]);
    if (b == nullptr || !integer(b->step_store->data_type) || !k || *k < 0 || *k > 30)
      return;
    auto d = std::make_unique<Derived>();
    d->node = n;
    d->counter_slot = 1;
    d->factor = n->operands[0];
    d->scale = int64_t{1} << *k;
    d->block = p.scan_block;
    b->derived.push_back(std::move(d));
  }
}

// Every read is noted once for each parent that holds it (common
// subexpressions share nodes); the rest of a shared tree is looked at once.
void scan_tree(Phase &p, IlNode *n, IlNode *parent, int slot, bool after_step) {
  if (Basic *b = basic_read_by(p, n)) {
    b->uses.push_back({n, parent, slot, after_step, 0, p.scan_block});
  } else if (n->symbol != nullptr && n->opcode != 12) {
    for (auto &other : p.basics)
      if (n->symbol == other->symbol)
        other->other_reads = true;
  }
  if (n->pass_stamp == opt_pass_number)
    return;
  n->pass_stamp = opt_pass_number;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      scan_tree(p, n->operands[i], n, i, after_step);
  note_derived(p, n);
}

void find_uses(Phase &p) {
  ++opt_pass_number;
  std::vector<bool> stepped(p.basics.size(), false);
  std::vector<std::size_t> before(p.basics.size());
  int position = 0;
  loop_each_stmt(p.loop, [&](IlNode *s, IlBlock *block) {
    if (transparent(s))
      return;
    ++position;
    p.scan_block = block;
    for (std::size_t i = 0; i < p.basics.size(); ++i) {
      before[i] = p.basics[i]->uses.size();
      p.basics[i]->stepped = stepped[i];
    }
    scan_tree(p, s, nullptr, -1, false);
    // A read in the step statement itself still sees the old value.
    for (std::size_t i = 0; i < p.basics.size(); ++i) {
      Basic &b = *p.basics[i];
      for (std::size_t u = before[i]; u < b.uses.size(); ++u) {
        b.uses[u].after_step = stepped[i];
        b.uses[u].position = position;
      }
      if (s == b.step_store) {
        stepped[i] = true;
        b.step_position = position;
      }
    }
  });
}

bool fits(int64_t v, uint8_t data_type) {
  if (data_type == 6)
    return v >= 0 && v <= std::numeric_limits<int32_t>::max();
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The jumps and cases of the loop that lead back to its header.
int jumps_to_head(LoopRecord *loop) {
  IlSymbol *head = loop->head->block->first != nullptr ? loop->head->block->first->symbol : nullptr;
  int to_head = 0;
  loop_each_stmt(loop, [&](IlNode *s, IlBlock *) {
    if ((il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND) && s->symbol == head)
      ++to_head;
    if (s->opcode == 118) {
      if (s->symbol == head)
        ++to_head;
      if (s->attach_kind == ATTACH_CASE_LIST)
        for (auto *k = static_cast<CaseRecord *>(s->attach); k != nullptr; k = k->link)
          if (k->label == head)
            ++to_head;
    }
  });
  return to_head;
}

// The closing test: the one jump back to the header, conditional, comparing
// the stepped value of a counter with a constant or an invariant.
void find_closing_test(Phase &p) {
  IlNode *jump = p.loop->back_edge;
  IlSymbol *head =
      p.loop->head->block->first != nullptr ? p.loop->head->block->first->symbol : nullptr;
  if (head == nullptr || (jump->opcode != 8 && jump->opcode != 9) || jump->operand_count != 1 ||
      jumps_to_head(p.loop) != 1)
    return;
  IlNode *rel = jump->operands[0];
  if (!is_relation(rel) || rel->operand_count != 2)
    return;
  for (int slot = 0; slot < 2; ++slot) {
    for (auto &b : p.basics) {
      if (rel->operands[slot] != b->step_store->operands[0])
        continue;
      IlNode *other = rel->operands[1 - slot];
      uint8_t type = b->step_store->data_type;
      if (other->data_type != type || b->initial == nullptr || !integer(type))
        return;
      std::optional<int64_t> first = const_value(b->initial->operands[0]);
      if (!first || b->initial->operands[0]->data_type != type)
        return;
      // The relation reads operand 2 against operand 1: counter R bound
      // when the counter is operand 2.
      uint8_t r = relation_of(rel, slot);
      if (jump->opcode == 8)
        r = il_negate_relation(r);
      std::optional<int64_t> bound = const_value(other);
      if (!bound) {
        // A bound the loop does not change: the counter stays below it
        // (above it) on every trip after the first.
        if (!(other->flags & NODE_INVARIANT) || other->size != 4)
          return;
        p.closing = jump;
        p.closing_var = b.get();
        p.closing_slot = slot;
        b->first = *first;
        b->bound = other;
        b->relation = r;
        if (b->step > 0 && (r == REL_LESS || r == REL_LESS_EQUAL))
          b->limit_flags = LIMIT_UP | (r == REL_LESS_EQUAL ? LIMIT_INCLUSIVE : 0);
        else if (b->step < 0 && (r == REL_GREATER || r == REL_GREATER_EQUAL))
          b->limit_flags = LIMIT_DOWN | (r == REL_GREATER_EQUAL ? LIMIT_INCLUSIVE : 0);
        return;
      }
      CountedLoop counted{r, *first, *bound, b->step, type == 6};
      std::optional<int64_t> last = iv_last_value(counted);
      std::optional<int64_t> exit = iv_exit_value(counted);
      // Only a counter that never wraps has a range.
      if (!last || !exit || !fits(*first, type) || !fits(*bound, type) || !fits(*last, type) ||
          !fits(*exit, type))
        return;
      p.closing = jump;
      p.closing_var = b.get();
      p.closing_slot = slot;
      b->counted = true;
      b->first = *first;
      b->last = *last;
      b->exit = *exit;
      return;
    }
  }
}

bool holds(uint8_t relation, int64_t a, int64_t b) {
  switch (relation) {
  case REL_EQUAL:
    return a == b;
  case REL_GREATER_EQUAL:
    return a >= b;
  case REL_GREATER:
    return a > b;
  case REL_LESS_EQUAL:
    return a <= b;
  case REL_LESS:
    return a < b;
  default:
    return a != b;
  }
}

// counter R c over the whole range lo..hi: 1 or 0 when every value agrees.
std::optional<int32_t> decide(uint8_t relation, int64_t lo, int64_t hi, int64_t c) {
  if (relation == REL_EQUAL || relation == REL_NOT_EQUAL) {
    if (c >= lo && c <= hi)
      return std::nullopt;
    return relation == REL_NOT_EQUAL ? 1 : 0;
  }
  bool at_lo = holds(relation, lo, c), at_hi = holds(relation, hi, c);
  if (at_lo != at_hi)
    return std::nullopt;
  return at_lo ? 1 : 0;
}

void become_constant(IlNode *n, int32_t value) {
  for (int i = 0; i < n->operand_count; ++i) {
    il_release_node(n->operands[i], true);
    n->operands[i] = nullptr;
  }
  n->operand_count = 0;
  n->opcode = 27;
  n->symbol = nullptr;
  n->data_type = 5;
  n->size = 4;
  n->value1 = value;
  n->value2 = 0;
  n->height = 1;
}

// The values of an integer type of SIZE bytes.
struct Range {
  int64_t lo, hi;
};

Range type_range(uint8_t data_type, int32_t size) {
  const int bits = size * 8;
  if (data_type == 6)
    return {0, bits >= 32 ? int64_t{0xFFFFFFFF} : (int64_t{1} << bits) - 1};
  return {-(int64_t{1} << (bits - 1)), (int64_t{1} << (bits - 1)) - 1};
}

bool narrow_int(const IlNode *n) {
  return (n->size == 1 || n->size == 2) && (n->data_type == 5 || n->data_type == 6);
}

// The value of a constant of 1, 2 or 4 bytes in its own type.
std::optional<int64_t> typed_const(const IlNode *n) {
  if (n->opcode != 27 || (n->size != 1 && n->size != 2 && n->size != 4) ||
      (n->data_type != 5 && n->data_type != 6))
    return std::nullopt;
  const int bits = n->size * 8;
  const uint64_t mask = bits == 32 ? 0xFFFFFFFFu : (uint64_t{1} << bits) - 1;
  const uint64_t raw = static_cast<uint32_t>(n->value1) & mask;
  if (n->data_type == 6 || !(raw >> (bits - 1)))
    return static_cast<int64_t>(raw);
  return static_cast<int64_t>(raw) - static_cast<int64_t>(mask) - 1;
}

// The value the preheader leaves in a variable: the value tree of its last
// store there, when nothing after the store may change the variable.
IlNode *preheader_value(const Phase &p, const IlSymbol *sym, int32_t offset, int32_t size) {
  if (p.preheader == nullptr || p.preheader->first == nullptr)
    return nullptr;
  for (IlNode *s = p.preheader->first->prev;; s = s->prev) {
    if (s->opcode == 12 && s->symbol == sym)
      return s->value1 == offset && s->size == size && s->operand_count == 1 ? s->operands[0]
                                                                             : nullptr;
    if (s->opcode == 26 || has_call(s))
      return nullptr;
    if (s == p.preheader->first)
      return nullptr;
  }
}

// The values an invariant bound can take, as numbers of its data type (5 or
// 6): from the type of a narrow value, a conversion of one, a mask, or the
// value the preheader stores in a variable the loop never stores.
std::optional<Range> bound_range(const Phase &p, const IlNode *n, int depth = 2) {
  if (std::optional<int64_t> v = typed_const(n))
    return Range{*v, *v};
  if (narrow_int(n))
    return type_range(n->data_type, n->size);
  if (n->size != 4 || (n->data_type != 5 && n->data_type != 6))
    return std::nullopt;
  if (n->opcode == 65 && n->operand_count == 1 && narrow_int(n->operands[0]) &&
      (n->operands[0]->data_type == n->data_type || n->operands[0]->data_type == 6))
    return type_range(n->operands[0]->data_type, n->operands[0]->size);
  if (n->opcode == 44 && n->operand_count == 2) {
    // x & m with 0 <= m: 0..m
    for (int i = 0; i < 2; ++i)
      if (std::optional<int64_t> m = typed_const(n->operands[i]);
          m && *m >= 0 && *m <= std::numeric_limits<int32_t>::max())
        return Range{0, *m};
    return std::nullopt;
  }
  if (n->opcode == 30 && depth > 0 && is_private(p, n->symbol) && !p.stored.count(n->symbol))
    if (const IlNode *v = preheader_value(p, n->symbol, n->value1, n->size))
      if (v->data_type == n->data_type)
        return bound_range(p, v, depth - 1);
  return std::nullopt;
}

// A bound made of loads of variables only this procedure stores, constants,
// conversions and masks: it can be copied to the preheader.
bool plain_bound(const Phase &p, const IlNode *n) {
  if (n->opcode == 27)
    return true;
  if (n->opcode == 30)
    return n->operand_count == 0 && is_private(p, n->symbol) && !p.stored.count(n->symbol);
  if ((n->opcode != 65 && n->opcode != 44) || n->attach_kind == ATTACH_OVERFLOW)
    return false;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] == nullptr || !plain_bound(p, n->operands[i]))
      return false;
  return true;
}

bool names_symbol_of(const IlNode *n, const IlNode *tree) {
  if (tree->symbol != nullptr && tree->symbol == n->symbol)
    return true;
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr && names_symbol_of(n, tree->operands[i]))
      return true;
  return false;
}

// What the test that guards the loop's entry says of the bound: the loop is
// entered by falling through a conditional jump at the end of the preheader
// that compares the bound with the counter's initial value (or with a
// constant), and nothing between the jump and the loop changes the bound.
// Answers the bound's lowest and highest values on entry.
std::optional<Range> entry_guard(const Phase &p, const Basic &b) {
  IlBlock *pre = p.preheader;
  if (pre == nullptr || pre->first == nullptr || !plain_bound(p, b.bound))
    return std::nullopt;
  bool initial_after = false;
  IlNode *jump = nullptr;
  for (IlNode *s = pre->first->prev;; s = s->prev) {
    if (s->opcode == 8 || s->opcode == 9) {
      jump = s;
      break;
    }
    if (s->opcode == 26 || has_call(s) || (il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND))
      return std::nullopt;
    if (s == b.initial)
      initial_after = true;
    else if ((s->opcode == 12 || s->opcode == 25) && names_symbol_of(s, b.bound))
      return std::nullopt;
    if (s == pre->first)
      return std::nullopt;
  }
  IlNode *cond = jump->operands[0];
  IlSymbol *head = p.loop->head->block->first->symbol;
  if (jump->operand_count != 1 || jump->symbol == head || !is_relation(cond) ||
      cond->operand_count != 2)
    return std::nullopt;
  for (int slot = 0; slot < 2; ++slot) {
    const IlNode *bound = cond->operands[1 - slot], *other = cond->operands[slot];
    if (bound->data_type != b.bound->data_type || !il_trees_equal(bound, b.bound))
      continue;
    std::optional<int64_t> g;
    if (reads(other, b) && !initial_after)
      g = b.first;
    else if (other->data_type == b.bound->data_type)
      g = const_value(other);
    if (!g)
      continue;
    // On the way into the loop: g R bound.
    uint8_t r = relation_of(cond, slot);
    if (jump->opcode == 9)
      r = il_negate_relation(r);
    Range range = b.bound->data_type == 6 ? Range{0, 0xFFFFFFFF}
                                          : Range{std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()};
    switch (r) {
    case REL_LESS:
      range.lo = *g + 1;
      break;
    case REL_LESS_EQUAL:
      range.lo = *g;
      break;
    case REL_GREATER:
      range.hi = *g - 1;
      break;
    case REL_GREATER_EQUAL:
      range.hi = *g;
      break;
    case REL_EQUAL:
      range = {*g, *g};
      break;
    default:
      return std::nullopt;
    }
    return range;
  }
  return std::nullopt;
}

// Comparisons of the closing counter, read before its step, with the bound
// of its closing test: each later trip starts with a value that passed the
// test, and the guard of the loop's entry decides the first.
void fold_against_bound(const Phase &p, Basic &b) {
  if (b.limit_flags == 0)
    return;
  std::optional<std::optional<Range>> guard;
  for (Use &u : b.uses) {
    IlNode *rel = u.parent;
    if (rel == nullptr || !is_relation(rel) || rel->operand_count != 2 ||
        rel == p.closing->operands[0] || u.after_step || rel->operands[u.slot] != u.node)
      continue;
    IlNode *other = rel->operands[1 - u.slot];
    if (!(other->flags & NODE_INVARIANT) || other->data_type != b.bound->data_type ||
        !il_trees_equal(other, b.bound))
      continue;
    if (!(other->data_type == 6 || (other->data_type == 5 && b.first >= 0)))
      continue;
    uint8_t r = relation_of(rel, u.slot);
    bool up = b.limit_flags & LIMIT_UP, down = b.limit_flags & LIMIT_DOWN;
    bool strict = !(b.limit_flags & LIMIT_INCLUSIVE);
    bool always = (r == REL_LESS_EQUAL && up) || (r == REL_LESS && up && strict) ||
                  (r == REL_GREATER_EQUAL && down) || (r == REL_GREATER && down && strict);
    if (!always)
      continue;
    if (!guard)
      guard = entry_guard(p, b);
    if (!*guard)
      return;
    const Range &n = **guard;
    bool first_trip =
        (r == REL_LESS && b.first < n.lo) || (r == REL_LESS_EQUAL && b.first <= n.lo) ||
        (r == REL_GREATER && b.first > n.hi) || (r == REL_GREATER_EQUAL && b.first >= n.hi);
    if (!first_trip)
      continue;
    become_constant(rel, 1);
    loop_mark_changed(u.block);
    u.parent = nullptr;
  }
}

// Comparisons of the closing counter with constants that its range decides.
void fold_compares(Phase &p) {
  Basic *b = p.closing_var;
  if (b == nullptr)
    return;
  if (!b->counted) {
    fold_against_bound(p, *b);
    return;
  }
  uint8_t type = b->step_store->data_type;
  for (Use &u : b->uses) {
    IlNode *rel = u.parent;
    if (rel == nullptr || !is_relation(rel) || rel->operand_count != 2 ||
        rel == p.closing->operands[0])
      continue;
    IlNode *other = rel->operands[1 - u.slot];
    std::optional<int64_t> c = const_value(other);
    if (!c || other->data_type != type || rel->operands[u.slot] != u.node)
      continue;
    int64_t lo = b->first, hi = b->last;
    if (u.after_step) {
      lo += b->step;
      hi += b->step;
    }
    if (lo > hi)
      std::swap(lo, hi);
    uint8_t r = u.slot == 1 ? rel->opcode : il_reverse_relation(rel->opcode);
    std::optional<int32_t> value = decide(r, lo, hi, *c);
    if (!value)
      continue;
    become_constant(rel, *value);
    loop_mark_changed(u.block);
    u.parent = nullptr;
  }
}

ListCell *alias_cell(IlSymbol *s, uint8_t flags) {
  ListCell *cell = list_new_cell(s);
  cell->flags = flags;
  return cell;
}

IlNode *new_load(IlSymbol *s, uint8_t data_type) {
  IlNode *n = il_new_node(30, 2);
  n->form = 18;
  n->symbol = s;
  n->sym_class = s->storage_class;
  n->data_type = data_type;
  n->size = 4;
  n->use_count = n->ref_count = 1;
  n->pass_stamp = opt_pass_number;
  n->attach = alias_cell(s, ALIAS_READ);
  n->attach_kind = ATTACH_ALIAS_LIST;
  return n;
}

IlNode *new_store(IlSymbol *s, IlNode *value, uint16_t line) {
  IlNode *n = il_new_node(12, 2);
  n->form = 18;
  n->symbol = s;
  n->sym_class = s->storage_class;
  n->data_type = value->data_type;
  n->size = 4;
  n->operands[0] = value;
  n->operand_count = 1;
  n->use_count = n->ref_count = 1;
  n->pass_stamp = opt_pass_number;
  n->line = line;
  n->attach = alias_cell(s, ALIAS_WRITTEN);
  n->attach_kind = ATTACH_ALIAS_LIST;
  il_recompute_heights(n);
  return n;
}

IlNode *new_const(uint8_t data_type, int64_t value) {
  IlNode *n = il_new_node(27, 2);
  n->data_type = data_type;
  n->size = 4;
  n->value1 = static_cast<int32_t>(static_cast<uint32_t>(value));
  n->use_count = n->ref_count = 1;
  n->pass_stamp = opt_pass_number;
  return n;
}

IlNode *new_binary(uint8_t opcode, uint8_t data_type, IlNode *a, IlNode *b) {
  IlNode *n = il_new_node(opcode, 2);
  n->data_type = data_type;
  n->size = 4;
  n->operands[0] = a;
  n->operands[1] = b;
  n->operand_count = 2;
  n->use_count = n->ref_count = 1;
  n->pass_stamp = opt_pass_number;
  il_compute_height(n);
  return n;
}

IlNode *new_add_immediate(IlNode *x, int64_t value) {
  IlNode *n = il_new_node(5, 2);
  n->form = 2;
  n->data_type = x->data_type;
  n->size = 4;
  n->value1 = static_cast<int32_t>(static_cast<uint32_t>(value));
  n->operands[0] = x;
  n->operand_count = 1;
  n->use_count = n->ref_count = 1;
  n->pass_stamp = opt_pass_number;
  il_compute_height(n);
  return n;
}

// Two counters step together: same type and step, stepped in one block
// with no jump between, from starts whose difference is known.
std::optional<int64_t> same_step(const Basic &keep, const Basic &drop) {
  if (keep.step != drop.step || keep.block != drop.block || keep.initial == nullptr ||
      drop.initial == nullptr || keep.step_store->data_type != drop.step_store->data_type)
    return std::nullopt;
  IlNode *kv = keep.initial->operands[0], *dv = drop.initial->operands[0];
  std::optional<int64_t> d;
  if (kv == dv) {
    d = 0;
  } else {
    std::optional<int64_t> k = const_value(kv), v = const_value(dv);
    if (!k || !v)
      return std::nullopt;
    d = *v - *k;
  }
  bool keep_first = keep.step_position < drop.step_position;
  IlNode *from = keep_first ? keep.step_store : drop.step_store;
  IlNode *to = keep_first ? drop.step_store : keep.step_store;
  for (IlNode *s = from->next; s != to; s = s->next) {
    if (s == nullptr)
      return std::nullopt;
    if (s->opcode == 8 || s->opcode == 9 || s->opcode == 10 || s->opcode == 31 || s->opcode == 80 ||
        s->opcode == 118 || (il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND))
      return std::nullopt;
  }
  return d;
}

// Where code after the loop starts: after the closing branch in the tail
// block, in the block after it, and in each exit target's block. Empty when
// some exit cannot take code.
std::vector<IlNode *> exit_points(Phase &p) {
  std::vector<IlNode *> points;
  loop_find_exits(p.loop);
  // Left only through the closing branch into the rest of the tail block.
  if (p.loop->exit_targets.empty() && p.loop->exit_jumps.empty() &&
      p.loop->back_edge->next != nullptr)
    return {p.loop->back_edge};
  if (!loop_prepare_exits(p.loop))
    return points;
  if (p.loop->back_edge->next != nullptr)
    points.push_back(p.loop->back_edge);
  else if (p.loop->exit_block != nullptr && p.loop->exit_block->block->first != nullptr)
    points.push_back(p.loop->exit_block->block->first);
  else
    return {};
  for (LoopExit &e : p.loop->exit_targets) {
    if (e.block == nullptr || e.block->block->first == nullptr)
      return {};
    points.push_back(e.block->block->first);
  }
  for (IlNode *at : points)
    if (at != p.loop->back_edge && at->opcode != 33 && at->opcode != 63)
      return {};
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// The counter STEP steps is set at each of EXITS to a tree from VALUE, and
// its step leaves the loop.
template <class Value>
void set_at_exits(Phase &p, IlNode *step, IlBlock *block, int32_t offset,
                  const std::vector<IlNode *> &exits, Value value) {
  for (IlNode *at : exits) {
    IlNode *set = new_store(step->symbol, value(), step->line);
    set->form = step->form;
    set->value1 = offset;
    set->size = step->size;
    il_insert_after(set, at);
    if (at == p.loop->back_edge)
      loop_mark_changed(p.loop->tail->block);
    else
      p.exits_changed = true;
  }
  loop_mark_changed(block);
  il_unlink_stmt(step, opt_state.current_proc);
  il_release_node(step, true);
}

// The exit points, found on first need.
const std::vector<IlNode *> &exits_of(Phase &p) {
  if (!p.exits)
    p.exits = exit_points(p);
  return *p.exits;
}

// keep + d, as a new tree.
IlNode *keep_plus(const Basic &keep, int64_t d) {
  IlNode *read = il_copy_tree(keep.step_store->operands[0]->operands[0]);
  read->use_count = read->ref_count = 1;
  return d == 0 ? read : new_add_immediate(read, d);
}

void strip_node(IlNode *n);

// How many times S's tree names VALUE (VALUE's own tree not entered).
int reads_node(const IlNode *s, const IlNode *value) {
  int n = 0;
  for (int i = 0; i < s->operand_count; ++i)
    if (const IlNode *x = s->operands[i]; x != nullptr)
      n += x == value ? 1 : reads_node(x, value);
  return n;
}

// Reads of `drop` become reads of `keep` plus the difference (which is a
// step more or less between the two steps); `drop` gets its value at each
// exit; its step goes.
void merge(Phase &p, Basic &keep, Basic &drop, int64_t d, const std::vector<IlNode *> &exits) {
  bool keep_first = keep.step_position < drop.step_position;
  int first = std::min(keep.step_position, drop.step_position);
  int second = std::max(keep.step_position, drop.step_position);
  std::unordered_set<IlNode *> done;
  for (const Use &u : drop.uses) {
    IlNode *n = u.node;
    if (u.parent == drop.step_store->operands[0] || !done.insert(n).second)
      continue;
    loop_mark_changed(u.block);
    int64_t adjust = d;
    if (u.position > first && u.position <= second)
      adjust += keep_first ? -int64_t{keep.step} : int64_t{keep.step};
    adjust = static_cast<int32_t>(static_cast<uint32_t>(adjust));
    IlNode *read = keep_plus(keep, 0);
    if (n->attach_kind == ATTACH_ALIAS_LIST) {
      auto *list = static_cast<ListCell *>(n->attach);
      list_free_chain(&list);
    }
    if (adjust == 0) {
      n->symbol = read->symbol;
      n->sym_class = read->sym_class;
      n->value1 = read->value1;
      n->form = read->form;
      n->attach = alias_cell(keep.symbol, ALIAS_READ);
      n->attach_kind = ATTACH_ALIAS_LIST;
      il_release_node(read, true);
      continue;
    }
    n->opcode = 5;
    n->form = 2;
    n->symbol = nullptr;
    n->value1 = static_cast<int32_t>(adjust);
    n->value2 = 0;
    n->attach = nullptr;
    n->attach_kind = ATTACH_NONE;
    n->operands[0] = read;
    n->operand_count = 1;
    il_compute_height(n);
  }
  // The stepped value read elsewhere (common subexpressions reach past the
  // loop's exit) becomes keep's stepped value plus the difference: drop and
  // keep have both stepped, or are about to, wherever it is read.
  IlNode *stepped = drop.step_store->operands[0];
  if (stepped->use_count > 1) {
    IlNode *kept = keep.step_store->operands[0];
    ++kept->use_count;
    ++kept->ref_count;
    strip_node(stepped);
    stepped->opcode = 5;
    stepped->form = 2;
    stepped->symbol = nullptr;
    stepped->value1 = static_cast<int32_t>(static_cast<uint32_t>(d));
    stepped->value2 = 0;
    stepped->operands[0] = kept;
    stepped->operand_count = 1;
    il_compute_height(stepped);
  }
  set_at_exits(p, drop.step_store, drop.block, drop.offset, exits,
               [&] { return keep_plus(keep, d); });
  drop.merged = true;
}

// Counters that step together with another are replaced by it; true when
// any was.
bool merge_counters(Phase &p) {
  bool any = false;
  for (auto &keep : p.basics) {
    for (auto &drop : p.basics) {
      if (keep == drop || keep->merged || drop->merged || drop->kept || drop->other_reads)
        continue;
      // The dropped counter's stepped value goes with its step; only reads
      // past the loop's exit may share it.
      IlNode *stepped = drop->step_store->operands[0];
      if (stepped->use_count != 1) {
        int in_loop = 0;
        loop_each_stmt(p.loop, [&](IlNode *s, IlBlock *) { in_loop += reads_node(s, stepped); });
        if (in_loop != 1)
          continue;
      }
      std::optional<int64_t> d = same_step(*keep, *drop);
      if (!d)
        continue;
      if (exits_of(p).empty())
        return any;
      merge(p, *keep, *drop, *d, exits_of(p));
      keep->kept = true;
      any = true;
    }
  }
  return any;
}

IlSymbol *new_temporary(uint8_t data_type) {
  IlSymbol *proc = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol : cur_proc;
  return frame_services().sym_new_temporary(proc, data_type, 4);
}

// A node about to become another: its operands and value list released.
void strip_node(IlNode *n) {
  for (int i = 0; i < n->operand_count; ++i) {
    il_release_node(n->operands[i], true);
    n->operands[i] = nullptr;
  }
  n->operand_count = 0;
  if (n->attach_kind == ATTACH_ALIAS_LIST) {
    auto *list = static_cast<ListCell *>(n->attach);
    list_free_chain(&list);
  }
  n->attach = nullptr;
  n->attach_kind = ATTACH_NONE;
}

// Reads of the temporary in place of the product (its operands released).
void become_load(IlNode *n, IlSymbol *t) {
  strip_node(n);
  n->opcode = 30;
  n->form = 18;
  n->symbol = t;
  n->sym_class = t->storage_class;
  n->value1 = n->value2 = 0;
  n->height = 1;
  n->flags &= ~uint32_t(NODE_INVARIANT);
  n->attach = alias_cell(t, ALIAS_READ);
  n->attach_kind = ATTACH_ALIAS_LIST;
}

bool same_factor(const Derived &a, const Derived &b) {
  if (a.node->data_type != b.node->data_type)
    return false;
  if (a.scale || b.scale)
    return a.scale && b.scale && *a.scale == *b.scale;
  return a.node->opcode == b.node->opcode && il_trees_equal(a.factor, b.factor);
}

// Each product becomes a read of a running sum set before the loop and
// stepped right after the counter; equal products share one sum.
void strength_reduce(Phase &p, Basic &b) {
  IlNode *after = b.step_store;
  for (std::size_t i = 0; i < b.derived.size(); ++i) {
    Derived &d = *b.derived[i];
    if (d.temporary != nullptr)
      continue;
    uint8_t type = d.node->data_type;
    IlSymbol *t = new_temporary(type);
    t->flags |= SYM_RUNNING_SUM;
    // t = counter * factor, at the end of the preheader.
    IlNode *product = il_new_node(d.node->opcode, 2);
    il_copy_node(product, d.node);
    product->next = product->prev = nullptr;
    product->result = product->link = nullptr;
    product->operand_count = 2;
    product->use_count = product->ref_count = 1;
    product->flags &= ~uint32_t(NODE_INVARIANT);
    product->operands[d.counter_slot] = il_copy_tree(b.step_store->operands[0]->operands[0]);
    product->operands[1 - d.counter_slot] = il_copy_tree(d.factor);
    il_compute_height(product);
    IlNode *init = new_store(t, product, d.node->line);
    il_append_stmt(&p.preheader->first, init);
    p.preheader_changed = true;
    // t = t + step * factor, right after the counter's step.
    IlNode *increment;
    if (d.scale) {
      uint64_t delta = static_cast<uint64_t>(int64_t{b.step}) * static_cast<uint64_t>(*d.scale);
      increment = new_add_immediate(new_load(t, type), static_cast<int64_t>(delta));
    } else {
      IlNode *factor = il_copy_tree(d.factor);
      IlNode *step_times = new_binary(16, type, new_const(type, b.step), factor);
      increment = new_binary(13, type, step_times, new_load(t, type));
    }
    IlNode *update = new_store(t, increment, b.step_store->line);
    il_insert_after(update, after);
    loop_mark_changed(b.block);
    after = update;
    for (std::size_t j = i; j < b.derived.size(); ++j) {
      Derived &e = *b.derived[j];
      if (e.temporary != nullptr || (j != i && !same_factor(d, e)))
        continue;
      e.temporary = t;
      become_load(e.node, t);
      loop_mark_changed(e.block);
    }
  }
}

bool multiply_fits(int64_t a, int64_t b) {
  int64_t r = a * b; // both within 32 bits: no 64-bit overflow
  return r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max();
}

// Against an invariant bound: every value the counter takes, from its
// initial value to the stepped value the closing test rejects, and every
// value the bound can take, times T stays within 32 bits. Counting up with
// i < n (i <= n) the trips start at values below n (at most n); counting
// down likewise above it.
bool bound_product_fits(const Phase &p, const Basic &b, int64_t t) {
  if (b.bound == nullptr || b.limit_flags == 0 || b.bound->data_type != 5 ||
      !plain_bound(p, b.bound))
    return false;
  std::optional<Range> n = bound_range(p, b.bound);
  if (!n)
    return false;
  const bool strict = !(b.limit_flags & LIMIT_INCLUSIVE);
  // The counter runs from its initial value to one step past the bound.
  int64_t lo = b.first;
  int64_t hi = lo;
  if (b.limit_flags & LIMIT_UP)
    hi = std::max(b.first, strict ? n->hi - 1 : n->hi) + b.step;
  else
    lo = std::min(b.first, strict ? n->lo + 1 : n->lo) + b.step;
  return lo >= std::numeric_limits<int32_t>::min() && hi <= std::numeric_limits<int32_t>::max() &&
         multiply_fits(lo, t) && multiply_fits(hi, t) && multiply_fits(n->lo, t) &&
         multiply_fits(n->hi, t);
}

// Whether the counter can go: a signed counted counter whose only reads in
// the loop are its step (the stepped value read once more by the closing
// test) and products with a constant factor, in a loop left only through the
// closing test, whose rewritten test cannot overflow.
const Derived *removal_choice(Phase &p, Basic &b) {
  if (&b != p.closing_var || b.step_store->data_type != 5 || b.derived.empty() || b.other_reads)
    return nullptr;
  IlNode *value = b.step_store->operands[0];
  IlNode *rel = p.closing->operands[0];
  if (value->use_count < 2 || value->operands[0]->use_count != 1 || rel->use_count != 1)
    return nullptr;
  // Reads of the stepped value past the closing test, in the rest of the
  // tail block, take the counter's exit value; none may be in the loop.
  if (value->use_count > 2) {
    if (b.block != p.loop->tail->block || p.loop->back_edge->next == nullptr)
      return nullptr;
    int in_loop = 0;
    loop_each_stmt(p.loop, [&](IlNode *s, IlBlock *) { in_loop += reads_node(s, value); });
    if (in_loop != 2)
      return nullptr;
  }
  const Derived *choice = nullptr;
  for (const Use &u : b.uses) {
    if (u.parent == value)
      continue;
    bool by_product = false;
    for (auto &d : b.derived)
      by_product = by_product || u.parent == d->node;
    if (!by_product)
      return nullptr;
  }
  for (auto &d : b.derived)
    if (d->scale && *d->scale != 0 && d->node->data_type == 5 && choice == nullptr)
      choice = d.get();
  if (choice == nullptr)
    return nullptr;
  // Every value the sum takes, and the bound it is compared with, in range.
  int64_t t = *choice->scale;
  std::optional<int64_t> bound = const_value(rel->operands[1 - p.closing_slot]);
  if (!bound) {
    if (rel->operands[1 - p.closing_slot] != b.bound || !bound_product_fits(p, b, t))
      return nullptr;
  } else if (!multiply_fits(*bound, t) || !multiply_fits(b.first, t) || !multiply_fits(b.last, t) ||
             !multiply_fits(b.exit, t)) {
    return nullptr;
  }
  loop_find_exits(p.loop);
  if (!p.loop->exit_targets.empty() || !p.loop->exit_jumps.empty())
    return nullptr;
  // The code after the loop: the rest of the tail block, or the block after it.
  if (p.loop->back_edge->next != nullptr)
    return choice;
  if (!loop_prepare_exits(p.loop) || p.loop->exit_block == nullptr ||
      p.loop->exit_block->block->first == nullptr)
    return nullptr;
  return choice;
}

// Replaces in N's tree every read of the removed counter by a copy of the
// constant VALUE.
void read_value_instead(IlNode *n, const Basic &b, const IlNode *value) {
  for (int i = 0; i < n->operand_count; ++i) {
    IlNode *x = n->operands[i];
    if (x == nullptr)
      continue;
    if (x->opcode == 30 && x->symbol == b.symbol && x->value1 == b.offset) {
      n->operands[i] = new_const(value->data_type, *const_value(value));
      il_release_node(x, true);
      continue;
    }
    read_value_instead(x, b, value);
  }
}

// The counter's value before the loop is read by nothing but the rest of
// the preheader once the counter is gone: those reads take the constant it
// starts from and its store goes. Not when a conditional jump in the
// preheader may leave before the loop.
void drop_initial_store(Phase &p, const Basic &b) {
  IlNode *init = b.initial;
  if (init == nullptr || init->opcode != 12 || init->operand_count != 1 ||
      !const_value(init->operands[0]))
    return;
  for (IlNode *s = init->next; s != nullptr; s = s->next)
    if (s->opcode == 8 || s->opcode == 9)
      return;
  for (IlNode *s = init->next; s != nullptr; s = s->next) {
    read_value_instead(s, b, init->operands[0]);
    il_recompute_heights(s);
  }
  il_unlink_stmt(init, opt_state.current_proc);
  il_release_node(init, true);
  p.preheader_changed = true;
}

// The closing test compares the sum with bound * factor; the counter's
// step goes and the counter gets its exit value after the loop.
void remove_counter(Phase &p, Basic &b, const Derived &d) {
  // What reads the stepped value besides the step and the closing test
  // comes after the exit store: it reads the counter.
  if (IlNode *stepped = b.step_store->operands[0]; stepped->use_count > 2) {
    IlNode *read = stepped->operands[0];
    uint8_t form = read->form;
    int32_t offset = read->value1;
    become_load(stepped, b.symbol);
    stepped->form = form;
    stepped->value1 = offset;
  }
  int64_t t = *d.scale;
  IlNode *rel = p.closing->operands[0];
  int slot = p.closing_slot;
  std::optional<int64_t> bound = const_value(rel->operands[1 - slot]);
  IlNode *sum = new_load(d.temporary, 5);
  IlNode *limit;
  IlNode *exit_value;
  if (bound) {
    limit = new_const(5, *bound * t);
    exit_value = new_const(5, b.exit);
  } else {
    // bound * t, once before the loop; after it the counter is sum / t.
    IlNode *copy = il_copy_tree(b.bound);
    copy->use_count = copy->ref_count = 1;
    copy->flags &= ~uint32_t(NODE_INVARIANT);
    IlSymbol *scaled = new_temporary(5);
    il_append_stmt(&p.preheader->first,
                   new_store(scaled, new_binary(16, 5, copy, new_const(5, t)), b.step_store->line));
    p.preheader_changed = true;
    limit = new_load(scaled, 5);
    exit_value = new_binary(14, 5, new_const(5, t), new_load(d.temporary, 5));
  }
  il_release_node(rel->operands[slot], true);
  il_release_node(rel->operands[1 - slot], true);
  rel->operands[slot] = sum;
  rel->operands[1 - slot] = limit;
  if (t < 0)
    rel->opcode = il_reverse_relation(rel->opcode);
  il_recompute_heights(p.closing);
  loop_mark_changed(p.loop->tail->block);
  IlNode *step = b.step_store;
  IlNode *exit_store = new_store(b.symbol, exit_value, step->line);
  exit_store->form = step->form;
  exit_store->value1 = b.offset;
  IlNode *label =
      p.loop->back_edge->next != nullptr ? p.loop->back_edge : p.loop->exit_block->block->first;
  if (label == p.loop->back_edge || label->opcode == 33 || label->opcode == 63) {
    il_insert_after(exit_store, label);
  } else {
    il_insert_before(exit_store, label);
    p.loop->exit_block->block->first = exit_store;
  }
  if (label != p.loop->back_edge)
    p.exits_changed = true;
  loop_mark_changed(b.block);
  il_unlink_stmt(step, opt_state.current_proc);
  il_release_node(step, true);
}

// A 1- or 2-byte counter: its step, where it is read and the reads that
// widen it to 4 bytes.
struct Narrow {
  IlNode *step_store = nullptr;
  IlBlock *block = nullptr;
  int32_t step = 0;
  int step_position = 0;
  int64_t first = 0;
  bool bad = false;
  std::vector<Use> reads; // reads of the counter and of its stepped value
  IlBlock *scan_block = nullptr;
};

// c = c + k on a 1- or 2-byte integer.
std::optional<int32_t> narrow_step_of(const IlNode *store) {
  if (store->opcode != 12 || store->operand_count != 1 || !narrow_int(store))
    return std::nullopt;
  const IlNode *v = store->operands[0];
  if (v->opcode != 5 || v->operand_count != 1 || v->attach_kind == ATTACH_OVERFLOW ||
      v->data_type != store->data_type || v->size != store->size || v->value1 == 0)
    return std::nullopt;
  const IlNode *x = v->operands[0];
  if (x->opcode != 30 || x->symbol != store->symbol || x->value1 != store->value1 ||
      x->data_type != store->data_type || x->size != store->size)
    return std::nullopt;
  return v->value1;
}

// Notes each read of the counter (and of its stepped value outside its step)
// with its parent; any other naming of the variable spoils it.
void narrow_reads(Narrow &c, IlNode *n, IlNode *parent, int slot, int position) {
  IlNode *stepped = c.step_store->operands[0];
  if (n == stepped) {
    if (parent != c.step_store)
      c.reads.push_back({n, parent, slot, false, position, c.scan_block});
  } else if (n != c.step_store && n->symbol == c.step_store->symbol) {
    if (n->opcode != 30 || n->value1 != c.step_store->value1 || n->size != c.step_store->size ||
        n->data_type != c.step_store->data_type)
      c.bad = true;
    else if (parent != stepped)
      c.reads.push_back({n, parent, slot, false, position, c.scan_block});
  }
  if (n->pass_stamp == opt_pass_number)
    return;
  n->pass_stamp = opt_pass_number;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      narrow_reads(c, n->operands[i], n, i, position);
}

bool widening(const IlNode *n) {
  return n->opcode == 65 && n->operand_count == 1 && n->size == 4 &&
         (n->data_type == 5 || n->data_type == 6);
}

// Whether the counter's values stay within its type through the loop, so
// that a 4-byte copy stepped with it always holds the same value. The
// closing test decides: it compares the stepped counter (or its widening)
// with a constant, whose range must fit the type, or with an invariant of
// known range, counting up with < or <= (down with > or >=) by a step that
// cannot carry past the type's edge.
bool stays_in_type(const Phase &p, const Narrow &c) {
  IlNode *jump = p.loop->back_edge;
  if ((jump->opcode != 8 && jump->opcode != 9) || jump->operand_count != 1 ||
      jumps_to_head(p.loop) != 1)
    return false;
  IlNode *rel = jump->operands[0];
  if (!is_relation(rel) || rel->operand_count != 2)
    return false;
  const uint8_t type = c.step_store->data_type;
  const Range edge = type_range(type, c.step_store->size);
  IlNode *stepped = c.step_store->operands[0];
  for (int slot = 0; slot < 2; ++slot) {
    IlNode *x = rel->operands[slot], *bound = rel->operands[1 - slot];
    uint8_t domain = type;
    if (x != stepped) {
      if (!widening(x) || x->operands[0] != stepped || !(x->data_type == type || type == 6))
        continue;
      domain = x->data_type;
    }
    if (bound->data_type != domain)
      return false;
    uint8_t r = relation_of(rel, slot);
    if (jump->opcode == 8)
      r = il_negate_relation(r);
    if (std::optional<int64_t> u = typed_const(bound)) {
      CountedLoop counted{r, c.first, *u, c.step, domain == 6};
      std::optional<int64_t> last = iv_last_value(counted);
      std::optional<int64_t> exit = iv_exit_value(counted);
      return last && exit && *last >= edge.lo && *last <= edge.hi && *exit >= edge.lo &&
             *exit <= edge.hi;
    }
    if (!(bound->flags & NODE_INVARIANT))
      return false;
    std::optional<Range> n = bound_range(p, bound);
    if (!n)
      return false;
    if (c.step > 0 && (r == REL_LESS || r == REL_LESS_EQUAL))
      return c.first + c.step <= edge.hi && (r == REL_LESS ? n->hi - 1 : n->hi) + c.step <= edge.hi;
    if (c.step < 0 && (r == REL_GREATER || r == REL_GREATER_EQUAL))
      return c.first + c.step >= edge.lo &&
             (r == REL_GREATER ? n->lo + 1 : n->lo) + c.step >= edge.lo;
    return false;
  }
  return false;
}

// Keeps a 4-byte temporary in step with the counter when every read of the
// counter is a comparison, a conditional jump, its own step or a widening
// to 4 bytes, and its values never leave its type: the widenings read the
// temporary, which the later steps treat as a counter of its own.
void widen(Phase &p, Narrow &c) {
  const IlSymbol *sym = c.step_store->symbol;
  if (!is_private(p, sym) || in_inner_loop(p.loop, c.block))
    return;
  if (p.preheader == nullptr)
    p.preheader = loop_preheader(p.loop);
  const IlNode *start = preheader_value(p, sym, c.step_store->value1, c.step_store->size);
  std::optional<int64_t> first = start != nullptr ? typed_const(start) : std::nullopt;
  if (!first || start->data_type != c.step_store->data_type || start->size != c.step_store->size)
    return;
  c.first = *first;
  ++opt_pass_number;
  int position = 0;
  loop_each_stmt(p.loop, [&](IlNode *s, IlBlock *block) {
    if (transparent(s))
      return;
    ++position;
    c.scan_block = block;
    narrow_reads(c, s, nullptr, -1, position);
    if (s == c.step_store)
      c.step_position = position;
  });
  if (c.bad)
    return;
  IlNode *stepped = c.step_store->operands[0];
  IlNode *closing_rel = p.loop->back_edge->operands[0];
  bool widened_read = false;
  for (const Use &u : c.reads) {
    IlNode *parent = u.parent;
    if (parent == nullptr)
      return;
    if (widening(parent)) {
      // A stepped value the temporary does not yet hold.
      if (u.node == stepped && u.position <= c.step_position)
        return;
      widened_read = true;
      continue;
    }
    bool compared =
        is_relation(parent) || ((parent->opcode == 8 || parent->opcode == 9) && u.slot == 0);
    if (!compared)
      return;
  }
  if (!(widened_read || c.step_store->size > 1) || !stays_in_type(p, c))
    return;
  const uint8_t type = c.step_store->data_type;
  IlSymbol *wide = new_temporary(type);
  il_append_stmt(&p.preheader->first,
                 new_store(wide, new_const(type, c.first), c.step_store->line));
  p.preheader_changed = true;
  IlNode *step =
      new_store(wide, new_add_immediate(new_load(wide, type), c.step), c.step_store->line);
  il_insert_after(step, c.step_store);
  loop_mark_changed(c.block);
  Widened record{c.step_store, c.block, wide, step, {}, true};
  for (const Use &u : c.reads) {
    if (widening(u.parent))
      continue;
    // The comparand must be of the counter's own type and width.
    const IlNode *other = is_relation(u.parent) && u.parent->operand_count == 2
                              ? u.parent->operands[1 - u.slot]
                              : nullptr;
    if (other == nullptr || other->data_type != type || other->size != c.step_store->size ||
        names_symbol_of(c.step_store, other))
      record.droppable = false;
    else
      record.compares.push_back(u);
  }
  p.widened.push_back(std::move(record));
  std::unordered_set<IlNode *> done;
  for (const Use &u : c.reads) {
    IlNode *w = u.parent;
    if (!widening(w) || !done.insert(w).second)
      continue;
    loop_mark_changed(u.block);
    // The closing test compares the wide counter's stepped value.
    if (w->operands[0] == stepped && w->use_count == 1 && closing_rel->operand_count == 2 &&
        (closing_rel->operands[0] == w || closing_rel->operands[1] == w)) {
      int slot = closing_rel->operands[0] == w ? 0 : 1;
      il_release_node(w, true);
      IlNode *value = step->operands[0];
      ++value->use_count;
      ++value->ref_count;
      closing_rel->operands[slot] = value;
      loop_mark_changed(p.loop->tail->block);
      continue;
    }
    uint8_t as = w->data_type;
    become_load(w, wide);
    w->data_type = as;
  }
}

// Widens the loop's 1- and 2-byte counters.
void widen_counters(Phase &p) {
  std::vector<std::pair<IlNode *, IlBlock *>> steps;
  std::unordered_set<const IlSymbol *> stored_twice = scan_stores(p, [&](IlNode *s, IlBlock *b) {
    if (narrow_step_of(s))
      steps.emplace_back(s, b);
  });
  for (auto &[s, b] : steps) {
    if (stored_twice.count(s->symbol))
      continue;
    Narrow c;
    c.step_store = s;
    c.block = b;
    c.step = *narrow_step_of(s);
    widen(p, c);
  }
}

// The comparand of a compare read in 4 bytes of the counter's type.
IlNode *widened_comparand(IlNode *other, uint8_t type) {
  if (std::optional<int64_t> v = typed_const(other)) {
    il_release_node(other, true);
    return new_const(type, *v);
  }
  IlNode *w = opt_new_node(65, type, 4, other, nullptr);
  // The conversion takes over the relation's hold on the comparand.
  --other->use_count;
  --other->ref_count;
  w->line = other->line;
  return w;
}

// The narrow counter as the copy holds it: (narrow) READ, with READ's counts
// handed to the conversion.
IlNode *narrowed(IlNode *read, uint8_t type, int32_t size) {
  IlNode *n = opt_new_node(65, type, size, read, nullptr);
  --read->use_count;
  --read->ref_count;
  return n;
}

// A read of the narrow counter shared with statements the phase does not
// rewrite (common subexpressions reach past the loop's exit) becomes, in
// place, the narrow value of READ: the sharers keep the value of the place
// where it was computed.
void become_narrowed(IlNode *n, IlNode *read) {
  strip_node(n);
  n->opcode = 65;
  n->form = 0;
  n->symbol = nullptr;
  n->value1 = n->value2 = 0;
  n->operands[0] = read;
  n->operand_count = 1;
  il_compute_height(n);
}

// A widened counter stepping with a 4-byte counter goes into its copy, which
// is then merged with that counter: its comparisons read the copy, it is set
// from the copy at each exit, and its step goes. True when any went.
bool drop_widened(Phase &p) {
  bool any = false;
  for (Widened &w : p.widened) {
    if (!w.droppable)
      continue;
    Basic *copy = nullptr;
    for (auto &b : p.basics)
      if (b->symbol == w.wide && b->step_store == w.wide_step && !b->other_reads)
        copy = b.get();
    if (copy == nullptr || copy->initial == nullptr)
      continue;
    const uint8_t type = w.step_store->data_type;
    const int32_t size = w.step_store->size;
    IlNode *stepped = w.step_store->operands[0];
    IlNode *wide_stepped = w.wide_step->operands[0];
    // Only where the copy then merges with the other counter (one of the two
    // stepped values read by its step alone), so that one counter is left.
    int stepped_reads = 0;
    for (const Use &u : w.compares)
      stepped_reads += u.node == stepped;
    const bool copy_goes =
        wide_stepped->use_count + stepped_reads + (stepped->use_count > stepped_reads + 1) == 1;
    bool partner = false;
    for (auto &b : p.basics)
      if (b.get() != copy && !b->other_reads && !b->kept && same_step(*b, *copy) &&
          (copy_goes || b->step_store->operands[0]->use_count == 1))
        partner = true;
    if (!partner)
      continue;
    if (exits_of(p).empty())
      return any;
    for (const Use &u : w.compares) {
      IlNode *rel = u.parent;
      if (rel->operands[u.slot] != u.node)
        continue;
      IlNode *read;
      if (u.node == stepped) {
        read = wide_stepped;
        ++read->use_count;
        ++read->ref_count;
      } else if (u.node->use_count == 1) {
        read = new_load(w.wide, type);
      } else {
        // Shared with another reader: the node itself reads the copy.
        become_narrowed(u.node, narrowed(new_load(w.wide, type), type, size));
        loop_mark_changed(u.block);
        continue;
      }
      il_release_node(u.node, true);
      rel->operands[u.slot] = read;
      rel->operands[1 - u.slot] = widened_comparand(rel->operands[1 - u.slot], type);
      il_compute_height(rel);
      loop_mark_changed(u.block);
    }
    // The stepped value read past the loop's exit keeps the value it had.
    if (stepped->use_count > 1) {
      ++wide_stepped->use_count;
      ++wide_stepped->ref_count;
      become_narrowed(stepped, narrowed(wide_stepped, type, size));
    }
    set_at_exits(p, w.step_store, w.block, w.step_store->value1, exits_of(p),
                 [&] { return narrowed(new_load(w.wide, type), type, size); });
    any = true;
  }
  return any;
}

} // namespace

void pass_induction(OptLoop *base) {
  timer_phase_begin(&phase_timer, PHASE_INDUCTION);
  LoopRecord *loop = loop_record(base);
  Phase p;
  p.loop = loop;
  if (loop->head->previous == nullptr || loop->back_edge == nullptr) {
    timer_phase_end(&phase_timer, PHASE_INDUCTION);
    return;
  }
  if (ProcExt *proc = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol->proc() : nullptr)
    p.exposed_locals = proc->flag_bytes[0] & PROC_HAS_EXPOSED_LOCALS;
  p.exposed = &loop_address_taken();
  widen_counters(p);
  find_basics(p);
  if (p.basics.empty()) {
    loop_revisit(loop, p.preheader_changed, {});
    timer_phase_end(&phase_timer, PHASE_INDUCTION);
    return;
  }
  p.preheader = loop_preheader(loop);
  for (auto &b : p.basics)
    b->initial = initial_store(p, *b);
  find_uses(p);
  if (p.basics.size() > 1 && drop_widened(p)) {
    for (auto &b : p.basics) {
      b->uses.clear();
      b->derived.clear();
      b->other_reads = false;
    }
    find_uses(p);
  }
  if (p.basics.size() > 1 && merge_counters(p)) {
    std::erase_if(p.basics, [](const std::unique_ptr<Basic> &b) { return b->merged; });
    for (auto &b : p.basics) {
      b->uses.clear();
      b->derived.clear();
      b->other_reads = false;
    }
    find_uses(p);
  }
  find_closing_test(p);
  fold_compares(p);
  for (auto &b : p.basics) {
    if (b->derived.empty())
      continue;
    strength_reduce(p, *b);
    if (const Derived *d = removal_choice(p, *b)) {
      remove_counter(p, *b, *d);
      drop_initial_store(p, *b);
    }
  }
  for (FlowBlock *fb = loop->head; fb != nullptr; fb = fb->next) {
    for (IlNode *s = fb->block->first; s != nullptr; s = s->next)
      if (!transparent(s))
        il_recompute_heights(s);
    if (fb == loop->tail)
      break;
  }
  loop_revisit(loop, p.preheader_changed,
               p.exits_changed ? loop_exit_blocks(loop) : std::vector<IlBlock *>{});
  timer_phase_end(&phase_timer, PHASE_INDUCTION);
}

void induction_install() { opt_phases.induction = pass_induction; }
