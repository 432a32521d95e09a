// The default block, checked field by field by the python reader.
#include "block_files.h"
#include "ph_act_options_util.hpp"

#include <gtest/gtest.h>

using namespace orxvcopt;

namespace {

// Splits a dump into field and value at the first "=", so a value may hold further "=" signs. A
// line without one gives itself twice: find returns npos, and npos + 1 wraps to 0.
std::vector<std::pair<std::string, std::string>> lines(const std::string &dump) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

TEST(CompileBlock, DefaultsAgreeWithTheLayoutReader) {
  COBOL_OPTIONS block{};
  PhActOptionsUtil().SetDefaultOptions(&block, nullptr);
  EXPECT_EQ(block.ulSize, 28924u);
  const auto *bytes = reinterpret_cast<const unsigned char *>(&block);
  // The text of 43 characters begins at offset 4 and its NUL lies at 47, so the next text at 49 is
  // read on its own.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes + 4)),
            "Dravenic COBOL Compiler Options Version 4.0");
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes + 49)), "XY");
  EXPECT_EQ(block.ulWidth, 620u);
  EXPECT_EQ(block.ulHeight, 460u);
  EXPECT_EQ(block.ulX, 10u);
  EXPECT_EQ(block.ulY, 10u);

  const auto ours = lines(pythonDump(&block, sizeof block));
  const COBOL_OPTIONS theirs = pythonBlock();
  const auto expected = lines(pythonDump(&theirs, sizeof theirs));
  // The loop below indexes both lists with one counter, so unequal lengths must end the test here.
  // The lower bound of 90 keeps two empty dumps from passing as equal.
  ASSERT_EQ(ours.size(), expected.size());
  ASSERT_GT(ours.size(), 90u);
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], expected[i]) << ours[i].first;
  // Every byte the defaults name, the python writer writes the same way.
  EXPECT_EQ(std::memcmp(&block, &theirs, sizeof block), 0);
}

TEST(CompileBlock, EveryDefaultTextFitsWithItsNul) {
  COBOL_OPTIONS block;
  // The fill holds no NUL, so one found inside a field's width must have been written by
  // SetDefaultOptions.
  std::memset(&block, 'x', sizeof block);
  PhActOptionsUtil().SetDefaultOptions(&block, nullptr);
  const auto *bytes = reinterpret_cast<const char *>(&block);
  std::istringstream layout(runTool("layout"));
  int texts = 0;
  for (std::string offset, width, name; layout >> offset >> width >> name;) {
    // rfind at position 0 is a prefix test: names not beginning with "sz" and the reserved texts
    // are passed over.
    if (name.rfind("sz", 0) != 0 || name.rfind("szReserved", 0) == 0)
      continue;
    const char *field = bytes + std::stoul(offset);
    EXPECT_NE(std::memchr(field, '\0', std::stoul(width)), nullptr) << name;
    ++texts;
  }
  // The exact count shows that the layout was really read; with no output the loop would check
  // nothing.
  EXPECT_EQ(texts, 83);
  EXPECT_EQ(fieldText(block.szMargini), " ");
  EXPECT_EQ(fieldText(block.szIncafter), "INCAFTER(PROCESS(\" \"))");
  EXPECT_EQ(fieldText(block.szOr), "|");
  // Fields without a default keep what they held.
  EXPECT_EQ(block.szReserved1[0], 'x');
  // Four bytes of the fill, each 0x78 for 'x', read as one number.
  EXPECT_EQ(block.bC, 0x78787878u);
}

TEST(CompileBlock, EmptyTestAndByteValue) {
  // Eight blanks give 0, while a NUL in front or a letter at the end gives 1.
  EXPECT_EQ(PhActOptionsUtil::is_empty("        "), 0);
  EXPECT_EQ(PhActOptionsUtil::is_empty("\0       "), 1);
  EXPECT_EQ(PhActOptionsUtil::is_empty("       x"), 1);
  // 0xFF must come back as 255 and not as the -1 of a signed char.
  EXPECT_EQ(PhActOptionsUtil::bin_to_int(0xFF), 255u);
}

} // namespace
