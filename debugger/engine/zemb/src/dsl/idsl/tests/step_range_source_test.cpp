// Where a source-level step goes on after landing outside its ranges, over
// an image whose CodeView unit has a function with three statements.
#include "codeview_fixture.hpp"
#include "stepping_support.hpp"

#include "idsl/address_location.hpp"
#include "idsl/step_range_source.hpp"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t load_base = 0x00400000;
constexpr uint32_t text = 0x00401000;

// The unit covers .text offsets 0x10-0x3F: the function's entry code, then
// lines 2, 3 and 4 at 0x1C, 0x24 and 0x30. A second unit covers 0x60-0x6F,
// line 9 of its function at 0x60.
class Step_Range_Source_Test : public CodeView_Fixture {
protected:
  void SetUp() override {
    CodeView_Fixture::SetUp();
    CV_Unit unit;
    unit.segments = {{1, 0x10, 0x30}};
    unit.lines = cv::src_module({{"f.c", {{1, 0x10, 0x3F, {{0x1C, 2}, {0x24, 3}, {0x30, 4}}}}}});
    CV_Unit second;
    second.name = "second";
    second.segments = {{1, 0x60, 0x10}};
    second.lines = cv::src_module({{"g.c", {{1, 0x60, 0x6F, {{0x60, 9}}}}}});
    ASSERT_NE(image_with("NB09", {unit, second}), nullptr);
    module_ = new Module(&process_.space(), last_file(), 0, load_base);
    section_ =
        new Section(&process_.space(), 1, IString(".text"), 1, 0x20, 0x80, load_base, 0x1000);
    module_->add_section(section_);
    process_.space().add_module(module_);
    plain_ = process_.add_section(0x00500000, 0x100);
    // A call at the thread's address, so that a step starting there is one
    // that single-steps a call.
    process_.space().put(0x00600000, {0xE8, 0x00, 0x00, 0x00, 0x00, 0x90, 0x90});
    thread_ = new Step_Thread(&process_, &machine_.machine, 0x00600005);
    process_.threads().append(thread_);
  }
  // The thread in a step of the mode and flag; PC_IS_CALL when it started at
  // a call.
  void step_state(uint8_t mode, uint32_t flag, bool pc_is_call) {
    process_.clear_pending_command();
    thread_->pc = pc_is_call ? 0x00600000 : 0x00600005;
    thread_->invalidate_location();
    ASSERT_EQ(thread_->step_range({}, mode, flag, nullptr), 0);
    ASSERT_EQ(thread_->step_mode(), mode);
    ASSERT_EQ(thread_->pc_is_call(), pc_is_call ? 1u : 0u);
  }
  std::pair<uint32_t, uint32_t> next(Section &section, uint32_t address) {
    std::unique_ptr<Location_Range_Interface> range =
        source_->next_range(section, Unsigned_Bits(address), *thread_);
    if (range == nullptr)
      return {0, 0};
    return {range->start()->address().low_word(), range->length().low_word()};
  }

  Step_Machine machine_;
  Step_Process process_;
  Module *module_ = nullptr;
  Section *section_ = nullptr;
  Section *plain_ = nullptr;
  Step_Thread *thread_ = nullptr;
  std::unique_ptr<Step_Range_Source> source_ = make_run_command();
};

struct Landing {
  const char *what;
  uint8_t mode;
  uint32_t flag;
  bool pc_is_call;
  uint32_t address;
  std::pair<uint32_t, uint32_t> range;
};

TEST_F(Step_Range_Source_Test, Landings) {
  ASSERT_EQ(section_->has_debug_info(), 1u);
  const Landing cases[] = {
      {"at a function's entry: up to its first line", 2, 0, false, text + 0x10, {text + 0x10, 12}},
      {"inside the entry code", 2, 0, false, text + 0x14, {text + 0x14, 8}},
      {"at a statement's start after a call: stop", 2, 0, true, text + 0x24, {0, 0}},
      {"inside a statement after a call: to its end", 2, 0, true, text + 0x28, {text + 0x28, 8}},
      {"inside the last statement after a call: to the unit's end",
       3,
       0,
       true,
       text + 0x34,
       {text + 0x34, 0xC}},
      {"inside a statement without a call: stop", 2, 0, false, text + 0x28, {0, 0}},
      {"inside a statement with the flag: stop", 2, 1, true, text + 0x28, {0, 0}},
      // A compiler's helper beside a unit's functions: a step into it runs
      // through the code around it that no unit covers, not through the
      // section, whose lines would never end the step.
      {"before the units' code, mode 1: up to the first unit",
       1,
       0,
       false,
       text + 0x4,
       {text, 0x10}},
      {"between the units' code, mode 1: from the one to the other",
       1,
       0,
       false,
       text + 0x48,
       {text + 0x40, 0x20}},
      {"after the units' code, mode 1: to the section's end",
       1,
       0,
       false,
       text + 0x78,
       {text + 0x70, 0x10}},
      {"outside the units' code, mode 2: stop", 2, 0, false, text + 0x48, {0, 0}},
  };
  for (const Landing &c : cases) {
    SCOPED_TRACE(c.what);
    step_state(c.mode, c.flag, c.pc_is_call);
    EXPECT_EQ(next(*section_, c.address), c.range);
  }
}

TEST_F(Step_Range_Source_Test, CodeWithoutDebugDataIsRunThroughOnlyInMode1) {
  ASSERT_EQ(plain_->has_debug_info(), 0u);
  step_state(1, 0, false);
  EXPECT_EQ(next(*plain_, 0x00500010), std::make_pair(0x00500000u, 0x100u));
  step_state(2, 0, false);
  EXPECT_EQ(next(*plain_, 0x00500010), std::make_pair(0u, 0u));
  step_state(0, 0, true);
  EXPECT_EQ(next(*plain_, 0x00500010), std::make_pair(0u, 0u));
}

TEST_F(Step_Range_Source_Test, TheFallbackIsNone) {
  step_state(1, 0, true);
  EXPECT_EQ(source_->fallback_range(*section_, Unsigned_Bits(text + 0x28), *thread_), nullptr);
  EXPECT_EQ(source_->fallback_range(*plain_, Unsigned_Bits(0x00500010u), *thread_), nullptr);
}

// A line step through the thread: landing in the middle of line 3 after
// stepping a call runs on to the end of that line.
TEST_F(Step_Range_Source_Test, TheThreadAsksItOnLeavingItsRanges) {
  process_.clear_pending_command();
  process_.space().put(text, std::vector<uint8_t>(0x80, 0x90));
  thread_->pc = 0x00600000;
  thread_->invalidate_location();
  Address_Location at(&process_.space(), Unsigned_Bits(0x00600000u));
  Location_Range range(at, Unsigned_Bits(5u));
  ASSERT_EQ(thread_->step_range({&range}, 2, 0, make_run_command()), 0);
  ASSERT_EQ(thread_->pc_is_call(), 1u);
  EXPECT_EQ(thread_->should_stop_at(Unsigned_Bits(text + 0x28)), 0u);
  ASSERT_EQ(thread_->step_range_count(), 2u);
  EXPECT_EQ(thread_->step_range_at(1).start()->address().low_word(), text + 0x28);
  EXPECT_EQ(thread_->step_range_at(1).length().low_word(), 8u);
  EXPECT_EQ(thread_->should_stop_at(Unsigned_Bits(text + 0x30)), 1u);
}

} // namespace
