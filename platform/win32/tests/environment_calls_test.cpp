// Environment variables, expansion and the environment block.
#include "child_process_support.h"
#include "file_test_support.h"

#include <windows.h>

#include <fstream>

namespace {

TEST(EnvironmentCalls, GetAndSetVariables) {
  ASSERT_TRUE(SetEnvironmentVariableA("ORX_ENV_TEST", "value one"));
  char buffer[64];
  // On success the count leaves out the NUL: "value one" is 9 characters. The short buffer below
  // gets 10, the size to allocate.
  EXPECT_EQ(GetEnvironmentVariableA("ORX_ENV_TEST", buffer, sizeof buffer), 9u);
  EXPECT_STREQ(buffer, "value one");
  // The C library sees the same variable, so both ways of reading agree.
  EXPECT_STREQ(std::getenv("ORX_ENV_TEST"), "value one");
  // Names match without regard to case.
  EXPECT_EQ(GetEnvironmentVariableA("orx_env_test", buffer, sizeof buffer), 9u);
  // Too small: the size needed with the NUL, buffer untouched.
  char small[4] = "abc";
  EXPECT_EQ(GetEnvironmentVariableA("ORX_ENV_TEST", small, sizeof small), 10u);
  EXPECT_STREQ(small, "abc");
  // An empty value exists.
  ASSERT_TRUE(SetEnvironmentVariableA("ORX_ENV_EMPTY", ""));
  // A return of 0 means either empty or absent, and only the last error tells them apart. The 99
  // shows that the call itself resets it to 0 for an empty value.
  SetLastError(99);
  EXPECT_EQ(GetEnvironmentVariableA("ORX_ENV_EMPTY", buffer, sizeof buffer),
            0u);
  EXPECT_EQ(GetLastError(), 0u);
  // Removal.
  ASSERT_TRUE(SetEnvironmentVariableA("ORX_ENV_TEST", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("ORX_ENV_TEST", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  // An equals sign ends the name in a NAME=value entry, so a name cannot hold one.
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetEnvironmentVariableA("ORX_ENV_EMPTY", nullptr);
}

TEST(EnvironmentCalls, ExpandStrings) {
  SetEnvironmentVariableA("ORX_X", "ex");
  SetEnvironmentVariableA("ORX_ROOT", "C:\\root");
  SetEnvironmentVariableA("ORX_UNSET", nullptr);
  struct Case {
    const char *source, *expanded;
  };
  // An unset name is copied with both its percent signs. If its closing sign could open the next
  // name, "% and %" would be taken for a variable and %ORX_X% would not expand. In "%%ORX_X%" the
  // first sign has no name after it and stays, and the second opens the reference, which gives
  // "%ex".
  const Case cases[] = {
      {"plain", "plain"},
      {"%ORX_X%", "ex"},
      {"a%orx_x%b", "aexb"},
      {"%ORX_ROOT%\\bin;%ORX_X%", "C:\\root\\bin;ex"},
      {"%ORX_UNSET%", "%ORX_UNSET%"},
      {"%ORX_UNSET% and %ORX_X%", "%ORX_UNSET% and ex"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"%%ORX_X%", "%ex"},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    char buffer[64];
    const DWORD n = ExpandEnvironmentStringsA(c.source, buffer, sizeof buffer);
    // Unlike GetEnvironmentVariableA, this count includes the NUL on success too: "ex" gives 3 and
    // the empty string 1.
    EXPECT_EQ(n, std::strlen(c.expanded) + 1);
    EXPECT_STREQ(buffer, c.expanded);
  }
  char small[3] = "xy";
  // C:\root is 7 characters, so 8 are needed; the buffer of 3 is left as it was.
  EXPECT_EQ(ExpandEnvironmentStringsA("%ORX_ROOT%", small, sizeof small), 8u);
  EXPECT_STREQ(small, "xy");
  SetEnvironmentVariableA("ORX_X", nullptr);
  SetEnvironmentVariableA("ORX_ROOT", nullptr);
}

TEST(EnvironmentCalls, EnvironmentBlockIsSortedByUpperCaseName) {
  SetEnvironmentVariableA("orx_b_lower", "2");
  SetEnvironmentVariableA("ORX_A_UPPER", "1");
  SetEnvironmentVariableA("ORX_C", "x=y");
  LPCH block = GetEnvironmentStrings();
  ASSERT_NE(block, nullptr);
  std::vector<std::string> entries;
  // Each entry ends with a NUL and an empty one ends the block. The entries are copied out, so the
  // block can be freed before they are checked.
  for (const char *p = block; *p != '\0'; p += std::strlen(p) + 1)
    entries.emplace_back(p);
  FreeEnvironmentStringsA(block);
  // The count from environ shows that sorting neither drops nor repeats an entry.
  size_t count = 0;
  for (char **e = environ; *e; ++e)
    ++count;
  EXPECT_EQ(entries.size(), count);
  // Cuts at the first equals sign, so "ORX_C=x=y" gives ORX_C.
  auto upper_name = [](const std::string &s) {
    std::string name = s.substr(0, s.find('='));
    for (char &c : name)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  for (size_t i = 1; i < entries.size(); ++i)
    EXPECT_LE(upper_name(entries[i - 1]), upper_name(entries[i]));
  auto a = std::find(entries.begin(), entries.end(), "ORX_A_UPPER=1");
  auto b = std::find(entries.begin(), entries.end(), "orx_b_lower=2");
  auto c = std::find(entries.begin(), entries.end(), "ORX_C=x=y");
  ASSERT_NE(a, entries.end());
  ASSERT_NE(b, entries.end());
  ASSERT_NE(c, entries.end());
  // Iterators compare by position. Plain byte order would put orx_b_lower after ORX_C, because
  // lower-case letters follow upper-case ones in ASCII.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  for (const char *name : {"orx_b_lower", "ORX_A_UPPER", "ORX_C"})
    SetEnvironmentVariableA(name, nullptr);
  // The low byte is the major version, and a clear top bit marks the NT family.
  EXPECT_EQ(GetVersion() & 0xFF, 4u);
  EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
}

// Child role: writes its command line to the file named by ORX_CHILD_OUT.
TEST(EnvironmentChild, WriteCommandLine) {
  // In an ordinary run this test has no role and passes at once; it works only when
  // CommandLineQuotesArguments starts it.
  if (std::string(child_test::role()) != "command-line")
    return;
  std::ofstream(std::getenv("ORX_CHILD_OUT"), std::ios::binary)
      << GetCommandLineA();
}

TEST(EnvironmentCalls, CommandLineQuotesArguments) {
  const std::string out = file_test::fresh_dir() + "/cmdline.txt";
  // Blanks, tabs and emptiness call for quotes, and an inner quote gets a backslash. The last
  // argument has none of these, so its backslashes stay single and unquoted, even the one at the
  // end.
  const std::vector<std::string> args = {
      "plain", "with blank", "", "tab\there", "say \"hi\"", "back\\slash\\"};
  ASSERT_EQ(child_test::run_child("EnvironmentChild.WriteCommandLine",
                                  "command-line", {"ORX_CHILD_OUT=" + out},
                                  args),
            0);
  const std::string line = file_test::read_text(out);
  // The program name holds no blank, so the first blank ends it.
  EXPECT_EQ(line.substr(0, line.find(' ')), "/proc/self/exe");
  EXPECT_EQ(line.substr(line.find(' ') + 1),
            "--gtest_filter=EnvironmentChild.WriteCommandLine plain \"with "
            "blank\" \"\" "
            "\"tab\there\" \"say \\\"hi\\\"\" back\\slash\\");
  // The line is made once and stays the same.
  EXPECT_EQ(GetCommandLineA(), GetCommandLineA());
}

} // namespace
