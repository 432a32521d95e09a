// Procedure entry and exit after register assignment and the epilogue, as
// the listing shows them: returns by linkage, parameter bytes and nesting
// level, and stack allocations with and without the probe routines.
#include "procedure_lines.h"

#include "driver/options.h"
#include "il/il.h"
#include "machine/register_assign.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "select/prologue.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(Returns, PopCountsByLinkageAndLevel) {
  const std::vector<std::string> frame = {"push\tebp", "mov\tebp,esp"};
  auto with_frame = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = frame;
    all.push_back("pop\tebp");
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const struct {
    const char *name;
    uint8_t linkage;
    uint32_t parm_bytes;
    uint8_t level;
    std::vector<std::string> tail;
  } cases[] = {
      {"__stdcall, 12 bytes", 15, 12, 1, {"ret\t0ch"}},
      {"__stdcall at level 2, 12 bytes and the static link", 15, 16, 2, {"ret\t0ch"}},
      {"__stdcall without parameters", 15, 0, 1, {"ret\t"}},
      {"__cdecl leaves its parameters", 16, 12, 1, {"ret\t"}},
      {"__stdcall, 70000 bytes",
       15,
       70000,
       1,
       {"mov\tecx,[esp]", "mov\t[esp+011170h],ecx", "add\tesp,011170h", "ret\t"}},
      {"Pascal48 returns far", 14, 8, 1, {"retf\t08h"}},
      {"Pascal48, 70000 bytes: the selector moves too",
       14,
       70000,
       1,
       {"mov\tecx,[esp]", "mov\t[esp+011170h],ecx", "mov\tecx,[esp+04h]", "mov\t[esp+011174h],ecx",
        "add\tesp,011170h", "retf\t"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    procedure_lines(c.linkage, c.parm_bytes, c.level, lines);
    EXPECT_EQ(lines, with_frame(c.tail)) << c.name;
  }
}

// alloca(size) whose value is stored to a global; `size` a constant, or a
// global's value when `constant` is false.
struct Alloca {
  IlNode size{};
  IlNode node{};
  IlNode *operand[1];
  IlSymbol *target = nullptr;
  IlSymbol *global = nullptr;

  void emit(bool constant, int32_t bytes) {
    target = declare_symbol("q", 4, 6);
    global = declare_symbol("n", 4, 6);
    size.opcode = constant ? 27 : 30;
    size.value1 = bytes;
    size.symbol = constant ? nullptr : global;
    size.data_type = 6;
    size.size = 4;
    size.use_count = 1;
    operand[0] = &size;
    node.opcode = 98;
    node.operands = operand;
    node.operand_count = 1;
    node.size = 4;
    node.data_type = 6;
    node.use_count = 1;
    il_translate_table[98](&node);
    translate_store(target, &node, 6);
  }
};

TEST(StackAllocation, SizesRoundedAndProbed) {
  const struct {
    const char *name;
    bool probes;
    bool constant;
    int32_t bytes;
    std::vector<std::string> body;
    std::vector<std::string> epilogue = {"mov\tdword ptr _q,eax", "leave\t", "ret\t"};
  } cases[] = {
      {"1 byte takes 8", false, true, 1, {"sub\tesp,08h", "mov\teax,esp"}},
      {"0 bytes take nothing", false, true, 0, {"mov\teax,esp"}},
      {"3000 bytes without probes", false, true, 3000, {"sub\tesp,0bb8h", "mov\teax,esp"}},
      {"3000 bytes with probes",
       true,
       true,
       3000,
       {"push\t0bb8h", "call\t__stackprobe1 ; SaveAll", "mov\teax,esp"}},
      {"2048 bytes with probes need none", true, true, 2048, {"sub\tesp,0800h", "mov\teax,esp"}},
      {"a size in a register",
       false,
       false,
       0,
       {"mov\teax,dword ptr _n", "add\teax,07h", "and\teax,0fffffff8h", "sub\tesp,eax",
        "mov\teax,esp"}},
      {"a size in a register with probes",
       true,
       false,
       0,
       {"push\tebx", "mov\tebx,dword ptr _n", "add\tebx,07h", "and\tebx,0fffffff8h", "push\tebx",
        "call\t__stackprobe2 ; SaveAll", "sub\tesp,ebx", "mov\teax,esp"},
       // ebx survives the call and was saved: esp returns to it first.
       {"mov\tdword ptr _q,eax", "lea\tesp,[ebp-04h]", "pop\tebx", "leave\t", "ret\t"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    procedure_lines(16, 0, 1, lines, [&] {
      backend_options.stack_probes = c.probes;
      Alloca a;
      a.emit(c.constant, c.bytes);
    });
    backend_options.stack_probes = false;
    std::vector<std::string> expected = {"push\tebp", "mov\tebp,esp"};
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    expected.insert(expected.end(), c.epilogue.begin(), c.epilogue.end());
    EXPECT_EQ(lines, expected) << c.name;
  }
}

// A call's argument-area markers: parmalign before the pushes, parmcleanup
// after the call with the bytes the caller removes (none when the callee
// pops them or there are none).
TEST(Calls, ArgumentAreaMarkersAtLevel1) {
  const struct {
    uint8_t linkage;
    int arguments;
    int32_t cleanup;
  } cases[] = {{16, 0, 0}, {16, 2, 8}, {15, 2, 0}, {15, 0, 0}};
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    std::vector<int16_t> ops;
    std::vector<int32_t> values;
    procedure_lines(16, 0, 1, lines, [&] {
      IlSymbol *callee = declare_routine("g", c.linkage);
      IlNode args[2];
      IlNode *operands[2];
      constant_operands(args, operands, 2, [](int) { return 7; });
      translate_call(callee, operands, c.arguments);
      for (MachInsn *m = list_head; m != nullptr; m = m->next)
        if (m->op == I_PARMALIGN || m->op == I_PUSH || m->op == I_CALL || m->op == I_PARMCLEANUP) {
          ops.push_back(m->op);
          values.push_back(m->imm);
        }
    });
    std::vector<int16_t> want_ops = {I_PARMALIGN};
    for (int i = 0; i < c.arguments; ++i)
      want_ops.push_back(I_PUSH);
    want_ops.push_back(I_CALL);
    want_ops.push_back(I_PARMCLEANUP);
    EXPECT_EQ(ops, want_ops) << int(c.linkage) << " with " << c.arguments;
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), c.cleanup) << int(c.linkage) << " with " << c.arguments;
  }
}

// An unprototyped callee of a register linkage learns from the call which
// argument doublewords came in registers: two bits each from bit 22 down, the
// first parameter first; a prototyped one is told nothing.
TEST(Calls, ParameterDescriptorForUnprototypedCallees) {
  const struct {
    int arguments;
    bool prototyped;
    int32_t descriptor;
  } cases[] = {
      {4, false, 0x540000}, {2, false, 0x500000}, {1, false, 0x400000},
      {0, false, -1},       {4, true, 0},         {0, true, 0},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    int32_t descriptor = 1;
    procedure_lines(31, 0, 1, lines, [&] {
      IlSymbol *callee = declare_routine("o", 1);
      if (!c.prototyped)
        callee->attributes |= 0x20;
      IlNode args[4];
      IlNode *operands[4];
      constant_operands(args, operands, c.arguments, [](int i) { return i + 1; });
      translate_call(callee, operands, c.arguments);
      for (MachInsn *m = list_head; m != nullptr; m = m->next)
        if (m->op == I_CALL)
          descriptor = m->imm2;
    });
    EXPECT_EQ(descriptor, c.descriptor) << c.arguments << (c.prototyped ? " prototyped" : "");
  }
}

// A call under a register linkage: the first three integer arguments go to
// eax, edx and ecx, each with a home slot; the fourth is pushed above the
// slots, and the caller removes all 16 bytes.
TEST(Calls, RegisterArgumentsOfOptlink) {
  for (int arguments : {4, 2}) {
    std::vector<std::string> lines;
    std::vector<int32_t> cleanups;
    procedure_lines(31, 0, 1, lines, [&] {
      IlSymbol *callee = declare_routine("o", 1);
      IlNode args[4];
      IlNode *operands[4];
      // Operand 1 is the last argument: the values are 4, 3, 2, 1 from the
      // first argument on.
      constant_operands(args, operands, arguments, [&](int i) { return i + 1 + (4 - arguments); });
      translate_call(callee, operands, arguments);
      for (MachInsn *m = list_head; m != nullptr; m = m->next)
        if (m->op == I_PARMCLEANUP)
          cleanups.push_back(m->imm);
    });
    std::vector<std::string> body(lines.begin() + 2, lines.end() - 2);
    if (arguments == 4)
      EXPECT_EQ(body,
                (std::vector<std::string>{"push\t01h", "sub\tesp,0ch", "mov\tecx,02h",
                                          "mov\tedx,03h", "mov\teax,04h", "call\to ; _Optlink"}));
    else
      EXPECT_EQ(body, (std::vector<std::string>{"sub\tesp,08h", "mov\tedx,03h", "mov\teax,04h",
                                                "call\to ; _Optlink"}));
    EXPECT_EQ(cleanups, std::vector<int32_t>{arguments == 4 ? 16 : 8});
  }
}

} // namespace

namespace {

// A 4-byte frame under the small-code option is made by a push.
TEST(Frames, SmallCodeMakesAFourByteFrameWithAPush) {
  const struct {
    bool small_code;
    int32_t frame;
    std::vector<std::string> lines;
  } cases[] = {
      {true, 4, {"push\tebp", "mov\tebp,esp", "push\tebp", "leave\t", "ret\t"}},
      {false, 4, {"push\tebp", "mov\tebp,esp", "sub\tesp,04h", "leave\t", "ret\t"}},
      {true, 8, {"push\tebp", "mov\tebp,esp", "sub\tesp,08h", "leave\t", "ret\t"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    procedure_lines(16, 0, 1, lines, [&] {
      backend_options.unit_opt_08000000 = c.small_code;
      sel_current_proc->proc()->frame_size = c.frame;
    });
    backend_options.unit_opt_08000000 = false;
    EXPECT_EQ(lines, c.lines) << c.small_code << " " << c.frame;
  }
}

} // namespace

namespace {

// __cdecl calls of 100 argument bytes each: their clean-ups held back when
// optimising, merged until the sum passes 252 or the calls are closed.
TEST(Calls, CleanupsHeldBackAndMerged) {
  const struct {
    const char *what;
    int level;
    bool held_back;
    int calls;
    bool close;
    std::vector<int32_t> cleanups; // the clean-up after each call, -1 for none
  } cases[] = {
      {"level 2: one clean-up after the third", 2, true, 3, false, {-1, -1, 300}},
      {"level 2, closed after two", 2, true, 2, true, {-1, 200}},
      {"level 1 cleans up each call", 1, true, 3, false, {100, 100, 100}},
      {"without the option each call", 2, false, 3, false, {100, 100, 100}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    std::vector<int32_t> got;
    procedure_lines(16, 0, 1, lines, [&] {
      backend_options.opt_level = static_cast<uint8_t>(c.level);
      backend_options.held_back_cleanups = c.held_back;
      IlSymbol *callee = declare_routine("g", 16);
      for (int k = 0; k < c.calls; ++k) {
        IlNode args[25];
        IlNode *operands[25];
        constant_operands(args, operands, 25, [](int i) { return i; });
        translate_call(callee, operands, 25);
      }
      if (c.close)
        sel_flush_parm_cleanup();
      for (MachInsn *m = list_head; m != nullptr; m = m->next)
        if (m->op == I_CALL)
          got.push_back(m->next != nullptr && m->next->op == I_PARMCLEANUP ? m->next->imm : -1);
    });
    backend_options.held_back_cleanups = false;
    EXPECT_EQ(got, c.cleanups) << c.what;
  }
}

} // namespace
