// The requests that prepare, start, step and run the debuggee and freeze its
// threads, through the session's dispatcher over the loader and model fakes;
// every reply through the packet checker.
#include "loader_fixture.hpp"

#include "codec/epdc_constants.hpp"
#include "epdc/programs/epdc_step_command.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "fixed_time_stamp.hpp"
#include "images/time_stamp.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/changes/thread_change_list.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "program/program_thread.hpp"
#include "program_debuggee_fakes.hpp"
#include "source_file_fakes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The address of an int stands for an image or a module. It serves as an identity alone, different
// for m1 and m2, and nothing may be read through it.
Module_Debug_Model *image(int &cell) { return reinterpret_cast<Module_Debug_Model *>(&cell); }
Module *load(int &cell) { return reinterpret_cast<Module *>(&cell); }

// A debuggee thread whose suspension can be refused.
class Freezing_Thread : public Scripted_Thread {
public:
  using Scripted_Thread::Scripted_Thread;
  // The call is counted before the answer is given, so a refused suspension, one with a nonzero
  // freeze_answer, still shows up in freezes.
  uint16_t freeze() override {
    ++freezes;
    return freeze_answer;
  }
  uint16_t thaw() override {
    ++thaws;
    return 0;
  }
  uint16_t freeze_answer = 0;
  int freezes = 0;
  int thaws = 0;
};

// A breakpoint of a location type.
class Typed_Breakpoint : public Fake_Breakpoint {
public:
  Typed_Breakpoint(uint32_t identifier, EPDC_Breakpoint_Table *table, Call_Log *log, uint16_t type)
      : Fake_Breakpoint(identifier, table, log) {
    set_type(type);
  }
};

struct Prepare_Fields {
  // The blanks around the name are there on purpose: the expected start line and reply texts have
  // none, so the prepare must strip them.
  std::string name = "  C:\\WORK\\PROG.EXE  ";
  std::string parameters = "one two";
  std::string program_list; // absent when empty
  bool start_block = true;
};

// The eight offsets, two further words, then the texts and the start block.
std::vector<uint8_t> prepare_request(const Prepare_Fields &f) {
  // The position in this list fixes which offset word a text gets. The program list has to stay
  // fifth, at index 4, because the loop below picks it out by that index.
  std::vector<std::string> texts = {f.name,         f.parameters, "third",  "fourth",
                                    f.program_list, "sixth",      "seventh"};
  // Texts start after 8 bytes of code and length, eight offsets and two further words: 8 + 32 + 8
  // = 48.
  uint32_t at = 48;
  std::vector<uint32_t> offsets;
  for (const std::string &text : texts) {
    // Comparing addresses singles out the program list, so another empty text would still be sent
    // with a length of 0. This works because the loop takes its elements by reference. An offset
    // of 0 marks the absent text, and at does not move.
    const bool absent = &text == &texts[4] && text.empty();
    offsets.push_back(absent ? 0 : at);
    // A text takes its two-byte length plus its characters. The default name has 20 with its
    // blanks, so the parameters start at 48 + 22 = 70 and, being 7 long, put the next text at 79.
    if (!absent)
      at += 2 + uint32_t(text.size());
  }
  offsets.push_back(f.start_block ? at : 0);
  EPDC_Request_Builder r(EPDC_PREPARE_PGM);
  for (uint32_t offset : offsets)
    r.u32(offset);
  r.u32(0).u32(0);
  for (size_t i = 0; i < texts.size(); ++i)
    if (offsets[i] != 0)
      r.text(texts[i]);
  // The first word, 0x11, is the 17 that the expected start line shows as its words value. Without
  // the block the offset is 0 and that line shows 0.
  if (f.start_block)
    r.u32(0x11).u32(0x22).u32(0x33);
  return r.done();
}

// The first two elements of where go out as 16-bit halves in swapped order, where[1] before
// where[0], and values above 65535 would be cut. The last two follow as full words.
std::vector<uint8_t> step_request(uint8_t type, uint32_t thread = 0,
                                  std::array<uint32_t, 4> where = {0, 0, 0, 0}, uint32_t word = 0) {
  EPDC_Request_Builder r(EPDC_STEP);
  r.u32(thread).u8(type).u8(0);
  r.u16(uint16_t(where[1])).u16(uint16_t(where[0])).u32(where[2]).u32(where[3]);
  r.u32(word);
  return r.done();
}

// Reads two bytes with the high one first, so 0x07 0xE8 gives 2024. Both at and at + 1 must lie
// inside the vector.
uint16_t half(const std::vector<uint8_t> &b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

class Run_Request_Test : public Loader_Fixture {
protected:
  // The kept replies are checked while the fixture still stands. A test that has checked its
  // replies itself clears the list first.
  void TearDown() override {
    EXPECT_EQ(run_epdc_checker(replies, test_name(), false, 1), 0);
    Loader_Fixture::TearDown();
  }
  std::string test_name() const {
    return std::string("run_requests_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // Dispatches the request as the request work item does; the command made.
  EPDC_Command *dispatch(const std::vector<uint8_t> &request) {
    // The stream lives only until this function returns, while the command stays with the
    // dispatcher, so reply() can be called much later, after the events the command waits for.
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    // Clearing the state first makes answered() speak of this request: a value of 1 left by the
    // one before would look like an immediate answer.
    session->model()->clear_execution_state();
    EPDC_Command *command = session->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    return command;
  }
  // Whether the command answered at once.
  bool answered() const { return session->model()->execution_state() == 1; }
  // The reply of the current command, kept for the checker.
  std::vector<uint8_t> reply() {
    // Builds the reply of whatever command is current, without checking that it has been answered.
    // Tests use this to end a command early, such as a prepare whose process was never reported.
    EPDC_Command *command = session->dispatcher()->current_command();
    EXPECT_NE(command, nullptr);
    if (command == nullptr)
      return {};
    auto stream = command->build_reply();
    std::vector<uint8_t> bytes(stream->data(), stream->data() + stream->length());
    // The word at offset 20 holds the length of the whole reply and the word at 0 repeats the
    // request code, so these two checks cover replies whose test looks at neither.
    EXPECT_EQ(epdc_word(bytes, 20), bytes.size());
    EXPECT_EQ(epdc_word(bytes, 0), command->request_code());
    replies.push_back(bytes);
    return bytes;
  }
  // Suits requests that need no event between dispatch and answer. Where the debuggee must stop or
  // load first, dispatch() and reply() are called apart.
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    dispatch(request);
    return reply();
  }

  // A prepare whose process the starter then reports with two modules and
  // a thread; the program module is stamped.
  void prepared() {
    // The two entries go with the two modules loaded below. The prepare stays open at the end of
    // this helper, so a test calls reply() next to finish it before sending another request.
    model_fakes().part_counts = {1, 1};
    starter.notify_started(0);
    dispatch(prepare_request({}));
    ASSERT_FALSE(answered());
    // Reporting the process is what makes the model listen to the debuggee. Before this there is
    // no listener to pass the module and thread events to.
    starter.process_added(&seven, 1, 0);
    ASSERT_EQ(debuggee.listeners.size(), 1u);
    listener = debuggee.listeners[0];
    listener->module_loaded(&debuggee, image(m1), load(m1));
    listener->module_loaded(&debuggee, image(m2), load(m2));
    listener->thread_added(&one, 0);
  }
  // The debuggee stops in thread one and reports the stop.
  void stop_in_one(const IString &text = IString()) {
    EPDC_Program *program = session->model()->program();
    // The thread is marked as stopped before the message arrives, so that the reply can name it.
    // The model must already know thread one, which prepared() sees to.
    program->thread_stopped(program->thread_of_controller(&one));
    listener->process_message(text, 0);
  }

  std::vector<std::vector<uint8_t>> replies;
  // Null until prepared() has run, and stop_in_one() uses it unchecked. Rebuilding the fixture
  // makes it stale, so prepared() must run again afterwards.
  Program_Process_Listener *listener = nullptr;
  int m1 = 0, m2 = 0;
  Fake_Program_Thread one{&log, "one", &debuggee};
};

TEST_F(Run_Request_Test, StartBeforeAPrepareAnswers1With126) {
  // No prepare has been sent, so there is nothing to wait for, and the answer comes at once as a
  // header, a two-byte length and message 126.
  std::vector<uint8_t> bytes = send(EPDC_Request_Builder(EPDC_STARTPGM).done());
  EXPECT_TRUE(answered());
  const std::string text = message(126);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(epdc_word(bytes, 4), EPDC_RC_FAILED);
  EXPECT_EQ(epdc_word(bytes, 12), 24u);
  ASSERT_EQ(bytes.size(), 26 + text.size());
  EXPECT_EQ(epdc_text_at(bytes, 24), text);
}

TEST_F(Run_Request_Test, PrepareStartsTheProgramAndAnswersAtItsLoad) {
  model_fakes().part_counts = {1, 1};
  starter.notify_started(0);
  dispatch(prepare_request({}));
  // Blanks stripped, the first start word passed, no program list: mode 2.
  EXPECT_TRUE(logged("start C:\\WORK\\PROG.EXE (one two) cookie 1 words 17 mode 2"));
  EXPECT_FALSE(answered());
  starter.process_added(&seven, 1, 0);
  ASSERT_EQ(debuggee.listeners.size(), 1u);
  debuggee.listeners[0]->module_loaded(&debuggee, image(m1), load(m1));
  debuggee.listeners[0]->module_loaded(&debuggee, image(m2), load(m2));
  auto &modules = model->part_table()->modules();
  ASSERT_EQ(modules.size(), 2u);
  // The two stamps differ in all their fields, so the reply shows beyond doubt which module's
  // stamp was taken. They are attached after the loads, when the modules exist, and before the
  // reply is built.
  Fixed_Stamp older({2020, 5, 6, 7, 8, 9}), newer({2024, 2, 29, 23, 58, 7});
  static_cast<Fake_Module *>(modules[0].get())->stamp = &older;
  static_cast<Fake_Module *>(modules[1].get())->stamp = &newer;

  std::vector<uint8_t> bytes = reply();
  EXPECT_EQ(epdc_word(bytes, 4), 0u);
  EXPECT_EQ(epdc_word(bytes, 12), 0u);
  // Six halves run from the smallest unit up: second 7, minute 58, hour 23, day 29, month 2, year
  // 2024. That is the reverse of the order in which the stamp was written down above.
  const std::vector<uint16_t> stamp = {half(bytes, 24), half(bytes, 26), half(bytes, 28),
                                       half(bytes, 30), half(bytes, 32), half(bytes, 34)};
  EXPECT_EQ(stamp, (std::vector<uint16_t>{7, 58, 23, 29, 2, 2024}));
  EXPECT_EQ(epdc_word(bytes, 36), 0u);
  EXPECT_EQ(epdc_word(bytes, 40), 52u);
  EXPECT_EQ(epdc_word(bytes, 44), 7u);
  // The process names no program: the session's program name stands in.
  EXPECT_EQ(epdc_text_at(bytes, 52), "C:\\WORK\\PROG.EXE");
  // The fixed part ends at 52. The 16 characters of the program name and their length take it to
  // 52 + 2 + 16 = 70, where the short name starts, and "PROG" ends the reply at 76.
  EXPECT_EQ(epdc_word(bytes, 48), 54u + 16u);
  EXPECT_EQ(epdc_text_at(bytes, 70), "PROG");
  EXPECT_EQ(bytes.size(), 56u + 16u + 4u);
}

TEST_F(Run_Request_Test, PrepareIdentifierNumberIsReadAsDecimal) {
  struct Case {
    const char *identifier;
    uint32_t number;
  };
  // A leading zero does not mean octal, blanks are skipped, and reading stops at the first
  // character that is no digit, so "  17x3" gives 17. A minus wraps round in 32 bits, and text
  // without digits gives 0.
  const Case cases[] = {{"0042", 42}, {"  17x3", 17}, {"+9", 9}, {"-1", 0xFFFFFFFF}, {"x", 0}};
  for (const Case &c : cases) {
    Loader_Process process{c.identifier, &log};
    starter.notify_started(0);
    dispatch(prepare_request({}));
    starter.process_added(&process, 1, 0);
    std::vector<uint8_t> bytes = reply();
    EXPECT_EQ(epdc_word(bytes, 4), 0u) << c.identifier;
    EXPECT_EQ(epdc_word(bytes, 44), c.number) << c.identifier;
    // The process is a local of this round, so its end is reported before it goes out of scope,
    // which also clears the way for the next prepare.
    starter.process_ended(&process, 0);
  }
}

TEST_F(Run_Request_Test, PrepareFailuresAnswerWithTheirMessages) {
  struct Case {
    const char *name;
    bool starts;      // the program model starts something
    bool reported;    // the starter reports the process
    std::string caps; // the capability record's text
    EPDC_Return_Code code;
  };
  // The three rounds fail at different moments: nothing was started, something was started but no
  // process was reported, and the process came but the capability record holds a text. That text
  // then takes the place of message 141.
  const Case cases[] = {
      {"NothingStarted", false, false, "", EPDC_RC_PROCESS_FAILED},
      {"NoCurrentRecord", true, false, "", EPDC_RC_PROCESS_FAILED},
      {"CapabilityText", true, true, "the model refuses", EPDC_RC_PROCESS_FAILED},
  };
  for (const Case &c : cases) {
    root.started = c.starts ? &program : nullptr;
    starter.notify_started(0);
    // As a failed start of the model leaves it.
    session->capabilities()->set_text(IString(c.caps));
    dispatch(prepare_request({}));
    // Only a start that yields nothing is answered at once. The other two leave the command
    // waiting, and reply() then builds the failure from the state it finds.
    EXPECT_EQ(answered(), !c.starts) << c.name;
    if (c.reported)
      starter.process_added(&seven, 1, 0);
    std::vector<uint8_t> bytes = reply();
    std::string text = c.caps;
    if (text.empty()) {
      IString made;
      session->os_services()->message_text_with_inserts(made, 141, {IString("C:\\WORK\\PROG.EXE")});
      text = made.str();
    }
    // Guards the expected text itself: message 141 must really contain the program name, or the
    // comparison below could pass on a text without it.
    EXPECT_NE(text.find(c.caps.empty() ? "C:\\WORK\\PROG.EXE" : c.caps), std::string::npos);
    EXPECT_EQ(epdc_word(bytes, 4), c.code) << c.name;
    EXPECT_EQ(epdc_word(bytes, 12), 52u) << c.name;
    // A failed prepare keeps the layout of a successful one. The 28 bytes of the stamp and the
    // four words after it stay zero, and the message begins at 52, where the program name would
    // be.
    for (size_t at = 24; at < 52; ++at)
      EXPECT_EQ(bytes[at], 0u) << c.name << " byte " << at;
    ASSERT_EQ(bytes.size(), 54 + text.size()) << c.name;
    EXPECT_EQ(epdc_text_at(bytes, 52), text) << c.name;
    if (c.reported)
      starter.process_ended(&seven, 0);
  }
}

TEST_F(Run_Request_Test, PrepareProgramListAddsTheDirectoriesToThePath) {
  struct Case {
    std::string list;
    std::vector<std::string> names; // kept by the loader
    bool with_list;                 // the loader hears of a list (mode 1)
  };
  // The names lose folder and extension and come out in capitals. The second round sends a text
  // made of blanks, the third an offset of 0, and both must count as no list.
  const std::vector<Case> cases = {
      {"/opt/a/ONE.EXE  two.exe", {"ONE", "TWO"}, true},
      {"   ", {}, false},
      {"", {}, false},
  };
  for (const Case &c : cases) {
    // A fresh fixture for the round, because the loader's names and the program path would
    // otherwise carry over from the one before.
    Loader_Fixture::TearDown();
    log.clear();
    Loader_Fixture::SetUp();
    Prepare_Fields f;
    f.program_list = c.list;
    f.start_block = false;
    auto *os = dynamic_cast<Win32_OS_Services *>(session->os_services());
    ASSERT_NE(os, nullptr);
    // Taken before the request, so the check at the end sees just what the prepare added. In the
    // first round that is the folder of ONE.EXE, since two.exe names none.
    const std::string path = os->program_path().str();
    dispatch(prepare_request(f));
    EXPECT_TRUE(logged(std::string("start C:\\WORK\\PROG.EXE (one two) cookie 1 words 0 mode ") +
                       (c.with_list ? "1" : "2")))
        << c.list;
    std::vector<std::string> names;
    for (const IString &name : loader->program_names())
      names.push_back(name.str());
    EXPECT_EQ(names, c.names) << c.list;
    // Only a directory that is there is added.
    EXPECT_EQ(os->program_path().str(), c.with_list ? path + ";\\OPT\\A\\" : path) << c.list;
  }
}

TEST_F(Run_Request_Test, HeapCheckSettingIsHeldOffDuringTheStart) {
  session->capabilities()->set_setting_word(3, 1);
  model_fakes().part_counts = {1};
  starter.notify_started(0);
  dispatch(prepare_request({}));
  // The word stays 0 for as long as the prepare is open, and building the reply puts the old value
  // back.
  EXPECT_EQ(session->capabilities()->setting_word(3), 0u);
  starter.process_added(&seven, 1, 0);
  // Emptied here so that the state listener line can come only from building the reply, not from
  // the start.
  log.clear();
  reply();
  EXPECT_EQ(session->capabilities()->setting_word(3), 1u);
  EXPECT_TRUE(logged("add state listener"));
  // A failed start gives the setting back too.
  root.started = nullptr;
  dispatch(prepare_request({}));
  EXPECT_EQ(session->capabilities()->setting_word(3), 0u);
  EXPECT_EQ(epdc_word(reply(), 4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(session->capabilities()->setting_word(3), 1u);
  starter.process_ended(&seven, 0);
}

TEST_F(Run_Request_Test, StartRunsToTheFirstStopAndAnswersThere) {
  prepared();
  reply();
  // The start looks up the address under the program's image name and runs to it. The log prints
  // it in decimal, so 0x401000 appears as 4198400.
  debuggee.symbols["image:C:\\WORK\\PROG.EXE"] = 0x401000;
  log.clear();
  dispatch(EPDC_Request_Builder(EPDC_STARTPGM).done());
  EXPECT_TRUE(logged("run to " + std::to_string(0x401000)));
  EXPECT_FALSE(answered());
  stop_in_one(IString("at the entry"));
  EXPECT_TRUE(answered());
  std::vector<uint8_t> bytes = reply();
  EXPECT_EQ(epdc_word(bytes, 4), 0u);
  EXPECT_EQ(epdc_word(bytes, 24), 1u);
  EXPECT_EQ(epdc_word(bytes, 30), 0u);
  // Behind the header come the thread word at 24, the stop reason at 28 and the offset of a second
  // text at 30, so the first text starts at 34. With its length and 12 characters the reply ends
  // at 48.
  EXPECT_EQ(epdc_word(bytes, 12), 34u);
  EXPECT_EQ(epdc_text_at(bytes, 34), "at the entry");
  EXPECT_EQ(bytes.size(), 34u + 2 + 12);
  starter.process_ended(&seven, 0);
}

TEST_F(Run_Request_Test, StartWithNothingToRunAnswers1) {
  prepared();
  reply();
  // The symbol is found but the run to it is refused, and the answer is the same as for a start
  // without a prepare.
  debuggee.run_to_fails = true;
  debuggee.symbols["image:C:\\WORK\\PROG.EXE"] = 0x401000;
  std::vector<uint8_t> bytes = send(EPDC_Request_Builder(EPDC_STARTPGM).done());
  EXPECT_EQ(epdc_word(bytes, 4), EPDC_RC_FAILED);
  EXPECT_EQ(epdc_text_at(bytes, 24), message(126));
  starter.process_ended(&seven, 0);
}

// A program that ends at its first stop: stop reason 11 with 239 (or 198)
// and a fresh model for the next request.
TEST_F(Run_Request_Test, AnEndAtTheInitialStopAnswersReason11) {
  for (uint16_t reason : {3, 13}) {
    // The previous round ended with its program gone and a new model in the session, so the
    // fixture is built again and the kept replies go with the old one.
    Loader_Fixture::TearDown();
    Loader_Fixture::SetUp();
    replies.clear();
    prepared();
    reply();
    debuggee.symbols["image:C:\\WORK\\PROG.EXE"] = 0x401000;
    dispatch(EPDC_Request_Builder(EPDC_STARTPGM).done());
    // Remembered so that the comparison after the reply can tell that the session has moved to
    // another model. Building the reply is what makes the change.
    EPDC_Model *started = session->model();
    started->program()->set_stop_reason(reason);
    std::vector<uint8_t> bytes = reply();
    // The answer carries 11 whichever of the two reasons the program had, and message 239 is its
    // text, while the return code stays 0.
    EXPECT_EQ(half(bytes, 28), 11u) << reason;
    EXPECT_EQ(epdc_text_at(bytes, 34), message(239)) << reason;
    EXPECT_NE(session->model(), started) << reason;
    EXPECT_EQ(epdc_word(bytes, 4), 0u);
    // The round checks its own replies, as the next one discards them. The reason in the name
    // keeps the two rounds apart.
    EXPECT_EQ(run_epdc_checker(replies, test_name() + std::to_string(reason), false, 1), 0);
    starter.process_ended(&seven, 0);
  }
  replies.clear();
}

TEST_F(Run_Request_Test, StepTypesWithoutAnActionAnswer11With130AtOnce) {
  prepared();
  reply();
  for (uint8_t type : {0, 9, 14, 200, 255}) {
    // The log is emptied for the type under test, so that finding it still empty after the
    // dispatch proves the debuggee was not touched.
    log.clear();
    dispatch(step_request(type, 1));
    EXPECT_TRUE(answered()) << int(type);
    EXPECT_TRUE(log.empty()) << int(type);
    std::vector<uint8_t> bytes = reply();
    const std::string text = message(130);
    EXPECT_EQ(epdc_word(bytes, 4), EPDC_RC_BAD_VIEW);
    // A step reply has one word more than a start reply, the count of breakpoints hit at 34, so
    // its first text begins at 38 when no breakpoint is listed.
    EXPECT_EQ(epdc_word(bytes, 12), 38u);
    EXPECT_EQ(epdc_word(bytes, 24), 0u); // no thread has stopped yet
    EXPECT_EQ(half(bytes, 28), 0u);
    EXPECT_EQ(epdc_word(bytes, 30), 0u);
    EXPECT_EQ(epdc_word(bytes, 34), 0u);
    ASSERT_EQ(bytes.size(), 38 + 2 + text.size());
    EXPECT_EQ(epdc_text_at(bytes, 38), text);
  }
  starter.process_ended(&seven, 0);
}

TEST_F(Run_Request_Test, AStepThatCannotStartAnswersTheActionsMessage) {
  prepared();
  reply();
  stop_in_one();
  reply();
  // The thread now refuses to step, so the reply comes without a stop. It still names thread 1,
  // which the stop above made current, and has a stop reason of 0.
  one.answer = 15;
  std::vector<uint8_t> bytes = send(step_request(1, 1, {1, 1, 1, 1}));
  EXPECT_EQ(epdc_word(bytes, 4), EPDC_RC_FAILED);
  EXPECT_EQ(epdc_word(bytes, 24), 1u);
  EXPECT_EQ(half(bytes, 28), 0u);
  EXPECT_EQ(epdc_text_at(bytes, 38), message(237));
  starter.process_ended(&seven, 0);
}

TEST_F(Run_Request_Test, ARunListsTheBreakpointsHitWithTheSecondTextAfterTheStopText) {
  prepared();
  reply();
  stop_in_one();
  reply();
  log.clear();
  EPDC_Command *command = dispatch(step_request(5, 0, {0, 0, 0, 0}, 0));
  EXPECT_TRUE(logged("run all"));
  EXPECT_FALSE(answered());
  ASSERT_EQ(command->as_step_command(), command);
  EPDC_Breakpoint_Table *table = session->model()->breakpoint_table();
  // The identifiers rise while the hits below come as 4, 12, 9, so the reply shows that the order
  // of the hits is kept and nothing is sorted.
  Typed_Breakpoint first(4, table, &log, 0), second(9, table, &log, 1), coded(12, table, &log, 2);
  // Hits reach the waiting step command through the breakpoint table.
  table->breakpoint_hit(&first);
  table->breakpoint_hit(&coded);
  table->breakpoint_hit(&second);
  EPDC_Program *program = session->model()->program();
  program->set_second_stop_text_if_empty(IString("and more"));
  // Set ahead of a stop that brings an empty message, which must not wipe this text out.
  program->set_stop_text(IString("hit"));
  stop_in_one();
  std::vector<uint8_t> bytes = reply();
  EXPECT_EQ(epdc_word(bytes, 4), 0u);
  EXPECT_EQ(epdc_word(bytes, 24), 1u);
  EXPECT_EQ(epdc_word(bytes, 34), 3u);
  const uint32_t ids[] = {4, 12, 9};
  const uint8_t types[] = {0, 2, 1};
  // An entry takes 8 bytes: the identifier, one byte of type and three zero bytes. Three entries
  // from 38 reach 62, where the stop text begins, and 62 + 2 + 3 = 67 is the place of the second
  // text.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(epdc_word(bytes, 38 + 8 * i), ids[i]);
    EXPECT_EQ(bytes[42 + 8 * i], types[i]);
    EXPECT_EQ(bytes[43 + 8 * i] | bytes[44 + 8 * i] | bytes[45 + 8 * i], 0);
  }
  EXPECT_EQ(epdc_word(bytes, 12), 62u);
  EXPECT_EQ(epdc_text_at(bytes, 62), "hit");
  EXPECT_EQ(epdc_word(bytes, 30), 62u + 2 + 3);
  EXPECT_EQ(epdc_text_at(bytes, 67), "and more");
  EXPECT_EQ(bytes.size(), 67u + 2 + 8);
  starter.process_ended(&seven, 0);
}

TEST_F(Run_Request_Test, AProgramEndingDuringAStepAnswersWithoutChangesAndLeavesAFreshModel) {
  prepared();
  reply();
  stop_in_one();
  reply();
  EPDC_Model *stepping = session->model();
  EPDC_Command *command = dispatch(step_request(5));
  EXPECT_FALSE(answered());
  // A change is pending when the program ends.
  session->dispatcher()->set_change_list(std::make_unique<EPDC_Thread_Change_List>(session.get()));
  session->dispatcher()->add_thread_change(stepping->program()->find_thread(1));
  ASSERT_NE(session->dispatcher()->changed_bits(), 0u);
  stepping->program()->set_stop_reason(3);
  stepping->program()->set_stop_text(IString("ended"));
  std::vector<uint8_t> bytes = reply();
  EXPECT_EQ(epdc_word(bytes, 8), 0u);
  EXPECT_EQ(command->changed_info_bits(), 0u);
  EXPECT_EQ(half(bytes, 28), 3u);
  EXPECT_EQ(epdc_text_at(bytes, 38), "ended");
  EXPECT_NE(session->model(), stepping);
  // The model that was stepping is counted as retired while the session already uses its
  // successor.
  EXPECT_EQ(session->retired_model_count(), 1u);
  starter.process_ended(&seven, 0);
}

TEST_F(Run_Request_Test, AnEmptyStopTextTakesTheStacksMessage) {
  prepared();
  reply();
  stop_in_one();
  reply();
  dispatch(step_request(5));
  stop_in_one();
  std::vector<uint8_t> bytes = reply();
  // The fake stack has no message: no text, no offsets.
  EXPECT_EQ(epdc_word(bytes, 12), 0u);
  EXPECT_EQ(epdc_word(bytes, 30), 0u);
  // Header, thread, reason, offset of the second text and breakpoint count add up to 24 + 4 + 2 +
  // 4 + 4 = 38, with no text behind them.
  EXPECT_EQ(bytes.size(), 38u);
  starter.process_ended(&seven, 0);
}

TEST_F(Run_Request_Test, FreezeAndThawOfAThread) {
  prepared();
  reply();
  Scripted_Process system("9");
  Freezing_Thread frozen(&system, "f");
  // A real controller over the scripted thread, so that the request passes through the program
  // code down to freeze() and thaw().
  Program_Thread controller(&debuggee, &frozen);
  listener->thread_added(&controller, 0);
  EPDC_Program *program = session->model()->program();
  const uint32_t id = program->thread_of_controller(&controller)->identifier();

  struct Step {
    uint32_t code;
    uint32_t thread;
    uint16_t answer;
    uint32_t frozen_count;
    bool message;
  };
  // The steps build on one another: freeze raises the count to 1, thaw brings it back to 0. The
  // refused freeze leaves it at 0 and still returns code 0, with message 188 as the sole sign. An
  // unknown thread, 77, is passed over silently.
  const Step steps[] = {
      {EPDC_THREAD_FREEZE, id, 0, 1, false}, {EPDC_THREAD_THAW, id, 0, 0, false},
      {EPDC_THREAD_FREEZE, id, 1, 0, true},  {EPDC_THREAD_FREEZE, 77, 0, 0, false},
      {EPDC_THREAD_THAW, 77, 0, 0, false},
  };
  int freezes = 0, thaws = 0;
  for (const Step &s : steps) {
    frozen.freeze_answer = s.answer;
    std::vector<uint8_t> bytes = send(EPDC_Request_Builder(s.code).u32(s.thread).done());
    EXPECT_TRUE(answered());
    EXPECT_EQ(epdc_word(bytes, 4), 0u);
    EXPECT_EQ(program->frozen_count(), s.frozen_count) << s.code << " " << s.thread;
    // A refused freeze is counted too, as the call did reach the thread. Requests for thread 77
    // are not, so the totals at the end must be two freezes and one thaw.
    if (s.thread == id)
      ++(s.code == EPDC_THREAD_FREEZE ? freezes : thaws);
    if (s.message) {
      EXPECT_EQ(epdc_word(bytes, 12), 24u);
      EXPECT_EQ(epdc_text_at(bytes, 24), message(188));
      EXPECT_EQ(bytes.size(), 26 + message(188).size());
    } else {
      EXPECT_EQ(epdc_word(bytes, 12), 0u);
      EXPECT_EQ(bytes.size(), 24u);
    }
  }
  EXPECT_EQ(frozen.freezes, freezes);
  EXPECT_EQ(frozen.thaws, thaws);
  // The controller and the thread below it are locals, so the model has to let go of them before
  // the test returns.
  listener->thread_removed(&controller, 0);
  starter.process_ended(&seven, 0);
}

// A part with real source files over scripted facts.
class Source_Part : public Fake_Part, public EPDC_Part_Contents {
public:
  Source_Part(uint32_t identifier, EPDC_Module *module, Engine_Session *session,
              const std::vector<std::string> &names)
      : Fake_Part(identifier, module, nullptr) {
    // The file keeps a pointer to its facts, so they sit behind unique_ptr and stay in place when
    // the vector grows. The file's number is the size before it is added, which counts from 0,
    // whereas the request counts from 1.
    for (const std::string &name : names) {
      facts_.push_back(std::make_unique<Scripted_Facts>());
      facts_.back()->name = IString(name);
      files_.push_back(std::make_unique<EPDC_File>(
          facts_.back().get(), this, uint32_t(files_.size()), session, 2, IString("PART")));
    }
  }
  const IString &name() override { return name_; }
  uint8_t language() override { return 2; }
  const IString *unit_name(uint32_t) override { return nullptr; }
  std::vector<EPDC_File *> source_files() override {
    std::vector<EPDC_File *> out;
    for (const auto &file : files_)
      out.push_back(file.get());
    return out;
  }
  std::vector<EPDC_View *> mixed_views() override { return {}; }
  uint32_t listing_line_count() override { return 0; }

private:
  IString name_{"MAINPART"};
  // Declared before the files that point to the facts, so the files are destroyed first.
  std::vector<std::unique_ptr<Scripted_Facts>> facts_;
  std::vector<std::unique_ptr<EPDC_File>> files_;
};

std::vector<uint8_t> setptab_request(const std::string &name, uint16_t part, uint16_t kind,
                                     uint32_t number) {
  // The name's offset is 20: 8 bytes of code and length, the offset word itself, two halves and
  // the number word.
  return EPDC_Request_Builder(EPDC_SETPTAB)
      .u32(20)
      .u16(part)
      .u16(kind)
      .u32(number)
      .text(name)
      .done();
}

TEST_F(Run_Request_Test, SetptabFindsTheSourceFileOfAPart) {
  const std::filesystem::path folder = fresh_source_folder("setptab");
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "sub" / "prog.pli") << "a\nb\nc\n";
  auto module = std::make_unique<Fake_Module>(1, &log);
  auto owned = std::make_unique<Source_Part>(3, module.get(), session.get(),
                                             std::vector<std::string>{"prog.pli", "other.pli"});
  // The plain pointer is taken before the part moves into the module, which owns it from then on.
  Source_Part *part = owned.get();
  module->add_part_without_debug_info(std::move(owned));
  model->part_table()->add_module(std::move(module));
  EPDC_File *file = part->source_files()[0];
  // The bare name is not found yet because the folder is on no path. The assertion confirms this,
  // or a verified file after the request would prove nothing.
  file->prepare();
  ASSERT_EQ(file->flags() & EPDC_File::verified, 0);
  CUL_OS_Services *os = session->os_services();
  IString part_message;
  os->message_text_with_inserts(part_message, 147, {IString("MAINPART")});

  const std::string sub = (folder / "sub").string();
  struct Case {
    std::string name;
    uint16_t part, kind;
    uint32_t number;
    EPDC_Return_Code code;
    std::string message;
  };
  // Part 3 has two files, so the numbers 0 and 3 fall just outside on either side. Kind 2 is
  // refused even though file 2 exists. A valid number whose name cannot be found gives a different
  // code but the same message.
  const std::vector<Case> cases = {
      {sub + "/prog.pli", 9, 1, 1, EPDC_RC_NO_PART, message(131)},
      {sub + "/prog.pli", 3, 1, 0, EPDC_RC_NO_FILE, part_message.str()},
      {sub + "/prog.pli", 3, 1, 3, EPDC_RC_NO_FILE, part_message.str()},
      {sub + "/other.pli", 3, 2, 2, EPDC_RC_NO_FILE, part_message.str()},
      {sub + "/missing.pli", 3, 1, 1, EPDC_RC_NOT_FOUND, part_message.str()},
      // The name as given, with the recorded extension, then as a folder list.
      {sub + "/prog.pli", 3, 1, 1, EPDC_RC_OK, ""},
      {sub + "/prog", 3, 1, 1, EPDC_RC_OK, ""},
      {sub, 3, 1, 1, EPDC_RC_OK, ""},
  };
  // The expected path comes from the same service the request uses, so the comparison does not
  // depend on how separators or capitals are written.
  IString expected;
  os->find_source_file(expected, IString(sub + "/prog.pli"), IString());
  ASSERT_FALSE(expected.isEmpty());
  IString expected_directory;
  os->directory_of(expected_directory, expected);
  for (const Case &c : cases) {
    // A successful request changes the file's path and the user path. Both are put back, so that a
    // later round cannot succeed on what an earlier one left.
    file->set_names(IString("prog.pli"), IString("prog.pli"));
    os->set_user_path(IString());
    std::vector<uint8_t> bytes = send(setptab_request(c.name, c.part, c.kind, c.number));
    EXPECT_TRUE(answered());
    EXPECT_EQ(epdc_word(bytes, 4), c.code) << c.name << " " << c.number;
    if (c.message.empty()) {
      EXPECT_EQ(bytes.size(), 24u);
      EXPECT_EQ(file->path().str(), expected.str()) << c.name;
      EXPECT_NE(file->flags() & EPDC_File::verified, 0) << c.name;
      EXPECT_EQ(file->line_count(), 3u);
      EXPECT_EQ(os->user_path().str(), expected_directory.str());
      continue;
    }
    EXPECT_EQ(epdc_word(bytes, 12), 24u);
    EXPECT_EQ(epdc_text_at(bytes, 24), c.message) << c.name;
    // A refused request must leave the file under the name it had.
    EXPECT_EQ(file->path().str(), "prog.pli");
    if (c.code == 7) {
      EXPECT_EQ(os->last_name_not_found().str(), c.name);
    }
  }
}

} // namespace
