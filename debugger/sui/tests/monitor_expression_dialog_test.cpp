// The monitor expression dialog: the expression it starts with, its limit,
// the destinations preselected from the monitor defaults, and what OK,
// Monitor and Cancel do.
#include "capability_script.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/dialog_manager.hpp"
#include "idle_program_view.hpp"
#include "modal_driver.hpp"
#include "monitors/monitor_expression_dialog.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icontrol.hpp>

namespace {

// A view that records what it is asked to monitor and answers RESULT.
class MonitoringView : public IdleProgramView {
public:
  // The destination is kept as a plain number so it can be compared with the index of the dialog's
  // destination button. The owner is kept only to be compared with null, since the dialog is gone
  // when the test looks at it.
  struct Call {
    int destination;
    int32_t line;
    std::string expression;
    IWindow *owner;
  };
  std::vector<Call> calls;
  // With 1 the request counts as done and OK closes the dialog; with 0 it counts as failed and the
  // dialog stays open.
  int result = 1;
  // A null expression is recorded as an empty string, so the recorded calls do not tell the two
  // apart.
  int monitorExpression(MonitorKind destination, int32_t line, const std::string *expression,
                        IWindow *owner) override {
    calls.push_back(
        {static_cast<int>(destination), line, expression != nullptr ? *expression : "", owner});
    return result;
  }
};

MonitorExpressionDialog &monitorExpressionDialogOf(HWND window) {
  return modal::dialogOf<MonitorExpressionDialog>(window);
}

class MonitorExpression : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The last expression belongs to the class and outlives each dialog, so without this a test
    // could start with text left by an earlier one.
    MonitorExpressionDialog::lastMonitorExpression().clear();
  }
  // The fourth destination depends on bit 28 of this capability word; with an empty map its button
  // is not created.
  void withStorage(bool storage) {
    engine(capabilityWords(
        storage ? std::map<std::string, uint32_t>{{"cms_fct_windows_options", 1u << 28}}
                : std::map<std::string, uint32_t>{}));
  }
  int open(const std::string &expression) {
    return manager_->openMonitorDialog16200(view_, expression, "main.c", 12, "Source", 3);
  }
  MonitoringView view_;
};

TEST_F(MonitorExpression, WithoutASelectionTheLastExpressionIsShownSelected) {
  withStorage(false);
  MonitorExpressionDialog::lastMonitorExpression() = "count";
  std::string shown, selected;
  unsigned long limit = 0;
  // The driver runs while the dialog is open. Everything to be checked is copied out into local
  // variables, because the dialog no longer exists once open returns.
  modal::driver() = [&](HWND window) {
    MonitorExpressionDialog &d = monitorExpressionDialogOf(window);
    shown = d.expressionField().text();
    selected = d.expressionField().selectedText();
    limit = d.expressionField().limit();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  // The return value is 1 for Cancel as it is for OK, so whether something was monitored has to be
  // read from the view's calls.
  EXPECT_EQ(open(""), 1);
  EXPECT_EQ(shown, "count");
  EXPECT_EQ(selected, "count");
  EXPECT_EQ(limit, 256u);
  EXPECT_TRUE(view_.calls.empty());
}

TEST_F(MonitorExpression, A257thCharacterCannotBeTyped) {
  withStorage(false);
  size_t length = 0;
  modal::driver() = [&](HWND window) {
    MonitorExpressionDialog &d = monitorExpressionDialogOf(window);
    const HWND field = d.expressionField().handle();
    // The characters go through the field one by one, as typing does, so its limit applies.
    // Whether the starting "x" is replaced or kept, 257 more characters are enough to reach 256.
    for (int i = 0; i < 257; ++i)
      SendMessageA(field, WM_CHAR, 'a', 0);
    length = d.expressionField().text().size();
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open("x"), 1);
  EXPECT_EQ(length, 256u);
}

TEST_F(MonitorExpression, TheDefaultsChooseTheDestination) {
  struct Case {
    uint32_t defaults;
    bool storage;
    int selected; // -1: none
  };
  // The bits 0x20, 0x40, 0x80 and 0x100 stand for buttons 0 to 3, so 0x84 selects button 2 through
  // its 0x80. In the last case 0x100 asks for a button that is not there, and no other one is
  // selected in its place.
  const Case cases[] = {
      {0x84, false, 2}, {0x20, false, 0}, {0x40, false, 1}, {0x100, true, 3}, {0x100, false, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.defaults);
    withStorage(c.storage);
    control_->settingsManager->monitorDialogSettings(true).choices = c.defaults;
    int selected = -1;
    bool storageShown = false;
    modal::driver() = [&](HWND window) {
      MonitorExpressionDialog &d = monitorExpressionDialogOf(window);
      // A button may be null, as button 3 is without the capability, so each is tested before use.
      for (int i = 0; i < 4; ++i)
        if (d.destinationButton(i) != nullptr && d.destinationButton(i)->isSelected())
          selected = i;
      storageShown = d.destinationButton(3) != nullptr;
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
    EXPECT_EQ(open("a"), 1);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(storageShown, c.storage);
  }
}

TEST_F(MonitorExpression, OkMonitorsInTheChosenDestinationAndCloses) {
  withStorage(false);
  // Called again only when OK left the dialog open.
  int turns = 0;
  modal::driver() = [&](HWND window) {
    if (++turns > 1) {
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    }
    // The default is button 2, so a destination of 0 in the recorded call shows that this choice
    // was used.
    monitorExpressionDialogOf(window).destinationButton(0)->select();
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open("total"), 1);
  EXPECT_EQ(turns, 1);
  ASSERT_EQ(view_.calls.size(), 1u);
  EXPECT_EQ(view_.calls[0].destination, 0);
  EXPECT_EQ(view_.calls[0].line, 12);
  EXPECT_EQ(view_.calls[0].expression, "total");
  EXPECT_NE(view_.calls[0].owner, nullptr);
  // OK also stores the expression as the one offered the next time the dialog opens without a
  // selection.
  EXPECT_EQ(MonitorExpressionDialog::lastMonitorExpression(), "total");
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(MonitorExpression, AFailedMonitorKeepsTheDialogWithItsButtons) {
  withStorage(false);
  view_.result = 0;
  std::vector<bool> enabled;
  std::string kept;
  modal::driver() = [&](HWND window) {
    MonitorExpressionDialog &d = monitorExpressionDialogOf(window);
    // The command has been handled when this call returns, so the buttons and the text can be read
    // directly, and the view's answer can be changed for the next command.
    modal::command(window, 16010);
    for (int i = 0; i < d.pushButtonCount(); ++i)
      enabled.push_back(d.pushButton(i)->isEnabled());
    kept = d.expressionField().text();
    // Monitor keeps the dialog open even when it succeeds.
    view_.result = 1;
    modal::command(window, 16009);
    // Monitor left the dialog open, so Cancel is needed to end it.
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(open("bad +"), 1);
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(kept, "bad +");
  ASSERT_EQ(view_.calls.size(), 2u);
  // No destination was chosen here, so the second request goes to button 2 from the default
  // options.
  EXPECT_EQ(view_.calls[1].destination, 2);
}

// The text of the child of WINDOW (at any depth) with ID.
std::string childText(IWindow &window, unsigned long id) {
  // The search goes depth first, and the first control with the id decides, even if its text is
  // empty.
  for (IWindow *child : window.children()) {
    if (auto *control = dynamic_cast<IControl *>(child); control != nullptr && child->id() == id)
      return control->text();
    // An empty result from below counts as not found, and the search goes on with the next child.
    const std::string deeper = childText(*child, id);
    if (!deeper.empty())
      return deeper;
  }
  return {};
}

TEST_F(MonitorExpression, TheContextShowsThePartTheLineTheViewAndTheThread) {
  withStorage(false);
  std::vector<std::string> values, labels;
  modal::driver() = [&](HWND window) {
    MonitorExpressionDialog &d = monitorExpressionDialogOf(window);
    for (unsigned long id : {16210UL, 16212UL, 16214UL, 16216UL})
      values.push_back(childText(d, id));
    for (unsigned long id : {16209UL, 16211UL, 16213UL, 16215UL})
      labels.push_back(childText(d, id));
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  // Each value is different, so two fields filled in the wrong order would show. The numbers 47
  // and 9 come back as text.
  EXPECT_EQ(manager_->openMonitorDialog16200(view_, "x", "PART1", 47, "Disassembly", 9), 1);
  EXPECT_EQ(values, (std::vector<std::string>{"PART1", "47", "Disassembly", "9"}));
  // The labels of the line and the view carry each other's text numbers.
  EXPECT_EQ(labels, (std::vector<std::string>{"Part:", "Line:", "View:", "Thread:"}));
}

} // namespace
