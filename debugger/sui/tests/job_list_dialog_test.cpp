// The job list dialog's answers: the button that ended it and the job
// chosen, exactly as the list shows it.
#include "dialog_fixture.hpp"
#include "dialogs/job_list_dialog.hpp"

#include <icnrobj.hpp>

#include <string>
#include <vector>

namespace {

class JobListAnswers : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords() + "answer dbs_jobs_list_sync 0 \" QPADEV 0001 \" \"QZDASOINIT\"\n");
  }
  // Runs the dialog; DRIVE gets it and the rows.
  std::unique_ptr<JobListDialog>
  run(const std::function<void(JobListDialog &, const std::vector<IContainerObject *> &, HWND)>
          &drive) {
    modal::driver() = [&](HWND window) {
      JobListDialog &d = modal::dialogOf<JobListDialog>(window);
      drive(d, d.list().rows(), window);
      return ORX_MODAL_PENDING;
    };
    return std::make_unique<JobListDialog>(control_.get(), "Q*", control_->services());
  }
};

TEST_F(JobListAnswers, TheButtonAndTheCursoredRowMakeTheAnswer) {
  struct Case {
    unsigned long button;
    int cursorRow;
    int32_t resultId;
    std::string jobText;
  };
  const std::vector<Case> cases = {
      {2, 1, 2, ""},
      {16010, -1, 16010, ""},
      {16010, 0, 16010, " QPADEV 0001 "},
      {16010, 1, 16010, "QZDASOINIT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.button * 10 + c.cursorRow);
    auto d =
        run([&](JobListDialog &dialog, const std::vector<IContainerObject *> &rows, HWND window) {
          ASSERT_EQ(rows.size(), 2u);
          EXPECT_EQ(dialog.list().dumpItems(),
                    (std::vector<std::string>{" QPADEV 0001 ", "QZDASOINIT"}));
          dialog.list().setCursor(c.cursorRow >= 0 ? rows[c.cursorRow] : nullptr);
          modal::command(window, c.button);
        });
    EXPECT_EQ(d->resultId, c.resultId);
    EXPECT_EQ(d->jobText, c.jobText);
  }
}

TEST_F(JobListAnswers, HelpDoesNotEndItAndAFrameCloseIsNoChoice) {
  auto d =
      run([&](JobListDialog &dialog, const std::vector<IContainerObject *> &rows, HWND window) {
        dialog.list().setCursor(rows.at(0));
        modal::command(window, 16007);
        dialog.close();
      });
  // The close request ended the loop (help did not), and chose nothing.
  EXPECT_EQ(lastModalAnswer(), IFrameWindow::closedResult);
  EXPECT_NE(d->resultId, 16010);
  EXPECT_EQ(d->jobText, "");
}

} // namespace
