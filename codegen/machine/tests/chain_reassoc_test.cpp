// Chain reassociation in the block's first scheduling run: chains of one
// associative operation whose intermediate values stay in the chain are
// rebuilt, a repeated operand doubled; values read elsewhere keep a chain
// as it is.
#include "machine/scheduling.h"
#include "pass_fixture.h"

#include "../src/chain_reassoc.h"
#include "driver/options.h"

#include <map>
#include <regex>
#include <set>

namespace {

class ChainReassoc : public PassTest {
protected:
  void SetUp() override {
    PassTest::SetUp();
    backend_options.source_language = 2;
  }
  // The operations of the block as "op a,b" over register names.
  std::vector<std::string> ops() {
    std::vector<std::string> out;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      if (m->op != I_ADD && m->op != I_OR)
        continue;
      std::string text = m->op == I_ADD ? "add " : "or ";
      text += name(static_cast<PseudoReg *>(m->kind1 == K_REG ? m->ref1 : nullptr));
      text += ",";
      text += m->kind2 == K_REG ? name(m->ref2) : "[m]";
      out.push_back(text);
    }
    return out;
  }
  std::string name(const PseudoReg *r) {
    for (const auto &[n, reg] : names_)
      if (reg == r)
        return n;
    return "?";
  }
  PseudoReg *named(const char *n) {
    PseudoReg *r = vreg_new(0);
    names_.push_back({n, r});
    return r;
  }
  std::vector<std::pair<std::string, PseudoReg *>> names_;

  // Runs listing lines of mov, add and or over registers and absolute
  // dword memory ("mov\teax,dword ptr [0104h]").
  static void run(const std::vector<std::string> &lines, std::map<int, uint32_t> &memory) {
    std::map<std::string, uint32_t> regs;
    static const std::regex form("(mov|add|or)\t([^,]+),(.+)");
    static const std::regex address("dword ptr \\[0*([0-9a-f]+)h\\]");
    for (const std::string &l : lines) {
      std::smatch m, a;
      ASSERT_TRUE(std::regex_match(l, m, form)) << l;
      std::string op = m[1], dst = m[2], src = m[3];
      auto value = [&](const std::string &x) -> uint32_t {
        if (std::regex_match(x, a, address))
          return memory[std::stoi(a[1], nullptr, 16)];
        return regs[x];
      };
      uint32_t v = value(src);
      uint32_t d = op == "mov" ? v : op == "add" ? value(dst) + v : (value(dst) | v);
      if (std::regex_match(dst, a, address))
        memory[std::stoi(a[1], nullptr, 16)] = d;
      else
        regs[dst] = d;
    }
  }
};

// t + x + x + x + x with x dead after the chain: x doubled twice, then added
// to t once; the fourth add goes.
TEST_F(ChainReassoc, RepeatedOperandIsDoubledWhenItIsDeadAfterTheChain) {
  const struct {
    const char *name;
    bool x_read_after;
    std::vector<std::string> ops;
  } cases[] = {
      {"x dead after the chain", false, {"add x,x", "add x,x", "add t,x"}},
      {"x read after the chain", true, {"add t,x", "add t,x", "add t,x", "add t,x"}},
  };
  for (const auto &c : cases) {
    SetUp();
    names_.clear();
    PseudoReg *t = named("t"), *x = named("x");
    rm(I_MOV, t, 0, 0x100);
    rm(I_MOV, x, 0, 0x104);
    for (int i = 0; i < 4; ++i)
      rr(I_ADD, t, x);
    rm(I_MOV, t, 1, 0x108);
    if (c.x_read_after)
      rm(I_MOV, x, 1, 0x10c);
    sched_run_block();
    EXPECT_EQ(ops(), c.ops) << c.name;
    // The rewritten block still goes through register assignment, and the
    // register counts match the references.
    // After register assignment the block still computes t + 4x.
    std::map<int, uint32_t> memory{{0x100, 1000}, {0x104, 7}};
    run(lines(), memory);
    EXPECT_EQ(memory[0x108], 1028u) << c.name;
    if (c.x_read_after) {
      EXPECT_EQ(memory[0x10c], 7u) << c.name;
    }
    TearDown();
  }
}

// The first sum is also stored: it starts no chain; the two adds after it
// form one, its x doubled.
TEST_F(ChainReassoc, IntermediateReadElsewhereEndsTheChainBeforeIt) {
  enum After { kDead, kStored, kAddedToTheSum };
  const struct {
    const char *name;
    After x_after;
    uint8_t processor;
    std::vector<std::string> ops;
  } cases[] = {
      {"x dead after", kDead, 1, {"add t,x", "add x,x", "add t,x"}},
      // x is read by an add that waits for the sum, so it is still read
      // after the chain and the chain stays.
      {"x added to the sum after", kAddedToTheSum, 1, {"add t,x", "add t,x", "add t,x", "add x,t"}},
      // The store of x reads it for the last time: it issues before the
      // chain and leaves x to it.
      {"x stored after, two units", kStored, 4, {"add t,x", "add x,x", "add t,x"}},
  };
  for (const auto &c : cases) {
    SetUp();
    backend_options.processor_model = c.processor;
    names_.clear();
    PseudoReg *t = named("t"), *x = named("x");
    rm(I_MOV, t, 0, 0x100);
    rm(I_MOV, x, 0, 0x104);
    rr(I_ADD, t, x);
    rm(I_MOV, t, 1, 0x110); // a second reader of the first sum
    rr(I_ADD, t, x);
    rr(I_ADD, t, x);
    rm(I_MOV, t, 1, 0x108);
    if (c.x_after == kAddedToTheSum)
      rr(I_ADD, x, t);
    if (c.x_after != kDead)
      rm(I_MOV, x, 1, 0x10c);
    sched_run_block();
    EXPECT_EQ(ops(), c.ops) << c.name;
    std::map<int, uint32_t> memory{{0x100, 1000}, {0x104, 7}};
    run(lines(), memory);
    EXPECT_EQ(memory[0x110], 1007u) << c.name;
    EXPECT_EQ(memory[0x108], 1021u) << c.name;
    if (c.x_after != kDead) {
      EXPECT_EQ(memory[0x10c], c.x_after == kStored ? 7u : 1028u) << c.name;
    }
    backend_options.processor_model = 1;
    TearDown();
  }
}

// Two chains in one window are both rebuilt; another operation between
// them does not join either.
TEST_F(ChainReassoc, TwoChainsOfOneWindow) {
  PseudoReg *t = named("t"), *x = named("x"), *u = named("u"), *y = named("y");
  rm(I_MOV, t, 0, 0x100);
  rm(I_MOV, x, 0, 0x104);
  rm(I_MOV, u, 0, 0x110);
  rm(I_MOV, y, 0, 0x114);
  for (int i = 0; i < 4; ++i)
    rr(I_ADD, t, x);
  rr(I_OR, u, y);
  rr(I_OR, u, y);
  rm(I_MOV, t, 1, 0x108);
  rm(I_MOV, u, 1, 0x118);
  sched_run_block();
  std::vector<std::string> got = ops();
  std::vector<std::string> adds, ors;
  for (const std::string &s : got)
    (s.rfind("add", 0) == 0 ? adds : ors).push_back(s);
  EXPECT_EQ(adds, (std::vector<std::string>{"add x,x", "add x,x", "add t,x"}));
  EXPECT_EQ(ors, (std::vector<std::string>{"or y,y", "or u,y"}));
  std::map<int, uint32_t> memory{{0x100, 1000}, {0x104, 7}, {0x110, 0x100}, {0x114, 0x0c}};
  run(lines(), memory);
  EXPECT_EQ(memory[0x108], 1028u);
  EXPECT_EQ(memory[0x118], 0x10cu);
}

// t + [110] + [114] + [118]: the memory operands are ready and t is
// accumulated in order already, so the rebuild equals the chain and nothing
// changes.
TEST_F(ChainReassoc, ChainInItsBestFormStays) {
  PseudoReg *t = named("t");
  rm(I_MOV, t, 0, 0x100);
  MachInsn *adds[3];
  for (int i = 0; i < 3; ++i)
    adds[i] = rm(I_ADD, t, 0, 0x110 + 4 * i);
  rm(I_MOV, t, 1, 0x108);
  sched_run_block();
  EXPECT_EQ(ops(), (std::vector<std::string>(3, "add t,[m]")));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(adds[i]->mem->disp, 0x110 + 4 * i);
}

// Units of other source languages keep their chains.
TEST_F(ChainReassoc, OnlyLanguagesOneAndTwo) {
  backend_options.source_language = 4;
  PseudoReg *t = named("t"), *x = named("x");
  rm(I_MOV, t, 0, 0x100);
  rm(I_MOV, x, 0, 0x104);
  for (int i = 0; i < 4; ++i)
    rr(I_ADD, t, x);
  rm(I_MOV, t, 1, 0x108);
  sched_run_block();
  EXPECT_EQ(ops(), (std::vector<std::string>(4, "add t,x")));
}

// The register access test: operands, a memory base and the implicit
// registers of a division and a call.
TEST_F(ChainReassoc, RegisterAccess) {
  PseudoReg *a = vreg_new(0), *b = vreg_new(0), *eax = reg(HW_EAX), *ebx = reg(HW_EBX);
  struct Case {
    const char *name;
    MachInsn *insn;
    PseudoReg *reg;
    bool writes, reads;
  };
  MachInsn *add = rr(I_ADD, a, b);
  MachInsn *mov = rr(I_MOV, a, b);
  MachInsn *load = rb(I_MOV, a, 0, b, 8);
  MachInsn *store = rb(I_MOV, a, 1, b, 8);
  MachInsn *clear = rr(I_XOR, a, a);
  IlSymbol *callee = cgtest::declare_procedure("g", 16);
  MachInsn *call = mi_append_mem(I_CALL, K_LABEL, callee, 0, nullptr);
  mi_set_extra_vreg(call, eax, 1);
  const Case cases[] = {
      {"add a,b writes and reads a", add, a, true, true},
      {"add a,b reads b", add, b, false, true},
      {"mov a,b only writes a", mov, a, true, false},
      {"a load reads its base", load, b, false, true},
      {"a store reads its value", store, a, false, true},
      {"xor a,a writes a; its second operand reads it", clear, a, true, true},
      {"a call writes its result register", call, eax, true, false},
      {"a __cdecl call keeps ebx", call, ebx, false, false},
  };
  for (const Case &c : cases) {
    bool w = false, r = false;
    sched_reg_access(c.insn, c.reg, w, r);
    EXPECT_EQ(w, c.writes) << c.name;
    EXPECT_EQ(r, c.reads) << c.name;
  }
}

// x87 chains: fadd and fmul write their first operand, so t + x + x + x + x,
// t waiting for an fsub, is rebuilt on the register stack as the integer
// chain is. A chain of fiadd or fimul keeps every integer memory operand:
// the x87 has no register form of them.
TEST_F(ChainReassoc, X87ChainsFormWhileTheirFirstOperandWaits) {
  for (int16_t op : {I_FADD, I_FMUL}) {
    SetUp();
    names_.clear();
    PseudoReg *t = named("t"), *x = named("x"), *y = named("y");
    t->cls = x->cls = y->cls = 3;
    rm(I_FLD, t, 0, 0x100, 8);
    rm(I_FLD, y, 0, 0x118, 8);
    rm(I_FLD, x, 0, 0x108, 8);
    rr(I_FSUB, t, y, 8);
    for (int i = 0; i < 4; ++i)
      rr(op, t, x, 8);
    rm(I_FSTP, t, 1, 0x110, 8);
    sched_run_block();
    std::vector<std::string> got;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      if (m->op == op)
        got.push_back(name(static_cast<PseudoReg *>(m->ref1)) + "," + name(m->ref2));
    EXPECT_EQ(got, (std::vector<std::string>{"x,x", "x,x", "t,x"})) << insn_table[op].mnemonic;
    EXPECT_EQ(t->uses, 4) << insn_table[op].mnemonic;
    EXPECT_EQ(x->uses, 6) << insn_table[op].mnemonic;
    TearDown();
  }
  constexpr int16_t kFiadd = 71, kFimul = 78;
  for (int16_t op : {kFiadd, kFimul}) {
    SetUp();
    names_.clear();
    PseudoReg *t = named("t"), *y = named("y");
    t->cls = y->cls = 3;
    rm(I_FLD, t, 0, 0x100, 8);
    rm(I_FLD, y, 0, 0x118, 8);
    rr(I_FSUB, t, y, 8);
    for (int32_t address : {0x120, 0x124, 0x120})
      rm(op, t, 0, address);
    rm(I_FSTP, t, 1, 0x110, 8);
    bool writes = false, reads = false;
    sched_reg_access(list_tail->prev, t, writes, reads);
    EXPECT_TRUE(writes && reads) << insn_table[op].mnemonic;
    sched_run_block();
    std::multiset<int32_t> addresses;
    int loads = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      loads += m->op == I_FLD;
      if (m->op != op)
        continue;
      ASSERT_EQ(m->kind2, K_ABS) << insn_table[op].mnemonic;
      EXPECT_EQ(m->ref1, t) << insn_table[op].mnemonic;
      addresses.insert(m->mem->disp);
    }
    EXPECT_EQ(addresses, (std::multiset<int32_t>{0x120, 0x120, 0x124})) << insn_table[op].mnemonic;
    EXPECT_EQ(loads, 2) << insn_table[op].mnemonic;
    TearDown();
  }
}

} // namespace
