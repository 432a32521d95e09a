// 16-bit entries: a procedure of a 16-bit linkage gets an 8-byte entry under
// its own name in the current 16-bit code segment, and its body the name with
// a "." in front.
#include "cgtest/support.h"

#include "driver/options.h"
#include "objout/omf_writer.h"
#include "symbols/pool.h"
#include "symbols/seg16.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class Entries16 : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    backend_files.source_stem = "U";
    backend_files.source_stem_length = 1;
  }
  void TearDown() override {
    object_writer = nullptr;
    cgtest::reset_all();
  }
  void with_writer() {
    writer = std::make_unique<OmfWriter>();
    writer->beginObject(nullptr);
    object_writer = writer.get();
    backend_options.object_wanted = true;
  }
  static std::string name(const IlSymbol *s) { return std::string(s->name, s->name_length); }
  static std::string segment_name(int32_t section) {
    for (const Seg16Segment &s : seg16_segments(SEG16_CODE))
      if (s.section == section)
        return s.name;
    return "";
  }
  cgtest::RecordingServices fake;
  std::unique_ptr<OmfWriter> writer;
};

// Linkages 7 and 8 are the 16-bit ones as the program starts.
TEST_F(Entries16, SixteenBitLinkages) {
  for (uint8_t linkage : {1, 2, 7, 8, 9, 31}) {
    IlSymbol *p = cgtest::declare_procedure(("p" + std::to_string(linkage)).c_str(), linkage);
    EXPECT_EQ(seg16_linkage(p), linkage == 7 || linkage == 8) << int(linkage);
  }
}

TEST_F(Entries16, EntryTakesTheNameAndEightBytesOfTheCodeSegment) {
  for (bool object : {true, false}) {
    TearDown();
    SetUp();
    if (object)
      with_writer();
    IlSymbol *first = cgtest::declare_procedure("first", 7);
    first->type_desc = type_desc_new(4, 4);
    IlSymbol *second = cgtest::declare_procedure("second", 8);
    second->storage_class = 12;
    IlSymbol *e1 = seg16_make_entry(first);
    IlSymbol *e2 = seg16_make_entry(second);
    ASSERT_NE(e1, nullptr);
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(name(e1), "first");
    EXPECT_EQ(name(first), ".first");
    EXPECT_EQ(name(e2), "second");
    EXPECT_EQ(name(second), ".second");
    // The class follows the procedure's: 10 stays 10, anything else is 12.
    EXPECT_EQ(e1->storage_class, 10);
    EXPECT_EQ(e2->storage_class, 12);
    EXPECT_EQ(e1->data_type, 14);
    ASSERT_NE(e1->type_desc, nullptr);
    EXPECT_EQ(e1->type_desc->size, 4u);
    EXPECT_EQ(e1->type_desc->data_type, 4);
    EXPECT_EQ(e1->proc()->linkage, 7);
    // Both in the first 16-bit code segment, 8 bytes apart, placed.
    EXPECT_EQ(segment_name(e1->segment), "SEG16_U0") << object;
    EXPECT_EQ(e2->segment, e1->segment);
    EXPECT_EQ(e1->offset, 0);
    EXPECT_EQ(e2->offset, 8);
    EXPECT_TRUE(e1->flags & SYM_PLACED);
    EXPECT_TRUE(first->storage_attributes & 0x10000000);
    EXPECT_EQ(first->proc()->entry16, e1);
    // Made once: a second request answers the same entry and keeps the name.
    EXPECT_EQ(seg16_make_entry(first), e1);
    EXPECT_EQ(name(first), ".first");
    if (object)
      EXPECT_EQ(writer->reservedEnd(e1->segment), 16u);
  }
}

// An entry still fits while the segment's size + 8 stays within 64 KB.
TEST_F(Entries16, FullCodeSegmentOpensTheNext) {
  with_writer();
  int32_t data = seg16_new(SEG16_DATA); // kinds share the counter: SEG16_U0
  int32_t code = seg16_new(SEG16_CODE); // SEG16_U1
  writer->setReservedEnd(code, 65520);
  IlSymbol *a = seg16_make_entry(cgtest::declare_procedure("a", 7));
  EXPECT_EQ(a->segment, code);
  EXPECT_EQ(a->offset, 65520);
  IlSymbol *b = seg16_make_entry(cgtest::declare_procedure("b", 7)); // 65528 + 8 fits
  EXPECT_EQ(b->segment, code);
  EXPECT_EQ(b->offset, 65528);
  IlSymbol *c = seg16_make_entry(cgtest::declare_procedure("c", 7));
  EXPECT_NE(c->segment, code);
  EXPECT_NE(c->segment, data);
  EXPECT_EQ(segment_name(c->segment), "SEG16_U2");
  EXPECT_EQ(c->offset, 0);
}

} // namespace
