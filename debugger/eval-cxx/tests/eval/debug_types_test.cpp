// Debug-type utilities and mangled type texts over the fake engine's type entries.
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval_fixture.h"

#include <string>

namespace orx::cx {
namespace {

// Exercises the type utilities on entries that each test adds to a fake engine: sizes, readable
// names, resolution through typedefs, bit-field values and mangled texts. The helpers build an
// entry and return its identity, which can then be the target of another entry, so that chains
// grow from the inside out. Error code, context mode and scopes are shared state: SetUp opens a
// start scope and TearDown drops it. Because a pending error makes start_mangled_type fail at
// once, tests that provoke one clear it before going on.
class CxTypes : public EvalTest {
protected:
  // The base fixture comes first because makeStartScope works on its context; TearDown runs in the
  // opposite order.
  void SetUp() override {
    EvalTest::SetUp();
    EvalScope *start = nullptr;
    ASSERT_EQ(makeStartScope(context(), &start), 0);
  }
  void TearDown() override {
    freeScopeChain();
    scopeState() = ScopeState{};
    EvalTest::TearDown();
  }
  // Tells whether the tag is known in the file scope and hands out its type; on a miss the output
  // is left as it was.
  bool entered(const char *tag, DbgTypeId *type) {
    CxSymbol *s = symFindType(tag, scopeFilescope());
    if (s == nullptr)
      return false;
    *type = s->typeId;
    return true;
  }
  // Each call adds a separate entry, so two calls with one name give two different types. The
  // tests use size 0 for a class that is declared but not defined.
  DbgTypeId classNamed(const char *name, uint32_t size) {
    Class_Type c;
    c.name = engine.text(name);
    c.byte_size = size;
    return engine.addType(c);
  }
  DbgTypeId pointerTo(DbgTypeId target, uint32_t flags = 1) {
    Pointer_Type p;
    p.flags = flags;
    p.target_type = target;
    return engine.addType(p);
  }
  // Takes the size of the whole array and not a count: 40 bytes of 4-byte elements are later
  // written as A10_.
  DbgTypeId arrayOf(DbgTypeId element, uint32_t bytes) {
    Array_Type a;
    a.byte_size = bytes;
    a.element_type = element;
    return engine.addType(a);
  }
  DbgTypeId bitField(uint8_t offset, uint32_t width, uint32_t flags) {
    Bit_Field_Type b;
    b.bit_offset = offset;
    b.bit_length.value = width;
    b.flags = flags;
    return engine.addType(b);
  }
  // The first argument is the number of pointer levels to put in front of the type. A failing call
  // is expected to return the given code and to leave the text empty.
  std::string mangle(uint32_t pointers, DbgTypeId type, uint16_t expectedCode = 0) {
    std::string text;
    EXPECT_EQ(start_mangled_type(pointers, &text, context(), type), expectedCode);
    return text;
  }
  std::string kindName(DbgTypeId type) {
    std::string text;
    EXPECT_EQ(typeKindName(&text, context(), type), 0);
    return text;
  }
};

// Adding 0x20 to a built-in code makes a 4-byte pointer, adding 0x40 or 0x60 a 6-byte one. The 12
// for code 138 is the storage size, padding included.
TEST_F(CxTypes, SizesOfBuiltInCodes) {
  const struct {
    uint32_t code, size;
  } cases[] = {{128, 1}, {132, 1},         {129, 2},         {133, 2},        {130, 4},  {134, 4},
               {136, 4}, {137, 8},         {155, 8},         {156, 8},        {138, 12}, {131, 0},
               {151, 0}, {0x82 + 0x20, 4}, {0x82 + 0x40, 6}, {0x80 + 0x60, 6}};
  for (const auto &c : cases)
    EXPECT_EQ(typeSize(0, context(), primitiveType(c.code)), c.size) << c.code;
  // Code 131 has size 0 in the table above; a first argument of 1 turns that into 4.
  EXPECT_EQ(typeSize(1, context(), primitiveType(131)), 4u);
}

TEST_F(CxTypes, SizesOfEntries) {
  const DbgTypeId node = classNamed("Node", 12);
  EXPECT_EQ(typeSize(0, context(), node), 12u);
  EXPECT_EQ(typeSize(0, context(), arrayOf(primitiveType(130), 40)), 40u);
  // The flags decide the size of a pointer, whatever it points to: 1 and 2 give 4 bytes, 0 gives
  // 2.
  EXPECT_EQ(typeSize(0, context(), pointerTo(node, 1)), 4u);
  EXPECT_EQ(typeSize(0, context(), pointerTo(node, 2)), 4u);
  EXPECT_EQ(typeSize(0, context(), pointerTo(node, 0)), 2u);
  // For a bit field the answer is its width, 5, and not a number of bytes.
  EXPECT_EQ(typeSize(0, context(), bitField(30, 5, 0)), 5u);
  User_Type u;
  u.target_type = node;
  EXPECT_EQ(typeSize(0, context(), engine.addType(u)), 12u);
  Structure_Type s;
  s.byte_size = 22;
  EXPECT_EQ(typeSize(0, context(), engine.addType(s)), 22u);
  Single_Ref_Type r;
  r.target_type = node;
  // A reference has the size of an address, 4, although its target takes 12; the user type above
  // takes its target's size.
  EXPECT_EQ(typeSize(0, context(), engine.addType(r)), 4u);
  EXPECT_EQ(typeSize(0, context(), DbgTypeId{node.table, 0x9999}), 0u);
}

TEST_F(CxTypes, NamesOfBuiltInCodes) {
  EXPECT_EQ(kindName(primitiveType(0x86 + 0x20)), "unsigned long *");
  EXPECT_EQ(kindName(primitiveType(0x80 + 0x40)), "far char *");
  // An unknown code still succeeds with the name "Unknown", while 131 at the end of this test
  // fails with 99.
  EXPECT_EQ(kindName(primitiveType(0xb3)), "Unknown");
  EXPECT_EQ(kindName(primitiveType(155)), "long long");
  std::string text;
  EXPECT_EQ(typeKindName(&text, context(), primitiveType(131)), 99);
}

TEST_F(CxTypes, NamesOfEntries) {
  const DbgTypeId node = classNamed("Node", 8);
  // Each level adds a star directly to the name, without the blank that the built-in pointer codes
  // have.
  EXPECT_EQ(kindName(pointerTo(pointerTo(node))), "Node**");
  EXPECT_EQ(kindName(pointerTo(primitiveType(130))), "long*");
  Single_Ref_Type r;
  r.target_type = node;
  EXPECT_EQ(kindName(engine.addType(r)), "Node&");
  Nested_Type def;
  def.member_type = node;
  EXPECT_EQ(kindName(engine.addType(def)), "Node");
  EXPECT_EQ(kindName(arrayOf(primitiveType(128), 3)), "Array");
  EXPECT_EQ(kindName(bitField(0, 3, 0)), "Bit String");
  EXPECT_EQ(kindName(engine.addType(Structure_Type{})), "Structure");
  EXPECT_EQ(kindName(DbgTypeId{node.table, 0x9999}), "Unknown");
}

// The chain is user type, then nested definition, then class; the entry and the identity must both
// come out as the class's.
TEST_F(CxTypes, ResolvesThroughDefinitionsAndUserTypes) {
  const DbgTypeId node = classNamed("Node", 8);
  Nested_Type def;
  def.member_type = node;
  User_Type u;
  u.target_type = engine.addType(def);
  const DbgTypeId named = engine.addType(u);
  DbgTypeId out;
  EXPECT_EQ(resolveTypeEntry(context(), named), resolveTypeIdOut(&out, context(), node));
  EXPECT_TRUE(sameType(resolveTypeId(&out, named, context()), node));
  EXPECT_TRUE(sameType(out, node));
  User_Type toInt;
  toInt.target_type = primitiveType(130);
  EXPECT_TRUE(sameType(resolveTypeId(&out, engine.addType(toInt), context()), primitiveType(130)));
  // A built-in code has no entry, so null is the regular answer here and not a failure.
  EXPECT_EQ(resolveTypeEntry(context(), primitiveType(130)), nullptr);
  // A dangling identity: no entry, the engine's code 4 left, the identity 0, 0.
  u.target_type = DbgTypeId{node.table, 0x9999};
  const DbgTypeId dangling = engine.addType(u);
  EXPECT_EQ(resolveTypeEntry(context(), dangling), nullptr);
  EXPECT_EQ(evalError(), 4u);
  evalError() = 0;
  const DbgTypeId zero = resolveTypeId(&out, dangling, context());
  EXPECT_EQ(zero.table, nullptr);
  EXPECT_EQ(zero.index, 0u);
}

// Debug data whose types name themselves (a pointer, reference, typedef or array of itself, a
// class enclosed by itself): every walk along the chain stops, and the type is one the
// evaluator cannot have, where it recursed or looped until the stack or the time ran out.
TEST_F(CxTypes, TypesThatNameThemselvesEndEveryWalk) {
  // The empty entry is added first because its identity is needed to fill in the target; setType
  // then closes the loop.
  const DbgTypeId pointer = engine.addType(Pointer_Type{});
  Pointer_Type p;
  p.flags = 1;
  p.target_type = pointer;
  engine.setType(pointer, p);
  const DbgTypeId reference = engine.addType(Single_Ref_Type{});
  Single_Ref_Type r;
  r.target_type = reference;
  engine.setType(reference, r);
  const DbgTypeId typedefed = engine.addType(User_Type{});
  User_Type u;
  u.target_type = typedefed;
  engine.setType(typedefed, u);
  const DbgTypeId array = engine.addType(Array_Type{});
  Array_Type a;
  a.byte_size = 12;
  a.element_type = array;
  engine.setType(array, a);
  // Tried without and with a pointer level in front; the error is cleared each time so that the
  // next call meets the loop itself and not the old code.
  for (const DbgTypeId type : {pointer, reference, typedefed, array}) {
    SCOPED_TRACE(type.index);
    evalError() = 0;
    EXPECT_EQ(mangle(0, type, 99), "");
    evalError() = 0;
    EXPECT_EQ(mangle(1, type, 99), "");
    evalError() = 0;
  }
  // A chain of typedefs has no size and resolves to no entry.
  EXPECT_EQ(typeSize(0, context(), typedefed), 0u);
  DbgTypeId out;
  EXPECT_EQ(resolveTypeIdOut(&out, context(), typedefed), nullptr);
  EXPECT_EQ(evalError(), 4u);
  evalError() = 0;
  // A class nested in itself has no qualified name and no scope chain.
  const DbgTypeId inner = classNamed("B", 4);
  const DbgTypeId nested = engine.addType(Nested_Type{});
  Nested_Type def;
  def.member_type = inner;
  def.enclosing_type = nested;
  engine.setType(nested, def);
  EXPECT_EQ(mangle(0, nested, 99), "");
  evalError() = 0;
  EXPECT_EQ(BuildUpClassScopeChain(nested), nullptr);
  EXPECT_NE(evalError(), 0u);
  evalError() = 0;
  // A chain as long as real code writes is expressed: ten pointers to int.
  DbgTypeId deep = primitiveType(130);
  // The walks must stop on loops without refusing honest depth: ten levels give ten P characters.
  for (int i = 0; i < 10; ++i)
    deep = pointerTo(deep);
  EXPECT_EQ(mangle(0, deep), "PPPPPPPPPPi");
}

// Flag 8 means unsigned, so the bits 101 read as 5 with it and as -3 without. The code follows the
// width: 3 bits give a one-byte type, 12 a two-byte type and 17 a four-byte type.
TEST_F(CxTypes, BitFieldValues) {
  const DbgTypeId container = primitiveType(130);
  const struct {
    uint8_t offset;
    uint32_t width, flags;
    uint32_t bits;
    int64_t value;
    uint32_t code;
  } cases[] = {
      {0, 3, 0, 0b101, -3, 128},
      {0, 3, 8, 0b101, 5, 132},
      {4, 3, 0, 0b011u << 4, 3, 128},
      // A one-bit field keeps its type's sign: an int's holds -1, an unsigned one's 1.
      {0, 1, 0, 1, -1, 128},
      {0, 1, 8, 1, 1, 132},
      {0, 1, 0, 0, 0, 128},
      {2, 12, 8, 0xfffu << 2, 0xfff, 133},
      {0, 17, 0, 0x1ffff, -1, 130},
      {0, 32, 8, 0x80000000u, 0x80000000u, 134},
      {0, 32, 0, 0x80000000u, INT32_MIN, 130},
  };
  for (const auto &c : cases) {
    const uint32_t word = c.bits;
    unsigned char bytes[4];
    std::memcpy(bytes, &word, 4);
    Bit_Field_Type b;
    b.bit_offset = c.offset;
    b.bit_length.value = c.width;
    b.flags = c.flags;
    DbgTypeId type;
    const int64_t *value = nullptr;
    ASSERT_EQ(bitFieldValue(&b, bytes, &type, container, context(), &value), 0);
    EXPECT_EQ(*value, c.value) << int(c.offset) << " " << c.width;
    EXPECT_EQ(type.index, c.code);
  }
}

// Fields wider than an int are long longs: to 64 bits, from any bit of the first byte.
TEST_F(CxTypes, WideBitFieldValues) {
  const struct {
    uint8_t offset;
    uint32_t width, flags;
    uint64_t bits; // the container's first eight bytes
    uint8_t ninth;
    int64_t value;
    uint32_t code;
  } cases[] = {
      {0, 40, 8, 0x123456789aULL, 0, 0x123456789aLL, 156},
      {0, 33, 0, 0x100000001ULL, 0, -4294967295LL, 155},
      {3, 40, 0, 0xffffffffffULL << 3, 0, -1, 155},
      {0, 64, 8, 0xfedcba9876543210ULL, 0, static_cast<int64_t>(0xfedcba9876543210ULL), 156},
      {0, 64, 0, 0x8000000000000000ULL, 0, INT64_MIN, 155},
      // 64 bits from bit 7: the last seven in a ninth byte.
      {7, 64, 8, 0x5ULL << 7, 0x7f, static_cast<int64_t>(0xfe00000000000005ULL), 156},
  };
  for (const auto &c : cases) {
    unsigned char bytes[9];
    std::memcpy(bytes, &c.bits, 8);
    bytes[8] = c.ninth;
    Bit_Field_Type b;
    b.bit_offset = c.offset;
    b.bit_length.value = c.width;
    b.flags = c.flags;
    // The container is the field's own entry here and not a built-in code as in the narrower
    // cases.
    const DbgTypeId container = bitField(c.offset, c.width, c.flags);
    DbgTypeId type;
    const int64_t *value = nullptr;
    ASSERT_EQ(bitFieldValue(&b, bytes, &type, container, context(), &value), 0);
    EXPECT_EQ(*value, c.value) << int(c.offset) << " " << c.width;
    EXPECT_EQ(type.index, c.code);
  }
}

// Widths of 0 and 65 are refused with 1, just outside the accepted 1 to 64. A container of code
// 131, which has size 0, gives 3.
TEST_F(CxTypes, BitFieldFailuresAndFifthByte) {
  unsigned char bytes[5] = {0, 0, 0, 0xC0, 0x05};
  Bit_Field_Type b;
  b.bit_length.value = 0;
  DbgTypeId type;
  const int64_t *value = nullptr;
  EXPECT_EQ(bitFieldValue(&b, bytes, &type, primitiveType(130), context(), &value), 1);
  b.bit_length.value = 65;
  EXPECT_EQ(bitFieldValue(&b, bytes, &type, primitiveType(130), context(), &value), 1);
  b.bit_length.value = 4;
  EXPECT_EQ(bitFieldValue(&b, bytes, &type, primitiveType(131), context(), &value), 3);
  // A field of bits 30 to 34: two bits in the fourth byte, three in the fifth.
  b.bit_offset = 30;
  b.bit_length.value = 5;
  b.flags = 8;
  const DbgTypeId five = bitField(30, 5, 8);
  ASSERT_EQ(bitFieldValue(&b, bytes, &type, five, context(), &value), 0);
  // The top two bits of 0xC0 supply the low 11 and the 0x05 supplies 101 above them: 10111, or 23.
  EXPECT_EQ(*value, 0b10111);
}

TEST_F(CxTypes, SmallTextHelpers) {
  EXPECT_EQ(indexTypeName(DbgTypeId{nullptr, 0}), "");
  EXPECT_EQ(indexTypeName(DbgTypeId{nullptr, 7}), "__7");
  // The name uses the low 16 bits of the index, so 0x10000 + 123 gives 123.
  EXPECT_EQ(indexTypeName(DbgTypeId{nullptr, 0x10000 + 123}), "__123");
  EXPECT_EQ(isAddressTypeText("Pc", 1), 1);
  EXPECT_EQ(isAddressTypeText("O3Foo", 1), 1);
  EXPECT_EQ(isAddressTypeText("Ri", 1), 1);
  // The second argument decides about arrays: with 0 an array text counts as an address, with 1 it
  // does not.
  EXPECT_EQ(isAddressTypeText("A3_i", 0), 1);
  EXPECT_EQ(isAddressTypeText("A3_i", 1), 0);
  EXPECT_EQ(isAddressTypeText("i", 0), 0);
  EXPECT_EQ(textEquals("ab", "ab"), 1);
  EXPECT_EQ(textEquals("ab", "a"), 0);
  EXPECT_EQ(mangledName("Foo"), "3Foo");
  // A text that already starts with its length is returned unchanged, so the call can be repeated.
  EXPECT_EQ(mangledName("3Foo"), "3Foo");
  EXPECT_EQ(mangledName(""), "");
  uint32_t flat = 0;
  const uint32_t far = (0x0010u << 16) | 0x0020u;
  EXPECT_EQ(convertFarAddress(context(), &far, &flat), 0);
  EXPECT_EQ(flat, 0x100020u);
  // Without the conversion service the call answers 9 and sets the evaluator's error to 1.
  evalState().services.DbgExprConvertAddress = nullptr;
  EXPECT_EQ(convertFarAddress(context(), &far, &flat), 9);
  EXPECT_EQ(evalError(), 1u);
}

TEST_F(CxTypes, MangledBuiltInsAndPointers) {
  EXPECT_EQ(mangle(0, primitiveType(130)), "i");
  EXPECT_EQ(mangle(1, primitiveType(133)), "PUs");
  EXPECT_EQ(mangle(0, primitiveType(0x80 + 0x20)), "Pc");
  EXPECT_EQ(mangle(0, primitiveType(156)), "UL");
  EXPECT_EQ(mangle(0, pointerTo(pointerTo(primitiveType(137)))), "PPd");
  Single_Ref_Type r;
  r.target_type = primitiveType(128);
  EXPECT_EQ(mangle(0, engine.addType(r)), "Rc");
}

// Two levels are asked for, yet one P is written before an array. The count is total bytes over
// element size: 40 / 4 = 10, and 12 / 4 = 3 for the outer dimension.
TEST_F(CxTypes, ArrayCarriesOnePointerLevel) {
  const DbgTypeId ints = arrayOf(primitiveType(130), 40);
  EXPECT_EQ(mangle(2, ints), "PA10_i");
  EXPECT_EQ(mangle(0, ints), "A10_i");
  EXPECT_EQ(mangle(0, arrayOf(arrayOf(primitiveType(128), 4), 12)), "A3_A4_c");
  // An element of code 151 has size 0, and an array of it is refused with 99.
  EXPECT_EQ(mangle(0, arrayOf(primitiveType(151), 4), 99), "");
}

// Behind a pointer a class the unit only declares is void; an object of one (a library class
// the unit only declares) is of that class.
TEST_F(CxTypes, IncompleteClassIsVoidOnlyBehindAPointer) {
  const DbgTypeId incomplete = classNamed("Later", 0);
  EXPECT_EQ(mangle(0, pointerTo(incomplete)), "Pv");
  // The brace marks a class that a plain lookup of its name does not find.
  EXPECT_EQ(mangle(0, incomplete), "{5Later");
  Procedure_Type f;
  // No return type is set, so the function itself cannot be written, while behind a pointer it
  // needs none.
  const DbgTypeId function = engine.addType(f);
  EXPECT_EQ(mangle(1, function), "Pv");
  EXPECT_EQ(mangle(0, function, 99), "");
}

// A function itself (a function designator) is written as a function: its parameters and its
// return type; behind a pointer it stays a pointer to void.
TEST_F(CxTypes, FunctionItselfAndBehindAPointer) {
  // The list entries are linked by raw pointers, so the second has to exist before the first can
  // name it, and both must outlive the calls that walk them.
  static Type_List_Element second{primitiveType(130), nullptr};
  static Type_List_Element first{primitiveType(128), &second};
  List_Type params;
  params.form = 3;
  params.first = &first;
  Procedure_Type f;
  f.return_type = primitiveType(130);
  f.parameter_list = engine.addType(params);
  const DbgTypeId function = engine.addType(f);
  // F opens the function, c and i are the parameters, and the return type i follows the
  // underscore.
  EXPECT_EQ(mangle(0, function), "Fci_i");
  EXPECT_EQ(mangle(1, function), "Pv");
  EXPECT_EQ(mangle(0, pointerTo(function)), "Pv");
  // With no parameter list the parameters are written as v.
  Procedure_Type none;
  none.return_type = primitiveType(137);
  EXPECT_EQ(mangle(0, engine.addType(none)), "Fv_d");
  Procedure_Type unknown = f;
  // A return type that has no text of its own makes the whole function fail with 99.
  Length_Type chars;
  unknown.return_type = engine.addType(chars);
  EXPECT_EQ(mangle(0, engine.addType(unknown), 99), "");
}

// A bit field's value is an int or unsigned int as C promotes it (a long long past 32 bits),
// signed unless its entry says unsigned, however narrow.
TEST_F(CxTypes, BitStringsAsThePromotedInteger) {
  // This differs from bitFieldValue, whose code follows the width: a 3-bit signed field has code
  // 128 there but the text i here.
  const struct {
    uint32_t width, flags;
    const char *text;
  } cases[] = {{3, 0, "i"}, {8, 0, "i"},  {12, 8, "Ui"}, {20, 0, "i"},  {32, 8, "Ui"},
               {1, 0, "i"}, {1, 8, "Ui"}, {40, 0, "L"},  {40, 8, "UL"}, {64, 8, "UL"}};
  for (const auto &c : cases)
    EXPECT_EQ(mangle(0, bitField(0, c.width, c.flags)), c.text) << c.width << " " << c.flags;
}

// A field declared of an enumeration, directly or through a typedef, is of the enumeration;
// one of another declared type is the promoted integer still.
TEST_F(CxTypes, BitStringOfAnEnumerationIsTheEnumeration) {
  // In this mode an enumeration is written without a lookup of its name, so no symbol is added and
  // no brace is expected.
  evalState().contextMode = 1;
  Enumeration_Type e;
  e.name = engine.text("Color");
  e.element_type = primitiveType(134);
  const DbgTypeId color = engine.addType(e);
  User_Type named;
  named.name = engine.text("color_t");
  named.target_type = color;
  const DbgTypeId typedefed = engine.addType(named);
  for (DbgTypeId declared : {color, typedefed}) {
    Bit_Field_Type b;
    b.bit_length.value = 4;
    b.flags = 8;
    b.declared_type = declared;
    EXPECT_EQ(mangle(0, engine.addType(b)), "E5Color");
  }
  // Declared as plain int, the field keeps the promoted integer's text.
  Bit_Field_Type plain;
  plain.bit_length.value = 4;
  plain.declared_type = primitiveType(130);
  EXPECT_EQ(mangle(0, engine.addType(plain)), "i");
}

TEST_F(CxTypes, ClassesAndTheirScopeMark) {
  const DbgTypeId node = classNamed("Node", 8);
  // Not found by a plain lookup: the type is a block's, marked.
  EXPECT_EQ(mangle(0, node), "{4Node");
  // The symbol ties the name to this very entry, and from then on the text has no brace.
  Named_Type_Record udt;
  udt.kind = symbol_udt;
  udt.type = node;
  engine.addSymbol("Node", udt);
  EXPECT_EQ(mangle(1, node), "P4Node");
  // Found, but naming another type: marked.
  const DbgTypeId other = classNamed("Node", 16);
  EXPECT_EQ(mangle(0, other), "{4Node");
}

TEST_F(CxTypes, NestedClassIsQualified) {
  const DbgTypeId outer = classNamed("A", 4);
  const DbgTypeId inner = classNamed("B", 4);
  Nested_Type def;
  def.member_type = inner;
  def.enclosing_type = outer;
  const DbgTypeId nested = engine.addType(def);
  // Just the outer class gets a symbol, and that is enough for the qualified text to be unmarked.
  Named_Type_Record udt;
  udt.kind = symbol_udt;
  udt.type = outer;
  engine.addSymbol("A", udt);
  // Q2_ gives the number of names that follow, outermost first; a pointer level goes in front of
  // the whole.
  EXPECT_EQ(mangle(0, nested), "Q2_1A1B");
  EXPECT_EQ(mangle(1, nested), "PQ2_1A1B");
}

TEST_F(CxTypes, UnnamedStructureGetsATagInModeOne) {
  evalState().contextMode = 1;
  Structure_Type s;
  s.byte_size = 4;
  const DbgTypeId unnamed = engine.addType(s);
  // The fake numbers its entries from 0x1000; the tag is the index's decimal digits.
  const std::string tag = "__" + std::to_string(unnamed.index);
  EXPECT_EQ(mangle(0, unnamed), std::to_string(tag.size()) + tag);
  DbgTypeId found;
  // Writing the text also enters the tag in the file scope, so that the text can be turned back
  // into the type.
  ASSERT_TRUE(entered(tag.c_str(), &found));
  EXPECT_TRUE(sameType(found, unnamed));
  Enumeration_Type e;
  e.name = engine.text("Color");
  EXPECT_EQ(mangle(0, engine.addType(e)), "E5Color");
}

TEST_F(CxTypes, UnnamedStructureAtIndexSeven) {
  evalState().contextMode = 2;
  Structure_Type s;
  // The identity is built by hand to fix the index at 7, which makes the expected text a constant:
  // "__7" has three characters. Mode 2 names the structure as mode 1 does.
  const DbgTypeId seven{reinterpret_cast<Reader_Type_Table *>(&engine), 7};
  engine.setType(seven, s);
  EXPECT_EQ(mangle(0, seven), "3__7");
  DbgTypeId found;
  EXPECT_TRUE(entered("__7", &found));
}

// Outside mode 1 an enumeration follows the rule for classes: marked until a symbol of its name
// leads to the same entry.
TEST_F(CxTypes, NamedEnumerationOutsideModeOne) {
  Enumeration_Type e;
  e.name = engine.text("Color");
  const DbgTypeId color = engine.addType(e);
  EXPECT_EQ(mangle(0, color), "{E5Color");
  Named_Type_Record udt;
  udt.kind = symbol_udt;
  udt.type = color;
  engine.addSymbol("Color", udt);
  EXPECT_EQ(mangle(0, color), "E5Color");
}

// Each kind of failure has its own code: 1 for a member pointer, 99 for an entry that has no text,
// 9 for an index without an entry.
TEST_F(CxTypes, MemberPointerAndFailures) {
  Triple_Ref_Type m;
  m.kind = type_triple_ref_type;
  EXPECT_EQ(mangle(0, engine.addType(m), 1), "");
  evalError() = 0;
  Length_Type chars;
  EXPECT_EQ(mangle(0, engine.addType(chars), 99), "");
  evalError() = 0;
  EXPECT_EQ(mangle(0, DbgTypeId{reinterpret_cast<Reader_Type_Table *>(&engine), 0x9999}, 9), "");
  // An error already set is answered at once.
  evalError() = 14;
  EXPECT_EQ(mangle(0, primitiveType(130), 14), "");
}

} // namespace
} // namespace orx::cx
