// Tail calls of a procedure to itself become a loop: the arguments go
// through temporaries into the parameters, then a jump to the body's start.
#include "opt/tail_recursion.h"

#include "il/il.h"
#include "opt/driver.h"
#include "opt/lists.h"
#include "opt/register_parms.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "select/linkage.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t PF_NO_TAIL_RECURSION = 0x00000010;
constexpr uint32_t LABEL_BACKWARD_TARGET = 0x04;
constexpr uint32_t IL_DECLARATION = IL_DEBUG; // declarations and debugging statements

bool is_declaration(const IlNode *s) {
  return (il_attr_table[s->opcode].attributes & IL_DECLARATION) != 0;
}

// A store that the entry makes of a parameter register (or of the high word
// of a parameter split between a register and memory).
bool is_arrival_store(const IlNode *s) {
  return s->opcode == 12 && s->operand_count == 1 &&
         (s->operands[0]->opcode == 130 || (s->flags & 0x10000000));
}

bool is_self_call(const IlNode *n, const IlSymbol *proc) {
  return n != nullptr && n->opcode == 39 && n->symbol == proc;
}

// Values a statement cannot pass on through a register: aggregates and strings.
bool passes_value(uint8_t data_type) {
  switch (data_type) {
  case 9:
  case 10:
  case 13:
  case 30:
  case 31:
  case 32:
  case 41:
  case 42:
    return false;
  default:
    return true;
  }
}

struct Run {
  IlBlock *first = nullptr;
  IlSymbol *proc = nullptr;
  IlNode *entry_point = nullptr;
  std::vector<IlSymbol *> params; // in the order of the call's operands
  IlSymbol *label = nullptr;
  IlBlock *label_block = nullptr;
};

// Inserts `node` before `at` in `block`, keeping the block's first statement.
void insert_before(IlNode *node, IlNode *at, IlBlock *block) {
  bool was_first = block->first == at;
  il_insert_before(node, at);
  if (was_first)
    block->first = node;
}

IlNode *entry_point_of(IlNode *procedure_stmt) {
  int32_t number = 1; // the procedure's own entry
  IlNode *point = procedure_stmt;
  for (IlNode *s = procedure_stmt->next; s != nullptr; s = s->next) {
    if (s->opcode == 38 && s->value1 == number) {
      point = s;
      break;
    }
    if (s->opcode == 38 || s->opcode == 11)
      point = s;
  }
  while (point->next != nullptr && is_declaration(point->next))
    point = point->next;
  // The loop starts after the stores of the registers that arrived: they
  // hold the parameters only at the entry.
  while (point->next != nullptr && (point->next->opcode == 132 || is_arrival_store(point->next)))
    point = point->next;
  return point;
}

// The parameters paired with a self-call's operands: operand 0 is the last
// argument, so the declarations pair in order where Transform #1 put them
// last first, and reversed under a linkage that keeps them ascending.
std::vector<IlSymbol *> parameters_of(IlBlock *first, IlSymbol *proc) {
  std::vector<IlSymbol *> params;
  const ProcExt *pe = proc->proc();
  for (IlNode *s = first->first; s != nullptr; s = s->next) {
    if (s->opcode == 38)
      break;
    if (s->opcode == 11 && s->symbol != nullptr && s->symbol != pe->result_param)
      params.push_back(s->symbol);
  }
  uint8_t l = pe->linkage < LINKAGE_COUNT ? pe->linkage : 0;
  if (linkage_table[l].flags & (LK_OPERANDS_ASCENDING | LK_FAR16))
    std::reverse(params.begin(), params.end());
  return params;
}

bool left_alone(IlSymbol *proc) {
  ProcExt *pe = proc->proc();
  if (pe == nullptr || (proc_flag_word(pe) & PF_NO_TAIL_RECURSION))
    return true;
  uint8_t l = pe->linkage < LINKAGE_COUNT ? pe->linkage : 0;
  return (linkage_table[l].flags & LK_REGISTER_PARAMS) && regparm_floating_count() > 0;
}

// The statement control reaches after `s` of `block`, looking into the
// following blocks when `s` ends its block; null when the blocks run out.
IlNode *statement_after(IlNode *s, IlBlock *block) {
  if (IlNode *n = il_next_real_stmt(s))
    return n;
  for (IlBlock *b = block->next; b != nullptr; b = b->next) {
    if (b->first == nullptr)
      continue;
    if (b->first->opcode == 33)
      return b->first;
    if (IlNode *n = il_skip_transparent(b->first))
      return n;
  }
  return nullptr;
}

bool leads_to_return(IlNode *t) {
  if (t == nullptr)
    return false;
  if (t->opcode == 31)
    return true;
  return (t->opcode == 33 || t->opcode == 10) && il_jump_to_return(t) != nullptr;
}

// The self-call of statement `s`, or null.
IlNode *candidate_call(IlNode *s, IlSymbol *proc) {
  if (is_self_call(s, proc))
    return s;
  if ((s->opcode == 52 || s->opcode == 77) && s->use_count <= 1 && s->operand_count == 1 &&
      is_self_call(s->operands[0], proc) && passes_value(s->data_type))
    return s->operands[0];
  return nullptr;
}

// The evaluate statement before `s` in `block` that computes `call` first.
IlNode *earlier_evaluation(const IlNode *call, const IlNode *s, IlBlock *block) {
  for (IlNode *e = block->first; e != nullptr && e != s; e = e->next)
    if (e->opcode == 52 && e->operand_count == 1 && e->operands[0] == call)
      return e;
  return nullptr;
}

void attach_alias(IlNode *node, IlSymbol *symbol, uint32_t flags) {
  ListCell *cell = list_new_cell(symbol);
  cell->flags = flags;
  node->attach = cell;
  node->attach_kind = ATTACH_ALIAS_LIST;
}

IlNode *store_node(IlSymbol *target, uint8_t data_type, int32_t size, IlNode *value,
                   uint16_t line) {
  IlNode *store = il_new_node(12, 2);
  store->form = 18;
  store->symbol = target;
  store->sym_class = target->storage_class;
  store->data_type = data_type;
  store->size = size;
  store->operands[0] = value; // takes over the value's use
  store->operand_count = 1;
  store->use_count = store->ref_count = 1;
  store->pass_stamp = opt_pass_number;
  store->line = line;
  il_compute_height(store);
  attach_alias(store, target, ALIAS_WRITTEN);
  return store;
}

IlNode *load_node(IlSymbol *source, uint8_t data_type, int32_t size, uint16_t line) {
  IlNode *load = il_new_node(30, 2);
  load->form = 18;
  load->symbol = source;
  load->sym_class = source->storage_class;
  load->data_type = data_type;
  load->size = size;
  load->use_count = load->ref_count = 1;
  load->pass_stamp = opt_pass_number;
  load->line = line;
  load->height = 1;
  attach_alias(load, source, ALIAS_READ);
  return load;
}

// The loop label of the run: the label that already starts the body, or a
// new one heading a new block that takes the statements after the entry point.
void make_loop_label(Run &run) {
  IlNode *point = run.entry_point;
  IlBlock *next = run.first->next;
  if (point->next == nullptr && next != nullptr && next->first != nullptr &&
      next->first->opcode == 33 && next->first->symbol != nullptr) {
    run.label = next->first->symbol;
    run.label_block = next;
    return;
  }
  IlSymbol *label = sym_new_block_label();
  if (LabelExt *ext = label->label())
    ext->label_flags |= LABEL_BACKWARD_TARGET;
  opt_state.has_loops = true;
  IlNode *stmt = il_new_label_stmt(label); // records itself in the extension
  stmt->height = 1;
  stmt->pass_stamp = opt_pass_number;
  stmt->line = point->line;

  IlBlock *block = il_new_block();
  *block = *run.first;
  block->prev = run.first;
  block->next = run.first->next;
  if (run.first->next != nullptr)
    run.first->next->prev = block;
  else
    run.first->prev = block;
  run.first->next = block;

  IlNode *rest = point->next;
  IlNode *last = il_last_stmt(run.first->first);
  point->next = nullptr;
  run.first->first->prev = point;
  block->first = stmt;
  stmt->next = rest;
  if (rest != nullptr) {
    rest->prev = stmt;
    stmt->prev = last;
  } else {
    stmt->prev = stmt;
  }
  run.label = label;
  run.label_block = block;
}

bool statement_in(const IlNode *s, const IlBlock *block) {
  for (const IlNode *t = block->first; t != nullptr; t = t->next)
    if (t == s)
      return true;
  return false;
}

// Rewrites the self-call `c` of statement `s`; answers the block that now
// holds the jump.
IlBlock *rewrite(Run &run, IlNode *s, IlNode *c, IlBlock *block) {
  if (run.label == nullptr) {
    make_loop_label(run);
    if (block == run.first && statement_in(s, run.label_block))
      block = run.label_block;
  }
  uint16_t line = s->line;
  std::vector<IlSymbol *> temps;
  for (int i = 0; i < c->operand_count; ++i) {
    IlNode *arg = c->operands[i];
    if (arg->opcode == 102 && arg->operand_count == 1) { // an argument marker
      IlNode *inner = arg->operands[0];
      ++inner->use_count;
      ++inner->ref_count;
      il_release_node(arg, true);
      arg = inner;
    }
    IlSymbol *t = frame_services().sym_new_temporary(run.proc, arg->data_type, arg->size);
    temps.push_back(t);
    insert_before(store_node(t, arg->data_type, arg->size, arg, line), s, block);
    c->operands[i] = nullptr;
  }
  c->operand_count = 0;
  for (size_t i = 0; i < run.params.size(); ++i) {
    IlSymbol *t = temps[i];
    IlNode *value = load_node(t, t->data_type, t->size, line);
    insert_before(store_node(run.params[i], t->data_type, t->size, value, line), s, block);
  }
  IlNode *jump = il_new_jump(run.label);
  jump->height = 1;
  jump->pass_stamp = opt_pass_number;
  jump->line = line;
  insert_before(jump, s, block);
  il_unlink_stmt(s, block);
  if (c != s) {
    s->operand_count = 0;
    il_release_node(s, false);
  }
  il_release_node(c, false);
  for (IlNode *t = jump->next; t != nullptr;) {
    IlNode *next = t->next;
    if (!is_declaration(t) && t->opcode != 35) {
      il_unlink_stmt(t, block);
      il_release_node(t, true);
    }
    t = next;
  }
  return block;
}

} // namespace

void opt_tail_recursion(IlBlock *first) {
  if (first == nullptr)
    return;
  IlNode *procedure_stmt = il_skip_transparent(first->first);
  if (procedure_stmt == nullptr || procedure_stmt->symbol == nullptr)
    return;
  Run run;
  run.first = first;
  run.proc = procedure_stmt->symbol;
  if (left_alone(run.proc))
    return;
  run.params = parameters_of(first, run.proc);

  for (IlBlock *b = first; b != nullptr; b = b->next) {
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      il_prefetch_ahead(s);
      IlNode *c = candidate_call(s, run.proc);
      if (c == nullptr || c->operand_count != static_cast<int>(run.params.size()))
        continue;
      IlNode *evaluation = nullptr;
      if (c->use_count == 2) {
        evaluation = earlier_evaluation(c, s, b);
        if (evaluation == nullptr)
          continue;
      } else if (c->use_count > 2) {
        continue;
      }
      if (!leads_to_return(statement_after(s, b)))
        continue;
      // Found before anything changes; a procedure without self-calls is not
      // walked for it.
      if (run.entry_point == nullptr)
        run.entry_point = entry_point_of(procedure_stmt);
      if (evaluation != nullptr) {
        il_unlink_stmt(evaluation, b);
        il_release_node(evaluation, true);
      }
      b = rewrite(run, s, c, b);
      break; // the jump ends the block
    }
  }
}

void tail_recursion_install() { opt_phases.tail_recursion = opt_tail_recursion; }
