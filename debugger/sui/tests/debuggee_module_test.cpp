// A debuggee module and its parts.
#include "debuggee_module.hpp"
#include "neighbour_fakes.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Module : public ::testing::Test {
protected:
  void SetUp() override { fakes::reset(); }
  TestProcess process;
};

TEST_F(Module, AModuleJoinsItsProcessUnderItsDesignation) {
  {
    DebuggeeModule module(process, 17);
    EXPECT_EQ(module.designation(), "MOD17");
    ASSERT_EQ(process.modules.count(17), 1u);
    EXPECT_EQ(process.modules[17], &module);
  }
  EXPECT_EQ(process.modules.count(17), 0u);
}

TEST_F(Module, APartIsMadeOnce) {
  DebuggeeModule module(process, 1);
  DebuggeePart &first = module.findOrAddPart(5);
  DebuggeePart &again = module.findOrAddPart(5);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(module.partCount(), 1u);
  EXPECT_EQ(fakes::liveParts(), 1);
  EXPECT_TRUE(module.hasPart(5));
  module.removePart(9);
  EXPECT_EQ(fakes::liveParts(), 1);
  module.removePart(5);
  EXPECT_FALSE(module.hasPart(5));
  EXPECT_EQ(fakes::liveParts(), 0);
}

TEST_F(Module, DestroyingAModuleDestroysEveryPart) {
  auto module = std::make_unique<DebuggeeModule>(process, 2);
  for (uint16_t id = 1; id <= 150; ++id)
    module->findOrAddPart(id);
  EXPECT_EQ(module->partCount(), 150u);
  EXPECT_EQ(fakes::liveParts(), 150);
  module.reset();
  EXPECT_EQ(fakes::liveParts(), 0);
  EXPECT_TRUE(process.modules.empty());
}

} // namespace
