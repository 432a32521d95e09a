// The stack-open, storage-open, storage-usage and storage monitor requests
// through the session's dispatcher over the model fakes: return codes,
// messages, reply layouts, identifiers and short requests.
#include "cul_os_services.hpp"
#include "engine_capabilities.hpp"
#include "epdc_command.hpp"
#include "epdc_constants.hpp"
#include "epdc_dispatcher.hpp"
#include "epdc_program.hpp"
#include "epdc_request_builder.hpp"
#include "epdc_stack_command.hpp"
#include "epdc_storage.hpp"
#include "epdc_storage_command.hpp"
#include "epdc_storage_open_command.hpp"
#include "epdc_storage_usage_command.hpp"
#include "epdc_thread.hpp"
#include "epdc_wire_stream.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Request = EPDC_Request_Builder;

uint32_t word(const std::vector<uint8_t> &b, size_t at) { return epdc_word(b, at); }

std::string text_at(const std::vector<uint8_t> &b, size_t at) { return epdc_text_at(b, at); }

class Wire_Test_Session : public Test_Session {
public:
  using Test_Session::Test_Session;
  std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                           const void *source) override {
    return std::make_unique<EPDC_Wire_Stream>(kind, length, source, text_encoding());
  }
};

class Storage_Request_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    session = std::make_unique<Wire_Test_Session>(&root, &queue);
    model = session->create_model();
    EPDC_Dispatcher *dispatcher = session->dispatcher();
    dispatcher->set_maker(EPDC_STACK_OPEN, make_stack_command);
    dispatcher->set_maker(EPDC_STACK_CLOSE, make_stack_command);
    dispatcher->set_maker(EPDC_STORAGE_OPEN2, make_storage_open_command);
    for (uint32_t code = EPDC_STORAGE_SETENABLEMENT; code <= EPDC_STORAGE_UPDATE; ++code)
      dispatcher->set_maker(code, make_storage_command);
    dispatcher->set_maker(EPDC_STORAGE_USAGE_CHECK, make_storage_usage_command);
    log.clear();
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    EPDC_Command *command = session->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    auto reply = command->build_reply();
    EXPECT_EQ(reply->length(), command->reply_length());
    return std::vector<uint8_t>(reply->data(), reply->data() + reply->length());
  }
  std::string catalog(uint32_t number) {
    IString text;
    session->os_services()->message_text(text, number);
    return text.str();
  }
  // A header-only reply of the request with the return code.
  void expect_plain(const std::vector<uint8_t> &reply, uint32_t code, uint32_t rc) {
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(word(reply, 0), code);
    EXPECT_EQ(word(reply, 4), rc);
    EXPECT_EQ(word(reply, 12), 0u);
    EXPECT_EQ(word(reply, 20), 24u);
  }
  // A reply whose message sits at 24.
  void expect_message(const std::vector<uint8_t> &reply, uint32_t code, uint32_t rc,
                      const std::string &message) {
    ASSERT_GE(reply.size(), 26u);
    EXPECT_EQ(word(reply, 0), code);
    EXPECT_EQ(word(reply, 4), rc);
    EXPECT_EQ(word(reply, 12), 24u);
    EXPECT_EQ(word(reply, 20), 26u + message.size());
    EXPECT_EQ(reply.size(), 26u + message.size());
    EXPECT_EQ(text_at(reply, 24), message);
  }
  std::vector<uint8_t> open_request() {
    return Request(EPDC_STORAGE_OPEN2)
        .u32(0)
        .u32(3)
        .u16(1)
        .u16(1)
        .u32(16)
        .u32(0x80000000)
        .u32(0)
        .done();
  }
  std::vector<uint8_t> storage_request(uint32_t code, uint16_t identifier) {
    Request r(code);
    r.u16(identifier);
    for (int i = 0; i < 6; ++i)
      r.u32(0);
    return r.done();
  }
};

TEST_F(Storage_Request_Test, OpensGiveConsecutiveIdentifiersAndHeaderOnlyReplies) {
  expect_plain(send(open_request()), EPDC_STORAGE_OPEN2, 0);
  expect_plain(send(open_request()), EPDC_STORAGE_OPEN2, 0);
  ASSERT_EQ(model->storage_monitors().size(), 2u);
  EXPECT_EQ(model->storage_monitors()[0]->identifier(), 1u);
  EXPECT_EQ(model->storage_monitors()[1]->identifier(), 2u);
}

TEST_F(Storage_Request_Test, AnOpenWithoutAMonitorAnswersWithItsMessage) {
  model_fakes().storage = false;
  expect_message(send(open_request()), EPDC_STORAGE_OPEN2, 1, catalog(162));
  EXPECT_TRUE(model->storage_monitors().empty());
}

TEST_F(Storage_Request_Test, EveryRequestOfAnUnknownMonitorAnswers1With140) {
  send(open_request());
  for (uint32_t code = EPDC_STORAGE_SETENABLEMENT; code <= EPDC_STORAGE_UPDATE; ++code) {
    SCOPED_TRACE(code);
    expect_message(send(storage_request(code, 7)), code, 1, catalog(140));
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(Storage_Request_Test, CloseTakesTheMonitorOutAndLaterRequestsFindNothing) {
  send(open_request());
  send(open_request());
  log.clear();
  expect_plain(send(storage_request(EPDC_STORAGE_CLOSE, 1)), EPDC_STORAGE_CLOSE, 0);
  EXPECT_EQ(log, (Call_Log{"storage 1 closed", "storage 1 stop", "storage 1 gone"}));
  ASSERT_EQ(model->storage_monitors().size(), 1u);
  EXPECT_EQ(model->storage_monitors()[0]->identifier(), 2u);
  for (uint32_t code : {EPDC_STORAGE_SETENABLEMENT, EPDC_STORAGE_CLOSE, EPDC_STORAGE_UPDATE})
    expect_message(send(storage_request(code, 1)), code, 1, catalog(140));
  // The identifier is never given again.
  send(open_request());
  EXPECT_EQ(model->storage_monitors().back()->identifier(), 3u);
}

TEST_F(Storage_Request_Test, ShortRequestsAnswerAnErrorReply) {
  send(open_request());
  for (uint32_t code : {uint32_t(EPDC_STORAGE_CLOSE), uint32_t(EPDC_STORAGE_SETRANGE),
                        uint32_t(EPDC_STACK_OPEN), uint32_t(EPDC_STACK_CLOSE)}) {
    SCOPED_TRACE(code);
    // Only the header: the identifier reads as 0, which names nothing.
    const std::vector<uint8_t> reply = send(Request(code).done());
    EXPECT_NE(word(reply, 4), 0u);
    EXPECT_EQ(word(reply, 0), code);
  }
  EXPECT_EQ(model->storage_monitors().size(), 1u);
}

TEST_F(Storage_Request_Test, StackRequestsOfAnUnknownThreadAnswer314WithoutMessage) {
  for (uint32_t code : {uint32_t(EPDC_STACK_OPEN), uint32_t(EPDC_STACK_CLOSE)})
    expect_plain(send(Request(code).u32(9).done()), code, 314);
}

TEST_F(Storage_Request_Test, StackOpenAndCloseCountTheThreadsViews) {
  Fake_Program_Thread controller(&log, "first");
  model->program()->thread_created(&controller);
  EPDC_Thread *thread = model->program()->find_thread(1);
  ASSERT_NE(thread, nullptr);
  expect_plain(send(Request(EPDC_STACK_OPEN).u32(1).done()), EPDC_STACK_OPEN, 0);
  EXPECT_TRUE(thread->stack_open());
  EXPECT_EQ(thread->open_views(), 1u);
  expect_plain(send(Request(EPDC_STACK_CLOSE).u32(1).done()), EPDC_STACK_CLOSE, 0);
  EXPECT_FALSE(thread->stack_open());
  EXPECT_EQ(thread->open_views(), 0u);
}

TEST_F(Storage_Request_Test, UsageCheckWithoutDebuggeeIsKeptForTheNextOne) {
  for (uint32_t flag : {1u, 0u, 0x80000001u}) {
    SCOPED_TRACE(flag);
    const std::vector<uint8_t> reply = send(Request(EPDC_STORAGE_USAGE_CHECK).u32(flag).done());
    expect_plain(reply, EPDC_STORAGE_USAGE_CHECK, 0);
    EXPECT_EQ(word(reply, 8), 0u); // no change packets announced
    EXPECT_TRUE(model->heap_check_pending());
    EXPECT_EQ(session->capabilities()->setting_word(3), flag);
  }
}

} // namespace
