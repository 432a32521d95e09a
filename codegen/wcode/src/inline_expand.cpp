// Inlining: one call replaced by a copy of the callee's body. Arguments are
// stored into local copies of the parameters, the callee's locals and labels
// get copies of their own, returns jump to a new label behind the copy and
// the result goes through a temporary (both words of a pair into one; a
// result through a hidden address goes straight to the caller's destination).
#include "wcode/inlining.h"

#include "driver/options.h"
#include "il/il.h"
#include "il/unshare.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/build.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t PROC_INLINE_REQUESTED = 0x00000400;
constexpr uint32_t PROC_CALLS_DEEPER = 0x00000008;
constexpr uint32_t PROC_HAS_NESTED = 0x00010000;
constexpr uint32_t PROC_DYNAMIC_STACK = 0x00800000;
constexpr uint32_t MARKS_COPIED_TO_CALLER = PROC_DYNAMIC_STACK | 0x00000100 | 0x00004000;
// Storage attributes that keep a local in memory where others reach it.
constexpr uint32_t REACHED_STORAGE = 0x08000000 | 0x10000000 | 0x20000000 | 0x40000000;

// Callees being expanded (nested expansions); one is never expanded again.
std::vector<IlSymbol *> g_stack;

// Keys of the debug blocks of copied bodies: a copy's blocks get keys of
// their own, above those the front end gives, so that declarations link
// back to the right copy.
constexpr uint32_t FIRST_COPY_SCOPE_KEY = 0x8000;
uint32_t g_next_scope_key = FIRST_COPY_SCOPE_KEY;

struct Expansion {
  IlSymbol *caller = nullptr;
  IlSymbol *callee = nullptr;
  std::unordered_map<IlSymbol *, IlSymbol *> symbols;   // callee symbol -> caller's
  std::unordered_map<IlNode *, IlNode *> copies;        // shared callee node -> copy
  std::vector<IlNode *> arguments;                      // by position from 1: argument statements
  std::unordered_map<IlSymbol *, IlNode *> by_argument; // parameter -> the caller's variable load
  size_t parameters_met = 0;
  std::unordered_map<uint32_t, uint32_t> scope_keys; // callee block key -> the copy's
  IlSymbol *return_label = nullptr;
  IlSymbol *holder = nullptr;
  int32_t holder_offset = 0;
  int32_t high_offset = 0;          // of the high word in the holder, when the result is a pair
  IlSymbol *result_param = nullptr; // the callee's hidden result address
  const ListCell *destination = nullptr; // the call's alias list, which names where it goes
  std::vector<IlNode *> then;            // statements that follow the one copied last
};

bool level3() { return backend_options.opt_level >= 3; }

uint8_t nesting(const IlSymbol *procedure) {
  return procedure != nullptr && procedure->level > 1 ? procedure->level : 1;
}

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
  c->storage_attributes |= s->storage_attributes & REACHED_STORAGE;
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

// Nodes whose alias cell of their symbol is the variable, not what it
// points at.
bool names_variable_itself(const IlNode *n) {
  return n->opcode == 11 || n->opcode == 12 || n->opcode == 29 || n->opcode == 30;
}

void map_alias_list(Expansion &x, IlNode *c) {
  if (c->attach_kind != ATTACH_ALIAS_LIST)
    return;
  uint32_t through_result = 0;
  for (auto *cell = static_cast<ListCell *>(c->attach); cell != nullptr; cell = cell->next) {
    auto *s = static_cast<IlSymbol *>(cell->value);
    if (s != nullptr && s == x.result_param && !names_variable_itself(c))
      through_result |= cell->flags;
    if (auto direct = x.by_argument.find(s); direct != x.by_argument.end())
      cell->value = direct->second->symbol;
    else if (belongs_to_callee(x, s))
      cell->value = mapped(x, s);
  }
  // What the callee reads or writes through its hidden result address is the
  // caller's destination, which the call's own list names.
  if (through_result == 0 || x.destination == nullptr)
    return;
  ListCell *added = list_copy(x.destination);
  for (ListCell *cell = added; cell != nullptr; cell = cell->next)
    cell->flags = through_result;
  auto *list = static_cast<ListCell *>(c->attach);
  list_append(&list, added);
  c->attach = list;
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

// The high-word node paired with a call, or null.
IlNode *high_word_of(const IlNode *call) {
  IlNode *h = call->prev;
  return (call->opcode == 39 || call->opcode == 41) && h != nullptr && h->opcode == 128 &&
                 h->prev == call
             ? h
             : nullptr;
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
  // A call and its high-word node stay paired in the copy.
  IlNode *partner = n->opcode == 128 ? n->prev : high_word_of(n);
  if (partner != nullptr && partner->prev == n) {
    IlNode *pc = copy_tree(x, partner);
    c->prev = pc;
    pc->prev = c;
  }
  if (n->opcode == 39 && n->symbol != nullptr) {
    inl_record_call(x.caller, n->symbol);
    if (nesting(n->symbol) > nesting(x.caller) && x.caller->proc() != nullptr)
      proc_set_flags(x.caller->proc(), PROC_CALLS_DEEPER | PROC_HAS_NESTED);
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

// VALUE, or a conversion of it (taking over its use) to the type and size.
IlNode *converted(IlNode *value, uint8_t data_type, int32_t size) {
  if (value->data_type == data_type && value->size == size)
    return value;
  IlNode *cvt = il_new_node(65, 1);
  cvt->operand_count = 1;
  cvt->operands[0] = value;
  cvt->data_type = data_type;
  cvt->size = size;
  cvt->use_count = cvt->ref_count = 1;
  il_compute_height(cvt);
  return cvt;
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
  IlNode *value = converted(s->operands[0], copy->data_type, copy->size);
  s->operands[0] = value;
  s->opcode = 12;
  s->symbol = copy;
  s->sym_class = copy->storage_class;
  s->data_type = copy->data_type;
  s->size = copy->size;
  s->value2 = 0;
  alias_one(s, copy, ALIAS_WRITTEN);
  s->height = static_cast<int16_t>(value->height + 1);
}

bool is_debug_statement(const IlNode *s) {
  return s->opcode == 66 || s->opcode == 67 || s->opcode == 68;
}

uint32_t copy_scope_key(Expansion &x, uint32_t key) {
  auto it = x.scope_keys.find(key);
  if (it != x.scope_keys.end())
    return it->second;
  uint32_t copy = g_next_scope_key;
  g_next_scope_key = g_next_scope_key >= 0xFFFF ? FIRST_COPY_SCOPE_KEY : g_next_scope_key + 1;
  x.scope_keys.emplace(key, copy);
  return copy;
}

// Little-endian fields of a declaration's record (from offset 4 on).
bool record_has(const IlDescriptor *d, uint32_t offset, uint32_t width) {
  return offset >= 4 && d->length >= offset - 4 + width;
}

uint32_t record_field(const IlDescriptor *d, uint32_t offset, uint32_t width) {
  uint32_t v = 0;
  for (uint32_t i = width; i-- > 0;)
    v = v << 8 | d->words[offset - 4 + i];
  return v;
}

void put_record_field(uint8_t *words, uint32_t offset, uint32_t width, uint32_t v) {
  for (uint32_t i = 0; i < width; ++i, v >>= 8)
    words[offset - 4 + i] = static_cast<uint8_t>(v);
}

constexpr uint32_t DECL_BACKLINK = 10; // half: the key of an earlier block
constexpr uint32_t DECL_SYMBOL = 12;   // word: symbol number, -1 the node's own, 0 none

// The symbol a declaration names, or null.
IlSymbol *declared_symbol(const IlNode *s, const IlDescriptor *d) {
  if (!record_has(d, DECL_SYMBOL, 4))
    return nullptr;
  uint32_t reference = record_field(d, DECL_SYMBOL, 4);
  if (reference == 0xFFFFFFFFu)
    return s->symbol;
  return sym_of_number(reference);
}

// A declaration of the callee's body for the caller: its record names the
// caller's copy of a symbol of the callee (through the node's own symbol,
// since copies have no W-code number) and links back to the copy's blocks.
IlNode *copy_declaration(Expansion &x, IlNode *s) {
  const auto *d =
      s->attach_kind == ATTACH_DESCRIPTOR ? static_cast<const IlDescriptor *>(s->attach) : nullptr;
  IlSymbol *named = d != nullptr ? declared_symbol(s, d) : nullptr;
  // The callee declaring itself opens its own procedure scope, which the
  // copy does not have.
  if (named == x.callee)
    return nullptr;
  IlNode *c = il_new_node(s->opcode, s->operand_count);
  il_copy_node(c, s);
  c->pass_stamp = 0;
  c->next = c->prev = nullptr;
  c->result = nullptr;
  ++inl_state.added;
  if (d == nullptr)
    return c;
  auto *copy = static_cast<IlDescriptor *>(pool_alloc(sizeof(IlDescriptor)));
  *copy = *d;
  auto *words = static_cast<uint8_t *>(pool_alloc(d->length != 0 ? d->length : 1));
  std::copy(d->words, d->words + d->length, words);
  copy->words = words;
  c->attach = copy;
  if (record_has(d, DECL_BACKLINK, 2)) {
    uint32_t backlink = record_field(d, DECL_BACKLINK, 2);
    if (backlink != 0)
      put_record_field(words, DECL_BACKLINK, 2, copy_scope_key(x, backlink));
  }
  if (named == nullptr)
    return c;
  IlSymbol *replacement = nullptr;
  if (auto direct = x.by_argument.find(named); direct != x.by_argument.end())
    replacement = direct->second->symbol;
  else if (named->data_type == 15 && named->parent == x.callee)
    replacement = mapped_label(x, named);
  else if (belongs_to_callee(x, named))
    replacement = mapped(x, named);
  if (replacement != nullptr) {
    c->symbol = replacement;
    put_record_field(words, DECL_SYMBOL, 4, 0xFFFFFFFFu);
  }
  return c;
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
  case 129:
    return nullptr;
  case 66:
  case 67: {
    IlNode *c = copy_tree(x, s);
    c->value1 = static_cast<int32_t>(copy_scope_key(x, static_cast<uint32_t>(s->value1)));
    return c;
  }
  case 68:
    return copy_declaration(x, s);
  case 77: {
    IlNode *value = copy_tree(x, s->operands[0]);
    ++inl_state.added;
    IlNode *v = new_value_stmt(x.holder, value);
    v->value2 = x.holder_offset;
    // The copy was made with the callee's count of uses.
    --value->use_count;
    --value->ref_count;
    if (x.high_offset != 0) {
      // A pair: the value statement gives the high word as its second
      // operand, which goes into the holder's upper half.
      if (x.holder != nullptr) {
        v->data_type = value->data_type;
        v->size = value->size;
      }
      if (s->operand_count < 2)
        return v;
      IlNode *high = copy_tree(x, s->operands[1]);
      ++inl_state.added;
      IlNode *h = new_value_stmt(x.holder, high);
      h->value2 = x.holder_offset + x.high_offset;
      if (x.holder != nullptr) {
        h->data_type = high->data_type;
        h->size = high->size;
      }
      --high->use_count;
      --high->ref_count;
      x.then.push_back(h);
      return v;
    }
    // A floating result is rounded to the call's precision, as the return
    // would round it.
    if (x.holder != nullptr && value->data_type == 11 && value->size != x.holder->size) {
      v->operands[0] = converted(value, 11, x.holder->size);
      il_compute_height(v->operands[0]);
      v->height = static_cast<int16_t>(v->operands[0]->height + 1);
    }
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

// Results a copy gives through a holder: none, an integer of up to eight
// bytes (64-bit ones are split into words later, holder and all), a
// floating value of four or eight bytes, a pair of floating words (the call
// and its high-word node) or the address of a result the callee wrote
// through its hidden result address.
bool result_held(const IlNode *call, const IlSymbol *callee) {
  if (call->data_type == 16 || (call->size == 0 && call->use_count < 2))
    return true;
  if (callee->proc()->result_param != nullptr)
    return call->data_type == 4 && call->size == 4;
  if (high_word_of(call) != nullptr)
    return call->data_type == 11 && (call->size == 4 || call->size == 8);
  if (call->prev != nullptr && call->prev->opcode == 128)
    return false;
  switch (call->data_type) {
  case 2:
  case 4:
    return call->size <= 4;
  case 5:
  case 6:
    return call->size <= 4 || call->size == 8;
  case 11:
    return call->size == 4 || call->size == 8;
  default:
    return false;
  }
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

// Whether the call passes the callee's hidden result address: the callee's
// parameters, its hidden one first, are as many as the call's arguments.
bool passes_result_address(const IlSymbol *callee, const IlNode *call) {
  const ProcExt *xe = callee->proc();
  if (xe->result_param == nullptr)
    return true;
  int parameters = 0;
  bool hidden_first = false;
  const KeptProc *k = xe->kept;
  for (IlBlock *b = k->blocks; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 11 && parameters++ == 0)
        hidden_first = s->symbol == xe->result_param;
    if (b == k->blocks->prev)
      break;
  }
  return hidden_first && parameters == call->operand_count;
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
  const ProcExt *ie = inl_state.callee != nullptr ? inl_state.callee->proc() : nullptr;
  if (nesting(callee) != nesting(caller) &&
      (ie == nullptr || !(proc_flag_word(ie) & PROC_CANDIDATE)))
    return true;
  if (std::find(g_stack.begin(), g_stack.end(), callee) != g_stack.end()) {
    if (flags & PROC_INLINE_REQUESTED)
      inl_warn_not_inlined(callee, caller);
    return true;
  }
  // The callee's children reach its frame through their static links, which
  // a copy in another frame cannot give them. Callees that allocate on the
  // stack stay calls: a copy would keep each allocation until the
  // caller returns, so one inside a loop would grow the stack on every trip.
  return (flags & PROC_HAS_NESTED) || call->opcode != 39 || !result_held(call, callee) ||
         !passes_result_address(callee, call) || (flags & PROC_DYNAMIC_STACK);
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
  x.result_param = xe->result_param;
  if (call->attach_kind == ATTACH_ALIAS_LIST)
    x.destination = static_cast<const ListCell *>(call->attach);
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
  IlNode *high = high_word_of(call);
  if (high != nullptr) {
    // Both words go into one temporary, the high word above the low one.
    x.high_offset = call->size;
    if (statement != call && (call->use_count >= 2 || high->use_count >= 1))
      x.holder = frame_services().sym_new_temporary(caller, 23, 2 * call->size);
  } else if (call->use_count >= 2 && statement != call) {
    if (xe->result_param != nullptr) {
      // The callee gives back the hidden result address it was passed.
      x.holder = frame_services().sym_new_temporary(caller, 4, 4);
    } else if (IlNode *store = reusable_store(x, statement, call)) {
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
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (IlNode *c = copy_statement(x, s)) {
        il_append_stmt(&current->first, c);
        copied.push_back(c);
      }
      for (IlNode *c : x.then) {
        il_append_stmt(&current->first, c);
        copied.push_back(c);
      }
      x.then.clear();
    }
    first_block = false;
    if (b == xe->kept->blocks->prev)
      break;
  }
  // The callee's last block may hold nothing but the ends of its debug
  // blocks (moved before its exit); they close where the copy returns to.
  std::vector<IlNode *> closing;
  if (current != home && current->first != nullptr) {
    std::vector<IlNode *> last = statements_of(current->first);
    if (std::all_of(last.begin(), last.end(), is_debug_statement)) {
      closing = std::move(last);
      current->first = nullptr;
    }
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
  // A callee that never returns makes no return label: what follows the
  // call is reached only by falling out of the copy.
  if (x.return_label != nullptr)
    il_append_stmt(&rest->first, il_new_label_stmt(x.return_label));
  for (IlNode *s : closing)
    il_append_stmt(&rest->first, s);
  if (fenced)
    il_append_stmt(&rest->first, fence());
  for (IlNode *s : after)
    il_append_stmt(&rest->first, s);

  if (x.holder != nullptr)
    become_holder_load(call, x.holder, x.holder_offset);
  if (high != nullptr) {
    call->prev = nullptr;
    high->prev = nullptr;
    if (x.holder != nullptr)
      become_holder_load(high, x.holder, x.holder_offset + x.high_offset);
  }
  statement->next = statement->prev = nullptr;
  il_release_node(statement, true);
  // Values the call's block computed before the call and shares with the
  // statements behind it are now in two blocks apart.
  il_unshare_between_lists(home, rest, nullptr, caller);

  pk->size += inl_state.added;
  proc_set_flags(pe, proc_flag_word(xe) & PROC_HAS_EXPOSED_LOCALS);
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

void inl_reset_scope_keys() { g_next_scope_key = FIRST_COPY_SCOPE_KEY; }
