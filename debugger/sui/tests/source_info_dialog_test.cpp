// The source information window: four labelled read-only fields in the
// order thread, line, source, view kind, and OK alone.
#include "dialog_fixture.hpp"
#include "views/source_info_dialog.hpp"

#include <icontrol.hpp>

#include <string>
#include <vector>

namespace {

// Opens the source information window through the dialog manager and looks at it from a modal
// driver while it shows. The driver copies what it sees into locals of the test, presses OK and
// returns. The checks run after the open call is back, when the dialog is gone, so they use only
// those copies.
class SourceInfo : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords());
  }
};

TEST_F(SourceInfo, ShowsTheTextsReadOnlyUnderFixedLabelsWithOnlyOk) {
  std::vector<std::string> labels, fields;
  std::vector<unsigned long> rows;
  std::vector<bool> readOnly;
  std::vector<unsigned long> buttons;
  std::string afterTyping;
  bool closedByOk = false;
  modal::driver() = [&](HWND window) {
    auto &dialog = modal::dialogOf<SourceInfoDialog>(window);
    for (int row = 0; row < 4; ++row) {
      labels.push_back(dialog.label(row).text());
      fields.push_back(dialog.field(row).text());
      readOnly.push_back(dialog.field(row).isReadOnly());
      rows.push_back(modal::rowOf(dialog.client(), dialog.field(row)));
    }
    for (int i = 0; i < dialog.pushButtonCount(); ++i)
      buttons.push_back(dialog.pushButton(i)->id());
    dialog.field(0).setFocus();
    // The flag alone could be set on a field that still takes keys, so a character is also typed
    // and the text read back.
    SendMessageA(dialog.field(0).handle(), WM_CHAR, 'x', 0);
    afterTyping = dialog.field(0).text();
    modal::command(window, 16010);
    // A dialog OK dismissed is not ended again.
    closedByOk = OrxEndModal(window, 2) == FALSE;
    // The OK command has already ended the dialog, so the driver hands back no result of its own.
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openSourceInformationDialog(IWindow::desktopWindow(), nullptr,
                                                  {"Line 12", "Thread 3", "main.c", ""}),
            1);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Thread:    ", "Line:      ", "Source:    ", "View type: "}));
  EXPECT_EQ(fields, (std::vector<std::string>{"Thread 3", "Line 12", "main.c", ""}))
      << "an empty text still has its row";
  EXPECT_EQ(rows, (std::vector<unsigned long>{2, 3, 4, 5}));
  EXPECT_EQ(readOnly, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(buttons, (std::vector<unsigned long>{16010}));
  EXPECT_EQ(afterTyping, "Thread 3");
  EXPECT_TRUE(closedByOk);
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

} // namespace
