// The profile directory, the names of the profile and settings files, and
// moving the directory.
#include "control/control_object.hpp"

#include "bindings/engine_tk.hpp"
#include "services/assertion_report.hpp"

#include <iprofile.hpp>
#include <windows.h>

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Decides where the profile and settings files live and what they are called. The directory is
// kept in the user profile under the key below, so it lasts from one run to the next.
// buildSettingsFileNames has to run before moveProfileDirectory, which picks the files to move by
// the suffix and the settings name built there.
constexpr const char *kProfileApplication = "MORVA 01";
constexpr const char *kProfileKey = "MORVA INI PATH 01";
constexpr int kLanguageCobol = 6;
constexpr int kLanguagePli = 4;
constexpr int kLanguageJava = 10;

// Codes run from 1 to 6; any other gives null, which the caller reports.
const char *platformLetter(uint16_t code) {
  static const char *const letters[] = {"o", "m", "v", "a", "x", "w"};
  return code >= 1 && code <= 6 ? letters[code - 1] : nullptr;
}

// The profile files' letter and the settings file's.
std::pair<const char *, const char *> languageLetters(int kind) {
  switch (kind) {
  case kLanguageCobol:
    return {"b", "y"};
  case kLanguagePli:
    return {"p", "x"};
  case kLanguageJava:
    return {"j", "z"};
  default:
    return {"a", "z"};
  }
}

bool endsWithSeparator(const std::string &text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Copies FROM into DIRECTORY under its own name through a temporary there;
// the old file goes only once the copy is complete.
void moveFile(const fs::path &from, const fs::path &directory) {
  std::error_code error;
  const fs::path target = directory / from.filename();
  const fs::path temporary =
      directory / (from.filename().string() + "." + std::to_string(getpid()) + ".new");
  // overwrite_existing replaces a temporary left under the same name. If the copy fails, the
  // source stays where it is.
  if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error)) {
    fs::remove(temporary, error);
    return;
  }
  // The temporary is in the target's own directory, so the rename stays on one file system and
  // replaces an older target in one step.
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return;
  }
  fs::remove(from, error);
}

} // namespace

void ControlObjectWindow::buildSettingsFileNames() {
  const uint16_t platform = engineBinding()->enginePlatform();
  profileFileSuffix = ".@";
  if (const char *letter = platformLetter(platform))
    profileFileSuffix += letter;
  else
    reportAssertion("platformLetter(platform)", "ipcobwin", 3120);
  // Taken while the suffix holds only the platform letter, because the two names end in different
  // language letters. For platform 1 and COBOL the profile suffix becomes .@ob and the settings
  // file is the program name plus .@oy.
  settingsFileName = programBaseName + profileFileSuffix;
  const auto [first, second] = languageLetters(languageKind);
  profileFileSuffix += first;
  settingsFileName += second;
}

void ControlObjectWindow::setUpProfileDirectory() {
  IProfile &profile = IProfile::userProfile();
  if (profile.containsKeyName(kProfileKey, kProfileApplication)) {
    const IString stored = profile.elementWithKey(kProfileKey, kProfileApplication);
    profileDirectory_.assign(stored.data(), stored.length());
  } else {
    char buffer[256] = {};
    GetWindowsDirectoryA(buffer, sizeof buffer);
    profileDirectory_ = buffer;
    if (!endsWithSeparator(profileDirectory_))
      profileDirectory_ += '/';
    profileDirectory_ += "dprofile/";
    CreateDirectoryA(profileDirectory_.c_str(), nullptr);
    // Stored at once, so later runs take the branch above and no longer derive the directory.
    profile.addOrReplaceElementWithKey(kProfileKey, profileDirectory_.c_str(), kProfileApplication);
  }
  // Keeps the directory the session began with; moveProfileDirectory changes only
  // profileDirectory_.
  initialProfileDirectory = profileDirectory_;
}

void ControlObjectWindow::moveProfileDirectory(const std::string &directory) {
  // Compares text only, before a separator is added; the same folder written without its final
  // slash is caught by the equivalent test below.
  if (directory == profileDirectory_)
    return;
  const std::string old = profileDirectory_;
  profileDirectory_ = directory;
  if (!endsWithSeparator(profileDirectory_))
    profileDirectory_ += '/';
  // The new directory is in force and stored before any file moves, and remains so when one of the
  // returns below skips the move.
  IProfile::userProfile().addOrReplaceElementWithKey(kProfileKey, profileDirectory_.c_str(),
                                                     kProfileApplication);
  // Another spelling of the same directory: moving a file onto itself would
  // lose it.
  std::error_code error;
  if (fs::equivalent(old, profileDirectory_, error))
    return;
  if (!fs::is_directory(old, error) || !fs::is_directory(profileDirectory_, error))
    return;
  // Names are collected first, because moving files while the iterator is still reading the folder
  // would change what it walks over.
  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(old, error)) {
    const std::string name = entry.path().filename().string();
    const bool profileFile = name.size() >= profileFileSuffix.size() &&
                             name.compare(name.size() - profileFileSuffix.size(),
                                          profileFileSuffix.size(), profileFileSuffix) == 0;
    // Profile files of every program with this platform and language suffix move, but only this
    // program's settings file.
    if (entry.is_regular_file(error) && (profileFile || name == settingsFileName))
      files.push_back(entry.path());
  }
  for (const fs::path &file : files)
    moveFile(file, profileDirectory_);
}
