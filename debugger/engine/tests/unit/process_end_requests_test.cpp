// The debugged process ends while a request waits for its stop, reported as
// the real back end reports it: only by the starter, with no exit notice
// before. The waiting request is answered from the model it was made for,
// the reply goes through the packet checker, and the next request finds a
// fresh model.
#include "prepared_session_fixture.hpp"

#include "model/changes/thread_change_list.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

using Process_End_Test = Prepared_Session_Fixture;

TEST_F(Process_End_Test, ARunIsAnsweredWithoutChangesAndTheNextRequestFindsAFreshModel) {
  stopped();
  EPDC_Model *running = session->model();
  EPDC_Command *command = dispatch(run_request());
  ASSERT_TRUE(logged("run all"));
  ASSERT_EQ(running->execution_state(), 0);
  // A change is pending when the program ends.
  session->dispatcher()->set_change_list(std::make_unique<EPDC_Thread_Change_List>(session.get()));
  session->dispatcher()->add_thread_change(running->program()->find_thread(1));
  ASSERT_NE(session->dispatcher()->changed_bits(), 0u);

  process_ends();
  EXPECT_EQ(running->execution_state(), 1);
  EXPECT_EQ(posted, 1u);
  ASSERT_EQ(session->dispatcher()->current_command(), command);
  std::vector<uint8_t> bytes = reply_of(command);
  EXPECT_EQ(epdc_word(bytes, 4), 0u);
  EXPECT_EQ(command->changed_info_bits(), 0u);
  EXPECT_EQ(half(bytes, 28), 3u);
  EXPECT_EQ(epdc_word(bytes, 34), 0u);
  EXPECT_EQ(epdc_word(bytes, 12), 38u);
  EXPECT_EQ(epdc_text_at(bytes, 38), "The program has ended with exit code 0.");
  // The reply left a fresh model: no process, no threads, waiting for a
  // prepare.
  EPDC_Model *fresh = session->model();
  EXPECT_NE(fresh, running);
  EXPECT_EQ(fresh->process(), nullptr);
  EXPECT_EQ(fresh->debuggee(), nullptr);
  EXPECT_TRUE(fresh->program()->threads().empty());
  EXPECT_EQ(session->retired_model_count(), 1u);
  session->dispatcher()->take_current_command().reset();
  session->release_retired_models();
  EXPECT_EQ(session->retired_model_count(), 0u);
  // A start now has nothing to start.
  bytes = reply_of(dispatch(EPDC_Request_Builder(EPDC_STARTPGM).done()));
  EXPECT_EQ(epdc_word(bytes, 4), EPDC_RC_FAILED);
  EXPECT_EQ(epdc_text_at(bytes, 24), message(126));
}

TEST_F(Process_End_Test, AStartIsAnsweredWithReason11AndLeavesAFreshModel) {
  reply_of(prepare());
  EPDC_Model *starting = session->model();
  EPDC_Command *command = start();
  ASSERT_EQ(starting->execution_state(), 0);
  process_ends();
  EXPECT_EQ(starting->execution_state(), 1);
  EXPECT_EQ(posted, 1u);
  std::vector<uint8_t> bytes = reply_of(command);
  EXPECT_EQ(epdc_word(bytes, 4), 0u);
  EXPECT_EQ(epdc_word(bytes, 24), 0u);
  EXPECT_EQ(half(bytes, 28), 11u);
  EXPECT_EQ(epdc_text_at(bytes, 34), message(239));
  EXPECT_NE(session->model(), starting);
  EXPECT_EQ(session->model()->process(), nullptr);
}

TEST_F(Process_End_Test, APrepareWhoseProcessEndsBeforeItsStopIsRefused) {
  EPDC_Command *command = prepare();
  EPDC_Model *preparing = session->model();
  ASSERT_EQ(preparing->execution_state(), 0);
  process_ends();
  EXPECT_EQ(preparing->execution_state(), 1);
  EXPECT_EQ(posted, 1u);
  EXPECT_EQ(loader->current_record(), nullptr);
  std::vector<uint8_t> bytes = reply_of(command);
  EXPECT_EQ(epdc_word(bytes, 4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(epdc_word(bytes, 12), 52u);
  IString text;
  session->os_services()->message_text_with_inserts(text, 141, {IString("C:\\WORK\\PROG.EXE")});
  EXPECT_EQ(epdc_text_at(bytes, 52), text.str());
}

// A prepare with a program list lets its processes go while it waits for a listed one; when the
// last of them ends with none found, nothing can come and the prepare is refused.
TEST_F(Process_End_Test, APrepareWithAProgramListWhoseProcessesAllEndUnlistedIsRefused) {
  starter.notify_started(0);
  EPDC_Request_Builder r(EPDC_PREPARE_PGM);
  r.u32(48).u32(0).u32(0).u32(0).u32(66).u32(0).u32(0).u32(0).u32(0).u32(0);
  EPDC_Command *command = dispatch(r.text("C:\\WORK\\PROG.EXE").text("OTHER.EXE").done());
  EPDC_Model *preparing = session->model();
  starter.process_added(&seven, 1, 0);
  starter.process_added(&eight, 1, 0);
  ASSERT_TRUE(logged("let go 7"));
  ASSERT_TRUE(logged("let go 0042"));
  const uint32_t waiting = queue.waiting();
  starter.process_ended(&seven, 0);
  EXPECT_EQ(preparing->execution_state(), 0);
  EXPECT_EQ(queue.waiting(), waiting);
  starter.process_ended(&eight, 0);
  EXPECT_EQ(preparing->execution_state(), 1);
  EXPECT_EQ(queue.waiting() - waiting, 1u);
  EXPECT_EQ(loader->current_record(), nullptr);
  std::vector<uint8_t> bytes = reply_of(command);
  EXPECT_EQ(epdc_word(bytes, 4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(epdc_word(bytes, 12), 52u);
  IString text;
  session->os_services()->message_text_with_inserts(text, 141, {IString("C:\\WORK\\PROG.EXE")});
  EXPECT_EQ(epdc_text_at(bytes, 52), text.str());
}

// Ends a request asked for answer when the last one comes; a child that
// ends, or a process ending after the reply, answers nothing again.
TEST_F(Process_End_Test, EndsThatAreNotTheWaitingDebuggeesAnswerNothing) {
  stopped();
  // A process the loader does not debug now.
  starter.process_added(&eight, 0, 0);
  ASSERT_NE(loader->current_record(), loader->record_for(&eight));
  EPDC_Model *running = session->model();
  EPDC_Command *command = dispatch(run_request());
  const uint32_t waiting = queue.waiting();
  starter.process_ended(&eight, 0);
  EXPECT_EQ(running->execution_state(), 0);
  EXPECT_EQ(queue.waiting(), waiting);
  // Then the debuggee stops before it ends: one reply only.
  stop_in_one(IString("stopped"));
  EXPECT_EQ(queue.waiting(), waiting + 1);
  EXPECT_EQ(epdc_word(reply_of(command), 4), 0u);
  session->dispatcher()->take_current_command().reset();
  process_ends();
  EXPECT_EQ(posted, 0u);
}

// The model a run's end retires keeps its storage monitors past the
// process: they end their watches while the process's memory is there, and
// the model forgets that memory; another process's end touches neither.
TEST_F(Process_End_Test, TheEndingProcesssMemoryLeavesTheModelsStorageMonitors) {
  stopped();
  EPDC_Model *running = session->model();
  running->set_default_address_space(reported->address_space());
  ASSERT_NE(running->open_storage(), nullptr);
  starter.process_added(&eight, 0, 0);
  starter.process_ended(&eight, 0);
  EXPECT_FALSE(logged("storage 1 stop"));
  EXPECT_EQ(running->default_address_space(), reported->address_space());
  dispatch(run_request());
  process_ends();
  EXPECT_TRUE(logged("storage 1 stop"));
  EXPECT_EQ(running->default_address_space(), nullptr);
  session->dispatcher()->take_current_command().reset();
}

} // namespace
