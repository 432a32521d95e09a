// Value trees as a monitor window expands them: nodes, offsets, representations and texts.
#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/eval_scope.h"
#include "eval/tree_nodes.h"
#include "eval_fixture.h"

#include <string>

namespace orx::cx {
namespace {

class CxTrees : public EvalTest {
protected:
  void SetUp() override {
    EvalTest::SetUp();
    resetDefaultRepresentations();
    scope.context = context();
  }
  void TearDown() override {
    for (TreeNodeInfo n : nodes)
      DbgFreeTreeNodeInfo(n);
    EvalTest::TearDown();
  }
  DbgTypeId list(uint32_t form, void *first) {
    List_Type l;
    l.form = form;
    l.first = first;
    return engine.addType(l);
  }
  // A located result of TYPE at ADDRESS.
  void locate(DbgTypeId type, uint32_t address) {
    item.typeId = type;
    item.valueClass = 1;
    item.address = address;
    item.resultCode = 32;
    item.scope = &scope;
  }
  TreeNodeInfo root() {
    TreeNodeInfo r = nullptr;
    EXPECT_EQ(DbgBuildRootNodeInfo(info(), &r), 14);
    nodes.push_back(r);
    return r;
  }
  TreeNodeInfo keep(TreeNodeInfo n) {
    nodes.push_back(n);
    return n;
  }
  TypeResultInfo info() { return reinterpret_cast<TypeResultInfo>(&item); }
  EvalResultInfo result() { return reinterpret_cast<EvalResultInfo>(&item); }
  std::string format(TreeNodeInfo n, uint16_t rep, uint16_t expect = 38) {
    const char *text = nullptr;
    EXPECT_EQ(DbgFormatTreeValue(n, rep, result(), &text), expect);
    return text != nullptr ? text : "(none)";
  }

  EvalScope scope;
  ValueStackItem item;
  std::vector<TreeNodeInfo> nodes;
};

// An array of no known bound (a flexible array member) has no elements to show: it is shown by
// its address, a member's or a result's typed by its dimensions; one of characters shows its
// string first. An array of known bound is an array.
TEST_F(CxTrees, AnArrayOfNoKnownBoundIsShownByItsAddress) {
  engine.poke(0x3000, {'a', 'b', 0});
  const auto defaultOf = [&](TreeNodeInfo r, uint16_t *kind) {
    uint16_t count = 0, position = 0;
    const uint16_t *kinds = nullptr, *reps = nullptr;
    EXPECT_EQ(DbgQueryResultType(info(), r, &count, &kinds, &reps, &position, nullptr), 16);
    *kind = count != 0 ? kinds[position] : 99;
    return count != 0 ? reps[position] : uint16_t{0};
  };
  Array_Type open;
  open.element_type = primitiveType(codeLong);
  locate(engine.addType(open), 0x3000);
  uint16_t kind = 0;
  TreeNodeInfo r = root();
  uint16_t rep = defaultOf(r, &kind);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(format(r, rep), "0x00003000");
  open.element_type = primitiveType(codeChar);
  locate(engine.addType(open), 0x3000);
  r = root();
  rep = defaultOf(r, &kind);
  EXPECT_EQ(format(r, rep), "\"ab\"");
  locate(primitiveType(codeLong), 0x3000);
  item.isArray = 1;
  item.setTypeText("A0_i");
  r = root();
  rep = defaultOf(r, &kind);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(format(r, rep), "0x00003000");
  Array_Type three;
  three.byte_size = 12;
  three.element_type = primitiveType(codeLong);
  locate(engine.addType(three), 0x3000);
  item.isArray = 0;
  item.typeText.reset();
  defaultOf(root(), &kind);
  EXPECT_EQ(kind, 3u) << "an array of known bound";
}

TEST_F(CxTrees, ArrayOfSeveralDimensionsByItsTypeText) {
  locate(primitiveType(codeLong), 0x3000);
  item.isArray = 1;
  item.setTypeText("A3_A4_i");
  TreeNodeInfo r = root();
  uint32_t count = 0, low = 9;
  ASSERT_EQ(DbgQueryArrayInfo(info(), r, &count, &low), 20);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(low, 0u);
  TreeNodeInfo second = nullptr;
  ASSERT_EQ(DbgQueryArrayElementInfo(info(), r, 2, &second), 26);
  keep(second);
  EXPECT_EQ(second->offset, 16u);
  EXPECT_EQ(second->dimsText, "A4_i");
  ASSERT_EQ(DbgQueryArrayInfo(info(), second, &count, &low), 20);
  EXPECT_EQ(count, 4u);
  for (uint32_t n = 1; n <= 4; ++n) {
    TreeNodeInfo e = nullptr;
    ASSERT_EQ(DbgQueryArrayElementInfo(info(), second, n, &e), 26);
    keep(e);
    EXPECT_EQ(e->offset, 4 * (n - 1));
    EXPECT_TRUE(e->dimsText.empty());
  }
  // a[1][2] lives at 16 + 8 bytes into the array.
  engine.poke(0x3000 + 24, {0x2a, 0, 0, 0});
  EXPECT_EQ(format(second->lastChild->prev, 2), "42");
  TreeNodeInfo none = nullptr;
  EXPECT_EQ(DbgQueryArrayElementInfo(info(), second->firstChild, 1, &none), 27);
  EXPECT_EQ(none, nullptr);
}

// A char array that is not expanded is shown by its address: its string, its address in
// hexadecimal, not its first bytes taken for one.
TEST_F(CxTrees, AnUnexpandedCharArrayShowsItsString) {
  Array_Type a;
  a.byte_size = 8;
  a.element_type = primitiveType(codeChar);
  locate(engine.addType(a), 0x3000);
  engine.poke(0x3000, {'h', 'e', 'l', 'l', 'o', 0, 0, 0});
  TreeNodeInfo r = root();
  EXPECT_EQ(format(r, 6), "\"hello\"");
  EXPECT_EQ(format(r, 9), "0x00003000");
}

TEST_F(CxTrees, ChildNamesAsExpressions) {
  EXPECT_STREQ(DbgArrayElementFullName(nullptr, nullptr, "a", 1), "a[0]");
  EXPECT_STREQ(DbgArrayElementFullName(nullptr, nullptr, "m[2]", 10), "m[2][9]");
  EXPECT_STREQ(DbgClassMemberFullName(nullptr, nullptr, "s", "x"), "s.x");
  EXPECT_STREQ(DbgQualifiedMemberName(nullptr, nullptr, "p->q", "y"), "p->q.y");
  EXPECT_STREQ(DbgBaseClassFullName(nullptr, nullptr, "d", "Base"), "((Base &)d)");
  EXPECT_STREQ(DbgPointeeFullName(nullptr, nullptr, "p"), "*p");
  EXPECT_STREQ(DbgParenthesize("a+b"), "(a+b)");
  EXPECT_EQ(DbgClassMemberFullName(nullptr, nullptr, nullptr, "x"), nullptr);
  EXPECT_EQ(DbgArrayElementFullName(nullptr, nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(DbgPointeeFullName(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(CxTrees, TypeClassesAndTheirRepresentations) {
  uint32_t count = 0;
  const uint32_t *classes = nullptr;
  ASSERT_EQ(DbgQueryTypes(&count, &classes, 1), 50);
  EXPECT_EQ(std::vector<uint32_t>(classes, classes + count),
            (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(DbgQueryTypes(&count, &classes, 2), 50);
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(classes[7], 15u);
  const uint32_t *reps = nullptr;
  ASSERT_EQ(DbgQueryTypeRepresentations(7, &count, &reps), 52);
  EXPECT_EQ(std::vector<uint32_t>(reps, reps + count), (std::vector<uint32_t>{6, 11, 9, 10}));
  EXPECT_EQ(DbgQueryTypeRepresentations(8, &count, &reps), 53);
  EXPECT_EQ(count, 0u);

  EXPECT_EQ(setDefaultRepresentation(2, 9), 55);
  DbgSetDefaultRep(2, 9);
  EXPECT_EQ(evalState().defaultRep[2], 8u) << "not a floating representation";
  EXPECT_EQ(setDefaultRepresentation(2, 1), 54);
  EXPECT_EQ(evalState().defaultRep[2], 1u);
  const struct {
    uint16_t rep;
    uint32_t noBase, noClass;
  } display[] = {{13, 1, 0}, {14, 0, 1}, {15, 1, 1}, {12, 0, 0}};
  for (const auto &d : display) {
    EXPECT_EQ(setDefaultRepresentation(15, d.rep), 54);
    EXPECT_EQ(evalState().noBase, d.noBase) << d.rep;
    EXPECT_EQ(evalState().noClass, d.noClass) << d.rep;
  }
}

TEST_F(CxTrees, ResultTypeOffersByKind) {
  const DbgTypeId charPointer = primitiveType(codeChar | nearPointerBit);
  const struct {
    DbgTypeId type;
    std::vector<uint16_t> kinds, reps;
    uint16_t position;
  } cases[] = {
      {primitiveType(codeChar), {0, 0, 0}, {5, 2, 1}, 0},
      {primitiveType(codeLong), {0, 0}, {2, 1}, 0},
      {primitiveType(codeDouble), {0, 0}, {8, 1}, 0},
      {charPointer, {0, 1, 1}, {6, 9, 10}, 0},
      {primitiveType(codeLong | nearPointerBit), {1, 1}, {9, 10}, 0},
  };
  for (const auto &c : cases) {
    locate(c.type, 0x3000);
    TreeNodeInfo r = root();
    uint16_t count = 0, position = 9;
    const uint16_t *kinds = nullptr, *reps = nullptr;
    const char *name = nullptr;
    ASSERT_EQ(DbgQueryResultType(info(), r, &count, &kinds, &reps, &position, &name), 16)
        << c.type.index;
    EXPECT_EQ(std::vector<uint16_t>(kinds, kinds + count), c.kinds) << c.type.index;
    EXPECT_EQ(std::vector<uint16_t>(reps, reps + count), c.reps) << c.type.index;
    EXPECT_EQ(position, c.position) << c.type.index;
    EXPECT_NE(name, nullptr);
  }
  // A default chosen by the user moves the position.
  DbgSetDefaultRep(3, 1);
  locate(primitiveType(codeLong), 0x3000);
  uint16_t count = 0, position = 0;
  const uint16_t *kinds = nullptr, *reps = nullptr;
  ASSERT_EQ(DbgQueryResultType(info(), root(), &count, &kinds, &reps, &position, nullptr), 16);
  EXPECT_EQ(position, 1u);
  locate(primitiveType(codeVoid), 0x3000);
  EXPECT_EQ(DbgQueryResultType(info(), root(), &count, &kinds, &reps, &position, nullptr), 17);
}

class CxClassTrees : public CxTrees {
protected:
  void SetUp() override {
    CxTrees::SetUp();
    Class_Type b;
    b.name = engine.text("Base");
    b.display_name = engine.text("Base");
    b.byte_size = 4;
    base = engine.addType(b);
    Base_Class_Type bc;
    bc.base_type = base;
    bc.offset = {0, 1};
    Data_Member_Type x;
    x.member_type = primitiveType(codeLong);
    x.offset = {4, 1};
    x.second_name = engine.text("x");
    Data_Member_Type inner;
    inner.member_type = base;
    inner.offset = {8, 1};
    inner.second_name = engine.text("inner");
    Data_Member_Type hidden;
    hidden.flags = 2;
    hidden.member_type = primitiveType(codeLong);
    hidden.second_name = engine.text("hidden");
    elements[3].type = engine.addType(hidden);
    elements[2].type = engine.addType(inner);
    elements[1].type = engine.addType(x);
    elements[0].type = engine.addType(bc);
    for (int i = 0; i < 3; ++i)
      elements[i].next = &elements[i + 1];
    Class_Type d;
    d.name = engine.text("Derived");
    d.byte_size = 12;
    d.item_list = list(3, &elements[0]);
    derived = engine.addType(d);
  }
  uint16_t classInfo(TreeNodeInfo n, uint32_t *members, uint32_t *bases) {
    const char *name = nullptr;
    DbgTypeId type;
    return DbgQueryClassInfo(info(), n, members, bases, &name, &type);
  }
  Type_List_Element elements[4];
  DbgTypeId base, derived;
};

TEST_F(CxClassTrees, MembersAndBasesWithTheirValues) {
  locate(derived, 0x5000);
  engine.poke(0x5000, {1, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0});
  TreeNodeInfo r = root();
  uint32_t members = 0, bases = 0;
  ASSERT_EQ(classInfo(r, &members, &bases), 22);
  EXPECT_EQ(members, 2u) << "a member of flag 2 is not listed";
  EXPECT_EQ(bases, 1u);
  TreeNodeInfo x = nullptr;
  const char *name = nullptr;
  ASSERT_EQ(DbgQueryClassMemberInfo(info(), r, 1, &x, &name), 28);
  keep(x);
  EXPECT_STREQ(name, "x");
  EXPECT_EQ(x->offset, 4u);
  EXPECT_EQ(format(x, 2), "7");
  EXPECT_EQ(format(x, 1), "0x00000007");
  uint32_t address = 0;
  DbgTypeId type;
  ASSERT_EQ(DbgCalcStackItemAddress(context(), result(), x, &address, &type), 56);
  EXPECT_EQ(address, 0x5004u);
  EXPECT_TRUE(sameType(type, primitiveType(codeLong)));
  TreeNodeInfo b = nullptr;
  uint32_t isVirtual = 9;
  ASSERT_EQ(DbgQueryClassBaseClassInfo(info(), r, 1, &b, &name, &isVirtual), 30);
  keep(b);
  EXPECT_STREQ(name, "Base");
  EXPECT_EQ(isVirtual, 0u);
  EXPECT_EQ(b->kind, 2u);
  TreeNodeInfo none = nullptr;
  EXPECT_EQ(DbgQueryClassMemberInfo(info(), r, 3, &none, &name), 29);
  EXPECT_EQ(DbgQueryClassBaseClassInfo(info(), r, 2, &none, &name, &isVirtual), 31);
  // Asked again, the lists are counted, not made twice.
  ASSERT_EQ(classInfo(r, &members, &bases), 22);
  EXPECT_EQ(members, 2u);
}

TEST_F(CxClassTrees, DisplaySwitchesLeaveOutBasesOrClassMembers) {
  locate(derived, 0x5000);
  uint32_t members = 0, bases = 0;
  evalState().noBase = 1;
  ASSERT_EQ(classInfo(root(), &members, &bases), 22);
  EXPECT_EQ(bases, 0u);
  EXPECT_EQ(members, 2u);
  evalState().noBase = 0;
  evalState().noClass = 1;
  ASSERT_EQ(classInfo(root(), &members, &bases), 22);
  EXPECT_EQ(bases, 1u);
  EXPECT_EQ(members, 1u) << "the class-typed member is left out";
  locate(primitiveType(codeLong), 0x5000);
  EXPECT_EQ(classInfo(root(), &members, &bases), 23);
}

TEST_F(CxTrees, UnlocatedResultAnswersItsOwnCode) {
  locate(primitiveType(codeLong), 0);
  item.resultCode = 39;
  TreeNodeInfo r = root();
  const char *text = "x";
  EXPECT_EQ(DbgFormatTreeValue(r, 2, result(), &text), 39);
  EXPECT_EQ(text, nullptr);
  uint32_t address = 0;
  DbgTypeId type;
  EXPECT_EQ(DbgCalcStackItemAddress(context(), result(), r, &address, &type), 39);
}

TEST_F(CxTrees, UnreadableMemoryAndCharacterArrays) {
  Array_Type a;
  a.byte_size = 8;
  a.element_type = primitiveType(codeChar);
  locate(engine.addType(a), 0x6000);
  engine.poke(0x6000, {'h', 'i', 0, 0, 0, 0, 0, 0});
  TreeNodeInfo r = root();
  uint16_t count = 0, position = 0;
  const uint16_t *kinds = nullptr, *reps = nullptr;
  ASSERT_EQ(DbgQueryResultType(info(), r, &count, &kinds, &reps, &position, nullptr), 16);
  EXPECT_EQ(std::vector<uint16_t>(reps, reps + count), (std::vector<uint16_t>{11, 6, 9, 10}));
  EXPECT_EQ(position, 1u) << "arrays of characters show as a string first";
  uint32_t elements = 0;
  ASSERT_EQ(DbgQueryArrayInfo(info(), r, &elements, nullptr), 20);
  EXPECT_EQ(elements, 8u);
  EXPECT_EQ(format(r, 6), "\"hi\"");
  EXPECT_EQ(format(r, 9), "0x00006000");
  TreeNodeInfo e = nullptr;
  ASSERT_EQ(DbgQueryArrayElementInfo(info(), r, 2, &e), 26);
  keep(e);
  EXPECT_EQ(format(e, 5), "'i'");
  locate(primitiveType(codeLong), 0x9000); // nothing there
  EXPECT_EQ(format(root(), 2, 39), "(none)");
}

// A character array holds its characters: where they cannot be read (the member of a structure a
// null pointer points to), its value cannot be read either, though its address is still shown
// when asked for. One of no known bound (a flexible array member) is shown as a pointer is.
TEST_F(CxTrees, ACharacterArrayWhoseCharactersCannotBeReadSaysSo) {
  Array_Type held;
  held.byte_size = 8;
  held.element_type = primitiveType(codeChar);
  const DbgTypeId array = engine.addType(held);
  Array_Type open;
  open.element_type = primitiveType(codeChar);
  const DbgTypeId flexible = engine.addType(open);
  engine.poke(0x6000, {'o', 'k', 0});
  const struct {
    DbgTypeId type;
    uint32_t address;
    uint16_t representation;
    uint16_t code;
    const char *shown;
  } cases[] = {
      {array, 0x6000, 6, 38, "\"ok\""},    {array, 0x4C, 6, 39, "(none)"}, // nothing there
      {array, 0, 6, 39, "(none)"},         {array, 0x4C, 9, 38, "0x0000004C"},
      {flexible, 0x6000, 6, 38, "\"ok\""}, {flexible, 0x4C, 6, 38, "0x0000004C"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.address) + " as " + std::to_string(c.representation));
    locate(c.type, c.address);
    EXPECT_EQ(format(root(), c.representation, c.code), c.shown);
  }
}

TEST_F(CxTrees, ACharacterPointerWhoseStringCannotBeReadShowsItsAddress) {
  Pointer_Type p;
  p.flags = 1;
  p.target_type = primitiveType(codeChar);
  const DbgTypeId pointer = engine.addType(p);
  engine.poke(0x6000, {'o', 'k', 0});
  const struct {
    uint32_t target;
    const char *shown;
  } cases[] = {
      {0x6000, "\"ok\""},
      {0, "0x00000000"},         // the null pointer
      {0x9990000, "0x09990000"}, // nothing there
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown);
    const unsigned char bytes[4] = {uint8_t(c.target), uint8_t(c.target >> 8),
                                    uint8_t(c.target >> 16), uint8_t(c.target >> 24)};
    engine.poke(0x7000, {bytes[0], bytes[1], bytes[2], bytes[3]});
    locate(pointer, 0x7000);
    EXPECT_EQ(format(root(), 6), c.shown);
  }
}

} // namespace
} // namespace orx::cx
