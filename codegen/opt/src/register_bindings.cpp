// Register binding lists (IL code 132): a transparent statement whose chain
// of items, linked through operand 1, names the registers that hold
// variables from its place on. One list holds registers of one class.
#include "opt/register_bindings.h"

#include "il/il.h"
#include "select/insn.h"
#include "select/select.h"
#include "symbols/symbol.h"

namespace {

bool transparent(const IlNode *s) {
  return (il_attr_table[s->opcode].attributes & IL_TRANSPARENT) != 0;
}

bool list_is_floating(const IlNode *list) {
  return opt_is_floating_register(static_cast<uint8_t>(list->value1));
}

IlNode *new_item(IlSymbol *symbol, int32_t offset, uint32_t flag, uint8_t register_code,
                 uint16_t line) {
  // Room for one operand, the link to the next item. The height of 1 is right for the last item of
  // a chain; whoever appends the item must raise those before it.
  IlNode *item = il_new_node(132, 1);
  item->symbol = symbol;
  item->sym_class = symbol != nullptr ? symbol->storage_class : 0;
  item->data_type = symbol != nullptr ? symbol->data_type : 0;
  item->size = symbol != nullptr ? symbol->size : 0;
  item->value1 = register_code;
  item->value2 = offset;
  il_set_value3(item, static_cast<int32_t>(flag));
  item->use_count = item->ref_count = 1;
  item->height = 1;
  item->pass_stamp = opt_pass_number;
  item->line = line;
  return item;
}

// The first statement of the list that holds `s`.
IlNode *list_first(IlNode *s) {
  while (s->prev->next == s)
    s = s->prev;
  return s;
}

// Past the line statements and parameter declarations that follow the entry.
IlNode *after_entry_declarations(IlNode *entry) {
  // Steps over the line statements (37) first and then the declarations (11). Without either, the
  // answer is the entry itself.
  IlNode *position = entry;
  while (position->next != nullptr && position->next->opcode == 37)
    position = position->next;
  while (position->next != nullptr && position->next->opcode == 11)
    position = position->next;
  return position;
}

// The binding list of the class in the transparent run around `position`.
IlNode *find_list(IlNode *position, bool floating) {
  // Backs up to the start of the transparent run, then searches forward. `position` itself may be
  // a real statement, which is why the forward loop lets it through by name.
  IlNode *start = position;
  IlNode *first = list_first(position);
  while (start != first && transparent(start->prev))
    start = start->prev;
  for (IlNode *s = start; s != nullptr && (s == position || transparent(s)); s = s->next)
    if (s->opcode == 132 && list_is_floating(s) == floating)
      return s;
  return nullptr;
}

} // namespace

bool opt_is_floating_register(uint8_t register_code) {
  return register_code >= HW_ST0 && register_code < HW_ST0 + 8;
}

// Describes the same variable, offset, type and size as `like`, but read from the register. `like`
// is left unchanged, and the new node carries one use for the caller to place.
IlNode *opt_new_register_load(const IlNode *like, uint8_t register_code) {
  IlNode *reg = il_new_node(130, 2);
  reg->symbol = like->symbol;
  reg->sym_class = like->symbol != nullptr ? like->symbol->storage_class : 0;
  reg->value1 = register_code;
  reg->value2 = like->value2;
  reg->data_type = like->data_type;
  reg->size = like->size;
  reg->use_count = reg->ref_count = 1;
  reg->height = 1;
  reg->line = like->line;
  return reg;
}

uint32_t opt_binding_flag(const IlNode *item) { return static_cast<uint32_t>(il_value3(item)); }

// Adds to the list of the register's class near `position`, or starts one right after it. A
// position at the procedure entry is first moved behind the parameter declarations; the place used
// is returned so that the caller can continue from it.
IlNode *opt_record_register_binding(IlNode *position, IlSymbol *symbol, int32_t offset,
                                    IlBlock *block, uint32_t flag, uint8_t register_code) {
  IlNode *real = il_first_real_stmt(position);
  if (real != nullptr && real->opcode == 40 && (position == block->first || position == real))
    position = after_entry_declarations(real);
  bool floating = opt_is_floating_register(register_code);
  if (IlNode *list = find_list(position, floating)) {
    IlNode *last = nullptr;
    for (IlNode *item = list;; item = item->operands[0]) {
      // A register has at most one item in a list, so a second record for it appends nothing.
      if (item->value1 == register_code) {
        il_set_value3(item, static_cast<int32_t>(flag));
        return position;
      }
      last = item;
      if (item->operand_count == 0)
        break;
    }
    IlNode *item = new_item(symbol, offset, flag, register_code, position->line);
    last->operands[0] = item;
    last->operand_count = 1;
    // An item's height counts the items from it to the end: a chain with heights 2, 1 becomes 3,
    // 2, 1.
    for (IlNode *i = list; i != item; i = i->operands[0])
      ++i->height;
    return position;
  }
  IlNode *list = new_item(symbol, offset, flag, register_code, position->line);
  il_insert_after(list, position);
  return position;
}

// True means that the list is of the other register class and was not searched. False covers both
// an item taken out and no item for this symbol and offset.
bool il_unbind_register(IlSymbol *symbol, int32_t offset, IlNode *list, IlBlock *block) {
  bool floating_symbol = symbol != nullptr && symbol->data_type == 11;
  if (list_is_floating(list) != floating_symbol)
    return true;
  IlNode *before = nullptr;
  IlNode *item = list;
  while (item->symbol != symbol || item->value2 != offset) {
    if (item->operand_count == 0)
      return false;
    before = item;
    item = item->operands[0];
  }
  IlNode *after = item->operand_count != 0 ? item->operands[0] : nullptr;
  if (before != nullptr) {
    before->operands[0] = after;
    before->operand_count = after != nullptr ? 1 : 0;
    // Only the items ahead of the removed one get shorter: taking the middle out of 3, 2, 1 leaves
    // 2, 1. When the head goes, the rest already have the right heights.
    for (IlNode *i = list; i != after; i = i->operands[0])
      --i->height;
  } else if (after != nullptr) {
    // The next item becomes the statement.
    il_insert_after(after, item);
    // Comes after the insertion, which needs `item` still in the block as its anchor.
    il_unlink_stmt(item, block);
  } else {
    il_unlink_stmt(item, block);
  }
  // Cuts the link to the rest of the chain, which lives on, before the node is released.
  item->operand_count = 0;
  il_release_node(item, false);
  return false;
}

int opt_call_x87_kept(const IlNode *call) {
  const IlSymbol *s = call->symbol;
  const ProcExt *p = s != nullptr ? s->proc() : nullptr;
  if (p == nullptr)
    return 0;
  // The first source that applies gives the answer: the builtin's description, then the
  // procedure's own call information, then its linkage. A call without a procedure symbol answers
  // 0, as does a builtin without a description.
  if (call->opcode == 39 && p->builtin_index != 0) {
    const BuiltinDesc *b = select_services().builtin(p->builtin_index);
    return b != nullptr ? b->free_fp_slots : 0;
  }
  if (p->call_info != nullptr)
    return p->call_info->bytes[9];
  return static_cast<int>(select_services().linkage(p->linkage)->word4);
}
