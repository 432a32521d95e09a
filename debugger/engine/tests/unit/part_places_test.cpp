// Location records of places in a part's source, disassembly and mixed views.
#include "model/parts/part_places.hpp"

#include "part_places_fakes.hpp"

#include <gtest/gtest.h>

namespace {

using Words = Record_Words;

// Files 1 and 2, only file 1 with a mixed view.
struct Places : Scripted_Places {
  Places() {
    code = {{{1, 10}, 0x401000}, {{2, 4}, 0x401100}};
    listing = {{25, 0x401000}, {60, 0x401200}, {70, 0x401300}};
    exact = {{0x401000, 25}, {0x401100, 40}};
    source = {{0x401000, {1, 10}}, {0x401300, {0, 12}}};
    view_lines = {{0x401000, 31}};
    view_addresses = {{31, 0x401000}};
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
    Places part;
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.n << " " << c.value);
    EXPECT_EQ(record_words(part_places::location_record(part, c.kind, c.n, c.value)), c.expected);
    EXPECT_EQ(part.loads, 1);
  }
}

TEST(Part_Places_Test, DisassemblyLineWithoutDebugInformationHasNoSourceLine) {
  Places part;
  part.debug = false;
  EXPECT_EQ(record_words(part_places::location_record(part, 2, 0, 25)),
            (Words{0, 7, 3, 0, 0, 25, 0}));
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
    Places part;
    SCOPED_TRACE(testing::Message() << c.file << " " << c.addresses.size());
    EXPECT_EQ(record_words(part_places::location_record_of_line(part, c.file, c.line, c.addresses)),
              c.expected);
    EXPECT_EQ(part.loads, 1);
  }
}

} // namespace
