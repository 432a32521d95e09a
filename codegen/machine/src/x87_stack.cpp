// x87 register stack assignment. A model of the stack follows the block
// forward; each instruction finds its operands on the stack (reloaded from
// a spill temporary, or from the variable they were loaded from, when they
// were pushed out), and operations whose operand dies take their popping
// or reversed forms so that dead values leave the stack without an fstp.
#include "machine/x87_stack.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "insn_refs.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/float_relation.h"
#include "select/insn.h"
#include "select/processor.h"
#include "select/register_use.h"
#include "select/translate.h"
#include "symbols/frame.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kDepth = 8;
constexpr int16_t kFucom = 120;
constexpr int16_t kFucomp = 121;
constexpr int16_t kFucompp = 122;
constexpr int16_t kFucomip = 124;
constexpr int16_t kFnstswAx = 114;
constexpr int16_t kFbld = 48;
constexpr int16_t kFyl2xp1 = 129;
// A value first needed this far ahead is not used by the next three
// instructions (each instruction that does not use it counts 8).
constexpr int kFar = 25;

bool is_float(const PseudoReg *r) {
  return r != nullptr && r->cls == 3 && !(r->flags & VREG_FIXED);
}

bool is_x87(int op) { return op >= 45 && op <= 130; }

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

void clear_first(MachInsn *m) {
  m->kind1 = K_NONE;
  m->ref1 = nullptr;
}

void clear_second(MachInsn *m) {
  m->kind2 = K_NONE;
  m->ref2 = nullptr;
}

bool is_load(int op) {
  return op == I_FLD || op == I_FILD || op == kFbld || (op >= 87 && op <= 93);
}

bool is_arithmetic(int op) {
  switch (op) {
  case I_FADD:
  case I_FMUL:
  case I_FSUB:
  case I_FSUBR:
  case I_FDIV:
  case I_FDIVR:
    return true;
  default:
    return false;
  }
}

// The popping form of an arithmetic operation, st(i) = st(i) op st(0); with
// `turned` the operands change roles, which for sub and div is the reversed
// operation.
int16_t popping_form(int16_t op, bool turned) {
  int16_t p = static_cast<int16_t>(op + 1);
  if (!turned || op == I_FADD || op == I_FMUL)
    return p;
  switch (p) {
  case 116: // fsubp
    return 118;
  case 118: // fsubrp
    return 116;
  case 67: // fdivp
    return 69;
  default: // fdivrp
    return 67;
  }
}

bool prefers_exchange() { return processor_info().bytes[1] & 0x02; }

// Spill temporaries of the current procedure, reused once free.
std::vector<IlSymbol *> g_free_temps;

IlSymbol *take_temp() {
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

// The variable a memory operand names by itself (no register but the
// frame base), or null.
IlSymbol *named_variable(const MachInsn *m) {
  if (!mref::is_memory(m->kind2) || m->mem == nullptr || mref::has_index(m->kind2))
    return nullptr;
  if (mref::has_base(m->kind2) && (m->ref2 == nullptr || !(m->ref2->flags & VREG_FIXED)))
    return nullptr;
  return m->mem->sym;
}

// Where a value that came from a variable can be read again: a static item
// or an item of the current frame, addressed without a register of its own.
struct Source {
  MachInsn probe; // the load's memory operand, for the overlap tests
};

bool source_of(const MachInsn *m, Source &s) {
  if (m->op != I_FLD || named_variable(m) == nullptr)
    return false;
  if (m->size != 4 && m->size != 8 && m->size != 10)
    return false;
  s.probe = MachInsn{};
  s.probe.op = I_FLD;
  s.probe.kind2 = m->kind2;
  s.probe.mem = m->mem;
  s.probe.ref2 = m->ref2;
  s.probe.hw2 = m->hw2;
  s.probe.size = m->size;
  s.probe.segment = m->segment;
  return true;
}

// Whether m may change the variable a value was read from.
bool may_change(const MachInsn *m, const Source &s) {
  if (!mref::writes_memory(m))
    return false;
  if (insn_is_call(m->op) || m->extra != nullptr)
    return true;
  IlSymbol *written = named_variable(m);
  IlSymbol *read = s.probe.mem->sym;
  if (written == nullptr)
    return true;
  if (written == read)
    return mref::may_overlap(m, &s.probe);
  return sym_may_alias(written, read) || sym_may_alias(read, written);
}

class StackModel {
public:
  void run() {
    for (MachInsn *m = list_head; m != nullptr;) {
      cur_ = m;
      step(m);
      if (cur_ == nullptr ? list_tail == nullptr : cur_ == list_tail)
        break;
      m = cur_ == nullptr ? list_head : cur_->next;
    }
    for (PseudoReg *r : stack_)
      if (r->uses_left > 0)
        msg_cannot_generate(); // a floating value that outlives its block
    // Dead values are popped as they die: the stack is empty here.
  }

private:
  int index(const PseudoReg *r) const {
    for (size_t k = 0; k < stack_.size(); ++k)
      if (stack_[k] == r)
        return static_cast<int>(k);
    return -1;
  }
  // The st(i) number of r, -1 when it is not on the stack.
  int position(const PseudoReg *r) const {
    int k = index(r);
    return k < 0 ? -1 : static_cast<int>(stack_.size()) - 1 - k;
  }
  PseudoReg *top() const { return stack_.empty() ? nullptr : stack_.back(); }
  bool full() const { return stack_.size() == kDepth; }
  bool locked(const PseudoReg *r) const { return r == lock1_ || r == lock2_; }

  MachInsn *before(int16_t op) { return mi_new(cur_ == list_head ? nullptr : cur_->prev, op); }
  MachInsn *after(int16_t op) {
    MachInsn *m = mi_new(cur_, op);
    cur_ = m;
    return m;
  }

  void push(PseudoReg *r) {
    if (full())
      msg_cannot_generate();
    stack_.push_back(r);
  }

  // fxch brings r to the top.
  void exchange(PseudoReg *r) {
    int i = position(r);
    if (i <= 0)
      return;
    set_st(before(I_FXCH), 2, i);
    std::swap(stack_.back(), stack_[static_cast<size_t>(index(r))]);
  }

  // Whether m reads r: as an operand of an x87 instruction, in a register
  // list of a regasfp, as a result of a return or an argument of a call.
  // The place in a list is added to `d` when `offsets` is set.
  static bool uses(const MachInsn *m, const PseudoReg *r, bool offsets, int &d) {
    if (is_x87(m->op) && (float_ref1(m) == r || float_ref2(m) == r))
      return true;
    int first = 0, last = 0;
    if (m->op == I_REGASFP)
      first = 1, last = 8;
    else if (m->op == I_RET || m->op == I_RETF)
      first = 7, last = 8;
    else if (insn_is_call(m->op))
      first = 9, last = 15;
    for (int n = first; first != 0 && n <= last; ++n) {
      PseudoReg *x = mi_extra_vreg(m, n);
      if (x == nullptr)
        break;
      if (x == r) {
        if (offsets)
          d += n - first;
        return true;
      }
    }
    return false;
  }
  static bool uses(const MachInsn *m, const PseudoReg *r) {
    int d = 0;
    return uses(m, r, false, d);
  }

  int next_use(const PseudoReg *r, bool offsets = false) const {
    int d = 1;
    for (MachInsn *m = cur_ == list_tail ? nullptr : cur_->next; m != nullptr; m = m->next) {
      if (uses(m, r, offsets, d))
        return d;
      d += 8;
      if (m == list_tail)
        break;
    }
    return d;
  }

  // The first x87 instruction after the current one, sought no further
  // than a call.
  MachInsn *next_x87() const {
    for (MachInsn *m = cur_ == list_tail ? nullptr : cur_->next; m != nullptr; m = m->next) {
      if (insn_is_call(m->op))
        return nullptr;
      if (is_x87(m->op) && m->op != kFnstswAx)
        return m;
      if (m == list_tail)
        break;
    }
    return nullptr;
  }
  bool next_uses(const PseudoReg *r) const {
    MachInsn *n = next_x87();
    return n != nullptr && r != nullptr && (float_ref1(n) == r || float_ref2(n) == r);
  }

  // A value read from a variable may be dropped and read again when nothing
  // from here to its next use can change the variable or enter from
  // elsewhere.
  bool droppable(PseudoReg *r) const {
    auto it = known_.find(r);
    if (it == known_.end())
      return false;
    for (MachInsn *m = cur_; m != nullptr; m = m->next) {
      if (m != cur_ && uses(m, r))
        return true;
      if (mref::is_label(m) || insn_is_jump(m->op) || insn_is_call(m->op) || m->op == I_RET ||
          m->op == I_RETF)
        return false;
      if (may_change(m, it->second))
        return false;
      if (m == list_tail)
        break;
    }
    return true;
  }

  // fstp st(i) stores the top value into r's place (or drops the top): r
  // leaves the stack and comes back from its variable.
  void drop(PseudoReg *r) {
    set_st(before(I_FSTP), 2, position(r));
    stack_[static_cast<size_t>(index(r))] = stack_.back();
    stack_.pop_back();
    pending_[r] = known_.at(r);
  }

  // r, at the top, goes to a temporary.
  void spill_top(PseudoReg *r) {
    exchange(r);
    IlSymbol *t = take_temp();
    frame_memory(before(I_FSTP), t);
    stack_.pop_back();
    spilled_[r] = t;
  }

  // A full stack gives up one place: a value that can be read again from
  // its variable and is not needed soon is dropped; otherwise the top one
  // when it is not needed soon, else the one needed last, is stored.
  void make_room() {
    if (!full())
      return;
    PseudoReg *known = nullptr;
    int known_d = 0;
    std::vector<int> d(stack_.size(), 0);
    for (size_t k = 0; k < stack_.size(); ++k) {
      if (locked(stack_[k]))
        continue;
      d[k] = next_use(stack_[k]);
      if (droppable(stack_[k]) && (known == nullptr || d[k] > known_d)) {
        known = stack_[k];
        known_d = d[k];
      }
    }
    if (known != nullptr && known_d >= kFar) {
      drop(known);
      return;
    }
    if (!locked(top()) && d.back() >= kFar) {
      spill_top(top());
      return;
    }
    PseudoReg *far = nullptr;
    int far_d = known_d;
    for (size_t k = 0; k + 1 < stack_.size(); ++k)
      if (!locked(stack_[k]) && d[k] > far_d) {
        far = stack_[k];
        far_d = d[k];
      }
    if (far != nullptr)
      spill_top(far);
    else if (known != nullptr)
      drop(known);
    else if (!locked(top()))
      spill_top(top());
    else
      msg_cannot_generate(); // eight operands in one instruction
  }

  // r on the stack: reloaded from its temporary (which stays r's when
  // `keep`) or from its variable.
  void load(PseudoReg *r, bool keep = false) {
    if (position(r) >= 0)
      return;
    make_room();
    MachInsn *m = before(I_FLD);
    if (!reload_operand(m, r, keep))
      msg_cannot_generate(); // read before it is written
    push(r);
  }

  // The operand that reads r back, set into m.
  bool reload_operand(MachInsn *m, PseudoReg *r, bool keep) {
    if (auto it = spilled_.find(r); it != spilled_.end()) {
      frame_memory(m, it->second);
      if (!keep) {
        g_free_temps.push_back(it->second);
        spilled_.erase(it);
      }
      return true;
    }
    if (auto it = pending_.find(r); it != pending_.end()) {
      const MachInsn &p = it->second.probe;
      m->kind2 = p.kind2;
      m->mem = mi_new_mem_operand(p.mem->sym, p.mem->disp);
      m->ref2 = p.ref2;
      m->hw2 = p.hw2;
      m->size = p.size;
      m->segment = p.segment;
      if (!keep)
        pending_.erase(it);
      return true;
    }
    return false;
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

  // What an instruction does to the variables values were read from.
  void settle_sources(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    if (mref::is_label(m)) {
      known_.clear();
      return;
    }
    for (auto it = known_.begin(); it != known_.end();)
      it = may_change(m, it->second) ? known_.erase(it) : std::next(it);
    if (!is_x87(m->op))
      return;
    if (m->op == I_FST || m->op == I_FSTP || m->op == I_FIST || m->op == I_FISTP ||
        m->op == kFucom || m->op == kFucomp || m->op == kFucompp || m->op == I_FUCOMI ||
        m->op == kFucomip)
      return;
    // Anything else changes the register it names first, or in place.
    if (r1 != nullptr && !is_load(m->op))
      known_.erase(r1);
    if (r2 != nullptr && (r1 == nullptr || m->op == I_FSCALE || m->op == I_FPATAN || m->op == 128 ||
                          m->op == kFyl2xp1))
      known_.erase(r2);
  }

  void step(MachInsn *m) {
    PseudoReg *r1 = float_ref1(m);
    PseudoReg *r2 = float_ref2(m);
    if (m->op == I_REGASFP && (m->flags_c & MC_DEFINES_SLOTS)) {
      arrive(m);
      return;
    }
    if (m->op == I_REGASFP) {
      arrange(m);
      return;
    }
    if (m->op == I_LAB && m != list_head && m->prev != nullptr && m->prev->op == I_JMP &&
        m != list_tail && m->next != nullptr && m->next->op == I_REGASFP &&
        !(m->next->flags_c & MC_DEFINES_SLOTS)) {
      // Entered only by jumps: the values are where the regasfp says.
      stack_.clear();
    }
    if (insn_is_call(m->op)) {
      settle_sources(m, nullptr, nullptr);
      call(m);
      return;
    }
    if ((m->op == I_RET || m->op == I_RETF) && is_float(mi_extra_vreg(m, 7))) {
      give_result(m);
      return;
    }
    if (!is_x87(m->op) || (r1 == nullptr && r2 == nullptr)) {
      settle_sources(m, nullptr, nullptr);
      return;
    }
    if (loads_left_ > 0) {
      --loads_left_;
    } else if (backend_options.opt_level >= 3 && is_load_class(m->op)) {
      m = order_loads(m);
      r1 = float_ref1(m);
      r2 = float_ref2(m);
    } else if (stores_left_ > 0 && run_store(m)) {
      --stores_left_;
    } else if (backend_options.opt_level >= 3 && (m->op == I_FST || m->op == I_FIST)) {
      m = order_stores(m);
      r1 = float_ref1(m);
      r2 = float_ref2(m);
    }
    lock1_ = r1;
    lock2_ = r2;
    bool handled = true;
    switch (m->op) {
    case I_FLD:
    case I_FILD:
    case kFbld:
      handled = load_insn(m, r1, r2);
      break;
    case 87: // fldlg2
    case 88: // fldln2
    case 89: // fldl2e
    case 90: // fldl2t
    case 91: // fldpi
    case 92: // fldz
    case 93: // fld1
      // The constant's register stands as the only operand.
      clear_second(m);
      load_insn(m, r1 != nullptr ? r1 : r2, nullptr);
      break;
    case I_FABS:
    case I_FCHS:
    case I_FCOS:
    case I_FPTAN:
    case I_FRNDINT:
    case I_FSIN:
    case I_FSQRT:
    case 119: // ftst
    case 125: // fxam
    case 130: // f2xm1
      in_place(m, r2 != nullptr ? r2 : r1);
      break;
    case I_FPATAN: // st(1) = atan(st(1) / st(0)), popped
    case 128:      // fyl2x: st(1) = st(1) * log2(st(0)), popped
    case kFyl2xp1:
    case I_FSCALE: // st(0) = st(0) * 2^st(1)
      pair(m, r1, r2);
      break;
    case I_FST:
    case I_FIST:
    case I_FISTP:
      store(m, r1);
      break;
    case I_FSINCOS:
      sine_cosine(m, r1, r2);
      break;
    case kFucom:
    case I_FUCOMI:
      if (r1 != nullptr && r2 != nullptr)
        compare(m, r1, r2);
      else
        memory_operand(m, r1);
      break;
    default:
      if (r1 != nullptr && r2 != nullptr && is_arithmetic(m->op))
        arithmetic(m, r1, r2);
      else if (r1 != nullptr && r2 == nullptr)
        memory_operand(m, r1);
      else
        msg_cannot_generate(); // an x87 form the pass does not know
      break;
    }
    lock1_ = lock2_ = nullptr;
    if (handled)
      settle_sources(m, r1, r2);
    // The status word of fucom is read before anything is popped: fstp
    // leaves C0, C2 and C3 undefined.
    if (cur_ != nullptr && (cur_->op == kFucom || cur_->op == kFucomp || cur_->op == kFucompp) &&
        cur_ != list_tail && cur_->next != nullptr && cur_->next->op == kFnstswAx)
      cur_ = cur_->next;
    pop_dead();
  }

  // The floating parameters that arrived: slot 1 in st(0), slot 2 in
  // st(1), ...; those never read are popped at once.
  void arrive(MachInsn *m) {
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
  }

  // A regasfp: the registers of extra slots 8, 7, ..., 1 occupy the stack
  // from the bottom up, nothing else stays; then each loses a use and, for
  // codes other than 1 to 4, goes when that was its last. The regasfp goes.
  void arrange(MachInsn *m) {
    std::vector<PseudoReg *> list; // bottom first
    for (int n = 8; n >= 1; --n)
      if (PseudoReg *r = mi_extra_vreg(m, n); is_float(r))
        list.push_back(r);
    auto listed = [&](const PseudoReg *r) {
      return std::find(list.begin(), list.end(), r) != list.end();
    };
    if (!list.empty()) {
      for (;;) {
        auto other =
            std::find_if(stack_.rbegin(), stack_.rend(), [&](PseudoReg *x) { return !listed(x); });
        if (other == stack_.rend())
          break;
        PseudoReg *u = *other;
        if (u->uses_left != 0 && m->imm != 5) {
          if (droppable(u))
            drop(u);
          else
            spill_top(u);
        } else {
          // Dead here (or, for code 5, on this path).
          set_st(before(I_FSTP), 2, position(u));
          *other = stack_.back();
          stack_.pop_back();
        }
      }
      bool in_memory = std::any_of(list.begin(), list.end(), [&](PseudoReg *r) {
        return spilled_.count(r) != 0 || pending_.count(r) != 0;
      });
      if (stack_.empty() && !in_memory) {
        // A block entered at a label: the values arrived in this layout.
        stack_ = list;
      } else {
        for (PseudoReg *r : list)
          load(r);
        order(list);
      }
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      PseudoReg *r = *it;
      use(r);
      if (r->uses_left == 0 && (m->imm < 1 || m->imm > 4)) {
        int k = index(r);
        set_st(before(I_FSTP), 2, position(r));
        stack_[static_cast<size_t>(k)] = stack_.back();
        stack_.pop_back();
      }
    }
    delete_current(m);
  }

  // The stack, which holds exactly the registers of `list`, put in its
  // order: fxch puts the top value into its place; with the top in place, a
  // value below goes into its place by fld, fxch and fstp, the top staying
  // (by fxch when the stack is full).
  void order(const std::vector<PseudoReg *> &list) {
    if (stack_.size() != list.size())
      msg_cannot_generate(); // a register listed twice
    auto target = [&](const PseudoReg *r) {
      return static_cast<int>(std::find(list.begin(), list.end(), r) - list.begin());
    };
    int n = static_cast<int>(list.size());
    while (stack_ != list) {
      int t = target(top());
      if (t != n - 1) {
        set_st(before(I_FXCH), 2, n - 1 - t);
        std::swap(stack_[static_cast<size_t>(t)], stack_.back());
        continue;
      }
      int v = 0;
      while (stack_[static_cast<size_t>(v)] == list[static_cast<size_t>(v)])
        ++v;
      int f = target(stack_[static_cast<size_t>(v)]);
      if (full()) {
        set_st(before(I_FXCH), 2, n - 1 - v);
        std::swap(stack_[static_cast<size_t>(v)], stack_.back());
        continue;
      }
      set_st(before(I_FLD), 2, n - 1 - v);
      set_st(before(I_FXCH), 2, n - f);
      set_st(before(I_FSTP), 2, n - v);
      std::swap(stack_[static_cast<size_t>(v)], stack_[static_cast<size_t>(f)]);
    }
  }

  // The callee keeps the values of the lowest `kept` places (its linkage's
  // or its own count); the values above them wait in memory. The floating
  // arguments go on top, the first in st(0), and die there. A floating
  // result comes back in st(0), the second half of a pair in st(1).
  void call(MachInsn *m) {
    pass_arguments(m, mi_call_x87_kept(m));
    bool any = false;
    for (int n : {8, 7})
      if (PseudoReg *r = mi_extra_vreg(m, n); is_float(r)) {
        push(r);
        use(r);
        mi_set_extra(m, 0, n);
        any = true;
      }
    if (any)
      pop_dead();
  }

  // The result stays in st(0) for the caller (the second half of a pair in
  // st(1)), alone on the stack: whatever else is there goes.
  void give_result(MachInsn *m) {
    PseudoReg *r = mi_extra_vreg(m, 7);
    PseudoReg *r2 = is_float(mi_extra_vreg(m, 8)) ? mi_extra_vreg(m, 8) : nullptr;
    if (r2 == r)
      msg_cannot_generate(); // one value for both halves
    lock1_ = r;
    lock2_ = r2;
    for (;;) {
      auto other = std::find_if(stack_.rbegin(), stack_.rend(),
                                [&](PseudoReg *x) { return x != r && x != r2; });
      if (other == stack_.rend())
        break;
      set_st(before(I_FSTP), 2, static_cast<int>(other - stack_.rbegin()));
      *other = stack_.back();
      stack_.pop_back();
    }
    if (r2 != nullptr)
      load(r2);
    load(r);
    exchange(r);
    lock1_ = lock2_ = nullptr;
    use(r);
    use(r2);
    stack_.clear();
    mi_set_extra(m, 0, 7);
    if (r2 != nullptr)
      mi_set_extra(m, 0, 8);
  }

  // Slots 9.. of a call: its floating arguments, the first for st(0).
  std::vector<PseudoReg *> call_arguments(const MachInsn *m) const {
    std::vector<PseudoReg *> args;
    for (int n = 9; n <= 16; ++n)
      if (PseudoReg *r = mi_extra_vreg(m, n); is_float(r))
        args.push_back(r);
    return args;
  }

  // Values that are not arguments stay below the call when they lie in
  // the lowest `kept` places, below every argument, and leave room for the
  // arguments; everything else goes to memory, from the top down. The
  // arguments come back from theirs. Then argument j is brought to st(j),
  // the last one first, so that later exchanges leave the placed ones
  // alone.
  void pass_arguments(MachInsn *m, size_t kept) {
    std::vector<PseudoReg *> args = call_arguments(m);
    auto is_argument = [&](const PseudoReg *r) {
      return std::find(args.begin(), args.end(), r) != args.end();
    };
    kept = std::min(kept, kDepth - args.size());
    size_t below = 0;
    while (below < stack_.size() && below < kept && !is_argument(stack_[below]))
      ++below;
    for (size_t k = 0; k < stack_.size() - below;) {
      PseudoReg *r = stack_[stack_.size() - 1 - k];
      if (is_argument(r)) {
        ++k;
        continue;
      }
      spill_top(r);
      k = 0;
    }
    for (PseudoReg *r : args)
      load(r);
    if (stack_.size() != below + args.size())
      msg_cannot_generate(); // an argument passed twice
    for (size_t j = args.size(); j-- > 0;) {
      if (position(args[j]) == static_cast<int>(j))
        continue;
      exchange(args[j]);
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
    stack_.resize(below);
    for (int n = 9; n <= 16; ++n)
      if (is_float(mi_extra_vreg(m, n)))
        mi_set_extra(m, 0, n);
  }

  // An operation on st(0) alone. fptan also pushes 1.0, which goes at once.
  void in_place(MachInsn *m, PseudoReg *r) {
    if (position(r) < 0)
      load(r);
    else
      exchange(r);
    clear_first(m);
    clear_second(m);
    use(r);
    if (m->op != I_FPTAN)
      return;
    if (full()) {
      // Room for the 1.0: the operand waits in memory and comes back.
      spill_top(r);
      load(r);
    }
    set_st(after(I_FSTP), 2, 0);
  }

  // fsincos: the sine replaces r1 at the top, the cosine r2 is pushed.
  void sine_cosine(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    if (r1 == nullptr || r2 == nullptr)
      msg_cannot_generate();
    load(r1);
    make_room();
    exchange(r1);
    clear_first(m);
    clear_second(m);
    use(r1);
    push(r2);
    use(r2);
  }

  // r at st(1) below the top.
  void below_top(PseudoReg *r) {
    if (position(r) == 1)
      return;
    set_st(before(I_FXCH), 2, 1);
    std::swap(stack_.back(), stack_[stack_.size() - 2]);
    exchange(r);
    set_st(before(I_FXCH), 2, 1);
    std::swap(stack_.back(), stack_[stack_.size() - 2]);
  }

  // fpatan and fyl2x combine r1 at st(1) with r2 at st(0) into r1's place
  // and pop r2, which must die there; fscale scales r1 at st(0) by r2 at
  // st(1) and keeps both.
  void pair(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    if (r1 == nullptr || r2 == nullptr || r1 == r2)
      msg_cannot_generate();
    load(r1);
    load(r2);
    bool scale = m->op == I_FSCALE;
    PseudoReg *first = scale ? r1 : r2;
    PseudoReg *second = scale ? r2 : r1;
    exchange(first);
    below_top(second);
    clear_first(m);
    clear_second(m);
    use(r1);
    use(r2);
    if (scale)
      return;
    if (r2->uses_left > 0)
      msg_cannot_generate(); // the popped operand is needed again
    stack_.pop_back();
  }

  // False when the load was deleted: the register took another's place.
  bool load_insn(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    if (r2 != nullptr && r2->uses_left == 1) {
      // A copy at the source's last use: the copy takes the source's place.
      load(r2);
      stack_[static_cast<size_t>(index(r2))] = r1;
      use(r1);
      use(r2);
      delete_current(m);
      return false;
    }
    make_room();
    if (r2 != nullptr && position(r2) < 0 && stack_.size() == kDepth - 1 &&
        reload_operand(m, r2, true)) {
      // One place left: the reload of the source is the copy itself, and
      // the source stays in memory.
      use(r2);
    } else if (r2 != nullptr) {
      load(r2);
      set_st(m, 2, position(r2));
      use(r2);
    }
    clear_first(m);
    push(r1);
    use(r1);
    Source s;
    if (r2 == nullptr && source_of(m, s))
      known_[r1] = s;
    else
      known_.erase(r1);
    return true;
  }

  void delete_current(MachInsn *m) {
    MachInsn *pred = m == list_head ? nullptr : m->prev;
    mi_delete(m);
    cur_ = pred;
  }

  // fst or fist of r1: r1 at the top; the popping form when it dies or the
  // size has no other form (a still needed value is copied first).
  void store(MachInsn *m, PseudoReg *r1) {
    bool pops_only =
        m->op == I_FISTP || (m->op == I_FST && m->size == 10) || (m->op == I_FIST && m->size == 8);
    int16_t popping = m->op == I_FST ? I_FSTP : I_FISTP;
    if (position(r1) < 0 && copy_from_variable(m, r1))
      return;
    load(r1);
    clear_first(m);
    if (position(r1) > 0) {
      if (full() || r1->uses_left == 1 || (next_uses(r1) && !next_uses(top()))) {
        exchange(r1);
      } else {
        // A copy on top is stored and popped; the stack keeps its order.
        set_st(before(I_FLD), 2, position(r1));
        m->op = popping;
        use(r1);
        return;
      }
    }
    use(r1);
    if (r1->uses_left == 0) {
      m->op = popping;
      stack_.pop_back();
      return;
    }
    if (!pops_only)
      return;
    if (full()) {
      // No place for a copy: the value goes to a temporary and comes back
      // for the store to pop; later uses read the temporary.
      spill_top(r1);
      load(r1, true);
      stack_.pop_back();
    } else {
      set_st(before(I_FLD), 2, 0);
    }
    m->op = popping;
  }

  // fst of a value that left the stack and is read again from its variable,
  // at that variable's size: the bytes are copied from memory to memory
  // through a general register, doublewords and, for 10 bytes, a last word
  // (no byte beyond the stored value is written).
  bool copy_from_variable(MachInsn *m, PseudoReg *r1) {
    auto it = pending_.find(r1);
    if (it == pending_.end() || m->op != I_FST || m->segment != 0 || named_variable(m) == nullptr)
      return false;
    const MachInsn &src = it->second.probe;
    if (src.size != m->size || src.segment != 0)
      return false;
    auto movable = [](const MachInsn &x) {
      return x.kind2 == K_ABS || (mref::has_base(x.kind2) && !mref::has_index(x.kind2));
    };
    if (!movable(src) || !movable(*m))
      return false;
    PseudoReg *t = vreg_new(0);
    auto place = [](MachInsn *to, const MachInsn &from, int32_t offset) {
      to->kind2 = from.kind2 == K_ABS ? static_cast<uint8_t>(K_ABS)
                                      : mref::memory_form(from.kind2, from.mem->sym != nullptr,
                                                          from.mem->disp + offset != 0);
      to->mem = mi_new_mem_operand(from.mem->sym, from.mem->disp + offset);
      to->ref2 = from.ref2;
      to->hw2 = from.hw2;
    };
    for (int32_t offset = 0; offset < m->size; offset += 4) {
      uint8_t size = m->size - offset >= 4 ? 4 : 2;
      MachInsn *ld = before(I_MOV);
      ld->kind1 = K_REG;
      ld->ref1 = t;
      ld->dest = 0;
      ld->size = size;
      place(ld, src, offset);
      MachInsn *st = before(I_MOV);
      st->kind1 = K_REG;
      st->ref1 = t;
      st->dest = 1;
      st->size = size;
      place(st, *m, offset);
      t->uses += 2;
      t->uses_left += 2;
    }
    use(r1);
    if (r1->uses_left == 0)
      pending_.erase(it);
    delete_current(m);
    return true;
  }

  // Two registers of an arithmetic operation, r1 the destination.
  void arithmetic(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    load(r1);
    load(r2);
    m->dest = 0;
    if (r1 == r2) {
      exchange(r1);
      set_st(m, 1, 0);
      set_st(m, 2, 0);
      use(r1);
      use(r1);
      return;
    }
    if (top() == r1) {
      set_st(m, 1, 0);
      set_st(m, 2, position(r2));
      use(r1);
      use(r2);
      if (r2->uses_left == 0) {
        // The result goes into r2's place, which r1 takes over.
        m->op = popping_form(m->op, true);
        m->dest = 1;
        stack_[static_cast<size_t>(index(r2))] = r1;
        stack_.pop_back();
      }
      return;
    }
    if (top() == r2) {
      set_st(m, 1, position(r1));
      set_st(m, 2, 0);
      use(r1);
      use(r2);
      if (r2->uses_left == 0) {
        m->op = popping_form(m->op, false);
        stack_.pop_back();
      }
      return;
    }
    use(r2);
    if (r2->uses_left == 0) {
      exchange(r2);
      set_st(m, 1, position(r1));
      set_st(m, 2, 0);
      m->op = popping_form(m->op, false);
      stack_.pop_back();
    } else if ((!next_uses(top()) && (next_uses(r1) || next_uses(r2))) || full() ||
               prefers_exchange()) {
      if (next_uses(r2)) {
        exchange(r2);
        set_st(m, 1, position(r1));
        set_st(m, 2, 0);
      } else {
        exchange(r1);
        set_st(m, 1, 0);
        set_st(m, 2, position(r2));
      }
    } else {
      // A copy of r2 on top is consumed; the stack keeps its order.
      set_st(before(I_FLD), 2, position(r2));
      set_st(m, 1, position(r1) + 1);
      set_st(m, 2, 0);
      m->op = popping_form(m->op, false);
    }
    use(r1);
  }

  // A register first operand and a memory second one: the register at
  // st(0), named only implicitly.
  void memory_operand(MachInsn *m, PseudoReg *r1) {
    if (r1 == nullptr)
      msg_cannot_generate();
    load(r1);
    int i = position(r1);
    if (i > 0 && next_uses(top()) && !next_uses(r1) && !full() && !prefers_exchange()) {
      // Worked on a copy on top, which then goes back into r1's place.
      set_st(before(I_FLD), 2, i);
      clear_first(m);
      use(r1);
      set_st(after(I_FSTP), 2, i + 1);
      return;
    }
    exchange(r1);
    clear_first(m);
    use(r1);
  }

  // Equality is symmetric; an ordering relation is mirrored after the compare.
  static bool swappable(MachInsn *m) {
    if (m->imm == 18 || m->imm == 23)
      return true;
    return m->op == I_FUCOMI ? cg_fix_float_relation_set(m) : cg_fix_float_relation_test(m);
  }

  static bool is_load_class(int16_t op) {
    return op == I_FLD || op == I_FILD || op == kFbld || (op >= 87 && op <= 93);
  }
  static bool run_member(const MachInsn *m) {
    return m->op == I_FLD || m->op == I_FILD || m->op == 92; // fldz
  }
  static PseudoReg *loaded(const MachInsn *m) {
    PseudoReg *r = float_ref1(m);
    return r != nullptr ? r : float_ref2(m);
  }

  // A run of loads starting at m (at most 8) is put in the order of their
  // values' next uses, the value needed last loaded first so that it lies
  // deepest; a copy is never moved above the load of its source. Answers the
  // run's new first member, where the walk goes on.
  MachInsn *order_loads(MachInsn *m) {
    std::vector<MachInsn *> run{m};
    for (MachInsn *x = m; x != list_tail && run.size() < 8 && run_member(x->next); x = x->next)
      run.push_back(x->next);
    if (run.size() < 2 || m == list_head)
      return m;
    std::vector<int> distance;
    MachInsn *saved = cur_;
    cur_ = run.back(); // uses are counted after the run
    for (MachInsn *x : run)
      distance.push_back(next_use(loaded(x), true));
    cur_ = saved;
    std::vector<MachInsn *> order = run;
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t k = 0; k + 1 < order.size(); ++k) {
        size_t a = static_cast<size_t>(std::find(run.begin(), run.end(), order[k]) - run.begin());
        size_t b =
            static_cast<size_t>(std::find(run.begin(), run.end(), order[k + 1]) - run.begin());
        if (distance[b] > distance[a] && float_ref2(order[k + 1]) != loaded(order[k])) {
          std::swap(order[k], order[k + 1]);
          moved = true;
        }
      }
    }
    loads_left_ = static_cast<int>(run.size()) - 1;
    return relink(run, order);
  }

  // The consecutive instructions of `run` in the order of `order`; the walk
  // goes on at the first.
  MachInsn *relink(const std::vector<MachInsn *> &run, const std::vector<MachInsn *> &order) {
    if (order == run)
      return run.front();
    MachInsn *at = run.front()->prev;
    for (MachInsn *x : run)
      mi_unlink(x);
    for (MachInsn *x : order) {
      mi_link_after(x, at);
      at = x;
    }
    cur_ = order.front();
    return cur_;
  }

  static bool run_store(const MachInsn *m) {
    return (m->op == I_FST || m->op == I_FIST) && mref::is_memory(m->kind2);
  }

  // A run of stores starting at m (at most 8) into distinct variables that
  // cannot overlap is put in the order of the stored values' places, the
  // top first, so that the values leave the stack without exchanges.
  MachInsn *order_stores(MachInsn *m) {
    if ((m->op == I_FST && m->size == 10) || (m->op == I_FIST && m->size == 8))
      return m; // only the popping form stores that size
    std::vector<MachInsn *> run{m};
    for (MachInsn *x = m; x != list_tail && run.size() < 8 && run_store(x->next); x = x->next)
      run.push_back(x->next);
    if (run.size() < 2 || m == list_head)
      return m;
    stores_left_ = static_cast<int>(run.size()) - 1;
    std::vector<IlSymbol *> targets;
    for (MachInsn *x : run) {
      IlSymbol *v = named_variable(x);
      if (v == nullptr)
        return m;
      for (IlSymbol *w : targets)
        if (w == v || sym_may_alias(v, w) || sym_may_alias(w, v))
          return m;
      targets.push_back(v);
    }
    auto place = [&](const MachInsn *x) {
      int p = position(float_ref1(x));
      return p < 0 ? static_cast<int>(kDepth) : p; // not on the stack: loaded when stored
    };
    std::vector<MachInsn *> order = run;
    for (size_t k = 0; k + 1 < order.size(); ++k) {
      size_t best = k;
      for (size_t j = k + 1; j < order.size(); ++j)
        if (place(order[j]) < place(order[best]))
          best = j;
      std::rotate(order.begin() + static_cast<std::ptrdiff_t>(k),
                  order.begin() + static_cast<std::ptrdiff_t>(best),
                  order.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    return relink(run, order);
  }

  // fucom or fucomi of r1 (at st(0)) with r2; an operand that dies here is
  // popped by the compare when it can be.
  void compare(MachInsn *m, PseudoReg *r1, PseudoReg *r2) {
    load(r1);
    load(r2);
    use(r1);
    use(r2);
    bool fucomi = m->op == I_FUCOMI;
    auto operands = [&](int i) {
      if (fucomi) {
        set_st(m, 1, 0);
        set_st(m, 2, i);
      } else {
        clear_first(m);
        set_st(m, 2, i);
      }
    };
    if (r1 == r2) {
      exchange(r1);
      operands(0);
      if (r1->uses_left == 0) {
        m->op = fucomi ? kFucomip : kFucomp;
        stack_.pop_back();
      }
      return;
    }
    // With r2 on top, or dying where r1 is not and stays live, the compare
    // goes the other way round, the relation after it mirrored: no
    // exchange and no copy.
    if (backend_options.opt_level >= 3 &&
        (top() == r2 || (r2->uses_left == 0 && top() != r1 && r1->uses_left > 0)) && swappable(m))
      std::swap(r1, r2);
    bool r1_dies = r1->uses_left == 0;
    if (top() == r1 || full() || r1_dies || prefers_exchange()) {
      exchange(r1);
      operands(position(r2));
      if (!r1_dies)
        return;
      m->op = fucomi ? kFucomip : kFucomp;
      stack_.pop_back();
    } else {
      // A copy of r1 on top is compared and popped.
      set_st(before(I_FLD), 2, position(r1));
      operands(position(r2) + 1);
      m->op = fucomi ? kFucomip : kFucomp;
    }
    if (r2->uses_left == 0 && top() == r2 && m->op == kFucomp) {
      m->op = kFucompp;
      clear_first(m);
      clear_second(m);
      stack_.pop_back();
    }
    // Otherwise a dying r2 goes with the dead values, after the status
    // word is read.
  }

  MachInsn *cur_ = nullptr;
  std::vector<PseudoReg *> stack_; // bottom first
  std::unordered_map<PseudoReg *, IlSymbol *> spilled_;
  std::unordered_map<PseudoReg *, Source> known_;   // values equal to their variable
  std::unordered_map<PseudoReg *, Source> pending_; // dropped, to be read again
  PseudoReg *lock1_ = nullptr;
  PseudoReg *lock2_ = nullptr;
  int loads_left_ = 0;  // members of a reordered run of loads still to come
  int stores_left_ = 0; // likewise of stores
};

} // namespace

bool ra_x87_needed() {
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if (m->op == I_REGASFP && (m->flags_c & MC_DEFINES_SLOTS))
      return true;
    if (m->op == I_REGASFP && is_float(mi_extra_vreg(m, 1)))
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

void ra_x87_reset_procedure() { g_free_temps.clear(); }
