/*
 * Pins the mapping from column codes to alignments: 0 is left, 2 is right, and the other codes
 * tried, -1 and 255 among them, are centred.
 */
#include "windows/list_container_base.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ColumnAlignment, CodesZeroAndTwoAndTheRest) {
  const std::vector<std::pair<int, IContainerColumn::Alignment>> rows = {
      {0, IContainerColumn::alignLeft},      {2, IContainerColumn::alignRight},
      {1, IContainerColumn::alignCentered},  {3, IContainerColumn::alignCentered},
      {-1, IContainerColumn::alignCentered}, {255, IContainerColumn::alignCentered}};
  for (const auto &[code, alignment] : rows)
    EXPECT_EQ(columnAlignmentStyle(code), alignment) << code;
}

} // namespace
