// The mixed view of a source file: its lines, and after each line with code,
// the listing lines of that code.
#pragma once

#include "model/views/epdc_file.hpp"
#include "model/views/line_block_map.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Part_Listing;

// What the view asks of its part to tie source lines to code.
class View_Code {
public:
  virtual ~View_Code() = default;
  // One segment per chunk of the listing.
  virtual std::vector<Line_Block_Map::Segment> segments() = 0;
  // The code of a line of the view's file.
  virtual std::vector<Line_Block_Map::Code_Range> ranges_of(const EPDC_File &file,
                                                            uint32_t source_line) = 0;
  // Whether the line's code lies in more than one place.
  virtual bool is_ambiguous(const EPDC_File &file, uint32_t source_line) = 0;
  // The listing lines where the part's functions start.
  virtual std::vector<uint32_t> function_starts() = 0;
  // The view has been prepared: the part is marked changed.
  virtual void note_prepared() = 0;
};

class Mixed_View : public EPDC_View {
public:
  static constexpr uint32_t min_width = 90;
  static constexpr uint32_t prefix_width = 10;
  static constexpr uint32_t search_batch = 200;
  enum : uint8_t { prepared = 0x40 };

  // INDEX: the views the part had before this one.
  Mixed_View(EPDC_File &file, Part_Listing &listing, View_Code &code, uint32_t index);

  uint32_t line_width() override { return width_; }
  uint32_t first_line() override { return 1; }
  uint32_t line_count() override { return line_count_; }
  uint8_t flags() override { return flags_; }
  uint32_t index() const { return index_; }
  EPDC_File &file() const { return file_; }
  const Line_Block_Map &blocks() const { return map_; }

  // Builds the blocks once and takes the file's flags, width and count.
  void prepare();
  // Unprepared again; the blocks stay.
  void reset();
  // 0 when no block holds the listing line.
  uint32_t view_line_of(uint32_t listing_line) const { return map_.view_line_of(listing_line); }
  uint32_t view_line_of_exact(uint32_t address);
  uint32_t view_line_of_following(uint32_t address);
  // The address of a listing line of the view; false for a source line.
  bool address_of_view_line(uint32_t view_line, uint32_t &address);
  // What the view line shows.
  Line_Block_Map::Place place_of(uint32_t view_line) const { return map_.place_of(view_line); }
  // Texts with flag bytes; a line without text is left out. What the file
  // answered last.
  uint32_t lines(std::vector<IString> &texts, std::vector<uint8_t> &flags, uint32_t first,
                 uint32_t count);
  // The view line of the first hit, with its column; 0 when none. Wraps once
  // when the whole view was asked.
  uint32_t search(const IString &text, uint32_t &column, uint32_t first, uint32_t count,
                  bool case_sensitive);
  uint32_t search_range(const IString &text, uint32_t &column, uint32_t first, uint32_t last,
                        bool case_sensitive);
  // The listing lines among the view lines; with ONE_PER_BLOCK the first of
  // each block only.
  void listing_lines_in(std::vector<uint32_t> &out, uint32_t first, uint32_t count,
                        bool one_per_block) const;

private:
  void build_blocks();
  // The texts of view lines first ... last with their numbers.
  uint32_t collect(uint32_t first, uint32_t last, std::vector<IString> &texts,
                   std::vector<uint8_t> &flags, std::vector<uint32_t> &numbers);

  EPDC_File &file_;
  Part_Listing &listing_;
  View_Code &code_;
  Line_Block_Map map_;
  uint32_t index_;
  uint32_t width_ = 0;
  uint32_t line_count_ = 0;
  uint8_t flags_ = 0;
  bool built_ = false;
};
