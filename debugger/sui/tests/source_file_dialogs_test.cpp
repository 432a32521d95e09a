// The source file name dialogs: the renaming dialog applies a name once per
// change and takes every change back on Cancel; the prompt hands the entered
// name back or reports the cancel; Browse only where the engine offers it.
#include "capability_script.hpp"
#include "dialog_fixture.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/source_file_dialogs.hpp"
#include "modal_driver.hpp"

#include <icontrol.hpp>

#include <string>
#include <vector>

namespace {

// The view the renaming dialog renames: it records each name and refuses
// those in REFUSED.
class Renamer : public SourceFileRenamer {
public:
  // The name is noted before it is judged, so GIVEN also lists the attempts that were refused.
  bool renameSourceFile(const std::string &name) override {
    given.push_back(name);
    for (const std::string &bad : refused)
      if (bad == name)
        return false;
    return true;
  }
  std::vector<std::string> given, refused;
};

constexpr uint32_t kBrowse = 1u << 28;

// Searches by id, because a dialog without Browse has no such button at all rather than a disabled
// one.
bool hasButton(DebuggerDialog &dialog, unsigned long id) {
  for (int i = 0; i < dialog.pushButtonCount(); ++i)
    if (dialog.pushButton(i)->id() == id)
      return true;
  return false;
}

class SourceFileDialogs : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Starts with an engine that offers nothing, so a test that wants Browse has to script its bit
    // itself.
    engine(capabilityWords());
  }
  // Returns only when the dialog has ended. The function in modal::driver() plays the user
  // meanwhile, so it must be set before this call.
  int rename(const std::string &name) {
    return manager_->openProgramViewDialog16360(IWindow::desktopWindow(), nullptr, view_, name);
  }
  Renamer view_;
};

TEST_F(SourceFileDialogs, OkWithoutAChangeClosesAndRenamesNothing) {
  // Starts as true, so the check for a missing button can pass only if the driver really ran.
  bool browse = true;
  std::string shown;
  modal::driver() = [&](HWND window) {
    auto &dialog = modal::dialogOf<ViewFileNameDialog>(window);
    browse = hasButton(dialog, ViewFileNameDialog::browseId);
    shown = dialog.nameField().text();
    modal::command(window, DebuggerDialog::okId);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(rename("/src/a.c"), 1);
  EXPECT_EQ(modal::loops(), 1);
  EXPECT_EQ(shown, "/src/a.c");
  EXPECT_FALSE(browse) << "no general-functions bit 28";
  EXPECT_TRUE(view_.given.empty());
}

TEST_F(SourceFileDialogs, ApplyTwiceWithOneTextRenamesOnceAndCancelTakesItBack) {
  modal::driver() = [&](HWND window) {
    auto &dialog = modal::dialogOf<ViewFileNameDialog>(window);
    dialog.nameField().setText("/new/a.c");
    modal::command(window, ViewFileNameDialog::applyId);
    // The field still holds the name just applied, so the second Apply has nothing to do and the
    // view is not asked again.
    modal::command(window, ViewFileNameDialog::applyId);
    EXPECT_EQ(dialog.appliedName(), "/new/a.c");
    modal::command(window, DebuggerDialog::cancelId);
    return ORX_MODAL_PENDING;
  };
  rename("/src/a.c");
  // One call for the two Applies, and one from Cancel, which passes the opening name to the view
  // as an ordinary rename.
  EXPECT_EQ(view_.given, (std::vector<std::string>{"/new/a.c", "/src/a.c"}));
}

TEST_F(SourceFileDialogs, ARefusedNameKeepsTheDialogOpen) {
  // The opening name is refused as well, so that taking a change back can fail later in the test.
  view_.refused = {"/bad/a.c", "/src/a.c"};
  bool stayed = false, stayedOnCancel = false;
  modal::driver() = [&](HWND window) {
    auto &dialog = modal::dialogOf<ViewFileNameDialog>(window);
    dialog.nameField().setText("/bad/a.c");
    modal::command(window, DebuggerDialog::okId);
    stayed = IsWindowVisible(window) != FALSE;
    // Applied, then the opening name is refused on Cancel: still open.
    view_.refused = {"/src/a.c"};
    modal::command(window, ViewFileNameDialog::applyId);
    modal::command(window, DebuggerDialog::cancelId);
    stayedOnCancel = IsWindowVisible(window) != FALSE;
    // With nothing refused any more the second Cancel can restore the opening name and close the
    // dialog. Without this the dialog would stay open.
    view_.refused.clear();
    modal::command(window, DebuggerDialog::cancelId);
    return ORX_MODAL_PENDING;
  };
  rename("/src/a.c");
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(stayedOnCancel);
  // In order: OK refused, Apply accepted, Cancel refused, Cancel accepted. The failed restore is
  // tried again in full, so "/src/a.c" appears twice.
  EXPECT_EQ(view_.given,
            (std::vector<std::string>{"/bad/a.c", "/bad/a.c", "/src/a.c", "/src/a.c"}));
}

TEST_F(SourceFileDialogs, ThePromptHandsTheEnteredNameBack) {
  std::string label, shown;
  modal::driver() = [&](HWND window) {
    auto &dialog = modal::dialogOf<SourceFilePromptDialog>(window);
    shown = dialog.nameField().text();
    dialog.nameField().setText("/found/a.c");
    modal::command(window, DebuggerDialog::okId);
    return ORX_MODAL_PENDING;
  };
  std::string name = "a.c";
  // NAME works both ways: it fills the field on opening and receives the entered text after OK.
  EXPECT_EQ(manager_->openProgramViewEntryDialog(IWindow::desktopWindow(), nullptr, name), 1);
  // The closed prompt stays on top of the manager's stack, so that the caller can ask it how it
  // ended. The caller then has to pop it, and must not use the pointer afterwards.
  auto *prompt = dynamic_cast<SourceFilePromptDialog *>(manager_->topDialog());
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->cancelled());
  manager_->popDialog();
  EXPECT_EQ(shown, "a.c");
  EXPECT_EQ(name, "/found/a.c");
}

TEST_F(SourceFileDialogs, ThePromptsCancelIsReportedAndTheNameKept) {
  modal::driver() = [&](HWND window) {
    modal::command(window, DebuggerDialog::cancelId);
    return ORX_MODAL_PENDING;
  };
  std::string name = "a.c";
  manager_->openProgramViewEntryDialog(IWindow::desktopWindow(), nullptr, name);
  auto *prompt = dynamic_cast<SourceFilePromptDialog *>(manager_->topDialog());
  ASSERT_NE(prompt, nullptr);
  // The cancel is read from the dialog itself, and NAME keeps what it held before the prompt
  // opened.
  EXPECT_TRUE(prompt->cancelled());
  manager_->popDialog();
  EXPECT_EQ(name, "a.c");
}

TEST_F(SourceFileDialogs, BrowseWhereTheEngineOffersIt) {
  // Replaces the bare engine from SetUp with one whose general functions have bit 28 set, the bit
  // both dialogs look at.
  engine(capabilityWords({{"cms_fct_general_functions", kBrowse}}));
  bool renameBrowse = false, promptBrowse = false;
  modal::driver() = [&](HWND window) {
    renameBrowse =
        hasButton(modal::dialogOf<ViewFileNameDialog>(window), ViewFileNameDialog::browseId);
    modal::command(window, DebuggerDialog::cancelId);
    return ORX_MODAL_PENDING;
  };
  rename("a.c");
  // The driver is replaced between the two dialogs, because dialogOf needs the type of the dialog
  // that is open.
  modal::driver() = [&](HWND window) {
    promptBrowse = hasButton(modal::dialogOf<SourceFilePromptDialog>(window),
                             SourceFilePromptDialog::browseId);
    modal::command(window, DebuggerDialog::cancelId);
    return ORX_MODAL_PENDING;
  };
  std::string name = "a.c";
  manager_->openProgramViewEntryDialog(IWindow::desktopWindow(), nullptr, name, 1);
  EXPECT_TRUE(renameBrowse);
  EXPECT_TRUE(promptBrowse);
}

} // namespace
