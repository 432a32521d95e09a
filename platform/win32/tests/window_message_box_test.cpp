// Message boxes answered by a script and recorded.
#include "windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Answers message boxes without a user, then reads back what was kept about them. Queued answers
// are used up in order, one for each box, and a box that finds the queue empty gets its default
// button. Boxes and beeps are kept in shared records, so the test resets them first and last, and
// the record indexes depend on how many boxes came before.
TEST(WindowMessageBox, ScriptedAnswersAndRecords) {
  OrxResetMessageBoxes();
  struct Case {
    UINT type;
    int answer;
  };
  // Unscripted boxes answer with their default button.
  const Case defaults[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY}, // no third button: the first
  };
  // These six boxes take records 0 to 5, so the first scripted box below is record 6 and the total
  // is 9.
  for (const auto &c : defaults)
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.answer) << c.type;

  OrxScriptMessageBoxAnswer(IDNO);
  OrxScriptMessageBoxAnswer(IDCANCEL);
  HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(
      MessageBoxA(owner, "Delete it?", "Question", MB_YESNO | MB_ICONQUESTION),
      IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, std::string(5000, 'x').c_str(), nullptr,
                        MB_OKCANCEL),
            IDCANCEL);
  // Both queued answers are used up, so this is the default button again. The null text is
  // recorded as an empty string.
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, "c", MB_OK), IDOK);

  ASSERT_EQ(OrxMessageBoxCount(), 9u);
  ORX_MESSAGE_BOX_RECORD record;
  ASSERT_TRUE(OrxGetMessageBoxRecord(6, &record));
  EXPECT_EQ(record.owner, owner);
  EXPECT_STREQ(record.text, "Delete it?");
  EXPECT_STREQ(record.caption, "Question");
  EXPECT_EQ(record.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(record.answer, IDNO);
  ASSERT_TRUE(OrxGetMessageBoxRecord(7, &record));
  // The 5000 characters do not fit the record, which keeps as many as it can with a terminating
  // null.
  EXPECT_EQ(std::string(record.text), std::string(sizeof record.text - 1, 'x'));
  EXPECT_STREQ(record.caption, "Error"); // the default caption
  ASSERT_TRUE(OrxGetMessageBoxRecord(8, &record));
  EXPECT_STREQ(record.text, "");
  EXPECT_FALSE(OrxGetMessageBoxRecord(9, &record));

  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
  EXPECT_EQ(OrxMessageBeepCount(), 2u);
  EXPECT_EQ(OrxGetMessageBeep(0), static_cast<UINT>(MB_ICONEXCLAMATION));
  // Only indexes 0 and 1 exist. An index past the end gives 0xFFFFFFFF, which is also the value of
  // the second beep, so the count is what tells them apart.
  EXPECT_EQ(OrxGetMessageBeep(5), 0xFFFFFFFFu);

  OrxResetMessageBoxes();
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  EXPECT_EQ(OrxMessageBeepCount(), 0u);
}

} // namespace
