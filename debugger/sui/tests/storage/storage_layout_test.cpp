// The storage view's column layout against the values an independent script
// works out from the same rules.
#include "storage/storage_layout.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the script and takes each newline-ended line of its output as one case, split at the tabs.
// If the pipe cannot be opened the list is empty, which the count check in the test turns into a
// failure instead of an empty pass.
std::vector<std::vector<std::string>> expectedCases() {
  // ORX_SOURCE_DIR has to be set in the environment, since a std::string cannot be built from a
  // null pointer.
  const std::string script = std::string(std::getenv("ORX_SOURCE_DIR")) +
                             "/debugger/sui/tests/storage/storage_layout_expected.py";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(("/usr/bin/python3 " + script).c_str(), "r"),
                                              pclose);
  std::vector<std::vector<std::string>> cases;
  if (!pipe)
    return cases;
  std::string line;
  // An int holds the result so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
      fields.push_back(field);
    // getline yields no field after a final tab: "x\t\t" gives only "x" and "". The missing empty
    // field is added here, or a row whose last cell is empty would fail the size check.
    if (!line.empty() && line.back() == '\t')
      fields.emplace_back();
    cases.push_back(fields);
    line.clear();
  }
  return cases;
}

std::string resourceMark(int id) { return "#" + std::to_string(id); }

const char pattern[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The index wraps after 62 characters, leaving out the array's terminating null. Neighbouring
// characters differ, so a cell cut at a wrong offset shows up.
std::string contents(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i)
    text.push_back(pattern[i % (sizeof pattern - 1)]);
  return text;
}

TEST(StorageLayout, AgreesWithTheScriptedRulesForEveryStyleUnitAndLineLength) {
  const auto cases = expectedCases();
  // 21 styles, 3 units, 32 line lengths, at least two text lengths each.
  ASSERT_GE(cases.size(), 21u * 3u * 32u * 2u);
  for (const auto &c : cases) {
    ASSERT_GE(c.size(), 10u);
    const auto style = static_cast<uint8_t>(std::stoi(c[0]));
    const auto unit = static_cast<uint8_t>(std::stoi(c[1]));
    const int32_t perLine = std::stoi(c[2]);
    const size_t length = std::stoul(c[3]);
    SCOPED_TRACE("style " + c[0] + " unit " + c[1] + " units " + c[2] + " length " + c[3]);
    const StorageLayout layout = StorageLayout::of(style, unit, perLine);
    EXPECT_EQ(layout.addressColumns, std::stoi(c[4]));
    EXPECT_EQ(layout.unitColumns, std::stoi(c[5]));
    EXPECT_EQ(layout.textColumns, std::stoi(c[6]));
    ASSERT_EQ(layout.columnCount, std::stoi(c[7]));
    EXPECT_EQ(layout.unitsPerColumn, std::stoi(c[8]));
    // From here the positions depend on the column count, which is why it was asserted. With n = 6
    // the "H" is field 9, the headings are 10 to 15, the "C" is 16 and the cells are 17 to 22, 23
    // fields in all.
    const auto n = static_cast<size_t>(layout.columnCount);
    ASSERT_EQ(c.size(), 10u + n + 1u + n);
    ASSERT_EQ(c[9], "H");
    ASSERT_EQ(c[10 + n], "C");
    const std::vector<std::string> headings(c.begin() + 10, c.begin() + 10 + long(n));
    const std::vector<std::string> cells(c.begin() + 11 + long(n), c.end());
    EXPECT_EQ(storageHeadings(style, unit, layout, resourceMark), headings);
    const StorageLineTexts line{"ADDR1", "ADDR2", contents(length), "CHARS"};
    EXPECT_EQ(storageRowTexts(style, layout, line), cells);
  }
}

TEST(StorageLayout, StyleOneWithSixteenUnitsHasFourGroupsAndTheCharacterColumn) {
  const StorageLayout layout = StorageLayout::of(1, 1, 16);
  ASSERT_EQ(layout.columnCount, 6);
  EXPECT_EQ(storageHeadings(1, 1, layout, resourceMark),
            (std::vector<std::string>{"#17510", "0", "4", "8", "12", "#17520"}));
}

// Six units make two columns of eight characters. Ten characters of contents fill the first and
// leave "44" for the second, which is padded with six blanks.
TEST(StorageLayout, ShortContentsArePaddedWithBlanksAndNeverReadPastTheirEnd) {
  const StorageLayout layout = StorageLayout::of(1, 1, 6);
  ASSERT_EQ(layout.unitColumns, 2);
  const auto cells = storageRowTexts(1, layout, {"00010000", "", "0011223344", "ab"});
  EXPECT_EQ(cells, (std::vector<std::string>{"00010000", "00112233", "44      ", "ab"}));
  const auto empty = storageRowTexts(1, layout, {"00010000", "", "", ""});
  EXPECT_EQ(empty, (std::vector<std::string>{"00010000", "        ", "        ", ""}));
}

// The address columns remain whatever the unit count, so a negative count gives two columns and
// not a negative number.
TEST(StorageLayout, StylesOutsideTheTableAndNegativeUnitCountsGiveAddressColumnsOnly) {
  EXPECT_EQ(storageStyleInfo(0).nameText, 0);
  EXPECT_EQ(storageStyleInfo(200).nameText, 0);
  EXPECT_EQ(StorageLayout::of(6, 3, -4).columnCount, 2);
  EXPECT_EQ(StorageLayout::of(1, 1, -4).columnCount, 2);
}

} // namespace
