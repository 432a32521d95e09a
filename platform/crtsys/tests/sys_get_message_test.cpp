#include "crtsys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

struct Buffer {
  char *text = nullptr;
  unsigned size = 0;
  unsigned length = 0;
  ~Buffer() { std::free(text); }
};

TEST(SysGetMessageTest, FindsTextAndFillsInserts) {
  Buffer b;
  char a1[] = "foo.h";
  char a2[] = "3";
  char *inserts[] = {a1, a2};
  EXPECT_EQ(_SysGetMessage(inserts, 2, &b.text, &b.size, SYS_MESSAGE_BASE + 3256, "zkpwmsg.dll",
                           &b.length),
            0);
  EXPECT_STREQ(b.text, "#include of foo.h exceeds the nesting limit of 3.");
  EXPECT_EQ(b.length, std::strlen(b.text));
  EXPECT_GE(b.size, b.length + 1);
}

// The preprocessor reports running out of storage as 3088, its arguments not shown.
TEST(SysGetMessageTest, OutOfStorageHasItsText) {
  Buffer b;
  char source[] = "pp_storage.c";
  char line[] = "34";
  char *inserts[] = {source, line};
  ASSERT_EQ(_SysGetMessage(inserts, 2, &b.text, &b.size, SYS_MESSAGE_BASE + 3088, "zkpwmsg.dll",
                           &b.length),
            0);
  EXPECT_STREQ(b.text, "Not enough storage is available.");
}

TEST(SysGetMessageTest, LevelTextAndMissingMessages) {
  Buffer b;
  ASSERT_EQ(_SysGetMessage(nullptr, 0, &b.text, &b.size, SYS_MESSAGE_BASE + 3000, "zkpwmsg.dll",
                           &b.length),
            0);
  EXPECT_NE(std::string(b.text).find("1.366.1.112"), std::string::npos);
  EXPECT_NE(
      _SysGetMessage(nullptr, 0, &b.text, &b.size, SYS_MESSAGE_BASE + 1, "zkpwmsg.dll", &b.length),
      0);
  EXPECT_NE(std::string(b.text, b.length).find("not found"), std::string::npos);
  EXPECT_NE(_SysGetMessage(nullptr, 0, &b.text, &b.size, SYS_MESSAGE_BASE + 3000, "nosuch.dll",
                           &b.length),
            0);
}

TEST(SysGetMessageTest, CatalogByPathAndMissingInserts) {
  std::string path = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/other.msg";
  std::ofstream(path) << "$set 1\n7 a %1 b %2 c\n";
  Buffer b;
  char a1[] = "x";
  char *inserts[] = {a1};
  std::string dll = path.substr(0, path.size() - 4) + ".dll";
  ASSERT_EQ(
      _SysGetMessage(inserts, 1, &b.text, &b.size, SYS_MESSAGE_BASE + 7, dll.c_str(), &b.length),
      0);
  EXPECT_STREQ(b.text, "a x b  c");
}

TEST(SysGetMessageTest, CatalogIsReadOnceAndMissingOneIsLookedForAgain) {
  std::string base = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/kept";
  Buffer b;
  EXPECT_EQ(_SysGetMessage(nullptr, 0, &b.text, &b.size, SYS_MESSAGE_BASE + 5,
                           (base + ".dll").c_str(), &b.length),
            2);
  std::ofstream(base + ".msg") << "$set 1\n5 first\n";
  ASSERT_EQ(_SysGetMessage(nullptr, 0, &b.text, &b.size, SYS_MESSAGE_BASE + 5,
                           (base + ".dll").c_str(), &b.length),
            0);
  EXPECT_STREQ(b.text, "first");
  // The catalog stays loaded: a later change of the file is not seen.
  std::ofstream(base + ".msg") << "$set 1\n5 second\n";
  ASSERT_EQ(_SysGetMessage(nullptr, 0, &b.text, &b.size, SYS_MESSAGE_BASE + 5,
                           (base + ".dll").c_str(), &b.length),
            0);
  EXPECT_STREQ(b.text, "first");
}

} // namespace
