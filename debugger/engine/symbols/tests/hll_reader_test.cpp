// The HLL reader over units that pefix writes: source files, line tables,
// publics, function entries and the language.
#include "dbgtwin/twin_records.hpp"
#include "hll_fixture.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"
#include "readers/symbol_node.hpp"
#include "symbol_fakes.hpp"

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;

// Three sections: .text at 0x401000 (0x80 bytes), .rdata, .text2 at 0x403000 (0x40 bytes).
struct Unit_Contents {
  uint16_t level = 4;
  std::string name = "unit";
  std::vector<pefix::Segment> segments{{1, 0, 0x80}, {3, 0, 0x40}};
  // A region left empty gets no subsection at all, which is how a test makes a unit without
  // procedures or line numbers.
  Bytes publics, symbols, lines;
};

class HLL_Reader_Test : public HLL_Fixture {
protected:
  // Each unit becomes a 0x101 module subsection followed by its publics, symbols and lines. They
  // belong together through the shared index, which starts at 1 and moves on once per unit, not
  // once per subsection.
  Module_Image *image_with(const std::vector<Unit_Contents> &units) {
    std::vector<pefix::Subsection> items;
    uint16_t index = 1;
    for (const Unit_Contents &unit : units) {
      items.push_back({0x101, index,
                       pefix::hll_module(0, uint8_t(unit.level >> 8), uint8_t(unit.level),
                                         unit.segments, unit.name, unit.level >= 6)});
      if (!unit.publics.empty())
        items.push_back({0x102, index, unit.publics});
      if (!unit.symbols.empty())
        items.push_back({0x104, index, unit.symbols});
      if (!unit.lines.empty())
        items.push_back({0x109, index, unit.lines});
      ++index;
    }
    return image_with_items(items);
  }
  // Returns null when the image does not load or does not hold exactly one unit. unit_ and module_
  // are set on success alone and point into the latest image, so a second call replaces what the
  // first one left there.
  Debug_Reader *reader_of(const Unit_Contents &unit) {
    Module_Image *module = image_with({unit});
    EXPECT_NE(module, nullptr);
    if (module == nullptr || module->debug_units().count() != 1)
      return nullptr;
    unit_ = static_cast<Debug_Info *>(module->debug_units().at(0));
    module_ = module;
    return unit_->choose_reader();
  }
  // Gives file:line@section:offset in decimal, without the directory. Source, file and section are
  // followed unchecked, so each record passed in must have all three.
  static std::vector<std::string> describe(CUL_Pointer_List<Line_Record> &lines) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < lines.count(); ++i) {
      const Line_Record *r = lines.at(i);
      out.push_back(r->source->file->file_name.str() + ":" + std::to_string(r->line) + "@" +
                    std::to_string(r->section->number) + ":" + std::to_string(r->offset));
    }
    return out;
  }
  // Gives name@section:offset+length in decimal: 0x20 bytes at 0x10 of .text read outer@1:16+32. A
  // missing section shows as a dash.
  static std::vector<std::string> names(CUL_Pointer_List<Entry_Record> &entries) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < entries.count(); ++i) {
      const Entry_Record *e = entries.at(i);
      out.push_back(e->stored_name.str() + "@" +
                    (e->section == nullptr ? "-" : std::to_string(e->section->number)) + ":" +
                    std::to_string(e->offset) + "+" + std::to_string(e->length));
    }
    return out;
  }
  Module_Image *module_ = nullptr;
  Debug_Info *unit_ = nullptr;
};

// Levels 4-6: kinds 0 and 5 by flat address, kinds 1, 2 and 4 stepped over,
// names from the first kind-3 block, bad entries dropped one by one.
TEST_F(HLL_Reader_Test, AddressTablesAtLevelsFourToSix) {
  for (uint16_t level : {4, 5, 6}) {
    SCOPED_TRACE(level);
    Unit_Contents unit;
    unit.level = level;
    unit.lines = hll::join({
        hll::address_line_table(1, 0x401000, {{99, 1, 0}}),
        hll::file_name_table(level, {"src/main.pli", "b.pli"}),
        hll::address_line_table(0, 0x401000, {{10, 1, 0}, {0, 1, 2}, {12, 0, 4}, {13, 3, 6}}),
        hll::address_line_table(2, 0x401000, {{98, 1, 0}}),
        hll::short_line_table(2),
        hll::address_line_table(0, 0x401010, {{11, 1, 4}}),
        hll::address_line_table(5, 0x403008, {{70000, 2, 0x10}}),
        hll::address_line_table(0, 0x402000, {{14, 1, 0}}), // .rdata: no range of the unit
        hll::file_name_table(level, {"ignored.pli"}),
    });
    Debug_Reader *reader = reader_of(unit);
    ASSERT_NE(reader, nullptr);
    // An entry's offset is added to its table's flat address: 0x401010 + 4 lies 0x14 into .text,
    // hence 1:20, and 0x403008 + 0x10 lies 0x18 into .text2, hence 3:24.
    EXPECT_EQ(
        describe(reader->line_records()),
        (std::vector<std::string>{"main.pli:10@1:0", "main.pli:11@1:20", "b.pli:70000@3:24"}));
    CUL_Pointer_List<Source_File> &files = reader->source_files();
    ASSERT_EQ(files.count(), 2u);
    EXPECT_EQ(files.at(0)->directory.str(), "src\\");
    EXPECT_EQ(files.at(1)->directory.str(), "");
    EXPECT_EQ(&reader->line_records(), &reader->line_records());
    EXPECT_EQ(reader->line_records().count(), 3u) << "built once";
  }
}

// Level 3: a chain of segment tables; kinds 1 and 2 stepped over; a section
// with two ranges of the unit gives no records, and the walk goes on behind.
TEST_F(HLL_Reader_Test, SegmentTablesAtLevelThree) {
  Bytes names = hll::file_names(3, {"a.pli", "dir/b.pli"});
  // The last table brings no names of its own, yet its file 1 is a.pli: the names behind the first
  // table serve the whole chain.
  Bytes lines = hll::join({
      hll::segment_line_table(0, 1, {{5, 1, 0}, {6, 2, 4}}, names),
      hll::segment_line_table(1, 1, {{97, 1, 0}}, Bytes(3, 0)),
      hll::segment_line_table(2, 3, {{96, 1, 0}}, {}),
      hll::segment_line_table(0, 3, {{7, 1, 8}}, {}),
  });
  Unit_Contents unit;
  unit.level = 3;
  unit.segments = {{1, 0x10, 0x20}, {3, 4, 0x30}};
  unit.lines = lines;
  Debug_Reader *reader = reader_of(unit);
  ASSERT_NE(reader, nullptr);
  // Offsets count from the start of the unit's range in that section: 0x10 + 4 gives 1:20, and 4 +
  // 8 gives 3:12.
  EXPECT_EQ(describe(reader->line_records()),
            (std::vector<std::string>{"a.pli:5@1:16", "b.pli:6@1:20", "a.pli:7@3:12"}));

  // With two ranges in section 1 the table does not tell which start its offsets count from. Its
  // names are still needed, since the a.pli of the section 3 record comes from it.
  unit.segments = {{1, 0, 0x10}, {1, 0x20, 0x10}, {3, 4, 0x30}};
  reader = reader_of(unit);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(describe(reader->line_records()), (std::vector<std::string>{"a.pli:7@3:12"}))
      << "two ranges of section 1";
}

TEST_F(HLL_Reader_Test, SingleTableAtLevelsOneAndTwo) {
  for (uint16_t level : {1, 2}) {
    Unit_Contents unit;
    unit.level = level;
    // The single table names no section, so the place comes from the unit's one range: offsets 0
    // and 2 from a start of 8 give 3:8 and 3:10.
    unit.segments = {{3, 8, 0x30}};
    unit.lines =
        hll::single_line_table({{3, 1, 0}, {4, 2, 2}, {0, 1, 4}, {9, 0, 4}}, {"x.c", "y.h"});
    // A level-2 unit gets a reader only through its publics.
    if (level == 2)
      unit.publics = hll::public_record(2, 0, 1, "p");
    Debug_Reader *reader = reader_of(unit);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(describe(reader->line_records()),
              (std::vector<std::string>{"x.c:3@3:8", "y.h:4@3:10"}))
        << level;
  }
  Unit_Contents unit;
  unit.level = 0;
  unit.lines = hll::single_line_table({{3, 1, 0}}, {"x.c"});
  Debug_Reader *reader = reader_of(unit);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->line_records().count(), 0u) << "level 0 has no line numbers";
  EXPECT_EQ(reader->source_files().count(), 0u);
}

// The primary source needs the first name only; the others come later, once.
TEST_F(HLL_Reader_Test, PrimarySourceFirst) {
  Unit_Contents unit;
  unit.lines = hll::join({hll::file_name_table(4, {"src/main.pli", "two.pli", "three.pli"})});
  Debug_Reader *reader = reader_of(unit);
  ASSERT_NE(reader, nullptr);
  // This call has to come before source_file_nodes(): once that has read all the names, the path
  // that reads just the first would go untested.
  const Source_Node *primary = reader->primary_source();
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->file->file_name.str(), "main.pli");
  EXPECT_EQ(primary->parent, nullptr);
  EXPECT_EQ(primary->depth, 0u);
  CUL_Pointer_List<Source_Node> &nodes = reader->source_file_nodes();
  ASSERT_EQ(nodes.count(), 3u);
  // Reading the remaining names must keep the node already handed out, because a caller may still
  // hold it.
  EXPECT_EQ(nodes.at(0), primary);
  EXPECT_EQ(nodes.at(2)->file->file_name.str(), "three.pli");
  EXPECT_EQ(nodes.at(2)->parent, primary);
  EXPECT_EQ(nodes.at(2)->depth, 1u);
  EXPECT_EQ(reader->source_files().count(), 3u);
  EXPECT_EQ(reader->primary_source(), primary);
}

TEST_F(HLL_Reader_Test, Publics) {
  for (uint16_t level : {4, 6}) {
    Unit_Contents unit;
    unit.level = level;
    // The image has sections 1 to 3, so the records for sections 0 and 4 are dropped, and the one
    // behind them shows that the walk goes on.
    unit.publics = hll::join(
        {hll::public_record(level, 0x10, 1, "_name@8"), hll::public_record(level, 0x20, 3, "?x"),
         hll::public_record(level, 0x30, 0, "zero"), hll::public_record(level, 0x40, 4, "past"),
         hll::public_record(level, 0x50, 1, "plain")});
    Debug_Reader *reader = reader_of(unit);
    ASSERT_NE(reader, nullptr);
    CUL_Pointer_List<Entry_Record> first, second;
    EXPECT_EQ(reader->publics(first, module_->sections()), 0u);
    EXPECT_EQ(names(first), (std::vector<std::string>{"name@1:16+0", "x@3:32+0", "plain@1:80+0"}));
    reader->publics(second, module_->sections());
    reader->publics(second, module_->sections());
    ASSERT_EQ(second.count(), 6u) << "appended on every call";
    // Each call appends three records, so index 3 opens the second round of this list.
    EXPECT_EQ(second.at(3), first.at(0)) << "the same records: the region is read once";
    EXPECT_EQ(first.at(0)->name.str(), "name");
  }
}

// A unit without procedures gives its code publics as entries; a released
// reader takes them, and their nodes, with it (ASan sees any stale one).
TEST_F(HLL_Reader_Test, EntriesFromPublicsGoWithTheReader) {
  Unit_Contents unit;
  unit.publics = hll::join(
      {hll::public_record(4, 0x10, 1, "_name@8"), hll::public_record(4, 0x20, 3, "other")});
  ASSERT_NE(reader_of(unit), nullptr);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // After a release this call has to get a reader again and read the publics afresh; a list or
    // node kept from the round before would point at freed records.
    EXPECT_EQ(names(unit_->entries()), (std::vector<std::string>{"name@1:16+0", "other@3:32+0"}));
    Symbol_Node *node = unit_->first_public_node();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(static_cast<const Public_Symbol_Record *>(node->record())->name, "name");
    EXPECT_EQ(unit_->release_reader(), 0u);
  }
}

// Kinds 0x01, 0x1D, 0x35, 0x1A and 0x0F all give entries. Offsets belong to section 1 until 0x11
// with {3, 0}, low byte first, selects section 3. After 0xFF they are flat: 0x401004 becomes 1:4,
// and 0x500000, in no section, is dropped.
Bytes procedures(uint16_t level) {
  return hll::join({
      hll::symbol_record(level, 0x40, {4}),
      hll::procedure(level, 0x01, 0x10, 0x20, "outer"),
      hll::procedure(level, 0x01, 0x14, 4, "inner"),
      hll::symbol_record(level, 0x02, {}),
      hll::symbol_record(level, 0x02, {}),
      hll::procedure(level, 0x1D, 0x30, 8, "second"),
      hll::procedure(level, 0x35, 0x38, 8, "third"),
      hll::procedure(level, 0x1A, 0x40, 8, "C::m"),
      hll::procedure(level, 0x0F, 0x48, 0, "ent"),
      [&] {
        // The record claims one byte more than its name fills, so it is refused alone and the walk
        // must still find the records behind it.
        Bytes rejected = hll::procedure(level, 0x01, 0x50, 8, "rejected");
        rejected.push_back(0); // one byte after the name
        rejected[0] += 1;      // the length counts it (short lengths at these levels)
        return rejected;
      }(),
      hll::symbol_record(level, 0x11, {3, 0}),
      hll::procedure(level, 0x01, 0x8, 4, "far"),
      hll::symbol_record(level, 0xFF, {}),
      hll::procedure(level, 0x01, 0x401004, 2, "flat"),
      hll::procedure(level, 0x01, 0x500000, 2, "nowhere"),
  });
}

// Every procedure record, nested ones included, whatever was asked before.
TEST_F(HLL_Reader_Test, EntriesByTheRawWalk) {
  for (uint16_t level : {3, 4, 5, 6}) {
    SCOPED_TRACE(level);
    Unit_Contents unit;
    unit.level = level;
    unit.symbols = procedures(level);
    Debug_Reader *reader = reader_of(unit);
    ASSERT_NE(reader, nullptr);
    // Starts the symbol tree before the entries are asked for; a partly read tree must neither
    // hide nested procedures nor add entries twice.
    reader->global_symbols();
    EXPECT_EQ(
        names(reader->entries(module_->sections())),
        (std::vector<std::string>{"outer@1:16+32", "inner@1:20+4", "second@1:48+8", "third@1:56+8",
                                  "C::m@1:64+8", "ent@1:72+0", "far@3:8+4", "flat@1:4+2"}));
    EXPECT_EQ(reader->language(), 9u);
  }
}

// A procedure record followed by the twin's record of a further piece (after the
// function's signature, when it has one) is that function's cold code, not a function
// of its own: the function's entry holds both pieces.
TEST_F(HLL_Reader_Test, AFurtherPieceOfAFunctionIsItsCodeNotAFunctionOfItsOwn) {
  // The payload is the flat start address of the function that owns the piece, low byte first:
  // 0x401010 is written 10 10 40 00.
  const auto piece = [](uint32_t first) {
    return hll::symbol_record(
        6, dbgtwin::records::procedure_piece,
        {uint8_t(first), uint8_t(first >> 8), uint8_t(first >> 16), uint8_t(first >> 24)});
  };
  Unit_Contents unit;
  unit.level = 6;
  unit.symbols = hll::join({
      hll::symbol_record(6, 0xFF, {}),
      hll::procedure(6, 0x01, 0x401010, 0x20, "main"),
      hll::symbol_record(6, 0x02, {}),
      hll::procedure(6, 0x01, 0x401060, 8, "main"),
      piece(0x401010),
      hll::symbol_record(6, 0x02, {}),
      hll::procedure(6, 0x01, 0x401070, 4, "other"),
      hll::symbol_record(6, 0x02, {}),
  });
  Debug_Reader *reader = reader_of(unit);
  ASSERT_NE(reader, nullptr);
  CUL_Pointer_List<Entry_Record> &entries = reader->entries(module_->sections());
  EXPECT_EQ(names(entries), (std::vector<std::string>{"main@1:16+32", "other@1:112+4"}));
  ASSERT_EQ(entries.count(), 2u);
  const Entry_Record &main = *entries.at(0);
  // A piece is kept as {offset in the section, length}: 0x401060 less the section's 0x401000 is
  // 0x60.
  EXPECT_EQ(main.pieces, (std::vector<std::pair<uint32_t, uint32_t>>{{0x60, 8}}));
  // Both ranges are half open: 0x10 up to 0x30 and 0x60 up to 0x68. So 0x2F and 0x67 are the last
  // bytes held, and the gap between the ranges is not part of the function.
  for (uint32_t at : {0x10u, 0x2Fu, 0x60u, 0x67u})
    EXPECT_TRUE(main.holds(at)) << at;
  for (uint32_t at : {0x30u, 0x5Fu, 0x68u})
    EXPECT_FALSE(main.holds(at)) << at;
  EXPECT_TRUE(entries.at(1)->pieces.empty());
}

TEST_F(HLL_Reader_Test, LanguageOfTheCompileRecord) {
  // The code is mapped, not copied: 1, 2 and 4 give 2, 3 and 9. The last two cases hold code 4 and
  // still give 0, one because the kind is 0x41, the other because the record is not the first of
  // the region.
  struct Case {
    Bytes symbols;
    uint8_t language;
  } cases[] = {
      {hll::symbol_record(4, 0x40, {1}), 2},
      {hll::symbol_record(4, 0x40, {2}), 3},
      {hll::symbol_record(4, 0x40, {4}), 9},
      {hll::symbol_record(4, 0x40, {3}), 0},
      {hll::symbol_record(4, 0x40, {6, 1}), 6},
      {hll::symbol_record(4, 0x41, {4}), 0},
      {hll::join({hll::symbol_record(4, 0x02, {}), hll::symbol_record(4, 0x40, {4})}), 0},
  };
  for (const Case &c : cases) {
    Unit_Contents unit;
    unit.symbols = c.symbols;
    Debug_Reader *reader = reader_of(unit);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->language(), c.language);
  }
}

// A handler that marks the two display forms it gives.
class Marking_Handler : public Scripted_Language_Handler {
public:
  // Language 9 is what code 4 in the compile record gives, so this handler answers for units that
  // start with that record.
  Marking_Handler() : Scripted_Language_Handler(9, 0) {}
  uint16_t query_name(uint32_t selector, const IString &name, IString &first,
                      IString &second) override {
    selectors.push_back(selector);
    first = IString("D:" + name.str());
    second = IString("S:" + name.str());
    return 0;
  }
  std::vector<uint32_t> selectors;
};

TEST_F(HLL_Reader_Test, DisplayNamesFromTheUnitsLanguageHandler) {
  Marking_Handler pli;
  Scripted_Language_Handler cobol(6, 0);
  Language_Handler_List handlers;
  // The handler of another language stands first, so a reader that took the first in the list
  // would leave the D: and S: prefixes out.
  handlers.append(&cobol);
  handlers.append(&pli);
  Image_File_Factory factory(IString(), &services_, &handlers);
  loader_ = &factory;
  Unit_Contents unit;
  unit.symbols = hll::join({hll::symbol_record(4, 0x40, {4}), hll::procedure(4, 1, 0, 4, "p")});
  unit.publics = hll::public_record(4, 0, 1, "_q@4");
  Debug_Reader *reader = reader_of(unit);
  ASSERT_NE(reader, nullptr);
  Entry_Record *entry = reader->entries(module_->sections()).at(0);
  EXPECT_EQ(entry->stored_name.str(), "p");
  EXPECT_EQ(entry->display_name.str(), "D:p");
  EXPECT_EQ(entry->name.str(), "S:p");
  CUL_Pointer_List<Entry_Record> publics;
  reader->publics(publics, module_->sections());
  ASSERT_EQ(publics.count(), 1u);
  EXPECT_EQ(publics.at(0)->stored_name.str(), "q");
  EXPECT_EQ(publics.at(0)->display_name.str(), "D:q");
  EXPECT_EQ(pli.selectors, (std::vector<uint32_t>{0, 0}));
  // The factory and the handlers end with this body, but the fixture's members live longer. The
  // files are dropped and the pointer is reset while the objects behind them still exist.
  files_.clear();
  loader_ = nullptr;
}

// A level above 6 is refused: every answer is empty.
TEST_F(HLL_Reader_Test, UnknownLevelIsRefused) {
  Unit_Contents unit;
  // The regions below are written in the level-6 form, so the empty answers come from the level in
  // the module record, not from unreadable data.
  unit.level = 7;
  unit.symbols = hll::join({hll::symbol_record(6, 0x40, {4}), hll::procedure(6, 1, 0, 4, "p")});
  unit.lines = hll::file_name_table(6, {"a.pli"});
  unit.publics = hll::public_record(6, 0, 1, "q");
  Debug_Reader *reader = reader_of(unit);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->entries(module_->sections()).count(), 0u);
  EXPECT_EQ(reader->source_files().count(), 0u);
  EXPECT_EQ(reader->line_records().count(), 0u);
  EXPECT_EQ(reader->language(), 0u);
  CUL_Pointer_List<Entry_Record> publics;
  reader->publics(publics, module_->sections());
  EXPECT_EQ(publics.count(), 0u);
}

} // namespace
