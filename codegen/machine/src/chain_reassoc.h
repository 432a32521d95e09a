// Chain reassociation inside the scheduling windows of a block before
// register assignment: chains of one associative operation are rebuilt so
// that early operands combine first and repeated ones by doubling.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct MachInsn;
struct PseudoReg;

constexpr int kChainWindow = 32;

// The scheduler's state of one window as the reassociation reads it.
struct SchedView {
  int n = 0;
  std::array<MachInsn *, kChainWindow> insn{};
  // dep[i][j], i < j: 1 no constraint, 3 ordering only, 4 + d j waits for
  // the result of i and d further cycles.
  std::array<std::array<uint8_t, kChainWindow>, kChainWindow> dep{};
  std::array<int, kChainWindow> latency{};
  std::array<int, kChainWindow> x87_delay{};
  std::array<int, kChainWindow> earliest{};
  std::array<int, kChainWindow> issue_cycle{};
  std::array<int, kChainWindow> preds{}; // predecessors not yet issued
  std::array<bool, kChainWindow> issued{};
  int x87_live = 0; // x87 pseudo-registers live in the window
};

// The queues of one call and the chains done in the run of the pass.
struct ReassocWork {
  std::vector<std::pair<MachInsn *, MachInsn *>> inserts; // {new, anchor}
  std::vector<MachInsn *> deletes;
  std::vector<const MachInsn *> done;
};

// The eight chain operations: add, and, or, mul, fadd, fmul, fiadd, fimul.
bool sched_is_chain_op(int op);
// Whether the instruction writes, and whether it reads, the register.
void sched_reg_access(const MachInsn *m, const PseudoReg *r, bool &writes, bool &reads);
// Rewrites the chains of the window at `cycle`; true when one changed (the
// caller applies the queues and schedules the window afresh).
bool sched_reassociate(const SchedView &view, int cycle, ReassocWork &work);
// Links the queued instructions before their anchors, then deletes.
void sched_apply_reassoc_queues(ReassocWork &work);
