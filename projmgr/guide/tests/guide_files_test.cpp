#include "guide_files.hpp"

#include "guide_fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

using GuideFilesTest = GuideFixture;

TEST_F(GuideFilesTest, TemplateDirectoryUnderTheUsersDirectory) {
  fs::create_directories(onDisk("C:\\PLI\\Kenning"));
  ::setenv("IPLIDIR", "C:\\PLI\\;", 1);
  IString found;
  templateDirectory(found);
  EXPECT_EQ(found.str(), full("C:\\PLI\\Kenning"));
}

TEST_F(GuideFilesTest, TwoDirectoriesAreOneNameAndTheSharedOneIsTried) {
  fs::create_directories(onDisk("C:\\X\\Kenning"));
  fs::create_directories(onDisk("C:\\PLI\\Kenning"));
  fs::create_directories(onDisk("D:\\SHARED\\Kenning"));
  ::setenv("IPLIDIR", "C:\\X;C:\\PLI", 1);
  ::setenv("IPLIFDIR", "D:\\SHARED\\", 1);
  IString found;
  templateDirectory(found);
  EXPECT_EQ(found.str(), full("D:\\SHARED\\Kenning"));
}

TEST_F(GuideFilesTest, MissingTemplateDirectoryNamesTheRightMessage) {
  fs::create_directories(onDisk("C:\\PLI"));
  fs::create_directories(onDisk("D:\\SHARED\\Kenning"));
  struct Case {
    const char *user;
    const char *shared;
    unsigned long message;
  } cases[] = {{"C:\\PLI", nullptr, 9023},
               {"C:\\PLI", "C:\\NOWHERE", 9023},
               {nullptr, "D:\\SHARED", 9014},
               {"\\;", "D:\\SHARED", 9014}};
  for (const Case &c : cases) {
    ::setenv("IPLIDIR", c.user ? c.user : "", 1);
    ::setenv("IPLIFDIR", c.shared ? c.shared : "", 1);
    IString found("unchanged");
    try {
      templateDirectory(found);
      ADD_FAILURE() << "no exception for " << (c.user ? c.user : "(unset)");
    } catch (const IException &error) {
      EXPECT_STREQ(error.name(), "KenningCPPMAINNotSet");
      EXPECT_EQ(std::string(error.text(0)), text(c.message));
      EXPECT_EQ(error.errorId(), 0u);
    }
    EXPECT_EQ(found.str(), "unchanged");
  }
}

TEST_F(GuideFilesTest, GuideFileOfTheUserIsNeverReplaced) {
  fs::create_directories(onDisk("C:\\PLI"));
  fs::create_directories(onDisk("D:\\SHARED"));
  writeBytes(onDisk("C:\\PLI\\Kenning.pxg"), "mine");
  writeBytes(onDisk("D:\\SHARED\\Kenning.pxg"), "shared and newer");
  fs::last_write_time(onDisk("D:\\SHARED\\Kenning.pxg"),
                      fs::last_write_time(onDisk("C:\\PLI\\Kenning.pxg")) + std::chrono::hours(1));
  ::setenv("IPLIDIR", "C:\\PLI\\", 1);
  ::setenv("IPLIFDIR", "D:\\SHARED", 1);
  IString path;
  guideFilePath(path);
  EXPECT_EQ(path.str(), full("C:\\PLI\\Kenning.pxg"));
  EXPECT_EQ(readBytes(onDisk("C:\\PLI\\Kenning.pxg")), "mine");
}

TEST_F(GuideFilesTest, GuideFileIsCopiedFromTheSharedDirectory) {
  fs::create_directories(onDisk("C:\\PLI"));
  fs::create_directories(onDisk("D:\\SHARED"));
  writeBytes(onDisk("D:\\SHARED\\Kenning.pxg"), "shared");
  fs::permissions(onDisk("D:\\SHARED\\Kenning.pxg"), fs::perms::owner_read);
  ::setenv("IPLIDIR", "C:\\PLI", 1);
  ::setenv("IPLIFDIR", "D:\\SHARED", 1);
  IString path;
  guideFilePath(path);
  EXPECT_EQ(path.str(), full("C:\\PLI\\Kenning.pxg"));
  EXPECT_EQ(readBytes(onDisk("C:\\PLI\\Kenning.pxg")), "shared");
  EXPECT_NE(fs::status(onDisk("C:\\PLI\\Kenning.pxg")).permissions() & fs::perms::owner_write,
            fs::perms::none);
}

TEST_F(GuideFilesTest, GuideFileWithNeitherCreatesNothing) {
  fs::create_directories(onDisk("C:\\PLI"));
  fs::create_directories(onDisk("D:\\SHARED"));
  ::setenv("IPLIDIR", "C:\\PLI", 1);
  ::setenv("IPLIFDIR", "D:\\SHARED", 1);
  const auto before = listing(dir);
  IString path;
  guideFilePath(path);
  EXPECT_EQ(path.str(), full("C:\\PLI\\Kenning.pxg"));
  EXPECT_EQ(listing(dir), before);
}

TEST_F(GuideFilesTest, FileExistsAndDeleteFile) {
  fs::create_directories(onDisk("C:\\P\\SUB"));
  writeBytes(onDisk("C:\\P\\A.TXT"), "a");
  EXPECT_EQ(fileExists("C:\\P\\A.TXT"), 1);
  EXPECT_EQ(fileExists("C:\\P\\SUB"), 1);
  EXPECT_EQ(fileExists("C:\\P\\B.TXT"), 0);
  EXPECT_EQ(deleteFile("C:\\P\\A.TXT"), 1);
  EXPECT_FALSE(fs::exists(onDisk("C:\\P\\A.TXT")));
  EXPECT_EQ(deleteFile("C:\\P\\A.TXT"), 0);
}

TEST_F(GuideFilesTest, ShowMessageAsksYesOrNo) {
  OrxScriptMessageBoxAnswer(IDNO);
  const unsigned long before = OrxMessageBoxCount();
  EXPECT_EQ(showMessage("Replace?", nullptr), IMessageBox::no);
  ASSERT_EQ(OrxMessageBoxCount(), before + 1);
  ORX_MESSAGE_BOX_RECORD record{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(before, &record));
  EXPECT_STREQ(record.text, "Replace?");
  EXPECT_EQ(record.type & 0xF, static_cast<UINT>(MB_YESNO));
}
