// The load and store steps over the fake engine's contexts, call stack, memory and registers.
#include "eval/debug_types.h"
#include "eval/load_steps.h"
#include "eval/operators.h"
#include "eval_fixture.h"

namespace orx::cx {
namespace {

using Bytes = std::vector<unsigned char>;

// Exercises the load and store steps by preparing the fake engine, running one step and checking
// the single item it leaves. A test declares variables in a context, gives sections a base, pokes
// bytes or adds registers, then builds a symbol and passes it to the step. Results come back on
// the stack in evalState() and failures in evalError(). Both are shared state: an error left set
// stops later loads, so a test clears it before it tries another case. The engine's call counters
// show which route a load took.
class CxLoads : public EvalTest {
protected:
  // The scopes are freed before scopeState() is replaced with a fresh one, the same order
  // endFrontEnd keeps, and the base fixture goes last.
  void TearDown() override {
    freeScopeChain();
    scopeState() = ScopeState{};
    EvalTest::TearDown();
  }
  // Popping and then expecting an empty stack also catches a step that leaves its operands behind.
  // The expectations are non-fatal, because a fatal gtest assertion needs a void function, so an
  // empty stack hands null to the caller.
  ItemPtr top() {
    ItemPtr item = stackPop();
    EXPECT_TRUE(item);
    EXPECT_EQ(evalState().stackTop, nullptr);
    return item;
  }
  // A storage symbol of TYPE named NAME in SCOPE.
  CxSymbol storage(const char *name, DbgTypeId type, EvalScope *scope) {
    CxSymbol s;
    s.name = name;
    s.typeId = type;
    s.scope = scope;
    // The address keeps its default, so genLoad has to find the location through the record
    // declared under this name. Symbols that carry a register descriptor use 2 here instead.
    s.locKind = 1;
    return s;
  }
  // The returned scope belongs to the scope chain. TearDown frees it, so a test must not delete
  // it.
  EvalScope *scopeOf(DbgContext context) {
    EvalScope *scope = nullptr;
    EXPECT_EQ(makeStartScope(context, &scope), 0);
    return scope;
  }
};

TEST_F(CxLoads, IntegralConstantsBySizeAndSign) {
  const struct {
    uint8_t isSigned;
    uint16_t size;
    uint32_t code;
  } cases[] = {{1, 1, 128}, {1, 2, 129}, {1, 4, 130}, {1, 8, 155},
               {0, 1, 132}, {0, 2, 133}, {0, 4, 134}, {0, 8, 156}};
  for (const auto &c : cases) {
    // The low word comes first: 0x89abcdef and 0x01234567 together make 0x0123456789abcdef.
    genLoadIntegralConstant(0x89abcdefu, 0x01234567u, nullptr, c.isSigned, c.size);
    ItemPtr item = top();
    EXPECT_EQ(item->typeId.index, c.code);
    EXPECT_EQ(item->size, c.size);
    EXPECT_EQ(item->valueClass, 3u);
    // Starting at zero matters, because the copy fills c.size bytes and the comparison reads all
    // eight.
    uint64_t v = 0;
    std::memcpy(&v, item->value.get(), c.size);
    const uint64_t all = 0x0123456789abcdefull;
    // For size 2 the mask is (1 << 16) - 1 = 0xffff, which leaves 0xcdef. Size 8 has its own
    // branch because shifting a 64-bit value by 64 is undefined.
    EXPECT_EQ(v, c.size == 8 ? all : all & ((1ull << (8 * c.size)) - 1));
  }
  // A size outside the table gives error 99 and pushes nothing.
  genLoadIntegralConstant(1, 0, nullptr, 1, 3);
  EXPECT_EQ(evalError(), 99u);
  EXPECT_EQ(evalState().stackTop, nullptr);
}

TEST_F(CxLoads, RealConstantsAndNull) {
  genLoadRealConstant(0.1L, 4);
  // 0.1 has no exact binary form, so this equality holds when the long double was rounded to the
  // item's own width, and fails if wider or narrower digits were kept.
  EXPECT_EQ(valueOf<float>(*top()), 0.1f);
  genLoadRealConstant(0.1L, 8);
  EXPECT_EQ(valueOf<double>(*top()), 0.1);
  genLoadRealConstant(0.1L, 16);
  ItemPtr ld = top();
  long double x = 0;
  // An x87 extended value has 80 bits, so ten of the sixteen bytes count and the rest is padding
  // that must not be compared.
  std::memcpy(&x, ld->value.get(), 10);
  EXPECT_EQ(x, 0.1L);
  EXPECT_EQ(ld->typeId.index, 138u);
  genLoadNULL();
  ItemPtr null = top();
  EXPECT_EQ(null->typeId.index, 183u);
  EXPECT_EQ(valueOf<uint32_t>(*null), 0u);
  // The refused size comes last, since the error it sets would stop any load after it.
  genLoadRealConstant(1.0L, 12);
  EXPECT_EQ(evalError(), 99u);
}

TEST_F(CxLoads, StringLiteralIsTheWholeExpression) {
  genString("abc");
  // The literal sets error 15 and still leaves its item on the stack, so the item is inspected in
  // place and stays there as the operand of the indexing below.
  EXPECT_EQ(evalError(), 15u);
  ValueStackItem *item = evalState().stackTop.get();
  ASSERT_NE(item, nullptr);
  // Three characters and the terminator make 4 bytes.
  EXPECT_EQ(item->size, 4u);
  EXPECT_EQ(item->typeId.index, 132u);
  EXPECT_EQ(item->isStringLiteral, 1u);
  EXPECT_STREQ(reinterpret_cast<const char *>(item->value.get()), "abc");
  // Indexing it fails.
  ItemPtr index = heldOf<int32_t>(130, 1);
  stackPush(std::move(index));
  // Error 15 is still set at this point, and GenIndex has to replace it with 1.
  GenIndex(1);
  EXPECT_EQ(evalError(), 1u);
  // Both the stack and the error are reset, otherwise genWideString would start from the failed
  // indexing.
  stackClear();
  evalError() = 0;
  const uint16_t wide[] = {'h', 'i', 0};
  genWideString(wide);
  EXPECT_EQ(evalError(), 15u);
  EXPECT_EQ(evalState().stackTop->typeId.index, 80u);
  // Three 16-bit units, terminator included, make 6 bytes.
  EXPECT_EQ(evalState().stackTop->size, 6u);
}

TEST_F(CxLoads, AutomaticVariableTwoFramesUp) {
  DbgContext f2 = engine.addContext(1, nullptr);
  DbgContext f1 = engine.addContext(1, nullptr);
  DbgContext f0 = engine.addContext(1, nullptr);
  Frame_Variable_Record local;
  // The field is unsigned, so -8 is stored as 0xfffffff8. Added to the frame base 0x3000 modulo
  // 2^32 it gives 0x2ff8.
  local.frame_offset = static_cast<uint32_t>(-8);
  local.type = primitiveType(130);
  engine.declare(f2, "count", local);
  // Each frame has its own base, and the bytes are poked below the third one. A load that took the
  // first or second frame would look at 0x0ff8 or 0x1ff8 and miss the 42.
  engine.callStack = {{f0, 0x1000, 0}, {f1, 0x2000, 0}, {f2, 0x3000, 0}};
  engine.poke(0x3000 - 8, {0x2a, 0, 0, 0});
  EvalScope *scope = scopeOf(f2);
  CxSymbol s = storage("count", primitiveType(130), scope);
  genLoad(&s);
  // A fatal check here keeps top() from returning null to the lines that dereference it.
  ASSERT_EQ(evalError(), 0u);
  ItemPtr item = top();
  EXPECT_EQ(item->address, 0x3000u - 8);
  EXPECT_EQ(valueOf<int32_t>(*item), 42);
  EXPECT_EQ(item->valueClass, 1u);
  EXPECT_EQ(item->scope, scope);
}

TEST_F(CxLoads, AutomaticVariableWithoutAFrameIsNotAvailable) {
  DbgContext f = engine.addContext(1, nullptr);
  Frame_Variable_Record local;
  local.type = primitiveType(130);
  engine.declare(f, "gone", local);
  // The call stack holds the evaluation context but no frame of f. The variable is declared, so
  // the error is 10, whereas a name without any record gives 5.
  engine.callStack = {{context(), 0x1000, 0}};
  CxSymbol s = storage("gone", primitiveType(130), scopeOf(f));
  genLoad(&s);
  EXPECT_EQ(evalError(), 10u);
  EXPECT_EQ(evalState().stackTop, nullptr);
}

TEST_F(CxLoads, ValidationPushesTypedItemsOnly) {
  Frame_Variable_Record local;
  local.type = primitiveType(137);
  engine.declare(context(), "d", local);
  engine.callStack = {{context(), 0x1000, 0}};
  EvalScope *scope = scopeOf(context());
  // The variable has a frame and could be located, so the missing value and the zero address below
  // come from validation and not from a failed lookup.
  evalState().validating = 1;
  CxSymbol s = storage("d", primitiveType(137), scope);
  genLoad(&s);
  ItemPtr item = top();
  EXPECT_EQ(item->value, nullptr);
  EXPECT_EQ(item->address, 0u);
  EXPECT_EQ(item->typeId.index, 137u);
  EXPECT_EQ(engine.calls[8], 0u) << "nothing read";
  // A static variable whose address is known is read even now.
  Static_Variable_Record global;
  global.segment = 2;
  global.offset = 0x10;
  global.type = primitiveType(129);
  engine.declare(context(), "g", global);
  engine.sections[2] = 0x8000;
  engine.poke(0x8010, {0x34, 0x12});
  CxSymbol g = storage("g", primitiveType(129), scope);
  // This preset address is what separates g from d: 0x8000 + 0x10 = 0x8010, where the bytes 34 12
  // read as 0x1234 in little-endian order.
  g.address = 0x8010;
  genLoad(&g);
  item = top();
  EXPECT_EQ(valueOf<int16_t>(*item), 0x1234);
}

TEST_F(CxLoads, StaticAndModuleRelativeVariables) {
  Static_Variable_Record global;
  global.segment = 3;
  global.offset = 0x20;
  engine.declare(context(), "g", global);
  Offset_Variable_Record relative;
  relative.offset = 0x44;
  engine.declare(context(), "m", relative);
  engine.sections[3] = 0x9000;
  engine.moduleBase = 0x400000;
  // The static variable lies at its section's base plus its offset, 0x9000 + 0x20. The relative
  // one lies at the module base plus its offset, 0x400000 + 0x44. Different values at the two
  // places show which one was read.
  engine.poke(0x9020, {1, 0, 0, 0});
  engine.poke(0x400044, {2, 0, 0, 0});
  EvalScope *scope = scopeOf(context());
  CxSymbol g = storage("g", primitiveType(134), scope);
  genLoad(&g);
  EXPECT_EQ(valueOf<uint32_t>(*top()), 1u);
  CxSymbol m = storage("m", primitiveType(134), scope);
  genLoad(&m);
  EXPECT_EQ(valueOf<uint32_t>(*top()), 2u);
  // The scope is valid but holds no record of this name, which gives error 5.
  CxSymbol missing = storage("nowhere", primitiveType(134), scope);
  genLoad(&missing);
  EXPECT_EQ(evalError(), 5u);
}

TEST_F(CxLoads, ShortReadIsNotAvailable) {
  Static_Variable_Record global;
  global.segment = 1;
  engine.declare(context(), "g", global);
  engine.sections[1] = 0x5000;
  // Type 134 is four bytes wide and two can be read. The load fails as a whole with error 10 and
  // does not push a half-filled item.
  engine.poke(0x5000, {1, 2});
  CxSymbol g = storage("g", primitiveType(134), scopeOf(context()));
  genLoad(&g);
  EXPECT_EQ(evalError(), 10u);
  EXPECT_EQ(evalState().stackTop, nullptr);
}

TEST_F(CxLoads, NearPointerOfSixteenBitCodeBecomesFlat) {
  evalState().contextMode = 1;
  Pointer_Type near;
  near.flags = 0;
  near.target_type = primitiveType(128);
  const DbgTypeId nearPointer = engine.addType(near);
  Static_Variable_Record global;
  global.segment = 1;
  global.offset = 0x10;
  engine.declare(context(), "p", global);
  engine.sections[1] = 0x00050000;
  // The variable holds just the 16-bit offset 0x0020. The segment comes from where the variable
  // itself lies, base 0x00050000, so the flat pointer is 0x00050020 and the item grows from two
  // bytes to four.
  engine.poke(0x00050010, {0x20, 0x00});
  CxSymbol p = storage("p", nearPointer, scopeOf(context()));
  genLoad(&p);
  ASSERT_EQ(evalError(), 0u);
  ItemPtr item = top();
  EXPECT_EQ(engine.calls[7], 1u) << "the selector of the variable's segment";
  EXPECT_EQ(engine.calls[6], 1u);
  // The fake's segments are 64 KiB at selector << 16.
  EXPECT_EQ(item->size, 4u);
  EXPECT_EQ(valueOf<uint32_t>(*item), 0x00050020u);
}

TEST_F(CxLoads, RegisterVariables) {
  // The bytes are in little-endian order, so they read as 0x12345678. The last field decides how a
  // read ends: 0 succeeds, 10 gives error 10, and 12 gives error 13.
  engine.addRegister({"ECX", 1, 32, {0x78, 0x56, 0x34, 0x12}, 0});
  engine.addRegister({"EDX", 1, 32, {0, 0, 0, 0}, 10});
  engine.addRegister({"EBX", 1, 32, {0, 0, 0, 0}, 12});
  Register_Variable_Record r;
  r.register_name = engine.text("ECX");
  engine.declare(context(), "r", r);
  EvalScope *scope = scopeOf(context());
  CxSymbol s = storage("r", primitiveType(134), scope);
  genLoad(&s);
  ASSERT_EQ(evalError(), 0u);
  ItemPtr item = top();
  EXPECT_EQ(item->valueClass, 2u);
  EXPECT_EQ(valueOf<uint32_t>(*item), 0x12345678u);
  const struct {
    const char *name;
    uint32_t error;
  } failing[] = {{"EDX", 10}, {"EBX", 13}};
  for (const auto &f : failing) {
    evalError() = 0;
    const void *reg = nullptr;
    // Finding a register succeeds even when reading it will fail, so the error below comes from
    // the load itself.
    ASSERT_EQ(registerFind(context(), f.name, &reg), 0);
    CxSymbol held;
    held.name = f.name;
    held.typeId = primitiveType(134);
    held.scope = scope;
    // With a descriptor in place no variable record is needed, and none is declared for EDX or
    // EBX.
    held.locKind = 2;
    held.registerDesc = reg;
    genLoad(&held);
    EXPECT_EQ(evalError(), f.error) << f.name;
    EXPECT_EQ(evalState().stackTop, nullptr);
  }
  const void *none = nullptr;
  EXPECT_EQ(registerFind(context(), "XYZ", &none), 99);
}

TEST_F(CxLoads, RegisterShapesAndWrites) {
  engine.addRegister({"AL", 1, 8, {0xff}, 0});
  engine.addRegister({"FLAG5", 1, 5, {0}, 0});
  // The register has 80 bits but is held in 16 bytes. It therefore gets the size and the type code
  // 138 of a 16-byte real constant.
  engine.addRegister({"ST0", 2, 80, Bytes(16, 0), 0});
  engine.addRegister({"ODD", 1, 12, {0, 0}, 0});
  const void *al = nullptr, *five = nullptr, *st0 = nullptr, *odd = nullptr;
  registerFind(context(), "AL", &al);
  registerFind(context(), "FLAG5", &five);
  registerFind(context(), "ST0", &st0);
  registerFind(context(), "ODD", &odd);
  DbgTypeId type;
  EXPECT_EQ(registerTypeCode(context(), al, &type), 0);
  EXPECT_EQ(type.index, 132u);
  EXPECT_EQ(registerTypeCode(context(), st0, &type), 0);
  EXPECT_EQ(type.index, 138u);
  // Twelve bits match no type, so the query returns 1 instead of rounding up to a wider one.
  EXPECT_EQ(registerTypeCode(context(), odd, &type), 1);
  uint32_t size = 0;
  EXPECT_EQ(registerSize(context(), st0, &size), 0);
  EXPECT_EQ(size, 16u);
  const unsigned char value = 0x1b;
  EXPECT_EQ(registerWrite(five, &value, 1, context()), 0);
  // The value 0x1b is 11011 in binary. Moved up by 8 - 5 = 3 bits it becomes 11011000, which is
  // 0xd8.
  EXPECT_EQ(engine.findRegister("FLAG5")->bytes[0], 0xd8) << "five bits at the top of the byte";
  const uint32_t wide = 0;
  // Four bytes do not fit an 8-bit register, and the write is refused with 99 rather than cut
  // down.
  EXPECT_EQ(registerWrite(al, reinterpret_cast<const unsigned char *>(&wide), 4, context()), 99);
  EXPECT_EQ(engine.calls[8] + engine.calls[9], 0u) << "registers never go through memory";
}

TEST_F(CxLoads, MembersIndirectionAndAddresses) {
  Static_Variable_Record global;
  global.segment = 1;
  global.offset = 0x100;
  engine.declare(context(), "obj", global);
  engine.sections[1] = 0x10000;
  engine.poke(0x10100, {1, 0, 0, 0, 2, 0, 0, 0});
  EvalScope *scope = scopeOf(context());
  CxSymbol obj = storage("obj", primitiveType(134), scope);
  genLoadAddress(&obj);
  // The address is looked at without popping it, because genLoadMember takes it from the stack as
  // the object's address.
  ValueStackItem *address = evalState().stackTop.get();
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->isAddressValue, 1u);
  EXPECT_EQ(valueOf<uint32_t>(*address), 0x10100u);
  CxSymbol member;
  member.name = "second";
  member.typeId = primitiveType(130);
  member.scope = scope;
  genLoadMember(4, &member);
  ItemPtr item = top();
  // 0x10100 + 4 is the second of the two integers poked above. That top() finds nothing beneath
  // the item shows the address was consumed.
  EXPECT_EQ(item->address, 0x10104u);
  EXPECT_EQ(valueOf<int32_t>(*item), 2);

  // Through a pointer to int.
  Pointer_Type p;
  p.flags = 1;
  p.target_type = primitiveType(130);
  ItemPtr pointer = heldOf<uint32_t>(0, 0x10100);
  // The type set here replaces the 0 given to heldOf. The loaded item takes its type 130 from the
  // target of this pointer.
  pointer->typeId = engine.addType(p);
  stackPush(std::move(pointer));
  // The offset counts bytes and not elements: 0x10100 + 4 = 0x10104, where four whole integers
  // would lead to 0x10110.
  genLoadIndirect(4, "i");
  item = top();
  EXPECT_EQ(valueOf<int32_t>(*item), 2);
  EXPECT_EQ(item->address, 0x10104u);
  EXPECT_EQ(item->typeId.index, 130u);
  EXPECT_STREQ(item->typeText.get(), "i");
  // An unreadable target leaves the item without a value and no error.
  ItemPtr dangling = heldOf<uint32_t>(0, 0x7777000);
  // This pointer type is a bare primitive code, 130 + 0x20 = 162, with no Pointer_Type record
  // behind it.
  dangling->typeId = primitiveType(130 + 0x20);
  stackPush(std::move(dangling));
  genLoadIndirect(0, "i");
  EXPECT_EQ(evalError(), 0u);
  EXPECT_EQ(top()->value, nullptr);
}

TEST_F(CxLoads, ObjectModelClassDataLiesWhereItsEvaluatorSays) {
  EvalScope *scope = scopeOf(context());
  CxClassInfo info;
  info.flags = 4 | 16;
  info.classType = DbgTypeId{reinterpret_cast<Reader_Type_Table *>(&engine), 5};
  EvalScope cls;
  cls.context = context();
  cls.classTypeId = info.classType;
  cls.classInfo = &info;
  cls.container = scope;
  engine.objectModel = true;
  engine.objectDisplacement = 0x10;
  engine.objectFlags = 64 | 1 | 8; // access allowed
  // The member's place is the object address plus the evaluator's displacement plus the member
  // offset: 0x6000 + 0x10 + 4 = 0x6014.
  engine.poke(0x6014, {7, 0, 0, 0});
  CxSymbol member;
  member.name = "m";
  member.typeId = primitiveType(130);
  member.scope = &cls;
  stackPush(heldOf<uint32_t>(0, 0x6000));
  genLoadMember(4, &member);
  ASSERT_EQ(evalError(), 0u);
  ItemPtr item = top();
  EXPECT_EQ(item->address, 0x6014u);
  EXPECT_EQ(valueOf<int32_t>(*item), 7);
  // The same through the address and offset the front end adds.
  stackPush(heldOf<uint32_t>(0, 0x6000));
  ItemPtr offset = heldOf<int32_t>(130, 4);
  // The scope on the offset operand ties the addition to the class. Adding the two numbers alone
  // would give 0x6004.
  offset->scope = &cls;
  stackPush(std::move(offset));
  genPointerAdd();
  EXPECT_EQ(valueOf<uint32_t>(*top()), 0x6014u);
  // Without the object-model evaluator the member is refused.
  engine.objectModel = false;
  stackPush(heldOf<uint32_t>(0, 0x6000));
  genLoadMember(4, &member);
  EXPECT_EQ(evalError(), 17u);
}

TEST_F(CxLoads, MemberOfAnUnknownObjectIsTypedOnly) {
  evalState().validating = 1;
  // This item stands for the object but carries neither an address nor a value, so the member gets
  // a type and no value.
  stackPush(stackItemNew(0));
  CxSymbol member;
  member.name = "m";
  member.typeId = primitiveType(137);
  genLoadMember(8, &member);
  ItemPtr item = top();
  EXPECT_EQ(item->value, nullptr);
  EXPECT_EQ(item->typeId.index, 137u);
}

TEST_F(CxLoads, StoresRefuseAndEarlierErrorsStopEveryLoad) {
  // Both stores refuse with error 1 on an empty stack, and genStore does so with a null symbol as
  // well.
  genStore(nullptr);
  EXPECT_EQ(evalError(), 1u);
  evalError() = 0;
  genStoreIndirect();
  EXPECT_EQ(evalError(), 1u);
  // The steps below must neither push an item nor overwrite this code, so the first failure in an
  // expression is the one that is reported.
  evalError() = 7;
  genLoadNULL();
  genLoadIntegralConstant(1, 0, nullptr, 1, 4);
  genString("x");
  EXPECT_EQ(evalState().stackTop, nullptr);
  EXPECT_EQ(evalError(), 7u);
}

// Data the object model does not describe (no bit 1) is read as it is; an
// object it describes but did not map (bit 1 without 8) is refused; a mapped
// one is checked further.
TEST_F(CxLoads, ObjectModelAccessRule) {
  CxSymbol s;
  const uint32_t pair[2] = {0, 0};
  const struct {
    uint32_t flags, access, last, word, error;
  } cases[] = {
      {0, 0, 0, 0, 0},           {0, 8, 0, 0, 0},         {1, 0, 0, 0, 17},
      {1 | 8 | 32, 0, 0, 0, 19}, {1 | 8, 0, 0, 0, 0},     {1 | 8 | 16, 0, 0, 0, 18},
      {1 | 8 | 2, 0, 0, 0, 18},  {1 | 8 | 2, 8, 0, 0, 0}, {1 | 8, 0, 5, 6, 19},
      {1 | 8, 0, 5, 5, 0},
  };
  for (const auto &c : cases) {
    evalError() = 0;
    // requestFlags is both input and output of checkObjectAccess, so it has to be loaded again for
    // every row.
    evalState().requestFlags = c.access;
    // A remembered word of 5 against a current word of 6 gives error 19, while 5 against 5 passes.
    s.lastLocationWord = c.last;
    checkObjectAccess(c.flags, c.word, pair, s);
    EXPECT_EQ(evalError(), c.error) << c.flags << " " << c.access;
    // With bit 1 set the object's flags replace the request's, otherwise the request's stay, and
    // 64 is added either way. Flags 9 with access 0 end as 73, and flags 0 with access 8 end as
    // 72.
    EXPECT_EQ(evalState().requestFlags, ((c.flags & 1) != 0 ? c.flags : c.access) | 64);
  }
}

// With the object-model evaluator loaded, a plain variable it does not
// describe is read, and so is a structure it describes without mapping it.
TEST_F(CxLoads, DataTheObjectModelDoesNotMapIsRead) {
  engine.objectModel = true;
  // Section base 0x8000 plus offset 0x10 is 0x8010, and the bytes there read as 42.
  engine.poke(0x8010, {0x2a, 0, 0, 0});
  engine.sections[2] = 0x8000;
  Static_Variable_Record global;
  global.segment = 2;
  global.offset = 0x10;
  global.type = primitiveType(130);
  engine.declare(context(), "plain", global);
  for (uint32_t flags : {64u, 64u | 1u}) {
    SCOPED_TRACE(flags);
    engine.objectFlags = flags;
    evalError() = 0;
    CxSymbol s = storage("plain", primitiveType(130), scopeOf(context()));
    genLoad(&s);
    if (flags == 64) {
      ASSERT_EQ(evalError(), 0u);
      EXPECT_EQ(valueOf<int32_t>(*top()), 42);
    } else {
      EXPECT_EQ(evalError(), 17u) << "an object of no type entry";
    }
    stackClear();
  }
}

} // namespace
} // namespace orx::cx
