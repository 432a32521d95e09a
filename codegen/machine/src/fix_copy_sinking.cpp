// Fix Instructions: copies between registers sunk towards the uses of their
// destination, or removed when every use can read the source.
#include "fix_rules.h"
#include "insn_refs.h"

#include <unordered_set>

using namespace mref;

namespace fixrules {

namespace {

// Copies already moved once in this run; they are not sunk again.
std::unordered_set<const MachInsn *> g_moved;

bool names_in_extra(const MachInsn *m, const PseudoReg *r) {
  if (m->extra == nullptr)
    return false;
  for (int n = 1; n <= 15; ++n)
    if (mi_extra_vreg(m, n) == r)
      return true;
  return false;
}

// A register marker hands the registers it names on where it stands (before
// a jump, at the block's end): a copy put behind it could take one of their
// registers before they reach the jump.
bool is_register_marker(const MachInsn *m) { return m->op == I_REGASGP || m->op == I_REGASFP; }

void link_before(MachInsn *o, MachInsn *q) {
  mi_unlink(o);
  MachInsn *after = q != nullptr ? prev_in_block(q) : list_tail;
  mi_link_after(o, after);
}

} // namespace

void forget_moved() { g_moved.clear(); }

bool sink_copy(MachInsn *o, const MachInsn *walk_next) {
  if (g_moved.count(o) != 0 || o->kind1 != K_REG || o->kind2 != K_REG)
    return false;
  PseudoReg *d = written_reg(o);
  if (d == nullptr)
    return false;
  PseudoReg *s = d == o->ref2 ? first_reg(o) : o->ref2;
  if (s == nullptr || s == d || s->uses_left < 2 || ((d->flags | s->flags) & VREG_FIXED) ||
      d->cls != s->cls || d->cls == 3 || o->size != class_size(d->cls))
    return false;
  if ((d->pref_reg != 0 && d->pref_reg != s->pref_reg) ||
      (d->bound_reg != 0 && d->bound_reg != s->bound_reg))
    return false;
  MachInsn *n = next_in_block(o);
  if (s->uses_left == 2 && n != nullptr && n->op == o->op && n->kind1 == K_REG &&
      n->kind2 == K_REG && (n->ref1 == s || n->ref2 == s))
    return false;
  int ns = s->uses_left, nd = d->uses_left;
  MachInsn *p = n;
  while (p != nullptr && ns > 1 && nd > 1) {
    if (is_label(p) || is_register_marker(p) || jumps_to_local_label(p) || writes_vreg(p, d) ||
        writes_vreg(p, s) || names_in_extra(p, d))
      return next_in_block(o) != walk_next;
    int ks = refs(p, s), kd = refs(p, d);
    if (kd > 0) {
      nd -= kd;
      replace_reg(p, d, s);
      if (nd == 1) {
        // Only the copy itself still names d.
        --d->uses;
        --d->uses_left;
        --s->uses;
        --s->uses_left;
        g_moved.erase(o);
        mi_delete(o);
        return true;
      }
      g_moved.insert(o);
      mi_unlink(o);
      mi_link_after(o, p);
      ns -= ks;
      p = next_in_block(o);
      continue;
    }
    ns -= ks;
    p = next_in_block(p);
  }
  if ((ns <= 1 || nd <= 1) && d->uses > 1) {
    g_moved.insert(o);
    if (next_in_block(o) != p)
      link_before(o, p);
  }
  return next_in_block(o) != walk_next;
}

} // namespace fixrules
