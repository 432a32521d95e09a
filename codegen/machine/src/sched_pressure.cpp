#include "sched_pressure.h"

#include "chain_reassoc.h"
#include "insn_refs.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

BlockPressure g_block;
std::set<const MachInsn *> g_starts;

constexpr int16_t kFsincos = 107;
constexpr uint32_t kImplicitRegs = 0x00040000;

// The frame base and other registers named directly are never counted.
bool counted(const PseudoReg *r) { return !(r->flags & VREG_FIXED); }
bool general(const PseudoReg *r) { return r->cls != 3; }

// The distinct counted registers the instruction names.
std::vector<const PseudoReg *> regs_of(const MachInsn *m) {
  std::vector<const PseudoReg *> out;
  mref::for_each_ref(m, [&](PseudoReg *r) {
    if (counted(r) && std::find(out.begin(), out.end(), r) == out.end())
      out.push_back(r);
  });
  return out;
}

// One reference of r: live from its first reference, dead after its last.
// Answers whether it was the first.
bool reference(const PseudoReg *r, int &left, int &live) {
  bool first = left == r->uses;
  if (first && general(r))
    ++live;
  --left;
  if (left == 0 && general(r))
    --live;
  return first;
}

bool same_regs(const MachInsn *m) {
  return m->kind1 == K_REG && m->kind2 == K_REG && m->ref1 == m->ref2;
}

} // namespace

BlockPressure &block_pressure() { return g_block; }

bool pressure_starts_range(const MachInsn *m) { return g_starts.count(m) != 0; }

void pressure_begin_block() {
  g_block = BlockPressure{};
  g_starts.clear();
  RefsLeft left;
  int live = 0, largest = 0;
  for (MachInsn *m = list_head; m != nullptr; m = mref::next_in_block(m)) {
    mref::for_each_ref(m, [&](PseudoReg *r) {
      if (counted(r) && reference(r, left[r], live))
        g_starts.insert(m);
    });
    largest = std::max(largest, live);
  }
  g_block.largest = largest;
}

void pressure_track(const MachInsn *m, RefsLeft &left) {
  mref::for_each_ref(m, [&](PseudoReg *r) {
    if (counted(r))
      reference(r, left[r], g_block.live);
  });
}

void pressure_note_x87(const MachInsn *m, const RefsLeft &left) {
  std::array<const PseudoReg *, 2> live{};
  const PseudoReg *first = mref::first_reg(m);
  bool store = m->op == I_FST || m->op == I_FIST || (insn_table[m->op].flags & kImplicitRegs);
  if (store) {
    if (first != nullptr && left.get(first) > 0)
      live[0] = first;
  } else {
    live[0] = mref::written_reg(m);
    if (m->op == kFsincos && m->kind2 == K_REG)
      live[1] = m->ref2;
  }
  g_block.x87_last = live;
}

WindowSaved::WindowSaved(MachInsn *const *insns, int n) {
  for (int i = 0; i < n; ++i)
    mref::for_each_ref(insns[i],
                       [&](PseudoReg *r) { --saved_.try_emplace(r, r->uses_left).first->second; });
  // The register-arrival marks at the window's end hand their values on.
  for (int i = n - 1; i >= 0 && (insns[i]->op == I_REGASGP || insns[i]->op == I_REGASFP); --i)
    mref::for_each_ref(insns[i], [&](PseudoReg *r) { saved_[r] = 1; });
}

int WindowSaved::get(const PseudoReg *r) const {
  auto it = saved_.find(r);
  return it != saved_.end() ? it->second : r->uses_left;
}

// Reading values near their last references scores low, the more values
// read for the last time the lower, and reading a value the last x87
// instruction left on the stack lower still; starting a live range scores
// high, higher when the value outlives the window and nothing dies, and
// higher the later the instruction stands.
int pressure_score(const MachInsn *m, int pos, const RefsLeft &left, const WindowSaved &saved,
                   int &least) {
  if (insn_is_call(m->op))
    return 0;
  std::vector<const PseudoReg *> regs = regs_of(m);
  bool reads_nothing = (m->op == I_XOR && same_regs(m)) ||
                       (m->op == I_OR && m->kind1 == K_IMM && m->kind2 == K_REG && m->imm == -1);
  int score = 0, last_uses = 0;
  if (!reads_nothing)
    for (const PseudoReg *r : regs) {
      bool writes = false, reads = false;
      sched_reg_access(m, r, writes, reads);
      if (!reads)
        continue;
      const std::array<const PseudoReg *, 2> &x87 = g_block.x87_last;
      if (r == x87[0] || r == x87[1])
        score -= 100001;
      least = std::min(least, left.get(r));
      last_uses += left.get(r) == 1;
    }
  if (least != INT_MAX) {
    score += least - 100001;
    if (last_uses > 1)
      score -= 100000 * (last_uses - 1);
  }
  if (m->op == I_OR && same_regs(m))
    return score;
  bool starts = false;
  for (const PseudoReg *r : regs) {
    bool writes = false, reads = false;
    sched_reg_access(m, r, writes, reads);
    if (!writes || left.get(r) != r->uses)
      continue;
    starts = true;
    score += saved.get(r) != 0 && last_uses == 0 ? 200000 : 100000;
  }
  if (starts)
    score += 1000 * pos;
  return score;
}
