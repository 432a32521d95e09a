/*
 * Builds the file, Cadrell and project pages of the guide on a real notebook window and checks
 * what their fields hold after calls, list selections and window messages. PagesTest makes a frame
 * and a notebook inside it for each test. A test then creates its page as a local on that
 * notebook, so the page is destroyed before TearDown takes the windows away. Expected wording is
 * mostly looked up by number with text(), while names derived from input are spelled out.
 */
#include "cadrell_page.hpp"
#include "file_page.hpp"
#include "guide_fixture.h"
#include "program_name.hpp"
#include "project_page.hpp"

#include <inotebk.hpp>
#include <windows.h>

#include <memory>

struct PagesTest : GuideFixture {
  std::unique_ptr<IFrameWindow> frame;
  std::unique_ptr<INotebook> notebook;
  // The order matters: the base fixture first, then the frame, then the notebook, which takes the
  // frame as its parent and owner.
  void SetUp() override {
    GuideFixture::SetUp();
    frame = std::make_unique<IFrameWindow>(1502, IWindow::desktopWindow(), nullptr);
    notebook = std::make_unique<INotebook>(24501, frame.get(), frame.get());
  }
  // Undoes SetUp in reverse, so the notebook goes while its frame still exists and both are gone
  // before the base fixture is torn down.
  void TearDown() override {
    notebook.reset();
    frame.reset();
    GuideFixture::TearDown();
  }
};

// A proposal is made when the kind changes, not at each initPage. The second call for Empty leaves
// "EDITED" alone, but moving to another kind overwrites it.
TEST_F(PagesTest, FileProposesOncePerKind) {
  FilePage page(1549, nullptr, notebook.get());
  EXPECT_EQ(page.nameEntry().text(), text(12005));
  EXPECT_EQ(page.title().str(), text(5004));
  page.initPage(Empty, "my-proj 1");
  EXPECT_EQ(page.nameEntry().text(), "myproj1");
  EXPECT_EQ(page.nameEntry().selectedText(), "myproj1");
  page.nameEntry().setText("EDITED");
  page.initPage(Empty, "other");
  EXPECT_EQ(page.nameEntry().text(), "EDITED") << "the user's edit stays";
  page.setup(ZOQ_NFS);
  EXPECT_EQ(page.nameEntry().text(), text(12009));
  page.initPage(ZOQ_NFS, defaultProjectName(ZOQ_NFS));
  EXPECT_EQ(page.nameEntry().text(), text(12009));
  page.nameEntry().setText("EDITED");
  // A kind of 4 has no default name of its own, so the field gets MAIN whatever the project name
  // is, here "x".
  page.initPage(static_cast<Project>(4), "x");
  EXPECT_EQ(page.nameEntry().text(), "MAIN");
}

TEST_F(PagesTest, FileFieldRefusesANinthCharacter) {
  FilePage page(1549, nullptr, notebook.get());
  page.nameEntry().setText("");
  page.nameEntry().setFocus();
  for (char c : std::string("ABCDEFGHIJ"))
    SendMessageA(page.nameEntry().handle(), WM_CHAR, static_cast<WPARAM>(c), 0);
  EXPECT_EQ(page.nameEntry().text(), "ABCDEFGH");
  EXPECT_EQ(page.nameEntry().limit(), 8u);
}

TEST_F(PagesTest, FileCompletenessIgnoresTrailingWhiteSpace) {
  FilePage page(1549, nullptr, notebook.get());
  // Blanks, tabs and line ends count for nothing at the end of the name, so a field with only
  // those is incomplete. A leading blank is kept: " A \t" gives the program name " A".
  const std::pair<const char *, bool> cases[] = {
      {"", false}, {" \t\r\n", false}, {" A", true}, {"A \t", true}};
  for (const auto &[value, complete] : cases) {
    page.nameEntry().setText(value);
    EXPECT_EQ(page.isComplete(), complete) << value;
  }
  page.nameEntry().setText(" A \t");
  EXPECT_EQ(page.programName().str(), " A");
}

TEST_F(PagesTest, CadrellStartsOnTheFirstOption) {
  CadrellPage page(1750, nullptr, notebook.get());
  EXPECT_TRUE(page.firstSelected());
  EXPECT_FALSE(page.secondSelected());
  EXPECT_TRUE(page.isComplete());
  EXPECT_EQ(page.title().str(), text(5297));
  EXPECT_EQ(page.group().text(), text(5299));
  EXPECT_EQ(page.group().font().name(), text(6004)) << "the page's text font";
}

TEST_F(PagesTest, KindDescriptionFollowsTheSelection) {
  ProjectPage page(1505, nullptr, notebook.get());
  IListBox &list = page.kindList();
  // The count is exact, so a solution found along CONFIG_PATH would add a row and end the test
  // here.
  ASSERT_EQ(list.count(), 3u);
  for (unsigned long i = 0; i < list.count(); ++i)
    EXPECT_NE(list.itemText(i), text(5042)) << "Cadrell is never offered";
  EXPECT_EQ(list.itemText(0), text(5041));
  EXPECT_EQ(page.kindDescription().text(), text(5063));
  EXPECT_EQ(page.selectedProject(), Empty);
  // Each case gives the text number of a row, then the number of its description and the kind it
  // selects. Empty comes last because it is selected at the start, so its case proves the way
  // back.
  const std::pair<unsigned long, std::pair<unsigned long, Project>> cases[] = {
      {5043, {5065, ZOQ_NFS}}, {5044, {5066, ZOQ_Local}}, {5041, {5063, Empty}}};
  for (const auto &[item, expected] : cases) {
    for (unsigned long i = 0; i < list.count(); ++i)
      if (list.itemText(i) == text(item))
        list.select(static_cast<long>(i));
    // Broken into lines at blanks, none wider than the box.
    std::string shown = page.kindDescription().text();
    // Each line break stands where a blank was, so putting one blank back restores the stored
    // text.
    for (size_t at; (at = shown.find("\r\n")) != std::string::npos;)
      shown.replace(at, 2, " ");
    EXPECT_EQ(shown, text(expected.first));
    const IMultiLineEdit &box = page.kindDescription();
    for (unsigned long line = 0; line < box.numberOfLines(); ++line)
      EXPECT_LE(box.font().textWidth(box.line(line)),
                box.minimumSize().width() - 2 * IMultiLineEdit::textIndent)
          << box.line(line);
    EXPECT_EQ(page.selectedProject(), expected.second);
  }
  // The page has no kind for this fourth row, index 3. Choosing it reports Empty and leaves the
  // description from the last case above.
  list.addAsLast("something else");
  list.select(3);
  EXPECT_EQ(page.selectedProject(), Empty);
  EXPECT_EQ(page.kindDescription().text(), text(5063)) << "unchanged";
}

// After the kinds, the list offers a project of each other solution along CONFIG_PATH, named
// and described by its file; one of those chosen is the solution Finish uses. The description
// box is for reading only: no key of a person's changes it.
TEST_F(PagesTest, TheInstallationsSolutionsAreListedAfterTheKinds) {
  const std::string first = dir + "/one", second = dir + "/two";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  // Gets no row although its name is in lower case: DRPLI is the solution of the Empty kind,
  // already listed.
  writeBytes(first + "/drpli.slx", "-Info\r\n+name=PL/I\r\n");
  writeBytes(first + "/drc.slx", "* The C solution: projects of C\r\n* sources.\r\n-Info\r\n"
                                 "+name=C\r\n+version=1.0\r\n-Types::C\r\n+name=not this\r\n");
  writeBytes(first + "/notes.txt", "no solution");
  // The same file name as drc.slx but for case, so the earlier directory wins and "Another C" is
  // not shown. With notes.txt passed over too, two rows join the three kinds.
  writeBytes(second + "/DRC.SLX", "-Info\r\n+name=Another C\r\n");
  // Has no name under -Info and no leading comment, so the row and the description both fall back
  // on the file name.
  writeBytes(second + "/plain.SLX", "-Types::X\r\n+mask=*.x\r\n");
  ::setenv("CONFIG_PATH", (first + ";" + second).c_str(), 1);
  ProjectPage page(1505, nullptr, notebook.get());
  IListBox &list = page.kindList();
  ASSERT_EQ(list.count(), 5u);
  EXPECT_EQ(list.itemText(0), text(5041));
  EXPECT_EQ(list.itemText(3), "C project (drc.slx)");
  EXPECT_EQ(list.itemText(4), "plain.SLX project (plain.SLX)");
  EXPECT_FALSE(page.usesConfigFile());
  list.select(3);
  EXPECT_TRUE(page.usesConfigFile());
  EXPECT_EQ(page.configFileName().str(), "drc.slx");
  std::string shown = page.kindDescription().text();
  for (size_t at; (at = shown.find("\r\n")) != std::string::npos;)
    shown.replace(at, 2, " ");
  EXPECT_EQ(shown, "The C solution: projects of C sources.");
  // A solution row also reports Empty, so only usesConfigFile tells it from the plain Empty kind.
  EXPECT_EQ(page.selectedProject(), Empty);
  list.select(4);
  EXPECT_EQ(page.configFileName().str(), "plain.SLX");
  EXPECT_EQ(page.kindDescription().text(), "A project of the solution plain.SLX.");
  list.select(0);
  EXPECT_FALSE(page.usesConfigFile());

  IMultiLineEdit &box = page.kindDescription();
  EXPECT_TRUE(box.isReadOnly());
  EXPECT_FALSE(box.isTabStop());
  const std::string before = box.text();
  // Enter is sent both as a key press and as a character, since an edit control could act on
  // either.
  SendMessageA(box.handle(), WM_CHAR, 'x', 0);
  SendMessageA(box.handle(), WM_KEYDOWN, VK_RETURN, 0);
  SendMessageA(box.handle(), WM_CHAR, '\r', 0);
  EXPECT_EQ(box.text(), before);
}

namespace {
// Answers file dialogs with CHOSEN (OK) or Cancel when empty; keeps the initial name.
struct FileScript {
  std::string chosen;
  std::string initial;
  int dialogs = 0;
  // Runs inside the dialog call, with the script passed back as CONTEXT. A dialog of another kind
  // is cancelled and not counted.
  static int CALLBACK answer(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<FileScript *>(context);
    if (info->kind != ORX_MODAL_FILE_DIALOG)
      return IDCANCEL;
    ++self->dialogs;
    self->initial = info->text ? info->text : "";
    if (self->chosen.empty())
      return IDCANCEL;
    OrxSetModalText(self->chosen.c_str());
    return IDOK;
  }
};
} // namespace

TEST_F(PagesTest, BrowseStartsInTheFirstConfigDirectory) {
  ProjectPage page(1505, nullptr, notebook.get());
  const struct {
    // The cases share one page and build on each other: the third cancels, so the field still
    // shows PLAIN.SLX from the second. Of a chosen path only the file name is kept, as
    // C:\CFG\MY.SLX gives MY.SLX.
    const char *configPath, *chosen, *initial, *field;
  } cases[] = {{"C:\\A;D:\\B", "C:\\CFG\\MY.SLX", "C:\\A\\*.SLX", "MY.SLX"},
               {nullptr, "PLAIN.SLX", "\\*.SLX", "PLAIN.SLX"},
               {"D:\\B", "", "D:\\B\\*.SLX", "PLAIN.SLX"}};
  for (const auto &c : cases) {
    c.configPath ? ::setenv("CONFIG_PATH", c.configPath, 1) : ::setenv("CONFIG_PATH", "", 1);
    FileScript script;
    script.chosen = c.chosen;
    OrxSetModalScript(&FileScript::answer, &script);
    SendMessageA(page.handle(), WM_COMMAND, ProjectPage::browseId, 0);
    // The script is a local of this round, so it must be unregistered before it goes out of scope.
    OrxSetModalScript(nullptr, nullptr);
    EXPECT_EQ(script.dialogs, 1);
    EXPECT_EQ(script.initial, c.initial);
    EXPECT_EQ(page.configFileName().str(), c.field);
  }
}
