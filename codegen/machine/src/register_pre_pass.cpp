// Register pre-pass: a forward walk over the block before it is assigned.
// Live ranges follow the values referenced more than once in the block; the
// owner table follows the values bound to eax..esi by the instructions that
// need fixed registers.
#include "machine/register_pre_pass.h"

#include "insn_refs.h"
#include "machine/register_assign.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/register_use.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace mref;

namespace {

constexpr int16_t kRegasfp = 284;
constexpr int kFarAway = 25;
constexpr int kSlots = 16;

// Second also covers the base register of a memory operand, even on an x87 instruction, so such a
// base can still have a range. X87 references are counted too but open no range.
enum class Role { First, Second, Index, Slot, X87 };

// Both counts come from the same visitor, so left starts equal to uses and reaches 0 on the
// value's last counted reference. left == uses therefore picks out the first one.
struct ValueState {
  int32_t uses = 0;
  int32_t left = 0;
  bool marked = false; // an argument of the call being looked at, or being folded
  LiveRange *range = nullptr;
};

struct Owner {
  PseudoReg *value = nullptr;
  int32_t bound_at = 0;
};

struct PassState {
  std::unordered_map<PseudoReg *, ValueState> values;
  // Owns every range until the pass ends: closing only unlinks one. Holding them by pointer keeps
  // the addresses in head and in the value states good while the vector grows.
  std::vector<std::unique_ptr<LiveRange>> pool;
  LiveRange *head = nullptr;
  int open_count = 0;
  int open_bytes = 0;
  bool just_opened = false;
  Owner owners[7];
  MachInsn *current = nullptr;
  int32_t pos = 0;
};

PassState g;

bool is_note(int op) { return op == kRegdep || op == kRegspil; }
bool byte_only(const PseudoReg *v) { return (v->flags & VREG_BYTE_ONLY) != 0; }
bool countable(const PseudoReg *v) { return v != nullptr && !(v->flags & VREG_FIXED); }

// The references the walk counts, with their roles.
template <typename F> void for_each_counted(const MachInsn *m, F f) {
  if (is_note(m->op))
    return;
  const InsnInfo &info = insn_table[m->op];
  bool x87 = (info.sched[0] & 0x01) != 0;
  if ((info.flags & 0x20) || x87) {
    if (m->kind1 == K_REG)
      f(static_cast<PseudoReg *>(m->ref1), x87 ? Role::X87 : Role::First);
    if (m->kind2 == K_REG)
      f(m->ref2, x87 ? Role::X87 : Role::Second);
    else if (has_base(m->kind2))
      f(m->ref2, Role::Second);
    if (has_index(m->kind2))
      f(m->index, Role::Index);
  }
  // Empty slots are passed on as null, so a callback must filter with countable before it touches
  // the value.
  if (m->extra != nullptr)
    for (int n = 1; n <= kSlots; ++n)
      f(mi_extra_vreg(m, n), Role::Slot);
}

// Repairs only the list. The caller still has to clear the value's range pointer and lower the
// open counts.
void unlink(LiveRange *r) {
  if (r->prev != nullptr)
    r->prev->next = r->next;
  else
    g.head = r->next;
  if (r->next != nullptr)
    r->next->prev = r->prev;
  r->next = r->prev = nullptr;
}

// A slot of a note names a value without counting as one of its uses.
void note_slot(MachInsn *m, PseudoReg *v, int n) {
  mi_set_extra_vreg(m, v, n);
  --v->uses;
  --v->uses_left;
}

MachInsn *note_before(MachInsn *m, int16_t op) {
  return mi_new(m == list_head ? nullptr : m->prev, op);
}

// Registers bound by an instruction with extra slots, slot 1 first.
int fixed_group(const MachInsn *m, uint8_t regs[3]) {
  auto set = [&](std::initializer_list<uint8_t> l) {
    int n = 0;
    for (uint8_t r : l)
      regs[n++] = r;
    return n;
  };
  switch (m->op) {
  case I_CBW:
  case 42:
  case 113:
  case 114:
  case I_IMUL1:
  case 215:
    return set({HW_EAX});
  case I_CDQ:
  case I_CWD:
  case I_DIV:
  case I_IDIV:
  case I_MUL:
  case I_IMUL2:
  case 137:
  case 138:
  case 187:
  case 188:
    return set({HW_EAX, HW_EDX});
  case 35:
  case 36:
  case 37:
  case I_MOVSB:
  case I_MOVSW:
  case I_MOVSD:
    return set({HW_ECX, HW_EDI, HW_ESI});
  case 220:
  case 221:
  case 222:
  case 255:
  case 256:
  case 257:
    return set({HW_EAX, HW_ECX, HW_EDI});
  case 198:
  case 199:
  case 200:
  case 201:
  case 202:
  case 203:
  case 209:
  case 210:
  case 211:
  case 212:
  case 213:
  case 214:
  case I_SAR:
  case I_SAR_1:
  case I_SAR_CL:
  case I_SHL:
  case I_SHL_1:
  case I_SHL_CL:
  case I_SHR:
  case I_SHR_1:
  case I_SHR_CL:
    return set({HW_ECX});
  // A return has no fixed set: empty slot 1 means nothing is bound, slot 1 alone means eax, and a
  // filled slot 2 adds edx.
  case I_RET:
    if (mi_extra_vreg(m, 1) == nullptr)
      return 0;
    return mi_extra_vreg(m, 2) != nullptr ? set({HW_EAX, HW_EDX}) : set({HW_EAX});
  default:
    return 0;
  }
}

// A null value frees the register. Positions start at 1, so bound_at 0 goes with an unowned
// register.
void bind_owner(uint8_t r, PseudoReg *v) { g.owners[r] = {v, v != nullptr ? g.pos : 0}; }
bool any_owner() {
  for (int r = HW_EAX; r <= HW_ESI; ++r)
    if (g.owners[r].value != nullptr)
      return true;
  return false;
}
// Writes positions only for registers still owned, so it must run before owners are cleared.
// Register r uses entry r + 7, apart from slot r + 1, which names a released value.
void write_counters(MachInsn *d) {
  for (int r = HW_EAX; r <= HW_ESI; ++r)
    if (g.owners[r].value != nullptr)
      mi_set_extra(d, static_cast<uint32_t>(g.owners[r].bound_at), r + 7);
}
// The owner of r goes into the regdep and gives its preference up there.
void release_owner(MachInsn *d, int r) {
  // The entry in g.owners stays set; the caller clears it or binds the register anew.
  PseudoReg *v = g.owners[r].value;
  note_slot(d, v, r + 1);
  v->pref_reg = 0;
}

// Runs after ra_pressure_step has counted this instruction's references, so left already excludes
// them. The regdep is made whenever some register is owned, even if none is released, because it
// also carries the binding positions.
void plan_call(MachInsn *m) {
  if (any_owner()) {
    MachInsn *d = note_before(m, kRegdep);
    write_counters(d);
    uint8_t destroyed = mi_call_destroys(m);
    for (int r = HW_EAX; r <= HW_ESI; ++r) {
      PseudoReg *v = g.owners[r].value;
      if (v == nullptr)
        continue;
      bool jump_address = m->op == I_JMP_PROC && (m->ref2 == v || m->index == v);
      // Bit r - 1 of the mask stands for register r. An owner that is not countable has no counts,
      // reads as left 0 and is released here too.
      if (((destroyed >> (r - 1)) & 1) || g.values[v].left <= 0 || jump_address) {
        release_owner(d, r);
        g.owners[r] = {};
      }
    }
  }
  // Binding comes after the release loop, otherwise the values in slots 1 and 2 would be released
  // by the call that binds them.
  for (int n = 1; n <= 2; ++n)
    if (PseudoReg *v = mi_extra_vreg(m, n);
        v != nullptr && v->pref_reg >= HW_EAX && v->pref_reg <= HW_ESI)
      bind_owner(v->pref_reg, v);
}

// All owned registers of the group go into one regdep. For a divide with only eax owned, the note
// names that owner, then eax takes slot 1 and edx slot 2; an empty slot leaves its register
// unowned.
void plan_fixed(MachInsn *m) {
  uint8_t regs[3];
  int n = fixed_group(m, regs);
  if (n == 0)
    return;
  bool owned = false;
  for (int k = 0; k < n; ++k)
    owned |= g.owners[regs[k]].value != nullptr;
  if (owned) {
    MachInsn *d = note_before(m, kRegdep);
    for (int k = 0; k < n; ++k)
      if (g.owners[regs[k]].value != nullptr)
        release_owner(d, regs[k]);
    // Still sees the released owners, since release_owner leaves their entries in place until the
    // binding loop below replaces them.
    write_counters(d);
  }
  for (int k = 0; k < n; ++k)
    bind_owner(regs[k], mi_extra_vreg(m, k + 1));
}

// Works in three steps: name the owners that stand in the way of a listed value's preference, drop
// listed owners that now prefer another register, then bind the listed values. The regdep is
// created on first need, so no conflict and no owner means no note.
void plan_entry(MachInsn *m) {
  std::vector<PseudoReg *> listed;
  for (int n = 1; n <= kSlots; ++n) {
    PseudoReg *v = mi_extra_vreg(m, n);
    if (v == nullptr)
      break;
    listed.push_back(v);
    g.values[v].marked = true;
  }
  MachInsn *d = nullptr;
  auto regdep = [&] { return d != nullptr ? d : (d = note_before(m, kRegdep)); };
  for (PseudoReg *v : listed) {
    uint8_t p = v->pref_reg;
    if (p >= HW_EAX && p <= HW_ESI && g.owners[p].value != nullptr && g.owners[p].value != v)
      note_slot(regdep(), g.owners[p].value, p + 1);
  }
  if (any_owner()) {
    write_counters(regdep());
    // The call above has created the note, so d can be used directly from here on.
    for (int r = HW_EAX; r <= HW_ESI; ++r) {
      PseudoReg *o = g.owners[r].value;
      if (o != nullptr && g.values[o].marked && o->pref_reg != r) {
        note_slot(d, o, r + 1);
        g.owners[r] = {};
      }
    }
  }
  for (size_t k = 0; k < listed.size(); ++k) {
    PseudoReg *v = listed[k];
    // The mark must not outlive this instruction: ra_close_range would drop the value's note and
    // ra_relieve_pressure would pass it over.
    g.values[v].marked = false;
    if (k < 6 && v->bound_reg >= HW_EAX && v->bound_reg <= HW_ESI) {
      bind_owner(v->bound_reg, v);
      v->pref_reg = v->bound_reg;
    }
  }
}

// Ranges of values whose last reference is here close.
void close_ranges(MachInsn *m) {
  bool call = insn_is_call(m->op) || m->op == I_JMP_PROC;
  bool integer = (insn_table[m->op].flags & 0x20) != 0;
  auto close = [&](PseudoReg *v) {
    if (!countable(v))
      return;
    ValueState &s = g.values[v];
    // A value named twice by one instruction is closed once, because ra_close_range clears
    // s.range.
    if (s.uses > 1 && v->cls != 3 && s.left == 0 && s.range != nullptr)
      ra_close_range(v);
  };
  if (integer && !is_note(m->op)) {
    if (m->kind1 == K_REG)
      close(static_cast<PseudoReg *>(m->ref1));
    if (m->kind2 == K_REG || has_base(m->kind2))
      close(m->ref2);
    if (has_index(m->kind2))
      close(m->index);
  }
  if (m->extra == nullptr || is_note(m->op) || m->op == kRegasfp)
    return;
  // Marked values in slots 3 to 6 still have their ranges closed below, but without a regspil
  // note.
  if (call)
    for (int n = 3; n <= 6; ++n)
      if (PseudoReg *v = mi_extra_vreg(m, n); countable(v))
        g.values[v].marked = true;
  for (int n = 1; n <= kSlots; ++n)
    close(mi_extra_vreg(m, n));
  if (call)
    for (int n = 3; n <= 6; ++n)
      if (PseudoReg *v = mi_extra_vreg(m, n); countable(v))
        g.values[v].marked = false;
}

// mov v, c: the definition a fold may delete.
bool constant_definition(const MachInsn *m, const PseudoReg *v) {
  return m != nullptr && m->op == I_MOV && m->kind1 == K_IMM && m->kind2 == K_REG && m->ref2 == v &&
         m->dest == 1 && m->extra == nullptr && v->has_known_value && m->imm == v->known_value;
}

// Accepts the signed and the unsigned reading of the size: for a byte, -1 and 200 fit and 300 does
// not.
bool fits_size(int32_t c, uint8_t size) {
  if (size == 1)
    return c >= -128 && c <= 255;
  if (size == 2)
    return c >= -32768 && c <= 65535;
  return true;
}

bool takes_immediate(int op) { return (insn_table[op].flags & 0x0400) != 0; }
uint8_t folded_base_kind(uint8_t kind) {
  switch (kind) {
  case K_BASE:
  case K_BASE_DISP:
    return K_ABS;
  case K_BASE_INDEX:
  case K_BASE_INDEX_DISP:
  case K_BASE_SCALED:
  case K_BASE_SCALED_DISP:
    return K_SCALED_DISP;
  default:
    return 0;
  }
}

enum class Fold { None, First, Second, Base, Refuse };

// How the instruction's references of v take the constant c.
Fold fold_of(const MachInsn *m, const PseudoReg *v, int32_t c) {
  bool first = m->kind1 == K_REG && m->ref1 == v;
  bool second = m->kind2 == K_REG && m->ref2 == v;
  bool base = !second && has_base(m->kind2) && m->ref2 == v;
  bool index = has_index(m->kind2) && m->index == v;
  bool slot = false;
  if (m->extra != nullptr)
    for (int n = 1; n <= kSlots; ++n)
      slot |= mi_extra_vreg(m, n) == v;
  // Only a single, read-only reference can be folded. Two references would need two rewrites of
  // one instruction, and an index, a slot or a written register cannot become a constant.
  int refs = first + second + base + index + slot;
  if (refs == 0)
    return Fold::None;
  if (refs > 1 || index || slot || m->extra != nullptr || written_reg(m) == v)
    return Fold::Refuse;
  bool integer = (insn_table[m->op].flags & 0x20) != 0;
  if (!integer)
    return Fold::Refuse;
  if (first)
    return m->dest == 1 && source_swappable(m->op) && takes_immediate(m->op) &&
                   fits_size(c, m->size)
               ? Fold::First
               : Fold::Refuse;
  // Here the value is the source and the first operand the destination. The immediate has to sit
  // in the first operand, so the operands must be exchangeable.
  if (second)
    return m->dest == 0 && m->kind1 == K_REG && source_swappable(m->op) && takes_immediate(m->op) &&
                   fits_size(c, m->size)
               ? Fold::Second
               : Fold::Refuse;
  bool plain = m->mem == nullptr || m->mem->sym == nullptr;
  return plain && folded_base_kind(m->kind2) != 0 && m->segment == 0 ? Fold::Base : Fold::Refuse;
}

void apply_fold(MachInsn *m, Fold f, int32_t c) {
  switch (f) {
  case Fold::First:
    m->kind1 = K_IMM;
    m->ref1 = nullptr;
    m->imm = c;
    break;
  case Fold::Second:
    // The destination moves to the second operand before ref1 is cleared. With c = 5, an add of v
    // into a becomes an add of immediate 5 with a second and dest 1.
    m->ref2 = static_cast<PseudoReg *>(m->ref1);
    m->kind1 = K_IMM;
    m->ref1 = nullptr;
    m->imm = c;
    m->dest = 1;
    break;
  case Fold::Base:
    if (m->mem == nullptr)
      m->mem = mi_new_mem_operand(nullptr, 0);
    // The constant joins the displacement: base v = 100 with displacement 4 becomes absolute 104.
    m->mem->disp += c;
    m->kind2 = folded_base_kind(m->kind2);
    m->ref2 = nullptr;
    if (m->scale == 0)
      m->scale = 1;
    break;
  default:
    break;
  }
}

} // namespace

// Plans the whole block first and rewrites afterwards, so a refusal at any instruction leaves the
// code untouched. On success the definition is still there and the caller deletes it.
bool ra_fold_known(PseudoReg *v, MachInsn *def) {
  if (!constant_definition(def, v))
    return false;
  int32_t c = def->imm;
  std::vector<std::pair<MachInsn *, Fold>> plan;
  bool after = false;
  for (MachInsn *m = list_head; m != nullptr; m = next_in_block(m)) {
    // Tested before fold_of, which would refuse the definition because it writes v.
    if (m == def) {
      after = true;
      continue;
    }
    if (is_note(m->op))
      continue;
    Fold f = fold_of(m, v, c);
    if (f == Fold::None)
      continue;
    // A reference ahead of the definition reads some earlier value, so the constant does not hold
    // there.
    if (f == Fold::Refuse || !after)
      return false;
    plan.emplace_back(m, f);
  }
  if (!after)
    return false;
  for (auto &[m, f] : plan)
    apply_fold(m, f, c);
  return true;
}

void ra_open_range(PseudoReg *v) {
  // New ranges go to the head, so the list runs from the newest to the oldest.
  ++g.open_count;
  if (byte_only(v))
    ++g.open_bytes;
  g.pool.push_back(std::make_unique<LiveRange>());
  LiveRange *r = g.pool.back().get();
  *r = LiveRange{g.head, nullptr, v, g.pos, g.current};
  if (g.head != nullptr)
    g.head->prev = r;
  g.head = r;
  g.values[v].range = r;
}

void ra_close_range(PseudoReg *v) {
  ValueState &s = g.values[v];
  if (s.range == nullptr)
    return;
  unlink(s.range);
  s.range = nullptr;
  --g.open_count;
  if (byte_only(v))
    --g.open_bytes;
  // The bookkeeping above is done in every case; the tests from here on only decide whether a
  // regspil note is made, and of which form.
  if (s.marked)
    return;
  // The flag is spent by the first unmarked range closed in this instruction; another one closed
  // there can still get a note.
  if (g.just_opened) {
    g.just_opened = false;
    return;
  }
  if (v->pref_reg != 0) {
    MachInsn *m = mi_new(g.current, kRegspil);
    m->kind1 = K_REG;
    m->ref1 = v;
    m->hw1 = v->pref_reg;
    m->kind2 = K_REG;
    m->ref2 = v;
    m->size = 4;
    return;
  }
  // The closed range is already subtracted, so this looks at the pressure that remains: a note
  // needs six open ranges or four byte-only ones.
  if (g.open_count < 6 && g.open_bytes < 4)
    return;
  // The open ranges by last use; the positions sit beside the ranges, as
  // comparing them is the whole of the work.
  std::vector<LiveRange *> order;
  std::vector<int32_t> last;
  for (LiveRange *r = g.head; r != nullptr; r = r->next) {
    order.push_back(r);
    last.push_back(r->last_pos);
  }
  // far counts moves made by the sort, not ranges. With pos 40 and last uses 40, 10, 5, moving 10
  // forward (distance 30) and then 5 (distance 35) gives far = 2; a list already in order gives 0.
  int far = 0;
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (last[j] < last[i]) {
        if (g.pos - last[j] >= kFarAway)
          ++far;
        auto at = static_cast<long>(i), to = static_cast<long>(j);
        // Moves entry j to place i and shifts those between up by one, so ranges with equal
        // positions keep their list order. Both vectors must be rotated alike to stay paired.
        std::rotate(order.begin() + at, order.begin() + to, order.begin() + to + 1);
        std::rotate(last.begin() + at, last.begin() + to, last.begin() + to + 1);
      }
  MachInsn *m = mi_new(g.current, kRegspil);
  m->kind2 = K_REG;
  m->ref2 = v;
  m->size = 4;
  m->mem = mi_new_mem_operand(nullptr, std::min(far, kSlots));
  for (size_t k = 0; k < order.size() && k < kSlots; ++k)
    note_slot(m, order[k]->value, static_cast<int>(k) + 1);
}

// Picks the open constant with the fewest uses, the newest on a tie, and tries only that one. True
// means the current instruction itself was deleted, so the caller must not touch it again; false
// covers both failure and the deletion of an earlier one.
bool ra_relieve_pressure() {
  LiveRange *best = nullptr;
  for (LiveRange *r = g.head; r != nullptr; r = r->next) {
    const ValueState &s = g.values[r->value];
    if (s.marked || !constant_definition(r->start_insn, r->value))
      continue;
    if (best == nullptr || s.uses < g.values[best->value].uses)
      best = r;
  }
  if (best == nullptr)
    return false;
  PseudoReg *v = best->value;
  ValueState &s = g.values[v];
  s.marked = true;
  bool folded = ra_fold_known(v, best->start_insn);
  s.marked = false;
  if (!folded)
    return false;
  MachInsn *start = best->start_insn;
  unlink(best);
  s.range = nullptr;
  --g.open_count;
  if (byte_only(v))
    --g.open_bytes;
  // With no uses left on record, the value cannot open a range again.
  s.uses = 0;
  s.left = 0;
  bool was_current = start == g.current;
  mi_delete(start);
  return was_current;
}

// Expects g.current to be set to the instruction at pos.
bool ra_pressure_step(int32_t pos) {
  g.just_opened = false;
  g.pos = pos;
  MachInsn *m = g.current;
  bool planning = !is_note(m->op);
  for_each_counted(m, [&](PseudoReg *v, Role role) {
    if (!countable(v) || !planning)
      return;
    ValueState &s = g.values[v];
    bool ranged = role != Role::X87 && s.uses > 1 &&
                  !(role == Role::Slot && (v->cls == 3 || m->op == kRegasfp));
    if (ranged) {
      // A range opens only on the first counted reference. If that one is an x87 operand or an
      // excluded slot, left drops below uses and the value gets no range later.
      if (s.left == s.uses && s.range == nullptr) {
        ra_open_range(v);
        if (role == Role::First)
          g.just_opened = true;
      }
      if (s.range != nullptr)
        s.range->last_pos = pos;
    }
    --s.left;
  });
  // Checked after all references are counted, so values that meet in one instruction are weighed
  // together.
  if (g.open_count > ra_alloc_count())
    return ra_relieve_pressure();
  return false;
}

void ra_pre_pass() {
  g.values.clear();
  g.pool.clear();
  g.head = nullptr;
  g.open_count = g.open_bytes = 0;
  for (Owner &o : g.owners)
    o = {};
  // The walk uses this snapshot because it inserts notes as it goes; those are not visited.
  // Folding deletes only definitions already reached, so no later entry goes stale.
  std::vector<MachInsn *> insns;
  for (MachInsn *m = list_head; m != nullptr; m = next_in_block(m)) {
    insns.push_back(m);
    for_each_counted(m, [](PseudoReg *v, Role) {
      if (countable(v))
        ++g.values[v].uses;
    });
  }
  for (auto &[v, s] : g.values)
    s.left = s.uses;
  int32_t pos = 1;
  for (MachInsn *m : insns) {
    g.current = m;
    // The instruction is gone, so neither planning nor closing may look at it.
    if (ra_pressure_step(pos++))
      continue;
    if (m->extra != nullptr) {
      if (insn_is_call(m->op) || m->op == I_JMP_PROC)
        plan_call(m);
      else if (m->op == I_REGASGP)
        plan_entry(m);
      else
        plan_fixed(m);
    }
    // Comes after planning, since closing can insert regspil notes at this instruction.
    close_ranges(m);
  }
  // Values still bound at the end of the block are released together in one regdep after the last
  // instruction.
  if (any_owner() && list_tail != nullptr) {
    MachInsn *d = mi_new(list_tail, kRegdep);
    for (int r = HW_EAX; r <= HW_ESI; ++r)
      if (g.owners[r].value != nullptr)
        release_owner(d, r);
    write_counters(d);
  }
  g.head = nullptr;
  g.pool.clear();
  g.values.clear();
  g.current = nullptr;
}
