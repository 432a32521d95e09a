// The product information: the HTML form first, then the integration
// library's, else the built-in dialog; and the start-up logo that closes
// itself after two seconds on the clock.
#include "dialog_fixture.hpp"
#include "dialogs/product_information_dialog.hpp"
#include "integrator.hpp"
#include "prodinfo.hpp"

#include <iwindow_dump.hpp>

namespace {

// The text of the window ID in a dump, or "(none)".
std::string dumpedText(const std::string &tree, unsigned long id) {
  // The spaces on both sides make the match exact: a search for 1644 can't stop at 16446.
  const std::string key = " id=" + std::to_string(id) + " ";
  const std::size_t at = tree.find(key);
  if (at == std::string::npos)
    return "(none)";
  const std::size_t start = tree.find("text=\"", at);
  // The end is found by the closing quote together with the next attribute, so a text that
  // contains quotes isn't cut short.
  const std::size_t end = tree.find("\" visible=", start);
  if (start == std::string::npos || end == std::string::npos)
    return "(none)";
  // text=" is 6 characters long. With start 10 and end 18, the text begins at 16 and is 18 - 10 -
  // 6 = 2 characters long, as for OK.
  return tree.substr(start + 6, end - start - 6);
}

class ProductInformation : public DialogTest {
protected:
  void SetUp() override {
    // DialogTest's start, with the windows' help library (asked once by the
    // first frame) answered.
    ControlTest::SetUp();
    // These parts and the help file's answer have to be in place before make(), which is why
    // DialogTest::SetUp can't simply be called first.
    fakes::parts().integrationParts = &programSessionParts();
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_help_filename 0 \"none.hlp\"\n"));
    make({});
    connect();
    manager_ = std::make_unique<DialogManager>(control_->services());
    modal::start();
    integrator::reset();
    // Both other forms start switched off, so a test gets the built-in dialog unless it asks for
    // something else.
    setProductInformationHTM(false);
    setProductInformationPHM(false);
    productInformationCalls().clear();
    unsetenv("DEBUG_WITHOUT_INTEGRATION");
    unsetenv("IPH.PROJECT");
  }
  void TearDown() override {
    // The two switches are shared by the whole program, not held by the fixture, so they are put
    // back for the tests that follow.
    setProductInformationHTM(false);
    setProductInformationPHM(false);
    unsetenv("IPH.PROJECT");
    integrator::reset();
    DialogTest::TearDown();
  }
  // The control object's integration, on.
  void integrationOn() {
    integrator::Answers answers;
    answers.enabled = true;
    integrator::setAnswers(answers);
    setenv("IPH.PROJECT", "proj", 1);
    control_->integration_ = std::make_unique<ProjectIntegration>(control_.get());
    // Drops the calls made during construction. The reset clears the answers too, so they are set
    // again, or the library would be off when the test begins.
    integrator::reset();
    integrator::setAnswers(answers);
  }
  // The product information log names the owner by window ID, unlike the library's log, which uses
  // the handle.
  std::string owner() const { return std::to_string(control_->id()); }
};

TEST_F(ProductInformation, TheHtmlFormComesFirst) {
  // All the forms are available here, so the single logged call proves the order of preference and
  // not just that the HTML form works.
  setProductInformationHTM(true);
  setProductInformationPHM(true);
  integrationOn();
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 1), 1);
  // The logged 0 is not the 1 passed in; it marks a call that doesn't come from the start-up logo,
  // which logs 1.
  EXPECT_EQ(productInformationCalls(),
            std::vector<std::string>{"showHTMProductInformation 0 " + owner()});
  EXPECT_TRUE(integrator::calls().empty());
  EXPECT_EQ(modal::loops(), 0);
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(ProductInformation, TheIntegrationsFormComesNextWhenOffered) {
  integrationOn();
  setProductInformationPHM(true);
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 0), 1);
  ASSERT_EQ(integrator::calls().size(), 1u);
  EXPECT_EQ(integrator::calls()[0].rfind("DLL_ProductInformation(", 0), 0u);
  // The mode follows the last quoted text, so searching from that closing quote can't match a 0
  // elsewhere in the arguments.
  EXPECT_NE(integrator::calls()[0].find("\", 0, "), std::string::npos) << integrator::calls()[0];
  EXPECT_EQ(modal::loops(), 0);
  // Not offered, or the library off: the built-in dialog.
  setProductInformationPHM(false);
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 1), 1);
  setProductInformationPHM(true);
  // Default answers leave the library disabled although the form is still offered. That is the
  // second way to reach the built-in dialog.
  integrator::Answers answers;
  integrator::setAnswers(answers);
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 1), 1);
  // One loop for each built-in dialog, and the library's call count stays at the one from the
  // first part.
  EXPECT_EQ(modal::loops(), 2);
  EXPECT_EQ(integrator::calls().size(), 1u);
}

TEST_F(ProductInformation, TheDialogShowsItsTextsAndTheBuildDate) {
  std::string tree;
  modal::driver() = [&](HWND window) {
    // The tree has to be dumped while the dialog is still on the screen, before the OK command
    // ends its loop.
    tree = OrxDumpWindowTree(window);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 0), 1);
  // The closed dialog stays with the manager until popDialog(), so its result can still be read
  // here.
  auto *dialog = dynamic_cast<ProductInformationDialog *>(manager_->topDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->result(), 16010);
  for (int id : {16443, 16445, 16447, 16448, 16449, 16450})
    EXPECT_EQ(dumpedText(tree, id), resourceText(id)) << id << "\n" << tree;
  // Checked apart from the other texts because the build date is appended to the resource text.
  EXPECT_EQ(dumpedText(tree, 16446), resourceText(16446) + " (Sep 25 1999)") << tree;
  // The logo shows the resource library's image, at its size.
  const std::string logo = "IBitmapControl id=16442 rect=(0,0)-(48,48)";
  EXPECT_NE(tree.find(logo), std::string::npos) << tree;
  EXPECT_EQ(dumpedText(tree, 16010), "OK") << tree;
  manager_->popDialog();
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(ProductInformation, TheDialogClosesWhileARequestIsPending) {
  control_->requestPending = 1;
  modal::driver() = [&](HWND window) {
    // SendMessageA returns only after the close has been handled, so the command posted after it
    // can't overtake it.
    SendMessageA(window, WM_CLOSE, 0, 0);
    // Reached only when the close was refused.
    PostMessageA(window, WM_COMMAND, 16010, 0);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 0), 1);
  control_->requestPending = 0;
  auto *dialog = dynamic_cast<ProductInformationDialog *>(manager_->topDialog());
  ASSERT_NE(dialog, nullptr);
  // If the close had been refused, the posted OK would have ended the dialog with 16010 instead,
  // so the result shows which of the two did it, and the test can't hang.
  EXPECT_EQ(dialog->result(), IFrameWindow::closedResult);
  manager_->popDialog();
  for (const std::string &line : modalLog())
    EXPECT_NE(line.rfind("beep", 0), 0u) << line;
}

TEST_F(ProductInformation, OtherCommandsLeaveItOpen) {
  bool openAfter = false;
  modal::driver() = [&](HWND window) {
    modal::command(window, 2);
    modal::command(window, 16007);
    // Read after the two other commands and before OK, so it shows whether either of them closed
    // the dialog.
    openAfter = IsWindowVisible(window) != FALSE;
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 1), 1);
  EXPECT_TRUE(openAfter);
}

TEST_F(ProductInformation, RefusedWhileAModalDialogIsOpen) {
  // -1 stands for a driver that never ran; a refused call gives 0.
  int inner = -1;
  modal::driver() = [&](HWND window) {
    inner = manager_->openProductInformation(control_.get(), 1);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProductInformation(control_.get(), 1), 1);
  EXPECT_EQ(inner, 0);
  // The refused call returned without starting a second loop.
  EXPECT_EQ(modal::loops(), 1);
}

TEST_F(ProductInformation, TheLogoClosesItselfAfterTwoSeconds) {
  // Both flags start at the value that fails, so a driver that never runs can't pass the test.
  bool earlyTimer = true, dueTimer = false;
  modal::driver() = [&](HWND window) {
    MSG message;
    OrxClockAdvance(1999);
    // The clock moves only when advanced: 1999 ms is one short of the limit, and one more makes
    // 2000. PM_NOREMOVE leaves the timer message in the queue, where the loop still needs it to
    // close the logo.
    earlyTimer = PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    OrxClockAdvance(1);
    dueTimer = PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    return ORX_MODAL_PENDING; // only the timer ends it
  };
  { StartupLogo logo(control_.get()); }
  EXPECT_FALSE(earlyTimer);
  EXPECT_TRUE(dueTimer);
  EXPECT_EQ(modal::loops(), 1);
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(ProductInformation, OkClosesTheLogoEarlier) {
  modal::driver() = [&](HWND window) {
    // Well before the two seconds, so the command closes the logo and not the timer.
    OrxClockAdvance(500);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  { StartupLogo logo(control_.get()); }
  EXPECT_EQ(modal::loops(), 1);
  // The timer went with the dialog.
  OrxClockAdvance(5000);
  MSG message;
  // A null window covers every window of the thread. At 5500 ms in all, a timer still alive would
  // be long overdue and show up here.
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(ProductInformation, TheLogoUsesTheOtherFormsInStartUpMode) {
  setProductInformationHTM(true);
  { StartupLogo logo(control_.get()); }
  // Here the HTML form logs 1, the start-up mode, where the ordinary command logs 0.
  EXPECT_EQ(productInformationCalls(),
            std::vector<std::string>{"showHTMProductInformation 1 " + owner()});
  // The HTML form would win again if it stayed on, and the integration's form would never be
  // reached.
  setProductInformationHTM(false);
  setProductInformationPHM(true);
  integrationOn();
  { StartupLogo logo(control_.get()); }
  ASSERT_EQ(integrator::calls().size(), 1u);
  EXPECT_NE(integrator::calls()[0].find("\", 1, "), std::string::npos) << integrator::calls()[0];
  EXPECT_EQ(modal::loops(), 0);
}

} // namespace
