// Loop regions: a temporary stored and loaded again, each access marked by a
// regloop, carried in a register nothing touches in between; the assigned
// code is run in the small interpreter.
#include "block_machine.h"
#include "pass_fixture.h"

#include "machine/loop_regions.h"
#include "select/translate.h"

#include <string>
#include <vector>

namespace {

constexpr int16_t kRegloop = 288;

enum class Body { Light, Heavy, Masked };

class LoopRegions : public AssignedTest {
protected:
  IlSymbol *proc_ = nullptr;
  IlSymbol *temp_ = nullptr;

  void SetUp() override {
    AssignedTest::SetUp();
    proc_ = cgtest::declare_procedure("p", 31);
    sel_current_proc = proc_;
    // A temporary without a frame place yet.
    temp_ = sym_create(nullptr, 0, 5, 4, 1);
    temp_->parent = proc_;
  }
  void TearDown() override {
    sel_current_proc = nullptr;
    ra_regions_reset();
    AssignedTest::TearDown();
  }

  static MachInsn *regloop(int32_t counted_mask = 0) {
    MachInsn *m = mi_append(kRegloop);
    m->imm2 = counted_mask;
    return m;
  }
  void store_temp(PseudoReg *x, int32_t counted_mask = 0) {
    regloop(counted_mask);
    mi_append_reg_mem(I_MOV, x, 1, K_BASE_DISP, temp_, 0, cg_frame_base())->size = 4;
  }
  void store_temp_constant(int32_t c) {
    regloop();
    mi_append_const_mem(I_MOV, c, nullptr, K_BASE_DISP, temp_, 0, cg_frame_base())->size = 4;
  }
  PseudoReg *load_temp() {
    regloop();
    PseudoReg *y = vreg_new(0);
    mi_append_reg_mem(I_MOV, y, 0, K_BASE_DISP, temp_, 0, cg_frame_base())->size = 4;
    return y;
  }
  static PseudoReg *load(int32_t address) {
    PseudoReg *r = vreg_new(0);
    rm(I_MOV, r, 0, address);
    return r;
  }
  static void store(int32_t address, PseudoReg *r) { rm(I_MOV, r, 1, address); }
  // One value through one register, or six values live at once.
  static void body(Body kind) {
    if (kind != Body::Heavy) {
      store(200, load(104));
      return;
    }
    std::vector<PseudoReg *> v;
    for (int i = 0; i < 6; ++i)
      v.push_back(load(400 + 4 * i));
    for (int i = 1; i < 6; ++i)
      rr(I_ADD, v[0], v[i]);
    store(200, v[0]);
  }
  static void next_block() {
    ra_assign_block();
    mi_list_reset();
  }
  int temp_accesses() const {
    int n = 0;
    for (MachInsn *m = proc_head; m != nullptr; m = m->next)
      n += m->mem != nullptr && m->mem->sym == temp_;
    return n;
  }
  // Runs the whole procedure list; the value that went through the
  // temporary ends at [300].
  static int32_t run_procedure(Machine &machine) {
    machine.memory[100] = 4242;
    machine.memory[104] = 7;
    for (int i = 0; i < 6; ++i)
      machine.memory[400 + 4 * i] = i + 1;
    list_head = proc_head;
    machine.run();
    return machine.memory[300];
  }
};

// The store opens the region, the load closes it; a light body leaves a
// register untouched and the temporary lives there, a body that takes every
// register (or a regloop counting them all as used) keeps the memory
// accesses, and the temporary gets its frame place when the load's block
// ends. The body lies between the two in one block, or the load comes in a
// later block.
TEST_F(LoopRegions, PromotedIntoAFreeRegisterOrKeptInMemory) {
  struct Case {
    Body body;
    bool load_in_next_block;
    bool promoted;
  };
  const Case cases[] = {
      {Body::Light, false, true}, {Body::Light, true, true},    {Body::Heavy, false, false},
      {Body::Heavy, true, false}, {Body::Masked, false, false}, {Body::Masked, true, false},
  };
  for (const Case &c : cases) {
    SetUp();
    std::string what =
        std::to_string(static_cast<int>(c.body)) + " " + std::to_string(c.load_in_next_block);
    PseudoReg *x = load(100);
    store_temp(x, c.body == Body::Masked ? 0x7F : 0);
    body(c.body);
    if (c.load_in_next_block) {
      next_block();
      // Still open: no frame place decided yet.
      EXPECT_NE(ra_region_list(), nullptr) << what;
      EXPECT_FALSE(temp_->flags & SYM_FRAME_DONE) << what;
      store(204, load(108));
    }
    store(300, load_temp());
    ra_assign_block();
    EXPECT_EQ(ra_region_list(), nullptr) << what;
    EXPECT_EQ(temp_accesses(), c.promoted ? 0 : 2) << what;
    EXPECT_EQ(static_cast<bool>(temp_->flags & SYM_FRAME_DONE), !c.promoted) << what;
    if (c.promoted) {
      EXPECT_EQ(assign_count[HW_EBX], 1) << what; // the region's register, given once
      EXPECT_TRUE(ra_used_registers() & (1u << (HW_EBX - 1))) << what;
    } else {
      EXPECT_LT(temp_->offset, 0) << what;
    }
    Machine machine;
    EXPECT_EQ(run_procedure(machine), 4242) << what;
    TearDown();
  }
}

TEST_F(LoopRegions, LightBodyGoldenLines) {
  store_temp(load(100));
  body(Body::Light);
  store(300, load_temp());
  ra_assign_block();
  EXPECT_EQ(listed(false),
            (Lines{"mov\teax,dword ptr [064h]", "mov\tebx,eax", "mov\teax,dword ptr [068h]",
                   "mov\tdword ptr [0c8h],eax", "mov\teax,ebx", "mov\tdword ptr [012ch],eax"}));
}

// The stored value's own register is left alone up to the load: the store
// and the load become moves of that register onto itself and go.
TEST_F(LoopRegions, StoredRegisterCarriesTheTemporary) {
  store_temp(load(100));
  mi_append_const_mem(I_MOV, 5, nullptr, K_ABS, nullptr, 200, nullptr)->size = 4;
  store(300, load_temp());
  ra_assign_block();
  EXPECT_EQ(listed(false), (Lines{"mov\teax,dword ptr [064h]", "mov\tdword ptr [0c8h],05h",
                                  "mov\tdword ptr [012ch],eax"}));
  EXPECT_FALSE(temp_->flags & SYM_FRAME_DONE);
}

// The stored value is the count of a rep stosb between the store and the
// load: the string store counts its register down to 0, so the temporary
// may not stay in it (nor in edi, which the store moves).
TEST_F(LoopRegions, CountOfARepeatedStoreDoesNotCarryTheTemporary) {
  PseudoReg *x = load(100);
  PseudoReg *count = reg(HW_ECX);
  rr(I_MOV, count, x);
  PseudoReg *edi = reg(HW_EDI);
  ri(I_MOV, edi, 600);
  PseudoReg *eax = reg(HW_EAX);
  ri(I_MOV, eax, 0x41);
  store_temp(count);
  MachInsn *stos = mi_append(255);
  stos->prefix = 0x01;
  mi_set_extra_vreg(stos, count, 1);
  mi_set_extra_vreg(stos, edi, 2);
  mi_set_extra_vreg(stos, eax, 3);
  store(300, load_temp());
  ra_assign_block();
  Machine machine;
  machine.memory[100] = 3;
  list_head = proc_head;
  machine.run();
  EXPECT_EQ(machine.memory[300], 3);
  EXPECT_EQ(machine.memory[602], 0x41);
  EXPECT_EQ(machine.memory.count(603), 0u);
}

// An immediate stored into the temporary: the load takes the immediate.
TEST_F(LoopRegions, ImmediateStoreGoesToTheLoad) {
  store_temp_constant(7);
  body(Body::Light);
  store(300, load_temp());
  ra_assign_block();
  EXPECT_EQ(temp_accesses(), 0);
  EXPECT_EQ(listed(false), (Lines{"mov\teax,dword ptr [068h]", "mov\tdword ptr [0c8h],eax",
                                  "mov\teax,07h", "mov\tdword ptr [012ch],eax"}));
  Machine machine;
  EXPECT_EQ(run_procedure(machine), 7);
}

// A load of another temporary, or of another displacement, closes nothing.
TEST_F(LoopRegions, LoadOfOtherMemoryLeavesTheRegionOpen) {
  store_temp(load(100));
  regloop();
  PseudoReg *y = vreg_new(0);
  mi_append_reg_mem(I_MOV, y, 0, K_BASE_DISP, temp_, 4, cg_frame_base())->size = 4;
  store(300, y);
  ra_assign_block();
  ASSERT_NE(ra_region_list(), nullptr);
  EXPECT_FALSE(ra_region_list()->flags & REGION_CLOSED);
  EXPECT_EQ(temp_accesses(), 2);
  for (MachInsn *m = proc_head; m != nullptr; m = m->next)
    EXPECT_NE(m->op, kRegloop);
}

// Two regions with built records on assigned code, their stores side by
// side: promoted into registers, the second store reads what the first one
// writes, so the two change places, or become one xchg when each reads what
// the other writes. The loads then move registers onto themselves and go.
TEST_F(LoopRegions, AdjacentStoresKeepTheirMeaning) {
  struct Case {
    uint8_t second_source, second_load;
    int32_t first_mask, second_mask; // registers counted as used
    Lines expected;
  };
  const Case cases[] = {
      {HW_EBX, HW_EAX, 0x01, 0x02, {"xchg	ebx,eax"}},
      {HW_EBX, HW_ECX, 0x01, 0x03, {"mov	ecx,ebx", "mov	ebx,eax"}},
  };
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *t2 = sym_create(nullptr, 0, 5, 4, 1);
    auto access = [](uint8_t hw, uint8_t dest, IlSymbol *t, int32_t mask) {
      MachInsn *loop = mi_new(list_tail, kRegloop);
      loop->imm2 = mask;
      MachInsn *m = mem(I_MOV, hw, dest, 0);
      m->mem->sym = t;
      ra_pseudo_regloop(loop, m, 0);
    };
    access(HW_EAX, 1, temp_, c.first_mask);
    access(c.second_source, 1, t2, c.second_mask);
    access(HW_EBX, 0, temp_, 0);
    access(c.second_load, 0, t2, 0);
    ra_promote_regions();
    EXPECT_EQ(ra_region_list(), nullptr);
    EXPECT_EQ(listed(false), c.expected) << c.expected.front();
    TearDown();
  }
}

} // namespace
