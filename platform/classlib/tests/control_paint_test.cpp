// Controls painted through the device context, read back from the frame's
// saved image: the image control's bitmap by resource id, the button face,
// a checked box and the field's frame as the style engine draws them, the
// entry field's text colour, and nothing for a hidden control.
#include "iapp.hpp"
#include "icontrol.hpp"
#include "ierrinfo.hpp"
#include "iframe.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string fixture() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes"; }

class ControlPaint : public ::testing::Test {
protected:
  void SetUp() override { IApplication::current().setUserResourceLibrary(fixture().c_str()); }
  IFrameWindow frame{5139, nullptr, nullptr, rect(0, 0, 300, 200),
                     IFrameWindow::noStyle | IFrameWindow::visible};
};

TEST_F(ControlPaint, ImageControlShowsTheBitmapByResourceId) {
  IBitmapControl image(5140, &frame, &frame, 22201, rect(10, 10, 30, 30));
  EXPECT_EQ(image.bitmapId(), 22201u);
  EXPECT_EQ(image.bitmapSize(), ISize(8, 6));
  EXPECT_THROW(IBitmapControl(5141, &frame, &frame, 22299, rect(40, 10, 50, 20)), IException);
  dispatch_all();
  const std::string png = temp_png("image");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  EXPECT_EQ(pillow(png, {"im.size", pixel(10, 10), pixel(11, 10), pixel(13, 15), pixel(17, 15),
                         pixel(18, 16), pixel(10, 16), pixel(40, 10)}),
            (std::vector<std::string>{"(300, 200)", rgb(0, 255, 0), rgb(255, 0, 0), rgb(255, 0, 0),
                                      rgb(0, 0, 255), rgb(255, 255, 255), rgb(255, 255, 255),
                                      rgb(255, 255, 255)}));
}

TEST_F(ControlPaint, ButtonFaceCheckMarkFieldTextAndHiddenControls) {
  IPushButton ok(1, &frame, &frame, rect(50, 10, 130, 34));
  ok.setText("OK");
  ICheckBox checked(2, &frame, &frame, rect(10, 50, 120, 70));
  checked.setText("Checked");
  checked.select();
  ICheckBox unchecked(3, &frame, &frame, rect(130, 50, 240, 70));
  IEntryField field(4, &frame, &frame, rect(10, 80, 200, 100));
  field.setForegroundColor(IColor(200, 0, 0));
  field.setText("Hello");
  IPushButton hidden(5, &frame, &frame, rect(150, 110, 250, 150));
  hidden.setBackgroundColor(IColor(0, 0, 255));
  hidden.hide();
  dispatch_all();
  const std::string png = temp_png("controls");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  // The check box's box: 13 square, 3 down in its 20-high window.
  EXPECT_EQ(checked.boxRect(), rect(0, 3, 13, 16));
  // The style engine's button: a grey edge, a face lighter at the top than
  // at the bottom; the checked box holds its dark mark, the other none.
  const auto lines =
      pillow(png, {pixel(52, 12), pixel(50, 22), pixel(16, 59), pixel(136, 59), pixel(200, 130),
                   count_near(rgb(200, 0, 0), 10 + IEntryField::textIndent, 80, 200, 100),
                   count_near(rgb(200, 0, 0), 0, 0, 300, 80), pixel(90, 32),
                   count_near(rgb(0, 0, 0), 10, 53, 23, 66, 40),
                   count_near(rgb(0, 0, 0), 130, 53, 143, 66, 40), pixel(10, 90)});
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], rgb(228, 228, 228));
  EXPECT_EQ(lines[7], rgb(198, 198, 198));
  EXPECT_EQ(lines[1], rgb(137, 137, 137));
  EXPECT_GT(std::stoi(lines[8]), 5);
  EXPECT_EQ(lines[9], "0");
  EXPECT_EQ(lines[10], rgb(137, 137, 137)); // the field's frame
  EXPECT_EQ(lines[2], rgb(202, 202, 202));  // the mark over the box's middle
  EXPECT_EQ(lines[3], rgb(255, 255, 255));
  EXPECT_EQ(lines[4], rgb(255, 255, 255)); // the hidden button leaves the background
  EXPECT_GT(std::stoi(lines[5]), 20);      // the field's glyphs in its text colour
  EXPECT_EQ(lines[6], "0");
}

// A push button's text: "&" marks the mnemonic, drawn underlined, "&&" is
// one "&"; a disabled button's text is grey.
TEST_F(ControlPaint, PushButtonMnemonicsAndDisabledText) {
  struct Case {
    const char *text;
    bool enabled;
    long top;
  };
  const Case cases[] = {{"&Save", true, 10},
                        {"Save", true, 40},
                        {"A&&B", true, 70},
                        {"A&B", true, 100},
                        {"Gone", false, 130}};
  std::vector<std::unique_ptr<IPushButton>> buttons;
  for (const Case &c : cases) {
    buttons.push_back(std::make_unique<IPushButton>(buttons.size() + 1, &frame, &frame,
                                                    rect(10, c.top, 110, c.top + 24)));
    buttons.back()->setText(c.text);
    if (!c.enabled)
      buttons.back()->disable();
  }
  // "A&B" the way a label shows it, without marks.
  IStaticText label(9, &frame, &frame, rect(150, 70, 250, 94));
  label.setText("A&B");
  dispatch_all();
  const std::string png = temp_png("button_texts");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const std::string greyInk = rgb(GetRValue(grey), GetGValue(grey), GetBValue(grey));
  std::vector<std::string> counts;
  for (const Case &c : cases)
    counts.push_back(count_near(rgb(0, 0, 0), 12, c.top + 3, 108, c.top + 21, 60));
  counts.push_back(count_near(rgb(0, 0, 0), 150, 70, 250, 94, 60));
  counts.push_back(count_near(greyInk, 12, 133, 108, 151, 30));
  const auto lines = pillow(png, counts);
  ASSERT_EQ(lines.size(), 7u);
  const auto ink = [&lines](size_t i) { return std::stoi(lines[i]); };
  // The underline under S adds a short row of ink (an "&" shown would add
  // more).
  EXPECT_GE(ink(0) - ink(1), 4);
  EXPECT_LE(ink(0) - ink(1), 12);
  // "A&&B" shows the label's "A&B"; "A&B" shows "AB", B underlined.
  EXPECT_NEAR(ink(2), ink(5), 2);
  EXPECT_LT(ink(3), ink(2));
  // The disabled text: grey, no black.
  EXPECT_EQ(ink(4), 0);
  EXPECT_GT(std::stoi(lines[6]), 10);
}

} // namespace
