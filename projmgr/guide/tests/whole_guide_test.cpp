/*
 * Drives the project guide from its first page to Finish, in process through a book window, and
 * runs plisguide as a separate program for two start-up cases. The fixture lays out folders and
 * templates on simulated drives and points the environment at them before it makes the book. An
 * argument dumper is installed under the name phprep, so what Finish starts can be read back from
 * its dump. The book tests share fillIn, then check the disk, the last message box and the window.
 */
#include "kenguide_book.hpp"

#include "file_page.hpp"
#include "guide_fixture.h"
#include "locn_page.hpp"
#include "process_support.h"
#include "project_page.hpp"

#include <orxwpsm.h>
#include <windows.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

struct WholeGuideTest : GuideFixture {
  std::string bin;
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // Held by pointer because the book must be made after SetUp has set the environment and
  // destroyed before TearDown restores it.
  std::unique_ptr<KenGuideBook> book;

  void SetUp() override {
    GuideFixture::SetUp();
    fs::create_directories(onDisk("C:\\PLI\\Kenning"));
    writeBytes(onDisk("C:\\PLI\\Kenning.pxg"), "");
    ::setenv("IPLIDIR", "C:\\PLI", 1);
    fs::create_directories(onDisk("C:\\CFG"));
    writeBytes(onDisk("C:\\CFG\\DRPLI.SLX"), "-Info\r\n+name=PL/I\r\n+version=1.0\r\n");
    writeBytes(onDisk("C:\\CFG\\DRPLI.PXO"), "-Project::Compile\r\n+data=x\r\n");
    ::setenv("CONFIG_PATH", "C:\\CFG", 1);
    fs::create_directories(onDisk("D:\\WORK"));
    bin = dir + "/bin";
    fs::create_directories(bin);
    fs::copy_file(std::getenv("ORX_ARGDUMP"), bin + "/phprep");
    ::setenv("PATH", bin.c_str(), 1);
    // Cleared so that an inherited value cannot pass for one that Finish stored.
    for (const char *name : {"DRIVE", "PRJDIR"})
      ::unsetenv(name);
    OrxSetWinMajor(3);
    book = std::make_unique<KenGuideBook>(1502, IWindow::desktopWindow());
    book->show();
  }
  void TearDown() override {
    book.reset();
    // A quit message left in this thread's queue would end the message loop of a later test.
    dropQuitMessage();
    ::setenv("PATH", path.c_str(), 1);
    OrxSetWinMajor(4);
    GuideFixture::TearDown();
  }
  // The user's steps: kind Empty, drive D: and its WORK folder, the name.
  void fillIn(const char *name) {
    IListBox &list = book->projectPage().kindList();
    // Going through entry 1 makes the choice of 0 a change even if 0 was already selected.
    list.select(1);
    list.select(0);
    SendMessageA(book->handle(), WM_COMMAND, GuideBook::nextId, 0);
    LocnPage &locn = book->locnPage();
    for (unsigned long i = 0; i < locn.driveBox().count(); ++i)
      if (locn.driveBox().itemText(i).rfind("D:", 0) == 0)
        locn.driveBox().select(i);
    locn.showDirectory("D:\\WORK");
    locn.nameEntry().setText(name);
    locn.directoryEntry().setText("D:\\WORK\\HELLO");
    locn.fileEntry().setText("HELLO");
    SendMessageA(book->handle(), WM_COMMAND, GuideBook::nextId, 0);
  }
  std::string lastBoxText() {
    ORX_MESSAGE_BOX_RECORD record{};
    // Records count from 0, so after three boxes the newest is record 2; at least one box must
    // have been shown.
    OrxGetMessageBoxRecord(OrxMessageBoxCount() - 1, &record);
    return record.text;
  }
};

TEST_F(WholeGuideTest, FinishCreatesRemembersAndOpensTheProject) {
  fillIn("hello");
  EXPECT_EQ(book->filePage().nameEntry().text(), "hello") << "in the case typed";
  SendMessageA(book->handle(), WM_COMMAND, GuideBook::finishId, 0);
  EXPECT_TRUE(fs::is_directory(onDisk("D:\\WORK\\HELLO")));
  EXPECT_TRUE(fs::exists(onDisk("D:\\WORK\\HELLO.PXP")));
  EXPECT_EQ(readBytes(onDisk("D:\\WORK\\HELLO.PXO")), readBytes(onDisk("C:\\CFG\\DRPLI.PXO")));
  EXPECT_EQ(book->projectFileName().str(), "D:\\WORK\\HELLO.PXP");
  // The path as the file system has it.
  EXPECT_EQ(lastBoxText(), text(9009) + onDisk("D:\\WORK\\HELLO.PXP"));
  const std::string probe = std::getenv("ORXWENV_PROBE");
  EXPECT_EQ(run(probe + " read DRIVE Plexhall"), std::make_pair(std::string("D:"), 0));
  EXPECT_EQ(run(probe + " read PRJDIR Plexhall"), std::make_pair(std::string("D:\\WORK"), 0));
  // Entry 1 is the project file, the only argument after entry 0.
  const std::vector<std::string> arguments = startedWith(bin + "/phprep.dump");
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[1], "D:\\WORK\\HELLO.PXP");
  EXPECT_FALSE(IsWindowVisible(book->handle())) << "the guide closed";
}

TEST_F(WholeGuideTest, WithoutConfigPathTheErrorIsShownAndTheProjectFileStays) {
  ::setenv("CONFIG_PATH", "", 1); // set empty: no folders (unset is the installed ones)
  // The book already exists, so this case relies on CONFIG_PATH being read after its construction.
  fillIn("hello");
  // Scripted beforehand, because SendMessageA returns only once Finish has been handled, box
  // included.
  OrxScriptMessageBoxAnswer(IDOK);
  SendMessageA(book->handle(), WM_COMMAND, GuideBook::finishId, 0);
  EXPECT_EQ(lastBoxText(), replacePlaceholders(guideText(9027), "DRPLI.PXO").str());
  // The project file is written before the template is looked up, and the failure does not remove
  // it.
  EXPECT_TRUE(fs::exists(onDisk("D:\\WORK\\HELLO.PXP")));
  EXPECT_TRUE(book->button(GuideBook::finishId).isEnabled());
  EXPECT_TRUE(IsWindowVisible(book->handle())) << "the guide stays open";
  EXPECT_FALSE(fs::exists(bin + "/phprep.dump"));
}

TEST(Plisguide, MissingLanguageLibraryEndsWithoutAWindow) {
  const std::string log = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/modal.log";
  const auto [output, status] = run("SOLUTION_LANG_SUPPORT='1;XYZ' ORX_MODAL_LOG='" + log + "' '" +
                                    std::getenv("ORX_BIN_DIR") + "/plisguide' 2>&1");
  // A shell reports an exit value of -1 as 255, its low eight bits.
  EXPECT_EQ(status, 255) << output;
  const std::string modal = readBytes(log);
  EXPECT_EQ(modal.rfind("box\t", 0), 0u) << modal;
  EXPECT_EQ(modal.find("dialog"), std::string::npos);
}

TEST(Plisguide, HelpShowsUsage) {
  // Standard error is not merged here, unlike above, so the usage must come on standard output.
  const auto [output, status] =
      run(std::string("'") + std::getenv("ORX_BIN_DIR") + "/plisguide' --help");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output.rfind("Usage: plisguide", 0), 0u);
}
