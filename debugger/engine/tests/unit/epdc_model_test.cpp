// The EPDC model: tables made on demand, change collection, the debuggee
// link, storage monitors and the loaded-parts cache, over the fakes.
#include "model_fixture.hpp"

#include "engine_fakes.hpp"

#include "epdc/session/epdc_command.hpp"
#include "idsl/exception_kind.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/program_loader.hpp"
#include "model/program/reply_sender.hpp"

#include <gtest/gtest.h>

namespace {

// Runs the model against fakes that write the calls they receive into a shared log, so tests can
// compare the order of calls as well as the results. Tables come into being when first asked for,
// while the existing_ accessors only look. Changes reach the session's lists and the request queue
// only while the model is collecting. Debuggees are locals of the tests that use them, so several
// tests detach them with set_debuggee(nullptr) before they go out of scope.
CUL_Byte_List bytes(std::initializer_list<uint8_t> values) {
  CUL_Byte_List list;
  for (uint8_t v : values)
    list.append(v);
  return list;
}

class EPDC_Model_Test : public Model_Fixture {};

TEST_F(EPDC_Model_Test, StateChangesPostOnlyWhileCollecting) {
  Fake_Program_Thread controller;
  model->program()->thread_created(&controller);
  model->breakpoint_table();
  model->clear_execution_state();
  model->set_execution_state(1);
  // Setting a state that is already set posts nothing, so one request waits after both calls.
  model->set_execution_state(1);
  EXPECT_EQ(queue.waiting(), 1u);

  model->stop_collecting();
  // Cleared first, so the 0 read below shows that the set was ignored, not merely that no request
  // was posted.
  model->clear_execution_state();
  model->set_execution_state(1);
  EXPECT_EQ(queue.waiting(), 1u);
  EXPECT_EQ(model->execution_state(), 0u);
  model->program()->note_thread_change(model->program()->find_thread(1));
  Fake_Breakpoint breakpoint(1, nullptr, nullptr);
  model->breakpoint_table()->note_change(&breakpoint);
  EXPECT_TRUE(session->thread_list->noted.empty());
  EXPECT_TRUE(session->breakpoint_list->noted.empty());

  model->start_collecting();
  // Starting again does not bring back the state refused while stopped; it must be set anew, which
  // posts the second request.
  EXPECT_EQ(model->execution_state(), 0u);
  model->set_execution_state(1);
  EXPECT_EQ(queue.waiting(), 2u);
}

TEST_F(EPDC_Model_Test, StartCollectingRecordsEveryTableInOrder) {
  Fake_Program_Thread first, second, third;
  EPDC_Program *program = model->program();
  program->thread_created(&first);
  program->thread_created(&second);
  program->thread_created(&third);
  // Thread 2 ends before collecting stops, so it must be absent from both the stop and the start
  // sequence.
  program->thread_ended(&second, 0);
  auto module = std::make_unique<Fake_Module>(1, &log);
  Fake_Module *m = module.get();
  m->add_part(1);
  m->add_part(2);
  model->part_table()->add_module(std::move(module));
  EPDC_Breakpoint_Table *table = model->breakpoint_table();
  auto live = std::make_unique<Fake_Breakpoint>(1, table, &log);
  auto gone = std::make_unique<Fake_Breakpoint>(2, table, &log);
  // Ownership moves to the table below, so plain pointers are kept for the state checks.
  Fake_Breakpoint *live_bp = live.get();
  Fake_Breakpoint *gone_bp = gone.get();
  table->add_or_replace(std::move(live));
  table->add_or_replace(std::move(gone));
  live_bp->set_state(0x0800);
  // The 0x8000 bit marks the breakpoint that start_collecting() must pass over. It stays 0x8800
  // and is not noted, while the live one goes from 0x0800 to 0x4800.
  gone_bp->set_state(0x8800);
  model->open_storage();
  model->open_storage();
  // Asking for the table also makes it; the monitor entries in both logs depend on that.
  ASSERT_NE(model->monitor_table(), nullptr);

  model->stop_collecting();
  // Storage monitors are told newest first, 2 before 1, and the same order holds when collecting
  // starts again.
  EXPECT_EQ(log, (Call_Log{"thread 2 gone", "monitors off", "thread 1 registers off",
                           "thread 1 stack stop", "thread 3 registers off", "thread 3 stack stop",
                           "storage 2 stop collecting", "storage 1 stop collecting"}));
  // Building the tables above may already have noted items. Emptying the lists leaves only what
  // start_collecting() adds.
  for (auto *list :
       std::initializer_list<EPDC_Change_List *>{session->thread_list, session->module_list,
                                                 session->part_list, session->breakpoint_list})
    list->clear_items();
  log.clear();

  model->start_collecting();
  // The log writes flags in decimal: the module's 64 is the 0x40 read back below, and a part's 40
  // is 0x28, whose bits are within the final 0x2A.
  EXPECT_EQ(log, (Call_Log{"thread 1 registers start", "thread 1 stack start",
                           "thread 3 registers start", "thread 3 stack start", "module 1 flags 64",
                           "part 1 flags 0", "part 1 flags 40", "part 2 flags 0", "part 2 flags 40",
                           "storage 2 start", "storage 1 start", "monitors start"}));
  std::vector<uint32_t> threads;
  for (EPDC_Thread *t : session->thread_list->noted)
    threads.push_back(t->identifier());
  EXPECT_EQ(threads, (std::vector<uint32_t>{1, 3}));
  ASSERT_EQ(session->module_list->noted.size(), 1u);
  EXPECT_EQ(session->module_list->noted[0], m);
  EXPECT_EQ(m->flags(), 0x40);
  EXPECT_EQ(m->parts()[0]->flags(), 0x2A);
  ASSERT_EQ(session->breakpoint_list->noted.size(), 1u);
  EXPECT_EQ(session->breakpoint_list->noted[0], live_bp);
  EXPECT_EQ(live_bp->state(), 0x4800);
  EXPECT_EQ(gone_bp->state(), 0x8800);
}

TEST_F(EPDC_Model_Test, TheSeventhLoadedPartUnloadsTheFirst) {
  Fake_Module module(1, &log);
  std::vector<EPDC_Part *> parts;
  for (uint32_t id = 1; id <= 7; ++id)
    parts.push_back(module.add_part(id));
  for (int i = 0; i < 6; ++i)
    model->note_loaded_part(parts[i]);
  // Noting a part again neither adds a second entry nor makes it newer. Part 1 stays at the front
  // and is the one unloaded when the seventh arrives.
  model->note_loaded_part(parts[0]);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(model->loaded_parts().size(), 6u);
  model->note_loaded_part(parts[6]);
  EXPECT_EQ(log, Call_Log{"part 1 unload"});
  EXPECT_EQ(model->loaded_parts().front(), parts[1]);
  EXPECT_EQ(model->loaded_parts().back(), parts[6]);
  // Forgetting a module's parts only drops them from the cache; the log still holds the single
  // earlier unload.
  model->forget_module_parts(&module);
  EXPECT_TRUE(model->loaded_parts().empty());
  EXPECT_EQ(log.size(), 1u);
}

struct Debuggee_Case {
  bool mode5;
  uint32_t heap_setting;
  const char *listener_call;
  // Expected in the order sent: setting words 6, 5, 4. With mode5 the first value is 2 in place of
  // the 60 held in word 6.
  std::vector<uint32_t> settings;
};

TEST_F(EPDC_Model_Test, SetDebuggeeAppliesFiltersHeapCheckAndSettings) {
  for (const Debuggee_Case &c : {Debuggee_Case{false, 1, "add state listener", {60, 50, 40}},
                                 Debuggee_Case{true, 0, "remove state listener", {2, 50, 40}}}) {
    // Each case has a session and model of its own, over the root and queue of the fixture.
    Test_Session s(&root, &queue, c.mode5);
    EPDC_Model *m = s.create_model();
    Engine_Capabilities *caps = s.capabilities();
    // Filters are the kinds with a choice of actions.
    Exception_Kind a(IString("A"), 0xA, 0, 2, bytes({2, 5}));
    Exception_Kind b(IString("B"), 0xB, 0, 5, bytes({2, 5}));
    Fake_Debuggee_OS system;
    system.kinds = {&a, &b};
    caps->set_exception_filters(&system);
    // State 1 selects action 5 and state 0 action 2. Both differ from the 2 and 5 the kinds were
    // built with, so the check shows that the states decide.
    caps->exception_states() = {1, 0};
    caps->set_setting_word(3, c.heap_setting);
    caps->set_setting_word(4, 40);
    caps->set_setting_word(5, 50);
    caps->set_setting_word(6, 60);
    Fake_Program_Process debuggee(nullptr, &log);
    // With a check pending, set_debuggee() adds the state listener if setting word 3 is 1 and
    // removes it if it is 0, then clears the mark.
    m->set_heap_check_pending(true);
    log.clear();
    m->set_debuggee(&debuggee);
    EXPECT_EQ(debuggee.actions, (std::vector<std::pair<uint32_t, uint32_t>>{{0xA, 5}, {0xB, 2}}));
    // The states came from the capabilities and were applied without being stored in the model.
    EXPECT_TRUE(m->exception_states().empty());
    EXPECT_EQ(log, Call_Log{c.listener_call});
    EXPECT_FALSE(m->heap_check_pending());
    EXPECT_EQ(debuggee.settings, c.settings);

    // Without a pending check the listener is left alone.
    log.clear();
    m->set_debuggee(&debuggee);
    EXPECT_TRUE(log.empty());
    // The debuggee is destroyed before the session at the end of the round, so the listener and
    // the link to it are dropped first.
    m->program()->unwatch_storage_usage();
    m->set_debuggee(nullptr);
  }
}

TEST_F(EPDC_Model_Test, TheStatesOfBothChancesOfACodeGoToTheirOwnKinds) {
  // Both kinds have the same code and differ in the chance, 0 or 1. A check by code could not tell
  // them apart, so the actions are compared by kind.
  Exception_Kind first(IString("V"), 0xC0000005, 0, 2, bytes({2, 5}));
  Exception_Kind last(IString("V (last chance)"), 0xC0000005, 1, 5, bytes({2, 5}));
  Fake_Debuggee_OS system;
  system.kinds = {&first, &last};
  session->capabilities()->set_exception_filters(&system);
  Fake_Program_Process debuggee;
  model->set_debuggee(&debuggee);
  // Attaching may already have applied actions; only those from the next call count.
  debuggee.kind_actions.clear();
  model->set_exception_states({1, 0});
  using Actions = std::vector<std::pair<const Exception_Kind *, uint32_t>>;
  EXPECT_EQ(debuggee.kind_actions, (Actions{{&first, 5}, {&last, 2}}));
  model->set_debuggee(nullptr);
}

TEST_F(EPDC_Model_Test, ExceptionStatesApplyUpToTheCodesAndAreKeptWhole) {
  Exception_Kind a(IString("A"), 0xA, 0, 2, bytes({2, 5}));
  Fake_Debuggee_OS system;
  system.kinds = {&a};
  session->capabilities()->set_exception_filters(&system);
  // No debuggee is attached yet, so the states are just kept. There are three for a single filter,
  // and the surplus is neither cut off nor refused.
  model->set_exception_states({0, 1, 1});
  EXPECT_EQ(model->exception_states(), (std::vector<uint32_t>{0, 1, 1}));
  Fake_Program_Process debuggee;
  model->set_debuggee(&debuggee);
  debuggee.actions.clear();
  model->set_exception_states({1, 0, 0});
  // Only the first state has a filter to go with: one action is sent although three states are
  // stored.
  EXPECT_EQ(debuggee.actions, (std::vector<std::pair<uint32_t, uint32_t>>{{0xA, 5}}));
  EXPECT_EQ(model->exception_states(), (std::vector<uint32_t>{1, 0, 0}));
  model->set_debuggee(nullptr);
}

TEST_F(EPDC_Model_Test, ForgetAndResetDropTheTables) {
  Fake_Debuggee_Program process(&log), other;
  Fake_Program_Process debuggee;
  Fake_Module module(1, &log);
  model->set_process(&process);
  model->set_debuggee(&debuggee);
  model->part_table();
  model->open_storage();
  model->note_loaded_part(module.add_part(1));
  log.clear();

  // The process given is not the model's own. The loaded parts are dropped all the same, but the
  // part table, process and storage stay.
  model->forget_process(&other);
  EXPECT_TRUE(model->loaded_parts().empty());
  EXPECT_NE(model->existing_part_table(), nullptr);
  EXPECT_EQ(model->process(), &process);
  EXPECT_TRUE(log.empty());

  model->reset();
  // Storage is stopped and destroyed before the debuggee is released. The process survives a
  // reset; the debuggee link does not.
  EXPECT_EQ(log, (Call_Log{"storage 1 stop", "storage 1 gone", "release debuggee"}));
  EXPECT_EQ(model->existing_part_table(), nullptr);
  EXPECT_EQ(model->existing_program(), nullptr);
  EXPECT_EQ(model->existing_breakpoint_table(), nullptr);
  EXPECT_EQ(model->process(), &process);
  EXPECT_EQ(model->debuggee(), nullptr);

  model->set_debuggee(&debuggee);
  // This time it is the model's own process, so both the process and the debuggee link are
  // cleared.
  model->forget_process(&process);
  EXPECT_EQ(model->process(), nullptr);
  EXPECT_EQ(model->debuggee(), nullptr);
}

TEST_F(EPDC_Model_Test, StorageIdentifiersAreNeverReused) {
  EPDC_Storage *first = model->open_storage();
  EPDC_Storage *second = model->open_storage();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->identifier(), 1u);
  EXPECT_EQ(second->identifier(), 2u);
  // Closing hands the storage to the caller, so second stays valid while closed holds it, and the
  // log shows a stop without a gone.
  std::unique_ptr<EPDC_Storage> closed = model->close_storage(2);
  EXPECT_EQ(closed.get(), second);
  EXPECT_EQ(log, Call_Log{"storage 2 stop"});
  EXPECT_EQ(model->find_storage(2), nullptr);
  EXPECT_EQ(model->close_storage(7), nullptr);
  // Identifier 2 is free again, yet the next storage gets 3.
  EXPECT_EQ(model->open_storage()->identifier(), 3u);
  EXPECT_EQ(model->find_storage(1), first);
  EXPECT_EQ(model->find_storage(4), nullptr);
}

TEST_F(EPDC_Model_Test, DebuggeeQueries) {
  // Without a debuggee the query gives null, resume() answers 1 and the status is 0.
  EXPECT_EQ(model->query_debuggee(IString("10"), 1), nullptr);
  EXPECT_EQ(model->resume(), 1u);
  EXPECT_EQ(model->program_status(), 0u);
  Fake_Program_Process debuggee(nullptr, &log);
  debuggee.status = 0x77;
  debuggee.run_answer = 9;
  model->set_debuggee(&debuggee);
  model->query_debuggee(IString("10"), 1);
  model->query_debuggee(IString("1F"), 0);
  // The second argument picks the base: 1 becomes 10 and 0 becomes 16. The digits are passed on as
  // text, unconverted.
  EXPECT_EQ(debuggee.queries,
            (std::vector<std::pair<std::string, uint32_t>>{{"10", 10}, {"1F", 16}}));
  EXPECT_EQ(model->resume(), 9u);
  EXPECT_EQ(model->program_status(), 0x77u);
  model->halt();
  EXPECT_EQ(log, (Call_Log{"run", "halt"}));
  model->set_debuggee(nullptr);
}

} // namespace

namespace {

TEST_F(EPDC_Model_Test, AReplacedModelLivesUntilItsCommandIsAnswered) {
  // Made only so that destroying the old model leaves an entry in the log.
  ASSERT_NE(model->monitor_table(), nullptr);
  // The current command refers to the old model, which is why the old one is retired and not
  // destroyed at once.
  session->dispatcher()->set_current_command(std::make_unique<EPDC_Failed_Command>(model, 2));
  EPDC_Model *fresh = session->recreate_model(model);
  EXPECT_NE(fresh, model);
  EXPECT_EQ(session->model(), fresh);
  // Asking again with the already replaced model returns the same new one and makes no third.
  EXPECT_EQ(session->recreate_model(model), fresh);
  // The command's model is still whole.
  EXPECT_TRUE(log.empty());
  model->program()->clear_stop_info();
  EXPECT_EQ(session->retired_model_count(), 1u);
  // Sending the reply finishes the command, and only then is the retired model destroyed.
  Reply_Sender(session.get()).send();
  EXPECT_EQ(log, Call_Log{"monitors gone"});
  EXPECT_EQ(session->retired_model_count(), 0u);
  // The fixture's pointer still names the destroyed model, so it is moved to the new one.
  model = fresh;
}

} // namespace

namespace {

TEST_F(EPDC_Model_Test, SessionListenerReactions) {
  Fake_Debuggee_Program process;
  Fake_Program_Process debuggee;
  model->set_process(&process);
  model->part_table();
  // Expects the session to be the root's only observer; the calls below go straight to it, as the
  // root would make them.
  ASSERT_EQ(root.observers().size(), 1u);
  Program_Model_Observer *listener = root.observers()[0];
  listener->process_added(&debuggee);
  EXPECT_EQ(model->debuggee(), &debuggee);
  listener->process_removed(&debuggee);
  EXPECT_EQ(model->debuggee(), nullptr);

  model->clear_execution_state();
  // Counted after the state is cleared, so the difference below is only what the failed start
  // posts.
  uint32_t waiting = queue.waiting();
  listener->program_start_failed("no such program");
  EXPECT_EQ(session->capabilities()->text().str(), "no such program");
  EXPECT_EQ(model->process(), nullptr);
  EXPECT_EQ(model->existing_part_table(), nullptr);
  EXPECT_EQ(queue.waiting(), waiting + 1);
}

} // namespace

namespace {

TEST(Program_Loader_Test, SplitPathListAndProgramNames) {
  // Declared first and so destroyed last: the host and the session hold pointers to it.
  Request_Queue queue;
  Engine_Host_Services host(&queue);
  Test_Root root(&host);
  struct Loader_Session : Test_Session {
    Loader_Session(Program_Model_Root *root, Request_Queue *queue) : Test_Session(root, queue) {
      // Done in the constructor body, when the session base the loader points to is complete.
      set_program_loader(std::make_unique<Program_Loader>(this, root));
    }
  } session(&root, &queue);
  std::vector<IString> words;
  // Runs of blanks separate words and leave no empty ones. Words are put in upper case and slashes
  // turned, so b/c becomes B\C.
  session.program_loader()->split_path_list(words, IString("  a   b/c "));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].str(), "A");
  EXPECT_EQ(words[1].str(), "B\\C");
  words.clear();
  session.program_loader()->split_path_list(words, IString("   "));
  EXPECT_TRUE(words.empty());
  // Folder and extension are cut off, giving PROG from C:\X\PROG.EXE. Unlike the path list, lib
  // keeps its lower case.
  session.program_loader()->take_program_names({IString("C:\\X\\PROG.EXE"), IString("lib")});
  ASSERT_EQ(session.program_loader()->program_names().size(), 2u);
  EXPECT_EQ(session.program_loader()->program_names()[0].str(), "PROG");
  EXPECT_EQ(session.program_loader()->program_names()[1].str(), "lib");
  queue.flush();
}

} // namespace
