// A debuggee module and its parts.
#include "model/debuggee_module.hpp"
#include "model/debuggee_part.hpp"
#include "sui_fixture.hpp"

#include <memory>

namespace {

// Makes modules in a TestProcess and checks how they join and leave it and how they keep their
// parts. The designation and part names come from answers scripted in SetUp. A module takes itself
// out of its process when destroyed, so the process has to outlive it.
class Module : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_module_designation 0 \"MOD17\"\n"
                                   "answer dbs_part_name_from_id 0 \"PART\"\n"));
  }
  TestProcess process;
};

TEST_F(Module, AModuleJoinsItsProcessUnderItsDesignation) {
  {
    DebuggeeModule module(process, 17);
    EXPECT_EQ(module.designation(), "MOD17");
    EXPECT_EQ(process.findModule(17), &module);
  }
  EXPECT_EQ(process.findModule(17), nullptr);
}

TEST_F(Module, APartIsMadeOnce) {
  DebuggeeModule module(process, 1);
  DebuggeePart &first = module.findOrAddPart(5);
  DebuggeePart &again = module.findOrAddPart(5);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(first.name(), "PART");
  EXPECT_EQ(&first.module(), &module);
  EXPECT_EQ(module.partCount(), 1u);
  EXPECT_TRUE(module.hasPart(5));
  // Part 9 was never added, so removing it changes nothing.
  module.removePart(9);
  EXPECT_EQ(module.partCount(), 1u);
  module.removePart(5);
  EXPECT_FALSE(module.hasPart(5));
  EXPECT_EQ(module.partCount(), 0u);
  // Two lookups of part 5 cost one name query.
  EXPECT_EQ(callCount("dbs_part_name_from_id("), 1u);
}

TEST_F(Module, DestroyingAModuleDestroysEveryPart) {
  auto module = std::make_unique<DebuggeeModule>(process, 2);
  for (uint16_t id = 1; id <= 150; ++id)
    module->findOrAddPart(id);
  EXPECT_EQ(module->partCount(), 150u);
  module.reset();
  EXPECT_EQ(process.moduleCount(), 0u);
}

} // namespace
