// The model at work through the listener chain the debuggee drives: the part
// table's debuggee listener, the session's first stop, a start reported by
// the starter up to the reply of the first stop, and process exits while a
// command waits.
#include "loader_fixture.hpp"

#include "codec/epdc_stream.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/changes/module_change_list.hpp"
#include "model/changes/part_change_list.hpp"
#include "model/changes/thread_change_list.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/model_debuggee_listener.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/reply_sender.hpp"

#include <gtest/gtest.h>

namespace {

// Stands for program modules and loads; never looked into.
Module_Debug_Model *image(int &cell) { return reinterpret_cast<Module_Debug_Model *>(&cell); }
// The address of the cell is the identity, so the same cell has to be passed on loading and on
// unloading for the module to be found again, and two modules need two cells.
Module *load(int &cell) { return reinterpret_cast<Module *>(&cell); }

using Debuggee_Listener_Test = Loader_Fixture;

TEST_F(Debuggee_Listener_Test, ForwardsEachNotification) {
  model_fakes().part_counts = {2};
  EPDC_Part_Table *parts = model->part_table();
  parts->watch_debuggee(&debuggee);
  // Watching the same debuggee a second time must not add a second listener, or each event would
  // be handled twice.
  parts->watch_debuggee(&debuggee);
  ASSERT_EQ(debuggee.listeners.size(), 1u);
  // From here on the test plays the debuggee and calls the listener directly.
  Program_Process_Listener *listener = debuggee.listeners[0];

  int a = 0;
  listener->module_loaded(&debuggee, image(a), load(a));
  ASSERT_EQ(parts->modules().size(), 1u);
  EXPECT_EQ(parts->modules()[0]->image(), image(a));
  Fake_Program_Thread thread{&log, "t", &debuggee};
  listener->thread_added(&thread, 0);
  EXPECT_NE(model->program()->thread_of_controller(&thread), nullptr);
  listener->module_unloaded(&debuggee, image(a), load(a));
  // The module stays in the list and changes its kind. It was unloaded before being marked as
  // reported, which gives dropped; the next test marks its module as reported first and gets
  // unloaded.
  EXPECT_EQ(parts->modules()[0]->kind(), EPDC_Module::dropped);
  listener->thread_removed(&thread, 2);
  EXPECT_EQ(model->program()->thread_of_controller(&thread), nullptr);
  EXPECT_EQ(model->program()->stop_reason(), 10u);
  // The state is cleared before the queue is counted, so that the message below is a change of
  // state and queues one reply sender.
  model->clear_execution_state();
  uint32_t waiting = queue.waiting();
  listener->process_message(IString("stopped here"), 0);
  EXPECT_EQ(model->program()->stop_text().str(), "stopped here");
  EXPECT_EQ(queue.waiting(), waiting + 1);

  // Set so that the release has something to undo: it must take the listener off the debuggee and
  // also clear the model's pointer.
  model->set_debuggee(&debuggee);
  parts->release_debuggee();
  EXPECT_TRUE(debuggee.listeners.empty());
  EXPECT_EQ(model->debuggee(), nullptr);
  EXPECT_EQ(parts->listener(), nullptr);
}

TEST_F(Debuggee_Listener_Test, PartsByDebugUnitAndLocatedEntries) {
  // The modules are filled in before they are handed to the fakes, which give them out in this
  // order as modules are loaded. Moving a unique_ptr leaves the object in place, so the raw part
  // pointers stay valid.
  auto first = std::make_unique<Fake_Module>(1, &log);
  auto second = std::make_unique<Fake_Module>(2, &log);
  Fake_Part *p1 = first->add_part(1);
  Fake_Part *p2 = second->add_part(2);
  Fake_Part *p3 = second->add_part(3);
  int unit_a = 0, unit_b = 0;
  auto *a = reinterpret_cast<const Unit_Debug_Model *>(&unit_a);
  auto *b = reinterpret_cast<const Unit_Debug_Model *>(&unit_b);
  first->object_parts[a] = p1;
  second->object_parts[b] = p3;
  Fake_Entry *located = p3->add_entry(30, "located");
  Fake_Entry *earlier = p2->add_entry(20, "earlier");
  p2->located[5] = earlier;
  // Key 5 is known to parts of the same module, p2 and p3, and key 6 to p3 alone. The lookups
  // below show that the earlier part wins for 5 and that the search goes on past p2 for 6.
  p3->located[5] = located;
  p3->located[6] = located;
  Fake_Module *unloaded = second.get();
  model_fakes().modules.push_back(std::move(first));
  model_fakes().modules.push_back(std::move(second));
  EPDC_Part_Table *parts = model->part_table();
  int m1 = 0, m2 = 0;
  parts->module_loaded(&debuggee, image(m1), load(m1));
  parts->module_loaded(&debuggee, image(m2), load(m2));
  // Unloading leaves a reported module in the kind unloaded, which is the kind the lookups below
  // are about.
  unloaded->set_kind(EPDC_Module::reported);
  parts->module_unloaded(load(m2));
  ASSERT_EQ(unloaded->kind(), EPDC_Module::unloaded);

  // Unloaded modules still answer by debug unit, unlike by identifier.
  EXPECT_EQ(parts->find_part_for_debug_unit(b), p3);
  EXPECT_EQ(parts->find_part_for_debug_unit(a), p1);
  EXPECT_EQ(parts->find_part_for_debug_unit(nullptr), nullptr);
  EXPECT_EQ(parts->find_located_entry(5), earlier);
  EXPECT_EQ(parts->find_located_entry(6), located);
  EXPECT_EQ(parts->find_located_entry(7), nullptr);
}

// start_to_first_stop: which candidate runs the debuggee.
struct First_Stop_Case {
  const char *name;
  uint32_t entry; // the program module's entry, 0 for none
  bool ecb;       // the main event control block holds code
  uint8_t client_type;
  bool java; // a Java run-time module with the initial view
  // Expected log lines with decimal addresses: 4198416 is 0x401010, the program entry, 4198656 is
  // 0x401100 from the control block, 28672 is 0x7000, and 4198400 is 0x401000, the image entry.
  std::vector<std::string> runs;
  uint32_t answer;
  uint32_t language_mode;
};

class First_Stop_Test : public Loader_Fixture,
                        public ::testing::WithParamInterface<First_Stop_Case> {};

TEST_P(First_Stop_Test, TriesTheCandidatesInOrder) {
  const First_Stop_Case &c = GetParam();
  // The first module carries the program's name as set in the session below, the second a name of
  // the Java run time. The order of loading decides which fake gets which handle.
  auto program_module = std::make_unique<Fake_Module>(1, &log);
  program_module->name_ = IString("PROG.EXE");
  program_module->entry = c.entry;
  auto java = std::make_unique<Fake_Module>(2, &log);
  java->name_ = IString("qwbrt.dll");
  model_fakes().modules.push_back(std::move(program_module));
  model_fakes().modules.push_back(std::move(java));
  int m1 = 0, m2 = 0;
  model->part_table()->module_loaded(&debuggee, image(m1), load(m1));
  model->part_table()->module_loaded(&debuggee, image(m2), load(m2));
  session->set_program_name(IString("PROG.EXE"));
  session->set_client_type(c.client_type);
  model->set_process(&program);
  model->set_debuggee(&debuggee);
  // Two steps lead to this candidate: the symbol gives the address of the block, and the word
  // stored there gives the code address. A 0 in that word rules the candidate out.
  debuggee.symbols["ORX_MAIN_ECB"] = 0x5000;
  debuggee.memory[0x5000] = c.ecb ? 0x401100 : 0;
  if (c.java) {
    // Two symbols with different uses: the run goes to the address of the first, 0x7000, while the
    // second is a cell whose content, 0x402200, is the view's own address.
    debuggee.symbols["qwbrt.dll!__dbg_AddrInitialView_WasSet"] = 0x7000;
    debuggee.symbols["qwbrt.dll!__dbg_AddrInitialView"] = 0x7100;
    debuggee.memory[0x7100] = 0x402200;
  }
  debuggee.symbols["image:PROG.EXE"] = 0x401000;
  log.clear();

  EXPECT_EQ(session->start_to_first_stop(), c.answer);
  std::vector<std::string> runs;
  for (const std::string &line : log)
    if (line.rfind("run to", 0) == 0)
      runs.push_back(line);
  EXPECT_EQ(runs, c.runs);
  EPDC_Program *program = model->program();
  // Client types 4 and 6 are stopped from trying the later candidates. With an entry or a filled
  // control block they would still run there, as the condition below allows for.
  bool hidden = c.client_type == 4 || c.client_type == 6;
  EXPECT_EQ(program->language_start_pending(), hidden && c.runs.empty() ? 0u : 1u);
  // With neither early candidate, the hidden case switches the breakpoint mode to 1 and runs
  // nothing, so the remaining checks don't apply.
  if (hidden && c.entry == 0 && !c.ecb) {
    EXPECT_EQ(model->breakpoint_table()->mode(), 1u);
    return;
  }
  EXPECT_EQ(model->breakpoint_table()->mode(), 0u);
  // The initial view's address goes on to the language start.
  if (c.java && c.language_mode == 1) {
    // Shows that the address read from the cell at 0x7100 was kept during the first stop: the next
    // run goes to 0x402200 and not to the symbol.
    ASSERT_NE(session->run_to_language_start(1), nullptr);
    EXPECT_EQ(log.back(), "run to " + std::to_string(0x402200));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, First_Stop_Test,
    ::testing::Values(
        First_Stop_Case{"ProgramEntry", 0x401010, true, 3, true, {"run to 4198416"}, 1, 0},
        First_Stop_Case{"MainEventControlBlock", 0, true, 3, true, {"run to 4198656"}, 1, 0},
        First_Stop_Case{"ClientFourHidesEntryBreakpoints", 0, false, 4, true, {}, 1, 0},
        First_Stop_Case{"ClientSixHidesEntryBreakpoints", 0, false, 6, true, {}, 1, 0},
        First_Stop_Case{"JavaInitialView", 0, false, 3, true, {"run to 28672"}, 1, 1},
        First_Stop_Case{"ProgramImageEntry", 0, false, 3, false, {"run to 4198400"}, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Loader_Fixture, FirstStopNeedsAProgramAndADebuggee) {
  // The three zero answers have different causes: no program, then a program without a debuggee,
  // then both present but a run that fails.
  EXPECT_EQ(session->start_to_first_stop(), 0u);
  model->set_process(&program);
  EXPECT_EQ(session->start_to_first_stop(), 0u);
  model->set_debuggee(&debuggee);
  debuggee.run_to_fails = true;
  // Gives the search an address to run to, so that the last 0 comes from the failing run and not
  // from having nothing to try.
  debuggee.symbols["image:"] = 0x401000;
  EXPECT_EQ(session->start_to_first_stop(), 0u);
}

// A command that leaves the debuggee running: its reply is written from its
// model when the debuggee stops.
class Waiting_Command : public EPDC_Command {
public:
  Waiting_Command(EPDC_Model *model, uint32_t code) : EPDC_Command(model, code) {}
  std::unique_ptr<EPDC_Stream> build_reply() override {
    // 28 bytes are the 24-byte header and the one word written after it. Length and stream size
    // must be changed together with what is written.
    set_reply_length(28);
    auto reply = session()->make_stream(1, 28, nullptr);
    write_reply_header(*reply);
    // Reads the model while the reply is built, not when the command is made. The command's model
    // therefore has to stay alive until the reply is written, even after its process has ended.
    reply->put_u32(model()->program()->stop_reason());
    return reply;
  }
  uint32_t changed_info_bits() override { return 0; }
};

class Scenario_Test : public Loader_Fixture {
protected:
  // The starter reports the start and a process, the debuggee two modules
  // of 3 and 2 units and two threads; the second thread stops and then the
  // process. The thread that stopped.
  EPDC_Thread *first_stop() {
    model_fakes().part_counts = {3, 2};
    starter.notify_started(0);
    EXPECT_EQ(loader->start_program(1, IString("prog"), IString(), 0, 0), 0u);
    starter.process_added(&seven, 1, 0);
    EXPECT_EQ(model->debuggee(), &debuggee);
    // A helper with a return value can't use ASSERT, so it answers null when the setup went wrong,
    // and the callers check for that.
    if (debuggee.listeners.size() != 1)
      return nullptr;
    Program_Process_Listener *listener = debuggee.listeners[0];
    listener->module_loaded(&debuggee, image(m1), load(m1));
    listener->module_loaded(&debuggee, image(m2), load(m2));
    EPDC_Part_Table *parts = model->existing_part_table();
    if (parts->modules().size() != 2)
      return nullptr;
    // Ties an address to a part: 0x401010 resolves to module "M2", unit 1, offset 0x10, and that
    // offset to the module's first part. The first module has parts 1 to 3, so the second thread
    // is expected in part 4.
    auto *second = static_cast<Fake_Module *>(parts->modules()[1].get());
    second->unit_parts[0x10] = second->parts()[0];
    debuggee.forms[0x401010] = {Module_Address(IString("M2"), 1, Unsigned_Bits(0x10))};
    two.address = 0x401010;
    listener->thread_added(&one, 0);
    listener->thread_added(&two, 0);

    // An ASan build also sees that a thread that stops and ends before the
    // stop is handled leaves nothing behind.
    EPDC_Program *program = model->program();
    listener->thread_added(&short_lived, 0);
    program->thread_stopped(program->thread_of_controller(&short_lived));
    listener->thread_removed(&short_lived, 0);

    EPDC_Thread *stopped = program->thread_of_controller(&two);
    program->thread_stopped(stopped);
    // The command has to be current and the state cleared before the message arrives, since the
    // message then changes the state and queues the sender that answers this command.
    session->dispatcher()->set_current_command(std::make_unique<Waiting_Command>(model, 2));
    model->clear_execution_state();
    // Taken after the setup, so the callers can expect exactly one more item, whatever was queued
    // before.
    waiting = queue.waiting();
    listener->process_message(IString(), 0);
    return stopped;
  }

  // These are members and not locals of first_stop(), because the model keeps referring to the
  // handles and threads after the helper has returned.
  int m1 = 0, m2 = 0;
  Fake_Program_Thread one{&log, "one", &debuggee};
  Fake_Program_Thread two{&log, "two", &debuggee};
  Fake_Program_Thread short_lived{&log, "short", &debuggee};
  uint32_t waiting = 0;
};

TEST_F(Scenario_Test, AStartReportedByTheStarterUpToTheFirstStop) {
  EPDC_Thread *stopped = first_stop();
  ASSERT_NE(stopped, nullptr);
  EXPECT_EQ(queue.waiting(), waiting + 1);
  std::vector<uint32_t> modules, part_ids;
  for (EPDC_Module *module : session->module_list->noted)
    modules.push_back(module->identifier());
  for (EPDC_Part *part : session->part_list->noted)
    part_ids.push_back(part->identifier());
  // The module loaded last comes first, and its parts 4 and 5 come before 1 to 3 of the other
  // module. Within a module the parts stay in ascending order.
  EXPECT_EQ(modules, (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(part_ids, (std::vector<uint32_t>{4, 5, 1, 2, 3}));
  EXPECT_EQ(model->program()->current_thread(), stopped);
  const auto &threads = session->thread_list->noted;
  EXPECT_NE(std::find(threads.begin(), threads.end(), stopped), threads.end());
  EXPECT_EQ(stopped->location().part, 4u);
  EXPECT_EQ(stopped->location().owner, stopped->identifier());
  // Sends on the test's own thread in place of the queued sender. That the command is gone
  // afterwards shows that the reply was made.
  Reply_Sender(session.get()).send();
  EXPECT_EQ(session->dispatcher()->current_command(), nullptr);
}

// The packets the first stop's changes make, judged by the item checker.
TEST_F(Scenario_Test, TheFirstStopsChangePacketsPassTheChecker) {
  // The real lists must be installed before first_stop() runs, as that is when the changes are
  // noted.
  EPDC_Dispatcher *dispatcher = session->dispatcher();
  dispatcher->set_change_list(std::make_unique<EPDC_Part_Change_List>(session.get()));
  dispatcher->set_change_list(std::make_unique<EPDC_Module_Change_List>(session.get()));
  dispatcher->set_change_list(std::make_unique<EPDC_Thread_Change_List>(session.get()));
  // With the thread that ended before the stop: nothing of it is left to
  // dangle in the thread list.
  ASSERT_NE(first_stop(), nullptr);
  CUL_Pointer_List<EPDC_Stream> streams(8);
  dispatcher->build_change_packets(streams, dispatcher->changed_bits());
  ASSERT_EQ(streams.count(), 3u);
  std::vector<std::vector<uint8_t>> packets;
  for (uint32_t i = 0; i < streams.count(); ++i) {
    // The list holds plain pointers here, so each stream is taken over by a unique_ptr, copied,
    // and freed at the end of the round.
    std::unique_ptr<EPDC_Stream> packet(streams.at(i));
    packets.emplace_back(packet->data(), packet->data() + packet->length());
  }
  EXPECT_EQ(run_epdc_checker(packets, "first_stop", true), 0);
  dispatcher->clear_changes();
}

// A process exit while the command of the request waits: the reply is
// written from the command's model, which then goes exactly once.
class Exit_During_Request : public Loader_Fixture,
                            public ::testing::WithParamInterface<uint32_t> {};

TEST_P(Exit_During_Request, TheWaitingCommandsModelLivesUntilTheReply) {
  uint32_t code = GetParam();
  attach_to_seven();
  model->part_table();
  model->program();
  session->dispatcher()->set_current_command(std::make_unique<Waiting_Command>(model, code));
  model->clear_execution_state();
  uint32_t waiting = queue.waiting();
  // The same notification counts differently by sender: from the running debuggee it queues
  // nothing, from the exiting one below it queues a reply sender.
  debuggee.listeners[0]->process_note(&debuggee);
  EXPECT_EQ(queue.waiting(), waiting);
  Fake_Program_Process exiting{&seven, &log};
  // The old debuggee is released first, so that the listener sits on the exiting one when its note
  // arrives.
  model->part_table()->release_debuggee();
  model->part_table()->watch_debuggee(&exiting);
  exiting.listeners[0]->process_note(&exiting);
  EXPECT_EQ(queue.waiting(), waiting + 1);
  // The end of the process gives the session a new model. The old one is retired and not deleted,
  // because the waiting command still has to write its reply from it.
  starter.process_ended(&seven, 0);
  ASSERT_NE(session->model(), model);
  EXPECT_EQ(session->retired_model_count(), 1u);
  // For requests 30 and 45 the retired model keeps its process; for 2 and 31 the pointer is
  // cleared.
  bool keeps = code == 45 || code == 30;
  EXPECT_EQ(model->process(), keeps ? &program : nullptr);
  // The exiting process is a local that the retired model still watches, so the tie is cut here,
  // while both exist. After the reply below the model is gone.
  model->part_table()->release_debuggee();

  Reply_Sender(session.get()).send();
  EXPECT_EQ(session->retired_model_count(), 0u);
  // The fixture's pointer still names the deleted model and has to be moved to the session's
  // present one before the fixture uses it again.
  model = session->model();
}

INSTANTIATE_TEST_SUITE_P(Requests, Exit_During_Request, ::testing::Values(2u, 31u, 30u, 45u));

} // namespace
