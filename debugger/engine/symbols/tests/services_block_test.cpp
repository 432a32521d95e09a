// The services block: the routines in table order, and its listeners, which
// drop the cached call stacks of threads and processes as the model changes.
#include "eval/call_stack_cache.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/evaluator_services.hpp"
#include "eval/scope_node.hpp"
#include "evaluator_manager_stub.hpp"
#include "host/engine_host_services.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/stack_frame.hpp"
#include "program_debuggee_fakes.hpp"

#include <gtest/gtest.h>

namespace {

class One_Frame : public Call_Stack_Source {
public:
  uint16_t frame(Program_Thread &thread, Stack_Frame &frame, uint32_t index) override {
    if (index != 0)
      return 6;
    frame.set(thread.process()->process()->address_space(), Unsigned_Bits(0x1000u),
              Unsigned_Bits(0u), Unsigned_Bits(0u), Unsigned_Bits(0x80u), 0, 1);
    return 0;
  }
  std::unique_ptr<Evaluation_Context> context_for(Program_Thread &, const Stack_Frame &) override {
    return nullptr;
  }
};

class Services_Block_Test : public ::testing::Test {
protected:
  void SetUp() override {
    program_ = model_.new_program();
    first_ = add_process(first_process_);
    first_->thread_added(first_process_.start_thread("a"), 0);
    first_->thread_added(first_process_.start_thread("b"), 0);
  }
  void TearDown() override {
    cache().clear();
    cache().set_source(nullptr);
  }
  Program_Process *add_process(Scripted_Process &process) {
    auto *wrapper = new Program_Process(program_, &process);
    program_->processes().append(wrapper);
    return wrapper;
  }
  static Call_Stack_Cache &cache() { return Call_Stack_Cache::process_cache(); }
  // Builds the stacks of the threads under the scripted frames.
  void build(std::initializer_list<Program_Thread *> threads) {
    cache().set_source(&frames_);
    for (Program_Thread *thread : threads)
      cache().find_or_create(thread)->frame_count();
  }

  // The processes outlive the model, whose wrappers let go of them.
  Scripted_Process first_process_{"1"};
  Scripted_Process later_process_{"2"};
  Engine_Host_Services host_{nullptr};
  Program_Model model_{&host_, nullptr};
  Debuggee_Program *program_ = nullptr;
  Program_Process *first_ = nullptr;
  One_Frame frames_;
  Stub_Evaluator_Manager manager_;
};

TEST_F(Services_Block_Test, TableHoldsTheRoutinesAndTheOwnerIsTheManager) {
  Evaluator_Services services(&manager_, &model_);
  EXPECT_EQ(Evaluator_Services::owner(), &manager_);
  EXPECT_EQ(static_cast<void *>(services.table()), static_cast<void *>(services.block()));
  const DbgExprServiceTable &table = *services.table();
  const void *const *slots = reinterpret_cast<const void *const *>(&table);
  for (size_t i = 0; i < sizeof(DbgExprServiceTable) / sizeof(void *); ++i)
    EXPECT_NE(slots[i], nullptr) << "routine " << i;
  for (void *listener : services.block()->listeners)
    EXPECT_NE(listener, nullptr);
  uint8_t buffer[4];
  uint32_t count = 0;
  EXPECT_EQ(table.DbgExprReadMemory(nullptr, 0, 4, buffer, &count), 2);
}

TEST_F(Services_Block_Test, ProcessStopDropsEachThreadsStack) {
  Evaluator_Services services(&manager_, &model_);
  Program_Thread *a = first_->threads()[0];
  Program_Thread *b = first_->threads()[1];
  build({a, b});
  ASSERT_EQ(cache().count(), 2u);
  a->process_stopped(nullptr);
  EXPECT_EQ(cache().find(a), nullptr);
  EXPECT_NE(cache().find(b), nullptr);
}

TEST_F(Services_Block_Test, ProcessNoticeDropsItsThreadsOnly) {
  Evaluator_Services services(&manager_, &model_);
  Program_Process *later = add_process(later_process_);
  model_.notify_process_added(later, 0); // registers with a process that joins
  later->thread_added(later_process_.start_thread("c"), 0);
  Program_Thread *c = later->threads()[0];
  Program_Thread *a = first_->threads()[0];
  build({a, c});
  uint32_t word = 0;
  first_->notice(1, &word);
  EXPECT_EQ(cache().find(a), nullptr);
  EXPECT_NE(cache().find(c), nullptr);
  c->process_stopped(nullptr);
  EXPECT_EQ(cache().find(c), nullptr) << "a thread that joined later carries the listener";
}

TEST_F(Services_Block_Test, RemovedThreadTakesItsStackAlong) {
  Evaluator_Services services(&manager_, &model_);
  Program_Thread *b = first_->threads()[1];
  build({b});
  first_->thread_removed(b->thread(), 0);
  EXPECT_EQ(cache().count(), 0u);
}

// A process that ends takes the stacks of its own threads along; the other processes keep theirs.
TEST_F(Services_Block_Test, RemovedProcessTakesOnlyItsStacksAlong) {
  Evaluator_Services services(&manager_, &model_);
  Program_Process *later = add_process(later_process_);
  model_.notify_process_added(later, 0);
  later->thread_added(later_process_.start_thread("c"), 0);
  Program_Thread *a = first_->threads()[0];
  Program_Thread *c = later->threads()[0];
  build({a, c});
  model_.announce_process_removed(later, 0);
  EXPECT_EQ(cache().find(c), nullptr);
  EXPECT_NE(cache().find(a), nullptr);
}

// The host's manager, first asked for by a caller that names no model (as the
// capability request at initialize does), follows the model made with the host:
// the stack read at one stop goes when the process stops again.
TEST_F(Services_Block_Test, TheHostsManagerFollowsTheModelMadeWithTheHost) {
  ASSERT_NE(host_.evaluator_manager(nullptr), nullptr);
  Program_Thread *a = first_->threads()[0];
  build({a});
  a->process_stopped(nullptr);
  EXPECT_EQ(cache().find(a), nullptr);
}

// A model names itself to its host while it lives.
TEST(Host_Program_Model, AModelIsTheHostsWhileItLives) {
  Engine_Host_Services host(nullptr);
  {
    Program_Model model(&host, nullptr);
    EXPECT_EQ(host.program_model(), &model);
  }
  EXPECT_EQ(host.program_model(), nullptr);
}

TEST_F(Services_Block_Test, DropThreadStackReachesTheCache) {
  Evaluator_Services services(&manager_, &model_);
  Program_Thread *a = first_->threads()[0];
  build({a});
  services.drop_thread_stack(a);
  EXPECT_EQ(cache().count(), 0u);
}

TEST_F(Services_Block_Test, FrameContextsStandForTheirScopeThreadAndProgram) {
  EXPECT_EQ(make_frame_context(nullptr, program_, first_->threads()[0]), nullptr);
  Scope_Node scope;
  std::unique_ptr<Evaluation_Context> context =
      make_frame_context(&scope, program_, first_->threads()[0]);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->scope(), &scope);
  EXPECT_EQ(context->thread_object(), first_->threads()[0]);
  EXPECT_EQ(context->thread_word(), first_);
  EXPECT_EQ(context->program_object(), program_);
}

} // namespace
