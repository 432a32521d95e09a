// The HLL reader's type records: the record index, the fields of each kind,
// rejections, the base-class fix-up, nested names and member functions.
#include "hll/hll_reader.hpp"
#include "hll_fixture.hpp"
#include "readers/debug_info.hpp"
#include "readers/symbol_node.hpp"
#include "readers/type_records.hpp"

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;
using hll::Index_Form;

// Shared helpers for these tests: reader_of() turns a list of encoded records into a reader for a
// one-unit image, and type() fetches one record by index and checks its kind before a test looks
// at its fields.
class HLL_Types_Test : public HLL_Fixture {
protected:
  // The position of a record in types decides its index: the first is 512, the next 513 and so on.
  // The answer is null when the image gives no module or not exactly one debug unit, so callers
  // assert on it first.
  HLL_Reader *reader_of(uint16_t level, const std::vector<Bytes> &types,
                        const Bytes &symbols = {}) {
    // The type subsection carries the same number, 1, as the module record, which ties the types
    // to that unit. In CompanionTypes the two numbers differ between units.
    std::vector<pefix::Subsection> items{module_record(level, {{1, 0, 0x80}}),
                                         {0x103, 1, hll::join(types)}};
    // Without symbol bytes the subsection is left out entirely rather than added empty.
    if (!symbols.empty())
      items.push_back({0x104, 1, symbols});
    Module_Image *module = image_with_items(items);
    if (module == nullptr || module->debug_units().count() != 1)
      return nullptr;
    // Both casts are unchecked. They rely on the image built above, whose unit must be one that
    // chooses the HLL reader.
    return static_cast<HLL_Reader *>(
        static_cast<Debug_Info *>(module->debug_units().at(0))->choose_reader());
  }
  // A missing record gives null, which the rejection cases depend on. A wrong kind is a non-fatal
  // failure and the record is still returned, so Record has to be the type that belongs to the
  // kind passed.
  template <class Record> Record *type(HLL_Reader *reader, uint32_t index, uint32_t kind) {
    Type_Record_Holder *holder = reader->type_at(index);
    if (holder == nullptr)
      return nullptr;
    auto *record = static_cast<Record *>(holder->record());
    EXPECT_EQ(record->kind, kind) << index;
    return record;
  }
};

// One record of many codes at every level: kinds and fields.
TEST_F(HLL_Types_Test, FieldsAtEveryLevel) {
  // The list is encoded anew for each level through the hll helpers, while the expected values
  // below are the same for all four. A field that is read differently at one level therefore fails
  // only there.
  for (uint16_t level : {3, 4, 5, 6}) {
    // The expectations do not print the level themselves, so this trace is what tells the four
    // passes apart in a failure.
    SCOPED_TRACE(level);
    // An index can be written in two forms, plain and fid, and records pick the one their field
    // uses. Both must read back as the same number: 513 is written plain in the class and as fid
    // in the procedure type.
    auto plain = [&](uint32_t i) { return hll::type_index(level, Index_Form::plain, i); };
    auto fid = [&](uint32_t i) { return hll::type_index(level, Index_Form::fid, i); };
    auto name = [&](uint8_t form, const std::string &t) { return hll::name(level, form, t); };
    // Records refer to each other by position, so inserting one in the middle shifts every later
    // index, in the references as well as in the checks. New records belong at the end, and the
    // past-the-end check at 533 moves with them.
    std::vector<Bytes> types{
        // 512: class with the extended fields
        hll::type_record(level, 0x40, 0x03,
                         hll::join({u32_bytes(12), u16_bytes(2), plain(513), name(5, "Point"),
                                    u32_bytes(0), name(5, "PointX")})),
        // 513: list of form 3
        hll::type_record(level, 0x7F, 1, hll::join({fid(514), fid(0x74)})),
        // 514: data member
        hll::type_record(
            level, 0x46, 0x21,
            hll::join({Bytes{1}, plain(0x74), hll::number(0x8B, 4), name(5, "y"), name(5, "yy")})),
        // 515: subrange ending after its low bound
        hll::type_record(level, 0x6F, 0, hll::join({plain(0x74), hll::number(0x88, 0xFE)})),
        // 516: pointer
        hll::type_record(level, 0x7A, 0x07, hll::join({fid(512), name(0, "PP")})),
        // 517: array, qualifier bit 3 to flag bit 4
        hll::type_record(level, 0x78, 0x0B,
                         hll::join({u32_bytes(40), fid(515), fid(0x74), name(0, "A")})),
        // 518: procedure type
        hll::type_record(level, 0x75, 0x05,
                         hll::join({u16_bytes(2), u16_bytes(3), fid(0x74), fid(513)})),
        // 519: list of form 1 (named values)
        hll::type_record(level, 0x7F, 2,
                         hll::join({name(0, "red"), hll::number(0x85, 1), name(0, "blue"),
                                    hll::number(0x8A, 0xFFFFFFFF)})),
        // 520: enumeration
        hll::type_record(level, 0x7B, 0,
                         hll::join({fid(0x74), fid(519), hll::number(0x8B, 0), hll::number(0x8B, 1),
                                    name(0, "colour")})),
        // 521: sized block of form 2, 522: size code, 523: length with a default
        hll::type_record(level, 0x55, 2, {}),
        hll::type_record(level, 0x56, 2, {}),
        hll::type_record(level, 0x60, 3, {}),
        // 524: scaled pair, 525: bit field, 526: flag type, 527: bare type
        hll::type_record(level, 0x51, 0x1F, hll::join({plain(0x74), Bytes{7, 0x80}})),
        hll::type_record(level, 0x5C, 0x03, hll::join({Bytes{5}, hll::number(0x8B, 3)})),
        hll::type_record(level, 0x72, 0x07, {}),
        hll::type_record(level, 0x67, 0, {}),
        // 528: pattern text, 529: sized name, 530: formed type, 531: triple
        hll::type_record(level, 0x61, 0, hll::join({hll::number(0x8B, 3), Bytes{'a', 0, 'c'}})),
        hll::type_record(level, 0x57, 0, hll::join({u32_bytes(9), name(4, "nine")})),
        hll::type_record(level, 0x7C, 0, hll::join({Bytes{2}, plain(512), name(5, "F")})),
        hll::type_record(level, 0x49, 0x1F, hll::join({plain(512), plain(513), plain(1)})),
        // 532: a bit field that names its declared type, the enumeration
        hll::type_record(level, 0x5C, 0x08, hll::join({Bytes{2}, hll::number(0x8B, 4), fid(520)})),
    };
    HLL_Reader *reader = reader_of(level, types);
    ASSERT_NE(reader, nullptr);
    auto *point = type<Class_Type>(reader, 512, type_class_type);
    ASSERT_NE(point, nullptr);
    // The flags are not a copy of the qualifier: qualifier 0x03 has two bits set and comes out as
    // 7, with three.
    EXPECT_EQ(point->flags, 1u | 2u | 4u);
    EXPECT_EQ(point->byte_size, 12u);
    // The record holds 12 once, at its start, and the later four-byte field is 0, so the copy has
    // to come from the first size.
    EXPECT_EQ(point->byte_size_copy, 12u);
    EXPECT_EQ(point->item_count, 2u);
    EXPECT_EQ(point->item_list.index, 513u);
    // A reference is an index together with the table it is looked up in. For an index from 512 up
    // that is the reader's own table.
    EXPECT_EQ(point->item_list.table, reader->type_table());
    EXPECT_STREQ(point->name, "Point");
    EXPECT_STREQ(point->display_name, "Point") << "no handler: the name itself";
    EXPECT_STREQ(point->second_name, "PointX");

    auto *list = type<List_Type>(reader, 513, type_list);
    ASSERT_NE(list, nullptr);
    // The stored qualifier is mapped, not copied: qualifier 1 gives form 3 here, and qualifier 2
    // gives form 1 for record 519.
    EXPECT_EQ(list->form, 3u);
    // The element type depends on the list's form: form 3 holds Type_List_Element, form 1 holds
    // Value_List_Element. The cast has to match the form checked just above.
    auto *first = static_cast<Type_List_Element *>(list->first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type.index, 514u);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->type.index, 0x74u);
    EXPECT_EQ(first->next->type.table, nullptr) << "no table below 512";
    EXPECT_EQ(first->next->next, nullptr);

    auto *member = type<Data_Member_Type>(reader, 514, type_data_member);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->flags, 0x21u);
    EXPECT_EQ(member->form, 1u);
    EXPECT_EQ(member->offset.value, 4u);
    EXPECT_STREQ(member->name, "y");
    EXPECT_STREQ(member->second_name, "yy");

    auto *range = type<Subrange_Type>(reader, 515, type_subrange);
    ASSERT_NE(range, nullptr);
    // The low bound is stored as 0xFE and read as a signed byte, -2, so it widens to 0xFFFFFFFE
    // with non_negative cleared.
    EXPECT_EQ(range->low.value, 0xFFFFFFFEu);
    EXPECT_EQ(range->low.non_negative, 0u);
    // The record stops after its low bound, so the high bound takes a default of 0xFFFFFFFF with
    // non_negative set. That is the largest unsigned value and not -1, which has the same bits
    // with non_negative cleared.
    EXPECT_EQ(range->high.value, 0xFFFFFFFFu);
    EXPECT_EQ(range->high.non_negative, 1u);
    EXPECT_EQ(range->name, nullptr);

    auto *pointer = type<Pointer_Type>(reader, 516, type_pointer);
    ASSERT_NE(pointer, nullptr);
    // Qualifier 0x07 loses its bit 2 here and leaves 3.
    EXPECT_EQ(pointer->flags, 3u);
    EXPECT_EQ(pointer->target_type.index, 512u);
    EXPECT_STREQ(pointer->name, "PP");

    auto *array = type<Array_Type>(reader, 517, type_array);
    ASSERT_NE(array, nullptr);
    // Worked through, 0x0B is bits 0, 1 and 3: the low two stay as 0x3 and bit 3 becomes 0x10,
    // giving 0x13.
    EXPECT_EQ(array->flags, 0x3u | 0x10u);
    EXPECT_EQ(array->byte_size, 40u);
    EXPECT_EQ(array->index_type.index, 515u);

    auto *procedure = type<Procedure_Type>(reader, 518, type_procedure_type);
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->flags, 5u);
    // The two counts are stored side by side with different values, 2 and 3, so reading them in
    // the wrong order would show.
    EXPECT_EQ(procedure->parameter_count, 2u);
    EXPECT_EQ(procedure->max_parameters, 3u);
    EXPECT_EQ(procedure->parameter_list.index, 513u);

    auto *values = type<List_Type>(reader, 519, type_list);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->form, 1u);
    auto *red = static_cast<Value_List_Element *>(values->first);
    ASSERT_NE(red, nullptr);
    EXPECT_STREQ(red->name, "red");
    ASSERT_NE(red->next, nullptr);
    // The second value, "blue", is stored as 0xFFFFFFFF under a signed number code. Cleared
    // non_negative marks it as -1, in contrast to the default high bound of record 515.
    EXPECT_EQ(red->next->value.value, 0xFFFFFFFFu);
    EXPECT_EQ(red->next->value.non_negative, 0u);

    auto *colour = type<Enumeration_Type>(reader, 520, type_enumeration);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->enumerator_list.index, 519u);
    // The record stores 0 and then 1 after the enumerator list, and the high value must be the
    // second of them.
    EXPECT_EQ(colour->high.value, 1u);
    EXPECT_STREQ(colour->name, "colour");

    auto *block = type<Sized_Block_Type>(reader, 521, type_sized_block);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->form, 2u);
    auto *code = type<Size_Code_Type>(reader, 522, type_size_code_type);
    ASSERT_NE(code, nullptr);
    // The record has no body, so the size code comes from the qualifier alone: 2 is mapped to 7.
    EXPECT_EQ(code->size_code, 7u);
    auto *length = type<Length_Type>(reader, 523, type_length_type);
    ASSERT_NE(length, nullptr);
    // With qualifier 3 and an empty body there is no length to read, and the result is the default
    // 0xFFFFFFFF.
    EXPECT_EQ(length->length.value, 0xFFFFFFFFu);
    auto *scaled = type<Scaled_Type>(reader, 524, type_scaled_type);
    ASSERT_NE(scaled, nullptr);
    // Qualifier 0x1F keeps its low four bits, so bit 4 is dropped. Record 531 below expects the
    // same.
    EXPECT_EQ(scaled->flags, 0xFu);
    EXPECT_EQ(scaled->first, 7u);
    EXPECT_EQ(scaled->second, 0u) << "stored 0x80 means 0";
    auto *bits = type<Bit_Field_Type>(reader, 525, type_bit_field);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->bit_offset, 5u);
    EXPECT_EQ(bits->bit_length.value, 3u);
    // Record 525 ends after its offset and length, so the reference stays empty, with neither
    // index nor table. Record 532 has qualifier 0x08 and an index after the length, and there the
    // reference is filled in.
    EXPECT_EQ(bits->declared_type.index, 0u) << "none named";
    EXPECT_EQ(bits->declared_type.table, nullptr);
    auto *flags = type<Flag_Type>(reader, 526, type_flag_type);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->flags, 3u);
    EXPECT_NE(type<Bare_Type>(reader, 527, type_bare_type), nullptr);
    auto *pattern = type<Pattern_Text_Type>(reader, 528, type_pattern_text);
    ASSERT_NE(pattern, nullptr);
    // This is fatal on a mismatch because the next check reads exactly three bytes from the
    // record.
    ASSERT_EQ(pattern->length, 3u);
    // The text has a zero byte in the middle, so it is compared by length. A C string comparison
    // would stop after "a" and miss the "c".
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pattern->bytes), 3),
              std::string("a\0c", 3));
    auto *sized = type<Sized_Name_Type>(reader, 529, type_sized_name);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->value, 9u);
    EXPECT_STREQ(sized->name, "nine");
    auto *formed = type<Formed_Type>(reader, 530, type_formed_type);
    ASSERT_NE(formed, nullptr);
    EXPECT_EQ(formed->form, 2u);
    auto *triple = type<Triple_Ref_Type>(reader, 531, type_triple_ref_type);
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->flags, 0xFu);
    EXPECT_EQ(triple->third.index, 1u);
    auto *colour_bits = type<Bit_Field_Type>(reader, 532, type_bit_field);
    ASSERT_NE(colour_bits, nullptr);
    // Unlike record 525, this one keeps bit 3 of its qualifier in the flags and names a type.
    EXPECT_EQ(colour_bits->flags, 8u);
    EXPECT_EQ(colour_bits->bit_offset, 2u);
    EXPECT_EQ(colour_bits->bit_length.value, 4u);
    EXPECT_EQ(colour_bits->declared_type.index, 520u);
    EXPECT_EQ(colour_bits->declared_type.table, reader->type_table());

    // Pointer equality shows that a second request is answered with the holder made by the first,
    // so holders can be compared by address.
    EXPECT_EQ(reader->type_at(512), reader->type_at(512)) << "the same object";
    // The 21 records take the indexes 512 to 532, so 533 is the first one past the end and 511 the
    // last one before the start.
    EXPECT_EQ(reader->type_at(533), nullptr) << "past the last record";
    EXPECT_EQ(reader->type_at(511), nullptr);
  }
}

// Records that give none and store nothing.
// A structure record's qualifier: bit 0 packed, bit 1 a union; the other bits are dropped.
TEST_F(HLL_Types_Test, StructureQualifierMarksPackedAndUnion) {
  const uint16_t level = 4;
  auto fid = [&](uint32_t i) { return hll::type_index(level, Index_Form::fid, i); };
  // The cases include qualifiers that mix known and dropped bits: 0x06 is bits 1 and 2, of which
  // only bit 1 survives, giving 2, while 0x08 leaves nothing.
  const struct {
    uint8_t qualifier;
    uint32_t flags;
  } cases[] = {{0x00, 0}, {0x01, 1}, {0x02, 2}, {0x03, 3}, {0x06, 2}, {0x08, 0}};
  std::vector<Bytes> types;
  // Case i becomes record 512 + i, which the checking loop below relies on.
  for (const auto &c : cases)
    types.push_back(hll::type_record(
        level, 0x79, c.qualifier,
        hll::join({u32_bytes(4), u16_bytes(0), fid(0), fid(0), hll::name(level, 0, "word")})));
  HLL_Reader *reader = reader_of(level, types);
  ASSERT_NE(reader, nullptr);
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    auto *s = type<Structure_Type>(reader, 512 + i, type_structure);
    ASSERT_NE(s, nullptr) << i;
    // The qualifier is converted to int so that the message prints a number instead of a
    // character.
    EXPECT_EQ(s->flags, cases[i].flags) << "qualifier " << int{cases[i].qualifier};
    EXPECT_EQ(s->byte_size, 4u);
    EXPECT_STREQ(s->name, "word");
  }
}

// Each record here is refused on its own: the reader still exists, but asking for the index gives
// null and leaves no entry in the table.
TEST_F(HLL_Types_Test, Rejections) {
  uint16_t level = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(level, Index_Form::plain, i); };
  // Several entries reuse a code that FieldsAtEveryLevel accepts and change only what makes it
  // invalid. Code 0x55 is read with qualifier 2 and refused with 1, 0x56 with 2 and 3, 0x60 with 3
  // and 5, and 0x7F takes 1 and 2 but not 0 or 5.
  std::vector<Bytes> types{
      hll::type_record(level, 0x59, 0, {}), // 512
      hll::type_record(level, 0x41, 0, hll::join({Bytes{3}, plain(1), hll::number(0x8B, 0)})),
      hll::type_record(level, 0x55, 1, {}), // 514
      hll::type_record(level, 0x56, 3, {}), // 515
      hll::type_record(level, 0x60, 5, {}), // 516
      hll::type_record(level, 0x62, 3, {}), // 517
      hll::type_record(level, 0x7C, 0, hll::join({Bytes{3}, plain(1), hll::name(4, 5, "x")})),
      hll::type_record(level, 0x7F, 0, {}), // 519
      hll::type_record(level, 0x7F, 5, {}), // 520
      // 521: a class with qualifier bit 1 and fewer than 4 bytes after its name
      hll::type_record(
          level, 0x40, 2,
          hll::join({u32_bytes(4), u16_bytes(0), plain(0), hll::name(level, 5, "C"), Bytes{0, 0}})),
      // 522: a named-value list whose last element has no number
      hll::type_record(
          level, 0x7F, 2,
          hll::join({hll::name(level, 0, "a"), hll::number(0x8B, 1), hll::name(level, 0, "b")})),
      // 523: one byte after the fields
      hll::type_record(level, 0x72, 1, Bytes{0}),
  };
  HLL_Reader *reader = reader_of(level, types);
  ASSERT_NE(reader, nullptr);
  // The upper limit is 512 plus the twelve records above, so it has to grow with the list.
  // Otherwise a new record would go unchecked.
  for (uint32_t index = 512; index < 524; ++index) {
    EXPECT_EQ(reader->type_at(index), nullptr) << index;
    // The table is looked at after type_at() has failed, so an entry left behind by the refused
    // read would be found here.
    EXPECT_EQ(reader->type_table()->peek(index), nullptr) << "nothing stored " << index;
  }
}

// 300 records: 150 samples at stride 2; the last is one step from slot 149.
TEST_F(HLL_Types_Test, RecordIndexSamples) {
  std::vector<Bytes> types;
  // Every record stores its own position as its value, so landing on a neighbouring record gives a
  // visibly wrong number.
  for (uint32_t i = 0; i < 300; ++i)
    types.push_back(hll::type_record(4, 0x57, 0, hll::join({u32_bytes(i), hll::name(4, 4, "n")})));
  HLL_Reader *reader = reader_of(4, types);
  ASSERT_NE(reader, nullptr);
  // The last record is asked for first, before any other type request on this reader, so the
  // sample counts checked below follow from this one lookup.
  auto *last = type<Sized_Name_Type>(reader, 512 + 299, type_sized_name);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->value, 299u);
  EXPECT_EQ(reader->type_sample_count(), 150u);
  EXPECT_EQ(reader->type_sample_stride(), 2u);
  // Even positions are samples themselves and odd ones need a step. Here 256 is slot 128, 257 is
  // one step after it, 255 is one step from slot 127, and 298 is the last slot, 149.
  for (uint32_t i : {0u, 1u, 255u, 256u, 257u, 298u}) {
    auto *one = type<Sized_Name_Type>(reader, 512 + i, type_sized_name);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->value, i);
  }
  EXPECT_EQ(reader->type_at(512 + 300), nullptr);
}

// A base class over a user type of a class with flag bit 2; a nested type's
// qualified name, none while a part has no name.
TEST_F(HLL_Types_Test, FixUpsAndNestedNames) {
  uint16_t level = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(level, Index_Form::plain, i); };
  auto fid = [&](uint32_t i) { return hll::type_index(level, Index_Form::fid, i); };
  // Record 514 does not name the class directly: it refers to 513, a user type, which refers to
  // 512. The base class fix-up has to follow both links to see the class's flag.
  std::vector<Bytes> types{
      // 512: class Outer with qualifier bit 1 (flag bit 2)
      hll::type_record(
          level, 0x40, 2,
          hll::join({u32_bytes(4), u16_bytes(0), plain(0), hll::name(level, 5, "Outer"),
                     u32_bytes(0), hll::name(level, 5, "O")})),
      hll::type_record(level, 0x5D, 0, hll::join({fid(512), hll::name(level, 0, "U")})), // 513
      hll::type_record(level, 0x41, 1, hll::join({Bytes{0}, plain(513), hll::number(0x8B, 0)})),
      // 515: class Inner, 516: Outer::Inner, 517: nested over a pointer (no name)
      hll::type_record(
          level, 0x40, 0,
          hll::join({u32_bytes(4), u16_bytes(0), plain(0), hll::name(level, 5, "Inner")})),
      hll::type_record(level, 0x43, 0, hll::join({Bytes{0}, plain(515), plain(512)})),
      hll::type_record(level, 0x43, 0, hll::join({Bytes{0}, plain(518), plain(512)})),
      hll::type_record(level, 0x7A, 0, hll::join({fid(0x74), hll::name(level, 0, "p")})),
  };
  HLL_Reader *reader = reader_of(level, types);
  ASSERT_NE(reader, nullptr);
  auto *base = type<Base_Class_Type>(reader, 514, type_base_class);
  ASSERT_NE(base, nullptr);
  // The record's own qualifier is 1, so without the fix-up the flags would not come out as 2.
  EXPECT_EQ(base->flags, 2u) << "bit 1 set, bit 0 cleared";
  auto *nested = type<Nested_Type>(reader, 516, type_nested_type);
  ASSERT_NE(nested, nullptr);
  // The record stores the inner type, 515, before the enclosing one, 512, while the name puts the
  // enclosing one first.
  EXPECT_STREQ(nested->qualified_name, "Outer::Inner");
  // Record 518 does carry the text "p", but a pointer supplies no name for this purpose. The
  // nested record is still returned, only its qualified name is null.
  auto *unnamed = type<Nested_Type>(reader, 517, type_nested_type);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->qualified_name, nullptr);
  EXPECT_EQ(reader->type_name({reader->type_table(), 517}), nullptr) << "asked again, still none";
}

// A virtual base found through the virtual table: virtual, through the table, its access and
// the distance before where the table pointer points as its offset.
TEST_F(HLL_Types_Test, VirtualBasesFoundThroughTheVirtualTable) {
  uint16_t level = 6;
  auto plain = [&](uint32_t i) { return hll::type_index(level, Index_Form::plain, i); };
  // Records 513 and 514 use code 0x44 and 515 uses 0x41 with the same field layout. The expected
  // difference in flags therefore comes from the code alone, and 515 is the ordinary base to
  // compare with.
  std::vector<Bytes> types{
      hll::type_record(
          level, 0x40, 0,
          hll::join({u32_bytes(4), u16_bytes(0), plain(0), hll::name(level, 5, "Base")})), // 512
      hll::type_record(level, 0x44, 0, hll::join({Bytes{2}, plain(512), hll::number(0x8B, 12)})),
      hll::type_record(level, 0x44, 0, hll::join({Bytes{1}, plain(512), hll::number(0x8B, 0)})),
      hll::type_record(level, 0x41, 0, hll::join({Bytes{2}, plain(512), hll::number(0x8B, 8)})),
  };
  HLL_Reader *reader = reader_of(level, types);
  ASSERT_NE(reader, nullptr);
  struct Case {
    uint32_t index, flags, offset, form;
  };
  // The offsets 12, 0 and 8 are all different, and 0 is included because a base with no distance
  // must still get both flags.
  for (const Case &c : {Case{513, base_virtual | base_through_table, 12, 2},
                        Case{514, base_virtual | base_through_table, 0, 1}, Case{515, 0, 8, 2}}) {
    SCOPED_TRACE(c.index);
    auto *base = type<Base_Class_Type>(reader, c.index, type_base_class);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->flags, c.flags);
    EXPECT_EQ(base->offset.value, c.offset);
    EXPECT_EQ(base->form, c.form);
    EXPECT_EQ(base->base_type.index, 512u);
  }
}

// Encodes one method symbol in which only the function type, the class and the name vary. The
// caller must add a record of code 2 after it, as the test below does, so that the next method
// becomes a sibling.
Bytes method(uint16_t level, uint32_t function_type, uint32_t class_type, const std::string &name) {
  Bytes body = hll::join(
      {u32_bytes(0x10), hll::type_index(level, Index_Form::symbol, function_type), u32_bytes(4),
       u16_bytes(0), u32_bytes(0), hll::type_index(level, Index_Form::symbol, class_type), Bytes{0},
       hll::name(level, 6, name)});
  return hll::symbol_record(level, 0x1A, body);
}

// "C::f const" takes the member function's entry; without " const" it keeps its own type.
TEST_F(HLL_Types_Test, MethodsMatchTheirMemberFunction) {
  uint16_t level = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(level, Index_Form::plain, i); };
  auto fid = [&](uint32_t i) { return hll::type_index(level, Index_Form::fid, i); };
  // The lookup path is laid out here: class 512 has the list 513, whose one element is member
  // function 514, named "f" and of type 515, the type both methods store.
  std::vector<Bytes> types{
      hll::type_record(
          level, 0x40, 0,
          hll::join({u32_bytes(4), u16_bytes(1), plain(513), hll::name(level, 5, "C")})), // 512
      hll::type_record(level, 0x7F, 1, fid(514)),                                         // 513
      hll::type_record(level, 0x45, 0x04,
                       hll::join({Bytes{0}, Bytes{0}, plain(515), hll::name(level, 5, "f")})),
      hll::type_record(level, 0x75, 0,
                       hll::join({u16_bytes(0), u16_bytes(0), fid(0x74), fid(0)})), // 515
  };
  // The two methods differ only in the " const" ending, so any difference in the type they end up
  // with comes from the name.
  Bytes symbols =
      hll::join({method(level, 515, 512, "C::f const"), hll::symbol_record(level, 2, {}),
                 method(level, 515, 512, "C::f"), hll::symbol_record(level, 2, {})});
  HLL_Reader *reader = reader_of(level, types, symbols);
  ASSERT_NE(reader, nullptr);
  Symbol_Node *first = reader->global_symbols();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next_sibling(), nullptr);
  auto *with_const = static_cast<Method_Record *>(first->record());
  auto *without = static_cast<Method_Record *>(first->next_sibling()->record());
  // The stored 515 has been replaced by 514.
  EXPECT_EQ(with_const->function_type.index, 514u) << "the member function's entry";
  EXPECT_EQ(without->function_type.index, 515u);
}

} // namespace

namespace {

// A unit without types reads them through its "$$HL04" companion, asking the
// companion for its table on each use, so a released companion reader leaves
// nothing dangling.
TEST_F(HLL_Types_Test, CompanionTypes) {
  uint16_t level = 4;
  Bytes types = hll::type_record(level, 0x57, 0, hll::join({u32_bytes(5), hll::name(4, 4, "t")}));
  Bytes symbols = hll::procedure(level, 0x01, 0, 4, "p");
  // The type record belongs to module 1, the companion, and module 2 has only symbols. Any type
  // that the second unit's reader returns must therefore come from the first.
  Module_Image *module =
      image_with_items({{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x40}}, "$$HL04", false)},
                        {0x103, 1, types},
                        {0x101, 2, pefix::hll_module(0, 0, 4, {{1, 0x40, 0x40}}, "u", false)},
                        {0x104, 2, symbols}});
  ASSERT_NE(module, nullptr);
  // The companion counts as a debug unit of its own, at position 0, and the unit that uses it
  // comes second.
  ASSERT_EQ(module->debug_units().count(), 2u);
  auto *shared = static_cast<Debug_Info *>(module->debug_units().at(0));
  auto *unit = static_cast<Debug_Info *>(module->debug_units().at(1));
  Debug_Reader *reader = unit->choose_reader();
  ASSERT_NE(reader, nullptr);
  Type_Record_Holder *entry = reader->type_at(512);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, shared->choose_reader()->type_at(512)) << "the companion's entry object";
  EXPECT_EQ(reader->type_table(), shared->choose_reader()->type_table());
  // The entry fetched above came from the reader released here, so from now on the test uses only
  // what it asks for again.
  shared->release_reader();
  Type_Record_Holder *again = reader->type_at(512);
  ASSERT_NE(again, nullptr) << "read again through the companion's new reader";
  EXPECT_EQ(static_cast<Sized_Name_Type *>(again->record())->value, 5u);
  // The end of the records is respected through the companion too: it has one record, so 513 gives
  // null.
  EXPECT_EQ(reader->type_at(513), nullptr);
}

} // namespace
