// A whole dialog saved with saveWindowImage and read back by Pillow at
// points computed from the model's rectangles: the frame's size, the
// emphasis colour on the cursored row, the button face, the field's text
// colour, and the background where a control is hidden; and its structure
// dump.
#include "iwindow_dump.hpp"
#include "pixel_support.hpp"
#include "sample_dialog.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The middle of R moved by ORIGIN.
std::string middle(const IRectangle &r, const IPoint &origin = IPoint()) {
  return pixel(origin.x() + (r.minPoint().x() + r.maxPoint().x()) / 2,
               origin.y() + (r.minPoint().y() + r.maxPoint().y()) / 2);
}

TEST(DialogPixels, EmphasisButtonFaceFieldTextAndHiddenControls) {
  SampleDialog dialog;
  dispatch_all();
  const std::string png = temp_png("dialog");
  ASSERT_TRUE(saveWindowImage(dialog.frame.handle(), png.c_str()));
  const IPoint box = dialog.container.rect().minPoint();
  // A point of each row right of its column, where no glyph lies.
  const auto row_point = [&](int index) {
    const IRectangle cell = dialog.container.cellRect(dialog.rows[index], &dialog.column);
    return pixel(box.x() + cell.maxPoint().x() + 20,
                 box.y() + (cell.minPoint().y() + cell.maxPoint().y()) / 2);
  };
  const IPoint buttonsAt = dialog.buttons.rect().minPoint();
  const IRectangle ok = placed(dialog.ok);
  const IRectangle field = dialog.field.rect();
  const IRectangle checkBox = dialog.check.boxRect();
  const auto lines = pillow(
      png, {"im.size", row_point(1), row_point(0), row_point(2),
            pixel(buttonsAt.x() + ok.minPoint().x() + 4, buttonsAt.y() + ok.minPoint().y() + 4),
            count_near(rgb(0, 0, 160), field.minPoint().x(), field.minPoint().y(),
                       field.maxPoint().x(), field.maxPoint().y()),
            middle(checkBox, dialog.check.rect().minPoint()), middle(dialog.hidden.rect()),
            count_near(rgb(0, 0, 160), 0, 0, 400, field.minPoint().y())});
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "(400, 300)");
  EXPECT_EQ(lines[1], rgb_of(GetSysColor(COLOR_HIGHLIGHT))); // the cursored, selected row
  EXPECT_EQ(lines[2], rgb(255, 255, 255));
  EXPECT_EQ(lines[3], rgb(255, 255, 255));
  EXPECT_EQ(lines[4], rgb(199, 199, 214)); // the default button's face, tinted by the style
  EXPECT_GE(std::stoi(lines[5]), 10);      // "needle" in the field's colour
  EXPECT_EQ(lines[8], "0");                // and no such colour above the field
  EXPECT_EQ(lines[6], rgb(202, 202, 202)); // the check mark over the box's middle
  EXPECT_EQ(lines[7], rgb(255, 255, 255));
}

TEST(DialogPixels, StructureDumpOfTheSameDialog) {
  SampleDialog dialog;
  dialog.field.selectRange(0, 3);
  dialog.container.setFocus();
  EXPECT_EQ(OrxDumpWindowTree(dialog.frame.handle()),
            "IFrameWindow id=5136 rect=(0,0)-(400,300) text=\"Sample\" visible=1 enabled=1 "
            "focus=0 checked=- selection=-\n"
            "  ISetCanvas id=5137 rect=(0,250)-(400,300) text=\"\" visible=1 enabled=1 focus=0 "
            "checked=- selection=-\n"
            "    IPushButton id=1 rect=(10,10)-(90,34) text=\"OK\" visible=1 enabled=1 focus=0 "
            "checked=- selection=-\n"
            "    IPushButton id=2 rect=(100,10)-(180,34) text=\"Cancel\" visible=1 enabled=1 "
            "focus=0 checked=- selection=-\n"
            "    IPushButton id=16007 rect=(190,10)-(270,34) text=\"Help\" visible=1 enabled=1 "
            "focus=0 checked=- selection=-\n"
            "  ICheckBox id=5138 rect=(10,10)-(200,30) text=\"Match case\" visible=1 enabled=1 "
            "focus=0 checked=1 selection=-\n"
            "  IEntryField id=5139 rect=(10,40)-(200,60) text=\"needle\" visible=1 enabled=1 "
            "focus=0 checked=- selection=0-3\n"
            "  IContainerControl id=5140 rect=(10,70)-(390,240) text=\"\" visible=1 enabled=1 "
            "focus=1 checked=- selection=1\n"
            "  IStaticText id=5141 rect=(220,10)-(390,60) text=\"\" visible=0 enabled=1 "
            "focus=0 checked=- selection=-\n");
}

} // namespace

namespace {

// A digest of the field's pixels in the dialog's image, the field showing
// TEXT, unreadable or not.
std::string field_pixels(const std::string &text, bool unreadable, const std::string &name) {
  SampleDialog dialog;
  dialog.field.setText(text.c_str());
  dialog.field.setUnreadable(unreadable);
  dispatch_all();
  const std::string png = temp_png(name);
  EXPECT_TRUE(saveWindowImage(dialog.frame.handle(), png.c_str()));
  const IRectangle r = dialog.field.rect();
  const auto lines =
      pillow(png, {"__import__('hashlib').md5(im.crop((" + std::to_string(r.minPoint().x()) + ", " +
                   std::to_string(r.minPoint().y()) + ", " + std::to_string(r.maxPoint().x()) +
                   ", " + std::to_string(r.maxPoint().y()) + ")).tobytes()).hexdigest()"});
  return lines.size() == 1 ? lines[0] : "";
}

} // namespace

TEST(DialogPixels, AnUnreadableFieldDrawsAStarForEachCharacter) {
  const std::string masked = field_pixels("secret", true, "masked");
  ASSERT_FALSE(masked.empty());
  EXPECT_EQ(masked, field_pixels("******", false, "stars"));
  EXPECT_NE(masked, field_pixels("secret", false, "clear"));
  // The text itself is kept.
  SampleDialog dialog;
  dialog.field.setText("secret");
  dialog.field.setUnreadable();
  EXPECT_EQ(std::string(dialog.field.text()), "secret");
}
