// The stack container's row order: reversing keeps the cursored row.
#include "recording_session_services.hpp"
#include "stack/stack_container.hpp"

#include <iframe.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how the container follows the reverse bit of a display word it does not own. Each test
// changes the fixture's word after or before building the container, then calls applyRowOrder,
// which is what brings the rows in line with the word. Rows are compared by entry number, read
// through a cast that relies on every row being a StackEntryRow.
std::vector<uint32_t> entries(const StackContainer &container) {
  std::vector<uint32_t> list;
  for (IContainerObject *row : container.rows())
    list.push_back(static_cast<StackEntryRow *>(row)->entry());
  return list;
}

class StackContainerTest : public ::testing::Test {
protected:
  IFrameWindow frame{ISize(400, 300)};
  RecordingSessionServices services;
  uint32_t displayWord = 0x3;
};

TEST_F(StackContainerTest, FlippingTheBitReversesTheRowsAndKeepsTheCursor) {
  StackContainer container(&frame, displayWord, services);
  for (uint32_t e = 1; e <= 4; ++e)
    container.addEntry(e);
  ASSERT_EQ(entries(container), (std::vector<uint32_t>{1, 2, 3, 4}));
  // Index 1 holds entry 2. Reversed, that row sits at index 2, so the cursor is checked by entry
  // and not by position.
  container.setCursor(container.rows()[1]);
  displayWord ^= StackContainer::reverseOrderBit;
  container.applyRowOrder();
  EXPECT_EQ(entries(container), (std::vector<uint32_t>{4, 3, 2, 1}));
  ASSERT_NE(container.cursoredEntry(), nullptr);
  EXPECT_EQ(container.cursoredEntry()->entry(), 2u);
  // Refresh must be on again once the rows have been moved.
  EXPECT_FALSE(container.isRefreshOff());
  // Back again: the first order, the same row cursored.
  displayWord ^= StackContainer::reverseOrderBit;
  container.applyRowOrder();
  EXPECT_EQ(entries(container), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(container.cursoredEntry()->entry(), 2u);
}

TEST_F(StackContainerTest, AnUnchangedBitMovesNothing) {
  // The bit is set before construction, so the container starts out reversed. Added rows still go
  // in call order, and applyRowOrder finds no change to act on.
  displayWord |= StackContainer::reverseOrderBit;
  StackContainer container(&frame, displayWord, services);
  for (uint32_t e = 1; e <= 3; ++e)
    container.addEntry(e);
  container.applyRowOrder();
  EXPECT_EQ(entries(container), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_TRUE(container.rowsReversed());
}

TEST_F(StackContainerTest, OneRowOnlyTakesTheNewBit) {
  StackContainer container(&frame, displayWord, services);
  container.addEntry(9);
  displayWord |= StackContainer::reverseOrderBit;
  container.applyRowOrder();
  EXPECT_TRUE(container.rowsReversed());
  EXPECT_EQ(entries(container), (std::vector<uint32_t>{9}));
  // No cursor was set, and taking the new bit must not create one.
  EXPECT_EQ(container.cursoredEntry(), nullptr);
}

} // namespace
