// The file menu's questions and what the file items do with the answers.
#include "dialog_script.h"
#include "project_files.h"

#include <iph_file_dialogs.hpp>
#include <iph_menu_cfg.hpp>
#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iphmsg.hpp>

#include <icontrol.hpp>
#include <idll.hpp>

#include <win32/file.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the file dialogs and the menu commands that use them by queueing answers in a
// DialogScript before the modal call. Path completion is checked first as a plain function, then
// each dialog alone on a mapped drive C:, then whole commands on a project window, judged by what
// is left on disk. Each modal loop, message boxes included, takes the next queued step; with none
// left it is answered IDCANCEL, so a missing step shows up as a cancel and not as a hang.
TEST(FileDialogs, DirectoriesAreCompletedAgainstTheBase) {
  // A leading backslash takes only the drive from the base, so "\\tmp" gives C:\tmp, while an
  // entry with its own drive, even "D:work", ignores the base. Trailing separators go, including
  // the root's: "C:\\" becomes "C:".
  const struct {
    const char *entry, *expected;
  } cases[] = {{"src", "C:\\proj\\src"},       {"\\tmp", "C:\\tmp"},  {"D:work", "D:work"},
               {"D:\\work\\", "D:\\work"},     {"C:\\", "C:"},        {"", "C:\\proj"},
               {"a\\b\\\\", "C:\\proj\\a\\b"}, {"/abs/x\\", "/abs/x"}};
  for (const auto &c : cases)
    EXPECT_EQ(iphCompleteDirectory(c.entry, "C:\\proj").str(), c.expected) << c.entry;
  // A drive letter, a colon and a separator are all needed: "1:\\a" lacks the letter and "C:a" the
  // separator.
  EXPECT_TRUE(iphIsFullyQualifiedPath("x:\\"));
  EXPECT_FALSE(iphIsFullyQualifiedPath("1:\\a"));
  EXPECT_FALSE(iphIsFullyQualifiedPath("C:a"));
}

// Drive C: is a temporary folder with the folders proj and proj/src.
class FileQuestions : public ::testing::Test {
protected:
  void SetUp() override {
    root = folder();
    fs::create_directories(root + "/proj/src");
    ASSERT_TRUE(OrxMapDrive('C', root.c_str()));
  }
  void TearDown() override {
    // The drive is unmapped first, so the mapping does not outlive its folder.
    OrxMapDrive('C', nullptr);
    fs::remove_all(root);
  }
  // The host folder behind C:, so C:\proj\src is root + "/proj/src".
  std::string root;
};

// Types TEXT into the directory entry DIR (and NAME into the name entry)
// and presses OK.
DialogScript::Step typeAndOk(unsigned long dir, std::string text, unsigned long ok,
                             unsigned long nameId = 0, std::string name = "") {
  // Captures by copy, because the step runs after this function has returned and its parameters
  // are gone.
  return [=](const ORX_MODAL_INFO &, IWindow *dialog) {
    control<IEntryField>(dialog, dir).setText(text.c_str());
    // An id of 0 leaves the name entry as the dialog filled it.
    if (nameId != 0)
      control<IEntryField>(dialog, nameId).setText(name.c_str());
    control<IPushButton>(dialog, ok).click();
    return ORX_MODAL_PENDING;
  };
}

TEST_F(FileQuestions, CopyTakesTheCompletedDirectoryAndTheName) {
  DialogScript script;
  std::vector<std::string> shownEntries;
  script.then([&](const ORX_MODAL_INFO &info, IWindow *dialog) {
    // The entries are read before typeAndOk overwrites them below.
    shownEntries = {control<IEntryField>(dialog, 2022).text(),
                    control<IEntryField>(dialog, 2024).text(),
                    static_cast<IFrameWindow *>(dialog)->title()};
    EXPECT_EQ(dialog->id(), 2015u);
    EXPECT_TRUE(findId(dialog, 2024)->isVisible());
    (void)info;
    // Builds the usual step and runs it at once on this dialog, passing on its ORX_MODAL_PENDING.
    return typeAndOk(2022, "src\\", 2019, 2024, "new.cbl")(info, dialog);
  });
  // The directory goes in as the first entry text and the base, and comes back completed: "src\\"
  // typed over C:\proj returns C:\proj\src.
  IString directory = "C:\\proj", name;
  const IPHCopyMove dialog(nullptr, IPHCopyMove::copyOne, directory, name);
  EXPECT_EQ(dialog.response(), IPHCopyMove::ok);
  EXPECT_EQ(directory.str(), "C:\\proj\\src");
  EXPECT_EQ(name.str(), "new.cbl");
  EXPECT_EQ(shownEntries,
            (std::vector<std::string>{"C:\\proj", "",
                                      IDynamicLinkLibrary("ORXWRENG").loadString(12).str()}));
}

TEST_F(FileQuestions, AMissingDirectoryIsRefusedAndTheNextOkCompletesAgainstTheBase) {
  DialogScript script;
  // The first step answers the dialog, the second the message box it raises, whose owner is the
  // dialog.
  script.then(typeAndOk(2022, "nothere", 2019)).then([](const ORX_MODAL_INFO &info, IWindow *) {
    // The refusal's OK leaves the dialog open; the user types again.
    IWindow *dialog = IWindow::windowWithHandle(info.owner);
    control<IEntryField>(dialog, 2022).setText("src");
    control<IPushButton>(dialog, 2019).click();
    // Answers the box; the OK clicked above belongs to the dialog behind it.
    return IDOK;
  });
  IString directory = "C:\\proj", name = "kept";
  const IPHCopyMove dialog(nullptr, IPHCopyMove::moveSeveral, directory, name);
  EXPECT_EQ(dialog.response(), IPHCopyMove::ok);
  // The base is still C:\proj after the refusal, not the rejected C:\proj\nothere.
  EXPECT_EQ(directory.str(), "C:\\proj\\src");
  // Several files: the name is left alone.
  EXPECT_EQ(name.str(), "kept");
  EXPECT_EQ(script.boxTexts(),
            std::vector<std::string>{IPHMessageText(16400, "C:\\proj\\nothere").str()});
}

TEST_F(FileQuestions, CancelInTheRefusalEndsTheDialogWithCancel) {
  DialogScript script;
  // The emptied directory entry is refused with a box, and IDCANCEL there ends the rename dialog
  // too, without a third step.
  script.then(typeAndOk(2089, "", 2086)).answer(IDCANCEL);
  IString directory = "", name;
  const IPHRename dialog(nullptr, IPHRename::oneFile, directory, name);
  EXPECT_EQ(dialog.response(), IPHRename::cancel);
  // Stops the test here if no box came up, since the next line reads the first text.
  ASSERT_EQ(script.boxTexts().size(), 1u);
  EXPECT_EQ(script.boxTexts()[0], IPHMessageText(16445, "").str());
}

TEST_F(FileQuestions, ClosingTheFrameAnswersCancel) {
  const auto closeFrame = [](const ORX_MODAL_INFO &info, IWindow *) {
    // Posted, not sent, so the step returns before the loop handles the close.
    PostMessageA(info.window, WM_CLOSE, 0, 0);
    return ORX_MODAL_PENDING;
  };
  DialogScript script;
  // One step for each of the three dialogs below.
  script.then(closeFrame).then(closeFrame).then(closeFrame);
  EXPECT_EQ(IPHDelete(nullptr, IPHDelete::severalFiles, "C:\\proj\\a").response(),
            IPHDelete::cancel);
  IString directory = "C:\\proj", name;
  EXPECT_EQ(IPHCopyMove(nullptr, IPHCopyMove::copyOne, directory, name).response(),
            IPHCopyMove::cancel);
  EXPECT_EQ(IPHRename(nullptr, IPHRename::oneFile, directory, name).response(), IPHRename::cancel);
  // Neither cancelled dialog changed the caller's directory.
  EXPECT_EQ(directory.str(), "C:\\proj");
}

TEST_F(FileQuestions, DeleteAsksWithTheFileAndDisablesYesToAllForOneFile) {
  DialogScript script;
  std::string question;
  // Starts as true so that the check below fails if the step never runs.
  bool toAllEnabled = true;
  script.then([&](const ORX_MODAL_INFO &, IWindow *dialog) {
    question = control<IStaticText>(dialog, 2013).text();
    toAllEnabled = findId(dialog, 2010)->isEnabled();
    control<IPushButton>(dialog, 2011).click();
    return ORX_MODAL_PENDING;
  });
  EXPECT_EQ(IPHDelete(nullptr, IPHDelete::oneFile, "C:\\proj\\a.cbl").response(), IPHDelete::no);
  EXPECT_EQ(question, IPHMessageText(1000, "C:\\proj\\a.cbl").str());
  EXPECT_FALSE(toAllEnabled);
}

// Presses button ID of the delete dialog.
DialogScript::Step press(unsigned long id) {
  return [id](const ORX_MODAL_INFO &, IWindow *dialog) {
    control<IPushButton>(dialog, id).click();
    return ORX_MODAL_PENDING;
  };
}

// A project window over three files, and a selected-files menu for them.
class FileItems : public ::testing::Test {
protected:
  void SetUp() override {
    // Each file holds its own name as content, so a copy can be told from its neighbours. This
    // order is also the order in which the delete command asks.
    for (const char *file : {"a.cbl", "b.cbl", "c.cbl"}) {
      writeBytes(fixture.dir + "/Mixed/Src/" + file, file);
      files.push_back(fixture.dir + "/Mixed/Src/" + file);
    }
    // The target must exist beforehand, as the copy and move dialog refuses a missing directory.
    fs::create_directories(fixture.dir + "/Mixed/Out");
    project = IPHProject::find(fixture.project.c_str());
    project->openWindow();
    window = project->window();
    // The menu below dereferences the window, so a null one must end the setup.
    ASSERT_NE(window, nullptr);
    menu = std::make_unique<IPHProjPopUpCfg>(window, false, nullptr);
    for (const std::string &file : files)
      menu->addFile(file.c_str(), *window->solution());
  }
  void TearDown() override {
    // The menu was built on the window, so it goes before the window closes.
    menu.reset();
    // The setup may have stopped before there was a project or a window.
    if (project && project->window() != nullptr)
      project->window()->close();
  }
  void run(unsigned long id) { menu->run(id, *window, project, project->defaultDir()); }

  ProjectFixture fixture;
  std::vector<std::string> files;
  IPHProject::Ptr project;
  // Borrowed from the project; TearDown closes it through the project.
  IPHProjectWindow *window = nullptr;
  std::unique_ptr<IPHProjPopUpCfg> menu;
};

TEST_F(FileItems, DeleteYesNoCancelRemovesTheFirstFileOnly) {
  DialogScript script;
  // Yes for a.cbl, No for b.cbl, Cancel at c.cbl; the cancel does not bring a.cbl back.
  script.then(press(2009)).then(press(2011)).then(press(2012));
  run(IPHMenuCfg::deleteId);
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_TRUE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(files[2]));
  EXPECT_EQ(script.shown().size(), 3u);
  EXPECT_EQ(script.pending(), 0u);
  // The view was reloaded without the deleted file.
  EXPECT_EQ(window->container().objectCount(), 2u);
}

// A deleted source takes what the last build made from it alone (its object and header list,
// as the build's records tell) with it; what it made from more files stays.
TEST_F(FileItems, DeleteRemovesTheObjectMadeFromTheSource) {
  const std::string src = fixture.dir + "/Mixed/Src";
  // Three records: a.o from a.cbl alone, pay.exe from a.o, and ab.o from a.cbl and b.cbl. Only a.o
  // depends on nothing but the deleted source, and a.o.d goes with it although no record names it.
  writeBytes(src + "/.pay.$mm", ":TARGET." + src + "/a.o\n:DEPENDENCY.\n" + files[0] +
                                    "\n:ACTION.Compile\n:COMMAND.\ncc -c a.cbl\n:TARGET.pay.exe\n"
                                    ":DEPENDENCY.\n" +
                                    src +
                                    "/a.o\n:ACTION.Link\n:COMMAND.\nld\n"
                                    ":TARGET." +
                                    src + "/ab.o\n:DEPENDENCY.\n" + files[0] + "\n" + files[1] +
                                    "\n:ACTION.Compile\n:COMMAND.\ncc\n");
  // All four must exist first, or their absence later would prove nothing.
  for (const char *made : {"a.o", "a.o.d", "ab.o", "pay.exe"})
    writeBytes(src + "/" + made, made);
  DialogScript script;
  // Cancel at the second question keeps b.cbl.
  script.then(press(2009)).then(press(2012));
  run(IPHMenuCfg::deleteId);
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_FALSE(fs::exists(src + "/a.o"));
  EXPECT_FALSE(fs::exists(src + "/a.o.d"));
  EXPECT_TRUE(fs::exists(src + "/ab.o")) << "made from another file too";
  EXPECT_TRUE(fs::exists(src + "/pay.exe")) << "made from the object, not the source";
  EXPECT_TRUE(fs::exists(files[1]));
}

TEST_F(FileItems, DeleteYesToAllAsksOnceAndRemovesEveryFile) {
  DialogScript script;
  // A second question would find the script empty and be cancelled, leaving files behind; the
  // count of one below rules that out as well.
  script.then(press(2010));
  run(IPHMenuCfg::deleteId);
  for (const std::string &file : files)
    EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_EQ(script.shown().size(), 1u);
  EXPECT_EQ(window->container().objectCount(), 0u);
}

TEST_F(FileItems, CopyAndMoveOfSeveralFilesToAnotherDirectory) {
  const std::string out = fixture.dir + "/Mixed/Out";
  DialogScript script;
  // One answer serves all three files.
  script.then(typeAndOk(2022, out, 2019));
  run(IPHMenuCfg::copyId);
  for (const char *file : {"a.cbl", "b.cbl", "c.cbl"}) {
    EXPECT_EQ(readBytes(out + "/" + file), file);
    EXPECT_TRUE(fs::exists(fixture.dir + "/Mixed/Src/" + file));
  }
  // Empties the target so the move does not meet the copies, then recreates it because a missing
  // directory is refused.
  fs::remove_all(out);
  fs::create_directories(out);
  // The first step is used up, so the same script takes a new one for the move.
  script.then(typeAndOk(2022, out, 2019));
  run(IPHMenuCfg::moveId);
  for (const char *file : {"a.cbl", "b.cbl", "c.cbl"}) {
    EXPECT_EQ(readBytes(out + "/" + file), file);
    EXPECT_FALSE(fs::exists(fixture.dir + "/Mixed/Src/" + file));
  }
}

TEST_F(FileItems, CopyOntoItselfWarnsAndRenameOfSeveralIsRefused) {
  DialogScript script;
  // Several files into their own directory: each is refused, the first
  // box's Cancel stops.
  script.then(typeAndOk(2022, fixture.dir + "/Mixed/Src", 2019)).answer(IDCANCEL);
  run(IPHMenuCfg::copyId);
  // Only a.cbl is named: the box's Cancel stops the command before b.cbl and c.cbl are tried.
  std::vector<std::string> expected{
      IPHMessageText(16417, (fixture.dir + "/Mixed/Src/a.cbl").c_str()).str()};
  EXPECT_EQ(script.boxTexts(), expected);
  // With several files selected, rename shows just a message box and no dialog, so a plain answer
  // is enough.
  script.answer(IDOK);
  run(IPHMenuCfg::renameId);
  // The script keeps the texts of both commands, so the new one is appended to the first.
  expected.push_back(IPHMessageText(16447).str());
  EXPECT_EQ(script.boxTexts(), expected);
}

TEST(FileItem, RenameOfOneFileMovesItToTheNewName) {
  ProjectFixture fixture;
  const std::string file = fixture.dir + "/Mixed/Src/a.cbl";
  writeBytes(file, "text");
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  project->openWindow();
  IPHProjectWindow *window = project->window();
  {
    // The inner scope ends the menu and the script before the window is closed.
    IPHProjPopUpCfg menu(window, false, nullptr);
    menu.addFile(file.c_str(), *window->solution());
    DialogScript script;
    std::string shownDirectory;
    script.then([&](const ORX_MODAL_INFO &, IWindow *dialog) {
      shownDirectory = control<IEntryField>(dialog, 2089).text();
      // The directory is shown but cannot be edited here; only the name changes.
      EXPECT_FALSE(findId(dialog, 2089)->isEnabled());
      control<IEntryField>(dialog, 2091).setText("b.cbl");
      control<IPushButton>(dialog, 2086).click();
      return ORX_MODAL_PENDING;
    });
    menu.run(IPHMenuCfg::renameId, *window, project, project->defaultDir());
    EXPECT_EQ(shownDirectory, fixture.dir + "/Mixed/Src");
  }
  EXPECT_FALSE(fs::exists(file));
  // The content came along under the new name, so the file was moved and not created empty.
  EXPECT_EQ(readBytes(fixture.dir + "/Mixed/Src/b.cbl"), "text");
  window->close();
}

} // namespace
