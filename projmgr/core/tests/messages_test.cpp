// The texts of the project model in the English resource library.
#include <iphmsg.hpp>

#include <idll.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ProjectModelTexts, MessagesLoadWithTheirInserts) {
  const IDynamicLinkLibrary library("ORXWRENG");
  struct Row {
    unsigned long number;
    int inserts;
  };
  const Row rows[] = {{66, 0},    {91, 0},    {16386, 1}, {16388, 1}, {16389, 1},
                      {16395, 1}, {16397, 2}, {16398, 1}, {16399, 1}, {16401, 1},
                      {16402, 1}, {16403, 1}, {16410, 0}, {16411, 2}, {16414, 1},
                      {16415, 1}, {16416, 1}, {16419, 1}, {16422, 0}};
  std::set<std::string> texts;
  for (const Row &row : rows) {
    const std::string raw = library.loadMessage(row.number).str();
    EXPECT_FALSE(raw.empty()) << row.number;
    texts.insert(raw);
    for (int i = 1; i <= 2; ++i)
      EXPECT_EQ(raw.find("%" + std::to_string(i)) != std::string::npos, i <= row.inserts)
          << row.number << " %" << i;
    const std::string expanded = IPHMessageText(row.number, "INSERT-ONE", "INSERT-TWO").str();
    EXPECT_EQ(expanded.find("INSERT-ONE") != std::string::npos, row.inserts >= 1) << row.number;
    EXPECT_EQ(expanded.find("INSERT-TWO") != std::string::npos, row.inserts >= 2) << row.number;
  }
  EXPECT_EQ(texts.size(), std::size(rows)) << "every message has its own text";
}

TEST(ProjectModelTexts, HostAndLocalMarkers) {
  const IDynamicLinkLibrary library("ORXWRENG");
  const std::string host = library.loadString(84).str();
  const std::string local = library.loadString(85).str();
  EXPECT_NE(host, local);
  for (const std::string &marker : {host, local}) {
    EXPECT_FALSE(marker.empty());
    EXPECT_EQ(marker.find_first_of(":;"), std::string::npos) << marker;
  }
}

} // namespace
