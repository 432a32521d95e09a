// The program loader over a recording starter: starts and attaches, the
// records of reported processes, which of them are debugged, and the ends
// of processes as stops and replies.
#include "loader_fixture.hpp"

#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/process_description.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/model_debuggee_listener.hpp"
#include "model/program/epdc_program.hpp"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Loader_Test = Loader_Fixture;

TEST_F(Loader_Test, AttachAdoptsTheReportedProcessAndWatchesItsDebuggee) {
  attach_to_seven();
  EXPECT_TRUE(logged("attach 7 2"));
  EXPECT_EQ(loader->started(), 1u);
  EXPECT_EQ(model->process(), &program);
  EXPECT_EQ(model->debuggee(), &debuggee);
  // The test stops here if nothing listens, because the next line takes the first listener without
  // looking.
  ASSERT_EQ(debuggee.listeners.size(), 1u);
  EXPECT_EQ(debuggee.listeners[0], model->existing_part_table()->listener());
  EXPECT_EQ(loader->record_for(&seven)->model(), model);
  EXPECT_EQ(loader->active_records().size(), 1u);
  // The loader's debuggee is the reported process, while the model's debuggee is the object of the
  // program model that belongs to it.
  EXPECT_EQ(loader->debuggee(), &seven);

  loader->attach(entry("9"), IString("event"));
  EXPECT_TRUE(logged("attach 9 with event 2"));
  // The starter's failure code comes back from attach unchanged.
  starter.attach_answer = 5;
  EXPECT_EQ(loader->attach(entry("9"), IString()), 5u);
}

TEST_F(Loader_Test, AttachingToADebuggedProcessSwitchesModelsAndAnswersAtOnce) {
  attach_to_seven();
  // The session now has a new model while the record of 7 still holds the old one. The attach
  // below has to bring the old one back.
  EPDC_Model *other = session->create_model();
  ASSERT_NE(other, model);
  // The old model stops taking replies here, so that the check further down shows the attach
  // turning this on again.
  model->stop_collecting();
  uint32_t waiting = queue.waiting();
  model->clear_execution_state();
  EXPECT_EQ(loader->attach(entry("7"), IString()), 0u);
  EXPECT_EQ(session->model(), model);
  EXPECT_EQ(model->program()->stop_reason(), 12u);
  EXPECT_TRUE(model->accepting_replies());
  EXPECT_EQ(queue.waiting(), waiting + 1);
  // The count stays at one: the second attach was settled from the record and did not reach the
  // starter.
  EXPECT_EQ(std::count(log.begin(), log.end(), "attach 7 2"), 1);
  // The model the record holds outlives every reply.
  session->release_retired_models();
  EXPECT_EQ(loader->record_for(&seven)->model(), model);
}

TEST_F(Loader_Test, TheEndTellsTheExitCode) {
  attach_to_seven();
  // The code is set before the end is reported, since the stop text is made while the end is
  // handled.
  seven.set_exit_code(3);
  starter.process_ended(&seven, 0);
  EXPECT_EQ(program_of_session()->stop_text().str(), "The program has ended with exit code 3.");
}

TEST_F(Loader_Test, EndOfTheOnlyAttachedProcess) {
  attach_to_seven();
  starter.process_ended(&seven, 0);
  EPDC_Program *stopped = program_of_session();
  EXPECT_EQ(stopped->stop_reason(), 3u);
  EXPECT_EQ(stopped->stop_text().str(), "The program has ended with exit code 0.");
  EXPECT_TRUE(model->start_failed());
  EXPECT_EQ(loader->records().size(), 0u);
  EXPECT_EQ(loader->current_record(), nullptr);
  EXPECT_TRUE(logged("release debuggee"));
  EXPECT_TRUE(logged("clear current"));
  // Nothing listens to the released debuggee object.
  EXPECT_TRUE(debuggee.listeners.empty());
  EXPECT_EQ(model->debuggee(), nullptr);
  EXPECT_EQ(model->process(), nullptr);
  // The loader is busy while it handles an end and has to be back at 0 afterwards, or later halts
  // would be ignored.
  EXPECT_EQ(loader->busy(), 0u);
}

// The program model deletes the debuggee object of an ended process before
// the loader hears of the end: the record lets go of it first and does not
// release it again.
TEST_F(Loader_Test, ADebuggeeObjectThatGoesFirstIsForgotten) {
  attach_to_seven();
  ASSERT_EQ(debuggee.listeners.size(), 1u);
  // A null object matches nothing, so the listener stays in place until the real debuggee object
  // is named.
  loader->debuggee_going(nullptr);
  EXPECT_EQ(debuggee.listeners.size(), 1u);
  loader->debuggee_going(&debuggee);
  EXPECT_TRUE(debuggee.listeners.empty());
  EXPECT_EQ(loader->record_for(&seven)->debuggee(), nullptr);
  EXPECT_EQ(model->debuggee(), nullptr);
  starter.process_ended(&seven, 0);
  // The record's pointer was cleared above, which is what keeps the later end from releasing the
  // object a second time. The end is still reported with reason 3.
  EXPECT_FALSE(logged("release debuggee"));
  EXPECT_EQ(program_of_session()->stop_reason(), 3u);
  EXPECT_EQ(loader->records().size(), 0u);
}

TEST_F(Loader_Test, StartWithoutPathListThenEndsOfTheCurrentAndAnotherProcess) {
  ASSERT_EQ(loader->start_program(1, IString("prog"), IString("a b"), 0, 7), 0u);
  EXPECT_TRUE(logged("start prog (a b) cookie 1 words 7 mode 2"));
  EXPECT_EQ(session->program_name().str(), "C:\\WORK\\PROG.EXE");
  EXPECT_EQ(model->process(), &program);
  starter.process_added(&seven, 1, 0);
  // The second process gets a record although it is let go, so its end can still be told to the
  // user.
  starter.process_added(&eight, 1, 0);
  // Another process while one is debugged goes on undebugged.
  EXPECT_TRUE(logged("let go 0042"));
  EXPECT_EQ(loader->records().size(), 2u);
  EXPECT_EQ(loader->current_record(), loader->record_for(&seven));

  starter.process_ended(&seven, 0);
  // Reason 13 is given here because another record remains; the end of the only process gives 3.
  EXPECT_EQ(program_of_session()->stop_reason(), 13u);
  EXPECT_EQ(program_of_session()->stop_text().str(), "The program has ended with exit code 0.");

  // The first end left its reason and text behind. They are cleared so that the checks below see
  // what the second end sets.
  program_of_session()->clear_stop_info();
  starter.process_ended(&eight, 0);
  EXPECT_EQ(program_of_session()->stop_reason(), 12u);
  IString expected;
  // The message names the process as 42, although its identifier is written 0042 in the log: the
  // leading zeros are dropped.
  session->os_services()->message_text_with_inserts(expected, 226, {IString("42")});
  EXPECT_EQ(program_of_session()->stop_text(), expected);
  EXPECT_NE(expected.str().find("42"), std::string::npos);
}

TEST_F(Loader_Test, StartWithAPathListPicksProcessesByProgramName) {
  std::vector<IString> paths;
  // The wanted path has forward slashes and small letters, and still picks c:\work\Prog.exe below.
  loader->split_path_list(paths, IString("c:/work/prog.exe"));
  loader->take_program_names(paths);
  ASSERT_EQ(loader->start_program(1, IString("launch"), IString(), 4, 0), 0u);
  EXPECT_TRUE(logged("start launch () cookie 1 words 0 mode 1"));
  // With a path list the start does not count as done yet: processes are let go until one with a
  // wanted name is reported.
  EXPECT_EQ(loader->started(), 0u);

  Loader_Process launcher{"1", &log, {"c:\\work\\launch.exe"}};
  Loader_Process other{"2", &log, {"c:\\work\\other.exe"}};
  Loader_Process wanted{"3", &log, {"prog.exe"}};
  Loader_Process picked{"4", &log, {"c:\\work\\Prog.exe"}};
  // The first process is the launcher's; it goes on.
  starter.process_added(&launcher, 0, 0);
  EXPECT_TRUE(logged("let go 1"));
  starter.process_added(&other, 0, 0);
  EXPECT_TRUE(logged("let go 2"));
  EXPECT_EQ(loader->current_record(), nullptr);

  auto *os = dynamic_cast<Win32_OS_Services *>(session->os_services());
  ASSERT_NE(os, nullptr);
  IString before = os->program_path();
  starter.process_added(&picked, 0, 0);
  EXPECT_EQ(loader->current_record(), loader->record_for(&picked));
  EXPECT_EQ(loader->program_text().str(), "c:\\work\\Prog.exe");
  EXPECT_NE(os->program_path(), before);

  // With no directory the program path stays.
  Program_Loader &plain = *loader;
  plain.end_all();
  plain.take_program_names(paths);
  ASSERT_EQ(plain.start_program(1, IString("launch"), IString(), 4, 0), 0u);
  // Taken after the earlier pick has changed the program path, so this holds the value that a pick
  // without a directory must leave alone.
  IString kept = os->program_path();
  // The first process after a start with a path list is taken for the launcher, so this second
  // start needs one of its own before the wanted process.
  Loader_Process launcher2{"5", &log, {"c:\\work\\launch.exe"}};
  starter.process_added(&launcher2, 0, 0);
  plain.add_wanted_process(&wanted);
  starter.process_added(&wanted, 0, 0);
  EXPECT_EQ(plain.current_record(), plain.record_for(&wanted));
  EXPECT_EQ(os->program_path(), kept);
}

TEST_F(Loader_Test, EndsAfterAStartWithAPathList) {
  struct Case {
    int records;
    uint16_t reason;
    uint32_t message;
  };
  // If the only process ends, the reason is 3 and the text tells the exit code. If another is
  // still recorded when the first ends, the reason is 4 with message 145.
  for (Case c : {Case{1, 3, 128}, Case{2, 4, 145}}) {
    SCOPED_TRACE(c.records);
    // Each case gets a fresh loader. The test framework makes its own calls too, so both SetUp and
    // TearDown run twice in a row and have to bear that.
    SetUp();
    loader->take_program_names({IString("PROG")});
    ASSERT_EQ(loader->start_program(1, IString("launch"), IString(), 4, 0), 0u);
    // The processes live inside the loop body and are destroyed after the TearDown at its end, so
    // the loader is taken down while they still exist.
    Loader_Process first{"1", &log};
    Loader_Process second{"2", &log};
    starter.process_added(&first, 0, 0);
    if (c.records == 2)
      starter.process_added(&second, 0, 0);
    starter.process_ended(&first, 0);
    EXPECT_EQ(program_of_session()->stop_reason(), c.reason);
    EXPECT_EQ(program_of_session()->stop_text().str(),
              c.message == 128 ? "The program has ended with exit code 0." : message(c.message));
    EXPECT_EQ(model->start_failed(), c.records == 1);
    TearDown();
  }
}

TEST_F(Loader_Test, ReportedProcessesPassExceptionsAndSetTheCapabilityFlag) {
  Fake_Exception_Kind first(0, "first", {}), second(0, "second", {}), fourth(4, "fourth", {});
  // Of the four entries the first is left out and the null one is skipped, which leaves second and
  // fourth: two actions in the log.
  starter.kinds = {&first, &second, nullptr, &fourth};
  starter.process_added(&seven, 1, 0);
  // Every present entry after the first is passed.
  std::vector<std::string> actions;
  for (const std::string &line : log)
    if (line.rfind("7 action", 0) == 0)
      actions.push_back(line);
  EXPECT_EQ(actions.size(), 2u);
  EXPECT_EQ(model->capability_flag(), true);
  EXPECT_EQ(model->program()->stop_reason(), 12u);
  starter.process_added(&eight, 0, 0);
  // The flag follows the latest report: 1 for the first process set it, and 0 for this one clears
  // it.
  EXPECT_EQ(model->capability_flag(), false);
}

TEST_F(Loader_Test, EndAllAnswersAtOnceWithoutRecordsElseAfterTheLastEnd) {
  model->clear_execution_state();
  uint32_t waiting = queue.waiting();
  loader->end_all();
  EXPECT_EQ(queue.waiting(), waiting + 1);

  attach_to_seven();
  starter.process_added(&eight, 1, 0);
  model->clear_execution_state();
  waiting = queue.waiting();
  loader->end_all();
  // Both processes count as pending, the one let go included. The reply is queued when this number
  // falls to 0, so the end reported first, for process 42, queues nothing.
  EXPECT_EQ(loader->pending_ends(), 2u);
  // Attached processes (reported flag 0) are ended, started ones let go.
  EXPECT_TRUE(logged("terminate 7"));
  EXPECT_TRUE(logged("let go 0042"));
  EXPECT_TRUE(logged("release debuggee"));
  EXPECT_EQ(loader->current_record(), nullptr);
  EXPECT_EQ(loader->started(), 0u);
  EXPECT_EQ(queue.waiting(), waiting);
  starter.process_ended(&eight, 0);
  EXPECT_EQ(queue.waiting(), waiting);
  starter.process_ended(&seven, 0);
  EXPECT_EQ(queue.waiting(), waiting + 1);
  EXPECT_EQ(loader->pending_ends(), 0u);
}

// The terminate request ends the started processes too: one let go would
// run on, and the reply would wait for its end.
TEST_F(Loader_Test, NotifyLoaderEndsEveryProcess) {
  attach_to_seven();
  starter.process_added(&eight, 1, 0);
  // The report of the second process has already logged that it was let go. Without the clearing,
  // the check that it is not let go would fail.
  log.clear();
  session->notify_loader();
  EXPECT_TRUE(logged("terminate 7"));
  EXPECT_FALSE(logged("let go 0042"));
  size_t ended = 0;
  for (const std::string &line : log)
    ended += line.rfind("terminate ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(ended, 2u);
  EXPECT_EQ(loader->pending_ends(), 2u);
}

TEST_F(Loader_Test, ExitOfAProcessNotWorkedOnWaitsForTheQueue) {
  attach_to_seven();
  starter.process_added(&eight, 1, 0);
  // Drops the line from the report of the second process, so that an empty log shows that the exit
  // itself did nothing yet.
  log.clear();
  uint32_t waiting = queue.waiting();
  model->program()->clear_stop_info();
  // For a process that is not the current one this puts an item into the queue and leaves the
  // records, the log and the stop reason alone.
  loader->process_exiting(&eight);
  EXPECT_EQ(queue.waiting(), waiting + 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(model->program()->stop_reason(), 0u);
  EXPECT_EQ(loader->records().size(), 2u);

  // Run the queue as its thread would: the items before, then the exit.
  for (uint32_t i = 0; i < waiting; ++i)
    delete queue.next();
  std::unique_ptr<Queue_Work_Item> exit_item(queue.next());
  ASSERT_NE(exit_item, nullptr);
  exit_item->execute();
  EXPECT_TRUE(logged("let go 0042"));
  EXPECT_FALSE(logged("let go 7"));
  EXPECT_EQ(model->program()->stop_reason(), 0u);
  EXPECT_EQ(loader->current_record(), loader->record_for(&seven));
}

TEST_F(Loader_Test, ExitOfTheCurrentProcessReportsAndANewModelFollowsItsEnd) {
  attach_to_seven();
  model->clear_execution_state();
  uint32_t waiting = queue.waiting();
  // Through the debuggee's listener, as the program model reports it.
  debuggee.listeners[0]->process_note(&debuggee);
  EXPECT_EQ(queue.waiting(), 0u + waiting);
  Fake_Program_Process exiting{&seven, &log};
  // The model lets go of the first object before it watches the second, whose note then queues an
  // item and sets reason 3.
  model->part_table()->release_debuggee();
  model->part_table()->watch_debuggee(&exiting);
  exiting.listeners[0]->process_note(&exiting);
  EXPECT_EQ(queue.waiting(), waiting + 1);
  EXPECT_EQ(model->program()->stop_reason(), 3u);
  starter.process_ended(&seven, 0);
  // The end gives the session a new model. The old one is retired but not yet deleted, so it can
  // still be used below.
  EXPECT_NE(session->model(), model);
  EXPECT_EQ(session->retired_model_count(), 1u);
  // The second object is local to this test, so the model has to stop watching it before it is
  // destroyed.
  model->part_table()->release_debuggee();
}

TEST_F(Loader_Test, AHaltDuringAProcessEndIsIgnored) {
  attach_to_seven();
  Fake_Program_Process running{nullptr, &log};
  uint32_t busy = 0;
  // The hook runs while process_ended is releasing the process, the one moment at which a halt can
  // be tried with the loader busy. It asks the session for its model because an end can replace
  // it.
  program.on_release = [&] {
    busy = loader->busy();
    session->model()->set_debuggee(&running);
    session->halt(0);
    session->model()->set_debuggee(nullptr);
  };
  starter.process_ended(&seven, 0);
  EXPECT_EQ(busy, 1u);
  EXPECT_FALSE(logged("halt"));
  // The hook refers to locals of this test and must not be left in the fixture's object.
  program.on_release = nullptr;
  session->model()->set_debuggee(&running);
  // The same halt on the same object does get through once the loader is idle, so its absence from
  // the log before was due to the end in progress.
  session->halt(0);
  EXPECT_TRUE(logged("halt"));
  session->model()->set_debuggee(nullptr);
}

TEST_F(Loader_Test, EndProcessByMode) {
  attach_to_seven();
  starter.process_added(&eight, 1, 0);
  Loader_Process_Record *other = loader->record_for(&eight);
  // In these modes 2 leaves a process apart, 1 ends it and 0 lets it go. The detach request uses 1
  // for leaving apart and 2 for ending.
  EXPECT_EQ(loader->end_process(other, 2), 1u);
  // Leaving the current process apart also gives the session a new model. The old one stays with
  // the record, with reason 12, and takes no more replies.
  EXPECT_EQ(loader->end_process(loader->current_record(), 2), 1u);
  EXPECT_EQ(loader->current_record(), nullptr);
  EXPECT_NE(session->model(), model);
  EXPECT_EQ(model->program()->stop_reason(), 12u);
  EXPECT_FALSE(model->accepting_replies());

  log.clear();
  EXPECT_EQ(loader->end_process(loader->record_for(&seven), 1), 1u);
  // Compared as a whole because the order matters: the debuggee object is released before its
  // process is terminated.
  EXPECT_EQ(log, (Call_Log{"release debuggee", "terminate 7"}));
  log.clear();
  EXPECT_EQ(loader->end_process(other, 0), 1u);
  EXPECT_EQ(log, Call_Log{"let go 0042"});
}

TEST_F(Loader_Test, StartFailureReachesTheModelThroughTheStarter) {
  model->set_process(&program);
  model->clear_execution_state();
  uint32_t waiting = queue.waiting();
  starter.notify_failure(0, 8, IString("no such program"));
  // The failure text is kept in the capabilities, from where an attach reply takes its message.
  // The report of a successful start below empties it again.
  EXPECT_EQ(session->capabilities()->text().str(), "no such program");
  EXPECT_EQ(model->process(), nullptr);
  EXPECT_GE(queue.waiting(), waiting + 1);
  starter.notify_started(0);
  EXPECT_TRUE(session->capabilities()->text().isEmpty());
}

TEST_F(Loader_Test, ANewStarterReplacesTheListener) {
  Loader_Starter next{&log};
  loader->set_starter(&next);
  next.process_added(&seven, 1, 0);
  starter.process_added(&eight, 1, 0);
  EXPECT_NE(loader->record_for(&seven), nullptr);
  EXPECT_EQ(loader->record_for(&eight), nullptr);
  // The second starter is local to this test, so the loader must go back to the fixture's starter
  // before it is destroyed.
  loader->set_starter(&starter);
}

} // namespace
