// Rows of the prepare, start and step replies that only rare debuggees
// reach: a stop text the loader holds at the prepare's reply, a process that
// needs no start to its first stop, and a thread that ends while its process
// ends during a run.
#include "prepared_session_fixture.hpp"

#include "epdc/session/engine_capabilities.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"

namespace {

using Start_Step_Rows_Test = Prepared_Session_Fixture;

// A process that stands at its first stop once it is reported.
class Started_Process : public Loader_Process {
public:
  using Loader_Process::Loader_Process;
  bool no_start_needed() override { return true; }
};

// An automatic breakpoint of no part, as the initial run leaves them.
class Entry_Breakpoint : public Fake_Breakpoint {
public:
  Entry_Breakpoint(uint32_t identifier, EPDC_Breakpoint_Table *table, Call_Log *log)
      : Fake_Breakpoint(identifier, table, log) {
    set_attributes(0x400);
  }
};

TEST_F(Start_Step_Rows_Test, ThePrepareAnswersTheLoadersStopTextWith243) {
  struct Row {
    const char *capability_text;
    const char *stop_text;
    EPDC_Return_Code code;
    const char *message;
  };
  const Row rows[] = {
      {"", "held by the loader", EPDC_RC_STOPPED, "held by the loader"},
      // The model's message comes first.
      {"the model refuses", "held by the loader", EPDC_RC_PROCESS_FAILED, "the model refuses"},
  };
  for (const Row &row : rows) {
    EPDC_Command *command = prepare();
    session->capabilities()->set_text(IString(row.capability_text));
    loader->set_stop_text(IString(row.stop_text));
    std::vector<uint8_t> bytes = reply_of(command);
    EXPECT_EQ(epdc_word(bytes, 4), row.code) << row.message;
    EXPECT_EQ(epdc_word(bytes, 12), 52u);
    for (size_t at = 24; at < 52; ++at)
      EXPECT_EQ(bytes[at], 0u) << row.message << " byte " << at;
    EXPECT_EQ(epdc_text_at(bytes, 52), row.message);
    EXPECT_EQ(bytes.size(), 54u + std::string(row.message).size());
    session->capabilities()->set_text(IString());
    loader->set_stop_text(IString());
    session->dispatcher()->take_current_command().reset();
    process_ends();
  }
}

TEST_F(Start_Step_Rows_Test, AProcessThatNeedsNoStartIsResumedAndKeepsTheEntryBreakpoints) {
  Started_Process started{"5", &log};
  struct Row {
    Process *process;
    bool needs_start;
  };
  const Row rows[] = {{&seven, true}, {&started, false}};
  for (const Row &row : rows) {
    Loader_Fixture::TearDown();
    log.clear();
    replies.clear();
    Loader_Fixture::SetUp();
    reported = row.process;
    reply_of(prepare());
    ASSERT_EQ(session->no_start_needed(), !row.needs_start);
    EPDC_Breakpoint_Table *table = session->model()->breakpoint_table();
    table->add_or_replace(std::make_unique<Entry_Breakpoint>(3, table, &log));
    log.clear();
    EPDC_Command *command = start();
    // Either run to the program's entry, or let the debuggee go on.
    EXPECT_EQ(logged("run to " + std::to_string(0x401000)), row.needs_start);
    EXPECT_TRUE(logged("run"));
    EXPECT_EQ(session->model()->execution_state(), 0);
    stop_in_one(IString("first stop"));
    EXPECT_EQ(session->model()->execution_state(), 1);
    std::vector<uint8_t> bytes = reply_of(command);
    EXPECT_EQ(epdc_word(bytes, 4), 0u);
    EXPECT_EQ(epdc_word(bytes, 24), 1u);
    EXPECT_EQ(epdc_text_at(bytes, 34), "first stop");
    // The hidden entry breakpoints of an initial run go with its reply.
    EXPECT_EQ(table->find(3) == nullptr, row.needs_start);
    EXPECT_EQ(logged("breakpoint 3 gone"), row.needs_start);
    EXPECT_EQ(run_epdc_checker(replies, test_name() + std::to_string(row.needs_start), false, 1),
              0);
    session->dispatcher()->take_current_command().reset();
    process_ends();
  }
  replies.clear();
}

TEST_F(Start_Step_Rows_Test, AThreadEndingWithItsProcessDuringARunAnswersReason3With164) {
  struct Row {
    uint8_t end_kind; // 2: the thread went while its process ended
    uint16_t reason;
    std::string text;
    bool fresh_model;
  };
  const std::vector<Row> rows = {
      {2, 3, message(164), true},
      {1, 0, "stopped", false},
  };
  for (const Row &row : rows) {
    Loader_Fixture::TearDown();
    log.clear();
    replies.clear();
    Loader_Fixture::SetUp();
    stopped();
    Fake_Program_Thread two{&log, "two", &debuggee};
    listener->thread_added(&two, 0);
    EPDC_Model *running = session->model();
    EPDC_Command *command = dispatch(run_request());
    ASSERT_EQ(running->execution_state(), 0);
    listener->thread_removed(&two, row.end_kind);
    stop_in_one(IString("stopped"));
    std::vector<uint8_t> bytes = reply_of(command);
    EXPECT_EQ(epdc_word(bytes, 4), 0u);
    EXPECT_EQ(half(bytes, 28), row.reason) << int(row.end_kind);
    EXPECT_EQ(epdc_text_at(bytes, 38), row.text) << int(row.end_kind);
    EXPECT_EQ(session->model() != running, row.fresh_model) << int(row.end_kind);
    EXPECT_EQ(run_epdc_checker(replies, test_name() + std::to_string(row.end_kind), false, 1), 0);
    session->dispatcher()->take_current_command().reset();
    process_ends();
  }
  replies.clear();
}

} // namespace
