// The dialog base: its button rows, the buttons the engine cannot serve,
// the button limit, placement and the default close hook.
#include "capability_script.hpp"
#include "dialogs/debugger_dialog.hpp"
#include "recording_session_services.hpp"
#include "services/session_services.hpp"
#include "sui_fixture.hpp"

#include <iwindow_dump.hpp>

namespace {

// Makes DebuggerDialog objects and checks their buttons, their placement, their commands and the
// file filters and file dialog that go with them. The engine's capability words decide whether
// some buttons can be added, so engine() runs before the dialog is made: in SetUp with no words
// given, and again where a test needs a certain bit. The dialog learns of pending requests through
// the services it was made with, which for dialog() are the control object's, so tests steer it by
// setting fields of control_.
class Dialog : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    engine({});
  }
  void TearDown() override {
    control_->engineFeatures_.reset();
    ControlTest::TearDown();
  }
  void engine(const std::map<std::string, uint32_t> &words) {
    // The words are loaded before the features object is made, so that the new object finds them;
    // a second call replaces the object made by the first.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords(words)));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
  }
  std::unique_ptr<DebuggerDialog> dialog() {
    return std::make_unique<DebuggerDialog>(control_->services(), 16650, IWindow::desktopWindow(),
                                            nullptr, 16650);
  }
  static std::vector<unsigned long> ids(const DebuggerDialog &d) {
    std::vector<unsigned long> list;
    for (int i = 0; i < d.pushButtonCount(); ++i)
      list.push_back(d.pushButton(i)->id());
    return list;
  }
};

TEST_F(Dialog, TheStandardAndTheExtendedRows) {
  auto standard = dialog();
  standard->addStandardButtons();
  EXPECT_EQ(ids(*standard), (std::vector<unsigned long>{16010, 2, 16007}));
  // In their own canvas, in the order added, with their texts.
  const std::vector<IWindow *> row = standard->buttonCanvas().children();
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0]->id(), 16010u);
  EXPECT_EQ(row[2]->id(), 16007u);
  const std::string tree = OrxDumpWindowTree(standard->handle());
  EXPECT_NE(tree.find("text=\"OK\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("text=\"&Help\""), std::string::npos) << tree;
  auto extended = dialog();
  extended->addExtendedButtons();
  EXPECT_EQ(ids(*extended), (std::vector<unsigned long>{16010, 16013, 16005, 2, 16007}));
  EXPECT_TRUE(extended->pushButton(0)->isDefault());
  EXPECT_FALSE(extended->pushButton(1)->isDefault());
}

TEST_F(Dialog, ButtonsTheEngineCannotServeAreLeftOut) {
  struct Case {
    unsigned long id;
    const char *word;
    unsigned bit;
  };
  const Case cases[] = {{16006, "cms_fct_general_functions", 28},
                        {16008, "cms_fct_startup", 29},
                        {16011, "cms_fct_file_options", 27}};
  // Each button is tried without and then with its bit. For 16006 the word
  // cms_fct_general_functions is 1u << 28, or 0x10000000, and addPushButton goes from 0, nothing
  // added, to 1.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    engine({});
    auto without = dialog();
    EXPECT_EQ(without->addPushButton(c.id, 0), 0);
    EXPECT_EQ(without->pushButtonCount(), 0);
    engine({{c.word, 1u << c.bit}});
    auto with = dialog();
    EXPECT_EQ(with->addPushButton(c.id, 0), 1);
    EXPECT_EQ(ids(*with), (std::vector<unsigned long>{c.id}));
  }
}

TEST_F(Dialog, AnEleventhButtonIsFatal) {
  auto d = dialog();
  // The ids 16100 to 16109 fill the ten places, so the next button is refused with 0 and the count
  // stays at 10.
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(d->addPushButton(16100 + i, 0), 1);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(d->addPushButton(16200, 0), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(d->pushButtonCount(), 10);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(15105) + "\nIPDLG Error  1.0 - 0");
  forgetProgramEnd();
}

TEST_F(Dialog, HelpStaysEnabled) {
  auto d = dialog();
  d->addExtendedButtons();
  d->disableButtonsExceptHelp();
  // The comparison works both ways: the button 16007 must be enabled and the others must be
  // disabled.
  for (int i = 0; i < d->pushButtonCount(); ++i)
    EXPECT_EQ(d->pushButton(i)->isEnabled(), d->pushButton(i)->id() == 16007) << i;
  d->enableButtons();
  for (int i = 0; i < d->pushButtonCount(); ++i)
    EXPECT_TRUE(d->pushButton(i)->isEnabled()) << i;
  // 16013 is the second button of the extended row, hence index 1 in the checks.
  d->disableButton(16013);
  EXPECT_FALSE(d->pushButton(1)->isEnabled());
  d->disableButton(999);
  d->enableButton(16013);
  EXPECT_TRUE(d->pushButton(1)->isEnabled());
  // An id no button has changes nothing.
  d->disableButtonsExceptHelp();
  d->enableButton(999);
  for (int i = 0; i < d->pushButtonCount(); ++i)
    EXPECT_EQ(d->pushButton(i)->isEnabled(), d->pushButton(i)->id() == 16007) << i;
}

TEST_F(Dialog, NearAnOwnerAtTheRightEdgeTheDialogStaysTenInside) {
  auto d = dialog();
  const IRectangle desktop = IWindow::desktopWindow()->rect();
  IFrameWindow owner(ISize(300, 200));
  // The owner is 300 wide and ends exactly at the desktop's right edge, so a dialog 500 wide has
  // to be pushed back to the left.
  owner.moveSizeTo(
      IRectangle(IPoint(desktop.maxPoint().x() - 300, 100), IPoint(desktop.maxPoint().x(), 300)));
  d->positionNear(ISize(500, 350), &owner, 2);
  const IRectangle frame = d->rect();
  EXPECT_EQ(d->clientRectFor(frame).size(), ISize(500, 350));
  // On a desktop 1024 wide the left side comes to 1024 - 10 - 500 = 514; the width counted is the
  // 500 asked for.
  EXPECT_EQ(frame.minPoint().x() + 500, desktop.maxPoint().x() - 10);
}

TEST_F(Dialog, PlacementOverTheOwnerOrOnTheScreen) {
  const IRectangle desktop(IPoint(0, 0), IPoint(1024, 768));
  struct Case {
    const char *name;
    IRectangle owner;
    unsigned char mode;
    IPoint expected;
  };
  // Mode 1 centres on the owner: the middle of 100 to 500 is 300, less half of 200 gives x = 200,
  // and 250 - 75 gives y = 175. The narrow owner would give 50 - 100 = -50, which is raised to the
  // margin of 10. Mode 0 centres on the desktop: (1024 - 200) / 2 = 412 and (768 - 150) / 2 = 309.
  const Case cases[] = {
      {"centred over the owner", IRectangle(IPoint(100, 100), IPoint(500, 400)), 1,
       IPoint(200, 175)},
      {"a narrow owner at the left edge", IRectangle(IPoint(0, 100), IPoint(100, 400)), 1,
       IPoint(10, 175)},
      {"beside the owner's right part", IRectangle(IPoint(100, 100), IPoint(500, 400)), 2,
       IPoint(400, 175)},
      {"a wide owner near the right edge", IRectangle(IPoint(300, 100), IPoint(1024, 400)), 2,
       IPoint(1024 - 200 - 10, 175)},
      {"above the desktop", IRectangle(IPoint(100, -300), IPoint(500, 0)), 1, IPoint(200, 10)},
      {"below the desktop", IRectangle(IPoint(100, 700), IPoint(500, 900)), 1,
       IPoint(200, 768 - 150 - 10)},
      {"on the screen, the owner unused", IRectangle(IPoint(0, 0), IPoint(50, 50)), 0,
       IPoint(412, 309)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DebuggerDialog::placeOverOwner(200, 150, c.owner, desktop, c.mode), c.expected);
  }
  // Wider than the desktop: the far edge 10 inside, the near edge outside.
  EXPECT_EQ(DebuggerDialog::placeOverOwner(1100, 150, IRectangle(IPoint(0, 0), IPoint(1024, 768)),
                                           desktop, 1),
            IPoint(1024 - 1100 - 10, 309));
}

TEST_F(Dialog, WithoutAnOwnerTheDialogIsCentredUnclamped) {
  auto d = dialog();
  d->positionNear(ISize(2000, 100), nullptr, 1);
  const IRectangle frame = d->rect();
  const IRectangle client = d->clientRectFor(frame);
  EXPECT_EQ(client.size(), ISize(2000, 100));
  // Without an owner no margin is applied: 512 - 1000 = -488 stays left of the screen.
  EXPECT_EQ(frame.minPoint().x(), 512 - 1000);
  EXPECT_EQ(frame.minPoint().y(), 384 - 50);
  // Over an owner the frame takes the computed place.
  IFrameWindow owner(ISize(400, 300));
  owner.moveSizeTo(IRectangle(IPoint(100, 100), IPoint(500, 400)));
  d->positionNear(ISize(200, 150), &owner, 1);
  EXPECT_EQ(d->rect().minPoint(), IPoint(200, 175));
}

// A dialog that takes its commands through the base's hooks.
class CountingDialog : public DebuggerDialog {
public:
  explicit CountingDialog(SessionServices &services)
      : DebuggerDialog(services, 16650, IWindow::desktopWindow(), nullptr, 16650) {}
  std::vector<unsigned long> commands;

protected:
  // Returning true marks the command as handled, and the list would show a command that was
  // delivered twice.
  bool command(ICommandEvent &event) override {
    commands.push_back(event.commandId());
    return true;
  }
};

TEST_F(Dialog, BothCommandHooksLeadToTheDialogsCommandOnce) {
  CountingDialog d(control_->services());
  SendMessageA(d.handle(), WM_COMMAND, 16010, 0);
  SendMessageA(d.handle(), WM_COMMAND, 2, 0);
  EXPECT_EQ(d.commands, (std::vector<unsigned long>{16010, 2}));
}

TEST_F(Dialog, APendingRequestKeepsTheDialogOpen) {
  auto d = dialog();
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(d->beepIfRequestPending());
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  control_->requestPending = 0;
  EXPECT_FALSE(d->beepIfRequestPending());
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1) << "no sound without a pending request";
}

TEST_F(Dialog, TheServicesItIsMadeWithAnswerItsCloseAndItsPatterns) {
  RecordingSessionServices services;
  DebuggerDialog d(services, 16650, IWindow::desktopWindow(), nullptr, 16650);
  // The control object and the services are given opposite answers, so the result tells which of
  // them the dialog asked.
  control_->requestPending = 1;
  EXPECT_FALSE(d.beepIfRequestPending()) << "the control object is not asked";
  control_->requestPending = 0;
  services.pending = true;
  EXPECT_TRUE(d.beepIfRequestPending());
  // The browse patterns follow the services' language, not the control object's.
  control_->languageKind = 6;
  services.language = 10;
  initFileFilters(services);
  EXPECT_EQ(sourceFileFilter(), "*.JAV");
}

TEST_F(Dialog, TheLanguageKindIsTheControlObjectsWhileItLives) {
  control_->languageKind = 6;
  EXPECT_EQ(control_->services().languageKind(), 6);
  // The control object still holds 6 here, so the 0 does not come from it.
  EXPECT_EQ(endedSessionServices().languageKind(), 0);
}

TEST_F(Dialog, TheFirstDialogFixesTheSourceFilter) {
  control_->languageKind = 6;
  initFileFilters(control_->services());
  EXPECT_EQ(sourceFileFilter(), "*.CBL");
  EXPECT_EQ(dllFileFilter(), "*.DLL");
  EXPECT_EQ(exeFileFilter(), "*.EXE");
  control_->languageKind = 4;
  // The source filter lives outside the dialogs, and making one under kind 4 leaves the *.CBL set
  // before.
  auto d = dialog();
  EXPECT_EQ(sourceFileFilter(), "*.CBL");
}

TEST_F(Dialog, FileOpenGivesTheChosenFileOrKeepsTheName) {
  struct Reply {
    int answer;
    const char *file;
  };
  // Static, because the callback is a lambda without captures and can reach just such variables.
  // They keep their contents between runs, so they are filled or cleared anew below.
  static std::vector<Reply> replies;
  static std::vector<std::string> shown;
  static std::vector<HWND> owners;
  replies = {{1, "/tmp/ORXLIB.DLL"}, {2, "/tmp/ignored.dll"}};
  shown.clear();
  owners.clear();
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *info, void *) -> int {
        shown.emplace_back(info->text != nullptr ? info->text : "");
        owners.push_back(info->owner);
        // Each dialog shown uses up one reply, so there must be at least as many replies as
        // dialogs: front() needs a list that is not empty.
        const Reply reply = replies.front();
        replies.erase(replies.begin());
        OrxSetModalText(reply.file);
        return reply.answer;
      },
      nullptr);
  auto owner = dialog();
  std::string name = "before";
  EXPECT_EQ(showFileOpenDialog(owner.get(), dllFileFilter(), name), 1);
  EXPECT_EQ(name, "/tmp/ORXLIB.DLL");
  // The second reply is 2, a cancel, so the call gives 0 and the name is kept even though the
  // script supplied a file.
  EXPECT_EQ(showFileOpenDialog(nullptr, exeFileFilter(), name), 0);
  EXPECT_EQ(name, "/tmp/ORXLIB.DLL");
  // The script is removed before the ASSERT below, which can leave the test early and would
  // otherwise keep it installed for later tests.
  OrxSetModalScript(nullptr, nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("*.DLL"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("*.EXE"), std::string::npos) << shown[1];
  EXPECT_EQ(owners[0], owner->handle());
  EXPECT_NE(owners[1], owner->handle());
}

} // namespace
