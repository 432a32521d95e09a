#include "model/views/mixed_view.hpp"

#include "model/views/part_listing.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace {

constexpr uint8_t listing_flag = 0x80;

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

Mixed_View::Mixed_View(EPDC_File &file, Part_Listing &listing, View_Code &code, uint32_t index)
    : file_(file), listing_(listing), code_(code), index_(index) {}

void Mixed_View::build_blocks() {
  built_ = true;
  Source_File_Facts *source = file_.source();
  if (source == nullptr)
    return;
  const std::vector<Line_Block_Map::Segment> segments = code_.segments();
  bool ambiguous = false;
  for (uint32_t line : source->code_lines()) {
    std::vector<Line_Block_Map::Code_Range> ranges = code_.ranges_of(file_, line);
    if (ranges.size() >= 2 && !ambiguous)
      ambiguous = code_.is_ambiguous(file_, line);
    map_.add_line(line, std::move(ranges), segments);
  }
  if (ambiguous)
    map_.regroup(code_.function_starts(), listing_.line_count());
}

void Mixed_View::prepare() {
  if ((flags_ & prepared) != 0)
    return;
  if (!built_)
    build_blocks();
  file_.prepare();
  flags_ = static_cast<uint8_t>(file_.flags() | prepared);
  if (file_.line_count() == 0)
    return;
  line_count_ = map_.line_count(file_.line_count());
  width_ = std::max(file_.line_width(), min_width);
  code_.note_prepared();
}

void Mixed_View::reset() {
  flags_ = 0;
  width_ = 0;
  line_count_ = 0;
}

uint32_t Mixed_View::view_line_of_exact(uint32_t address) {
  return map_.view_line_of(listing_.exact_line_of_address(address));
}

uint32_t Mixed_View::view_line_of_following(uint32_t address) {
  return map_.view_line_of(listing_.line_of_address(address));
}

bool Mixed_View::address_of_view_line(uint32_t view_line, uint32_t &address) {
  if (map_.empty())
    return false;
  const Line_Block_Map::Place place = map_.place_of(view_line);
  return place.listing_line != 0 && listing_.address_of_line(place.listing_line, address);
}

uint32_t Mixed_View::collect(uint32_t first, uint32_t last, std::vector<IString> &texts,
                             std::vector<uint8_t> &flags, std::vector<uint32_t> &numbers) {
  uint32_t result = 0;
  const uint8_t source_flag = (flags_ & EPDC_File::front_end_text) != 0 ? 0x40 : 0;
  for (uint32_t v = first; v != 0 && v <= last;) {
    uint32_t run = 0;
    const Line_Block_Map::Place place = map_.place_of(v, run);
    const uint32_t n = std::min(run, last - v + 1);
    if (n == 0)
      break;
    if (place.listing_line == 0) {
      const size_t before = texts.size();
      result = file_.lines(texts, prefix_width, place.source_line, n);
      for (size_t k = before; k < texts.size(); ++k) {
        flags.push_back(source_flag);
        numbers.push_back(v + static_cast<uint32_t>(k - before));
      }
    } else {
      for (uint32_t k = 0; k < n; ++k) {
        std::unique_ptr<IString> text = listing_.line_text(place.listing_line + k, true);
        if (!text)
          continue;
        texts.push_back(std::move(*text));
        flags.push_back(listing_flag);
        numbers.push_back(v + k);
      }
    }
    if (last - v < n)
      break;
    v += n;
  }
  return result;
}

uint32_t Mixed_View::lines(std::vector<IString> &texts, std::vector<uint8_t> &flags, uint32_t first,
                           uint32_t count) {
  if (first < 1 || first > line_count_ || count == 0)
    return 0;
  const uint32_t last = count - 1 > line_count_ - first ? line_count_ : first + count - 1;
  std::vector<uint32_t> numbers;
  return collect(first, last, texts, flags, numbers);
}

uint32_t Mixed_View::search_range(const IString &text, uint32_t &column, uint32_t first,
                                  uint32_t last, bool case_sensitive) {
  if (text.isEmpty() || first < 1 || last > line_count_)
    return 0;
  const std::string wanted = case_sensitive ? text.str() : upper(text.str());
  const uint32_t from = std::max<uint32_t>(column, 1);
  for (uint32_t batch = first; batch <= last;) {
    const uint32_t batch_last = last - batch < search_batch ? last : batch + search_batch - 1;
    std::vector<IString> texts;
    std::vector<uint8_t> flags;
    std::vector<uint32_t> numbers;
    collect(batch, batch_last, texts, flags, numbers);
    for (size_t k = 0; k < texts.size(); ++k) {
      // Columns count from the text, past the 10-column number or address
      // and a blank.
      const size_t skip = prefix_width + 1;
      const size_t start = (numbers[k] == first ? from : 1) - 1 + skip;
      const std::string hay = case_sensitive ? texts[k].str() : upper(texts[k].str());
      if (start > hay.size())
        continue;
      const size_t hit = hay.find(wanted, start);
      if (hit != std::string::npos) {
        column = static_cast<uint32_t>(hit + 1 - skip);
        return numbers[k];
      }
    }
    if (batch_last == last)
      break;
    batch = batch_last + 1;
  }
  return 0;
}

uint32_t Mixed_View::search(const IString &text, uint32_t &column, uint32_t first, uint32_t count,
                            bool case_sensitive) {
  if (count == 0 || first < 1 || first > line_count_)
    return 0;
  const uint32_t given = column;
  const uint32_t last = count - 1 > line_count_ - first ? line_count_ : first + count - 1;
  uint32_t found = search_range(text, column, first, last, case_sensitive);
  if (found == 0 && count == line_count_ && !(first == 1 && given == 1)) {
    column = 1;
    found = search_range(text, column, 1, first, case_sensitive);
  }
  return found;
}

void Mixed_View::listing_lines_in(std::vector<uint32_t> &out, uint32_t first, uint32_t count,
                                  bool one_per_block) const {
  if (first == 0 || count == 0)
    return;
  const uint64_t last = static_cast<uint64_t>(first) + count - 1;
  for (uint64_t v = first; v <= last;) {
    uint32_t run = 0;
    const Line_Block_Map::Place place = map_.place_of(static_cast<uint32_t>(v), run);
    if (run == 0)
      break;
    if (place.listing_line != 0) {
      const uint64_t end = std::min<uint64_t>(v + run - 1, last);
      for (uint64_t k = v; k <= (one_per_block ? v : end); ++k)
        out.push_back(static_cast<uint32_t>(k));
    } else if (place.source_line != 0 && run == UINT32_MAX) {
      break; // only source lines follow
    }
    v += run;
  }
}
