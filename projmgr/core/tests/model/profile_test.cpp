// INI profiles: system and private profiles, encoded values, cursors and
// argument checks; python3's configparser reads what was written.
#include "test_files.h"
#include "test_support.h"

#include <oprofile.hpp>

#include <iexcept.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The returned length does not count the closing null, so it is the length of the string.
std::string windowsDir() {
  char buffer[1024];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  return std::string(buffer, length);
}

// A private profile in the configuration folder, named after the test.
std::string privateProfile(const std::string &text) {
  // There is a current test only while one runs, so this cannot be called from a static
  // initialiser. A second call in the same test overwrites the first file.
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->name()) + ".ini";
  // Written under the full path, but only the bare name is returned: Windows looks for a profile
  // without a path in its own folder, which is this one.
  writeBytes(windowsDir() + "/" + name, text);
  return name;
}

TEST(Profile, WinIniNamesSelectTheSystemProfile) {
  // Upper case and the full path must be recognised too, not just the plain name.
  for (const std::string &name :
       {std::string("win.ini"), std::string("WIN.INI"), windowsDir() + "\\win.ini"}) {
    OProfile profile(name.c_str());
    EXPECT_TRUE(profile.isWinIni()) << name;
    // The error text names the system call that failed, which tells whether the system profile or
    // a private one was asked.
    EXPECT_EQ(exceptionText([&] { profile.elementWithKey("none", "NoSuchApp"); }),
              "IAccessError: GetProfileString")
        << name;
  }
  EXPECT_TRUE(OProfile().isWinIni());
  const OProfile other(privateProfile("").c_str());
  EXPECT_FALSE(other.isWinIni());
  EXPECT_EQ(exceptionText([&] { other.elementWithKey("none", "NoSuchApp"); }),
            "IAccessError: GetPrivateProfileString");
  EXPECT_EQ(exceptionText([&] { other.integerWithKey("none", "NoSuchApp"); }),
            "IAccessError: GetPrivateProfileInt");
}

// A top-level window that counts the WIN.INI change announcements it gets.
struct ChangeWatcher {
  // Static because a window procedure is a plain function without an object. All watchers share
  // the list, so use one at a time.
  static inline std::vector<std::string> applications;
  HWND window = nullptr;

  static LRESULT CALLBACK procedure(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    // The message carries the name of the changed application in LPARAM. A null there is recorded
    // as a text of its own, so that it fails the comparison and is not passed over.
    if (message == WM_WININICHANGE)
      applications.emplace_back(lparam ? reinterpret_cast<const char *>(lparam) : "<null>");
    return DefWindowProcA(w, message, wparam, lparam);
  }
  ChangeWatcher() {
    // A window class can be registered only once per process under one name, so later watchers
    // reuse the first result.
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = procedure;
      wc.lpszClassName = "ProfileChangeWatcher";
      return RegisterClassA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    applications.clear();
    // Has no parent, which makes it a top-level window that broadcasts reach. It is never shown.
    window = CreateWindowExA(0, "ProfileChangeWatcher", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
  }
  ~ChangeWatcher() { DestroyWindow(window); }
};

TEST(Profile, WinIniChangesAreSentToTopLevelWindows) {
  ChangeWatcher watcher;
  OProfile system("WIN.INI");
  system.addOrReplaceElementWithKey("key", "value", "OrxProfileChange");
  // Comparing the whole list also catches a change that is announced twice.
  ASSERT_EQ(ChangeWatcher::applications, std::vector<std::string>{"OrxProfileChange"});
  ChangeWatcher::applications.clear();
  // Sent, not posted: seen before the call returns, without a message loop.
  system.deleteElementWithKey("key", "OrxProfileChange");
  EXPECT_EQ(ChangeWatcher::applications, std::vector<std::string>{"OrxProfileChange"});
  ChangeWatcher::applications.clear();
  system.deleteElementWithApplication("OrxProfileChange");
  EXPECT_EQ(ChangeWatcher::applications, std::vector<std::string>{"OrxProfileChange"});
  ChangeWatcher::applications.clear();

  // The same three changes on a private profile must announce nothing.
  OProfile other(privateProfile("[App]\nkey=1\n").c_str());
  other.addOrReplaceElementWithKey("key", "2", "App");
  other.deleteElementWithKey("key", "App");
  other.deleteElementWithApplication("App");
  EXPECT_TRUE(ChangeWatcher::applications.empty());
  MSG message;
  // The list would miss a message that was posted and not sent, so the queue is looked through as
  // well, for this one message.
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_WININICHANGE, WM_WININICHANGE, PM_REMOVE));
}

TEST(Profile, MarkerValuesAndLongAndEncodedValues) {
  // Both keys exist, yet reading them fails below as if they were missing: these two values cannot
  // be told from an absent key.
  const std::string name = privateProfile("[App]\nmarker=OProfile-default string\nbig=99999\n");
  OProfile profile(name.c_str());
  EXPECT_EQ(exceptionText([&] { profile.elementWithKey("marker", "App"); }),
            "IAccessError: GetPrivateProfileString");
  EXPECT_EQ(exceptionText([&] { profile.integerWithKey("big", "App"); }),
            "IAccessError: GetPrivateProfileInt");
  // 102400 characters, which must come back whole and not cut at some buffer size.
  const std::string large(100 * 1024, 'v');
  profile.addOrReplaceElementWithKey("large", IString(large), "App");
  EXPECT_EQ(profile.elementWithKey("large", "App").str(), large);
  // The length is given because the text has control characters: a, tab, b, 01, 7F and E9 make
  // six.
  const IString control(std::string("a\tb\x01\x7F\xE9", 6));
  profile.addOrReplaceElementWithKey("control", control, "App");
  EXPECT_EQ(profile.elementWithKey("control", "App"), control);
  const std::string text = readBytes(windowsDir() + "/" + name);
  // Such a value is stored as "~~" and two hex digits per character: a is 61, the tab 09, b is 62,
  // then 01, 7F and E9.
  EXPECT_NE(text.find("control=~~610962017FE9"), std::string::npos) << text;
  // From here on the calls leave out the application and use this one.
  profile.setDefaultApplication("App");
  profile.addOrReplaceElementWithKey("number", -42L);
  EXPECT_EQ(profile.elementWithKey("number").str(), "-42");
  EXPECT_EQ(profile.integerWithKey("number"), -42);
  EXPECT_TRUE(profile.containsKey("number"));
  // Key names are compared with their case.
  EXPECT_FALSE(profile.containsKey("NUMBER"));
  profile.deleteElementWithKey("number");
  EXPECT_FALSE(profile.containsKey("number"));
}

TEST(Profile, Cursors) {
  // Three applications: one with two keys, one with an empty name and one without keys.
  const std::string name = privateProfile("[First]\na=1\nb=2\n[]\nc=3\n[Last]\n");
  OProfile profile(name.c_str());
  // Without an application the cursor goes over the applications. Given one, as further down, it
  // goes over that application's keys.
  OProfile::Cursor apps(profile);
  std::vector<std::string> names;
  for (apps.setToFirst(); apps.isValid(); apps.setToNext())
    names.push_back(profile.applicationOrKeyAt(apps).str());
  // The empty name counts as an entry and must not end the walk.
  EXPECT_EQ(names, (std::vector<std::string>{"First", "", "Last"}));
  EXPECT_TRUE(apps.setToLast());
  EXPECT_EQ(profile.applicationOrKeyAt(apps).str(), "Last");
  EXPECT_TRUE(apps.setToPrevious());
  EXPECT_EQ(profile.applicationOrKeyAt(apps).str(), "");
  apps.setToFirst();
  // Stepping back from the first entry leaves the cursor invalid, not resting on the first.
  EXPECT_FALSE(apps.setToPrevious());
  EXPECT_FALSE(apps.isValid());
  OProfile::Cursor missing(profile, "Missing");
  // An application that does not exist acts like one without keys: no first entry, a count of 0
  // and no exception.
  EXPECT_FALSE(missing.setToFirst());
  EXPECT_EQ(profile.numberOfKeys("Missing"), 0u);
  EXPECT_EQ(profile.numberOfKeys("First"), 2u);
  EXPECT_EQ(profile.numberOfApplications(), 3u);
  EXPECT_TRUE(profile.containsApplication("First"));
  EXPECT_FALSE(profile.containsApplication("first"));
  OProfile::Cursor keys(profile, "First");
  keys.setToFirst();
  EXPECT_TRUE(keys.isValid(true));
  // Another process adds a key.
  const std::string command = "sed -i 's/^b=2/b=2\\nz=9/' '" + windowsDir() + "/" + name + "'";
  // The edit goes around the profile object and puts a key z after b, so the cursor's list no
  // longer matches the file.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(keys.isValid());
  // The plain question looks only at the cursor, while the strict one also notices that the keys
  // have changed.
  EXPECT_FALSE(keys.isValid(true));
  OProfile::Cursor one(profile, "Last");
  EXPECT_FALSE(one.setToLast());
}

TEST(Profile, ArgumentChecks) {
  // No default application is set, and the rows that leave out the application rely on that.
  OProfile profile(privateProfile("").c_str());
  // Each row pairs a call with the text of the condition it breaks. The text is part of the
  // exception, so it must match to the letter.
  const struct {
    std::function<void()> call;
    const char *condition;
  } rows[] = {
      {[&] { profile.elementWithKey(nullptr, "A"); }, "key != 0"},
      {[&] { profile.integerWithKey(nullptr, "A"); }, "key != 0"},
      {[&] { profile.addOrReplaceElementWithKey(nullptr, IString("v"), "A"); }, "key != 0"},
      {[&] { profile.addOrReplaceElementWithKey(nullptr, 1L, "A"); }, "key != 0"},
      {[&] { profile.deleteElementWithKey(nullptr, "A"); }, "key != 0"},
      {[&] { profile.elementWithKey("k"); }, "defApplName.length() > 0"},
      {[&] { profile.integerWithKey("k"); }, "defApplName.length() > 0"},
      {[&] { profile.addOrReplaceElementWithKey("k", IString("v")); }, "defApplName.length() > 0"},
      {[&] { profile.deleteElementWithKey("k"); }, "defApplName.length() > 0"},
      {[&] { profile.deleteElementWithApplication(); }, "defApplName.length() > 0"},
      {[&] { profile.numberOfKeys(); }, "defApplName.length() > 0"},
      {[&] { profile.containsApplication(nullptr); }, "applName != 0"},
      {[&] { OProfile none(nullptr); }, "profName != 0"},
      {[&] {
         // An application without entries gives a cursor that points at nothing, which the access
         // must refuse.
         OProfile::Cursor cursor(profile, "Nothing");
         profile.applicationOrKeyAt(cursor);
       },
       "cursor.isValid()"},
  };
  for (const auto &row : rows)
    EXPECT_EQ(exceptionText(row.call), std::string("IInvalidParameter: ") + row.condition);
}

TEST(Profile, ConfigparserReadsWhatWasWritten) {
  const std::string name = privateProfile("");
  OProfile profile(name.c_str());
  profile.addOrReplaceElementWithKey("Key", IString("value with = and %"), "Section One");
  profile.addOrReplaceElementWithKey("count", 7L, "Section One");
  profile.addOrReplaceElementWithKey("x", IString("y"), "Two");
  // Written and removed again, so the reader must find no trace of the section.
  profile.deleteElementWithApplication("Two");
  // Interpolation is off because the value has a bare percent sign, and optionxform=str keeps the
  // capital in "Key", which the parser would otherwise turn to lower case.
  const std::string command = "python3 -c 'import configparser,sys\n"
                              "c=configparser.ConfigParser(interpolation=None)\n"
                              "c.optionxform=str\n"
                              "c.read(sys.argv[1])\n"
                              "print(c.sections(), dict(c[\"Section One\"]))' '" +
                              windowsDir() + "/" + name + "'";
  // The number comes back as the text '7', and the value is split at the first equals sign only.
  EXPECT_EQ(commandOutput(command),
            "['Section One'] {'Key': 'value with = and %', 'count': '7'}\n");
}

} // namespace
