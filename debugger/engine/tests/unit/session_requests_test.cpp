// The close, terminate, status and child requests through the session's
// dispatcher over the loader fakes: their fixed replies, the queue flushed
// behind them, the ends of processes they wait for, the debuggee's status
// text, the child's program names, and every reply through the packet checker.
#include "loader_fixture.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "images/pe_image_file.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// A queued item that notes whether it ran or was destroyed.
class Marker_Item : public Queue_Work_Item {
public:
  Marker_Item(std::vector<std::string> *log, std::string name)
      : log_(log), name_(std::move(name)) {}
  ~Marker_Item() override { log_->push_back(name_ + " destroyed"); }
  void execute() override { log_->push_back(name_ + " ran"); }

private:
  std::vector<std::string> *log_;
  std::string name_;
};

// A debuggee whose status text the test sets.
class Status_Debuggee : public Fake_Program_Process {
public:
  using Fake_Program_Process::Fake_Program_Process;
  uint16_t status_text(IString &text) override {
    ++asked;
    if (!has_text)
      return 0;
    text = IString(status);
    return 1;
  }
  bool has_text = false;
  std::string status;
  int asked = 0;
};

// A reported process with a program name of its own and one thread.
class Named_Process : public Process {
public:
  Named_Process(const char *id, const char *program)
      : Process(nullptr, nullptr, IString(id), IString("0"), nullptr, IString(program)),
        space_(this) {
    thread_list_.append(nullptr);
  }
  Address_Space *address_space() override { return &space_; }
  CUL_Pointer_List<Thread> &threads() override { return thread_list_; }
  uint16_t run() override { return 0; }
  void halt() override {}

private:
  Fake_Address_Space space_;
  CUL_Pointer_List<Thread> thread_list_;
};

std::vector<uint8_t> child_request(const std::string &text) {
  return EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(12).text(text).done();
}

class Session_Request_Test : public Loader_Fixture {
protected:
  void TearDown() override {
    EXPECT_EQ(run_epdc_checker(replies, test_name(), false, 1), 0);
    Loader_Fixture::TearDown();
  }
  std::string test_name() const {
    return std::string("session_requests_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // Dispatches the request as the queue does: the state byte cleared first.
  EPDC_Command *dispatch(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    session->model()->clear_execution_state();
    return session->dispatcher()->dispatch(*stream);
  }
  std::vector<uint8_t> reply_of(EPDC_Command *command) {
    EXPECT_NE(command, nullptr);
    if (command == nullptr)
      return {};
    auto reply = command->build_reply();
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    replies.push_back(bytes);
    return bytes;
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    return reply_of(dispatch(request));
  }
  // Whether the command's reply was posted.
  bool answered() { return session->model()->execution_state() == 1; }
  std::string inserted(uint32_t number, const std::string &insert) {
    IString text;
    session->os_services()->message_text_with_inserts(text, number, {IString(insert)});
    return text.str();
  }
  uint16_t half(const std::vector<uint8_t> &b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
  }

  std::vector<std::vector<uint8_t>> replies;
  std::vector<std::string> items;
  Status_Debuggee status_debuggee{nullptr, &log};
};

TEST_F(Session_Request_Test, CloseWithoutDebuggeeAnswersAtOnceAndDropsWhatIsQueuedBehindIt) {
  // Changes are pending, yet the reply announces none.
  session->dispatcher()->add_capability_change(session->capabilities());
  EPDC_Command *command = dispatch(EPDC_Request_Builder(EPDC_CLOSE).done());
  EXPECT_TRUE(answered());
  queue.post(new Marker_Item(&items, "first"));
  // A disconnect's stop item is its poster's: it stays, so the thread ends.
  Queue_Stop_Item stop;
  queue.post(&stop);
  queue.post(new Marker_Item(&items, "second"));
  std::vector<uint8_t> reply = reply_of(command);
  ASSERT_EQ(reply.size(), 24u);
  const uint32_t expected[] = {EPDC_CLOSE, 0, 0, 0, 0, 24};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(epdc_word(reply, 4 * i), expected[i]) << i;
  EXPECT_EQ(items, (std::vector<std::string>{"first destroyed", "second destroyed"}));
  ASSERT_EQ(queue.waiting(), 1u);
  EXPECT_EQ(queue.next(), &stop);
}

TEST_F(Session_Request_Test, CloseEndsEveryProcessAndAnswersAfterTheLastEnd) {
  attach_to_seven();
  starter.process_added(&eight, 1, 0);
  log.clear();
  dispatch(EPDC_Request_Builder(EPDC_CLOSE).done());
  EXPECT_TRUE(logged("terminate 7"));
  EXPECT_TRUE(logged("terminate 0042")) << "a started program ends with the session too";
  EXPECT_FALSE(logged("let go 0042"));
  EXPECT_EQ(loader->pending_ends(), 2u);
  EXPECT_FALSE(answered());
  starter.process_ended(&eight, 0);
  EXPECT_FALSE(answered());
  starter.process_ended(&seven, 0);
  EXPECT_TRUE(answered());
  std::vector<uint8_t> reply = reply_of(session->dispatcher()->current_command());
  EXPECT_EQ(reply.size(), 24u);
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_CLOSE));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
}

TEST_F(Session_Request_Test, TerminateAnswersItsSixWordsAndDropsPendingChanges) {
  struct Case {
    bool with_debuggee;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.with_debuggee);
    if (c.with_debuggee)
      attach_to_seven();
    log.clear();
    EPDC_Command *command = dispatch(EPDC_Request_Builder(EPDC_TERMINATE).done());
    if (c.with_debuggee) {
      EXPECT_TRUE(logged("terminate 7"));
      EXPECT_FALSE(answered());
      starter.process_ended(&seven, 0);
      // The end of the process leaves its stop for the program.
      EXPECT_TRUE(answered());
    } else {
      EXPECT_TRUE(answered());
      EXPECT_FALSE(logged("terminate 7"));
    }
    session->dispatcher()->add_capability_change(session->capabilities());
    ASSERT_NE(session->dispatcher()->changed_bits(), 0u);
    queue.post(new Marker_Item(&items, "behind"));
    std::vector<uint8_t> reply = reply_of(command);
    ASSERT_EQ(reply.size(), 24u);
    const uint32_t expected[] = {EPDC_TERMINATE, 0, 0, 0, 0, 24};
    for (size_t i = 0; i < 6; ++i)
      EXPECT_EQ(epdc_word(reply, 4 * i), expected[i]) << i;
    EXPECT_EQ(session->dispatcher()->changed_bits(), 0u);
    EXPECT_EQ(items.back(), "behind destroyed");
    EXPECT_EQ(queue.waiting(), 0u);
  }
}

TEST_F(Session_Request_Test, TerminateWritesProgramStatusZeroWhateverTheDebuggeeSays) {
  attach_to_seven();
  debuggee.status = 0x1234;
  EPDC_Command *command = dispatch(EPDC_Request_Builder(EPDC_TERMINATE).done());
  starter.process_ended(&seven, 0);
  std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 16), 0u);
}

TEST_F(Session_Request_Test, StatusTextOfKindOneCountsItsLineFeeds) {
  program.adopted = &status_debuggee;
  attach_to_seven();
  ASSERT_EQ(model->debuggee(), &status_debuggee);
  struct Case {
    int16_t kind;
    bool has_text;
    std::string text;
    uint32_t lines; // 0xFFFFFFFF: no text in the reply
  };
  const Case cases[] = {
      {1, true, "first line\nsecond line\n", 2},
      {1, true, "no line feed", 0},
      {1, true, "", 0},
      {1, false, "ignored", 0xFFFFFFFF},
      {2, true, "not asked", 0xFFFFFFFF},
      {0, true, "not asked", 0xFFFFFFFF},
      {-1, true, "not asked", 0xFFFFFFFF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    status_debuggee.has_text = c.has_text;
    status_debuggee.status = c.text;
    status_debuggee.asked = 0;
    EPDC_Command *command =
        dispatch(EPDC_Request_Builder(EPDC_GET_STATUS_INFO).u16(uint16_t(c.kind)).done());
    EXPECT_TRUE(answered());
    std::vector<uint8_t> reply = reply_of(command);
    EXPECT_EQ(epdc_word(reply, 4), 0u);
    EXPECT_EQ(half(reply, 24), uint16_t(c.kind));
    EXPECT_EQ(status_debuggee.asked, c.kind == 1 ? 1 : 0);
    if (c.lines == 0xFFFFFFFF) {
      EXPECT_EQ(reply.size(), 34u);
      EXPECT_EQ(epdc_word(reply, 26), 0u);
      EXPECT_EQ(epdc_word(reply, 30), 0u);
      continue;
    }
    EXPECT_EQ(epdc_word(reply, 26), c.lines);
    EXPECT_EQ(epdc_word(reply, 30), 34u);
    ASSERT_EQ(reply.size(), 34 + 2 + c.text.size());
    EXPECT_EQ(epdc_text_at(reply, 34), c.text);
  }
}

TEST_F(Session_Request_Test, StatusTextWithoutDebuggeeOrCutShort) {
  std::vector<uint8_t> reply = send(EPDC_Request_Builder(EPDC_GET_STATUS_INFO).u16(1).done());
  EXPECT_EQ(reply.size(), 34u);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 30), 0u);
  // Without its kind the request is refused, not read as kind 0.
  reply = send(EPDC_Request_Builder(EPDC_GET_STATUS_INFO).u8(0).done());
  EXPECT_EQ(reply.size(), 34u);
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_FAILED);
  EXPECT_TRUE(answered());
}

TEST_F(Session_Request_Test, ChildTextWithoutWordsIsRefusedWithTheText) {
  attach_to_seven();
  log.clear();
  std::vector<uint8_t> reply = send(child_request("   "));
  EXPECT_TRUE(answered());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(epdc_word(reply, 12), 48u);
  for (size_t at = 24; at < 48; at += 4)
    EXPECT_EQ(epdc_word(reply, at), 0u) << at;
  const std::string text = inserted(141, "   ");
  EXPECT_NE(text.find("   "), std::string::npos);
  ASSERT_EQ(reply.size(), 50 + text.size());
  EXPECT_EQ(epdc_text_at(reply, 48), text);
  // The debugged process stays.
  EXPECT_FALSE(logged("terminate 7"));
  EXPECT_EQ(loader->current_record(), loader->record_for(&seven));
}

TEST_F(Session_Request_Test, ChildRequestsThatDoNotHoldTheirTextReleaseNothing) {
  attach_to_seven();
  log.clear();
  const std::vector<std::vector<uint8_t>> requests = {
      EPDC_Request_Builder(EPDC_PREPARE_CHILD).done(),
      EPDC_Request_Builder(EPDC_PREPARE_CHILD).u16(0).done(),
      EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(400).done(),
      EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(12).u8(0).done(),
      EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(12).u16(9).u8('a').done(),
      EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(4).u16(0).done(),
  };
  for (const auto &request : requests) {
    std::vector<uint8_t> reply = send(request);
    EXPECT_TRUE(answered());
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED) << request.size();
    EXPECT_EQ(epdc_text_at(reply, 48), inserted(141, ""));
  }
  EXPECT_FALSE(logged("terminate 7"));
  EXPECT_TRUE(loader->program_names().empty());
  EXPECT_EQ(loader->current_record(), loader->record_for(&seven));
}

TEST_F(Session_Request_Test, ChildWordsNameTheProgramsAndTheReplyWaitsForTheChild) {
  attach_to_seven();
  log.clear();
  auto *os = dynamic_cast<Win32_OS_Services *>(session->os_services());
  ASSERT_NE(os, nullptr);
  const std::string path_before = os->program_path().str();
  EPDC_Command *command = dispatch(child_request(" c:/tools/child.exe  other "));
  EXPECT_TRUE(logged("terminate 7"));
  // Process 7 has not ended yet: the reply waits for the debuggee.
  EXPECT_FALSE(answered());
  ASSERT_EQ(loader->program_names().size(), 2u);
  EXPECT_EQ(loader->program_names()[0].str(), "CHILD");
  EXPECT_EQ(loader->program_names()[1].str(), "OTHER");
  EXPECT_EQ(loader->current_record(), nullptr);
  // Only the word with a directory adds one to the program path.
  EXPECT_EQ(os->program_path().str(), path_before + ";C:\\TOOLS\\");

  // The child is reported and becomes the loader's current process.
  Named_Process child("  +305 and more", "D:\\BUILD\\CHILD.EXE");
  starter.process_added(&child, 1, 0);
  ASSERT_NE(loader->current_record(), nullptr);
  ASSERT_EQ(loader->current_record()->process(), &child);
  const std::time_t when = 1234567890;
  File_Time_Stamp stamp(when);
  auto made = std::make_unique<Fake_Module>(1, &log);
  made->stamp = &stamp;
  session->model()->part_table()->add_module(std::move(made));

  std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 12), 0u);
  std::tm local{};
  localtime_r(&when, &local);
  const int fields[] = {local.tm_sec,  local.tm_min,     local.tm_hour,
                        local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(half(reply, 24 + 2 * i), fields[i]) << i;
  EXPECT_EQ(epdc_word(reply, 36), 48u);
  EXPECT_EQ(epdc_word(reply, 40), 305u);
  const std::string first = epdc_text_at(reply, 48);
  EXPECT_EQ(first, "CHILD.EXE");
  EXPECT_EQ(epdc_word(reply, 44), 50 + first.size());
  EXPECT_EQ(epdc_text_at(reply, 50 + first.size()), "CHILD.EXE");
  EXPECT_EQ(reply.size(), 48 + 2 + first.size() + 2 + first.size());
  EXPECT_EQ(epdc_word(reply, 20), reply.size());
  loader->process_ended(&child);
}

TEST_F(Session_Request_Test, ChildReplyWithoutRecordNamesTheSessionProgram) {
  session->set_program_name(IString("E:\\APPS\\MAIN.EXE"));
  // No process at all: the release leaves no record, the program has ended.
  std::vector<uint8_t> reply = send(child_request("child"));
  EXPECT_TRUE(answered());
  EXPECT_TRUE(model->start_failed());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_STOPPED);
  EXPECT_EQ(epdc_text_at(reply, 48), message(128));
  EXPECT_TRUE(loader->stop_text().isEmpty());
  // The stop text went with that reply; the next one names the program.
  EPDC_Command *command = dispatch(EPDC_Request_Builder(EPDC_PREPARE_CHILD).u32(0).done());
  loader->set_stop_text(IString());
  reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  for (size_t at = 24; at < 36; at += 2)
    EXPECT_EQ(half(reply, at), 0u) << at;
  EXPECT_EQ(epdc_word(reply, 40), 0u);
  EXPECT_EQ(epdc_text_at(reply, 48), "MAIN.EXE");
}

TEST_F(Session_Request_Test, ChildReplyPrefersTheCapabilityMessage) {
  attach_to_seven();
  session->capabilities()->set_text(IString("model message"));
  EPDC_Command *command = dispatch(child_request("child"));
  std::vector<uint8_t> reply = reply_of(command);
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(epdc_text_at(reply, 48), "model message");
  EXPECT_EQ(reply.size(), 50u + 13u);
}

} // namespace
