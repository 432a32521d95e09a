// The step command where a step into a call lands outside the step's ranges:
// a method the object-model evaluator resolves, a jump thunk, or a stop, over
// scripted code bytes and the real i386 decoder.
#include "stepping_support.hpp"

#include "eval/tov_evaluator.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_range.hpp"
#include "idsl/thread_command.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t base = 0x1000;
// call base + 0x80, then nops.
constexpr uint32_t callee = base + 0x80;
constexpr uint32_t after_call = base + 5;

// Resolves every call to the method it is given; records the threads asked.
class Method_Evaluator : public TovEvaluator {
public:
  uint16_t setActive(uint16_t) override { return 1; }
  void isObject(const Tov_Thread_Record *, uint32_t, uint16_t *) override {}
  void buildTypeTree(const Tov_Thread_Record *, uint32_t, TovTypeScope *, DbgTypeId *,
                     Tov_Status *) override {}
  uint16_t locateWithValues(TovTypeScope *, DbgTypeId, uint32_t *) override { return 0; }
  uint16_t locateInObject(const Tov_Thread_Record *, uint32_t, TovTypeScope *, DbgTypeId,
                          uint32_t *) override {
    return 0;
  }
  uint16_t locate(TovTypeScope *, DbgTypeId, DbgTypeId, uint32_t *) override { return 0; }
  uint16_t className(const Tov_Thread_Record *, uint32_t, char *, uint32_t) override { return 0; }
  uint16_t resolveMethod(Thread_Interface *thread, uint32_t *address) override {
    asked.push_back(thread);
    *address = method;
    return answer;
  }
  void releaseTypes() override {}

  uint16_t answer = 0;
  uint32_t method = 0;
  std::vector<void *> asked;
};

class Object_Model_Process : public Step_Process {
public:
  TovEvaluator *tov_evaluator() override { return evaluator; }
  uint32_t thunk_target(uint32_t address, uint32_t &target) override {
    thunks_asked.push_back(address);
    if (!thunk)
      return 0;
    target = *thunk;
    return 1;
  }
  TovEvaluator *evaluator = nullptr;
  std::optional<uint32_t> thunk;
  std::vector<uint32_t> thunks_asked;
};

struct Into_Call_Case {
  const char *what;
  bool has_evaluator;
  uint16_t resolved; // the evaluator's answer
  uint32_t method;   // the address it gives
  std::optional<uint32_t> thunk;
  bool thunk_asked;
  std::set<uint32_t> exit, in_range;
  uint8_t step_mode;      // afterwards
  std::string last_event; // of the stepping thread
  bool other_frozen;      // afterwards
  bool still_pending;
};

TEST(Step_Into_Call, WhereAStepIntoACallGoesOn) {
  const uint32_t method = base + 0xC0;
  const uint32_t thunk = base + 0xA0;
  const std::string single_step = "step 2";
  const Into_Call_Case cases[] = {
      {"the evaluator resolves the method: run on to it",
       true,
       1,
       method,
       std::nullopt,
       false,
       {method},
       {},
       3,
       "continue",
       true,
       true},
      {"a resolved method there is a thunk's target is still the method's",
       true,
       1,
       method,
       thunk,
       false,
       {method},
       {},
       3,
       "continue",
       true,
       true},
      {"the method resolved is where the thread stands: the thunk is asked",
       true,
       1,
       callee,
       thunk,
       true,
       {},
       {thunk},
       2,
       "continue",
       true,
       true},
      {"nothing resolved: the thunk's target",
       true,
       0,
       method,
       thunk,
       true,
       {},
       {thunk},
       2,
       "continue",
       true,
       true},
      {"no evaluator: the thunk's target",
       false,
       1,
       method,
       thunk,
       true,
       {},
       {thunk},
       2,
       "continue",
       true,
       true},
      {"a thunk to where the thread stands: one more instruction",
       false,
       0,
       0,
       callee,
       true,
       {},
       {},
       2,
       single_step,
       true,
       true},
      {"neither: the step ends here", true, 0, 0, std::nullopt, true, {}, {}, 2, "", false, false},
  };
  for (const Into_Call_Case &c : cases) {
    SCOPED_TRACE(c.what);
    Step_Machine machine;
    Object_Model_Process process;
    Method_Evaluator evaluator;
    evaluator.answer = c.resolved;
    evaluator.method = c.method;
    if (c.has_evaluator)
      process.evaluator = &evaluator;
    process.thunk = c.thunk;
    process.add_section(base, 0x100);
    std::vector<uint8_t> code(0x100, 0x90);
    const std::vector<uint8_t> call = {0xE8, 0x7B, 0x00, 0x00, 0x00};
    std::copy(call.begin(), call.end(), code.begin());
    process.space().put(base, code);
    auto *thread = new Step_Thread(&process, &machine.machine, base);
    auto *other = new Step_Thread(&process, &machine.machine, base, "2");
    process.threads().append(thread);
    process.threads().append(other);

    // Step into the call: one instruction, and a return stop after it.
    Address_Location start(&process.space(), Unsigned_Bits(base));
    Location_Range range(start, Unsigned_Bits(5u));
    ASSERT_EQ(thread->step_range({&range}, 2, 0, nullptr), 0u);
    ASSERT_EQ(thread->pc_is_call(), 1u);
    ASSERT_EQ(planted(*process.space().patch_manager())[Patch_Manager::call_return],
              (std::set<uint32_t>{after_call}));

    // The single step ends at the callee, outside the range.
    thread->pc = callee;
    thread->invalidate_location();
    thread->events.clear();
    other->events.clear();
    process.pending_command()->stopped_at_patch(thread, 1);

    auto stops = planted(*process.space().patch_manager());
    EXPECT_EQ(stops[Patch_Manager::exit], c.exit);
    EXPECT_EQ(stops[Patch_Manager::in_range], c.in_range);
    // The return stop of the call stays for the way back.
    EXPECT_EQ(stops[Patch_Manager::call_return], (std::set<uint32_t>{after_call}));
    EXPECT_EQ(thread->step_mode(), c.step_mode);
    if (c.last_event.empty())
      EXPECT_TRUE(thread->events.empty());
    else
      ASSERT_FALSE(thread->events.empty());
    if (!thread->events.empty())
      EXPECT_EQ(thread->events.back().substr(0, c.last_event.size()), c.last_event);
    // The other thread stays frozen while the step goes on.
    EXPECT_EQ(thread->others_all_frozen(), c.other_frozen ? 1u : 0u);
    EXPECT_EQ(process.has_pending_command(), c.still_pending ? 1u : 0u);
    if (c.has_evaluator)
      EXPECT_EQ(evaluator.asked, (std::vector<void *>{thread}));
    EXPECT_EQ(process.thunks_asked,
              c.thunk_asked ? std::vector<uint32_t>{callee} : std::vector<uint32_t>{});
  }
}

} // namespace
