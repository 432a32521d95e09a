// Symbol objects over records with a distinct text in every text field,
// node-kind objects and result types.
#include "eval/node_kind.hpp"
#include "eval/result_type.hpp"
#include "eval/symbol_entry.hpp"
#include "readers/debug_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks symbol entries, node kinds and result types on their own, with no image or reader behind
// them. The symbol tests fill records on the stack, hand their address to a Symbol_Entry as an
// untyped pointer and compare what it answers; the kind stored in the record tells the layouts
// apart, so each test sets it through make_record first and keeps the record alive while the entry
// is used. The later tests build node kinds and result types directly and check identity, copied
// inputs and the answers for out-of-range values.
template <class Record> Record make_record(uint32_t kind) {
  Record record{};
  record.kind = kind;
  return record;
}

// A record of a kind with three texts, each a different one.
template <class Record> Record named(uint32_t kind) {
  Record record = make_record<Record>(kind);
  // The fields and the accessors cross over: name() is expected to return second_name, and
  // second_name() to return name. No check here expects the display text, so an entry that picked
  // display_name would fail.
  record.second_name = "after-kind";
  record.display_name = "display";
  record.name = "stored";
  return record;
}

TEST(Symbol_Entry, WithoutRecordEverythingIsEmpty) {
  Symbol_Entry entry(nullptr, nullptr);
  EXPECT_EQ(entry.name().str(), "");
  EXPECT_EQ(entry.second_name().str(), "");
  EXPECT_EQ(entry.first_number(), 0);
  EXPECT_EQ(entry.second_number(), 0);
  EXPECT_EQ(entry.extra_word(), 0u);
  EXPECT_EQ(entry.record(), nullptr);
}

TEST(Symbol_Entry, NamesByKind) {
  Procedure_Record p1 = named<Procedure_Record>(symbol_procedure);
  Procedure_Record p8 = named<Procedure_Record>(symbol_entry_point);
  Static_Variable_Record s3 = named<Static_Variable_Record>(symbol_static_variable);
  Static_Variable_Record s4 = named<Static_Variable_Record>(symbol_public);
  Method_Record m = named<Method_Record>(symbol_method);
  Offset_Variable_Record o = named<Offset_Variable_Record>(symbol_offset_variable);
  Named_Scope_Record n25 = named<Named_Scope_Record>(symbol_named_scope);
  Named_Index_Record n27 = named<Named_Index_Record>(symbol_named_index_record);
  Procedure_2_Record p29 = named<Procedure_2_Record>(symbol_procedure_2);
  Block_Record b0 = make_record<Block_Record>(symbol_block);
  b0.name = "after-kind";
  Frame_Variable_Record f2 = make_record<Frame_Variable_Record>(symbol_frame_variable);
  f2.name = "after-kind";
  Register_Variable_Record r6 = make_record<Register_Variable_Record>(symbol_register_variable);
  r6.name = "after-kind";
  r6.register_name = "register";
  Named_Type_Record t12 = make_record<Named_Type_Record>(symbol_udt);
  t12.name = "after-kind";
  Block_Record k30 = make_record<Block_Record>(30);
  k30.name = "after-kind";
  Index_Record i26 = make_record<Index_Record>(symbol_index_record);
  Pair_Record q28 = make_record<Pair_Record>(symbol_pair_record);
  // This record does carry a text, yet both names are expected empty for its kind.
  q28.name = "pair";
  Linked_Type_Record l24 = make_record<Linked_Type_Record>(symbol_linked_type);

  struct Case {
    const void *record;
    std::string name;
    std::string second_name;
  } cases[] = {
      {&p1, "after-kind", "stored"},
      {&p8, "after-kind", "stored"},
      {&s3, "after-kind", "stored"},
      {&s4, "after-kind", "stored"},
      {&m, "after-kind", "stored"},
      {&o, "after-kind", "stored"},
      {&n25, "after-kind", "stored"},
      {&n27, "after-kind", "stored"},
      {&p29, "after-kind", "stored"},
      {&b0, "after-kind", "after-kind"},
      {&f2, "after-kind", "after-kind"},
      {&r6, "after-kind", "after-kind"},
      {&t12, "after-kind", "after-kind"},
      {&k30, "after-kind", "after-kind"},
      // Kinds without a text after the kind.
      {&i26, "", ""},
      {&q28, "", ""},
      {&l24, "", ""},
  };
  for (const Case &c : cases) {
    Symbol_Entry entry(c.record, nullptr);
    // Reading the kind through a plain uint32_t pointer relies on kind being the first member of
    // every record type in the table.
    uint32_t kind = *static_cast<const uint32_t *>(c.record);
    EXPECT_EQ(entry.name().str(), c.name) << "kind " << kind;
    EXPECT_EQ(entry.second_name().str(), c.second_name) << "kind " << kind;
  }
}

// A known kind whose texts are still null from make_record must give empty strings. One record has
// two texts and the other has one, so both ways of answering are run.
TEST(Symbol_Entry, NullTextsGiveEmptyTexts) {
  Procedure_Record p = make_record<Procedure_Record>(symbol_procedure);
  Block_Record b = make_record<Block_Record>(symbol_block);
  for (const void *record : {static_cast<const void *>(&p), static_cast<const void *>(&b)}) {
    Symbol_Entry entry(record, nullptr);
    EXPECT_EQ(entry.name().str(), "");
    EXPECT_EQ(entry.second_name().str(), "");
  }
}

TEST(Symbol_Entry, NumbersByKind) {
  Named_Scope_Record n25 = make_record<Named_Scope_Record>(symbol_named_scope);
  n25.value = 0x1234;
  Index_Record i26 = make_record<Index_Record>(symbol_index_record);
  i26.index = 0x2345;
  Named_Index_Record n27 = make_record<Named_Index_Record>(symbol_named_index_record);
  n27.index = 0x3456;
  Pair_Record q28 = make_record<Pair_Record>(symbol_pair_record);
  q28.first = 0x4567;
  q28.second = 0x5678;
  Block_Record b0 = make_record<Block_Record>(symbol_block);
  b0.segment = 0x9999;
  struct Case {
    const void *record;
    uint16_t first;
    uint16_t second;
  } cases[] = {
      {&n25, 0x1234, 0}, {&i26, 0, 0x2345}, {&n27, 0, 0x3456}, {&q28, 0x4567, 0x5678}, {&b0, 0, 0}};
  for (const Case &c : cases) {
    Symbol_Entry entry(c.record, nullptr);
    EXPECT_EQ(entry.first_number(), c.first);
    EXPECT_EQ(entry.second_number(), c.second);
  }
}

TEST(Symbol_Entry, OwnerRecordAndIdentity) {
  Block_Record b = make_record<Block_Record>(symbol_block);
  // The cast only yields a distinct non-null address. The test compares it and does not use it as
  // a Scope_Node.
  auto *owner = reinterpret_cast<Scope_Node *>(&b);
  Symbol_Entry one(&b, owner);
  Symbol_Entry two(&b, owner);
  EXPECT_EQ(one.owner(), owner);
  EXPECT_EQ(one.record(), &b);
  EXPECT_TRUE(one.equals(one));
  // The same record and the same owner are not enough to be equal: each entry equals only itself.
  EXPECT_FALSE(one.equals(two));
  EXPECT_TRUE(one.differs(two));
  EXPECT_FALSE(one.differs(one));
}

TEST(Node_Kind, DowncastsAnswerOnlyTheirOwnClass) {
  Scalar_Node_Kind scalar;
  Pointer_Node_Kind pointer;
  Struct_Node_Kind structure(3);
  Array_Node_Kind array(10, 1);
  Class_Node_Kind klass("C", 1, 2, DbgTypeId{});
  Node_Kind *all[] = {&scalar, &pointer, &structure, &array, &klass};
  // Each of the five nodes goes through all five downcasts, and in each of the 25 checks the
  // answer is non-null just when the class matches.
  for (Node_Kind *node : all) {
    EXPECT_EQ(node->as_scalar() != nullptr, node == &scalar);
    EXPECT_EQ(node->as_pointer() != nullptr, node == &pointer);
    EXPECT_EQ(node->as_struct() != nullptr, node == &structure);
    EXPECT_EQ(node->as_array() != nullptr, node == &array);
    EXPECT_EQ(node->as_class() != nullptr, node == &klass);
  }
  EXPECT_EQ(scalar.as_scalar(), &scalar);
  EXPECT_EQ(klass.as_class(), &klass);
  EXPECT_EQ(scalar.kind(), 0);
  EXPECT_EQ(pointer.kind(), 1);
  EXPECT_EQ(structure.kind(), 2);
  EXPECT_EQ(array.kind(), 3);
  EXPECT_EQ(klass.kind(), 4);
  EXPECT_EQ(structure.member_count(), 3u);
  EXPECT_EQ(array.element_count(), 10u);
  EXPECT_EQ(array.first_index(), 1u);
}

TEST(Node_Kind, EqualsIsIdentity) {
  Struct_Node_Kind a(3);
  Struct_Node_Kind b(3);
  EXPECT_TRUE(a.equals(a));
  EXPECT_FALSE(a.equals(b));
  EXPECT_TRUE(a.differs(b));
  EXPECT_FALSE(b.differs(b));
}

TEST(Node_Kind, ClassNodeKeepsItsOwnName) {
  std::string evaluator_text = "Base";
  DbgTypeId type;
  // A made-up address: the test compares the pointer and does not follow it.
  type.table = reinterpret_cast<Reader_Type_Table *>(0x10);
  type.index = 77;
  Class_Node_Kind klass(evaluator_text.c_str(), 2, 5, type);
  // The evaluator reuses its text at its next call.
  evaluator_text = "Other";
  // evaluator_text has changed by now, so a node that had kept the pointer from c_str() could no
  // longer be relied on to answer Base.
  EXPECT_EQ(klass.name().str(), "Base");
  EXPECT_EQ(klass.base_count(), 2u);
  EXPECT_EQ(klass.member_count(), 5u);
  EXPECT_EQ(klass.class_type()->table, type.table);
  EXPECT_EQ(klass.class_type()->index, 77u);
  EXPECT_EQ(klass.flags(), 0);
  klass.set_flags(0xC0);
  EXPECT_EQ(klass.flags(), 0xC0);
  Class_Node_Kind unnamed(nullptr, 0, 0, DbgTypeId{});
  EXPECT_EQ(unnamed.name().str(), "");
}

TEST(Node_Kind, OwnersDeleteByKind) {
  // The sanitizer build reports a leak or a mismatched delete here.
  Node_Kind *made[] = {new Scalar_Node_Kind(), new Pointer_Node_Kind(), new Struct_Node_Kind(1),
                       new Array_Node_Kind(2, 0), new Class_Node_Kind("x", 0, 0, DbgTypeId{})};
  // The array holds base pointers, so delete_node_kind has to find the class itself before it
  // frees the node. Null must be accepted as well.
  for (Node_Kind *node : made)
    delete_node_kind(node);
  delete_node_kind(nullptr);
}

TEST(Result_Type, DefaultObject) {
  Result_Type type;
  EXPECT_EQ(type.representations(), std::vector<uint8_t>{0});
  EXPECT_EQ(type.kinds(), std::vector<uint8_t>{0});
  EXPECT_EQ(type.default_index(), 0u);
  EXPECT_EQ(type.count(), 1u);
  EXPECT_TRUE(type.node_kinds().empty());
  EXPECT_EQ(type.default_kind(), 0);
  EXPECT_EQ(type.default_rep(), 0);
  EXPECT_EQ(type.type_name().str(), "0");
}

TEST(Result_Type, DefaultIndexOutOfRangeIsZero) {
  for (int32_t index : {5, 4, -1}) {
    // With four representations the valid indexes are 0 to 3. So 4, the first one past the end, 5
    // and -1 all fall back to position 0, whose representation is 3.
    Result_Type type({3, 4, 6, 7}, {0, 1, 2, 3}, index, "t");
    EXPECT_EQ(type.default_index(), 0u) << index;
    EXPECT_EQ(type.default_rep(), 3);
  }
  Result_Type in_range({3, 4, 6, 7}, {0, 1, 2, 3}, 3, "t");
  EXPECT_EQ(in_range.default_rep(), 7);
  EXPECT_EQ(in_range.default_kind(), 3);
}

TEST(Result_Type, DistinctKindsAndKindLookup) {
  Result_Type type({3, 4, 6}, {0, 0, 1}, 0, "int");
  EXPECT_EQ(type.node_kinds(), (std::vector<uint8_t>{0, 1}));
  Result_Type spread({1, 2, 3, 4, 5}, {2, 0, 2, 1, 0}, 0, "x");
  // The kinds come out without repeats in the order they first appear: 2, 0, 2, 1, 0 gives 2, 0,
  // 1, not a sorted list.
  EXPECT_EQ(spread.node_kinds(), (std::vector<uint8_t>{2, 0, 1}));
  // The first position of a code counts.
  Result_Type twice({3, 4, 3}, {0, 1, 4}, 0, "y");
  // Code 3 stands at positions 0 and 2 with kinds 0 and 4; the answer is 0, from position 0.
  EXPECT_EQ(twice.kind_of(3), 0);
  EXPECT_EQ(twice.kind_of(4), 1);
  // A code that is not in the list answers 5, a value that matches none of the node classes above,
  // whose kinds run from 0 to 4.
  EXPECT_EQ(twice.kind_of(9), 5);
  EXPECT_EQ(type.type_name().str(), "int");
}

TEST(Result_Type, KeepsItsOwnLists) {
  std::vector<uint8_t> reps{3, 4};
  std::vector<uint8_t> kinds{0, 1};
  IString name("n");
  Result_Type type(reps, kinds, 1, name);
  reps[1] = 9;
  kinds[1] = 3;
  name = IString("m");
  EXPECT_EQ(type.representations(), (std::vector<uint8_t>{3, 4}));
  // Had the type shared the caller's lists, code 4 would have been overwritten by 9 and this
  // lookup would miss.
  EXPECT_EQ(type.kind_of(4), 1);
  EXPECT_EQ(type.type_name().str(), "n");
  EXPECT_TRUE(type.equals(type));
  Result_Type other;
  EXPECT_TRUE(type.differs(other));
}

} // namespace
