// The find dialog: the text it starts with, the event it sends its owner,
// and the case option kept only after a hit.
#include "dialog_fixture.hpp"
#include "settings/program_view_settings.hpp"
#include "views/find_text_dialog.hpp"

#include <icontrol.hpp>
#include <iframe.hpp>
#include <ihandler.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// The owner's side of the find event: takes the text over, answers as told.
class FindAnswerer : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override {
    // Other events are left unhandled so that the owner window can deal with them as usual.
    if (event.eventId() != FindTextDialog::findEvent)
      return false;
    // The event carries a heap string whose ownership passes to the receiver. The unique_ptr
    // deletes it on return, so the text is copied into searched first, and the sender must not
    // touch it after sending.
    std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(event.parameter1()));
    searched.push_back({*text, event.parameter2()});
    // Answers are used up from the front. 0 reports a hit and 1 a miss, so a test that sets none
    // gets misses.
    event.setResult(answers.empty() ? 1 : answers.front());
    if (!answers.empty())
      answers.erase(answers.begin());
    return true;
  }
  std::vector<long> answers;
  // The text and the event's second parameter, which is 1 when the case box is ticked.
  std::vector<std::pair<std::string, unsigned long>> searched;
};

class FindDialog : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords() + "answer dbs_get_default_settings 0 0\n"
                               "answer dbs_get_debug_engine_platform 0 6\n");
    owner_ = std::make_unique<IFrameWindow>(9000, IWindow::desktopWindow(), nullptr);
    answerer_.handleEventsFor(owner_.get());
  }
  // Taken down in reverse: the handler leaves the owner while that window exists, and the owner
  // goes before the base fixture clears its own parts.
  void TearDown() override {
    answerer_.stopHandlingEventsFor(owner_.get());
    owner_.reset();
    DialogTest::TearDown();
  }
  ProgramViewSettings &settings() { return control_->settingsManager->programViewSettings(true); }
  int open(const std::string &text) {
    return manager_->openProgramViewDialog16420(IWindow::desktopWindow(), owner_.get(), text);
  }
  std::unique_ptr<IFrameWindow> owner_;
  FindAnswerer answerer_;
};

TEST_F(FindDialog, StartsWithTheGivenTextSelectedAndTheStoredCaseOption) {
  for (const int option : {0, 1}) {
    settings().findOption = option;
    std::string shown, selected;
    // Starts as the opposite of what is expected, so the check below fails if the driver never
    // runs.
    bool ticked = !option, focused = false;
    modal::driver() = [&](HWND window) {
      FindTextDialog &dialog = modal::dialogOf<FindTextDialog>(window);
      shown = dialog.textField().text();
      selected = dialog.textField().selectedText();
      ticked = dialog.caseBox().isSelected();
      focused = dialog.textField().hasFocus();
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
    EXPECT_EQ(open("WORD"), 1);
    EXPECT_EQ(shown, "WORD");
    EXPECT_EQ(selected, "WORD");
    EXPECT_EQ(ticked, option != 0);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(answerer_.searched.empty()) << "Cancel searches nothing";
    EXPECT_EQ(settings().findOption, option);
  }
}

// One dialog goes through a miss and then a hit. After the miss it must stay usable: visible,
// button enabled, focus in the field, option still 0 although the box is ticked. Only the hit
// writes the ticked box to the settings, closes the dialog and leaves "Hit" as the manager's last
// text.
TEST_F(FindDialog, AMissKeepsItOpenAndTheOptionAHitStoresTheBoxAndCloses) {
  settings().findOption = 0;
  answerer_.answers = {1, 0};
  bool openAfterMiss = false, buttonsBack = false, focusBack = false, openAfterHit = true;
  int optionAfterMiss = -1;
  modal::driver() = [&](HWND window) {
    FindTextDialog &dialog = modal::dialogOf<FindTextDialog>(window);
    dialog.textField().setText("Miss");
    dialog.caseBox().select(true);
    modal::command(window, 16010);
    openAfterMiss = IsWindowVisible(window) != FALSE;
    // Read between the two searches, since the hit that follows changes the option to 1.
    optionAfterMiss = settings().findOption;
    buttonsBack = dialog.pushButton(0)->isEnabled();
    focusBack = dialog.textField().hasFocus();
    dialog.textField().setText("Hit");
    modal::command(window, 16010);
    // A dialog still open is ended here; one the hit dismissed is not.
    openAfterHit = OrxEndModal(window, 2) != FALSE;
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open(""), 1);
  EXPECT_TRUE(openAfterMiss);
  EXPECT_EQ(optionAfterMiss, 0) << "a miss keeps the option";
  EXPECT_TRUE(buttonsBack);
  EXPECT_TRUE(focusBack);
  EXPECT_FALSE(openAfterHit);
  EXPECT_EQ(settings().findOption, 1);
  using Searched = std::vector<std::pair<std::string, unsigned long>>;
  EXPECT_EQ(answerer_.searched, (Searched{{"Miss", 1}, {"Hit", 1}}));
  EXPECT_EQ(manager_->viewDialogText, "Hit");
}

// The dialog does not filter what it sends: clearing the field still produces one find event, and
// after the hit the cleared text replaces "OLD" as the one the manager remembers.
TEST_F(FindDialog, AnEmptyTextIsStillSentToTheView) {
  answerer_.answers = {0};
  modal::driver() = [&](HWND window) {
    modal::dialogOf<FindTextDialog>(window).textField().setText("");
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open("OLD"), 1);
  ASSERT_EQ(answerer_.searched.size(), 1u);
  EXPECT_EQ(answerer_.searched[0].first, "");
  EXPECT_EQ(manager_->viewDialogText, "");
}

} // namespace
