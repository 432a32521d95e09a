/*
 * Builds a six-register description from local tables and checks lookups, links and the machine's
 * forwarding to it. The tables hold the awkward cases on purpose: numbers out of table order, a
 * parent index that is out of range, and an alias that repeats a register name. The fixture
 * connects instruction set, description and machine for both tests.
 */
#include "fake_hsl_context.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/intel_instruction_set.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small description: a word with two halves listed in the wrong order of
// their numbers, a flags register and one alias.
const HSL_Register_Group_Descriptor test_groups[] = {{2, 0, "Main", 1}, {1, 1, "Other", 2}};
// HIGH sits at position 1 with number 2, and LOW at position 2 with number 1, so mixing up
// positions and numbers would show. Flags of 3 lack the listed bit found in 7 and 0x17, so HIGH,
// LOW and LOOSE appear in no group list.
const HSL_Register_Descriptor test_registers[] = {
    {7, 0xFFFF, 0, 0, "WORD", nullptr, nullptr, 16, 2, 0},
    {3, 0, 0, 2, "HIGH", nullptr, nullptr, 8, 0, 0},
    {3, 0, 0, 1, "LOW", nullptr, nullptr, 8, 0, 0},
    {0x17, 0x7FFFFFFF, 1, 3, "PC", nullptr, nullptr, 32, 0, 0},
    {7, 0x7FFFFFFF, 0, 4, "Spare", nullptr, nullptr, 32, 0, 0},
    // A parent index not below its own index means none.
    {3, 9, 1, 5, "LOOSE", nullptr, nullptr, 1, 0, 2},
};
// The second value is a table position: HALF leads to LOW, whose number is 1. The alias WORD
// points at Spare, but the register called WORD must win.
const HSL_Register_Alias test_aliases[] = {{"COUNTER", 3}, {"HALF", 2}, {"WORD", 4}};

class HslMachineTest : public ::testing::Test {
protected:
  // Declared before description_, which stores its address; machine_ comes last because it points
  // to the description.
  Intel_Instruction_Set instruction_set_;
  HSL_Machine_Description description_{
      "test", test_groups, 2, test_registers, 6, 3, &instruction_set_, test_aliases, 3};
  HSL_Machine machine_{&description_, 77};
};

TEST_F(HslMachineTest, RegistersByNumberAndByName) {
  struct Case {
    const char *name;
    const char *found;
  };
  // Covers case folding, trimmed spaces and aliases. A prefix, a blank name and a trailing tab
  // must find nothing.
  const Case by_name[] = {
      {"WORD", "WORD"}, {" word ", "WORD"}, {"low", "LOW"},      {"COUNTER", "PC"},
      {"half", "LOW"},  {"spare", "Spare"}, {"XYZ", nullptr},    {"", nullptr},
      {"   ", nullptr}, {"WOR", nullptr},   {"WORD\t", nullptr},
  };
  for (const Case &c : by_name) {
    const HSL_Register *reg = machine_.find_register(c.name);
    if (c.found == nullptr) {
      EXPECT_EQ(reg, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(reg, nullptr) << c.name;
    EXPECT_EQ(reg->name(), c.found) << c.name;
  }
  // In order of number, so LOW comes before HIGH, unlike in the table.
  const char *by_number[] = {"WORD", "LOW", "HIGH", "PC", "Spare", "LOOSE"};
  for (uint32_t n = 0; n < 6; ++n) {
    ASSERT_NE(machine_.register_at(n), nullptr) << n;
    EXPECT_EQ(machine_.register_at(n)->name(), by_number[n]);
    EXPECT_EQ(machine_.register_at(n)->number(), n);
  }
  EXPECT_EQ(machine_.register_at(6), nullptr);
  EXPECT_EQ(machine_.register_at(0xFFFFFFFF), nullptr);
  EXPECT_EQ(description_.register_at_position(1)->name(), "HIGH");
  EXPECT_EQ(description_.register_at_position(6), nullptr);
}

TEST_F(HslMachineTest, ParentsGroupsAndTheProgramCounter) {
  const HSL_Register *word = machine_.register_at(0);
  ASSERT_EQ(word->children().size(), 2u);
  // Children keep table order, not number order.
  EXPECT_EQ(word->children()[0]->name(), "HIGH");
  EXPECT_EQ(word->children()[1]->name(), "LOW");
  EXPECT_EQ(machine_.register_at(1)->parent(), word);
  // LOOSE names parent 9 but is itself at position 5, so it gets no parent.
  EXPECT_EQ(machine_.register_at(5)->parent(), nullptr);
  const auto &groups = *machine_.register_groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->name(), "Main");
  EXPECT_TRUE(groups[0]->is_general_purpose());
  EXPECT_FALSE(groups[1]->is_general_purpose());
  ASSERT_EQ(groups[0]->registers().size(), 2u);
  EXPECT_EQ(groups[0]->registers()[0], word);
  EXPECT_EQ(groups[0]->registers()[1]->name(), "Spare");
  ASSERT_EQ(groups[1]->registers().size(), 1u);
  EXPECT_EQ(groups[1]->registers()[0], machine_.program_counter());
  EXPECT_EQ(machine_.program_counter()->name(), "PC");
  EXPECT_TRUE(machine_.program_counter()->is_instruction_pointer());
  EXPECT_EQ(machine_.instruction_set(), &instruction_set_);
  EXPECT_EQ(machine_.context_word(), 77u);
  // Shares the description but is built without the 77, which is enough to make the machines
  // unequal.
  HSL_Machine other(&description_);
  EXPECT_TRUE(machine_ == machine_);
  EXPECT_FALSE(machine_ == other);
  // Without a description the queries must give nullptr rather than fail.
  other.set_description(nullptr);
  EXPECT_EQ(other.instruction_set(), nullptr);
  EXPECT_EQ(other.register_at(0), nullptr);
  EXPECT_EQ(other.find_register("WORD"), nullptr);
}

} // namespace
