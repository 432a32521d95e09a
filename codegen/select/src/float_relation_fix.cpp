// Rewriting the instructions after a floating compare whose operands are
// exchanged. The sequences are the comparison generator's (float_eval.cpp):
// every pattern is recognised in full before anything changes.
#include "select/float_relation.h"

#include "machine/vreg.h"
#include "select/insn.h"
#include "symbols/symbol.h"

namespace {

constexpr int16_t kSahf = 215;
constexpr int16_t kSetbe = 226;
constexpr int16_t kSetb = I_SETB;
constexpr int16_t kSete = 227;
constexpr int16_t kSetne = 232;
constexpr int16_t kSetpo = 237;
constexpr int16_t kFnstsw = 113;
constexpr int16_t kFnstswAx = 114;

constexpr int kGE = 19, kGT = 20, kLE = 21, kLT = 22;

MachInsn *after(const MachInsn *m) { return m == list_tail ? nullptr : m->next; }

bool is_set(const MachInsn *m) { return (insn_table[m->op].flags & 0x00080000) != 0; }
bool is_marker(const MachInsn *m) { return m->op == I_REGASGP || m->op == I_REGASFP; }
IlSymbol *target(const MachInsn *j) { return j->mem != nullptr ? j->mem->sym : nullptr; }

void count(PseudoReg *r, int n) {
  if (r != nullptr) {
    r->uses += n;
    r->uses_left += n;
  }
}

// The first set instruction or jump after m.
MachInsn *first_set_or_jump(MachInsn *m) {
  for (MachInsn *x = after(m); x != nullptr; x = after(x))
    if (is_set(x) || insn_is_jump(x->op))
      return x;
  return nullptr;
}
MachInsn *next_jump(MachInsn *m) {
  for (MachInsn *x = after(m); x != nullptr; x = after(x))
    if (insn_is_jump(x->op))
      return x;
  return nullptr;
}

MachInsn *new_jump(MachInsn *at, int16_t op, IlSymbol *label) {
  MachInsn *j = mi_new(at, op);
  j->kind2 = K_LABEL;
  j->mem = mi_new_mem_operand(label, 0);
  return j;
}
MachInsn *new_label(MachInsn *at, IlSymbol *label) {
  MachInsn *l = mi_new(at, I_LAB);
  l->ref1 = label;
  return l;
}
// A byte register set or combined: op r (one operand) or op r, s.
MachInsn *new_byte_op(MachInsn *at, int16_t op, PseudoReg *r, PseudoReg *s) {
  MachInsn *m = mi_new(at, op);
  m->size = 1;
  if (s == nullptr) {
    m->kind2 = K_REG;
    m->ref2 = r;
    m->dest = 1;
  } else {
    m->kind1 = K_REG;
    m->ref1 = r;
    m->kind2 = K_REG;
    m->ref2 = s;
  }
  count(r, 1);
  count(s, 1);
  return m;
}
// op a (neg) on the status word register.
MachInsn *new_neg(MachInsn *at, PseudoReg *a) {
  MachInsn *m = mi_new(at, I_NEG);
  m->kind2 = K_REG;
  m->ref2 = a;
  m->dest = 1;
  m->size = 4;
  count(a, 1);
  return m;
}
// op a, value (test, and, cmp) on the status word register.
MachInsn *new_status_op(MachInsn *at, int16_t op, int32_t value, PseudoReg *a) {
  MachInsn *m = new_neg(at, a);
  m->op = op;
  m->kind1 = K_IMM;
  m->imm = value;
  return m;
}
void drop(MachInsn *m) {
  if (m->kind1 == K_REG)
    count(static_cast<PseudoReg *>(m->ref1), -1);
  if (m->kind2 == K_REG)
    count(m->ref2, -1);
  for (int n = 1; n <= 3 && m->extra != nullptr; ++n)
    count(mi_extra_vreg(m, n), -1);
  mi_delete(m);
}
PseudoReg *byte_register() {
  PseudoReg *p = vreg_new(0);
  p->flags |= VREG_BYTE_ONLY;
  return p;
}

// fucomi, GE or GT -> LE or LT.
bool widen_set(MachInsn *x) {
  bool ge = x->op == I_SETAE || x->op == I_JAE || x->op == I_JB;
  if (is_set(x)) {
    x->op = ge ? kSetbe : kSetb;
    PseudoReg *p = byte_register();
    MachInsn *s = new_byte_op(x, kSetpo, p, nullptr);
    new_byte_op(s, I_AND, x->ref2, p);
    return true;
  }
  IlSymbol *t = target(x);
  if (x->op == I_JAE || x->op == I_JA) { // taken when true
    MachInsn *at = x->prev;
    while (at != nullptr && is_marker(at))
      at = at->prev;
    IlSymbol *skip = sym_new_block_label();
    new_jump(at, I_JPE, skip);
    x->op = ge ? I_JBE : I_JB;
    new_label(x, skip);
  } else { // taken when false
    new_jump(x->prev, I_JPE, t);
    x->op = ge ? I_JA : I_JAE;
  }
  return true;
}

// fucomi, LE or LT -> GE or GT.
bool narrow_set(MachInsn *x, bool le) {
  int16_t want = le ? kSetbe : kSetb;
  if (is_set(x)) {
    // setpo p and setb(e) r in either order, then and r, p.
    MachInsn *y = after(x);
    if (y == nullptr)
      return false;
    MachInsn *set = x->op == want ? x : y->op == want ? y : nullptr;
    MachInsn *po = x->op == kSetpo ? x : y->op == kSetpo ? y : nullptr;
    if (set == nullptr || po == nullptr || set->kind2 != K_REG || po->kind2 != K_REG)
      return false;
    MachInsn *a = after(y);
    while (a != nullptr && !(a->op == I_AND && a->kind1 == K_REG && a->ref1 == set->ref2 &&
                             a->kind2 == K_REG && a->ref2 == po->ref2))
      a = after(a);
    if (a == nullptr)
      return false;
    set->op = le ? I_SETAE : I_SETA;
    drop(a);
    drop(po);
    return true;
  }
  if (x->op != I_JPE)
    return false;
  MachInsn *j = next_jump(x);
  if (j == nullptr)
    return false;
  if (j->op == (le ? I_JBE : I_JB)) { // jpe L; jb(e) T; L
    MachInsn *l = after(j);
    while (l != nullptr && l->op != I_LAB)
      l = after(l);
    if (l == nullptr || l->ref1 != target(x))
      return false;
    j->op = le ? I_JAE : I_JA;
    drop(l);
  } else if (j->op == (le ? I_JA : I_JAE) && target(j) == target(x)) { // jpe T; ja(e) T
    j->op = le ? I_JB : I_JBE;
  } else {
    return false;
  }
  drop(x);
  return true;
}

// The instruction after m that names a with op (and the immediate, when
// given).
MachInsn *status_op_after(MachInsn *m, int16_t op, PseudoReg *a, int32_t value = -1) {
  for (MachInsn *x = after(m); x != nullptr; x = after(x))
    if (x->op == op && x->kind2 == K_REG && x->ref2 == a &&
        (value < 0 || (x->kind1 == K_IMM && x->imm == value)))
      return x;
  return nullptr;
}

MachInsn *first_of(MachInsn *m, int16_t a, int16_t b) {
  for (MachInsn *x = after(m); x != nullptr; x = after(x))
    if (x->op == a || x->op == b)
      return x;
  return nullptr;
}

} // namespace

int float_relation_mirrored(int relation) {
  switch (relation) {
  case kGE:
    return kLE;
  case kGT:
    return kLT;
  case kLE:
    return kGE;
  case kLT:
    return kGT;
  default:
    return 0;
  }
}

bool cg_fix_float_relation_set(MachInsn *compare) {
  int relation = compare->imm;
  int mirrored = float_relation_mirrored(relation);
  MachInsn *x = first_set_or_jump(compare);
  if (mirrored == 0 || x == nullptr)
    return false;
  bool done = false;
  switch (relation) {
  case kGE:
    done = (x->op == I_SETAE || x->op == I_JAE || x->op == I_JB) && widen_set(x);
    break;
  case kGT:
    done = (x->op == I_SETA || x->op == I_JA || x->op == I_JBE) && widen_set(x);
    break;
  default:
    done = narrow_set(x, relation == kLE);
    break;
  }
  if (done)
    compare->imm = mirrored;
  return done;
}

bool cg_fix_float_relation_test(MachInsn *compare) {
  int relation = compare->imm;
  int mirrored = float_relation_mirrored(relation);
  MachInsn *f = first_of(compare, kFnstswAx, kFnstsw);
  PseudoReg *a = f != nullptr ? mi_extra_vreg(f, 1) : nullptr;
  if (mirrored == 0 || a == nullptr)
    return false;
  switch (relation) {
  case kGE: {
    MachInsn *t = status_op_after(f, I_TEST, a, 0x500);
    MachInsn *use = t != nullptr ? first_set_or_jump(t) : nullptr;
    if (use == nullptr)
      return false;
    if (use->op == kSete) {
      // and a, 0x4500; neg a; test a, 0x4000; setne r
      t->op = I_AND;
      t->imm = 0x4500;
      MachInsn *n = new_neg(t, a);
      new_status_op(n, I_TEST, 0x4000, a);
      use->op = kSetne;
    } else if (insn_is_jump(use->op) && !is_set(use)) {
      IlSymbol *tl = target(use);
      // sahf (a in its slot) replaces the test.
      MachInsn *s = mi_new(t, kSahf);
      mi_set_extra_vreg(s, a, 1);
      drop(t);
      if (use->op == I_JE) { // sahf; jpe L; jbe T; L
        IlSymbol *skip = sym_new_block_label();
        new_jump(s, I_JPE, skip);
        use->op = I_JBE;
        new_label(use, skip);
      } else { // sahf; ja T; jpe T
        use->op = I_JA;
        new_jump(use, I_JPE, tl);
      }
    } else {
      return false;
    }
    break;
  }
  case kGT: {
    MachInsn *t = status_op_after(f, I_TEST, a, 0x4500);
    if (t == nullptr)
      return false;
    t->op = I_AND;
    new_status_op(t, I_CMP, 0x100, a);
    break;
  }
  case kLE: {
    MachInsn *s = first_of(f, kSahf, I_AND);
    if (s == nullptr)
      return false;
    if (s->op == kSahf) {
      MachInsn *j1 = first_of(s, I_JPE, I_JA);
      MachInsn *j2 = j1 != nullptr ? first_of(j1, I_JPE, I_JBE) : nullptr;
      if (j2 == nullptr)
        return false;
      // The first jump becomes the test, the second the jump on its zero flag.
      MachInsn *t = new_status_op(j1->prev, I_TEST, 0x500, a);
      (void)t;
      j2->op = j2->op == I_JPE ? I_JNE : I_JE;
      drop(j1);
      drop(s);
    } else {
      if (s->kind2 != K_REG || s->ref2 != a)
        return false;
      MachInsn *n = status_op_after(s, I_NEG, a);
      MachInsn *t = n != nullptr ? status_op_after(n, I_TEST, a, 0x4000) : nullptr;
      MachInsn *set = t != nullptr ? first_of(t, kSetne, kSetne) : nullptr;
      if (set == nullptr)
        return false;
      t->imm = 0x500;
      set->op = kSete;
      drop(n);
      drop(s);
    }
    break;
  }
  default: { // LT
    MachInsn *s = status_op_after(f, I_AND, a, 0x4500);
    MachInsn *c = s != nullptr ? status_op_after(s, I_CMP, a, 0x100) : nullptr;
    if (c == nullptr)
      return false;
    c->op = I_TEST;
    c->imm = 0x4500;
    drop(s);
    break;
  }
  }
  compare->imm = mirrored;
  return true;
}
