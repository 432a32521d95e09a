// Location records of places in a part's source, disassembly and mixed views.
#include "part_places.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>

namespace {

using Words = std::array<uint32_t, 7>;

Words words(const Location_Record &r) {
  return {r.owner, r.part, r.module_word, r.file, r.source_line, r.disassembly_line, r.mixed_line};
}

// Part 7 of module 3. Files 1 and 2, only file 1 with a mixed view.
class Scripted_Places : public Part_Places {
public:
  void load() override { ++loads; }
  uint32_t part_identifier() override { return 7; }
  uint32_t module_identifier() override { return 3; }
  bool has_debug_info() override { return debug; }
  bool first_code_address(uint32_t file, uint32_t line, uint32_t &address) override {
    return find(code, std::make_pair(file, line), address);
  }
  bool listing_address(uint32_t listing_line, uint32_t &address) override {
    return find(listing, listing_line, address);
  }
  uint32_t exact_listing_line(uint32_t address) override {
    uint32_t line = 0;
    find(exact, address, line);
    return line;
  }
  bool source_line_at(uint32_t address, uint32_t &file, uint32_t &line) override {
    std::pair<uint32_t, uint32_t> at;
    if (!find(source, address, at))
      return false;
    file = at.first;
    line = at.second;
    return true;
  }
  bool view_line_of(uint32_t view, uint32_t address, uint32_t &line) override {
    if (view != 1)
      return false;
    line = 0;
    find(view_lines, address, line);
    return true;
  }
  bool view_address(uint32_t view, uint32_t view_line, uint32_t &address) override {
    return view == 1 && find(view_addresses, view_line, address);
  }

  int loads = 0;
  bool debug = true;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> code{{{1, 10}, 0x401000}, {{2, 4}, 0x401100}};
  std::map<uint32_t, uint32_t> listing{{25, 0x401000}, {60, 0x401200}, {70, 0x401300}};
  std::map<uint32_t, uint32_t> exact{{0x401000, 25}, {0x401100, 40}};
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> source{{0x401000, {1, 10}},
                                                           {0x401300, {0, 12}}};
  std::map<uint32_t, uint32_t> view_lines{{0x401000, 31}};
  std::map<uint32_t, uint32_t> view_addresses{{31, 0x401000}};

private:
  template <class Map, class Key, class Value>
  static bool find(const Map &map, const Key &key, Value &out) {
    auto at = map.find(key);
    if (at == map.end())
      return false;
    out = at->second;
    return true;
  }
};

TEST(Part_Places_Test, RecordOfEachKind) {
  struct Case {
    uint32_t kind, n, value;
    Words expected;
  };
  const Case cases[] = {
      // Source view: the line, its first instruction's listing line and view line.
      {1, 1, 10, {0, 7, 3, 1, 10, 25, 31}},
      {1, 2, 4, {0, 7, 3, 2, 4, 40, 0}},  // file without a view
      {1, 1, 11, {0, 7, 3, 1, 11, 0, 0}}, // line without code
      {1, 5, 10, {0, 7, 3, 5, 10, 0, 0}}, // no such file
      // Disassembly view: the file and line come from the code, N is not used.
      {2, 9, 25, {0, 7, 3, 1, 10, 25, 31}},
      {2, 9, 60, {0, 7, 3, 0, 0, 60, 0}},   // code without a source line
      {2, 0, 70, {0, 7, 3, 0, 12, 70, 0}},  // a source file the part does not have
      {2, 1, 500, {0, 7, 3, 0, 0, 500, 0}}, // past the listing
      // Mixed view: lines 1 unless the view line has code.
      {3, 1, 31, {0, 7, 3, 1, 10, 25, 31}},
      {3, 1, 99, {0, 7, 3, 1, 1, 1, 99}},
      {3, 4, 31, {0, 7, 3, 4, 1, 1, 31}}, // no such view
      {0, 1, 31, {0, 7, 3, 1, 10, 25, 31}},
      {7, 1, 31, {0, 7, 3, 1, 10, 25, 31}},
  };
  for (const Case &c : cases) {
    Scripted_Places part;
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.n << " " << c.value);
    EXPECT_EQ(words(part_places::location_record(part, c.kind, c.n, c.value)), c.expected);
    EXPECT_EQ(part.loads, 1);
  }
}

TEST(Part_Places_Test, DisassemblyLineWithoutDebugInformationHasNoSourceLine) {
  Scripted_Places part;
  part.debug = false;
  EXPECT_EQ(words(part_places::location_record(part, 2, 0, 25)), (Words{0, 7, 3, 0, 0, 25, 0}));
}

TEST(Part_Places_Test, LineRecordNeedsExactlyOneAddress) {
  struct Case {
    uint32_t file, line;
    std::vector<uint32_t> addresses;
    Words expected;
  };
  const Case cases[] = {
      {1, 10, {0x401000}, {0, 7, 3, 1, 10, 25, 31}},
      {1, 10, {0x401000, 0x401100}, {0, 7, 3, 1, 10, 0, 0}},
      {1, 10, {}, {0, 7, 3, 1, 10, 0, 0}},
      {2, 4, {0x401100}, {0, 7, 3, 2, 4, 40, 0}},
      {0, 10, {0x401000}, {0, 7, 3, 0, 10, 25, 0}}, // a source object not among the files
  };
  for (const Case &c : cases) {
    Scripted_Places part;
    SCOPED_TRACE(testing::Message() << c.file << " " << c.addresses.size());
    EXPECT_EQ(words(part_places::location_record_of_line(part, c.file, c.line, c.addresses)),
              c.expected);
    EXPECT_EQ(part.loads, 1);
  }
}

} // namespace
