// Transform #1: the walk over every statement tree and the tree rewrites.
#include "il/transform1.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "il/lli.h"
#include "il/transforms.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <cstring>
#include <string_view>

// Walks every statement tree of a procedure, operands before parents, and rewrites nodes by
// opcode; statement handlers then finish the root. A shared node is rewritten once: xf_replace
// records a substitute for the parents still to come, while xf_keep counts those parents in
// xf_shared_visits so that they skip the node. Rewrites may insert statements ahead of xf_cur_stmt
// or split the block being walked. Entries and parameters are handled in a second loop, once all
// trees are done. The state sits in globals that xf_reset clears together with the replacement
// list.
IlNode *xf_cur_stmt = nullptr;
LinkCell *xf_shared_visits = nullptr;
IlNode *xf_last_line_stmt = nullptr;
IlSymbol *tls_index_routine = nullptr;
IlSymbol *xf_return_temp = nullptr;

namespace {

// Cached answer of proc_last_block. Null means the chain must be searched again, so code that
// links a new block has to clear it.
IlBlock *g_last_block = nullptr;

// The routine a call names, or null.
ProcExt *proc_of(const IlSymbol *s) { return s != nullptr ? s->proc() : nullptr; }

// Sets flag bits on one procedure (xf_mark_proc marks its primary entry too).
void mark_flags(IlSymbol *proc, uint32_t bits) {
  if (ProcExt *p = proc_of(proc))
    proc_set_flags(p, bits);
}

// Clears the bit on cur_proc and, when cur_proc carries attribute 0x1, on entry_proc too, the same
// pair that xf_mark_proc marks.
void clear_inlinable() {
  if (cur_proc != nullptr)
    cur_proc->attributes &= ~0x00000002u;
  if (cur_proc != nullptr && (cur_proc->attributes & 0x1) && entry_proc != nullptr)
    entry_proc->attributes &= ~0x00000002u;
}

// Rounds each argument up to the alignment before adding it. Operand 0 of an opcode 41 call is the
// call target and is left out. With alignment 2, arguments of 1, 4 and 3 bytes give 2 + 4 + 4 =
// 10.
int32_t argument_bytes(const IlNode *call, int32_t alignment) {
  int32_t total = 0;
  for (int i = call->opcode == 41 ? 1 : 0; i < call->operand_count; ++i) {
    const IlNode *a = call->operands[i];
    if (a != nullptr)
      total += (a->size + alignment - 1) / alignment * alignment;
  }
  return total;
}

void note_call(IlNode *call) {
  IlSymbol *f = call->symbol;
  if (f != nullptr && cur_proc != nullptr && cur_proc->level < f->level)
    xf_mark_proc(PF_NESTED | PF_CALLS_DEEPER);
  if (f != nullptr && (xf_linkage_flags(f) & 0x02)) {
    auto bytes = static_cast<uint16_t>(argument_bytes(call, 2));
    for (IlSymbol *p : {cur_proc, entry_proc})
      if (ProcExt *e = proc_of(p)) {
        e->arg_bytes = bytes;
        proc_set_flags(e, PF_ARG_BYTES);
      }
  }
  if (f != cur_proc) {
    // Only a plain call of a built-in used at every level keeps the
    // procedure inlinable (a built-in call carries the class 66 byte).
    bool builtin_ok = false;
    if (ProcExt *e = proc_of(f); e != nullptr && f->storage_class == 66 && e->builtin_index != 0)
      builtin_ok = (select_services().builtin(e->builtin_index)->flags & 0x02) != 0;
    if (!il_is_plain_direct_call(call) || !builtin_ok)
      clear_inlinable();
  }
  // Comes ahead of the linkage test, because a shared call must be noted for its other parents
  // whatever its linkage is.
  xf_keep(call);
  ProcExt *e = proc_of(f);
  if (e == nullptr || e->linkage != 26)
    return;
  int first = call->opcode == 41 ? 1 : 0;
  int n = call->operand_count - first;
  // Counts from the end, so size(1) is the last argument. Two arguments qualify when both have 8
  // bytes. Three or more qualify when the last two have 8 bytes each, or when they have 4 each and
  // follow one of 8. Sizes 8, 4, 4 qualify, while 8, 4 alone do not.
  auto size = [&](int from_end) { return call->operands[call->operand_count - from_end]->size; };
  bool turn = (n == 2 && size(1) == 8 && size(2) == 8) ||
              (n >= 3 &&
               ((size(2) == 4 && size(1) == 4 && size(3) == 8) || (size(2) == 8 && size(1) == 8)));
  // The new linkage is stored on the routine as well as on this call, and the routine's call info
  // is set up after that change.
  if (turn) {
    call->sym_class = 32;
    e->linkage = 32;
    sym_init_call_info(f);
  }
}

// Drops a conversion that changes neither type nor size, folds one over an integer constant, and
// keeps the rest.
IlNode *conversion(IlNode *n) {
  IlNode *x = n->operands[0];
  if (x->size == n->size && x->data_type == n->data_type) {
    // n's reference of x passes to this parent; later parents of a shared n
    // add their own through the replacement.
    xf_replace(n, x);
    return x;
  }
  if (x->opcode == 27 && xf_integer_like(x->data_type) && xf_integer_like(n->data_type) &&
      n->data_type != 22) {
    if (n->size >= 8 && x->size < 8)
      il_normalize_constant(x); // the high word extends the narrower value
    // The conversion node itself becomes the constant, so other parents of a shared node need no
    // replacement. Both value halves are copied before x is released.
    n->opcode = 27;
    n->value1 = x->value1;
    n->value2 = x->value2;
    n->height = 1;
    n->operand_count = 0;
    n->operands[0] = nullptr;
    il_release_node(x, true);
    il_normalize_constant(n);
    return xf_keep(n);
  }
  return xf_keep(n);
}

// A constant size of zero, bare or below one conversion, leaves the procedure unmarked. Otherwise
// it gets PF_ALLOCA and stops being inlinable.
void alloca_node(IlNode *n) {
  IlNode *x = n->operand_count > 0 ? n->operands[0] : nullptr;
  if (x != nullptr && x->opcode == 65 && x->operand_count > 0)
    x = x->operands[0];
  if (x != nullptr && x->opcode == 27 && x->value1 == 0)
    return;
  xf_mark_proc(PF_ALLOCA);
  clear_inlinable();
}

// Turns the negation into a compare of the operand with zero. The compare takes the size, type and
// height of the old node, so its parents see a value of the same kind.
IlNode *logical_not(IlNode *n) {
  IlNode *x = n->operands[0];
  IlNode *e = il_compare_with_zero(x);
  --x->use_count; // the not node's use passes to the compare
  --x->ref_count;
  e->size = n->size;
  e->data_type = n->data_type;
  e->height = n->height;
  xf_replace(n, e);
  return xf_relation_value(e);
}

// Picks the way a variable is read, and the first case that fits wins: a narrowed float, an
// address behind an import pointer, one held in a base pointer, thread storage, a bit-field, then
// a read at the declared type. What is left goes to xf_load_indirect as it stands.
IlNode *reference(IlNode *n, IlBlock *block) {
  IlSymbol *v = n->symbol;
  if (v == nullptr)
    return xf_keep(n);
  if (v->storage_attributes & 0x08000000)
    n->flags |= 0x00000001;
  if (n->data_type == 11 && n->size > 4 && (v->flags & 0x00000010))
    if (IlNode *k = xf_narrow_float(n))
      return k;
  if (IlSymbol *p = v->import_pointer; p != nullptr) {
    IlNode *l = xf_reference(p, 4, 4, ALIAS_READ);
    IlNode *d = xf_turned(n, 6, 1);
    xf_set_operand(d, 0, l);
    d->symbol = v;
    il_compute_height(d);
    xf_replace(n, d);
    return xf_load_indirect(d);
  }
  if (v->base != nullptr) { // read through the pointer that holds its address
    IlNode *l = xf_turned(n, 6, 1);
    xf_set_operand(l, 0, xf_reference(v->base, 4, 4, ALIAS_READ));
    il_compute_height(l);
    xf_replace(n, l);
    return xf_load_indirect(l);
  }
  // Thread storage: the address is combined from the result of the index call and the variable's
  // own node, and the value is then loaded through it.
  if (v->attributes & 0x00400000) {
    IlNode *q = xf_tls_call(xf_cur_stmt, block);
    IlNode *w = xf_turned(n, 29, 0);
    w->data_type = 4;
    w->size = 4;
    w->value2 = 0;
    w->value1 = 0;
    // The type 4 node goes second, which is the order xf_walk gives opcode 94 and the operand
    // il_address_refs follows.
    IlNode *u = xf_binary(94, q, w, 4, 4);
    u->value1 = 4;
    IlNode *l = xf_turned(n, 6, 1);
    xf_set_operand(l, 0, u);
    il_compute_height(l);
    xf_replace(n, l);
    return xf_load_indirect(l);
  }
  if (n->data_type == 7 || n->data_type == 8) {
    // Getting n back means that no bit-field load was built, so the cases below still apply.
    IlNode *r = xf_bitfield_load(n);
    if (r != n)
      return r;
  }
  if (n->value1 != 0 && xf_integer_like(v->data_type) && xf_integer_like(n->data_type))
    return xf_read_as_declared(n);
  return xf_load_indirect(n);
}

// A copy of the call with its operands that takes the place of the
// original for two users.
IlNode *call_copy_used_twice(const IlNode *n) {
  IlNode *d = il_new_node(39, n->operand_room);
  il_copy_node(d, n);
  // A stamp of -1 would make xf_walk look for a replacement, so the copy starts from 0.
  d->pass_stamp = 0;
  d->use_count = d->ref_count = 2;
  return d;
}

// Calls of imported routines become indirect calls through the import pointer. Certain named
// routines turn into operators or get their own treatment, and what remains a call goes through
// note_call. A call of a PF_SETJMP routine can also end the block.
IlNode *direct_call(IlNode *n, IlBlock *block) {
  IlSymbol *f = n->symbol;
  if (f == nullptr)
    return xf_keep(n);
  if (IlSymbol *p = f->import_pointer; p != nullptr) {
    // One slot is for the target pointer and one more for an argument added later when the result
    // is returned in memory, since xf_add_argument refuses a call without a free slot. A call with
    // 2 operands and such a result gets 2 + 1 + 1 = 4 slots, of which 3 are filled here.
    int h = xf_returns_in_memory(f) ? 1 : 0;
    auto room = static_cast<uint16_t>(n->operand_count + 1 + h);
    IlNode *q = il_new_node(41, room);
    il_copy_node(q, n);
    q->opcode = 41;
    q->use_count = q->ref_count = 1;
    for (int i = n->operand_count; i > 0; --i)
      q->operands[i] = n->operands[i - 1];
    q->operands[0] = xf_reference(p, 2, 4, ALIAS_READ);
    q->operand_count = static_cast<uint16_t>(n->operand_count + 1);
    q->next = q->prev = nullptr;
    il_compute_height(q);
    // A call that is itself the statement has to be swapped in the statement list too, and
    // xf_cur_stmt must follow because insertions are placed relative to it.
    if (n == xf_cur_stmt) {
      xf_insert_before(q, n, block);
      il_unlink_stmt(n, block);
      xf_cur_stmt = q;
    }
    if (n->prev != nullptr && n->prev->opcode == 128 && n->prev->prev == n) {
      n->prev->prev = q; // the pair now links the new call both ways
      q->prev = n->prev;
      n->prev = nullptr;
    }
    n->operand_count = 0; // the arguments moved to q
    xf_replace(n, q);
    note_call(q);
    return q;
  }
  // Remembered so that a call turned into an operator can lose its routine symbol and alias list
  // at the end.
  uint8_t before = n->opcode;
  if (f->attributes & 0x00000040) {
    std::string_view name(f->name != nullptr ? f->name : "", f->name_length);
    if (name == "__abs" || name == "__labs" || name == "__fabs" || name == "__llabs") {
      n->opcode = 1;
    } else if (name == "__alloca") {
      n->opcode = 98;
      alloca_node(n);
    } else if (name == "__strlen") {
      // This parent goes on with the copy d, while later parents find k. The two uses of d are
      // this parent and k. k starts with none, because each later parent adds its own use when it
      // looks up the replacement.
      if (n->use_count > 1 && !backend_options.unit_opt_08000000) {
        IlNode *d = call_copy_used_twice(n);
        IlNode *k = xf_new(5, 1, 6, 4);
        k->value1 = -1;
        xf_set_operand(k, 0, d);
        k->use_count = k->ref_count = 0;
        il_compute_height(k);
        n->operand_count = 0;
        xf_replace(n, k);
        n = d;
      }
    } else if (name == "__fsincos" || name == "__fcossin") {
      // The alias list is rebuilt from the storage that the first operand points at, marked
      // written and not read, because the results are delivered through that address.
      xf_drop_aliases(n);
      ListCell *refs = n->operand_count > 0 ? il_address_refs(n->operands[0]) : nullptr;
      for (ListCell *c = refs; c != nullptr; c = c->next)
        c->flags = (c->flags & ~ALIAS_READ) | ALIAS_WRITTEN;
      n->attach = refs;
      n->attach_kind = refs != nullptr ? ATTACH_ALIAS_LIST : ATTACH_NONE;
    } else if (name == "__parmdwords") {
      xf_mark_proc(PF_PARMDWORDS);
    }
  }
  if (backend_options.keep_procedures)
    transform_services().inl_record_call(
        cur_proc != nullptr && (cur_proc->attributes & 0x1) ? entry_proc : cur_proc, f);
  // Nodes turned into operators above no longer have opcode 39, so they skip both note_call and
  // the block split.
  if (n->opcode == 39)
    note_call(n);
  ProcExt *fe = proc_of(f);
  // Control can come back a second time to the point after such a call, so the statements that
  // follow it get a labelled block of their own.
  if (n->opcode == 39 && fe != nullptr && (proc_flag_word(fe) & PF_SETJMP)) {
    IlNode *s = xf_cur_stmt;
    bool split = false;
    // A call standing as a statement, or one of type 16, is split after directly. Under an opcode
    // 52 statement its value is first saved in a temporary. In other positions the block stays
    // whole.
    if (s == n || n->data_type == 16) {
      split = true;
    } else if (s->opcode == 52 && s->operands[0] == n) {
      // The copy d feeds both the old statement and a store into t placed right after it. Other
      // parents of n then read t, so the value reaches them across the split without a second
      // call.
      IlNode *d = call_copy_used_twice(n);
      s->operands[0] = d;
      IlSymbol *t = frame_services().sym_new_temporary(cur_proc, n->data_type, n->size);
      IlNode *g = xf_new(12, 1, n->data_type, n->size);
      g->symbol = t;
      xf_alias(g, t, ALIAS_WRITTEN);
      xf_set_operand(g, 0, d);
      g->height = static_cast<int16_t>(n->height + 1);
      il_insert_after(g, s);
      s = g;
      xf_keep(d); // walked once: the store's use is the second visit
      // note_call may have counted the waiting parents of n. They are now served by the
      // replacement, so that count must not stay behind.
      if (LinkCell *cell = dlist_find(n, xf_shared_visits))
        dlist_remove(cell, &xf_shared_visits);
      n->operand_count = 0; // the arguments moved to d
      if (n->use_count > 1)
        xf_replace(n, xf_reference(t, n->data_type, n->size, ALIAS_READ));
      else
        il_release_node(n, false);
      n = d;
      split = true;
    }
    if (split) {
      IlSymbol *l = sym_new_block_label();
      if (LabelExt *le = l->label())
        le->label_flags |= 0x40;
      IlNode *i = xf_new(63, 0, 0, 0);
      i->form = 7;
      i->symbol = l;
      if (LabelExt *le = l->label())
        le->statement = i;
      // The statements after s move to a continuation block after this one.
      IlNode *rest = s->next;
      // The prev link of a block's first statement names the block's last one, so the old last
      // must be fetched before the links change. Splitting A, s, B, C after s sets A's prev to s,
      // B's prev to the new label and the label's prev to C.
      IlNode *old_last = il_last_stmt(block->first);
      IlBlock *nb = il_new_block();
      // Flag 0x40 makes pass_transform1 carry xf_shared_visits into the new block. The moved
      // statements may hold the remaining parents of nodes visited before the split.
      nb->flags = 0x40;
      nb->first = i;
      if (rest != nullptr) {
        s->next = nullptr;
        block->first->prev = s;
        i->next = rest;
        rest->prev = i;
        i->prev = old_last;
      } else {
        i->prev = i;
      }
      xf_link_block_after(block, nb);
      g_last_block = nullptr;
      xf_mark_proc(PF_SPLIT);
    }
  }
  if (n->opcode != 39 && before == 39) {
    n->symbol = nullptr;
    xf_drop_aliases(n);
  }
  return n;
}

// Fills in a size of 4 only for an entry above level 1 whose area is still 0; a size set earlier
// stays.
void parameter_layout_default() {
  ProcExt *e = proc_of(entry_proc);
  if (e != nullptr && entry_proc->level > 1 && e->parm_area_size == 0)
    e->parm_area_size = 4;
}

// entry_proc is set before the early return because the rest of the walk relies on it. A result
// returned in memory needs a 4-byte parameter for its address, and the null test keeps it from
// being added twice.
void entry_handling(IlNode *e) {
  entry_proc = e->symbol;
  ProcExt *p = proc_of(entry_proc);
  if (p == nullptr || (xf_linkage_flags(entry_proc) & 0x02))
    return;
  if (xf_returns_in_memory(entry_proc) && p->result_param == nullptr)
    p->result_param = sym_new_parameter(entry_proc, 4, 4);
}

} // namespace

// The call is placed under an opcode 52 statement ahead of the one that needs it, so it runs
// first. That statement and the caller's tree are its two uses, hence the counts of 2.
IlNode *xf_tls_call(IlNode *before, IlBlock *block) {
  if (tls_index_routine == nullptr)
    tls_index_routine = sym_find_or_add_external("__getTLSindex", 13, 66, 0, 4, 5);
  IlNode *q = xf_new(39, 0, 5, 4);
  q->symbol = tls_index_routine;
  xf_alias(q, tls_index_routine, ALIAS_WRITTEN);
  IlNode *eval = xf_new(52, 1, q->data_type, q->size);
  xf_set_operand(eval, 0, q);
  eval->height = static_cast<int16_t>(q->height + 1);
  xf_insert_before(eval, before, block);
  q->use_count = q->ref_count = 2;
  return q;
}

// Gives a copy of n under another opcode, with no operands and no statement links. The caller sets
// the operands first and computes the height afterwards.
IlNode *xf_turned(const IlNode *n, uint8_t op, uint16_t room) {
  IlNode *c = il_new_node(op, room);
  il_copy_node(c, n);
  c->opcode = op;
  c->operand_count = 0;
  c->use_count = c->ref_count = 1;
  c->pass_stamp = 0;
  c->next = c->prev = nullptr;
  return c;
}

// The first block's prev names the last block, so appending at the end must update it. The search
// back stops at the block whose predecessor does not point forward to it. With A and B linked,
// adding C after B goes back to A, stops because B's next is still null, and sets A's prev to C.
// That is why block->next is written last.
void xf_link_block_after(IlBlock *block, IlBlock *added) {
  added->next = block->next;
  added->prev = block;
  if (block->next != nullptr) {
    block->next->prev = added;
  } else { // a new last block: the first one names it
    IlBlock *first = block;
    while (first->prev != nullptr && first->prev->next == first)
      first = first->prev;
    first->prev = added;
  }
  block->next = added;
  g_last_block = nullptr;
}

IlNode *xf_use(IlNode *node) {
  ++node->use_count;
  ++node->ref_count;
  return node;
}

// Retires old_node for the parent at hand, which stores the replacement itself. If more parents
// wait, the replacement is recorded and xf_walk hands it to them; with a single use the node is
// just released.
void xf_replace(IlNode *old_node, IlNode *replacement) {
  if (old_node->use_count > 1)
    lli_record_replacement(old_node, replacement);
  else
    il_release_node(old_node, false);
}

// Counts the parents that have yet to reach the node. With 3 uses the cell starts at 2, the second
// parent lowers it to 1, and the third removes it.
IlNode *xf_keep(IlNode *node) {
  if (node->use_count > 1) {
    LinkCell *cell = dlist_prepend(node, &xf_shared_visits);
    cell->aux = static_cast<uintptr_t>(node->use_count - 1);
  }
  return node;
}

IlNode *xf_new(uint8_t opcode, uint16_t operands, uint8_t data_type, int32_t size) {
  IlNode *n = il_new_node(opcode, operands);
  n->data_type = data_type;
  n->size = size;
  n->use_count = n->ref_count = 1;
  return n;
}

// Raises operand_count when needed but leaves use counts and height alone, so the caller passes on
// a reference it holds and the node must have been made with enough room.
void xf_set_operand(IlNode *parent, int index, IlNode *operand) {
  parent->operands[index] = operand;
  if (parent->operand_count <= index)
    parent->operand_count = static_cast<uint16_t>(index + 1);
}

bool xf_is_call(const IlNode *node) {
  return node != nullptr && (node->opcode == 39 || node->opcode == 41);
}

ListCell *xf_aliases(const IlNode *node) {
  return node->attach_kind == ATTACH_ALIAS_LIST ? static_cast<ListCell *>(node->attach) : nullptr;
}

// Frees an alias list; an attachment of another kind is only detached.
void xf_drop_aliases(IlNode *node) {
  if (node->attach_kind == ATTACH_ALIAS_LIST) {
    auto *list = static_cast<ListCell *>(node->attach);
    list_free_chain(&list);
  }
  node->attach = nullptr;
  node->attach_kind = ATTACH_NONE;
}

// Below level 3 nothing changes, and an attachment the node already has stays in place.
void xf_alias(IlNode *node, IlSymbol *symbol, uint32_t cell_flags) {
  if (backend_options.opt_level < 3 || symbol == nullptr)
    return;
  xf_drop_aliases(node);
  ListCell *cell = list_new_cell(symbol);
  cell->flags = cell_flags;
  node->attach = cell;
  node->attach_kind = ATTACH_ALIAS_LIST;
}

void xf_mark_proc(uint32_t bits) {
  mark_flags(cur_proc, bits);
  if (cur_proc != nullptr && (cur_proc->attributes & 0x1) && entry_proc != cur_proc)
    mark_flags(entry_proc, bits);
}

uint8_t xf_linkage_flags(const IlSymbol *routine) {
  const ProcExt *p = proc_of(routine);
  return p != nullptr ? select_services().linkage(p->linkage)->first_flags : 0;
}

bool xf_returns_in_memory(const IlSymbol *routine) {
  return routine != nullptr && select_services().sym_register_size(routine, nullptr);
}

// Keeps block->first on the head of the list when the new statement goes in front of it.
void xf_insert_before(IlNode *stmt, IlNode *before, IlBlock *block) {
  il_insert_before(stmt, before);
  if (block->first == before)
    block->first = stmt;
}

IlNode *xf_binary(uint8_t opcode, IlNode *left, IlNode *right, uint8_t data_type, int32_t size) {
  IlNode *r = xf_new(opcode, 2, data_type, size);
  xf_set_operand(r, 0, left);
  xf_set_operand(r, 1, right);
  il_compute_height(r);
  return r;
}

IlNode *xf_reference(IlSymbol *symbol, uint8_t data_type, int32_t size, uint32_t cell_flags) {
  IlNode *r = xf_new(30, 0, data_type, size);
  r->symbol = symbol;
  r->sym_class = symbol->storage_class;
  xf_alias(r, symbol, cell_flags);
  return r;
}

bool xf_integer_like(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }

// Reads the variable with its declared type and size and converts the result to what the access
// asked for. A 4-byte access to a 2-byte variable becomes a conversion to 4 bytes over a 2-byte
// read.
IlNode *xf_read_as_declared(IlNode *access) {
  IlSymbol *v = access->symbol;
  IlNode *copy = il_new_node(access->opcode, std::max<uint16_t>(access->operand_count, 1));
  il_copy_node(copy, access);
  copy->use_count = copy->ref_count = 1;
  copy->pass_stamp = 0;
  copy->next = copy->prev = nullptr;
  copy->value1 = 0; // read as declared: nothing left to convert
  copy->data_type = v->data_type;
  copy->size = v->size;
  IlNode *cvt = xf_convert(copy, access->data_type, access->size);
  access->operand_count = 0; // its operands moved to the copy
  xf_replace(access, cvt);
  return cvt;
}

IlNode *xf_convert(IlNode *operand, uint8_t data_type, int32_t size) {
  IlNode *c = xf_new(65, 1, data_type, size);
  xf_set_operand(c, 0, operand);
  il_compute_height(c);
  return c;
}

// Splits the value into low and high halves: 0x100000002 gives value1 2 and value2 1, and -1 gives
// -1 in both.
IlNode *xf_constant(int64_t value, uint8_t data_type, int32_t size) {
  IlNode *c = xf_new(27, 0, data_type, size);
  c->value1 = static_cast<int32_t>(value);
  c->value2 = static_cast<int32_t>(value >> 32);
  return c;
}

IlNode *xf_add_argument(IlNode *call, IlNode *argument) {
  if (call->operand_count >= call->operand_room)
    msg_cannot_generate();
  IlSymbol *f = call->symbol;
  if (ProcExt *p = proc_of(f)) {
    ++p->parm_count;
    proc_set_flags(p, PF_HIDDEN_ARG);
  }
  int first = call->opcode == 41 ? 1 : 0;
  int n = call->operand_count;
  // With linkage flag 0x01 the argument goes last. Otherwise it goes first, though after the
  // target of an opcode 41 call, so target, a, b becomes target, x, a, b. The shift runs from the
  // top down so that no operand is overwritten before it is moved.
  if ((xf_linkage_flags(f) & 0x01) || n == first) {
    call->operands[n] = argument;
  } else {
    for (int i = n; i > first; --i)
      call->operands[i] = call->operands[i - 1];
    call->operands[first] = argument;
  }
  call->operand_count = static_cast<uint16_t>(n + 1);
  // The call takes a use of its own, on top of those the argument already has.
  xf_use(argument);
  il_compute_height(call);
  return call;
}

// Copes with a chain that ends in null and with one that leads back to block. While the cached
// answer is set, the argument is not looked at.
IlBlock *proc_last_block(IlBlock *block) {
  if (g_last_block == nullptr) {
    g_last_block = block;
    while (g_last_block->next != nullptr && g_last_block->next != block)
      g_last_block = g_last_block->next;
  }
  return g_last_block;
}

// Follows an address down to the node that carries alias cells and answers a copy, which the
// caller may change and attach elsewhere. Opcodes 24 and 94 lead on through their second operand.
// Cells taken from a call are turned from written to read, and other nodes try their type 4
// operands until one gives a list.
ListCell *il_address_refs(IlNode *a) {
  switch (a->opcode) {
  case 6:
  case 29:
  case 30:
    return list_copy(xf_aliases(a));
  case 24:
  case 94:
    return a->operand_count > 1 ? il_address_refs(a->operands[1]) : nullptr;
  case 39:
  case 41: {
    ListCell *list = list_copy(xf_aliases(a));
    for (ListCell *c = list; c != nullptr; c = c->next)
      c->flags = (c->flags | ALIAS_READ) & ~ALIAS_WRITTEN;
    return list;
  }
  default:
    for (int i = 0; i < a->operand_count; ++i)
      if (a->operands[i] != nullptr && a->operands[i]->data_type == 4)
        if (ListCell *l = il_address_refs(a->operands[i]))
          return l;
    return nullptr;
  }
}

// Answers the smallest of 4, 8 and 16 bytes that holds an 80-bit extended value exactly. The bytes
// are little-endian, and the mask on the top byte removes the sign. Zero fits in 4, while
// infinities and NaNs get 8.
int float_min_size(const uint8_t x[10]) {
  uint64_t significand = 0;
  for (int i = 7; i >= 0; --i)
    significand = significand << 8 | x[i];
  unsigned exponent = (unsigned(x[9] & 0x7F) << 8) | x[8];
  if (exponent == 0 && significand == 0)
    return 4;
  if (exponent == 0x7FFF)
    return 8;
  // A 4-byte float keeps 24 of the 64 significand bits, so the low 40 must be zero, and the
  // exponent must lie from 16383 - 126 to 16383 + 127. 1.0, with exponent 0x3FFF and only the top
  // bit set, passes.
  if ((significand & 0xFFFFFFFFFFull) == 0 && exponent >= 0x3F81 && exponent <= 0x407E)
    return 4;
  // A double keeps 53 bits, so the low 11 must be zero. 1 + 2^-30 sets bit 33, which fails the
  // test above but passes here and gives 8.
  if ((significand & 0x7FFull) == 0 && exponent >= 0x3C01 && exponent <= 0x43FE)
    return 8;
  return 16;
}

// Answers the node the parent must store in place of n, which may be a new one, so the result
// cannot be ignored.
IlNode *xf_walk(IlNode *n, IlBlock *block) {
  if (n->size == 8 && (n->data_type == 5 || n->data_type == 6) && entry_proc != nullptr)
    mark_flags(entry_proc, PF_HAS_64BIT);
  for (int i = 0; i < n->operand_count; ++i) {
    IlNode *x = n->operands[i];
    if (x == nullptr)
      continue;
    // An earlier parent had this operand replaced. This parent takes the substitute and adds its
    // own use to it.
    if (x->pass_stamp == -1) {
      n->operands[i] = xf_use(lli_lookup_replacement(x));
      continue;
    }
    // A cell means that the shared operand was walked under an earlier parent, and a second walk
    // could rewrite it twice. Without a cell this is the first visit, and the walk goes ahead.
    if (x->use_count != 1) {
      if (LinkCell *cell = dlist_find(x, xf_shared_visits)) {
        if (cell->aux <= 1)
          dlist_remove(cell, &xf_shared_visits);
        else
          --cell->aux;
        continue;
      }
    }
    n->operands[i] = xf_walk(x, block);
  }
  switch (n->opcode) {
  case 3:
    return logical_not(n);
  case 4:
    n->opcode = 5;
    n->value1 = -n->value1;
    return n;
  case 6:
    return xf_load_indirect(n);
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
    return xf_relation_value(n);
  case 28:
    n->opcode = 29;
    n->data_type = 4;
    n->size = 4;
    n->value1 = 0;
    xf_alias(n, n->symbol, ALIAS_READ);
    n->flags |= 0x80000000u;
    return xf_var_address(n, block);
  case 29:
    return xf_var_address(n, block);
  case 30:
    return reference(n, block);
  case 39:
    return direct_call(n, block);
  case 41:
    note_call(n);
    return n;
  case 65:
    return conversion(n);
  case 94:
    if (n->operand_count == 2 && n->operands[0]->data_type == 4)
      std::swap(n->operands[0], n->operands[1]);
    return n;
  case 98:
    alloca_node(n);
    return n;
  default:
    return xf_keep(n);
  }
}

void xf_jump_condition(IlNode *j) {
  IlNode *c = j->operands[0];
  if (c->opcode == 65 && c->operand_count > 0 &&
      (il_attr_table[c->operands[0]->opcode].attributes & IL_RELATIONAL)) {
    IlNode *r = c->operands[0];
    // A shared conversion lives on and keeps its own reference to the relation, so the jump needs
    // an extra one.
    if (c->use_count > 1)
      xf_use(r); // else the conversion's reference passes to the jump
    j->operands[0] = r;
    il_release_node(c, false);
    c = r;
  }
  // A constant condition is decided without a compare.
  if ((il_attr_table[c->opcode].attributes & IL_RELATIONAL) || c->opcode == 27)
    return;
  il_explicit_zero_compare(j);
}

void xf_parameter_stmt(IlNode *p, IlBlock *block) {
  if (p->symbol != nullptr && !frame_services().sym_layout_parameter(
                                  entry_proc != nullptr ? entry_proc : cur_proc, p->symbol))
    msg_cannot_generate(); // no frame place for it: refused rather than miscompiled
  // Only the first opcode 37 statement after the parameter matters, and the search gives up at
  // opcode 0 or at the next parameter. One of size 2 is moved to the head of the block.
  for (IlNode *s = p->next; s != nullptr && s->opcode != 0 && s->opcode != 11; s = s->next) {
    if (s->opcode == 37) {
      if (s->size == 2 && s != block->first) {
        il_unlink_stmt(s, block);
        xf_insert_before(s, block->first, block);
      }
      return;
    }
  }
}

void pass_transform1(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_TRANSFORM1);
  xf_return_temp = nullptr;
  xf_last_line_stmt = nullptr;
  g_last_block = nullptr;
  xf_first_block = first;
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    if (b->first != nullptr && b->first->opcode == 63 && cur_proc != nullptr)
      cur_proc->flags |= 0x00004000;
    for (IlNode *s = b->first; s != nullptr;) {
      xf_cur_stmt = s;
      // The walk can answer a different statement, as it does for an imported call, so the opcode
      // is examined only on its result.
      s = xf_walk(s, b);
      switch (s->opcode) {
      case 12:
        s = xf_store_var(s, b);
        break;
      case 26:
        s = xf_store_indirect(s);
        break;
      case 8:
      case 9:
        xf_jump_condition(s);
        break;
      case 31:
        s = xf_return(s, b);
        break;
      case 37:
        xf_last_line_stmt = s;
        break;
      case 40:
        entry_handling(s);
        break;
      case 52:
        xf_eval_call(s);
        break;
      case 74:
        s = xf_fill(s, b);
        break;
      case 77:
        s = xf_set_return(s, b);
        break;
      case 88:
        s = xf_select(s, b);
        break;
      case 96:
        s = chk_lower(s, b);
        break;
      case 118:
        s = xf_multiway(s, b);
        break;
      default:
        break;
      }
      // Handlers can deepen or flatten the trees, so heights are taken again from the operands up.
      // Operands of height 2 and 5 give the statement 6, and a statement without operands gets 1.
      int16_t h = 0;
      for (int i = 0; i < s->operand_count; ++i)
        if (IlNode *o = s->operands[i]; o != nullptr) {
          il_recompute_heights(o);
          h = std::max(h, o->height);
        }
      s->height = static_cast<int16_t>(h + 1);
      if (xf_redo) {
        // The worker put a statement in s's place that is still to be walked.
        xf_redo = false;
        continue;
      }
      s = s->next;
    }
    if (b->next == first)
      break;
    // A block flagged 0x40 may still hold parents of nodes already visited, so the counts live on
    // into it. Before other blocks they are dropped.
    if (b->next != nullptr && !(b->next->flags & 0x40)) {
      dlist_free(xf_shared_visits);
      xf_shared_visits = nullptr;
    }
  }
  dlist_free(xf_shared_visits);
  xf_shared_visits = nullptr;
  // Waits for the complete walk, which can still set procedure flags and add the result parameter.
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    IlNode *p = il_first_real_stmt(b->first);
    if (p != nullptr && (p->opcode == 40 || p->opcode == 129)) {
      xf_entry(p, b);
      for (IlNode *s = p; s != nullptr; s = s->next)
        if (s->opcode == 11)
          xf_parameter_stmt(s, b);
    }
    if (b->next == first)
      break;
  }
  parameter_layout_default();
  timer_phase_end(&phase_timer, PHASE_TRANSFORM1);
}

void xf_reset() {
  xf_cur_stmt = nullptr;
  xf_shared_visits = nullptr;
  xf_last_line_stmt = nullptr;
  // pass_transform1 leaves this pointer set, so one lookup serves several procedures until the
  // reset.
  tls_index_routine = nullptr;
  xf_return_temp = nullptr;
  g_last_block = nullptr;
  xf_redo = false;
  xf_first_block = nullptr;
  lli_reset();
}

void TransformServices::lift_calls(IlNode *, IlBlock *) {}
// The :: picks the free function; without it the method would call itself.
void TransformServices::pass_transform1(IlBlock *first) { ::pass_transform1(first); }
