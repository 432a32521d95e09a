#include "kenguide_book.hpp"

#include "cadrell_page.hpp"
#include "file_page.hpp"
#include "guide_fixture.h"
#include "locn_page.hpp"
#include "project_page.hpp"

#include <orxwpsm.h>
#include <tool_output.h>
#include <win32/gdi.h>
#include <windows.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

struct KenGuideBookTest : GuideFixture {
  std::unique_ptr<KenGuideBook> book;

  void SetUp() override {
    GuideFixture::SetUp();
    fs::create_directories(onDisk("C:\\PLI\\Kenning"));
    ::setenv("IPLIDIR", "C:\\PLI", 1);
    OrxSetDesktop(nullptr);
    OrxSetWinMajor(3);
    book = std::make_unique<KenGuideBook>(1502, IWindow::desktopWindow());
  }
  void TearDown() override {
    book.reset();
    dropQuitMessage();
    OrxSetWinMajor(4);
    GuideFixture::TearDown();
  }
  // The tab texts in notebook order.
  std::vector<std::string> tabs() {
    std::vector<std::string> texts;
    INotebook &notebook = book->book();
    for (unsigned long page = notebook.firstPage(); page != INotebook::noPage;
         page = notebook.nextPage(page))
      texts.push_back(notebook.tabText(page));
    return texts;
  }
  void choose(unsigned long textId) {
    IListBox &list = book->projectPage().kindList();
    for (unsigned long i = 0; i < list.count(); ++i)
      if (list.itemText(i) == text(textId))
        list.select(static_cast<long>(i));
  }
  void press(unsigned long id) { SendMessageA(book->handle(), WM_COMMAND, id, 0); }
};

TEST_F(KenGuideBookTest, StartsOnTheKindPageWithFinishDisabled) {
  EXPECT_EQ(tabs(), (std::vector<std::string>{text(5079), text(5031), text(5003)}));
  EXPECT_EQ(book->topPage(), book->projectHandle());
  EXPECT_FALSE(book->button(GuideBook::finishId).isEnabled());
  EXPECT_EQ(book->title(), text(1501));
  // Turned to as a page is: its heading is the first step's, the keys are in the kind list.
  EXPECT_EQ(book->projectPage().headingText().text(), text(7001) + text(5036));
  EXPECT_EQ(GetFocus(), book->projectPage().kindList().handle());
}

TEST_F(KenGuideBookTest, PageSetChangesAreTraced) {
  const std::string file = dir + "/trace.txt";
  ::setenv("ORX_CLASSLIB_TRACE", file.c_str(), 1);
  choose(5042 + 1); // ZOQ (network): the first change removes nothing
  choose(5041);
  ::unsetenv("ORX_CLASSLIB_TRACE");
  EXPECT_EQ(readBytes(file), "+KenGuideBook::addZOQ_NFSPages()\n"
                             "  KenGuideBook::addZOQ_NFSPages()\n"
                             "-KenGuideBook::addZOQ_NFSPages()\n"
                             "+KenGuideBook::removeProjectPages(Project)\n"
                             "  KenGuideBook::removeProjectPages()\n"
                             "  +KenGuideBook::removeZOQ_NFSPages()\n"
                             "    KenGuideBook::removeZOQ_NFSPages()\n"
                             "  -KenGuideBook::removeZOQ_NFSPages()\n"
                             "-KenGuideBook::removeProjectPages(Project)\n"
                             "+KenGuideBook::addEmptyPages()\n"
                             "  KenGuideBook::addEmptyPages()\n"
                             "-KenGuideBook::addEmptyPages()\n");
}

TEST_F(KenGuideBookTest, TheFrameTakesItsIconFromTheLanguageLibrary) {
  const auto icon = reinterpret_cast<HICON>(book->icon().value());
  ASSERT_NE(icon, nullptr);
  int width = 0, height = 0;
  ASSERT_TRUE(OrxGetIconSize(icon, &width, &height));
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(32, 32));
}

TEST_F(KenGuideBookTest, TheHelpButtonShowsTheGuidesHelpWindow) {
  book->show();
  IHelpWindow &help = book->helpWindow();
  EXPECT_EQ(help.helpTableId(), 15001u);
  EXPECT_EQ(help.helpLibraries(), "ORXWPSM1.HLP");
  EXPECT_EQ(help.title(), text(1501));
  EXPECT_EQ(IHelpWindow::helpWindow(&book->button(GuideBook::helpId)), &help);
  EXPECT_FALSE(help.isShowing());
  book->button(GuideBook::helpId).click();
  EXPECT_TRUE(help.isShowing());
  EXPECT_EQ(help.shownType(), IHelpWindow::general);
}

TEST_F(KenGuideBookTest, KindChangesSetTitleAndPageSets) {
  choose(5043);
  EXPECT_TRUE(book->button(GuideBook::finishId).isEnabled());
  EXPECT_EQ(book->viewText().str(), text(5043) + "  (3" + text(9100) + ")");
  EXPECT_EQ(book->filePage().nameEntry().text(), text(12009));
  // Named after the project, below the folder the guide was started in.
  EXPECT_EQ(book->locnPage().fileEntry().text(), text(5102));
  EXPECT_EQ(book->locnPage().directoryEntry().text(),
            fs::current_path().string() + "/" + text(5102));
  choose(5041);
  EXPECT_EQ(book->viewText().str(), text(5041) + "  (3" + text(9100) + ")");
  EXPECT_EQ(tabs(), (std::vector<std::string>{text(5079), text(5031), text(5003)}));
  book->projectChanged(Cadrell);
  EXPECT_EQ(book->currentProject(), Empty) << "the kind is read from the list";
}

TEST_F(KenGuideBookTest, CadrellPageComesAndGoes) {
  IListBox &list = book->projectPage().kindList();
  list.addAsLast(text(5042).c_str());
  list.select(3);
  EXPECT_EQ(tabs(), (std::vector<std::string>{text(5079), text(5031), text(5003), text(5296)}));
  EXPECT_EQ(book->viewText().str(), text(5042) + "  (4" + text(9100) + ")");
  choose(5041);
  EXPECT_EQ(tabs(), (std::vector<std::string>{text(5079), text(5031), text(5003)}));
}

TEST_F(KenGuideBookTest, FinishTurnsToTheFirstIncompletePage) {
  choose(5041);
  book->locnPage().nameEntry().setText("  ");
  OrxScriptMessageBoxAnswer(IDOK);
  const DWORD boxes = OrxMessageBoxCount();
  press(GuideBook::finishId);
  ASSERT_EQ(OrxMessageBoxCount(), boxes + 1);
  ORX_MESSAGE_BOX_RECORD record{};
  OrxGetMessageBoxRecord(boxes, &record);
  EXPECT_EQ(std::string(record.text), text(9001));
  EXPECT_EQ(book->topPage(), book->locnHandle());

  book->locnPage().nameEntry().setText("hello");
  book->filePage().nameEntry().setText("");
  press(GuideBook::finishId);
  EXPECT_EQ(book->topPage(), book->fileHandle());
}

namespace {
// The message box the loop is over, drawn as a display shows it and saved
// as PNG; answered OK.
struct DrawnBox {
  std::string png;
  bool saved = false;
  RECT size{};
  std::string text;
  static int CALLBACK draw(const ORX_MODAL_INFO *info, void *context) {
    auto &self = *static_cast<DrawnBox *>(context);
    if (info->kind != ORX_MODAL_MESSAGE_BOX)
      return 0;
    self.text = info->text;
    HWND box = OrxCreateMessageBoxWindow(info->owner, info->text, info->caption, info->style);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    GetClientRect(box, &self.size);
    self.saved = box != nullptr && saveWindowImage(box, self.png.c_str());
    DestroyWindow(box);
    return IDOK;
  }
};
} // namespace

// The box a person is shown when Finish finds a page incomplete, drawn
// headless against its reference (ORX_GUIDE_REGENERATE writes it): exact
// but over the title, the text and the buttons' labels.
TEST_F(KenGuideBookTest, TheIncompletePageBoxLooksAsOnTheDisplay) {
  choose(5041);
  book->locnPage().nameEntry().setText("  ");
  DrawnBox drawn;
  drawn.png = dir + "/incomplete_page_box.png";
  OrxSetModalScript(DrawnBox::draw, &drawn);
  press(GuideBook::finishId);
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_EQ(drawn.text, text(9001));
  ASSERT_TRUE(drawn.saved);
  const std::string reference = std::string(std::getenv("ORX_SOURCE_DIR")) +
                                "/projmgr/guide/tests/images/incomplete_page_box.png";
  if (std::getenv("ORX_GUIDE_REGENERATE"))
    fs::copy_file(drawn.png, reference, fs::copy_options::overwrite_existing);
  const long w = drawn.size.right, h = drawn.size.bottom;
  const std::string boxes = " 4,4," + std::to_string(w - 24) + ",22 10,10," +
                            std::to_string(w - 10) + ",30 10," + std::to_string(h - 31) + "," +
                            std::to_string(w - 10) + "," + std::to_string(h - 16);
  int status = 0;
  EXPECT_EQ(tool_output("/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                            "/platform/win32/tests/gdi/compare_png.py' compare '" + drawn.png +
                            "' '" + reference + "'" + boxes + " 2>&1",
                        &status),
            "");
  EXPECT_EQ(status, 0);
}

TEST_F(KenGuideBookTest, TurningToTheProgramPageProposesFromTheProjectName) {
  choose(5041);
  book->locnPage().nameEntry().setText("my-proj 1");
  book->turnToPage(book->fileHandle());
  EXPECT_EQ(book->filePage().nameEntry().text(), "myproj1");
  EXPECT_EQ(book->filePage().headingText().text(), text(7002) + text(5004));
}

TEST(LanguageLibraryName, FromTheLanguagePart) {
  const std::pair<const char *, const char *> cases[] = {{nullptr, "ORXWSENG"},
                                                         {"", "ORXWSENG"},
                                                         {"001;DEU", "ORXWSDEU"},
                                                         {"DEU", "ORXWSDEU"},
                                                         {"x;", "ORXWS   "}};
  for (const auto &[value, name] : cases)
    EXPECT_EQ(languageLibraryNameFor(value).str(), name) << (value ? value : "(unset)");
}
