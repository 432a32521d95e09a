// The colours dialog of a program view: what the view and the shared
// settings take from the element buttons, and when.
#include "dialog_fixture.hpp"
#include "idle_program_view.hpp"
#include "views/view_colours_dialog.hpp"

#include <functional>
#include <vector>

namespace {

using Pair = ProgramViewSettings::ColorPair;
using Pairs = ViewColoursDialog::Pairs;

Pair pair(uint32_t foreground, uint32_t background) {
  return {IColor::fromRGBLong(foreground), IColor::fromRGBLong(background)};
}

// A view that holds its pairs and counts its repaints.
class ColouredView : public IdleProgramView, public ColourPairView {
public:
  // Stores the pair on every call but counts only those that ask for a repaint, so a batch of
  // eight pairs can be told from eight repaints.
  void setColorPair(int index, const Pair &given, bool repaint) override {
    pairs[static_cast<size_t>(index)] = given;
    repaints += repaint ? 1 : 0;
  }
  Pairs pairs{};
  int repaints = 0;
};

class ViewColours : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords() + "answer dbs_get_default_settings 0 0\n");
    // Gives every element its own pair, for example 0x000300 on 0xFFFFFC for element 3, so colours
    // that land on the wrong element show up in a comparison.
    for (uint32_t i = 0; i < opening_.size(); ++i)
      opening_[i] = pair(0x000100u * i, 0xFFFFFFu - i);
    view_.pairs = opening_;
    // A copy taken before any dialog opens, the reference for what the settings must keep.
    settingsBefore_ = settings().colourPairs;
  }
  ProgramViewSettings &settings() { return control_->settingsManager->programViewSettings(true); }
  // Runs ACT inside the dialog's modal loop. ACT has to press the button that ends the dialog
  // itself; each caller finishes with Cancel or OK.
  void open(const std::function<void(ViewColoursDialog &)> &act) {
    modal::driver() = [&act](HWND window) {
      act(modal::dialogOf<ViewColoursDialog>(window));
      return ORX_MODAL_PENDING;
    };
    manager_->openProgramViewDialog16370(IWindow::desktopWindow(), nullptr, view_, opening_);
  }
  // The user gives element button ELEMENT the colours of PAIR.
  static void colour(ViewColoursDialog &dialog, int element, const Pair &given) {
    // Only the button's own colours change here. View and settings hear of it when a test sends a
    // command afterwards: the element's, Apply or OK.
    dialog.elementButton(element).setForegroundColor(given.foreground);
    dialog.elementButton(element).setBackgroundColor(given.background);
  }
  static Pairs onButtons(ViewColoursDialog &dialog) {
    Pairs shown{};
    for (int i = 0; i < ProgramViewSettings::pairCount; ++i)
      shown[static_cast<size_t>(i)] = {dialog.elementButton(i).foregroundColor(),
                                       dialog.elementButton(i).backgroundColor()};
    return shown;
  }
  Pairs opening_{};
  Pairs settingsBefore_{};
  ColouredView view_;
  const Pair red_ = pair(0xFF0000, 0x00FF00);
};

TEST_F(ViewColours, AnElementButtonChangesViewAndSettingsAtOnceAndCancelRestoresOnlyTheView) {
  Pair viewAfterPress{};
  int repaintsAfterPress = 0;
  open([&](ViewColoursDialog &dialog) {
    colour(dialog, 3, red_);
    // Element buttons have consecutive ids, so element 3 answers to firstElementId + 3.
    modal::command(dialog.handle(), ViewColoursDialog::firstElementId + 3);
    // Noted while the dialog is still up, because the Cancel that follows overwrites the view's
    // pairs.
    viewAfterPress = view_.pairs[3];
    repaintsAfterPress = view_.repaints;
    modal::command(dialog.handle(), DebuggerDialog::cancelId);
  });
  EXPECT_EQ(viewAfterPress, red_);
  EXPECT_EQ(repaintsAfterPress, 1);
  EXPECT_EQ(view_.pairs, opening_);
  // One repaint came from the press and one from Cancel, which hands back all the pairs but asks
  // for a repaint just once.
  EXPECT_EQ(view_.repaints, 2) << "the view repaints once for the eight pairs";
  // Cancel does not undo the settings: the pair written by the press stays, and its neighbour was
  // never touched.
  EXPECT_EQ(settings().colourPairs[3], red_);
  EXPECT_EQ(settings().colourPairs[2], settingsBefore_[2]);
}

TEST_F(ViewColours, ApplyThenCancelLeavesTheViewWithItsOpeningPairs) {
  Pairs applied{};
  open([&](ViewColoursDialog &dialog) {
    // The element's own command is not sent, so Apply has to pick the new colours up from the
    // button.
    colour(dialog, 5, red_);
    modal::command(dialog.handle(), ViewColoursDialog::applyId);
    applied = view_.pairs;
    modal::command(dialog.handle(), DebuggerDialog::cancelId);
  });
  EXPECT_EQ(applied[5], red_);
  EXPECT_EQ(applied[4], opening_[4]);
  EXPECT_EQ(view_.pairs, opening_);
  // Unlike pressing an element button, Apply reaches the view alone, so the settings equal the
  // copy taken in SetUp.
  EXPECT_EQ(settings().colourPairs, settingsBefore_);
}

TEST_F(ViewColours, TheButtonsShowTheViewsPairsSoOkWritesAllEightAsShown) {
  Pairs shownAtOpening{}, defaults{}, reset{};
  open([&](ViewColoursDialog &dialog) {
    shownAtOpening = onButtons(dialog);
    // The third button loads the default pairs into the buttons and the second brings back the
    // opening ones. Reading the buttons after each step shows both effects before OK closes the
    // dialog.
    modal::command(dialog.handle(), DebuggerDialog::thirdId);
    defaults = onButtons(dialog);
    modal::command(dialog.handle(), DebuggerDialog::secondId);
    reset = onButtons(dialog);
    colour(dialog, 0, red_);
    modal::command(dialog.handle(), DebuggerDialog::okId);
  });
  EXPECT_EQ(shownAtOpening, opening_);
  // Compared with a freshly built settings object, not the shared one, which may hold other pairs.
  EXPECT_EQ(defaults, ProgramViewSettings(true).colourPairs);
  EXPECT_EQ(reset, opening_);
  // OK writes the whole set, so the seven elements left alone carry the view's opening pairs into
  // the settings as well.
  Pairs expected = opening_;
  expected[0] = red_;
  EXPECT_EQ(view_.pairs, expected);
  EXPECT_EQ(settings().colourPairs, expected);
}

} // namespace
