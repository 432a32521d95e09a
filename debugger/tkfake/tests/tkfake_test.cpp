/*
 * Drives the fake debugger toolkit through its own functions and compares return codes, outputs,
 * window messages and the call log with what a script told it to answer. The fixture empties the
 * fake, puts the clock under test control and sets two message numbers; a test then loads script
 * lines, makes toolkit calls and reads the results. Requests return at once and finish later as a
 * message to one shared window, while queries fill their outputs directly. Tests that wait for a
 * completion first connect that window, through open() or cma_open. The last two tests check the
 * exported function names against the toolkit's header and the lookup of storage lines.
 */
#include "tkfake.hpp"

#include <orxdftk1.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Built on the first call and shared by the tests after it. Messages posted to the window queue on
// the thread that made that first call, so next() has to run on the same one.
HWND messageWindow() {
  static HWND window = [] {
    WNDCLASSA type{};
    type.lpfnWndProc = DefWindowProcA;
    type.lpszClassName = "TkFakeTest";
    RegisterClassA(&type);
    return CreateWindowExA(0, "TkFakeTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

class TkFake : public ::testing::Test {
protected:
  // The reset comes first so that the log starts with the two msgnum calls. The first test counts
  // on that: its cma_open is entry 2 and the completion entry 3, so another logged call here would
  // shift both.
  void SetUp() override {
    tkfake::reset();
    OrxClockDrive(TRUE);
    // Completions of cma_ requests arrive as 1026 and those of dba_ requests as 1025. next() and
    // the PeekMessageA filters repeat these numbers and must change with them.
    cms_msgnum(1026);
    dbs_msgnum(1025);
  }
  void TearDown() override { OrxClockDrive(FALSE); }

  // Connects under token 3 and takes that completion off the queue, so the next message a test
  // reads belongs to its own request. A failed ASSERT in here leaves only this helper, not the
  // calling test.
  void open() {
    // Starts at a value other than 0, so the check below shows that cma_open wrote the handle.
    int16_t handle = 5;
    cma_connect_info info{};
    ASSERT_EQ(cma_open(&handle, 3, &info, 1, messageWindow()), 0);
    EXPECT_EQ(handle, 0);
    MSG m = next();
    EXPECT_EQ(m.message, 1026u);
  }

  // Blocks without a time limit until one of the two completion messages arrives, and drops other
  // messages on the way. GetMessageA gives 0 for WM_QUIT and -1 on an error; both end the loop.
  static MSG next() {
    MSG m{};
    while (GetMessageA(&m, messageWindow(), 0, 0) > 0)
      if (m.message == 1025 || m.message == 1026)
        return m;
    return m;
  }
};

TEST_F(TkFake, RecordsTheConnectionRecordFieldByFieldAndPostsFromItsWorker) {
  int16_t handle = 5;
  cma_connect_info info{};
  info.connection_type = 6;
  std::strcpy(info.service, "8000");
  std::strcpy(info.partner, "h\"x");
  info.remote = 1;
  info.connect_mode = 1;
  // done= sets the code carried by the completion; the call itself still returns 0.
  ASSERT_TRUE(tkfake::loadScript("call cma_open done=22"));
  ASSERT_EQ(cma_open(&handle, 3, &info, 1, messageWindow()), 0);
  const MSG m = next();
  EXPECT_EQ(m.message, 1026u);
  // The high word holds the completion code and the low word the token: 22 is 0x16, so code 22
  // with token 3 gives 0x00160003, the value the log shows as param1.
  EXPECT_EQ(m.wParam, (22u << 16) | 3u);
  EXPECT_EQ(tk_rc_from_last_cma_or_dba(), 22);
  const auto calls = tkfake::calls();
  ASSERT_GE(calls.size(), 4u);
  // The window handle differs from run to run, so the expected text borrows its tail, everything
  // after "window=", from the logged line. The rest is compared in full, with the quote in the
  // partner text escaped and unset fields shown as 0 or "".
  EXPECT_EQ(calls[2], "cma_open(token=3, info={type=6, reserved=0, service=\"8000\", "
                      "partner=\"h\\\"x\", remote=1, extra=\"\", engine=\"\", mode=1}, mode=1, "
                      "window=" +
                          std::string(calls[2].substr(calls[2].find("window=") + 7)));
  EXPECT_EQ(calls[3], "post(message=1026, param1=0x00160003)");
  EXPECT_NE(tkfake::threadOf(3), tkfake::threadOf(2));
}

TEST_F(TkFake, AScriptedFailureQueuesNothing) {
  open();
  // rc= makes the call itself fail with 7. The line is used up by one call, so the second one
  // succeeds and completes with code 0.
  ASSERT_TRUE(tkfake::loadScript("call dba_determine_EPDC_level rc=7"));
  EXPECT_EQ(dba_determine_EPDC_level(0, 101), 7);
  EXPECT_EQ(dba_determine_EPDC_level(0, 101), 0); // the next call has no line: 0
  // Both calls carry token 101, so this message alone cannot tell which one completed. The count
  // of one post in the log shows that the failed call queued nothing.
  const MSG m = next();
  EXPECT_EQ(m.wParam, 101u);
  const auto calls = tkfake::calls();
  EXPECT_EQ(calls.back(), "post(message=1025, param1=0x00000065)");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "post(message=1025, param1=0x00000065)"), 1);
}

TEST_F(TkFake, DelayedCompletionWaitsForTheDrivenClock) {
  open();
  ASSERT_TRUE(tkfake::loadScript("call dba_determine_EPDC_level done=4 after=2500"));
  ASSERT_EQ(dba_determine_EPDC_level(0, 2), 0);
  // next() blocks the test's thread, so a second thread has to move the clock.
  std::thread driver([] {
    OrxClockAdvance(2000);
    MSG m;
    // Nothing may be posted before the due time.
    EXPECT_FALSE(PeekMessageA(&m, messageWindow(), 1025, 1025, PM_NOREMOVE));
    // 2000 + 500 reaches the 2500 given by after=, which makes the completion due and lets next()
    // return.
    OrxClockAdvance(500);
  });
  const MSG m = next();
  driver.join();
  EXPECT_EQ(m.wParam, (4u << 16) | 2u);
}

TEST_F(TkFake, HeldCompletionIsPostedWhenReleased) {
  open();
  ASSERT_TRUE(tkfake::loadScript("call cma_close hold"));
  ASSERT_EQ(cma_close(0, 4), 0);
  // The request has returned 0, yet its completion stays with the fake until releaseHeld() posts
  // it. That returns true when it had one to post and false when none is left.
  EXPECT_EQ(tkfake::heldCount(), 1u);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, messageWindow(), 1026, 1026, PM_NOREMOVE));
  EXPECT_TRUE(tkfake::releaseHeld());
  EXPECT_FALSE(tkfake::releaseHeld());
  m = next();
  // Without done= the completion code is 0, so wParam is just the token.
  EXPECT_EQ(m.wParam, 4u);
}

TEST_F(TkFake, OnceAnswersComeFirstInOrderThenTheLastingAnswer) {
  // The lasting answer stands between the two once lines on purpose: its place in the script must
  // not matter. After the return code come the outputs in order, here next, flags and word.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_changed 0 5 32 0\n"
                                 "answer dbs_mod_get_next_changed 0 0 0 0\n"
                                 "once dbs_mod_get_next_changed 0 9 1 7\n"));
  std::vector<uint32_t> walked;
  uint32_t next = 0, word = 0;
  uint8_t flags = 0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(dbs_mod_get_next_changed(0, next, &next, &flags, &word), 0);
    // Packs both outputs into one number: next 5 with flags 32 gives 5032, and 9 with 1 gives
    // 9001. The third and fourth calls get the lasting answer, which gives 0 each time.
    walked.push_back(next * 1000 + flags);
  }
  EXPECT_EQ(walked, (std::vector<uint32_t>{5032, 9001, 0, 0}));
  tkfake::reset();
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_changed 0 5 32 0\n"));
  tkfake::reset(); // forgotten with the rest
  // 99 is what a query returns when the script has no answer for it, so the once line loaded
  // before the reset is gone.
  EXPECT_EQ(dbs_mod_get_next_changed(0, 0, &next, &flags, &word), 99);
}

TEST_F(TkFake, QueriesAnswerFromTheScriptAndUnscriptedOnesAreMarked) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_msg 0 \"engine \\\"says\\\" hi\"\n"
                                 "answer dbs_get_status 0 1 0x40\n"
                                 "answer dbs_get_exceptions 0 1 \"A\" 2 \"B\"\n"
                                 "answer dbs_view_get_name 0 \"Source\" \"Disasm\"\n"
                                 "answer cms_fct_startup 0x8001"));
  const char *text = nullptr;
  EXPECT_EQ(dbs_get_msg(0, 3, 1, &text), 0);
  EXPECT_STREQ(text, "engine \"says\" hi");
  uint16_t flag = 0;
  uint32_t word = 0;
  EXPECT_EQ(dbs_get_status(0, 3, &flag, &word), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(word, 0x40u);
  uint32_t count = 0;
  // The answer lists its records flat, as an action and a name in turn, so the four values after
  // the return code make two records.
  tk_exception_record *records = nullptr;
  EXPECT_EQ(dbs_get_exceptions(0, &count, &records), 0);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[1].action, 2u);
  EXPECT_STREQ(records[1].name, "B");
  const char *view = nullptr;
  // Views count from 1 in the order of the script: 2 picks "Disasm", and 3, past the end, gives
  // 205 without counting as unscripted.
  EXPECT_EQ(dbs_view_get_name(0, 2, &view), 0);
  EXPECT_STREQ(view, "Disasm");
  EXPECT_EQ(dbs_view_get_name(0, 3, &view), 205);
  EXPECT_EQ(cms_fct_startup(), 0x8001u);
  EXPECT_EQ(tkfake::unscriptedCount(), 0u);
  // The 5 must survive the call: an unscripted query leaves its output alone, returns 99, and is
  // both counted and logged with a mark.
  uint32_t version = 5;
  EXPECT_EQ(dbs_get_debug_engine_version(0, &version), 99);
  EXPECT_EQ(version, 5u);
  EXPECT_EQ(tkfake::unscriptedCount(), 1u);
  EXPECT_EQ(tkfake::calls().back(), "UNSCRIPTED dbs_get_debug_engine_version(handle=0)");
}

TEST_F(TkFake, WithoutRecordingTheScriptStillAnswersAndCountsWhatItCannot) {
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_changed 0 5 32 0\n"
                                 "answer dbs_mod_get_next_changed 0 0 0 0\n"
                                 "call cma_close rc=7\n"));
  // The log already holds the fixture's calls, so the test compares with this size and not with 0.
  const size_t before = tkfake::calls().size();
  tkfake::setRecording(false);
  uint32_t next = 0, word = 0;
  uint8_t flags = 0;
  EXPECT_EQ(dbs_mod_get_next_changed(0, 0, &next, &flags, &word), 0);
  // A once answer is used up with recording off too: the second call already gets the lasting one.
  EXPECT_EQ(next, 5u);
  EXPECT_EQ(dbs_mod_get_next_changed(0, next, &next, &flags, &word), 0);
  EXPECT_EQ(next, 0u);
  EXPECT_EQ(cma_close(0, 1), 7);
  uint32_t version = 0;
  EXPECT_EQ(dbs_get_debug_engine_version(0, &version), 99);
  EXPECT_EQ(tkfake::unscriptedCount(), 1u);
  EXPECT_EQ(tkfake::calls().size(), before);
  // On again, calls are written as before.
  tkfake::setRecording(true);
  EXPECT_EQ(dbs_mod_get_next_changed(0, 3, &next, &flags, &word), 0);
  ASSERT_EQ(tkfake::calls().size(), before + 1);
  // The log line names the arguments passed in, not the outputs written back.
  EXPECT_EQ(tkfake::calls().back(), "dbs_mod_get_next_changed(handle=0, module=3)");
}

TEST_F(TkFake, ABadScriptLineAddsNothing) {
  std::string error;
  // A script is taken whole or not at all. The first line is valid, but the unknown key in the
  // second refuses both, so cma_close below returns 0 and not 9.
  EXPECT_FALSE(tkfake::loadScript("call cma_close rc=9\ncall cma_close when=now", &error));
  EXPECT_NE(error.find("when"), std::string::npos);
  // A text without its closing quote is refused as well.
  EXPECT_FALSE(tkfake::loadScript("answer dbs_get_msg 0 \"open", &error));
  EXPECT_EQ(cma_close(0, 4), 0) << "the first line must not have been kept";
  tkfake::reset();
}

TEST_F(TkFake, OnceAnswersLeftByOneScriptComeBeforeThoseOfTheNext) {
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_changed 0 5 1 0\n"
                                 "once dbs_mod_get_next_changed 0 6 2 0\n"));
  uint32_t next = 0, word = 0;
  uint8_t flags = 0;
  ASSERT_EQ(dbs_mod_get_next_changed(0, 0, &next, &flags, &word), 0);
  EXPECT_EQ(next, 5u);
  // Loading adds to what is there: the unused answer 6 is still ahead of 7. With next * 10 + flags
  // the walk reads 62, then 73, then the lasting 0.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_changed 0 7 3 0\n"
                                 "answer dbs_mod_get_next_changed 0 0 0 0\n"));
  std::vector<uint32_t> walked;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(dbs_mod_get_next_changed(0, next, &next, &flags, &word), 0);
    walked.push_back(next * 10 + flags);
  }
  EXPECT_EQ(walked, (std::vector<uint32_t>{62, 73, 0, 0}));
  EXPECT_EQ(tkfake::unscriptedCount(), 0u);
}

// Many texts kept at once, and one far longer than the rest: each stays whole
// and apart from the others until the next completion.
TEST_F(TkFake, KeptTextsStayWholeUntilTheNextCompletion) {
  const std::string longText(40000, 'x');
  std::string script = "once dbs_mon_get_expression 0 \"" + longText + "\"\n";
  for (int i = 0; i < 3000; ++i)
    script += "once dbs_mon_get_expression 0 \"e" + std::to_string(i) + "\"\n";
  ASSERT_TRUE(tkfake::loadScript(script));
  tkfake::setRecording(false);
  std::vector<const char *> texts;
  // One call more than the loop that wrote the script, since the long text comes first: texts[0]
  // is the long one and texts[i + 1] is "e" followed by i. Comparing starts only after the last
  // call, so a later answer that moved or overwrote an earlier text would show.
  for (int i = 0; i <= 3000; ++i) {
    const char *text = nullptr;
    ASSERT_EQ(dbs_mon_get_expression(0, 1, &text), 0);
    texts.push_back(text);
  }
  tkfake::setRecording(true);
  EXPECT_EQ(texts[0], longText);
  for (int i = 0; i < 3000; ++i)
    ASSERT_STREQ(texts[static_cast<size_t>(i) + 1], ("e" + std::to_string(i)).c_str());
}

// A node query answers from the scripted tree, a child found inside it, and
// its log line names the node by its handle in upper-case hexadecimal.
TEST_F(TkFake, NodeQueriesAnswerFromTheScriptedTreeAndLogTheHandle) {
  // The last two lines give only a return code; the node and its name come from the monnode lines.
  // Children count from 1, so the second child of "s" is "b".
  ASSERT_TRUE(tkfake::loadScript("monnode 1 4 0 2 \"s\" \"\" 0 2\n"
                                 "monnode 2 4 1 3 \"a\" \"1\" 1 0\n"
                                 "monnode 3 4 1 3 \"b\" \"2\" 1 0\n"
                                 "answer dbs_mon_get_nth_child 0\n"
                                 "answer dbs_mon_get_node_name 0\n"));
  tk_tree_node *root = nullptr, *child = nullptr;
  ASSERT_EQ(dbs_mon_get_root(0, 4, &root), 0);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(dbs_mon_get_nth_child(0, root, 2, &child), 0);
  ASSERT_NE(child, nullptr);
  const char *name = nullptr;
  ASSERT_EQ(dbs_mon_get_node_name(0, child, &name), 0);
  EXPECT_STREQ(name, "b");
  char handle[32];
  // Node addresses differ between runs, so the expected handle text is built from the pointer
  // received.
  std::snprintf(handle, sizeof handle, "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(root)));
  const std::vector<std::string> calls = tkfake::calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2],
            "dbs_mon_get_nth_child(handle=0, node=" + std::string(handle) + ", n=2)");
  // Passes child as both input and output. A missing child is no error: the call returns 0 and
  // sets the pointer to null.
  EXPECT_EQ(dbs_mon_get_nth_child(0, child, 1, &child), 0);
  EXPECT_EQ(child, nullptr) << "a leaf has no children";
  EXPECT_EQ(tkfake::unscriptedCount(), 0u);
}

// The request forms: each logs its arguments, texts copied, and completes
// under its own token.
TEST_F(TkFake, RequestsLogTheirArgumentsAndCompleteUnderTheirTokens) {
  open();
  struct Row {
    std::function<uint16_t()> call;
    std::string logged;
    uint16_t token;
  };
  std::string program = "prog.exe";
  tk_search_record search{3, 4, 9, "x\"y", 0, 0, 1};
  const std::vector<Row> rows = {
      {[&] {
         // Covers an empty text, logged as "", next to a null one, logged as null, and a word with
         // its top bit set, which must print unsigned: 0x80000000 as 2147483648.
         return dba_prepare_program(0, 1, program.c_str(), "a b", "", "", "c", nullptr, "j", 2,
                                    0x80000000u);
       },
       "dba_prepare_program(handle=0, token=1, text1=\"prog.exe\", text2=\"a b\", text3=\"\", "
       "text4=\"\", text5=\"c\", text6=null, text7=\"j\", word1=2, word2=2147483648)",
       1},
      {[] { return dba_step(0, 2, 7, 1, 3, 1); },
       "dba_step(handle=0, token=2, thread=7, view=1, kind=3, value=1)", 2},
      {[&] { return dba_view_search_via_conduit(0, 6, 2, &search, 1, 0); },
       "dba_view_search_via_conduit(handle=0, token=6, conduit=2, record={start_line=3, "
       "start_column=4, last_line=9, pattern=\"x\\\"y\", exact=1}, before=1, after=0)",
       6},
      {[] { return dba_context_convert(0, 9, 5, 10, 1, 0, 3); },
       "dba_context_convert(handle=0, token=9, part=5, line=10, view=1, word=0, target=3)", 9},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.logged);
    ASSERT_EQ(row.call(), 0);
    // The call has taken its pointer from this string by now, so a log that kept the pointer would
    // show the new text.
    program = "changed"; // the log holds a copy
    const MSG m = next();
    EXPECT_EQ(m.message, 1025u);
    EXPECT_EQ(m.wParam, row.token);
    const auto calls = tkfake::calls();
    ASSERT_GE(calls.size(), 2u);
    // The completion is logged last, which leaves the request as the entry before it.
    EXPECT_EQ(calls[calls.size() - 2], row.logged);
    program = "prog.exe";
  }
  // A halt is not queued: only its code.
  ASSERT_TRUE(tkfake::loadScript("call dbx_interrupt_pgm rc=4"));
  EXPECT_EQ(dbx_interrupt_pgm(0, 1), 4);
  EXPECT_EQ(tkfake::calls().back(), "dbx_interrupt_pgm(handle=0, value=1)");
  EXPECT_EQ(tkfake::unscriptedCount(), 0u);
}

// The answer forms: several outputs in order, id lists, locations, and the
// texts a caller owns (freed here: ASan sees a wrong allocation).
TEST_F(TkFake, QueriesFillEveryOutputOfTheirForm) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_why 0 12 4\n"
                                 "answer dbs_vjdebugging_query_mode 0 1 0 2\n"
                                 "answer dbs_view_get_filename 0 \"a.cbl\" \"A\"\n"
                                 "answer dbs_part_name_from_id 0 \"MAIN\"\n"
                                 "answer dbs_part_open_id_list 0 3 5 8\n"
                                 "answer dbs_context_ambiguous_info 0 21 22\n"
                                 "answer dbs_context_query_convert 0 5 9 2 11\n"
                                 "answer dbs_entry_get_context_from_addr_info 0 7 5 9 1 0 \"f\"\n"
                                 "answer dbs_get_program_timestamp 0 1 2 3\n"
                                 "answer dbs_get_process_id 4"));
  uint32_t value = 0;
  uint8_t reason = 0;
  EXPECT_EQ(dbs_why(0, &value, &reason), 0);
  EXPECT_EQ(value, 12u);
  EXPECT_EQ(reason, 4);
  // Filled with 9 so that the scripted 0 in the middle shows as written; 1, 0 and 2 then read as
  // 102.
  uint8_t modes[3] = {9, 9, 9};
  EXPECT_EQ(dbs_vjdebugging_query_mode(0, &modes[0], &modes[1], &modes[2]), 0);
  EXPECT_EQ(modes[0] * 100 + modes[1] * 10 + modes[2], 102);
  const char *file = nullptr, *search = nullptr;
  EXPECT_EQ(dbs_view_get_filename(0, 5, 1, 2, &file, &search), 0);
  EXPECT_STREQ(file, "a.cbl");
  EXPECT_STREQ(search, "A");
  EXPECT_EQ(tkfake::calls().back(), "dbs_view_get_filename(handle=0, part=5, file=1, view=2)");
  char *name = nullptr;
  EXPECT_EQ(dbs_part_name_from_id(0, 5, &name), 0);
  EXPECT_STREQ(name, "MAIN");
  std::free(name);
  uint16_t count = 0;
  const uint16_t *parts = nullptr;
  // The count is not in the script: it follows from the number of values after the return code,
  // here 3, 5 and 8.
  EXPECT_EQ(dbs_part_open_id_list(0, &count, &parts), 0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(parts[0] * 100 + parts[1] * 10 + parts[2], 358);
  uint32_t ids = 0;
  uint32_t *entries = nullptr;
  EXPECT_EQ(dbs_context_ambiguous_info(0, 1, 5, 9, 1, 0, &ids, &entries), 0);
  ASSERT_EQ(ids, 2u);
  EXPECT_EQ(entries[1], 22u);
  std::free(entries);
  tk_location *converted = nullptr;
  EXPECT_EQ(dbs_context_query_convert(0, &converted), 0);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->part, 5);
  EXPECT_EQ(converted->line, 9u);
  EXPECT_EQ(converted->view, 2);
  EXPECT_EQ(converted->word, 11u);
  uint32_t word = 0;
  tk_location *where = nullptr;
  char *text = nullptr;
  // The answer's values spread over three outputs: 7 is the word, 5 9 1 0 are the location's part,
  // line, view and word, and "f" is the text. The location and the text are freed separately.
  EXPECT_EQ(dbs_entry_get_context_from_addr_info(0, 1, 2, &word, &where, &text), 0);
  EXPECT_EQ(word, 7u);
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(where->line, 9u);
  EXPECT_STREQ(text, "f");
  std::free(where);
  std::free(text);
  uint32_t stamp[3] = {};
  EXPECT_EQ(dbs_get_program_timestamp(0, stamp), 0);
  EXPECT_EQ(stamp[2], 3u);
  uint32_t process = 77;
  EXPECT_EQ(dbs_get_process_id(0, &process), 4);
  EXPECT_EQ(process, 77u) << "a failing query writes nothing";
  EXPECT_EQ(tkfake::unscriptedCount(), 0u);
  uint16_t next = 0;
  EXPECT_EQ(dbs_part_get_next_part(0, 1, &next, &value), 99);
  EXPECT_EQ(tkfake::calls().back(), "UNSCRIPTED dbs_part_get_next_part(handle=0, part=1)");
  tkfake::reset();
}

TEST_F(TkFake, KeepsEveryBreakpointBlockInItsPackedLayoutUntilAReset) {
  open();
  char address[] = "0x401000";
  char condition[] = "i==2";
  bkpt_attributes block{};
  block.type = 1;
  block.text5 = address;
  block.address = 0x11223344;
  block.word1 = 1;
  block.word2 = 0x0A0B0C0D;
  block.word3 = 3;
  block.enabled = 1;
  block.status = 2;
  block.match = 3;
  block.expression = condition;
  // The location's fields take 2, 4, 2 and 4 bytes, which fills the 12 extension bytes without
  // padding. Each field is stored low byte first, so 0x0102 becomes 02 01.
  ASSERT_EQ(dba_bkpt_set(1, 41, 7, tk_location{0x0102, 0x03040506, 0x0708, 0x090A0B0C}, block), 0);
  ASSERT_EQ(dba_bkpt_replace(1, 35, 9, 0, tk_location{}, bkpt_attributes{}), 0);
  auto kept = tkfake::breakpointBlocks();
  ASSERT_EQ(kept.size(), 2u);
  // Refers into kept, which is this test's own copy of the blocks.
  const tkfake::BreakpointBlock &set = kept[0];
  EXPECT_EQ(set.function, "dba_bkpt_set");
  EXPECT_EQ(set.token, 41);
  EXPECT_EQ(set.thread, 7u);
  EXPECT_EQ(set.extension, (std::array<uint8_t, 12>{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x08, 0x07,
                                                    0x0C, 0x0B, 0x0A, 0x09}));
  EXPECT_EQ(set.byteAt(0), 1);
  EXPECT_EQ(set.wordAt(13), 0x11223344u);
  // A text pointer is kept as the mark 1 in its slot, and the text itself goes into texts under
  // the slot's offset, 31 here and 70 for the expression. An address would differ between runs.
  EXPECT_EQ(set.wordAt(31), 1u);
  // From here the fields follow each other without gaps: three words at 55, 59 and 63, then single
  // bytes at 67, 68 and 69.
  EXPECT_EQ(set.wordAt(55), 1u);
  EXPECT_EQ(set.bytes[59], 0x0D);
  EXPECT_EQ(set.wordAt(59), 0x0A0B0C0Du);
  EXPECT_EQ(set.wordAt(63), 3u);
  EXPECT_EQ((std::array<uint8_t, 3>{set.byteAt(67), set.byteAt(68), set.byteAt(69)}),
            (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(set.texts, (std::map<size_t, std::string>{{31, "0x401000"}, {70, "i==2"}}));
  EXPECT_EQ(set.wordAt(5), 0u);
  EXPECT_EQ(kept[1].function, "dba_bkpt_replace");
  EXPECT_EQ(kept[1].id, 9u);
  EXPECT_TRUE(kept[1].texts.empty());
  tkfake::reset();
  EXPECT_TRUE(tkfake::breakpointBlocks().empty());
}

} // namespace

namespace {

// Every function the toolkit's header declares must be in the fake, so the
// window program links and runs against either library.
TEST(TkFakeExports, EveryToolkitFunctionOfTheHeader) {
  // Needs ORX_SOURCE_DIR in the environment, because the header is read as text from the source
  // tree.
  const std::string header =
      std::string(std::getenv("ORX_SOURCE_DIR")) + "/debugger/tk/include/orxdftk1.h";
  FILE *file = std::fopen(header.c_str(), "r");
  ASSERT_NE(file, nullptr) << header;
  // A null name means the running program, so the toolkit functions must be exported by the test
  // executable itself.
  HMODULE fake = GetModuleHandleA(nullptr);
  char line[512];
  int declared = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // "TYPE NAME(" at the start of a line declares a function.
    char type[32], name[128];
    // sscanf returns 2 even when the bracket after the name does not match, since a literal does
    // not count; hence the separate search for one.
    if (std::sscanf(line, "%31s %127[A-Za-z0-9_](", type, name) != 2 ||
        std::strchr(line, '(') == nullptr || std::strcmp(type, "struct") == 0 ||
        std::strncmp(line, "//", 2) == 0 || line[0] == ' ')
      continue;
    ++declared;
    EXPECT_NE(GetProcAddress(fake, name), nullptr) << name << " is not in the fake toolkit";
  }
  std::fclose(file);
  // Guards against a header whose lines no longer fit the pattern, which would otherwise pass with
  // nothing checked.
  EXPECT_GT(declared, 40);
}

} // namespace

TEST_F(TkFake, StorageLinesAnswerTheirTextsByViewLineAndKind) {
  // After view and line number come four texts: the address query returns the first two as columns
  // 1 and 2, the contents query the last two. Line numbers may be negative.
  ASSERT_TRUE(tkfake::loadScript("stgline 4 -1 \"0000FFF0\" \"F0\" \"00112233\" \"..\"\n"
                                 "stgline 4 0 \"00010000\" \"00\" \"44556677\" \"DU\"\n"
                                 "stgline 4 0 \"00010000\" \"00\" \"8899AABB\" \"XY\"\n"
                                 "answer dbs_storage_get_line_contents 206\n"));
  const char *text = nullptr;
  ASSERT_EQ(dbs_storage_get_line_address(1, 4, 1, -1, 0, 0, &text), 0);
  EXPECT_STREQ(text, "0000FFF0");
  ASSERT_EQ(dbs_storage_get_line_address(1, 4, 2, -1, 0, 0, &text), 0);
  EXPECT_STREQ(text, "F0");
  // The later line of the same view and number holds.
  ASSERT_EQ(dbs_storage_get_line_contents(1, 4, 1, 0, 0, 0, &text), 0);
  EXPECT_STREQ(text, "8899AABB");
  ASSERT_EQ(dbs_storage_get_line_contents(1, 4, 2, 0, 0, 0, &text), 0);
  EXPECT_STREQ(text, "XY");
  // A line the view does not hold, or another view, falls back to the answer.
  EXPECT_EQ(dbs_storage_get_line_contents(1, 4, 1, 1, 0, 0, &text), 206);
  EXPECT_EQ(dbs_storage_get_line_contents(1, 5, 1, 0, 0, 0, &text), 206);
  const auto calls = tkfake::calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(),
                       "dbs_storage_get_line_address(handle=1, id=4, column=1, line=-1)"),
            1);
  // A stgline with one text instead of four is refused.
  EXPECT_TRUE(tkfake::loadScript("stgline 4 0 \"x\"\n") == false);
}
