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
  EXPECT_EQ(image.minimumSize(), ISize(8, 6)) << "a canvas gives it room for the whole bitmap";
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
  // "A&B" as a label shows it: a label's "&&" is one "&" too.
  IStaticText label(9, &frame, &frame, rect(150, 70, 250, 94));
  label.setText("A&&B");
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

namespace {

// Static texts, check boxes, radio buttons and group boxes: "R&un" draws
// "Run" with a line under the u on the text's last pixel row and no "&";
// each beside the same control showing "Run".
TEST_F(ControlPaint, LabelsAndChoicesUnderlineTheirMnemonic) {
  struct Case {
    const char *kind;
    long top, height;
    long textLeft; // where the text starts in the control
    bool atTop;    // the text on the control's top line (a group box's title)
  };
  const long box = ICheckBox::boxSize + 5;
  const Case cases[] = {{"static", 10, 24, 0, false},
                        {"check", 45, 24, box, false},
                        {"radio", 80, 24, box, false},
                        {"group", 115, 40, 10, true}};
  std::vector<std::unique_ptr<IControl>> controls;
  const auto make = [&](const Case &c, long left, const char *text) {
    const IRectangle r = rect(left, c.top, left + 120, c.top + c.height);
    const unsigned long id = controls.size() + 1;
    const std::string kind = c.kind;
    if (kind == "static")
      controls.push_back(std::make_unique<IStaticText>(id, &frame, &frame, r));
    else if (kind == "check")
      controls.push_back(std::make_unique<ICheckBox>(id, &frame, &frame, r));
    else if (kind == "radio")
      controls.push_back(std::make_unique<IRadioButton>(id, &frame, &frame, r));
    else
      controls.push_back(std::make_unique<IGroupBox>(id, &frame, &frame, r));
    controls.back()->setText(text);
  };
  for (const Case &c : cases) {
    make(c, 10, "R&un");
    make(c, 150, "Run");
  }
  dispatch_all();
  const std::string png = temp_png("mnemonics");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const IFont font = controls.front()->font();
  const long line = font.charHeight();
  const long r = font.textWidth("R"), u = font.textWidth("u"), all = font.textWidth("Run");
  ASSERT_GT(u, 2);
  const std::string ink = rgb(0, 0, 0);
  std::vector<std::string> counts;
  for (const Case &c : cases) {
    const long textTop = c.top + (c.atTop ? 0 : (c.height - line) / 2);
    const long under = textTop + line - 1;
    for (const long left : {10L, 150L}) {
      const long x = left + c.textLeft;
      counts.push_back(count_near(ink, x + r, under, x + r + u, under + 1, 60)); // under the u
      counts.push_back(count_near(ink, x, under, x + r, under + 1, 60));         // under the R
      counts.push_back(count_near(ink, x - 1, textTop, x + all + 3, under, 60)); // the glyphs
    }
  }
  const auto lines = pillow(png, counts);
  ASSERT_EQ(lines.size(), counts.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto at = [&](size_t k) { return std::stoi(lines[i * 6 + k]); };
    SCOPED_TRACE(cases[i].kind);
    EXPECT_EQ(at(0), u); // the underline, the u's width
    EXPECT_EQ(at(1), 0);
    EXPECT_GT(at(2), 20);
    EXPECT_EQ(at(3), 0); // "Run" has no underline
    EXPECT_EQ(at(4), 0);
    EXPECT_EQ(at(5), at(2)); // the same glyphs: no "&" drawn
  }
}

// A system static control with SS_NOPREFIX shows "&" as it stands, as a
// label's "&&" shows it.
TEST_F(ControlPaint, AStaticWithoutPrefixShowsTheAmpersand) {
  HWND plain = CreateWindowExA(0, "STATIC", "A&B", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 10, 10, 100,
                               24, frame.handle(), nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  IStaticText doubled(2, &frame, &frame, rect(150, 10, 250, 34));
  doubled.setBackgroundColor(IColor(192, 192, 192));
  doubled.setText("A&&B");
  IStaticText marked(3, &frame, &frame, rect(150, 50, 250, 74));
  marked.setBackgroundColor(IColor(192, 192, 192));
  marked.setText("AB");
  dispatch_all();
  const std::string png = temp_png("noprefix");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const auto lines = pillow(png, {count_near(rgb(0, 0, 0), 10, 10, 110, 34, 60),
                                  count_near(rgb(0, 0, 0), 150, 10, 250, 34, 60),
                                  count_near(rgb(0, 0, 0), 150, 50, 250, 74, 60)});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_GT(std::stoi(lines[0]), std::stoi(lines[2]) + 5); // the "&" is there
  DestroyWindow(plain);
}

// The control with the focus shows it: round a check box's or radio
// button's text, inside a push button's edge; its twin without the focus,
// drawn beside it, is the same but for that.
TEST_F(ControlPaint, TheFocusedChoiceOrButtonShowsItsFocus) {
  struct Case {
    const char *kind;
    long top;
  };
  const Case cases[] = {{"check", 10}, {"radio", 50}, {"button", 90}};
  std::vector<std::unique_ptr<IControl>> controls;
  for (const Case &c : cases)
    for (const long left : {10L, 150L}) {
      const IRectangle r = rect(left, c.top, left + 110, c.top + 26);
      const unsigned long id = controls.size() + 1;
      const std::string kind = c.kind;
      if (kind == "check")
        controls.push_back(std::make_unique<ICheckBox>(id, &frame, &frame, r));
      else if (kind == "radio")
        controls.push_back(std::make_unique<IRadioButton>(id, &frame, &frame, r));
      else
        controls.push_back(std::make_unique<IPushButton>(id, &frame, &frame, r));
      controls.back()->setText("Choose");
    }
  std::vector<std::string> counts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    controls[2 * i]->setFocus();
    dispatch_all();
    ASSERT_TRUE(controls[2 * i]->hasFocus());
    const std::string png = temp_png(std::string("focus_") + cases[i].kind);
    ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
    // The pixels where the focused control differs from its twin.
    const long top = cases[i].top;
    const auto lines =
        pillow(png, {"sum(1 for x in range(110) for y in range(26) if im.getpixel((10 + x, " +
                     std::to_string(top) + " + y)) != im.getpixel((150 + x, " +
                     std::to_string(top) + " + y)))"});
    ASSERT_EQ(lines.size(), 1u);
    SCOPED_TRACE(cases[i].kind);
    EXPECT_GT(std::stoi(lines[0]), 40);
  }
}

} // namespace

namespace {

// The bounding box "(left, top, right, bottom)" of the dark pixels of the
// image's part [x0, x1) x [y0, y1), relative to it ("None" for none).
std::string dark_box(long x0, long y0, long x1, long y1) {
  return "str(im.crop((" + std::to_string(x0) + ", " + std::to_string(y0) + ", " +
         std::to_string(x1) + ", " + std::to_string(y1) +
         ")).convert('L').point(lambda v: 255 if v < 100 else 0).getbbox())";
}

std::vector<long> box_of(const std::string &line) {
  std::vector<long> out;
  long value = 0;
  bool in = false;
  for (char c : line) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      in = true;
    } else if (in) {
      out.push_back(value);
      value = 0;
      in = false;
    }
  }
  return out;
}

HWND make_static(HWND parent, const char *text, DWORD style, int x, int y, int w, int h,
                 HINSTANCE module = nullptr) {
  return CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         nullptr, module, nullptr);
}

} // namespace

// A system static's text stands as its style says: SS_CENTER in the middle,
// SS_RIGHT at the right, SS_LEFT at the left; a text longer than the static
// is broken at words onto more lines unless the style is SS_LEFTNOWORDWRAP.
TEST_F(ControlPaint, AStaticAlignsItsTextAndWrapsAtWords) {
  const char *words = "one two three four five six";
  const HWND statics[] = {make_static(frame.handle(), "Middle", SS_CENTER, 0, 0, 200, 20),
                          make_static(frame.handle(), "Right", SS_RIGHT, 0, 20, 200, 20),
                          make_static(frame.handle(), "Left", SS_LEFT, 0, 40, 200, 20),
                          make_static(frame.handle(), words, SS_LEFT, 0, 70, 90, 60),
                          make_static(frame.handle(), words, SS_CENTER, 100, 70, 90, 60),
                          make_static(frame.handle(), words, SS_LEFTNOWORDWRAP, 200, 70, 90, 60)};
  for (HWND s : statics)
    ASSERT_NE(s, nullptr);
  dispatch_all();
  const std::string png = temp_png("static_alignment");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const auto lines = pillow(png, {dark_box(0, 0, 200, 20), dark_box(0, 20, 200, 40),
                                  dark_box(0, 40, 200, 60), dark_box(0, 70, 90, 130),
                                  dark_box(100, 70, 190, 130), dark_box(200, 70, 290, 130)});
  ASSERT_EQ(lines.size(), 6u);
  const auto middle = box_of(lines[0]), right = box_of(lines[1]), left = box_of(lines[2]);
  const auto wrapped = box_of(lines[3]), centred = box_of(lines[4]), cut = box_of(lines[5]);
  for (const auto *box : {&middle, &right, &left, &wrapped, &centred, &cut})
    ASSERT_EQ(box->size(), 4u) << "no text drawn";
  EXPECT_LE(std::abs(middle[0] - (200 - middle[2])), 2) << lines[0];
  EXPECT_GT(middle[0], 50);
  EXPECT_GE(right[2], 197) << lines[1];
  EXPECT_GT(right[0], 120);
  EXPECT_LE(left[0], 2) << lines[2];
  const long line = middle[3] - middle[1];
  EXPECT_GT(wrapped[3] - wrapped[1], 2 * line) << "three lines or more: " << lines[3];
  EXPECT_LE(wrapped[2], 90);
  EXPECT_GT(centred[3] - centred[1], 2 * line) << lines[4];
  EXPECT_GT(centred[0], 2) << "the shorter lines stand in the middle: " << lines[4];
  EXPECT_LT(cut[3] - cut[1], 2 * line) << "one line, cut at the edge: " << lines[5];
  for (HWND s : statics)
    DestroyWindow(s);
}

// An icon static shows the icon its text names in the module that made it;
// with no such icon it shows its face alone.
TEST_F(ControlPaint, AnIconStaticShowsItsIcon) {
  const HINSTANCE module = LoadLibraryA(fixture().c_str());
  ASSERT_NE(module, nullptr);
  HWND shown = make_static(frame.handle(), "#4050", SS_ICON, 10, 10, 40, 40, module);
  HWND missing = make_static(frame.handle(), "#4999", SS_ICON, 60, 10, 40, 40, module);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(missing, nullptr);
  EXPECT_NE(SendMessageA(shown, STM_GETICON, 0, 0), 0);
  dispatch_all();
  const std::string png = temp_png("static_icon");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const std::string face = rgb_of(GetSysColor(COLOR_BTNFACE));
  const auto lines =
      pillow(png, {count_near(face, 10, 10, 50, 50, 8), count_near(face, 60, 10, 100, 10 + 40, 8)});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(std::stoi(lines[0]), 1600 - 100) << "the icon's pixels are drawn";
  EXPECT_EQ(std::stoi(lines[1]), 1600) << "no icon, the face alone";
  DestroyWindow(shown);
  DestroyWindow(missing);
  FreeLibrary(module);
}
