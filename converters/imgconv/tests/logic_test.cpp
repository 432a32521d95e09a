// The program's rules without windows: file kinds, the layout predicate,
// menu enabling and the preselection classes.
#include "file_kind.h"
#include "group_layout.h"
#include "menu_state.h"
#include "preselection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The extension is compared without regard to case and only the last one counts, so "f.bak.ico" is
// an icon and "e.ico.bak" is not. A missing, empty or unknown extension leaves the choice to the
// filter, and under the all-files filter that gives no kind.
TEST(FileKindTest, ExtensionWinsOverFilterAndFilterDecidesOtherwise) {
  struct Case {
    const char *name;
    int filter;
    std::optional<FileKind> kind;
  };
  const Case cases[] = {
      {"X.BMP", filterAllFiles, FileKind::bitmap},   {"a.Cur", filterAllFiles, FileKind::cursor},
      {"b.ico", filterBitmaps, FileKind::icon},      {"c.ptr", filterIcons, FileKind::pointer},
      {"noext", filterIcons, FileKind::icon},        {"noext", filterBitmaps, FileKind::bitmap},
      {"noext", filterCursors, FileKind::cursor},    {"noext", filterPointers, FileKind::pointer},
      {"noext", filterAllFiles, std::nullopt},       {"d.png", filterAllFiles, std::nullopt},
      {"d.png", filterPointers, FileKind::pointer},  {"e.ico.bak", filterAllFiles, std::nullopt},
      {"f.bak.ico", filterAllFiles, FileKind::icon}, {"g.", filterCursors, FileKind::cursor},
  };
  for (const Case &c : cases)
    EXPECT_EQ(kindOfFile(c.name, c.filter), c.kind) << c.name << " filter " << c.filter;
}

// The group choice is overridden only where a bitmap meets the Windows format; the same bitmap in
// the other format keeps the Group layout.
TEST(GroupLayoutTest, WindowsBitmapsAreAlwaysItems) {
  EXPECT_TRUE(groupLayout(true, FileKind::icon, true));
  EXPECT_TRUE(groupLayout(true, FileKind::bitmap, false));
  EXPECT_FALSE(groupLayout(true, FileKind::bitmap, true));
  EXPECT_FALSE(groupLayout(false, FileKind::pointer, false));
}

TEST(MenuStateTest, RulesOverLayoutControlsAndFocus) {
  struct Case {
    MenuFacts facts;
    MenuEnabling expected;
  };
  auto facts = [](bool group, bool checked, bool saveTo, bool edit, bool focusSaveTo,
                  bool focusRecord, FileKind kind, bool windows) {
    // The braces fill `MenuFacts` by position, so the lambda's parameters must stay in the order
    // of the struct's fields.
    return MenuFacts{group, checked, saveTo, edit, focusSaveTo, focusRecord, kind, windows};
  };
  // Facts that belong to the other layout must not count: the first Items case has a check, a Save
  // to name and the focus there, yet enables neither Save nor Select. The third expected value
  // stands for the mode items, off only for the Windows bitmap.
  const Case cases[] = {
      // Group: Save needs a check and a name; Select needs the focus in Save to.
      {facts(true, true, true, false, true, false, FileKind::icon, true), {true, true, true}},
      {facts(true, false, true, true, false, true, FileKind::icon, true), {false, false, true}},
      {facts(true, true, false, true, false, false, FileKind::icon, false), {false, false, true}},
      // Items: Save needs a typed name; Select needs the focus in a record's field.
      {facts(false, true, true, false, true, false, FileKind::icon, true), {false, false, true}},
      {facts(false, false, false, true, false, true, FileKind::cursor, true), {true, true, true}},
      // Windows bitmaps gray both modes; Kavos bitmaps do not.
      {facts(false, false, false, false, false, false, FileKind::bitmap, true),
       {false, false, false}},
      {facts(true, false, false, false, false, false, FileKind::bitmap, false),
       {false, false, true}},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(menuEnabling(cases[i].facts), cases[i].expected) << "case " << i;
}

TEST(PreselectionTest, ClassOfEachImage) {
  struct Case {
    int colours, width, height;
    bool windows;
    std::optional<int> flag;
  };
  // The format matters only for some sizes: 16 colours at 32 x 32 is class 2 or 11, while 40 x 40
  // is class 1 either way. A 32 x 20 image falls in the class of 32 x 32. Colour counts and sizes
  // outside the table, such as 0 colours or 48 x 48, have no class.
  const Case cases[] = {
      {2, 32, 32, false, 0},
      {16, 40, 40, false, 1},
      {16, 40, 40, true, 1},
      {16, 32, 32, false, 2},
      {16, 16, 16, false, 3},
      {16, 20, 20, true, 4},
      {16, 64, 64, true, 5},
      {2, 20, 20, true, 6},
      {2, 16, 16, false, 7},
      {256, 40, 40, true, 8},
      {2, 32, 16, false, 9},
      {256, 64, 64, false, 10},
      {16, 32, 32, true, 11},
      {2, 32, 32, true, 12},
      {2, 32, 16, true, 13},
      {16, 16, 16, true, 14},
      {16, 32, 20, false, 2},
      {16, 32, 20, true, 11},
      {2, 32, 20, false, 0},
      {256, 32, 32, true, std::nullopt},
      {0, 32, 32, true, std::nullopt},
      {16, 48, 48, false, std::nullopt},
      {2, 64, 64, false, std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(preselectionFlag(c.colours, c.width, c.height, c.windows), c.flag)
        << c.colours << " colours " << c.width << "x" << c.height << " windows " << c.windows;
}

TEST(PreselectionTest, StoredValueReplacesLeadingFlagsOnly) {
  PreselectionFlags flags = defaultPreselection();
  // Each flag is stored in four bytes, so 20 bytes cover flags 0 to 4. Those become 0 and the
  // later ones keep their default of 1.
  const std::vector<unsigned char> twenty(20, 0);
  applyStoredPreselection(twenty, flags);
  for (int i = 0; i < preselectionFlagCount; ++i)
    EXPECT_EQ(flags[i], i < 5 ? 0 : 1) << i;

  PreselectionFlags chosen{};
  // Sets flags 0, 3, 6, 9 and 12, a mixed pattern that would show flags shifted or swapped on the
  // way through the stored form.
  for (int i = 0; i < preselectionFlagCount; ++i)
    chosen[i] = i % 3 == 0;
  const auto stored = storedPreselection(chosen);
  ASSERT_EQ(stored.size(), 60u);
  // The low byte comes first: flag 0 is stored as 1, 0, 0, 0, and byte 4 begins flag 1, which is
  // 0. Fifteen flags of four bytes make the 60.
  EXPECT_EQ(stored[0], 1);
  EXPECT_EQ(stored[1] | stored[2] | stored[3], 0);
  EXPECT_EQ(stored[4], 0);
  PreselectionFlags back = defaultPreselection();
  // Bytes past 60 are not taken.
  std::vector<unsigned char> longer(stored.begin(), stored.end());
  // The four extra bytes are 0xFF rather than 0, so that taking them as a flag could not go
  // unnoticed.
  longer.resize(64, 0xFF);
  applyStoredPreselection(longer, back);
  EXPECT_EQ(back, chosen);
}

TEST(PreselectionTest, EveryFlagHasItsOwnControl) {
  const auto &controls = preselectionControls();
  std::vector<int> sorted(controls.begin(), controls.end());
  // `adjacent_find` only sees equal neighbours, so the ids must be sorted before it can prove that
  // none occurs twice.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // The index is the class number from the table above and the id is the check box in the dialog:
  // class 0, 32 x 32 in 2 colours, belongs to control 1225. Classes 9 and 13 are both 32 x 16 in 2
  // colours, one for each format, hence the two ids 1234 and 1232.
  EXPECT_EQ(controls[0], 1225);
  EXPECT_EQ(controls[9], 1234);
  EXPECT_EQ(controls[13], 1232);
}

} // namespace
