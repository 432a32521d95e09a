// The source text control's pixels: a 40-line scripted file with an
// execution line and two breakpoint lines, read back with Pillow and
// compared with its reference image.
#include "capability_script.hpp"
#include "reference_image.hpp"
#include "settings_fixture.hpp"
#include "views/source_text_control.hpp"
#include "views/source_text_page.hpp"

#include <iframe.hpp>
#include <ivkeys.hpp>
#include <win32/gdi.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// The program view the control draws for: part 12, view 1, the thread
// stopped at line 12, an enabled breakpoint at 14 and a mixed one at 15; its
// session is the one of SERVICES.
class View : public SourceTextOwner {
public:
  View(const ProgramViewSettings &settings, SessionServices &services)
      : settings_(settings), services_(services) {}
  SessionServices &services() const override { return services_; }
  uint16_t partId() const override { return 12; }
  uint16_t viewNumber() const override { return 1; }
  IFont sourceFont() const override { return IFont("Courier", 10); }
  ProgramViewSettings::ColorPair colourPair(int element) const override {
    return settings_.colourPairs[size_t(element)];
  }
  bool stopLocation(ThreadViewLocation &where, uint16_t &part) const override {
    where = {0, 12, 1};
    part = 12;
    return true;
  }
  bool isThreadFrozen() const override { return frozen; }
  int breakpointState(const ViewLineLocation &line) const override {
    return line.line == 14 ? 2 : line.line == 15 ? 1 : 0;
  }
  uint32_t language() const override { return languageCode; }
  bool frozen = false;
  uint32_t languageCode = 0;

private:
  const ProgramViewSettings &settings_;
  SessionServices &services_;
};

class Paint : public SettingsRecordTest {
protected:
  void SetUp() override {
    SettingsRecordTest::SetUp();
    engine(capabilityWords());
    settings_ = std::make_unique<ProgramViewSettings>();
    view_ = std::make_unique<View>(*settings_, control_->services());
    source_ = testPath("lines").string();
    std::ofstream out(source_);
    for (int i = 1; i <= 20; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%6d", i);
      out << text << " LINE " << i << " = A & B;\n";
    }
    out.close();
    ASSERT_TRUE(tkfake::loadScript("conduit " + source_ +
                                   " 128\n"
                                   "answer dbs_view_is_verified 0 1\n"
                                   "answer dbs_view_get_no_lines 0 20\n"
                                   "answer dbs_view_get_lrecl 0 60\n"
                                   "answer dbs_view_get_preflen 0 6\n"));
    png_ = testPath("paint").string() + ".png";
  }
  void TearDown() override {
    text_.reset();
    frame_.reset();
    std::filesystem::remove(source_);
    std::filesystem::remove(png_);
    std::filesystem::remove(png_ + ".py");
    SettingsRecordTest::TearDown();
  }
  // The control in a frame of its own, lines from 1, shown.
  SourceTextControl &shown(int32_t cursorLine) {
    frame_ = std::make_unique<IFrameWindow>(ISize(520, 440));
    text_ = std::make_unique<SourceTextControl>(*view_, frame_.get(), 0);
    text_->layout().firstLine = 1;
    text_->layout().cursorLine = cursorLine;
    text_->resizeTo(ISize(480, 400));
    text_->show();
    frame_->show();
    return *text_;
  }
  std::string source_, png_;
  std::unique_ptr<ProgramViewSettings> settings_;
  std::unique_ptr<View> view_;
  std::unique_ptr<IFrameWindow> frame_;
  std::unique_ptr<SourceTextControl> text_;
};

TEST_F(Paint, ExecutionLineBreakpointsCursorAndTheRowsBelowTheLastLine) {
  SourceTextControl &control = shown(3);
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  const SourceTextLayout &layout = control.layout();
  ASSERT_EQ(layout.lastLine, 20);
  const auto rowY = [&](int line) { return layout.rowOf(line).top + 1; };
  const int textX = layout.textRight - 2, prefixX = layout.prefixRight - 1;
  const auto at = [](int x, int y) {
    return "im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + "))";
  };
  const int below = layout.rowOf(21).top + 2;
  const std::vector<std::string> lines =
      pillow(png_, {at(textX, rowY(12)), at(textX, rowY(11)), at(prefixX, rowY(14)),
                    at(prefixX, rowY(15)), at(prefixX, rowY(10)), at(prefixX, rowY(3)),
                    at(textX, below), at(prefixX, below), at(layout.textLeft - 1, rowY(5))});
  ASSERT_EQ(lines.size(), 9u);
  const auto &pairs = settings_->colourPairs;
  EXPECT_EQ(lines[0], pillowRGB(pairs[5].background)) << "the execution line";
  EXPECT_EQ(lines[1], pillowRGB(pairs[1].background)) << "an executable line";
  EXPECT_EQ(lines[2], pillowRGB(pairs[7].background)) << "enabled breakpoints";
  EXPECT_EQ(lines[3], pillowRGB(pairs[4].background)) << "a disabled breakpoint";
  EXPECT_EQ(lines[4], pillowRGB(pairs[6].background)) << "no breakpoint";
  // The cursor row's prefix is drawn inverted.
  EXPECT_EQ(lines[5], pillowRGB(pairs[6].foreground)) << "the cursor line";
  EXPECT_EQ(lines[6], pillowRGB(pairs[2].background)) << "below the last line";
  EXPECT_EQ(lines[7], pillowRGB(pairs[6].background)) << "below the last prefix";
  EXPECT_EQ(lines[8], "(0, 0, 0)") << "the separator";
  EXPECT_EQ(compareWithReference(png_, "source_text_control.png", {}), "");
  if (std::getenv("ORX_SUI_KEEP_IMAGE") != nullptr)
    std::filesystem::copy_file(png_, std::getenv("ORX_SUI_KEEP_IMAGE"),
                               std::filesystem::copy_options::overwrite_existing);

  // A frozen thread's execution line.
  view_->frozen = true;
  control.repaintText();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  EXPECT_EQ(pillow(png_, {at(textX, rowY(12))}),
            std::vector<std::string>{pillowRGB(pairs[0].background)});
}

// A breakpoint on the cursor line shows as one: its colour stays round the
// inverted cell, painted whole or moved onto with the keys.
TEST_F(Paint, ABreakpointOnTheCursorLineKeepsItsColourRoundTheCursor) {
  SourceTextControl &control = shown(14);
  pumpMessages();
  const SourceTextLayout &layout = control.layout();
  const auto &pairs = settings_->colourPairs;
  const auto at = [](int x, int y) {
    return "im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + "))";
  };
  // The frame's left edge, and the cell's inside left of the digits.
  const auto edgeAndInside = [&](int line) {
    const SourceTextLayout::Span row = layout.rowOf(line);
    const int middle = (row.top + row.bottom) / 2;
    return std::vector<std::string>{
        at(layout.prefixLeft, middle),
        at(layout.prefixLeft + SourceTextControl::breakpointFrame, middle),
        at(layout.prefixLeft + 1, row.top)};
  };
  struct Case {
    int line, pair;
    const char *how;
  };
  for (const Case &c : {Case{14, 7, "painted"}, Case{15, 4, "moved onto"}}) {
    SCOPED_TRACE(c.how);
    if (c.line != 14)
      control.moveCursorTo(c.line, false, false);
    ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
    const std::vector<std::string> pixels = pillow(png_, edgeAndInside(c.line));
    ASSERT_EQ(pixels.size(), 3u);
    EXPECT_EQ(pixels[0], pillowRGB(pairs[size_t(c.pair)].background)) << "the frame's side";
    EXPECT_EQ(pixels[1], pillowRGB(pairs[size_t(c.pair)].foreground)) << "the cursor inside";
    EXPECT_EQ(pixels[2], pillowRGB(pairs[size_t(c.pair)].background)) << "the frame's top";
  }
  // The line left keeps its breakpoint's colour; a cursor line without one
  // is inverted to its edge.
  control.moveCursorTo(3, false, false);
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  const SourceTextLayout::Span fifteen = layout.rowOf(15), three = layout.rowOf(3);
  EXPECT_EQ(
      pillow(png_, {at(layout.prefixLeft + SourceTextControl::breakpointFrame,
                       (fifteen.top + fifteen.bottom) / 2),
                    at(layout.prefixLeft, (three.top + three.bottom) / 2)}),
      (std::vector<std::string>{pillowRGB(pairs[4].background), pillowRGB(pairs[6].foreground)}));
}

// Code full of underscores and a dollar sign in a string: every stroke of
// the fixed font shows ("my_counter_total", not "my counter total"; "$",
// not "S"), as the reference image shows.
TEST_F(Paint, UnderscoresAndDollarSignsShowInTheSourceFont) {
  {
    std::ofstream out(source_, std::ios::trunc);
    const char *code[] = {"int my_counter_total = 0;", "char *price = \"$12.50\";",
                          "my_counter_total += 1;", "printf(\"%s|%d\", price, my_counter_total);"};
    for (int i = 1; i <= 20; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%6d", i);
      out << text << " " << code[(i - 1) % 4] << "\n";
    }
  }
  ASSERT_TRUE(tkfake::loadScript("conduit " + source_ +
                                 " 128\n"
                                 "answer dbs_view_is_verified 0 1\n"
                                 "answer dbs_view_get_no_lines 0 20\n"
                                 "answer dbs_view_get_lrecl 0 60\n"
                                 "answer dbs_view_get_preflen 0 6\n"));
  SourceTextControl &control = shown(0);
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  EXPECT_EQ(compareWithReference(png_, "source_text_underscore_dollar.png", {}), "");
}

TEST_F(Paint, APaintDuringAFetchWaitsForTheRetryTimer) {
  SourceTextControl &control = shown(0);
  // The fetch is held while a paint comes in: it paints nothing and starts
  // timer 2; the tick after the fetch ended repaints.
  ASSERT_TRUE(tkfake::loadScript("call dba_view_get_text hold\n"));
  std::thread release([] {
    tkfake::waitForLog("dba_view_get_text(");
    while (tkfake::heldCount() == 0)
      std::this_thread::yield();
    tkfake::releaseHeld();
  });
  // A paint queued ahead of the completion reaches the control while the
  // fetch waits.
  PostMessageA(control.handle(), WM_PAINT, 0, 0);
  InvalidateRect(control.handle(), nullptr, TRUE);
  control.repaintText();
  release.join();
  EXPECT_TRUE(control.retryTimerRunning());
  EXPECT_EQ(callCount("dba_view_get_text("), 1u);
  OrxClockAdvance(SourceTextControl::retryMilliseconds);
  pumpMessages();
  EXPECT_FALSE(control.retryTimerRunning());
  // The lines are held now: the repaint fetched nothing more.
  EXPECT_EQ(callCount("dba_view_get_text("), 1u);
}

// A page of the scripted file; the script's later answers replace the
// record length.
TEST_F(Paint, PageKeysAtTheEndsAndByColumns) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_get_lrecl 0 300\n"));
  IFrameWindow frame(ISize(520, 440));
  SourceTextPage page(*view_, &frame, ISize(480, 300), 0, 1);
  frame.show();
  page.show();
  pumpMessages();
  SourceTextLayout &text = page.control().layout();
  const int32_t rows = text.lastLine - text.firstLine + 1;
  ASSERT_GT(rows, 3);
  ASSERT_LT(rows, 20);
  // Page up on the first line does nothing.
  EXPECT_EQ(text.cursorLine, 1);
  page.keyPressed(IVirtualKeys::pageUp, false);
  EXPECT_EQ(text.firstLine, 1);
  EXPECT_EQ(text.cursorLine, 1);
  // Page down on the last line does nothing.
  page.keyPressed(IVirtualKeys::end, true);
  EXPECT_EQ(text.cursorLine, 20);
  const int32_t first = text.firstLine;
  page.keyPressed(IVirtualKeys::pageDown, false);
  EXPECT_EQ(text.firstLine, first);
  EXPECT_EQ(text.cursorLine, 20);
  // Page right and left keep one column of the old view.
  const int32_t oldLast = text.lastColumn;
  page.keyPressed(IVirtualKeys::pageDown, true);
  EXPECT_EQ(text.firstColumn, oldLast);
  const int32_t oldFirst = text.firstColumn;
  page.keyPressed(IVirtualKeys::pageUp, true);
  EXPECT_EQ(text.lastColumn, oldFirst);
  EXPECT_EQ(text.firstColumn, 0);
}

TEST_F(Paint, CursorDownOnThePartialRowScrollsOneLine) {
  IFrameWindow frame(ISize(520, 440));
  SourceTextPage page(*view_, &frame, ISize(480, 200), 0, 1);
  frame.show();
  page.show();
  pumpMessages();
  SourceTextLayout &text = page.control().layout();
  ASSERT_EQ(text.partialRow, 1);
  const int32_t first = text.firstLine, last = text.lastLine;
  page.control().setCursorLine(last + 1);
  ASSERT_EQ(text.cursorLine, last + 1);
  page.keyPressed(IVirtualKeys::down, false);
  EXPECT_EQ(text.firstLine, first + 1);
  EXPECT_EQ(text.lastLine, last + 1);
  EXPECT_EQ(text.cursorLine, last + 1);
  EXPECT_EQ(page.verticalBar().scrollBoxPosition(), first + 1);
  // The scroll left one strip of one row to paint, at the bottom.
  RECT strip{};
  ASSERT_TRUE(GetUpdateRect(page.control().handle(), &strip, FALSE));
  EXPECT_EQ(strip.bottom - strip.top, text.linePitch);
  EXPECT_EQ(strip.bottom, text.height);
  EXPECT_EQ(strip.left, 0);
  EXPECT_EQ(strip.right, text.width);
  // What the one-line scroll left equals a full repaint at the new place,
  // but for the cursor cell's last column: a single-row redraw inverts the
  // whole cell, a full repaint only what the characters cover.
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(page.control().handle(), png_.c_str()));
  const std::string repainted = png_ + ".full.png";
  InvalidateRect(page.control().handle(), nullptr, TRUE);
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(page.control().handle(), repainted.c_str()));
  const SourceTextLayout::Span cursorRow = text.rowOf(text.cursorLine);
  const std::string script = "from PIL import Image\n"
                             "a = Image.open('" +
                             png_ +
                             "').convert('RGB')\n"
                             "b = Image.open('" +
                             repainted +
                             "').convert('RGB')\n"
                             "d = [(x, y) for x in range(a.size[0]) for y in range(a.size[1])"
                             " if a.getpixel((x, y)) != b.getpixel((x, y))]\n"
                             "print([p for p in d if p[0] != " +
                             std::to_string(text.prefixRight) + " or not " +
                             std::to_string(cursorRow.top) + " <= p[1] < " +
                             std::to_string(cursorRow.bottom) + "])\n";
  const std::string expected = "[]\n";
  {
    std::ofstream out(png_ + ".py");
    out << script;
  }
  EXPECT_EQ(run("/usr/bin/python3 " + png_ + ".py"), expected);
  std::filesystem::remove(repainted);
}

TEST_F(Paint, AThumbOnAScaledBarMovesByTheScale) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_get_lrecl 0 70000\n"));
  IFrameWindow frame(ISize(520, 440));
  SourceTextPage page(*view_, &frame, ISize(480, 300), 0, 1);
  EXPECT_EQ(page.horizontalScale(), 3);
  page.thumbMoved(false, 5);
  EXPECT_EQ(page.control().layout().firstColumn, 15);
}

TEST_F(Paint, PickingWordsByTheDelimitersOrTheLanguageRules) {
  SourceTextControl &control = shown(1);
  pumpMessages();
  const SourceTextLayout &text = control.layout();
  const long w = IFont("Courier", 10).textWidth("0");
  // Column C of the text: " LINE 5 = A & B;".
  const auto x = [&](int column) { return int32_t(text.textLeft + w * column + 1); };
  EXPECT_TRUE(control.pickWord(5, x(2)));
  control.makeSelectionText();
  EXPECT_EQ(control.selectionText, "LINE");
  EXPECT_EQ(control.selectionStart, 8);
  // A delimiter picks nothing.
  EXPECT_FALSE(control.pickWord(5, x(8)));
  EXPECT_FALSE(control.pickWord(5, x(12)));
  // In PL/I an ampersand is a word character, a blank still is not.
  view_->languageCode = 9;
  EXPECT_TRUE(control.pickWord(5, x(12)));
  control.makeSelectionText();
  EXPECT_EQ(control.selectionText, "&");
  EXPECT_FALSE(control.pickWord(5, x(9)));
  EXPECT_FALSE(control.pickWord(25, x(2))) << "a line not shown";
  // A line out of range answers the previous prefix.
  EXPECT_EQ(control.linePrefix(5), "     5");
  EXPECT_EQ(control.linePrefix(99), "     5");
  EXPECT_EQ(control.linePrefix(0), "     5");
}

} // namespace
