// A model reset that releases its debuggee while breakpoints are set: the
// breakpoints give back their events before the release deletes the
// program's events, so each watch is removed once and nothing is touched
// twice.
#include "answered_requests.hpp"
#include "codec/epdc_constants.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/program/epdc_model.hpp"
#include "model_fixture.hpp"
#include "number_monitor_table.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program_debuggee_fakes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A second set request of TYPE for TEXT: four bytes, every thread.
std::vector<uint8_t> set2_request(uint16_t type, const std::string &text) {
  EPDC_Request_Builder r(EPDC_BKPT_SET2);
  r.u16(1).u16(type).u16(0).u32(1).u32(0).u32(1);
  r.u32(74).u32(0).u32(0).u32(0).u32(0);
  r.u32(4).u16(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  r.text(text);
  return r.done();
}

class Model_Reset_Test : public Model_Fixture, public Answered_Requests {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    // Installed before create_model() so that the model can get its monitor table from it. The
    // lambda holds this fixture, which is why TearDown puts the default factories back.
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      return std::make_unique<Number_Monitor_Table>(&log);
    };
    session = std::make_unique<Wire_Session>(&root, &queue);
    session->dispatcher()->set_change_list(
        std::make_unique<EPDC_Breakpoint_Change_List>(session.get()));
    model = session->create_model();
    debuggee = program.adopt_process(&process);
    ASSERT_NE(debuggee, nullptr);
    Scripted_Thread *thread = process.start_thread("T", 0x401000);
    process.notify_thread_added(thread, 1);
    model->set_process(&program);
    model->set_debuggee(debuggee);
  }
  void TearDown() override {
    check_replies("model_reset_breakpoints_");
    Model_Fixture::TearDown();
    // Deletes the processes the program still lists. After a reset has released the debuggee the
    // count is 0, and the test before the decrement keeps the unsigned index from wrapping.
    for (uint32_t i = program.processes().count(); i-- > 0;)
      delete program.processes().at(i);
    // Replaces the list so that the program is not left holding pointers to the processes just
    // deleted.
    program.processes() = CUL_Pointer_List<Program_Process>();
    model_fakes() = Model_Fake_Factories();
  }
  // Counts exact matches, so an event removed twice shows as 2, which an empty watch list alone
  // could not tell.
  size_t logged(const std::string &line) {
    return size_t(std::count(process.space().log.begin(), process.space().log.end(), line));
  }

  Scripted_Process process{"5"};
  Debuggee_Program program;
  Program_Process *debuggee = nullptr;
};

TEST_F(Model_Reset_Test, AResetWithWatchAndLoadBreakpointsRemovesEachEventOnce) {
  // The address texts are read as hexadecimal: 2000 is 8192 and 3000 is 12288, the decimal numbers
  // in the log lines checked below.
  EXPECT_EQ(epdc_word(answer(*session, set2_request(6, "2000")), 4), 0u);
  EXPECT_EQ(epdc_word(answer(*session, set2_request(6, "3000")), 4), 0u);
  // The request is answered with an error code, yet the breakpoint stays in the table and waits
  // for the load. Two watches and one load watch therefore make three events.
  EXPECT_EQ(epdc_word(answer(*session, set2_request(5, "NOSUCH")), 4), EPDC_RC_NOT_ON_PATH);
  ASSERT_EQ(model->breakpoint_table()->breakpoints().size(), 3u);
  ASSERT_EQ(program.events().count(), 3u);
  ASSERT_EQ(process.space().watches.size(), 2u);
  ASSERT_EQ(process.load_watches.size(), 1u);

  // The reset must take the breakpoints' events away while the program still has them, and then
  // release the debuggee.
  model->reset();
  EXPECT_EQ(program.events().count(), 0u);
  EXPECT_EQ(program.processes().count(), 0u) << "the debuggee is released";
  EXPECT_TRUE(process.space().watches.empty());
  EXPECT_TRUE(process.load_watches.empty());
  EXPECT_EQ(logged("unwatch 8192"), 1u);
  EXPECT_EQ(logged("unwatch 12288"), 1u);
}

} // namespace
