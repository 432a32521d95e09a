// Start-up: language letters, the settings file, trace switches and the
// fatal text of a missing resource library.
#include "monitor_startup.hpp"
#include "orxdunf1.h"

#include <gtest/gtest.h>
#include <win32/library.h>
#include <win32/window.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Case is ignored. For zh the country decides: TW gives t and cn gives c, while HK and SG give no
// letter. Names such as en_US, C, z and the empty string also yield an empty letter.
TEST(Startup, LanguageLetterOfALocaleName) {
  const std::pair<const char *, const char *> cases[] = {
      {"ja_JP", "j"}, {"JA", "j"},    {"zh_TW", "t"}, {"ZH_cn", "c"}, {"zh_HK", ""},
      {"zh_SG", ""},  {"de_DE", "g"}, {"De_AT", "g"}, {"fr_CA", "f"}, {"it_IT", "i"},
      {"es_MX", "e"}, {"pt_BR", "p"}, {"ko_KR", "k"}, {"en_US", ""},  {"C", ""},
      {"", ""},       {"POSIX", ""},  {"z", ""},
  };
  for (const auto &[locale, letter] : cases)
    EXPECT_EQ(languageLetter(locale), letter) << locale;
  EXPECT_EQ(resourceLibraryName("ja_JP"), std::string(getFilenamePrefix(0)) + "drqj1");
  EXPECT_EQ(resourceLibraryName("en_US"), std::string(getFilenamePrefix(0)) + "drq1");
  EXPECT_EQ(helpFileName(), std::string(getFilenamePrefix(0)) + "dhq1.hlp");
}

// A Windows language identifier holds the primary language in its low ten bits and the sublanguage
// above them, so 0x0C0C is language 0x0C with sublanguage 3, FR_CA. Hong Kong's 0x0C04 maps to
// ZH_TW, and 0 falls back to C.
TEST(Startup, LocaleNameOfALanguageIdentifier) {
  const std::pair<unsigned, const char *> cases[] = {
      {0x0804, "ZH_CN"}, {0x0404, "ZH_TW"}, {0x0C04, "ZH_TW"}, {0x1004, "ZH_SG"}, {0x0407, "DE_DE"},
      {0x0807, "DE_CH"}, {0x0409, "EN_US"}, {0x0809, "EN_GB"}, {0x040A, "ES_ES"}, {0x040C, "FR_FR"},
      {0x080C, "FR_BE"}, {0x0C0C, "FR_CA"}, {0x0410, "IT_IT"}, {0x0411, "JA_JP"}, {0x0412, "KO_KR"},
      {0x0416, "PT_BR"}, {0x0816, "PT_PT"}, {0x0419, "C"},     {0, "C"},
  };
  for (const auto &[id, name] : cases)
    EXPECT_EQ(localeNameOfLanguage(id), name) << std::hex << id;
}

TEST(Startup, LetterOfTheProcessLocale) {
  unsetenv("LOCPATH");
  const std::pair<const char *, const char *> cases[] = {
      {"ja_JP.UTF-8", "j"}, {"en_US", ""}, {"zh_TW", "t"}, {"zh_SG", ""}, {"de_DE", "g"}};
  for (const auto &[lang, letter] : cases) {
    // A null name makes languageLetter use the process locale. LC_ALL and LC_MESSAGES outrank
    // LANG, so a value inherited from the shell would hide the one set here.
    setenv("LANG", lang, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(languageLetter(nullptr), letter) << lang;
  }
}

// The German library's texts keep their umlauts, read as the window core reads texts (one byte
// a character, Latin-1), in its strings and its menus.
TEST(Startup, TheGermanTextsHaveTheirUmlauts) {
  HINSTANCE library = LoadLibraryA("ORXDRQG1");
  ASSERT_NE(library, nullptr);
  // A hex escape takes in every hex digit after it, so a literal is split where the next letter is
  // one: unsplit, \xFC would swallow the c of "cksetzen". \xC4ndern needs no split because n is no
  // hex digit.
  const std::pair<UINT, const char *> strings[] = {
      {11331, "Zur\xFC"
              "cksetzen"},
      {11360, "H\xF6"
              "chstzahl Nachrichten"},
      {11335, "\xC4ndern"},
      {11338, "L\xF6schen"},
      {11845, "\xDC"
              "berwachte Fenster"},
      {1010, "Zu \xFC"
             "berwachender Prozess:"},
      {11305, "(Arbeitsoberfl\xE4"
              "che)"},
  };
  for (const auto &[id, text] : strings) {
    char buffer[256] = {};
    EXPECT_GT(LoadStringA(library, id, buffer, sizeof buffer), 0) << id;
    EXPECT_STREQ(buffer, text) << id;
  }
  HMENU menu = LoadMenuA(library, MAKEINTRESOURCEA(14500));
  ASSERT_NE(menu, nullptr);
  char title[64] = {};
  // Positions count from zero, so this is the second entry; its text comes back with the mnemonic
  // ampersand still in it.
  EXPECT_GT(GetMenuStringA(menu, 1, title, sizeof title, MF_BYPOSITION), 0);
  EXPECT_STREQ(title, "\xDC"
                      "&berwachen");
  DestroyMenu(menu);
  FreeLibrary(library);
}

class Settings : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep the directories of parallel runs apart.
    dir_ = fs::temp_directory_path() /
           ("mqwa_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    file_ = (dir_ / "MQWA.DAT").string();
  }
  void TearDown() override {
    ::chmod(file_.c_str(), 0600);
    fs::remove_all(dir_);
  }
  void write(size_t size, uint32_t magic, uint32_t marker) {
    std::vector<unsigned char> bytes(size, 0);
    auto put = [&](size_t at, uint32_t v) {
      // Words are stored little-endian, and bytes past the end are dropped: at size 32 the magic
      // word just fits in bytes 28 to 31 and the marker is left out; at size 20 both are.
      for (int i = 0; i < 4 && at + i < size; ++i)
        bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(28, magic);
    put(960, marker);
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // caller changes its mode or loads it.
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(size));
  }
  fs::path dir_;
  std::string file_;
};

TEST_F(Settings, DefaultsOfTheRecord) {
  loadMonitorSettings(file_.c_str());
  const MonitorSettings &d = defaultSettings();
  const std::pair<unsigned, uint32_t> words[] = {
      {4, 1},    {28, 0},   {48, 3},     {476, 0}, {480, 0}, {492, 1}, {504, 1},
      {512, 0},  {516, 1},  {520, 1024}, {532, 0}, {536, 1}, {544, 0}, {556, 1},
      {564, 1},  {568, 0},  {572, 0},    {580, 1}, {584, 0}, {952, 0}, {956, 0},
      {960, 50}, {964, 20}, {968, 0},    {972, 1}, {980, 1}, {984, 1}, {1352, 0}};
  for (const auto &[offset, value] : words)
    EXPECT_EQ(d.word(offset), value) << offset;
  // Comparing the whole record also covers the words that the table leaves out.
  EXPECT_EQ(std::memcmp(&liveSettings(), &d, sizeof d), 0);
}

TEST_F(Settings, FileIsTakenOnlyWithItsMagicWord) {
  struct Case {
    size_t size;
    uint32_t magic;
    bool readOnly;
    uint32_t expected960;
  };
  // Word 960 tells the outcome: 7 is the marker, 50 the default after a refused file, and 0 an
  // accepted file too short to hold the marker. A read-only file and one of 2000 bytes are
  // accepted too.
  const Case cases[] = {
      {1356, 12345, false, 7}, {1356, 12346, false, 50}, {20, 12345, false, 50},
      {1356, 12345, true, 7},  {2000, 12345, false, 7},  {32, 12345, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " " << c.magic << " " << c.readOnly);
    ::chmod(file_.c_str(), 0600);
    fs::remove(file_);
    write(c.size, c.magic, 7);
    if (c.readOnly)
      ::chmod(file_.c_str(), 0400);
    loadMonitorSettings(file_.c_str());
    EXPECT_EQ(liveSettings().word(960), c.expected960);
    EXPECT_EQ(defaultSettings().word(960), 50u);
    const bool taken = c.expected960 != 50;
    // An accepted file replaces these words even when it ends before them: with 32 bytes they
    // become 0 and do not keep their defaults of 1 and 20.
    EXPECT_EQ(liveSettings().word(984), taken ? 0u : 1u);
    EXPECT_EQ(liveSettings().word(964), taken ? 0u : 20u);
  }
}

std::string traced(const std::vector<std::pair<const char *, const char *>> &env) {
  for (const char *name : {"ZOLT-DEBUG-ALL", "ZOLT-DEBUG-ROUTINE", "ZOLT-DEBUG-MEMORY",
                           "ZOLT-DEBUG-VJ-DEBUG", "ZOLT-DEBUG-MSG-QUEUE"})
    unsetenv(name);
  for (const auto &[name, value] : env)
    setenv(name, value, 1);
  // The reset follows the environment changes so that this case's values take effect and no switch
  // carries over from the previous call.
  resetTraceSwitches();
  setQueueHandle(-1);
  ::testing::internal::CaptureStderr();
  VJDebugRegisterPID();
  traceRoutine("routine line");
  return ::testing::internal::GetCapturedStderr();
}

// An empty value counts as off, while "x" and "on" both switch on. ALL enables both sources of
// output, MSG-QUEUE just the traceRoutine line, VJ-DEBUG just the pair from VJDebugRegisterPID,
// and MEMORY neither.
TEST(Trace, SwitchesFromTheEnvironment) {
  EXPECT_EQ(traced({{"ZOLT-DEBUG-MEMORY", "1"}}), "");
  EXPECT_EQ(traced({{"ZOLT-DEBUG-ALL", ""}}), "");
  EXPECT_EQ(traced({{"ZOLT-DEBUG-ALL", "x"}}),
            "VJDebugRegisterPID - routine entered\nVJDebugRegisterPID - routine exiting(1)\n"
            "routine line\n");
  EXPECT_EQ(traced({{"ZOLT-DEBUG-MSG-QUEUE", "on"}}), "routine line\n");
  EXPECT_EQ(traced({{"ZOLT-DEBUG-VJ-DEBUG", "on"}}),
            "VJDebugRegisterPID - routine entered\nVJDebugRegisterPID - routine exiting(1)\n");
  // The empty list clears the variables and switches, so later tests start without tracing.
  traced({});
}

TEST(Startup, MissingLibraryText) {
  EXPECT_EQ(missingLibraryText("ORXdrq1"),
            "Unable to load ORXdrq1.DLL - Check to ensure the DLL is in a directory pointed to "
            "by the LIBPATH  environment variable.");
  // The limit holds for the finished text, not for the name alone.
  EXPECT_EQ(missingLibraryText(std::string(400, 'n')).size(), 255u);
}

} // namespace
