// What the program views and their dialogs store into the shared program
// view settings: rectangle, font, colour pairs and the dialogs' choices.
#include "capability_script.hpp"
#include "idle_program_view.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/remembered_rects.hpp"
#include "settings_fixture.hpp"
#include "views/source_text_control.hpp"

#include <set>

namespace {

class ViewChoices : public SettingsRecordTest {
protected:
  void SetUp() override {
    SettingsRecordTest::SetUp();
    engine(capabilityWords());
  }
};

// A program view that only has a rectangle, a restore rectangle and a font.
class PlacedView : public IdleProgramView, public SourceTextOwner {
public:
  bool minimized = false;
  IRectangle shown, restored;
  IFont font{"Lucida Console", 14};

  uint16_t viewNumber() const override { return 1; }
  bool isMinimized() const override { return minimized; }
  IRectangle rect() const override { return shown; }
  IRectangle restoredRect() const override { return restored; }

  // Fixed answers that complete the two interfaces; the tests vary only the minimized flag and the
  // two rectangles.
  uint16_t partId() const override { return 1; }
  IFont sourceFont() const override { return font; }
  ProgramViewSettings::ColorPair colourPair(int) const override { return {}; }
  bool stopLocation(ThreadViewLocation &, uint16_t &) const override { return false; }
  bool isThreadFrozen() const override { return false; }
  int breakpointState(const ViewLineLocation &) const override { return 0; }
};

// A dialog whose controls and selections a test sets.
class Choices : public ProgramViewChoices {
public:
  // Leaving out the second set means every control exists.
  Choices(std::set<unsigned long> selected, std::set<unsigned long> missing = {})
      : selected_(std::move(selected)), missing_(std::move(missing)) {}
  bool hasControl(unsigned long id) const override { return missing_.count(id) == 0; }
  // A missing control is never selected, even when its id is in the selected set. The tests use
  // this to put one id in both sets.
  bool isSelected(unsigned long id) const override {
    return hasControl(id) && selected_.count(id) != 0;
  }

private:
  std::set<unsigned long> selected_, missing_;
};

TEST_F(ViewChoices, TheRectangleIsTheRestoreRectangleWhileMinimizedAndIsRemembered) {
  PlacedView view;
  view.shown = IRectangle(IPoint(10, 20), IPoint(300, 200));
  view.restored = IRectangle(IPoint(50, 60), IPoint(400, 500));
  ProgramViewSettings settings(false);
  // Seeds the remembered rectangle with a value neither view rectangle has, so the later check
  // proves it was overwritten.
  rememberWindowRect(WindowKind::programView, IRectangle(IPoint(1, 1), IPoint(2, 2)));
  settings.setWindowRectFrom(view);
  EXPECT_EQ(settings.windowRect, view.shown);
  // An earlier remembered rectangle is replaced.
  EXPECT_EQ(rememberedWindowRect(WindowKind::programView), view.shown);
  // Same view and record as before: only the flag changes, so the switch to the restore rectangle
  // comes from it alone.
  view.minimized = true;
  settings.setWindowRectFrom(view);
  EXPECT_EQ(settings.windowRect, view.restored);
  EXPECT_EQ(rememberedWindowRect(WindowKind::programView), view.restored);
}

TEST_F(ViewChoices, TheFontIsTheViews) {
  PlacedView view;
  ProgramViewSettings settings(false);
  settings.setFontFrom(view);
  EXPECT_EQ(settings.sourceFont.name(), "Lucida Console");
  EXPECT_EQ(settings.sourceFont.pointSize(), 14);
}

TEST_F(ViewChoices, AColourPairChangesItsOwnTwoEntriesOnly) {
  ProgramViewSettings settings(false);
  // Gives every pair its own values, so a write to the wrong entry shows. Entry 0 gets 0x000000
  // and 0x20, entry 7 gets 0x070707 and 0x27.
  for (int i = 0; i < ProgramViewSettings::pairCount; ++i)
    settings.colourPairs[i] = {IColor::fromRGBLong(0x010101u * i), IColor::fromRGBLong(0x20 + i)};
  const auto before = settings.colourPairs;
  const ProgramViewSettings::ColorPair red{IColor::fromRGBLong(0xFF0000),
                                           IColor::fromRGBLong(0xFF)};
  settings.setColorPair(7, red);
  for (int i = 0; i < ProgramViewSettings::pairCount; ++i)
    EXPECT_TRUE(settings.colourPairs[i] == (i == 7 ? red : before[i])) << i;
  // Out of range changes nothing.
  settings.setColorPair(8, ProgramViewSettings::ColorPair{});
  settings.setColorPair(-1, ProgramViewSettings::ColorPair{});
  // Entries 7 and 0 are the neighbours of the rejected indexes 8 and -1. An index clamped into
  // range would have put the default pair there.
  EXPECT_TRUE(settings.colourPairs[7] == red);
  EXPECT_TRUE(settings.colourPairs[0] == before[0]);
}

TEST_F(ViewChoices, TheSettingsDialogsChoicesAreStored) {
  struct Case {
    const char *name;
    std::set<unsigned long> selected;
    uint8_t mouseButton2, viewChoiceOnStop, previousViewAction;
    int32_t keepOtherViewKinds;
  };
  // Stored values do not follow the order of the ids. For the mouse, 16412 gives 0, 16401 gives 1
  // and 16411 gives 2. For the previous view, 16392 gives 0, 16393 gives 2 and 16394 gives 1,
  // which is also the result when none is selected. Without 16396 the stop choice is 1.
  const Case cases[] = {
      {"first buttons", {16412, 16396, 16392}, 0, 0, 0, 0},
      {"second buttons", {16401, 16397, 16393, 16399}, 1, 1, 2, 1},
      {"third buttons", {16411, 16397, 16394}, 2, 1, 1, 0},
      // The first selected counts.
      {"two mouse buttons", {16401, 16411, 16396}, 1, 0, 1, 0},
      {"nothing selected keeps the mouse choice", {}, 1, 1, 1, 0},
  };
  ProgramViewSettings settings(false);
  // Starts at 2 so that the first row, which expects 0, needs a real store.
  settings.mouseButton2Action = 2;
  // All rows fill the same record, so their order matters: the last row selects nothing and
  // expects the mouse value 1 that the row before it left.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    settings.fillFromDialog(Choices(c.selected), control_->services());
    EXPECT_EQ(settings.mouseButton2Action, c.mouseButton2);
    EXPECT_EQ(settings.viewChoiceOnStop, c.viewChoiceOnStop);
    EXPECT_EQ(settings.previousViewAction, c.previousViewAction);
    EXPECT_EQ(settings.keepOtherViewKinds, c.keepOtherViewKinds);
  }
}

TEST_F(ViewChoices, OnlyAChangedBreakpointOptionGoesToTheEngine) {
  ProgramViewSettings settings(false);
  // The two send counts are totals since the test began, not sends per step.
  struct Step {
    std::set<unsigned long> selected, missing;
    int32_t automatic, deferred;
    size_t automaticSends, deferredSends;
  };
  // The entry option goes 0 to 1, stays, stays, then 1 to 0, which makes totals of 1, 1, 1, 2. The
  // deferred option changes in the last two steps only, giving 0, 0, 1, 2.
  const Step steps[] = {
      {{16405}, {}, 1, 0, 1, 0},
      // The same choice again sends nothing.
      {{16405}, {}, 1, 0, 1, 0},
      {{16405, 16414}, {}, 1, 1, 1, 1},
      // A check box the engine does not offer counts as cleared.
      {{16405, 16414}, {16405, 16414}, 0, 0, 2, 2},
  };
  for (const Step &step : steps) {
    settings.fillFromDialog(Choices(step.selected, step.missing), control_->services());
    EXPECT_EQ(settings.automaticEntryBreakpoints, step.automatic);
    EXPECT_EQ(settings.deferredBreakpoints, step.deferred);
    EXPECT_EQ(callCount("dba_bkpt_set_autoset_entry("), step.automaticSends);
    EXPECT_EQ(callCount("dba_bkpt_set_date("), step.deferredSends);
  }
  // The toolkit takes the options inverted: on is byte 0.
  EXPECT_EQ(callCount("dba_bkpt_set_autoset_entry(handle=0, token=94, value=0)"), 1u);
  // One call for switching on and one for switching off account for the total of two.
  EXPECT_EQ(callCount("dba_bkpt_set_autoset_entry(handle=0, token=94, value=1)"), 1u);
}

TEST_F(ViewChoices, TheFindDialogsCaseOptionIsStored) {
  ProgramViewSettings settings(false);
  settings.setSourceOption(Choices({16423}));
  EXPECT_EQ(settings.findOption, 1);
  settings.setSourceOption(Choices({}));
  EXPECT_EQ(settings.findOption, 0);
  // The id is selected and missing at once, and the missing control wins, so the option stays 0.
  settings.setSourceOption(Choices({16423}, {16423}));
  EXPECT_EQ(settings.findOption, 0);
}

} // namespace
