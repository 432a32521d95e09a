// Transform #1 workers for stores, addresses of based and thread-local
// variables, and stores of results returned in memory.
#include "il/transform1.h"

#include "driver/options.h"
#include "il/il.h"
#include "il/lli.h"
#include "opt/lists.h"
#include "symbols/symbol.h"

// Rewrites stores and variable addresses so that based and thread-local variables are reached
// through computed addresses, and lets a call that returns in memory write straight into the
// store's target. xf_store_var may move such a call into the next statement's load; it then sets
// xf_redo, moves xf_cur_stmt on and returns that statement. Its other paths end in store_tail, as
// does xf_store_indirect. A statement that is replaced goes through take_place, so that
// xf_cur_stmt follows.
bool xf_redo = false;
// Head of the block chain that temporary_read_once searches; while it is null no call is moved.
IlBlock *xf_first_block = nullptr;

namespace {

IlNode *address_plus(IlNode *integer, IlNode *address) {
  return xf_binary(94, integer, address, 4, 4);
}

// `replacement` takes the statement's place in the list.
void take_place(IlNode *stmt, IlNode *replacement, IlBlock *block) {
  // Inserted first, since stmt marks the position. stmt is only unlinked here; the caller releases
  // it.
  xf_insert_before(replacement, stmt, block);
  il_unlink_stmt(stmt, block);
  if (xf_cur_stmt == stmt)
    xf_cur_stmt = replacement;
}

// True when `symbol` is read or written by any tree of the procedure other
// than `skip1` and `skip2`.
bool used_elsewhere(const IlNode *tree, const IlSymbol *symbol, const IlNode *skip1,
                    const IlNode *skip2) {
  // A skipped node hides its operands too. This comes before the symbol test because the skipped
  // nodes carry the symbol themselves.
  if (tree == skip1 || tree == skip2)
    return false;
  if (tree->symbol == symbol)
    return true;
  for (int i = 0; i < tree->operand_count; ++i)
    if (tree->operands[i] != nullptr && used_elsewhere(tree->operands[i], symbol, skip1, skip2))
      return true;
  return false;
}

bool temporary_read_once(const IlSymbol *v, const IlNode *store, const IlNode *ref) {
  if (v->storage_class != 1 || xf_first_block == nullptr)
    return false;
  for (IlBlock *b = xf_first_block; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next) {
      if (s == store) {
        // The store names v as its target, so only its value is searched; a read of v in there
        // still counts.
        if (used_elsewhere(s->operands[0], v, store, ref))
          return false;
        continue;
      }
      if (used_elsewhere(s, v, store, ref))
        return false;
    }
  return true;
}

IlNode *store_tail(IlNode *t) {
  if (t->data_type == 7 || t->data_type == 8)
    t = xf_bitfield_store(t);
  IlNode *v = t->operands[0];
  // The shape wanted is op 6 over a call that returns in memory, with the store's own type and
  // size. An indirect store also needs offset 0, because its address operand is handed on without
  // value2.
  if (v->opcode == 6 && v->data_type == t->data_type && v->size == t->size &&
      xf_is_call(v->operands[0]) && xf_returns_in_memory(v->operands[0]->symbol) &&
      (t->opcode == 12 || t->value2 == 0)) {
    IlNode *call = v->operands[0];
    const TypeDesc *d = call->symbol->type_desc;
    if (d != nullptr && d->data_type == v->data_type && static_cast<int32_t>(d->size) == v->size) {
      IlNode *address;
      if (t->opcode == 12) {
        address = xf_turned(t, 29, 0);
        address->data_type = 4;
        address->size = 4;
        address->link = nullptr;
        // The node now yields an address and writes nothing, so its alias cells turn from written
        // to read.
        if (address->attach_kind == ATTACH_ALIAS_LIST)
          for (auto *c = static_cast<ListCell *>(address->attach); c != nullptr; c = c->next)
            c->flags = (c->flags & ~ALIAS_WRITTEN) | ALIAS_READ;
        address->use_count = address->ref_count = 0;
      } else {
        address = t->operands[1];
        --address->use_count; // the store's reference passes to the call
        --address->ref_count;
      }
      if (xf_linkage_flags(call->symbol) & 0x02) {
        address = xf_convert(xf_use(address), 22, 2);
        address->use_count = address->ref_count = 0;
      }
      xf_add_argument(call, address);
      if (backend_options.opt_level >= 3 && t->attach_kind == ATTACH_ALIAS_LIST) {
        // The call does the writing now, so it gets a copy of the store's alias list before t
        // drops its own.
        ListCell *list = xf_aliases(call);
        list_append(&list, list_copy(xf_aliases(t)));
        call->attach = list;
        call->attach_kind = ATTACH_ALIAS_LIST;
      }
      // No store is left: t merely evaluates the call.
      t->opcode = 52;
      t->symbol = nullptr;
      xf_drop_aliases(t);
      t->data_type = call->data_type;
      t->size = 4;
      t->operand_count = 1;
      t->operands[1] = nullptr;
      t->operands[0] = call;
      il_release_node(v, false); // its reference of the call passes to t
      il_compute_height(t);
      return t;
    }
  }
  // Type 13 values of 1, 2 or 4 bytes are stored as type 6. A 3-byte one keeps its type, and so
  // does the result of a call that does not return in memory.
  if (t->data_type == 13 && (t->size == 1 || t->size == 2 || t->size == 4) &&
      (!xf_is_call(v) || xf_returns_in_memory(v->symbol))) {
    t->data_type = 6;
    v->data_type = 6;
  }
  return t;
}

} // namespace

IlNode *xf_var_address(IlNode *a, IlBlock *block) {
  IlSymbol *v = a->symbol;
  if (v != nullptr && v->base != nullptr) {
    // At offset 0 the address is just the value held in the base, so the node itself becomes that
    // read. At offset 12 it is the constant 12 added to the read.
    if (a->value2 == 0) {
      a->opcode = 30;
      a->symbol = v->base;
      a->sym_class = v->base->storage_class;
      a->data_type = 4;
      a->size = 4;
      xf_alias(a, v->base, ALIAS_READ);
      return xf_keep(a);
    }
    IlNode *r = address_plus(xf_constant(a->value2, 5, 4), xf_reference(v->base, 4, 4, ALIAS_READ));
    xf_replace(a, r);
    return r;
  }
  if (v != nullptr && (v->attributes & 0x00400000)) {
    IlNode *k = xf_tls_call(xf_cur_stmt, block);
    // The sum takes a copy, because `a` is the node being replaced and must not end up inside its
    // own replacement.
    IlNode *copy = xf_turned(a, 29, 0);
    IlNode *r = address_plus(k, copy);
    xf_replace(a, r);
    return r;
  }
  return xf_keep(a);
}

IlNode *xf_store_var(IlNode *s, IlBlock *block) {
  IlSymbol *v = s->symbol;
  IlNode *value = s->operands[0];
  IlNode *n = s->next;
  // Looks for a temporary filled by the call and read by the next statement's load. With the call
  // directly under that load, the next statement has the shape store_tail looks for.
  if (xf_is_call(value) && xf_returns_in_memory(value->symbol) && n != nullptr &&
      n->operand_count > 0 && n->operands[0]->opcode == 6) {
    IlNode *load = n->operands[0];
    IlNode *ref = load->operand_count > 0 ? load->operands[0] : nullptr;
    // Only a read of this very temporary, at the same offset, takes the call.
    if (ref != nullptr && ref->opcode == 30 && ref->data_type == s->data_type &&
        ref->size == s->size && ref->symbol == v && ref->value2 == s->value2 &&
        ref->use_count == 1 && temporary_read_once(v, s, ref)) {
      il_unlink_stmt(s, block);
      il_release_node(ref, true);
      load->operands[0] = value; // s's reference of the call passes to the load
      // With no operands left, releasing s cannot touch the call.
      s->operand_count = 0;
      il_release_node(s, false);
      xf_cur_stmt = n;
      xf_redo = true;
      return n;
    }
  }
  if (v != nullptr && v->base != nullptr) {
    IlNode *t = xf_turned(s, 26, 2);
    xf_set_operand(t, 0, value);
    xf_set_operand(t, 1, xf_reference(v->base, 4, 4, ALIAS_READ));
    t->symbol = v;
    il_compute_height(t);
    take_place(s, t, block);
    s->operand_count = 0;
    il_release_node(s, false);
    return store_tail(t);
  }
  if (v != nullptr && (v->attributes & 0x00400000)) {
    IlNode *t = xf_turned(s, 26, 2);
    IlNode *address = xf_turned(s, 29, 0);
    address->data_type = 4;
    address->size = 4;
    address->value2 = 0;
    if (t->attach_kind == ATTACH_ALIAS_LIST)
      xf_drop_aliases(t);
    // t enters the list before xf_tls_call, which is given t as its statement.
    take_place(s, t, block);
    IlNode *k = xf_tls_call(t, block);
    xf_set_operand(t, 0, value);
    xf_set_operand(t, 1, address_plus(k, address));
    il_compute_height(t);
    s->operand_count = 0;
    il_release_node(s, false);
    return store_tail(t);
  }
  return store_tail(s);
}

IlNode *xf_store_indirect(IlNode *s) { return store_tail(s); }
