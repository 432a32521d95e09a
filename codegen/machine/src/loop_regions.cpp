// Loop regions. The assigner walks forward, so a region's counts are what
// happened between its store and its load: registers that received or were
// written with a value, and registers holding a value across either end.
// A register counted 0 can carry the temporary from the store to the load.
#include "machine/loop_regions.h"

#include "machine/register_assign.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Pairs the store of a temporary with the load that takes it back, and tries to replace both
// memory accesses by a register. ra_pseudo_regloop opens a record at the store and closes it at
// the matching load; ra_promote_regions then settles the counts, hands out registers level by
// level and calls ra_resolve_region_moves to order and delete the resulting moves. A promotion
// raises its register's count in the other unpromoted records, which keeps them off it. g_pool
// owns the records, while g_head links those still in play.
std::vector<std::unique_ptr<RegionRecord>> g_pool;
// Newest record first. An unlinked record stays allocated in g_pool until ra_regions_reset.
RegionRecord *g_head = nullptr;

// Size 4 gives class 0, size 2 class 1 and size 1 class 2, the numbering hw_in_class takes.
int class_of_size(int size) { return size == 1 ? 2 : size == 2 ? 1 : 0; }

bool same_memory(const MachInsn *a, const MachInsn *b) {
  // Pseudo-registers: the load is looked at before its codes are written.
  return a->kind2 == b->kind2 && a->ref2 == b->ref2 && a->index == b->index &&
         a->scale == b->scale && a->mem != nullptr && b->mem != nullptr &&
         a->mem->sym == b->mem->sym && a->mem->disp == b->mem->disp;
}

void unlink(RegionRecord *r) {
  if (r->prev != nullptr)
    r->prev->next = r->next;
  else
    g_head = r->next;
  if (r->next != nullptr)
    r->next->prev = r->prev;
  r->next = r->prev = nullptr;
}

// The register can hold the temporary at the sizes of both accesses.
bool fits(const RegionRecord *rec, uint8_t j) {
  if (!ra_register_allocatable(j))
    return false;
  // Both sizes must pass: a byte access rules out a register without a byte part, even if the
  // other access is wider.
  for (const MachInsn *m : {rec->store_insn, rec->load_insn})
    if (hw_in_class(j, class_of_size(m->size)) == 0)
      return false;
  return true;
}

// Reaches records of other levels and open ones too, so a register handed out once is not given to
// a region that may run at the same time.
void raise_others(const RegionRecord *rec, uint8_t j) {
  for (RegionRecord *r = g_head; r != nullptr; r = r->next)
    if (r != rec && !(r->flags & REGION_PROMOTED))
      ++r->counts[j];
}

// The memory operand of a region access becomes register j.
void to_register(MachInsn *m, uint8_t j) {
  m->kind2 = K_REG;
  m->hw2 = hw_in_class(j, class_of_size(m->size));
  m->ref2 = nullptr;
  m->index = nullptr;
  m->hw_index = 0;
  m->mem = nullptr;
  m->segment = 0;
}

// Checks nothing itself: the caller must have seen counts[j] == 0 and fits(rec, j).
void promote(RegionRecord *rec, uint8_t j) {
  rec->flags |= REGION_PROMOTED;
  to_register(rec->store_insn, j);
  to_register(rec->load_insn, j);
  ++assign_count[j];
  ra_note_register_used(j);
  raise_others(rec, j);
}

bool is_immediate(uint8_t kind) { return kind == K_IMM || kind == K_SYMADDR || kind == K_LABEL; }

bool writes_register(const MachInsn *m, uint8_t full) {
  const InsnInfo &info = insn_table[m->op];
  if (info.flags & 0x100000) {
    if (m->dest == 0 && m->kind1 == K_REG && hw_full(m->hw1) == full)
      return true;
    if (m->dest == 1 && m->kind2 == K_REG && hw_full(m->hw2) == full)
      return true;
  }
  if (m->op == I_XCHG && m->kind1 == K_REG && hw_full(m->hw1) == full)
    return true;
  // Two bits per register, of which the upper is tested: register 1 looks at 0x2, register 3 at
  // 0x20.
  return (info.implicit_regs & (2u << (2 * (full - 1)))) != 0;
}

// mov L, c before the store with nothing writing L in between (a label,
// jump or call ends the search).
bool constant_still_in(const MachInsn *store, uint8_t code) {
  uint8_t full = hw_full(code);
  for (MachInsn *m = mi_predecessor(const_cast<MachInsn *>(store)); m != nullptr;
       m = mi_predecessor(m)) {
    if (m->op == I_LAB || insn_is_jump(m->op) || insn_is_call(m->op) || m->op == I_JMP_PROC)
      return false;
    // The code must match exactly, so a constant moved into only part of L does not serve a wider
    // load. This test precedes the write check, which would otherwise stop at the very mov being
    // looked for.
    if (m->op == I_MOV && m->dest == 1 && m->kind2 == K_REG && m->hw2 == code &&
        m->kind1 == store->kind1 && m->imm == store->imm && m->ref1 == store->ref1)
      return true;
    if (writes_register(m, full))
      return false;
  }
  return false;
}

// An immediate store: the load takes the constant itself, or nothing when
// its register still holds it.
bool promote_immediate(RegionRecord *rec) {
  MachInsn *s = rec->store_insn, *l = rec->load_insn;
  // On refusal nothing has been changed, and the record stays available to the later promotion
  // passes.
  if (!is_immediate(s->kind1) || l->kind1 != K_REG || l->op != I_MOV || l->hw1 == 0)
    return false;
  uint8_t code = l->hw1;
  uint8_t full = hw_full(code);
  rec->flags |= REGION_PROMOTED;
  if (full >= HW_EAX && full <= HW_EBP && rec->counts[full] == 0 && constant_still_in(s, code)) {
    // The load becomes a move of L to itself, the shape the load round of ra_resolve_region_moves
    // deletes. The others are raised because L now has to keep the constant through the region.
    to_register(l, full);
    l->hw2 = code;
    raise_others(rec, full);
  } else {
    // The constant goes into the first operand and the register into the second, with dest 1, the
    // same shape constant_still_in searches for.
    l->kind1 = s->kind1;
    l->imm = s->imm;
    l->ref1 = s->ref1;
    l->kind2 = K_REG;
    l->hw2 = code;
    l->hw1 = 0;
    l->dest = 1;
    l->mem = nullptr;
    l->ref2 = nullptr;
    l->index = nullptr;
    l->hw_index = 0;
    l->segment = 0;
  }
  mi_delete(s); // the store became mov L, L
  // The record outlives its store; register_move answers false for null, so later steps pass over
  // it.
  rec->store_insn = nullptr;
  return true;
}

// Notes for Register Assign, no code.
bool is_note(int op) { return op == 286 || op == 288 || op == 290; }

// High-byte moves are left out because widen would turn them into moves of the whole register,
// which carry different bits.
bool register_move(const MachInsn *m) {
  return m != nullptr && m->op == I_MOV && m->kind1 == K_REG && m->kind2 == K_REG &&
         !(m->flags_d & MD_HIGH_BYTE);
}
// Register written and register read by a move between registers.
uint8_t move_target(const MachInsn *m) { return hw_full(m->dest == 0 ? m->hw1 : m->hw2); }
uint8_t move_source(const MachInsn *m) { return hw_full(m->dest == 0 ? m->hw2 : m->hw1); }

// Full registers make a self-move visible as hw1 == hw2. A byte move from al to cl becomes mov
// ecx, eax, which still carries the byte.
void widen(MachInsn *m) {
  m->hw1 = hw_full(m->hw1);
  m->hw2 = hw_full(m->hw2);
  m->size = 4;
}

void level_records(uint32_t level, std::vector<RegionRecord *> &out) {
  out.clear();
  for (RegionRecord *r = g_head; r != nullptr; r = r->next)
    if ((r->flags & (REGION_CLOSED | REGION_PROMOTED)) == (REGION_CLOSED | REGION_PROMOTED) &&
        r->level == level)
      out.push_back(r);
}

// Two promoted stores next to each other where the second reads what the
// first writes: the second goes first, or both become one xchg.
bool order_pair(RegionRecord *a, RegionRecord *b) {
  MachInsn *x = a->store_insn, *y = b->store_insn;
  // Only notes may stand between the two; any other instruction means they are not neighbours and
  // the order is left alone.
  MachInsn *after = x->next;
  while (after != nullptr && after != y && is_note(after->op))
    after = after->next;
  if (after != y || move_source(y) != move_target(x))
    return false;
  // Each reads what the other writes, so no order works: ecx from eax followed by eax from ecx
  // becomes xchg ecx, eax.
  if (move_source(x) == move_target(y)) {
    uint8_t t = move_target(x), s = move_source(x);
    x->op = I_XCHG;
    x->hw1 = t;
    x->hw2 = s;
    x->dest = 0;
    x->size = 4;
    mi_delete(y);
    b->store_insn = nullptr;
    return true;
  }
  // Example: ecx from eax, then edx from ecx. The second wants the old ecx, so it has to run
  // first.
  std::swap(*x, *y); // contents only: the links stay where they are
  std::swap(x->next, y->next);
  std::swap(x->prev, y->prev);
  // The contents changed nodes, so each record must follow its own move to the other node.
  std::swap(a->store_insn, b->store_insn);
  return true;
}

} // namespace

RegionRecord *ra_region_list() { return g_head; }

void ra_regions_reset() {
  g_head = nullptr;
  // Frees the records, so pointers obtained from ra_region_list are invalid afterwards.
  g_pool.clear();
}

void ra_pseudo_regloop(const MachInsn *regloop, MachInsn *insn, uint8_t occupied) {
  if (insn->dest == 0) {
    for (RegionRecord *r = g_head; r != nullptr; r = r->next) {
      // Searching from the head matches the newest open store to this memory, and only that one is
      // closed.
      if ((r->flags & REGION_CLOSED) || !same_memory(r->store_insn, insn))
        continue;
      // A region opened since the last settling counts from its own snapshot; an older one has
      // earlier activity in counts already and starts from block_base_counts.
      const int32_t *base = (r->flags & REGION_FRESH) ? r->snapshot : block_base_counts;
      // Bit j - 1 of occupied stands for register j. With base 3, assign_count now 5 and the bit
      // set, the count grows by 3.
      for (int j = HW_EAX; j <= HW_EBP; ++j)
        r->counts[j] += assign_count[j] - base[j] + ((occupied >> (j - 1)) & 1);
      std::copy(std::begin(assign_count), std::end(assign_count), std::begin(r->snapshot));
      r->load_insn = insn;
      r->flags |= REGION_CLOSED;
      return;
    }
    return;
  }
  g_pool.push_back(std::make_unique<RegionRecord>());
  RegionRecord *r = g_pool.back().get();
  *r = RegionRecord{};
  // The register being stored is not held against the region, otherwise it could never be chosen
  // to carry the temporary.
  uint8_t source = insn->kind1 == K_REG ? hw_full(insn->hw1) : 0;
  for (int j = HW_EAX; j <= HW_EBP; ++j)
    r->counts[j] = j != source ? (occupied >> (j - 1)) & 1 : 0;
  // Bit k bars register k + 1, so imm2 == 4 bars register 3. The count is raised to at least 1,
  // not added to.
  for (int k = 0; k < 7; ++k)
    if (regloop->imm2 & (1 << k))
      r->counts[k + 1] = std::max(r->counts[k + 1], 1);
  std::copy(std::begin(assign_count), std::end(assign_count), std::begin(r->snapshot));
  r->flags = REGION_FRESH | ((regloop->imm & 1) ? REGION_IMM_SET : REGION_IMM_CLEAR);
  r->store_insn = insn;
  r->symbol = insn->mem != nullptr ? insn->mem->sym : nullptr;
  r->next = g_head;
  if (g_head != nullptr)
    g_head->prev = r;
  g_head = r;
}

void ra_promote_regions() {
  bool some_closed = false;
  uint32_t top_level = 0;
  for (RegionRecord *r = g_head; r != nullptr; r = r->next) {
    // A region still open at this point books the activity so far; closed ones did so at their
    // load.
    if (!(r->flags & REGION_CLOSED)) {
      const int32_t *base = (r->flags & REGION_FRESH) ? r->snapshot : block_base_counts;
      for (int j = HW_EAX; j <= HW_EBP; ++j)
        r->counts[j] += assign_count[j] - base[j];
    } else {
      some_closed = true;
      top_level = std::max(top_level, r->level);
    }
    // From here on, open regions measure from block_base_counts, which is cleared at the end of
    // this function.
    r->flags &= ~REGION_FRESH;
  }
  if (some_closed) {
    for (uint32_t level = 0; level <= top_level; ++level) {
      bool into_register = false;
      auto waiting = [level](const RegionRecord *r) {
        return (r->flags & (REGION_CLOSED | REGION_PROMOTED)) == REGION_CLOSED && r->level == level;
      };
      // First choice is the register the value is stored from: the store then becomes a self-move
      // and can go.
      for (RegionRecord *r = g_head; r != nullptr; r = r->next) {
        if (!waiting(r))
          continue;
        const MachInsn *s = r->store_insn;
        if (s->kind1 == K_REG) {
          uint8_t src = hw_full(s->hw1);
          if (src >= HW_EAX && src <= HW_EBP && r->counts[src] == 0 && fits(r, src)) {
            promote(r, src);
            into_register = true;
          }
        } else {
          promote_immediate(r);
        }
      }
      // Next comes the register the load fills, which makes the load the self-move instead.
      for (RegionRecord *r = g_head; r != nullptr; r = r->next) {
        if (!waiting(r) || r->load_insn->kind1 != K_REG)
          continue;
        uint8_t l = hw_full(r->load_insn->hw1);
        if (l >= HW_EAX && l <= HW_EBP && r->counts[l] == 0 && fits(r, l)) {
          promote(r, l);
          into_register = true;
        }
      }
      // Last, the lowest-numbered free register. Both moves may remain, but memory is no longer
      // touched.
      for (RegionRecord *r = g_head; r != nullptr; r = r->next) {
        if (!waiting(r))
          continue;
        for (uint8_t j = HW_EAX; j <= ra_alloc_count(); ++j) {
          if (r->counts[j] == 0 && fits(r, j)) {
            promote(r, j);
            into_register = true;
            break;
          }
        }
      }
      if (into_register) {
        ra_resolve_region_moves(level, false);
        ra_resolve_region_moves(level, true);
      }
    }
  }
  for (RegionRecord *r = g_head; r != nullptr;) {
    // unlink clears r->next, so the successor has to be read first.
    RegionRecord *next = r->next;
    if (r->flags & REGION_CLOSED) {
      // Memory kept: the temporary gets its frame place only now.
      if (!(r->flags & REGION_PROMOTED) && r->symbol != nullptr &&
          !(r->symbol->flags & SYM_FRAME_DONE) && sel_current_proc != nullptr)
        sym_assign_frame_offset(sel_current_proc, r->symbol);
      unlink(r);
    }
    r = next;
  }
  std::fill(std::begin(block_base_counts), std::end(block_base_counts), 0);
}

void ra_resolve_region_moves(uint32_t level, bool loads) {
  std::vector<RegionRecord *> group;
  level_records(level, group);
  if (loads) {
    for (RegionRecord *r : group) {
      MachInsn *m = r->load_insn;
      if (m == nullptr || !register_move(m))
        continue;
      widen(m);
      if (m->hw1 == m->hw2) {
        mi_delete(m);
        r->load_insn = nullptr;
      }
    }
    return;
  }
  // Bounded: each change removes a conflict or a move.
  for (size_t round = 0; round < group.size() * group.size() + 1; ++round) {
    bool changed = false;
    for (RegionRecord *a : group)
      for (RegionRecord *b : group)
        if (a != b && a->store_insn != nullptr && b->store_insn != nullptr &&
            register_move(a->store_insn) && register_move(b->store_insn) && order_pair(a, b))
          changed = true;
    if (!changed)
      break;
  }
  for (RegionRecord *r : group) {
    MachInsn *m = r->store_insn;
    // A pair merged into xchg is no longer a register move, so it is neither widened nor deleted
    // here.
    if (!register_move(m))
      continue;
    widen(m);
    if (m->hw1 == m->hw2) {
      mi_delete(m);
      r->store_insn = nullptr;
    }
  }
}
