// The unit prologue: the listing head by the unit's options and segments, the
// code alignment the writer reports, and the segments the object gets.
#include "cgtest/support.h"

#include "driver/options.h"
#include "objout/listing.h"
#include "objout/omf_writer.h"
#include "objout/segment_tables.h"
#include "symbols/pool.h"
#include "symbols/seg16.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"
#include "wcode/prologue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Sets options and segments in global state, has the prologue services emit the head, and compares
// the outcome: listing() gives the text of a whole listing file, while the object tests ask an
// OmfWriter for its sections. The writer is reached through the global object_writer, which a test
// must set itself. Rows of a table call TearDown() and SetUp() by hand, because options set by one
// row would otherwise carry over into the next.
class UnitPrologueTest : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    pool_init();
    sym_init();
    backend_options.listing_wanted = true;
    // Holds the finished listing and also serves as the directory for temporary files, so a test
    // can count what is left in it.
    dir = cgtest::temp_dir() + "/unit_prologue";
    std::filesystem::create_directories(dir);
    backend_files.temp_directory = dir;
  }
  void TearDown() override {
    // A test's writer is a local that is already destroyed here, so the global pointer is dropped
    // before the resets run.
    object_writer = nullptr;
    lst_reset();
    cgtest::reset_all();
  }
  // The whole listing of a unit without procedures.
  std::string listing(const std::function<void()> &before = {}) {
    std::string path = dir + "/u.asm";
    lst_open_secondary(path.c_str());
    lst_select_writers();
    if (before)
      before();
    // The order matters: the listing is open and its writers are selected before `before` runs,
    // and `before` has set the options and tables by the time the head is emitted from them.
    prologue_services().emit_unit_prologue_listing();
    lst_write_trailer();
    lst_append_temp_secondary();
    // Binary mode keeps the "\r\n" line ends that the expected texts spell out.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir;
};

// The opening lines for an empty title; the tab after "title" stays even with no text behind it.
const char *const kHead = "\ttitle\t\r\n"
                          "\t.386\r\n"
                          "\t.387\r\n";

// Compares the complete listing, so an extra, missing or moved line fails here, while the tables
// below look for a few lines each.
TEST_F(UnitPrologueTest, HeadOfAUnitWithoutData) {
  backend_options.target = 3;
  EXPECT_EQ(listing(), std::string(kHead) + "CODE32\tsegment para use32 public 'CODE'\r\n"
                                            "CODE32\tends\r\n"
                                            "DATA32\tsegment para use32 public 'DATA'\r\n"
                                            "DATA32\tends\r\n"
                                            "CONST32_RO\tsegment para use32 public 'CONST'\r\n"
                                            "CONST32_RO\tends\r\n"
                                            "BSS32\tsegment para use32 public 'BSS'\r\n"
                                            "BSS32\tends\r\n"
                                            "DGROUP\tgroup BSS32, DATA32\r\n"
                                            "\tassume\tcs:FLAT, ds:FLAT, ss:FLAT, es:FLAT\r\n"
                                            "CODE32\tsegment\r\n"
                                            "CODE32\tends\r\n"
                                            "end\r\n");
  // Nothing of the code part is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// Lines the head holds by the unit's options, in their order.
TEST_F(UnitPrologueTest, HeadLinesByOptions) {
  const struct {
    const char *what;
    std::function<void()> set;
    std::vector<std::string> lines; // consecutive lines of the head
  } rows[] = {
      {"target 2", [] { backend_options.target = 2; }, {"DGROUP\tgroup DATA32"}},
      {"processor model 2 aligns data to 4",
       [] { backend_options.processor_model = 2; },
       {"DATA32\tsegment dword use32 public 'DATA'", "DATA32\tends",
        "CONST32_RO\tsegment dword use32 public 'CONST'"}},
      {"code prefix",
       [] { backend_options.code_segment_prefix = "MY_"; },
       {"MY_CODE32\tsegment para use32 public 'CODE'", "MY_CODE32\tends"}},
      {"class segments",
       [] {
         // The three class segments come after BSS32 and before the group line, and the group does
         // not take them in.
         backend_options.class_segments = true;
         backend_options.target = 3;
       },
       {"BSS32\tends", "VUX1\tsegment dword use32 public 'VUX_CLASS'", "VUX1\tends",
        "VUX2\tsegment dword use32 public 'VUX_CLASS'", "VUX2\tends",
        "VUX3\tsegment dword use32 public 'VUX_CLASS'", "VUX3\tends",
        "DGROUP\tgroup BSS32, DATA32"}},
      {"exception tables, target 3",
       [] {
         // Target 3 gets a single table segment; the next row shows target 2 getting three
         // numbered ones.
         backend_options.plix_except = true;
         backend_options.target = 3;
       },
       {"BSS32\tends", ".plix\tsegment byte use32 public 'CONST'", ".plix\tends",
        "DGROUP\tgroup BSS32, DATA32"}},
      {"exception tables, target 2",
       [] {
         backend_options.plix_except = true;
         backend_options.target = 2;
       },
       {"_plix_pet_seg1\tsegment byte use32 public 'CONST'", "_plix_pet_seg1\tends",
        "_plix_pet_seg2\tsegment byte use32 public 'CONST'", "_plix_pet_seg2\tends",
        "_plix_pet_seg3\tsegment byte use32 public 'CONST'", "_plix_pet_seg3\tends",
        "DGROUP\tgroup DATA32"}},
      {"16-bit segments: data, constant, uninitialised, code",
       [] {
         // The stem becomes part of the segment names: "SEG16_" + "U" + a number counted from 0 in
         // order of creation. Code is 0, constant 1, data 2 and uninitialised 3, yet the listing
         // shows 2, 1, 3, 0, so it goes by kind and not by number.
         backend_files.source_stem = "U";
         backend_files.source_stem_length = 1;
         seg16_new(SEG16_CODE);
         seg16_new(SEG16_CONST);
         seg16_new(SEG16_DATA);
         seg16_new(SEG16_BSS);
       },
       {"BSS32\tends", "SEG16_U2\tsegment word use16 public 'DATA16'", "SEG16_U2\tends",
        "SEG16_U1\tsegment word use16 public 'CONST16'", "SEG16_U1\tends",
        "SEG16_U3\tsegment word use16 public 'BSS16'", "SEG16_U3\tends",
        "SEG16_U0\tsegment word use16 public 'CODE'", "SEG16_U0\tends"}},
      {"the unit's own segments: code, then data from entry 0 by alignment",
       [] {
         // The definitions arrive as 3, 1, 2 and are listed as A, B, C after entry 0. Alignment 2
         // is written as word, 4 as dword and 32 as para, and an empty class name becomes 'DATA'.
         backend_options.processor_model = 2;
         backend_options.target = 3;
         emit_alloc_code_segments(1);
         emit_define_code_segment(1, "HOT");
         emit_alloc_data_segments(3);
         emit_define_data_segment(3, "C", "", 32);
         emit_define_data_segment(1, "A", "FAR", 2);
         emit_define_data_segment(2, "B", "", 4);
       },
       {"BSS32\tends", "HOT\tsegment dword use32 public 'CODE'", "HOT\tends",
        "DATA32\tsegment dword use32 public 'DATA'", "DATA32\tends",
        "A\tsegment word use32 public 'FAR'", "A\tends", "B\tsegment dword use32 public 'DATA'",
        "B\tends", "C\tsegment para use32 public 'DATA'", "C\tends",
        "DGROUP\tgroup BSS32, DATA32"}},
      {"data prefix: no group",
       [] { backend_options.data_segment_prefix = "P_"; },
       {"CODE32\tends", "P_DATA32\tsegment para use32 public 'DATA'", "P_DATA32\tends",
        "P_CONST32_RO\tsegment para use32 public 'CONST'", "P_CONST32_RO\tends",
        "BSS32\tsegment para use32 public 'BSS'", "BSS32\tends",
        "\tassume\tcs:FLAT, ds:FLAT, ss:FLAT, es:FLAT"}},
  };
  for (const auto &r : rows) {
    TearDown();
    SetUp();
    // The row's settings go in as `before`, after the reset above, so they cannot be wiped by it.
    std::string text = listing(r.set);
    std::string want;
    for (const std::string &l : r.lines)
      want += l + "\r\n";
    // The leading "\r\n" ties the match to the start of a line: "CODE32\tends" is not found inside
    // "MY_CODE32\tends". Joining the lines first also makes them stand next to each other.
    EXPECT_NE(text.find("\r\n" + want), std::string::npos) << r.what << ":\n" << text;
    // A search backwards from position 0 can match at 0 alone, so this asks whether the text
    // starts with kHead.
    EXPECT_EQ(text.rfind(kHead, 0), 0u) << r.what;
  }
}

// The title's pieces and each default library lead the head.
TEST_F(UnitPrologueTest, TitleAndLibraries) {
  // The pieces are joined as they are; the blank in "Payroll unit" comes from the end of the first
  // piece.
  std::string text = listing([] {
    prologue_append_title("Payroll ");
    prologue_append_title("unit");
    prologue_add_library("PAYLIB");
    prologue_add_library("RUNTIME");
  });
  EXPECT_EQ(text.rfind("\ttitle\tPayroll unit\r\n"
                       "\t.386\r\n"
                       "\t.387\r\n"
                       "\tincludelib PAYLIB\r\n"
                       "\tincludelib RUNTIME\r\n"
                       "CODE32\tsegment",
                       0),
            0u)
      << text;
}

// The unit's segments reach the writer all at once, in table order, when the
// last is known; the object prologue opens their buffers.
TEST_F(UnitPrologueTest, UnitSegmentsReachTheWriterWhenTheLastIsKnown) {
  OmfWriter writer;
  writer.beginObject(nullptr);
  object_writer = &writer;
  backend_options.object_wanted = true;
  // Sections are numbered from 0, so the count before is also the number the next new section will
  // get.
  int32_t before = writer.sectionCount();
  // Two data entries and one code entry are now awaited, three in all.
  emit_alloc_data_segments(2);
  emit_alloc_code_segments(1);
  EXPECT_TRUE(emit_define_data_segment(2, "B", "", 4));
  EXPECT_FALSE(emit_define_data_segment(2, "B2", "", 4)); // given before
  EXPECT_FALSE(emit_define_data_segment(3, "C", "", 4));  // beyond the table
  // Neither the accepted definition nor the two refused ones may add a section while entries are
  // still open.
  EXPECT_EQ(writer.sectionCount(), before);
  EXPECT_EQ(user_data_section(2), 4); // not yet defined: the default
  EXPECT_TRUE(emit_define_data_segment(1, "A", "FAR", 16));
  // Fills the last open entry, and with it A, B and HOT go to the writer in one step.
  EXPECT_TRUE(emit_define_code_segment(1, "HOT"));
  ASSERT_EQ(writer.sectionCount(), before + 3);
  // B was defined with an empty class and shows up as DATA; HOT was given no alignment and gets 4.
  const struct {
    const char *name, *class_name;
    uint32_t alignment;
  } want[3] = {{"A", "FAR", 16}, {"B", "DATA", 4}, {"HOT", "CODE", 4}};
  for (int i = 0; i < 3; ++i) {
    uint16_t length = 0;
    const char *text = nullptr;
    writer.sectionName(before + i, &length, &text);
    // The name comes back as a pointer and a length, so the string is built from both and no
    // closing zero is assumed.
    EXPECT_EQ(std::string(text, length), want[i].name);
    writer.sectionClassName(before + i, &length, &text);
    EXPECT_EQ(std::string(text, length), want[i].class_name);
    EXPECT_EQ(writer.sectionAlignment(before + i), want[i].alignment);
  }
  // The numbers follow the tables, data before code and by index within each, although B was
  // defined before A.
  EXPECT_EQ(user_data_section(1), before);
  EXPECT_EQ(user_data_section(2), before + 1);
  EXPECT_EQ(user_code_segments()[1].section, before + 2);
  prologue_services().emit_unit_prologue_object();
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(writer.sectionBuffer(before + i), nullptr) << want[i].name;
}

// The code segment's line follows the alignment the object writer reports.
TEST_F(UnitPrologueTest, CodeAlignmentFromTheWriter) {
  // Alignments 16 and 32 both come out as para, so the line tells the least alignment and not the
  // exact one.
  const struct {
    uint32_t alignment;
    const char *line;
  } rows[] = {{4, "CODE32\tsegment dword use32 public 'CODE'"},
              {16, "CODE32\tsegment para use32 public 'CODE'"},
              {32, "CODE32\tsegment para use32 public 'CODE'"}};
  for (const auto &r : rows) {
    TearDown();
    SetUp();
    OmfWriter writer;
    writer.beginObject(nullptr);
    // Section 1 is the code section, the one whose line is checked.
    writer.raiseAlignment(1, r.alignment);
    object_writer = &writer;
    std::string text = listing();
    EXPECT_NE(text.find(std::string("\r\n") + r.line + "\r\n"), std::string::npos)
        << r.alignment << ":\n"
        << text;
    // Cleared while the row's writer still exists, so the pointer never outlives it.
    object_writer = nullptr;
  }
}

// The value 8 falls between dword (4) and para (16) and is refused with the message. No exit
// follows listing() in the child: if it returned, the death test would fail.
TEST_F(UnitPrologueTest, CodeAlignmentOfEightIsMessage17) {
  EXPECT_EXIT(
      {
        ::dup2(2, 1); // the message goes to standard output
        OmfWriter writer;
        writer.beginObject(nullptr);
        writer.raiseAlignment(1, 8);
        object_writer = &writer;
        listing();
      },
      ::testing::ExitedWithCode(16), "4017");
}

// The exception-table segments reach the writer in class CONST, and a unit
// without class segments gets the one that takes its exception-information
// block ("VUX$2" for target W), in class VUX_CLASS.
TEST_F(UnitPrologueTest, ObjectGetsTheExceptionTableSegments) {
  OmfWriter writer;
  writer.beginObject(nullptr);
  object_writer = &writer;
  backend_options.object_wanted = true;
  backend_options.plix_except = true;
  backend_options.target = 2;
  int32_t before = writer.sectionCount();
  prologue_services().emit_unit_prologue_object();
  // An assertion and not an expectation, because the loop below would otherwise ask for sections
  // that do not exist.
  ASSERT_EQ(writer.sectionCount(), before + 4);
  for (int i = 0; i < 4; ++i) {
    uint16_t length = 0;
    const char *text = nullptr;
    writer.sectionName(before + i, &length, &text);
    // The table segments come first, as numbers 1 to 3, and the exception-information segment is
    // last.
    EXPECT_EQ(std::string(text, length), i < 3 ? "_plix_pet_seg" + std::to_string(i + 1) : "VUX$2");
    writer.sectionClassName(before + i, &length, &text);
    EXPECT_EQ(std::string(text, length), i < 3 ? "CONST" : "VUX_CLASS");
  }
}

} // namespace
