// The request area's layout, both directions, and its limits.
#include <ph_request_area.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Area = std::vector<unsigned char>;

uint32_t word(const Area &area, size_t at) {
  return area[at] | area[at + 1] << 8 | area[at + 2] << 16 | uint32_t{area[at + 3]} << 24;
}

void putWord(Area &area, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    area[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(RequestArea, PiecesFollowOneAnotherDirectly) {
  Area area(PH_REQUEST_AREA_SIZE, 0xEE);
  ASSERT_TRUE(phWriteRequest(area, {"/p/a;/p/b;", " EXIT", std::string("ENG")}));
  EXPECT_EQ(word(area, 0), 8u + 10 + 1);
  EXPECT_EQ(word(area, 4), 8u + 10 + 1 + 5 + 1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&area[8])), "/p/a;/p/b;");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&area[19])), " EXIT");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(&area[25])), "ENG");
  const auto read = phReadRequest(area);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->projects, "/p/a;/p/b;");
  EXPECT_EQ(read->command, " EXIT");
}

TEST(RequestArea, EmptyRequestIsTwoNulBytes) {
  Area area(PH_REQUEST_AREA_SIZE, 0xEE);
  ASSERT_TRUE(phWriteRequest(area, {"", "", std::nullopt}));
  EXPECT_EQ(word(area, 0), 9u);
  EXPECT_EQ(word(area, 4), 0u);
  EXPECT_EQ(area[8], 0);
  EXPECT_EQ(area[9], 0);
  EXPECT_EQ(area[10], 0xEE);
}

TEST(RequestArea, RequestThatDoesNotFitIsRefusedUntouched) {
  // 8 + list + 1 + command + 1 (+ language + 1) bytes, with an empty command
  // and an empty language value.
  struct Case {
    size_t listSize;
    bool language;
    bool fits;
  } cases[] = {{4096 - 8 - 2, false, true},
               {4096 - 8 - 1, false, false},
               {4096 - 8 - 3, true, true},
               {4096 - 8 - 2, true, false}};
  for (const Case &c : cases) {
    const PHRequest request{std::string(c.listSize, 'x'), "",
                            c.language ? std::optional<std::string>("") : std::nullopt};
    Area area(PH_REQUEST_AREA_SIZE, 0xEE);
    EXPECT_EQ(phRequestFits(request), c.fits) << c.listSize;
    EXPECT_EQ(phWriteRequest(area, request), c.fits) << c.listSize;
    if (!c.fits) {
      EXPECT_EQ(area, Area(PH_REQUEST_AREA_SIZE, 0xEE));
    }
  }
  Area area(PH_REQUEST_AREA_SIZE, 0);
  EXPECT_FALSE(phWriteRequest(area, {std::string("a\0b", 3), "", std::nullopt}));
}

TEST(RequestArea, TextsOutsideTheAreaAreRefused) {
  struct Case {
    uint32_t commandOffset;
    bool commandEnds;
    bool read;
  } cases[] = {
      {9, true, true},           {4095, true, true}, // the last byte, a NUL: an empty command
      {4096, true, false},                           // one past the end
      {0xFFFFFFFF, true, false},                     // -1 read as signed
      {0x80000000, true, false}, {4, true, false},   // inside the offsets
      {100, false, false},                           // no NUL before the end
  };
  for (const Case &c : cases) {
    Area area(PH_REQUEST_AREA_SIZE, 'x');
    putWord(area, 0, c.commandOffset);
    putWord(area, 4, 0);
    area[8] = 0;
    if (c.commandEnds)
      area[4095] = 0;
    EXPECT_EQ(phReadRequest(area).has_value(), c.read) << c.commandOffset;
  }
}

TEST(ActiveRecord, HoldsWindowAndOwnerLittleEndian) {
  Area record(PH_ACTIVE_RECORD_SIZE, 0);
  phWriteActiveRecord(record, {0x10002, 0x01020304});
  EXPECT_EQ(record, (Area{0x02, 0x00, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01}));
  const PHActiveRecord back = phReadActiveRecord(record);
  EXPECT_EQ(back.window, 0x10002u);
  EXPECT_EQ(back.ownerPid, 0x01020304u);
}

} // namespace
