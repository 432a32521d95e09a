// Tree utilities: copies, parents, calls, jumps, labels and compare-with-zero.
#include "il/il.h"

#include "driver/options.h"
#include "opt/lists.h"
#include "select/select.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <cstdlib>
#include <cstring>

// Builds, copies, searches and rewrites the trees that hang below statement nodes. Nodes link to
// operands but not back, so a parent is found by walking down from a root. An operand may have
// several parents, and use_count and ref_count record them, so code that adds a parent raises
// both. il_copy_node duplicates one node and il_copy_tree recurses over it; the replace functions
// prune their walk by node height.
IlSymbol *il_float_zero = nullptr;
// Compared with a node's pass_stamp to tell whether the current pass has dealt with it; a pass
// raises it before it starts, so older stamps stop matching.
int32_t opt_pass_number = 0;

namespace {

bool is_call(const IlNode *n) { return n->opcode == 39 || n->opcode == 41; }

// With builtins false, a plain direct call drops out of the count when its routine has a nonzero
// builtin index and flag 0x02 in the service table.
bool counted_call(const IlNode *n, bool builtins) {
  if (!is_call(n))
    return false;
  if (builtins || !il_is_plain_direct_call(n))
    return true;
  const ProcExt *p = n->symbol->proc();
  uint32_t index = p ? p->builtin_index : 0;
  // Index 0 means no builtin, so the table is asked only about nonzero indexes.
  return index == 0 || !(select_services().builtin(index)->flags & 0x02);
}

IlNode *zero_constant(int32_t size, uint8_t data_type) {
  IlNode *z = il_new_node(27, 2);
  z->data_type = data_type;
  z->size = size;
  return z;
}

} // namespace

// Looks at the statement itself or at the first operand of an opcode-52 statement; a call nested
// deeper is not counted. A null block gives 0.
int il_count_calls(IlBlock *block, bool builtins) {
  int count = 0;
  for (IlNode *s = block ? block->first : nullptr; s != nullptr; s = s->next) {
    IlNode *n = s->opcode == 52 && s->operand_count ? s->operands[0] : s;
    if (counted_call(n, builtins))
      ++count;
  }
  return count;
}

// Depth-first search that gives the parent and the operand index, or {nullptr, -1}; the root
// itself has no parent here. With shared set, operands used twice or more are not entered, yet
// they can still match, because the comparison comes first.
IlParent il_find_parent(IlNode *tree, IlNode *node, bool shared) {
  if (tree == nullptr)
    return {nullptr, -1};
  for (int i = 0; i < tree->operand_count; ++i) {
    IlNode *op = tree->operands[i];
    if (op == node)
      return {tree, i};
    if (op == nullptr || (shared && op->use_count >= 2))
      continue;
    IlParent found = il_find_parent(op, node, shared);
    if (found.parent != nullptr)
      return found;
  }
  return {nullptr, -1};
}

// Follows the jump's label to the first statement that is not transparent and returns it if its
// opcode is 31; reaching the end of the list gives null.
IlNode *il_jump_to_return(IlNode *jump) {
  if (jump == nullptr || jump->symbol == nullptr || jump->symbol->label() == nullptr)
    return nullptr;
  IlNode *label = jump->symbol->label()->statement;
  for (IlNode *s = label ? label->next : nullptr; s != nullptr; s = s->next) {
    if (il_attr_table[s->opcode].attributes & IL_TRANSPARENT)
      continue;
    return s->opcode == 31 ? s : nullptr;
  }
  return nullptr;
}

bool il_is_plain_direct_call(const IlNode *node) {
  return node->opcode == 39 && node->symbol != nullptr &&
         (node->sym_class == 0 || node->sym_class == node->symbol->storage_class);
}

// The zero is looked for in operand 0, where il_new_compare_zero puts it.
bool il_is_compare_with_zero(const IlNode *node) {
  if (node == nullptr || node->opcode != 18 || node->operand_count < 1)
    return false;
  const IlNode *op = node->operands[0];
  // Both value words count: value1 = 0 with value2 = 1 is a nonzero 64-bit constant.
  if (op->opcode == 27 && op->value1 == 0 && op->value2 == 0)
    return true;
  return op->opcode == 30 && op->data_type == 11 && il_float_zero != nullptr &&
         op->symbol == il_float_zero;
}

IlNode *il_new_jump(IlSymbol *label) {
  IlNode *n = il_new_node(10, 2);
  n->symbol = label;
  n->data_type = 4;
  n->size = 4;
  n->use_count = n->ref_count = 1;
  return n;
}

IlNode *il_new_label_stmt(IlSymbol *label) {
  if (label == nullptr)
    label = sym_new_block_label();
  IlNode *n = il_new_node(33, 2);
  n->symbol = label;
  n->data_type = 4;
  n->size = 4;
  n->use_count = n->ref_count = 1;
  // Ties the label record to its statement, which is how il_jump_to_return gets from a jump to its
  // target.
  if (label->label() != nullptr)
    label->label()->statement = n;
  return n;
}

IlNode *il_new_fence_call() {
  IlSymbol *fence = sym_find_or_add_external("__fence", 7, 66, 0, 0, 16);
  IlNode *n = il_new_node(39, 0);
  n->symbol = fence;
  n->sym_class = fence->storage_class;
  n->data_type = 16;
  n->size = 0;
  // From level 3 on, alias lists are consulted, so the call carries one that marks the fence
  // symbol as read and written.
  if (backend_options.opt_level >= 3) {
    ListCell *cell = list_new_cell(fence);
    cell->flags = ALIAS_READ | ALIAS_WRITTEN;
    n->attach = cell;
    n->attach_kind = ATTACH_ALIAS_LIST;
  }
  return n;
}

IlNode *il_new_compare_zero(IlNode *node) {
  IlNode *zero;
  if (node->data_type == 11 && il_float_zero != nullptr) {
    zero = il_new_node(30, 2);
    zero->symbol = il_float_zero;
    zero->sym_class = il_float_zero->storage_class;
    zero->data_type = 11;
    zero->size = 4;
    // The zero symbol has 4 bytes, so for an 8-byte operand it is widened by a conversion node to
    // make both sides equal in size.
    if (node->size > 4) {
      IlNode *cvt = il_new_node(65, 2);
      cvt->data_type = 11;
      cvt->size = node->size;
      cvt->operands[0] = zero;
      cvt->operand_count = 1;
      ++zero->use_count;
      ++zero->ref_count;
      il_compute_height(cvt);
      zero = cvt;
    }
  } else {
    zero = zero_constant(node->size, node->data_type);
  }
  IlNode *eq = il_new_node(18, 2);
  eq->data_type = 6;
  eq->size = 1;
  eq->operands[0] = zero;
  eq->operands[1] = node;
  eq->operand_count = 2;
  // The new comparison is one more parent for both operands, on top of those that node already
  // has.
  for (IlNode *op : {zero, node}) {
    ++op->use_count;
    ++op->ref_count;
    op->pass_stamp = opt_pass_number;
  }
  eq->pass_stamp = opt_pass_number;
  il_compute_height(eq);
  return eq;
}

// Copies the node's fields, counts and links included, while d keeps its own operand array.
// Operand pointers end up shared without a raised count, which is left to the caller.
void il_copy_node(IlNode *d, const IlNode *s) {
  IlNode **operands = d->operands;
  uint16_t room = d->operand_room;
  std::memcpy(static_cast<void *>(d), s, sizeof(IlNode));
  d->operands = operands;
  d->operand_room = room;
  // The operand count was copied too, so with less room than s has operands the caller must set it
  // afterwards, as copy_of does.
  for (int i = 0; i < s->operand_count && i < room; ++i)
    d->operands[i] = s->operands[i];
  if (s->extra != nullptr) {
    // Cleared first so that the setters cannot reach the source's record through d.
    d->extra = nullptr;
    il_set_value3(d, s->extra->value3);
    il_set_value4(d, s->extra->value4);
  }
  // These lists are duplicated so that a change to one node's list leaves the other's alone.
  if (s->attach_kind == ATTACH_ALIAS_LIST) {
    d->attach = list_copy(static_cast<const ListCell *>(s->attach));
  } else if (s->attach_kind == ATTACH_CASE_LIST) {
    CaseRecord *head = nullptr;
    CaseRecord **tail = &head;
    PoolClass *cls = pool_size_class(sizeof(CaseRecord));
    for (auto *c = static_cast<const CaseRecord *>(s->attach); c != nullptr; c = c->link) {
      auto *copy = static_cast<CaseRecord *>(pool_class_alloc(cls));
      *copy = *c;
      copy->link = nullptr;
      *tail = copy;
      tail = &copy->link;
    }
    d->attach = head;
  }
}

// A subtree with two parents is copied once for each, so the result is a pure tree with counts of
// 1.
IlNode *il_copy_tree(IlNode *node) {
  if (node == nullptr)
    return nullptr;
  IlNode *copy = il_new_node(node->opcode, node->operand_count);
  il_copy_node(copy, node);
  for (int i = 0; i < node->operand_count; ++i)
    copy->operands[i] = il_copy_tree(node->operands[i]);
  copy->use_count = copy->ref_count = 1;
  return copy;
}

namespace {

// Continues after a match, since the old node may occur in several places. Heights must be
// current: a subtree no higher than the old node cannot contain it and is skipped.
bool replace_below(IlNode *tree, IlNode *old_node, int16_t old_height, IlNode *new_node) {
  bool replaced = false;
  for (int i = 0; i < tree->operand_count; ++i) {
    IlNode *op = tree->operands[i];
    if (op == nullptr)
      continue;
    if (op == old_node) {
      tree->operands[i] = new_node;
      // Counted before the old node is released, which matters when the new node lies below the
      // old one.
      ++new_node->use_count;
      ++new_node->ref_count;
      il_release_node(old_node, true);
      replaced = true;
    } else if (op->height > old_height && replace_below(op, old_node, old_height, new_node)) {
      replaced = true;
    }
  }
  return replaced;
}

bool names_symbol(const IlNode *node, ListCell *symbols, bool aliases) {
  if (node->symbol != nullptr && list_find(node->symbol, symbols) != nullptr)
    return true;
  if (aliases && node->attach_kind == ATTACH_ALIAS_LIST)
    for (auto *c = static_cast<ListCell *>(node->attach); c != nullptr; c = c->next)
      if (list_find(c->value, symbols) != nullptr)
        return true;
  return false;
}

bool uses_symbols(const IlNode *tree, ListCell *symbols, bool aliases) {
  if (names_symbol(tree, symbols, aliases))
    return true;
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr && uses_symbols(tree->operands[i], symbols, aliases))
      return true;
  return false;
}

} // namespace

// Only operands are exchanged, so a tree that is itself the old node stays unchanged and the
// result is false.
bool il_replace_subtree(IlNode *tree, IlNode *old_node, IlNode *new_node) {
  if (tree == nullptr || old_node == nullptr || new_node == nullptr || old_node == new_node)
    return false;
  // The height is read once: the node may be freed by the first replacement.
  return replace_below(tree, old_node, old_node->height, new_node);
}

bool il_tree_uses_symbols(IlNode *tree, ListCell *symbols) {
  if (tree == nullptr || symbols == nullptr)
    return false;
  return uses_symbols(tree, symbols, backend_options.opt_level >= 3);
}
