// Lowering of 64-bit integer values to pairs of 32-bit words: word-wise
// operations become two 4-byte nodes, operations with carries become calls
// of the "__LL" run-time routines whose high word is a paired opcode-128 node.
#include "il/lli_lower.h"
#include "il/unshare.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "il/lli.h"
#include "il/transform1.h"
#include "opt/lists.h"
#include "symbols/symbol.h"

#include <cstdint>
#include <cstring>

namespace {

// Rewrites the 64-bit integers of a procedure, block by block, as 4-byte nodes. lli_lower picks a
// handler by opcode; the handler lowers the operands first and returns an LliPair, whose high is
// null when one node is enough. Nodes with several parents are handled once: a finished one
// carries opt_pass_number in pass_stamp, and for one stamped -1 the recorded replacement is looked
// up. pass_transform_lli must therefore raise opt_pass_number before any lowering. Conditional
// jumps can bring new labels into a block, and the pass then cuts the block at them.
constexpr uint8_t kHighWord = 128;

bool is_integer(const IlNode *n) { return n->data_type == 5 || n->data_type == 6; }

// The copy has room for exactly the given number of operands and inherits the counts, so it stands
// in for n with the same parents.
IlNode *copy_of(const IlNode *n, uint16_t operands) {
  IlNode *c = il_new_node(n->opcode, operands);
  il_copy_node(c, n);
  // il_copy_node brought over n's count, which may differ from the room asked for; slots beyond
  // n's operands are for the caller to fill.
  c->operand_count = operands;
  return c;
}

// The run-time routine of `name`; the conversions return 4 bytes of the
// type they were first needed for.
IlSymbol *routine(const char *name, uint8_t data_type) {
  // Eight characters match both "__LLCONV" and "__LLCONVF"; the other routines are declared with
  // an 8-byte result of type 6.
  bool conversion = std::strncmp(name, "__LLCONV", 8) == 0;
  return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 66, 0,
                                  conversion ? 4 : 8, conversion ? data_type : 6);
}

// The high-word node of a call; both point at each other.
IlNode *pair_high(IlNode *call, uint8_t data_type, int32_t uses) {
  IlNode *h = il_new_node(kHighWord, 0);
  h->size = 4;
  h->data_type = data_type;
  h->height = 1;
  h->use_count = h->ref_count = uses;
  // For a value, prev names the high word: lli_is_wide recognises a call already cut to 4 bytes by
  // it, and lli_lower reads a replacement's high word from it.
  h->prev = call;
  call->prev = h;
  return h;
}

// The call takes over the parents of node and therefore its counts. Counts of the operands are not
// raised here.
IlNode *routine_call(const char *name, const IlNode *node, std::initializer_list<IlNode *> ops) {
  IlNode *c = il_new_node(39, static_cast<uint16_t>(ops.size() < 2 ? 2 : ops.size()));
  c->symbol = routine(name, node->data_type);
  c->data_type = node->data_type;
  c->size = 4;
  c->use_count = c->ref_count = node->use_count;
  uint16_t i = 0;
  for (IlNode *o : ops)
    c->operands[i++] = o;
  c->operand_count = i;
  il_compute_height(c);
  return c;
}

IlNode *word_constant(int32_t value) {
  IlNode *k = il_new_node(27, 0);
  k->data_type = 6;
  k->size = 4;
  k->use_count = k->ref_count = 1;
  k->height = 1;
  k->value1 = value;
  return k;
}

// A node replaced by new ones: released when no other parent has it, else
// recorded so that the other parents find the replacement.
LliPair replaced(IlNode *node, LliPair p) {
  if (node->use_count < 2) {
    il_release_node(node, false);
  } else {
    // The lookup in lli_lower hands back the low word and its prev, so the high word must hang
    // there; pair_high has already done this for calls.
    if (p.high != nullptr && p.low->prev == nullptr)
      p.low->prev = p.high;
    lli_record_replacement(node, p.low);
  }
  return p;
}

// For a node rewritten in place. A shared one is stamped so that its next parent gets it back as
// it is instead of lowering it again.
LliPair kept(IlNode *node) {
  if (node->use_count >= 2)
    node->pass_stamp = opt_pass_number;
  return {node, nullptr};
}

// Each slot takes the low node of its operand's pair, and the height is computed again because a
// replacement may be deeper.
LliPair lower_operands(IlNode *node) {
  for (int i = 0; i < node->operand_count; ++i)
    node->operands[i] = lli_lower(node->operands[i]).low;
  il_compute_height(node);
  return kept(node);
}

// Splits a constant or a variable. For a type 5 constant with value1 = 5 and value2 = -1, the low
// word becomes 5 with type 6 and the high word -1 with type 5.
LliPair leaf(IlNode *node) {
  if (!lli_is_wide(node))
    return {node, nullptr};
  node->size = 4;
  IlNode *l = copy_of(node, 0);
  IlNode *h = copy_of(l, 0);
  if (node->opcode == 27) {
    h->value1 = l->value2;
    // The one-word constant keeps its upper half consistent: -1 below zero for type 5, otherwise
    // 0.
    h->value2 = h->data_type == 5 && h->value1 < 0 ? -1 : 0;
    l->data_type = 6;
    l->value2 = 0;
  } else {
    // The high word lies 4 bytes above the low one, so displacement 16 gives words at 16 and 20.
    h->value2 += 4;
  }
  return replaced(node, {l, h});
}

// Splits a store into two statements, low word first, which lli_lower_block links in that order.
// Opcode 26 also has an address as operand 1; a one-node value leaves the store whole.
LliPair store(IlNode *node) {
  LliPair v = lli_lower(node->operands[0]);
  IlNode *address = node->opcode == 26 ? lli_lower(node->operands[1]).low : nullptr;
  if (v.high == nullptr) {
    node->operands[0] = v.low;
    if (address != nullptr)
      node->operands[1] = address;
    return {node, nullptr};
  }
  node->size = 4;
  IlNode *l = copy_of(node, node->operand_count);
  l->operands[0] = v.low;
  if (address != nullptr) {
    l->operands[1] = address;
    // Both stores now read through the same address node, while its counts covered one parent.
    ++address->use_count;
    ++address->ref_count;
  }
  IlNode *h = copy_of(l, l->operand_count);
  h->operands[0] = v.high;
  h->value2 += 4;
  il_compute_height(l);
  il_compute_height(h);
  il_release_node(node, false);
  return {l, h};
}

// Names the routine for operations whose words depend on each other. The default case relies on
// msg_cannot_generate not returning, as no name follows it.
const char *arithmetic_routine(uint8_t opcode) {
  switch (opcode) {
  case 13:
    return "__LLADD";
  case 14:
    return "__LLDIV";
  case 15:
    return "__LLMOD";
  case 16:
    return "__LLMPY";
  case 17:
    return "__LLSUB";
  case 48:
  case 50:
    return "__LLSLA";
  case 49:
    return "__LLSRA";
  case 51:
    return "__LLSRL";
  default:
    msg_cannot_generate();
  }
}

LliPair two_operand(IlNode *node) {
  LliPair a = lli_lower(node->operands[0]);
  LliPair b = lli_lower(node->operands[1]);
  // Shifts hold the count in operand 0 and the shifted value in operand 1, so b is the operand
  // that must be a pair.
  bool shift = node->opcode >= 48 && node->opcode <= 51;
  if (lli_is_wide(node)) {
    // Both words of every 64-bit operand are needed (a shift count
    // excepted): an operand of 4 bytes that no conversion widened makes no
    // valid tree, not a call with a word missing.
    if ((!shift && a.high == nullptr) || b.high == nullptr)
      msg_cannot_generate();
    // These operations pass nothing from one word to the other, so two separate nodes do the work
    // and no routine is called.
    if (node->opcode >= 44 && node->opcode <= 46) {
      node->size = 4;
      IlNode *l = copy_of(node, 2);
      l->operands[0] = a.low;
      l->operands[1] = b.low;
      IlNode *h = copy_of(l, 2);
      h->operands[0] = a.high;
      h->operands[1] = b.high;
      il_compute_height(l);
      il_compute_height(h);
      return replaced(node, {l, h});
    }
    const char *name = arithmetic_routine(node->opcode);
    IlNode *call;
    if (shift) {
      // The routine takes the count as one word, so a 64-bit count is first converted.
      IlNode *count = a.high == nullptr ? a.low : routine_call("__LLCONV", node, {a.low, a.high});
      call = routine_call(name, node, {count, b.low, b.high});
    } else {
      call = routine_call(name, node, {a.low, a.high, b.low, b.high});
    }
    return replaced(node, {call, pair_high(call, node->data_type, node->use_count)});
  }
  // A 4-byte shift may still have a 64-bit count, which is narrowed in the same way.
  if (a.high != nullptr && shift)
    a.low = routine_call("__LLCONV", node, {a.low, a.high});
  node->operands[0] = a.low;
  node->operands[1] = b.low;
  il_compute_height(node);
  return kept(node);
}

LliPair unary_call(IlNode *node) {
  LliPair a = lli_lower(node->operands[0]);
  // Stays in place only when neither the result nor the operand is 64 bits wide.
  if (!lli_is_wide(node) && a.high == nullptr) {
    node->operands[0] = a.low;
    il_compute_height(node);
    return kept(node);
  }
  IlNode *call;
  switch (node->opcode) {
  case 1:
    call = routine_call("__LLABS", node, {a.low, a.high});
    break;
  case 2:
    call = routine_call("__LLNEG", node, {a.low, a.high});
    break;
  case 97:
    call = routine_call("__LLCOM", node, {a.low, a.high});
    break;
  // Opcode 5 adds the constant in value1, passed as two sign-extended words: 3 becomes 3 and 0, -3
  // becomes -3 and -1.
  default:
    call = routine_call(
        "__LLINC", node,
        {a.low, a.high, word_constant(node->value1), word_constant(node->value1 < 0 ? -1 : 0)});
  }
  return replaced(node, {call, pair_high(call, node->data_type, node->use_count)});
}

// A 4-byte node of type 5 with operands a and b and counts 1.
IlNode *word_node(uint8_t op, IlNode *a, IlNode *b) {
  // The operands' counts are left alone, so a caller that puts one operand under two nodes must
  // call one_more_use.
  IlNode *x = il_new_node(op, 2);
  x->data_type = 5;
  x->size = 4;
  x->use_count = x->ref_count = 1;
  x->operands[0] = a;
  x->operand_count = b == nullptr ? 1 : 2;
  if (b != nullptr)
    x->operands[1] = b;
  il_compute_height(x);
  return x;
}

void one_more_use(IlNode *n) {
  ++n->use_count;
  ++n->ref_count;
}

// The low words of a relation other than equality compare unsigned.
IlNode *low_relation(uint8_t op, IlNode *lo1, IlNode *lo2) {
  // Once the high words are equal, the low words are plain magnitudes: 0x80000000 must rank above
  // 1, though as a signed word it is negative.
  if (op != 18 && op != 23) {
    lo1->data_type = 6;
    lo2->data_type = 6;
  }
  return word_node(op, lo1, lo2);
}

// The strict relation deciding on the high words alone.
uint8_t strict_high(uint8_t op) { return op == 19 || op == 20 ? 20 : op == 23 ? 23 : 22; }

// Computes a relation as a value. Equality needs both words equal; the others hold if the high
// words decide strictly, or if they are equal and the low words satisfy the relation. With high
// words 1 and 1 and low words 5 and 7, the strict test fails and the result comes from 5 and 7.
LliPair relation(IlNode *node) {
  LliPair a = lli_lower(node->operands[0]);
  LliPair b = lli_lower(node->operands[1]);
  if (a.high == nullptr) {
    node->operands[0] = a.low;
    node->operands[1] = b.low;
    il_compute_height(node);
    return kept(node);
  }
  IlNode *root;
  if (node->opcode == 18) {
    IlNode *high = word_node(65, word_node(18, a.high, b.high), nullptr);
    IlNode *low = word_node(65, word_node(18, a.low, b.low), nullptr);
    root = word_node(44, high, low);
  } else {
    IlNode *g = word_node(strict_high(node->opcode), a.high, b.high);
    // The high words feed both the strict test and the equality test, hence the second use.
    one_more_use(a.high);
    one_more_use(b.high);
    IlNode *e = word_node(18, a.high, b.high);
    root = word_node(45, g, word_node(44, e, low_relation(node->opcode, a.low, b.low)));
  }
  // The new root serves all parents of the old relation; its result fits one word, so there is no
  // high part.
  root->use_count = root->ref_count = node->use_count;
  return replaced(node, {root, nullptr});
}

bool is_relation(const IlNode *n) { return n->opcode >= 18 && n->opcode <= 23; }

IlNode *jump_copy(const IlNode *jump, uint8_t op, IlSymbol *target, IlNode *test) {
  IlNode *j = copy_of(jump, 1);
  j->opcode = op;
  j->symbol = target;
  j->operands[0] = test;
  // The copied links still point into the old statement list; chain sets new ones.
  j->next = j->prev = nullptr;
  il_compute_height(j);
  return j;
}

// The jump itself, made the first jump of its chain.
IlNode *reuse(IlNode *jump, uint8_t op, IlSymbol *target, IlNode *test) {
  jump->opcode = op;
  jump->symbol = target;
  jump->operands[0] = test;
  jump->operand_count = 1;
  jump->next = jump->prev = nullptr;
  il_compute_height(jump);
  return jump;
}

// Needs at least one node, since the last one is written to after the loop. The first node's prev
// is left for lli_lower_block to set.
IlNode *chain(std::initializer_list<IlNode *> nodes) {
  IlNode *first = nullptr, *last = nullptr;
  for (IlNode *n : nodes) {
    if (last != nullptr) {
      last->next = n;
      n->prev = last;
    } else {
      first = n;
    }
    last = n;
  }
  last->next = nullptr;
  return first;
}

// A jump on a 64-bit relation: a chain of jumps on the words, ending with a
// new label where the chain falls through.
LliPair cond_jump(IlNode *jump) {
  IlNode *x = jump->operands[0];
  // Looks through a one-byte conversion so that the checks below see the node under it.
  if (x->opcode == 65 && x->size == 1 && (il_attr_table[x->operands[0]->opcode].attributes & 0x40))
    x = x->operands[0];
  // A comparison with a 64-bit zero is dropped and the jump tests the value itself. Both nodes are
  // released, so the comparison must have no other parent.
  if ((x->opcode == 18 || x->opcode == 23) && x->use_count == 1 && x->operands[0]->opcode == 27 &&
      x->operands[0]->size == 8 && x->operands[0]->value1 == 0 && x->operands[0]->value2 == 0) {
    // Opcode 9 jumps when its test holds and 8 when it fails. Equality with zero turns the sense
    // around: 9 on (0 == v) becomes 8 on v.
    if (x->opcode == 18)
      jump->opcode = jump->opcode == 8 ? 9 : 8;
    IlNode *operand = x->operands[1];
    il_release_node(x->operands[0], false);
    il_release_node(x, false);
    jump->operands[0] = x = operand;
  }
  if (!is_relation(x)) {
    LliPair v = lli_lower(x);
    // A 64-bit value is nonzero if either word is, so the words are combined by opcode 45: low 0
    // and high 1 give 1.
    jump->operands[0] = v.high == nullptr ? v.low : word_node(45, v.low, v.high);
    if (v.high != nullptr)
      jump->operands[0]->data_type = 6;
    jump->operand_count = 1;
    il_compute_height(jump);
    return {jump, nullptr};
  }
  // A relation that has other parents or is already handled must survive as a value, so the jump
  // tests its lowered form instead of taking it apart.
  if (x->pass_stamp == -1 || x->pass_stamp == opt_pass_number || x->use_count >= 2) {
    jump->operands[0] = lli_lower(x).low;
    il_compute_height(jump);
    return {jump, nullptr};
  }
  LliPair a = lli_lower(x->operands[0]);
  LliPair b = lli_lower(x->operands[1]);
  if (a.high == nullptr) {
    x->operands[0] = a.low;
    x->operands[1] = b.low;
    il_compute_height(x);
    jump->operands[0] = x;
    il_compute_height(jump);
    return {jump, nullptr};
  }
  uint8_t op = x->opcode;
  // Turns a jump on failure into a jump on success of the opposite relation, so the chains below
  // need just one form.
  if (jump->opcode == 8) {
    jump->opcode = 9;
    op = il_negate_relation(op);
  }
  IlSymbol *target = jump->symbol;
  IlNode *first;
  // One differing word is enough, so two jumps to the target do, and equal values fall through
  // without a label.
  if (op == 23) {
    IlNode *second = jump_copy(jump, 9, target, word_node(23, a.low, b.low));
    first = chain({reuse(jump, 9, target, word_node(23, a.high, b.high)), second});
  } else {
    // The chain leaves through this label when the high words already rule the jump out.
    IlNode *label = il_new_label_stmt(nullptr);
    IlSymbol *l = label->symbol;
    // Unequal high words skip to the label; otherwise the low words decide.
    if (op == 18) {
      IlNode *second = jump_copy(jump, 9, target, word_node(18, a.low, b.low));
      first = chain({reuse(jump, 8, l, word_node(18, a.high, b.high)), second, label});
    } else {
      // Three tests in fixed order: a strict result on the high words jumps to the target,
      // differing high words leave, and the low words decide the rest. With high words 3 and 3 and
      // low words 5 and 9, the first two jumps are not taken and the third compares 5 with 9. The
      // high words appear in two tests, so each gets one more use.
      one_more_use(a.high);
      one_more_use(b.high);
      IlNode *second = jump_copy(jump, 9, l, word_node(23, a.high, b.high));
      IlNode *third = jump_copy(jump, 9, target, low_relation(op, a.low, b.low));
      first = chain({reuse(jump, 9, target, word_node(strict_high(op), a.high, b.high)), second,
                     third, label});
    }
  }
  il_release_node(x, false);
  return {first, nullptr};
}

// A 64-bit parameter: two 4-byte parameters, the second at offset 4.
LliPair parameter(IlNode *node) {
  if (!lli_is_wide(node))
    return {node, nullptr};
  node->size = 4;
  IlNode *h = copy_of(node, node->operand_count);
  h->value2 = 4;
  // Changed after the copy, so the high word keeps the parameter's own type and the low word gets
  // type 6.
  node->data_type = 6;
  // The two are linked here and returned as one node with a null high; lli_lower_block finds the
  // second by following next.
  node->next = h;
  h->prev = node;
  h->next = nullptr;
  return {node, nullptr};
}

// A call: every 64-bit argument becomes two adjacent arguments (high, low);
// a 64-bit result is the low word with a paired high-word node.
LliPair call(IlNode *node) {
  IlSymbol *callee = node->symbol;
  ProcExt *pe = callee != nullptr ? callee->proc() : nullptr;
  int params = 0;
  if (pe != nullptr &&
      ((callee->flags & 0x08) || (callee->storage_class != 11 && node->opcode != 41)))
    params = pe->parm_count;
  int n = node->operand_count, wide = 0, counted = 0;
  // With reversed linkage the declared parameters are the last operands: with 3 operands and 2
  // parameters, indexes 1 and 2 count instead of 0 and 1.
  bool reverse = params > 0 && (xf_linkage_flags(callee) & 0x01);
  for (int i = 0; i < n; ++i) {
    if (!lli_is_wide(node->operands[i]))
      continue;
    ++wide;
    if (reverse ? i >= n - params : i < params)
      ++counted;
  }
  if (counted != 0)
    pe->parm_count = static_cast<uint16_t>(params + counted);
  bool wide_result = lli_is_wide(node);
  IlNode *c = node;
  // Wide arguments need more operand slots than the node has, so the call moves to a copy: 2
  // operands, one of them wide, need room for 3.
  if (wide != 0 || wide_result) {
    c = copy_of(node, static_cast<uint16_t>(n + wide));
    // A prev taken over from the node could be mistaken for this call's high word.
    c->prev = nullptr;
  }
  int at = 0;
  for (int i = 0; i < n; ++i) {
    LliPair a = lli_lower(node->operands[i]);
    // Arguments a (4 bytes) and b (8 bytes) become a, b.high, b.low.
    if (a.high != nullptr)
      c->operands[at++] = a.high;
    c->operands[at++] = a.low;
  }
  c->operand_count = static_cast<uint16_t>(at);
  il_compute_height(c);
  if (c == node)
    return kept(node);
  IlNode *high = nullptr;
  if (wide_result) {
    c->size = 4;
    high = pair_high(c, c->data_type, node->use_count);
  }
  return replaced(node, {c, high});
}

// A load through an address: two loads, the second 4 bytes higher.
LliPair load_indirect(IlNode *node) {
  // The address is lowered once and shared by both loads, which is why it gets one more use below.
  IlNode *address = lli_lower(node->operands[0]).low;
  if (!lli_is_wide(node)) {
    node->operands[0] = address;
    return {node, nullptr};
  }
  IlNode *l = copy_of(node, 1);
  // Set before h is copied from l, so that both loads read 4 bytes.
  l->size = 4;
  l->operands[0] = address;
  IlNode *h = copy_of(l, 1);
  h->value2 += 4;
  one_more_use(address);
  il_compute_height(l);
  il_compute_height(h);
  return replaced(node, {l, h});
}

LliPair wordwise_unary(IlNode *node) {
  // Gives one node per word. If the operand became a routine call, the low node holds the call and
  // the high node its paired opcode-128 node.
  LliPair a = lli_lower(node->operands[0]);
  if (!lli_is_wide(node) || a.high == nullptr) {
    node->operands[0] = a.low;
    il_compute_height(node);
    return {node, nullptr};
  }
  node->size = 4;
  IlNode *l = copy_of(node, 1);
  l->operands[0] = a.low;
  IlNode *h = copy_of(l, 1);
  h->operands[0] = a.high;
  il_compute_height(l);
  il_compute_height(h);
  return {l, h};
}

// Keeps a single node and hands it both words as operands, low then high; the copy is needed for
// the second slot.
LliPair split_operand(IlNode *node) {
  LliPair a = lli_lower(node->operands[0]);
  if (a.high == nullptr) {
    node->operands[0] = a.low;
    il_compute_height(node);
    return {node, nullptr};
  }
  IlNode *c = copy_of(node, 2);
  c->operands[0] = a.low;
  c->operands[1] = a.high;
  il_compute_height(c);
  il_release_node(node, false);
  return {c, nullptr};
}

bool is_floating(uint8_t data_type) { return data_type == 11; }

bool is_decimal(uint8_t t) { return t == 9 || t == 10 || t == 30 || t == 31 || t == 32 || t == 41; }

// Conversions to or from 64-bit integers.
LliPair convert(IlNode *node) {
  IlNode *source = node->operands[0];
  uint8_t target = node->data_type;
  bool narrow_target = target == 2 || target == 4 || target == 5 || target == 6 || target == 22;
  // Going from 64 bits to one of the narrow types just drops the high word, so no routine is
  // called.
  if (!lli_is_wide(node) && (!lli_is_wide(source) || narrow_target)) {
    LliPair a = lli_lower(source);
    node->operands[0] = a.low;
    if (a.high != nullptr)
      il_release_node(a.high, true); // only the low word is read
    il_compute_height(node);
    return kept(node);
  }
  // Read before lowering, which may change the source's size or replace it; leaf, for one, sets
  // the size to 4.
  uint8_t source_type = source->data_type;
  int32_t source_size = source->size;
  LliPair a = lli_lower(source);
  bool wide = lli_is_wide(node);
  IlNode *call;
  if (is_floating(target) || is_floating(source_type)) {
    // A wide result comes from a one-node floating value; otherwise the 64-bit source is passed as
    // two words.
    call = wide ? routine_call("__LLCONVF", node, {a.low})
                : routine_call("__LLCONVF", node, {a.low, a.high});
    // routine_call assumed 4 bytes, but here the result has the size of the node.
    if (!wide)
      call->size = node->size;
  } else {
    IlNode *value = a.low;
    // The routine takes whole words, so a source of 1 to 3 bytes is first widened to 4 in its own
    // type.
    if (a.high == nullptr && source_size <= 3) {
      value = word_node(65, a.low, nullptr);
      value->data_type = source_type;
    }
    call = a.high != nullptr ? routine_call("__LLCONV", node, {a.low, a.high})
                             : routine_call("__LLCONV", node, {value});
    if (is_decimal(target))
      call->size = node->size; // the digit count of the decimal result
  }
  if (wide)
    return replaced(node, {call, pair_high(call, node->data_type, node->use_count)});
  // The routine yields 4 bytes, so a smaller result, such as 2 bytes, needs another conversion on
  // top.
  if (node->size < 4) {
    IlNode *c = word_node(65, call, nullptr);
    c->data_type = node->data_type;
    c->size = node->size;
    c->use_count = c->ref_count = node->use_count;
    return replaced(node, {c, nullptr});
  }
  return replaced(node, {call, nullptr});
}

// Opcodes that need nothing beyond lowering their operands; one that has neither a handler nor an
// entry here ends in msg_cannot_generate.
bool lowers_operands(uint8_t op) {
  static constexpr uint8_t kOps[] = {10, 24, 29, 31,  34,  35,  40,  53,  74,  91,  92,  93, 94,
                                     95, 96, 98, 103, 105, 118, 122, 125, 128, 129, 130, 131};
  if (op >= 78 && op <= 88)
    return true;
  for (uint8_t o : kOps)
    if (o == op)
      return true;
  return false;
}

} // namespace

// Must also answer for nodes already lowered, because a parent may ask after another parent has
// had the operand split.
bool lli_is_wide(const IlNode *node) {
  if (node->size == 8 && is_integer(node))
    return true;
  if (node->prev != nullptr && is_integer(node) && node->prev->opcode == kHighWord)
    return true;
  // Handlers may have cut these nodes to 4 bytes, so size no longer tells. For these opcodes a
  // replacement is recorded only when the value was wide, so finding one is the answer.
  if (node->pass_stamp == -1) {
    switch (node->opcode) {
    case 6:
    case 27:
    case 30:
    case 44:
    case 45:
    case 46:
      return dlist_find_key(reinterpret_cast<uintptr_t>(node), lli_replacements) != nullptr;
    default:
      return false;
    }
  }
  return false;
}

LliPair lli_lower(IlNode *node) {
  // Replaced on behalf of another parent: the substitute's prev is its high word, or null if it
  // has one node.
  if (node->pass_stamp == -1) {
    IlNode *r = lli_lookup_replacement(node);
    return {r, r->prev};
  }
  // Already rewritten in place during this pass, so it is a one-node value.
  if (node->pass_stamp == opt_pass_number)
    return {node, nullptr};
  switch (node->opcode) {
  case 1:
  case 2:
  case 5:
  case 97:
    return unary_call(node);
  case 12:
  case 26:
    return store(node);
  case 13:
  case 14:
  case 15:
  case 16:
  case 17:
  case 44:
  case 45:
  case 46:
  case 48:
  case 49:
  case 50:
  case 51:
    return two_operand(node);
  case 27:
  case 30:
    return leaf(node);
  case 11:
    return parameter(node);
  case 6:
    return load_indirect(node);
  case 52:
    return wordwise_unary(node);
  case 77:
    return split_operand(node);
  case 39:
  case 41:
    return call(node);
  case 65:
    return convert(node);
  case 8:
  case 9:
    return cond_jump(node);
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
    return relation(node);
  default:
    if (lowers_operands(node->opcode))
      return lower_operands(node);
    msg_cannot_generate(); // not lowered yet, or never valid here
  }
}

// Puts the lowered form of each statement in its place in the list. Returns true if some statement
// grew into a chain ending in a label, which means the block has to be cut.
bool lli_lower_block(IlBlock *block) {
  bool ends_with_label = false;
  IlNode *before = nullptr;
  for (IlNode *s = block->first, *next = nullptr; s != nullptr; s = next) {
    next = s->next;
    if ((il_attr_table[s->opcode].attributes & 0x08) && s->opcode != 11) {
      before = s;
      continue;
    }
    // Detached so that the walk to the end of the lowered chain stops there and does not run into
    // the following statements.
    s->next = nullptr;
    LliPair p = lli_lower(s);
    if (before == nullptr)
      block->first = p.low;
    else
      before->next = p.low;
    p.low->prev = before;
    IlNode *last = p.low;
    if (p.high != nullptr) {
      p.low->next = p.high;
      p.high->prev = p.low;
      last = p.high;
    } else {
      // Split parameters and jump chains arrive already linked through next, so the last node has
      // to be searched for.
      while (last->next != nullptr)
        last = last->next;
      if (last->opcode == 33)
        ends_with_label = true;
    }
    last->next = next;
    if (next != nullptr)
      next->prev = last;
    before = last;
  }
  if (block->first != nullptr)
    block->first->prev = before; // the first statement names the last
  return ends_with_label;
}

void pass_transform_lli(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_TRANSFORM_LLI);
  // Raised first so that stamps left by earlier passes do not make nodes look finished.
  ++opt_pass_number;
  IlNode *entry = il_first_real_stmt(first != nullptr ? first->first : nullptr);
  IlSymbol *procedure = entry != nullptr ? entry->symbol : nullptr;
  for (IlBlock *b = first, *next = nullptr; b != nullptr; b = next) {
    // Read before any cutting: blocks added after b are already lowered and must not be visited
    // again.
    next = b->next;
    if (!lli_lower_block(b))
      continue;
    // A new block starts at every label after the first statement.
    IlBlock *current = b;
    // Starts at the second statement, since a label at the head already begins its block. The loop
    // runs on into each added block, so several labels give several cuts.
    for (IlNode *s = b->first->next; s != nullptr; s = s->next) {
      if (s->opcode != 33)
        continue;
      IlBlock *added = il_new_block();
      xf_link_block_after(current, added);
      // The first statement's prev names the last one, so it is saved before being overwritten.
      // Cutting A B L C at L leaves A B with A's prev at B, and L C with L's prev at C.
      IlNode *last = current->first->prev;
      s->prev->next = nullptr;
      current->first->prev = s->prev;
      added->first = s;
      s->prev = last;
      // Values the two halves share are not carried from one to the other.
      il_unshare_between_lists(current, added, nullptr, procedure);
      current = added;
    }
  }
  timer_phase_end(&phase_timer, PHASE_TRANSFORM_LLI);
}
