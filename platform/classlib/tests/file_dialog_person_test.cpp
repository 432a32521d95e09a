// The file dialog a person answers, driven as a person would through its
// controls over a folder the fixture makes: the lists of a folder, the
// type filter, entering folders, choosing by double click, by Enter on the
// list or by a typed name, Escape, and the errors it tells.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace file_dialog_person_test {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Child ids that GetDlgItem looks up in the dialog; they have to agree with the ids
// OrxCreateFileDialog gives its controls.
constexpr int kNameField = 1152, kFileList = 1120, kFolderList = 1121, kTypeList = 1136,
              kFolderText = 1088, kErrorText = 1089;
// Pairs of a description and its pattern, each ended by a null. The literal's own closing null
// follows the last "\0" and forms the empty string that ends the list.
constexpr char kTypes[] = "Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

// Reads the rows in the order the list shows them, so the tests check sorting as well as content.
// LB_ERR is negative, so a list answering it for its count gives no names.
Names list_items(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  Names names;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[256] = {};
    // LB_GETTEXT is told no buffer size: a row must fit in 255 characters and the null.
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    names.push_back(text);
  }
  return names;
}

std::string field(HWND dialog, int id) {
  char buffer[1024] = {};
  GetWindowTextA(GetDlgItem(dialog, id), buffer, sizeof buffer);
  return buffer;
}

// A click (twice: a double click) on row ROW of the list ID.
void click_row(HWND dialog, int id, int row, bool twice = false) {
  HWND list = GetDlgItem(dialog, id);
  // Client coordinates of the row's middle, taking rows as 16 pixels high and the list as
  // unscrolled: row 1 gives y = 24.
  const LPARAM at = MAKELPARAM(5, row * 16 + 8);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
  // The double click follows a whole single click, as with a real mouse, so the row has been
  // clicked once before WM_LBUTTONDBLCLK arrives.
  if (twice) {
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
  }
}

// Sent straight to the window's procedure, past the message queue: the effect is there when the
// call returns, but no WM_CHAR follows and the focus does not choose the target.
void key(HWND window, UINT code) { SendMessageA(window, WM_KEYDOWN, code, 0); }

void type_and_enter(HWND dialog, const std::string &typed) {
  HWND field = GetDlgItem(dialog, kNameField);
  SetFocus(field);
  SetWindowTextA(field, typed.c_str());
  key(field, VK_RETURN);
}

// Each test hands run() a lambda; run() keeps it in steps_, and drive() calls it from inside the
// modal loop. The checks in the lambda therefore see the live dialog, while those after run() see
// its answer and chosen_.
class FileDialogPerson : public ::testing::Test {
protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A folder of its own for each test, named by suite and test. It is emptied first, so files
    // left by an earlier run cannot show up in the lists.
    root_ = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + info->test_suite_name() + "." +
            info->name();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/Sub");
    for (const char *name : {"b.txt", "A.txt", "c.dat", "Sub/inner.txt"})
      std::ofstream(root_ + "/" + name) << name;
    // The script holds a bare pointer to this fixture, which is why TearDown takes it away before
    // the object is gone.
    OrxSetModalScript(&FileDialogPerson::drive, this);
  }
  void TearDown() override { OrxSetModalScript(nullptr, nullptr); }

  // Opens the dialog over the fixture's folder and runs its loop, in which
  // STEPS act as the person; answers the loop's answer, the modal text in
  // chosen_.
  int run(const std::function<void(HWND)> &steps, const char *name = "", DWORD flags = 0,
          const char *types = kTypes, const std::string &folder = "") {
    HWND dialog = OrxCreateFileDialog(nullptr, "Open", (folder.empty() ? root_ : folder).c_str(),
                                      name, types, 1, flags);
    // ASSERT_NE would not compile in a function that returns a value. The 0 returned below is
    // neither IDOK nor IDCANCEL, so the caller's check fails too.
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
      return 0;
    // Must be set before the loop starts, since drive() reads it there. The steps have to finish
    // with something that ends the dialog, such as Escape or a choice, or the loop goes on
    // waiting.
    steps_ = steps;
    ORX_MODAL_INFO info{};
    info.kind = ORX_MODAL_FILE_DIALOG;
    info.window = dialog;
    info.caption = "Open";
    info.text = "";
    const int answer = OrxRunModalLoop(&info, IDCANCEL);
    // The first call only asks for the length; one more character makes room for the null, and the
    // second call's count trims it off again.
    chosen_.assign(static_cast<size_t>(OrxGetModalText(nullptr, 0)) + 1, '\0');
    chosen_.resize(OrxGetModalText(chosen_.data(), static_cast<DWORD>(chosen_.size())));
    DestroyWindow(dialog);
    return answer;
  }

  // The steps run as the loop starts; the loop then waits for the dialog
  // to end.
  static int CALLBACK drive(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<FileDialogPerson *>(context);
    self->steps_(info->window);
    return ORX_MODAL_PENDING;
  }

  std::string root_, chosen_;
  std::function<void(HWND)> steps_;
};

TEST_F(FileDialogPerson, ShowsTheFolderWithItsFoldersAndTheFilesOfTheType) {
  EXPECT_EQ(
      run([this](HWND dialog) {
        EXPECT_EQ(field(dialog, kFolderText), root_);
        EXPECT_EQ(field(dialog, kNameField), "*.txt");
        EXPECT_EQ(list_items(dialog, kFileList), (Names{"A.txt", "b.txt"}));
        // Other tests count on this order: row 0 is the parent folder, row 1 is Sub.
        EXPECT_EQ(list_items(dialog, kFolderList), (Names{"..", "Sub"}));
        EXPECT_EQ(list_items(dialog, kTypeList), (Names{"Text files (*.txt)", "All files (*.*)"}));
        EXPECT_EQ(SendDlgItemMessageA(dialog, kTypeList, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(field(dialog, kErrorText), "");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kErrorText)));
        // Another type lists its files.
        click_row(dialog, kTypeList, 1);
        EXPECT_EQ(list_items(dialog, kFileList), (Names{"A.txt", "b.txt", "c.dat"}));
        EXPECT_EQ(field(dialog, kNameField), "*.*");
        // Tab goes from the name field to OK and Cancel, then to the lists.
        HWND name = GetDlgItem(dialog, kNameField);
        SetFocus(name);
        // The key goes to whichever control has the focus by then, so each turn moves on one stop;
        // the last id closes the circle at the name field.
        for (int id : {IDOK, IDCANCEL, kFileList, kFolderList, kTypeList, kNameField}) {
          key(GetFocus(), VK_TAB);
          EXPECT_EQ(GetFocus(), GetDlgItem(dialog, id)) << id;
        }
        // Escape cancels.
        key(GetDlgItem(dialog, kFileList), VK_ESCAPE);
      }),
      IDCANCEL);
}

TEST_F(FileDialogPerson, ADoubleClickEntersAFolderOrChoosesAFile) {
  EXPECT_EQ(run([this](HWND dialog) {
              click_row(dialog, kFolderList, 1, true);
              EXPECT_EQ(field(dialog, kFolderText), root_ + "/Sub");
              EXPECT_EQ(list_items(dialog, kFileList), Names{"inner.txt"});
              EXPECT_EQ(list_items(dialog, kFolderList), Names{".."});
              click_row(dialog, kFolderList, 0, true);
              EXPECT_EQ(field(dialog, kFolderText), root_);
              // A click selects and names the file; a double click chooses it.
              click_row(dialog, kFileList, 1);
              EXPECT_EQ(field(dialog, kNameField), "b.txt");
              click_row(dialog, kFileList, 1, true);
            }),
            IDOK);
  EXPECT_EQ(chosen_, root_ + "/b.txt\t1");
}

TEST_F(FileDialogPerson, EnterOnTheListsEntersOrChooses) {
  EXPECT_EQ(run([this](HWND dialog) {
              HWND folders = GetDlgItem(dialog, kFolderList);
              SetFocus(folders);
              // End moves to the last row, Sub, past the ".." above it.
              key(folders, VK_END);
              key(folders, VK_RETURN);
              EXPECT_EQ(field(dialog, kFolderText), root_ + "/Sub");
              HWND files = GetDlgItem(dialog, kFileList);
              SetFocus(files);
              key(files, VK_DOWN);
              EXPECT_EQ(field(dialog, kNameField), "inner.txt");
              key(files, VK_RETURN);
            }),
            IDOK);
  EXPECT_EQ(chosen_, root_ + "/Sub/inner.txt\t1");
}

TEST_F(FileDialogPerson, ATypedNameIsAFolderAPatternOrTheChoice) {
  EXPECT_EQ(run([this](HWND dialog) {
              type_and_enter(dialog, "*.dat");
              EXPECT_EQ(list_items(dialog, kFileList), Names{"c.dat"});
              // The typed pattern is none of the listed types, so no type row stays selected.
              EXPECT_EQ(SendDlgItemMessageA(dialog, kTypeList, LB_GETCURSEL, 0, 0), LB_ERR);
              type_and_enter(dialog, "sub");
              EXPECT_EQ(field(dialog, kFolderText), root_ + "/Sub");
              // The typed "*.dat" still filters after the folder changes, so inner.txt is not
              // listed. "sub" found Sub whatever its case.
              EXPECT_EQ(list_items(dialog, kFileList), Names{});
              // Taken from the current folder, Sub, with a backslash accepted. No such file
              // exists, but without OFN_FILEMUSTEXIST the name is still a valid choice.
              type_and_enter(dialog, "..\\new.txt");
            }),
            IDOK);
  EXPECT_EQ(chosen_, root_ + "/new.txt\t1");
}

TEST_F(FileDialogPerson, WhatMustExistIsToldAndTheDialogStays) {
  EXPECT_EQ(
      run(
          [this](HWND dialog) {
            type_and_enter(dialog, "none.txt");
            EXPECT_EQ(field(dialog, kErrorText), "The file " + root_ + "/none.txt does not exist");
            // The missing folder is told, not the file in it.
            type_and_enter(dialog, "gone/a.txt");
            EXPECT_EQ(field(dialog, kErrorText), "The folder " + root_ + "/gone does not exist");
            type_and_enter(dialog, "a.TXT");
          },
          "", OFN_FILEMUSTEXIST),
      IDOK);
  // The answer has the file's spelling on disk, not the typed "a.TXT".
  EXPECT_EQ(chosen_, root_ + "/A.txt\t1");
}

TEST_F(FileDialogPerson, AFolderThatCannotBeReadIsToldInTheDialog) {
  // b.txt is a file, so no folder can exist beneath it and reading fails whatever the user's
  // permissions.
  const std::string missing = root_ + "/b.txt/inside";
  EXPECT_EQ(run(
                [](HWND dialog) {
                  // rfind with position 0 tests only the start of the text; the rest of the
                  // message is left open.
                  EXPECT_EQ(field(dialog, kErrorText).rfind("Cannot read the folder ", 0), 0u);
                  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kErrorText)));
                  EXPECT_EQ(list_items(dialog, kFileList), Names{});
                  EXPECT_EQ(list_items(dialog, kFolderList), Names{});
                  key(GetDlgItem(dialog, kNameField), VK_ESCAPE);
                },
                "", 0, kTypes, missing),
            IDCANCEL);
}

// The class library's dialog: a name with a folder and a pattern starts
// there with the pattern as the only type; several files may be chosen.
TEST_F(FileDialogPerson, AStartingPatternFiltersAndSeveralFilesMayBeChosen) {
  // The folder passed is still root_, yet the name's own folder, Sub, is the one listed. The
  // temporary name string lives until the whole expression ends, and so through the run.
  EXPECT_EQ(run(
                [](HWND dialog) {
                  EXPECT_EQ(list_items(dialog, kTypeList), Names{"*.txt"});
                  EXPECT_EQ(list_items(dialog, kFileList), Names{"inner.txt"});
                  type_and_enter(dialog, "..\\*.txt");
                  HWND files = GetDlgItem(dialog, kFileList);
                  click_row(dialog, kFileList, 0);
                  // Control adds row 1 to the selection, where a plain click would replace row 0.
                  SendMessageA(files, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL,
                               MAKELPARAM(5, 16 + 8));
                  EXPECT_EQ(field(dialog, kNameField), "A.txt b.txt");
                  key(files, VK_RETURN);
                },
                (root_ + "/Sub/*.txt").c_str(), OFN_ALLOWMULTISELECT, nullptr),
            IDOK);
  // Several files come back as full paths, one to a line, without the tab and number that follow a
  // single choice.
  EXPECT_EQ(chosen_, root_ + "/A.txt\n" + root_ + "/b.txt");
}

} // namespace file_dialog_person_test
