// Register pressure of a block before assignment, as the scheduler follows
// it: the values live at each step, the instructions that start live ranges,
// and the score that lets values die early and start late.
#pragma once

#include "machine/vreg.h"
#include "select/insn.h"

#include <array>
#include <map>
#include <set>

// References of each value not yet issued, counted from its `uses_left`.
class RefsLeft {
public:
  int &operator[](const PseudoReg *r) { return left_.try_emplace(r, r->uses_left).first->second; }
  int get(const PseudoReg *r) const {
    auto it = left_.find(r);
    return it != left_.end() ? it->second : r->uses_left;
  }

private:
  std::map<const PseudoReg *, int> left_;
};

struct BlockPressure {
  int live = 0;    // general values live now
  int largest = 0; // the most general values live at once (an estimate that may grow)
  // The values the last issued x87 instruction leaves live.
  std::array<const PseudoReg *, 2> x87_last{};
};

// The block's pressure, from its incoming order (a walk of the whole block),
// and the instructions that start a live range in that order.
void pressure_begin_block();
BlockPressure &block_pressure();
bool pressure_starts_range(const MachInsn *m);

// One issued instruction's references: a value becomes live at its first
// reference and dies at its last.
void pressure_track(const MachInsn *m, RefsLeft &left);
// After an x87 instruction issues: the values it leaves live.
void pressure_note_x87(const MachInsn *m, const RefsLeft &left);

// The window's references after it: `uses_saved` of each value (0 when
// the window holds its last reference; 1 for the values the window's
// trailing register-arrival marks hand on).
class WindowSaved {
public:
  WindowSaved(MachInsn *const *insns, int n);
  int get(const PseudoReg *r) const;

private:
  std::map<const PseudoReg *, int> saved_;
};

// The pressure score of a ready instruction at window position `pos`
// (lower goes first). `least` is the running minimum of the remaining
// references over one scoring of the ready list, in list order.
int pressure_score(const MachInsn *m, int pos, const RefsLeft &left, const WindowSaved &saved,
                   int &least);
