// Calls under a register linkage, after register assignment and the x87
// stack pass, as the listing shows them: floating arguments on the x87
// stack with home slots of their size, home slots reserved in their places
// among pushed arguments, the high word of a 64-bit argument pushed when one
// register is left, no register after 12 argument doublewords, and the
// descriptor word of unprototyped callees.
#include "procedure_lines.h"

#include "il/il.h"
#include "select/insn.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An argument of a call: a single-use load of a global of the type and size.
struct Arg {
  const char *name;
  uint8_t data_type;
  int32_t size;
  uint32_t offset = 0; // into the global, for the words of a 64-bit value
};

struct CallResult {
  std::vector<std::string> body; // between the frame set-up and its release
  int32_t descriptor = 0;
  std::vector<int32_t> cleanups;
};

// Calls `callee` of linkage 1 with `args` given first argument first.
CallResult call_with(const std::vector<Arg> &args, bool unprototyped = false) {
  CallResult out;
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    IlSymbol *callee = declare_routine("o", 1);
    if (unprototyped)
      callee->attributes |= 0x20;
    std::vector<IlNode> nodes(args.size());
    std::vector<IlNode *> operands;
    // Operand 1 is the last argument.
    for (size_t i = 0; i < args.size(); ++i) {
      const Arg &a = args[args.size() - 1 - i];
      IlSymbol *g = declare_symbol(a.name, 4, a.data_type);
      g->size = a.size < 4 ? 4 : a.size;
      IlNode &n = nodes[i];
      n = IlNode{};
      n.opcode = 30;
      n.symbol = g;
      n.value2 = static_cast<int32_t>(a.offset);
      n.size = a.size;
      n.data_type = a.data_type;
      n.use_count = 1;
      operands.push_back(&n);
    }
    translate_call(callee, operands.data(), static_cast<int>(operands.size()));
    for (MachInsn *m = list_head; m != nullptr; m = m->next) {
      if (m->op == I_CALL)
        out.descriptor = m->imm2;
      if (m->op == I_PARMCLEANUP)
        out.cleanups.push_back(m->imm);
    }
  });
  out.body.assign(lines.begin() + 2, lines.end() - 2);
  return out;
}

TEST(RegisterArguments, FloatingArgumentsOnTheStackWithTheirHomeSlots) {
  // (int a, double x, int b, double y, float z): x, y, z in st(0), st(1),
  // st(2); 4 + 8 + 4 + 8 + 4 bytes of home slots.
  CallResult r = call_with({{"a", 5, 4}, {"x", 11, 8}, {"b", 5, 4}, {"y", 11, 8}, {"z", 11, 4}});
  EXPECT_EQ(r.body,
            (std::vector<std::string>{"fld\tdword ptr _z", "fld\tqword ptr _y", "fld\tqword ptr _x",
                                      "sub\tesp,01ch", "mov\tedx,dword ptr _b",
                                      "mov\teax,dword ptr _a", "call\to ; _Optlink"}));
  EXPECT_EQ(r.cleanups, std::vector<int32_t>{28});
}

TEST(RegisterArguments, HomeSlotsTakeTheirPlacesAmongPushedArguments) {
  // (double x1 .. x5, int a): four floating registers; x5 is pushed above
  // their 32 bytes of home slots and below the home slot of a. The frame
  // takes 4 bytes so that the area of x1 is 8-byte aligned.
  CallResult r = call_with(
      {{"x1", 11, 8}, {"x2", 11, 8}, {"x3", 11, 8}, {"x4", 11, 8}, {"x5", 11, 8}, {"a", 5, 4}});
  EXPECT_EQ(r.body, (std::vector<std::string>{
                        "sub\tesp,04h", "sub\tesp,04h", "fld\tqword ptr _x5", "sub\tesp,08h",
                        "fstp\tqword ptr [esp]", "fld\tqword ptr _x4", "fld\tqword ptr _x3",
                        "fld\tqword ptr _x2", "fld\tqword ptr _x1", "sub\tesp,020h",
                        "mov\teax,dword ptr _a", "call\to ; _Optlink"}));
  EXPECT_EQ(r.cleanups, std::vector<int32_t>{44});
}

TEST(RegisterArguments, HighWordOfA64BitValuePushedWhenOneRegisterIsLeft) {
  // (int a, int b, long long w) as the 64-bit lowering leaves it: w's low
  // word in ecx, its high word pushed above the three home slots.
  CallResult r = call_with({{"a", 5, 4}, {"b", 5, 4}, {"w", 6, 4}, {"w", 5, 4, 4}});
  EXPECT_EQ(r.body, (std::vector<std::string>{"push\tdword ptr _w+04h", "sub\tesp,0ch",
                                              "mov\tecx,dword ptr _w", "mov\tedx,dword ptr _b",
                                              "mov\teax,dword ptr _a", "call\to ; _Optlink"}));
  EXPECT_EQ(r.cleanups, std::vector<int32_t>{16});
}

// Descriptors of unprototyped callees: two bits per argument doubleword from
// bit 22, the first argument first: 1 general, 2 floating register (3 above
// 8 bytes), 0 for each doubleword in memory. After 12 doublewords no
// argument gets a register.
TEST(RegisterArguments, DescriptorsAndTheTwelveDoublewordLimit) {
  const struct {
    const char *name;
    std::vector<Arg> args;
    int32_t descriptor;
  } cases[] = {
      {"int, double, int, int", {{"a", 5, 4}, {"x", 11, 8}, {"b", 5, 4}, {"c", 5, 4}}, 0x650000},
      {"five doubles, int",
       {{"x1", 11, 8}, {"x2", 11, 8}, {"x3", 11, 8}, {"x4", 11, 8}, {"x5", 11, 8}, {"a", 5, 4}},
       0xaa0400},
      {"int, 40-byte structure, int", {{"a", 5, 4}, {"s40", 13, 40}, {"b", 5, 4}}, 0x400001},
      {"int, 44-byte structure, int", {{"a", 5, 4}, {"s44", 13, 44}, {"b", 5, 4}}, 0x400000},
      {"double in memory after four", {{"x1", 11, 8}}, 0x800000},
  };
  for (const auto &c : cases) {
    CallResult r = call_with(c.args, true);
    EXPECT_EQ(r.descriptor, c.descriptor) << c.name;
  }
  // Prototyped callees get no descriptor.
  EXPECT_EQ(call_with({{"a", 5, 4}, {"x", 11, 8}}).descriptor, 0);
}

TEST(RegisterArguments, NoRegisterAfterTwelveDoublewords) {
  // b is the twelfth doubleword after a 40-byte structure and goes to edx;
  // after a 44-byte one it is the thirteenth and is pushed.
  CallResult within = call_with({{"a", 5, 4}, {"s40", 13, 40}, {"b", 5, 4}});
  CallResult beyond = call_with({{"a", 5, 4}, {"s44", 13, 44}, {"b", 5, 4}});
  auto has = [](const CallResult &r, const std::string &line) {
    for (const std::string &l : r.body)
      if (l == line)
        return true;
    return false;
  };
  EXPECT_TRUE(has(within, "mov\tedx,dword ptr _b"));
  EXPECT_FALSE(has(within, "push\tdword ptr _b"));
  EXPECT_TRUE(has(beyond, "push\tdword ptr _b"));
  EXPECT_FALSE(has(beyond, "mov\tedx,dword ptr _b"));
  EXPECT_TRUE(has(beyond, "mov\teax,dword ptr _a"));
  EXPECT_EQ(within.cleanups, std::vector<int32_t>{48});
  EXPECT_EQ(beyond.cleanups, std::vector<int32_t>{52});
}

TEST(RegisterArguments, AValuePassedTwiceGoesAsACopyAndTheStackIsReordered) {
  // f(x, x): the second argument is evaluated first and copied, since the
  // callee takes it off the stack; the first argument must end in st(0).
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    IlSymbol *callee = declare_routine("o", 1);
    IlSymbol *x = declare_symbol("x", 4, 11);
    x->size = 8;
    IlNode n{};
    n.opcode = 30;
    n.symbol = x;
    n.size = 8;
    n.data_type = 11;
    n.use_count = 2;
    IlNode *operands[2] = {&n, &n};
    translate_call(callee, operands, 2);
  });
  std::vector<std::string> body(lines.begin() + 2, lines.end() - 2);
  EXPECT_EQ(body, (std::vector<std::string>{"fld\tqword ptr _x", "fld\tst(0)", "sub\tesp,010h",
                                            "fxch\tst(1)", "call\to ; _Optlink"}));
}

} // namespace
