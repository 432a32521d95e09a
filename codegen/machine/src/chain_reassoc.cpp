// Chain reassociation: in a window of the block's first scheduling run, a
// chain of one associative operation whose intermediate values stay inside
// the chain is rebuilt from its leaves, the operands that are ready first
// combined first and a repeated operand by doubling.
#include "chain_reassoc.h"

#include "driver/options.h"
#include "insn_refs.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <set>

namespace {

// Values compared directly with MachInsn::op, the index into insn_table, so they have to move
// together with the rows of that table.
constexpr int16_t kFiadd = 71;
constexpr int16_t kFimul = 78;
constexpr int16_t kRegcmul = 287;
constexpr int16_t kRegasfp = 284;
constexpr int16_t kRegasgp = 285;

uint32_t flags_of(const MachInsn *m) { return insn_table[m->op].flags; }
bool is_x87_op(const MachInsn *m) { return flags_of(m) & 0x40; }
// An x87 operation on an integer in memory (fiadd, fimul): a register
// cannot stand for its memory operand.
bool integer_memory_op(const MachInsn *m) { return flags_of(m) & 0x40000000; }
// Of the two flag bits 0x02 and 0x04 only the first may be set. sched_reg_access then treats
// whichever operand is present as the destination, whatever dest says.
bool one_operand_form(const MachInsn *m) { return (flags_of(m) & 0x06) == 0x02; }
bool is_jump(const MachInsn *m) { return (flags_of(m) >> 24) & 0x02; }
// dest == 1 makes the second operand the destination. With a memory kind there the result never
// sits in a register, so such an instruction can neither start nor extend a chain.
bool writes_memory_operand(const MachInsn *m) {
  return m->dest == 1 && (operand_kind_attr[m->kind2] & KA_MEMORY);
}

// The registers an instruction passes to, or gets back from, its callee.
void call_rule(const MachInsn *m, const PseudoReg *r, bool &w, bool &rd) {
  // Only a direct call through a label has a symbol to ask about; any other call form looks up the
  // linkage with a null callee.
  IlSymbol *callee = m->kind2 == K_LABEL && m->mem != nullptr ? m->mem->sym : nullptr;
  const LinkageInfo &l = linkage_info(callee);
  // Matches the register a pseudo-register is required to have, not one it was assigned. Code 0
  // stands for no register and must not match a free pseudo-register, whose bound_reg is also 0.
  auto fixed = [&](uint8_t hw) { return hw != 0 && r->bound_reg == hw; };
  if (m->extra != nullptr) {
    // Slots 3 to 6 run parallel to gp_param_regs[0..3] and end at the first null slot. A parameter
    // register counts as read and written, since the callee may change it.
    if (mi_extra_vreg(m, 3) != nullptr)
      for (int k = 0; k < 4 && mi_extra_vreg(m, 3 + k) != nullptr; ++k)
        if (mi_extra_vreg(m, 3 + k) == r || fixed(l.gp_param_regs[k]))
          w = rd = true;
    if (mi_extra_vreg(m, 9) != nullptr)
      for (int k = 0; k < 7 && mi_extra_vreg(m, 9 + k) != nullptr; ++k)
        if (mi_extra_vreg(m, 9 + k) == r)
          w = rd = true;
  }
  // Register codes start at 1 and preserved[] at 0. A register bound to code 3, for example, is
  // written by the call when preserved[2] is false.
  for (uint8_t code = 1; code <= 6; ++code)
    if (!l.preserved[code - 1] && fixed(code))
      w = true;
  if (m->extra == nullptr)
    return;
  // The second result slot is looked at only when the first is filled, so a call with slot 1 empty
  // reports no result at all.
  if (PseudoReg *s1 = mi_extra_vreg(m, 1); s1 != nullptr) {
    if (s1 == r || fixed(l.result_reg))
      w = true;
    if (PseudoReg *s2 = mi_extra_vreg(m, 2); s2 != nullptr && (s2 == r || fixed(l.result_reg2)))
      w = true;
  }
  if (PseudoReg *s7 = mi_extra_vreg(m, 7); s7 != nullptr && s7 == r)
    w = true;
}

// The extra slots each instruction reads and writes.
void implicit_access(const MachInsn *m, const PseudoReg *r, bool &w, bool &rd) {
  auto slot = [&](int n) { return m->extra != nullptr ? mi_extra_vreg(m, n) : nullptr; };
  auto both = [&](int n) {
    // The null test on r keeps an empty slot from matching a null register.
    if (slot(n) == r && r != nullptr)
      w = rd = true;
  };
  auto read = [&](int n) {
    if (slot(n) == r && r != nullptr)
      rd = true;
  };
  auto write = [&](int n) {
    if (slot(n) == r && r != nullptr)
      w = true;
  };
  switch (m->op) {
  case I_CALL:
  case I_CALL_FAR:
  case I_JMP_PROC:
    return call_rule(m, r, w, rd);
  case I_CBW:
  case 42: // cwde
  case 38: // cmpxchg
  case I_IMUL1:
    return both(1);
  case I_CDQ:
  case I_CWD:
    // The sign extension reads its source slot and fills the other one, whose old value is lost.
    read(1);
    return write(2);
  case 35: // cmpsb, cmpsd, cmpsw, movsb, movsw, movsd
  case 36:
  case 37:
  case I_MOVSB:
  case I_MOVSW:
  case I_MOVSD:
    if (slot(1) != nullptr)
      both(1);
    both(2);
    return both(3);
  case 39: // cmpxchg8b
    both(1);
    both(4);
    read(2);
    return read(3);
  case 40: // cpuid
    both(1);
    write(2);
    write(3);
    return write(4);
  case I_DIV:
  case I_IDIV:
    // Division takes its dividend from both slots and leaves quotient and remainder in them, so
    // both are read and written.
    both(1);
    return both(2);
  case 114: // fnstsw
  case 138: // in from an immediate port
    return write(1);
  case I_IMUL2:
  case I_MUL:
    // The widening multiply takes one factor from slot 1 and returns half of the product there;
    // slot 2 only receives the other half.
    both(1);
    return write(2);
  case 137: // in from dx
    write(1);
    return read(2);
  case 187: // out through dx
    read(1);
    return read(2);
  case 188:
  case 200:
  case 203:
  case 211:
  case 214:
  case 215:
  case I_SAR_CL:
  case I_SHL_CL:
  case 244:
  case I_SHR_CL:
  case 249:
    return read(1);
  case 205: // rdpmc
    read(1);
    write(2);
    return write(3);
  case 206: // rdtsc
    write(1);
    return write(2);
  case I_RET:
  case kRegasfp:
  case kRegasgp:
    // Values named in the slots of these instructions must stay alive up to them, so every slot
    // counts as a read.
    for (int n = 1; n <= 15; ++n)
      read(n);
    return;
  case 220: // scas and stos
  case 221:
  case 222:
  case 255:
  case 256:
  case 257:
    read(1);
    if (slot(2) != nullptr)
      both(2);
    return both(3);
  default:
    return;
  }
}

// One link between a position of the window and another that produces or reads a register.
struct FlowRef {
  int pos;
  // Cycles from the producer's issue until the value can be used; 0 for readers.
  int delay;
  PseudoReg *reg;
};

// Where the values read at one position come from, and where the values written there go. The
// chain search relies on it to prove that an intermediate value has a single reader.
struct ValueFlow {
  std::vector<FlowRef> producers;
  std::vector<FlowRef> readers;
  // True when an instruction of the block behind the window reads the value, which rules out
  // dissolving it into a rebuilt chain.
  bool live_after = false;
};

struct ChainEntry {
  int pos;
  // 0 while the chain is still being collected, afterwards its number, counted from 1.
  int chain;
};

// The symbolic content of a register while the chain is replayed: the multiset of starting
// registers and operands combined into it. After "add a,b" and "add a,a" the term of a holds the
// registers a, b, a, b.
struct ChainTerm {
  PseudoReg *reg = nullptr;
  std::vector<PseudoReg *> regs;
  std::vector<int> operands;
};

struct ChainReg {
  PseudoReg *reg;
  // References inside the chain before and after the rebuild; their difference corrects the use
  // counts of the register.
  int old_refs;
  int new_refs;
};

// A copy of a non-register operand taken before anything is rewritten. The rebuild overwrites the
// chain's instructions one after another and could not read the operand back from them later.
struct ChainOperand {
  int pos;
  int32_t imm;
  PseudoReg *base;
  PseudoReg *index;
  MemOperand *mem;
  void *symbol;
  uint8_t source; // 5: it was the second operand, else the first operand's kind
  uint8_t kind;
  uint8_t size;
  uint8_t scale;
};

struct ChainLeaf {
  PseudoReg *reg; // null for an operand leaf
  int operand;    // the ChainOperand index of an operand leaf
  // Equal to the index in leaves_, so ids and indices are interchangeable.
  int id;
  // How often the leaf occurs in the final value. In a+b+a, a has 2 and b has 1.
  int multiplicity;
  int ready;
  bool is_operand;
  bool reusable;
};

// All leaves of one multiplicity. Two of them can be added to each other without disturbing the
// rest: in 2a+2b, a += b leaves a single leaf of multiplicity 2, which one doubling finishes.
struct LeafGroup {
  std::vector<int> members; // leaf indices
  int multiplicity = 0;
  // Urgency of the group's best operation in this round; 0 means it has none to offer.
  int weight = 0;
  int ready_sum = 0;
  int pair_target = -1; // leaf indices
  int pair_other = -1;
  int pair_operand = -1; // ChainOperand index
  int target_leaf = -1;
  // Set when the target or the partner of the chosen pair is not ready yet.
  bool waits = false;
  bool operand_ready = false;
  bool power_of_two = false;
  bool no_reusable = false;
};

// One step of the new chain, target = target op other, or target op operand when is_operand is
// set.
struct ChainOp {
  PseudoReg *target;
  PseudoReg *other; // a register operand
  int operand;      // or a ChainOperand index
  bool is_operand;
};

// Works in two phases over one scheduling window: first every chain is collected into entries_,
// then each is replayed symbolically, rebuilt from its leaves, checked and written back. The
// per-chain tables are refilled for each chain, while work_ belongs to the caller and carries
// results out.
class Reassociation {
public:
  Reassociation(const SchedView &v, int cycle, ReassocWork &work)
      : v_(v), cycle_(cycle), work_(work) {}

  bool run() {
    for (int p = 0; p < v_.n; ++p) {
      // A start must be unissued, have no predecessors outstanding and keep its result in a
      // register.
      const MachInsn *m = v_.insn[p];
      if (v_.issued[p] || !sched_is_chain_op(m->op) || v_.preds[p] != 0 || writes_memory_operand(m))
        continue;
      // An x87 operation starts a chain only while it still has to wait for its operands; general
      // register operations start one in either case.
      if (!is_x87_op(m) || cycle_ < v_.earliest[p])
        chain_start(p);
    }
    // Empties the queues of the previous call, so those must have been applied by then. work_.done
    // is kept, which stops a chain from being handled twice.
    work_.inserts.clear();
    work_.deletes.clear();
    bool answer = false;
    for (int c = 1; c <= chain_no_; ++c) {
      bool changed = false;
      // Each further round has one more load queued, and process_chain stops asking once loads and
      // window together reach kChainWindow, so the loop ends.
      while (process_chain(c, changed))
        changed = true; // a load went in: the chain once more
      answer |= changed || applied_;
      applied_ = false;
    }
    return answer;
  }

private:
  const SchedView &v_;
  int cycle_;
  ReassocWork &work_;
  std::vector<ChainEntry> entries_;
  int chain_no_ = 0;
  bool applied_ = false;
  // Per chain.
  std::vector<ChainReg> regs_;
  std::vector<ChainOperand> operands_;
  std::vector<ChainLeaf> leaves_;

  // Dependences are looked up only from an earlier to a later position. Other pairs answer 1,
  // below the thresholds that mark a value dependence here.
  int dep(int i, int j) const { return i < j ? v_.dep[i][j] : 1; }
  MachInsn *insn(int p) const { return v_.insn[p]; }

  std::vector<PseudoReg *> regs_of(int p, bool defs) const {
    std::vector<PseudoReg *> out;
    mref::for_each_ref(insn(p), [&](PseudoReg *r) {
      // An instruction may name one register several times, as "add a,a" does; it is listed once,
      // so the counts in value_flow are counts of registers.
      if (std::find(out.begin(), out.end(), r) != out.end())
        return;
      bool w = false, rd = false;
      sched_reg_access(insn(p), r, w, rd);
      if (defs ? w : rd)
        out.push_back(r);
    });
    return out;
  }

  ValueFlow value_flow(int a) const {
    ValueFlow f;
    std::vector<PseudoReg *> uses = regs_of(a, false);
    // Scans backwards so that the nearest writer of each register is found first, and stops when
    // every register read has its producer. Registers set before the window stay without one.
    for (int k = a - 1; k >= 0 && f.producers.size() < uses.size(); --k) {
      int mk = dep(k, a);
      if (mk <= 2)
        continue;
      for (PseudoReg *r : regs_of(k, true)) {
        bool used = std::find(uses.begin(), uses.end(), r) != uses.end();
        bool listed = std::any_of(f.producers.begin(), f.producers.end(),
                                  [&](const FlowRef &x) { return x.reg == r; });
        // A dependence value above 4 carries extra delay: latency 3 with value 6 gives 3 + 2 = 5
        // cycles.
        if (used && !listed)
          f.producers.push_back({k, v_.latency[k] + (mk > 4 ? mk - 4 : 0), r});
      }
    }
    std::vector<PseudoReg *> defs = regs_of(a, true);
    for (int b = a + 1; b < v_.n; ++b)
      for (PseudoReg *r : defs) {
        bool w = false, rd = false;
        sched_reg_access(insn(b), r, w, rd);
        // The read is noted before the write is tested, so an instruction that updates the
        // register is its last reader and also ends the search.
        if (rd)
          f.readers.push_back({b, 0, r});
        if (w)
          return f;
      }
    // Past the window only the fact of a read matters. A write ends the search while no jump was
    // passed; after a jump the old value might still be wanted elsewhere, so the scan goes on
    // looking for reads.
    bool jump = false;
    for (MachInsn *m = mref::next_in_block(insn(v_.n - 1)); m != nullptr;
         m = mref::next_in_block(m)) {
      jump |= is_jump(m);
      for (PseudoReg *r : defs) {
        bool w = false, rd = false;
        sched_reg_access(m, r, w, rd);
        if (rd) {
          f.live_after = true;
          return f;
        }
        if (w && !jump)
          return f;
      }
    }
    return f;
  }

  int find_entry(int p) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].pos == p)
        return static_cast<int>(i);
    return -1;
  }
  // Open means collected in the current attempt; members of chains already numbered do not count.
  bool is_open_entry(int p) const {
    int i = find_entry(p);
    return i >= 0 && entries_[static_cast<size_t>(i)].chain == 0;
  }
  bool done(const MachInsn *m) const {
    // Compared by instruction and not by position, because the list outlives this object and its
    // window.
    return std::find(work_.done.begin(), work_.done.end(), m) != work_.done.end();
  }

  // An address of e built from a register that a writes.
  bool address_uses(int a, int e) const {
    const MachInsn *m = insn(e);
    // Dependences of 2 or less carry no value here. A value that goes into an address is not a
    // term of the operation, so a and e could not be regrouped.
    if (m->kind2 <= K_REG || dep(a, e) <= 2)
      return false;
    for (PseudoReg *r : regs_of(a, true))
      if (((operand_kind_attr[m->kind2] & KA_BASE) && m->ref2 == r) ||
          ((operand_kind_attr[m->kind2] & KA_INDEX) && m->index == r))
        return true;
    return false;
  }

  bool waits_between(int a, int e) const {
    // Another unissued instruction that depends on a would need the intermediate value, which need
    // not exist any more after the rebuild.
    for (int i = a + 1; i < e; ++i)
      if (!v_.issued[i] && dep(a, i) > 2)
        return true;
    return false;
  }

  bool earlier_all_open(int e) const {
    // Every unissued instruction that e depends on must itself be in the open chain. Otherwise the
    // rebuild could use a leaf of e at an earlier position, before that leaf has been computed.
    for (int j = 0; j < e; ++j)
      if (!v_.issued[j] && dep(j, e) >= 3 && !is_open_entry(j))
        return false;
    return true;
  }

  void chain_start(int p) {
    int at = find_entry(p);
    if ((at >= 0 && entries_[static_cast<size_t>(at)].chain != 0) || done(insn(p)))
      return;
    // The size before the attempt serves as the rollback mark; everything collected behind it is
    // dropped on failure.
    size_t before = entries_.size();
    // Entered before the search, since earlier_all_open accepts p as a predecessor only when it is
    // an open entry.
    entries_.push_back({p, 0});
    chain_extend(p);
    if (entries_.size() - before < 2) {
      entries_.resize(before);
      return;
    }
    // The search finds members out of order. The later steps need instruction order: front() and
    // back() are the ends of the chain, and new operations are written into the positions in
    // sequence.
    std::sort(entries_.begin() + static_cast<long>(before), entries_.end(),
              [](const ChainEntry &x, const ChainEntry &y) { return x.pos < y.pos; });
    ++chain_no_;
    for (size_t i = before; i < entries_.size(); ++i)
      entries_[i].chain = chain_no_;
  }

  void chain_extend(int a) {
    // The value of a must be read by exactly one instruction and then be dead. An instruction that
    // reads it through both operands still counts as one reader.
    ValueFlow f = value_flow(a);
    if (f.readers.size() != 1 || f.live_after)
      return;
    int e = f.readers[0].pos;
    if (insn(e)->op != insn(a)->op || writes_memory_operand(insn(e)))
      return;
    if (address_uses(a, e) || waits_between(a, e))
      return;
    ValueFlow fe = value_flow(e);
    size_t before = entries_.size();
    // The other input of e must come from an issued instruction or from a side branch that itself
    // qualifies, as with (a+b)+(c+d). A failure removes only what this step added, so the chain up
    // to a survives.
    for (const FlowRef &q : fe.producers)
      if (q.pos != a && !member_ok(q.pos, e)) {
        entries_.resize(before);
        return;
      }
    if (!earlier_all_open(e)) {
      entries_.resize(before);
      return;
    }
    if (find_entry(e) < 0)
      entries_.push_back({e, 0});
    chain_extend(e);
  }

  bool member_ok(int p, int e) {
    // The result of an issued instruction is fixed and enters as a leaf; the instruction itself is
    // not made a member.
    if (v_.issued[p])
      return true;
    if (insn(p)->op != insn(e)->op || address_uses(p, e) || waits_between(p, e))
      return false;
    ValueFlow fp = value_flow(p);
    if (fp.readers.size() > 1 || fp.live_after)
      return false;
    // The producers are checked first and enter themselves, so earlier_all_open(p) below sees them
    // as open. If one fails, the whole branch is withdrawn.
    size_t before = entries_.size();
    bool ok = true;
    for (const FlowRef &q : fp.producers)
      ok = ok && member_ok(q.pos, p);
    ok = ok && earlier_all_open(p);
    if (!ok) {
      entries_.resize(before);
      return false;
    }
    if (find_entry(p) < 0)
      entries_.push_back({p, 0});
    return true;
  }

  // The cycle at which register r is ready for position p.
  int ready_of(int p, const PseudoReg *r, bool leaf) const {
    // An issued producer gives its real issue cycle, an unissued one the earliest it could have.
    // Issued at 10 with delay 3 makes the value ready at 13.
    for (const FlowRef &q : value_flow(p).producers)
      if (q.reg == r)
        return (v_.issued[q.pos] ? v_.issue_cycle[q.pos] : std::max(cycle_, v_.earliest[q.pos])) +
               q.delay;
    // Without a producer in the window the value is already there. A leaf gets the current cycle,
    // an address register 0, which is neutral in the caller's maximum.
    return leaf ? cycle_ : 0;
  }

  void count_reg(PseudoReg *r, int p) {
    for (ChainReg &c : regs_)
      if (c.reg == r) {
        ++c.old_refs;
        return;
      }
    // The first mention of a register creates both its reference counter and its leaf. The
    // multiplicity stays 0 until the final value is known.
    regs_.push_back({r, 1, 0});
    int id = static_cast<int>(leaves_.size());
    leaves_.push_back({r, -1, id, 0, ready_of(p, r, true), false, false});
  }

  // Stores the operand and a leaf that points to it. The returned index is into operands_, not
  // into leaves_.
  int add_operand(const ChainOperand &o, int ready) {
    operands_.push_back(o);
    int index = static_cast<int>(operands_.size()) - 1;
    int id = static_cast<int>(leaves_.size());
    leaves_.push_back({nullptr, index, id, 0, ready, true, false});
    return index;
  }

  static ChainTerm &term_of(std::vector<ChainTerm> &terms, PseudoReg *r) {
    for (ChainTerm &t : terms)
      if (t.reg == r)
        return t;
    // A register not seen before stands for its own starting value. The returned reference stays
    // valid only until terms grows beyond its reserved capacity.
    terms.push_back({r, {r}, {}});
    return terms.back();
  }

  // A register other than the result that the chain may overwrite: its only
  // reference left is in the chain, or nothing after the chain reads it.
  bool reusable(const PseudoReg *r, const MachInsn *first, const std::vector<int> &chain) const {
    // The single reference left is the one in the chain, so no scan is needed.
    if (r->uses_left == 1)
      return true;
    // Members of the chain are about to be rewritten, and issued instructions are already placed,
    // so their reads do not count against reuse.
    auto member = [&](const MachInsn *m) {
      for (int p : chain)
        if (insn(p) == m)
          return true;
      for (int p = 0; p < v_.n; ++p)
        if (v_.issued[p] && insn(p) == m)
          return true;
      return false;
    };
    bool jump = false;
    for (const MachInsn *m = first; m != nullptr; m = mref::next_in_block(m)) {
      if (member(m))
        continue;
      jump |= is_jump(m);
      bool w = false, rd = false;
      sched_reg_access(m, r, w, rd);
      if (rd)
        return false;
      // A write replaces the value before anyone reads it, but this settles the matter only if no
      // jump came first.
      if (w && !jump)
        return true;
    }
    return true;
  }

  // Processes chain c; true when a load went in and the chain is to be
  // processed again.
  bool process_chain(int c, bool changed) {
    std::vector<int> chain;
    for (const ChainEntry &e : entries_)
      if (e.chain == c)
        chain.push_back(e.pos);
    if (chain.empty())
      return false;
    int length = static_cast<int>(chain.size());
    regs_.clear();
    operands_.clear();
    leaves_.clear();
    std::vector<ChainTerm> terms;
    // Each instruction adds at most one term, so the reserve prevents reallocation during the
    // replay and keeps references to terms valid.
    terms.reserve(static_cast<size_t>(length) * 2);
    MachInsn *first_insn = insn(chain.front());
    // The cycle at which the result of a first operation issued now can be used.
    int base_ready = cycle_ + v_.latency[chain.front()] + v_.x87_delay[chain.front()];
    bool formed = true;
    for (int p : chain) {
      MachInsn *t = insn(p);
      if (t->dest == 0 && t->kind1 == K_REG) {
        PseudoReg *r1 = static_cast<PseudoReg *>(t->ref1);
        size_t ti = static_cast<size_t>(&term_of(terms, r1) - terms.data());
        if (t->kind2 == K_REG) {
          bool found = false;
          // The source may be an intermediate value of the chain; then its whole content is added,
          // not the register itself.
          for (size_t u = 0; u < terms.size(); ++u) {
            if (terms[u].reg != t->ref2)
              continue;
            found = true;
            // Copied first because source and target can be the same term, as in "add a,a", and a
            // vector must not be given its own range to insert.
            std::vector<PseudoReg *> regs = terms[u].regs;
            std::vector<int> ops = terms[u].operands;
            terms[ti].regs.insert(terms[ti].regs.end(), regs.begin(), regs.end());
            terms[ti].operands.insert(terms[ti].operands.end(), ops.begin(), ops.end());
          }
          if (!found)
            terms[ti].regs.push_back(t->ref2);
        } else {
          // The operand can be used as soon as its address registers are ready. One without
          // address registers, such as an immediate, is ready from cycle 0.
          uint8_t attr = operand_kind_attr[t->kind2];
          int ready = 0;
          if ((attr & KA_BASE) && t->ref2 != nullptr)
            ready = std::max(ready, ready_of(p, t->ref2, false));
          if ((attr & KA_INDEX) && t->index != nullptr)
            ready = std::max(ready, ready_of(p, t->index, false));
          int o = add_operand(
              {p, t->imm, t->ref2, t->index, t->mem, nullptr, K_REG, t->kind2, t->size, t->scale},
              ready);
          terms[ti].operands.push_back(o);
        }
      } else if (t->dest == 1 && t->kind2 == K_REG && t->kind1 != K_REG) {
        // The mirrored form, with the register as second operand and destination. It is recorded
        // with the kind of its first operand as source, so that the write-back can restore the
        // same form.
        ChainTerm &term = term_of(terms, t->ref2);
        int o = add_operand(
            {p, t->imm, nullptr, nullptr, nullptr, t->ref1, t->kind1, 0, t->size, 0}, 0);
        term.operands.push_back(o);
      } else {
        formed = false; // a form the rebuild cannot write back
      }
      if (t->kind1 == K_REG)
        count_reg(static_cast<PseudoReg *>(t->ref1), p);
      if (t->kind2 == K_REG)
        count_reg(t->ref2, p);
    }
    // The final value is the term of the register that the last instruction writes.
    std::vector<PseudoReg *> last_defs = regs_of(chain.back(), true);
    const ChainTerm *value = nullptr;
    if (formed && !last_defs.empty())
      for (const ChainTerm &t : terms)
        if (t.reg == last_defs.back())
          value = &t;
    if (value == nullptr) { // no value term: the chain stays as it is
      finish(chain);
      return false;
    }
    PseudoReg *result = value->reg;
    // Counts how often each leaf occurs in the final value. For the registers a, b, a, b both a
    // and b get 2 and land in one group.
    for (ChainLeaf &l : leaves_)
      l.multiplicity =
          l.is_operand
              ? static_cast<int>(
                    std::count(value->operands.begin(), value->operands.end(), l.operand))
              : static_cast<int>(std::count(value->regs.begin(), value->regs.end(), l.reg));
    std::vector<LeafGroup> groups;
    for (const ChainLeaf &l : leaves_) {
      // The starting value of this register does not reach the result.
      if (l.multiplicity == 0)
        continue;
      group_of(groups, l.multiplicity).members.push_back(l.id);
    }
    std::vector<ChainOp> ops;
    MachInsn *load_for = nullptr;
    bool dropped = !rebuild(groups, ops, result, first_insn, chain, base_ready, load_for);
    // The chain is not marked done on this path. It is replayed with the new register in place of
    // the memory operand, as long as the window has room for the load.
    if (!dropped && load_for != nullptr &&
        static_cast<int>(work_.inserts.size()) + v_.n < kChainWindow) {
      insert_load(load_for, first_insn);
      return true;
    }
    // fiadd and fimul have no register-register form.
    if (integer_memory_op(first_insn))
      dropped = dropped || std::any_of(ops.begin(), ops.end(),
                                       [](const ChainOp &op) { return !op.is_operand; });
    // The greedy rebuild may stop with leaves left over or regroup wrongly for some shapes, so
    // nothing is written back before its operations have been replayed and compared with the
    // value.
    if (!dropped && computes_value(ops, *value, insn(chain.front())->op))
      decide_and_apply(chain, ops, changed);
    finish(chain);
    return false;
  }

  static LeafGroup &group_of(std::vector<LeafGroup> &groups, int multiplicity) {
    // Keeps one group per multiplicity. Adding a group can move the vector, so references to other
    // groups must not be used after a call.
    for (LeafGroup &g : groups)
      if (g.multiplicity == multiplicity)
        return g;
    groups.emplace_back();
    groups.back().multiplicity = multiplicity;
    return groups.back();
  }

  // The earliest leaf of `g` (smallest ready, first on ties) that passes.
  template <typename P> int earliest(const LeafGroup &g, P pass, int skip = -1) const {
    int best = -1;
    for (int id : g.members) {
      if (id == skip || !pass(leaves_[static_cast<size_t>(id)]))
        continue;
      if (best < 0 ||
          leaves_[static_cast<size_t>(id)].ready < leaves_[static_cast<size_t>(best)].ready)
        best = id;
    }
    return best;
  }

  bool rebuild(std::vector<LeafGroup> &groups, std::vector<ChainOp> &ops, PseudoReg *result,
               const MachInsn *first_insn, const std::vector<int> &chain, int next_ready,
               MachInsn *&load_for) {
    // The cycle at which the next operation could issue. Each round emits one operation and moves
    // it on by one.
    int m = cycle_;
    int length = static_cast<int>(chain.size());
    bool all_ready_chosen = false;
    auto leaf = [&](int id) -> ChainLeaf & { return leaves_[static_cast<size_t>(id)]; };
    for (;;) {
      // The accumulator: the earliest leaf that occurs once and may be overwritten. Leaves of
      // higher multiplicity are folded into it one occurrence at a time.
      int acc = -1;
      for (LeafGroup &g : groups)
        g.weight = 0;
      for (LeafGroup &g : groups) {
        // Tests for a single set bit: 4 & 3 is 0, while 6 & 5 is 4. Such a multiplicity can be
        // reached by doublings alone.
        g.power_of_two = g.multiplicity >= 2 && (g.multiplicity & (g.multiplicity - 1)) == 0;
        bool any_reusable = false;
        for (int id : g.members) {
          ChainLeaf &l = leaf(id);
          if (l.is_operand)
            continue;
          // Once found reusable a leaf stays so for all later rounds. The result register always
          // qualifies, since the chain has to write it anyway.
          if (!l.reusable)
            l.reusable = l.reg == result || reusable(l.reg, first_insn, chain);
          if (!l.reusable)
            continue;
          any_reusable = true;
          if (g.multiplicity == 1 && (acc < 0 || l.ready < leaf(acc).ready))
            acc = id;
        }
        auto reg = [](const ChainLeaf &l) { return !l.is_operand; };
        auto ready = [&](const ChainLeaf &l) { return l.ready <= m; };
        // The candidates of the group: r1 and r2 are overwritable and ready, n1 and n2
        // overwritable and waiting, x and y registers that must be kept, ready and waiting, p and
        // q operands, ready and waiting.
        int r1 = earliest(g, [&](const ChainLeaf &l) { return reg(l) && l.reusable && ready(l); });
        int r2 = earliest(
            g, [&](const ChainLeaf &l) { return reg(l) && l.reusable && ready(l); }, r1);
        int n1 = earliest(g, [&](const ChainLeaf &l) { return reg(l) && l.reusable && !ready(l); });
        int n2 = earliest(
            g, [&](const ChainLeaf &l) { return reg(l) && l.reusable && !ready(l); }, n1);
        int x = earliest(g, [&](const ChainLeaf &l) { return reg(l) && !l.reusable && ready(l); });
        int y = earliest(g, [&](const ChainLeaf &l) { return reg(l) && !l.reusable && !ready(l); });
        int p = earliest(g, [&](const ChainLeaf &l) { return l.is_operand && ready(l); });
        int q = earliest(g, [&](const ChainLeaf &l) { return l.is_operand && !ready(l); });
        g.no_reusable = !any_reusable;
        g.pair_target = g.pair_other = g.target_leaf = -1;
        g.pair_operand = -1;
        g.waits = g.operand_ready = false;
        int other = -1;
        auto take_operand = [&](int id, bool is_ready) {
          g.pair_operand = leaf(id).operand;
          g.operand_ready = is_ready;
          other = id;
        };
        auto take_reg = [&](int id) {
          g.pair_other = id;
          other = id;
        };
        // A ready target scores 3 with a ready partner and 2 with a waiting one. Ready operands
        // and registers that cannot be overwritten are used up first, which saves the second
        // overwritable register for another operation.
        if (r1 >= 0) {
          g.pair_target = g.target_leaf = r1;
          g.weight = 2;
          g.ready_sum = leaf(r1).ready;
          if (p >= 0) {
            take_operand(p, true);
            g.weight = 3;
          } else if (x >= 0) {
            take_reg(x);
            g.weight = 3;
          } else if (r2 >= 0) {
            take_reg(r2);
            g.weight = 3;
          } else if (y >= 0) {
            take_reg(y);
            g.waits = true;
          } else if (n1 >= 0) {
            take_reg(n1);
            g.waits = true;
          } else if (q >= 0) {
            take_operand(q, false);
            g.waits = true;
          } else {
            g.weight = 0;
          }
        } else if (n1 >= 0) {
          g.pair_target = g.target_leaf = n1;
          g.weight = 1;
          g.ready_sum = leaf(n1).ready;
          g.waits = true;
          if (p >= 0) {
            take_operand(p, true);
            g.weight = 2;
          } else if (x >= 0) {
            take_reg(x);
            g.weight = 2;
          } else if (y >= 0) {
            take_reg(y);
          } else if (n2 >= 0) {
            take_reg(n2);
          } else if (q >= 0) {
            take_operand(q, false);
          } else {
            g.weight = 0;
          }
        }
        // The sum of both ready cycles decides between groups of equal weight; the smaller one
        // goes first.
        if (other >= 0)
          g.ready_sum += leaf(other).ready;
        // The result register is always the one written.
        if (g.pair_other >= 0 && (g.pair_other == r2 || g.pair_other == n1 || g.pair_other == n2) &&
            leaf(g.pair_other).reg == result) {
          // Allowed because these partners are overwritable too, so either side may receive the
          // sum.
          std::swap(g.pair_target, g.pair_other);
          g.target_leaf = g.pair_target;
        }
      }
      for (LeafGroup &g : groups) {
        if (g.members.size() != 1)
          continue;
        // Multiplicity 0 marks a group whose leaf has moved to another group.
        if (g.multiplicity == 0) {
          g.weight = 0;
          continue;
        }
        // A lone leaf has no partner in its group. It is reduced by doubling itself or by being
        // added to the accumulator, and weighs its multiplicity, so high repetition is worked off
        // early.
        const ChainLeaf &l = leaf(g.members[0]);
        if ((g.power_of_two && ((!l.is_operand && l.reusable) || acc >= 0)) ||
            (!g.power_of_two && acc >= 0 && g.multiplicity != 1))
          g.weight = g.multiplicity;
      }
      for (LeafGroup &g : groups)
        if (g.members.size() > 1 && g.no_reusable && acc >= 0)
          g.weight = g.multiplicity;
      int chosen = -1;
      for (size_t i = 0; i < groups.size(); ++i) {
        const LeafGroup &g = groups[i];
        if (chosen < 0 || g.weight > groups[static_cast<size_t>(chosen)].weight ||
            (g.weight == groups[static_cast<size_t>(chosen)].weight &&
             g.ready_sum < groups[static_cast<size_t>(chosen)].ready_sum))
          chosen = static_cast<int>(i);
      }
      // No group has an operation left. This is normally one remaining leaf, but also a set of
      // leaves that cannot be combined, which computes_value then rejects.
      if (chosen < 0 || groups[static_cast<size_t>(chosen)].weight == 0)
        return true;
      if (static_cast<int>(ops.size()) >= length)
        return false; // more operations than the chain has instructions
      LeafGroup &g = groups[static_cast<size_t>(chosen)];
      if (!g.waits)
        all_ready_chosen = true;
      ChainOp op{nullptr, nullptr, -1, false};
      int renewed;
      auto set_other = [&](const ChainLeaf &l) {
        op.is_operand = l.is_operand;
        op.other = l.reg;
        op.operand = l.operand;
      };
      // For 5x+y with x overwritable: y += x leaves 4x, two doublings of x leave x, and y += x
      // finishes. That is four operations where a plain chain needs five.
      if (g.members.size() == 1 && g.multiplicity > 1) {
        int lid = g.members[0];
        ChainLeaf &l = leaf(lid);
        set_other(l);
        int next_multiplicity;
        if (g.power_of_two && !l.is_operand && l.reusable) {
          op.target = l.reg;
          renewed = lid;
          next_multiplicity = g.multiplicity / 2;
        } else {
          if (acc < 0)
            return false;
          op.target = leaf(acc).reg;
          renewed = acc;
          next_multiplicity = g.multiplicity - 1;
        }
        if (!op.is_operand && op.other == result && op.target != result) {
          std::swap(op.target, op.other);
          renewed = lid;
        }
        // When another group already has the reduced multiplicity the leaf joins it and this group
        // is retired, which keeps multiplicities unique and lets the leaf find partners.
        g.multiplicity = next_multiplicity;
        if (next_multiplicity > 0)
          for (LeafGroup &h : groups)
            if (&h != &g && h.multiplicity == next_multiplicity) {
              h.members.push_back(lid);
              g.multiplicity = 0;
              break;
            }
      } else if (g.members.size() > 1 && g.no_reusable) {
        if (acc < 0)
          return false;
        // None of these leaves can take a sum, so one occurrence of the earliest goes into the
        // accumulator. The accumulator's own group has multiplicity 1 and an overwritable member,
        // so this group has at least 2 and want is at least 1.
        int lid = earliest(g, [](const ChainLeaf &) { return true; });
        int want = g.multiplicity - 1;
        g.members.erase(std::find(g.members.begin(), g.members.end(), lid));
        // The group g is not touched from here on, since group_of may have moved the vector.
        group_of(groups, want).members.push_back(lid);
        ChainLeaf &l = leaf(lid);
        op.target = leaf(acc).reg;
        renewed = acc;
        set_other(l);
        if (!op.is_operand && op.other == result) {
          std::swap(op.target, op.other);
          renewed = lid;
        }
      } else {
        op.target = leaf(g.pair_target).reg;
        renewed = g.target_leaf;
        int other = g.pair_other >= 0 ? g.pair_other : -1;
        // The pair records an operand by its index in operands_; this finds the leaf that belongs
        // to it.
        if (other < 0)
          for (int id : g.members)
            if (leaf(id).is_operand && leaf(id).operand == g.pair_operand)
              other = id;
        if (other < 0)
          return false;
        set_other(leaf(other));
        // The partner is used up, while the target stays in the group and now stands for the sum
        // at the same multiplicity.
        g.members.erase(std::find(g.members.begin(), g.members.end(), other));
        // Load wish: a waiting pair whose memory operand is ready.
        if (!all_ready_chosen && op.is_operand && !backend_options.unit_opt_08000000 &&
            v_.x87_live < 7 && g.waits && g.operand_ready) {
          // The target has to wait although the memory operand is ready, so a separate load can
          // use that time. The limit on x87_live keeps a place on the eight-register stack for the
          // loaded value.
          MachInsn *from = insn(operands_[static_cast<size_t>(op.operand)].pos);
          if (is_x87_op(from) && !integer_memory_op(from) &&
              operand_kind_attr[from->kind2] & KA_MEMORY)
            load_for = from;
        }
      }
      ops.push_back(op);
      // The leaf now holds the new sum. With cycle 5 and a first result ready at 8, the next round
      // runs at cycle 6 and sees this leaf as waiting, so it prefers leaves that are independent
      // of it.
      leaf(renewed).ready = next_ready;
      ++m;
      ++next_ready;
    }
  }

  // Whether the operations leave the value term in the result register,
  // writing no register the chain must keep: each leaf as often as the
  // value holds it (at least once for the idempotent and and or).
  bool computes_value(const std::vector<ChainOp> &ops, const ChainTerm &value, int op) const {
    // Counters 0 to leaves_.size()-1 belong to register leaves by id; those behind them belong to
    // operands by their index in operands_.
    size_t n = leaves_.size() + operands_.size();
    std::vector<std::pair<const PseudoReg *, std::vector<int>>> state;
    auto of = [&](const PseudoReg *r) -> std::vector<int> & {
      for (auto &[reg, counts] : state)
        if (reg == r)
          return counts;
      std::vector<int> counts(n, 0);
      for (const ChainLeaf &l : leaves_)
        if (!l.is_operand && l.reg == r)
          counts[static_cast<size_t>(l.id)] = 1;
      state.push_back({r, counts});
      return state.back().second;
    };
    for (const ChainOp &o : ops) {
      // A target must be the result register or a register leaf found reusable; writing any other
      // would destroy a value still needed.
      bool writable = o.target == value.reg;
      for (const ChainLeaf &l : leaves_)
        writable |= !l.is_operand && l.reg == o.target && l.reusable;
      if (!writable)
        return false;
      // Taken as a copy because the next call of the lambda can move the state, and because a
      // doubling has target and other equal: a count of 1 must become 2.
      std::vector<int> add = o.is_operand ? std::vector<int>(n, 0) : of(o.other);
      if (o.is_operand)
        add[leaves_.size() + static_cast<size_t>(o.operand)] = 1;
      std::vector<int> &t = of(o.target);
      for (size_t i = 0; i < n; ++i)
        t[i] += add[i];
    }
    std::vector<int> want(n, 0);
    for (const PseudoReg *r : value.regs)
      for (const ChainLeaf &l : leaves_)
        if (!l.is_operand && l.reg == r)
          ++want[static_cast<size_t>(l.id)];
    for (int o : value.operands)
      ++want[leaves_.size() + static_cast<size_t>(o)];
    const std::vector<int> &got = of(value.reg);
    // Since x & x is x, only the presence of a leaf matters for these two; for the other
    // operations the counts must match exactly.
    bool idempotent = op == I_AND || op == I_OR;
    for (size_t i = 0; i < n; ++i)
      if (idempotent ? (got[i] != 0) != (want[i] != 0) : got[i] != want[i])
        return false;
    return true;
  }

  ChainReg *chain_reg(const PseudoReg *r) {
    for (ChainReg &c : regs_)
      if (c.reg == r)
        return &c;
    return nullptr;
  }

  void decide_and_apply(const std::vector<int> &chain, const std::vector<ChainOp> &ops,
                        bool changed) {
    size_t length = chain.size();
    // After a load went in, the chain is written back without this comparison. Otherwise a result
    // identical to the existing instructions is left alone, so that no change is reported.
    if (!changed) {
      if (ops.size() > length)
        return;
      if (ops.size() == length) {
        bool same = true;
        for (size_t k = 0; k < length && same; ++k) {
          const MachInsn *i = insn(chain[k]);
          const ChainOp &op = ops[k];
          if (op.is_operand)
            same = operands_[static_cast<size_t>(op.operand)].pos == chain[k] &&
                   i->kind1 == K_REG && i->ref1 == op.target;
          else
            same = i->kind1 == K_REG && i->kind2 == K_REG && i->ref1 == op.target &&
                   i->ref2 == op.other;
        }
        if (same)
          return;
      }
    }
    // The operations leave other flags than the chain did.
    if (!mref::flags_free_after(insn(chain.back())))
      return;
    // Definitions that point into the chain become stale with the rewriting. The loop below notes
    // them again for the registers it writes.
    for (ChainReg &c : regs_)
      for (int p : chain)
        if (c.reg->def == insn(p))
          c.reg->def = nullptr;
    // Indices of operands whose MemOperand has already been handed to an instruction.
    std::set<int> moved;
    for (size_t k = 0; k < ops.size(); ++k) {
      // Operation k takes over the k-th instruction of the chain in block order, so the new chain
      // needs no new instructions.
      MachInsn *i = insn(chain[k]);
      const ChainOp &op = ops[k];
      if (ChainReg *t = chain_reg(op.target))
        ++t->new_refs;
      vreg_note_def(op.target, i);
      if (op.is_operand) {
        const ChainOperand &d = operands_[static_cast<size_t>(op.operand)];
        // An instruction further on has not been rewritten yet and would still hold the same
        // MemOperand. For an earlier one the field has already been replaced.
        if (chain[k] < d.pos)
          insn(d.pos)->mem = nullptr; // the memory operand moves to i
        MemOperand *mem = d.mem;
        if (mem != nullptr && !moved.emplace(op.operand).second) {
          // A second use of one memory operand gets a copy of its own.
          mem = mi_new_mem_operand(d.mem->sym, d.mem->disp);
          if (d.mem->alias != nullptr)
            mem->alias = list_copy(d.mem->alias);
          // The copied address names its registers once more, so each gains a reference.
          for (PseudoReg *r : {d.base, d.index})
            if (r != nullptr) {
              ++r->uses;
              ++r->uses_left;
            }
        }
        // Restores the form the operand came from: register first for K_REG, otherwise the operand
        // first and the register as destination in second place.
        if (d.source == K_REG) {
          i->dest = 0;
          i->kind1 = K_REG;
          i->ref1 = op.target;
          i->kind2 = d.kind;
          i->mem = mem;
          i->imm = d.imm;
          i->ref2 = d.base;
          i->index = d.index;
          i->scale = d.scale;
        } else {
          i->dest = 1;
          i->kind2 = K_REG;
          i->ref2 = op.target;
          i->kind1 = d.source;
          i->imm = d.imm;
          i->ref1 = d.symbol;
          i->mem = nullptr;
          i->index = nullptr;
          i->scale = 0;
        }
        i->size = d.size;
        continue;
      }
      if (ChainReg *o = chain_reg(op.other))
        ++o->new_refs;
      i->dest = 0;
      i->kind1 = i->kind2 = K_REG;
      i->ref1 = op.target;
      i->ref2 = op.other;
      i->mem = nullptr;
      i->index = nullptr;
      i->imm = 0;
      i->scale = 0;
    }
    // The instructions left over are only queued, because the window still points at them;
    // sched_apply_reassoc_queues deletes them.
    for (size_t k = ops.size(); k < length; ++k)
      work_.deletes.push_back(insn(chain[k]));
    for (const ChainReg &c : regs_)
      if (c.new_refs != 0 && c.new_refs != c.old_refs) {
        // Three references before and two now lower both counters by 1.
        c.reg->uses += c.new_refs - c.old_refs;
        c.reg->uses_left += c.new_refs - c.old_refs;
      }
    applied_ = true;
  }

  // The memory operand of x87 instruction t loaded into a new register
  // before the chain; t takes the register.
  void insert_load(MachInsn *t, MachInsn *first_insn) {
    PseudoReg *old = static_cast<PseudoReg *>(t->ref1);
    // The new register takes the class of the register t works on, or the x87 class when t names
    // none.
    PseudoReg *r = vreg_new(old != nullptr ? old->cls : 3);
    MachInsn *load = mi_new(list_tail, r->cls == 3 ? I_FLD : I_MOV);
    mi_unlink(load); // the scheduler links it before the chain
    load->kind1 = K_REG;
    load->ref1 = r;
    load->dest = 0;
    load->kind2 = t->kind2;
    // The load gets a MemOperand and alias list of its own, so that it shares nothing with t.
    load->mem = mi_new_mem_operand(t->mem != nullptr ? t->mem->sym : nullptr,
                                   t->mem != nullptr ? t->mem->disp : 0);
    if (t->mem != nullptr && t->mem->alias != nullptr)
      load->mem->alias = list_copy(t->mem->alias);
    load->ref2 = t->ref2;
    load->index = t->index;
    load->scale = t->scale;
    load->size = t->size;
    load->line = t->line;
    vreg_note_def(r, load);
    t->mem = nullptr;
    // The address registers have moved to the load, so their reference counts stay right. The load
    // is outside the window, so in the next round r has no producer and counts as ready at the
    // current cycle.
    t->ref2 = r;
    t->index = nullptr;
    t->kind2 = K_REG;
    r->uses = 2; // the load and t
    r->uses_left = r->uses;
    // Queued with the first instruction of the chain as anchor, so the value is loaded ahead of
    // every member, wherever the rebuild uses it.
    work_.inserts.push_back({load, first_insn});
  }

  void finish(const std::vector<int> &chain) {
    // Members are marked even if the chain was left unchanged or queued for deletion, so that
    // later calls do not try it again.
    for (int p : chain)
      if (!done(insn(p)))
        work_.done.push_back(insn(p));
  }
};

} // namespace

bool sched_is_chain_op(int op) {
  // The rebuild swaps operands as well as regrouping them, so an operation listed here has to be
  // commutative too.
  return op == I_ADD || op == I_AND || op == I_OR || op == I_MUL || op == I_FADD || op == I_FMUL ||
         op == kFiadd || op == kFimul;
}

void sched_reg_access(const MachInsn *m, const PseudoReg *r, bool &writes, bool &reads) {
  // Both answers start as false and are collected over the first operand, the second operand, the
  // index and the implicit slots, since one register can appear in several of these roles.
  writes = reads = false;
  uint32_t f = flags_of(m);
  bool one = one_operand_form(m);
  // Without this flag the destination operand is only read, and nothing is reported as written
  // through it.
  bool writes_dest = f & 0x00100000;
  if (m->kind1 == K_REG && m->ref1 == r) {
    if (m->dest == 0 || one) {
      if (writes_dest) {
        writes = true;
        // Cases in which the old value of the destination does not matter, such as a move, "xor
        // r,r" or a multiply that takes its factors from elsewhere. Reporting a read here would
        // tie the instruction to an unrelated earlier value.
        bool no_read = m->op == I_LEA || m->op == I_MOV ||
                       (m->op == mref::kRegrsz && m->ref1 != m->ref2) ||
                       ((m->op == I_IMUL || m->op == kRegcmul) && m->imm2 != 0) ||
                       (m->op == I_XOR && m->kind2 == K_REG && m->ref2 == m->ref1) ||
                       (f & 0x00080000) || (f & 0x00020000);
        reads = !no_read;
      } else {
        reads = true;
      }
    } else {
      // As a source the register is read; an exchange writes its source as well.
      reads = true;
      writes = m->op == I_XCHG;
    }
  }
  if ((operand_kind_attr[m->kind2] & KA_BASE) && m->ref2 == r) {
    if (m->dest == 1 || one) {
      // Only with K_REG is the register itself the destination. For a memory kind it is the base
      // of the address and is read, even though the instruction writes memory.
      if (m->kind2 == K_REG && writes_dest) {
        writes = true;
        // An or with -1 gives all ones whatever the register held, so it counts as a pure write.
        bool no_read = m->op == I_MOV || (m->op == I_OR && m->kind1 == K_IMM && m->imm == -1) ||
                       (f & 0x00080000);
        // Keeps a read already found through the first operand.
        reads = reads || !no_read;
      } else {
        reads = true;
      }
    } else {
      reads = true;
      writes = writes || (m->op == I_XCHG && m->kind2 == K_REG);
    }
  }
  if ((operand_kind_attr[m->kind2] & KA_INDEX) && m->index == r)
    reads = true;
  if (m->extra != nullptr || (f & 0x04000000))
    implicit_access(m, r, writes, reads);
}

bool sched_reassociate(const SchedView &view, int cycle, ReassocWork &work) {
  return Reassociation(view, cycle, work).run();
}

void sched_apply_reassoc_queues(ReassocWork &work) {
  // Inserts are linked first, while every anchor is still in the list. Several loads with one
  // anchor keep their queue order, each landing directly before it; a null position is passed when
  // the anchor is the list head.
  for (const auto &[insn, anchor] : work.inserts)
    mi_link_after(insn, anchor == list_head ? nullptr : anchor->prev);
  for (MachInsn *m : work.deletes)
    mi_delete(m);
  work.inserts.clear();
  work.deletes.clear();
}
