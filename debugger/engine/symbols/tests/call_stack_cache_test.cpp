// The evaluators' call-stack cache over a scripted frame source: lazy
// building, the counts, dropping per thread and per process.
#include "eval/call_stack_cache.hpp"
#include "eval/evaluation_context.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/stack_frame.hpp"
#include "program_debuggee_fakes.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

class Counted_Context : public Evaluation_Context {
public:
  explicit Counted_Context(int &alive) : alive_(alive) { ++alive_; }
  ~Counted_Context() override { --alive_; }
  Scope_Node *scope() override { return nullptr; }
  uint32_t evaluate(Program_Thread *) override { return 0; }

private:
  int &alive_;
};

// Frame i of a thread has first address 0x1000 * (i + 1) and frame base
// 0x100 * (i + 1); a thread has a given number of frames, and frames whose
// index is in `no_scope` get no context.
class Scripted_Frames : public Call_Stack_Source {
public:
  explicit Scripted_Frames(Address_Space *space) : space_(space) {}
  uint16_t frame(Program_Thread &thread, Stack_Frame &frame, uint32_t index) override {
    asked.push_back(index);
    if (unreadable.count(index) != 0 || index >= frames[&thread])
      return 6;
    frame.set(space_, Unsigned_Bits(0x1000 * (index + 1)), Unsigned_Bits(0x401000 + index),
              Unsigned_Bits(0x2000 + index), Unsigned_Bits(0x100 * (index + 1)), 0, 1);
    return 0;
  }
  std::unique_ptr<Evaluation_Context> context_for(Program_Thread &,
                                                  const Stack_Frame &frame) override {
    if (no_scope.count(frame.first()->address().low_word() / 0x1000 - 1) != 0)
      return nullptr;
    return std::make_unique<Counted_Context>(alive);
  }

  std::map<Program_Thread *, uint32_t> frames;
  std::set<uint32_t> unreadable;
  std::set<uint32_t> no_scope;
  std::vector<uint32_t> asked;
  int alive = 0;

private:
  Address_Space *space_;
};

class Call_Stack_Cache_Test : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : {"t1", "t2", "t3"})
      wrapper_.thread_added(process_.start_thread(name), 0);
    t1 = wrapper_.threads()[0];
    t2 = wrapper_.threads()[1];
    t3 = wrapper_.threads()[2];
    frames.frames[t1] = 3;
    frames.frames[t2] = 1;
  }

  Scripted_Process process_{"9"};
  Program_Process wrapper_{nullptr, &process_};
  Scripted_Frames frames{process_.address_space()};
  Call_Stack_Cache cache{&frames};
  Program_Thread *t1 = nullptr;
  Program_Thread *t2 = nullptr;
  Program_Thread *t3 = nullptr;
};

TEST_F(Call_Stack_Cache_Test, TopEntryFirstThenTheRest) {
  Thread_Call_Stack *stack = cache.find_or_create(t1);
  EXPECT_EQ(stack->state(), Thread_Call_Stack::stale);
  EXPECT_EQ(cache.find_or_create(t1), stack) << "one stack per thread";
  const Call_Stack_Entry *top = stack->frame_at(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(frames.asked, (std::vector<uint32_t>{0})) << "only the top frame was read";
  EXPECT_EQ(stack->state(), Thread_Call_Stack::top_only);
  EXPECT_EQ(top->first_address, 0x1000u);
  EXPECT_EQ(top->frame_base, 0x100u);
  EXPECT_NE(top->context, nullptr);

  EXPECT_EQ(stack->frame_count(), 3u);
  EXPECT_EQ(frames.asked, (std::vector<uint32_t>{0, 1, 2, 3})) << "the rest from index 1";
  EXPECT_EQ(stack->frame_at(0), top) << "the top entry stays";
  EXPECT_EQ(stack->frame_at(2)->first_address, 0x3000u);
  EXPECT_EQ(stack->frame_at(5), nullptr);
  EXPECT_EQ(stack->frame_count(), 3u);
  EXPECT_EQ(frames.asked.size(), 4u) << "a complete stack is never read again";
  EXPECT_EQ(frames.alive, 3);
}

TEST_F(Call_Stack_Cache_Test, IndexPastTheEndBuildsTheWholeStack) {
  Thread_Call_Stack *stack = cache.find_or_create(t1);
  EXPECT_EQ(stack->frame_at(5), nullptr);
  EXPECT_EQ(stack->state(), Thread_Call_Stack::complete);
  EXPECT_EQ(stack->built(), 3u);
}

TEST_F(Call_Stack_Cache_Test, UnreadableTopFrameLeavesTopOnlyWithNoEntries) {
  frames.unreadable = {0};
  Thread_Call_Stack *stack = cache.find_or_create(t1);
  EXPECT_EQ(stack->frame_at(0), nullptr);
  EXPECT_EQ(stack->state(), Thread_Call_Stack::top_only);
  EXPECT_EQ(stack->built(), 0u);
  frames.unreadable.clear();
  EXPECT_EQ(stack->frame_count(), 2u) << "the complete build starts at index 1";
  EXPECT_EQ(frames.asked, (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(Call_Stack_Cache_Test, FrameWithoutScopeHasNoContext) {
  frames.no_scope = {1};
  Thread_Call_Stack *stack = cache.find_or_create(t1);
  ASSERT_EQ(stack->frame_count(), 3u);
  EXPECT_NE(stack->frame_at(0)->context, nullptr);
  EXPECT_EQ(stack->frame_at(1)->context, nullptr);
  EXPECT_EQ(stack->frame_at(1)->first_address, 0x2000u);
}

TEST_F(Call_Stack_Cache_Test, RemoveDropsOneThreadAndRebuildsLater) {
  Thread_Call_Stack *one = cache.find_or_create(t1);
  Thread_Call_Stack *two = cache.find_or_create(t2);
  Thread_Call_Stack *three = cache.find_or_create(t3);
  one->frame_count();
  two->frame_count();
  EXPECT_EQ(frames.alive, 4);
  cache.remove(t1);
  EXPECT_EQ(frames.alive, 1) << "the entries and their contexts are deleted";
  EXPECT_EQ(cache.find(t1), nullptr);
  EXPECT_EQ(cache.find(t2), two);
  EXPECT_EQ(cache.count(), 2u);
  cache.remove(t1); // nothing left to remove
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_EQ(cache.find(t3), three);

  frames.asked.clear();
  Thread_Call_Stack *again = cache.find_or_create(t1);
  EXPECT_EQ(again->frame_count(), 3u);
  EXPECT_EQ(frames.asked, (std::vector<uint32_t>{0, 1, 2, 3})) << "read again from the debuggee";
}

TEST_F(Call_Stack_Cache_Test, RemoveThreadsOfAProcess) {
  Scripted_Process other_process{"10"};
  Program_Process other{nullptr, &other_process};
  other.thread_added(other_process.start_thread("o"), 0);
  frames.frames[other.threads()[0]] = 2;
  for (Program_Thread *thread : {t1, t2, other.threads()[0]})
    cache.find_or_create(thread)->frame_count();
  cache.remove_threads_of(&wrapper_);
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_NE(cache.find(other.threads()[0]), nullptr);
  EXPECT_EQ(frames.alive, 2);
  cache.remove_threads_of(nullptr);
  EXPECT_EQ(cache.count(), 1u);
}

TEST_F(Call_Stack_Cache_Test, ClearMakesTheStackStale) {
  Thread_Call_Stack *stack = cache.find_or_create(t2);
  EXPECT_EQ(stack->frame_count(), 1u);
  stack->clear();
  EXPECT_EQ(stack->state(), Thread_Call_Stack::stale);
  EXPECT_EQ(frames.alive, 0);
  EXPECT_EQ(stack->frame_count(), 1u);
}

} // namespace
