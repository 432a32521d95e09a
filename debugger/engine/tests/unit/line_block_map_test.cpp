/*
 * Checks the numbering of a view that shows source lines with the listing lines of their
 * instructions below them. add_line turns the code ranges of a source line into blocks of listing
 * lines, using segments that tie code offsets to listing lines. place_of leads from a view line to
 * what it shows, view_line_of leads back from a listing line, and line_count gives the length of
 * the view; regroup then reorders the blocks by function and drops those outside every function.
 * Small cases are worked by hand first, then seeded random input checks that the two directions
 * agree.
 */
#include "model/views/line_block_map.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace {

using Block = Line_Block_Map::Block;
using Place = Line_Block_Map::Place;
using Range = Line_Block_Map::Code_Range;
using Segment = Line_Block_Map::Segment;
using Blocks = std::vector<Block>;

// One byte per instruction: listing line = offset + 1.
Segment byte_segment(uint32_t instructions) {
  Segment s{1, 1, 0, instructions, std::vector<uint32_t>(instructions)};
  std::iota(s.offsets.begin(), s.offsets.end(), 0u);
  return s;
}

TEST(Line_Block_Map, TwoSourceLinesAndThreeInstructions) {
  Line_Block_Map map;
  map.add_line(1, {{1, 0x100, 9}}, {{1, 1, 0x100, 9, {0, 3, 6}}});
  EXPECT_EQ(map.blocks(), (Blocks{{1, 1, 3}}));
  EXPECT_EQ(map.line_count(2), 5u);
  const uint32_t view_lines[] = {0, 2, 3, 4, 0};
  for (uint32_t listing = 0; listing < 5; ++listing)
    EXPECT_EQ(map.view_line_of(listing), view_lines[listing]) << listing;
  const Place places[] = {{},           {1, 0, true}, {1, 1, true},
                          {1, 2, true}, {1, 3, true}, {2, 0, false}};
  for (uint32_t v = 0; v < 6; ++v)
    EXPECT_EQ(map.place_of(v), places[v]) << v;
}

TEST(Line_Block_Map, ASourceLineWithTwoRangesShowsTwice) {
  Line_Block_Map map;
  // Both the segments and the ranges come with the higher address first, so the order of the
  // blocks must come from sorting.
  const std::vector<Segment> segments = {{10, 1, 0x40, 6, {0, 2, 4}}, {1, 1, 0, 4, {0, 2}}};
  map.add_line(5, {{1, 0x40, 6}, {1, 0, 4}}, segments);
  EXPECT_EQ(map.blocks(), (Blocks{{5, 1, 2}, {5, 10, 3}})) << "in address order";
  struct Case {
    uint32_t view;
    Place place;
  };
  const Case cases[] = {
      {1, {1, 0, false}},  {4, {4, 0, false}},   {5, {5, 0, true}},  {6, {5, 1, true}},
      {7, {5, 2, true}},   {8, {5, 0, true}},    {9, {5, 10, true}}, {11, {5, 12, true}},
      {12, {6, 0, false}}, {20, {14, 0, false}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(map.place_of(c.view), c.place) << c.view;
  EXPECT_EQ(map.view_line_of(2), 7u);
  EXPECT_EQ(map.view_line_of(10), 9u);
  EXPECT_EQ(map.view_line_of(5), 0u) << "between the blocks";
  EXPECT_EQ(map.line_count(5), 11u);
  EXPECT_EQ(map.line_count(20), 26u) << "trailing source lines follow the last block";
}

TEST(Line_Block_Map, RangesFindTheirInstructions) {
  const std::vector<Segment> segments = {{1, 1, 0x100, 9, {0, 3, 6}}, {20, 2, 0, 4, {0, 1, 2, 3}}};
  struct Case {
    Range range;
    Blocks blocks;
  };
  // A range that starts inside an instruction takes that whole instruction, but one that leaves
  // its segment by a single byte gives no block: 0x106 + 4 is 0x10a, past the end at 0x109.
  const Case cases[] = {
      {{1, 0x101, 1}, {{7, 1, 1}}}, // inside the first instruction
      {{1, 0x103, 6}, {{7, 2, 2}}}, {{1, 0x106, 3}, {{7, 3, 1}}},
      {{2, 1, 2}, {{7, 21, 2}}}, // the second segment
      {{1, 0x100, 0}, {}},       // empty
      {{1, 0x106, 4}, {}},       // past its segment
      {{1, 0x109, 1}, {}},       // after it
      {{3, 0x100, 1}, {}},       // another section
      {{1, 0xff, 2}, {}},        // starting before it
      {{2, 0xfffffffe, 4}, {}},  // wrapping
  };
  for (const Case &c : cases) {
    Line_Block_Map map;
    map.add_line(7, {c.range}, segments);
    EXPECT_EQ(map.blocks(), c.blocks) << c.range.section << ":" << std::hex << c.range.start;
  }
  Line_Block_Map map;
  map.add_line(1, {{1, 0, 2}}, {});
  map.add_line(2, {{1, 0, 2}}, {{1, 1, 0, 4, {}}});  // a segment of no instructions
  map.add_line(3, {{1, 0, 2}}, {{0, 1, 0, 4, {0}}}); // a segment without a listing line
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.view_line_of(1), 0u);
  EXPECT_EQ(map.place_of(3), (Place{3, 0, false}));
  EXPECT_EQ(map.line_count(40), 40u);
}

TEST(Line_Block_Map, RegroupedByFunction) {
  const std::vector<Segment> segments = {byte_segment(15)};
  auto build = [&segments]() {
    Line_Block_Map map;
    map.add_line(3, {{1, 0, 2}}, segments);
    map.add_line(7, {{1, 11, 2}, {1, 2, 1}}, segments);
    map.add_line(2, {{1, 9, 2}}, segments);
    return map;
  };
  Line_Block_Map map = build();
  EXPECT_EQ(map.blocks(), (Blocks{{3, 1, 2}, {7, 3, 1}, {7, 12, 2}, {2, 10, 2}}));
  map.regroup({10, 1}, 15);
  EXPECT_EQ(map.blocks(), (Blocks{{2, 10, 2}, {7, 12, 2}, {3, 1, 2}, {7, 3, 1}}))
      << "the function holding line 2 first, each function's blocks by line";
  EXPECT_EQ(map.view_line_of(10), 3u);
  EXPECT_EQ(map.view_line_of(12), 10u);
  EXPECT_EQ(map.view_line_of(1), 13u) << "line 3 shown again after going back";
  EXPECT_EQ(map.view_line_of(3), 19u);
  EXPECT_EQ(map.place_of(12), (Place{3, 0, true}));
  EXPECT_EQ(map.line_count(9), 21u);

  Line_Block_Map late = build();
  late.regroup({5}, 15);
  EXPECT_EQ(late.blocks(), (Blocks{{2, 10, 2}, {7, 12, 2}})) << "code before every function";
  Line_Block_Map none = build();
  none.regroup({}, 15);
  EXPECT_TRUE(none.empty());
  Line_Block_Map short_listing = build();
  short_listing.regroup({1, 10}, 3);
  EXPECT_EQ(short_listing.blocks(), (Blocks{{3, 1, 2}, {7, 3, 1}}))
      << "the last function ends with the listing";
}

} // namespace

namespace {

// Every listing line a block holds comes back from its view line, and every
// view line shows a source line or a listing line the blocks hold.
void check_numbering(const Line_Block_Map &map, uint32_t file_lines, uint32_t seed) {
  const uint32_t count = map.line_count(file_lines);
  for (const Block &b : map.blocks())
    for (uint32_t k = 0; k < b.listing_lines; ++k) {
      // Going from listing line to view line and back holds even if two blocks share a listing
      // line; the opposite round trip would not.
      const uint32_t v = map.view_line_of(b.first_listing_line + k);
      ASSERT_GE(v, 1u) << seed;
      ASSERT_LE(v, count) << seed;
      ASSERT_EQ(map.place_of(v).listing_line, b.first_listing_line + k) << seed;
    }
  uint32_t listed = 0;
  for (uint32_t v = 1; v <= count; ++v) {
    uint32_t run = 0;
    const Place p = map.place_of(v, run);
    ASSERT_GE(run, 1u) << seed;
    listed += p.listing_line != 0 ? 1 : 0;
  }
  // Equal totals show that no listing line of a block is missing from the view or shown too often.
  uint32_t held = 0;
  for (const Block &b : map.blocks())
    held += b.listing_lines;
  ASSERT_EQ(listed, held) << seed;
}

} // namespace

TEST(Line_Block_Map, SeededHostileRanges) {
  size_t blocks_made = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // Plain modulo on mt19937 gives the same numbers with every standard library, so the seed
    // printed on failure reproduces the case. The test for 0 avoids a division by zero.
    auto below = [&random](uint32_t n) {
      return n == 0 ? 0u : static_cast<uint32_t>(random() % n);
    };
    std::vector<Segment> segments;
    uint32_t listing_line = 1;
    const uint32_t segment_count = below(4);
    for (uint32_t s = 0; s < segment_count; ++s) {
      Segment segment{listing_line, 1 + below(2), 0x100 * s, below(64), {}};
      uint32_t offset = 0;
      const uint32_t instructions = below(3) == 0 ? 0 : below(20); // some have none
      for (uint32_t i = 0; i < instructions; ++i) {
        segment.offsets.push_back(offset);
        // Steps of 1 to 7 bytes take no account of the segment's length, so some offsets lie
        // beyond its end.
        offset += 1 + below(7);
      }
      listing_line += instructions;
      segments.push_back(segment);
    }
    Line_Block_Map map;
    const uint32_t file_lines = below(60);
    for (uint32_t line = 1; line <= file_lines; ++line) {
      std::vector<Range> ranges;
      const uint32_t range_count = below(4);
      for (uint32_t r = 0; r < range_count; ++r) {
        if (!segments.empty() && below(4) != 0) {
          // Mostly inside a segment, sometimes past its end or empty.
          const Segment &in = segments[below(static_cast<uint32_t>(segments.size()))];
          ranges.push_back({in.section, in.start + below(in.length + 1), below(in.length + 3)});
          continue;
        }
        // One draw in five uses the full 32 bits, so start plus length can wrap.
        const uint32_t start = below(5) == 0 ? static_cast<uint32_t>(random()) : below(0x400);
        const uint32_t length = below(5) == 0 ? static_cast<uint32_t>(random()) : below(40);
        ranges.push_back({1 + below(3), start, length});
      }
      map.add_line(line, ranges, segments);
    }
    for (const Block &b : map.blocks()) {
      ASSERT_GE(b.first_listing_line, 1u) << seed;
      // listing_line is now one past the last listing line, so a block may end right at it but not
      // beyond.
      ASSERT_LE(b.first_listing_line + b.listing_lines, listing_line) << seed;
    }
    check_numbering(map, file_lines, seed);
    blocks_made += map.blocks().size();
    std::vector<uint32_t> starts;
    // Starts may be unsorted, repeated or one past the last listing line.
    for (uint32_t f = below(5); f > 0; --f)
      starts.push_back(1 + below(listing_line));
    map.regroup(starts, listing_line - 1);
    check_numbering(map, file_lines, seed);
  }
  // Without this the checks above could pass on maps that are nearly all empty.
  EXPECT_GT(blocks_made, 300u) << "the seeds make blocks";
}
