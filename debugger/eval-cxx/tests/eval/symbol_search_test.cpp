// Symbol search over the fake engine's symbols and type entries.
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/load_steps.h"
#include "eval/value_conversion.h"
#include "eval_fixture.h"

namespace orx::cx {
namespace {

// Declares symbols and type entries in the fake engine and checks what the variable, type, class
// and enumeration queries make of them. A test first adds its entries and names, then opens the
// start scope with file(), puts a class scope below it where members are sought, and searches.
// Symbols that are found stay with the evaluator, so a repeated search gives the same object.
// Scopes and the error word are shared state: teardown frees the scopes, and an error that is
// still set makes the next search answer null.
class CxSymbols : public EvalTest {
protected:
  void TearDown() override {
    freeScopeChain();
    scopeState() = ScopeState{};
    EvalTest::TearDown();
  }
  EvalScope *file() {
    EvalScope *scope = nullptr;
    EXPECT_EQ(makeStartScope(context(), &scope), 0);
    return scope;
  }
  // A class scope of TYPE below the file scope.
  EvalScope *classScope(DbgTypeId type) {
    auto scope = std::make_unique<EvalScope>();
    scope->context = context();
    scope->classTypeId = type;
    // Takes the shared file scope as it stands, so file() has to run before this in each test.
    scope->container = evalState().fileScope;
    EvalScope *raw = scope.get();
    addScopeToChain(std::move(scope));
    return raw;
  }
  DbgTypeId list(uint32_t form, void *first) {
    // The form tells what the elements are: 1 for member names with their offsets, 2 for
    // enumerators, 3 for type ids. The entry holds a bare pointer to the first element, so the
    // elements must live as long as the entry is searched; the tests' static locals do. A null
    // pointer makes an empty list.
    List_Type l;
    l.form = form;
    l.first = first;
    return engine.addType(l);
  }
};

TEST_F(CxSymbols, SameVariableTwiceAsksTheEngineOnce) {
  Static_Variable_Record g;
  g.segment = 1;
  g.offset = 4;
  g.type = primitiveType(130);
  engine.declare(context(), "total", g);
  engine.sections[1] = 0x1000;
  EvalScope *scope = file();
  CxSymbol *first = symFindVar("total", scope);
  ASSERT_NE(first, nullptr);
  // Section base plus the record's offset: 0x1000 + 4.
  EXPECT_EQ(first->address, 0x1004u);
  EXPECT_EQ(first->typeText, "i");
  EXPECT_EQ(first->locKind, 1u);
  // The second search has to return the same symbol without raising this count, which shows that
  // it was answered from the symbols already found.
  const uint32_t searches = engine.calls[16];
  EXPECT_EQ(symFindVar("total", scope), first);
  EXPECT_EQ(engine.calls[16], searches);
}

// A function's name is a function at its code address, of its procedure type.
TEST_F(CxSymbols, ProcedureIsAFunctionAtItsAddress) {
  Procedure_Type f;
  f.return_type = primitiveType(130);
  const DbgTypeId type = engine.addType(f);
  engine.sections[2] = 0x4000;
  Procedure_Record add;
  add.segment = 2;
  add.offset = 0x30;
  add.type = type;
  engine.declare(context(), "add", add);
  Procedure_2_Record mul;
  mul.segment = 2;
  mul.offset = 0x50;
  mul.type = type;
  engine.declare(context(), "mul", mul);
  EvalScope *scope = file();
  // Both kinds of procedure record must come out alike; the addresses are the base 0x4000 plus
  // 0x30 and plus 0x50.
  for (const auto &[name, address] : {std::pair{"add", 0x4030u}, std::pair{"mul", 0x4050u}}) {
    SCOPED_TRACE(name);
    CxSymbol *s = symFindVar(name, scope);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->locKind, 1u);
    EXPECT_EQ(s->address, address);
    EXPECT_TRUE(sameType(s->typeId, type));
    // F for a function, v for an empty parameter list, then the return type i after the
    // underscore.
    EXPECT_EQ(s->typeText, "Fv_i");
    uint32_t located = 0, valueClass = 0;
    const void *reg = nullptr;
    // Locating the symbol must agree with what the search stored: the same address, with value
    // class 1 for a function.
    ASSERT_EQ(symLocate(*s, &located, &valueClass, &reg), 0);
    EXPECT_EQ(located, address);
    EXPECT_EQ(valueClass, 1u);
  }
}

TEST_F(CxSymbols, RegistersByNameAtFileScope) {
  // The register's class and width choose its type: class 1 with 16 bits gives 133, an unsigned
  // short, and class 2 with 80 bits gives 138.
  engine.addRegister({"AX", 1, 16, {0, 0}, 0});
  engine.addRegister({"ST1", 2, 80, std::vector<unsigned char>(16), 0});
  EvalScope *scope = file();
  CxSymbol *ax = symFindVar("AX", scope);
  ASSERT_NE(ax, nullptr);
  EXPECT_EQ(ax->locKind, 2u);
  EXPECT_EQ(ax->typeId.index, 133u);
  EXPECT_EQ(ax->typeText, "Us");
  CxSymbol *st = symFindVar("ST1", scope);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->typeId.index, 138u);
  EXPECT_EQ(symFindVar("nothing", scope), nullptr);
  // Both a type and a register: no variable.
  Named_Type_Record t;
  t.kind = symbol_typedef;
  t.type = primitiveType(130);
  engine.declare(context(), "BX", t);
  engine.addRegister({"BX", 1, 16, {0, 0}, 0});
  EXPECT_EQ(symFindVar("BX", scope), nullptr);
  // Not at block level.
  EvalScope block;
  // AX was found above at file scope, so a null answer here comes from the block level alone. The
  // block's record is a local one that never joins the chain.
  block.context = engine.addContext(2, context());
  EXPECT_EQ(symFindVar("AX", &block), nullptr);
}

TEST_F(CxSymbols, ClassMembersStaticAndNot) {
  Data_Member_Type x;
  x.member_type = primitiveType(130);
  x.offset.value = 8;
  x.second_name = engine.text("x");
  Data_Member_Type count;
  count.flags = 1;
  count.member_type = primitiveType(134);
  // A static member carries two names: the second is the one a search asks for, the first is the
  // one its storage is declared under.
  count.name = engine.text("?count@Shape@@2IA");
  count.second_name = engine.text("count");
  static Type_List_Element second;
  static Type_List_Element first;
  second.type = engine.addType(count);
  first.type = engine.addType(x);
  first.next = &second;
  Class_Type c;
  c.name = engine.text("Shape");
  c.byte_size = 12;
  c.item_list = list(3, &first);
  const DbgTypeId shape = engine.addType(c);
  Static_Variable_Record storage;
  // The storage record supplies the address that the member entry itself lacks. Without it the
  // static member would have a type but no place.
  storage.segment = 2;
  storage.offset = 0x30;
  engine.declare(context(), "?count@Shape@@2IA", storage);
  engine.sections[2] = 0x4000;
  file();
  EvalScope *cls = classScope(shape);
  CxSymbol *member = symFindVar("x", cls);
  ASSERT_NE(member, nullptr);
  // For a member that is not static, the address is its offset within the object and not a
  // location in memory.
  EXPECT_EQ(member->address, 8u);
  ASSERT_NE(symInfo(member), nullptr);
  EXPECT_EQ(symInfo(member)->offset, 8u);
  EXPECT_EQ(symInfo(member)->flags, 0u);
  CxSymbol *shared = symFindVar("count", cls);
  ASSERT_NE(shared, nullptr) << evalError();
  // Storage in section 2: 0x4000 + 0x30.
  EXPECT_EQ(shared->address, 0x4030u);
  EXPECT_EQ(symInfo(shared)->flags, 1u);
  EXPECT_EQ(symFindVar("y", cls), nullptr);
}

// A static member that this unit's records of the class leave out, which another unit
// defines: found by its storage under the class's name, and static.
TEST_F(CxSymbols, AStaticMemberKnownByItsStorageAloneIsStatic) {
  Data_Member_Type serial;
  serial.member_type = primitiveType(130);
  serial.second_name = engine.text("serial");
  static Type_List_Element only;
  // The class's list holds serial and nothing else, so made cannot be found through it.
  only.type = engine.addType(serial);
  Class_Type c;
  c.name = engine.text("zoo::Counted");
  c.byte_size = 4;
  c.item_list = list(3, &only);
  const DbgTypeId counted = engine.addType(c);
  Static_Variable_Record storage;
  storage.segment = 2;
  storage.offset = 0x40;
  storage.type = primitiveType(130);
  // The qualified name is the one link to the class: its name, two colons, then the member sought.
  engine.declare(context(), "zoo::Counted::made", storage);
  engine.sections[2] = 0x4000;
  file();
  EvalScope *cls = classScope(counted);
  CxSymbol *made = symFindVar("made", cls);
  ASSERT_NE(made, nullptr) << evalError();
  EXPECT_EQ(made->address, 0x4040u);
  ASSERT_NE(symInfo(made), nullptr);
  EXPECT_EQ(symInfo(made)->flags, 1u) << "static: no object needed";
  CxSymbol *own = symFindVar("serial", cls);
  ASSERT_NE(own, nullptr);
  // The contrast: a member that the list does hold keeps its own flags, here 0 for one that needs
  // an object.
  EXPECT_EQ(symInfo(own)->flags, 0u);
}

// A block of a function in a namespace sees the namespace's names (an enumerator, a type), as
// the function's own scope does: the function is the one the block's context lies in.
TEST_F(CxSymbols, ABlockOfAFunctionInANamespaceSeesTheNamespacesNames) {
  Procedure_Record born;
  born.second_name = engine.text("zoo::born");
  born.name = engine.text("zoo::born");
  const Procedure_Record *kept = engine.addSymbol("zoo::born", born);
  DbgContext function = engine.addContext(2, context(), kept);
  // The block is given no symbol of its own, so the namespace can be learnt only by going outwards
  // to the function, whose record is named zoo::born.
  DbgContext block = engine.addContext(2, function);
  Enumeration_Type e;
  e.element_type = primitiveType(130);
  e.name = engine.text("zoo::Size");
  e.enumerator_list = list(2, nullptr);
  const DbgTypeId size = engine.addType(e);
  Constant_Record k;
  k.name = engine.text("zoo::small");
  k.type = size;
  // The length is given because the value holds zero bytes; without it the string would end after
  // the first byte and the constant would be one byte long instead of four.
  k.value = engine.text(std::string("\x01\0\0\0", 4));
  engine.declare(context(), "zoo::small", k);
  Named_Type_Record named;
  named.kind = symbol_udt;
  named.name = engine.text("zoo::Size");
  named.type = size;
  engine.declare(context(), "zoo::Size", named);
  EvalScope *start = nullptr;
  ASSERT_EQ(makeStartScope(block, &start), 0);
  EvalScope *outermost = scopeFilescope();
  ASSERT_NE(outermost, nullptr);
  // The search asks for the plain name at the outermost scope, while the constant is declared as
  // zoo::small, so the prefix has to be supplied by the search.
  CxSymbol *small = symFindVar("small", outermost);
  ASSERT_NE(small, nullptr) << evalError();
  EXPECT_EQ(small->locKind, 3u);
  EXPECT_TRUE(sameType(small->typeId, size));
  // Types go through the same prefixing: Size is declared as zoo::Size alone.
  CxSymbol *type = symFindType("Size", outermost);
  ASSERT_NE(type, nullptr) << evalError();
  EXPECT_TRUE(sameType(type->typeId, size));
  // A name declared neither plainly nor under zoo stays unknown.
  EXPECT_EQ(symFindVar("large", outermost), nullptr);
}

// An enumerator of a block is a constant record: found as a constant of its enumeration's type.
TEST_F(CxSymbols, EnumeratorOfABlockIsAConstantOfItsEnumeration) {
  Enumeration_Type e;
  e.element_type = primitiveType(130);
  e.name = engine.text("Size");
  // The enumeration lists no enumerators, so SMALL can come from the constant record alone.
  e.enumerator_list = list(2, nullptr);
  const DbgTypeId size = engine.addType(e);
  Constant_Record k;
  k.name = engine.text("SMALL");
  k.type = size;
  k.value = engine.text(std::string("\xff\xff\xff\xff", 4));
  engine.declare(context(), "SMALL", k);
  EvalScope *scope = file();
  CxSymbol *s = symFindVar("SMALL", scope);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->locKind, 3u);
  EXPECT_TRUE(sameType(s->typeId, size));
  // The brace is the scope mark, E stands for an enumeration and 4 is the length of the name. Size
  // itself is not declared at file scope here, just its enumerator.
  EXPECT_EQ(s->typeText, "{E4Size");
  // The record's bytes are taken over as they are, four of them for the int element type, which
  // together read as -1.
  EXPECT_EQ(s->constant, (std::vector<unsigned char>{0xff, 0xff, 0xff, 0xff}));
  ASSERT_NE(symInfo(s), nullptr);
  EXPECT_EQ(symInfo(s)->size, 4u);
}

TEST_F(CxSymbols, EnumeratorOfAMembersEnumerationIsAConstant) {
  static Value_List_Element green;
  green.name = "green";
  green.value.value = 2;
  Enumeration_Type e;
  e.element_type = primitiveType(130);
  e.name = engine.text("Colour");
  e.enumerator_list = list(2, &green);
  // No constant is declared for green. The search gets to it through the type of the member paint,
  // whose enumerator list holds it.
  Data_Member_Type paint;
  paint.member_type = engine.addType(e);
  paint.second_name = engine.text("paint");
  static Type_List_Element only;
  only.type = engine.addType(paint);
  Class_Type c;
  c.name = engine.text("Car");
  c.byte_size = 4;
  c.item_list = list(3, &only);
  file();
  EvalScope *cls = classScope(engine.addType(c));
  CxSymbol *g = symFindVar("green", cls);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->locKind, 3u);
  // The element type is int, so the value 2 is laid out in four bytes with the low byte first.
  ASSERT_EQ(g->constant.size(), 4u);
  EXPECT_EQ(g->constant[0], 2);
  // The flag is that of a static member: an enumerator needs no object.
  EXPECT_EQ(symInfo(g)->flags, 1u);
}

TEST_F(CxSymbols, StructureMembersByTheirTwoLists) {
  // The elements are made last to first, since each one points to the next.
  static Value_List_Element b{"b", {4, 1}, nullptr};
  static Value_List_Element a{"a", {0, 1}, &b};
  static Type_List_Element tb;
  static Type_List_Element ta;
  tb.type = primitiveType(137);
  ta.type = primitiveType(130);
  ta.next = &tb;
  Structure_Type s;
  s.byte_size = 12;
  s.name = engine.text("Pair");
  // Names with offsets and types stand in two separate lists that are matched by position. The
  // second name, b, has offset 4 and goes with the second type, 137, a double; a difference in
  // order would give members the wrong types.
  s.member_name_list = list(1, &a);
  s.member_type_list = list(3, &ta);
  file();
  EvalScope *scope = classScope(engine.addType(s));
  CxSymbol *member = symFindVar("b", scope);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->address, 4u);
  EXPECT_EQ(member->typeText, "d");
}

TEST_F(CxSymbols, TypedefKeepsItsOwnTextAndClassesGetScopes) {
  const DbgTypeId node = classEntry("Node", 8, context());
  User_Type u;
  u.name = engine.text("Handle");
  u.target_type = primitiveType(134);
  const DbgTypeId handle = engine.addType(u);
  Named_Type_Record td;
  td.kind = symbol_typedef;
  td.type = handle;
  engine.declare(context(), "Handle", td);
  EvalScope *scope = file();
  CxSymbol *h = symFindType("Handle", scope);
  ASSERT_NE(h, nullptr);
  // The symbol's type is the typedef's target, 134, while declTypeId keeps the typedef's own
  // entry, so both can be told apart later.
  EXPECT_EQ(h->typeId.index, 134u);
  EXPECT_TRUE(sameType(h->declTypeId, handle));
  EXPECT_EQ(h->isType, 1u);
  CxSymbol *n = symFindType("Node", scope);
  ASSERT_NE(n, nullptr);
  // Finding a class by name also makes its class scope, below the scope that was searched, so that
  // its members can be sought next.
  ASSERT_NE(n->scope, nullptr);
  EXPECT_TRUE(sameType(n->scope->classTypeId, node));
  EXPECT_EQ(n->scope->container, scope);
  EXPECT_EQ(n->typeText, "4Node");
  // The second search gives the same symbol, and with it the same class scope.
  EXPECT_EQ(symFindType("Node", scope), n);
  EXPECT_EQ(symFindType("Missing", scope), nullptr);
}

TEST_F(CxSymbols, TypeTextsNameDeclaredTypes) {
  Class_Type c;
  c.name = engine.text("Node");
  c.byte_size = 8;
  const DbgTypeId node = engine.addType(c);
  Named_Type_Record udt;
  udt.kind = symbol_udt;
  udt.type = node;
  engine.declare(context(), "Node", udt);
  Class_Type local;
  local.name = engine.text("Local");
  local.byte_size = 4;
  const DbgTypeId inBlock = engine.addType(local);
  // The record is reused for the second declaration. The earlier one is not disturbed, as Node
  // still leads to its own type below.
  udt.type = inBlock;
  DbgContext block = engine.addContext(2, context());
  engine.declare(block, "Local", udt);
  EvalScope *scope = nullptr;
  ASSERT_EQ(makeStartScope(block, &scope), 0);
  DbgTypeId type;
  // The text is the length followed by the name, and without the scope mark it is sought at file
  // scope even though the current scope is a block.
  ASSERT_TRUE(typeIdFromText(&type, "4Node"));
  EXPECT_TRUE(sameType(type, node));
  // A block's type carries the scope mark and is found from the current scope outwards.
  ASSERT_TRUE(typeIdFromText(&type, "{5Local"));
  EXPECT_TRUE(sameType(type, inBlock));
  EXPECT_FALSE(typeIdFromText(&type, "5Local")) << "not at file scope";
  EXPECT_FALSE(typeIdFromText(&type, "9Node")) << "a length beyond the text";
}

// The front end seeks a type name without the scope mark at file scope only: an enumeration a
// block declares is marked, one of the file is not, seen from the block alike.
TEST_F(CxSymbols, TypeTextOfABlocksEnumerationCarriesTheScopeMark) {
  Named_Type_Record udt;
  udt.kind = symbol_udt;
  // Both calls make an enumeration over int with an empty list and differ in name and context
  // alone, so a difference in the texts below comes from where the type is declared.
  auto enumeration = [&](const char *name, DbgContext where) {
    Enumeration_Type e;
    e.element_type = primitiveType(130);
    e.name = engine.text(name);
    e.enumerator_list = list(2, nullptr);
    udt.type = engine.addType(e);
    engine.declare(where, name, udt);
    return udt.type;
  };
  const DbgTypeId colour = enumeration("Colour", context());
  DbgContext block = engine.addContext(2, context());
  const DbgTypeId sign = enumeration("sign", block);
  EvalScope *scope = nullptr;
  ASSERT_EQ(makeStartScope(block, &scope), 0);
  std::string text;
  ASSERT_EQ(start_mangled_type(0, &text, block, sign), 0);
  EXPECT_EQ(text, "{E4sign");
  // The same block is passed as for the marked one: the mark depends on where the type is declared
  // and not on where it is seen from.
  ASSERT_EQ(start_mangled_type(0, &text, block, colour), 0);
  EXPECT_EQ(text, "E6Colour");
  DbgTypeId found;
  // The way back: the marked text leads to the same entry that it was made from.
  ASSERT_TRUE(typeIdFromText(&found, "{E4sign"));
  EXPECT_TRUE(sameType(found, sign));
}

TEST_F(CxSymbols, ClassInformationWithBases) {
  const DbgTypeId base = classEntry("B", 4, context());
  const DbgTypeId virtualBase = classEntry("V", 4, context());
  Base_Class_Type plain;
  plain.base_type = base;
  plain.offset.value = 0;
  Base_Class_Type shared;
  // Flag 1 on a base entry makes the base virtual.
  shared.flags = 1;
  shared.base_type = virtualBase;
  Data_Member_Type vbp;
  vbp.member_type = primitiveType(0x82 + 0x20);
  vbp.offset.value = 4;
  // A virtual base has no fixed offset of its own here. Its place is given by a data member named
  // __vbp followed by the length and name of the base, so 1V ties this one, at offset 4, to V.
  vbp.second_name = engine.text("__vbp1V");
  static Type_List_Element third, second, first;
  // The list reads B, V, then the pointer member, so the two bases must be told from an ordinary
  // member in the same list.
  third.type = engine.addType(vbp);
  second.type = engine.addType(shared);
  second.next = &third;
  first.type = engine.addType(plain);
  first.next = &second;
  Class_Type d;
  d.name = engine.text("D");
  d.byte_size = 12;
  d.item_list = list(3, &first);
  file();
  EvalScope *cls = classScope(engine.addType(d));
  CxClassInfo *info = typeClassInfo(cls);
  ASSERT_NE(info, nullptr) << evalError();
  EXPECT_EQ(info->size, 12u);
  // Entries of the class kind give 4, while those of the structure kind in the tests below give 1.
  EXPECT_EQ(info->flags, 4u);
  ASSERT_EQ(info->bases.size(), 2u);
  // The order is turned round: V, the second base in the list, has index 0, and B has index 1.
  // Code that walks the bases must not take the index for the order of declaration.
  EXPECT_EQ(info->bases[0].isVirtual, 1u) << "the last base first";
  EXPECT_EQ(info->bases[0].offset, 4u) << "its virtual-base pointer's offset";
  ASSERT_NE(info->bases[0].scope, nullptr);
  EXPECT_TRUE(sameType(info->bases[0].scope->classTypeId, virtualBase));
  EXPECT_EQ(info->bases[1].isVirtual, 0u);
  EXPECT_EQ(typeClassInfo(cls), info) << "made once";

  // An empty class occupies one byte but is reported with size 0. A forward reference is reported
  // with 0 as well, so the size cannot tell them apart and incomplete has to be asked.
  Class_Type empty;
  empty.name = engine.text("E");
  empty.byte_size = 1;
  CxClassInfo *none = typeClassInfo(classScope(engine.addType(empty)));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->size, 0u);
  EXPECT_FALSE(none->incomplete) << "an empty class is defined";
  EXPECT_FALSE(info->incomplete);
}

// A forward reference (no member list, no size) is a class the records do not define.
TEST_F(CxSymbols, ClassInformationOfAForwardReference) {
  file();
  Class_Type declared;
  declared.name = engine.text("F");
  CxClassInfo *cls = typeClassInfo(classScope(engine.addType(declared)));
  ASSERT_NE(cls, nullptr) << evalError();
  EXPECT_EQ(cls->size, 0u);
  EXPECT_EQ(cls->flags, 4u);
  EXPECT_TRUE(cls->incomplete);
  Structure_Type structure;
  structure.name = engine.text("G");
  CxClassInfo *st = typeClassInfo(classScope(engine.addType(structure)));
  ASSERT_NE(st, nullptr) << evalError();
  EXPECT_EQ(st->flags, 1u);
  EXPECT_TRUE(st->incomplete);
  Structure_Type sized;
  sized.name = engine.text("H");
  // A size without a member list is enough for a structure to count as defined.
  sized.byte_size = 4;
  CxClassInfo *h = typeClassInfo(classScope(engine.addType(sized)));
  ASSERT_NE(h, nullptr) << evalError();
  EXPECT_FALSE(h->incomplete);
}

// A structure's type list holds its members' types, built-in ones among
// them: they have no entries and are no base classes.
TEST_F(CxSymbols, StructureInformationOverMembersOfBuiltInTypes) {
  Pointer_Type pointer;
  pointer.flags = 1;
  pointer.target_type = primitiveType(130);
  static Type_List_Element third, second, first;
  third.type = engine.addType(pointer);
  second.type = primitiveType(137);
  second.next = &third;
  first.type = primitiveType(130);
  first.next = &second;
  Structure_Type s;
  s.name = engine.text("point");
  s.byte_size = 16;
  s.member_count = 3;
  // This list has the same form as a class's item list, so the search for bases walks over it too
  // and has to pass by the int, the double and the pointer.
  s.member_type_list = list(3, &first);
  file();
  CxClassInfo *info = typeClassInfo(classScope(engine.addType(s)));
  ASSERT_NE(info, nullptr) << evalError();
  EXPECT_EQ(info->size, 16u);
  EXPECT_EQ(info->flags, 1u);
  EXPECT_TRUE(info->bases.empty());
  EXPECT_FALSE(info->incomplete);
  // Meeting a type without an entry must not leave an error behind, since that would block the
  // searches that follow.
  EXPECT_EQ(evalError(), 0u);
}

// An unnamed structure the type texts name by its tag is a class to the
// front end: its tag has a class scope in which its members are found.
TEST_F(CxSymbols, ATaggedStructureHasItsMembersInItsClassScope) {
  static Value_List_Element b{"b", {4, 1}, nullptr};
  static Value_List_Element a{"a", {0, 1}, &b};
  static Type_List_Element tb, ta;
  tb.type = primitiveType(130);
  ta.type = primitiveType(130);
  ta.next = &tb;
  Structure_Type s;
  // No name is set, which is what makes the type text fall back on a tag.
  s.byte_size = 8;
  s.member_count = 2;
  s.member_name_list = list(1, &a);
  s.member_type_list = list(3, &ta);
  const DbgTypeId unnamed = engine.addType(s);
  EvalScope *scope = file();
  std::string text;
  ASSERT_EQ(start_mangled_type(0, &text, context(), unnamed), 0);
  // The tag is two underscores and the entry's index, and the text puts the tag's length in front.
  // An index of 1000 would give the tag __1000 and the text 6__1000.
  const std::string tag = "__" + std::to_string(unnamed.index);
  EXPECT_EQ(text, std::to_string(tag.size()) + tag);
  CxSymbol *type = symFindType(tag.c_str(), scope);
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->scope, nullptr) << "a class scope";
  EXPECT_TRUE(sameType(type->scope->classTypeId, unnamed));
  CxSymbol *member = symFindVar("b", type->scope);
  ASSERT_NE(member, nullptr);
  // The members are matched as in a named structure: b is second in both lists and has offset 4.
  EXPECT_EQ(member->address, 4u);
  CxClassInfo *info = typeClassInfo(type->scope);
  ASSERT_NE(info, nullptr) << evalError();
  EXPECT_EQ(info->size, 8u);
}

TEST_F(CxSymbols, TypesNestedInAClass) {
  const DbgTypeId outer = classEntry("Outer", 8, context());
  // Made without a context, unlike Outer, so that Inner is reached through Outer's list and not by
  // a name at file level.
  const DbgTypeId inner = classEntry("Inner", 4);
  Nested_Type innerDef;
  innerDef.member_type = inner;
  innerDef.enclosing_type = outer;
  static Value_List_Element red;
  red.name = "red";
  Enumeration_Type e;
  e.element_type = primitiveType(130);
  e.name = engine.text("Tint");
  e.enumerator_list = list(2, &red);
  Nested_Type tintDef;
  tintDef.member_type = engine.addType(e);
  tintDef.enclosing_type = outer;
  static Type_List_Element second, first;
  second.type = engine.addType(tintDef);
  first.type = engine.addType(innerDef);
  first.next = &second;
  Class_Type o;
  o.name = engine.text("Outer");
  o.byte_size = 8;
  o.item_list = list(3, &first);
  // Outer's id had to exist before the nested entries could name it as their enclosing type. The
  // entry is now replaced under the same id by one that has the list.
  engine.setType(outer, o);
  file();
  EvalScope *cls = classScope(outer);
  CxSymbol *found = symFindType("Inner", cls);
  ASSERT_NE(found, nullptr) << evalError();
  EXPECT_TRUE(sameType(found->typeId, inner));
  // Q2_ announces two levels, followed by each name behind its length, outermost first.
  EXPECT_EQ(found->typeText, "Q2_5Outer5Inner");
  ASSERT_NE(found->scope, nullptr);
  EXPECT_TRUE(sameType(found->scope->classTypeId, inner));
  // The nested class's scope lies in the scope of the class that holds it, so a search from Inner
  // can go on outwards to Outer.
  EXPECT_EQ(found->scope->container, cls);
  CxSymbol *tint = symFindType("Tint", cls);
  ASSERT_NE(tint, nullptr);
  // An enumeration gets no scope of its own; its symbol carries the scope of the class it is
  // nested in.
  EXPECT_EQ(tint->scope, cls);
  EXPECT_NE(symFindType("red", cls), nullptr) << "an enumerator names its enumeration";
  EXPECT_EQ(symFindType("Other", cls), nullptr);
}

// The sign of a built-in underlying type is the enumeration's, and marked as the records' own
// (gcc gives unsigned int to an enumeration of no negative value); any other underlying type
// leaves the sign to the lowest and highest values.
TEST_F(CxSymbols, EnumerationInfo) {
  // In the expected flags, 1 is the sign and 4 says that the sign comes from the underlying type;
  // 2 is set in each case. codeLong without a negative value still gives 7, because the type
  // decides. codeLongLong has no 4 and follows the lowest value: 2 without a negative one, 3 with
  // it.
  const struct {
    uint32_t element;
    bool negativeLow;
    uint16_t size;
    uint16_t flags;
  } cases[] = {
      {codeULong, false, 4, 2 | 4}, {codeLong, false, 4, 1 | 2 | 4}, {codeLong, true, 4, 7},
      {codeShort, false, 2, 7},     {codeUChar, false, 1, 6},        {codeChar, true, 1, 7},
      {codeLongLong, false, 8, 2},  {codeLongLong, true, 8, 3},
  };
  file();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.element);
    Enumeration_Type e;
    e.element_type = primitiveType(c.element);
    // Zero in non_negative stands for a lowest value below zero.
    e.low.non_negative = c.negativeLow ? 0 : 1;
    CxSymbol s;
    s.typeId = engine.addType(e);
    CxEnumInfo *info = typeEnumInfo(&s);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, c.size);
    EXPECT_EQ(info->flags, c.flags);
  }
  // A null symbol gives null and sets error 99, so this check has to come after the table, whose
  // queries need a clear error word.
  EXPECT_EQ(typeEnumInfo(nullptr), nullptr);
  EXPECT_EQ(evalError(), 99u);
}

TEST_F(CxSymbols, FileTypesAndMissingArguments) {
  EvalScope *scope = file();
  EXPECT_EQ(declareFileType("__7", "3__7", DbgTypeId{nullptr, 7}), 0);
  // The first declaration of a tag stands: the second also answers 0, but neither its text nor its
  // type replaces the earlier one.
  EXPECT_EQ(declareFileType("__7", "other", DbgTypeId{nullptr, 8}), 0);
  CxSymbol *t = symFindType("__7", scope);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->typeText, "3__7");
  // The null name sets the error that the last search then meets, so the order of these two
  // searches matters.
  EXPECT_EQ(symFindVar(nullptr, scope), nullptr);
  EXPECT_EQ(evalError(), 99u);
  EXPECT_EQ(symFindVar("x", scope), nullptr) << "nothing while an error is set";
}

} // namespace
} // namespace orx::cx
