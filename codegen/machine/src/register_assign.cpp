// Register assignment for one block: a forward scan over the instructions
// with every reference of each pseudo-register known in advance. When no
// register is free, the value whose next reference is farthest away leaves
// its register: a known constant is recreated at its next use, any other
// value is stored in a frame slot and loaded again. The notes of the
// pre-pass (regdep, regspil) and of loop regions (regloop) are consumed on
// the way; victims are chosen by the next reference, not from a regspil's
// candidates.
#include "machine/register_assign.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "machine/const_multiply.h"
#include "machine/flags.h"
#include "machine/loop_regions.h"
#include "machine/register_pre_pass.h"
#include "machine/vreg.h"
#include "machine/x87_stack.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/register_use.h"
#include "select/translate.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <vector>

int32_t assign_count[8];
int32_t block_base_counts[8];

namespace {

uint16_t g_used = 0;
uint8_t g_allocatable = 6;
bool g_ebp_allowed = false; // the procedure needs no frame pointer: ebp is the seventh
RaStats g_stats;

constexpr int16_t kInDx = 137;
constexpr int16_t kOutDx = 187;
constexpr int16_t kSets = 238;
constexpr int16_t kRegdep = 286;
constexpr int16_t kRegloop = 288;
constexpr int16_t kRegspil = 290;
constexpr uint8_t kOrder[7] = {HW_EAX, HW_EDX, HW_ECX, HW_EBX, HW_ESI, HW_EDI, HW_EBP};
constexpr size_t kNever = std::numeric_limits<size_t>::max();
// A constant whose next use is nearer than this is worth a register more
// than the instruction that recreates it.
constexpr size_t kRecreateDistance = 25;

// The registers given out: ebp last, when the procedure lets it go.
int register_count() { return g_allocatable + (g_ebp_allowed && g_allocatable == 6 ? 1 : 0); }

// Whether register hw is among `registers` (bit r-1 for register r).
bool among(uint8_t registers, uint8_t hw) {
  return hw >= HW_EAX && hw <= HW_ESP && ((registers >> (hw - 1)) & 1) != 0;
}

struct Ref {
  PseudoReg *reg;
  bool def;   // written without being read
  bool write; // written (also read-modify-write)
  bool slot;  // an implicit operand: it must be in its bound register
};

// The pseudo-registers an instruction names, with whether it defines them.
void refs_of(MachInsn *m, std::vector<Ref> &out) {
  out.clear();
  if (m->op == kRegdep || m->op == kRegloop || m->op == kRegspil)
    return; // notes for the assigner, consumed where they stand
  const InsnInfo &info = insn_table[m->op];
  bool writes = (info.flags & 0x100000) != 0;
  bool pure_write =
      m->op == I_MOV || m->op == I_LEA || m->op == I_MOVSX || m->op == I_MOVZX ||
      ((info.flags >> 16) & 0x08) || m->op == I_POP ||
      (m->op == I_IMUL && (m->flags_a & MA_THREE_OPERAND) && m->ref1 != m->ref2); // d = s * k
  auto add = [&](PseudoReg *r, bool def, bool write, bool slot = false) {
    if (r == nullptr || (r->flags & VREG_FIXED))
      return;
    out.push_back({r, def, write || def, slot});
  };
  if ((m->op == I_XOR || m->op == I_SUB || m->op == I_SBB) && m->kind1 == K_REG &&
      m->kind2 == K_REG && m->ref1 == m->ref2) {
    add(m->ref2, true, true); // 0 or -CF: the register's value is not read
    return;
  }
  if (m->op == I_OR && m->kind1 == K_IMM && m->imm == -1 && m->kind2 == K_REG && m->dest == 1) {
    add(m->ref2, true, true); // -1 whatever the register held
    return;
  }
  if (m->kind1 == K_REG)
    add(static_cast<PseudoReg *>(m->ref1), writes && m->dest == 0 && pure_write,
        writes && m->dest == 0);
  if (m->kind2 == K_REG)
    add(m->ref2, writes && m->dest == 1 && pure_write, writes && m->dest == 1);
  else if (operand_kind_attr[m->kind2] & KA_BASE)
    add(m->ref2, false, false);
  if (operand_kind_attr[m->kind2] & KA_INDEX)
    add(m->index, false, false);
  // The registers that arrived at the entry get their values at the marker.
  bool arrived = m->op == I_REGASGP && (m->flags_c & MC_DEFINES_SLOTS);
  for (int n = 1; n <= 16 && m->extra != nullptr; ++n)
    if (PseudoReg *r = mi_extra_vreg(m, n)) {
      bool def = arrived || ((info.def_slots >> (n - 1)) & 1);
      // A call's slots from 3 on, but for its floating results, carry its
      // arguments: it reads them.
      if (insn_is_call(m->op) && n >= 3 && n != 7 && n != 8)
        def = false;
      // A register the instruction also reads (eax of mul, edx of div, ecx
      // of a shift by cl) keeps its value up to it.
      if (!arrived && !insn_is_call(m->op) && r->bound_reg >= HW_EAX && r->bound_reg <= HW_ESP &&
          (info.implicit_regs & (1u << (2 * (r->bound_reg - 1)))))
        def = false;
      // A string instruction reads and moves its pointers and count.
      bool string = (info.flags >> 24) & 0x01;
      add(r, def && !string, def || (!insn_is_call(m->op) && !insn_is_pseudo(m->op)), true);
    }
}

uint8_t code_for(PseudoReg *r, int size) {
  if (r == nullptr)
    return 0;
  int cls = size == 1 ? 2 : size == 2 ? 1 : 0;
  return hw_in_class(r->hw, cls);
}

bool fits(const PseudoReg *r, uint8_t hw) {
  return !(r->flags & VREG_BYTE_ONLY) || hw_in_class(hw, 2) != 0;
}

class BlockAssigner {
public:
  void run() {
    number();
    for (size_t i = 0; i < insns_.size(); ++i) {
      MachInsn *m = insns_[i];
      if (m->op == kRegdep || m->op == kRegloop || m->op == kRegspil) {
        consume_note(i);
        continue;
      }
      if (m->op == I_LAB)
        at_label(i);
      else if (IlSymbol *l = jump_target(m); l != nullptr)
        if (Label *label = find_label(l))
          at_jump(i, *label);
      step(i);
      count_writes(m);
      if (region_store_ != nullptr && i > 0 && insns_[i - 1] == region_store_) {
        ra_pseudo_regloop(region_store_, m, occupied());
        region_store_ = nullptr;
      }
    }
    for (MachInsn *m : notes_)
      mi_delete(m);
  }

private:
  struct State {
    // The indexes of the instructions naming the register, in order: entries
    // ref_begin to ref_begin + ref_size of ref_at_, with write_only_ telling for
    // each whether it is written there without being read.
    size_t ref_begin = 0;
    uint32_t ref_size = 0;
    IlSymbol *slot = nullptr; // its frame slot once stored
    bool spilled = false;     // out of its register: in the slot or a known constant
    bool slot_current = false;
    bool known = false; // holds `value`, set by a move of a constant
    int32_t value = 0;
    size_t listed = kNever;   // its place in spilled_, while spilled and not dead
    PseudoReg *reg = nullptr; // whose state this is
    uint32_t ref_count = 0;   // entries of `all` in number() naming it
    uint32_t conform_mark = 0; // conform_mark_ while a conform's snapshot wants it
  };

  // Sets whether `v` is out of its register, keeping spilled_ the list of
  // such values, so that a label's snapshot need not walk every value.
  void set_spilled(PseudoReg *v, State &s, bool spilled) {
    s.spilled = spilled;
    if (spilled && s.listed == kNever) {
      s.listed = spilled_.size();
      spilled_.push_back({v, &s});
    } else if (!spilled && s.listed != kNever) {
      unlist(s);
    }
  }
  void unlist(State &s) {
    auto last_entry = spilled_.back();
    spilled_[s.listed] = last_entry;
    last_entry.second->listed = s.listed;
    spilled_.pop_back();
    s.listed = kNever;
  }

  // A setcc writes only the low byte: into a word value named before (a
  // register cleared for a truth value), whose upper bytes stay, the value
  // is live into it.
  void keep_upper_bytes(const MachInsn *m, std::vector<Ref> &refs, size_t i) {
    if (m->op < I_SETA || m->op > kSets || m->kind2 != K_REG)
      return;
    for (Ref &r : refs) {
      if (r.reg != m->ref2 || r.reg->cls == 2)
        continue;
      const State &st = state(r.reg);
      if (st.ref_size != 0 && ref_at_[st.ref_begin] < i)
        r.def = false;
    }
  }

  void number() {
    std::vector<IlSymbol *> targets;
    size_t label_count = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m->next) {
      if (m->op == I_LAB && m->ref1 != nullptr)
        ++label_count;
      if (IlSymbol *l = jump_target(m))
        targets.push_back(l);
      insns_.push_back(m);
      mark_byte_operands(m);
      if (m == list_tail)
        break;
    }
    // The labels, each once at its last place, and those jumped to marked.
    size_t slots = 16;
    while (slots < 2 * label_count)
      slots *= 2;
    label_slots_.assign(slots, 0);
    labels_.reserve(label_count);
    for (size_t i = 0; i < insns_.size(); ++i)
      if (insns_[i]->op == I_LAB && insns_[i]->ref1 != nullptr) {
        auto *symbol = static_cast<IlSymbol *>(insns_[i]->ref1);
        if (Label *known = find_label(symbol)) {
          known->index = i;
          continue;
        }
        size_t k = label_slot(symbol);
        while (label_slots_[k] != 0)
          k = (k + 1) & (label_slots_.size() - 1);
        labels_.push_back({symbol, i, false, false, {}});
        label_slots_[k] = static_cast<uint32_t>(labels_.size());
      }
    for (IlSymbol *l : targets)
      if (Label *label = find_label(l))
        label->targeted = true;
    // Every instruction's references, taken once: their numbers size the state table.
    std::vector<Ref> all;
    std::vector<size_t> starts{0};
    std::vector<Ref> refs;
    uint32_t low = std::numeric_limits<uint32_t>::max(), high = 0;
    for (MachInsn *m : insns_) {
      refs_of(m, refs);
      for (const Ref &r : refs)
        if (r.reg->number != 0) {
          low = std::min(low, r.reg->number);
          high = std::max(high, r.reg->number);
        }
      all.insert(all.end(), refs.begin(), refs.end());
      starts.push_back(all.size());
    }
    if (high != 0 && high - low <= 4 * insns_.size() + 64) {
      first_number_ = low;
      by_number_.resize(high - low + 1);
    }
    // Each value's range of the reference array (an instruction naming one twice counts
    // twice, so a range may keep room unused).
    for (const Ref &r : all)
      ++state(r.reg).ref_count;
    size_t next = 0;
    for (const Ref &r : all)
      if (State &st = state(r.reg); st.ref_count != 0) {
        st.ref_begin = next;
        next += st.ref_count;
        st.ref_count = 0; // placed
      }
    ref_at_.resize(next);
    write_only_.resize(next);
    for (size_t i = 0; i < insns_.size(); ++i) {
      refs.assign(all.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                  all.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]));
      keep_upper_bytes(insns_[i], refs, i);
      for (const Ref &r : refs) {
        State &st = state(r.reg);
        size_t end = st.ref_begin + st.ref_size;
        if (st.ref_size == 0 || ref_at_[end - 1] != i) {
          ref_at_[end] = i;
          write_only_[end] = r.def;
          ++st.ref_size;
        } else if (!r.def) {
          write_only_[end - 1] = false;
        }
      }
      if (insn_is_call(insns_[i]->op))
        calls_.push_back({i, mi_call_destroys(insns_[i])});
    }
  }

  // A register read or written at byte size needs one with a byte form; a
  // widening move reads its source at that size and writes 32 bits.
  static void mark_byte_operands(MachInsn *m) {
    if (m->size != 1)
      return;
    bool widened = m->op == I_MOVSX || m->op == I_MOVZX;
    if (m->kind1 == K_REG && !widened && m->ref1 != nullptr)
      static_cast<PseudoReg *>(m->ref1)->flags |= VREG_BYTE_ONLY;
    if (m->kind2 == K_REG && m->ref2 != nullptr)
      m->ref2->flags |= VREG_BYTE_ONLY;
  }

  const size_t *refs_begin(const State &st) const { return ref_at_.data() + st.ref_begin; }
  const size_t *refs_end(const State &st) const { return refs_begin(st) + st.ref_size; }
  size_t first(PseudoReg *r) { return *refs_begin(state(r)); }
  size_t last(PseudoReg *r) { return refs_end(state(r))[-1]; }
  size_t next_ref(PseudoReg *r, size_t i) {
    const State &st = state(r);
    const size_t *it = std::upper_bound(refs_begin(st), refs_end(st), i);
    return it == refs_end(st) ? kNever : *it;
  }

  // Whether the value of r after `pos` is never read: straight on from pos,
  // without a jump between, the next instruction naming r only writes it.
  bool dead_until_written(PseudoReg *r, size_t pos) {
    const State &st = state(r);
    const size_t *it = std::upper_bound(refs_begin(st), refs_end(st), pos);
    if (it == refs_end(st) || !write_only_[static_cast<size_t>(it - ref_at_.data())])
      return false;
    for (size_t k = pos + 1; k < *it; ++k) {
      int16_t op = insns_[k]->op;
      if (insn_is_jump(op) || op == I_JMP_PROC || op == I_RET || op == I_RETF)
        return false;
    }
    return true;
  }

  // The registers destroyed by the calls `r` lives across from `from` on.
  uint8_t across_call(PseudoReg *r, size_t from) {
    size_t l = last(r);
    uint8_t destroyed = 0;
    for (const Call &c : calls_)
      if (c.at >= from && c.at > first(r) && c.at < l)
        destroyed |= c.destroys;
    return destroyed;
  }

  // Free, and not wanted by a value this instruction binds to it.
  bool is_free(uint8_t hw) const {
    if (owner_[hw] != nullptr)
      return false;
    for (const Ref &ref : refs_)
      if (ref.reg->bound_reg == hw && ref.reg->hw != hw)
        return false;
    return true;
  }
  bool allocatable(uint8_t hw) const {
    for (int k = 0; k < register_count(); ++k)
      if (kOrder[k] == hw)
        return true;
    return false;
  }

  // A free register for `r`, or 0.
  // A free register for `r`, or 0; one of `avoid` (registers a call it
  // lives across destroys) only when no other is free.
  uint8_t free_register(PseudoReg *r, uint8_t avoid) {
    uint8_t pref = r->pref_reg;
    if (pref != 0 && allocatable(pref) && is_free(pref) && fits(r, pref) && !among(avoid, pref))
      return pref;
    for (int k = 0; k < register_count(); ++k) {
      uint8_t hw = kOrder[k];
      if (is_free(hw) && fits(r, hw) && !among(avoid, hw))
        return hw;
    }
    if (avoid != 0) // a destroyed register: the call moves or stores it
      return free_register(r, 0);
    return 0;
  }

  bool named_here(PseudoReg *r) const {
    for (const Ref &ref : refs_)
      if (ref.reg == r)
        return true;
    return false;
  }

  // The register to empty for `r` at instruction i: a constant not needed
  // soon first, then the value needed last; values named by the instruction
  // stay, and a value in the register it is bound to stays while another
  // can go (a spilled one comes back to its bound register).
  uint8_t victim(PseudoReg *r, size_t i) {
    uint8_t hw = victim_among(r, i, false);
    if (hw == 0)
      hw = victim_among(r, i, true);
    if (hw == 0)
      msg_cannot_generate(); // every register is needed by this instruction
    return hw;
  }
  uint8_t victim_among(PseudoReg *r, size_t i, bool bound_at_home) {
    uint8_t best = 0;
    size_t best_next = 0;
    bool best_known = false;
    for (int k = 0; k < register_count(); ++k) {
      uint8_t hw = kOrder[k];
      PseudoReg *v = owner_[hw];
      if (v == nullptr || !fits(r, hw) || named_here(v) || (v->bound_reg == hw && !bound_at_home))
        continue;
      size_t next = next_ref(v, i);
      bool known = state(v).known && (next == kNever || next - i > kRecreateDistance);
      if (best == 0 || (known && !best_known) || (known == best_known && next > best_next)) {
        best = hw;
        best_next = next;
        best_known = known;
      }
    }
    return best;
  }

  // Where code for instruction `m` goes: before it, or before the epilogue
  // that is expanded in front of a return.
  static MachInsn *insert_point(MachInsn *m) {
    if (m->op != I_RET && m->op != I_RETF)
      return m;
    MachInsn *p = m; // notes of the pre-pass may stand between the two
    while (p != list_head && (p->prev->op == kRegdep || p->prev->op == kRegspil))
      p = p->prev;
    return p != list_head && p->prev->op == I_BEGEPIL ? p->prev : m;
  }

  // Takes `v` out of its register before `at`.
  void spill(PseudoReg *v, MachInsn *at) {
    at = insert_point(at);
    State &s = state(v);
    uint8_t hw = v->hw;
    if (!s.known && !s.slot_current) {
      if (s.slot == nullptr)
        s.slot = take_slot();
      MachInsn *m = mi_new(at->prev, I_MOV);
      frame_operand(m, s.slot);
      m->kind1 = K_REG;
      m->hw1 = hw;
      m->dest = 1;
      s.slot_current = true;
      ++g_stats.stores;
    }
    set_spilled(v, s, true);
    owner_[hw] = nullptr;
    v->hw = 0;
  }

  // Brings spilled `r` back into register hw before `at`; with
  // `keep_flags` by moves only (a conditional jump may follow).
  void reload(PseudoReg *r, uint8_t hw, MachInsn *at, bool keep_flags = false) {
    at = insert_point(at);
    State &s = state(r);
    MachInsn *m;
    if (s.known && s.value == 0 && !keep_flags && mi_flags_dead_before(at)) {
      m = mi_new_reg_reg(at->prev, I_XOR, hw, hw);
      ++g_stats.recreated;
    } else if (s.known) {
      m = mi_new_reg_const(at->prev, I_MOV, hw, s.value);
      ++g_stats.recreated;
    } else {
      m = mi_new(at->prev, I_MOV);
      frame_operand(m, s.slot);
      m->kind1 = K_REG;
      m->hw1 = hw;
      m->dest = 0;
      ++g_stats.loads;
    }
    m->size = 4;
    set_spilled(r, s, false);
    give(r, hw);
  }

  static void frame_operand(MachInsn *m, IlSymbol *slot) {
    m->kind2 = K_BASE_DISP;
    m->mem = mi_new_mem_operand(slot, 0);
    m->ref2 = cg_frame_base();
    m->hw2 = HW_EBP;
    m->size = 4;
  }

  IlSymbol *take_slot() {
    if (!free_slots_.empty()) {
      IlSymbol *s = free_slots_.back();
      free_slots_.pop_back();
      return s;
    }
    return frame_services().sym_new_temporary(sel_current_proc, 5, 4);
  }

  // A register for `r` at instruction i, emptying one when none is free.
  uint8_t pick(PseudoReg *r, uint8_t avoid, size_t i) {
    if (uint8_t hw = free_register(r, avoid))
      return hw;
    uint8_t hw = victim(r, i);
    spill(owner_[hw], insns_[i]);
    return hw;
  }

  void give(PseudoReg *r, uint8_t hw) {
    r->hw = hw;
    owner_[hw] = r;
    if (hw <= HW_EBP)
      ++assign_count[hw];
    g_used |= static_cast<uint16_t>(1u << (hw - 1));
  }

  // Moves the register's value to another free register before `at`, or
  // stores it when none is free.
  void relocate(PseudoReg *r, MachInsn *at, uint8_t avoid) {
    if (dead_until_written(r, step_at_)) {
      drop(r); // written again before any read: nothing to keep
      return;
    }
    at = insert_point(at);
    uint8_t old = r->hw;
    uint8_t hw = free_register(r, avoid);
    if (hw == 0 || among(avoid, hw)) {
      spill(r, at);
      return;
    }
    owner_[old] = nullptr;
    mi_new_reg_reg(at->prev, I_MOV, hw, old);
    give(r, hw);
  }

  // Puts `r` into its bound register before `at`, with its value when the
  // instruction reads it.
  void back_to_bound(PseudoReg *r, MachInsn *at, bool keep_value) {
    at = insert_point(at);
    uint8_t old = r->hw;
    owner_[old] = nullptr;
    if (keep_value)
      mi_new_reg_reg(at->prev, I_MOV, r->bound_reg, old)->size = 4;
    give(r, r->bound_reg);
  }

  void step(size_t i) {
    step_at_ = i;
    MachInsn *m = insns_[i];
    refs_of(m, refs_);
    keep_upper_bytes(m, refs_, i);
    // Values that live across a call may not stay in registers it destroys.
    uint8_t destroyed = insn_is_call(m->op) ? mi_call_destroys(m) : 0;
    for (uint8_t hw : {HW_EAX, HW_ECX, HW_EDX}) {
      PseudoReg *r = owner_[hw];
      if (among(destroyed, hw) && r != nullptr && last(r) > i && !named_here(r))
        relocate(r, m, across_call(r, i));
    }
    // Values wanted in a given register move out of its way. A value moved
    // off its bound register (out of a call's way) goes back there where an
    // instruction names it implicitly; named as a plain operand, it may be
    // reloaded anywhere.
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      bool away = ref.slot && r->hw != 0 && r->hw != r->bound_reg;
      bool back = r->hw == 0 && (ref.def || (ref.slot && state(r).spilled));
      if (r->bound_reg == 0 || !(away || back))
        continue;
      PseudoReg *holder = owner_[r->bound_reg];
      if (holder != nullptr && holder != r) {
        // A value read here keeps its register when r arrives before the
        // instruction.
        bool dies_here =
            last(holder) == i && !defined_here(holder) && (ref.def || !named_here(holder));
        if (dies_here)
          owner_[r->bound_reg] = nullptr;
        else
          relocate(holder, m, across_call(holder, i));
      }
      if (away)
        back_to_bound(r, m, !ref.def);
    }
    // Uses: every register read here must hold its value.
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (ref.def || r->hw != 0)
        continue;
      if (!state(r).spilled)
        msg_cannot_generate(); // read before it is written
      uint8_t hw = r->bound_reg != 0 && ref.slot ? r->bound_reg : pick(r, across_call(r, i), i);
      reload(r, hw, m);
    }
    // Free registers whose last reference is here (not the ones defined here).
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (!ref.def && last(r) == i && owner_[r->hw] == r && !defined_here(r))
        owner_[r->hw] = nullptr;
    }
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (!ref.def || in_register(r))
        continue;
      r->hw = 0;
      uint8_t hw = r->bound_reg != 0 ? r->bound_reg : pick(r, across_call(r, i), i);
      give(r, hw);
    }
    write_codes(m);
    note_contents(m);
    for (const Ref &ref : refs_) {
      PseudoReg *r = ref.reg;
      if (last(r) != i)
        continue;
      if (owner_[r->hw] == r)
        owner_[r->hw] = nullptr;
      State &s = state(r);
      if (s.slot != nullptr) {
        free_slots_.push_back(s.slot);
        s.slot = nullptr;
      }
      // Dead from here: no later snapshot has it.
      if (s.listed != kNever)
        unlist(s);
    }
    // A call destroys whatever its own result does not occupy.
    for (uint8_t hw : {HW_EAX, HW_ECX, HW_EDX})
      if (among(destroyed, hw) && owner_[hw] != nullptr && last(owner_[hw]) <= i)
        owner_[hw] = nullptr;
  }

  // What the registers written here hold now.
  void note_contents(MachInsn *m) {
    for (const Ref &ref : refs_) {
      if (!ref.write)
        continue;
      State &s = state(ref.reg);
      s.slot_current = false;
      s.known = m->op == I_MOV && m->kind1 == K_IMM && m->kind2 == K_REG && m->ref2 == ref.reg;
      s.value = m->imm;
    }
  }

  // The notes of the pre-pass and of loop regions. The walk runs forward
  // here, so a region's store is noted once it is assigned (the registers
  // then busy live across it), its load before it is assigned (the registers
  // busy then are live into it).
  void consume_note(size_t i) {
    MachInsn *m = insns_[i];
    notes_.push_back(m);
    if (m->op == kRegdep) {
      ra_pseudo_regdep(m);
      return;
    }
    if (m->op != kRegloop || i + 1 >= insns_.size())
      return;
    MachInsn *next = insns_[i + 1];
    if (!(operand_kind_attr[next->kind2] & KA_MEMORY) || next->mem == nullptr)
      return;
    if (next->dest == 0)
      ra_pseudo_regloop(m, next, occupied());
    else
      region_store_ = m;
  }

  // Registers 1..7 holding a value, bit r-1 for register r.
  uint8_t occupied() const {
    uint8_t mask = 0;
    for (uint8_t hw = HW_EAX; hw <= HW_EBP; ++hw)
      if (owner_[hw] != nullptr)
        mask |= static_cast<uint8_t>(1u << (hw - 1));
    return mask;
  }

  // A register written by an instruction receives a value as well.
  static void count_writes(const MachInsn *m) {
    const InsnInfo &info = insn_table[m->op];
    auto note = [](uint8_t code) {
      uint8_t full = hw_full(code);
      if (full >= HW_EAX && full <= HW_EBP)
        ++assign_count[full];
    };
    if (info.flags & 0x100000) {
      if (m->dest == 0 && m->kind1 == K_REG)
        note(m->hw1);
      if (m->dest == 1 && m->kind2 == K_REG)
        note(m->hw2);
    }
    if (m->op == I_XCHG && m->kind1 == K_REG && m->kind2 == K_REG) {
      note(m->hw1);
      note(m->hw2);
    }
    for (uint8_t r = HW_EAX; r <= HW_EBP; ++r)
      if (info.implicit_regs & (2u << (2 * (r - 1))))
        note(r);
    if (insn_is_call(m->op) || m->op == I_JMP_PROC)
      for (uint8_t hw : {HW_EAX, HW_ECX, HW_EDX})
        note(hw);
    // A string instruction moves the registers of its slots, and under a
    // repeat prefix counts ecx down, which the table's bare form does not say.
    if ((info.flags >> 24) & 0x01) {
      if (m->prefix != 0)
        note(HW_ECX);
      for (int n = 1; n <= 16 && m->extra != nullptr; ++n)
        if (PseudoReg *r = mi_extra_vreg(m, n); r != nullptr && r->hw != 0)
          note(r->hw);
    }
  }

  bool defined_here(PseudoReg *r) const {
    for (const Ref &ref : refs_)
      if (ref.reg == r && ref.def)
        return true;
    return false;
  }

  void write_codes(MachInsn *m) {
    int size = m->size;
    if (m->kind1 == K_REG) {
      PseudoReg *r = static_cast<PseudoReg *>(m->ref1);
      bool widened = m->op == I_MOVSX || m->op == I_MOVZX;
      m->hw1 = code_for(r, widened ? 4 : size);
    }
    if (m->kind1 == K_REG && (m->op == kInDx || m->op == kOutDx))
      m->hw1 = code_for(static_cast<PseudoReg *>(m->ref1), 2); // the port is dx
    if (m->kind2 == K_REG)
      m->hw2 = code_for(m->ref2, size);
    else if (operand_kind_attr[m->kind2] & KA_BASE)
      m->hw2 = m->ref2 != nullptr ? m->ref2->hw : 0;
    if (operand_kind_attr[m->kind2] & KA_INDEX)
      m->hw_index = m->index != nullptr ? m->index->hw : 0;
    if ((m->flags_d & MD_HIGH_BYTE_SECOND) && size == 1 && m->kind2 == K_REG &&
        hw_class(m->hw2) == 2)
      m->hw2 = static_cast<uint8_t>(m->hw2 + (HW_AH - HW_AL));
    if ((m->flags_d & MD_HIGH_BYTE) && size == 1) {
      if (m->kind1 == K_REG && hw_class(m->hw1) == 2)
        m->hw1 = static_cast<uint8_t>(m->hw1 + (HW_AH - HW_AL));
      if (m->kind2 == K_REG && hw_class(m->hw2) == 2)
        m->hw2 = static_cast<uint8_t>(m->hw2 + (HW_AH - HW_AL));
    }
  }

  // Where the values live at a label of the block, fixed by the first path
  // that reaches it (a jump to it or the fall into it): every other path
  // puts its values there before it joins. A value in its slot has the
  // slot current.
  struct Loc {
    PseudoReg *reg;
    uint8_t hw; // 0: in its frame slot
    bool slot_current;
  };
  using Snapshot = std::vector<Loc>;
  // A label of the block: its (last) place, whether a jump of the block
  // names it, and the state fixed there once a path reached it.
  struct Label {
    IlSymbol *symbol;
    size_t index;
    bool targeted = false;
    bool has_state = false;
    Snapshot state;
  };

  static IlSymbol *jump_target(const MachInsn *m) {
    if (!insn_is_jump(m->op) || m->kind2 != K_LABEL || m->mem == nullptr)
      return nullptr;
    return m->mem->sym;
  }

  bool in_register(PseudoReg *v) const { return v->hw != 0 && owner_[v->hw] == v; }
  bool live_after(PseudoReg *v, size_t pos) {
    return next_ref(v, pos) != kNever && !dead_until_written(v, pos);
  }

  // The values live after `pos`, in registers or in their slots; a known
  // constant out of its register is stored in its slot before `at` (the
  // other paths may not know it).
  Snapshot snapshot(size_t pos, MachInsn *at) {
    Snapshot snap;
    for (uint8_t hw = HW_EAX; hw <= HW_ESP; ++hw)
      if (PseudoReg *v = owner_[hw]; v != nullptr && v->hw == hw && live_after(v, pos))
        snap.push_back({v, hw, state(v).slot_current});
    std::vector<PseudoReg *> out;
    for (auto &[v, s] : spilled_)
      if (!in_register(v) && live_after(v, pos))
        out.push_back(v);
    std::sort(out.begin(), out.end(),
              [](const PseudoReg *a, const PseudoReg *b) { return a->number < b->number; });
    for (PseudoReg *v : out) {
      store_current(v, at);
      snap.push_back({v, 0, true});
    }
    return snap;
  }

  // Makes the slot of `v` hold its value, before `at`: from its register,
  // or the constant it is known to be.
  void store_current(PseudoReg *v, MachInsn *at) {
    State &s = state(v);
    if (s.slot_current)
      return;
    if (s.slot == nullptr)
      s.slot = take_slot();
    MachInsn *m = mi_new(at->prev, I_MOV);
    frame_operand(m, s.slot);
    if (in_register(v)) {
      m->kind1 = K_REG;
      m->hw1 = v->hw;
    } else {
      if (!s.known)
        msg_cannot_generate(); // out of its register with no copy anywhere
      m->kind1 = K_IMM;
      m->imm = s.value;
    }
    m->dest = 1;
    s.slot_current = true;
    ++g_stats.stores;
  }

  // Puts the values of `snap` live after `pos` where it has them, with
  // moves, stores and loads before `at` (none of which changes the flags: a
  // conditional jump may follow).
  void conform(const Snapshot &snap, size_t pos, MachInsn *at) {
    // The values of `snap` live after pos (each named once in a snapshot),
    // with whether their slots were current; their states carry this
    // conform's mark.
    std::vector<std::pair<const Loc *, bool>> &target = conform_target_;
    target.clear();
    ++conform_mark_;
    bool wanted[9] = {};
    for (const Loc &l : snap)
      if (live_after(l.reg, pos)) {
        State &s = state(l.reg);
        s.conform_mark = conform_mark_;
        target.push_back({&l, s.slot_current});
        wanted[l.hw] = l.hw != 0;
      }
    auto targeted = [&](PseudoReg *v) { return state(v).conform_mark == conform_mark_; };
    // Values the other paths do not have: out of the way, dead ones dropped.
    for (uint8_t hw = HW_EAX; hw <= HW_ESP; ++hw) {
      PseudoReg *v = owner_[hw];
      if (v == nullptr || targeted(v))
        continue;
      if (!live_after(v, pos))
        drop(v);
      else if (wanted[hw])
        spill_keeping_flags(v, at);
    }
    // Values wanted in their slots.
    for (const Loc &l : snap)
      if (targeted(l.reg) && l.hw == 0) {
        store_current(l.reg, at);
        if (in_register(l.reg))
          owner_[l.reg->hw] = nullptr;
        l.reg->hw = 0;
      }
    // Values wanted in another register: moves, a cycle broken through a
    // free register or an exchange.
    std::vector<const Loc *> moves;
    for (const Loc &l : snap)
      if (targeted(l.reg) && l.hw != 0 && in_register(l.reg) && l.reg->hw != l.hw)
        moves.push_back(&l);
    while (!moves.empty()) {
      bool moved = false;
      for (size_t k = 0; k < moves.size(); ++k) {
        const Loc *l = moves[k];
        if (owner_[l->hw] != nullptr)
          continue;
        move_to(l->reg, l->hw, at);
        moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(k));
        moved = true;
        break;
      }
      if (moved)
        continue;
      const Loc *l = moves.front();
      uint8_t spare = 0;
      for (int k = 0; k < register_count() && spare == 0; ++k)
        if (owner_[kOrder[k]] == nullptr && !wanted[kOrder[k]])
          spare = kOrder[k];
      if (spare != 0) {
        move_to(l->reg, spare, at);
        continue;
      }
      PseudoReg *w = owner_[l->hw];
      uint8_t from = l->reg->hw;
      mi_new_reg_reg(at->prev, I_XCHG, l->hw, from)->size = 4;
      owner_[from] = w;
      w->hw = from;
      give(l->reg, l->hw);
      ++assign_count[from];
      moves.erase(moves.begin());
    }
    // Values wanted in a register that are in their slots here.
    for (const Loc &l : snap)
      if (targeted(l.reg) && l.hw != 0 && !in_register(l.reg)) {
        if (owner_[l.hw] != nullptr)
          spill_keeping_flags(owner_[l.hw], at);
        reload(l.reg, l.hw, at, true);
      }
    for (auto &[l, slot_was] : target) {
      PseudoReg *v = l->reg;
      State &s = state(v);
      set_spilled(v, s, l->hw == 0);
      s.slot_current = l->hw == 0 || (l->slot_current && slot_was);
      s.known = false;
    }
  }

  // The state of `snap` taken over where no path falls into the label.
  void adopt(const Snapshot &snap) {
    for (PseudoReg *&o : owner_)
      o = nullptr;
    for (const Loc &l : snap) {
      State &s = state(l.reg);
      l.reg->hw = l.hw;
      if (l.hw != 0)
        owner_[l.hw] = l.reg;
      set_spilled(l.reg, s, l.hw == 0);
      s.slot_current = l.slot_current;
      s.known = false;
    }
  }

  // A value not needed from here on (it may be written again later) leaves
  // its register without a copy.
  void drop(PseudoReg *v) {
    owner_[v->hw] = nullptr;
    if (v->flags & VREG_FIXED)
      return; // a fixed register (the frame base) keeps its code
    v->hw = 0;
    set_spilled(v, state(v), false);
  }

  void move_to(PseudoReg *v, uint8_t hw, MachInsn *at) {
    uint8_t from = v->hw;
    mi_new_reg_reg(at->prev, I_MOV, hw, from)->size = 4;
    owner_[from] = nullptr;
    give(v, hw);
  }

  void spill_keeping_flags(PseudoReg *v, MachInsn *at) {
    store_current(v, at);
    owner_[v->hw] = nullptr;
    v->hw = 0;
    set_spilled(v, state(v), true);
  }

  // A jump to a label of the block: the first fixes the label's state, the
  // others (and backward jumps) bring theirs to it.
  void at_jump(size_t i, Label &l) {
    size_t pos = std::max(i, l.index);
    if (!l.has_state) {
      l.state = snapshot(pos, insns_[i]);
      l.has_state = true;
    } else {
      conform(l.state, pos, insns_[i]);
    }
  }

  void at_label(size_t i) {
    auto *symbol = static_cast<IlSymbol *>(insns_[i]->ref1);
    Label *l = symbol != nullptr ? find_label(symbol) : nullptr;
    if (l == nullptr || !l->targeted)
      return;
    if (!l->has_state) {
      l->state = snapshot(i, insns_[i]);
      l->has_state = true;
      return;
    }
    if (falls_into(i))
      conform(l->state, i, insns_[i]);
    else
      adopt(l->state);
  }

  // Whether the instruction before the label can fall into it.
  bool falls_into(size_t i) const {
    for (size_t k = i; k-- > 0;) {
      const MachInsn *p = insns_[k];
      if (p->op == kRegdep || p->op == kRegloop || p->op == kRegspil)
        continue;
      return !(p->op == I_JMP || p->op == I_JMP_PROC || p->op == I_RET || p->op == I_RETF);
    }
    return true;
  }

  std::vector<Label> labels_;
  // An open-addressed index of labels_: entry k + 1 for labels_[k], 0 free;
  // at most half full.
  std::vector<uint32_t> label_slots_;
  size_t label_slot(const IlSymbol *l) const {
    uint64_t h = (reinterpret_cast<uintptr_t>(l) >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (label_slots_.size() - 1);
  }
  Label *find_label(const IlSymbol *l) {
    if (label_slots_.empty())
      return nullptr;
    for (size_t k = label_slot(l);; k = (k + 1) & (label_slots_.size() - 1)) {
      uint32_t e = label_slots_[k];
      if (e == 0)
        return nullptr;
      if (labels_[e - 1].symbol == l)
        return &labels_[e - 1];
    }
  }
  std::vector<std::pair<const Loc *, bool>> conform_target_;
  uint32_t conform_mark_ = 0;

  std::vector<MachInsn *> insns_;
  size_t step_at_ = 0; // the instruction being assigned
  // The values' states: by number, which the procedure's values have each their own of, in
  // the range of numbers the block names (sized in number(), before any state is taken), and by
  // address for any other (the frame base and the stack pointer have none).
  State &state(PseudoReg *r) {
    uint32_t k = r->number - first_number_;
    if (k < by_number_.size()) {
      State &s = by_number_[k];
      if (s.reg == nullptr)
        s.reg = r;
      if (s.reg == r)
        return s;
    }
    return by_address_[r];
  }
  uint32_t first_number_ = 0;
  std::vector<State> by_number_;
  std::unordered_map<PseudoReg *, State> by_address_;
  std::vector<std::pair<PseudoReg *, State *>> spilled_; // spilled and not dead
  std::vector<size_t> ref_at_;                           // the values' references (see State)
  std::vector<uint8_t> write_only_;
  struct Call {
    size_t at;
    uint8_t destroys; // mi_call_destroys
  };
  std::vector<Call> calls_;
  std::vector<IlSymbol *> free_slots_;
  PseudoReg *owner_[9]{};
  std::vector<Ref> refs_;
  std::vector<MachInsn *> notes_;
  MachInsn *region_store_ = nullptr; // the regloop of the store being assigned
};

// ebp as a seventh register, the frame then addressed through esp: at level
// 3, in a procedure whose frame base is no value of its own (no nested
// procedures, no dynamic allocation, no thunk or 16-bit frame).
bool ebp_may_be_given(const IlSymbol *proc) {
  constexpr uint32_t kNeedsFramePointer = 0x00800000 | 0x00010000 | 0x00000100;
  const ProcExt *p = proc != nullptr ? proc->proc() : nullptr;
  if (backend_options.opt_level != 3 || p == nullptr || sel_stack_allocated)
    return false;
  if (proc_flag_word(p) & kNeedsFramePointer)
    return false;
  return !(linkage_info(proc).flags & (LK_FAR16 | LK_FAR_RETURN)) && linkage_of(proc) != 14;
}

// A change of register class becomes the instruction that carries it out:
// an extension (movsx/movzx at the size of the class the value comes from),
// a copy into another register, or nothing when the value stays where it is.
// The scan below then treats it as any other instruction.
void ra_pseudo_regrsz(MachInsn *m) {
  auto *d = static_cast<PseudoReg *>(m->ref1);
  PseudoReg *s = m->ref2;
  int32_t code = m->mem != nullptr ? m->mem->disp : 0;
  int from = code & 3;
  bool extend = (code & 0x0c) != 0;
  if (d == s && !extend) {
    d->uses -= 2;
    d->uses_left -= 2;
    mi_delete(m);
    return;
  }
  mi_release_mem(m);
  m->kind2 = K_REG;
  m->dest = 0;
  m->index = nullptr;
  if (extend && from != 0) {
    m->op = (code & 0x08) ? I_MOVSX : I_MOVZX;
    m->size = static_cast<uint8_t>(from == 2 ? 1 : 2);
    if (from == 2)
      s->flags |= VREG_BYTE_ONLY;
  } else {
    m->op = I_MOV;
    m->size = 4; // the whole register: the bits above a narrow value mean nothing
  }
}

// The markers of class changes and multiplications become instructions.
void perform_markers() {
  for (MachInsn *m = list_head; m != nullptr;) {
    MachInsn *next = m == list_tail ? nullptr : m->next;
    if (m->op == I_REGRSZ && m->kind1 == K_REG && m->ref1 != nullptr && m->ref2 != nullptr)
      ra_pseudo_regrsz(m);
    else if (m->op == I_REGCMUL && m->kind1 == K_REG && m->kind2 == K_REG)
      next = ra_regcmul(m);
    m = next;
  }
}

// A move between two pseudo-registers that got the same register moves nothing.
void drop_self_moves() {
  for (MachInsn *m = list_head; m != nullptr;) {
    MachInsn *next = m == list_tail ? nullptr : m->next;
    if (m->op == I_MOV && m->kind1 == K_REG && m->kind2 == K_REG && m->hw1 != 0 &&
        m->hw1 == m->hw2 && !(m->flags_d & MD_HIGH_BYTE))
      mi_delete(m);
    m = next;
  }
}

} // namespace

void ra_assign_block() {
  if (list_head == nullptr)
    return;
  g_ebp_allowed = ebp_may_be_given(sel_current_proc);
  perform_markers();
  if (list_head == nullptr)
    return;
  ra_x87_pass();
  if (backend_options.opt_level >= 3)
    ra_pre_pass();
  std::copy(std::begin(assign_count), std::end(assign_count), std::begin(block_base_counts));
  BlockAssigner a;
  a.run();
  drop_self_moves();
  ra_promote_regions();
}

// The named values want their registers again above this point; the
// counters in slots 8..13 are the planner's, the walk here needs no costs.
void ra_pseudo_regdep(MachInsn *m) {
  for (uint8_t r = HW_EAX; r <= HW_ESI; ++r)
    if (PseudoReg *v = mi_extra_vreg(m, r + 1))
      v->pref_reg = r;
}

uint16_t ra_used_registers() { return g_used; }
void ra_note_register_used(uint8_t hw) {
  if (hw >= HW_EAX && hw <= HW_ESP)
    g_used |= static_cast<uint16_t>(1u << (hw - 1));
}
uint8_t ra_alloc_count() { return static_cast<uint8_t>(register_count()); }
bool ra_register_allocatable(uint8_t hw) {
  for (int k = 0; k < register_count(); ++k)
    if (kOrder[k] == hw)
      return true;
  return false;
}
void ra_reset_procedure() {
  g_used = 0;
  std::fill(std::begin(assign_count), std::end(assign_count), 0);
  std::fill(std::begin(block_base_counts), std::end(block_base_counts), 0);
  ra_regions_reset();
  ra_x87_reset_procedure();
}

void ra_limit_registers(uint8_t count) { g_allocatable = count >= 1 && count <= 6 ? count : 6; }
RaStats ra_stats() { return g_stats; }
void ra_reset_stats() { g_stats = RaStats{}; }
