// CodeView type records built into the engine's type model: classes with
// their member lists and member entries, structures, enumerations, pointers
// and the other leaves.
#include "codeview_fixture.hpp"
#include "readers/record_holder.hpp"
#include "readers/type_records.hpp"

#include <cstring>

namespace {

using pefix::Bytes;

// Null and empty mean different things in these records: C has no second_name at all, while D's
// static member has a name that is empty.
std::string codeviewTypesText(const char *value) { return value == nullptr ? "(none)" : value; }

class CodeView_Types_Test : public CodeView_Fixture {
protected:
  // Runs after t is constructed, so the indices the tests take from t match the bytes stored here.
  // The one public, "C::s", exists to give the static member s of class C a linkage name; class D
  // has no such public.
  void SetUp() override {
    CodeView_Fixture::SetUp();
    globals.types = t.types.bytes();
    cv::Records p(false);
    p.add(0x1009, cv::public32(0, 0x10, 1, "C::s"));
    globals.publics = cv::global_table(p);
    unit.symbols = cv::Records(true).bytes;
  }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. Each test
  // therefore checks the returned reader for null itself.
  Debug_Reader *read() {
    EXPECT_NE(image_with("NB11", {unit}, globals), nullptr);
    return reader(0);
  }
  // The cast is unchecked, so Record has to fit the leaf at that index. A missing type is recorded
  // as a failure and returned as null, which the caller must stop on before reading fields.
  template <class Record> Record *type(Debug_Reader *r, uint32_t index) {
    Type_Record_Holder *held = r->type_at(index);
    EXPECT_NE(held, nullptr) << std::hex << index;
    return held == nullptr ? nullptr : static_cast<Record *>(held->record());
  }
  static uint32_t kind(void *record) {
    uint32_t value;
    std::memcpy(&value, record, sizeof value);
    return value;
  }

  CV_Unit unit;
  CV_Globals globals;
  Sample_Types t;
};

TEST_F(CodeView_Types_Test, ClassMembersAfterAnOverloadedMethod) {
  Debug_Reader *r = read();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->language(), 2u);
  auto *c = type<Class_Type>(r, t.class_c);
  ASSERT_NE(c, nullptr);
  // The order matters: the language was 2 above and changes to 3 because fetching class C built a
  // class record.
  EXPECT_EQ(r->language(), 3u) << "a class was read";
  EXPECT_EQ(c->kind, type_class_type);
  // The count stays as the class gives it, with the overloaded method taken once: 1 method, 4
  // members and 1 base make 6. The list below has 7 elements, since each overload gets an entry of
  // its own.
  EXPECT_EQ(c->item_count, 6u);
  EXPECT_EQ(c->byte_size, 8u);
  EXPECT_EQ(codeviewTypesText(c->name), "C");
  EXPECT_EQ(codeviewTypesText(c->display_name), "C");
  EXPECT_EQ(c->second_name, nullptr);
  EXPECT_EQ(c->item_list.table, r->type_table());
  EXPECT_EQ(c->item_list.index, t.class_fields);

  auto *list = type<List_Type>(r, t.class_fields);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->form, 3u);
  std::vector<void *> members;
  // An element holds a type reference and not the member itself, so each member takes another
  // type_at call. The order is that of the field list, and the fixed positions used below depend
  // on it.
  for (auto *e = static_cast<Type_List_Element *>(list->first); e != nullptr; e = e->next) {
    EXPECT_EQ(e->type.table, r->type_table());
    Type_Record_Holder *held = r->type_at(e->type.index);
    members.push_back(held == nullptr ? nullptr : held->record());
  }
  ASSERT_EQ(members.size(), 7u) << "two method entries, four members, a base";
  EXPECT_EQ(kind(members[0]), type_member_function);
  EXPECT_EQ(kind(members[1]), type_member_function);

  auto *a = static_cast<Data_Member_Type *>(members[2]);
  ASSERT_EQ(a->kind, type_data_member);
  EXPECT_EQ(codeviewTypesText(a->second_name), "a");
  EXPECT_EQ(a->flags, 0u);
  // The form field carries the access: 0 for private, 1 for protected and 2 for public, each of
  // which occurs once among a, b and s.
  EXPECT_EQ(a->form, 2u) << "public";
  EXPECT_EQ(a->member_type.table, nullptr);
  EXPECT_EQ(a->member_type.index, 0x82u);
  EXPECT_EQ(a->offset.value, 0u);
  // The flag is 0 for the value 0 and 1 for the value 4, so it does not simply mean "not
  // negative".
  EXPECT_EQ(a->offset.non_negative, 0u);
  auto *b = static_cast<Data_Member_Type *>(members[3]);
  EXPECT_EQ(codeviewTypesText(b->second_name), "b");
  EXPECT_EQ(b->form, 0u) << "private";
  EXPECT_EQ(b->offset.value, 4u);
  EXPECT_EQ(b->offset.non_negative, 1u);
  EXPECT_EQ(b->member_type.index, 0xA2u);
  auto *s = static_cast<Data_Member_Type *>(members[4]);
  EXPECT_EQ(s->flags, 1u);
  EXPECT_EQ(s->form, 1u) << "protected";
  // The linkage name is found by looking up class and member joined as "C::s" among the publics.
  // second_name keeps the bare member name.
  EXPECT_EQ(codeviewTypesText(s->name), "C::s") << "the linkage name of the public";
  EXPECT_EQ(codeviewTypesText(s->second_name), "s");
  auto *n = static_cast<Nested_Type *>(members[5]);
  ASSERT_EQ(n->kind, type_nested_type);
  EXPECT_EQ(n->member_type.index, 0x1006u);
  EXPECT_EQ(n->enclosing_type.table, r->type_table());
  // A member refers back to the class it was built for, so its record can't serve two classes even
  // when they name the same field list.
  EXPECT_EQ(n->enclosing_type.index, t.class_c);
  auto *base = static_cast<Base_Class_Type *>(members[6]);
  ASSERT_EQ(base->kind, type_base_class);
  EXPECT_EQ(base->flags, 1u) << "virtual method property 1";
  EXPECT_EQ(base->base_type.index, 0x1007u);
}

TEST_F(CodeView_Types_Test, TwoClassesShareOneFieldList) {
  Debug_Reader *r = read();
  ASSERT_NE(r, nullptr);
  auto *c = type<Class_Type>(r, t.class_c);
  auto *d = type<Class_Type>(r, t.class_d);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(c->item_list.index, t.class_fields);
  // C is read first and keeps the real index of the field list. D needs members of its own, which
  // go under an index beyond the file's types so that they can't collide with one.
  EXPECT_GT(d->item_list.index, t.forward) << "a new index past every real type";
  auto *list = type<List_Type>(r, d->item_list.index);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->form, 3u);
  auto *first = static_cast<Type_List_Element *>(list->first);
  // Four steps on from the first element lead past the two method entries, a and b, to s.
  auto *s = first->next->next->next->next;
  auto *member = type<Data_Member_Type>(r, s->type.index);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(codeviewTypesText(member->name), "") << "no public D::s";
  EXPECT_EQ(r->type_at(t.class_c), r->type_at(t.class_c));
}

TEST_F(CodeView_Types_Test, StructuresAndTheirNames) {
  Debug_Reader *r = read();
  ASSERT_NE(r, nullptr);
  auto *x = type<Structure_Type>(r, t.unnamed);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->kind, type_structure);
  // The name is dropped when its last part is exactly "__unnamed". The structure below,
  // "__unnamedX", merely starts that way and keeps its name.
  EXPECT_EQ(x->name, nullptr) << "x::__unnamed names nothing";
  EXPECT_EQ(x->flags, 1u) << "packed";
  EXPECT_EQ(x->member_count, 3u);
  EXPECT_EQ(x->byte_size, 8u);
  EXPECT_EQ(x->member_type_list.index, t.structure_fields);
  auto *y = type<Structure_Type>(r, t.named);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(codeviewTypesText(y->name), "__unnamedX");
  EXPECT_EQ(y->flags, 0u);
  EXPECT_NE(x->member_name_list.index, y->member_name_list.index);
  // A structure has its members in two lists, one of types and one of names with offsets, where a
  // class has a single item list.
  auto *list = type<List_Type>(r, x->member_name_list.index);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->form, 1u);
  std::vector<std::string> rows;
  for (auto *e = static_cast<Value_List_Element *>(list->first); e != nullptr; e = e->next)
    rows.push_back(codeviewTypesText(e->name) + "=" + std::to_string(e->value.value) + "/" +
                   std::to_string(e->value.non_negative));
  // 9029 is 0x2345, what remains of a wider offset once the upper bits are cut, so a member far
  // into a large structure does not show its full offset.
  EXPECT_EQ(rows, (std::vector<std::string>{"m0=0/0", "mx=9029/1", "om=0/0"}))
      << "the low 16 bits of an offset";
}

TEST_F(CodeView_Types_Test, EnumerationsWithNegativeValues) {
  Debug_Reader *r = read();
  ASSERT_NE(r, nullptr);
  auto *e = type<Enumeration_Type>(r, t.enumeration);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(codeviewTypesText(e->name), "E");
  EXPECT_EQ(e->element_type.index, 0x82u);
  EXPECT_EQ(e->enumerator_list.index, t.enumerators);
  EXPECT_EQ(e->low.value, 0u);
  // The bounds count positions and not values: four enumerators give 0 to 3, though the values run
  // from -70000 to 7. With no enumerators, 0 - 1 wraps to 0xFFFFFFFF, as checked at the end of
  // this test.
  EXPECT_EQ(e->high.value, 3u);
  auto *list = type<List_Type>(r, t.enumerators);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->form, 2u);
  std::vector<std::string> rows;
  for (auto *v = static_cast<Value_List_Element *>(list->first); v != nullptr; v = v->next)
    rows.push_back(codeviewTypesText(v->name) + "=" +
                   std::to_string(static_cast<int32_t>(v->value.value)));
  // The values are stored unsigned and cast back to show their sign. -5 fits in 8 bits, -300 needs
  // 16 and -70000 needs 32, so sign extension is checked for several widths.
  EXPECT_EQ(rows, (std::vector<std::string>{"c=-5", "s=-300", "l=-70000", "seven=7"}));
  auto *empty = type<Enumeration_Type>(r, t.empty_enumeration);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->high.value, 0xFFFFFFFFu);
}

TEST_F(CodeView_Types_Test, OtherLeaves) {
  Debug_Reader *r = read();
  ASSERT_NE(r, nullptr);
  std::vector<uint32_t> flags;
  for (uint32_t index : t.pointers) {
    auto *p = type<Pointer_Type>(r, index);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->target_type.index, t.class_c);
    EXPECT_EQ(p->name, nullptr);
    flags.push_back(p->flags);
  }
  // The order follows t.pointers, so the expected flags have to move with any change to that
  // array.
  EXPECT_EQ(flags, (std::vector<uint32_t>{1, 3, 2, 0}));
  auto *p = type<Pointer_Type>(r, t.based);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(codeviewTypesText(p->name), "seg_base");
  auto *u = type<User_Type>(r, t.modifier);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->kind, type_user_type);
  EXPECT_EQ(u->target_type.index, t.class_c);
  auto *a = type<Array_Type>(r, t.array);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->byte_size, 40u);
  EXPECT_EQ(a->element_type.index, 0x82u);
  // 0x86 is the engine's code for primitive 0x0075, so the index type went through the same
  // translation as the element type.
  EXPECT_EQ(a->index_type.index, 0x86u);
  EXPECT_EQ(codeviewTypesText(a->name), "");
  auto *bits = type<Bit_Field_Type>(r, t.bit_field);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->flags, 8u);
  EXPECT_EQ(bits->bit_offset, 5u);
  EXPECT_EQ(bits->bit_length.value, 3u);
  std::vector<uint32_t> procedure_flags;
  for (uint32_t index : t.procedures) {
    auto *proc = type<Procedure_Type>(r, index);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->parameter_count, 2u);
    EXPECT_EQ(proc->max_parameters, 2u);
    EXPECT_EQ(proc->parameter_list.index, t.arguments);
    procedure_flags.push_back(proc->flags);
  }
  EXPECT_EQ(procedure_flags, (std::vector<uint32_t>{0x07, 0x0F, 0x0D}));
  auto *list = type<List_Type>(r, t.arguments);
  ASSERT_NE(list, nullptr);
  // The form tells which element type to walk the list with: 1 and 2 hold Value_List_Element, 3
  // holds Type_List_Element and 4 holds Flagged_Type_Element. The casts check nothing, so a wrong
  // pairing reads the wrong fields.
  EXPECT_EQ(list->form, 4u);
  std::vector<uint32_t> argument_types;
  for (auto *e = static_cast<Flagged_Type_Element *>(list->first); e != nullptr; e = e->next)
    argument_types.push_back(e->type.index);
  EXPECT_EQ(argument_types, (std::vector<uint32_t>{0x82, 0xA2}));
  auto *mf = type<Member_Function_Type>(r, t.member_function);
  ASSERT_NE(mf, nullptr);
  // In this record function_type leads to the argument list and not to a procedure type.
  EXPECT_EQ(mf->function_type.index, t.arguments);
  EXPECT_EQ(mf->reserved, 0x1004u) << "the class index, untranslated";
  // The index is a valid one, so a null from type_at can mean an unsupported leaf as well as an
  // index out of range. Callers have to allow for both.
  EXPECT_EQ(r->type_at(t.shape), nullptr) << "a leaf the reader does not build";
  EXPECT_EQ(r->type_at(t.method_list), nullptr);
  auto *fwd = type<Class_Type>(r, t.forward);
  ASSERT_NE(fwd, nullptr);
  // A forward reference still gets a class record, but one without an item list, so the table must
  // be checked before the list is followed.
  EXPECT_EQ(fwd->item_list.table, nullptr) << "a t.forward reference keeps index 0";
}

} // namespace
