// The driver's option lists keep their order and limit.
#include "driver/fe_driver.h"

#include <gtest/gtest.h>

namespace {

// Fills the global option lists through the feAdd functions and reads them back, checking order,
// the undefine mark, the length limit and the clearing. No driver object is made, so the test
// clears the lists itself before and after.
TEST(FeDriverListsTest, OptionListsKeepOrderAndLimit) {
  feClearOptionLists();
  feAddDefineText("A=1", false);
  feAddDefineText("B", true);
  feAddDefineText("C", false);
  ASSERT_EQ(feDefineTexts().size(), 3u);
  EXPECT_EQ(feDefineTexts()[0].text, "A=1");
  EXPECT_FALSE(feDefineTexts()[0].undefine);
  EXPECT_EQ(feDefineTexts()[1].text, "B");
  EXPECT_TRUE(feDefineTexts()[1].undefine);
  EXPECT_EQ(feDefineTexts()[2].text, "C");

  feAddIncludeDir("inc1;inc2");
  feAddIncludeDir(std::string(257, 'a').c_str()); // too long: ignored
  // A text of exactly 256 characters is still accepted. With the 257 dropped the list has two
  // entries, and "inc1;inc2" stays one unsplit text.
  feAddIncludeDir(std::string(256, 'b').c_str());
  ASSERT_EQ(feIncludeDirTexts().size(), 2u);
  EXPECT_EQ(feIncludeDirTexts()[0], "inc1;inc2");
  EXPECT_EQ(feIncludeDirTexts()[1].size(), 256u);

  // The flag picks the list: true adds to first, false to second.
  feAddCIncludeDir("c:\\c", true);
  feAddCIncludeDir("c:\\c\\cpp", false);
  feAddTovIncludeDir("c:\\tov");
  EXPECT_EQ(feCIncludeLists().first, std::vector<std::string>{"c:\\c"});
  EXPECT_EQ(feCIncludeLists().second, std::vector<std::string>{"c:\\c\\cpp"});
  EXPECT_EQ(feTovIncludeLists().first, std::vector<std::string>{"c:\\tov"});

  feClearOptionLists();
  EXPECT_TRUE(feDefineTexts().empty());
  EXPECT_TRUE(feIncludeDirTexts().empty());
  EXPECT_TRUE(feCIncludeLists().first.empty());
}

} // namespace
