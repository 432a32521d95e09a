// The go-to-line dialog: the digit it opens with, typing that takes only
// digits, and the number its text is read as.
#include "dialog_fixture.hpp"
#include "views/go_to_line_dialog.hpp"

#include <icontrol.hpp>

#include <string>
#include <vector>

namespace {

// Drives the go-to-line dialog while its modal loop runs. Each windowed test sets a driver first,
// because open() returns after the dialog has closed; the driver works the dialog, copies what it
// sees into locals and sends a closing command, and the checks follow. The reading of the text as
// a number is tested apart, without a window.
class GoToLine : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords());
  }
  int open(const std::string &text) {
    return manager_->openProgramViewTextDialog(IWindow::desktopWindow(), nullptr, text);
  }
};

TEST_F(GoToLine, TheDigitTypedInTheSourceIsExtendedAndLettersBeep) {
  std::string before, after;
  DWORD letterBeeps = 0;
  modal::driver() = [&](HWND window) {
    GoToLineDialog &dialog = modal::dialogOf<GoToLineDialog>(window);
    HWND field = dialog.numberField().handle();
    before = dialog.numberField().text();
    SendMessageA(field, WM_CHAR, '2', 0);
    // Counted after the accepted '2', so the difference covers the four refused characters alone;
    // the minus is among them, though lineNumber() can read one.
    const DWORD beeps = OrxMessageBeepCount();
    for (const char letter : {'x', 'Q', ' ', '-'})
      SendMessageA(field, WM_CHAR, static_cast<WPARAM>(letter), 0);
    letterBeeps = OrxMessageBeepCount() - beeps;
    SendMessageA(field, WM_CHAR, '0', 0);
    after = dialog.numberField().text();
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open("7"), 1);
  EXPECT_EQ(before, "7");
  // "7" grows to "72" and then "720", the refused characters leaving no trace between.
  EXPECT_EQ(after, "720");
  EXPECT_EQ(letterBeeps, 4u);
}

TEST_F(GoToLine, TheBreakpointButtonSitsBetweenOkAndCancelAndWithoutAViewOnlyCloses) {
  std::vector<unsigned long> ids;
  modal::driver() = [&](HWND window) {
    GoToLineDialog &dialog = modal::dialogOf<GoToLineDialog>(window);
    for (int i = 0; i < dialog.pushButtonCount(); ++i)
      ids.push_back(dialog.pushButton(i)->id());
    modal::command(window, GoToLineDialog::breakpointId);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open("3"), 1);
  EXPECT_EQ(ids, (std::vector<unsigned long>{16010, 16033, 2, 16007}));
}

TEST(GoToLineNumber, TheTextReadsAsADecimalNumber) {
  // Reading stops at the first character that does not fit: "12ab34" gives 12, and " - 5" gives 0
  // because a blank parts the sign from its digit. Too large a number is held at INT32_MAX.
  const std::pair<const char *, int32_t> cases[] = {
      {"", 0},      {"abc", 0},  {"42", 42},     {"  17", 17},
      {"+8", 8},    {"-3", -3},  {"12ab34", 12}, {"99999999999", INT32_MAX},
      {"0012", 12}, {" - 5", 0}, {"\t9", 9}};
  for (const auto &[text, line] : cases)
    EXPECT_EQ(GoToLineDialog::lineNumber(text), line) << '"' << text << '"';
}

} // namespace
