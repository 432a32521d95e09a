// The profile directory dialogs: moving the directory (refused when empty or
// not writable, the defaults and reset buttons changing only the entry) and
// deleting the chosen profile files.
#include "dialog_fixture.hpp"
#include "dialogs/profile_directory_dialogs.hpp"
#include "recording_session_services.hpp"
#include "services/directory_check.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <icnrobj.hpp>
#include <icontrol.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the dialogs that move the profile directory and delete profile files against a real folder
// tree, and tests the write check behind the move directly. The tree has one folder as the current
// directory, one as the initial directory and one as a target, and the control object is pointed
// at the first two before a dialog opens. Tests install a modal driver that works the controls and
// sends button commands, then look at the disk, the message boxes, the beep count and the control
// object. The last tests check that the dialogs get the place of the files from the services of
// their manager, not from the control object.
class ProfileDirectories : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine(capabilityWords());
    root_ = testPath("profiles");
    // Clears what an interrupted run may have left, since several tests count the files in these
    // folders.
    fs::remove_all(root_);
    fs::create_directories(root_ / "current");
    fs::create_directories(root_ / "started");
    fs::create_directories(root_ / "other");
    // The directory strings end in a slash, the form the tests also expect back from the control
    // object and the dialogs.
    control_->profileDirectory_ = (root_ / "current").string() + "/";
    control_->initialProfileDirectory = (root_ / "started").string() + "/";
    control_->profileFileSuffix = ".@wb";
    control_->settingsFileName = "PROG.@wy";
  }
  void TearDown() override {
    // The base fixture is taken down first and the folders last, so the control object never
    // outlives its directories within a test.
    DialogTest::TearDown();
    fs::remove_all(root_);
  }
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the next line runs. The parent folder must exist, because a failed open is not
  // reported.
  void touch(const fs::path &file) { std::ofstream(file) << "x"; }
  std::string current() const { return (root_ / "current").string() + "/"; }
  // Runs the directory dialog with DRIVE inside; answers how it ended.
  int runDirectory(const std::function<void(ProfileDirectoryDialog &, HWND)> &drive) {
    modal::driver() = [&](HWND window) {
      drive(modal::dialogOf<ProfileDirectoryDialog>(window), window);
      // Ends the loop unless the commands above did.
      modal::command(window, 2);
      return ORX_MODAL_PENDING;
    };
    // The open call answers 1 whether the dialog ended by OK or by Cancel; the button is told by
    // lastModalAnswer(), 16010 or 2.
    EXPECT_EQ(manager_->openProfileDirectoryDialog(IWindow::desktopWindow(), nullptr), 1);
    return lastModalAnswer();
  }
  fs::path root_;
};

TEST_F(ProfileDirectories, OkWithAnEmptyEntryOnlyBeeps) {
  const DWORD beeps = OrxMessageBeepCount();
  const int answer = runDirectory([](ProfileDirectoryDialog &d, HWND window) {
    EXPECT_EQ(d.directoryEntry().text(), d.openedDirectory());
    d.directoryEntry().setText("");
    modal::command(window, 16010);
  });
  // The answer 2 comes from the Cancel that runDirectory sends at the end, which proves that the
  // earlier OK left the dialog open.
  EXPECT_EQ(answer, 2) << "OK did not end the dialog";
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(control_->profileDirectory(), current());
}

TEST_F(ProfileDirectories, AnUnwritableDirectoryShowsTheMessageAndKeepsTheText) {
  touch(root_ / "plain");
  // Below a plain file nothing can be created, whoever runs the test.
  const std::string bad = (root_ / "plain" / "sub").string();
  std::string kept;
  const int answer = runDirectory([&](ProfileDirectoryDialog &d, HWND window) {
    d.directoryEntry().setText(bad.c_str());
    modal::command(window, 16010);
    // Reading the entry after OK works because the refused dialog is still there; the typed path
    // must stay so that the user can correct it.
    kept = d.directoryEntry().text();
  });
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(kept, bad);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(16307));
  EXPECT_EQ(control_->profileDirectory(), current());
}

TEST_F(ProfileDirectories, OkMovesTheProfileFilesToAWritableDirectory) {
  touch(root_ / "current" / "PROG.@wb");
  // Given without a closing slash on purpose: the stored directory must come back with one added.
  const std::string target = (root_ / "other").string();
  const int answer = runDirectory([&](ProfileDirectoryDialog &d, HWND window) {
    d.directoryEntry().setText(target.c_str());
    modal::command(window, 16010);
  });
  EXPECT_EQ(answer, 16010);
  EXPECT_EQ(control_->profileDirectory(), target + "/");
  EXPECT_TRUE(fs::exists(root_ / "other" / "PROG.@wb"));
  // The write test left nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "other"), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(root_ / "current" / "PROG.@wb"));
}

TEST_F(ProfileDirectories, DefaultsThenCancelChangeNothingAndResetBringsBackTheOpeningOne) {
  std::string defaults, reset;
  const int answer = runDirectory([&](ProfileDirectoryDialog &d, HWND window) {
    modal::command(window, 16005);
    defaults = d.directoryEntry().text();
    // Replaces the default text, so that Reset is seen to bring back the opening directory from an
    // unrelated entry.
    d.directoryEntry().setText("elsewhere");
    modal::command(window, 16013);
    reset = d.directoryEntry().text();
    // Leaves the entry different from the current directory when Cancel arrives. Otherwise the
    // final check would pass even if Cancel stored the entry.
    modal::command(window, 16005);
  });
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(defaults, (root_ / "started").string() + "/");
  EXPECT_EQ(reset, current());
  EXPECT_EQ(control_->profileDirectory(), current());
}

TEST_F(ProfileDirectories, TheDeletionListOffersTheProfileFilesAllChosen) {
  // B is made before A to show that the list is sorted. The other two files end in suffixes that
  // differ from .@wb by one letter and must be neither listed nor deleted.
  for (const char *name : {"B.@wb", "A.@wb", "PROG.@wy", "C.@wp"})
    touch(root_ / "current" / name);
  std::vector<std::string> texts;
  bool allSelected = true;
  modal::driver() = [&](HWND window) {
    ProfileFilesDialog &d = modal::dialogOf<ProfileFilesDialog>(window);
    for (IContainerObject *object : d.fileList().rows()) {
      texts.push_back(object->iconText());
      allSelected = allSelected && d.fileList().isSelected(object);
    }
    // Row 0 is A.@wb after sorting. Deselecting it keeps that file, while B.@wb, still selected
    // from the opening, is deleted by OK.
    d.fileList().setSelected(d.fileList().rows()[0], false);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProfileFilesDialog(IWindow::desktopWindow(), nullptr), 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"A.@wb", "B.@wb"}));
  EXPECT_TRUE(allSelected);
  EXPECT_TRUE(fs::exists(root_ / "current" / "A.@wb"));
  EXPECT_FALSE(fs::exists(root_ / "current" / "B.@wb"));
  EXPECT_TRUE(fs::exists(root_ / "current" / "PROG.@wy"));
  EXPECT_TRUE(fs::exists(root_ / "current" / "C.@wp"));
}

TEST_F(ProfileDirectories, DeletingWithNothingChosenDeletesNothingAndCloses) {
  for (const char *name : {"A.@wb", "B.@wb"})
    touch(root_ / "current" / name);
  modal::driver() = [&](HWND window) {
    ProfileFilesDialog &d = modal::dialogOf<ProfileFilesDialog>(window);
    for (IContainerObject *object : d.fileList().rows())
      d.fileList().setSelected(object, false);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProfileFilesDialog(IWindow::desktopWindow(), nullptr), 1);
  // No Cancel is sent here, so 16010 shows that OK closes the dialog even with an empty selection,
  // unlike OK on an empty directory entry.
  EXPECT_EQ(lastModalAnswer(), 16010);
  EXPECT_TRUE(fs::exists(root_ / "current" / "A.@wb"));
  EXPECT_TRUE(fs::exists(root_ / "current" / "B.@wb"));
}

TEST_F(ProfileDirectories, ClosingWhileARequestIsOutstandingBeeps) {
  const DWORD beeps = OrxMessageBeepCount();
  bool closed = true;
  modal::driver() = [&](HWND window) {
    control_->requestPending = 1;
    closed = modal::dialogOf<ProfileDirectoryDialog>(window).close();
    // The request has to be cleared before Cancel is sent, so that the refusal applies to the
    // close() call alone.
    control_->requestPending = 0;
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProfileDirectoryDialog(IWindow::desktopWindow(), nullptr), 1);
  EXPECT_FALSE(closed);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

// The digest sha256sum gives of FILE.
std::string sha256(const fs::path &file) {
  const std::string command = "sha256sum '" + file.string() + "'";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {};
  char digest[65] = {};
  // sha256sum prints 64 hex digits and then the file name; reading 64 bytes takes the digest only.
  // When the command fails the result is shorter, so callers check the length before comparing.
  const size_t got = fread(digest, 1, 64, pipe);
  pclose(pipe);
  return std::string(digest, got);
}

// The text is passed by reference and may be changed even when the answer is false: a missing
// folder is refused but still gains its slash. A text with a doubled separator inside, or an empty
// one, comes back untouched. The added separator follows the style of the path, a backslash for
// the network path and a slash for the others.
TEST_F(ProfileDirectories, TheWriteTestChecksSeparatorsAndAppendsTheMissingOne) {
  // a//b would name the writable a/b: refused, the disk is not asked.
  fs::create_directories(root_ / "a" / "b");
  const std::string root = root_.string();
  struct Case {
    std::string text;
    bool writable;
    std::string after;
  };
  const std::vector<Case> cases = {
      {root + "/a//b", false, root + "/a//b"},
      {"C:\\a\\\\b", false, "C:\\a\\\\b"},
      // A network path passes the separator test; the share does not exist.
      {"\\\\srv\\share", false, "\\\\srv\\share\\"},
      {root + "/a/b", true, root + "/a/b/"},
      {root + "/a/b/", true, root + "/a/b/"},
      {root + "/missing", false, root + "/missing/"},
      {"", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(checkDirectoryWritable(nullptr, text), c.writable);
    EXPECT_EQ(text, c.after);
  }
  // Two cases wrote into this folder and succeeded, so an empty folder proves that the check
  // removes its own trial file.
  EXPECT_TRUE(fs::is_empty(root_ / "a" / "b"));
}

TEST_F(ProfileDirectories, TheWriteTestLeavesAUsersTestFileAlone) {
  // A file of this name that is already in the directory must come through the check with the same
  // bytes, and no second file may be left beside it.
  const fs::path kept = root_ / "current" / "Testfile.txt";
  std::ofstream(kept) << "the user's own notes\n";
  const std::string before = sha256(kept);
  // Needed before the comparison below: if sha256sum could not run, both digests would be empty
  // and would compare equal.
  ASSERT_EQ(before.size(), 64u);
  std::string text = current();
  EXPECT_TRUE(checkDirectoryWritable(nullptr, text));
  EXPECT_EQ(sha256(kept), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "current"), fs::directory_iterator()), 1);
}

TEST_F(ProfileDirectories, ThreeProfileFilesAreListedChosenAndDeletedAndADirectoryIsNot) {
  for (const char *name : {"C.@wb", "A.@wb", "B.@wb"})
    touch(root_ / "current" / name);
  // Carries the profile suffix but is a directory, so a filter on the name alone would offer it
  // for deletion.
  fs::create_directories(root_ / "current" / "D.@wb");
  std::vector<std::string> texts;
  size_t selected = 0;
  modal::driver() = [&](HWND window) {
    ProfileFilesDialog &d = modal::dialogOf<ProfileFilesDialog>(window);
    for (IContainerObject *object : d.fileList().rows()) {
      texts.push_back(object->iconText());
      selected += d.fileList().isSelected(object) ? 1 : 0;
    }
    // The names are what the list shows.
    EXPECT_EQ(d.fileList().dumpItems(), texts);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager_->openProfileFilesDialog(IWindow::desktopWindow(), nullptr), 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"A.@wb", "B.@wb", "C.@wb"}));
  EXPECT_EQ(selected, 3u);
  for (const char *name : {"A.@wb", "B.@wb", "C.@wb"})
    EXPECT_FALSE(fs::exists(root_ / "current" / name)) << name;
  EXPECT_TRUE(fs::is_directory(root_ / "current" / "D.@wb"));
}

TEST_F(ProfileDirectories, NoProfileFileSaysSoAndClosesWithoutWaiting) {
  touch(root_ / "current" / "PROG.@wy");
  fs::create_directories(root_ / "current" / "SUB.@wb");
  bool waited = false;
  modal::driver() = [&](HWND window) {
    // The cast gives null for a window of another type, so only a files dialog that is waiting for
    // input sets the flag.
    waited = dynamic_cast<ProfileFilesDialog *>(IWindow::windowWithHandle(window)) != nullptr;
    return 2;
  };
  EXPECT_EQ(manager_->openProfileFilesDialog(IWindow::desktopWindow(), nullptr), 1);
  EXPECT_FALSE(waited) << "the dialog waited for input";
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // With neither a matching file nor a usable directory entry, the dialog shows message 16312 and
  // ends by itself; the settings file does not count as a profile.
  EXPECT_EQ(shown[0].text, resourceText(16312));
  EXPECT_EQ(manager_->stackDepth(), 0u);
  EXPECT_TRUE(fs::exists(root_ / "current" / "PROG.@wy"));
}

TEST_F(ProfileDirectories, TheControlObjectsServicesAnswerItsPlaceWhileItLives) {
  const auto place = control_->services().profileFilesPlace();
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->directory, current());
  EXPECT_EQ(place->initialDirectory, (root_ / "started").string() + "/");
  EXPECT_EQ(place->suffix, ".@wb");
  // The services that stand in after a session has ended answer no place at all instead of an old
  // or empty one, so callers must test the optional before using it.
  EXPECT_FALSE(endedSessionServices().profileFilesPlace().has_value());
}

TEST_F(ProfileDirectories, TheDialogsAskTheServicesTheirManagerHoldsWhereTheFilesAre) {
  RecordingSessionServices services;
  const std::string other = (root_ / "other").string() + "/";
  // Points the services at one folder while the control object stays on another. Each folder holds
  // a differently named profile, so the listed name tells which source the dialog used.
  services.profiles = ProfileFilesPlace{other, (root_ / "started").string() + "/", ".@wb"};
  // Declared after the services it is given, so it is destroyed before them.
  DialogManager manager(services);
  touch(root_ / "other" / "X.@wb");
  touch(root_ / "current" / "A.@wb");
  std::vector<std::string> texts;
  modal::driver() = [&](HWND window) {
    for (IContainerObject *object : modal::dialogOf<ProfileFilesDialog>(window).fileList().rows())
      texts.push_back(object->iconText());
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager.openProfileFilesDialog(IWindow::desktopWindow(), nullptr), 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"X.@wb"}));
  // OK hands the move to the services; the control object keeps its directory.
  std::string opened;
  const std::string target = (root_ / "current").string();
  modal::driver() = [&](HWND window) {
    ProfileDirectoryDialog &d = modal::dialogOf<ProfileDirectoryDialog>(window);
    opened = d.openedDirectory();
    d.directoryEntry().setText(target.c_str());
    modal::command(window, 16010);
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(manager.openProfileDirectoryDialog(IWindow::desktopWindow(), nullptr), 1);
  EXPECT_EQ(opened, other);
  // The recorded argument has the closing slash that the typed text lacked. The recording services
  // only note the call, which is why the control object's directory can be compared unchanged
  // below.
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"moveProfileDirectory(" + target + "/)"}));
  EXPECT_EQ(control_->profileDirectory(), current());
  // Once the session has ended there are no profile files to list.
  services.profiles.reset();
  modal::driver() = [](HWND) { return 2; };
  EXPECT_EQ(manager.openProfileFilesDialog(IWindow::desktopWindow(), nullptr), 1);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(16312));
}

} // namespace
