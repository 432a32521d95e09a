// The run-control requests cut short at every length, and with every word
// turned into an offset past the end, through the session's dispatcher over
// the loader fakes with a debugged process: each is answered with a sound
// reply (error replies where the request lacks what it needs), and nothing
// freed is touched when the process ends under a request or the session goes
// with requests, breakpoints and processes still live.
#include "loader_fixture.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A request of the code whose body is LENGTH bytes of FILL.
std::vector<uint8_t> filled_request(uint32_t code, uint32_t length, uint8_t fill) {
  EPDC_Request_Builder r(code);
  for (uint32_t i = 0; i < length; ++i)
    r.u8(fill);
  return r.done();
}

// The requests whose bodies are checked, with the body of a sound request.
struct Request_Form {
  uint32_t code;
  std::vector<uint8_t> sound;
  // Cut short before this many body bytes, the request is refused.
  uint32_t needed;
  // The body bytes that hold words and offsets.
  uint32_t fixed;
};

std::vector<Request_Form> forms() {
  EPDC_Request_Builder set(EPDC_BKPT_SET);
  set.u16(1).u16(2).u16(0).u32(1).u32(0).u32(1).u32(74).u32(0).u32(0).u32(0).u32(0);
  set.u32(0).u32(0).u32(0).u32(0).u16(0).u16(0).u32(0).u32(0).text("main");
  return {
      // Without the hit counts the start count reads 0.
      {EPDC_BKPT_SET, set.done(), 18, 66},
      {EPDC_BKPT_CLEAR, EPDC_Request_Builder(EPDC_BKPT_CLEAR).u32(9).done(), 4, 4},
      {EPDC_BKPT_ENABLE, EPDC_Request_Builder(EPDC_BKPT_ENABLE).u32(9).done(), 4, 4},
      {EPDC_BKPT_DISABLE, EPDC_Request_Builder(EPDC_BKPT_DISABLE).u32(9).done(), 4, 4},
      {EPDC_GET_STATUS_INFO, EPDC_Request_Builder(EPDC_GET_STATUS_INFO).u16(1).done(), 2, 2},
      {EPDC_PREPARE_CHILD, EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(12).text("c.exe").done(),
       11, 6},
  };
}

class Hostile_Request_Test : public Loader_Fixture {
protected:
  void SetUp() override {
    Loader_Fixture::SetUp();
    attach_to_seven();
  }
  void TearDown() override {
    EXPECT_EQ(run_epdc_checker(replies, test_name(), false, 1), 0);
    Loader_Fixture::TearDown();
  }
  std::string test_name() const {
    return std::string("hostile_requests_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // The reply when the request was answered at once, else none.
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    session->model()->clear_execution_state();
    EPDC_Command *command = session->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    if (command == nullptr || session->model()->execution_state() != 1)
      return {};
    auto reply = command->build_reply();
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    // The second settings request is answered as the first.
    const uint32_t code = epdc_word(request, 0);
    EXPECT_EQ(epdc_word(bytes, 0),
              code == EPDC_BKPT_SETTINGS2 ? uint32_t(EPDC_BKPT_SETTINGS) : code);
    replies.push_back(bytes);
    return bytes;
  }

  std::vector<std::vector<uint8_t>> replies;
};

TEST_F(Hostile_Request_Test, RequestsCutShortAreRefused) {
  for (const Request_Form &form : forms()) {
    const uint32_t body = uint32_t(form.sound.size()) - 8;
    for (uint32_t kept = 0; kept < form.needed && kept < body; ++kept) {
      std::vector<uint8_t> request(form.sound.begin(), form.sound.begin() + 8 + kept);
      for (int i = 0; i < 4; ++i)
        request[4 + i] = uint8_t(request.size() >> (24 - 8 * i));
      std::vector<uint8_t> reply = send(request);
      ASSERT_FALSE(reply.empty()) << form.code << " cut to " << kept;
      EXPECT_NE(epdc_word(reply, 4), 0u) << form.code << " cut to " << kept;
    }
  }
  // None of them took the debugged process away or made a breakpoint.
  EXPECT_FALSE(logged("terminate 7"));
  EXPECT_EQ(loader->current_record(), loader->record_for(&seven));
  EXPECT_TRUE(session->model()->breakpoint_table()->breakpoints().empty());
}

TEST_F(Hostile_Request_Test, OffsetsPastTheEndReadNothingPastIt) {
  // Every word of the body in turn, and all of them, point past the end.
  for (const Request_Form &form : forms()) {
    const uint32_t body = uint32_t(form.sound.size()) - 8;
    std::vector<std::vector<uint8_t>> requests = {filled_request(form.code, body, 0xFF),
                                                  filled_request(form.code, body, 0x7F)};
    for (uint32_t at = 8; at + 4 <= 8 + form.fixed; at += 2) {
      std::vector<uint8_t> request = form.sound;
      const uint32_t past = uint32_t(request.size()) + 1;
      for (int i = 0; i < 4; ++i)
        request[at + i] = uint8_t(past >> (24 - 8 * i));
      requests.push_back(request);
    }
    for (const std::vector<uint8_t> &request : requests) {
      std::vector<uint8_t> reply = send(request);
      // A child text past the end is refused; offset 0 is a request without one.
      if (form.code == EPDC_PREPARE_CHILD && epdc_word(request, 8) >= request.size()) {
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
      }
    }
  }
}

TEST_F(Hostile_Request_Test, EveryRunControlRequestIsAnsweredWhateverItsBody) {
  // The requests of the start, step and freeze as well: cut short at every
  // length and filled with 0x00, 0xFF and 0x80, each makes a command, and
  // those answered at once have a sound reply.
  const uint32_t codes[] = {
      EPDC_BKPT_SET,      EPDC_BKPT_SET2,     EPDC_BKPT_CLEAR,     EPDC_BKPT_ENABLE,
      EPDC_BKPT_DISABLE,  EPDC_BKPT_SETTINGS, EPDC_BKPT_SETTINGS2, EPDC_GET_STATUS_INFO,
      EPDC_THREAD_FREEZE, EPDC_THREAD_THAW,   EPDC_STEP,           EPDC_PREPARE_CHILD,
      EPDC_PREPARE_PGM,   EPDC_STARTPGM};
  for (uint32_t code : codes)
    for (uint8_t fill : {0x00, 0xFF, 0x80})
      for (uint32_t length = 0; length <= 96; length += length < 16 ? 1 : 8) {
        std::vector<uint8_t> reply = send(filled_request(code, length, fill));
        if (!reply.empty()) {
          EXPECT_EQ(epdc_word(reply, 20), reply.size()) << code;
        }
        // A request left waiting is given up as the next one comes.
        session->dispatcher()->take_current_command().reset();
      }
}

TEST_F(Hostile_Request_Test, TheProcessEndsWhileAChildIsPrepared) {
  std::vector<uint8_t> request =
      EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(12).text("child.exe").done();
  auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
  session->model()->clear_execution_state();
  EPDC_Command *command = session->dispatcher()->dispatch(*stream);
  ASSERT_TRUE(logged("terminate 7"));
  // The release's end arrives while the request waits for the child.
  starter.process_ended(&seven, 0);
  EXPECT_EQ(loader->records().size(), 0u);
  auto reply = command->build_reply();
  std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
  replies.push_back(bytes);
  EXPECT_EQ(epdc_word(bytes, 20), bytes.size());
}

TEST_F(Hostile_Request_Test, TheSessionGoesWithAWaitingRequestAndLiveBreakpoints) {
  // A breakpoint waiting for its module, and a close waiting for the end of
  // the debugged process: the session goes first.
  EPDC_Request_Builder set(EPDC_BKPT_SET);
  set.u16(1).u16(2).u16(0x4000).u32(1).u32(0).u32(1).u32(74).u32(80).u32(0).u32(0).u32(0);
  set.u32(0).u32(0).u32(0).u32(0).u16(0).u16(0).u32(0).u32(0).text("main").text("later.dll");
  std::vector<uint8_t> reply = send(set.done());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  ASSERT_EQ(session->model()->breakpoint_table()->breakpoints().size(), 1u);
  auto close = EPDC_Request_Builder(EPDC_CLOSE).done();
  auto stream = session->make_stream(0, uint32_t(close.size()), close.data());
  session->model()->clear_execution_state();
  session->dispatcher()->dispatch(*stream);
  EXPECT_EQ(session->model()->execution_state(), 0u);
  EXPECT_EQ(loader->pending_ends(), 1u);
}

} // namespace
