// The program views' settings record: its defaults on the test desktop, its
// stored form, and the source font's choice.
#include "capability_script.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/settings_defaults.hpp"
#include "settings_fixture.hpp"

#include <cstring>

namespace {

// Checks the settings record at each step of its life: the defaults it takes from the desktop and
// the engine, the window rectangle it remembers, its bytes when written, and its place in the
// settings manager. SetUp scripts the engine's default bits first, because the record takes them
// over when it is constructed. The tests change fields directly, write the record out and compare
// what comes back. The font test stands apart: it answers the dialogs through a scripted callback.
class ViewSettings : public SettingsRecordTest {
protected:
  void SetUp() override {
    SettingsRecordTest::SetUp();
    // Engine default bits 30 and 27 on, 29 off.
    engine(capabilityWords());
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_default_settings 0 " +
                                   std::to_string((1u << 30) | (1u << 27)) + "\n"));
  }
};

// Reads the word at an index counted in words, so index 7 takes bytes 28 to 31. memcpy is used
// because the bytes need not be aligned for a uint32_t; the caller keeps the index within the
// record.
uint32_t wordAt(const std::vector<unsigned char> &bytes, size_t index) {
  uint32_t word = 0;
  std::memcpy(&word, bytes.data() + 4 * index, 4);
  return word;
}

TEST_F(ViewSettings, DefaultsOnTheTestDesktop) {
  const ProgramViewSettings settings;
  EXPECT_EQ(settings.sourceFont.name(), "Courier");
  EXPECT_EQ(settings.sourceFont.pointSize(), 10);
  EXPECT_EQ(settings.windowRect, IRectangle(IPoint(0, 307), IPoint(716, 768)));
  EXPECT_EQ(rememberedWindowRect(WindowKind::programView), settings.windowRect);
  const int numbers[8][2] = {{7, 15}, {1, 0}, {7, 0}, {0, 8}, {7, 2}, {0, 7}, {7, 0}, {7, 4}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(settings.colourPairs[i].foreground.asRGBLong(),
              defaultPaletteColor(numbers[i][0]).asRGBLong())
        << i;
    EXPECT_EQ(settings.colourPairs[i].background.asRGBLong(),
              defaultPaletteColor(numbers[i][1]).asRGBLong())
        << i;
  }
  EXPECT_EQ(settings.toolBarShown, 1);
  EXPECT_EQ(settings.flyOverHelpShown, 1);
  EXPECT_EQ(settings.previousViewAction, 1);
  EXPECT_EQ(settings.engineDefaultBit30, 1);
  EXPECT_EQ(settings.automaticEntryBreakpoints, 0);
  EXPECT_EQ(settings.deferredBreakpoints, 1);
  for (const int32_t order : settings.viewOrder)
    EXPECT_EQ(order, -1);
  // The pairs are stored as RGB values: white text on black for pair 2.
  EXPECT_NE(settings.colourPairs[2].foreground.asRGBLong(),
            settings.colourPairs[2].background.asRGBLong());
}

TEST_F(ViewSettings, AKeptRectangleIsNotReplaced) {
  const IRectangle first(IPoint(1, 2), IPoint(300, 400));
  ProgramViewSettings::offerWindowRect(first, true);
  // Constructing a record offers its own rectangle, which must not displace the first one. Only
  // the later offer with false replaces it.
  const ProgramViewSettings settings;
  EXPECT_EQ(rememberedWindowRect(WindowKind::programView), first);
  ProgramViewSettings::offerWindowRect(settings.windowRect, false);
  EXPECT_EQ(rememberedWindowRect(WindowKind::programView), settings.windowRect);
}

TEST_F(ViewSettings, WrittenAndReadBackFieldForField) {
  ProgramViewSettings settings;
  settings.mouseButton2Action = 2;
  settings.colourPairs[3] = {IColor(1, 2, 3), IColor(4, 5, 6)};
  settings.viewOrder[1] = 2;
  settings.viewOrder[2] = 0;
  settings.sourceFont = IFont("DejaVu Sans Mono", 12);
  settings.windowRect = IRectangle(IPoint(10, 20), IPoint(500, 600));
  settings.notebookDefault = 1;
  settings.keepOtherViewKinds = 1;
  settings.infoAreaShown = 1;
  settings.viewChoiceOnStop = 1;
  settings.previousViewAction = 2;
  settings.findOption = 1;
  settings.automaticEntryBreakpoints = 1;
  const std::vector<unsigned char> bytes = written(settings);
  // The 8-bit fields travel as 4-byte values: first the mouse action.
  EXPECT_EQ(wordAt(bytes, 0), 2u);
  // One word holds the mouse action, then each pair takes two: pair 3 starts at 1 + 2 * 3 = 7.
  // Eight pairs fill 16 words, so viewOrder[1] is word 1 + 16 + 1 = 18.
  EXPECT_EQ(wordAt(bytes, 1 + 6), IColor(1, 2, 3).asRGBLong());
  EXPECT_EQ(wordAt(bytes, 1 + 16 + 1), 2u);
  // The last field ends the record.
  EXPECT_EQ(wordAt(bytes, bytes.size() / 4 - 1), uint32_t(settings.deferredBreakpoints));
  // Counting from the end avoids the font, whose name has no fixed length. size / 4 - 1 is the
  // last word only while the record's length is a multiple of four, which depends on that name.
  EXPECT_EQ(wordAt(bytes, bytes.size() / 4 - 5), 2u); // the previous-view action
  EXPECT_EQ(wordAt(bytes, bytes.size() / 4 - 6), 1u); // the stop choice
  ProgramViewSettings back(false);
  readBack(back);
  EXPECT_TRUE(back == settings);
}

// The font dialog's answers, one per opening.
struct FontScript {
  std::vector<std::pair<int, std::string>> replies;
  int openings = 0;
  static int CALLBACK run(const ORX_MODAL_INFO *, void *context) {
    auto *self = static_cast<FontScript *>(context);
    ++self->openings;
    // front() needs a reply to be left, so the test must give one for every opening, message boxes
    // included.
    const auto reply = self->replies.front();
    self->replies.erase(self->replies.begin());
    OrxSetModalText(reply.second.c_str());
    return reply.first;
  }
};

TEST_F(ViewSettings, TheSourceFontIsFixedPitchAndAtMost72Points) {
  FontScript script;
  // 73 points and a proportional font are turned down, the empty reply answers the message box,
  // and 72 points, the limit itself, is accepted.
  script.replies = {{1, "Courier\t73\t0\t0\t0\t0\t0"},
                    {1, "DejaVu Sans\t12\t0\t0\t0\t0\t0"},
                    {1, ""},
                    {1, "Courier\t72\t0\t0\t0\t0\t0"}};
  // The hook keeps a pointer to the local script, so it is cleared again before the test ends.
  OrxSetModalScript(FontScript::run, &script);
  IFont font("Courier", 10);
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(ProgramViewSettings::chooseSourceFont(nullptr, font));
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_EQ(script.openings, 4); // three font dialogs and the 17602 box
  EXPECT_EQ(font.pointSize(), 72);
  EXPECT_EQ(OrxMessageBeepCount() - beeps, 3u);
  EXPECT_TRUE(ProgramViewSettings::isFixedPitch(IFont("DejaVu Sans Mono", 10)));
  EXPECT_FALSE(ProgramViewSettings::isFixedPitch(IFont("DejaVu Sans", 10)));
}

TEST_F(ViewSettings, TheManagerKeepsTheRecordInSlot15) {
  ProgramViewSettings &held = manager().programViewSettings(true);
  held.findOption = 1;
  EXPECT_EQ(&manager().programViewSettings(true), &held);
  EXPECT_TRUE(manager().holds(SettingsManager::programViewSlot));
  {
    ProfileOutputStream out(file_);
    manager().save(out);
  }
  engine(capabilityWords());
  {
    ProfileInputStream in(file_);
    manager().load(in);
  }
  EXPECT_EQ(manager().programViewSettings(true).findOption, 1);
}

} // namespace
