#include "model/views/line_block_map.hpp"

#include <algorithm>
#include <cstdint>

namespace {

// The running values of a walk over the blocks: the listing lines of the
// blocks before, and the source lines up to the current one, one more for
// each block that repeats or goes back.
struct Walk {
  uint32_t acc = 0;
  uint32_t base = 0;
  void first(const Line_Block_Map::Block &block) { base = block.source_line; }
  void next(const Line_Block_Map::Block &before, const Line_Block_Map::Block &block) {
    acc += before.listing_lines;
    base += block.source_line > before.source_line ? block.source_line - before.source_line : 1;
  }
  // The view line of the block's source line.
  uint32_t at() const { return acc + base; }
};

} // namespace

void Line_Block_Map::add_line(uint32_t source_line, std::vector<Code_Range> ranges,
                              const std::vector<Segment> &segments) {
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const Code_Range &a, const Code_Range &b) { return a.start < b.start; });
  for (const Code_Range &range : ranges) {
    if (range.length == 0 || segments.empty())
      continue;
    auto holds = [&range](const Segment &s) {
      return s.section == range.section && s.start <= range.start &&
             range.start - s.start < s.length;
    };
    if (last_segment_ >= segments.size() || !holds(segments[last_segment_])) {
      auto found = std::find_if(segments.begin(), segments.end(), holds);
      if (found == segments.end())
        continue;
      last_segment_ = static_cast<size_t>(found - segments.begin());
    }
    const Segment &segment = segments[last_segment_];
    const uint32_t relative_start = range.start - segment.start;
    const uint64_t relative_end = static_cast<uint64_t>(relative_start) + range.length;
    if (segment.offsets.empty() || relative_end > segment.length)
      continue;
    size_t low = 0;
    size_t high = segment.offsets.size();
    while (high - low > 1) {
      const size_t mid = (low + high) / 2;
      if (segment.offsets[mid] > relative_start)
        high = mid;
      else
        low = mid;
    }
    uint32_t count = 0;
    for (size_t k = low; k < segment.offsets.size() && segment.offsets[k] < relative_end; ++k)
      ++count;
    const uint32_t first = segment.first_listing_line + static_cast<uint32_t>(low);
    if (segment.first_listing_line != 0 && count != 0)
      blocks_.push_back({source_line, first, count});
    indexed_ = false;
  }
}

void Line_Block_Map::regroup(const std::vector<uint32_t> &function_starts,
                             uint32_t listing_line_count) {
  struct Group {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t key = 0;
    std::vector<Block> blocks;
  };
  std::vector<Group> groups;
  for (uint32_t start : function_starts) {
    auto at = std::upper_bound(groups.begin(), groups.end(), start,
                               [](uint32_t line, const Group &g) { return line < g.first; });
    groups.insert(at, Group{start, 0, 0, {}});
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    const uint64_t end =
        i + 1 < groups.size() ? groups[i + 1].first : static_cast<uint64_t>(listing_line_count) + 1;
    groups[i].count = end > groups[i].first ? static_cast<uint32_t>(end - groups[i].first) : 0;
  }
  auto holds = [](const Group &g, uint32_t line) {
    return line >= g.first && line - g.first < g.count;
  };
  size_t last = 0;
  for (const Block &block : blocks_) {
    if (last >= groups.size() || !holds(groups[last], block.first_listing_line)) {
      auto found = std::find_if(groups.begin(), groups.end(),
                                [&](const Group &g) { return holds(g, block.first_listing_line); });
      if (found == groups.end())
        continue;
      last = static_cast<size_t>(found - groups.begin());
    }
    std::vector<Block> &into = groups[last].blocks;
    auto at = std::upper_bound(into.begin(), into.end(), block, [](const Block &a, const Block &b) {
      return a.source_line != b.source_line ? a.source_line < b.source_line
                                            : a.first_listing_line < b.first_listing_line;
    });
    into.insert(at, block);
  }
  for (Group &group : groups)
    group.key = group.blocks.empty() ? 0 : group.blocks.front().source_line;
  std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
    return a.key != b.key ? a.key < b.key : a.first < b.first;
  });
  blocks_.clear();
  indexed_ = false;
  for (const Group &group : groups)
    blocks_.insert(blocks_.end(), group.blocks.begin(), group.blocks.end());
  last_segment_ = 0;
}

void Line_Block_Map::index() const {
  if (indexed_)
    return;
  starts_.clear();
  starts_.reserve(blocks_.size());
  Walk walk;
  if (!blocks_.empty())
    walk.first(blocks_.front());
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (i > 0)
      walk.next(blocks_[i - 1], blocks_[i]);
    starts_.push_back(walk.at());
  }
  indexed_ = true;
}

uint32_t Line_Block_Map::line_count(uint32_t file_lines) const {
  if (blocks_.empty())
    return file_lines;
  index();
  const Block &last = blocks_.back();
  uint32_t count = starts_.back() + last.listing_lines;
  if (file_lines > last.source_line)
    count += file_lines - last.source_line;
  return count;
}

uint32_t Line_Block_Map::view_line_of(uint32_t listing_line) const {
  if (listing_line == 0 || blocks_.empty())
    return 0;
  index();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const Block &b = blocks_[i];
    if (listing_line >= b.first_listing_line &&
        listing_line - b.first_listing_line < b.listing_lines)
      return starts_[i] + 1 + (listing_line - b.first_listing_line);
  }
  return 0;
}

Line_Block_Map::Place Line_Block_Map::place_of(uint32_t view_line) const {
  uint32_t run = 0;
  return place_of(view_line, run);
}

Line_Block_Map::Place Line_Block_Map::place_of(uint32_t view_line, uint32_t &run) const {
  constexpr uint32_t unbounded = UINT32_MAX;
  run = 0;
  if (view_line == 0)
    return {};
  run = unbounded;
  if (blocks_.empty())
    return {view_line, 0, false};
  index();
  // The first block whose last view line reaches the line; those ends ascend.
  size_t low = 0;
  size_t high = blocks_.size();
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (static_cast<uint64_t>(starts_[mid]) + blocks_[mid].listing_lines < view_line)
      low = mid + 1;
    else
      high = mid;
  }
  if (low == blocks_.size()) {
    const Block &last = blocks_.back();
    return {view_line + last.source_line - (starts_.back() + last.listing_lines), 0, false};
  }
  const Block &b = blocks_[low];
  const uint32_t at = starts_[low];
  if (view_line <= at) {
    run = at - view_line + 1;
    if (view_line < at)
      return {b.source_line - (at - view_line), 0, false};
    return {b.source_line, 0, true};
  }
  run = at + b.listing_lines - view_line + 1;
  return {b.source_line, b.first_listing_line + (view_line - at - 1), true};
}
