// The file-open and font dialogs answered by the modal script: the chosen
// file or exactly the chosen font, Cancel leaving things as they were, and
// the reopen-above-72-points loop of the window program's font choice.
#include "iframe.hpp"
#include "istddlg.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the user: each dialog takes the next reply from the front of the list, while its
// kind, style and text are logged at the same index in the three vectors.
struct Script {
  struct Reply {
    int answer;
    std::string text;
  };
  std::vector<Reply> replies;
  std::vector<std::string> shown;
  std::vector<DWORD> kinds;
  std::vector<UINT> styles;
  // Static because it is passed as a plain function pointer; the Script object comes back through
  // context.
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<Script *>(context);
    self->kinds.push_back(info->kind);
    self->styles.push_back(info->style);
    self->shown.push_back(info->text);
    // Copied before the erase, which would leave a reference to the front element dangling. A test
    // must queue one reply for every dialog it opens, since front needs a list that is not empty.
    const Reply reply = self->replies.front();
    self->replies.erase(self->replies.begin());
    OrxSetModalText(reply.text.c_str());
    return reply.answer;
  }
};

class Dialogs : public ::testing::Test {
protected:
  void SetUp() override { OrxSetModalScript(Script::run, &script); }
  // Takes the script out again before the fixture is destroyed, so no later dialog calls into a
  // Script that is gone.
  void TearDown() override { OrxSetModalScript(nullptr, nullptr); }
  Script script;
  IFrameWindow owner{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(100, 100))};
};

TEST_F(Dialogs, FileOpenGivesTheChosenName) {
  // Answer 1 is OK and 2 is Cancel. The last reply presses OK with no name, which the dialog
  // reports as not OK.
  script.replies = {{1, "C:\\prog\\ORXLIB.DLL"}, {2, "C:\\ignored.dll"}, {1, ""}};
  IFileDialog::Settings settings;
  settings.setFileName("*.DLL");
  IFileDialog chosen(IWindow::desktopWindow(), &owner, settings);
  EXPECT_TRUE(chosen.pressedOK());
  EXPECT_EQ(chosen.fileName(), "C:\\prog\\ORXLIB.DLL");
  IFileDialog cancelled(IWindow::desktopWindow(), &owner, settings);
  EXPECT_FALSE(cancelled.pressedOK());
  EXPECT_EQ(cancelled.fileName(), "*.DLL");
  IFileDialog empty(IWindow::desktopWindow(), &owner, settings);
  EXPECT_FALSE(empty.pressedOK());
  EXPECT_EQ(script.shown[0], "*.DLL"); // the filter is shown and logged
  EXPECT_EQ(script.kinds[0], static_cast<DWORD>(ORX_MODAL_FILE_DIALOG));
  char line[256];
  // Three dialogs have run, so the third line from the end of the log belongs to the first of
  // them. The rfind with position 0 tests whether the line begins with the word file and a tab.
  ASSERT_TRUE(OrxGetModalLogLine(OrxModalLogCount() - 3, line, sizeof line));
  EXPECT_EQ(std::string(line).rfind("file\t", 0), 0u) << line;
  EXPECT_NE(std::string(line).find("*.DLL"), std::string::npos) << line;
}

TEST_F(Dialogs, MultipleSelectionGivesEveryChosenNameInOrder) {
  // Names are separated by line ends. The first reply is out of alphabetical order to show that
  // the order is kept, and its trailing line end must not add an empty name; a lone line end means
  // nothing was chosen.
  script.replies = {{1, "C:\\b.exe\nC:\\a.exe\n"}, {1, "\n"}, {2, "C:\\x.exe"}, {1, "one.exe"}};
  IFileDialog::Settings settings;
  settings.setFileName("*.EXE").setMultipleSelection();
  IFileDialog two(IWindow::desktopWindow(), &owner, settings);
  EXPECT_TRUE(two.pressedOK());
  EXPECT_EQ(two.fileNames(), (std::vector<std::string>{"C:\\b.exe", "C:\\a.exe"}));
  EXPECT_EQ(two.fileName(), "C:\\b.exe");
  EXPECT_EQ(script.styles[0], IFileDialog::multipleSelectionStyle);
  IFileDialog none(IWindow::desktopWindow(), &owner, settings);
  EXPECT_FALSE(none.pressedOK());
  EXPECT_TRUE(none.fileNames().empty());
  IFileDialog cancelled(IWindow::desktopWindow(), &owner, settings);
  EXPECT_FALSE(cancelled.pressedOK());
  EXPECT_EQ(cancelled.fileName(), "*.EXE");
  // A single choice answers its one name in the list too.
  settings.setMultipleSelection(false);
  IFileDialog single(IWindow::desktopWindow(), &owner, settings);
  EXPECT_EQ(single.fileNames(), std::vector<std::string>{"one.exe"});
  EXPECT_EQ(script.styles[3], 0u);
}

TEST_F(Dialogs, FontDialogHandsBackExactlyTheChoice) {
  IFont font("Courier", 10);
  // The fields after the name are point size, bold, italic, underscore, strikeout and outline,
  // separated by tabs.
  script.replies = {{1, "DejaVu Sans Mono\t73\t1\t0\t1\t0\t0"},
                    {1, "DejaVu Sans Mono\t72\t0\t1\t0\t1\t1"},
                    {2, "Times\t8\t0\t0\t0\t0\t0"},
                    {1, "not a font"}};
  // The window program's loop: above 72 points beeps and asks again.
  int dialogs = 0;
  for (;;) {
    ++dialogs;
    IFontDialog dialog(IWindow::desktopWindow(), &owner, font);
    // An accepted dialog has already written its choice to font. The first gives 73 and goes round
    // again; the second gives exactly 72, which is allowed, and ends the loop.
    if (!dialog.pressedOK() || font.pointSize() <= 72)
      break;
    MessageBeep(0);
  }
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(font.name(), "DejaVu Sans Mono");
  EXPECT_EQ(font.pointSize(), 72);
  EXPECT_FALSE(font.isBold());
  EXPECT_TRUE(font.isItalic());
  EXPECT_FALSE(font.isUnderscore());
  EXPECT_TRUE(font.isStrikeout());
  EXPECT_TRUE(font.isOutline());
  // The second dialog opens with the 73 point font accepted in the first, not with the Courier the
  // test began with.
  EXPECT_EQ(script.shown[1], "DejaVu Sans Mono\t73\t1\t0\t1\t0\t0");
  const IFont before = font;
  IFontDialog cancelled(IWindow::desktopWindow(), &owner, font);
  EXPECT_FALSE(cancelled.pressedOK());
  // OK with text that cannot be read as a font counts as not pressed and leaves the font
  // unchanged, just like Cancel.
  IFontDialog garbled(IWindow::desktopWindow(), &owner, font);
  EXPECT_FALSE(garbled.pressedOK());
  EXPECT_EQ(font, before);
}

} // namespace
