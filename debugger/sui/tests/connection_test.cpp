/*
 * Checks the way from connection settings to an open engine connection and the calls made over it.
 * The first part builds connection records from plain values. The next opens connections against a
 * scripted toolkit, where a line with rc= makes the call itself fail and one with done= makes its
 * completion fail, and compares the message boxes. Tables then run the EngineTK wrappers and
 * queries through success and failure, each time on a new control object. The last tests compare
 * the drawn wait window with a reference picture and run the binding on recorded services in place
 * of the control object.
 */
#include "bindings/engine_tk.hpp"
#include "control/connection_wait_window.hpp"
#include "recording_session_services.hpp"
#include "reference_image.hpp"
#include "services/ui_events.hpp"
#include "sui_fixture.hpp"

#include <icontrol.hpp>
#include <iframe.hpp>
#include <iwindow_dump.hpp>
#include <win32/gdi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds the record a command line would leave: keys that are not given keep the record's
// defaults, and a later pair with the same key replaces the earlier one.
ConnectionParameters connectionParameters(std::vector<std::pair<std::string, std::string>> given) {
  ConnectionParameters p;
  for (const auto &[key, value] : given) {
    if (key == "protocol")
      p.protocol = value;
    else if (key == "host")
      p.host = value;
    else if (key == "port")
      p.port = value;
    else if (key == "mode")
      p.connectMode = value;
    else if (key == "engine")
      p.engine = value;
    // Choosing an engine library alone does not make the connection remote; the other keys do.
    if (key != "engine")
      p.remote = 1;
  }
  return p;
}

TEST(ConnectInfo, RecordFromTheCommandLineValues) {
  struct Row {
    std::vector<std::pair<std::string, std::string>> given;
    uint32_t type;
    const char *port, *host;
    int remote, mode;
  };
  // The type depends on more than the protocol: a host or a mode without a protocol gives type 6
  // with port 8000, and no values at all give type 8. With appc the given port 9000 is dropped and
  // only the host is kept. The name TCP is not taken for tcpip and gives 8.
  const std::vector<Row> rows = {
      {{}, 8, "", "", 0, 1},
      {{{"host", "h"}}, 6, "8000", "h", 1, 1},
      {{{"protocol", "tcpip"}, {"port", "9000"}}, 6, "9000", "", 1, 1},
      {{{"protocol", "TCP"}}, 8, "", "", 1, 1},
      {{{"protocol", "appc"}, {"port", "9000"}, {"host", "lu"}}, 4, "", "lu", 1, 1},
      {{{"protocol", "Udp"}}, 15, "", "", 1, 1},
      {{{"protocol", "lpt"}}, 17, "", "", 1, 1},
      {{{"mode", "wait"}}, 6, "8000", "", 1, 2},
      {{{"mode", "initiate"}}, 6, "8000", "", 1, 1},
  };
  for (const Row &row : rows) {
    // Each row runs with and without an engine; the expected values differ only in engine_library,
    // so the engine must not influence the other fields.
    for (bool engine : {false, true}) {
      auto given = row.given;
      if (engine)
        given.emplace_back("engine", "vmq");
      const cma_connect_info info = connectInfoFor(connectionParameters(given));
      const std::string what = ::testing::PrintToString(given);
      EXPECT_EQ(info.connection_type, row.type) << what;
      EXPECT_STREQ(info.service, row.port) << what;
      EXPECT_STREQ(info.partner, row.host) << what;
      EXPECT_EQ(info.remote, row.remote) << what;
      EXPECT_EQ(info.connect_mode, row.mode) << what;
      EXPECT_STREQ(info.extra, "") << what;
      EXPECT_STREQ(info.engine_library, engine ? "vmq" : "") << what;
    }
  }
  // The other protocol names are checked on protocolType alone, without building a record.
  EXPECT_EQ(protocolType("NETBIOS"), 3);
  EXPECT_EQ(protocolType("3270"), 2);
  EXPECT_EQ(protocolType("comport"), 7);
  EXPECT_EQ(protocolType("Local"), 8);
  EXPECT_EQ(protocolType("modem"), 9);
  EXPECT_EQ(protocolType("pipe"), 1);
}

class Connection : public ControlTest {};

TEST_F(Connection, OpenFailuresShowTheirMessages) {
  // The second column is either the number of a resource text or a location id. Codes 95 and 23
  // have no text of their own here and are reported by location.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"call cma_open rc=90", "17150"},   {"call cma_open rc=91", "17151"},
      {"call cma_open rc=92", "17152"},   {"call cma_open rc=93", "17153"},
      {"call cma_open rc=94", "17154"},   {"call cma_open rc=95", "ENGINETK1.0"},
      {"call cma_open done=22", "17155"}, {"call cma_open done=23", "ENGINETK1.1"},
  };
  for (const auto &[script, expected] : rows) {
    SCOPED_TRACE(script);
    tkfake::reset();
    forgetProgramEnd();
    ControlObjectWindow &c = make({});
    // Cleared after the object is made, so that the single box counted below comes from opening
    // the connection.
    OrxResetMessageBoxes();
    ASSERT_TRUE(tkfake::loadScript(script));
    const uint16_t rc = openEngineConnection(*c.engineBinding(), c.handle(), c.connection);
    EXPECT_NE(rc, 0);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    // A leading digit selects the resource text itself, as for 17150. Otherwise the box holds text
    // 15105, a new line and the location, for example "ENGINETK1.0 - 0".
    const std::string text = std::isdigit(static_cast<unsigned char>(expected[0]))
                                 ? resourceText(std::stoi(expected))
                                 : resourceText(15105) + "\n" + expected + " - 0";
    EXPECT_EQ(shown[0].text, text);
    EXPECT_EQ(shown[0].type, 0x2010u);
    EXPECT_TRUE(programEndRequested());
    // The control object closes its connection when destroyed; the mark tells it that there is
    // none left to close.
    c.connectionClosed = 1;
    control_.reset();
    drain();
  }
}

TEST_F(Connection, TheWaitWindowStandsWhileARemoteEngineIsAwaited) {
  // The wait ends once with success and once with failure 22, and the window must be gone after
  // both.
  for (const char *done : {"0", "22"}) {
    SCOPED_TRACE(done);
    tkfake::reset();
    ControlObjectWindow &c = make({"-qconn=wait"});
    // The hold keeps the request unanswered until releaseHeld is called, which leaves time to look
    // at the window.
    ASSERT_TRUE(tkfake::loadScript(std::string("call cma_open hold done=") + done));
    bool shownDuringWait = false;
    std::string text;
    // This thread is busy in openEngineConnection until the answer comes, so a second one has to
    // inspect the window and then release the request.
    std::thread releaser([&] {
      tkfake::waitForLog("cma_open(");
      ConnectionWaitWindow *window = ConnectionWaitWindow::current();
      shownDuringWait = window != nullptr && window->isVisible() && window->id() == 16540;
      if (window)
        text = OrxDumpWindowTree(window->handle());
      // Released even when no window was found, since the opening call would otherwise keep
      // waiting and the test would hang instead of failing.
      tkfake::releaseHeld();
    });
    openEngineConnection(*c.engineBinding(), c.handle(), c.connection);
    // The join comes before the checks because both threads use shownDuringWait and text without a
    // lock.
    releaser.join();
    EXPECT_TRUE(shownDuringWait);
    EXPECT_NE(text.find(resourceText(17157)), std::string::npos) << text;
    EXPECT_EQ(ConnectionWaitWindow::current(), nullptr);
    c.connectionClosed = 1;
    control_.reset();
    drain();
  }
}

// The EngineTK wrappers: token, wait arguments and both location ids.
struct WrapperRow {
  std::string name;
  std::function<void(EngineTK &)> call;
  const char *toolkit;      // the toolkit function
  std::string logged;       // its logged arguments (a prefix)
  int token;                // the request code of the wait; 0: no wait
  const char *processReply; // the wait's reply processing, "" for none
  const char *callLocation;
  const char *waitLocation; // "" when a failed wait is not reported
};

const std::vector<WrapperRow> &wrapperRows() {
  // Built on the first call and kept, so the returned reference stays valid for the whole run.
  static const std::vector<WrapperRow> rows = [] {
    std::vector<WrapperRow> rows = {
        {"closeEngineConnection", [](EngineTK &e) { e.closeEngineConnection(); }, "cma_close",
         "cma_close(handle=0, token=4)", 4, "", "ENGINETK1.2", "ENGINETK1.3"},
        {"startToolkit", [](EngineTK &e) { e.startToolkit(); }, "dbs_start", "dbs_start(handle=0)",
         0, "", "ENGINETK1.4", ""},
        {"initializeEngine", [](EngineTK &e) { e.initializeEngine("C", "x", 7); },
         "dba_initialize_debug_engine",
         "dba_initialize_debug_engine(handle=0, token=61, first=\"C\", second=\"x\", word=7)", 61,
         "processReply(0,1,61,", "ENGINETK1.8", "ENGINETK1.9"},
        {"determineEpdcLevel", [](EngineTK &e) { e.determineEpdcLevel(); },
         "dba_determine_EPDC_level", "dba_determine_EPDC_level(handle=0, token=101)", 101,
         "processReply(0,1,101,", "ENGINETK EPDC level1", ""},
        {"prepareProgram",
         [](EngineTK &e) {
           // These strings end with the lambda, so nothing may read their text after the wrapper
           // has returned.
           std::string program = "prog.exe", connectionParameters = "a \"b c\" ";
           e.prepareProgram(program.c_str(), connectionParameters.c_str(), "kids", "job", "extra",
                            2, 0x80000000u);
         },
         "dba_prepare_program",
         "dba_prepare_program(handle=0, token=1, text1=\"prog.exe\", text2=\"a \\\"b c\\\" \", "
         "text3=\"\", text4=\"\", text5=\"kids\", text6=\"job\", text7=\"extra\", word1=2, "
         "word2=2147483648)",
         1, "processReply(1,1,1,", "ENGINETK1.12", ""},
        {"prepareChild", [](EngineTK &e) { e.prepareChild(std::string("child.exe").c_str()); },
         "dba_prepare_child", "dba_prepare_child(handle=0, token=1, name=\"child.exe\")", 1,
         "processReply(1,1,1,", "ENGINETK1.120", ""},
    };
    // The breakpoint settings go to the toolkit inverted: 1 (on) is byte 0.
    const std::pair<int, int> bytes[] = {{1, 0}, {0, 1}, {2, 1}};
    // Argument 2 also gives byte 1: of the values tried, only 1 switches the setting on.
    for (const auto &[argument, byte] : bytes) {
      const std::string sent = "(handle=0, token=94, value=" + std::to_string(byte) + ")";
      // The argument is copied into the lambda under its own name, because the row is called long
      // after this loop has ended.
      rows.push_back({"setAutoEntryBreakpoints " + std::to_string(argument),
                      [argument = argument](EngineTK &e) { e.setAutoEntryBreakpoints(argument); },
                      "dba_bkpt_set_autoset_entry", "dba_bkpt_set_autoset_entry" + sent, 94,
                      "processReply(1,1,94,", "ENGINETK1.16", "ENGINETK1.17"});
      rows.push_back({"setDeferredBreakpoints " + std::to_string(argument),
                      [argument = argument](EngineTK &e) { e.setDeferredBreakpoints(argument); },
                      "dba_bkpt_set_date", "dba_bkpt_set_date" + sent, 94, "processReply(1,1,94,",
                      "ENGINETK1.16.1", "ENGINETK1.17.1"});
    }
    return rows;
  }();
  return rows;
}

TEST_F(Connection, WrappersPassTheirTokensAndReportTheirLocations) {
  for (const WrapperRow &row : wrapperRows()) {
    SCOPED_TRACE(row.name);
    // Round 0 succeeds, round 1 makes the toolkit call return 5, and round 2 lets the call succeed
    // but ends its wait with 7. Each round starts from reset fakes and a new object.
    for (int round = 0; round < 3; ++round) {
      if (round == 2 && row.token == 0)
        continue; // no wait to fail
      tkfake::reset();
      fakes::reset();
      forgetProgramEnd();
      ControlObjectWindow &c = make({});
      connect();
      OrxResetMessageBoxes();
      std::string location;
      if (round == 1) {
        // Loaded after connect, so the failure strikes the wrapper's own call and not the opening
        // of the connection.
        ASSERT_TRUE(tkfake::loadScript(std::string("call ") + row.toolkit + " rc=5"));
        location = row.callLocation;
      } else if (round == 2) {
        ASSERT_TRUE(tkfake::loadScript(std::string("call ") + row.toolkit + " done=7"));
        location = row.waitLocation;
      }
      row.call(*c.engineBinding());
      const auto calls = tkfake::calls();
      // The log also holds the calls made while connecting, so the wanted line is searched for by
      // its beginning.
      bool found = false;
      for (const auto &line : calls)
        found = found || line.rfind(row.logged, 0) == 0;
      EXPECT_TRUE(found) << "round " << round;
      if (round == 0 && row.token != 0) {
        // The result must be fetched after the wait, which makes it the last call in the log.
        EXPECT_EQ(calls.back(), "tk_rc_from_last_cma_or_dba()");
        // A row without reply processing must show no processReply call at all, so the search then
        // uses the bare name and expects 0.
        const size_t expected = *row.processReply ? 1u : 0u;
        EXPECT_EQ(fakes::count(*row.processReply ? row.processReply : "processReply("), expected);
      }
      const auto shown = boxes();
      // An empty location stands for success in round 0 and for a failed wait that is not reported
      // in round 2. No box may appear in either case.
      if (location.empty()) {
        EXPECT_TRUE(shown.empty())
            << "round " << round << ": " << (shown.empty() ? "" : shown[0].text);
      } else {
        ASSERT_EQ(shown.size(), 1u) << "round " << round;
        EXPECT_EQ(shown[0].text, resourceText(15105) + "\n" + location + " - 0");
      }
      // The wrapper has closed the connection itself, and destroying the object would close it a
      // second time. Building a std::string makes this a comparison of text and not of pointers.
      if (row.toolkit == std::string("cma_close"))
        c.connectionClosed = 1;
      control_.reset();
      drain();
    }
  }
}

TEST_F(Connection, QueriesAnswerTheToolkitsValuesOrReportTheirLocations) {
  struct Row {
    std::string answer; // the fake's answer line for the query
    std::function<std::string(EngineTK &)> call;
    std::string value;
    const char *location;
  };
  // In each answer line the number after the function name is the return code, and the values to
  // hand out follow it. Numbers may be hexadecimal: 0x40 comes back as 64 and 0x30004 as 196612.
  std::vector<Row> rows = {
      {"dbs_get_status 0 1 0x40",
       [](EngineTK &e) {
         uint32_t changed = 0;
         const uint16_t flag = e.status(3, changed);
         return std::to_string(flag) + "," + std::to_string(changed);
       },
       "1,64", "ENGINETK1.6"},
      {"dbs_get_msg 0 \"the message\"",
       [this](EngineTK &e) {
         std::string text;
         e.message(3, 1, text);
         // The text must outlive the toolkit's next reply.
         uint16_t dummy = dba_determine_EPDC_level(0, 101);
         control_->waitForEngineReply(101, nullptr, 0, 1, 1);
         return text + std::to_string(dummy);
       },
       "the message0", "ENGINETK1.7"},
      {"dbs_get_tutorial_filename 0 \"tut.htm\"",
       [](EngineTK &e) {
         std::string name;
         e.tutorialFileName(name);
         return name;
       },
       "tut.htm", "ENGINETK1.10"},
      {"dbs_get_default_settings 0 0x68000000",
       [](EngineTK &e) {
         // Bits are counted from the lowest as 0. In 0x68000000 bits 27, 29 and 30 are set and 28
         // is clear, which gives "1011" in the order asked.
         return std::to_string(e.defaultSettingBit27()) + std::to_string(e.defaultSettingBit28()) +
                std::to_string(e.defaultSettingBit29()) + std::to_string(e.defaultSettingBit30());
       },
       "1011", "ENGINETK1.20"},
      {"dbs_get_process_id 0 4711", [](EngineTK &e) { return std::to_string(e.processId()); },
       "4711", "ENGINETK1.11"},
      {"dbs_why 0 3 9",
       [](EngineTK &e) {
         uint32_t value = 0;
         uint8_t reason = 0;
         e.whyStopped(value, reason);
         return std::to_string(value) + "," + std::to_string(reason);
       },
       "3,9", "ENGINETK1.13"},
      {"dbs_get_exception_msg 0 \"divide by zero\"",
       [this](EngineTK &e) {
         std::string text;
         e.exceptionMessage(text);
         // The text must outlive the toolkit's next reply.
         dba_determine_EPDC_level(0, 101);
         control_->waitForEngineReply(101, nullptr, 0, 1, 1);
         return text;
       },
       "divide by zero", "ENGINETK1.14"},
      {"dbs_get_debug_engine_platform 0 5",
       [](EngineTK &e) { return std::to_string(e.enginePlatform()); }, "5", "T1.15"},
      {"dbs_get_debug_engine_version 0 0x30004",
       [](EngineTK &e) { return std::to_string(e.engineVersion()); }, "196612", "T1.16"},
  };
  // The toolkit's breakpoint-setting byte 0 means on.
  for (const auto &[byte, value] : {std::pair{"0", "1"}, {"1", "0"}, {"7", "0"}}) {
    // The inverse of the setters' rule: byte 0 reads as 1, while 1 and 7 both read as 0.
    rows.push_back({std::string("dbs_bkpt_query_autoset_entry 0 ") + byte,
                    [](EngineTK &e) { return std::to_string(e.autoEntryBreakpoints()); }, value,
                    "ENGINETK1.15"});
    rows.push_back({std::string("dbs_bkpt_query_date 0 ") + byte,
                    [](EngineTK &e) { return std::to_string(e.deferredBreakpoints()); }, value,
                    "ENGINETK1.15.1"});
  }
  for (const Row &row : rows) {
    SCOPED_TRACE(row.answer);
    for (bool failing : {false, true}) {
      tkfake::reset();
      forgetProgramEnd();
      ControlObjectWindow &c = make({});
      connect();
      OrxResetMessageBoxes();
      std::string line = std::string("answer ") + row.answer;
      // Position 7 is the start of the function name, so the line is cut at the blank behind the
      // name and gets return code 9: "answer dbs_get_status 0 1 0x40" becomes "answer
      // dbs_get_status 9".
      if (failing)
        line = line.substr(0, line.find(' ', 7)) + " 9";
      ASSERT_TRUE(tkfake::loadScript(line));
      const std::string value = row.call(*c.engineBinding());
      const auto shown = boxes();
      if (!failing) {
        EXPECT_EQ(value, row.value);
        EXPECT_TRUE(shown.empty());
      } else {
        // More than one box is allowed, because a row may ask several times; the default settings
        // are queried four times. Only the first box is compared.
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, resourceText(15105) + "\n" + row.location + " - 0");
      }
      control_.reset();
      drain();
    }
  }
}

} // namespace

namespace {

// The box of TEXT's glyphs in WINDOW's image: one line as the client's
// static text lays it out (from the left, centred vertically), in its font,
// with two pixels around for the ink beyond the advance.
RECT glyphBox(const IFrameWindow &window, const std::string &text) {
  // A client that is no IControl gives an empty box, which the caller's check on the width then
  // refuses.
  auto *control = dynamic_cast<IControl *>(window.client());
  if (control == nullptr)
    return RECT{};
  const IFont font = control->font();
  // Zeroed first, so the face name stays terminated even when strncpy fills all the characters it
  // is allowed.
  LOGFONTA request{};
  request.lfHeight = static_cast<LONG>(font.pixelHeight());
  request.lfWeight = font.isBold() ? FW_BOLD : FW_NORMAL;
  std::strncpy(request.lfFaceName, font.name().c_str(), LF_FACESIZE - 1);
  HFONT made = CreateFontIndirectA(&request);
  HDC dc = GetDC(control->handle());
  HGDIOBJ old = SelectObject(dc, made);
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The old font goes back before the new one is deleted, since a font must not be deleted while
  // it is selected into a device context.
  SelectObject(dc, old);
  ReleaseDC(control->handle(), dc);
  DeleteObject(made);
  RECT placed{};
  GetWindowRect(control->handle(), &placed);
  POINT origin{placed.left, placed.top};
  // GetWindowRect answers in screen coordinates; this moves the corner into the frame's client
  // area.
  ScreenToClient(window.handle(), &origin);
  // Half of the spare height lies above the text: in a control 100 pixels high, a line of 20
  // starts 40 below the top.
  const LONG top = origin.y + (placed.bottom - placed.top - extent.cy) / 2;
  return RECT{origin.x, top - 2, origin.x + extent.cx + 2, top + extent.cy + 2};
}

TEST_F(Connection, TheWaitWindowIsDrawnWithItsTitleAndText) {
  make({});
  ConnectionWaitWindow window(17157);
  MSG m;
  // Nothing is drawn until the waiting messages are dispatched, so the queue is emptied before the
  // picture is taken.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
  const std::string png = ::testing::TempDir() + "sui_wait_window.png";
  ASSERT_TRUE(saveWindowImage(window.handle(), png.c_str()));
  const ISize size = window.size();
  // The first expression gives the picture's size, the second counts pixels whose colour channels
  // add up to less than 200.
  const auto values = pillow(png, {"im.size",
                                   // Dark glyph pixels (the message text).
                                   "sum(1 for x in range(im.size[0]) for y in range(im.size[1]) "
                                   "if sum(im.getpixel((x, y))) < 200)"});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0],
            "(" + std::to_string(size.width()) + ", " + std::to_string(size.height()) + ")");
  EXPECT_GT(std::stoi(values[1]), 50) << "the message text is drawn";
  const RECT glyphs = glyphBox(window, resourceText(17157));
  // Guards the comparison below against an empty or far too narrow text box.
  EXPECT_GT(glyphs.right - glyphs.left, 100);
  // An empty answer means that the picture agrees with the reference.
  EXPECT_EQ(compareWithReference(png, "wait_window.png", {glyphs}), "");
  const std::string tree = OrxDumpWindowTree(window.handle());
  EXPECT_NE(tree.find("text=\"" + resourceText(16540) + "\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("text=\"" + resourceText(17157) + "\""), std::string::npos) << tree;
  // After a failure the picture and the .py file beside it stay on disk for inspection.
  if (!HasFailure()) {
    std::remove(png.c_str());
    std::remove((png + ".py").c_str());
  }
}

} // namespace

namespace {

TEST_F(Connection, AFailedStartWhoseMessageWasShownEndsWithoutAnotherBox) {
  // The child runs this test from its start, so the statement has to make and connect its own
  // control object.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        make({});
        connect();
        control_->pendingMessageShown = 1;
        tkfake::loadScript("call dba_initialize_debug_engine done=5");
        control_->engineBinding()->initializeEngine("", "", 0);
      },
      ::testing::ExitedWithCode(kFailureExitCode), "");
  // Closing answers the flag and reports nothing.
  make({});
  connect();
  control_->pendingMessageShown = 1;
  OrxResetMessageBoxes();
  ASSERT_TRUE(tkfake::loadScript("call cma_close done=5"));
  // Result 1 comes from the flag; the scripted code 5 is not passed on.
  EXPECT_EQ(control_->engineBinding()->closeEngineConnection(), 1);
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  // The fixture's object still counts as connected after the failed close, and the mark keeps its
  // destruction from closing again.
  control_->connectionClosed = 1;
}

TEST_F(Connection, TheBindingAsksTheServicesItIsMadeWith) {
  make({});
  connect();
  RecordingSessionServices services;
  // The handle must show up in the toolkit calls below, which proves that the binding takes it
  // from these services and not from the control object.
  services.handle = 4;
  EngineTK engine(services);
  services.replyCode = 5;
  services.pendingMessageShown = true;
  // With the flag set the failure 5 turns into 1 and no report is made. Once the flag is cleared,
  // the same failure is returned as 5 and reported under ENGINETK1.3.
  EXPECT_EQ(engine.closeEngineConnection(), 1) << "the shown message stands for the failure";
  services.pendingMessageShown = false;
  EXPECT_EQ(engine.closeEngineConnection(), 5);
  services.replyCode = 0;
  EXPECT_EQ(engine.setDeferredBreakpoints(1), 0);
  EXPECT_EQ(callCount("cma_close(handle=4, token="), 2u);
  EXPECT_EQ(callCount("dba_bkpt_set_date(handle=4"), 1u);
  const std::string close =
      "waitForEngineReply(" + std::to_string(REQ_CLOSE_CONNECTION) + ",keep,message)";
  // The order matters: two waits for closing, one report from the second of them, then the
  // breakpoint wait. Closing leaves the reply alone ("keep"), while the setting has it applied.
  EXPECT_EQ(services.calls(),
            (std::vector<std::string>{close, close, "reportToolkitFailure(ENGINETK1.3)",
                                      "waitForEngineReply(" +
                                          std::to_string(REQ_SESSION_BREAKPOINT_SETTING) +
                                          ",apply,message)"}));
  // The failure went to the recording services, so no real box may have been shown.
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
}

} // namespace
