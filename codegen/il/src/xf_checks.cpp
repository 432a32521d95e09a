// Run-time check statements: calls of the check routines, or a conditional
// jump to an out-of-line block that calls the error routine.
#include "il/transform1.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "symbols/symbol.h"

#include <cstdlib>

namespace {

// A check's symbol is either a label to jump to or the error routine to call; chk_lower and
// error_block depend on telling the two apart.
bool is_label(const IlSymbol *s) { return s->label() != nullptr; }

// Builds the call but does not insert it. The operand is attached without counting a new
// reference, so the caller must hand one over: the nil check gives up the one held by its
// statement, the division check takes a fresh one with xf_use.
IlNode *check_call(const char *name, IlNode *operand, const IlNode *check) {
  IlSymbol *routine = sym_find_or_add_external(name, 9, 66, 0, 4, 4);
  IlNode *k = xf_new(39, 1, 4, 4);
  k->symbol = routine;
  xf_set_operand(k, 0, operand);
  k->height = static_cast<int16_t>(operand->height + 1);
  ListCell *list = list_new_cell(routine);
  list->flags = ALIAS_READ;
  // The cells are copied, since chk_lower afterwards releases the check or drops its alias list.
  if (!is_label(check->symbol) && check->value2 > 0 && xf_aliases(check) != nullptr)
    list_append(&list, list_copy(xf_aliases(check)));
  k->attach = list;
  k->attach_kind = ATTACH_ALIAS_LIST;
  return k;
}

// The out-of-line block: label, [line], call of the error routine, return.
void error_block(IlNode *q, IlSymbol *label) {
  IlSymbol *routine = q->symbol;
  IlNode *head = il_new_label_stmt(label);
  head->next = nullptr;
  // The first statement's prev leads to the last one, so a list of one statement points to itself.
  head->prev = head;
  if (backend_options.source_language == 8 && xf_last_line_stmt != nullptr) {
    IlNode *line = il_new_node(37, 0);
    il_copy_node(line, xf_last_line_stmt);
    // The copy brings along the counts and links of a statement that is still in use elsewhere;
    // they must be reset before it joins this list.
    line->use_count = line->ref_count = 1;
    line->next = line->prev = nullptr;
    il_append_stmt(&head, line);
  }
  IlNode *call;
  // A routine with a base symbol is called through the value read from that symbol, which is the
  // call's single operand; otherwise the call names the routine directly and has no operand.
  if (routine->base != nullptr) {
    call = xf_new(41, 1, 16, 0);
    xf_set_operand(call, 0, xf_reference(routine->base, 2, 4, ALIAS_READ));
    call->height = 2;
  } else {
    call = xf_new(39, 0, 16, 0);
  }
  call->symbol = routine;
  call->sym_class = routine->proc() != nullptr ? routine->proc()->linkage : 0;
  if (backend_options.opt_level >= 3 && xf_aliases(q) != nullptr) {
    call->attach = list_copy(xf_aliases(q));
    call->attach_kind = ATTACH_ALIAS_LIST;
  }
  il_append_stmt(&head, call);
  IlNode *ret = xf_new(31, 0, 0, 0);
  ret->value1 = 1;
  il_append_stmt(&head, ret);
  IlBlock *nb = il_new_block();
  nb->first = head;
  IlBlock *last_block = proc_last_block(xf_first_block);
  if (last_block == xf_first_block) {
    // A procedure of one block: the error block follows it.
    nb->prev = last_block;
    last_block->next = nb;
    // The first block's prev names the last block, which is now the new one.
    xf_first_block->prev = nb;
  } else {
    // The block goes in front of the last one, which stays last, so the first block's backward
    // link remains right.
    nb->prev = last_block->prev;
    nb->next = last_block;
    last_block->prev->next = nb;
    last_block->prev = nb;
  }
}

} // namespace

// Replaces the check by a call, by an evaluation of the division it guards, or by a conditional
// jump, and returns the statement that took its place. The operands move to the new statement, so
// a check that is released without them must have its operand count cleared first.
IlNode *chk_lower(IlNode *q, IlBlock *block) {
  if (q->symbol == nullptr)
    msg_cannot_generate();
  int kind = q->value1;
  if (kind == 4 && !is_label(q->symbol)) {
    const ProcExt *p = q->symbol->proc();
    if (p == nullptr || !(proc_flag_word(p) & PF_NEVER_RETURNS))
      msg_cannot_generate();
  }
  IlNode *op1 = q->operands[0];
  if (op1->opcode == 65 && op1->operand_count > 0 &&
      (il_attr_table[op1->operands[0]->opcode].attributes & IL_RELATIONAL)) {
    IlNode *rel = op1->operands[0];
    // A conversion with other users lives on and keeps its reference of the relation, so the check
    // needs one of its own; a conversion used only here passes its reference on.
    if (op1->use_count > 1)
      xf_use(rel);
    q->operands[0] = rel;
    il_release_node(op1, false);
    op1 = rel;
  }
  bool level3 = backend_options.opt_level >= 3;
  if (backend_options.chk_nil_by_call && level3 && kind == 4) {
    IlNode *k = check_call("__CHK_NIL", op1, q);
    xf_insert_before(k, q, block);
    il_unlink_stmt(q, block);
    q->operand_count = 0;
    il_release_node(q, false);
    return k;
  }
  // Only a comparison of a value with a 64-bit zero constant in operand 0 qualifies. If no
  // suitable division by that value is found after the check, the code falls through to the jump
  // form.
  if (backend_options.chk_div_by_call && level3 && kind == 6 && op1->opcode == 23 &&
      op1->operand_count == 2 && op1->operands[0]->opcode == 27 && op1->operands[0]->value1 == 0 &&
      op1->operands[0]->value2 == 0 && op1->operands[1] != nullptr) {
    IlNode *d = op1->operands[1];
    IlNode *t = il_find_tree_containing(q->next, d, false);
    IlParent p = t != nullptr ? il_find_parent(t, d, false) : IlParent{nullptr, -1};
    if (p.parent != nullptr && (p.parent->opcode == 14 || p.parent->opcode == 15) && p.index == 0 &&
        (p.parent->size <= 4 || std::getenv("OBE_NEW_DIVMOD64") != nullptr)) {
      IlNode *k = check_call("__CHK_DIV", xf_use(d), q);
      xf_insert_before(k, q, block);
      // When the division stands in the very next real statement, the call alone suffices.
      // Otherwise the check itself becomes an evaluation of the division, right behind the call,
      // and the later statement shares that node.
      if (t == il_next_real_stmt(q)) {
        il_unlink_stmt(q, block);
        il_release_node(q, true);
        return k;
      }
      il_release_node(op1, true);
      IlNode *div = p.parent;
      q->opcode = 52;
      q->symbol = nullptr;
      xf_drop_aliases(q);
      q->value1 = q->value2 = 0;
      q->size = div->size;
      q->data_type = div->data_type;
      q->operands[0] = xf_use(div);
      q->operand_count = 1;
      il_compute_height(q);
      return q;
    }
  }
  IlSymbol *label = is_label(q->symbol) ? q->symbol : sym_new_block_label();
  IlNode *j;
  if (kind == 2 || kind == 3) {
    IlNode *r = xf_new(kind == 2 ? 20 : 22, 2, 6, 1);
    xf_set_operand(r, 0, op1);
    xf_set_operand(r, 1, q->operands[1]);
    // The relation has the same two operands as the check and so the same height; the jump lies
    // one above it. Below, the jump takes the check's only operand directly and inherits the
    // height unchanged.
    r->height = q->height;
    j = xf_new(9, 1, 4, 4);
    xf_set_operand(j, 0, r);
    j->height = static_cast<int16_t>(r->height + 1);
  } else if (kind == 4 || kind == 6) {
    j = xf_new(8, 1, 4, 4);
    xf_set_operand(j, 0, op1);
    j->height = q->height;
  } else {
    msg_cannot_generate();
  }
  j->symbol = label;
  xf_insert_before(j, q, block);
  il_unlink_stmt(q, block);
  xf_jump_condition(j); // a pointer or flag becomes its compare with zero
  // The block is built from the check's symbol and aliases, so this must come before the check is
  // released.
  if (!is_label(q->symbol))
    error_block(q, label);
  q->operand_count = 0; // the operands moved to the jump
  il_release_node(q, false);
  return j;
}
