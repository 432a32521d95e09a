// The storage binding on the fake toolkit: what each request sends and how
// it reads the engine's answer, the ambiguous-context retry of an open,
// the cached line texts and the fatal message of a refused call.
#include "ambiguous_answer.hpp"
#include "bindings/storage_tk.hpp"
#include "model/model_fixture.hpp"
#include "recording_session_services.hpp"

#include <ilistctl.hpp>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the binding on the control's own session services, so a test can steer it through
// control_ and read the sent calls from the fake toolkit.
class StorageBinding : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    tk_ = std::make_unique<StorageTK>(control_->services());
  }
  void TearDown() override {
    // The modal script points at a DialogAnswer local to the test body, which is gone by now, so
    // the pointer is dropped before anything else is torn down.
    OrxSetModalScript(nullptr, nullptr);
    forgetProgramEnd();
    ModelTest::TearDown();
  }
  // Gives an empty string when no box was shown, so a search for a location in it simply finds
  // nothing.
  std::string lastBoxText() const {
    const auto list = boxes();
    return list.empty() ? std::string() : std::string(list.back().text);
  }
  std::unique_ptr<StorageTK> tk_;
};

// An open with every field set to a value that can be recognised in the sent call. The context
// values leave as word3, part, line, view, fourth and word4, in that order.
StorageTK::OpenRequest bufferRequest() {
  StorageTK::OpenRequest request;
  request.range = {-8, 12};
  request.style = 6;
  request.unitsPerLine = 4;
  request.unit = 3;
  request.fixedAddress = 0;
  request.expression = "buffer";
  request.context = {12, 2, 30, 1, 4, 0};
  return request;
}

const StoragePosition position{"00401000", 7, 8};

// Pins the full argument text of each request. The same position travels under different names:
// setStyle sends it as text, word2 and word3, update as b, word1 and word2.
TEST_F(StorageBinding, RequestsSendTheirTokensAndArguments) {
  struct Case {
    std::function<void(StorageTK &)> call;
    const char *sent;
  };
  // Differs from the context of bufferRequest only in the last value, so word4=9 shows that it is
  // sent from the context. The call without a context sends zeros in all six places. The range
  // start -3 leaves as the unsigned 4294967293, which is 2^32 - 3, whereas open sends its -8
  // signed.
  const StorageContext context{12, 2, 30, 1, 4, 9};
  const std::vector<Case> cases = {
      {[](StorageTK &tk) { tk.open(bufferRequest()); },
       "dba_storage_open2(handle=0, token=20, first=-8, last=12, unit=3, style=6, "
       "units=4, enable1=0, enable2=0, expression=\"buffer\", part=2, line=30, "
       "view=1, fourth=4, word3=12, word4=0)"},
      {[](StorageTK &tk) { tk.close(9); }, "dba_storage_close(handle=0, token=27, id=9)"},
      {[&](StorageTK &tk) { tk.setRange(9, "p+4", 1, 0, &context, -3, 5); },
       "dba_storage_set_range(handle=0, token=21, id=9, word1=4294967293, word2=5, enable1=1, "
       "enable2=0, expression=\"p+4\", part=2, line=30, view=1, fourth=4, word3=12, word4=9)"},
      {[](StorageTK &tk) { tk.setRange(9, "0x10", 0, 1, nullptr, 0, 5); },
       "dba_storage_set_range(handle=0, token=21, id=9, word1=0, word2=5, enable1=0, enable2=1, "
       "expression=\"0x10\", part=0, line=0, view=0, fourth=0, word3=0, word4=0)"},
      {[](StorageTK &tk) { tk.setStyle(position, 9, 1, 8, 4); },
       "dba_storage_set_style2(handle=0, token=23, id=9, style1=1, style2=8, word=4, "
       "text=\"00401000\", word2=7, word3=8)"},
      {[](StorageTK &tk) { tk.update(9, position, "FF", 1, 4); },
       "dba_storage_update(handle=0, token=28, id=9, b=\"00401000\", word1=7, word2=8, "
       "a=\"FF\", word3=4, word4=1)"},
  };
  for (const Case &c : cases) {
    c.call(*tk_);
    EXPECT_EQ(callCount(c.sent), 1u) << c.sent << "\n" << ::testing::PrintToString(tkfake::calls());
  }
  EXPECT_TRUE(boxes().empty());
}

// Which codes count as an ordinary refusal differs by request: 30 is one for open, but is fatal
// for setRange, setStyle and update, as the table of fatal cases further down shows.
TEST_F(StorageBinding, EachRequestReadsTheEnginesAnswerItsOwnWay) {
  struct Case {
    const char *script;
    std::function<bool(StorageTK &)> call;
    bool answer;
  };
  const std::vector<Case> cases = {
      {"call dba_storage_open2 done=0\n", [](StorageTK &tk) { return tk.open(bufferRequest()); },
       true},
      {"call dba_storage_open2 done=30\n", [](StorageTK &tk) { return tk.open(bufferRequest()); },
       false},
      {"call dba_storage_set_range done=0\n",
       [](StorageTK &tk) { return tk.setRange(9, "p", 0, 0, nullptr, 0, 1); }, true},
      {"call dba_storage_set_range done=266\n",
       [](StorageTK &tk) { return tk.setRange(9, "p", 0, 0, nullptr, 0, 1); }, false},
      {"call dba_storage_set_range done=271\n",
       [](StorageTK &tk) { return tk.setRange(9, "p", 0, 0, nullptr, 0, 1); }, false},
      // The style answers true when it was not done.
      {"call dba_storage_set_style2 done=0\n",
       [](StorageTK &tk) { return tk.setStyle(position, 9, 1, 8, 4); }, false},
      {"call dba_storage_set_style2 done=282\n",
       [](StorageTK &tk) { return tk.setStyle(position, 9, 1, 8, 4); }, true},
      {"call dba_storage_update done=0\n",
       [](StorageTK &tk) { return tk.update(9, position, "FF", 1, 4); }, true},
      {"call dba_storage_update done=256\n",
       [](StorageTK &tk) { return tk.update(9, position, "FF", 1, 4); }, false},
      {"call dba_storage_update done=267\n",
       [](StorageTK &tk) { return tk.update(9, position, "FF", 1, 4); }, false},
      {"call dba_storage_update done=272\n",
       [](StorageTK &tk) { return tk.update(9, position, "FF", 1, 4); }, false},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(tkfake::loadScript(c.script));
    EXPECT_EQ(c.call(*tk_), c.answer) << c.script;
    // An ordinary refusal may put up a message, but not the fatal one, which is known by its STGTK
    // location.
    EXPECT_EQ(lastBoxText().find("STGTK"), std::string::npos) << c.script << lastBoxText();
  }
}

// Each request gives its "not done" answer without reaching the engine. For setStyle that is true,
// the reverse of the others.
TEST_F(StorageBinding, WhileARequestIsOutstandingNothingIsSent) {
  control_->requestPending = 1;
  EXPECT_FALSE(tk_->open(bufferRequest()));
  EXPECT_FALSE(tk_->setRange(9, "p", 0, 0, nullptr, 0, 1));
  EXPECT_TRUE(tk_->setStyle(position, 9, 1, 8, 4));
  EXPECT_FALSE(tk_->update(9, position, "FF", 1, 4));
  control_->requestPending = 0;
  // The common prefix covers the calls of all four requests at once.
  EXPECT_EQ(callCount("dba_storage"), 0u);
}

// Covers three ways to fail: a call refused at once (rc), a reply with a code the request does not
// know (done), and a cache query returning non-zero (once). A location belongs to one failing
// place, apart from STGTK.31, which the style and context queries share.
TEST_F(StorageBinding, RefusedCallsAreFatalUnderTheirOwnLocation) {
  struct Case {
    const char *script;
    std::function<void(StorageTK &)> call;
    const char *location;
  };
  const std::vector<Case> cases = {
      {"call dba_storage_open2 rc=1\n", [](StorageTK &tk) { tk.open(bufferRequest()); },
       "STGTK.9 "},
      {"call dba_storage_close rc=1\n", [](StorageTK &tk) { tk.close(9); }, "STGTK.1 "},
      // Closing knows no ordinary refusal.
      {"call dba_storage_close done=266\n", [](StorageTK &tk) { tk.close(9); }, "STGTK.2 "},
      {"call dba_storage_set_range done=30\n",
       [](StorageTK &tk) { tk.setRange(9, "p", 0, 0, nullptr, 0, 1); }, "STGTK.17 "},
      {"call dba_storage_set_style2 done=30\n",
       [](StorageTK &tk) { tk.setStyle(position, 9, 1, 8, 4); }, "STGTK.21 "},
      {"call dba_storage_update done=30\n",
       [](StorageTK &tk) { tk.update(9, position, "FF", 1, 4); }, "STGTK.27 "},
      {"once dbs_storage_get_next_changed 3\n",
       [](StorageTK &tk) {
         uint16_t flags = 0;
         tk.getNextChanged(0, flags);
       },
       "STGTK.7 "},
      {"once dbs_storage_query_style 3\n", [](StorageTK &tk) { tk.queryStyle(9); }, "STGTK.31 "},
      {"once dbs_storage_query_context 3\n", [](StorageTK &tk) { tk.queryContext(9); },
       "STGTK.31 "},
      {"once dbs_storage_query_expression 3\n", [](StorageTK &tk) { tk.queryExpression(9); },
       "STGTK.23 "},
      {"once dbs_storage_query_range 3\n", [](StorageTK &tk) { tk.queryRange(9); }, "STGTK.15 "},
      {"once dbs_storage_query_changed 3\n", [](StorageTK &tk) { tk.queryChanged(9); },
       "STGTK.14 "},
      {"once dbs_storage_query_base 3\n", [](StorageTK &tk) { tk.queryBase(9); }, "STGTK.13 "},
      {"once dbs_storage_get_line_address 3\n", [](StorageTK &tk) { tk.lineAddress(9, 0, 1); },
       "STGTK.6 "},
      {"once dbs_storage_get_line_contents 3\n", [](StorageTK &tk) { tk.lineContents(9, 0, 1); },
       "STGTK.4 "},
  };
  for (const Case &c : cases) {
    // Empties the list first, so that the last box can only come from this case and not from the
    // one before.
    OrxResetMessageBoxes();
    ASSERT_TRUE(tkfake::loadScript(c.script));
    c.call(*tk_);
    // The space ending each location keeps "STGTK.1 " from matching STGTK.17. One is appended to
    // the box text as well, so that a location at its very end is still found.
    EXPECT_NE((lastBoxText() + " ").find(c.location), std::string::npos)
        << c.location << " in " << lastBoxText();
    forgetProgramEnd();
    drain();
  }
}

// Includes codes that other requests take as ordinary refusals, such as 30 for open, 266 for
// setRange and 282 for setStyle. Closing treats them like any unknown code.
TEST_F(StorageBinding, ClosingEndsFatallyOnEveryNonZeroCodeAndQuietlyOnZero) {
  for (const int code : {0, 1, 30, 256, 266, 282, 283, 65535}) {
    SCOPED_TRACE(code);
    OrxResetMessageBoxes();
    ASSERT_TRUE(tkfake::loadScript("call dba_storage_close done=" + std::to_string(code) + "\n"));
    tk_->close(9);
    if (code == 0)
      EXPECT_TRUE(boxes().empty()) << lastBoxText();
    else
      EXPECT_NE((lastBoxText() + " ").find("STGTK.2 "), std::string::npos) << lastBoxText();
    forgetProgramEnd();
    drain();
  }
  // The call log runs on across the loaded scripts, so all eight passes are counted together, each
  // having sent its request whatever the answer was.
  EXPECT_EQ(callCount("dba_storage_close(handle=0, token=27, id=9)"), 8u);
}

const std::string kAmbiguous = ambiguousScript("dba_storage_open2");

// An ambiguous answer makes open ask the user to pick one of the offered entries. Cancelling
// answers false and leaves the single first request as the only one sent.
TEST_F(StorageBinding, AnAmbiguousOpenCancelledOpensNothing) {
  ASSERT_TRUE(tkfake::loadScript(kAmbiguous));
  // The first value is the command that ends the dialog: 2 cancels here, 16010 is OK in the next
  // test.
  DialogAnswer cancel{2, 1, 0, {}};
  OrxSetModalScript(DialogAnswer::run, &cancel);
  EXPECT_FALSE(tk_->open(bufferRequest()));
  EXPECT_EQ(cancel.shown, 1);
  EXPECT_EQ(cancel.names, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(callCount("dba_storage_open2("), 1u);
}

TEST_F(StorageBinding, AnAmbiguousOpenChosenOpensAgainInTheChosenEntry) {
  ASSERT_TRUE(tkfake::loadScript(kAmbiguous));
  DialogAnswer ok{16010, 1, 0, {}};
  OrxSetModalScript(DialogAnswer::run, &ok);
  EXPECT_TRUE(tk_->open(bufferRequest()));
  EXPECT_EQ(callCount("dba_storage_open2("), 2u);
  // The second request repeats the first in every argument but word4, which changes from 0 to the
  // entry chosen in the dialog, 78.
  EXPECT_EQ(callCount("dba_storage_open2(handle=0, token=20, first=-8, last=12, unit=3, style=6, "
                      "units=4, enable1=0, enable2=0, expression=\"buffer\", part=2, "
                      "line=30, view=1, fourth=4, word3=12, word4=78)"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
}

// An "answer" line serves repeated queries, as the two reads of the range show, while a "once"
// line is used up by one query. The two context lines are therefore answered in order, first with
// part 2 and then with part 0.
TEST_F(StorageBinding, QueriesReadTheCache) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_storage_query_style 0 8 3 4\n"
                                 "answer dbs_storage_query_range 0 -8 12\n"
                                 "answer dbs_storage_query_changed 0 1 2\n"
                                 "answer dbs_storage_query_enablement 0 1 1\n"
                                 "answer dbs_storage_query_expression 0 \"buffer\"\n"
                                 "once dbs_storage_query_context 0 2 30 1 12 9\n"
                                 "once dbs_storage_query_context 0 0 30 1 12 9\n"
                                 "stgline 9 -1 \"0040FFF0\" \"-16\" \"00112233\" \"..\"\n"));
  // The script line gives the return code first and then style 8, unit 3 and 4 units per line, so
  // the style comes before the unit.
  const StorageStyle style = tk_->queryStyle(9);
  EXPECT_EQ(style.unit, 3);
  EXPECT_EQ(style.style, 8);
  EXPECT_EQ(style.unitsPerLine, 4u);
  EXPECT_EQ(tk_->queryRange(9).first, -8);
  EXPECT_EQ(tk_->queryRange(9).last, 12);
  EXPECT_EQ(tk_->queryChanged(9).last, 2);
  uint8_t a = 0, fixed = 0;
  tk_->queryEnablement(9, a, fixed);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(fixed, 1);
  EXPECT_EQ(tk_->queryExpression(9), "buffer");
  const auto context = tk_->queryContext(9);
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->partId, 2);
  EXPECT_EQ(context->line, 30u);
  EXPECT_EQ(context->thread, 12u);
  EXPECT_EQ(context->entry, 9u);
  // No part: no context.
  EXPECT_FALSE(tk_->queryContext(9).has_value());
  // The last argument picks the address text: 2 gives the line's second one, "-16", and not
  // "0040FFF0". Negative line numbers are valid.
  EXPECT_EQ(tk_->lineAddress(9, -1, 2), "-16");
  EXPECT_EQ(tk_->lineContents(9, -1, 1), "00112233");
  EXPECT_TRUE(boxes().empty());
}

// Handle, waiting, failure report and beep all have to come from the services handed to the
// constructor. Handle 4 in the sent calls and the recorded service calls prove it.
TEST_F(StorageBinding, TheRequestsGoThroughTheServicesItIsMadeWith) {
  RecordingSessionServices services;
  services.handle = 4;
  StorageTK binding(services);
  binding.close(9);
  // The first close got a good reply. With reply code 5 the second one reports its failure under
  // STGTK.2, after the wait.
  services.replyCode = 5;
  binding.close(9);
  EXPECT_EQ(callCount("dba_storage_close(handle=4, token=27"), 2u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(27,apply,message)",
                                                        "waitForEngineReply(27,apply,message)",
                                                        "reportToolkitFailure(STGTK.2)"}));
  services.clearCalls();
  // While a request is pending, open and close each beep and send nothing, so the close count
  // stays at the two from before.
  services.pending = true;
  EXPECT_FALSE(binding.open(bufferRequest()));
  binding.close(9);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()", "beep()"}));
  EXPECT_EQ(callCount("dba_storage_open2("), 0u);
  EXPECT_EQ(callCount("dba_storage_close("), 2u);
}

} // namespace
