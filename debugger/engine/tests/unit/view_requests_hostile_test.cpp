// The source, context, register, stack, monitor-tree, type and process
// requests cut short at every length, filled with hostile words, and with
// every word turned into an offset or a count past the end, over a program
// stopped in a thread: each makes a command, and each answered at once has a
// sound reply. And a process that ends while an attach waits for it, and a
// session that goes with open views, touch nothing freed (the sanitizer
// build runs the same tests).
#include "prepared_session_fixture.hpp"

#include "epdc/session/loader_process_record.hpp"
#include "host/local_dispatcher.hpp"
#include "idsl/process_description.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/threads/epdc_thread.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// The local columns: debugged mark, identifier, program path, second number.
constexpr uint32_t local_columns[4][4] = {
    {190, 8, 0, 0}, {182, 0, 2, 2}, {184, 2, 0, 1}, {183, 3, 2, 2}};

// A loader session that makes the process commands as the local host does,
// with the recording change lists of the test session.
class Local_Loader_Session : public Loader_Session {
public:
  Local_Loader_Session(Program_Model_Root *root, Request_Queue *queue)
      : Loader_Session(root, queue) {
    set_dispatcher(std::make_unique<Local_Dispatcher>(this));
    auto parts = std::make_unique<Recording_Part_List>(this);
    auto modules = std::make_unique<Recording_Module_List>(this);
    auto threads = std::make_unique<Recording_Thread_List>(this);
    auto breakpoints = std::make_unique<Recording_Breakpoint_List>(this);
    part_list = parts.get();
    module_list = modules.get();
    thread_list = threads.get();
    breakpoint_list = breakpoints.get();
    dispatcher()->set_change_list(std::move(parts));
    dispatcher()->set_change_list(std::move(modules));
    dispatcher()->set_change_list(std::move(threads));
    dispatcher()->set_change_list(std::move(breakpoints));
  }
  const Process_Column *process_columns() override { return local_columns; }
  uint32_t process_column_count() override { return 4; }
  uint32_t allows_attach_without_file() override { return 1; }
};

// A starter that lists the processes the test gives it.
class Listing_Starter : public Loader_Starter {
public:
  using Loader_Starter::Loader_Starter;
  CUL_Pointer_List<Process_Description> &
  process_list(CUL_Pointer_List<Process_Description> &out) override {
    for (const auto &row : rows)
      out.append(new Process_Description(this, IString(row[0]), IString(row[1]), IString(row[2]),
                                         IString(row[3]), IString()));
    return out;
  }
  std::vector<std::array<std::string, 4>> rows;
};

// The requests whose commands this test pins.
constexpr uint32_t view_codes[] = {
    EPDC_PART_OPEN,
    EPDC_PFGET,
    EPDC_SEARCH,
    EPDC_GETENTRYS,
    EPDC_GETLINE_NO,
    EPDC_GET_CNTXT_FROM_ADDR,
    EPDC_CONTEXT_CONVERT,
    EPDC_CXTENTRYS,
    EPDC_VALIDITY,
    EPDC_FE_SEARCH_INFO,
    EPDC_VALIDITY_FE,
    EPDC_EXCEPTION_STATUS,
    EPDC_REGISTERS_OPEN,
    EPDC_REGISTERS_CLOSE,
    EPDC_REGISTERS_OPEN2,
    EPDC_REGISTERS_SETENABLEMENT,
    EPDC_REGISTERS_CLOSE2,
    EPDC_REGISTERS_SETVALUE,
    EPDC_REGISTERS_DETAILS_GET,
    EPDC_STACK_SETENABLEMENT,
    EPDC_STACK_BUILDVIEW,
    EPDC_STACK_DETAILS_GET,
    EPDC_GETSUBTREE,
    EPDC_DELSUBTREE,
    EPDC_MONSREPTYPE,
    EPDC_MONDEREF,
    EPDC_GET_TYPES,
    EPDC_SET_TYPES,
    EPDC_PROCESS_LIST_GET,
    EPDC_PROCESS_ACTIVELIST_GET,
    EPDC_PROCESS_DETAILS_GET,
    EPDC_PROCESS_ATTACH2,
    EPDC_PROCESS_DETACH,
    EPDC_BKPT_SET,
    EPDC_BKPT_SET2,
};

// A request of CODE whose body is LENGTH bytes of FILL.
std::vector<uint8_t> filled(uint32_t code, uint32_t length, uint8_t fill) {
  EPDC_Request_Builder r(code);
  for (uint32_t i = 0; i < length; ++i)
    r.u8(fill);
  return r.done();
}

// A plausible body: words of 1 (first part, view, line, thread, count) and
// a short text.
std::vector<uint8_t> plausible(uint32_t code) {
  EPDC_Request_Builder r(code);
  for (int i = 0; i < 12; ++i)
    r.u32(1);
  return r.text("x").done();
}

void put_word(std::vector<uint8_t> &request, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    request[at + i] = uint8_t(value >> (24 - 8 * i));
}

// Every body the requests of CODE are tried with.
std::vector<std::vector<uint8_t>> hostile_forms(uint32_t code) {
  std::vector<std::vector<uint8_t>> forms;
  for (uint8_t fill : {0x00, 0xFF, 0x80, 0x7F})
    for (uint32_t length = 0; length <= 96; length += length < 24 ? 1 : 8)
      forms.push_back(filled(code, length, fill));
  const std::vector<uint8_t> base = plausible(code);
  // Cut short at every length.
  for (size_t kept = 8; kept < base.size(); ++kept) {
    std::vector<uint8_t> cut(base.begin(), base.begin() + long(kept));
    put_word(cut, 4, uint32_t(cut.size()));
    forms.push_back(cut);
  }
  // Each word in turn an offset just past the end, the largest count, and a
  // count that reaches past the end by one.
  for (size_t at = 8; at + 4 <= base.size(); at += 2)
    for (uint32_t value : {uint32_t(base.size()), uint32_t(base.size() + 1), 0xFFFFFFFFu,
                           0x80000000u, 0x3FFFFFFFu}) {
      std::vector<uint8_t> request = base;
      put_word(request, at, value);
      forms.push_back(request);
    }
  return forms;
}

class View_Requests_Hostile_Test : public Prepared_Session_Fixture {
protected:
  void SetUp() override {
    Prepared_Session_Fixture::SetUp();
    session.reset();
    session = std::make_unique<Local_Loader_Session>(&root, &queue);
    model = session->create_model();
    loader = session->program_loader();
    loader->set_starter(&starter);
  }
  bool answered() { return session->model()->execution_state() == 1; }
  // Dispatches REQUEST: the reply when it is answered at once, else none,
  // and the waiting command given up.
  std::vector<uint8_t> try_request(const std::vector<uint8_t> &request) {
    EPDC_Command *command = dispatch(request);
    EXPECT_NE(command, nullptr) << epdc_word(request, 0);
    std::vector<uint8_t> reply;
    if (command != nullptr && answered())
      reply = reply_of(command);
    session->dispatcher()->take_current_command().reset();
    return reply;
  }
};

TEST_F(View_Requests_Hostile_Test, EveryFormOfEveryRequestIsAnsweredAtOnceSoundly) {
  stopped();
  for (uint32_t code : view_codes) {
    for (const std::vector<uint8_t> &request : hostile_forms(code)) {
      // None of these forms names anything to wait for.
      const std::vector<uint8_t> reply = try_request(request);
      ASSERT_GE(reply.size(), 24u) << code << " of " << request.size() << " bytes";
      EXPECT_EQ(epdc_word(reply, 0), code) << code << " of " << request.size() << " bytes";
      EXPECT_EQ(epdc_word(reply, 20), reply.size()) << code;
    }
    // The debugged process stays, stopped, under the session's model.
    ASSERT_EQ(loader->current_record(), loader->record_for(reported)) << code;
    EXPECT_EQ(session->model()->execution_state(), 1) << code;
  }
  EXPECT_FALSE(logged("terminate 7"));
}

TEST_F(View_Requests_Hostile_Test, RequestsCutToTheHeaderAreAnsweredAtOnce) {
  stopped();
  for (uint32_t code : view_codes) {
    EPDC_Command *command = dispatch(EPDC_Request_Builder(code).done());
    ASSERT_NE(command, nullptr) << code;
    // Only the breakpoint set of an empty location and an attach wait; the
    // header alone names nothing to wait for.
    EXPECT_TRUE(answered()) << code;
    if (answered()) {
      EXPECT_EQ(epdc_word(reply_of(command), 0), code);
    }
    session->dispatcher()->take_current_command().reset();
  }
}

TEST_F(View_Requests_Hostile_Test, TheSessionGoesWithOpenViewsAndALineBreakpoint) {
  stopped();
  // Registers of thread 1 in every group, its stack, and a line breakpoint
  // that waits for a module not loaded yet.
  const std::vector<uint8_t> opens[] = {
      EPDC_Request_Builder(EPDC_REGISTERS_OPEN).u32(1).u32(0).u32(1).done(),
      EPDC_Request_Builder(EPDC_STACK_OPEN).u32(1).done()};
  for (const std::vector<uint8_t> &open : opens) {
    EPDC_Command *command = dispatch(open);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(answered());
    EXPECT_EQ(epdc_word(reply_of(command), 4), 0u) << epdc_word(open, 0);
    session->dispatcher()->take_current_command().reset();
  }
  EPDC_Request_Builder set(EPDC_BKPT_SET);
  set.u16(1).u16(0).u16(0x4000).u32(1).u32(0).u32(1).u32(0).u32(74).u32(85).u32(88);
  set.u32(0).u32(0).u32(0).u32(0).u32(0).u16(0).u16(1).u32(1).u32(5);
  set.text("later.dll").text("M").text("m.c");
  EPDC_Command *command = dispatch(set.done());
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply_of(command), 4), 0u);
  session->dispatcher()->take_current_command().reset();
  ASSERT_EQ(session->model()->breakpoint_table()->breakpoints().size(), 1u);
  EPDC_Thread *thread = session->model()->program()->find_thread(1);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->stack_open());
  EXPECT_TRUE(thread->registers()->collecting());

  log.clear();
  session.reset();
  // The thread model went with the session, after its views.
  EXPECT_TRUE(logged("thread 1 gone"));
}

class Attach_End_Test : public View_Requests_Hostile_Test {
protected:
  void SetUp() override {
    View_Requests_Hostile_Test::SetUp();
    loader->set_starter(&listing);
    listing.rows = {{"7", "1", "C:\\APPS\\LOOP.EXE", ""}};
  }
  static std::vector<uint8_t> attach2(uint32_t position) {
    return EPDC_Request_Builder(EPDC_PROCESS_ATTACH2).u32(position).u32(0).u32(0).u32(0).done();
  }
  Listing_Starter listing{&log};
};

TEST_F(Attach_End_Test, TheProcessEndsBeforeItIsReported) {
  EPDC_Command *command = dispatch(attach2(1));
  ASSERT_NE(command, nullptr);
  ASSERT_FALSE(answered());
  listing.process_ended(&seven, 0);
  EXPECT_EQ(loader->record_for(&seven), nullptr);
  const std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_PROCESS_ATTACH2));
  session->dispatcher()->take_current_command().reset();
  // The session still answers.
  EXPECT_EQ(
      epdc_word(reply_of(dispatch(EPDC_Request_Builder(EPDC_PROCESS_ACTIVELIST_GET).done())), 0),
      uint32_t(EPDC_PROCESS_ACTIVELIST_GET));
}

TEST_F(Attach_End_Test, TheProcessEndsAfterItIsReportedBeforeTheReply) {
  EPDC_Command *command = dispatch(attach2(1));
  ASSERT_NE(command, nullptr);
  ASSERT_FALSE(answered());
  listing.process_added(&seven, 0, 0);
  ASSERT_EQ(loader->current_record(), loader->record_for(&seven));
  listing.process_ended(&seven, 0);
  EXPECT_EQ(loader->record_for(&seven), nullptr);
  const std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_PROCESS_ATTACH2));
  session->dispatcher()->take_current_command().reset();
  EXPECT_EQ(
      epdc_word(reply_of(dispatch(EPDC_Request_Builder(EPDC_PROCESS_ACTIVELIST_GET).done())), 0),
      uint32_t(EPDC_PROCESS_ACTIVELIST_GET));
}

} // namespace
