// The list of a program view's source files: the entry it selects first and
// the file the view turns to.
#include "dialog_fixture.hpp"
#include "views/view_file_list_dialog.hpp"

#include <icnrobj.hpp>

#include <string>
#include <vector>

namespace {

// A view over NAMES that notes the files it is asked to show.
class FileView : public IFrameWindow, public ViewFileChooser {
public:
  explicit FileView(std::vector<std::string> names)
      : IFrameWindow(7, IWindow::desktopWindow(), nullptr), names_(std::move(names)) {}
  uint32_t sourceFileCount() const override { return static_cast<uint32_t>(names_.size()); }
  std::string sourceFileName(uint32_t fileIndex) override { return names_.at(fileIndex); }
  void showSourceFileNamed(const std::string &name) override { shown.push_back(name); }
  std::vector<std::string> shown;

private:
  std::vector<std::string> names_;
};

class FileList : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords());
  }
  // Opens the list over VIEW with CURRENT; ACT runs while it is up, with the
  // text of the entry selected first.
  int open(FileView &view, const std::string &current,
           const std::function<void(ViewFileListDialog &)> &act) {
    modal::driver() = [&](HWND window) {
      ViewFileListDialog &dialog = modal::dialogOf<ViewFileListDialog>(window);
      IContainerObject *cursored = dialog.list().cursoredObject();
      first = cursored != nullptr ? cursored->iconText() : "<none>";
      selected = cursored != nullptr && dialog.list().isSelected(cursored);
      act(dialog);
      return ORX_MODAL_PENDING;
    };
    return manager_->openProgramViewDialog16430(IWindow::desktopWindow(), &view, current);
  }
  std::string first;
  bool selected = false;
};

TEST_F(FileList, TheCurrentNameIsSelectedTheLaterOfTwoAndOnlyWhenItMatchesExactly) {
  struct Case {
    std::vector<std::string> names;
    std::string current;
    size_t entry; // index of the entry selected first
  };
  const Case cases[] = {{{"a.c", "b.c", "c.c"}, "b.c", 1},
                        {{"x.c", "main.c", "y.c", "main.c"}, "main.c", 3},
                        {{"MAIN.C", "Main.c"}, "main.c", 0},
                        {{"a.c", "b.c"}, "", 0}};
  for (const Case &c : cases) {
    FileView view(c.names);
    std::vector<std::string> rows;
    open(view, c.current, [&](ViewFileListDialog &dialog) {
      for (IContainerObject *row : dialog.list().rows())
        rows.push_back(row->iconText());
      modal::command(dialog.handle(), DebuggerDialog::cancelId);
    });
    EXPECT_EQ(rows, c.names) << c.current;
    EXPECT_EQ(first, c.names[c.entry]) << c.current;
    EXPECT_TRUE(selected) << c.current;
    EXPECT_TRUE(view.shown.empty()) << "Cancel leaves the view as it is";
  }
}

TEST_F(FileList, OkOrADoubleClickTurnsTheViewToTheCursoredFile) {
  FileView view({"a.c", "b.c", "c.c"});
  std::string chosen;
  open(view, "a.c", [&](ViewFileListDialog &dialog) {
    dialog.list().setCursor(dialog.list().rows()[2]);
    modal::command(dialog.handle(), DebuggerDialog::okId);
    chosen = dialog.currentName();
  });
  EXPECT_EQ(chosen, "c.c");
  EXPECT_EQ(view.shown, std::vector<std::string>{"c.c"});

  // The entry already current closes the dialog and shows that file.
  view.shown.clear();
  open(view, "b.c", [&](ViewFileListDialog &dialog) {
    SendMessageA(dialog.list().handle(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(2, 2));
  });
  EXPECT_EQ(view.shown, std::vector<std::string>{"b.c"});
}

TEST_F(FileList, AViewWithoutFilesSelectsNothingAndOkStillCloses) {
  FileView view({});
  EXPECT_EQ(open(view, "a.c",
                 [&](ViewFileListDialog &dialog) {
                   modal::command(dialog.handle(), DebuggerDialog::okId);
                 }),
            1);
  EXPECT_EQ(first, "<none>");
  EXPECT_TRUE(view.shown.empty());
}

} // namespace
