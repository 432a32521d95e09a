// Message texts from the catalogs: rewriting and a missing or other-level catalog.
#include "driver/fe_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Reported {
  int message;
  std::string insert1;
  std::string insert2;
};

class FeGetMessageTest : public ::testing::Test {
protected:
  // Writes the messages to NAME.msg but returns the path with .dll, so the message source has to
  // get from one name to the other. The stream is a temporary and closes at the end of its
  // statement, so the file is complete before the path is used. ORX_TEST_TMPDIR must be set, since
  // a std::string can't be built from a null pointer.
  std::string catalog(const std::string &name, const std::string &body) {
    std::string base = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + name;
    std::ofstream(base + ".msg") << "$set 1\n" << body;
    return base + ".dll";
  }
  std::string get(FeMessageSource &s, int set, int number, const char *a, const char *b,
                  const char *c) {
    // The text comes from malloc and belongs to the caller, hence std::free as the deleter. A null
    // result is turned into "<null>" so that it can't pass for an empty text.
    std::unique_ptr<char, decltype(&std::free)> p(feGetMessage(&s, set, number, nullptr, a, b, c),
                                                  &std::free);
    return p ? std::string(p.get()) : std::string("<null>");
  }
};

TEST_F(FeGetMessageTest, TextRewriting) {
  FeMessageSource s;
  s.fileName = catalog("good", "3000 level 1.366.1.112\n"
                               "5 first\\\\nsecond %1 .\n"
                               "6 path %1 and \\\\\\\\ and \\\\t end\n"
                               "7 [%1][%2]\n"
                               "803 set two %1\n");
  std::vector<Reported> reported;
  s.report = [&](int m, const std::string &a, const std::string &b) {
    reported.push_back({m, a, b});
  };
  // In the file the break is two backslashes and an n, which become one newline, and the blank
  // before the final period is dropped.
  EXPECT_EQ(get(s, 1, 5, "x", nullptr, nullptr), "first\nsecond x.");
  // Four backslashes in the file come out as one, and two before the t as a backslash and a t, not
  // a tab. The backslashes of the inserted path aren't rewritten.
  EXPECT_EQ(get(s, 1, 6, "c:\\dir\\f.h", nullptr, nullptr), "path c:\\dir\\f.h and \\ and \\t end");
  // A null insert ends the inserts: the second one is given but is left out too.
  EXPECT_EQ(get(s, 1, 7, nullptr, "second", nullptr), "[][]");
  EXPECT_EQ(get(s, 1, 7, "a", "b", nullptr), "[a][b]");
  // The file has only set 1, and message 6 of set 2 is found there under number 803.
  EXPECT_EQ(get(s, 2, 6, "z", nullptr, nullptr), "set two z");
  EXPECT_EQ(get(s, 1, 99, nullptr, nullptr, nullptr), "");
  EXPECT_TRUE(reported.empty());
}

TEST_F(FeGetMessageTest, CatalogOfAnotherLevelIsReportedOnceAndUsed) {
  FeMessageSource s;
  s.fileName = catalog("old", "3000 level 1.0\n5 text %1\n");
  std::vector<Reported> reported;
  s.report = [&](int m, const std::string &a, const std::string &b) {
    reported.push_back({m, a, b});
  };
  EXPECT_EQ(get(s, 1, 5, "a", nullptr, nullptr), "text a");
  EXPECT_EQ(get(s, 1, 5, "b", nullptr, nullptr), "text b");
  // The source remembers that it has complained, so the second text adds no report, and both texts
  // still come from the old catalog.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].message, 3000);
  EXPECT_EQ(reported[0].insert1, s.fileName);
  EXPECT_EQ(reported[0].insert2, "1.366.1.112");
}

TEST_F(FeGetMessageTest, MissingCatalogGivesEmptyTextsWithoutEnding) {
  FeMessageSource s;
  s.fileName = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/none.dll";
  int reports = 0;
  s.report = [&](int m, const std::string &, const std::string &) { reports += m == 3000; };
  EXPECT_EQ(get(s, 1, 5, nullptr, nullptr, nullptr), "");
  EXPECT_EQ(get(s, 1, 6, nullptr, nullptr, nullptr), "");
  // Two texts were asked for, but the failed opening is reported only for the first.
  EXPECT_EQ(reports, 1);
}

} // namespace
