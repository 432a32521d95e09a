// Submitting an address breakpoint: the location block the toolkit gets,
// set or replace, the engine's answer mapped, and nothing sent while a
// request is outstanding.
#include "bindings/breakpoint_tk.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "recording_session_services.hpp"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Each test submits records through BreakpointTK and then reads what the fake toolkit received:
// the block with its fields at byte offsets, the logged call, and the wait for the reply.
class AddressBreakpoint : public ModelTest {
protected:
  // Fills in only the two texts. The other fields keep the record's defaults, which the first test
  // relies on when it expects hit counts of 1, 1 and 0.
  static AddressBreakpointRecord record(const std::string &address, const std::string &condition) {
    AddressBreakpointRecord made;
    made.addressText = address;
    made.condition = condition;
    return made;
  }
  // The one block handed over since the test had SEEN blocks.
  static tkfake::BreakpointBlock newBlock(size_t seen = 0) {
    const auto blocks = tkfake::breakpointBlocks();
    EXPECT_EQ(blocks.size(), seen + 1);
    // A missing block gives an empty one, so the caller's checks fail normally instead of calling
    // back() on an empty vector.
    return blocks.size() > seen ? blocks.back() : tkfake::BreakpointBlock{};
  }
};

TEST_F(AddressBreakpoint, ANewOneIsSetWithTheBlockOfItsRecord) {
  struct Case {
    std::string address, condition;
  };
  size_t seen = 0;
  for (const Case &c : {Case{"0x00401000", ""}, Case{"", ""}, Case{"add+4", "i > 3"}}) {
    const AddressBreakpointRecord breakpoint = record(c.address, c.condition);
    EXPECT_EQ(BreakpointTK(control_->services()).submitBreakpoint(breakpoint, 0, 0), 0);
    // The helper gets the count before this submit and SEEN then includes it: 0 goes in for the
    // first case, and the call counts below expect 1.
    const tkfake::BreakpointBlock block = newBlock(seen++);
    EXPECT_EQ(block.function, "dba_bkpt_set");
    EXPECT_EQ(block.token, 41);
    EXPECT_EQ(block.thread, 0u);
    EXPECT_EQ(block.extension, (std::array<uint8_t, 12>{}));
    EXPECT_EQ(block.byteAt(0), 1);
    // The address text always goes, also when it is empty.
    EXPECT_EQ(block.wordAt(31), 1u) << c.address;
    EXPECT_EQ(block.texts.at(31), c.address);
    // From 1, every 1, to 0: the counts of a record nobody changed, where a to of 0 means no last
    // hit.
    EXPECT_EQ(block.wordAt(55), 1u);
    EXPECT_EQ(block.wordAt(59), 1u);
    EXPECT_EQ(block.wordAt(63), 0u);
    EXPECT_EQ(block.byteAt(67), 0);
    EXPECT_EQ(block.byteAt(68), 0);
    // Unlike the address, an empty condition leaves its word 0 and hands over no text.
    if (c.condition.empty()) {
      EXPECT_EQ(block.wordAt(70), 0u);
      EXPECT_EQ(block.texts.count(70), 0u);
    } else {
      EXPECT_EQ(block.texts.at(70), c.condition);
    }
    // Nothing else is set: the bytes outside those fields stay 0.
    for (size_t at = 1; at < 78; ++at) {
      // Three words and two flag bytes fill 55 to 68, and the condition's word fills 70 to 73. Of
      // the address word only byte 31 is exempt: its value is 1, so bytes 32 to 34 must still be
      // 0.
      const bool written = at == 31 || (at >= 55 && at < 69) || (at >= 70 && at < 74);
      if (!written) {
        EXPECT_EQ(block.byteAt(at), 0) << "offset " << at;
      }
    }
    EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, "), seen);
    // The second number follows the last argument of submitBreakpoint for a set: 0 here, 1 in the
    // next test.
    EXPECT_EQ(fakes::count("processReply(1,0,41,"), seen);
  }
}

TEST_F(AddressBreakpoint, TheCommonFieldsGoToTheirOffsets) {
  AddressBreakpointRecord breakpoint = record("0x10", "");
  breakpoint.breakpointThread = 7;
  breakpoint.fromCount = 2;
  breakpoint.everyCount = 3;
  // Four different bytes, so a swapped or shortened count would be noticed.
  breakpoint.toCount = 0x01020304;
  breakpoint.flagByte1 = 1;
  breakpoint.flagByte2 = 1;
  EXPECT_EQ(BreakpointTK(control_->services()).submitBreakpoint(breakpoint, 0, 1), 0);
  const tkfake::BreakpointBlock block = newBlock();
  EXPECT_EQ(block.thread, 7u);
  // From, every, to.
  EXPECT_EQ(block.wordAt(55), 2u);
  EXPECT_EQ(block.wordAt(59), 3u);
  EXPECT_EQ(block.wordAt(63), 0x01020304u);
  EXPECT_EQ(block.byteAt(67), 1);
  EXPECT_EQ(block.byteAt(68), 1);
  EXPECT_EQ(fakes::count("processReply(1,1,41,"), 1u);
}

// The last argument is 0 here, yet the wait gets 1: a replace asks for the reply's message in any
// case, whereas a set asks only when told to.
TEST_F(AddressBreakpoint, AnExistingIdIsReplacedWithTheReplysMessageShown) {
  const AddressBreakpointRecord breakpoint = record("0x00401000", "");
  EXPECT_EQ(BreakpointTK(control_->services()).submitBreakpoint(breakpoint, 9, 0), 0);
  const tkfake::BreakpointBlock block = newBlock();
  EXPECT_EQ(block.function, "dba_bkpt_replace");
  EXPECT_EQ(block.token, 35);
  EXPECT_EQ(block.id, 9u);
  EXPECT_EQ(block.texts.at(31), "0x00401000");
  EXPECT_EQ(callCount("dba_bkpt_replace(handle=0, token=35, id=9, thread=0, "), 1u);
  EXPECT_EQ(callCount("dba_bkpt_set("), 0u);
  EXPECT_EQ(fakes::count("processReply(1,1,35,"), 1u);
}

// 0 and 274 count as done, 255 gives 2, 273 gives 3, and the other codes tried give 1. The
// neighbours 256, 272 and 275 show that the special codes are matched exactly and not as ranges.
TEST_F(AddressBreakpoint, TheEnginesAnswerIsMapped) {
  struct Case {
    uint16_t rc;
    uint8_t result;
  };
  for (const Case &c : {Case{0, 0}, Case{274, 0}, Case{255, 2}, Case{273, 3}, Case{1, 1},
                        Case{272, 1}, Case{275, 1}, Case{256, 1}}) {
    for (const uint32_t id : {0u, 4u}) {
      const char *function = id == 0 ? "dba_bkpt_set" : "dba_bkpt_replace";
      // done= sets the code of the later completion, while the call itself succeeds; a failing
      // call is scripted with rc= instead.
      ASSERT_TRUE(tkfake::loadScript(std::string("call ") + function +
                                     " done=" + std::to_string(c.rc) + "\n"));
      EXPECT_EQ(BreakpointTK(control_->services()).submitBreakpoint(record("0x1", ""), id, 1),
                c.result)
          << function << " " << c.rc;
    }
  }
}

// The answer is 0, the same as for a breakpoint that was set, so a caller cannot learn from it
// that the request was dropped.
TEST_F(AddressBreakpoint, WhileARequestIsPendingItBeepsAndSendsNothing) {
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_EQ(BreakpointTK(control_->services()).submitBreakpoint(record("0x1", ""), 0, 1), 0);
  EXPECT_EQ(BreakpointTK(control_->services()).submitBreakpoint(record("0x1", ""), 3, 1), 0);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_TRUE(tkfake::breakpointBlocks().empty());
  // The prefix covers both the set and the replace call.
  for (const std::string &call : tkfake::calls())
    EXPECT_NE(call.rfind("dba_bkpt", 0), 0u) << call;
}

TEST_F(AddressBreakpoint, AFailedCallIsFatalAndTheWaitStillFollows) {
  struct Case {
    uint32_t id;
    std::string script, location;
  };
  for (const Case &c : {Case{0, "call dba_bkpt_set rc=5\n", "BPTK1.6"},
                        Case{2, "call dba_bkpt_replace rc=5\n", "BPTK1.5"}}) {
    // Boxes and the end request are cleared for each case, so the single box and the request
    // checked below belong to this call.
    OrxResetMessageBoxes();
    forgetProgramEnd();
    ASSERT_TRUE(tkfake::loadScript(c.script));
    // The fatal error ends the wait: no completion comes for a failed call.
    BreakpointTK(control_->services()).submitBreakpoint(record("0x1", ""), c.id, 1);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << c.location;
    // The location names the call that failed: BPTK1.6 for the set, BPTK1.5 for the replace.
    EXPECT_EQ(shown[0].text, resourceText(15105) + "\n" + c.location + " - 0");
    EXPECT_TRUE(programEndRequested());
    forgetProgramEnd();
  }
}

TEST_F(AddressBreakpoint, TheRequestsGoThroughTheServicesTheBindingIsMadeWith) {
  RecordingSessionServices services;
  // The control object's calls carry handle 0 in the tests above, so a 4 in the log can only come
  // from these services.
  services.handle = 4;
  BreakpointTK binding(services);
  EXPECT_EQ(binding.submitBreakpoint(record("0x1", ""), 0, 0), BreakpointTK::done);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=4, token=41"), 1u);
  services.replyCode = 255;
  EXPECT_EQ(binding.submitBreakpoint(record("0x1", ""), 7, 1), BreakpointTK::refused255);
  EXPECT_EQ(callCount("dba_bkpt_replace(handle=4, token=35"), 1u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(41,apply,quiet)",
                                                        "waitForEngineReply(35,apply,message)"}));

  services.clearCalls();
  services.pending = true;
  EXPECT_EQ(binding.submitBreakpoint(record("0x1", ""), 0, 1), BreakpointTK::done);
  EXPECT_EQ(binding.submitBreakpoint(record("0x1", ""), 7, 1), BreakpointTK::done);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()", "beep()"}));
  // Still the two blocks of the first two submits; the refused ones added none.
  EXPECT_EQ(tkfake::breakpointBlocks().size(), 2u);
  EXPECT_TRUE(boxes().empty());
}

} // namespace
