// The number entry dialog: the prompt naming the range, the digit strings it
// takes, and the accepted value written only on a valid confirmation.
#include "dialog_fixture.hpp"
#include "dialogs/number_entry_dialog.hpp"
#include "services/error_reporting.hpp"

#include <icontrol.hpp>

#include <string>
#include <vector>

namespace {

class NumberEntry : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords());
  }
  // Opens the dialog for RANGE; DRIVE runs inside, then Cancel ends it
  // unless DRIVE did.
  void run(NumberEntryValue &value, NumberRange range,
           const std::function<void(NumberEntryDialog &, HWND)> &drive) {
    // The driver holds DRIVE by reference, so it may run only while this call is active. The
    // Cancel is sent even after DRIVE has confirmed; the tests still read 16010 then, so the first
    // answer stands.
    modal::driver() = [&](HWND window) {
      drive(modal::dialogOf<NumberEntryDialog>(window), window);
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
    // The opener answers 1 however the dialog ended, and an empty stack shows that it was taken
    // off again. The outcome has to be read from VALUE and lastModalAnswer().
    EXPECT_EQ(manager_->openNumberEntryDialog(control_.get(), value, range), 1);
    EXPECT_EQ(manager_->stackDepth(), 0u);
  }
};

TEST_F(NumberEntry, TakesOnlyDigitStringsWithinTheRange) {
  struct Case {
    std::string text;
    bool taken;
    int32_t number;
  };
  // The range is 1 to 10, so 0 and 11 lie just outside. 4294967301 is 2^32 + 5 and would pass as 5
  // if it were cut to 32 bits; the twenty nines do not fit in 64 bits either.
  const std::vector<Case> cases = {
      {"0", false, 0},
      {"11", false, 0},
      {"", false, 0},
      {"-3", false, 0},
      {"1", true, 1},
      {"10", true, 10},
      {"007", true, 7},
      {" 5", false, 0},
      {"5x", false, 0},
      {"+5", false, 0},
      {"99999999999999999999", false, 0},
      {"4294967301", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    OrxResetMessageBoxes();
    // No accepted case gives -1, so finding it afterwards proves that nothing was written.
    NumberEntryValue value{3, -1};
    std::string kept;
    run(value, {1, 10}, [&](NumberEntryDialog &d, HWND window) {
      d.field().setText(c.text.c_str());
      modal::command(window, 16010);
      // Read inside the driver, while the dialog still exists, to show that a refusal leaves the
      // typed text alone.
      kept = d.field().text();
    });
    const auto shown = boxes();
    if (c.taken) {
      EXPECT_EQ(value.accepted, c.number);
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(lastModalAnswer(), 16010);
    } else {
      EXPECT_EQ(value.accepted, -1);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, resourceText(16563));
      EXPECT_EQ(lastModalAnswer(), 2) << "a refused text closed the dialog";
      EXPECT_EQ(kept, c.text);
    }
  }
}

TEST_F(NumberEntry, ThePromptNamesTheRangeAndTheFieldHoldsTheCurrentValueSelected) {
  NumberEntryValue value{12, 0};
  std::string prompt, field, selected;
  bool focused = false;
  run(value, {1, 25}, [&](NumberEntryDialog &d, HWND) {
    focused = d.field().hasFocus();
    prompt = d.prompt().text();
    field = d.field().text();
    selected = d.field().selectedText();
  });
  EXPECT_EQ(prompt, resourceText(16561) + " (1-25)");
  EXPECT_EQ(field, "12");
  EXPECT_EQ(selected, "12");
  EXPECT_TRUE(focused);
  // A negative minimum is written signed.
  run(value, {-4, 7}, [&](NumberEntryDialog &d, HWND) { prompt = d.prompt().text(); });
  // The minus sign and the range's dash stand side by side: -4 to 7 reads "(-4-7)".
  EXPECT_TRUE(prompt.ends_with(" (-4-7)")) << prompt;
}

TEST_F(NumberEntry, ConfirmingUneditedGivesTheCurrentValueAndCancelKeepsTheAccepted) {
  NumberEntryValue value{6, 0};
  run(value, {1, 10}, [](NumberEntryDialog &, HWND window) { modal::command(window, 16010); });
  EXPECT_EQ(value.accepted, 6);
  EXPECT_EQ(lastModalAnswer(), 16010);

  // Current 6, accepted 9 and typed 2 all differ, so a Cancel that wrote either of the other two
  // would show.
  value = {6, 9};
  run(value, {1, 10}, [](NumberEntryDialog &d, HWND window) {
    d.field().setText("2");
    modal::command(window, 2);
  });
  EXPECT_EQ(value.accepted, 9);
  EXPECT_EQ(value.current, 6);
}

TEST_F(NumberEntry, HelpDoesNotEndTheDialog) {
  NumberEntryValue value{6, 0};
  run(value, {1, 10}, [&](NumberEntryDialog &, HWND window) { modal::command(window, 16007); });
  // The 2 comes from the Cancel that run sends last; a help button that closed the dialog would
  // have left another answer.
  EXPECT_EQ(lastModalAnswer(), 2) << "help ended the dialog";
  EXPECT_EQ(value.accepted, 0);
}

} // namespace
