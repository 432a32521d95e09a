// Transform #1 workers for entries, return values, call statements, fills,
// relations used as values and indirect loads.
#include "il/transform1.h"

#include "driver/options.h"
#include "il/il.h"
#include "il/lli.h"
#include "opt/lists.h"
#include "opt/tree_utils.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <vector>

namespace {

// The callee's result description matches the type and size.
bool result_matches(const IlNode *call, uint8_t data_type, int32_t size) {
  // A call without a symbol or a type description never matches, which sends the callers down
  // their general path.
  const TypeDesc *t = call->symbol != nullptr ? call->symbol->type_desc : nullptr;
  return t != nullptr && t->data_type == data_type && static_cast<int32_t>(t->size) == size;
}

// The declared type is preferred, because xf_eval_call may have turned the call node's own type
// into that of an address.
uint8_t result_type(const IlNode *call) {
  const TypeDesc *t = call->symbol != nullptr ? call->symbol->type_desc : nullptr;
  return t != nullptr ? t->data_type : call->data_type;
}

int32_t result_size(const IlNode *call) {
  const TypeDesc *t = call->symbol != nullptr ? call->symbol->type_desc : nullptr;
  return t != nullptr ? static_cast<int32_t>(t->size) : call->size;
}

// The cell goes to the end, so a first cell that is already there stays first. A null symbol is
// ignored, which lets xf_fill pass whatever symbol it finds.
void add_cell(IlNode *node, IlSymbol *symbol, uint32_t flags) {
  if (backend_options.opt_level < 3 || symbol == nullptr)
    return;
  ListCell *cell = list_new_cell(symbol);
  cell->flags = flags;
  ListCell *list = xf_aliases(node);
  list_append(&list, cell);
  node->attach = list;
  node->attach_kind = ATTACH_ALIAS_LIST;
}

// The address of `symbol` as a hidden result argument of `call` (under a
// 16-bit conversion for linkages with flag 0x02), counts 0 before insertion.
void pass_address(IlNode *call, IlNode *address) {
  if (xf_linkage_flags(call->symbol) & 0x02)
    address = xf_convert(address, 22, 2);
  address->use_count = address->ref_count = 0;
  xf_add_argument(call, address);
}

// A temporary's address becomes the call's hidden result argument.
IlSymbol *temporary_result(IlNode *call, uint8_t data_type, int32_t size) {
  IlSymbol *t = frame_services().sym_new_temporary(cur_proc, data_type, size);
  IlNode *a = xf_new(29, 0, 4, 4);
  a->symbol = t;
  a->sym_class = t->storage_class;
  xf_alias(a, t, ALIAS_READ);
  pass_address(call, a);
  // The callee stores its result through the address, so the call counts as writing the temporary.
  add_cell(call, t, ALIAS_WRITTEN);
  return t;
}

} // namespace

// Prepares the statements behind a procedure entry: parameter statements are reversed where the
// linkage asks for it, the hidden result parameter is put in front of them, and only then are the
// sizes examined that may change the linkage. A symbol without procedure data is left alone.
void xf_entry(IlNode *e, IlBlock *block) {
  IlSymbol *p = e->symbol;
  ProcExt *pe = p != nullptr ? p->proc() : nullptr;
  if (pe == nullptr)
    return;
  if (backend_options.plix_except)
    proc_set_flags(pe, 0x08);
  if (e->opcode == 129) {
    // The nearest jump before the secondary entry's block marks its label.
    IlBlock *before = block->prev != nullptr && block->prev->next == block ? block->prev : nullptr;
    // The prev link of a first block or first statement wraps around to the last one. Hence the
    // test that the previous block really leads here, and the explicit stop at the first
    // statement.
    for (IlNode *s = before != nullptr ? il_last_stmt(before->first) : nullptr; s != nullptr;
         s = s == before->first ? nullptr : s->prev) {
      if (s->opcode == 10) {
        if (s->symbol != nullptr && s->symbol->label() != nullptr)
          s->symbol->label()->label_flags |= 0x02;
        break;
      }
    }
  }
  IlNode *first_param = nullptr;
  IlNode *anchor = nullptr;
  // Parameters are sought only up to the first statement with opcode 38, which serves as the
  // insertion point when there are none.
  for (IlNode *s = e->next; s != nullptr; s = s->next) {
    if (s->opcode == 11) {
      first_param = s;
      break;
    }
    if (s->opcode == 38) {
      anchor = s;
      break;
    }
  }
  uint8_t lk = xf_linkage_flags(p);
  if (first_param != nullptr && !(lk & 0x03)) {
    // The run is collected before anything is unlinked, since moving a statement changes the links
    // the scan follows.
    std::vector<IlNode *> run;
    for (IlNode *s = first_param; s != nullptr && s->opcode == 11; s = s->next)
      run.push_back(s);
    IlNode *after = run.back()->next;
    for (IlNode *s : run)
      il_unlink_stmt(s, block);
    // Put them back, last first, where the run stood.
    IlNode *at = after;
    // Each statement goes in front of the one placed before it: a, b, c ahead of x become a x,
    // then b a x, then c b a x. Only the first can find no successor, when the run ended the
    // block.
    for (IlNode *s : run) {
      if (at != nullptr) {
        xf_insert_before(s, at, block);
      } else if (block->first == nullptr) {
        il_append_stmt(&block->first, s);
      } else {
        il_insert_after(s, il_last_stmt(block->first));
      }
      at = s;
    }
    // The statement collected last now leads the run.
    first_param = run.back();
  }
  anchor = first_param != nullptr ? first_param : anchor;
  if (pe->result_param != nullptr) {
    IlNode *h = xf_new(11, 0, 4, 4);
    h->symbol = pe->result_param;
    h->sym_class = pe->result_param->storage_class;
    if (anchor != nullptr)
      xf_insert_before(h, anchor, block);
    else
      il_insert_after(h, e); // no parameters: it still needs its statement
  }
  // The sizes are taken in the present order and include the hidden result parameter, which counts
  // as 4 bytes. At most three are looked at: 8, 8 turns the linkage, as do 4, 4, 8 and 8, 8
  // followed by any third size; 4, 8 does not.
  if (pe->linkage == 26) {
    int32_t sizes[3] = {0, 0, 0};
    int n = 0;
    for (IlNode *s = e->next; s != nullptr && n < 3; s = s->next)
      if (s->opcode == 11)
        sizes[n++] = s->size;
      else if (s->opcode == 38)
        break;
    bool turn = (n == 2 && sizes[0] == 8 && sizes[1] == 8) ||
                (n == 3 && ((sizes[0] == 4 && sizes[1] == 4 && sizes[2] == 8) ||
                            (sizes[0] == 8 && sizes[1] == 8)));
    if (turn) {
      e->sym_class = 32;
      // The new linkage must be stored before the call information is set up again.
      pe->linkage = 32;
      sym_init_call_info(p);
    }
  }
}

// Lowers the setting of a return value in two steps. A result returned in memory is first written
// to the caller's space, leaving its 4-byte address as the value. Then, unless the return follows
// at once, the value is saved in a temporary shared by the whole procedure, which xf_return reads
// back.
IlNode *xf_set_return(IlNode *r, IlBlock *block) {
  ProcExt *pe = cur_proc != nullptr ? cur_proc->proc() : nullptr;
  if (pe != nullptr && pe->result_param != nullptr && xf_returns_in_memory(cur_proc) &&
      !(xf_linkage_flags(cur_proc) & 0x02)) {
    IlSymbol *rp = pe->result_param;
    IlNode *v = r->operands[0];
    IlNode *k = v;
    // A load directly over a call is looked through only if the callee's declared result has the
    // same type and size, because the callee will then fill the caller's space itself.
    if (v->opcode == 6 && v->data_type == r->data_type && v->size == r->size &&
        xf_is_call(v->operands[0]) && result_matches(v->operands[0], v->data_type, v->size))
      k = v->operands[0];
    IlNode *a = xf_reference(rp, 4, 4, ALIAS_READ);
    IlNode *value;
    if (xf_is_call(k) && xf_returns_in_memory(k->symbol)) {
      // The caller's result address is passed on; the call's value is it.
      pass_address(k, a);
      add_cell(k, rp, ALIAS_WRITTEN);
      IlNode *eval = xf_new(52, 1, k->data_type, k->size);
      xf_set_operand(eval, 0, k);
      // Either way the call ends up with two references, one for the evaluation and one for the
      // return value. With the load removed, its reference goes to the evaluation and the return
      // value takes a new one; without a load it is the other way round.
      if (k != v) {
        il_release_node(v, false); // its reference of k passes to the evaluation
        r->operands[0] = xf_use(k);
      } else {
        xf_use(k);
      }
      il_compute_height(eval);
      xf_insert_before(eval, r, block);
      value = k;
    } else {
      IlNode *store = xf_new(26, 2, r->data_type, r->size);
      store->symbol = rp;
      xf_alias(store, rp, ALIAS_WRITTEN);
      // The value has to move to the store before the address takes its place as the operand of
      // the return value.
      xf_set_operand(store, 0, v); // r's reference of v passes to the store
      xf_set_operand(store, 1, xf_use(a));
      il_compute_height(store);
      xf_insert_before(store, r, block);
      r->operands[0] = a;
      value = a;
    }
    r->data_type = 4;
    r->size = 4;
    r->symbol = value->symbol;
    xf_alias(r, value->symbol, ALIAS_WRITTEN);
    il_compute_height(r);
  }
  // The value may stay where it is only while no temporary exists; once there is one, xf_return
  // puts a read of it before the returns it handles.
  if (xf_return_temp == nullptr) {
    IlNode *next = il_next_real_stmt(r);
    if (next != nullptr && (next->opcode == 31 || (next->opcode == 10 && il_jump_to_return(next))))
      return r;
  }
  if (xf_return_temp == nullptr)
    xf_return_temp = frame_services().sym_new_temporary(cur_proc, r->data_type, r->size);
  // The statement is turned in place into a store to the temporary. After the in-memory case
  // above, the type and size used for it are those of the address.
  r->opcode = 12;
  r->symbol = xf_return_temp;
  r->sym_class = xf_return_temp->storage_class;
  xf_alias(r, xf_return_temp, ALIAS_WRITTEN);
  return r;
}

IlNode *xf_return(IlNode *t, IlBlock *block) {
  // Without a temporary the value was set directly before the return and nothing has to be
  // fetched.
  if (xf_return_temp == nullptr)
    return t;
  IlNode *ref =
      xf_reference(xf_return_temp, xf_return_temp->data_type, xf_return_temp->size, ALIAS_READ);
  IlNode *set = xf_new(77, 1, ref->data_type, ref->size);
  xf_set_operand(set, 0, ref);
  set->height = 2;
  xf_insert_before(set, t, block);
  return t; // the walk goes on after the return, not into it again
}

void xf_eval_call(IlNode *x) {
  IlNode *k = x->operand_count > 0 ? x->operands[0] : nullptr;
  if (!xf_is_call(k))
    return;
  // Saved before the node is retyped, because the temporary must hold the whole result: for a
  // 24-byte result the call becomes a 4-byte address, yet the temporary needs 24 bytes.
  uint8_t former_type = k->data_type;
  int32_t former_size = k->size;
  if (select_services().sym_scalar_size(k->symbol, nullptr)) {
    k->data_type = (xf_linkage_flags(k->symbol) & 0x02) ? 22 : 4;
    k->size = 4;
    x->data_type = k->data_type;
    x->size = k->size;
  }
  // A call with further uses is left alone; xf_set_return, for one, shares a call to which it has
  // already given a result address.
  if (k->use_count == 1 && xf_returns_in_memory(k->symbol) && !lli_is_replacement(k))
    temporary_result(k, former_type, former_size);
}

// Replaces the fill by an evaluated call of the memory routine. The byte value becomes operand 0,
// followed by the fill's own two operands, with the target address last.
IlNode *xf_fill(IlNode *f, IlBlock *block) {
  IlSymbol *memset_routine = sym_find_or_add_external("__memset", 8, 66, 0, 4, 4);
  IlNode *call = xf_new(39, 3, 16, 0);
  call->symbol = memset_routine;
  call->sym_class = memset_routine->storage_class;
  // Only the low byte counts: a fill value of -1 is passed as 255.
  xf_set_operand(call, 0, xf_constant(f->value1 & 0xFF, 6, 4));
  xf_set_operand(call, 1, f->operands[0]);
  xf_set_operand(call, 2, f->operands[1]);
  il_compute_height(call);
  if (backend_options.opt_level >= 3) {
    xf_alias(call, memset_routine, ALIAS_WRITTEN);
    IlNode *target = f->operands[1];
    // A plain address or reference names the filled item itself; in an address of two operands the
    // item is taken from operand 1.
    IlSymbol *filled = (target->opcode == 29 || target->opcode == 30 || target->operand_count < 2)
                           ? target->symbol
                           : target->operands[1]->symbol;
    add_cell(call, filled, ALIAS_WRITTEN);
  }
  IlNode *eval = xf_new(52, 1, 5, 4);
  xf_set_operand(eval, 0, call);
  il_compute_height(eval);
  xf_insert_before(eval, f, block);
  il_unlink_stmt(f, block);
  f->operand_count = 0; // its operands moved to the call
  il_release_node(f, false);
  return eval;
}

// A relation yields a 1-byte flag. When a wider or differently typed value is wanted, the node
// becomes the flag and a conversion above it delivers the type it had; chk_lower strips that
// conversion again where only the condition matters.
IlNode *xf_relation_value(IlNode *n) {
  if (n->data_type == 6 && n->size == 1)
    return xf_keep(n);
  IlNode *c = xf_new(65, 1, n->data_type, n->size);
  c->height = n->height;
  xf_set_operand(c, 0, n);
  n->data_type = 6;
  n->size = 1;
  // Other users still point at the node and expect its former type, so the conversion is recorded
  // as its replacement, and the node gets an extra reference.
  if (n->use_count > 1) {
    xf_use(n);
    lli_record_replacement(n, c);
  }
  c->height = static_cast<int16_t>(n->height + 1);
  return c;
}

// Sorts loads by what they read: bit fields go to their own worker, loads from a call's result may
// need a temporary, and an integer load may be read in its symbol's declared type. The current
// statement matters, since a store directly above the load can take a call's result without a
// detour.
IlNode *xf_load_indirect(IlNode *l) {
  if (l->data_type == 7 || l->data_type == 8)
    return xf_bitfield_load(l);
  IlNode *s = xf_cur_stmt;
  IlNode *v = l->opcode == 6 && l->operand_count > 0 ? l->operands[0] : nullptr;
  if (xf_is_call(v)) {
    if (xf_returns_in_memory(v->symbol)) {
      // No temporary is made if the statement takes the loaded value whole: a store to a symbol, a
      // store through an address at offset 0, or a return value in a procedure that itself returns
      // in memory, where xf_set_return can pass on the result address.
      bool store_takes_it = s != nullptr && s->operand_count > 0 && s->operands[0] == l &&
                            (s->opcode == 12 || (s->opcode == 26 && s->value2 == 0) ||
                             (s->opcode == 77 && xf_returns_in_memory(cur_proc))) &&
                            result_matches(v, l->data_type, l->size);
      // The load stays as it is and reads through the address that the call yields.
      if (!store_takes_it)
        temporary_result(v, result_type(v), result_size(v));
      return xf_keep(l);
    }
    if (l->data_type == 13 && s != nullptr) {
      if (s->opcode == 12 && s->operands[0] == l && s->data_type == l->data_type &&
          s->size == l->size) {
        // The call moves up into the store, so the load must let go of it before being replaced.
        l->operand_count = 0;
        xf_replace(l, v);
        return v;
      }
      IlSymbol *t = frame_services().sym_new_temporary(cur_proc, result_type(v), result_size(v));
      IlNode *store = xf_new(12, 1, result_type(v), result_size(v));
      store->symbol = t;
      store->sym_class = t->storage_class;
      xf_alias(store, t, ALIAS_WRITTEN);
      xf_set_operand(store, 0, v);
      il_compute_height(store);
      // The call now runs ahead of the current statement, and the load becomes a reference to the
      // saved result.
      il_insert_before(store, s);
      l->operand_count = 0; // its reference of the call passes to the store
      IlNode *ref = xf_reference(t, l->data_type, l->size, ALIAS_READ);
      xf_replace(l, ref);
      return ref;
    }
  }
  // Equal sizes are required, so only the type of the access changes and not the number of bytes
  // read.
  if (l->value1 != 0 && l->symbol != nullptr && l->opcode == 6 &&
      xf_integer_like(l->symbol->data_type) && xf_integer_like(l->data_type) &&
      l->symbol->size == l->size)
    return xf_read_as_declared(l);
  return xf_keep(l);
}
