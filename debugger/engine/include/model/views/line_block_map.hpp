// The blocks of a mixed view: each ties a source line to a run of listing
// lines. A view shows every source line, and after a line with code, the
// listing lines of its blocks; the map converts between the three numberings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Line_Block_Map {
public:
  struct Block {
    uint32_t source_line = 0;
    uint32_t first_listing_line = 0;
    uint32_t listing_lines = 0;
    bool operator==(const Block &) const = default;
  };
  // A run of listed code: its first listing line, where it lies in its
  // section, and each instruction's offset from its start, ascending.
  struct Segment {
    uint32_t first_listing_line = 0;
    uint32_t section = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    std::vector<uint32_t> offsets;
  };
  // Code of a source line, in section-relative bytes.
  struct Code_Range {
    uint32_t section = 0;
    uint32_t start = 0;
    uint32_t length = 0;
  };
  // What a view line shows: a source line, or a listing line of it.
  struct Place {
    uint32_t source_line = 0;
    // 0 for a source line.
    uint32_t listing_line = 0;
    // Whether the source line is that of a block, which has code.
    bool with_code = false;
    bool operator==(const Place &) const = default;
  };

  // Adds a block for each range of the line that starts inside a segment and
  // ends in it; empty ranges add nothing.
  void add_line(uint32_t source_line, std::vector<Code_Range> ranges,
                const std::vector<Segment> &segments);
  // Orders the blocks by function: FUNCTION_STARTS are the listing lines where
  // functions start; a block in no function is dropped.
  void regroup(const std::vector<uint32_t> &function_starts, uint32_t listing_line_count);

  const std::vector<Block> &blocks() const { return blocks_; }
  bool empty() const { return blocks_.empty(); }
  // The view's line count for a file of so many lines.
  uint32_t line_count(uint32_t file_lines) const;
  // 0 when no block holds the listing line.
  uint32_t view_line_of(uint32_t listing_line) const;
  // What view line V shows; source line 0 for 0 or without blocks.
  Place place_of(uint32_t view_line) const;
  // The same, with the number of view lines from V on that go on in the same
  // kind: source lines up to a block's line, or the lines of one block.
  Place place_of(uint32_t view_line, uint32_t &run) const;

private:
  // The view line of each block's source line, made on first use.
  void index() const;

  std::vector<Block> blocks_;
  mutable std::vector<uint32_t> starts_;
  mutable bool indexed_ = false;
  // The segment tried first.
  size_t last_segment_ = 0;
};
