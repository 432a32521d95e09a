// The hit-count rules of the trigger base.
#include "program/trigger.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Test_Trigger : public Trigger {
public:
  using Trigger::Trigger;
  uint16_t disable() override { return 0; }
  uint16_t enable() override { return 0; }
  bool operator==(const Trigger &other) const override { return &other == this; }
  uint32_t condition_holds(Thread *) override { return refuse_next ? (refuse_next = false, 0) : 1; }
  bool refuse_next = false;
};

// Stand-ins for thread objects: only their addresses are compared.
Thread *thread(int n) { return reinterpret_cast<Thread *>(static_cast<uintptr_t>(0x1000 * n)); }

std::vector<int> firing(Trigger &trigger, int hits, Thread *by = nullptr) {
  std::vector<int> out;
  for (int i = 1; i <= hits; ++i)
    if (trigger.hit(by) != 0)
      out.push_back(i);
  return out;
}

TEST(Trigger, HitTable) {
  struct Case {
    uint32_t maximum, from, to, every;
    std::vector<int> fired; // of ten hits
    uint32_t hits_counted;
  } cases[] = {
      {0, 1, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
      {0, 2, 0, 3, {2, 5, 8}, 10},
      {0, 1, 3, 1, {1, 2, 3}, 3},
      {2, 1, 0, 2, {1, 3}, 3},
      {0, 3, 0, 0, {3, 4, 5, 6, 7, 8, 9, 10}, 10},
      {0, 3, 0, 2, {3, 5, 7, 9}, 10},
      {0, 1, 4, 1, {1, 2, 3, 4}, 4},
  };
  for (const Case &c : cases) {
    Test_Trigger trigger(nullptr, nullptr, c.maximum, c.from, c.to, c.every);
    EXPECT_EQ(firing(trigger, 10), c.fired) << c.from << " " << c.every << " " << c.to;
    EXPECT_EQ(trigger.hit_count(), c.hits_counted);
  }
}

TEST(Trigger, FinishedByToAndMaximum) {
  Test_Trigger to(nullptr, nullptr, 0, 1, 3, 1);
  firing(to, 3);
  EXPECT_EQ(to.is_finished(), 1u);
  EXPECT_EQ(to.hit(nullptr), 0u);
  EXPECT_EQ(to.hit_count(), 3u) << "hit 4 is not counted";
  Test_Trigger maximum(nullptr, nullptr, 2, 1, 0, 2);
  firing(maximum, 3);
  EXPECT_EQ(maximum.is_finished(), 1u) << "hit 3 finishes it";
  EXPECT_EQ(maximum.fired_count(), 2u);
}

TEST(Trigger, ThreadRestriction) {
  Test_Trigger trigger(nullptr, thread(7), 0, 1, 0, 1);
  EXPECT_EQ(trigger.condition_trigger(), &trigger);
  EXPECT_EQ(trigger.hit(thread(8)), 0u);
  EXPECT_EQ(trigger.hit_count(), 0u) << "another thread's hit is not counted";
  EXPECT_EQ(trigger.hit(thread(7)), 1u);
  EXPECT_EQ(trigger.hit_count(), 1u);
}

TEST(Trigger, FailedConditionCountsTheHitOnly) {
  Test_Trigger trigger(nullptr, nullptr, 5, 1, 0, 1);
  trigger.refuse_next = true;
  EXPECT_EQ(trigger.hit(nullptr), 0u);
  EXPECT_EQ(trigger.hit_count(), 1u);
  EXPECT_EQ(trigger.fired_count(), 0u);
  EXPECT_EQ(trigger.hit(nullptr), 1u);
  EXPECT_EQ(trigger.fired_count(), 1u);
}

TEST(Trigger, ConditionTriggerOfTheForms) {
  Test_Trigger plain_counts(nullptr, nullptr, 0, 1, 0, 1);
  EXPECT_EQ(plain_counts.condition_trigger(), nullptr);
  Test_Trigger every_two(nullptr, nullptr, 0, 1, 0, 2);
  EXPECT_EQ(every_two.condition_trigger(), &every_two);
  Test_Trigger plain(nullptr, &every_two);
  EXPECT_EQ(plain.condition_trigger(), &every_two);
  EXPECT_EQ(firing(plain, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(plain.is_active()) << "not active until installed";
}

TEST(Trigger, RemoveClientTakesTheLaterEntry) {
  Test_Trigger trigger(nullptr, nullptr, 0, 1, 0, 1);
  auto *a = reinterpret_cast<Program_Event_Listener *>(uintptr_t{0x10});
  auto *b = reinterpret_cast<Program_Event_Listener *>(uintptr_t{0x20});
  trigger.clients().append(a);
  trigger.clients().append(b);
  trigger.clients().append(a);
  trigger.clients().append(b);
  trigger.remove_client(a);
  ASSERT_EQ(trigger.clients().count(), 3u);
  EXPECT_EQ(trigger.clients().at(0), a);
  EXPECT_EQ(trigger.clients().at(1), b);
  EXPECT_EQ(trigger.clients().at(2), b);
  trigger.remove_client(reinterpret_cast<Program_Event_Listener *>(uintptr_t{0x30}));
  EXPECT_EQ(trigger.clients().count(), 3u);
}

} // namespace
