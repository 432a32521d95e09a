// Statement building from W-code operator nodes.
#include "wcode/statements.h"

#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "il/transform1.h"
#include "opt/lists.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/interpreter.h"
#include "wcode/reader.h"

#include <string>
#include <string_view>

StatementState wc_stmt;
ChunkedArray wc_stack;

namespace {

struct Chain {
  IlNode *head = nullptr;
  void add(IlNode *stmt) { il_append_stmt(&head, stmt); }
};

// A stack entry carries no use of its own. A use is counted when the value becomes an operand; to
// discard an entry the code adds a use and then hands the node to il_release_node.
void push(IlNode *n) {
  ++wc_stmt.top;
  chunked_ensure(&wc_stack, static_cast<uint32_t>(wc_stmt.top));
  chunked_at(&wc_stack, static_cast<uint32_t>(wc_stmt.top)) = reinterpret_cast<uintptr_t>(n);
}

// Depth 0 is the top. The reference lets callers replace an entry in place; the depth is not
// checked, so need has to come first.
IlNode *&slot(int32_t depth) {
  return reinterpret_cast<IlNode *&>(
      chunked_at(&wc_stack, static_cast<uint32_t>(wc_stmt.top - depth)));
}

// `top` is the index of the top entry and -1 when the stack is empty, hence the + 1.
void need(int32_t count) {
  if (wc_stmt.top + 1 < count)
    wcode_bad_record(); // too few values on the stack
}

IlNode *pop() {
  need(1);
  IlNode *n = slot(0);
  --wc_stmt.top;
  return n;
}

// Both counters move together; code that takes a use back lowers both as well.
void use(IlNode *n) {
  ++n->use_count;
  ++n->ref_count;
}

void set_operand(IlNode *node, int i, IlNode *operand) {
  use(operand);
  node->operands[i] = operand;
}

// Pops `count` operands, the top becoming operand 1.
void pop_operands(IlNode *node, int count) {
  need(count);
  // If a was pushed before b, b becomes operands[0] and a operands[1]. build_call fills its
  // operands the other way round.
  for (int i = 0; i < count; ++i)
    set_operand(node, i, pop());
  node->operand_count = static_cast<uint16_t>(count);
  il_compute_height(node);
}

bool is_value(const IlNode *n) { return il_attr_table[n->opcode].value != 0; }

void default_rule(IlNode *node) {
  int arity = il_attr_table[node->opcode].arity;
  pop_operands(node, arity);
  // Type 0 means that the record gave none, so a value takes type and size from operand 1. An
  // explicit type is kept.
  if (node->data_type == 0 && arity > 0 && is_value(node)) {
    IlNode *op1 = node->operands[0];
    node->data_type = op1->data_type;
    // For operator 82 the low half of value1, if not zero, is the size: 0x00030008 gives 8.
    if (backend_options.lang_flag_e && node->opcode == 82 && (node->value1 & 0xFFFF) != 0)
      node->size = node->value1 & 0xFFFF;
    else
      node->size = op1->size;
  }
  // Values wait on the stack; for anything else the caller decides whether it becomes a statement.
  if (is_value(node))
    push(node);
}

IlNode *new_stmt_node(uint8_t opcode) {
  IlNode *n = il_new_node(opcode, 2);
  n->line = wc_stmt.line;
  return n;
}

// A store of `value` into the temporary `temp` (form 18) and the load that
// replaces the value.
IlNode *store_to_temp(IlNode *value, IlSymbol *temp) {
  IlNode *store = new_stmt_node(12);
  store->form = 18;
  store->symbol = temp;
  store->sym_class = temp->storage_class;
  store->data_type = temp->data_type;
  store->size = temp->size;
  set_operand(store, 0, value);
  store->operand_count = 1;
  il_compute_height(store);
  // The one use is that of the statement chain the store is going to be put in.
  store->use_count = store->ref_count = 1;
  if (backend_options.opt_level >= 3) {
    ListCell *cell = list_new_cell(temp);
    cell->flags = ALIAS_WRITTEN;
    store->attach = cell;
    store->attach_kind = ATTACH_ALIAS_LIST;
  }
  return store;
}

// The load comes back without a use; set_operand or the caller counts it once it has a parent.
IlNode *load_of(IlSymbol *temp) {
  IlNode *load = new_stmt_node(30);
  load->form = 18;
  load->symbol = temp;
  load->sym_class = temp->storage_class;
  load->data_type = temp->data_type;
  load->size = temp->size;
  if (backend_options.opt_level >= 3) {
    ListCell *cell = list_new_cell(temp);
    cell->flags = ALIAS_READ;
    load->attach = cell;
    load->attach_kind = ATTACH_ALIAS_LIST;
  }
  return load;
}

// Class 19 and 20: the value at `depth` goes into a temporary; the store is
// added to the chain and the entry becomes a load marked duplicated.
IlNode *to_temporary(int32_t depth, Chain &chain) {
  IlNode *&entry = slot(depth);
  IlNode *v = entry;
  // Constants, addresses and loads already marked as duplicated can be shared as they are and need
  // no store.
  if (v->opcode == 27 || v->opcode == 29 || (v->flags & NODE_DUPLICATED))
    return v;
  // Types 7 and 8 are widened to 5 and 6, four bytes each, before the store, so the temporary and
  // its later loads have the wider type.
  if (v->data_type == 7 || v->data_type == 8) {
    IlNode *cvt = new_stmt_node(65);
    cvt->data_type = v->data_type == 7 ? 5 : 6;
    cvt->size = 4;
    set_operand(cvt, 0, v);
    cvt->operand_count = 1;
    il_compute_height(cvt);
    v = cvt;
  }
  IlSymbol *temp = frame_services().sym_new_temporary(cur_proc, v->data_type, v->size);
  chain.add(store_to_temp(v, temp));
  IlNode *load = load_of(temp);
  load->flags |= NODE_DUPLICATED;
  // The entry is replaced, not popped, so the depths of the other entries stay as they were.
  entry = load;
  return load;
}

// A value of type 23 becomes two of type 11, each half the size: 16 bytes give 8 and 8. The halves
// point at each other through `prev`, which build_call_value checks, and the high one ends up on
// top.
void split_pair(IlNode *node) {
  if (node->data_type != 23)
    return;
  IlNode *high = il_new_node(128, 2);
  high->line = node->line;
  node->data_type = high->data_type = 11;
  node->size /= 2;
  high->size = node->size;
  node->prev = high;
  high->prev = node;
  push(high);
}

// The descriptor of a built-in called directly, or null.
const BuiltinDesc *direct_builtin(const IlSymbol *callee) {
  const ProcExt *p = callee != nullptr && callee->storage_class == 66 ? callee->proc() : nullptr;
  return p != nullptr && p->builtin_index != 0 ? select_services().builtin(p->builtin_index)
                                               : nullptr;
}

// A built-in's call names the storage its address arguments reach: read, and
// written where the argument's marker says so or, without a marker, where the
// built-in's mask of written operands has the operand's bit. A concatenation
// writes its target (its first argument), which no fixed mask can name. An
// address computed from a pointer reaches storage no cell can name, so then
// the call keeps the list it has.
void builtin_call_aliases(IlNode *call, const BuiltinDesc *b) {
  int count = call->operand_count;
  bool concatenation =
      backend_options.source_language == 7 && b->name_length > 0 &&
      (std::string_view(b->name, static_cast<size_t>(b->name_length)) == "__xilconc" ||
       std::string_view(b->name, static_cast<size_t>(b->name_length)) == "__xilaconc");
  auto *list =
      call->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(call->attach) : nullptr;
  if (call->attach_kind != ATTACH_ALIAS_LIST && call->attach_kind != ATTACH_NONE)
    return;
  ListCell *named = nullptr;
  bool unknown = false;
  for (int i = 0; i < count; ++i) {
    IlNode *arg = call->operands[i];
    uint32_t mark = ALIAS_READ;
    // Bit i of the mask stands for operands[i], so a mask of 5 marks operands 0 and 2 as written.
    if ((b->written_args >> i & 1) || (concatenation && i == count - 1))
      mark |= ALIAS_WRITTEN;
    // A marker replaces the mask's answer with its own two bits and is then taken out of the call.
    // The inner value gets its new use before the marker is released, or releasing the marker
    // could take the value with it.
    if (arg->opcode == 102 && arg->operand_count > 0) {
      mark = static_cast<uint32_t>(arg->value1) & (ALIAS_READ | ALIAS_WRITTEN);
      IlNode *inner = arg->operands[0];
      use(inner);
      call->operands[i] = inner;
      il_release_node(arg, true);
      arg = inner;
    }
    if (arg->data_type != 4)
      continue;
    ListCell *refs = il_address_refs(arg);
    if (refs == nullptr && arg->opcode == 29 && arg->symbol != nullptr) {
      refs = list_new_cell(arg->symbol);
      if ((arg->symbol->flags & SYM_MEMBER) && arg->symbol->parent != nullptr)
        list_append(&refs, list_new_cell(arg->symbol->parent));
    }
    // The loop does not stop here, because the markers of the remaining arguments still have to be
    // removed.
    if (refs == nullptr || arg->opcode != 29)
      unknown = true;
    for (ListCell *c = refs; c != nullptr; c = c->next)
      c->flags = mark;
    list_append(&named, refs);
  }
  if (unknown) {
    list_free_chain(&named);
    return;
  }
  // Sets the flag on cells of the call's own symbol, before the named storage is appended to the
  // list.
  for (ListCell *c = list; c != nullptr; c = c->next)
    if (c->value == call->symbol)
      c->flags |= ALIAS_NAMES_ALL;
  list_append(&list, named);
  call->attach = list;
  call->attach_kind = list != nullptr ? ATTACH_ALIAS_LIST : ATTACH_NONE;
}

void build_call(IlNode *node) {
  IlSymbol *callee = node->symbol;
  if (callee != nullptr) {
    if (ProcExt *p = callee->proc(); p != nullptr && p->linkage != 0)
      ++p->call_count;
  }
  int count = node->operand_count;
  need(count);
  // The last value pushed becomes the last operand, so operands keep the order in which they were
  // pushed.
  for (int i = count - 1; i >= 0; --i)
    set_operand(node, i, pop());
  // Must follow the operand loop, whose results it inspects, and precede the height, since it may
  // take marker nodes out of the tree.
  if (backend_options.opt_level >= 3 && node->opcode == 39)
    if (const BuiltinDesc *b = direct_builtin(callee))
      builtin_call_aliases(node, b);
  il_compute_height(node);
  push(node);
  split_pair(node);
}

// Class 10: the value statement of a split call takes both halves, the call
// as operand 1 and its high word (pushed after it) as operand 2.
IlNode *build_call_value(IlNode *node) {
  if (node->data_type != 23) {
    default_rule(node);
    return node;
  }
  need(2);
  // The halves must still be the two top entries, high above low, and linked to each other; both
  // leave the stack together.
  IlNode *high = slot(0);
  IlNode *low = slot(1);
  if (high->opcode != 128 || high->prev != low || low->prev != high)
    wcode_bad_record(); // not the two halves of one call
  wc_stmt.top -= 2;
  set_operand(node, 0, low);
  set_operand(node, 1, high);
  node->operand_count = 2;
  node->data_type = low->data_type;
  node->size = low->size;
  il_compute_height(node);
  return node;
}

void build_divrem(IlNode *node) {
  need(2);
  // One node becomes two, the division (14) and a remainder (15) over the same operand nodes, each
  // of which therefore gets a second use. The remainder ends on top of the stack.
  node->opcode = 14;
  pop_operands(node, 2);
  node->data_type = node->operands[0]->data_type;
  node->size = node->operands[0]->size;
  IlNode *rem = il_new_node(15, 2);
  rem->form = node->form;
  rem->line = node->line;
  rem->data_type = node->data_type;
  rem->size = node->size;
  rem->value1 = node->value1;
  rem->value2 = node->value2;
  set_operand(rem, 0, node->operands[0]);
  set_operand(rem, 1, node->operands[1]);
  rem->operand_count = 2;
  il_compute_height(rem);
  // While both are values, `next` links the two as a pair, in a ring.
  node->next = rem;
  rem->next = node;
  push(node);
  push(rem);
}

// Turns a displacement of an indirect access into an add-immediate over the
// address at `depth`.
void displacement(IlNode *node, int32_t depth) {
  // For an indirect load the address is the top entry (depth 0); for an indirect store it lies
  // below the value (depth 1). A displacement of 12 turns address a into addi(a, 12).
  if (node->form != 13 || node->value2 == 0)
    return;
  need(depth + 1);
  IlNode *&entry = slot(depth);
  IlNode *add = il_new_node(5, 2);
  add->form = 2;
  add->line = node->line;
  add->value1 = node->value2;
  add->data_type = 4;
  add->size = 4;
  set_operand(add, 0, entry);
  add->operand_count = 1;
  il_compute_height(add);
  entry = add;
  // The displacement now lives in the add; left here as well it would be applied twice.
  node->value2 = 0;
}

// Reads exactly value2 further nodes, which must be case entries (operator 125, form 9), and keeps
// them as a list in file order. Reading directly is correct because wc_build_statements has
// emptied the pushed back node by then.
void absorb_cases(IlNode *node) {
  int32_t count = node->value2;
  CaseRecord *list = nullptr;
  CaseRecord **tail = &list;
  for (int32_t i = 0; i < count; ++i) {
    IlNode *c = wcode_read_loop();
    if (c == nullptr || c->opcode != 125 || c->form != 9)
      wcode_bad_record();
    auto *rec = static_cast<CaseRecord *>(pool_class_alloc(pool_size_class(sizeof(CaseRecord))));
    *rec = CaseRecord{};
    rec->words[0] = c->value1;
    rec->words[1] = c->value2;
    IlSymbol *label = wc_label_ref(static_cast<uint32_t>(il_value3(c)), 0);
    // With a label base of 100 and label number 7 the word is 107; it is 0 if there is no label.
    rec->words[2] = static_cast<int32_t>(label ? wc_state.label_base + il_value3(c) : 0);
    rec->label = label;
    *tail = rec;
    tail = &rec->link;
    // The reader's counts are lowered again, as a case entry does not become a statement.
    --wc_state.statement_nodes;
    --wc_state.procedure_nodes;
    ++c->use_count;
    ++c->ref_count;
    il_release_node(c, false);
  }
  node->attach = list;
  node->attach_kind = ATTACH_CASE_LIST;
}

// Class 16: a three-way jump becomes relations and conditional jumps.
// Answers the last jump made (already in the chain), or null.
IlNode *build_jump3(IlNode *node, Chain &chain) {
  need(2);
  IlNode *op1 = pop();
  IlNode *op2 = pop();
  IlSymbol *labels[3] = {static_cast<IlSymbol *>(node->link), static_cast<IlSymbol *>(node->result),
                         node->symbol};
  static const uint8_t relation[3] = {22, 18, 20}; // op2 below, equal, above op1
  int present = (labels[0] != nullptr) + (labels[1] != nullptr) + (labels[2] != nullptr);
  int emitted = 0;
  for (int i = 0; i < 3; ++i) {
    if (labels[i] == nullptr)
      continue;
    ++emitted;
    IlNode *jump;
    // If all three labels are present, the first two tests have ruled out their cases, so the
    // third jump needs no condition. With one or two labels each jump is tested and the remaining
    // case falls through.
    if (present == 3 && emitted == 3) {
      jump = new_stmt_node(10);
    } else {
      // Operand 1 of the relation is op1, so "op2 below op1" is tested as gt(op1, op2): with op1 =
      // 5 and op2 = 3, gt holds and the first label is taken.
      IlNode *rel = new_stmt_node(relation[i]);
      rel->data_type = 5;
      rel->size = 4;
      set_operand(rel, 0, op1);
      set_operand(rel, 1, op2);
      rel->operand_count = 2;
      il_compute_height(rel);
      jump = new_stmt_node(9);
      set_operand(jump, 0, rel);
      jump->operand_count = 1;
      il_compute_height(jump);
    }
    jump->symbol = labels[i];
    jump->data_type = 4;
    jump->size = 4;
    jump->use_count = jump->ref_count = 1;
    chain.add(jump);
  }
  // The popped values were used once each by the stack; release that use.
  use(op1);
  use(op2);
  il_release_node(op1, true);
  il_release_node(op2, true);
  // link, result and symbol held the labels. They are cleared because the node is either released
  // or, if it had no label at all, returned as an empty statement.
  node->link = node->result = nullptr;
  node->symbol = nullptr;
  node->opcode = 125;
  node->operand_count = 0;
  if (emitted == 0)
    return nullptr;
  use(node);
  il_release_node(node, false);
  return il_last_stmt(chain.head);
}

[[noreturn]] void internal_opcode(uint8_t opcode) {
  const WcodeInputFile *in = wcode_inputs[wcode_reader.record_input];
  std::string where = std::to_string(opcode) + " (" + (in ? in->name : std::string("(N/A)")) +
                      ", offset " + std::to_string(wcode_reader.record_offset) + ")";
  msg_severe_error("%s : severe error : The intermediate code contains the internal operator %s.\n",
                   where.c_str());
}

// Applies the node's building rule. Answers the statement built, or null
// when the node became (or left) a value or nothing.
IlNode *dispatch(IlNode *node, Chain &chain, bool &in_chain) {
  in_chain = false;
  // Taken before any rule runs, since several rules change the node's operator.
  const IlAttr &attr = il_attr_table[node->opcode];
  switch (attr.build_class) {
  case 1:
    build_call(node);
    return nullptr;
  case 2:
    build_divrem(node);
    return nullptr;
  case 4:
    // Two operands of type 4 give a four-byte result of type 5. This is set before default_rule,
    // which would otherwise copy the address type from operand 1.
    need(2);
    if (slot(0)->data_type == 4 && slot(1)->data_type == 4) {
      node->data_type = 5;
      node->size = 4;
    }
    default_rule(node);
    return nullptr;
  case 5:
    // An untyped node takes its type from operand 2, the value pushed first, where default_rule
    // would use operand 1.
    pop_operands(node, 2);
    if (node->data_type == 0) {
      node->data_type = node->operands[1]->data_type;
      node->size = node->operands[1]->size;
    }
    push(node);
    return nullptr;
  case 6:
  case 7:
    node->data_type = 5;
    node->size = 4;
    default_rule(node);
    return nullptr;
  case 8:
    if (node->form == 13)
      displacement(node, 0);
    break;
  case 9:
    if (node->form == 13)
      displacement(node, 1);
    break;
  case 10:
    return build_call_value(node);
  case 11:
    use(node);
    il_release_node(node, false);
    return nullptr;
  case 13:
    if (node->symbol != nullptr)
      sym_init_call_info(node->symbol);
    use(node);
    il_release_node(node, false);
    return nullptr;
  case 14:
    // Later nodes are stamped with this line. The node itself already carries the previous one and
    // has to be corrected.
    wc_stmt.line = static_cast<uint16_t>(node->value2);
    node->line = wc_stmt.line;
    break;
  case 15:
    // The selector comes off the stack before the case entries are read from the input.
    pop_operands(node, 1);
    absorb_cases(node);
    return node;
  case 16:
    if (IlNode *last = build_jump3(node, chain)) {
      in_chain = true;
      return last;
    }
    return node;
  case 17:
    cur_proc = node->symbol;
    // With this attribute bit the node gets operator 129 and entry_proc keeps its value; cur_proc
    // changes either way.
    if (node->symbol != nullptr && (node->symbol->attributes & 0x00000001))
      node->opcode = 129;
    else
      entry_proc = node->symbol;
    break;
  case 18: {
    need(2);
    std::swap(slot(0), slot(1));
    use(node);
    il_release_node(node, false);
    return nullptr;
  }
  case 19: {
    // Operator 7 copies the top entry. Otherwise value1 is the depth of the first entry and value2
    // the number: first 1 and count 2 turn a b into a b a b.
    int32_t first = node->opcode == 7 ? 0 : node->value1;
    int32_t count = node->opcode == 7 ? 1 : node->value2;
    // The last entry copied has depth first - count + 1, which must not lie above the top.
    if (first < 0 || count < 0 || first - count + 1 < 0 || first > 0xFFFF)
      wcode_bad_record();
    need(first + 1);
    // Entries from `first` below the top, `count` of them, pushed again in order.
    IlNode *copies[64];
    int32_t n = count > 64 ? 64 : count;
    // All entries are made shareable before the first push, as each push would shift the depths.
    for (int32_t i = 0; i < n; ++i)
      copies[i] = to_temporary(first - i, chain);
    for (int32_t i = 0; i < n; ++i)
      push(copies[i]);
    use(node);
    il_release_node(node, false);
    return nullptr;
  }
  case 20:
    if (node->data_type == 1) {
      int32_t count = node->value1;
      if (count < 0)
        wcode_bad_record();
      need(count);
      for (int32_t i = 0; i < count; ++i)
        to_temporary(i, chain);
    }
    use(node);
    il_release_node(node, false);
    return nullptr;
  case 21:
    internal_opcode(node->opcode);
  default:
    break;
  }
  default_rule(node);
  return is_value(node) ? nullptr : node;
}

} // namespace

void wc_stack_init() {
  chunked_make(&wc_stack, 16, 1024);
  wc_stmt.top = -1;
}

void wc_stack_free() { chunked_free(&wc_stack, 0); }

// Repeated calls answer the same node until wc_build_statements takes it.
IlNode *wc_peek_node() {
  if (wc_stmt.pushed_back == nullptr)
    wc_stmt.pushed_back = wcode_read_loop();
  return wc_stmt.pushed_back;
}

// Tells whether `tree` has to be evaluated before `node`, a memory access. A call conflicts with
// everything. Two direct accesses conflict only if they name the same symbol or one has none, and
// an indirect access on either side conflicts with any access in the tree.
bool il_trees_conflict(IlNode *tree, IlNode *node) {
  if (tree == nullptr || node == nullptr)
    return false;
  uint8_t op = tree->opcode;
  if (op == 39 || op == 41)
    return true;
  bool tree_mem = op == 6 || op == 12 || op == 26 || op == 29 || op == 30;
  if (tree_mem) {
    bool indirect = node->opcode == 6 || node->opcode == 26 || op == 6 || op == 26;
    if (indirect || tree->symbol == node->symbol || tree->symbol == nullptr ||
        node->symbol == nullptr)
      return true;
  }
  for (int i = 0; i < tree->operand_count; ++i)
    if (il_trees_conflict(tree->operands[i], node))
      return true;
  return false;
}

IlNode *wc_spill_entry(int32_t depth) {
  IlNode *&entry = slot(depth);
  IlNode *v = entry;
  // The marker stays on the stack and only the value inside it moves to a temporary, so the call
  // that takes it still finds the marker.
  if (v->opcode == 102 && v->operand_count > 0) {
    IlNode *inner = v->operands[0];
    IlSymbol *temp = frame_services().sym_new_temporary(cur_proc, inner->data_type, inner->size);
    IlNode *store = store_to_temp(inner, temp);
    --inner->use_count; // the marker's use moves to the store
    --inner->ref_count;
    IlNode *load = load_of(temp);
    use(load);
    v->operands[0] = load;
    return store;
  }
  int32_t size = 0;
  // For these calls the result is read through an indirect load and stored, and the entry becomes
  // the temporary's address instead of a load of it.
  if (v->opcode == 39 && v->data_type == 13 &&
      select_services().sym_register_size(v->symbol, &size)) {
    IlSymbol *temp = frame_services().sym_new_temporary(cur_proc, 13, v->size);
    IlNode *ind = new_stmt_node(6);
    set_operand(ind, 0, v);
    ind->operand_count = 1;
    ind->data_type = 13;
    ind->size = v->size;
    il_compute_height(ind);
    IlNode *store = store_to_temp(ind, temp);
    IlNode *addr = new_stmt_node(29);
    addr->symbol = temp;
    addr->data_type = 4;
    addr->size = 4;
    entry = addr;
    return store;
  }
  IlSymbol *temp = frame_services().sym_new_temporary(cur_proc, v->data_type, v->size);
  IlNode *store = store_to_temp(v, temp);
  entry = load_of(temp);
  return store;
}

// Entries are replaced in place, so depths stay valid during the loop. Both results are null if
// nothing conflicts.
void wc_spill_stack(IlNode *node, IlNode **head, IlNode **tail) {
  Chain chain;
  for (int32_t depth = 0; depth <= wc_stmt.top; ++depth)
    if (il_trees_conflict(slot(depth), node))
      chain.add(wc_spill_entry(depth));
  *head = chain.head;
  *tail = il_last_stmt(chain.head);
}

// Reads nodes until one completes a statement. The chain holds the spills and temporaries made on
// the way, then the statement itself. An empty chain means the procedure's end or no more input.
IlNode *wc_build_statements(IlNode **tail) {
  Chain chain;
  IlNode *stmt = nullptr;
  for (;;) {
    IlNode *node = wc_stmt.pushed_back;
    wc_stmt.pushed_back = nullptr;
    if (node == nullptr)
      node = wcode_read_loop();
    if (node == nullptr)
      break;
    // The end node stays pushed back, so another call meets it again and answers an empty chain.
    if (node->opcode == 43) {
      wc_stmt.pushed_back = node; // the end of the procedure's W-code
      break;
    }
    node->line = wc_stmt.line;
    if (!(il_attr_table[node->opcode].attributes & IL_TRANSPARENT))
      ++wc_stmt.real_statements;
    if (backend_options.stack_spill_on_store && wc_stmt.top >= 0 &&
        (node->opcode == 30 || node->opcode == 6)) {
      IlNode *h = nullptr, *t = nullptr;
      wc_spill_stack(node, &h, &t);
      for (IlNode *s = h; s != nullptr;) {
        // Fetched first, because adding the statement to another chain may change its links.
        IlNode *next = s->next;
        chain.add(s);
        s = next;
      }
    }
    bool in_chain = false;
    stmt = dispatch(node, chain, in_chain);
    if (stmt == nullptr)
      continue;
    if (!in_chain) {
      stmt->use_count = stmt->ref_count = 1;
      // The store has already taken its own operands, so only values still waiting are tested.
      // Those that conflict are saved ahead of it, or they would read the new contents.
      if (backend_options.stack_spill_on_store && wc_stmt.top >= 0 &&
          (stmt->opcode == 12 || stmt->opcode == 26)) {
        IlNode *h = nullptr, *t = nullptr;
        wc_spill_stack(stmt, &h, &t);
        for (IlNode *s = h; s != nullptr;) {
          IlNode *next = s->next;
          chain.add(s);
          s = next;
        }
      }
      chain.add(stmt);
    }
    break;
  }
  if (stmt != nullptr && wc_stmt.top >= 0) {
    bool carry = false;
    // Values may stay on the stack after a statement only if control falls through to the next
    // node and that node neither begins a block nor ends the procedure. Peeking leaves the node
    // for the next call.
    if (!(il_attr_table[stmt->opcode].attributes & IL_NO_FALLTHROUGH)) {
      IlNode *next = wc_peek_node();
      carry = next == nullptr || !(il_attr_table[next->opcode].attributes & IL_BEGINS_BLOCK);
      if (next != nullptr && next->opcode == 43)
        carry = false;
    }
    if (!carry) {
      MsgContext *msg = msg_get();
      const WcodeInputFile *in = wcode_inputs[wcode_reader.record_input];
      msg_add_insert(msg, in ? in->name : std::string("(N/A)"));
      msg_add_insert(msg, static_cast<int64_t>(wcode_reader.record_offset));
      msg_issue(msg, MSG_INVALID_WCODE, 12);
      while (wc_stmt.top >= 0) {
        IlNode *v = pop();
        use(v);
        il_release_node(v, true);
      }
    }
  }
  *tail = il_last_stmt(chain.head);
  return chain.head;
}

namespace {

// A call of a built-in that may leave the test of its value in the flags
// (flag 0x08), whose value only the branch `stmt` tests against 0: it stays
// where it is, for the branch to read the flags.
bool tested_in_place(const IlNode *call, const IlNode *parent, const IlNode *stmt) {
  if (call->opcode != 39 || call->use_count != 1 || call->symbol == nullptr ||
      call->symbol->storage_class != 66 || call->symbol->proc() == nullptr ||
      (stmt->opcode != 9 && stmt->opcode != 10) || parent == nullptr)
    return false;
  // Either the branch tests the call directly, or its operand is an eq or ne of the call with the
  // constant 0 on either side.
  if (parent != stmt) {
    if ((parent->opcode != 18 && parent->opcode != 23) || stmt->operands[0] != parent ||
        parent->operand_count != 2)
      return false;
    const IlNode *zero = parent->operands[0] == call ? parent->operands[1] : parent->operands[0];
    if (zero->opcode != 27 || zero->value1 != 0 || zero->operand_count != 0)
      return false;
  }
  uint32_t index = call->symbol->proc()->builtin_index;
  const BuiltinDesc *b = index != 0 ? select_services().builtin(index) : nullptr;
  // Flag 0x02 lets the call stay even if the unit option is on.
  return b != nullptr && (b->flags & 0x08) &&
         ((b->flags & 0x02) || !backend_options.unit_opt_08000000);
}

} // namespace

// Moves calls out of the tree of `stmt`, so that each runs as a statement of its own ahead of it.
// Operands are handled first, which puts an inner call before the one that uses its value; a
// linkage with flag bit 0 has its operands visited last to first.
void wc_hoist_calls(IlNode *node, IlNode *parent, IlNode *stmt, IlNode **first) {
  bool reverse = false;
  if ((node->opcode == 39 || node->opcode == 41) && node->symbol && node->symbol->proc())
    reverse = select_services().linkage(node->symbol->proc()->linkage)->first_flags & 0x01;
  int n = node->operand_count;
  for (int k = 0; k < n; ++k) {
    int i = reverse ? n - 1 - k : k;
    if (node->operands[i] != nullptr)
      wc_hoist_calls(node->operands[i], node, stmt, first);
  }
  // A call stays if it is the statement itself, is already under an eval, or is tested in place.
  if ((node->opcode != 39 && node->opcode != 41) || node == stmt ||
      (parent != nullptr && parent->opcode == 52) || tested_in_place(node, parent, stmt))
    return;
  IlNode *eval = new_stmt_node(52);
  eval->flags |= NODE_KEEP;
  eval->data_type = node->data_type;
  eval->size = node->size;
  set_operand(eval, 0, node);
  eval->operand_count = 1;
  eval->height = static_cast<int16_t>(node->height + 1);
  eval->use_count = eval->ref_count = 1;
  // Each eval goes directly before `stmt`, hence behind those inserted earlier, which keeps the
  // order of the visits. The call node is shared: eval and parent both refer to it.
  il_insert_before(eval, stmt);
  // If `stmt` headed the list, the first eval becomes the new head; later ones leave it alone.
  if (*first == stmt)
    *first = eval;
  // With extended precision a floating result is kept in a temporary of its size.
  if (backend_options.opt_level < 3 || !backend_options.fp_extended_folding ||
      node->data_type != 11 || parent == nullptr || parent->opcode == 12 || parent->opcode == 26 ||
      select_services().sym_scalar_size(node->symbol, nullptr))
    return;
  IlSymbol *temp = frame_services().sym_new_temporary(cur_proc, 11, node->size);
  IlNode *store = store_to_temp(node, temp);
  il_insert_after(store, eval);
  // Each reference gets a load of its own and gives back one use of the call, so a parent that
  // uses the value twice ends up with two loads.
  for (int i = 0; i < parent->operand_count; ++i) {
    if (parent->operands[i] != node)
      continue;
    IlNode *load = load_of(temp);
    use(load);
    parent->operands[i] = load;
    --node->use_count;
    --node->ref_count;
  }
}

int32_t wc_stack_depth() { return wc_stmt.top + 1; }
IlNode *wc_stack_at(int32_t depth) { return slot(depth); }

// The stack's storage is kept between uses. If it exists already, `top` comes from
// StatementState's default, which has to mean empty just as the -1 of wc_stack_init does.
void wc_statements_reset() {
  wc_stmt = StatementState{};
  if (wc_stack.directory == nullptr)
    wc_stack_init();
}
