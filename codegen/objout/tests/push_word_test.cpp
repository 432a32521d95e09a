// Words pushed for 16-bit callees carry the operand-size prefix (the bytes
// as llvm-mc-14 reads them back: push ax, push word ptr [eax], push 4660,
// push 6).
#include "objout/encode.h"
#include "select/insn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> pushWordEncode(const MachInsn &m) {
  EncodedInsn e;
  encode_insn(&m, 0, nullptr, e);
  return std::vector<uint8_t>(e.bytes, e.bytes + e.length);
}

MachInsn push(uint8_t size) {
  MachInsn m{};
  m.op = I_PUSH;
  m.size = size;
  return m;
}

TEST(Encoder, WordPushes) {
  MemOperand at_eax{nullptr, 0, nullptr};
  MachInsn reg = push(2);
  reg.kind2 = K_REG;
  reg.hw2 = HW_AX;
  MachInsn mem = push(2);
  mem.kind2 = K_BASE;
  mem.hw2 = HW_EAX;
  mem.mem = &at_eax;
  MachInsn imm16 = push(2);
  imm16.kind1 = K_IMM;
  imm16.imm = 0x1234;
  MachInsn imm8 = imm16;
  imm8.imm = 6;
  MachInsn dword = imm16;
  dword.size = 4;
  EXPECT_EQ(pushWordEncode(reg), (std::vector<uint8_t>{0x66, 0x50}));
  EXPECT_EQ(pushWordEncode(mem), (std::vector<uint8_t>{0x66, 0xFF, 0x30}));
  EXPECT_EQ(pushWordEncode(imm16), (std::vector<uint8_t>{0x66, 0x68, 0x34, 0x12}));
  EXPECT_EQ(pushWordEncode(imm8), (std::vector<uint8_t>{0x66, 0x6A, 0x06}));
  EXPECT_EQ(pushWordEncode(dword), (std::vector<uint8_t>{0x68, 0x34, 0x12, 0x00, 0x00}));
}

} // namespace
