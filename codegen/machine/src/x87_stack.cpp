// x87 register stack assignment. A model of the stack follows the block
// forward; each instruction finds its operands on the stack (reloaded from
// a spill temporary when they were pushed out), its destination at st(0).
#include "machine/x87_stack.h"

#include "driver/messages.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/frame.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kDepth = 8;
constexpr int16_t kFucom = 120;
constexpr int16_t kFnstswAx = 114;

bool is_float(const PseudoReg *r) {
  return r != nullptr && r->cls == 3 && !(r->flags & VREG_FIXED);
}

PseudoReg *float_ref1(const MachInsn *m) {
  auto *r = static_cast<PseudoReg *>(m->ref1);
  return m->kind1 == K_REG && is_float(r) ? r : nullptr;
}

PseudoReg *float_ref2(const MachInsn *m) {
  return m->kind2 == K_REG && is_float(m->ref2) ? m->ref2 : nullptr;
}

// The fixed registers st(0)..st(7), which Register Assign leaves alone.
PseudoReg *st_register(int i) {
  static PseudoReg regs[kDepth];
  PseudoReg &r = regs[i];
  r.cls = 3;
  r.hw = static_cast<uint8_t>(HW_ST0 + i);
  r.bound_reg = r.hw;
  r.flags = VREG_FIXED;
  return &r;
}

void set_st(MachInsn *m, int operand, int i) {
  if (operand == 1) {
    m->kind1 = K_REG;
    m->ref1 = st_register(i);
    m->hw1 = static_cast<uint8_t>(HW_ST0 + i);
  } else {
    m->kind2 = K_REG;
    m->ref2 = st_register(i);
    m->hw2 = static_cast<uint8_t>(HW_ST0 + i);
  }
  if (m->size == 1 || m->size == 2)
    m->size = 0;
}

// Spill temporaries of the current procedure, reused once free.
std::vector<IlSymbol *> g_free_temps;
IlSymbol *g_temps_proc = nullptr;

IlSymbol *take_temp() {
  if (g_temps_proc != sel_current_proc) {
    g_free_temps.clear();
    g_temps_proc = sel_current_proc;
  }
  if (!g_free_temps.empty()) {
    IlSymbol *t = g_free_temps.back();
    g_free_temps.pop_back();
    return t;
  }
  return frame_services().sym_new_temporary(sel_current_proc, 11, 12);
}

void frame_memory(MachInsn *m, IlSymbol *temp) {
  m->kind2 = K_BASE_DISP;
  m->mem = mi_new_mem_operand(temp, 0);
  m->ref2 = cg_frame_base();
  m->hw2 = HW_EBP;
  m->size = 10;
}

class StackModel {
public:
  void run() {
    for (MachInsn *m = list_head; m != nullptr;) {
      cur_ = m;
      bool last = m == list_tail;
      step(m);
      if (last || cur_ == list_tail)
        break;
      m = cur_->next;
    }
    for (PseudoReg *r : stack_)
      if (r->uses_left > 0)
        msg_cannot_generate(); // a floating value that outlives its block
    // Dead values are popped as they die: the stack is empty here.
  }

private:
  int position(const PseudoReg *r) const {
    for (size_t k = 0; k < stack_.size(); ++k)
      if (stack_[stack_.size() - 1 - k] == r)
        return static_cast<int>(k);
    return -1;
  }

  MachInsn *before(int16_t op) { return mi_new(cur_->prev, op); }
  MachInsn *after(int16_t op) {
    MachInsn *m = mi_new(cur_, op);
    if (list_tail == cur_)
      list_tail = m;
    cur_ = m;
    return m;
  }

  void push(PseudoReg *r) {
    if (stack_.size() == kDepth)
      msg_cannot_generate();
    stack_.push_back(r);
  }

  // fxch brings r to the top.
  void to_top(PseudoReg *r) {
    int i = position(r);
    if (i <= 0)
      return;
    set_st(before(I_FXCH), 2, i);
    std::swap(stack_.back(), stack_[stack_.size() - 1 - i]);
  }

  // Instructions from the current one on until r is named, counted.
  size_t next_use(const PseudoReg *r) const {
    size_t d = 0;
    for (MachInsn *m = cur_->next; m != nullptr; m = m->next) {
      ++d;
      if (float_ref1(m) == r || float_ref2(m) == r)
        return d;
      if (m == list_tail)
        break;
    }
    return std::numeric_limits<size_t>::max();
  }

  void spill(PseudoReg *r) {
    to_top(r);
    IlSymbol *t = take_temp();
    frame_memory(before(I_FSTP), t);
    stack_.pop_back();
    spilled_[r] = t;
  }

  // Frees a slot for a load: the value needed last that the current
  // instruction does not name goes to a temporary.
  void make_room() {
    if (stack_.size() < kDepth)
      return;
    PseudoReg *victim = nullptr;
    size_t far = 0;
    for (PseudoReg *r : stack_) {
      if (r == lock1_ || r == lock2_)
        continue;
      size_t d = next_use(r);
      if (victim == nullptr || d > far) {
        victim = r;
        far = d;
      }
    }
    if (victim == nullptr)
      msg_cannot_generate();
    spill(victim);
  }

  // r on the stack, reloaded from its temporary when it was spilled.
  void present(PseudoReg *r) {
    if (position(r) >= 0)
      return;
    auto it = spilled_.find(r);
    if (it == spilled_.end())
      msg_cannot_generate(); // read before it is written
    make_room();
    frame_memory(before(I_FLD), it->second);
    g_free_temps.push_back(it->second);
    spilled_.erase(it);
    push(r);
  }

  void use(PseudoReg *r) {
    if (r != nullptr)
      --r->uses_left;
  }

  // Values whose last use has passed leave the stack: fstp st(i) stores the
  // top into the dead value's place and pops.
  void pop_dead() {
    for (int i = 0; i < static_cast<int>(stack_.size());) {
      size_t k = stack_.size() - 1 - static_cast<size_t>(i);
      if (stack_[k]->uses_left > 0) {
        ++i;
        continue;
      }
      set_st(after(I_FSTP), 2, i);
      stack_[k] = stack_.back();
      stack_.pop_back();
      i = 0;
    }
  }

  void step(MachInsn *m) {
    if (m->op == I_REGASFP && (m->flags_c & MC_DEFINES_SLOTS)) {
      // The floating parameters that arrived: slot 1 in st(0), slot 2 in
      // st(1), ...; those never stored are popped at once.
      std::vector<PseudoReg *> arrived;
      for (int n = 1; n <= 8; ++n)
        if (PseudoReg *r = mi_extra_vreg(m, n); is_float(r))
          arrived.push_back(r);
      for (auto it = arrived.rbegin(); it != arrived.rend(); ++it) {
        push(*it);
        use(*it);
      }
      for (int n = 1; n <= 8; ++n)
        if (is_float(mi_extra_vreg(m, n)))
          mi_set_extra(m, 0, n);
      pop_dead();
      return;
    }
    if (insn_is_call(m->op)) {
      // The callee owns the whole stack: live values wait in memory, the
      // floating arguments go in st(0), st(1), ... and die there. A floating
      // result comes back in st(0).
      pass_arguments(m);
      if (PseudoReg *r = mi_extra_vreg(m, 7); is_float(r)) {
        push(r);
        use(r);
        mi_set_extra(m, 0, 7);
        pop_dead();
      }
      return;
    }
    if ((m->op == I_RET || m->op == I_RETF) && is_float(mi_extra_vreg(m, 7))) {
      // The result stays in st(0) for the caller, alone on the stack.
      PseudoReg *r = mi_extra_vreg(m, 7);
      lock1_ = r;
      present(r);
      lock1_ = nullptr;
      use(r);
      if (stack_.size() != 1)
        msg_cannot_generate();
      stack_.pop_back();
      mi_set_extra(m, 0, 7);
      return;
    }
    PseudoReg *r1 = float_ref1(m);
    PseudoReg *r2 = float_ref2(m);
    if (r1 == nullptr && r2 == nullptr)
      return;
    lock1_ = r1;
    lock2_ = r2;
    switch (m->op) {
    case I_FLD:
    case 77: // fild
      load(m, r1, r2);
      break;
    case 87: // fldlg2
    case 88: // fldln2
    case 89: // fldl2e
    case 92: // fldz
    case 93: // fld1
      // The constant's register stands as the only operand.
      m->kind2 = K_NONE;
      m->ref2 = nullptr;
      load(m, r1 != nullptr ? r1 : r2, nullptr);
      break;
    case I_FABS:
    case I_FCHS:
    case 64:  // fcos
    case 101: // fptan
    case 102: // frndint
    case 106: // fsin
    case 108: // fsqrt
    case 130: // f2xm1
      in_place(m, r2);
      break;
    case 98:  // fpatan: st(1) = atan(st(1) / st(0)), popped
    case 128: // fyl2x: st(1) = st(1) * log2(st(0)), popped
    case 105: // fscale: st(0) = st(0) * 2^st(1)
      pair(m, r1, r2);
      break;
    case I_FST:
    case I_FIST:
    case I_FISTP:
      store(m, r1);
      break;
    default:
      operation(m, r1, r2);
      break;
    }
    lock1_ = lock2_ = nullptr;
    // The status word of fucom is read before anything is popped: fstp
    // leaves C0, C2 and C3 undefined.
    if (m->op == kFucom && m != list_tail && m->next != nullptr && m->next->op == kFnstswAx)
      cur_ = m->next;
    pop_dead();
  }

  // Slots 9.. of a call: its floating arguments, the first for st(0).
  std::vector<PseudoReg *> call_arguments(const MachInsn *m) const {
    std::vector<PseudoReg *> args;
    for (int n = 9; n <= 16; ++n)
      if (PseudoReg *r = mi_extra_vreg(m, n); is_float(r))
        args.push_back(r);
    return args;
  }

  // Everything but the arguments goes to memory; the arguments come back
  // from theirs. Then argument j is brought to st(j), the last one first,
  // so that later exchanges leave the placed ones alone.
  void pass_arguments(MachInsn *m) {
    std::vector<PseudoReg *> args = call_arguments(m);
    for (size_t k = 0; k < stack_.size();) {
      PseudoReg *r = stack_[stack_.size() - 1 - k];
      if (std::find(args.begin(), args.end(), r) != args.end()) {
        ++k;
        continue;
      }
      spill(r);
      k = 0;
    }
    for (PseudoReg *r : args)
      present(r);
    if (stack_.size() != args.size())
      msg_cannot_generate(); // an argument passed twice
    for (size_t j = args.size(); j-- > 0;) {
      if (position(args[j]) == static_cast<int>(j))
        continue;
      to_top(args[j]);
      if (j == 0)
        break;
      set_st(before(I_FXCH), 2, static_cast<int>(j));
      std::swap(stack_.back(), stack_[stack_.size() - 1 - j]);
    }
    for (PseudoReg *r : args) {
      use(r);
      if (r->uses_left > 0)
        msg_cannot_generate(); // the callee takes it off the stack
    }
    stack_.clear();
    for (int n = 9; n <= 16; ++n)
      if (is_float(mi_extra_vreg(m, n)))
        mi_set_extra(m, 0, n);
  }

  // An operation on st(0) alone. fptan also pushes 1.0, which goes at once.
  void in_place(MachInsn *m, PseudoReg *r) {
    present(r);
    to_top(r);
    m->kind2 = K_NONE;
    m->ref2 = nullptr;
    use(r);
    if (m->op != 101)
      return;
    if (stack_.size() == kDepth)
      msg_cannot_generate(); // no room for the 1.0
    set_st(after(I_FSTP), 2, 0);
  }

  // r at st(1) below the top.
  void below_top(PseudoReg *r) {
    int i = position(r);
    if (i == 1)
      return;
    set_st(before(I_FXCH), 2, 1);
    std::swap(stack_.back(), stack_[stack_.size() - 2]);
    to_top(r);
    set_st(before(I_FXCH), 2, 1);
    std::swap(stack_.back(), stack_[stack_.size() - 2]);
  }

  // fpatan and fyl2x combine r1 at st(1) with r2 at st(0) into r1's place
  // and pop r2, which must die there; fscale scales r1 at st(0) by r2 at
  // st(1) and keeps both.
  void pair(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    if (r1 == nullptr || r2 == nullptr || r1 == r2)
      msg_cannot_generate();
    present(r1);
    present(r2);
    bool scale = m->op == 105;
    PseudoReg *top = scale ? r1 : r2;
    PseudoReg *second = scale ? r2 : r1;
    to_top(top);
    below_top(second);
    m->kind1 = m->kind2 = K_NONE;
    m->ref1 = nullptr;
    m->ref2 = nullptr;
    use(r1);
    use(r2);
    if (scale)
      return;
    if (r2->uses_left > 0)
      msg_cannot_generate(); // the popped operand is needed again
    stack_.pop_back();
  }

  void load(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    if (r2 != nullptr) {
      present(r2);
      make_room();
      set_st(m, 2, position(r2));
      use(r2);
    } else {
      make_room();
    }
    m->kind1 = K_NONE;
    m->ref1 = nullptr;
    push(r1);
    use(r1);
  }

  // fst or fist of r1: r1 at the top; the popping form when it dies or the
  // size has no other form (a still needed value is copied first).
  void store(MachInsn *m, PseudoReg *r1) {
    present(r1);
    to_top(r1);
    m->kind1 = K_NONE;
    m->ref1 = nullptr;
    use(r1);
    bool pops_only = m->op != I_FST && m->size == 8;
    if (m->op == I_FISTP)
      pops_only = true;
    if (r1->uses_left > 0 && pops_only) {
      make_room();
      set_st(before(I_FLD), 2, 0);
      stack_.push_back(r1); // the copy, popped by the store
      m->op = I_FISTP;
      stack_.pop_back();
      return;
    }
    if (r1->uses_left > 0)
      return;
    m->op = m->op == I_FST ? I_FSTP : I_FISTP;
    stack_.pop_back();
  }

  // Arithmetic and compares: r1 at st(0), the other operand st(i) or memory.
  void operation(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    if (r1 == nullptr)
      msg_cannot_generate();
    present(r1);
    if (r2 != nullptr)
      present(r2);
    to_top(r1);
    if (r2 != nullptr && m->op == kFucom) {
      // fucom st(i) names st(0) only implicitly.
      m->kind1 = K_NONE;
      m->ref1 = nullptr;
      set_st(m, 2, position(r2));
    } else if (r2 != nullptr) {
      set_st(m, 1, 0);
      set_st(m, 2, position(r2));
      m->dest = 0;
    } else {
      m->kind1 = K_NONE;
      m->ref1 = nullptr;
    }
    use(r1);
    use(r2);
  }

  MachInsn *cur_ = nullptr;
  std::vector<PseudoReg *> stack_; // bottom first
  std::unordered_map<PseudoReg *, IlSymbol *> spilled_;
  PseudoReg *lock1_ = nullptr;
  PseudoReg *lock2_ = nullptr;
};

} // namespace

bool ra_x87_needed() {
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if (m->op == I_REGASFP && (m->flags_c & MC_DEFINES_SLOTS))
      return true;
    if (float_ref1(m) != nullptr || float_ref2(m) != nullptr)
      return true;
    if ((insn_is_call(m->op) || m->op == I_RET || m->op == I_RETF) && is_float(mi_extra_vreg(m, 7)))
      return true;
    if (insn_is_call(m->op) && is_float(mi_extra_vreg(m, 9)))
      return true;
    if (m == list_tail)
      break;
  }
  return false;
}

void ra_x87_pass() {
  if (!ra_x87_needed())
    return;
  StackModel model;
  model.run();
}
