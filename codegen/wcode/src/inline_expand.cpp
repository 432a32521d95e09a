// Inlining: one call replaced by a copy of the callee's body. Arguments are
// stored into local copies of the parameters, the callee's locals and labels
// get copies of their own, returns jump to a new label behind the copy and
// the result goes through a temporary.
#include "wcode/inlining.h"

#include "driver/options.h"
#include "il/il.h"
#include "il/unshare.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"
#include "wcode/build.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t PROC_INLINE_REQUESTED = 0x00000400;
constexpr uint32_t PROC_HAS_LOCALS_REACHED = 0x00000010;
constexpr uint32_t PROC_DYNAMIC_STACK = 0x00800000;
constexpr uint32_t MARKS_COPIED_TO_CALLER = PROC_DYNAMIC_STACK | 0x00000100 | 0x00004000;

// Callees being expanded (nested expansions); one is never expanded again.
std::vector<IlSymbol *> g_stack;

struct Expansion {
  IlSymbol *caller = nullptr;
  IlSymbol *callee = nullptr;
  std::unordered_map<IlSymbol *, IlSymbol *> symbols;   // callee symbol -> caller's
  std::unordered_map<IlNode *, IlNode *> copies;        // shared callee node -> copy
  std::vector<IlNode *> arguments;                      // by position from 1: argument statements
  std::unordered_map<IlSymbol *, IlNode *> by_argument; // parameter -> the caller's variable load
  size_t parameters_met = 0;
  IlSymbol *return_label = nullptr;
  IlSymbol *holder = nullptr;
  int32_t holder_offset = 0;
};

bool level3() { return backend_options.opt_level >= 3; }

void alias_one(IlNode *n, IlSymbol *symbol, uint32_t flags) {
  if (!level3())
    return;
  ListCell *cell = list_new_cell(symbol);
  cell->flags = flags;
  n->attach = cell;
  n->attach_kind = ATTACH_ALIAS_LIST;
}

void link_operand(IlNode *parent, int i, IlNode *operand) {
  parent->operands[i] = operand;
  ++operand->use_count;
  ++operand->ref_count;
}

// A store (or, without a target, an evaluate statement) of `value`.
IlNode *new_value_stmt(IlSymbol *target, IlNode *value) {
  IlNode *s = il_new_node(target != nullptr ? 12 : 52, 1);
  s->operand_count = 1;
  link_operand(s, 0, value);
  s->data_type = value->data_type;
  s->size = value->size;
  if (target != nullptr) {
    s->symbol = target;
    s->sym_class = target->storage_class;
    s->data_type = target->data_type;
    s->size = target->size;
    alias_one(s, target, ALIAS_WRITTEN);
  }
  s->use_count = s->ref_count = 1;
  s->height = static_cast<int16_t>(value->height + 1);
  return s;
}

IlSymbol *copy_as_local(IlSymbol *caller, const IlSymbol *s) {
  IlSymbol *c = frame_services().sym_new_temporary(caller, s->data_type, s->size);
  c->storage_attributes |= s->storage_attributes & 0x08000000;
  c->type_desc = s->type_desc;
  return c;
}

IlSymbol *new_label_like(const IlSymbol *old) {
  IlSymbol *l = sym_new_block_label();
  if (const LabelExt *o = old->label(); o != nullptr && l->label() != nullptr) {
    uint32_t flags = o->label_flags;
    if (flags & 0x10)
      flags = (flags & ~0x10u) | 0x01;
    l->label()->label_flags = flags;
  }
  return l;
}

bool belongs_to_callee(const Expansion &x, const IlSymbol *s) {
  return s != nullptr && s->parent == x.callee &&
         (s->storage_class == 1 || s->storage_class == 2 || s->data_type == 15);
}

IlSymbol *mapped(Expansion &x, IlSymbol *s) {
  auto it = x.symbols.find(s);
  if (it != x.symbols.end())
    return it->second;
  IlSymbol *m = s->data_type == 15 ? new_label_like(s) : copy_as_local(x.caller, s);
  x.symbols.emplace(s, m);
  return m;
}

IlSymbol *mapped_label(Expansion &x, IlSymbol *s) {
  if (s == nullptr)
    return nullptr;
  auto it = x.symbols.find(s);
  if (it != x.symbols.end())
    return it->second;
  IlSymbol *m = new_label_like(s);
  x.symbols.emplace(s, m);
  return m;
}

void map_alias_list(Expansion &x, IlNode *c) {
  if (c->attach_kind != ATTACH_ALIAS_LIST)
    return;
  for (auto *cell = static_cast<ListCell *>(c->attach); cell != nullptr; cell = cell->next) {
    auto *s = static_cast<IlSymbol *>(cell->value);
    if (auto direct = x.by_argument.find(s); direct != x.by_argument.end())
      cell->value = direct->second->symbol;
    else if (belongs_to_callee(x, s))
      cell->value = mapped(x, s);
  }
}

// Copy C of a read of a parameter that stands for the caller's variable
// loaded by `argument`.
void read_argument_variable(IlNode *c, const IlNode *argument) {
  c->symbol = argument->symbol;
  c->sym_class = argument->sym_class;
  if (c->attach_kind == ATTACH_ALIAS_LIST) {
    auto *list = static_cast<ListCell *>(c->attach);
    list_free_chain(&list);
  }
  c->attach = list_copy(static_cast<const ListCell *>(argument->attach));
  c->attach_kind = ATTACH_ALIAS_LIST;
}

bool shared(const IlNode *n) {
  return n->use_count > 1 || n->opcode == 128 ||
         ((n->opcode == 39 || n->opcode == 41) && n->prev != nullptr && n->prev->opcode == 128);
}

IlNode *copy_tree(Expansion &x, IlNode *n) {
  if (n == nullptr)
    return nullptr;
  if (shared(n)) {
    auto it = x.copies.find(n);
    if (it != x.copies.end())
      return it->second;
  }
  IlNode *c = il_new_node(n->opcode, n->operand_count);
  il_copy_node(c, n);
  c->pass_stamp = 0;
  c->next = c->prev = nullptr;
  c->result = nullptr;
  ++inl_state.added;
  if (shared(n))
    x.copies.emplace(n, c);
  if (n->opcode == 39 && n->symbol != nullptr) {
    inl_record_call(x.caller, n->symbol);
    if (ProcExt *p = n->symbol->proc(); p != nullptr && p->linkage != 0)
      ++p->call_count;
  }
  auto direct = n->symbol != nullptr ? x.by_argument.find(n->symbol) : x.by_argument.end();
  if (direct != x.by_argument.end()) {
    read_argument_variable(c, direct->second);
  } else if (n->opcode == 81 || (n->symbol != nullptr && n->symbol->data_type == 15 &&
                                 n->symbol->parent == x.callee)) {
    c->symbol = mapped_label(x, n->symbol);
  } else if (belongs_to_callee(x, n->symbol)) {
    c->symbol = mapped(x, n->symbol);
  }
  map_alias_list(x, c);
  for (int i = 0; i < n->operand_count; ++i)
    c->operands[i] = copy_tree(x, n->operands[i]);
  return c;
}

constexpr uint32_t NOT_A_PLAIN_LOCAL = 0x20000000 | 0x10000000 | 0x08000000 | 0x02000000;

// A local of the caller that nothing but its own name reaches; the callee,
// which is not nested in the caller, cannot change it.
bool plain_caller_local(const Expansion &x, const IlSymbol *v) {
  return v != nullptr && v->parent == x.caller &&
         (v->storage_class == 1 || v->storage_class == 2) &&
         !(v->storage_attributes & NOT_A_PLAIN_LOCAL);
}

// Whether every mention of `parameter` in the callee only reads it.
bool only_read(const IlNode *n, const IlSymbol *parameter) {
  if (n == nullptr)
    return true;
  if (n->symbol == parameter && n->opcode != 30 && n->opcode != 11)
    return false;
  if (n->attach_kind == ATTACH_ALIAS_LIST)
    for (auto *c = static_cast<const ListCell *>(n->attach); c != nullptr; c = c->next)
      if (c->value == parameter && (c->flags & ALIAS_WRITTEN))
        return false;
  for (int i = 0; i < n->operand_count; ++i)
    if (!only_read(n->operands[i], parameter))
      return false;
  return true;
}

bool callee_only_reads(const Expansion &x, const IlSymbol *parameter) {
  const KeptProc *k = x.callee->proc()->kept;
  for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (!only_read(s, parameter))
        return false;
    if (b == k->blocks->prev)
      break;
  }
  return true;
}

// Whether the parameter may read the argument's variable itself: a plain
// local loaded whole, used by the call alone, of the parameter's type.
// Between the argument statement and the call stand only the other
// argument statements, which store into fresh copies.
bool maps_straight(const Expansion &x, const IlSymbol *parameter, const IlNode *argument) {
  return level3() && argument->opcode == 30 && argument->attach_kind == ATTACH_ALIAS_LIST &&
         argument->attach != nullptr && argument->use_count == 2 && argument->value2 == 0 &&
         plain_caller_local(x, argument->symbol) && argument->symbol != x.holder &&
         argument->data_type == parameter->data_type && argument->size == parameter->size &&
         argument->symbol->size == parameter->size &&
         !(parameter->storage_attributes & NOT_A_PLAIN_LOCAL) &&
         !x.symbols.count(const_cast<IlSymbol *>(parameter)) && callee_only_reads(x, parameter);
}

// The argument statement at `position` stores into the parameter's copy,
// or the parameter stands for the argument's variable.
void complete_argument(Expansion &x, IlSymbol *parameter) {
  ++x.parameters_met;
  if (x.parameters_met >= x.arguments.size() || x.arguments[x.parameters_met] == nullptr) {
    mapped(x, parameter);
    return;
  }
  IlNode *s = x.arguments[x.parameters_met];
  if (maps_straight(x, parameter, s->operands[0])) {
    x.by_argument.emplace(parameter, s->operands[0]);
    return; // s stays an evaluate statement
  }
  IlSymbol *copy = mapped(x, parameter);
  IlNode *value = s->operands[0];
  if (value->data_type != copy->data_type || value->size != copy->size) {
    IlNode *cvt = il_new_node(65, 1);
    cvt->operand_count = 1;
    cvt->operands[0] = value; // takes over the statement's use
    cvt->data_type = copy->data_type;
    cvt->size = copy->size;
    cvt->use_count = cvt->ref_count = 1;
    il_compute_height(cvt);
    s->operands[0] = cvt;
    value = cvt;
  }
  s->opcode = 12;
  s->symbol = copy;
  s->sym_class = copy->storage_class;
  s->data_type = copy->data_type;
  s->size = copy->size;
  s->value2 = 0;
  alias_one(s, copy, ALIAS_WRITTEN);
  s->height = static_cast<int16_t>(value->height + 1);
}

// The copy of one callee statement, or null when it is left out.
IlNode *copy_statement(Expansion &x, IlNode *s) {
  switch (s->opcode) {
  case 11:
    complete_argument(x, s->symbol);
    return nullptr;
  case 31: {
    if (x.return_label == nullptr) {
      x.return_label = sym_new_block_label();
      if (LabelExt *l = x.return_label->label())
        l->label_flags |= 0x01;
    }
    ++inl_state.added;
    return il_new_jump(x.return_label);
  }
  case 32:
  case 35:
  case 36:
  case 38:
  case 40:
  case 42:
  case 66:
  case 67:
  case 68:
  case 129:
    return nullptr;
  case 77: {
    IlNode *value = copy_tree(x, s->operands[0]);
    ++inl_state.added;
    IlNode *v = new_value_stmt(x.holder, value);
    v->value2 = x.holder_offset;
    // The copy was made with the callee's count of uses.
    --value->use_count;
    --value->ref_count;
    return v;
  }
  default:
    break;
  }
  IlNode *c = copy_tree(x, s);
  if (s->opcode == 8 || s->opcode == 9 || s->opcode == 10 || s->opcode == 33 || s->opcode == 63)
    c->symbol = mapped_label(x, s->symbol);
  if (s->opcode == 33 && c->symbol != nullptr && c->symbol->label() != nullptr)
    c->symbol->label()->statement = c;
  if (s->opcode == 118 && c->attach_kind == ATTACH_CASE_LIST)
    for (auto *r = static_cast<CaseRecord *>(c->attach); r != nullptr; r = r->link)
      r->label = mapped_label(x, r->label);
  return c;
}

bool plain_integer_result(const IlNode *call) {
  if (call->data_type == 16 || (call->size == 0 && call->use_count < 2))
    return true;
  bool integer =
      call->data_type == 2 || call->data_type == 4 || call->data_type == 5 || call->data_type == 6;
  return integer && call->size <= 4 && (call->prev == nullptr || call->prev->opcode != 128);
}

bool callee_returns(const KeptProc *k) {
  for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 31)
        return true;
    if (b == k->blocks->prev)
      break;
  }
  return false;
}

IlBlock *block_holding(IlBlock *first, const IlNode *statement) {
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s == statement)
        return b;
    if (b == first->prev)
      break;
  }
  return nullptr;
}

bool refused(IlSymbol *callee, const IlNode *call) {
  IlSymbol *caller = inl_state.caller;
  const ProcExt *xe = callee != nullptr ? callee->proc() : nullptr;
  const ProcExt *pe = caller != nullptr ? caller->proc() : nullptr;
  if (xe == nullptr || pe == nullptr || pe->kept == nullptr || xe->kept == nullptr ||
      xe->kept->blocks == nullptr || xe->kept->size <= 0)
    return true;
  uint32_t flags = proc_flag_word(xe);
  if ((flags & PROC_COMPILED) || callee == caller)
    return true;
  // Nested procedures reach enclosing frames through static links, and a
  // procedure whose locals its children reach keeps its own frame.
  if (callee->level != caller->level || callee->level > 1 || (flags & PROC_HAS_LOCALS_REACHED))
    return true;
  if (std::find(g_stack.begin(), g_stack.end(), callee) != g_stack.end()) {
    if (flags & PROC_INLINE_REQUESTED)
      inl_warn_not_inlined(callee, caller);
    return true;
  }
  // Kept out: results in pairs of words or floating registers, aggregate
  // results through a hidden address, callees that never return, and
  // callees that allocate on the stack (a copy in a loop would grow it).
  return call->opcode != 39 || !plain_integer_result(call) || xe->result_param != nullptr ||
         (flags & PROC_DYNAMIC_STACK) || !callee_returns(xe->kept);
}

// Whether each result the callee gives is its last act before returning.
bool results_end_the_callee(const KeptProc *k) {
  for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (s->opcode != 77)
        continue;
      IlNode *next = il_next_real_stmt(s);
      if (next == nullptr || next->opcode != 31)
        return false;
    }
    if (b == k->blocks->prev)
      break;
  }
  return true;
}

// The store right behind `statement` of the call's value into a local that
// can hold the result itself: the call (used there and nowhere else) does
// not read it, and the callee's result is its last act, so nothing reads
// the variable between the result and the store.
IlNode *reusable_store(const Expansion &x, IlNode *statement, const IlNode *call) {
  IlNode *store = il_next_real_stmt(statement);
  if (store == nullptr || store->opcode != 12 || store->operand_count < 1 ||
      store->operands[0] != call || call->use_count != 2 ||
      store->attach_kind != ATTACH_ALIAS_LIST || store->attach == nullptr)
    return nullptr;
  if (!plain_caller_local(x, store->symbol) || store->data_type != call->data_type ||
      store->size != call->size || store->symbol->storage_attributes & (0x08000000 | 0x10000000))
    return nullptr;
  if (call->attach_kind == ATTACH_ALIAS_LIST &&
      opt_lists_may_alias_flagged(static_cast<ListCell *>(store->attach),
                                  static_cast<ListCell *>(call->attach)))
    return nullptr;
  return results_end_the_callee(x.callee->proc()->kept) ? store : nullptr;
}

std::vector<IlNode *> statements_of(IlNode *first) {
  std::vector<IlNode *> v;
  for (IlNode *s = first; s != nullptr; s = s->next)
    v.push_back(s);
  return v;
}

void insert_block_after(IlBlock *first, IlBlock *after, IlBlock *b) {
  b->next = after->next;
  b->prev = after;
  if (after->next != nullptr)
    after->next->prev = b;
  else
    first->prev = b;
  after->next = b;
}

// N stands, for its other uses, for a load of the result holder.
void become_holder_load(IlNode *n, IlSymbol *holder, int32_t offset) {
  for (int i = 0; i < n->operand_count; ++i)
    il_release_node(n->operands[i], true);
  if (n->attach_kind == ATTACH_ALIAS_LIST) {
    auto *list = static_cast<ListCell *>(n->attach);
    list_free_chain(&list);
  }
  n->attach = nullptr;
  n->attach_kind = ATTACH_NONE;
  n->opcode = 30;
  n->operand_count = 0;
  n->symbol = holder;
  n->sym_class = holder->storage_class;
  n->value1 = 0;
  n->value2 = offset;
  n->flags = 0;
  n->height = 1;
  alias_one(n, holder, ALIAS_READ);
}

} // namespace

bool inl_expand_call(IlNode *statement, bool recurse) {
  IlNode *call =
      statement->opcode == 52 && statement->operand_count > 0 ? statement->operands[0] : statement;
  IlSymbol *callee = call->symbol;
  if (refused(callee, call))
    return false;
  IlSymbol *caller = inl_state.caller;
  KeptProc *pk = caller->proc()->kept;
  IlBlock *home = block_holding(pk->blocks, statement);
  if (home == nullptr)
    return false;
  ProcExt *xe = callee->proc();
  ProcExt *pe = caller->proc();
  proc_set_flags(pe, proc_flag_word(xe) & MARKS_COPIED_TO_CALLER);
  g_stack.push_back(callee);
  IlSymbol *saved_proc = cur_proc;
  cur_proc = caller;
  Expansion x;
  x.caller = caller;
  x.callee = callee;
  inl_state.added = 0;

  // Arguments, the last operand first; positions follow the parameters.
  int count = call->operand_count;
  bool reverse = select_services().linkage(xe->linkage)->first_flags & 0x01;
  x.arguments.assign(static_cast<size_t>(count) + 1, nullptr);
  std::vector<IlNode *> argument_statements;
  // Language 8 keeps memory order around a callee that may not be inlined
  // by its own attributes.
  bool fenced = backend_options.source_language == 8 && !(callee->attributes & 0x00000002);
  auto fence = [] {
    IlNode *f = il_new_fence_call();
    f->use_count = f->ref_count = 1;
    return f;
  };
  if (fenced)
    argument_statements.push_back(fence());
  for (int k = count; k >= 1; --k) {
    IlNode *s = new_value_stmt(nullptr, call->operands[k - 1]);
    argument_statements.push_back(s);
    // Statements no parameter completes stay evaluate statements.
    x.arguments[static_cast<size_t>(reverse ? count - k + 1 : k)] = s;
    ++inl_state.added;
  }
  if (count == 0) {
    IlNode *nop = il_new_node(125, 0);
    nop->use_count = nop->ref_count = 1;
    nop->line = statement->line;
    argument_statements.push_back(nop);
  }
  if (call->use_count >= 2 && statement != call) {
    if (IlNode *store = reusable_store(x, statement, call)) {
      x.holder = store->symbol;
      x.holder_offset = store->value2;
    } else {
      x.holder = frame_services().sym_new_temporary(caller, call->data_type, call->size);
    }
  }

  // The caller's statements around the call.
  std::vector<IlNode *> all = statements_of(home->first);
  auto at = std::find(all.begin(), all.end(), statement);
  std::vector<IlNode *> before(all.begin(), at);
  std::vector<IlNode *> after(at + 1, all.end());

  home->first = nullptr;
  for (IlNode *s : before)
    il_append_stmt(&home->first, s);
  for (IlNode *s : argument_statements)
    il_append_stmt(&home->first, s);
  IlBlock *current = home;
  bool first_block = true;
  std::vector<IlNode *> copied; // the callee's statements, as copied
  for (IlBlock *b = xe->kept->blocks; b != nullptr; b = b->next) {
    if (!first_block) {
      IlBlock *nb = il_new_block();
      nb->flags = b->flags;
      nb->loop_depth = static_cast<int16_t>(home->loop_depth + b->loop_depth);
      insert_block_after(pk->blocks, current, nb);
      current = nb;
    } else {
      home->flags |= b->flags;
    }
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (IlNode *c = copy_statement(x, s)) {
        il_append_stmt(&current->first, c);
        copied.push_back(c);
      }
    first_block = false;
    if (b == xe->kept->blocks->prev)
      break;
  }
  // Blocks the copy left empty (the callee's exit) are dropped.
  for (IlBlock *b = home->next; b != nullptr && b != current->next;) {
    IlBlock *next = b->next;
    if (b->first == nullptr) {
      b->prev->next = b->next;
      if (b->next != nullptr)
        b->next->prev = b->prev;
      else
        pk->blocks->prev = b->prev;
      if (current == b)
        current = b->prev;
      il_free_block(b);
    }
    b = next;
  }
  IlBlock *rest = il_new_block();
  rest->loop_depth = home->loop_depth;
  insert_block_after(pk->blocks, current, rest);
  il_append_stmt(&rest->first, il_new_label_stmt(x.return_label));
  if (fenced)
    il_append_stmt(&rest->first, fence());
  for (IlNode *s : after)
    il_append_stmt(&rest->first, s);

  if (x.holder != nullptr)
    become_holder_load(call, x.holder, x.holder_offset);
  statement->next = statement->prev = nullptr;
  il_release_node(statement, true);
  // Values the call's block computed before the call and shares with the
  // statements behind it are now in two blocks apart.
  il_unshare_between_lists(home, rest, nullptr, caller);

  pk->size += inl_state.added;
  if (recurse) {
    // The callee stays on the stack, so it is not expanded into itself.
    InlineState outer = inl_state;
    for (IlNode *s : copied)
      if (!(il_attr_table[s->opcode].attributes & IL_TRANSPARENT)) {
        inl_state.caller = caller;
        build_offer_call(s);
      }
    inl_state = outer;
  }
  g_stack.pop_back();
  cur_proc = saved_proc;
  return true;
}
