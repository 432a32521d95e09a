// The registry and profile files, also across processes.
#include "child_process_support.h"
#include "file_test_support.h"

#include <windows.h>

#include <thread>

using file_test::fresh_dir;
using file_test::read_text;
using file_test::write_text;

namespace {

// The path has four components. CreateSetQueryDelete relies on the levels above the leaf existing
// when it tries to delete Software\ORX while that key still has a child.
constexpr const char *kVelquinKey = "Software\\ORX\\Velquin\\1.2.0";

// Answers a string value without its terminator. A failed query also gives an empty string, so a
// caller that must tell a missing value from an empty one passes RC. Values over 256 bytes do not
// fit the buffer and come back as failures.
std::string query_string(HKEY key, const char *name, LONG *rc = nullptr) {
  char buffer[256] = {};
  DWORD size = sizeof buffer, type = 0;
  const LONG result = RegQueryValueExA(key, name, nullptr, &type,
                                       reinterpret_cast<BYTE *>(buffer), &size);
  if (rc != nullptr)
    *rc = result;
  // SIZE counts the stored terminator: "dflt" is stored as 5 bytes and answers 4 characters. The
  // test for zero keeps size - 1 from wrapping around when a value holds no bytes.
  return result == ERROR_SUCCESS ? std::string(buffer, size ? size - 1 : 0)
                                 : std::string();
}

TEST(Registry, CreateSetQueryDelete) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kVelquinKey, 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  // This holds only if the key was absent before, so the deletion at the end of the test matters
  // wherever the registry outlives one run.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char path[] = "/some/where/vlqnsort.ini";
  ASSERT_EQ(RegSetValueExA(key, "INIPATH", 0, REG_SZ,
                           reinterpret_cast<const BYTE *>(path), sizeof path),
            ERROR_SUCCESS);
  const DWORD number = 0x12345678;
  ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD,
                           reinterpret_cast<const BYTE *>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  // A zero, a line feed, a carriage return, 255, a blank and a final zero are bytes that a store
  // kept as text could cut, split or trim. The blanks in the value's name test the same for names.
  const BYTE binary[] = {0, 10, 13, 255, ' ', 0};
  ASSERT_EQ(RegSetValueExA(key, "bytes with blank", 0, REG_BINARY, binary,
                           sizeof binary),
            ERROR_SUCCESS);
  // A null name sets the key's default value, which is read back below under the empty name. The 5
  // bytes are four letters and the terminator.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ,
                           reinterpret_cast<const BYTE *>("dflt"), 5),
            ERROR_SUCCESS);
  RegCloseKey(key);

  // Opened again, in another case.
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\orx\\velquin\\1.2.0", 0,
                          KEY_READ, &again),
            ERROR_SUCCESS);
  EXPECT_EQ(query_string(again, "inipath"), path);
  EXPECT_EQ(query_string(again, ""), "dflt");
  DWORD type = 0, size = 0;
  // Without a data buffer the call only reports type and size, and that counts as success, not as
  // ERROR_MORE_DATA. The 4 it leaves in size then serves as the capacity for the next query.
  EXPECT_EQ(RegQueryValueExA(again, "Count", nullptr, &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  DWORD read_number = 0;
  EXPECT_EQ(RegQueryValueExA(again, "Count", nullptr, nullptr,
                             reinterpret_cast<BYTE *>(&read_number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(read_number, number);
  BYTE read_binary[16];
  // Two bytes are too few for the six stored. The call must fail and replace size with the 6 it
  // needs, which is why size is set again before the retry.
  size = 2;
  EXPECT_EQ(RegQueryValueExA(again, "Bytes With Blank", nullptr, &type,
                             read_binary, &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof binary);
  size = sizeof read_binary;
  EXPECT_EQ(RegQueryValueExA(again, "bytes with blank", nullptr, &type,
                             read_binary, &size),
            ERROR_SUCCESS);
  // Both sides are built with explicit lengths because the data begins with a zero byte; a C
  // string comparison would see two empty strings. This also checks that size is 6.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(read_binary), size),
            std::string(reinterpret_cast<const char *>(binary), sizeof binary));
  EXPECT_EQ(type, REG_BINARY);

  // Deleting.
  EXPECT_EQ(RegDeleteValueA(again, "INIPATH"), ERROR_SUCCESS);
  LONG rc = 0;
  // The returned string is ignored, since empty could also be a stored value; only rc shows that
  // the value is gone.
  query_string(again, "INIPATH", &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(again, "INIPATH"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(again);
  // Software\ORX still contains Velquin, and a key with subkeys must not be deleted. The leaf has
  // none, so the next deletion succeeds, and a second attempt finds nothing.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ORX"),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kVelquinKey), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kVelquinKey, 0, KEY_READ, &again),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kVelquinKey),
            ERROR_FILE_NOT_FOUND);
  // The other roots are separate trees.
  EXPECT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\ORX", 0, KEY_READ, &again),
      ERROR_FILE_NOT_FOUND);
  // The number was not obtained from an open call, so it must be answered with an error code
  // rather than used as a pointer.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
}

// Child role "registry-read": checks what the parent wrote; "registry-write"
// writes a value the parent then reads. The exit status tells the parent.
TEST(RegistryChild, Act) {
  // Without a matching role the test returns at once and passes, so it does nothing in an ordinary
  // run of the whole suite. Calling rfind with position 0 tests for the prefix only.
  const std::string role = child_test::role();
  if (role.rfind("registry-", 0) != 0)
    return;
  HKEY key = nullptr;
  if (role == "registry-read") {
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ORX\\Shared", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(query_string(key, "FromParent"), "parent value");
  } else {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ORX\\Shared", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size is 11 characters plus the terminator; query_string in the parent drops that last
    // byte again.
    ASSERT_EQ(RegSetValueExA(key, "FromChild", 0, REG_SZ,
                             reinterpret_cast<const BYTE *>("child value"), 12),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

// The parent holds one handle open while both children run. Reading FromChild through it shows
// that an open handle sees later writes of another process, and the final check shows that the
// child's write did not drop the parent's value.
TEST(Registry, ValuesCrossProcesses) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ORX\\Shared", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "FromParent", 0, REG_SZ,
                           reinterpret_cast<const BYTE *>("parent value"), 13),
            ERROR_SUCCESS);
  EXPECT_EQ(child_test::run_child("RegistryChild.Act", "registry-read"), 0);
  EXPECT_EQ(child_test::run_child("RegistryChild.Act", "registry-write"), 0);
  EXPECT_EQ(query_string(key, "FromChild"), "child value");
  EXPECT_EQ(query_string(key, "FromParent"), "parent value");
  RegCloseKey(key);
}

// Child role "profile-*": reads or writes the profile named by ORX_CHILD_INI.
TEST(ProfileChild, Act) {
  const std::string role = child_test::role();
  if (role.rfind("profile-", 0) != 0)
    return;
  // This is null unless the parent passes the variable, which each run_child call with a profile
  // role does.
  const char *ini = std::getenv("ORX_CHILD_INI");
  char buffer[128];
  if (role == "profile-read") {
    GetPrivateProfileStringA("Shared", "FromParent", "", buffer, sizeof buffer,
                             ini);
    EXPECT_STREQ(buffer, "parent value");
    // This call names no file and reads WIN.INI, so it finds the parent's value only if both
    // processes use the same configuration folder.
    GetProfileStringA("Desktop", "Wallpaper", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "none");
  } else if (role == "profile-write") {
    EXPECT_TRUE(
        WritePrivateProfileStringA("Shared", "FromChild", "child value", ini));
  } else if (role == "profile-race") {
    // The names child0 to child99 never collide with the parent's parent0 to parent99. No write
    // replaces another, so a missing key can only mean a lost update.
    for (int i = 0; i < 100; ++i)
      ASSERT_TRUE(WritePrivateProfileStringA(
          "Race", ("child" + std::to_string(i)).c_str(),
          std::to_string(i).c_str(), ini));
  }
}

TEST(Profile, ValuesCrossProcesses) {
  const std::string ini = fresh_dir() + "/shared.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("Shared", "FromParent", "parent value",
                                         ini.c_str()));
  ASSERT_TRUE(WriteProfileStringA("Desktop", "Wallpaper", "none"));
  EXPECT_EQ(child_test::run_child("ProfileChild.Act", "profile-read",
                                  {"ORX_CHILD_INI=" + ini}),
            0);
  EXPECT_EQ(child_test::run_child("ProfileChild.Act", "profile-write",
                                  {"ORX_CHILD_INI=" + ini}),
            0);
  char buffer[64];
  // Section and key are spelled in another case than the child wrote them, as lookups ignore case.
  GetPrivateProfileStringA("shared", "fromchild", "", buffer, sizeof buffer,
                           ini.c_str());
  EXPECT_STREQ(buffer, "child value");
}

// Two processes writing one file at once lose no update.
TEST(Profile, ConcurrentWritersLoseNothing) {
  const std::string ini = fresh_dir() + "/race.ini";
  // run_child answers the exit status and so returns only after the child has ended. It needs its
  // own thread for the two writers to overlap.
  std::thread child([&] {
    EXPECT_EQ(child_test::run_child("ProfileChild.Act", "profile-race",
                                    {"ORX_CHILD_INI=" + ini}),
              0);
  });
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(WritePrivateProfileStringA(
        "Race", ("parent" + std::to_string(i)).c_str(),
        std::to_string(i).c_str(), ini.c_str()));
  // All 200 keys can be expected only once both writers are done.
  child.join();
  for (int i = 0; i < 100; ++i) {
    // The default of -1 comes back as 4294967295, which equals no expected number. A default of 0
    // would hide a missing parent0 or child0.
    EXPECT_EQ(GetPrivateProfileIntA("Race",
                                    ("parent" + std::to_string(i)).c_str(), -1,
                                    ini.c_str()),
              static_cast<UINT>(i));
    EXPECT_EQ(GetPrivateProfileIntA("Race",
                                    ("child" + std::to_string(i)).c_str(), -1,
                                    ini.c_str()),
              static_cast<UINT>(i));
  }
  // No temporary file is left behind.
  size_t files = 0;
  // Each regular file adds 1, so the expected total of 1 is race.ini itself; any helper file left
  // beside it would fail the test.
  for (const auto &entry :
       std::filesystem::directory_iterator(ini.substr(0, ini.rfind('/'))))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}

// Writes must edit the text in place: only the lines concerned change, while comments, blank
// lines, spacing, quotes and CRLF endings stay as they were.
TEST(Profile, HandEditedFileKeepsCommentsAndOrder) {
  const std::string ini = fresh_dir() + "/edited.ini";
  // Alpha is both a key in [Zeta] and, in another case, a section of its own, so an edit that
  // confuses the two shows up in the comparison.
  const std::string original = "; settings written by hand\r\n"
                               "[Zeta]\r\n"
                               "  Last = 3   ; not a comment in a value\r\n"
                               "; about alpha\r\n"
                               "Alpha=1\r\n"
                               "\r\n"
                               "[alpha]\r\n"
                               "b=2\r\n"
                               "a=\"quoted value\"\r\n"
                               "\r\n"
                               "; trailing comment\r\n";
  write_text(ini, original);
  // The names match without regard to case but the file's spelling stays, giving "Alpha=one" under
  // [Zeta].
  ASSERT_TRUE(WritePrivateProfileStringA("ZETA", "alpha", "one", ini.c_str()));
  // A new key goes right after the section's last entry, before the blank line and the trailing
  // comment.
  ASSERT_TRUE(WritePrivateProfileStringA("Alpha", "c", "new", ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("New Section", "k", "v", ini.c_str()));
  EXPECT_EQ(read_text(ini), "; settings written by hand\r\n"
                            "[Zeta]\r\n"
                            "  Last = 3   ; not a comment in a value\r\n"
                            "; about alpha\r\n"
                            "Alpha=one\r\n"
                            "\r\n"
                            "[alpha]\r\n"
                            "b=2\r\n"
                            "a=\"quoted value\"\r\n"
                            "c=new\r\n"
                            "\r\n"
                            "; trailing comment\r\n"
                            "\r\n"
                            "[New Section]\r\n"
                            "k=v\r\n");
  // A null value deletes the key; here "B" removes the line "b=2".
  ASSERT_TRUE(WritePrivateProfileStringA("alpha", "B", nullptr, ini.c_str()));
  // A null key deletes the whole section. The blank line put in front of [New Section] when it was
  // added remains, hence the extra line end in the expected text.
  ASSERT_TRUE(
      WritePrivateProfileStringA("New Section", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(read_text(ini), "; settings written by hand\r\n"
                            "[Zeta]\r\n"
                            "  Last = 3   ; not a comment in a value\r\n"
                            "; about alpha\r\n"
                            "Alpha=one\r\n"
                            "\r\n"
                            "[alpha]\r\n"
                            "a=\"quoted value\"\r\n"
                            "c=new\r\n"
                            "\r\n"
                            "; trailing comment\r\n"
                            "\r\n");
}

TEST(Profile, ReadsListsAndDefaults) {
  const std::string ini = fresh_dir() + "/read.ini";
  write_text(ini,
             "[One]\nx = 1 \ny='single'\nz=  -42abc\n[Two]\n[Three]\nk=\n");
  char buffer[64];
  // LENGTH is the answered character count without the terminator, and DFLT may be null.
  struct Case {
    const char *section, *key, *dflt, *expected;
    DWORD length;
  };
  // Blanks around a value and one pair of quotes are dropped, so 'single' counts 6. Trailing
  // blanks of a default go too, and a null default acts as an empty one. A key present with no
  // value answers empty, not the default.
  const Case cases[] = {
      {"one", "X", "d", "1", 1},
      {"One", "y", "d", "single", 6},
      {"One", "none", "dflt  ", "dflt", 4},
      {"Two", "x", nullptr, "", 0},
      {"Three", "k", "d", "", 0},
      {"Missing", "x", "d", "d", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, c.dflt, buffer,
                                       sizeof buffer, ini.c_str()),
              c.length);
    EXPECT_STREQ(buffer, c.expected);
  }
  EXPECT_EQ(GetPrivateProfileIntA("One", "x", 7, ini.c_str()), 1u);
  // Parsing "-42abc" stops at the first character that is not a digit, and the negative result is
  // returned as unsigned, 4294967254.
  EXPECT_EQ(GetPrivateProfileIntA("One", "z", 7, ini.c_str()),
            static_cast<UINT>(-42));
  EXPECT_EQ(GetPrivateProfileIntA("One", "nope", 99999, ini.c_str()), 99999u);
  // The key exists but its text is not a number, so the answer is 0; the default of 7 is for
  // missing keys only.
  EXPECT_EQ(GetPrivateProfileIntA("One", "y", 7, ini.c_str()), 0u);
  // Section and key lists.
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer,
                                     sizeof buffer, ini.c_str());
  // The count includes the zero after each name, 4 + 4 + 6 = 14, but not the extra zero that ends
  // the list, which is checked separately. The explicit length keeps the string from ending at the
  // first zero.
  EXPECT_EQ(std::string(buffer, n), std::string("One\0Two\0Three\0", 14));
  EXPECT_EQ(buffer[n], '\0');
  n = GetPrivateProfileStringA("ONE", nullptr, "", buffer, sizeof buffer,
                               ini.c_str());
  EXPECT_EQ(std::string(buffer, n), std::string("x\0y\0z\0", 6));
  EXPECT_EQ(buffer[n], '\0');
  // Cut to the buffer: values answer size - 1, lists size - 2.
  EXPECT_EQ(GetPrivateProfileStringA("One", "y", "", buffer, 4, ini.c_str()),
            3u);
  EXPECT_STREQ(buffer, "sin");
  // A list ends in two zeros, so a buffer of 6 leaves room for 4 characters, with the zeros at
  // positions 4 and 5.
  EXPECT_EQ(
      GetPrivateProfileStringA(nullptr, nullptr, "", buffer, 6, ini.c_str()),
      4u);
  EXPECT_EQ(buffer[4], '\0');
  EXPECT_EQ(buffer[5], '\0');
  // A missing file gives the default.
  EXPECT_EQ(GetPrivateProfileStringA("a", "b", "dd", buffer, sizeof buffer,
                                     (ini + ".none").c_str()),
            2u);
  EXPECT_FALSE(std::filesystem::exists(ini + ".none"));
  // Unsafe input is refused and changes nothing.
  const std::string before = read_text(ini);
  // Written as given, this value would add a section [Evil] and a key of its own. Likewise, "a=b"
  // would read back as key "a", and the bracket in "On]e" would end the header early.
  EXPECT_FALSE(
      WritePrivateProfileStringA("One", "x", "1\n[Evil]\ny=2", ini.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WritePrivateProfileStringA("One", "a=b", "1", ini.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA("On]e", "a", "1", ini.c_str()));
  EXPECT_EQ(read_text(ini), before);
}

TEST(Profile, SectionsWrittenWhole) {
  const std::string ini = fresh_dir() + "/sections.ini";
  write_text(ini, "[A]\n; keep me\nold=1\nother=2\n[B]\nb=1\n");
  // The literal's own terminator supplies the second zero that ends the list. The old keys are
  // replaced as a set, while the comment inside the section stays.
  ASSERT_TRUE(
      WritePrivateProfileSectionA("a", "new=3\0second=4\0", ini.c_str()));
  EXPECT_EQ(read_text(ini), "[A]\n; keep me\nnew=3\nsecond=4\n[B]\nb=1\n");
  // A null list removes the section altogether, this time with its header and comment.
  ASSERT_TRUE(WritePrivateProfileSectionA("A", nullptr, ini.c_str()));
  EXPECT_EQ(read_text(ini), "[B]\nb=1\n");
  // WIN.INI lives in the configuration folder.
  ASSERT_TRUE(WriteProfileSectionA("Ports", "COM1:=9600\0"));
  EXPECT_EQ(GetProfileIntA("ports", "com1:", 0), 9600u);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_NE(read_text(std::string(windows) + "/WIN.INI").find("[Ports]"),
            std::string::npos);
  ASSERT_TRUE(WriteProfileSectionA("Ports", nullptr));
  EXPECT_EQ(GetProfileIntA("ports", "com1:", 5), 5u);
}

// A first start: the configuration folder does not exist yet. The system
// folder and the user's profile are there all the same.
TEST(Profile, AMissingConfigurationFolderIsMadeOnFirstUse) {
  // ORX_CONFIG_DIR must be set before this test runs, as a std::string cannot be built from null.
  // It is put back at the end because the variable is shared by the whole process.
  const std::string saved = std::getenv("ORX_CONFIG_DIR");
  const std::string base = fresh_dir();
  // Three levels are missing, so making the folder has to include its parents.
  const std::string windows_config = base + "/windows/not/yet";
  ::setenv("ORX_CONFIG_DIR", windows_config.c_str(), 1);
  char windows[MAX_PATH];
  // The answer is the path's length without the terminator. Asking for the folder is what creates
  // it, as the next check shows.
  EXPECT_EQ(GetWindowsDirectoryA(windows, sizeof windows),
            windows_config.size());
  EXPECT_TRUE(std::filesystem::is_directory(windows_config));
  EXPECT_TRUE(CreateDirectoryA((windows_config + "/dprofile/").c_str(), nullptr));

  // The first folder exists by now, so a second missing one is needed to show that writing a
  // profile creates it as well.
  const std::string profile_config = base + "/profile/not/yet";
  ::setenv("ORX_CONFIG_DIR", profile_config.c_str(), 1);
  // A bare file name is resolved against the configuration folder.
  ASSERT_TRUE(WritePrivateProfileStringA("App", "key", "value", "ORXUSER.INI"));
  EXPECT_EQ(read_text(profile_config + "/ORXUSER.INI"), "[App]\nkey=value\n");

  // A file named with its folder is not the configuration folder's.
  ::setenv("ORX_CONFIG_DIR", (base + "/other").c_str(), 1);
  // With a folder in the name, the missing parent is not created and the write fails. The
  // configuration folder is not involved, so "other" must not appear either.
  EXPECT_FALSE(WritePrivateProfileStringA("App", "key", "value",
                                          (base + "/absent/x.ini").c_str()));
  EXPECT_FALSE(std::filesystem::exists(base + "/absent"));
  EXPECT_FALSE(std::filesystem::exists(base + "/other"));
  ::setenv("ORX_CONFIG_DIR", saved.c_str(), 1);
}

} // namespace
