/*
 * Checks what the user gets when something is reported: the beep, then a message box with its
 * text, caption, style and owner, and for fatal reports the list of outstanding requests on
 * standard output. Boxes are not shown to anyone; the toolkit records them, and the tests read the
 * records back through boxes() and modalLog(). Those records build up, so they are reset before a
 * report whose boxes are counted. A callback can also answer a box, which lets a test look at the
 * application's state while the box is up.
 */
#include "model/application.hpp"
#include "services/ui_events.hpp"
#include "sui_fixture.hpp"

#include <iframe.hpp>

namespace {

class Reporting : public ControlTest {
protected:
  // Boxes recorded while the control object was being made are dropped, so a test counts from
  // zero.
  ControlObjectWindow &made() {
    ControlObjectWindow &c = make({});
    OrxResetMessageBoxes();
    return c;
  }
};

TEST_F(Reporting, AToolkitFailureBeepsShowsTheFatalBoxAndListsTheRequests) {
  ControlObjectWindow &c = made();
  c.pushRequest(REQ_PREPARE, nullptr);
  // The status goes to the request pushed last, which is still REQ_PREPARE at this point.
  c.setRequestStatus(0x40);
  c.pushRequest(REQ_START_PROGRAM, nullptr);
  ::testing::internal::CaptureStdout();
  reportToolkitFailure("T1.4");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const auto log = modalLog();
  ASSERT_EQ(log.size(), 2u);
  // The beep comes before the box; 0x30 is the warning sound.
  EXPECT_EQ(log[0], "beep\t0x30");
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(15105) + "\nT1.4 - 0");
  EXPECT_EQ(shown[0].caption, resourceText(15104));
  // 0x2010 is MB_TASKMODAL (0x2000) with MB_ICONERROR (0x10).
  EXPECT_EQ(shown[0].type, 0x2010u);
  EXPECT_EQ(shown[0].owner, nullptr);
  // The newest request is listed first: REQ_START_PROGRAM (60) with status 0, then REQ_PREPARE (1)
  // with the 0x40 set above, printed in decimal as 64.
  EXPECT_EQ(out, "Status: 0\nTransaction ID: 60\nStatus: 64\nTransaction ID: 1\n");
  // The failure asks for the program's end instead of exiting on the spot, which is why the test
  // can go on and pop its requests.
  EXPECT_TRUE(programEndRequested());
  EXPECT_EQ(programEndCode(), kFailureExitCode);
  c.popRequest();
  c.popRequest();
}

TEST_F(Reporting, FatalTexts) {
  made();
  const std::string prefix = resourceText(15105) + "\n";
  const std::string lost = resourceText(17156);
  struct Row {
    std::function<void()> report;
    std::string text;
  };
  // reportFatalError appends its code even when it is 0. showFatalMessage uses the low 16 bits and
  // leaves out a zero: 0x10005 gives " - 5", 0x10000 gives no suffix.
  const std::vector<Row> rows = {
      {[] { reportFatalError("Application 1.0 ", 7); }, prefix + "Application 1.0  - 7"},
      {[] { reportFatalError("BPTK1.1", 0); }, prefix + "BPTK1.1 - 0"},
      {[] { showFatalMessage(17156, 0); }, lost},
      {[] { showFatalMessage(17156, 3); }, lost + " - 3"},
      {[] { showFatalMessage(17156, 0x10005); }, lost + " - 5"},
      {[] { showFatalMessage(17156, 0x10000); }, lost},
  };
  for (const Row &row : rows) {
    OrxResetMessageBoxes();
    ::testing::internal::CaptureStdout();
    row.report();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no request is outstanding";
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, row.text);
  }
}

// A value of -1 in seen means that no box has been answered since it was last set.
struct BoxFlag {
  Application *application;
  int seen = -1;
};

// Called in place of a user while the box is open, so it reads the flag at the one moment it
// should be set. Returning IDOK answers the box and lets the reporting call return.
int CALLBACK seeBoxFlag(const ORX_MODAL_INFO *, void *context) {
  auto *flag = static_cast<BoxFlag *>(context);
  flag->seen = flag->application->messageBoxOpen;
  return IDOK;
}

TEST_F(Reporting, DetachedBoxesAreTaskModalWithoutOwnerAndMarkTheApplication) {
  ControlObjectWindow &c = made();
  IFrameWindow owner(100, nullptr, nullptr);
  // Before any Application: shown, no flag to touch.
  showErrorMessage(15104, &owner, true);
  fakes::parts().createApplication(*control_);
  ASSERT_NE(c.application(), nullptr);
  BoxFlag flag{c.application()};
  // Installed after the first box, so the callback sees the four that follow.
  OrxSetModalScript(seeBoxFlag, &flag);
  // While the session starts the flag is left alone.
  showWarningMessage(15103, &owner, true);
  EXPECT_EQ(flag.seen, 0);
  c.startingUp = 0;
  showWarningMessage(15103, &owner, true);
  EXPECT_EQ(flag.seen, 1);
  EXPECT_EQ(c.application()->messageBoxOpen, 0);
  // Set back to -1 so that the next value proves the callback ran again.
  flag.seen = -1;
  showFatalMessage(17156, 0);
  EXPECT_EQ(flag.seen, 1);
  EXPECT_EQ(c.application()->messageBoxOpen, 0);
  flag.seen = -1;
  // The last argument false makes an attached box: it keeps its owner, is not task modal and
  // leaves the flag at 0.
  showInformationText("attached", &owner, false);
  EXPECT_EQ(flag.seen, 0);
  const auto shown = boxes();
  // In order: the error before the application existed, the two warnings, the fatal message and
  // the information text.
  ASSERT_EQ(shown.size(), 5u);
  // The owner passed in is ignored for a detached box.
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_TASKMODAL | MB_ICONERROR));
  EXPECT_STREQ(shown[0].caption, resourceText(15104).c_str());
  EXPECT_EQ(shown[1].type, static_cast<UINT>(MB_TASKMODAL | MB_ICONWARNING));
  // The caption follows the kind of message: 15104 for errors, 15103 for warnings, 15102 for
  // information. The warnings here also use 15103 as their text, so both strings are equal.
  EXPECT_STREQ(shown[1].caption, resourceText(15103).c_str());
  EXPECT_STREQ(shown[1].text, resourceText(15103).c_str());
  EXPECT_EQ(shown[4].owner, owner.handle());
  EXPECT_EQ(shown[4].type, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_STREQ(shown[4].text, "attached");
  EXPECT_STREQ(shown[4].caption, resourceText(15102).c_str());
  // Every box begins with the warning beep.
  ASSERT_EQ(OrxMessageBeepCount(), 5u);
  for (DWORD i = 0; i < 5; ++i)
    EXPECT_EQ(OrxGetMessageBeep(i), 0x30u);
}

} // namespace
