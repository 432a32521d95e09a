// Address arithmetic rules: constants gathered into add-immediates and from
// there into the displacement of the access, scaled indexes in the shapes a
// memory operand holds, and symbol addresses that make an access direct.
#include "driver/options.h"
#include "il/il.h"
#include "narrow_binary.h"
#include "opt/expr_rules.h"
#include "opt/lists.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"
#include "rule_build.h"
#include "symbols/symbol.h"

namespace {

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Holds only with overflow checking switched on and an overflow attachment present on one of four
// data types. Constant folding for such a node must not wrap silently, so the add-immediate rule
// asks here before it merges or narrows.
bool overflow_checked(const IlNode *node) {
  return backend_options.overflow_checking && node->attach_kind == ATTACH_OVERFLOW &&
         node->attach != nullptr &&
         (node->data_type == 5 || node->data_type == 6 || node->data_type == 9 ||
          node->data_type == 10);
}

// A rerun walk counts as final too, but the inline prepass never does, whatever other flags are
// set. Add-immediates move into an access's displacement only when this is true.
bool final_walk() {
  uint8_t f = opt_state.pass_flags;
  return (f & (OPT_FINAL_WALK | OPT_RERUN_WALK)) && !(f & OPT_INLINE_PREPASS);
}

// Changing between types 5 and 6 at equal size leaves the bits as they are, so address arithmetic
// can use the operand beneath directly.
bool same_size_sign_change(const IlNode *n) {
  return n->opcode == 65 && n->operand_count == 1 &&
         ((n->data_type == 5 && n->operands[0]->data_type == 6) ||
          (n->data_type == 6 && n->operands[0]->data_type == 5)) &&
         n->size == n->operands[0]->size;
}

bool may_take_from(IlNode *ai) { return ai->use_count == 1 || opt_shared_node_ok(ai); }

// Replaces operand `index` of `node` by the operand of the add-immediate
// there, adding its immediate to `sum`.
void gather(IlNode *node, int index, int64_t *sum) {
  // The immediate must be read before the operand is replaced: opt_set_operand releases the slot's
  // use of the add-immediate, which may have been its last.
  IlNode *ai = node->operands[index];
  *sum += ai->value1;
  opt_set_operand(node, index, ai->operands[0]);
}

// A new add-immediate of `sum` over `node` (which carries the slot's use).
IlNode *apply_sum(IlNode *node, int64_t sum) {
  if (sum == 0)
    return node;
  // The immediate field holds 32 bits, so callers check the range of `sum` first. The new node
  // goes straight through the add-immediate rule, because the caller returns the result as
  // finished.
  IlNode *ai = rb_node(5, node->data_type, node->size, node);
  ai->value1 = static_cast<int32_t>(sum);
  return opt_simplify_add_immediate(ai);
}

IlNode *address_add_steps(IlNode *node);

// Computes operand 0 times value1 plus operand 1, and moves constants out of both operands into
// one add-immediate on top. With scale 4, index i + 3 and base p + 8, the sum is 3 * 4 + 8 = 20,
// leaving the scaled index of i and p under an add of 20.
IlNode *scaled_index_steps(IlNode *node) {
  // With a scale of one there is nothing to multiply, so the node becomes a plain address add and
  // follows those steps instead.
  if (node->value1 == 1) {
    node->opcode = 94;
    node->value1 = 0;
    return address_add_steps(node);
  }
  if (same_size_sign_change(node->operands[0]))
    opt_set_operand(node, 0, node->operands[0]->operands[0]);
  // The binary rule may hand back a different node, so the opcode and operand count are tested
  // again before the operands are touched.
  node = opt_simplify_binary(node);
  if (node->opcode != 24 || node->value2 == 1 || node->operand_count != 2)
    return node;
  int64_t sum = 0;
  int64_t scale = node->value1;
  // Taking constants out changes the node's value: its other users keep the
  // original.
  if ((node->operands[0]->opcode == 5 || node->operands[1]->opcode == 5) && node->use_count > 1)
    node = opt_unshare(node);
  IlNode *index = node->operands[0];
  // `scale` is 64 bits wide, so the product is formed without wrapping and the range test sees its
  // true value. The index constant counts `scale` times, which is why gather, which adds the bare
  // immediate, does not serve here.
  if (index->opcode == 5 && may_take_from(index) && fits32(index->value1 * scale)) {
    sum += index->value1 * scale;
    opt_set_operand(node, 0, index->operands[0]);
  }
  IlNode *base = node->operands[1];
  if (base->opcode == 5 && may_take_from(base) && fits32(sum + base->value1))
    gather(node, 1, &sum);
  bool bounded = node->extra != nullptr && il_value3(node) != 0;
  // Scales other than 2, 4 and 8 become an explicit multiplication under an address add: scale 12
  // gives 12 * i + p. A node with a nonzero lower bound keeps its form, since the address add
  // built here has nowhere to hold the bound.
  if (!bounded && scale != 2 && scale != 4 && scale != 8) {
    index = node->operands[0];
    IlNode *k = opt_new_const(index->data_type == 5 ? 5 : 6, 4, scale);
    IlNode *product = opt_new_node(16, index->data_type, index->size, k, index);
    // A new node starts with one use and one reference, and becoming an operand adds another of
    // each. Dropping the creator's share leaves exactly the parent's; the same is done for the
    // product below.
    --k->use_count;
    --k->ref_count;
    opt_set_operand(node, 0, product);
    --product->use_count;
    --product->ref_count;
    node->opcode = 94;
    node->value1 = 0;
  }
  if (!fits32(sum))
    return node;
  return apply_sum(node, sum);
}

IlNode *address_add_steps(IlNode *node) {
  if (same_size_sign_change(node->operands[0]))
    opt_set_operand(node, 0, node->operands[0]->operands[0]);
  node = opt_simplify_binary(node);
  if (node->opcode != 94 || node->operand_count != 2)
    return node;
  IlNode *a = node->operands[0];
  IlNode *b = node->operands[1];
  // Opcode 93 yields operand 1 less operand 0, so a + (y - a) is just y. The test compares node
  // addresses, so two equal but separate trees do not match.
  if (b->opcode == 93 && b->operand_count == 2 && b->operands[0] == a)
    return walk_replace(node, b->operands[1]);
  int64_t sum = 0;
  if ((a->opcode == 5 || b->opcode == 5) && node->use_count > 1) {
    node = opt_unshare(node);
    a = node->operands[0];
  }
  // The first immediate needs no range test, being 32 bits already; only adding the second can
  // leave the range. For (i + 5) + (p + 7) the sum is 12 over i + p.
  if (a->opcode == 5 && may_take_from(a))
    gather(node, 0, &sum);
  if (node->operands[1]->opcode == 5 && may_take_from(node->operands[1]) &&
      fits32(sum + node->operands[1]->value1))
    gather(node, 1, &sum);
  // Shifted indexes stay address adds: selection forms memory operands from a
  // base and a displacement only.
  if (!fits32(sum))
    return node;
  return apply_sum(node, sum);
}

IlNode *simplify_address_rule(IlNode *node) {
  switch (node->opcode) {
  case 5:
    return opt_simplify_add_immediate(node);
  case 94:
    return opt_simplify_address_add(node);
  case 24:
    return opt_simplify_scaled_index(node);
  case 6:
    return opt_fold_load_address(node);
  case 26:
    return opt_fold_store_address(node);
  default:
    return node;
  }
}

// Folds the address operand `slot` of an access into its displacement.
void fold_access_address(IlNode *access, int slot) {
  // Each fold can expose another foldable address, so the operand is examined again until no form
  // matches, for at most 64 rounds.
  for (int guard = 0; guard < 64; ++guard) {
    // A shared add-immediate is also taken when it cancels the displacement exactly, for example
    // +16 against -16, which leaves the access with displacement zero.
    IlNode *addr = access->operands[slot];
    if (addr->opcode == 5 && addr->data_type == 4 && final_walk() &&
        (addr->use_count == 1 || addr->value1 == -access->value2 || opt_shared_node_ok(addr))) {
      access->value2 += addr->value1;
      opt_set_operand(access, slot, addr->operands[0]);
      continue;
    }
    if (addr->opcode == 24 && addr->value2 != 1 && addr->operand_count == 2 &&
        addr->operands[0]->opcode == 27) {
      int64_t index = opt_const_value(addr->operands[0]);
      int64_t lower = addr->extra != nullptr ? il_value3(addr) : 0;
      // A constant index contributes a fixed distance: index 5 with lower bound 1 and scale 8 adds
      // 32, and the base alone remains as the address.
      int64_t disp = (index - lower) * addr->value1;
      if (fits32(index) && fits32(disp)) {
        access->value2 = static_cast<int32_t>(access->value2 + disp);
        opt_set_operand(access, slot, addr->operands[1]);
        continue;
      }
    }
    if (addr->opcode == 94 && addr->operand_count == 2 && addr->operands[0]->opcode == 27 &&
        fits32(opt_const_value(addr->operands[0]))) {
      access->value2 += static_cast<int32_t>(opt_const_value(addr->operands[0]));
      opt_set_operand(access, slot, addr->operands[1]);
      continue;
    }
    return;
  }
}

// Whether a symbol address may make the access direct: a member of a base
// item only when the access has the member's size.
bool direct_allowed(const IlNode *access, const IlNode *addr) {
  if (opt_state.level < 3 || addr->opcode != 29 || addr->symbol == nullptr)
    return false;
  if (addr->attach_kind == ATTACH_ALIAS_LIST)
    for (auto *c = static_cast<ListCell *>(addr->attach); c != nullptr; c = c->next) {
      auto *s = static_cast<IlSymbol *>(c->value);
      if (s != nullptr && (s->flags & SYM_MEMBER) && s->size != access->size)
        return false;
    }
  return true;
}

// The access gets its own copy of the cells because the address node is deleted afterwards, and
// because the flags must say whether this access reads or writes. If the address has no list, the
// access ends up with none.
void take_alias_list(IlNode *access, const IlNode *addr, uint32_t flags) {
  if (access->attach_kind == ATTACH_ALIAS_LIST)
    list_free_chain(reinterpret_cast<ListCell **>(&access->attach));
  access->attach = nullptr;
  access->attach_kind = ATTACH_NONE;
  if (addr->attach_kind != ATTACH_ALIAS_LIST || addr->attach == nullptr)
    return;
  ListCell *copy = list_copy(static_cast<ListCell *>(addr->attach));
  for (ListCell *c = copy; c != nullptr; c = c->next)
    c->flags = flags;
  access->attach = copy;
  access->attach_kind = ATTACH_ALIAS_LIST;
}

} // namespace

IlNode *opt_simplify_add_immediate(IlNode *node) {
  if (node->operand_count != 1)
    return node;
  IlNode *v = node->operands[0];
  int32_t i = node->value1;
  if (v->opcode == 2 && v->operand_count == 1) {
    if (i == -1 && v->use_count == 1) { // -x - 1 is ~x
      v->opcode = 97;
      return walk_replace(node, v);
    }
    // Turns -x + 5 into -(x + -5), moving the negation outward. The inner node is changed in
    // place, so it must have no other user, and INT32_MIN is excluded because its negation does
    // not fit.
    if (node->use_count == 1 && v->use_count == 1 && i != INT32_MIN) {
      v->opcode = 5;
      v->value1 = -i;
      node->opcode = 2;
      node->value1 = 0;
      return node;
    }
  }
  if (v->opcode == 5 &&
      (v->use_count == 1 || i + int64_t{v->value1} == 0 || opt_shared_node_ok(v))) {
    int64_t sum = int64_t{i} + v->value1;
    // Narrower unchecked arithmetic may wrap, as only the low 32 bits matter there. For 8-byte or
    // overflow-checked nodes a wrapped sum would be a different result, so the two adds stay
    // separate.
    if ((overflow_checked(node) || node->size == 8) && !fits32(sum))
      return node;
    node->value1 = static_cast<int32_t>(static_cast<uint32_t>(sum));
    opt_set_operand(node, 0, v->operands[0]);
    v = node->operands[0];
  }
  if (v->opcode == 27) {
    int64_t value;
    if (opt_fold_int_unary(node, &value)) {
      // The value is already computed, so the operand can go. The node itself becomes the
      // constant, which keeps its use counts and its place in the parent.
      opt_delete_tree(v, false, false);
      node->operands[0] = nullptr;
      node->operand_count = 0;
      node->opcode = 27;
      node->height = 1;
      // The 64-bit value is split into a low word in value1 and a high word in value2: 0x100000002
      // gives 2 and 1.
      node->value1 = static_cast<int32_t>(static_cast<uint64_t>(value));
      node->value2 = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
      il_normalize_constant(node);
      return node;
    }
    return node;
  }
  if (v->opcode == 29) {
    IlNode *addr = rb_copy_address(v);
    addr->value2 =
        static_cast<int32_t>(static_cast<uint32_t>(addr->value2) + static_cast<uint32_t>(i));
    return rb_replace_owned(node, addr);
  }
  if (!overflow_checked(node))
    if (IlNode *r = opt_narrow_add_immediate(node))
      return r;
  if (v->opcode == 97 && i == 1 && v->use_count == 1) { // ~x + 1 is -x
    v->opcode = 2;
    return walk_replace(node, v);
  }
  if (i == 0)
    return walk_replace(node, v);
  return node;
}

IlNode *opt_simplify_address_add(IlNode *node) {
  if (node->operand_count != 2)
    return node;
  return address_add_steps(node);
}

IlNode *opt_simplify_scaled_index(IlNode *node) {
  if (node->operand_count != 2)
    return node;
  return scaled_index_steps(node);
}

IlNode *opt_fold_load_address(IlNode *load) {
  if (load->opcode != 6 || load->operand_count < 1)
    return load;
  fold_access_address(load, 0);
  IlNode *addr = load->operands[0];
  // Displacements folded so far stay in place even if the access has to remain indirect.
  if (!direct_allowed(load, addr))
    return load;
  load->opcode = 30;
  load->symbol = addr->symbol;
  load->sym_class = addr->symbol->storage_class;
  load->value2 += addr->value2;
  take_alias_list(load, addr, ALIAS_READ);
  load->operands[0] = nullptr;
  load->operand_count = 0;
  load->height = 1;
  // The address tree is deleted last, after its symbol, offset and alias list were taken and the
  // load's link to it was cleared.
  opt_delete_tree(addr, false, false);
  return load;
}

IlNode *opt_fold_store_address(IlNode *store) {
  if (store->opcode != 26 || store->operand_count < 2)
    return store;
  fold_access_address(store, 1);
  IlNode *addr = store->operands[1];
  if (!direct_allowed(store, addr))
    return store;
  store->opcode = 12;
  store->symbol = addr->symbol;
  store->sym_class = addr->symbol->storage_class;
  store->value2 += addr->value2;
  take_alias_list(store, addr, ALIAS_WRITTEN);
  store->operands[1] = nullptr;
  store->operand_count = 1;
  // The stored value remains as operand 0, so the height depends on that tree and cannot simply be
  // set to 1 as for a load.
  il_compute_height(store);
  opt_delete_tree(addr, false, false);
  return store;
}

// Loads and stores (6 and 26) get no table entry here; their folding is reached through the
// simplify_address hook, which dispatches on the opcode.
void walk_install_address_rules() {
  walk_handler_table[5] = opt_simplify_add_immediate;
  walk_handler_table[24] = opt_simplify_scaled_index;
  walk_handler_table[94] = opt_simplify_address_add;
  opt_rule_hooks.simplify_address = simplify_address_rule;
}
