// A switch whose every case stores constants into the same places and then
// leaves the same way becomes loads from tables of those constants at the
// selector, the stores, and that one way out.
#include "flow_build.h"
#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "rule_build.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kMaxStores = 2;
// Tables above this many entries are left to the jump table.
constexpr int64_t kMaxEntries = 4096;

// What a case does: its stores, and where it goes after them.
struct CaseShape {
  IlNode *stores[kMaxStores] = {};
  int count = 0;
  IlSymbol *end_label = nullptr; // a jump to it or a fall into it
  IlNode *end_return = nullptr;  // or a return
};

bool is_pattern_store(const IlNode *s) {
  if (s == nullptr || (s->opcode != 12 && s->opcode != 26 && s->opcode != 77))
    return false;
  if (s->opcode == 77 ? s->operand_count != 1 : s->operand_count < 1)
    return false;
  const IlNode *v = s->operands[0];
  return v != nullptr && v->opcode == 27 && opt_is_int_type(s->data_type) &&
         (s->size == 1 || s->size == 2 || s->size == 4) && v->size == s->size &&
         !(s->flags & (0x30 | NODE_DOOMED)); // bits 4 and 5: stores that must stay
}

// The block whose leading statements (past transparent ones) begin with
// `label_stmt`.
IlBlock *block_starting_with(IlNode *label_stmt) {
  for (IlBlock *b = walk_first_block(); b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (s == label_stmt)
        return b;
      if (!flow_is_transparent(s))
        break;
    }
  return nullptr;
}

bool shape_of(IlSymbol *label, CaseShape &shape) {
  LabelExt *ext = label != nullptr ? label->label() : nullptr;
  if (ext == nullptr || ext->statement == nullptr || ext->statement->opcode != 33)
    return false;
  IlBlock *block = block_starting_with(ext->statement);
  if (block == nullptr || block == walk_state.cur_block)
    return false;
  IlNode *s = il_next_real_stmt(ext->statement);
  while (shape.count < kMaxStores && is_pattern_store(s)) {
    shape.stores[shape.count++] = s;
    s = il_next_real_stmt(s);
  }
  if (shape.count == 0)
    return false;
  if (s == nullptr) {
    IlBlock *next = block->next;
    if (next == nullptr || next->first == nullptr || next->first->opcode != 33)
      return false;
    shape.end_label = next->first->symbol;
    return shape.end_label != nullptr;
  }
  if (s->opcode == 10) {
    shape.end_label = s->symbol;
    return s->symbol != nullptr;
  }
  if (s->opcode == 31 && s->operand_count == 0) {
    shape.end_return = s;
    return true;
  }
  return false;
}

bool same_place(const IlNode *a, const IlNode *b) {
  if (a->opcode != b->opcode || a->size != b->size || a->data_type != b->data_type)
    return false;
  switch (a->opcode) {
  case 12:
    return a->symbol == b->symbol && a->value2 == b->value2;
  case 26:
    return a->value2 == b->value2 && a->operand_count == 2 && b->operand_count == 2 &&
           il_trees_equal(a->operands[1], b->operands[1]);
  default: // 77: the procedure's result
    return a->value2 == b->value2 && a->symbol == b->symbol;
  }
}

bool same_shape(const CaseShape &a, const CaseShape &b) {
  if (a.count != b.count || a.end_label != b.end_label ||
      (a.end_return == nullptr) != (b.end_return == nullptr))
    return false;
  if (a.end_return != nullptr && a.end_return->value1 != b.end_return->value1)
    return false;
  for (int i = 0; i < a.count; ++i)
    if (!same_place(a.stores[i], b.stores[i]))
      return false;
  return true;
}

// Whether the selector may read what a store before the last one writes:
// the stores then run before the last table load.
bool selector_reads(const IlNode *tree, const IlNode *store) {
  if (tree == nullptr)
    return false;
  switch (tree->opcode) {
  case 30:
  case 130:
    if (store->opcode == 12 && tree->symbol == store->symbol)
      return true;
    break;
  case 6:
  case 39:
  case 41:
    if (store->opcode != 77)
      return true;
    break;
  default:
    break;
  }
  for (int i = 0; i < tree->operand_count; ++i)
    if (selector_reads(tree->operands[i], store))
      return true;
  return false;
}

void put_value(std::vector<uint8_t> &bytes, int64_t index, int32_t size, int64_t value) {
  for (int32_t k = 0; k < size; ++k)
    bytes[static_cast<size_t>(index * size + k)] = static_cast<uint8_t>(value >> (8 * k));
}

// table[selector], of the store's size and type.
IlNode *table_load(IlSymbol *table, IlNode *selector, const IlNode *store) {
  IlNode *address = il_new_node(29, 2);
  address->symbol = table;
  address->sym_class = table->storage_class;
  address->data_type = 4;
  address->size = 4;
  address->use_count = address->ref_count = 1;
  address->height = 1;
  address->pass_stamp = opt_pass_number;
  IlNode *index = rb_take(selector);
  if (index->size != 4)
    index = rb_node(65, 6, 4, index);
  // The element's offset added to the table's address; selection takes the
  // product as a scaled index.
  if (store->size != 1)
    index = rb_node(16, 6, 4, opt_new_const(6, 4, store->size), index);
  IlNode *element = rb_node(94, 4, 4, index, address);
  IlNode *load = rb_node(6, store->data_type, store->size, element);
  load->line = store->line;
  return load;
}

// A copy of the pattern store whose value is `value`.
IlNode *store_of(const IlNode *pattern, IlNode *value, uint16_t line) {
  IlNode *copy = il_copy_tree(const_cast<IlNode *>(pattern));
  copy->next = copy->prev = nullptr;
  il_release_node(copy->operands[0], true);
  copy->operands[0] = value;
  copy->line = line;
  il_compute_height(copy);
  return copy;
}

// Walks a statement put in before the current one through its rules.
void walk_new_stmt(IlNode *s) {
  IlNode *current = walk_state.cur_stmt;
  walk_state.cur_stmt = s;
  if (walk_tree(s, -1) == nullptr)
    opt_delete_tree(s, true, false);
  walk_state.cur_stmt = current;
}

} // namespace

IlNode *walk_switch_to_table(IlNode *w) {
  if (!(opt_state.pass_flags & OPT_STAGE_TWO) || (opt_state.pass_flags & OPT_INLINE_PREPASS) ||
      w->attach_kind != ATTACH_CASE_LIST || w->operand_count == 0 || w->operands[0]->opcode == 27 ||
      w->value1 < 0 || w->value1 >= kMaxEntries)
    return nullptr;
  IlNode *selector = w->operands[0];
  if (!opt_is_int_type(selector->data_type) || selector->size > 4)
    return nullptr;
  int64_t entries = static_cast<int64_t>(w->value1) + 1;
  std::vector<IlSymbol *> label_at(static_cast<size_t>(entries), nullptr);
  auto *cases = static_cast<CaseRecord *>(w->attach);
  if (cases == nullptr)
    return nullptr;
  for (CaseRecord *c = cases; c != nullptr; c = c->link) {
    if (c->label == nullptr || c->words[0] < 0 || c->words[1] < c->words[0] ||
        c->words[1] >= entries)
      return nullptr;
    for (int64_t i = c->words[0]; i <= c->words[1]; ++i)
      label_at[static_cast<size_t>(i)] = c->label;
  }
  // Indexes between the cases go to the default, which must then fit too.
  bool gaps = false;
  for (IlSymbol *l : label_at)
    gaps = gaps || l == nullptr;
  CaseShape pattern;
  if (!shape_of(cases->label, pattern))
    return nullptr;
  CaseShape fallback;
  if (gaps && (!shape_of(w->symbol, fallback) || !same_shape(pattern, fallback)))
    return nullptr;
  std::vector<std::pair<IlSymbol *, CaseShape>> shapes;
  std::vector<const CaseShape *> shape_at(static_cast<size_t>(entries), &fallback);
  shapes.reserve(static_cast<size_t>(entries));
  for (size_t i = 0; i < label_at.size(); ++i) {
    if (label_at[i] == nullptr)
      continue;
    const CaseShape *found = nullptr;
    for (const auto &[label, shape] : shapes)
      if (label == label_at[i])
        found = &shape;
    if (found == nullptr) {
      CaseShape shape;
      if (!shape_of(label_at[i], shape) || !same_shape(pattern, shape))
        return nullptr;
      shapes.emplace_back(label_at[i], shape);
      found = &shapes.back().second;
    }
    shape_at[i] = found;
  }
  for (int k = 0; k + 1 < pattern.count; ++k)
    if (selector_reads(selector, pattern.stores[k]))
      return nullptr;
  // One table per store, its entries in index order.
  for (int k = 0; k < pattern.count; ++k) {
    const IlNode *store = pattern.stores[k];
    std::vector<uint8_t> bytes(static_cast<size_t>(entries * store->size), 0);
    for (int64_t i = 0; i < entries; ++i)
      put_value(bytes, i, store->size, opt_const_value(shape_at[i]->stores[k]->operands[0]));
    IlSymbol *table =
        sym_define_static_item(0, 13, 1, static_cast<uint32_t>(bytes.size()), 1, bytes.data());
    table->flags |= SYM_VALUE_TABLE;
    IlNode *s = store_of(store, table_load(table, selector, store), w->line);
    il_insert_before(s, w);
    walk_new_stmt(s);
  }
  IlNode *end;
  if (pattern.end_return != nullptr) {
    end = il_copy_tree(pattern.end_return);
    end->next = end->prev = nullptr;
  } else {
    end = il_new_jump(pattern.end_label);
    end->size = 4;
    end->data_type = 4;
  }
  end->line = w->line;
  walk_replace_stmt(w, end);
  return end;
}
