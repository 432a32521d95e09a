// The help binding: one help manager for the process, kept on the window
// the user works in, loaded once with the engine's help file; and the
// notice dialog for help the help system has nothing for.
#include "capability_script.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/help_notice_dialog.hpp"
#include "modal_driver.hpp"
#include "services/help_support.hpp"
#include "sui_fixture.hpp"
#include "windows/list_container_base.hpp"

#include <helpmgr.hpp>
#include <iframe.hpp>
#include <ihandler.hpp>
#include <iwindow_dump.hpp>

#include <algorithm>
#include <functional>

namespace {

// Checks the help binding through the fake help manager's call log and the count of engine calls.
// The frames get a HelpSupportHandler, and activations or help requests sent to them create the
// manager, associate it with the frame and have the help file loaded. With no file named, the same
// requests lead to the notice dialog, which a modal driver inspects and closes. The binding
// belongs to the process and not to a handler, so it has to be forgotten between tests.
class Help : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The binding and the log outlive a test, so both are emptied before the control is made;
    // otherwise the counts below would include an earlier test's calls.
    forgetHelpSupport();
    HelpManager::resetAnswers();
    HelpManager::callLog().clear();
    ::unsetenv("HELP");
    make({});
    connect();
    modal::start();
  }
  void TearDown() override {
    forgetHelpSupport();
    ::unsetenv("HELP");
    // Drivers capture a test's locals by reference, so one left unused must not outlive the test.
    modal::driver() = nullptr;
    ControlTest::TearDown();
  }
  void helpFile(const std::string &name) {
    // The capability words are loaded along with the file name, so a test can change the name
    // halfway. The call counts run on across such a reload.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() + helpFileAnswer(name)));
  }
  static void activate(IFrameWindow &frame, unsigned state) {
    SendMessageA(frame.handle(), WM_ACTIVATE, state, 0);
  }
  static size_t logged(const std::string &line) {
    // Compares whole lines, so "addLibraries " with its trailing blank matches just the line for
    // an empty name.
    const auto &log = HelpManager::callLog();
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
  }
  IFrameWindow first{16650, IWindow::desktopWindow(), nullptr};
  IFrameWindow second{16651, IWindow::desktopWindow(), nullptr};
};

TEST_F(Help, ADeactivationAssociatesButDoesNotActivate) {
  helpFile("dbg.chm");
  HelpManager::setHtmlHelp(true);
  HelpSupportHandler a(control_->services(), &first), b(control_->services(), &second);
  // State 0 is a deactivation. It is enough to create the manager for frame 16650, yet must not
  // make that frame the active help window.
  activate(first, 0);
  ASSERT_FALSE(HelpManager::callLog().empty());
  EXPECT_EQ(HelpManager::callLog().front(), "HelpManager frame 16650 " +
                                                std::string(control_->resourceLibrary()->name()) +
                                                " 15200 15151");
  EXPECT_EQ(logged("setActiveWindow frame 16650 frame 16650"), 0u);
  activate(second, 1);
  // The manager exists by now, so the second frame is associated with it instead of getting one of
  // its own.
  EXPECT_EQ(logged("setAssociatedWindow frame 16651"), 1u);
  EXPECT_EQ(logged("setActiveWindow frame 16651 frame 16651"), 1u);
  // A help request counts as an activation.
  SendMessageA(first.handle(), WM_HELP, 0, 0);
  EXPECT_EQ(logged("setActiveWindow frame 16650 frame 16650"), 1u);
  // One help manager for the process.
  EXPECT_EQ(std::count_if(HelpManager::callLog().begin(), HelpManager::callLog().end(),
                          [](const std::string &l) { return l.rfind("HelpManager ", 0) == 0; }),
            1);
}

TEST_F(Help, TheHelpFileIsAskedForUntilTheEngineNamesOne) {
  helpFile("");
  HelpSupportHandler a(control_->services(), &first);
  activate(first, 1);
  // Kept as a baseline, since the first activation may ask more than once. From here an activation
  // adds one call for as long as the name is empty.
  const size_t asked = callCount("dbs_get_help_filename");
  EXPECT_GE(asked, 1u);
  activate(first, 1);
  EXPECT_EQ(callCount("dbs_get_help_filename"), asked + 1);
  EXPECT_EQ(logged("addLibraries "), 0u);
  helpFile("dbg.hlp");
  HelpManager::setHtmlHelp(true); // added without a search
  activate(first, 1);
  activate(first, 1);
  // One of the two calls came from the activation with the empty name, the other from the first
  // activation after dbg.hlp was named. The last activation adds none, because the library is
  // loaded.
  EXPECT_EQ(callCount("dbs_get_help_filename"), asked + 2);
  EXPECT_EQ(logged("addLibraries dbg.hlp"), 1u);
}

TEST_F(Help, WithoutHtmlHelpTheFileMustBeOnTheHelpPath) {
  const std::filesystem::path folder = testPath("help");
  std::filesystem::create_directories(folder);
  storeBytes(folder / "found.hlp", {'h'});
  struct Case {
    const char *name;
    bool added;
  };
  for (const Case &c : {Case{"found.hlp", true}, Case{"missing.hlp", false}}) {
    SCOPED_TRACE(c.name);
    // Whether the file was loaded or given up on is remembered for the process, so without this
    // the second case would inherit the outcome of the first.
    forgetHelpSupport();
    HelpManager::callLog().clear();
    helpFile(c.name);
    ::setenv("HELP", ("/nowhere:" + folder.string()).c_str(), 1);
    HelpSupportHandler a(control_->services(), &first);
    activate(first, 1);
    // Taken after the first activation, so that the check below measures the second one alone.
    const size_t asked = callCount("dbs_get_help_filename");
    activate(first, 1); // given up or done: not asked again
    EXPECT_EQ(callCount("dbs_get_help_filename"), asked);
    // Added under the name the engine gave, not the path found.
    EXPECT_EQ(logged(std::string("addLibraries ") + c.name), c.added ? 1u : 0u);
  }
}

// Without a help file F1 (a help request) and the frames' help items answer
// with the notice, which names the README, and ask the help manager nothing.
TEST_F(Help, WithoutAHelpFileHelpSaysWhereTheHelpIs) {
  helpFile("");
  HelpSupportHandler a(control_->services(), &first);
  std::string tree;
  modal::driver() = [&](HWND window) {
    // The tree is dumped while the notice is still up; command 16004 then closes it and lets the
    // SendMessageA below return.
    tree = OrxDumpWindowTree(window);
    SendMessageA(window, WM_COMMAND, 16004, 0);
    return ORX_MODAL_PENDING;
  };
  SendMessageA(first.handle(), WM_HELP, 0, 0);
  // The driver is gone once a modal loop has taken it, so an empty one proves that the notice was
  // shown.
  EXPECT_TRUE(modal::driver() == nullptr) << "no notice came";
  EXPECT_NE(tree.find("README.md"), std::string::npos) << tree;
  EXPECT_FALSE(helpInstalled());
  EXPECT_EQ(logged("setActiveWindow frame 16650 frame 16650"), 0u);
}

TEST_F(Help, HelpWithNothingBehindItShowsTheNoticeOverTheWindow) {
  helpFile("");
  DialogManager manager(control_->services());
  // A dialog that puts itself on the manager's stack, so that it is the top dialog when the help
  // request arrives. It is popped by hand at the end, before it is destroyed.
  struct Below : DebuggerDialog {
    explicit Below(DialogManager &m)
        : DebuggerDialog(m.services(), 16650, IWindow::desktopWindow(), nullptr, 16650) {
      m.pushDialog(this);
    }
  } below(manager);
  // Both ways out are tried: the notice's own button 16004, and 2, the standard cancel command.
  for (unsigned long answer : {16004ul, 2ul}) {
    SCOPED_TRACE(answer);
    std::string tree;
    // Starts as true so that a driver that did not run fails the check below. It turns false when
    // the top dialog is still the one underneath, meaning the notice is owned by that window
    // without being pushed on the stack.
    bool onTheStack = true;
    IWindow *owner = nullptr;
    modal::driver() = [&](HWND window) {
      tree = OrxDumpWindowTree(window);
      onTheStack = manager.topDialog() != &below;
      owner = IWindow::windowWithHandle(GetWindow(window, GW_OWNER));
      SendMessageA(window, WM_COMMAND, answer, 0);
      return ORX_MODAL_PENDING;
    };
    const LRESULT handled = SendMessageA(below.handle(), IHELP_UNDEFINED, 0, 0);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(modal::driver() == nullptr) << "no modal loop ran";
    EXPECT_FALSE(onTheStack);
    EXPECT_EQ(owner, &below);
    // The group of four lines and the two buttons, no Help.
    for (int line = 16516; line <= 16519; ++line)
      EXPECT_NE(tree.find("id=" + std::to_string(line)), std::string::npos) << tree;
    EXPECT_NE(tree.find("text=\"" + resourceText(16516) + "\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("IPushButton id=16004"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("IPushButton id=16007"), std::string::npos) << tree;
    EXPECT_EQ(manager.topDialog(), &below);
  }
  manager.popDialog();
}

TEST_F(Help, TheNoticeClosesOnlyOnItsTwoCommands) {
  helpFile("");
  std::vector<bool> handled;
  modal::driver() = [&](HWND window) {
    // Neither command may end the notice. The visibility is read after both, before 16004 closes
    // it.
    for (unsigned long id : {16010ul, 16007ul})
      SendMessageA(window, WM_COMMAND, id, 0);
    handled.push_back(IsWindowVisible(window) != FALSE);
    SendMessageA(window, WM_COMMAND, 16004, 0);
    return ORX_MODAL_PENDING;
  };
  // The constructor runs the modal loop itself, so the driver has to be set beforehand and the
  // result can be read straight after.
  HelpNoticeDialog notice(control_->services(), nullptr);
  EXPECT_EQ(handled, std::vector<bool>{true});
  EXPECT_EQ(notice.result(), 16004);
}

// The notice's four lines read as a paragraph, one below the other, and the
// dialog is no wider than the screen (side by side they ran past its edge).
TEST_F(Help, TheNoticesLinesStandOneBelowTheOther) {
  helpFile("");
  std::vector<RECT> lines;
  RECT dialog{};
  // A std::function, because the lambda calls itself to reach lines nested in a group. Lines are
  // gathered in sibling order, and the comparison of neighbours below relies on that order.
  const std::function<void(HWND)> collect = [&](HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(child);
      if (id >= 16516 && id <= 16519) {
        RECT r{};
        GetWindowRect(child, &r);
        lines.push_back(r);
      }
      collect(child);
    }
  };
  modal::driver() = [&](HWND window) {
    GetWindowRect(window, &dialog);
    collect(window);
    SendMessageA(window, WM_COMMAND, 16004, 0);
    return ORX_MODAL_PENDING;
  };
  HelpNoticeDialog notice(control_->services(), nullptr);
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].left, lines[0].left) << i;
    // A line may touch the one above but not overlap it: with a bottom of 40 above, a top of 40
    // passes and 39 fails.
    EXPECT_GE(lines[i].top, lines[i - 1].bottom) << i;
  }
  EXPECT_LE(dialog.right - dialog.left, GetSystemMetrics(SM_CXSCREEN));
}

} // namespace

namespace {

// What reaches a window as help requests.
class HelpCatcher : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() != WM_HELP)
      return false;
    // Copied, because the sender's structure need not outlive the message.
    requests.push_back(*reinterpret_cast<const HELPINFO *>(event.parameter2()));
    return true;
  }
  std::vector<HELPINFO> requests;
};

TEST_F(Help, AListsHelpRequestReachesItsOwnerWithTheListsId) {
  // Set on the frame and not on the list, so 4711 in the request shows that the context id was
  // looked up from the owner's side.
  SetWindowContextHelpId(first.handle(), 4711);
  HelpCatcher catcher;
  catcher.handleEventsFor(&first);
  ListContainerBase list(16652, &first, &first, IRectangle(IPoint(0, 0), IPoint(200, 100)));
  // The container's help request, as F1 on it makes it.
  list.sendEvent(IContainerControl::helpEvent);
  // Detached here because the frame is a fixture member and outlives this local handler.
  catcher.stopHandlingEventsFor(&first);
  ASSERT_EQ(catcher.requests.size(), 1u);
  const HELPINFO &info = catcher.requests[0];
  EXPECT_EQ(info.cbSize, sizeof(HELPINFO));
  EXPECT_EQ(info.iContextType, HELPINFO_WINDOW);
  EXPECT_EQ(info.iCtrlId, 16652);
  EXPECT_EQ(info.hItemHandle, list.handle());
  EXPECT_EQ(info.dwContextId, 4711u);
}

} // namespace
