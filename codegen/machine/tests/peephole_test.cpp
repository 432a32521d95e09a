// The peephole pass on hand-built blocks, judged by their listing lines.
#include "machine/peephole.h"
#include "pass_fixture.h"

#include "driver/options.h"

namespace {

using Lines = std::vector<std::string>;

class Peephole : public PassTest {
protected:
  void TearDown() override {
    backend_options.unit_opt_08000000 = false;
    PassTest::TearDown();
  }
  Lines run() {
    peephole_block();
    return lines();
  }
};

TEST_F(Peephole, OperationThenStoreBecomesMemoryOperation) {
  struct Case {
    const char *name;
    int16_t op;
    bool base_is_value; // the value is also the base of the memory operand
    bool last;          // the pair ends the block
    bool folded;
  } cases[] = {
      {"add", I_ADD, false, false, true},
      {"and", I_AND, false, false, true},
      {"sub not folded", I_SUB, false, false, false},
      {"value is the base", I_ADD, true, false, false},
      {"pair ends the block", I_ADD, false, true, false},
  };
  for (const Case &c : cases) {
    SetUp();
    PseudoReg *b = reg(HW_EBX), *p = reg(HW_EAX);
    rm(I_MOV, b, 0, 0x100);
    rm(I_MOV, p, 0, 0x104);
    PseudoReg *base = c.base_is_value ? p : b;
    rb(c.op, p, 0, base, 8);
    rb(I_MOV, p, 1, base, 8);
    if (!c.last)
      rm(I_MOV, b, 1, 0x108);
    Lines got = run();
    std::string folded = std::string(c.op == I_ADD ? "add" : "and") + "\t[ebx+08h],eax";
    ASSERT_GE(got.size(), 3u) << c.name;
    EXPECT_EQ(got[2] == folded, c.folded) << c.name << ": " << got[2];
    EXPECT_EQ(got.size(), c.folded ? 4u : c.last ? 4u : 5u) << c.name;
    TearDown();
  }
}

TEST_F(Peephole, SmallConstantMovesToTheOperation) {
  struct Case {
    int16_t op;
    int32_t value;
    const char *first, *second; // empty when unchanged
  } cases[] = {
      {I_ADD, 5, "mov\teax,ebx", "add\teax,05h"},
      {I_XOR, -128, "mov\teax,ebx", "xor\teax,0ffffff80h"},
      {I_ADD, 200, "", ""},
      {I_IMUL, 5, "", ""},
  };
  for (const Case &c : cases) {
    SetUp();
    PseudoReg *s = reg(HW_EBX), *r = reg(HW_EAX);
    rm(I_MOV, s, 0, 0x100);
    ri(I_MOV, r, c.value);
    rr(c.op, r, s);
    rm(I_MOV, r, 1, 0x104);
    rm(I_MOV, s, 1, 0x108);
    Lines got = run();
    ASSERT_EQ(got.size(), 5u);
    if (*c.first == 0) {
      EXPECT_EQ(got[1].substr(0, 8), "mov\teax,") << c.value;
      EXPECT_NE(got[1], "mov\teax,ebx") << c.value;
    } else {
      EXPECT_EQ(got[1], c.first);
      EXPECT_EQ(got[2], c.second);
    }
    TearDown();
  }
}

TEST_F(Peephole, ZeroAndMinusOneMoves) {
  struct Case {
    const char *name;
    bool memory, small, flags_read;
    int32_t value;
    uint8_t size;
    const char *expect;
  } cases[] = {
      {"zero register", false, false, false, 0, 4, "xor\teax,eax"},
      {"minus one register", false, false, false, -1, 4, "or\teax,0ffffffffh"},
      {"zero register, flags read", false, false, true, 0, 4, "mov\teax,0h"},
      {"zero memory", true, false, false, 0, 4, "mov\tdword ptr [0100h],0h"},
      {"zero memory, small code", true, true, false, 0, 4, "and\tdword ptr [0100h],0h"},
      {"zero byte memory, small code", true, true, false, 0, 1, "mov\tbyte ptr [0100h],0h"},
  };
  for (const Case &c : cases) {
    SetUp();
    backend_options.unit_opt_08000000 = c.small;
    PseudoReg *a = reg(HW_EAX), *b = reg(HW_EBX);
    rm(I_MOV, b, 0, 0x104);
    MachInsn *m;
    if (c.memory) {
      m = mi_append_const_mem(I_MOV, c.value, nullptr, K_ABS, nullptr, 0x100, nullptr);
      m->size = c.size;
      rm(I_MOV, b, 1, 0x108);
    } else {
      m = ri(I_MOV, a, c.value);
      if (c.flags_read)
        ri(I_ADC, b, 0);
      rr(I_ADD, b, a);
      rm(I_MOV, b, 1, 0x108);
    }
    Lines got = run();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[1], c.expect) << c.name;
    TearDown();
  }
}

TEST_F(Peephole, NegThenAddBecomesSubWhenTheValueDies) {
  for (bool used_later : {false, true}) {
    SetUp();
    PseudoReg *r = reg(HW_EAX), *s = reg(HW_EBX);
    rm(I_MOV, r, 0, 0x100);
    rm(I_MOV, s, 0, 0x104);
    one(I_NEG, r);
    rr(I_ADD, s, r);
    rm(I_MOV, s, 1, 0x108);
    if (used_later)
      rm(I_MOV, r, 1, 0x10C);
    Lines got = run();
    if (used_later) {
      EXPECT_EQ(got[2], "neg\teax");
    } else {
      ASSERT_EQ(got.size(), 4u);
      EXPECT_EQ(got[2], "sub\tebx,eax");
    }
    TearDown();
  }
}

TEST_F(Peephole, LoadOperateStoreBecomesOneInstruction) {
  PseudoReg *r = reg(HW_EAX), *b = reg(HW_EBX);
  rm(I_MOV, b, 0, 0x100);
  rm(I_MOV, r, 0, 0x200);
  one(I_INC, r);
  rm(I_MOV, r, 1, 0x200);
  rm(I_MOV, b, 1, 0x104);
  Lines got = run();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], "inc\tdword ptr [0200h]");
}

TEST_F(Peephole, LeaFoldsIntoTheAccessThroughIt) {
  PseudoReg *b = reg(HW_EBX), *p = reg(HW_ECX), *v = reg(HW_EAX);
  rm(I_MOV, b, 0, 0x100);
  rb(I_LEA, p, 0, b, 12);
  rb(I_MOV, v, 0, p, 0);
  mi_append_reg_mem(I_MOV, v, 1, K_ABS, nullptr, 0x104, nullptr)->size = 4;
  Lines got = run();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], "mov\teax,[ebx+0ch]");
}

TEST_F(Peephole, RedundantTestAfterTheProducer) {
  struct Case {
    const char *name;
    int16_t producer;
    int16_t jump; // what reads the flags
    bool gone;
  } cases[] = {
      {"and, jne", I_AND, I_JNE, true},  {"and, jb", I_AND, I_JB, true},
      {"add, jne", I_ADD, I_JNE, true},  {"add, jb", I_ADD, I_JB, false},
      {"mov, jne", I_MOV, I_JNE, false},
  };
  for (const Case &c : cases) {
    SetUp();
    PseudoReg *r = reg(HW_EAX), *s = reg(HW_EBX);
    rm(I_MOV, r, 0, 0x100);
    rm(I_MOV, s, 0, 0x104);
    rr(c.producer, r, s);
    rr(I_TEST, r, r);
    jump(c.jump, sym_new_label());
    Lines got = run();
    bool has_test = false;
    for (const std::string &l : got)
      has_test |= l == "test\teax,eax";
    EXPECT_EQ(!has_test, c.gone) << c.name;
    TearDown();
  }
}

} // namespace
