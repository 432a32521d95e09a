// The descriptor word of a call to an unprototyped callee: placed at the
// return address as test eax, imm32 in its a9 form; none for a call without
// arguments (-1).
#include "objout/emit.h"
#include "objout/encode.h"
#include "select/insn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const MachInsn *m) {
  EncodedInsn e;
  encode_insn(m, 0, nullptr, e);
  return std::vector<uint8_t>(e.bytes, e.bytes + e.length);
}

TEST(CallDescriptor, PlacedAtTheReturnAddress) {
  const struct {
    int32_t word;
    std::vector<std::vector<uint8_t>> after_call; // the instructions that follow
  } cases[] = {
      // The descriptor, then the code's own test, which no longer sits at
      // the return address and keeps its short form.
      {0x650000, {{0xA9, 0x00, 0x00, 0x65, 0x00}, {0xA9, 0x00, 0x01, 0x00, 0x00}}},
      {0xaa0400, {{0xA9, 0x00, 0x04, 0xAA, 0x00}, {0xA9, 0x00, 0x01, 0x00, 0x00}}},
      // No arguments: nothing described; the code's test is at the return
      // address and takes the f7 /0 form.
      {-1, {{0xF7, 0xC0, 0x00, 0x01, 0x00, 0x00}}},
      {0, {{0xF7, 0xC0, 0x00, 0x01, 0x00, 0x00}}},
  };
  for (const auto &c : cases) {
    mi_list_free();
    MemOperand target{nullptr, 0, nullptr};
    MachInsn *call = mi_append(I_CALL);
    call->kind2 = K_LABEL;
    call->mem = &target;
    call->imm2 = c.word;
    MachInsn *test = mi_append(I_TEST);
    test->kind1 = K_IMM;
    test->imm = 0x100;
    test->kind2 = K_REG;
    test->hw2 = HW_EAX;
    proc_head = list_head;
    // Twice: a second pass (the listing after the object) adds nothing.
    emit_guard_call_returns();
    emit_guard_call_returns();
    std::vector<std::vector<uint8_t>> got;
    for (MachInsn *m = call->next; m != nullptr; m = m->next)
      got.push_back(bytes_of(m));
    EXPECT_EQ(got, c.after_call) << c.word;
    call->mem = nullptr;
    mi_list_free();
  }
}

} // namespace
