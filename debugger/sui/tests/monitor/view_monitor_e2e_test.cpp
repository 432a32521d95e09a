// From a stopped program view to the program monitor: command 2401 with
// "total" selected opens the monitor expression dialog; the program
// destination chosen in it opens the program monitor, which shows "total"
// with its value; a value edited in place goes to the engine and the next
// reply's value appears.
#include "dialogs/dialog_manager.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitor/view_monitor_fixture.hpp"
#include "monitors/monitor_expression_dialog.hpp"
#include "monitors/monitor_model.hpp"
#include "monitors/program_monitor_window.hpp"

#include <icontrol.hpp>
#include <iwindow_dump.hpp>

namespace {

class ViewToMonitor : public ViewOwnedMonitors {
protected:
  void SetUp() override {
    ViewOwnedMonitors::SetUp();
    ASSERT_FALSE(HasFailure());
    fakes::calls().clear();
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    ViewOwnedMonitors::TearDown();
  }
};
;

// Chooses the program destination and presses OK.
int chooseProgramMonitor(const ORX_MODAL_INFO *info, void *) {
  auto *dialog = dynamic_cast<MonitorExpressionDialog *>(IWindow::windowWithHandle(info->window));
  if (dialog == nullptr)
    return 2;
  dialog->destinationButton(2)->select();
  PostMessageA(info->window, WM_COMMAND, MonitorExpressionDialog::okId, 0);
  return ORX_MODAL_PENDING;
}

TEST_F(ViewToMonitor, Command2401OpensTheProgramMonitorAndAnEditedValueComesBack) {
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  SourceTextControl &text = view_->page(0)->control();
  text.selectionLine = 0;
  text.selectionText = "total";
  ASSERT_TRUE(view_->handleCommand(2401));
  ASSERT_EQ(fakes::calls(),
            (std::vector<std::string>{"openMonitorExpressionDialog(total,P,0,Source,1)"}));
  // The dialog the command asks for, answered as the user would.
  OrxSetModalScript(chooseProgramMonitor, nullptr);
  nextReply(5, MONTYPE_PROGRAM, MONCHG_NEW, "monnode 1 5 0 3 \"total\" \"41\" 1 0\n");
  {
    // The tests' recording manager: the dialog registers with it.
    MonitorExpressionDialog dialog(*view_, "total", "P", 0, "Source", 1, control_->services(),
                                   *control_->dialogManager());
    EXPECT_EQ(MonitorExpressionDialog::lastMonitorExpression(), "total");
  }
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_EQ(callCount("dba_mon_open(handle=0, token=10, expression=\"total\", word4=1, part=5, "
                      "line=0, view=1, word7=0, byte8=0, word9=0, flag10=0, flag11=0,"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
  MonitorEntry *entry = monitorModelOf(*process_)->findEntry(5);
  ASSERT_NE(entry, nullptr);
  auto *container = dynamic_cast<MonitorContainer *>(entry->windowListener());
  ASSERT_NE(container, nullptr);
  auto *monitor = dynamic_cast<ProgramMonitorWindow *>(&container->owner());
  ASSERT_NE(monitor, nullptr);
  const std::string tree = OrxDumpWindowTree(monitor->handle(), true);
  EXPECT_NE(tree.find("item \"total\t41        \t"), std::string::npos) << tree;

  // In place: Enter on the row opens the value field; the new value is
  // sent with token 12 and the reply's value is shown.
  container->setCursor(container->rows()[0]);
  container->sendEvent(IContainerControl::enterEvent,
                       reinterpret_cast<unsigned long>(container->rows()[0]));
  ASSERT_NE(container->editWindow(), nullptr);
  container->editWindow()->setText("42");
  nextReply(5, MONTYPE_PROGRAM, MONCHG_VALUES, "monnode 1 5 0 3 \"total\" \"42\" 1 0\n");
  monitortest::press(container->editWindow()->handle(), VK_RETURN);
  EXPECT_EQ(callCount("dba_mon_set_value(handle=0, token=12, monitor=5, node=1, word=1, "
                      "value=\"42\")"),
            1u);
  const std::string after = OrxDumpWindowTree(monitor->handle(), true);
  EXPECT_NE(after.find("item \"total\t42        \t"), std::string::npos) << after;
  EXPECT_TRUE(boxes().empty());
}

} // namespace
