// The stand-in reads catalog sources as gencat does: checked against glibc's
// catopen/catgets on the catalog that gencat compiles from the same source.
#include "msgcat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nl_types.h>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string tmpdir() { return std::getenv("ORX_TEST_TMPDIR"); }

std::string write_source(const std::string &name, const std::string &text) {
  std::string path = tmpdir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const char *kSource = "$ a comment\n"
                      "$set 1\n"
                      "1 plain text\n"
                      "2 tab\\there and newline\\n\n"
                      "3 continued \\\n"
                      "line\n"
                      "4 %s : %d %%\n"
                      "5\n"
                      "7 octal \\101\\102\n"
                      "8 ends in a backslash \\\\\n"
                      "6 continued too \\\n"
                      "10 is no message of its own\n"
                      "$set 2\n"
                      "1 second set\n"
                      "$quote \"\n"
                      "2 \"quoted text\"\n"
                      "9 last\n";

TEST(Msgcat, ReadsLikeGencat) {
  std::string src = write_source("oracle.msg", kSource);
  std::string cat = tmpdir() + "/oracle.cat";
  ASSERT_EQ(std::system(("gencat " + cat + " " + src).c_str()), 0);
  nl_catd glibc = catopen(cat.c_str(), NL_CAT_LOCALE);
  ASSERT_NE(glibc, (nl_catd)-1);
  msgcat_t ours = msgcat_open(src.c_str());
  ASSERT_NE(ours, nullptr);
  const char *missing = "\x01missing";
  for (int set = 1; set <= 3; ++set) {
    for (int n = 0; n <= 10; ++n) {
      if (set == 1 && n == 5)
        continue; // a number alone: glibc keeps an empty text, we keep none
      const char *want = catgets(glibc, set, n, missing);
      const char *got = msgcat_get(ours, set, n);
      SCOPED_TRACE("set " + std::to_string(set) + " number " + std::to_string(n));
      if (want == missing) {
        EXPECT_EQ(got, nullptr);
      } else {
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, want);
      }
    }
  }
  EXPECT_STREQ(msgcat_get(ours, 1, 3), "continued line");
  EXPECT_STREQ(msgcat_get(ours, 1, 6), "continued too 10 is no message of its own");
  EXPECT_EQ(msgcat_get(ours, 1, 10), nullptr);
  EXPECT_EQ(msgcat_get(ours, 1, 5), nullptr);
  catclose(glibc);
  msgcat_close(ours);
}

// Messages are found when first asked for: threads asking side by side (a sort's, an
// engine's) each get the whole text, and a text they were given stays where it is.
TEST(Msgcat, ThreadsAskSideBySide) {
  std::string text = "$set 1\n";
  constexpr int kMessages = 400;
  for (int n = 1; n <= kMessages; ++n)
    text += std::to_string(n) + " message number " + std::to_string(n) + "\n";
  msgcat_t cat = msgcat_open(write_source("threads.msg", text).c_str());
  ASSERT_NE(cat, nullptr);
  std::vector<std::vector<const char *>> seen(4, std::vector<const char *>(kMessages + 1));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      for (int n = 1; n <= kMessages; ++n)
        seen[t][n] = msgcat_get(cat, 1, t % 2 ? kMessages + 1 - n : n);
    });
  for (std::thread &thread : threads)
    thread.join();
  for (size_t t = 0; t < seen.size(); ++t)
    for (int n = 1; n <= kMessages; ++n) {
      const int number = t % 2 ? kMessages + 1 - n : n;
      ASSERT_NE(seen[t][n], nullptr);
      EXPECT_STREQ(seen[t][n], ("message number " + std::to_string(number)).c_str());
      EXPECT_EQ(seen[t][n], msgcat_get(cat, 1, number)); // the kept text, not a copy
    }
  msgcat_close(cat);
}

TEST(Msgcat, MissingFileGivesNull) {
  EXPECT_EQ(msgcat_open((tmpdir() + "/no-such.cat").c_str()), nullptr);
  EXPECT_EQ(msgcat_open(""), nullptr);
  EXPECT_EQ(msgcat_get(nullptr, 1, 1), nullptr);
}

} // namespace
