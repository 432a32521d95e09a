/*
 * Checks how the user's language and environment variables lead to a locale name, a language kind
 * and the resource library to load. The plain tests call the functions directly, with Python's
 * locale table judging the names and callbacks standing in for the search for a library. The
 * fixture tests then build a control object and check that it ends up with the same choices, down
 * to the exit when no base library is found.
 */
#include "control/language.hpp"
#include "sui_fixture.hpp"

#include <orxdunf1.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// Python's table of Windows language identifiers judges the locale names.
std::vector<std::string> pythonLocaleNames(const std::vector<unsigned> &ids) {
  // Every ID is followed by a comma, which Python accepts at the end of a tuple and needs when
  // there is just one element.
  std::string list;
  for (unsigned id : ids)
    list += std::to_string(id) + ",";
  const std::string command = "/usr/bin/python3 -c \"import locale; [print(locale.windows_locale[i]"
                              ".upper()) for i in (" +
                              list + ")]\"";
  std::vector<std::string> names;
  FILE *out = ::popen(command.c_str(), "r");
  // An empty result fails the caller's size check, so a missing interpreter is reported and not
  // passed over.
  if (out == nullptr)
    return names;
  char line[64];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::string name = line;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
      name.pop_back();
    names.push_back(name);
  }
  ::pclose(out);
  return names;
}

TEST(Language, LocaleNamesOfWindowsLanguagesMatchPythonsTable) {
  const std::vector<unsigned> ids = {0x0804, 0x0404, 0x0807, 0x0407, 0x0809, 0x0409, 0x0C0A, 0x080C,
                                     0x0C0C, 0x040C, 0x0410, 0x0411, 0x0412, 0x0416, 0x0816};
  const auto expected = pythonLocaleNames(ids);
  // Has to stop the test: Python ends at an ID it doesn't know, and a shorter list would be
  // indexed past its end below.
  ASSERT_EQ(expected.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(localeNameOfLangId(ids[i]), expected[i]) << std::hex << ids[i];
  // Sublanguages the table does not name fall to the language's default.
  EXPECT_EQ(localeNameOfLangId(0x0C07), "DE_DE");
  // The low ten bits hold the language and the rest the sublanguage. 0x0C07 above is language 0x07
  // with sublanguage 3, hence German's default, while 0x0013 has no name here and gives C.
  EXPECT_EQ(localeNameOfLangId(0x0013), "C");
  EXPECT_EQ(localeNameOfLangId(0), "C");
}

TEST(Language, TheUsersLanguageFallsBackToTheSystems) {
  EXPECT_EQ(effectiveLangId(0x0407, 0x0409), 0x0407u);
  EXPECT_EQ(effectiveLangId(0, 0x040C), 0x040Cu);
}

TEST(Language, LanguageKindComesFromThePrefixedVariable) {
  // Case doesn't matter but the whole value does: cobol gives 6, while COBOL85 falls to the
  // default 2, as an unset variable does.
  const std::vector<std::pair<const char *, int>> rows = {
      {"cobol", 6}, {"COBOL85", 2}, {"pli", 4}, {"PL1", 4}, {"Java", 10}, {"", 2}, {nullptr, 2}};
  for (const auto &[value, kind] : rows)
    EXPECT_EQ(languageKindOf(value), kind) << (value ? value : "(unset)");
}

TEST(Language, ResourceLibraryNames) {
  const auto none = [](const std::string &) { return false; };
  const auto german = [](const std::string &name) { return name == "Pdrbg1"; };
  const auto any = [](const std::string &) { return true; };
  // The name is put together as prefix, dr, kind letter, language letter and 1. If the callback
  // doesn't find Pdrbg1, the language letter is dropped and Pdrb1 is returned.
  EXPECT_EQ(resourceLibraryName("P", 6, "uninitialized", "DE_DE", german), "Pdrbg1");
  EXPECT_EQ(resourceLibraryName("P", 6, "uninitialized", "DE_DE", none), "Pdrb1");
  EXPECT_EQ(resourceLibraryName("P", 2, "uninitialized", "en_US.UTF-8", any), "Pdrx1");
  EXPECT_EQ(resourceLibraryName("P", 2, "vmq", "JA_JP", any), "Pdrwj1");
  EXPECT_EQ(resourceLibraryName("P", 4, "uninitialized", "ZH_TW", any), "Pdrpt1");
  EXPECT_EQ(resourceLibraryName("P", 10, "uninitialized", "ZH_HK", any), "Pdrj1");
  EXPECT_EQ(resourceLibraryName("P", 2, "vmqx", "fr_CA", any), "Pdrxf1");
}

class LanguageOfControl : public ControlTest {
protected:
  // LANG is put back because the tests change the process environment, which later tests share.
  void TearDown() override {
    ::unsetenv("ORX_DBG_LANG");
    ::setenv("LANG", "C", 1);
    ControlTest::TearDown();
  }
};

TEST_F(LanguageOfControl, ThePrefixedLangChoosesKindAndLibrary) {
  ::setenv("ORX_DBG_LANG", "cobol", 1);
  ControlObjectWindow &c = make({});
  EXPECT_EQ(c.languageKind, 6);
  EXPECT_EQ(c.localeName, "C") << "LANG is set: the run time's locale";
  ASSERT_NE(c.resourceLibrary(), nullptr);
  EXPECT_EQ(std::string(c.resourceLibrary()->name()), "ORXdrb1");
}

TEST_F(LanguageOfControl, WithoutLangTheWindowsLanguageNamesTheLocale) {
  ::unsetenv("LANG");
  ::setenv("LC_ALL", "de_DE", 1);
  ControlObjectWindow &c = make({});
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(c.localeName, "DE_DE");
  // No German library is built: the base one is taken.
  EXPECT_EQ(std::string(c.resourceLibrary()->name()), "ORXdrx1");
}

// Shows the resource error box on standard error, for the death test.
int CALLBACK boxToStderr(const ORX_MODAL_INFO *info, void *) {
  // A death test can match only what the child writes to standard error, so the box's caption,
  // text and owner are printed there. Returning IDOK answers the box, so the child can go on to
  // exit.
  std::fprintf(stderr, "[%s] %s owner=%p\n", info->caption, info->text,
               static_cast<void *>(info->owner));
  return IDOK;
}

TEST_F(LanguageOfControl, AMissingBaseLibraryEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The changed prefix and modal script stay in the child process, so the other tests still find
  // their libraries.
  EXPECT_EXIT(
      {
        OrxSetModalScript(boxToStderr, nullptr);
        orx_set_filename_prefix("NOPE");
        make({});
      },
      ::testing::ExitedWithCode(kFailureExitCode),
      "\\[Debugger Resource Error\\] NOPEdrx1.dll not found. Check your environment "
      "variables. owner=\\(nil\\)");
}

} // namespace
