// Loop unrolling and block moves: a counted one-block loop with constant
// bounds is unrolled completely into its preheader or by a factor with the
// remaining trips peeled off, and a loop that copies or fills an array
// element by element becomes one call of "__memcpy" or "__memset".
#include "opt/unrolling.h"

#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "opt/driver.h"
#include "opt/expr_rules.h"
#include "opt/lists.h"
#include "opt/loop_transforms.h"
#include "opt/loops.h"
#include "opt/walk.h"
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
enum : uint32_t { NODE_HOISTED = 0x00002000, SYM_BLOCK_MOVE_TARGET = 0x10000000 };

// What the analysis found out about one loop.
struct Loop {
  LoopRecord *record = nullptr;
  IlBlock *block = nullptr; // the loop's only block
  IlBlock *preheader = nullptr;
  IlNode *label = nullptr; // the header label
  IlNode *jump = nullptr;  // the closing jump
  IlNode *counter_store = nullptr;
  IlSymbol *counter = nullptr;
  std::vector<IlNode *> body; // the statements between the label and the jump
  int64_t start = 0;
  int64_t step = 0;
  int64_t trips = 0;
  int32_t size = 0;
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
  if (n->opcode != 27 || !opt_is_int_type(n->data_type) || n->size != 4)
    return false;
  *value = opt_const_value(n);
  return true;
}

// A constant, through increments (IL code 5) of it.
bool constant_through_increments(const IlNode *n, int64_t *value) {
  int64_t added = 0;
  while (n->opcode == 5 && n->operand_count == 1) {
    added += n->value1;
    n = n->operands[0];
  }
  int64_t v;
  if (!int_constant(n, &v))
    return false;
  *value = v + added;
  return int32_fits(*value);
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
  for (IlBlock *b = procedure_first_block(any_block); b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (takes_address(s, sym))
        return false;
  return true;
}

void run_cse(IlBlock *b) {
  if (opt_phases.cse_block != nullptr)
    opt_phases.cse_block(b);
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

// unroll_test and the counter: the closing test brought to a normal
// relation against a constant bound, and the store whose value it tests.
bool closing_test(Loop &l, uint8_t *relation, int64_t *end) {
  IlNode *cond = l.jump->operands[0];
  if (cond == nullptr || !(il_attr_table[cond->opcode].attributes & IL_RELATIONAL) ||
      cond->operand_count != 2)
    return false;
  uint8_t rel = cond->opcode;
  IlNode *left = cond->operands[1];
  int64_t bound;
  if (!constant_through_increments(cond->operands[0], &bound)) {
    if (!constant_through_increments(left, &bound))
      return false;
    left = cond->operands[0];
    rel = il_reverse_relation(rel);
  }
  if (left->data_type != 5 || left->size != 4)
    return false;
  std::optional<NormalTest> normal = unroll_normalise(rel, l.jump->opcode == 9);
  if (!normal)
    return false;
  *relation = normal->relation;
  *end = bound + normal->adjustment;
  // The counter: the last store before the jump whose value is the tested one.
  for (IlNode *s = l.jump->prev; s != l.label; s = s->prev) {
    if (s->opcode != 12)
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
  if (l.counter_store == nullptr || l.counter_store->data_type != 5 || l.counter_store->size != 4)
    return false;
  for (IlNode *s = l.counter_store->next; s != l.jump; s = s->next)
    if (s->opcode == 12 && s->symbol == l.counter)
      return false;
  return is_private(l.counter, l.block);
}

// unroll_start: the last store of the counter in the preheader.
bool start_value(Loop &l) {
  IlNode *first = l.preheader->first;
  if (first == nullptr)
    return false;
  for (IlNode *s = first->prev;; s = s->prev) {
    if (s->opcode == 12 && s->symbol == l.counter)
      return constant_through_increments(s->operands[0], &l.start);
    if (s == first)
      return false;
  }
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
  if (is_call(n) || n->attach_kind == ATTACH_CASE_LIST)
    return false;
  if (n->opcode == 29 && n->symbol == l.counter)
    return false;
  l.size += weight(n);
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
  if (l.size <= 0)
    l.size = 1;
  return true;
}

// unroll_step: the counter store adds a constant to the counter.
bool step(Loop &l) {
  IlNode *v = l.counter_store->operands[0];
  int64_t sum = 0;
  while (v->opcode == 5 && v->operand_count == 1) {
    sum += v->value1;
    v = v->operands[0];
  }
  if (!is_load_of(v, l.counter) || sum == 0)
    return false;
  l.step = sum;
  return true;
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
  for (IlNode *v = store->operands[0]; v->opcode == 5 && v->operand_count == 1; v = v->operands[0])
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

// Turns the counter's stored value into the constant it holds after the
// loop; every reader of that node reads the exit value.
void store_exit_value(Loop &l) {
  IlNode *v = l.counter_store->operands[0];
  for (int i = 0; i < v->operand_count; ++i)
    il_release_node(v->operands[i], true);
  v->operand_count = 0;
  v->opcode = 27;
  int64_t exit = l.start + l.trips * l.step;
  v->value1 = static_cast<int32_t>(exit);
  v->value2 = exit < 0 ? -1 : 0;
  v->symbol = nullptr;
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
  for (uint32_t i = 0; i < gone->successors.words.size() * 32; ++i) {
    if (!gone->successors.test(i) || i == gone->index)
      continue;
    FlowBlock *t = flow_block_number(i);
    t->predecessors.clear(gone->index);
    t->predecessors.set(pre->index);
    pre->successors.set(i);
  }
  for (OptLoop *o = loop_list(); o != nullptr; o = o->next) {
    LoopRecord *r = loop_record(o);
    if (r == l.record)
      continue;
    if (r->body.test(gone->index)) {
      r->body.clear(gone->index);
      r->body.set(pre->index);
    }
    if (r->tail == gone)
      r->tail = pre;
    if (r->preheader == gone)
      r->preheader = pre;
  }

  IlBlock *b = l.block;
  IlBlock *first = procedure_first_block(l.preheader);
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
// constant under base + counter * size.
IlNode *element_base(IlNode *address, int32_t size, const IlSymbol *counter) {
  if (address->opcode != 94 || address->operand_count != 2)
    return nullptr;
  IlNode *index = address->operands[0];
  IlNode *base = address->operands[1];
  if (base->opcode != 29 || base->symbol == nullptr || base->symbol->base != nullptr)
    return nullptr;
  bool indexed = false;
  if (size == 1)
    indexed = is_load_of(index, counter);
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

ListCell *alias_copy(const IlNode *n) {
  return n->attach_kind == ATTACH_ALIAS_LIST ? list_copy(static_cast<const ListCell *>(n->attach))
                                             : nullptr;
}

// unroll_block_move: a loop whose body stores element i of one array, from
// element i of another array or from a value whose bytes are all one byte,
// becomes one call.
bool block_move(Loop &l) {
  if (l.step != 1 && l.step != -1)
    return false;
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
  IlNode *to = element_base(store->operands[1], size, l.counter);
  if (to == nullptr)
    return false;
  IlNode *value = store->operands[0];
  const int64_t lowest = l.step > 0 ? l.start : l.start - (l.trips - 1);
  IlNode *source = nullptr;
  IlNode *from = nullptr;
  if (value->opcode == 6) {
    from = element_base(value->operands[0], size, l.counter);
    if (from == nullptr || value->size != size || value->data_type != store->data_type ||
        from->symbol == to->symbol)
      return false;
    source = element_address(from, lowest * size);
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
  call->operands[0] = opt_new_const(5, 4, size * l.trips);
  call->operands[1] = source;
  call->operands[2] = element_address(to, lowest * size);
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

// Drops what loop_find_exits recorded, so that the next phase finds the
// exits again (blocks already made for them stay the loop's exits).
void forget_exits(LoopRecord *r) {
  r->exits_found = false;
  r->end_statement = nullptr;
  r->exit_jumps.clear();
  r->exit_targets.clear();
  r->flags &= static_cast<uint8_t>(~(LOOP_HAS_SIDE_EXITS | LOOP_EXITS_PREPARED));
  r->exits_separate = false;
}

bool analyse(Loop &l) {
  uint8_t relation;
  int64_t end;
  if (!closing_test(l, &relation, &end) || !start_value(l) || !body(l) || !step(l))
    return false;
  std::optional<int64_t> trips = unroll_trip_count(relation, l.start, end, l.step);
  if (!trips || *trips <= 0 || !int32_fits(l.start + *trips * l.step) ||
      !int32_fits(*trips * l.step))
    return false;
  l.trips = *trips;
  return true;
}

void walk_preheader(const Loop &l) {
  walk_block_range(l.preheader, l.preheader->next);
  if (l.preheader->flags & BLK_RERUN)
    walk_block_range(l.preheader, l.preheader->next);
}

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
  run_cse(l.preheader);
  run_cse(l.block);
  if (!analyse(l))
    return false;
  const bool prepass = opt_state.pass_flags & OPT_INLINE_PREPASS;
  if (!block_move(l)) {
    if (backend_options.unit_opt_08000000)
      return false;
    UnrollBody measured{l.size, l.size, l.has_branch, false};
    UnrollChoice choice = unroll_choose(l.trips, measured, prepass);
    const bool keep_updates = l.reads_counter || l.has_branch;
    if (choice.complete) {
      unroll_by(l, l.trips, 0, keep_updates);
    } else if (choice.factor >= 2) {
      unroll_by(l, choice.factor, choice.remainder, keep_updates);
      if (l.has_branch)
        forget_exits(record); // the copies hold exits of their own
      if (choice.remainder > 0)
        run_cse(l.preheader);
      run_cse(l.block);
      walk_block_range(l.preheader, l.block->next);
      if ((l.preheader->flags | l.block->flags) & BLK_RERUN)
        walk_block_range(l.preheader, l.block->next);
      return false;
    } else {
      return false;
    }
  }
  dissolve(l);
  ++opt_pass_number;
  run_cse(l.preheader);
  walk_preheader(l);
  run_cse(l.preheader);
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
