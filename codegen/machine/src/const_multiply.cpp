// Constant multiplication: a bounded search that works back from the
// multiplier to 1 through the factors one instruction gives.
#include "machine/const_multiply.h"

#include "driver/options.h"
#include "insn_refs.h"
#include "machine/flags.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

using namespace mref;

namespace {

// Costs by step kind and processor model (1..6).
const uint8_t kCosts[4][50] = {
    // models 1, 5, 6
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1,
     2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2},
    // model 2
    {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 2, 3, 3, 3, 2, 2, 3, 2,
     5, 2, 4, 5, 5, 6, 6, 6, 5, 6, 6, 6, 5, 5, 5, 8, 8, 8, 7, 5, 5, 5, 5, 5, 5},
    // model 3
    {1, 3, 2, 3, 2, 3, 2, 3, 3, 3, 2, 3, 2, 3, 2, 3, 3, 1, 3, 3, 3, 1, 1, 2, 1,
     3, 1, 2, 3, 3, 5, 5, 5, 3, 5, 5, 5, 3, 3, 3, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4},
    // model 4
    {1, 2, 1, 2, 1, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 1,
     2, 1, 2, 2, 2, 4, 4, 4, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3},
};

enum : int {
  C_ADD = 0,
  C_X3 = 1,
  C_X4 = 2,
  C_X5 = 3,
  C_X8 = 4,
  C_X9 = 5,
  C_SHL = 6,
  C_LEA_T2 = 7, // r = t + r*2; 8 and 9 for *4 and *8
  C_ADD_T = 17,
  C_ADD_T2 = 18, // r = r + t*2; 19 and 20 for *4 and *8
  C_SUB_T = 21,
  C_MOV = 22,
  C_NEG = 26,
  C_LESS_TOP = 28,       // r = r + (t << m): a less its highest power of two
  C_FROM_TWICE_TOP = 29, // r = (t << m+1) - r
  C_NEAR_FACTOR = 44,    // r = r*9 -+ t, r*5 -+ t, r*3 -+ t: 44..49
};

int log2_exact(uint32_t v) {
  if (v == 0 || (v & (v - 1)) != 0)
    return -1;
  int n = 0;
  while (v > 1) {
    v >>= 1;
    ++n;
  }
  return n;
}
int floor_log2(uint32_t v) {
  int n = -1;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

class Search {
public:
  Search(const uint8_t *costs, int budget) : c_(costs), best_cost_(budget) {}

  // Finds the cheapest sequence (cost below the budget) for k >= 2.
  bool run(uint32_t k, CmulPlan &plan) {
    nodes_ = 100000;
    for (bool with_copy : {false, true}) {
      uses_copy_ = with_copy;
      int start = with_copy ? c_[C_MOV] : 0;
      explore(k, start, 0);
    }
    if (best_count_ < 0)
      return false;
    plan.count = 0;
    if (best_copy_)
      std::strcpy(plan.steps[plan.count++], "c");
    for (int i = best_count_ - 1; i >= 0; --i)
      std::strcpy(plan.steps[plan.count++], best_[i]);
    plan.cost = best_cost_;
    return true;
  }

private:
  const uint8_t *c_;
  int best_cost_;
  int best_count_ = -1;
  bool best_copy_ = false;
  bool uses_copy_ = false;
  // A later step already leaves the value in a third register: the final
  // copy back into the destination is paid for once.
  bool moved_ = false;
  int nodes_ = 0;
  char path_[12][12]{};
  char best_[12][12]{};

  void record(int depth, int cost) {
    best_cost_ = cost;
    best_count_ = depth;
    best_copy_ = uses_copy_;
    std::memcpy(best_, path_, sizeof best_);
  }

  // Names are short (a letter and at most two digits): written by hand, as
  // the search names every node it visits.
  void step(uint32_t from, const char *name, int cost, int depth) {
    std::strcpy(path_[depth], name);
    explore(from, cost, depth + 1);
  }
  void step_n(uint32_t from, char kind, int n, int cost, int depth) {
    char *name = path_[depth];
    *name++ = kind;
    if (n >= 10)
      *name++ = static_cast<char>('0' + n / 10);
    *name++ = static_cast<char>('0' + n % 10);
    *name = '\0';
    explore(from, cost, depth + 1);
  }

  // The value register holds x * a once the steps path_[depth-1..0] run.
  void explore(uint32_t a, int cost, int depth) {
    if (--nodes_ < 2 || cost >= best_cost_ || depth >= 10)
      return;
    if (a == 1) {
      record(depth, cost);
      return;
    }
    if ((a & 1) == 0) {
      int n = 0;
      while (((a >> n) & 1) == 0)
        ++n;
      if (n == 1)
        step(a >> 1, "a", cost + c_[C_ADD], depth);
      else if (n == 2)
        step(a >> 2, "s2", cost + c_[C_X4], depth);
      else if (n == 3)
        step(a >> 3, "s3", cost + c_[C_X8], depth);
      else
        step_n(a >> n, 's', n, cost + c_[C_SHL], depth);
    }
    if (a % 9 == 0)
      step(a / 9, "9", cost + c_[C_X9], depth);
    if (a % 5 == 0)
      step(a / 5, "5", cost + c_[C_X5], depth);
    if (a % 3 == 0)
      step(a / 3, "3", cost + c_[C_X3], depth);
    if (!uses_copy_)
      return;
    // With the source kept in t.
    if ((a & 1) != 0) {
      for (int j = 1; j <= 3; ++j)
        if (((a - 1) & ((1u << j) - 1)) == 0 && a - 1 >= (1u << j)) {
          static const char *names[] = {"", "A2", "A4", "A8"};
          step((a - 1) >> j, names[j], cost + c_[C_LEA_T2 + j - 1], depth);
        }
      step(a - 1, "+", cost + c_[C_ADD_T], depth);
      if (a + 1 != 0)
        step(a + 1, "-", cost + c_[C_SUB_T], depth);
    } else {
      // An even multiple from a smaller one plus the source doubled,
      // quadrupled or times 8 in one lea.
      static const char *names[] = {"", "B2", "B4", "B8"};
      static const uint32_t above[] = {0, 3, 5, 9};
      for (int j = 1; j <= 3; ++j)
        if (a > above[j])
          step(a - (1u << j), names[j], cost + c_[C_ADD_T2 + j - 1], depth);
    }
    // a = k*q + 1 or k*q - 1 for k = 9, 5, 3: one lea and an add or sub.
    static const uint32_t near[] = {9, 5, 3};
    for (int j = 0; j < 3; ++j) {
      if (a > near[j] && (a - 1) % near[j] == 0)
        step_n((a - 1) / near[j], 'P', near[j], cost + c_[C_NEAR_FACTOR + 2 * j], depth);
      if ((a + 1) % near[j] == 0 && a + 1 >= near[j])
        step_n((a + 1) / near[j], 'Q', near[j], cost + c_[C_NEAR_FACTOR + 2 * j + 1], depth);
    }
    if ((a & (a - 1)) != 0) {
      // a = M + (a - M) and a = 2M - (2M - a), M the highest power of two
      // in a: a copy of the source shifted in a third register, then added
      // to or subtracted from (the value moving into that register). Last,
      // so that a sequence as cheap without the third register wins.
      int m = floor_log2(a);
      uint32_t top = 1u << m;
      step_n(a - top, 'M', m, cost + c_[C_LESS_TOP], depth);
      bool was = moved_;
      moved_ = true;
      step_n(2 * top - a, 'N', m + 1, cost + c_[C_FROM_TWICE_TOP] + (was ? 0 : c_[C_MOV]), depth);
      moved_ = was;
    }
  }
};

int budget_for(uint32_t k, uint8_t model, bool small_code) {
  bool power = (k & (k - 1)) == 0;
  switch (model) {
  case 2:
  case 3:
    if (small_code)
      return 5;
    return std::max(model == 2 ? 9 : 13, 6 + (power ? 0 : floor_log2(k) + 1));
  case 4:
    return small_code ? 4 : 10;
  default:
    return small_code ? 3 : 4;
  }
}

const uint8_t *costs_for(uint8_t model) {
  switch (model) {
  case 2:
    return kCosts[1];
  case 3:
    return kCosts[2];
  case 4:
    return kCosts[3];
  default:
    return kCosts[0];
  }
}

MachInsn *emit_rr(MachInsn *after, int16_t op, PseudoReg *d, PseudoReg *s) {
  MachInsn *m = mi_new(after, op);
  m->kind1 = K_REG;
  m->ref1 = d;
  m->kind2 = K_REG;
  m->ref2 = s;
  m->size = 4;
  return m;
}
MachInsn *emit_shl(MachInsn *after, PseudoReg *r, int n) {
  MachInsn *m = mi_new(after, I_SHL);
  m->kind1 = K_IMM;
  m->imm = n;
  m->kind2 = K_REG;
  m->ref2 = r;
  m->dest = 1;
  m->size = 4;
  return m;
}
// lea d, [base + index*scale]
MachInsn *emit_lea(MachInsn *after, PseudoReg *d, PseudoReg *base, PseudoReg *index,
                   uint8_t scale) {
  MachInsn *m = mi_new(after, I_LEA);
  m->kind1 = K_REG;
  m->ref1 = d;
  m->kind2 = K_BASE_SCALED;
  m->mem = mi_new_mem_operand(nullptr, 0);
  m->ref2 = base;
  m->index = index;
  m->scale = scale;
  m->size = 4;
  return m;
}

// The constant of an inc, dec or add of r with an immediate or a symbol's
// address, or of a sub of an immediate (its negation, wrapping: an added
// INT_MIN is written as its subtraction); false for anything else.
bool added_constant(const MachInsn *n, const PseudoReg *r, IlSymbol *&sym, int32_t &disp) {
  if (n->size == 1 || n->size == 2 || n->extra != nullptr || n->kind2 != K_REG || n->ref2 != r)
    return false;
  sym = nullptr;
  if ((n->op == I_INC || n->op == I_DEC) && n->kind1 == K_NONE) {
    disp = n->op == I_INC ? 1 : -1;
    return true;
  }
  if (n->op == I_SUB && n->dest == 1 && n->kind1 == K_IMM) {
    disp = static_cast<int32_t>(0u - static_cast<uint32_t>(n->imm));
    return true;
  }
  if (n->op != I_ADD || n->dest != 1)
    return false;
  if (n->kind1 == K_IMM) {
    disp = n->imm;
    return true;
  }
  if (n->kind1 == K_SYMADDR && n->ref1 != nullptr) {
    sym = static_cast<IlSymbol *>(n->ref1);
    disp = n->imm;
    return true;
  }
  return false;
}

// A constant added to the product right after its last add or lea goes into
// that step as a displacement when nothing reads the flags of the addition.
void fold_following_constant(MachInsn *last, PseudoReg *r) {
  MachInsn *n = next_in_block(last);
  IlSymbol *sym = nullptr;
  int32_t disp = 0;
  if (n == nullptr || !added_constant(n, r, sym, disp) || !mi_flags_dead_after(n))
    return;
  if (last->op == I_ADD && last->kind1 == K_REG && last->ref1 == r && last->dest == 0 &&
      last->kind2 == K_REG) {
    PseudoReg *t = last->ref2;
    last->op = I_LEA;
    last->kind2 = K_BASE_INDEX;
    last->ref2 = r;
    last->index = t;
    last->scale = 1;
  } else if (!(last->op == I_LEA && last->kind1 == K_REG && last->ref1 == r &&
               last->kind2 == K_BASE_SCALED)) {
    return;
  }
  last->mem = mi_new_mem_operand(sym, disp);
  last->kind2 = memory_form(last->kind2, sym != nullptr, disp != 0);
  mi_delete(n);
}

// The sequence in place of imul; the instruction after it.
MachInsn *expand(MachInsn *imul, const CmulPlan &plan, bool negate) {
  PseudoReg *const result = first_reg(imul);
  PseudoReg *r = result;
  PseudoReg *t = nullptr;
  MachInsn *at = imul;
  if (negate) {
    MachInsn *m = mi_new(at, I_NEG);
    m->kind2 = K_REG;
    m->ref2 = r;
    m->dest = 1;
    m->size = 4;
    at = m;
  }
  for (int i = 0; i < plan.count; ++i) {
    const char *s = plan.steps[i];
    switch (s[0]) {
    case 'c':
      t = vreg_new(0);
      at = emit_rr(at, I_MOV, t, r);
      break;
    case 'a':
      at = emit_rr(at, I_ADD, r, r);
      break;
    case 's':
      at = emit_shl(at, r, std::atoi(s + 1));
      break;
    case '3':
    case '5':
    case '9':
      at = emit_lea(at, r, r, r, static_cast<uint8_t>(s[0] - '1'));
      break;
    case 'A':
      at = emit_lea(at, r, t, r, static_cast<uint8_t>(std::atoi(s + 1)));
      break;
    case 'B':
      at = emit_lea(at, r, r, t, static_cast<uint8_t>(std::atoi(s + 1)));
      break;
    case '+':
      at = emit_rr(at, I_ADD, r, t);
      break;
    case '-':
      at = emit_rr(at, I_SUB, r, t);
      break;
    case 'M':
    case 'N': {
      // The source shifted in a third register; N leaves the difference
      // there and the value goes on in it.
      PseudoReg *u = vreg_new(0);
      at = emit_rr(at, I_MOV, u, t);
      at = emit_shl(at, u, std::atoi(s + 1));
      if (s[0] == 'M')
        at = emit_rr(at, I_ADD, r, u);
      else {
        at = emit_rr(at, I_SUB, u, r);
        r = u;
      }
      break;
    }
    case 'P':
    case 'Q': {
      int k = std::atoi(s + 1);
      at = emit_lea(at, r, r, r, static_cast<uint8_t>(k - 1));
      at = emit_rr(at, s[0] == 'P' ? I_ADD : I_SUB, r, t);
      break;
    }
    default:
      break;
    }
  }
  if (r != result)
    at = emit_rr(at, I_MOV, result, r);
  else if (at != imul)
    fold_following_constant(at, r);
  mi_delete(imul);
  return next_in_block(at);
}

} // namespace

namespace {

bool plan_for(int32_t k, uint8_t processor, bool small_code, CmulPlan &plan) {
  plan = CmulPlan{};
  bool negative = k < 0;
  uint32_t a = negative ? 0u - static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
  const uint8_t *costs = costs_for(processor);
  if (negative && a == 1) {
    plan.cost = costs[C_NEG]; // the negation alone
    return true;
  }
  if (a < 2)
    return false;
  int budget = budget_for(a, processor, small_code) - 1;
  if (negative)
    budget -= costs[C_NEG];
  int n = log2_exact(a);
  if (n > 0 && !negative) {
    std::snprintf(plan.steps[0], sizeof plan.steps[0], n == 1 ? "a" : "s%d", n);
    plan.count = 1;
    plan.cost = n == 1 ? costs[C_ADD] : costs[C_SHL];
    return true;
  }
  Search search(costs, budget + 1);
  return search.run(a, plan);
}

} // namespace

// The search visits up to 100,000 nodes for a constant; a unit multiplies by
// the same constants again and again, so each answer is kept.
bool cmul_plan(int32_t k, uint8_t processor, bool small_code, CmulPlan &plan) {
  struct Kept {
    bool found;
    CmulPlan plan;
  };
  static std::mutex lock;
  static std::unordered_map<uint64_t, Kept> kept;
  uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(k)) << 16 |
                 static_cast<uint64_t>(processor) << 1 | (small_code ? 1 : 0);
  {
    std::lock_guard<std::mutex> hold(lock);
    auto found = kept.find(key);
    if (found != kept.end()) {
      plan = found->second.plan;
      return found->second.found;
    }
  }
  bool found = plan_for(k, processor, small_code, plan);
  std::lock_guard<std::mutex> hold(lock);
  kept.emplace(key, Kept{found, plan});
  return found;
}

MachInsn *ra_regcmul(MachInsn *m) {
  auto *d = static_cast<PseudoReg *>(m->ref1);
  PseudoReg *s = m->ref2;
  int32_t k = m->imm2;
  // imul d, s, k unless a cheaper sequence is found.
  m->op = I_IMUL;
  m->flags_a |= MA_THREE_OPERAND;
  CmulPlan plan;
  if (backend_options.opt_level < 2 || d == nullptr || s == nullptr || d->cls != 0 ||
      m->size == 1 || m->size == 2 ||
      !cmul_plan(k, backend_options.processor_model, backend_options.unit_opt_08000000, plan))
    return next_in_block(m);
  if (d != s) {
    // The source stays: a copy into the destination is multiplied in place.
    m->op = I_MOV;
    m->flags_a &= static_cast<uint8_t>(~MA_THREE_OPERAND);
    m->imm2 = 0;
    MachInsn *x = emit_rr(m, I_IMUL, d, d);
    x->imm2 = k;
    x->flags_a |= MA_THREE_OPERAND;
    m = x;
  }
  return expand(m, plan, k < 0);
}

void cmul_expand_block() {
  for (MachInsn *m = list_head; m != nullptr;) {
    MachInsn *next = next_in_block(m);
    PseudoReg *r = first_reg(m);
    if (m->op == I_IMUL && (m->flags_a & MA_THREE_OPERAND) && m->kind2 == K_REG && m->ref2 == r &&
        r != nullptr && r->cls == 0 && m->size != 1 && m->size != 2 && m->extra == nullptr &&
        mi_flags_dead_after(m)) {
      CmulPlan plan;
      if (cmul_plan(m->imm2, backend_options.processor_model, backend_options.unit_opt_08000000,
                    plan))
        next = expand(m, plan, m->imm2 < 0); // a constant added after it may be gone
    }
    m = next;
  }
}
