#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

struct FileTable : ::testing::Test {
  void SetUp() override { feFileTableReset(); }
  void TearDown() override { feFileTableReset(); }
};

TEST_F(FileTable, EntryZeroAnswersBeforeAnyFileIsAdded) {
  static const char kMain[] = "main.c";
  feFileTableStart(kMain);
  EXPECT_EQ(feFileCount(), 0u);
  EXPECT_EQ(feFileName(0), kMain); // kept, not copied
  EXPECT_STREQ(feFileName(1), "");
  EXPECT_STREQ(feFileNameRaw(0), "");
}

TEST_F(FileTable, GrowingKeepsNamesAndIndexes) {
  feFileTableStart("main.c");
  EXPECT_EQ(feFileCapacity(), 20u);
  std::vector<const char *> names;
  for (int i = 0; i < 40; ++i) {
    const std::string n = "f" + std::to_string(i) + ".h";
    EXPECT_EQ(feAddFile(n.c_str(), static_cast<uint32_t>(n.size()), nullptr, 0, false), i);
    names.push_back(feFileName(static_cast<uint32_t>(i)));
  }
  EXPECT_EQ(feFileCapacity(), 40u);
  for (int i = 0; i < 40; ++i) {
    const std::string n = "f" + std::to_string(i) + ".h";
    EXPECT_EQ(feFileName(static_cast<uint32_t>(i)), names[static_cast<size_t>(i)]);
    EXPECT_EQ(feFileName(static_cast<uint32_t>(i)), n);
    EXPECT_EQ(feFileIndex(n.c_str(), false), i);
  }
  EXPECT_STREQ(feFileName(40), "");
}

TEST_F(FileTable, ReuseDisplayNamesAndLookup) {
  feFileTableStart("x");
  EXPECT_EQ(feAddFile("a.h.junk", 3, nullptr, 0, false), 0);
  EXPECT_EQ(feAddFile("a.h", 3, nullptr, 0, true), 0);
  EXPECT_EQ(feAddFile("a.h", 3, nullptr, 0, false), 1);
  EXPECT_EQ(feAddFile("b.h", 3, "shown.h", 0, false), 2);
  EXPECT_STREQ(feFileName(2), "shown.h");
  EXPECT_STREQ(feFileNameRaw(2), "b.h");
  EXPECT_EQ(feAddFile("c.h", 3, "shownXX", 5, false), 3);
  EXPECT_STREQ(feFileName(3), "shown");
  EXPECT_EQ(feFileIndex("nope.h", false), -1);
  EXPECT_EQ(feFileIndex("nope.h", true), 4);
  EXPECT_EQ(feFileIndex("nope.h", false), 4);
}

TEST_F(FileTable, LimitReports3343AndSharesTheLastEntry) {
  testing::RecordingDiagnostics rec;
  feFileTableStart("main.c");
  for (uint32_t i = 0; i < kFeMaxFiles; ++i)
    feAddFile("f", 1, nullptr, 0, false);
  EXPECT_TRUE(rec.reports.empty());
  EXPECT_EQ(feAddFile("g", 1, nullptr, 0, false), 32758);
  ASSERT_EQ(rec.numbers(), std::vector<int>{3343});
  EXPECT_EQ(feFileCount(), kFeMaxFiles);
  feResetMessageCounts();
}

TEST_F(FileTable, IncludedBeforeFollowsTheIncludeChain) {
  feFileTableStart("a.c");
  const int32_t a = feAddFile("a.c", 3, nullptr, 0, false);
  const int32_t b = feAddFile("b.h", 3, nullptr, 0, false);
  const int32_t c = feAddFile("c.h", 3, nullptr, 0, false);
  feSetIncludedFrom(static_cast<uint32_t>(b), static_cast<uint16_t>(a), 5);
  feSetIncludedFrom(static_cast<uint32_t>(c), static_cast<uint16_t>(b), 3);
  EXPECT_TRUE(feIncludedBefore(c, 1, a, 3));
  EXPECT_FALSE(feIncludedBefore(c, 1, a, 7));
  EXPECT_TRUE(feIncludedBefore(a, 7, c, 1));
  EXPECT_FALSE(feIncludedBefore(a, 3, c, 1));
  EXPECT_TRUE(feIncludedBefore(a, 3, -1, 1));
  EXPECT_FALSE(feIncludedBefore(-1, 3, a, 1));
  EXPECT_FALSE(feIncludedBefore(b, 3, b, 1));
  feSetIncludedFrom(99, 0, 1); // past the count: ignored
}

} // namespace
} // namespace orx::fe
