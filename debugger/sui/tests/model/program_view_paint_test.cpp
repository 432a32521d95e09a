// A program view's source text as drawn: the execution line of its thread
// and the breakpoint marks of its process's list, read back with Pillow at
// points taken from the control's rows.
#include "model/breakpoint_list.hpp"
#include "model/program_view_fixture.hpp"
#include "reference_image.hpp"

#include <win32/gdi.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Draws a view's source text, saves the control as an image and compares single pixels with the
// background or foreground of the expected colour pair. report() feeds breakpoints to the
// process's list through the engine script, and it runs before stop(), so the list is filled when
// the view opens. Sample points come from the control's layout, so they follow the font and the
// window size. A second image is taken after the thread's state changes.
class ViewPaint : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%6d", i);
      lines.push_back(std::string(number) + " LINE " + std::to_string(i) + " = A & B;");
    }
    start(lines, 6, 60);
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_view_is_verified 0 1\n"));
    png_ = testPath("view_paint").string() + ".png";
  }
  void TearDown() override {
    std::filesystem::remove(png_);
    ProgramViewTest::TearDown();
  }
  // The change list reports breakpoints (id, enabled, line) of every thread
  // at part 5, file 0, view 1 as new.
  void report(const std::vector<std::array<int, 3>> &breakpoints) {
    std::string script;
    for (const auto &b : breakpoints)
      script += "once dbs_bkpt_get_next_changed 0 " + std::to_string(b[0]) + " 16384\n";
    // Id 0 ends the change list. For {5, 1, 14} the script gets id 5, this end and then a
    // parameter line ending in "1 5 0 1 14": enabled, part, file, view, line.
    script += "once dbs_bkpt_get_next_changed 0 0 0\n";
    for (const auto &b : breakpoints)
      script += "once dbs_bkpt_query_params 0 " + std::to_string(b[0]) + " 0 0 " +
                std::to_string(b[1]) + " 5 0 1 " + std::to_string(b[2]) + "\n";
    // A failed ASSERT here returns from report() only; the calling test goes on.
    ASSERT_TRUE(tkfake::loadScript(script));
    process_->breakpointList()->takeChangedBreakpoints(0);
  }
  std::string png_;
};

TEST_F(ViewPaint, TheExecutionLineAndTheBreakpointMarksOfTheProcess) {
  // Line 14: one enabled breakpoint; line 15: one enabled and one disabled.
  report({{5, 1, 14}, {6, 1, 15}, {7, 0, 15}});
  // A running (not frozen) thread.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_get_info 0 0 0 0 0\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  view->show();
  pumpMessages();
  SourceTextControl &control = view->page(0)->control();
  control.setCursorLine(3);
  control.repaintPrefixes();
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  const SourceTextLayout &layout = control.layout();
  ASSERT_EQ(layout.maxLine, 20);
  ASSERT_LE(layout.firstLine, 3);
  ASSERT_GE(layout.lastLine, 20) << "the rows below the last line are shown";
  const auto rowY = [&](int line) { return layout.rowOf(line).top + 1; };
  const int textX = layout.textRight - 2, prefixX = layout.prefixRight - 1;
  const auto at = [](int x, int y) {
    return "im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + "))";
  };
  // With 20 lines of source, row 21 is the first empty one.
  const int below = layout.rowOf(21).top + 2;
  const std::vector<std::string> pixels =
      pillow(png_, {at(textX, rowY(12)), at(prefixX, rowY(14)), at(prefixX, rowY(15)),
                    at(prefixX, rowY(16)), at(prefixX, rowY(3)), at(textX, below),
                    at(prefixX, below), at(layout.textLeft - 1, rowY(5))});
  ASSERT_EQ(pixels.size(), 8u);
  EXPECT_EQ(pixels[0], pillowRGB(view->colourPair(5).background)) << "the execution line";
  EXPECT_EQ(pixels[1], pillowRGB(view->colourPair(7).background)) << "enabled breakpoints";
  EXPECT_EQ(pixels[2], pillowRGB(view->colourPair(4).background)) << "a disabled one among them";
  EXPECT_EQ(pixels[3], pillowRGB(view->colourPair(6).background)) << "no breakpoint";
  EXPECT_EQ(pixels[4], pillowRGB(view->colourPair(6).foreground)) << "the cursor line inverted";
  EXPECT_EQ(pixels[5], pillowRGB(view->colourPair(2).background)) << "below the last line";
  EXPECT_EQ(pixels[6], pillowRGB(view->colourPair(6).background)) << "below the last prefix";
  EXPECT_EQ(pixels[7], "(0, 0, 0)") << "the separator";

  // The thread frozen: its execution line takes pair 0.
  thread().state1 = 1;
  // A nonzero state1 makes the thread frozen. The colour is chosen anew while painting, so a
  // repaint is enough and no new stop is needed.
  control.repaintText();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  EXPECT_EQ(pillow(png_, {at(textX, rowY(12))}),
            std::vector<std::string>{pillowRGB(view->colourPair(0).background)});
  EXPECT_TRUE(boxes().empty());
}

} // namespace
