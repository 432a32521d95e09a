/*
 * Checks the expression stack machine against a fake context, with tables of small programs and
 * their expected value, width and reports. Well-formed programs must evaluate without any report,
 * while broken ones must report in a fixed order and still give a defined result. Further tests
 * cover copies that outlive their source and repeated evaluation of one expression. Most programs
 * take the three-bit TOP field from a status word.
 */
#include "assert_capture.hpp"
#include "fake_hsl_context.hpp"
#include "hsl/hsl_machine_expression.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A register the expressions read: number 50, the status word.
const HSL_Register_Descriptor status_descriptor{7,       0xFFFF,  0,  50, "FPSW",
                                                nullptr, nullptr, 16, 16, 2};
// Has static lifetime because the expressions keep just its address.
const HSL_Register status_word(status_descriptor, nullptr, nullptr);

// Builds ((status >> 11) + plus) & 7. The mask comes last, so it removes the higher status bits
// and also wraps the sum. This takes five operators when plus is 0 and seven otherwise.
void top_program(HSL_Machine_Expression &e, uint32_t plus) {
  e.push_register(&status_word);
  e.push_constant(Unsigned_Bits(11u));
  e.shift_right();
  if (plus != 0) {
    e.push_constant(Unsigned_Bits(plus));
    e.add();
  }
  e.push_constant(Unsigned_Bits(7u));
  e.bitwise_and();
}

struct Expression_Case {
  const char *name;
  std::function<void(HSL_Machine_Expression &)> build;
  uint32_t status;
  uint32_t expected;
  // Expected width of the result in bits, which a dereference can make smaller than 32.
  uint32_t width;
  // Depth the builder should predict, which is 2 when a value is left below the result.
  int32_t final_size;
};

TEST(HslExpressionTest, ProgramsEvaluateAsTheStackMachineSays) {
  // For the wrapping case, 0x3800 >> 11 is 7, 7 + 1 is 8, and 8 & 7 is 0. Likewise 0x3000 gives 6,
  // 6 + 3 is 9, and the mask leaves 1. For 0xC7FF the shift gives 24, whose low three bits are 0.
  const Expression_Case cases[] = {
      {"TOP of 0x3800", [](auto &e) { top_program(e, 0); }, 0x3800, 7, 32, 1},
      {"TOP of 0x2800", [](auto &e) { top_program(e, 0); }, 0x2800, 5, 32, 1},
      {"TOP ignores other bits", [](auto &e) { top_program(e, 0); }, 0xC7FF, 0, 32, 1},
      {"(TOP + 1) & 7 wraps", [](auto &e) { top_program(e, 1); }, 0x3800, 0, 32, 1},
      {"(TOP + 3) & 7", [](auto &e) { top_program(e, 3); }, 0x3000, 1, 32, 1},
      {"shift past 31 gives 0",
       [](auto &e) {
         e.push_constant(Unsigned_Bits(1u));
         e.push_constant(Unsigned_Bits(40u));
         e.shift_right();
       },
       0, 0, 32, 1},
      {"shift by 31",
       [](auto &e) {
         e.push_constant(Unsigned_Bits(0x80000000u));
         e.push_constant(Unsigned_Bits(31u));
         e.shift_right();
       },
       0, 1, 32, 1},
      {"two pushes give the second",
       [](auto &e) {
         // No operator joins the two values, so the depth is 2 and the top one is the answer.
         e.push_constant(Unsigned_Bits(0x11u));
         e.push_constant(Unsigned_Bits(0x22u));
       },
       0, 0x22, 32, 2},
      {"add wraps at 32 bits",
       [](auto &e) {
         e.push_constant(Unsigned_Bits(0xFFFFFFFFu));
         e.push_constant(Unsigned_Bits(2u));
         e.add();
       },
       0, 1, 32, 1},
      {"dereference reads through the context",
       [](auto &e) {
         // Offset 1 in the memory block holds 2, 3, 4, 5, which read as a little-endian word give
         // 0x05040302.
         e.push_constant(Unsigned_Bits(0x1001u));
         e.dereference(4);
       },
       0, 0x05040302, 32, 1},
      {"dereference of two bytes is 16 bits wide",
       [](auto &e) {
         e.push_constant(Unsigned_Bits(0x1000u));
         e.dereference(2);
       },
       0, 0x0201, 16, 1},
  };
  for (const Expression_Case &c : cases) {
    Assert_Capture capture;
    HSL_Machine_Expression expression;
    c.build(expression);
    EXPECT_EQ(expression.final_stack_size(), c.final_size) << c.name;
    Fake_HSL_Context context;
    context.registers[50] = c.status;
    context.memory = {1, 2, 3, 4, 5, 6};
    // Starts with a value no case expects, so an evaluate() that failed to write its result would
    // show up.
    Unsigned_Bits result(0xDEADu);
    // evaluate() must return the very object it was given.
    EXPECT_EQ(&expression.evaluate(result, context), &result) << c.name;
    EXPECT_EQ(result.width(), c.width) << c.name;
    // Width 32 is handled apart because 1u << 32 is undefined. For width 16 the mask is 0xFFFF.
    EXPECT_EQ(result.low_word() & (c.width == 32 ? 0xFFFFFFFFu : (1u << c.width) - 1), c.expected)
        << c.name;
    EXPECT_TRUE(Assert_Capture::reports().empty()) << c.name;
  }
}

TEST(HslExpressionTest, CopiesEvaluateAlikeAndOutliveTheOriginal) {
  auto original = std::make_unique<HSL_Machine_Expression>();
  top_program(*original, 1);
  HSL_Machine_Expression copy(*original);
  HSL_Machine_Expression assigned;
  // Gives the target a program of its own, so the assignment has to replace it. Appending instead
  // would leave eight operators, not seven.
  assigned.push_constant(Unsigned_Bits(9u));
  assigned = *original;
  // Self-assignment must keep the program; the checks at the end cover this.
  assigned = assigned;
  Fake_HSL_Context context;
  for (uint32_t top = 0; top < 8; ++top) {
    context.registers[50] = top << 11;
    Unsigned_Bits a, b;
    original->evaluate(a, context);
    copy.evaluate(b, context);
    // The field wraps: top 7 gives 8 & 7, which is 0.
    EXPECT_EQ(a.low_word(), (top + 1) & 7);
    EXPECT_EQ(b.low_word(), a.low_word());
  }
  // The copies must own their operators, as the ones they were cloned from are now destroyed.
  original.reset();
  context.registers[50] = 6u << 11;
  Unsigned_Bits c, d;
  copy.evaluate(c, context);
  assigned.evaluate(d, context);
  EXPECT_EQ(c.low_word(), 7u);
  EXPECT_EQ(d.low_word(), 7u);
  EXPECT_EQ(copy.size(), 7u);
  EXPECT_EQ(assigned.size(), 7u);
  EXPECT_EQ(assigned.final_stack_size(), 1);
}

TEST(HslExpressionTest, EvaluationLeavesTheExpressionAsItWas) {
  HSL_Machine_Expression expression;
  // TOP is 5 below, so the result is (5 + 2) & 7, or 7.
  top_program(expression, 2);
  Fake_HSL_Context context;
  context.registers[50] = 5u << 11;
  for (int i = 0; i < 3; ++i) {
    Unsigned_Bits result;
    expression.evaluate(result, context);
    EXPECT_EQ(result.low_word(), 7u);
  }
  // One read per evaluation: the register is read afresh and no value is cached.
  EXPECT_EQ(context.register_reads, 3);
  EXPECT_EQ(expression.size(), 7u);
}

struct Broken_Case {
  const char *name;
  std::function<void(HSL_Machine_Expression &)> build;
  // Expected reports in order: those made while building come before those made by evaluate().
  std::vector<std::string> reports;
  uint32_t result;
  uint32_t width;
};

TEST(HslExpressionTest, BrokenProgramsReportAndGoOn) {
  const Broken_Case cases[] = {
      {"add on one value",
       [](auto &e) {
         // The add is reported and appended, then finds one operand at run time and leaves the 3
         // in place.
         e.push_constant(Unsigned_Bits(3u));
         e.add();
       },
       {"hslmchxp: _final_stack_size >= 2"},
       3,
       32},
      {"and on nothing",
       [](auto &e) { e.bitwise_and(); },
       {"hslmchxp: _final_stack_size >= 2", "hslmchxp: num_entries"},
       0,
       32},
      {"shift on one value",
       [](auto &e) {
         e.push_constant(Unsigned_Bits(8u));
         e.shift_right();
       },
       {"hslmchxp: _final_stack_size >= 2"},
       8,
       32},
      {"dereference on nothing",
       [](auto &e) { e.dereference(4); },
       {"hslmchxp: _final_stack_size >= 1", "hslmchxp: num_entries"},
       0,
       32},
      {"empty program", [](auto &) {}, {"hslmchxp: num_entries"}, 0, 32},
      {"short dereference gives the bytes read",
       [](auto &e) {
         // Just the last two bytes, 5 and 6, lie at or after 0x1004, so the result is 0x0605 and
         // 16 bits wide.
         e.push_constant(Unsigned_Bits(0x1004u));
         e.dereference(4);
       },
       {"hslmchop: context.read_memory( buffer, *top, bc ) == bc"},
       0x0605,
       16},
      {"unreadable dereference",
       [](auto &e) {
         // This address is outside the block, so no byte is read and the result has width 0.
         e.push_constant(Unsigned_Bits(0x2000u));
         e.dereference(4);
       },
       {"hslmchop: context.read_memory( buffer, *top, bc ) == bc"},
       0,
       0},
  };
  for (const Broken_Case &c : cases) {
    // Set up before the build, since several of the expected reports come from the building
    // methods.
    Assert_Capture capture;
    HSL_Machine_Expression expression;
    c.build(expression);
    Fake_HSL_Context context;
    context.memory = {1, 2, 3, 4, 5, 6};
    Unsigned_Bits result(0xDEADu);
    expression.evaluate(result, context);
    EXPECT_EQ(Assert_Capture::reports(), c.reports) << c.name;
    EXPECT_EQ(result.width(), c.width) << c.name;
    // A value of width 0 has no bits to compare.
    if (c.width != 0)
      EXPECT_EQ(result.low_word(), c.result) << c.name;
  }
}

} // namespace
