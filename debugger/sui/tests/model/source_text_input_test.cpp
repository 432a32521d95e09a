// The source text control and page under the user's mouse and keys: drag
// selection, word picking, breakpoint toggles from the prefix area and the
// keyboard, digits, and the second button's step.
#include "menu_script.hpp"
#include "model/breakpoint_list.hpp"
#include "model/program_view_fixture.hpp"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kLineAndAddressBreakpoints = 0x90000000u;

class SourceInput : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    // Six prefix characters, then the text.
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i)
      lines.push_back("0040" + std::to_string(10 + i) + " MOVE ALPHA TO BETA(I).");
    start(lines, 6, 40);
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  }
  void TearDown() override {
    view_ = nullptr;
    ProgramViewTest::TearDown();
  }
  // A view of VIEWNUMBER (1 source, 2 disassembly) of part 5, at line 12.
  void open(uint16_t viewNumber) {
    view_ = stop(viewNumber);
    ASSERT_NE(view_, nullptr);
    fakes::calls().clear();
  }
  SourceTextControl &control() { return view_->page(0)->control(); }
  const SourceTextLayout &layout() { return control().layout(); }
  // The pixel column of the middle of text position P (1-based, prefix
  // included) in the text area, plus OFFSET.
  int32_t xOf(int32_t p, int32_t offset = 0) {
    const long w = view_->sourceFont().textWidth("0");
    return layout().textLeft + int32_t(w) * (p - layout().prefixLength - 1) + int32_t(w / 2) +
           offset;
  }
  int32_t yOf(int32_t line) { return layout().rowOf(line).top + 2; }
  void mouse(DWORD type, int32_t x, int32_t y, UINT button = ORX_BUTTON_LEFT) {
    const ORX_INPUT input{type, control().handle(), x, y, button, 0};
    OrxSendInput(1, &input);
    deliver();
  }
  void click(int32_t x, int32_t y) {
    mouse(ORX_INPUT_BUTTON_DOWN, x, y);
    mouse(ORX_INPUT_BUTTON_UP, x, y);
    // Far enough apart in time that the next press is no double click.
    OrxClockAdvance(1000);
  }
  void doubleClick(int32_t x, int32_t y) {
    mouse(ORX_INPUT_BUTTON_DOWN, x, y);
    mouse(ORX_INPUT_BUTTON_UP, x, y);
    mouse(ORX_INPUT_BUTTON_DOWN, x, y);
    mouse(ORX_INPUT_BUTTON_UP, x, y);
    OrxClockAdvance(1000);
  }
  void keys(std::initializer_list<UINT> pressed) {
    std::vector<ORX_INPUT> inputs;
    for (const UINT key : pressed)
      inputs.push_back({ORX_INPUT_KEY_DOWN, control().handle(), 0, 0, 0, key});
    for (auto key = pressed.end(); key != pressed.begin();) {
      --key;
      inputs.push_back({ORX_INPUT_KEY_UP, control().handle(), 0, 0, 0, *key});
    }
    OrxSendInput(UINT(inputs.size()), inputs.data());
    deliver();
  }

  ProgramViewWindow *view_ = nullptr;
};

TEST_F(SourceInput, ADragLeftwardsSelectsFromThePointerToTheDownPointOnItsLine) {
  open(1);
  // "004013 MOVE ALPHA TO BETA(I).": ALPHA is positions 13 to 17.
  const int32_t w = int32_t(view_->sourceFont().textWidth("0"));
  mouse(ORX_INPUT_BUTTON_DOWN, xOf(17, w / 2 - 1), yOf(13));
  // Left of the middle of the A at 13, and two rows lower: still line 13.
  mouse(ORX_INPUT_MOUSE_MOVE, xOf(13, -1), yOf(15));
  mouse(ORX_INPUT_BUTTON_UP, xOf(13, -1), yOf(15));
  EXPECT_EQ(control().selectionLine, 13);
  EXPECT_EQ(control().selectionStart, 13);
  EXPECT_EQ(control().selectionEnd, 18);
  EXPECT_EQ(control().selectionText, "ALPHA");
  OrxClockAdvance(1000);
  // Past the middle of that A, it is left out (on the next line: a press on
  // the selection starts no drag).
  mouse(ORX_INPUT_BUTTON_DOWN, xOf(17, w / 2 - 1), yOf(14));
  mouse(ORX_INPUT_MOUSE_MOVE, xOf(13, 1), yOf(14));
  mouse(ORX_INPUT_BUTTON_UP, xOf(13, 1), yOf(14));
  EXPECT_EQ(control().selectionLine, 14);
  EXPECT_EQ(control().selectionStart, 14);
  EXPECT_EQ(control().selectionText, "LPHA");
  EXPECT_FALSE(control().isMouseCaptured());
}

TEST_F(SourceInput, AClickPicksAWordAndOneOnADelimiterLeavesNoSelection) {
  open(1);
  click(xOf(15), yOf(12));
  EXPECT_EQ(control().selectionLine, 12);
  EXPECT_EQ(control().selectionText, "ALPHA");
  // The blank at 18 is a delimiter: the selection went on button down.
  click(xOf(18), yOf(12));
  EXPECT_EQ(control().selectionLine, -1);
  EXPECT_EQ(control().selectionText, "");
}

TEST_F(SourceInput, ADoubleClickInThePrefixAreaTogglesALineBreakpoint) {
  ASSERT_TRUE(tkfake::loadScript(
      capabilityWords({{"cms_fct_breakpoint_options", kLineAndAddressBreakpoints}})));
  open(1);
  doubleClick(2, yOf(14));
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=5, line=0, view=1, "
                      "word=14, type=0"),
            1u);
  // The prefix click moved the cursor there.
  EXPECT_EQ(layout().cursorLine, 14);
}

TEST_F(SourceInput, WithoutLineBreakpointsTheDoubleClickOnlyBeeps) {
  open(1);
  const DWORD beeps = OrxMessageBeepCount();
  doubleClick(2, yOf(14));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_bkpt_set("), 0u);
}

TEST_F(SourceInput, SpaceInADisassemblyViewTogglesAnAddressBreakpointAtThePrefix) {
  open(2);
  keys({VK_SPACE});
  const int32_t cursor = layout().cursorLine;
  ASSERT_EQ(cursor, 12);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=0, line=0, view=0, "
                      "word=0, type=1, enabled=1, expression=null, address=0, "
                      "text5=\"004022\")"),
            1u);
  // Ctrl+Space and Ctrl with virtual key 3 keep it to the thread.
  keys({VK_CONTROL, VK_SPACE});
  keys({VK_CONTROL, VK_BACK});
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=1, part=0, line=0, view=0, "
                      "word=0, type=1"),
            2u);
  // Without Ctrl, virtual key 3 is not the page's.
  keys({VK_BACK});
  EXPECT_EQ(callCount("dba_bkpt_set("), 3u);
}

TEST_F(SourceInput, ADigitOpensTheGoToLineDialogOnlyInALineBasedView) {
  open(2);
  keys({'7'});
  EXPECT_EQ(fakes::count("openGoToLineDialog("), 0u);
  delete process_;
  process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
  process_->addThread(std::make_unique<DebuggeeThread>(*process_, 1));
  open(1);
  keys({'7'});
  EXPECT_EQ(fakes::count("openGoToLineDialog(7)"), 1u);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  keys({'8'});
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(fakes::count("openGoToLineDialog(8)"), 0u);
}

TEST_F(SourceInput, TheSecondButtonStepsInMouseModeOne) {
  open(1);
  mouse(ORX_INPUT_BUTTON_DOWN, xOf(15), yOf(3), ORX_BUTTON_RIGHT);
  mouse(ORX_INPUT_BUTTON_UP, xOf(15), yOf(3), ORX_BUTTON_RIGHT);
  EXPECT_EQ(callCount("dba_step("), 0u);
  settings().mouseButton2Action = 1;
  mouse(ORX_INPUT_BUTTON_DOWN, xOf(15), yOf(3), ORX_BUTTON_RIGHT);
  mouse(ORX_INPUT_BUTTON_UP, xOf(15), yOf(3), ORX_BUTTON_RIGHT);
  deliver();
  EXPECT_EQ(callCount("dba_step(handle=0, token=2, thread=1, view=1, kind=2, value=1)"), 1u);
}

TEST_F(SourceInput, ThePrefixMenuOffersTheBreakpointItemsOfTheLinesState) {
  ASSERT_TRUE(tkfake::loadScript(
      capabilityWords({{"cms_fct_breakpoint_options", kLineAndAddressBreakpoints},
                       {"cms_fct_run_options", 0x06000000u}})));
  open(1);
  MenuScript menus;
  OrxSetModalScript(&MenuScript::answer, &menus);
  mouse(ORX_INPUT_BUTTON_DOWN, 2, yOf(14), ORX_BUTTON_RIGHT);
  mouse(ORX_INPUT_BUTTON_UP, 2, yOf(14), ORX_BUTTON_RIGHT);
  // No breakpoint at the line: set only.
  ASSERT_EQ(menus.shown.size(), 1u);
  EXPECT_EQ(menus.shown[0], (std::vector<unsigned long>{2508, 2509, 2301, 2309}));
  EXPECT_EQ(layout().cursorLine, 14);
  // An enabled one there: delete and disable; the chosen item is the view's
  // command.
  ASSERT_TRUE(tkfake::loadScript("once dbs_bkpt_get_next_changed 0 5 16384\n"
                                 "once dbs_bkpt_get_next_changed 0 0 0\n"
                                 "once dbs_bkpt_query_params 0 5 0 0 1 5 0 1 14\n"));
  process_->breakpointList()->takeChangedBreakpoints(0);
  menus.choose = 2310;
  mouse(ORX_INPUT_BUTTON_DOWN, 2, yOf(14), ORX_BUTTON_RIGHT);
  mouse(ORX_INPUT_BUTTON_UP, 2, yOf(14), ORX_BUTTON_RIGHT);
  ASSERT_EQ(menus.shown.size(), 2u);
  EXPECT_EQ(menus.shown[1], (std::vector<unsigned long>{2508, 2509, 2301, 2310, 2922}));
  EXPECT_EQ(callCount("dba_bkpt_clear(handle=0, token=36, count=1, id=5)"), 1u);
  OrxSetModalScript(nullptr, nullptr);
}

TEST_F(SourceInput, TheTextMenuNeedsAWordAndDropsWhatTheEngineCannotDo) {
  open(1);
  MenuScript menus;
  OrxSetModalScript(&MenuScript::answer, &menus);
  // On a blank: no word, no menu, a beep.
  const DWORD beeps = OrxMessageBeepCount();
  mouse(ORX_INPUT_BUTTON_DOWN, xOf(18), yOf(12), ORX_BUTTON_RIGHT);
  mouse(ORX_INPUT_BUTTON_UP, xOf(18), yOf(12), ORX_BUTTON_RIGHT);
  EXPECT_TRUE(menus.shown.empty());
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  mouse(ORX_INPUT_BUTTON_DOWN, xOf(15), yOf(12), ORX_BUTTON_RIGHT);
  mouse(ORX_INPUT_BUTTON_UP, xOf(15), yOf(12), ORX_BUTTON_RIGHT);
  ASSERT_EQ(menus.shown.size(), 1u);
  EXPECT_EQ(menus.shown[0], (std::vector<unsigned long>{2931, 2932, 2933, 2935, 2936, 2937}));
  EXPECT_EQ(control().selectionText, "ALPHA");
  OrxSetModalScript(nullptr, nullptr);
}

} // namespace
