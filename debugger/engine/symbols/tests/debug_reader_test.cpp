// Reader base: the line and address indexes against a brute-force scan, and
// the entry, prologue, handler and internal-name tables.
#include "readers/debug_reader.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Copies the list's pointers in order. Comparing two such vectors therefore checks which records
// came back and in what order, not merely that the records are equal in content.
std::vector<const Line_Record *> items(const CUL_Pointer_List<Line_Record> &list) {
  std::vector<const Line_Record *> out;
  for (uint32_t i = 0; i < list.count(); ++i)
    out.push_back(list.at(i));
  return out;
}

// A reader with random line records over a few ranges in two sections.
struct Random_Reader {
  // The seed fixes the whole setup. The tests go on drawing their queries from the same generator,
  // so one more draw in here changes every later query of that seed.
  explicit Random_Reader(uint32_t seed) : random(seed) {
    sections[0].number = 1;
    sections[1].number = 2;
    for (int f = 0; f < 3; ++f)
      source_nodes[f].depth = static_cast<uint32_t>(f);
    // Ranges: two in section 1, one in section 2; gaps between them.
    range_store = {{"1", 0x100, &sections[0], 0x80},
                   {"2", 0x200, &sections[0], 0x40},
                   {"3", 0x10, &sections[1], 0x100}};
    // The reader gets the address of each element, so range_store must be complete by now: growing
    // it later could move the elements and leave those pointers dangling.
    for (auto &range : range_store)
      reader.ranges.append(&range);
    std::uniform_int_distribution<int> count(0, 60);
    int n = count(random);
    // Sized once, before any address is handed out, for the same reason. A count of 0 is allowed
    // and gives a reader without lines.
    record_store.resize(static_cast<size_t>(n));
    for (auto &record : record_store) {
      record.source = &source_nodes[random() % 3];
      record.line = 1 + static_cast<uint32_t>(random() % 12);
      record.section = &sections[random() % 2];
      // Offsets run from 0 to 0x2FF while section 1 is covered only at 0x100-0x17F and
      // 0x200-0x23F, and section 2 at 0x10-0x10F, so some records can fall outside every range.
      record.offset = static_cast<uint32_t>(random() % 0x300);
      // The first record has no predecessor to copy from. Only the offset is copied, so the two
      // records may still differ in section, source and line.
      if (random() % 3 == 0 && &record != record_store.data())
        record.offset = (&record - 1)->offset; // several items at one offset
      reader.lines.append(&record);
    }
  }

  // Ranges are half open: the one at 0x100 with size 0x80 holds 0x17F but not 0x180. Gives null
  // for an address in a gap.
  const Segment_Range *range_holding(const Image_Section *section, uint32_t offset) const {
    for (const auto &range : range_store)
      if (range.section == section && offset >= range.offset && offset < range.offset + range.size)
        return &range;
    return nullptr;
  }
  // Items of a range in address order, stable.
  std::vector<const Line_Record *> range_items(const Segment_Range *range) const {
    std::vector<const Line_Record *> out;
    for (const auto &record : record_store)
      if (range_holding(record.section, record.offset) == range)
        out.push_back(&record);
    // Records at one offset must keep the order in which they were given to the reader, because
    // the tests compare whole sequences. A plain sort could swap them.
    std::stable_sort(out.begin(), out.end(),
                     [](auto *a, auto *b) { return a->offset < b->offset; });
    return out;
  }
  // The records of one source by line, with ties in the order they were added. The last element
  // therefore carries the source's highest line.
  std::vector<const Line_Record *> file_items(const Source_Node *source) const {
    std::vector<const Line_Record *> out;
    for (const auto &record : record_store)
      if (record.source == source)
        out.push_back(&record);
    std::stable_sort(out.begin(), out.end(), [](auto *a, auto *b) { return a->line < b->line; });
    return out;
  }
  // The items of the highest offset at or below the address in its range.
  std::vector<const Line_Record *> at_address(const Image_Section *section, uint32_t offset) const {
    const Segment_Range *range = range_holding(section, offset);
    std::vector<const Line_Record *> out;
    if (range == nullptr)
      return out;
    // Two passes: the first leaves best at the last item not above the address, the second
    // collects everything sharing its offset. With items at 0x110, 0x120, 0x120 and 0x130, address
    // 0x125 gives both items at 0x120.
    auto all = range_items(range);
    const Line_Record *best = nullptr;
    for (auto *record : all)
      if (record->offset <= offset)
        best = record;
    // The address is inside a range but before its first item, so no line covers it.
    if (best == nullptr)
      return out;
    for (auto *record : all)
      if (record->offset == best->offset)
        out.push_back(record);
    return out;
  }
  // Measures to the next higher offset, not to the next item, so two items at 0x120 followed by
  // one at 0x130 both get 0x10. The last offset reaches to the range's end: 0x170 in the range
  // 0x100-0x17F also gives 0x10. A record in no range has length 0.
  uint32_t code_length(const Line_Record *record) const {
    const Segment_Range *range = range_holding(record->section, record->offset);
    if (range == nullptr)
      return 0;
    for (auto *other : range_items(range))
      if (other->offset > record->offset)
        return other->offset - record->offset;
    return range->offset + range->size - record->offset;
  }

  std::mt19937 random;
  Image_Section sections[2];
  Source_Node source_nodes[3];
  std::vector<Segment_Range> range_store;
  std::vector<Line_Record> record_store;
  // Declared last, so it is destroyed before the stores whose elements it points to.
  Scripted_Reader reader;
};

TEST(Debug_Reader_Property, IndexesAnswerAsAScanDoes) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    // Puts the seed into each failure message, so a failing setup can be run again alone.
    SCOPED_TRACE(seed);
    Random_Reader r(seed);
    Scripted_Reader &reader = r.reader;
    for (auto &source : r.source_nodes) {
      auto expected = r.file_items(&source);
      CUL_Pointer_List<Line_Record> out;
      reader.file_lines(out, &source);
      ASSERT_EQ(items(out), expected);
      // A source without records must answer 0 to both questions. Otherwise the last line is the
      // highest one, not that of the record added last.
      EXPECT_EQ(reader.has_lines(&source), expected.empty() ? 0u : 1u);
      EXPECT_EQ(reader.last_line(&source), expected.empty() ? 0u : expected.back()->line);
    }
    for (auto &range : r.range_store) {
      CUL_Pointer_List<Line_Record> out;
      reader.range_lines(out, &range);
      ASSERT_EQ(items(out), r.range_items(&range));
    }
    // Line lookups in a random order move the group cursors both ways.
    for (int q = 0; q < 40; ++q) {
      const Source_Node *source = &r.source_nodes[r.random() % 3];
      uint32_t line = static_cast<uint32_t>(r.random() % 14);
      std::vector<const Line_Record *> expected;
      for (auto *record : r.file_items(source))
        if (record->line == line)
          expected.push_back(record);
      CUL_Pointer_List<Line_Record> out;
      reader.line_items(out, {source, line});
      ASSERT_EQ(items(out), expected) << "line " << line;
      std::vector<std::unique_ptr<Code_Range>> ranges;
      reader.line_code_ranges(ranges, {source, line});
      // Each item gives one code range, even an item that lies in no range; its length is then
      // expected to be 0.
      ASSERT_EQ(ranges.size(), expected.size());
      for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i]->section, expected[i]->section);
        EXPECT_EQ(ranges[i]->offset, expected[i]->offset);
        EXPECT_EQ(ranges[i]->length, r.code_length(expected[i]));
      }
    }
    // Descending, then ascending, then random addresses.
    std::vector<uint32_t> offsets;
    // The counter is signed so that the loop can end by going below zero: it runs from 768 down to
    // 5. An unsigned one would never fail the test against 0.
    for (int o = 0x300; o >= 0; o -= 7)
      offsets.push_back(static_cast<uint32_t>(o));
    for (uint32_t o = 0; o < 0x300; o += 5)
      offsets.push_back(o);
    for (int q = 0; q < 60; ++q)
      offsets.push_back(static_cast<uint32_t>(r.random() % 0x300));
    for (uint32_t offset : offsets) {
      // Both sections are asked at each offset, so consecutive lookups switch section, and an
      // offset covered in one may lie in a gap of the other.
      for (auto &section : r.sections) {
        auto expected = r.at_address(&section, offset);
        CUL_Pointer_List<Line_Record> out;
        reader.address_lines(out, {&section, offset});
        ASSERT_EQ(items(out), expected) << "offset " << offset;
        std::vector<std::unique_ptr<Code_Range>> ranges;
        reader.address_code_ranges(ranges, {&section, offset});
        ASSERT_EQ(ranges.size(), expected.size());
        for (size_t i = 0; i < ranges.size(); ++i)
          EXPECT_EQ(ranges[i]->length, r.code_length(expected[i]));
      }
    }
  }
}

// The range covers 0x100 to 0x10F. One record lies in it at 0x104, the other far beyond it at
// 0x400.
TEST(Debug_Reader_Test, ItemsOutsideEveryRangeAreFoundByLineOnly) {
  Image_Section section;
  section.number = 1;
  Source_Node source;
  Segment_Range range{"1", 0x100, &section, 0x10};
  Line_Record inside{&source, 5, &section, 0x104};
  Line_Record outside{&source, 6, &section, 0x400};
  Scripted_Reader reader;
  reader.ranges.append(&range);
  reader.lines.append(&inside);
  reader.lines.append(&outside);
  CUL_Pointer_List<Line_Record> out;
  reader.line_items(out, {&source, 6});
  EXPECT_EQ(items(out), (std::vector<const Line_Record *>{&outside}));
  CUL_Pointer_List<Line_Record> by_address;
  reader.address_lines(by_address, {&section, 0x400});
  EXPECT_EQ(by_address.count(), 0u);
  // This address is in the range, unlike the one before, but precedes the item at 0x104. The list
  // can be reused because the first query left it empty.
  reader.address_lines(by_address, {&section, 0x100});
  EXPECT_EQ(by_address.count(), 0u) << "below the range's first item";
  std::vector<std::unique_ptr<Code_Range>> ranges;
  // 0x10F is the last address of the range; the item at 0x104 covers it, with length 0x110 - 0x104
  // = 0xC.
  reader.address_code_ranges(ranges, {&section, 0x10F});
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0]->length, 0xCu) << "the last item owns the code to the range's end";
}

// Gives each record the same display and stored names, which the entry test then expects to find
// in their own fields.
Procedure_Record procedure(uint32_t kind, uint32_t section, uint32_t offset, uint32_t length,
                           uint16_t prologue, const char *name) {
  return procedure_record(kind, section, offset, length, prologue, name, "display", "stored");
}

TEST(Debug_Reader_Test, PrologueRangeSeesTopLevelProceduresOnly) {
  Image_Section one;
  one.number = 1;
  Image_Section two;
  two.number = 2;
  Scripted_Reader reader;
  // Records name their section by number while the queries pass a section object, so the numbers
  // set above are what ties the two together.
  Reader_Symbol_Node *outer = reader.add_top(procedure(1, 1, 0x100, 0x50, 8, "p"));
  reader.add_top(procedure(8, 1, 0x200, 0x10, 4, "e"));
  Method_Record method;
  method.segment = 2;
  method.offset = 0x40;
  method.prologue_length = 6;
  reader.add_top(method);
  Procedure_2_Record second;
  second.segment = 2;
  second.offset = 0x80;
  second.prologue_length = 3;
  reader.add_top(second);
  Public_Symbol_Record other; // kind 4 is no procedure
  other.section = 1;
  other.offset = 0x300;
  reader.add_top(other);
  // A nested procedure whose prologue must not be seen.
  reader.children = [&](Reader_Symbol_Node *parent, uint32_t) {
    auto *nested =
        std::make_unique<Reader_Symbol_Node>(sizeof(Procedure_Record), &reader, 99).release();
    Procedure_Record record = procedure(1, 1, 0x120, 0x10, 8, "n");
    std::memcpy(nested->record(), &record, sizeof record);
    Reader_Symbol_Node::attach_first_child(parent, nested);
    return nested;
  };
  // Asking for the first child is what brings the nested node into the tree through the callback.
  // Without this step the case at 0x122 would pass with nothing nested there.
  ASSERT_NE(outer->first_child(), nullptr);

  // The start and length are expected on a miss as well: the output then holds the prologue of the
  // section's last procedure. For 0x108, one past the prologue 0x100-0x107, that is 0x200 with
  // length 4. At 0x122 only the nested procedure's prologue would match, so the answer is again a
  // miss.
  struct Case {
    const Image_Section *section;
    uint32_t offset;
    uint32_t found;
    uint32_t start;
    uint32_t length;
  } cases[] = {
      {&one, 0x100, 1, 0x100, 8}, {&one, 0x107, 1, 0x100, 8}, {&one, 0x108, 0, 0x200, 4},
      {&one, 0x203, 1, 0x200, 4}, {&one, 0x122, 0, 0x200, 4}, {&two, 0x45, 1, 0x40, 6},
      {&two, 0x82, 1, 0x80, 3},   {&two, 0x83, 0, 0x80, 3},
  };
  for (const Case &c : cases) {
    Code_Range out;
    EXPECT_EQ(reader.prologue_range(out, {c.section, c.offset}), c.found) << c.offset;
    EXPECT_EQ(out.section, c.section);
    EXPECT_EQ(out.offset, c.start) << c.offset;
    EXPECT_EQ(out.length, c.length) << c.offset;
  }
  // With a null section the call gives 0 and must leave the output as it was, unlike a miss in a
  // real section.
  Code_Range untouched{nullptr, 7, 7};
  EXPECT_EQ(reader.prologue_range(untouched, {nullptr, 0x100}), 0u);
  EXPECT_EQ(untouched.offset, 7u);
}

TEST(Debug_Reader_Test, EntriesOfTopLevelProcedures) {
  Image_Section one;
  one.number = 1;
  Section_List sections;
  sections.append(&one);
  Scripted_Reader reader;
  Public_Symbol_Record other;
  reader.add_top(other);
  // A public symbol makes no entry. This empty answer must not be kept, since procedures are added
  // next and the second call has to find them.
  EXPECT_EQ(reader.entries(sections).count(), 0u);
  reader.add_top(procedure(1, 1, 0x100, 0x50, 8, "p"));
  // Kind 29 makes an entry too. Its section number 3 has no match in the list, which leaves the
  // entry's section null but does not drop the entry.
  reader.add_top(procedure(29, 3, 0x10, 0x5, 1, "q"));
  CUL_Pointer_List<Entry_Record> &entries = reader.entries(sections);
  ASSERT_EQ(entries.count(), 2u) << "an empty list is searched again";
  Entry_Record *first = entries.at(0);
  EXPECT_EQ(first->name.str(), "p");
  EXPECT_EQ(first->display_name.str(), "display");
  EXPECT_EQ(first->stored_name.str(), "stored");
  EXPECT_EQ(first->offset, 0x100u);
  EXPECT_EQ(first->length, 0x50u);
  EXPECT_EQ(first->section, &one);
  EXPECT_EQ(entries.at(1)->section, nullptr) << "no section 3 in the list";
}

TEST(Debug_Reader_Test, LanguageHandlerChoice) {
  Scripted_Language_Handler cxx(3, 0);
  Scripted_Language_Handler cxx_again(3, 1);
  Scripted_Language_Handler fallback(9, 1);
  Scripted_Language_Handler cobol(6, 0);
  // An exact language match wins even behind a fallback: the first case picks cxx for 3. Without a
  // match, the first handler built with 1 as its second argument is taken, so language 2 gets
  // fallback and not cxx_again. If there is none of those either, the answer is null.
  struct Case {
    std::vector<Language_Handler *> handlers;
    uint8_t language;
    Language_Handler *expected;
  } cases[] = {
      {{&fallback, &cxx, &cxx_again}, 3, &cxx},
      {{&cobol, &fallback, &cxx_again}, 2, &fallback},
      {{&cobol, &cxx}, 2, nullptr},
      {{}, 3, nullptr},
  };
  for (const Case &c : cases) {
    Language_Handler_List list;
    for (auto *handler : c.handlers)
      list.append(handler);
    Scripted_Reader reader(&list);
    reader.language_code = c.language;
    EXPECT_EQ(reader.language_handler(), c.expected);
    // Counted after the first answer, so the second call alone decides: no further language query
    // once a handler was found, exactly one more if none was.
    int calls = reader.language_calls;
    EXPECT_EQ(reader.language_handler(), c.expected);
    if (c.expected != nullptr)
      EXPECT_EQ(reader.language_calls, calls) << "the choice is remembered";
    else
      EXPECT_EQ(reader.language_calls, calls + 1) << "asked again without one";
  }
  // A reader may be built without a handler list and then answers null.
  Scripted_Reader without(nullptr);
  EXPECT_EQ(without.language_handler(), nullptr);
}

TEST(Debug_Reader_Test, InternalNames) {
  // Languages 2 and 3 need two leading underscores, 6 needs one, and for 9 neither form counts. A
  // lone underscore in language 2 and a null name are not internal.
  struct Case {
    uint8_t language;
    const char *name;
    uint32_t internal;
  } cases[] = {
      {2, "__x", 1}, {3, "__x", 1}, {3, "_x", 0}, {6, "_x", 1},    {6, "x", 0},
      {9, "__x", 0}, {9, "_x", 0},  {2, "_", 0},  {3, nullptr, 0},
  };
  for (const Case &c : cases) {
    Scripted_Reader reader;
    reader.language_code = c.language;
    EXPECT_EQ(reader.is_internal_name(c.name), c.internal)
        << int(c.language) << " " << (c.name ? c.name : "null");
  }
}

// The function's own names that C and C++ predefine are the program's, shown with its locals
// (the evaluator reads __FUNCTION__ as the name of the function it evaluates in).
TEST(Debug_Reader_Test, TheFunctionsPredefinedNameIsNotInternal) {
  // The exemption needs the whole name: __func__x is internal again. It holds for languages 2 and
  // 3 only, so in language 6 the leading underscore still decides.
  struct Case {
    uint8_t language;
    const char *name;
    uint32_t internal;
  } cases[] = {{2, "__func__", 0}, {3, "__PRETTY_FUNCTION__", 0}, {2, "__func__x", 1},
               {6, "__func__", 1}, {2, "__FUNCTION__", 0},        {6, "__FUNCTION__", 1}};
  for (const Case &c : cases) {
    Scripted_Reader reader;
    reader.language_code = c.language;
    EXPECT_EQ(reader.is_internal_name(c.name), c.internal) << int(c.language) << " " << c.name;
  }
}

TEST(Debug_Reader_Test, PrimarySourceIsTheTopOfTheFirstNode) {
  Source_Node root;
  Source_Node child{nullptr, &root, 1};
  Scripted_Reader reader;
  EXPECT_EQ(reader.primary_source(), nullptr);
  // The child goes in first, so the expected root can be reached only by following the node's
  // parent, not by returning the first element.
  reader.nodes.append(&child);
  reader.nodes.append(&root);
  EXPECT_EQ(reader.primary_source(), &root);
  Section_List sections;
  // A null element stands before the section sought, so the search must step over it. It goes by
  // number, not position: number 1 finds nothing although an element sits at index 1.
  sections.append(nullptr);
  Image_Section two;
  two.number = 2;
  sections.append(&two);
  EXPECT_EQ(Debug_Reader::section_by_number(sections, 2), &two);
  EXPECT_EQ(Debug_Reader::section_by_number(sections, 1), nullptr);
}

} // namespace
