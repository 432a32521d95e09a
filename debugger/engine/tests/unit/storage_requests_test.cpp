// The stack-open, storage-open, storage-usage and storage monitor requests
// through the session's dispatcher over the model fakes: return codes,
// messages, reply layouts, identifiers and short requests.
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "codec/epdc_wire_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_request_builder.hpp"
#include "host/cul_os_services.hpp"
#include "model/program/epdc_program.hpp"
#include "model/storage/epdc_storage.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Request = EPDC_Request_Builder;

uint32_t word(const std::vector<uint8_t> &b, size_t at) { return epdc_word(b, at); }

std::string text_at(const std::vector<uint8_t> &b, size_t at) { return epdc_text_at(b, at); }

// A monitor whose operations answer what the test gives and note what they
// read.
class Scripted_Storage : public Fake_Storage {
public:
  Scripted_Storage(uint32_t identifier, Call_Log *log) : Fake_Storage(identifier, log) {}
  uint32_t open(EPDC_Stream &request, IString &error_text) override {
    read.push_back(request.get_u32());
    read.push_back(request.get_u32());
    read.push_back(uint32_t(request.get_u16()));
    error_text = IString(error);
    return code;
  }
  void set_enablement(EPDC_Stream &request) override { read.push_back(request.get_u32()); }
  uint32_t set_range(EPDC_Stream &request, IString &error_text) override {
    read.push_back(request.get_u32());
    error_text = IString(error);
    return code;
  }
  uint32_t change_style(EPDC_Stream &request) override {
    read.push_back(uint32_t(request.get_u16()));
    return code;
  }
  uint32_t update(EPDC_Stream &request) override {
    read.push_back(request.get_u32());
    return code;
  }
  static inline uint32_t code = 0;
  static inline std::string error;
  static inline std::vector<uint32_t> read;
};

class Storage_Request_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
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
  void expect_plain(const std::vector<uint8_t> &reply, uint32_t code, EPDC_Return_Code rc) {
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(word(reply, 0), code);
    EXPECT_EQ(word(reply, 4), rc);
    EXPECT_EQ(word(reply, 12), 0u);
    EXPECT_EQ(word(reply, 20), 24u);
  }
  // A reply whose message sits at 24.
  void expect_message(const std::vector<uint8_t> &reply, uint32_t code, EPDC_Return_Code rc,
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
  expect_plain(send(open_request()), EPDC_STORAGE_OPEN2, EPDC_RC_OK);
  expect_plain(send(open_request()), EPDC_STORAGE_OPEN2, EPDC_RC_OK);
  ASSERT_EQ(model->storage_monitors().size(), 2u);
  EXPECT_EQ(model->storage_monitors()[0]->identifier(), 1u);
  EXPECT_EQ(model->storage_monitors()[1]->identifier(), 2u);
}

TEST_F(Storage_Request_Test, AnOpenWithoutAMonitorAnswersWithItsMessage) {
  model_fakes().storage = false;
  expect_message(send(open_request()), EPDC_STORAGE_OPEN2, EPDC_RC_FAILED, catalog(162));
  EXPECT_TRUE(model->storage_monitors().empty());
}

TEST_F(Storage_Request_Test, EveryRequestOfAnUnknownMonitorAnswers1With140) {
  send(open_request());
  for (uint32_t code = EPDC_STORAGE_SETENABLEMENT; code <= EPDC_STORAGE_UPDATE; ++code) {
    SCOPED_TRACE(code);
    expect_message(send(storage_request(code, 7)), code, EPDC_RC_FAILED, catalog(140));
  }
  EXPECT_EQ(catalog(140), "The storage monitor does not exist.");
  EXPECT_TRUE(log.empty());
}

TEST_F(Storage_Request_Test, CloseTakesTheMonitorOutAndLaterRequestsFindNothing) {
  send(open_request());
  send(open_request());
  log.clear();
  expect_plain(send(storage_request(EPDC_STORAGE_CLOSE, 1)), EPDC_STORAGE_CLOSE, EPDC_RC_OK);
  EXPECT_EQ(log, (Call_Log{"storage 1 closed", "storage 1 stop", "storage 1 gone"}));
  ASSERT_EQ(model->storage_monitors().size(), 1u);
  EXPECT_EQ(model->storage_monitors()[0]->identifier(), 2u);
  for (uint32_t code : {EPDC_STORAGE_SETENABLEMENT, EPDC_STORAGE_CLOSE, EPDC_STORAGE_UPDATE})
    expect_message(send(storage_request(code, 1)), code, EPDC_RC_FAILED, catalog(140));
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

// An expression record that runs past the end of the request opens nothing
// and uses no identifier.
TEST_F(Storage_Request_Test, AnOpenWhoseExpressionRecordIsNotInTheRequestOpensNothing) {
  const std::vector<uint8_t> plain = open_request();
  const uint32_t record_field = uint32_t(plain.size()) - 4;
  for (uint32_t record : {uint32_t(plain.size()), uint32_t(plain.size()) - 8, 5000u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(record);
    std::vector<uint8_t> request = plain;
    for (int i = 0; i < 4; ++i)
      request[record_field + i] = uint8_t(record >> (8 * (3 - i)));
    expect_message(send(request), EPDC_STORAGE_OPEN2, EPDC_RC_FAILED, catalog(162));
  }
  EXPECT_TRUE(model->storage_monitors().empty());
  expect_plain(send(open_request()), EPDC_STORAGE_OPEN2, EPDC_RC_OK);
  EXPECT_EQ(model->storage_monitors()[0]->identifier(), 1u);
}

TEST_F(Storage_Request_Test, StackRequestsOfAnUnknownThreadAnswer314WithoutMessage) {
  for (uint32_t code : {uint32_t(EPDC_STACK_OPEN), uint32_t(EPDC_STACK_CLOSE)})
    expect_plain(send(Request(code).u32(9).done()), code, EPDC_RC_NO_THREAD);
}

TEST_F(Storage_Request_Test, StackOpenAndCloseCountTheThreadsViews) {
  Fake_Program_Thread controller(&log, "first");
  model->program()->thread_created(&controller);
  EPDC_Thread *thread = model->program()->find_thread(1);
  ASSERT_NE(thread, nullptr);
  expect_plain(send(Request(EPDC_STACK_OPEN).u32(1).done()), EPDC_STACK_OPEN, EPDC_RC_OK);
  EXPECT_TRUE(thread->stack_open());
  EXPECT_EQ(thread->open_views(), 1u);
  expect_plain(send(Request(EPDC_STACK_CLOSE).u32(1).done()), EPDC_STACK_CLOSE, EPDC_RC_OK);
  EXPECT_FALSE(thread->stack_open());
  EXPECT_EQ(thread->open_views(), 0u);
}

TEST_F(Storage_Request_Test, UsageCheckWithoutDebuggeeIsKeptForTheNextOne) {
  for (uint32_t flag : {1u, 0u, 0x80000001u}) {
    SCOPED_TRACE(flag);
    const std::vector<uint8_t> reply = send(Request(EPDC_STORAGE_USAGE_CHECK).u32(flag).done());
    expect_plain(reply, EPDC_STORAGE_USAGE_CHECK, EPDC_RC_OK);
    EXPECT_EQ(word(reply, 8), 0u); // no change packets announced
    EXPECT_TRUE(model->heap_check_pending());
    EXPECT_EQ(session->capabilities()->setting_word(3), flag);
  }
}

class Scripted_Storage_Request_Test : public Storage_Request_Test {
protected:
  void SetUp() override {
    Storage_Request_Test::SetUp();
    Scripted_Storage::code = 0;
    Scripted_Storage::error.clear();
    Scripted_Storage::read.clear();
    model_fakes().storage_maker = [this](EPDC_Model *, uint32_t identifier) {
      return std::make_unique<Scripted_Storage>(identifier, &log);
    };
  }
};

TEST_F(Scripted_Storage_Request_Test, AFailedOpenAnswersItsMessageAndUsesUpItsIdentifier) {
  struct Case {
    EPDC_Return_Code code;
    const char *error;
    uint32_t message;
  };
  const Case cases[] = {{EPDC_RC_NOT_ACCEPTED, "", 146},  {EPDC_RC_BAD_DISPLAY_STYLE, "", 151},
                        {EPDC_RC_NOT_READABLE, "", 180},  {EPDC_RC_REFUSED, "", 162},
                        {EPDC_RC_NOT_EVALUATED, "", 162}, {EPDC_RC_BAD_VIEW, "no such name", 0}};
  uint32_t identifier = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    Scripted_Storage::code = c.code;
    Scripted_Storage::error = c.error;
    log.clear();
    const std::string message = c.message != 0 ? catalog(c.message) : std::string(c.error);
    expect_message(send(open_request()), EPDC_STORAGE_OPEN2, c.code, message);
    ++identifier;
    EXPECT_EQ(log, (Call_Log{"storage " + std::to_string(identifier) + " stop",
                             "storage " + std::to_string(identifier) + " gone"}));
    EXPECT_TRUE(model->storage_monitors().empty());
  }
  Scripted_Storage::code = 0;
  Scripted_Storage::error.clear();
  expect_plain(send(open_request()), EPDC_STORAGE_OPEN2, EPDC_RC_OK);
  EXPECT_EQ(model->storage_monitors().back()->identifier(), identifier + 1);
}

TEST_F(Scripted_Storage_Request_Test, TheOpenReadsItsFieldsFromTheBody) {
  send(Request(EPDC_STORAGE_OPEN2)
           .u32(0xFFFFFFFE)
           .u32(2)
           .u16(3)
           .u16(9)
           .u32(8)
           .u32(0xC0000000)
           .u32(0)
           .done());
  EXPECT_EQ(Scripted_Storage::read, (std::vector<uint32_t>{0xFFFFFFFE, 2, 3}));
}

TEST_F(Scripted_Storage_Request_Test, OperationFailuresAnswerTheirMessages) {
  send(open_request());
  struct Case {
    uint32_t request;
    EPDC_Return_Code code;
    const char *error;
    uint32_t message;
  };
  const Case cases[] = {
      {EPDC_STORAGE_UPDATE, EPDC_RC_NOT_CHANGED, "", 137},
      {EPDC_STORAGE_SETSTYLE2, EPDC_RC_NOT_EVALUATED, "", 136},
      {EPDC_STORAGE_SETRANGE, EPDC_RC_REFUSED, "", 162},
      {EPDC_STORAGE_UPDATE, EPDC_RC_NOT_READABLE, "", 180},
      {EPDC_STORAGE_SETSTYLE2, EPDC_RC_NOT_ACCEPTED, "", 140},
      {EPDC_STORAGE_SETRANGE, EPDC_RC_BAD_DISPLAY_STYLE, "", 140},
      {EPDC_STORAGE_SETRANGE, EPDC_RC_BAD_VIEW, "bad x", 0},
      {EPDC_STORAGE_UPDATE, EPDC_RC_BAD_VIEW, "ignored", 140},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.request) + " " + std::to_string(c.code));
    Scripted_Storage::code = c.code;
    Scripted_Storage::error = c.error;
    const std::string message = c.message != 0 ? catalog(c.message) : std::string(c.error);
    expect_message(send(storage_request(c.request, 1)), c.request, c.code, message);
  }
  // The enablement never fails and the monitor stays.
  Scripted_Storage::code = 9;
  expect_plain(send(storage_request(EPDC_STORAGE_SETENABLEMENT, 1)), EPDC_STORAGE_SETENABLEMENT,
               EPDC_RC_OK);
  EXPECT_EQ(model->storage_monitors().size(), 1u);
}

TEST_F(Scripted_Storage_Request_Test, EachOperationReadsTheFieldAfterTheIdentifier) {
  send(open_request());
  Scripted_Storage::read.clear();
  for (uint32_t code : {EPDC_STORAGE_SETENABLEMENT, EPDC_STORAGE_SETRANGE, EPDC_STORAGE_UPDATE})
    send(Request(code).u16(1).u32(0xA0000000 + code).u32(0).done());
  send(Request(EPDC_STORAGE_SETSTYLE2).u16(1).u16(0x1234).u16(2).u32(4).u32(0).done());
  EXPECT_EQ(Scripted_Storage::read,
            (std::vector<uint32_t>{0xA0000000 + EPDC_STORAGE_SETENABLEMENT,
                                   0xA0000000 + EPDC_STORAGE_SETRANGE,
                                   0xA0000000 + EPDC_STORAGE_UPDATE, 0x1234}));
}

// A debuggee thread whose stack walk ends with the code the test gives.
class Walked_Debuggee_Thread : public Item_Thread {
public:
  Walked_Debuggee_Thread() : Item_Thread("9") {}
  uint16_t get_frame(Stack_Frame &, uint32_t) override { return end_code; }
  uint16_t end_code = 6;
};

TEST_F(Storage_Request_Test, AFailedStackWalkAnswers325WithTheStacksMessageOnce) {
  model_fakes().thread_maker = [](EPDC_Model *owner, Program_Thread *controller,
                                  uint32_t identifier) -> std::unique_ptr<EPDC_Thread> {
    return std::make_unique<EPDC_Thread>(controller, identifier, owner);
  };
  Walked_Debuggee_Thread walker;
  Item_Program_Thread controller(&walker);
  model->program()->thread_created(&controller);
  ASSERT_NE(model->program()->find_thread(1), nullptr);
  struct Case {
    uint16_t end_code;
    EPDC_Return_Code rc;
    uint32_t message;
  };
  const Case cases[] = {
      {7, EPDC_RC_WALK_FAILED, 161}, {6, EPDC_RC_OK, 0}, {2, EPDC_RC_WALK_FAILED, 225}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.end_code);
    walker.end_code = c.end_code;
    const std::vector<uint8_t> reply = send(Request(EPDC_STACK_OPEN).u32(1).done());
    if (c.rc == EPDC_RC_OK)
      expect_plain(reply, EPDC_STACK_OPEN, EPDC_RC_OK);
    else
      expect_message(reply, EPDC_STACK_OPEN, c.rc, catalog(c.message));
  }
  walker.end_code = 7;
  expect_plain(send(Request(EPDC_STACK_CLOSE).u32(1).done()), EPDC_STACK_CLOSE, EPDC_RC_OK);
  // The thread ends before its controller goes.
  model->program()->thread_ended(&controller, 0);
  model_fakes().thread_maker = nullptr;
}

} // namespace
