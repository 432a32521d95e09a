// The stop dialogs on the real window core: the answers the engine offers
// and where they sit, the answers a stop reason rules out, and that neither
// the cancel command nor a close request ends them before an answer.
#include "capability_script.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/exception_dialogs.hpp"
#include "dialogs/stop_reason_dialogs.hpp"
#include "modal_driver.hpp"
#include "sui_fixture.hpp"

#include <icontrol.hpp>
#include <isysmenu.hpp>
#include <iwindow_dump.hpp>

#include <functional>

namespace {

constexpr UINT kSysCommand = 0x0112;
// Option bits as the engine reports them. The placement cases show their effect: kB alone offers
// 16156, all three offer 16154, 16156 and 16158, and none leaves the single OK button, 16010.
constexpr uint32_t kA = 1u << 30, kB = 1u << 29, kC = 1u << 28;

// Answers the refused ways out first: the cancel command, the frame's close
// request, the system menu's Close and Help; then ANSWER.
int refuseThenAnswer(HWND window, unsigned long answer, const std::function<void()> &stillOpen) {
  modal::command(window, 2);
  SendMessageA(window, WM_CLOSE, 0, 0);
  SendMessageA(window, kSysCommand, ISystemMenu::idClose, 0);
  // Runs between the refused requests and the answer, the one moment at which the dialog can be
  // seen to have survived them.
  stillOpen();
  modal::command(window, answer);
  // The driver leaves the loop's outcome pending, so the result has to come from the dialog's own
  // handling of ANSWER and not from this return value.
  return ORX_MODAL_PENDING;
}

class StopDialogs : public ControlTest {
protected:
  // The manager is built on the services of a connected control object, so make and connect come
  // first. All three answers are offered unless a test calls engine again.
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    manager_ = std::make_unique<DialogManager>(control_->services());
    engine(kA | kB | kC);
    modal::start();
  }
  // The manager goes before the control object whose services it was given. The driver is shared
  // between tests and its lambdas hold references to locals of a finished test, so it is cleared
  // here.
  void TearDown() override {
    manager_.reset();
    modal::driver() = nullptr;
    control_->engineFeatures_.reset();
    ControlTest::TearDown();
  }
  // The script is loaded before the new EngineFeatures is made, so the object meets this case's
  // options and replaces the one of an earlier case. The ASSERT leaves just this helper, not the
  // calling test.
  void engine(uint32_t exceptionOptions) {
    ASSERT_TRUE(tkfake::loadScript(
        capabilityWords({{"cms_fct_exception_options", exceptionOptions}}) + helpFileAnswer()));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
  }
  std::unique_ptr<DialogManager> manager_;
};

// One engine offer and the dialog expected from it. The button list includes Help at its end; the
// texts list leaves Help out because it has no explanation beside it.
struct Placement {
  uint32_t offered;
  std::vector<unsigned long> buttons;                         // in answer-canvas rows 1, 3, 5, ...
  std::vector<std::pair<unsigned long, unsigned long>> texts; // id, row
  unsigned long chosen;                                       // the default button
};

TEST_F(StopDialogs, TheOfferedAnswersSitInEveryOtherRowWithHelpLast) {
  const Placement cases[] = {
      {kA | kB | kC, {16154, 16156, 16158, 16007}, {{16155, 1}, {16157, 3}, {16159, 5}}, 16158},
      {0, {16010, 16007}, {}, 16010},
      {kB, {16156, 16007}, {{16157, 1}}, 16156},
  };
  for (const Placement &c : cases) {
    SCOPED_TRACE(c.offered);
    engine(c.offered);
    std::vector<unsigned long> ids, rows;
    std::vector<std::pair<unsigned long, unsigned long>> texts;
    std::string tree;
    // The dialog's constructor runs the modal loop, so this driver has finished by the time the
    // constructor returns. Whatever needs the open window, such as rows and visibility, is
    // collected here and compared afterwards.
    modal::driver() = [&](HWND window) {
      auto &dialog = modal::dialogOf<ExceptionOccurredDialog>(window);
      IMultiCellCanvas &canvas = dialog.answerCanvas();
      for (int i = 0; i < dialog.answerButtonCount(); ++i) {
        ids.push_back(dialog.answerButton(i)->id());
        rows.push_back(modal::rowOf(canvas, *dialog.answerButton(i)));
      }
      // Buttons are children of the same canvas and fail the cast; hidden texts belong to answers
      // that are not offered. What remains must stand in the row of its button.
      for (IWindow *child : canvas.children())
        if (dynamic_cast<IStaticText *>(child) != nullptr && child->isVisible())
          texts.emplace_back(child->id(), modal::rowOf(canvas, *child));
      tree = OrxDumpWindowTree(window);
      // Presses the first button, whichever the case offers, which is why the result is later
      // compared with the front of the expected list.
      modal::command(window, ids.front());
      return ORX_MODAL_PENDING;
    };
    ExceptionOccurredDialog dialog(nullptr, 5, 0, "Divide by zero", control_->services());
    EXPECT_EQ(ids, c.buttons);
    std::vector<unsigned long> expectedRows;
    // Rows count from 1 and skip one between buttons: three answers and Help give 1, 3, 5, 7,
    // while OK and Help give 1, 3.
    for (std::size_t l = 0; l < c.buttons.size(); ++l)
      expectedRows.push_back(2 * l + 1);
    EXPECT_EQ(rows, expectedRows) << tree;
    EXPECT_EQ(texts, c.texts) << tree;
    EXPECT_EQ(dialog.result(), static_cast<int>(c.buttons.front()));
    EXPECT_EQ(dialog.messageField().text(), "Divide by zero");
    // Examine is the default button where it is offered, else the first one;
    // each answer and Help has its letter (OK, alone, is Enter's).
    for (int i = 0; i < dialog.answerButtonCount(); ++i) {
      const IPushButton &button = *dialog.answerButton(i);
      EXPECT_EQ(button.isDefault(), button.id() == c.chosen) << button.id();
      if (button.id() != 16010)
        EXPECT_NE(button.text().find('&'), std::string::npos) << button.text();
    }
  }
}

// Enter, the first key a person tries, keeps the program stopped where it
// failed (Examine) wherever the stop lets it; where it does not (an attached
// process), the first answer. Alt and a button's letter answer that button.
TEST_F(StopDialogs, EnterKeepsTheProgramStoppedAndEachAnswerHasItsLetter) {
  // Enter gives 16158 for reasons 5 and 8. With the attach flag set that button is disabled, so
  // the same key gives 16154.
  const struct {
    unsigned char reason;
    int attachFlag;
    std::vector<UINT> keys;
    int result;
  } cases[] = {{5, 0, {VK_RETURN}, 16158},      {8, 0, {VK_RETURN}, 16158},
               {5, 1, {VK_RETURN}, 16154},      {5, 0, {VK_MENU, 'S'}, 16154},
               {5, 0, {VK_MENU, 'R'}, 16156},   {5, 0, {VK_MENU, 'E'}, 16158}};
  engine(kA | kB | kC);
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reason) * 1000 + c.attachFlag * 100 + c.result % 100);
    modal::driver() = [&](HWND window) {
      // Keys go down in order and come up in reverse, so Alt is still held when the letter
      // arrives: Alt down, S down, S up, Alt up.
      std::vector<ORX_INPUT> inputs;
      for (UINT key : c.keys)
        inputs.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, key});
      for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key)
        inputs.push_back({ORX_INPUT_KEY_UP, window, 0, 0, 0, *key});
      EXPECT_EQ(OrxSendInput(static_cast<UINT>(inputs.size()), inputs.data()), inputs.size());
      return ORX_MODAL_PENDING;
    };
    ExceptionOccurredDialog dialog(nullptr, c.reason, c.attachFlag, "", control_->services());
    EXPECT_EQ(dialog.result(), c.result);
    // The releases the answer left queued are taken: no key stays down.
    MSG left;
    while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&left);
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
  }
}

TEST_F(StopDialogs, TheStopReasonRulesOutAnswers) {
  struct Case {
    unsigned char reason;
    int attachFlag;
    std::vector<unsigned long> enabled;
  };
  // The last row is the baseline with everything enabled. Against it, reason 6 takes away 16156,
  // reason 7 takes away 16154, reason 8 takes away both, and the attach flag takes away 16156 and
  // 16158. Help stays enabled throughout.
  const Case cases[] = {{6, 0, {16154, 16158, 16007}},
                        {7, 0, {16156, 16158, 16007}},
                        {8, 0, {16158, 16007}},
                        {5, 1, {16154, 16007}},
                        {5, 0, {16154, 16156, 16158, 16007}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reason) * 10 + c.attachFlag);
    std::vector<unsigned long> enabled;
    modal::driver() = [&](HWND window) {
      auto &dialog = modal::dialogOf<ExceptionOccurredDialog>(window);
      for (int i = 0; i < dialog.answerButtonCount(); ++i)
        if (dialog.answerButton(i)->isEnabled())
          enabled.push_back(dialog.answerButton(i)->id());
      // The first enabled button ends the loop; a fixed id would not do, since for reason 8 the
      // first one left is 16158.
      modal::command(window, enabled.front());
      return ORX_MODAL_PENDING;
    };
    ExceptionOccurredDialog dialog(nullptr, c.reason, c.attachFlag, "", control_->services());
    EXPECT_EQ(enabled, c.enabled);
  }
}

TEST_F(StopDialogs, TheExceptionDialogEndsOnlyWithAnAnswer) {
  for (unsigned long answer : {16154ul, 16156ul, 16158ul}) {
    // The start values are the opposite of what is expected, so a driver that never ran would fail
    // the checks below.
    int answeredMeanwhile = -1;
    bool visibleMeanwhile = false, closeOffered = true;
    modal::driver() = [&](HWND window) {
      auto &dialog = modal::dialogOf<ExceptionOccurredDialog>(window);
      // Help is the last button. Clicking it must not count as an answer, so answered is still 0
      // when refuseThenAnswer looks.
      dialog.answerButton(dialog.answerButtonCount() - 1)->click(); // Help
      return refuseThenAnswer(window, answer, [&] {
        answeredMeanwhile = dialog.answered;
        visibleMeanwhile = IsWindowVisible(window) != FALSE;
        closeOffered = ISystemMenu(&dialog).isItemEnabled(ISystemMenu::idClose);
      });
    };
    // Through the opener the stop handling calls: the pressed id comes back.
    EXPECT_EQ(manager_->showExceptionOccurredDialog(5, "Access violation", 0), answer);
    EXPECT_EQ(answeredMeanwhile, 0);
    EXPECT_TRUE(visibleMeanwhile);
    EXPECT_FALSE(closeOffered);
    EXPECT_EQ(manager_->topDialog(), nullptr); // never on the stack
  }
}

// Unlike the exception dialog, this one is on the manager's stack while it is up, and the opener
// takes it off before returning the pressed id.
TEST_F(StopDialogs, TheChoiceDialogAnswersTheButtonPressedAndLeavesTheStack) {
  for (unsigned long answer : {17846ul, 17847ul}) {
    int answeredMeanwhile = -1;
    bool onTheStack = false, visibleMeanwhile = false;
    modal::driver() = [&](HWND window) {
      auto &dialog = modal::dialogOf<StopReasonChoiceDialog>(window);
      onTheStack = manager_->topDialog() == &dialog;
      return refuseThenAnswer(window, answer, [&] {
        answeredMeanwhile = dialog.answered;
        visibleMeanwhile = IsWindowVisible(window) != FALSE;
      });
    };
    EXPECT_EQ(manager_->showStopReasonChoiceDialog(), answer);
    EXPECT_TRUE(onTheStack);
    EXPECT_EQ(answeredMeanwhile, 0);
    EXPECT_TRUE(visibleMeanwhile);
    EXPECT_EQ(manager_->topDialog(), nullptr);
  }
}

TEST_F(StopDialogs, TheOptionDialogRecordsTheOptionSelectedAtOk) {
  struct Case {
    std::vector<unsigned long> clicks; // radio buttons and commands before OK
    bool second;
  };
  // Without a click the first option holds and the call returns false. Selecting 17854 gives true,
  // the command 16005 after it goes back to the first option, and the cancel command 2 leaves the
  // selection alone.
  const Case cases[] = {{{}, false}, {{17854}, true}, {{17854, 16005}, false}, {{17854, 2}, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clicks.size());
    std::string field;
    bool visibleBeforeOk = false;
    modal::driver() = [&](HWND window) {
      auto &dialog = modal::dialogOf<StopReasonOptionDialog>(window);
      for (unsigned long id : c.clicks) {
        if (id == 17854) {
          for (IWindow *child : dialog.client().children())
            if (child->id() == 17854)
              dynamic_cast<IRadioButton &>(*child).select();
        } else {
          modal::command(window, id);
        }
      }
      SendMessageA(window, WM_CLOSE, 0, 0);
      // Sampled after the close request and before OK, because OK sets the answer and ends the
      // dialog.
      visibleBeforeOk = IsWindowVisible(window) != FALSE && dialog.answered == 0;
      for (IWindow *child : dialog.client().children())
        if (child->id() == 17852)
          field = dynamic_cast<IEntryField &>(*child).text();
      modal::command(window, 16010);
      return ORX_MODAL_PENDING;
    };
    EXPECT_EQ(manager_->showStopReasonOptionDialog("prog.exe"), c.second);
    EXPECT_TRUE(visibleBeforeOk);
    EXPECT_EQ(field, "prog.exe");
    EXPECT_EQ(manager_->topDialog(), nullptr);
  }
}

TEST_F(StopDialogs, NoStopDialogIsMadeWhileAModalDialogIsUp) {
  // A modal dialog of the stack: the choice dialog, kept up by its loop.
  unsigned long inner = 1;
  // Both variables start at values a refused call does not return, so the 0 and false checked
  // below must come from the inner calls.
  bool innerOption = true;
  modal::driver() = [&](HWND window) {
    modal::driver() = [](HWND) { return 2; }; // a second loop would be answered
    inner = manager_->showStopReasonChoiceDialog();
    innerOption = manager_->showStopReasonOptionDialog("p");
    modal::command(window, 17846);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->showStopReasonChoiceDialog(), 17846u);
  EXPECT_EQ(inner, 0u);
  EXPECT_FALSE(innerOption);
  // One loop in total: the refused dialogs were not merely answered quickly, they never began a
  // loop.
  EXPECT_EQ(modal::loops(), 1);
}

} // namespace

namespace {

// The pop argument decides who removes the answered dialog. With 0 it stays on the stack, hidden,
// so the caller can still read its result and must then call popDialog itself; with 1 it is gone
// when the opener returns.
TEST_F(StopDialogs, OpenedWithPopZeroTheAnsweredDialogStaysOnTopForItsCaller) {
  modal::driver() = [](HWND window) {
    modal::command(window, 17847);
    return ORX_MODAL_PENDING;
  };
  ASSERT_EQ(manager_->openStopReasonChoiceDialog(nullptr, IWindow::desktopWindow(), 0), 1);
  const auto *choice = dynamic_cast<StopReasonChoiceDialog *>(manager_->topDialog());
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->result(), 17847);
  EXPECT_FALSE(manager_->isModalDialogOpen()); // answered and hidden
  manager_->popDialog();
  EXPECT_EQ(manager_->topDialog(), nullptr);
  // With pop 1 nothing is left.
  modal::driver() = [](HWND window) {
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  ASSERT_EQ(manager_->openStopReasonOptionDialog(nullptr, IWindow::desktopWindow(), "p", 1), 1);
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

} // namespace
