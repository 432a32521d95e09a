// The expression and monitor requests through the session's dispatcher, over
// the real monitor table and a scripted evaluator: return codes, messages and
// reply layouts, hostile offsets, and the monitor change packets.
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_request_builder.hpp"
#include "host/cul_os_services.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "monitor_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Request = EPDC_Request_Builder;

// An evaluate request: flags, kind, the place (view kind, part, file, line),
// thread and texts at the offsets the layout gives.
std::vector<uint8_t> evalexpr(uint8_t flags, const std::string &expression,
                              EPDC_Location place = {1, 3, 2, 10}, uint32_t thread = 1,
                              uint16_t kind = 0) {
  Request r(EPDC_EVALEXPR);
  // The header takes 8 bytes, so the flags are at 8, the kind at 10 and the offset of the block at
  // 12. That offset, 28, is where the next line starts; the three zeros between are the name
  // offsets, unused here.
  r.u8(flags).u8(0).u16(kind).u32(28).u32(0).u32(0).u32(0);
  // The block at 28 holds the offset of the place (44), the offset of the expression (56) and the
  // thread. The place takes 2 + 2 + 4 + 4 = 12 bytes, which is why the text begins at 56. Any
  // field added here shifts these numbers and the byte patches in the refusal test.
  r.u32(44).u32(56).u32(thread).u32(0);
  r.u16(uint16_t(place.part)).u16(uint16_t(place.view_kind)).u32(place.file).u32(place.line);
  r.text(expression);
  return r.done();
}

// Runs tools/epdc/epdc_check.py over the replies written as records of
// kind 1; its exit status.
int check_replies(const std::vector<std::vector<uint8_t>> &replies, const std::string &name) {
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/" + name + ".epdc";
  {
    // The inner scope closes the file, and so flushes it, before the checker opens it.
    std::ofstream file(path, std::ios::binary);
    for (const std::vector<uint8_t> &reply : replies) {
      uint32_t n = uint32_t(reply.size());
      // Each record has a big-endian kind and length ahead of the reply, so a 24-byte reply is
      // preceded by 0 0 0 1 0 0 0 24.
      const char head[8] = {0, 0, 0, 1, char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
      file.write(head, 8);
      file.write(reinterpret_cast<const char *>(reply.data()), std::streamsize(n));
    }
  }
  const char *source = std::getenv("ORX_SOURCE_DIR");
  std::string command = std::string("python3 ") + (source != nullptr ? source : ".") +
                        "/tools/epdc/epdc_check.py " + path + " > " + path + ".log 2>&1";
  int status = std::system(command.c_str());
  // Anything but a normal exit becomes -1, so a checker that was killed by a signal cannot pass
  // for status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> monitor_request(uint32_t code, uint16_t identifier) {
  return Request(code).u16(identifier).done();
}

std::vector<uint8_t> svalue(uint16_t identifier, uint32_t node, const std::string *value) {
  Request r(EPDC_MONSVALUE);
  // The value's text starts at 18: 8 bytes of header, 2 of monitor identifier, 4 of node and 4 for
  // this offset. A null value writes offset 0 and no text at all, which differs from an empty
  // text.
  r.u16(identifier).u32(node).u32(value != nullptr ? 18 : 0);
  if (value != nullptr)
    r.text(*value);
  return r.done();
}

class Monitor_Request_Test : public Monitor_Fixture {
protected:
  void SetUp() override {
    // The base fixture goes first, because the line is scripted on what it sets up.
    Monitor_Fixture::SetUp();
    script_line(1, 2, 10, 10);
  }
  // The reply bytes of one request.
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    EPDC_Command *command = session->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    auto reply = command->build_reply();
    // The bytes are copied out, since the reply object ends with this call while the tests go on
    // reading its words.
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    // Each reply is also kept, so one check_replies() at the end of a test covers all that was
    // sent in it, including the setup requests.
    replies.push_back(bytes);
    return bytes;
  }
  IString catalog(uint32_t number) {
    IString text;
    // Expected messages come from the same catalog the session uses, so the tests depend on
    // message numbers and not on their wording.
    session->os_services()->message_text(text, number);
    return text;
  }
  Monitor_Change_List *monitor_list() {
    // The cast holds because this list number is the one under which the dispatcher keeps its
    // monitor changes.
    return static_cast<Monitor_Change_List *>(
        session->dispatcher()->change_list(EPDC_LIST_MONITORS));
  }

  std::vector<std::vector<uint8_t>> replies;
};

TEST_F(Monitor_Request_Test, EvaluateMakesAnEnabledMonitorOfTheRequestedKind) {
  std::vector<uint8_t> reply = send(evalexpr(0x80, "total", {1, 3, 2, 10}, 1, 2));
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_EVALEXPR));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(epdc_word(reply, 12), 0u);
  // The word at offset 20 is the total length of the reply; at 24 with no message offset, the
  // reply is the header part alone.
  EXPECT_EQ(epdc_word(reply, 20), 24u);
  ASSERT_EQ(reply.size(), 24u);
  ASSERT_EQ(table->monitors().size(), 1u);
  EPDC_Monitor *monitor = table->monitors()[0].get();
  EXPECT_EQ(monitor->expression(), IString("total"));
  EXPECT_EQ(monitor->type(), 2u);
  EXPECT_EQ(monitor->state(), 0x5880);
  EXPECT_EQ(monitor_list()->item_count(), 1u);
  EXPECT_EQ(check_replies(replies, "monitor_requests_evaluate"), 0);
  // The new monitor's item, with its value tree, passes the item checker.
  std::vector<uint8_t> packet = one_packet(*monitor_list(), "monitor_requests_live");
  EXPECT_NE(packet.size(), 0u);
}

TEST_F(Monitor_Request_Test, EvaluateRefusalsAnswer130WithMessage160) {
  const std::string expected = catalog(160).str();
  ASSERT_FALSE(expected.empty());
  Request no_block(EPDC_EVALEXPR);
  // All offsets are zero, so the request names no block, and with it no place and no expression.
  no_block.u8(0x80).u8(0).u16(0).u32(0).u32(0).u32(0).u32(0);
  std::vector<uint8_t> past_end = evalexpr(0x80, "x");
  // Bytes 12 to 15 hold the block offset; changing the low one turns 28 into 200, while the whole
  // request has only 59 bytes.
  past_end[12 + 3] = 200; // the block offset past the end
  std::vector<uint8_t> no_location = evalexpr(0x80, "x");
  // Within the block, the offset of the place changes from 44 to 0, which reads as no place given.
  no_location[28 + 3] = 0;
  std::vector<uint8_t> text_past_end = evalexpr(0x80, "x");
  // The expression's offset changes from 56 to 250. The block and the place stay valid, so only
  // the text is out of reach.
  text_past_end[32 + 3] = 250;
  std::vector<uint8_t> cut = evalexpr(0x80, "x");
  cut.resize(20);
  // The length in the header is cut to 20 as well, so the request agrees with its own size and it
  // is the block offset 28 that points past the end.
  cut[7] = 20;
  const std::vector<std::vector<uint8_t>> requests = {no_block.done(), past_end, no_location,
                                                      text_past_end, cut};
  for (size_t i = 0; i < requests.size(); ++i) {
    std::vector<uint8_t> reply = send(requests[i]);
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED) << i;
    EXPECT_EQ(epdc_word(reply, 12), 24u) << i;
    EXPECT_EQ(reply.size(), 24 + 2 + expected.size()) << i;
    EXPECT_EQ(epdc_word(reply, 20), reply.size()) << i;
    EXPECT_EQ(epdc_text_at(reply, 24), expected) << i;
  }
  EXPECT_TRUE(table->monitors().empty());
  EXPECT_EQ(check_replies(replies, "monitor_requests_refused"), 0);
}

TEST_F(Monitor_Request_Test, EvaluateReportsTheEvaluatorsMessageAndCode) {
  // Scripts the evaluator to refuse this one expression with its own text, which then replaces
  // catalog message 160 in the reply.
  evaluation->refused["q"] = "q is not known";
  std::vector<uint8_t> reply = send(evalexpr(0x80, "q"));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED);
  EXPECT_EQ(epdc_text_at(reply, 24), "q is not known");
  // View kind 9 is unknown. The expression is still scripted as refused, yet the answer is the bad
  // view code, so the view takes precedence over the expression.
  reply = send(evalexpr(0x80, "q", {9, 3, 2, 10}));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_BAD_VIEW);
  EXPECT_EQ(check_replies(replies, "monitor_requests_evaluator"), 0);
}

TEST_F(Monitor_Request_Test, EvaluateOfAModuleNotLoadedLeavesAWaitingMonitor) {
  Request r(EPDC_EVALEXPR);
  // Flags 0xC0: named by module, part and file.
  r.u8(0xC0).u8(0).u16(0).u32(28).u32(56).u32(65).u32(70);
  // The expression is at 77 because each text takes two bytes of length plus its characters: 56 +
  // 9 = 65 for the part, 65 + 5 = 70 for the file, 70 + 7 = 77 for the expression.
  r.u32(44).u32(77).u32(1).u32(0);
  r.u16(0).u16(1).u32(0).u32(10);
  r.text("LIB.DLL").text("lib").text("lib.c").text("v");
  std::vector<uint8_t> reply = send(r.done());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  ASSERT_EQ(table->monitors().size(), 1u);
  EPDC_Monitor *monitor = table->monitors()[0].get();
  // Differs from the 0x5880 of a bound monitor by the bit 0x0040, which stays set while the
  // monitor waits for its module.
  EXPECT_EQ(monitor->state(), 0x58C0);
  EXPECT_EQ(monitor->module_name(), IString("LIB.DLL"));
  EXPECT_EQ(monitor->part_name(), IString("lib"));
  EXPECT_EQ(monitor->file_name(), IString("lib.c"));
  EXPECT_EQ(monitor->expression(), IString("v"));
}

TEST_F(Monitor_Request_Test, CloseTwiceAnswers0Then130) {
  send(evalexpr(0x80, "a"));
  // Drops the note of the creation, so the count below is that of the deletion alone.
  monitor_list()->clear();
  std::vector<uint8_t> reply = send(monitor_request(EPDC_MONCLOSE, 1));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 24u);
  EXPECT_EQ(monitor_list()->item_count(), 1u);
  reply = send(monitor_request(EPDC_MONCLOSE, 1));
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_MONCLOSE));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED);
  EXPECT_EQ(epdc_word(reply, 12), 0u);
  EXPECT_EQ(reply.size(), 24u);
  // The second close fails and must not add another deletion record, so the count stays at 1.
  EXPECT_EQ(monitor_list()->item_count(), 1u);
  // The deletion record passes the item checker.
  std::vector<uint8_t> packet = one_packet(*monitor_list(), "monitor_requests_close");
  EXPECT_FALSE(packet.empty());
}

TEST_F(Monitor_Request_Test, DisableAndEnableSwitchTheLiveBitAndReevaluate) {
  send(evalexpr(0x80, "a"));
  EPDC_Monitor *monitor = table->monitors()[0].get();
  auto *tree = static_cast<Scripted_Expression *>(monitor->tree());
  monitor_list()->clear();
  std::vector<uint8_t> reply = send(monitor_request(EPDC_MONDISABLE, 1));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  // Disabling clears 0x1000 and sets 0x0200; it also stops the tree's tracking and leaves one
  // change for the client.
  EXPECT_EQ(monitor->state() & 0x1000, 0);
  EXPECT_NE(monitor->state() & 0x0200, 0);
  EXPECT_FALSE(tree->tracking);
  EXPECT_EQ(monitor_list()->item_count(), 1u);
  // Taken after the disable, so the difference below is exactly the one evaluation that enabling
  // makes.
  int evaluations = tree->evaluations;
  reply = send(monitor_request(EPDC_MONENABLE, 1));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_NE(monitor->state() & 0x1000, 0);
  EXPECT_TRUE(tree->tracking);
  EXPECT_EQ(tree->evaluations, evaluations + 1);
  for (uint32_t code : {EPDC_MONDISABLE, EPDC_MONENABLE}) {
    reply = send(monitor_request(code, 9));
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED);
    EXPECT_EQ(reply.size(), 24u);
  }
  EXPECT_EQ(check_replies(replies, "monitor_requests_state"), 0);
}

TEST_F(Monitor_Request_Test, SetValueCodesAndMessages) {
  send(evalexpr(0x80, "a"));
  send(evalexpr(0x80, "b"));
  auto *b = static_cast<Scripted_Expression *>(table->monitors()[1]->tree());
  const std::string value = "42", bad = "bad";
  const std::string message_81 = catalog(81).str(), message_78 = catalog(78).str();
  ASSERT_FALSE(message_81.empty());
  ASSERT_FALSE(message_78.empty());

  // Monitor 1 and node 2 both exist here, so the missing text alone causes the refusal and message
  // 81.
  std::vector<uint8_t> reply = send(svalue(1, 2, nullptr));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_VALUE_REFUSED);
  EXPECT_EQ(epdc_text_at(reply, 24), message_81);
  EXPECT_EQ(reply.size(), 24 + 2 + message_81.size());

  reply = send(svalue(9, 2, &value));
  // An unknown monitor answers with a code and no message, whereas an unknown node in a known
  // monitor brings message 78.
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED);
  EXPECT_EQ(reply.size(), 24u);
  EXPECT_EQ(epdc_word(reply, 12), 0u);

  reply = send(svalue(1, 77, &value));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_NODE);
  EXPECT_EQ(epdc_text_at(reply, 24), message_78);

  reply = send(svalue(1, 2, &bad));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_VALUE_REFUSED);
  EXPECT_EQ(epdc_text_at(reply, 24), "refused");
  // The scripted node rejects "bad" with the text "refused", so the reply is 24 + 2 + 7 = 33 bytes
  // long.
  EXPECT_EQ(epdc_word(reply, 20), 24u + 2u + 7u);

  // The write goes to monitor 1, but the count is taken from the tree of monitor 2 to show that
  // the refresh reaches monitors that were not written to.
  int before = b->evaluations;
  reply = send(svalue(1, 2, &value));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 24u);
  // Every monitor is refreshed after the write.
  EXPECT_EQ(b->evaluations, before + 1);

  // A text offset past the end is no text.
  std::vector<uint8_t> past = svalue(1, 2, &value);
  // Bytes 14 to 17 hold the text offset; it goes from 18 to 99 in a request of 22 bytes and is
  // then treated like a missing value.
  past[14 + 3] = 99;
  reply = send(past);
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_VALUE_REFUSED);
  EXPECT_EQ(check_replies(replies, "monitor_requests_svalue"), 0);
}

TEST_F(Monitor_Request_Test, LocalMonitorsOfAnUnknownThreadAnswer314) {
  for (uint32_t code : {EPDC_MONOPENLV, EPDC_MONCLOSELV}) {
    std::vector<uint8_t> reply = send(Request(code).u32(9).done());
    EXPECT_EQ(epdc_word(reply, 0), code);
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_THREAD);
    EXPECT_EQ(reply.size(), 24u);
    // With the thread identifier left out altogether, the answer is the same as for the unknown
    // thread 9.
    reply = send(Request(code).done());
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_THREAD);
  }
}

} // namespace

namespace {

TEST_F(Monitor_Request_Test, RequestsCutShortAnswerErrors) {
  send(evalexpr(0x80, "a"));
  struct Case {
    uint32_t code;
    EPDC_Return_Code return_code;
  };
  // The set value request answers with the value code although it names no monitor either, so a
  // missing text is reported ahead of a missing monitor.
  const Case cases[] = {
      {EPDC_EVALEXPR, EPDC_RC_REFUSED},        {EPDC_MONDISABLE, EPDC_RC_REFUSED},
      {EPDC_MONENABLE, EPDC_RC_REFUSED},       {EPDC_MONCLOSE, EPDC_RC_REFUSED},
      {EPDC_MONSVALUE, EPDC_RC_VALUE_REFUSED}, {EPDC_MONOPENLV, EPDC_RC_NO_THREAD},
      {EPDC_MONCLOSELV, EPDC_RC_NO_THREAD}};
  for (const Case &c : cases) {
    // The header alone, and the header with one stray byte.
    for (size_t extra : {0u, 1u}) {
      // One stray byte fills only half of a 16-bit identifier, so it must give the same answer as
      // no byte at all.
      Request r(c.code);
      for (size_t i = 0; i < extra; ++i)
        r.u8(0xFF);
      std::vector<uint8_t> reply = send(r.done());
      EXPECT_EQ(epdc_word(reply, 0), c.code);
      EXPECT_EQ(epdc_word(reply, 4), c.return_code) << c.code << " + " << extra;
      EXPECT_EQ(epdc_word(reply, 20), reply.size());
    }
  }
  // The monitor made first is still there.
  EXPECT_EQ(table->monitors().size(), 1u);
  EXPECT_EQ(check_replies(replies, "monitor_requests_cut"), 0);
}

} // namespace
