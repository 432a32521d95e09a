// The breakpoint requests through the session's dispatcher over the model
// fakes: the request reader, the hit-count checks, identifiers, replacement,
// clear/enable/disable of one or all, the settings, and every reply through
// the packet checker.
#include "codec/epdc_constants.hpp"
#include "epdc/breakpoints/epdc_bkpt_set2_command.hpp"
#include "epdc/breakpoints/epdc_bkpt_set_command.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/breakpoint_request.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "monitor_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The fields of a form-1 request that the tests vary.
struct Set_Fields {
  // Kind 1 makes a new breakpoint; kind 3 replaces the one that target names.
  uint16_t set_kind = 1;
  // The fixture registers a maker for type 7, so a request with the defaults succeeds.
  uint16_t type = 7;
  uint32_t every = 1;
  // Zero here means no upper end: the default from of 1 is greater, yet the request is accepted.
  uint32_t to = 0;
  uint32_t from = 1;
  uint32_t target = 0;
};

// Builds the 74 fixed bytes of the request with no texts. After an 8-byte header come the kind,
// type and attributes, the counters at 14, 18 and 22, the offsets of texts 1 to 4 from 26, the
// inner block's offset at 42, the thread at 46, the target at 50, the entry at 54 and the location
// at 62. Tests below patch single bytes by these positions, so the order must not change.
std::vector<uint8_t> set_request(const Set_Fields &f) {
  EPDC_Request_Builder r(EPDC_BKPT_SET);
  r.u16(f.set_kind).u16(f.type).u16(0).u32(f.every).u32(f.to).u32(f.from);
  r.u32(0).u32(0).u32(0).u32(0).u32(0);
  r.u32(0).u32(f.target).u32(0).u32(0);
  r.u16(0).u16(0).u32(0).u32(0);
  return r.done();
}

// Serves clear, enable and disable alike, as they differ only in the code. Identifier 0 addresses
// every breakpoint.
std::vector<uint8_t> state_request(uint32_t code, uint32_t identifier) {
  return EPDC_Request_Builder(code).u32(identifier).done();
}

// What the scripted maker answers for the next breakpoint.
struct Scripted_Make {
  // Zero lets the breakpoint into the table; most other codes make the command drop it, apart from
  // two warnings of the second form.
  uint32_t result = 0;
  std::string error;
};

// Runs real commands, a real dispatcher and a real breakpoint table, and replaces only the step
// that builds a breakpoint. A test scripts the next build in next, sends request bytes, then looks
// at the reply, at made_requests for what the reader understood, and at log for calls on the
// fakes. The replies pile up until TearDown, which has them checked together.
class Breakpoint_Request_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    session = std::make_unique<Wire_Session>(&root, &queue);
    // The real breakpoint list, so that its packets can be checked.
    session->dispatcher()->set_change_list(
        std::make_unique<EPDC_Breakpoint_Change_List>(session.get()));
    model = session->create_model();
    // Keeps a copy of the request and returns a breakpoint even when the scripted result is a
    // failure, so the command has something to destroy and the tests can see it go.
    auto maker = [this](const Breakpoint_Request &request, uint32_t identifier,
                        EPDC_Breakpoint_Table *table, uint32_t &result,
                        IString &error) -> std::unique_ptr<EPDC_Breakpoint> {
      made_requests.push_back(request);
      auto made = std::make_unique<Fake_Breakpoint>(identifier, table, &log);
      made->request_ = &fake_request;
      // Without bit 0x1000, so a new breakpoint counts as enabled.
      made->set_state(0x4800);
      result = next.result;
      error = IString(next.error);
      // One script serves one build; the next request succeeds again unless the test sets next
      // anew.
      next = Scripted_Make();
      return made;
    };
    // Makers are registered per command class and not per session, so they outlive this fixture.
    // The same lambda serves type 7 of the first form and kind 5 of the second.
    EPDC_Bkpt_Set_Command::set_breakpoint_maker(7, maker);
    EPDC_Bkpt_Set2_Command::set_breakpoint_maker(5, maker);
    // Storage-change breakpoints stand for a kind without a maker here.
    EPDC_Bkpt_Set2_Command::set_breakpoint_maker(6, nullptr);
  }
  void TearDown() override {
    // The lambda holds this fixture's address, so it must be unregistered before the fixture goes;
    // a later test would otherwise call into a destroyed object.
    EPDC_Bkpt_Set_Command::set_breakpoint_maker(7, nullptr);
    EPDC_Bkpt_Set2_Command::set_breakpoint_maker(5, nullptr);
    // Every reply that went through send is checked here, so a test that looks at only a few words
    // still has its whole packets verified.
    EXPECT_EQ(run_epdc_checker(replies, test_name(), false, 1), 0);
    Model_Fixture::TearDown();
  }
  std::string test_name() const {
    return std::string("breakpoint_requests_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // Takes one request through the dispatcher and returns the reply as a plain copy of its bytes,
  // which stays valid after the reply object is gone.
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    EPDC_Command *command = session->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    // EXPECT_NE only records the failure and carries on, and the ASSERT macros cannot be used in a
    // function that returns a value, so the null case needs its own exit.
    if (command == nullptr)
      return {};
    auto reply = command->build_reply();
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    replies.push_back(bytes);
    return bytes;
  }
  // Fetches the expected text from the session's own message service, which spares the tests a
  // copy of the wording. The check for empty text matters because two missing messages would
  // otherwise compare equal.
  std::string catalog(uint32_t number) {
    IString text;
    session->os_services()->message_text(text, number);
    EXPECT_FALSE(text.isEmpty()) << number;
    return text.str();
  }
  EPDC_Breakpoint_Table *table() { return model->breakpoint_table(); }
  // Lists the identifiers in table order, so comparisons also catch a breakpoint that has moved.
  std::vector<uint32_t> identifiers() {
    std::vector<uint32_t> out;
    for (EPDC_Breakpoint *breakpoint : table()->breakpoints())
      out.push_back(breakpoint->identifier());
    return out;
  }
  EPDC_Change_List *changes() { return session->dispatcher()->change_list(EPDC_LIST_BREAKPOINTS); }

  Fake_Request fake_request{nullptr, "f.pli", "PROG", 0, false};
  Scripted_Make next;
  std::vector<Breakpoint_Request> made_requests;
  std::vector<std::vector<uint8_t>> replies;
};

// The checks run in a fixed order: from must not be 0, then from must not exceed to, then every
// must not be 0. With every 0, to 3 and from 4 the second check answers, not the third. With to 0
// and from 1 the second is passed over, as 0 sets no end, and with 5 and 5 it passes because equal
// bounds are allowed.
TEST_F(Breakpoint_Request_Test, HitCountChecksComeFirstAndInOrder) {
  struct Case {
    uint32_t every, to, from, code, message;
  };
  const Case cases[] = {
      {0, 0, 0, EPDC_RC_ZERO_START_COUNT, 191}, // from 0 before every 0
      {1, 0, 0, EPDC_RC_ZERO_START_COUNT, 191}, {1, 3, 4, EPDC_RC_START_AFTER_END, 192},
      {0, 3, 4, EPDC_RC_START_AFTER_END, 192},  {0, 0, 1, EPDC_RC_ZERO_FREQUENCY, 193},
      {0, 5, 5, EPDC_RC_ZERO_FREQUENCY, 193},
  };
  for (const Case &c : cases) {
    Set_Fields f;
    f.every = c.every;
    f.to = c.to;
    f.from = c.from;
    std::vector<uint8_t> reply = send(set_request(f));
    const std::string text = catalog(c.message);
    EXPECT_EQ(epdc_word(reply, 4), c.code) << c.code;
    // This reply has 28 fixed bytes; the word at 12 gives the offset of the message and the word
    // at 20 the total length. A text is a 2-byte count followed by its characters, hence 28 + 2 +
    // size.
    EXPECT_EQ(epdc_word(reply, 12), 28u);
    EXPECT_EQ(epdc_word(reply, 24), 0u);
    ASSERT_EQ(reply.size(), 28 + 2 + text.size());
    EXPECT_EQ(epdc_word(reply, 20), reply.size());
    EXPECT_EQ(epdc_text_at(reply, 28), text);
  }
  // No breakpoint was built, none numbered.
  EXPECT_TRUE(made_requests.empty());
  EXPECT_TRUE(table()->breakpoints().empty());
  EXPECT_EQ(table()->last_identifier(), 0u);
}

// The maker is handed identifier 2 for the set that fails, and the following set gets 2 again. The
// counter moves on only when a breakpoint enters the table.
TEST_F(Breakpoint_Request_Test, SetsNumberConsecutivelyAndAFailedSetUsesNone) {
  std::vector<uint8_t> reply = send(set_request({}));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 28u);
  // A zero offset means the reply carries no message.
  EXPECT_EQ(epdc_word(reply, 12), 0u);
  next.result = EPDC_RC_NO_PART;
  reply = send(set_request({}));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_PART);
  EXPECT_EQ(epdc_text_at(reply, 28), catalog(139));
  reply = send(set_request({}));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(table()->last_identifier(), 2u);
  // The failed one was destroyed.
  EXPECT_NE(std::find(log.begin(), log.end(), "breakpoint 2 gone"), log.end());
  // The two made are in the change packet.
  EXPECT_EQ(changes()->item_count(), 2u);
  EXPECT_NE(session->dispatcher()->changed_bits() & 0x40000000u, 0u);
  EXPECT_EQ(run_item_checker(make_packet_bytes(*changes()), test_name() + "_items"), 0);
}

// A text from the maker wins over the catalog, and without one the return code picks the message,
// with 139 for codes that have none of their own, such as 999. The ambiguous code is the
// exception: it never carries a message, even when the maker supplied a text.
TEST_F(Breakpoint_Request_Test, SetReplyMessagesByReturnCode) {
  struct Case {
    uint32_t result;
    std::string error;
    std::string message; // empty: no message at all
  };
  const std::vector<Case> cases = {
      {EPDC_RC_NOT_EVALUATED, "no such line", "no such line"},
      {EPDC_RC_NOT_EVALUATED, "", catalog(158)},
      {EPDC_RC_NO_EVENT, "", catalog(132)},
      {999, "", catalog(139)},
      {EPDC_RC_AMBIGUOUS, "", ""},
      {EPDC_RC_AMBIGUOUS, "ignored", ""},
      {EPDC_RC_NO_PART, "its own text", "its own text"},
  };
  for (const Case &c : cases) {
    next.result = c.result;
    next.error = c.error;
    std::vector<uint8_t> reply = send(set_request({}));
    EXPECT_EQ(epdc_word(reply, 4), c.result);
    EXPECT_EQ(epdc_word(reply, 24), 0u);
    if (c.message.empty()) {
      EXPECT_EQ(reply.size(), 28u) << c.result;
      EXPECT_EQ(epdc_word(reply, 12), 0u);
    } else {
      ASSERT_EQ(reply.size(), 28 + 2 + c.message.size()) << c.result;
      EXPECT_EQ(epdc_word(reply, 12), 28u);
      EXPECT_EQ(epdc_text_at(reply, 28), c.message);
    }
  }
  EXPECT_TRUE(table()->breakpoints().empty());
}

TEST_F(Breakpoint_Request_Test, UnknownLocationTypeAnswers309) {
  Set_Fields f;
  // No maker is registered for 12, so the command answers before anything is built.
  f.type = 12;
  std::vector<uint8_t> reply = send(set_request(f));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NOT_SUPPORTED);
  EXPECT_EQ(epdc_text_at(reply, 28), catalog(139));
  EXPECT_TRUE(made_requests.empty());
}

// Replacing 1 destroys the old breakpoint and puts the new one in its place under the same number,
// so the table still reads 1, 2 and the counter stays at 2. Target 40 names nothing, so the
// request acts like a plain set and takes the next number, 3.
TEST_F(Breakpoint_Request_Test, ReplaceKeepsAKnownIdentifierAndNumbersAnUnknownOne) {
  send(set_request({}));
  send(set_request({}));
  Set_Fields f;
  f.set_kind = 3;
  f.target = 1;
  std::vector<uint8_t> reply = send(set_request(f));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(table()->last_identifier(), 2u);
  EXPECT_NE(std::find(log.begin(), log.end(), "breakpoint 1 gone"), log.end());
  f.target = 40;
  send(set_request(f));
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(Breakpoint_Request_Test, ClearOfZeroRemovesLastToFirstAndKeepsScriptedBreakpoints) {
  for (int i = 0; i < 3; ++i)
    send(set_request({}));
  // One action is enough to shield breakpoint 2 from a clear of everything.
  table()->breakpoints()[1]->actions().push_back(Script_Step{5, nullptr});
  // Emptied so that the log compared below holds only what the clear itself did, in its order.
  log.clear();
  std::vector<uint8_t> reply = send(state_request(EPDC_BKPT_CLEAR, 0));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 24u);
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(log, (Call_Log{"breakpoint 3 gone", "breakpoint 1 gone"}));
}

TEST_F(Breakpoint_Request_Test, StateRequestsOfOneOrEveryBreakpoint) {
  for (int i = 0; i < 3; ++i)
    send(set_request({}));
  // The table's pointers stay good for the whole test, because nothing here removes a breakpoint.
  std::vector<EPDC_Breakpoint *> made = table()->breakpoints();
  // Breakpoints 1 and 3 get the disabled bit 0x1000, while 2 keeps the enabled state the maker
  // gave it.
  made[0]->set_state(0x1000 | 0x4000);
  made[2]->set_state(0x1000 | 0x4000);
  // The three sets already put items in the change list; without this the count of 2 below would
  // include them.
  session->dispatcher()->clear_changes();
  log.clear();
  // Enable of all touches only the disabled ones, last first, and reports each.
  std::vector<uint8_t> reply = send(state_request(EPDC_BKPT_ENABLE, 0));
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_BKPT_ENABLE));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(log, (Call_Log{"enable 3", "enable 1"}));
  EXPECT_EQ(changes()->item_count(), 2u);
  log.clear();
  reply = send(state_request(EPDC_BKPT_DISABLE, 2));
  EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_BKPT_DISABLE));
  EXPECT_EQ(log, (Call_Log{"disable 2"}));
  // A disabled one is left alone.
  made[1]->set_state(0x1000);
  log.clear();
  send(state_request(EPDC_BKPT_DISABLE, 2));
  EXPECT_TRUE(log.empty());
  // An identifier that is not in the table gets an error under the request's own code, and the
  // table is left as it was.
  for (uint32_t code : {EPDC_BKPT_CLEAR, EPDC_BKPT_ENABLE, EPDC_BKPT_DISABLE}) {
    reply = send(state_request(code, 9));
    EXPECT_EQ(epdc_word(reply, 0), code);
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_BREAKPOINT);
    EXPECT_EQ(epdc_word(reply, 12), 24u);
    EXPECT_EQ(epdc_text_at(reply, 24), catalog(133));
  }
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(Breakpoint_Request_Test, SettingsAreAnsweredWithCode51AndKeptInTheCapabilities) {
  for (uint32_t code : {EPDC_BKPT_SETTINGS, EPDC_BKPT_SETTINGS2}) {
    std::vector<uint8_t> reply = send(EPDC_Request_Builder(code).u32(0x08000000).done());
    EXPECT_EQ(epdc_word(reply, 0), 51u);
    EXPECT_EQ(epdc_word(reply, 4), 0u);
    EXPECT_EQ(reply.size(), 24u);
    EXPECT_EQ(session->capabilities()->setting_word(1), 0u);
    EXPECT_EQ(session->capabilities()->setting_word(2), 0x08000000u);
    // A second request replaces the word instead of adding bits to it. It also brings the word
    // back to 0 before the other code is tried.
    send(EPDC_Request_Builder(code).u32(0).done());
    EXPECT_EQ(session->capabilities()->setting_word(2), 0u);
  }
}

// A form-35 request: kind, counters, text 1 and text 5 at their offsets.
std::vector<uint8_t> set2_request(uint16_t set_kind, uint16_t kind, uint32_t target,
                                  const std::string &text_1, const std::string *text_5) {
  EPDC_Request_Builder r(EPDC_BKPT_SET2);
  // The fixed part is again 74 bytes, so text 1 starts there. Text 5 follows it directly: with a
  // text 1 of 8 characters its offset is 74 + 2 + 8 = 84. A zero offset stands for an absent text.
  r.u16(set_kind).u16(kind).u16(0).u32(1).u32(0).u32(1);
  r.u32(74).u32(0).u32(0).u32(0).u32(0);
  r.u32(0x1234).u16(3).u16(1).u32(2).u32(40).u32(0).u32(target);
  r.u32(text_5 != nullptr ? uint32_t(74 + 2 + text_1.size()) : 0);
  r.text(text_1);
  if (text_5 != nullptr)
    r.text(*text_5);
  return r.done();
}

// Unlike the first form, two nonzero codes here are only warnings: the reply carries the code and
// a message, yet the breakpoint stays and uses up a number. The three kept cases therefore get 1,
// 2 and 3, and the refused ones after them change nothing.
TEST_F(Breakpoint_Request_Test, Set2KeepsTheBreakpointOnItsWarningsAndRefusesOtherKinds) {
  struct Case {
    uint32_t result;
    uint32_t message;
    bool kept;
  };
  const Case cases[] = {{EPDC_RC_OK, 0, true},
                        {EPDC_RC_IN_STACK_FRAME, 150, true},
                        {EPDC_RC_NOT_ON_PATH, 238, true},
                        {EPDC_RC_CONFLICTS, 163, false},
                        {EPDC_RC_NO_LOCATION, 152, false},
                        {EPDC_RC_NOT_FOUND, 139, false}};
  std::vector<uint32_t> expected;
  for (const Case &c : cases) {
    next.result = c.result;
    std::vector<uint8_t> reply = send(set2_request(1, 5, 0, "f", nullptr));
    EXPECT_EQ(epdc_word(reply, 0), uint32_t(EPDC_BKPT_SET2));
    EXPECT_EQ(epdc_word(reply, 4), c.result);
    if (c.message == 0) {
      EXPECT_EQ(reply.size(), 24u);
    } else {
      EXPECT_EQ(epdc_word(reply, 12), 24u);
      EXPECT_EQ(epdc_text_at(reply, 24), catalog(c.message));
    }
    if (c.kept)
      expected.push_back(uint32_t(expected.size() + 1));
    EXPECT_EQ(identifiers(), expected) << c.result;
  }
  next.result = EPDC_RC_NOT_EVALUATED;
  next.error = "its own text";
  EXPECT_EQ(epdc_text_at(send(set2_request(1, 5, 0, "f", nullptr)), 24), "its own text");
  // Only the code is set, because the maker emptied the error text after the previous request. The
  // reply falls back to the catalog.
  next.result = EPDC_RC_NOT_EVALUATED;
  EXPECT_EQ(epdc_text_at(send(set2_request(1, 5, 0, "f", nullptr)), 24), catalog(158));
  // Each command has its own makers: 7 works in the first form but is refused here. The refusal
  // uses message 175, where the first form uses 139.
  for (uint16_t kind : {0, 1, 2, 6, 7}) {
    std::vector<uint8_t> reply = send(set2_request(1, kind, 0, "f", nullptr));
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NOT_SUPPORTED) << kind;
    EXPECT_EQ(epdc_text_at(reply, 24), catalog(175));
  }
  EXPECT_EQ(identifiers(), expected);
}

TEST_F(Breakpoint_Request_Test, ReadsBothFormsWithTextsStrippedButTextFive) {
  const std::string five = "  kept  ";
  send(set2_request(1, 5, 9, "  name  ", &five));
  // Sent without text 5, to show that a zero offset reads as an empty text and not as the one from
  // the request before.
  send(set2_request(1, 5, 9, "x", nullptr));
  ASSERT_EQ(made_requests.size(), 2u);
  const Breakpoint_Request &a = made_requests[0];
  EXPECT_EQ(a.text_1, IString("name"));
  EXPECT_EQ(a.text_5, IString(five));
  EXPECT_EQ(a.extra_word, 0x1234u);
  EXPECT_EQ(a.location.part_id, 3u);
  EXPECT_EQ(a.location.view, 1u);
  EXPECT_EQ(a.location.file_index, 2u);
  EXPECT_EQ(a.location.line, 40u);
  EXPECT_EQ(a.target_id, 9u);
  EXPECT_EQ(a.entry_id, 0u);
  EXPECT_EQ(a.reserved_1, 0u);
  EXPECT_TRUE(made_requests[1].text_5.isEmpty());

  // Form 1 with texts 1 to 4 and an inner block without location.
  EPDC_Request_Builder r(EPDC_BKPT_SET);
  r.u16(1).u16(7).u16(0x4000).u32(2).u32(9).u32(3);
  // Each text takes its length plus 2 bytes: 74 + 6 = 80, then 86, 90 and 97. The inner block
  // starts at 97, where the texts end.
  r.u32(74).u32(80).u32(86).u32(90).u32(97);
  r.u32(4).u32(0).u32(17).u32(0);
  r.u16(6).u16(2).u32(1).u32(12);
  r.text(" f  ").text(" MOD").text("p ").text(" a b ");
  // The place offset is 0 and the text offset, 113, is valid. The reader still leaves the text
  // empty, as it takes a condition only together with its place, but it keeps the two words 77 and
  // 88.
  r.u32(0).u32(113).u32(77).u32(88).text("cond");
  ASSERT_EQ(r.bytes.size(), 119u);
  send(r.done());
  ASSERT_EQ(made_requests.size(), 3u);
  const Breakpoint_Request &b = made_requests[2];
  EXPECT_EQ(b.attributes, 0x4000);
  EXPECT_EQ(b.hit_every, 2u);
  EXPECT_EQ(b.hit_to, 9u);
  EXPECT_EQ(b.hit_from, 3u);
  EXPECT_EQ(b.thread_id, 4u);
  EXPECT_EQ(b.entry_id, 17u);
  EXPECT_EQ(b.location.part_id, 6u);
  EXPECT_EQ(b.location.line, 12u);
  EXPECT_EQ(b.text_1, IString("f"));
  EXPECT_EQ(b.text_2, IString("MOD"));
  EXPECT_EQ(b.text_3, IString("p"));
  EXPECT_EQ(b.text_4, IString("a b"));
  EXPECT_EQ(b.inner_word_1, 77u);
  EXPECT_EQ(b.inner_word_2, 88u);
  EXPECT_TRUE(b.inner_text.isEmpty());
  EXPECT_TRUE(b.text_5.isEmpty());
}

TEST_F(Breakpoint_Request_Test, InnerBlockWithBothOffsetsReadsTheConditionPlaceAndText) {
  EPDC_Request_Builder r(EPDC_BKPT_SET);
  r.u16(1).u16(7).u16(0).u32(1).u32(0).u32(1);
  r.u32(0).u32(0).u32(0).u32(0).u32(74);
  r.u32(0).u32(0).u32(0).u32(0);
  r.u16(0).u16(0).u32(0).u32(0);
  // The block at 74, its place at 90 and its text at 102.
  r.u32(90).u32(102).u32(5).u32(6);
  r.u16(8).u16(2).u32(3).u32(33);
  r.text("  i > 2 ");
  ASSERT_EQ(r.bytes.size(), 112u);
  send(r.done());
  ASSERT_EQ(made_requests.size(), 1u);
  const Breakpoint_Request &b = made_requests[0];
  EXPECT_EQ(b.inner_location.part_id, 8u);
  EXPECT_EQ(b.inner_location.view, 2u);
  EXPECT_EQ(b.inner_location.file_index, 3u);
  EXPECT_EQ(b.inner_location.line, 33u);
  EXPECT_EQ(b.inner_text, IString("i > 2"));
  EXPECT_EQ(b.inner_word_1, 5u);
  EXPECT_EQ(b.inner_word_2, 6u);
}

TEST_F(Breakpoint_Request_Test, RequestsCutShortOrWithOffsetsPastTheEndAnswer) {
  // A set request cut after its counters reads zeros: hit_from 0.
  std::vector<uint8_t> cut = set_request({});
  cut.resize(20);
  // Byte 7 is the low byte of the length in the header; it has to agree with the shortened packet.
  // The first hit count would be at 22 to 25, beyond the 20 bytes kept.
  cut[7] = 20;
  EXPECT_EQ(epdc_word(send(cut), 4), EPDC_RC_ZERO_START_COUNT);
  Set_Fields f;
  std::vector<uint8_t> past = set_request(f);
  past[26 + 3] = 250; // text 1 past the end
  past[42 + 3] = 240; // inner block past the end
  // Both offsets lie outside the 74-byte packet. They are read as absent and the set still
  // succeeds.
  EXPECT_EQ(epdc_word(send(past), 4), 0u);
  ASSERT_EQ(made_requests.size(), 1u);
  EXPECT_TRUE(made_requests[0].text_1.isEmpty());
  std::vector<uint8_t> state = state_request(EPDC_BKPT_CLEAR, 1);
  // Keeps 10 of 12 bytes, which cuts the identifier in half. Here a short request has to fail
  // instead of reading as zeros, since 0 addresses the whole table.
  state.resize(10);
  state[7] = 10;
  // Not identifier 0, which would clear every breakpoint.
  std::vector<uint8_t> reply = send(state);
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_FAILED);
  EXPECT_EQ(epdc_text_at(reply, 24), catalog(139));
  EXPECT_EQ(identifiers(), (std::vector<uint32_t>{1}));
}

} // namespace
