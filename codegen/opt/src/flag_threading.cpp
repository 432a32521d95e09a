// A store of 0 or 1 into a compiler temporary that a test of it follows at
// once: the path that stores goes where the test would send it.
#include "flow_build.h"
#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/label_table.h"
#include "opt/lists.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

namespace {

// Front ends and the back end mark their own temporaries so.
constexpr uint32_t SYM_COMPILER_TEMPORARY = 0x10000000;

bool real(const IlNode *s) {
  return !flow_is_transparent(s) && !(il_attr_table[s->opcode].attributes & IL_DEBUG);
}

IlNode *first_real(IlNode *s) {
  while (s != nullptr && !real(s))
    s = s->next;
  return s;
}

// A block's leading label statement (IL 33) that nothing special marks.
IlNode *plain_leading_label(const IlBlock *b) {
  IlNode *s = b != nullptr ? b->first : nullptr;
  while (s != nullptr && s->opcode != 33 && !real(s))
    s = s->next;
  if (s == nullptr || s->opcode != 33 || s->symbol == nullptr || s->symbol->label() == nullptr ||
      flow_label_flags(s->symbol) != 0)
    return nullptr;
  return s;
}

bool flag_load(const IlNode *n, const IlNode *f) {
  return n->opcode == 30 && n->operand_count == 0 && n->symbol == f->symbol &&
         n->value2 == f->value2 && n->size == f->size && n->use_count == 1;
}

uint64_t sized(int64_t v, int32_t size) {
  return size >= 8 ? static_cast<uint64_t>(v)
                   : static_cast<uint64_t>(v) & ((uint64_t{1} << (8 * size)) - 1);
}

// Whether the test `t` of the flag stored by `f` is taken when the flag
// holds `c`: 1 taken, 0 not, -1 when `t` is no such test.
int outcome(const IlNode *t, const IlNode *f, int64_t c) {
  if ((t->opcode != 8 && t->opcode != 9) || t->operand_count != 1 || t->symbol == nullptr)
    return -1;
  const IlNode *cond = t->operands[0];
  bool truth = false;
  if (flag_load(cond, f)) {
    truth = c != 0;
  } else if ((cond->opcode == 18 || cond->opcode == 23) && cond->operand_count == 2 &&
             cond->use_count == 1) {
    int k = cond->operands[0]->opcode == 27 ? 0 : 1;
    const IlNode *value = cond->operands[k];
    if (value->opcode != 27 || !opt_is_int_type(value->data_type) ||
        !flag_load(cond->operands[1 - k], f))
      return -1;
    bool equal = sized(opt_const_value(value), f->size) == sized(c, f->size);
    truth = cond->opcode == 18 ? equal : !equal;
  } else {
    return -1;
  }
  return truth == (t->opcode == 9) ? 1 : 0;
}

// The label where the path goes on after the test `t` of block `tb` when
// it is not taken: the next block's when the test ends its block, else a
// new one that starts a block of its own with the statements after the test.
IlSymbol *label_after(IlBlock *tb, IlNode *t) {
  IlNode *rest = t->next;
  if (first_real(rest) == nullptr)
    if (IlNode *l = plain_leading_label(tb->next))
      return l->symbol;
  IlSymbol *label = sym_new_block_label();
  IlNode *ls = il_new_label_stmt(label);
  ls->height = 1;
  ls->line = t->line;
  IlBlock *nb = il_new_block();
  nb->loop_depth = tb->loop_depth;
  nb->flags = tb->flags;
  if (rest != nullptr) {
    IlNode *last = tb->first->prev;
    t->next = nullptr;
    tb->first->prev = t;
    rest->prev = ls;
    ls->next = rest;
    ls->prev = last;
    nb->first = ls;
  } else {
    il_append_stmt(&nb->first, ls);
  }
  flow_link_block_after(tb, nb, walk_first_block());
  if (walk_state.tracking_on)
    label_table_add(label, nb, 0, 0);
  return label;
}

// Where a path that stores `c` by `f` and then enters block `tb` goes, or
// null: `tb` starts with a label and a test of the flag.
IlSymbol *thread_target(IlNode *f, int64_t c, IlBlock *tb) {
  if (opt_state.level < 3 || !walk_state.tracking_on || f->symbol == nullptr ||
      !(f->symbol->attributes & SYM_COMPILER_TEMPORARY) ||
      !sym_is_register_candidate(f->symbol, false))
    return nullptr;
  IlNode *label = plain_leading_label(tb);
  if (label == nullptr)
    return nullptr;
  IlNode *t = first_real(label->next);
  if (t == nullptr)
    return nullptr;
  switch (outcome(t, f, c)) {
  case 1:
    return t->symbol != label->symbol ? t->symbol : nullptr;
  case 0:
    return label_after(tb, t);
  default:
    return nullptr;
  }
}

// The block after `from` that starts with `label`.
IlBlock *block_of(IlBlock *from, const IlSymbol *label) {
  for (IlBlock *b = from->next; b != nullptr; b = b->next)
    if (IlNode *l = plain_leading_label(b); l != nullptr && l->symbol == label)
      return b;
  return nullptr;
}

} // namespace

IlNode *walk_thread_flag_store(IlNode *f, int64_t c, IlBlock *block) {
  if (block == nullptr || first_real(f->next) != nullptr)
    return f;
  IlSymbol *target = thread_target(f, c, block->next);
  if (target == nullptr)
    return f;
  IlNode *jump = il_new_jump(target);
  jump->line = f->line;
  il_insert_after(jump, f);
  return f;
}

IlNode *walk_thread_flag_store_jump(IlNode *f, int64_t c, IlNode *jump) {
  if (jump->opcode != 10 || jump->symbol == nullptr || walk_state.cur_block == nullptr)
    return f;
  IlBlock *tb = block_of(walk_state.cur_block, jump->symbol);
  if (tb == nullptr)
    return f;
  if (IlSymbol *target = thread_target(f, c, tb))
    jump->symbol = target; // the jump is walked next and counts its target then
  return f;
}
