// Directives for the listing head and the object: the title text, default
// libraries and the unit's own code and data segments, and the records that
// are not valid W-code.
#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "objout/output.h"
#include "objout/segment_tables.h"
#include "wcode/interpreter.h"
#include "wcode/profile.h"
#include "wcode/prologue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

// Each test writes its directives with a wcb::UnitBuilder, opens the finished unit and lets
// read_all() run the reader over it; the results are then looked up in the prologue's and the
// segment tables' own state. That state is global, so it is reset before and after a test.
class UnitDirectives : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    // Has to follow fake.install(), since the later call decides which output services are in
    // force.
    set_output_services(nullptr); // the segment tables themselves
    backend_options.listing_wanted = true;
  }
  void TearDown() override { cgtest::reset_all(); }
  // Drains the reader until it answers null. The returned records are dropped, because these tests
  // look at what reading leaves in the tables.
  static void read_all() {
    while (wcode_read_loop() != nullptr) {
    }
  }
  cgtest::RecordingServices fake;
};

TEST_F(UnitDirectives, FillTheTitleLibrariesAndSegmentTables) {
  wcb::UnitBuilder b;
  b.options({});
  b.title("Pay");
  b.title("roll");
  b.library("PAYLIB");
  b.library("RUNTIME");
  // Index 2 is given before index 1 on purpose: the entries must land by index, not by arrival.
  b.data_segment(2, "MORE", "", 4);
  b.code_segment(1, "HOT");
  b.data_segment(1, "TABLES", "FARDATA", 16);
  cgtest::open_unit(b.finish());
  read_all();
  EXPECT_EQ(prologue_title(), "Payroll");
  EXPECT_EQ(prologue_libraries(), (std::vector<std::string>{"PAYLIB", "RUNTIME"}));
  const std::vector<UserSegment> &code = user_code_segments();
  ASSERT_EQ(code.size(), 2u);
  EXPECT_EQ(code[0].section, 1);
  EXPECT_EQ(code[1].name, "HOT");
  const std::vector<UserSegment> &data = user_data_segments();
  // Two segments make three entries, since entry 0 is the default data section, number 4.
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].section, 4);
  EXPECT_EQ(data[1].name, "TABLES");
  EXPECT_EQ(data[1].class_text, "FARDATA");
  EXPECT_EQ(data[1].alignment, 16);
  EXPECT_EQ(data[2].name, "MORE");
  EXPECT_EQ(data[2].class_text, "");
  // Without an object the segments still get numbers of their own.
  EXPECT_GT(user_data_section(1), 4);
  EXPECT_NE(user_data_section(1), user_data_section(2));
  EXPECT_EQ(user_data_segment_of(user_data_section(2)), &data[2]);
}

// Target 3 takes no title and no default library.
TEST_F(UnitDirectives, TextsAreIgnoredForTarget3) {
  backend_options.target = 3;
  wcb::UnitBuilder b;
  b.options({});
  b.title("T");
  b.library("L");
  cgtest::open_unit(b.finish());
  read_all();
  EXPECT_EQ(prologue_title(), "");
  EXPECT_TRUE(prologue_libraries().empty());
}

// A directive block as raw bytes in a control record of sub-kind `sub`.
void raw_directive(wcb::UnitBuilder &b, uint16_t sub, const wcb::Bytes &block) {
  // Goes round code_segment() and data_segment(), so the block's index does not raise the segment
  // counts that finish() writes.
  uint32_t off = b.ws(std::string_view(reinterpret_cast<const char *>(block.data()), block.size()));
  wcb::Record r(0, wcp::WC_CONTROL);
  r.set("sub", sub).set("block", off).set("blen", block.size());
  b.add(wcb::WH, r);
}

TEST_F(UnitDirectives, InvalidDirectivesAreMessage17) {
  const struct {
    const char *what;
    std::function<void(wcb::UnitBuilder &)> add;
  } rows[] = {
      {"index beyond the table",
       [](wcb::UnitBuilder &b) {
         // Sizes the data table to one entry; the raw block then asks for index 2.
         b.data_segment(1, "A", "", 4);
         raw_directive(b, 9, {2, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 'B'});
       }},
      {"an index given twice",
       [](wcb::UnitBuilder &b) {
         b.code_segment(2, "A");
         b.code_segment(1, "B");
         b.code_segment(1, "C");
       }},
      {"name past the block",
       [](wcb::UnitBuilder &b) {
         b.data_segment(1, "A", "", 4);
         raw_directive(b, 10, {3, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 'B'});
       }},
      {"segment without a name",
       [](wcb::UnitBuilder &b) {
         // Index 2 sizes the table to two entries, so index 1 below is in range and still free,
         // which leaves the name length of 0 as what is tested.
         b.data_segment(2, "A", "", 4);
         raw_directive(b, 9, {2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0});
       }},
      {"title text past the block",
       [](wcb::UnitBuilder &b) {
         // The text length says 5, but two bytes follow.
         raw_directive(b, 7, {8, 0, 0, 0, 5, 0, 0, 0, 'a', 'b'});
       }},
  };
  for (const auto &r : rows) {
    // The framework resets once per test, so the rows do it themselves.
    TearDown();
    SetUp();
    wcb::UnitBuilder b;
    b.options({});
    r.add(b);
    cgtest::open_unit(b.finish());
    // Runs in a child process. Were the record accepted, read_all() would return and the child
    // would exit with 0 instead of 16.
    EXPECT_EXIT(
        {
          ::dup2(2, 1); // the message goes to standard output
          read_all();
          std::exit(0);
        },
        ::testing::ExitedWithCode(16), "4017")
        << r.what;
  }
}

} // namespace
