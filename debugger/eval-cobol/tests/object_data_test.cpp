// Instance data of an object-oriented COBOL class, reached through SELF inside
// a method, and the class name of an object reference.
#include "cob_fixture.hpp"

namespace {

using cobfake::FakeContext;

class CobObject : public CobFixture {
protected:
  void SetUp() override {
    CobFixture::SetUp();
    // CLASS-DATA: BALANCE packed at 0, HOLDER at 4 (NAME PIC X(10) at 0, a table of three
    // entries of CODE PIC X(2) at 10), OWNER-NAME PIC X(4) at 20.
    balance = engine.item("Ck3,2,5");
    name = engine.item("Ca10");
    code = engine.item("Ca2");
    const DbgTypeId entry = engine.group({{"CODE", code, 0}}, 2);
    const DbgTypeId codes = engine.array(entry, 6);
    holder = engine.group({{"NAME", name, 0}, {"CODES", codes, 10}}, 16);
    klass = engine.klass(
        {{"BALANCE", balance, 0}, {"HOLDER", holder, 4}, {"OWNER-NAME", engine.item("Ca4"), 20}});

    // main ← method (kind 17) ← block, the current context, which holds SELF.
    method.type = 2;
    method.outer = &engine.main;
    method.symbol = engine.method_symbol(klass);
    block.type = 2;
    block.outer = &method;
    block.symbol = &marker;
    self = engine.frame_symbol("SELF", 8, engine.item("Ct4"), &block);
    engine.call_stack.push_back({engine.context(&block), frame, 0});

    // SELF's word → the object's reference → the object.
    put_word(frame + 8, engine.base + 0x4000);
    put_word(engine.base + 0x4000, object);
    engine.objects.present = true;
    engine.objects.data_offsets[object] = 0x10;
  }

  void put_word(uint32_t address, uint32_t word) {
    engine.poke(address,
                bytes_of({static_cast<int>(word & 0xFF), static_cast<int>(word >> 8 & 0xFF),
                          static_cast<int>(word >> 16 & 0xFF), static_cast<int>(word >> 24)}));
  }

  uint16_t evaluate_in(FakeContext &context, const std::string &text) {
    return evaluate(text, engine.context(&context));
  }
  uint16_t validate_in(FakeContext &context, const std::string &text, DbgTypeId &type) {
    return validate(text, &type, engine.context(&context));
  }

  // The internal status of evaluating TEXT in CONTEXT.
  uint16_t status_in(FakeContext &context, const std::string &text) {
    ExprIntRep rep = build(text);
    if (rep == nullptr)
      return 1000;
    cob().context = engine.context(&context);
    cob().operation = 1;
    const uint16_t status = cob_run(rep->root.get());
    t.DbgFreeExprIntRep(rep);
    return status;
  }

  FakeContext &method = engine.contexts.emplace_back();
  FakeContext &block = engine.contexts.emplace_back();
  int marker = 0; // a context symbol that is no class method
  const uint32_t frame = engine.base + 0x3000;
  const uint32_t object = engine.base + 0x5000;
  const void *self = nullptr;
  DbgTypeId balance, name, code, holder, klass;
};

TEST_F(CobObject, InstanceDataThroughSelf) {
  engine.poke(object + 0x10, bytes_of({0x12, 0x34, 0x5C})); // BALANCE 123.45
  ASSERT_EQ(evaluate_in(block, "BALANCE"), 32);
  EXPECT_EQ(result_->base, object + 0x10);
  EXPECT_TRUE(same_type(result_->type, balance));
  EXPECT_EQ(result_->kind, cob_memory);
  EXPECT_EQ(result_->storage_flag, 8) << "SELF's storage class";
  EXPECT_EQ(name_, "BALANCE");
  // The object was found through both words, and its class's data located in it.
  EXPECT_EQ(engine.objects.object, object);
  EXPECT_TRUE(same_type(engine.objects.class_type, klass));
  EXPECT_EQ(engine.objects.context, engine.context(&block));
  EXPECT_EQ(engine.objects.handed.type[0], 0x51u);
  EXPECT_EQ(engine.objects.handed.type[1], 0x52u);
  EXPECT_EQ(engine.objects.handed.flags, 0x49u);
  EXPECT_EQ(engine.objects.handed.value, 7u);

  // Items inside a group member, with the tables around them.
  ASSERT_EQ(evaluate_in(block, "NAME"), 32);
  EXPECT_EQ(result_->base, object + 0x10 + 4);
  EXPECT_TRUE(same_type(result_->type, name));
  ASSERT_EQ(evaluate_in(block, "CODE(3)"), 32);
  EXPECT_EQ(result_->base, object + 0x10 + 4 + 10 + 4);
  EXPECT_TRUE(same_type(result_->type, code));

  // Conditions read the instance data where it lies.
  ExprIntRep rep = build("BALANCE > 100");
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(t.DbgTestExpr(rep, engine.context(&block)), 8);
  t.DbgFreeExprIntRep(rep);
}

TEST_F(CobObject, ValidatingReadsNothing) {
  engine.log.clear();
  DbgTypeId type;
  ASSERT_EQ(validate_in(block, "NAME OF HOLDER", type), 2);
  EXPECT_TRUE(same_type(type, name));
  EXPECT_EQ(engine.calls(cobfake::w_read_memory), 0);
  EXPECT_EQ(engine.calls(cobfake::w_object_data_location), 0);
  EXPECT_EQ(engine.calls(cobfake::w_class_data_offset), 0);
}

TEST_F(CobObject, OtherNamesFallThroughToEnclosingContexts) {
  engine.static_symbol("TOTAL", 0x200, engine.item("Ca4"));
  engine.log.clear();
  ASSERT_EQ(evaluate_in(block, "TOTAL"), 32);
  EXPECT_EQ(result_->base, engine.base + 0x200);
  EXPECT_EQ(result_->storage_flag, 0x10);
  EXPECT_EQ(engine.calls(cobfake::w_object_data_location), 0);
  // A name found nowhere is no data item.
  EXPECT_EQ(status_in(block, "NOWHERE"), cob_not_data);
  // Inside the block a name of its own hides the instance data.
  engine.frame_symbol("BALANCE", 0x20, engine.item("Ca4"), &block);
  ASSERT_EQ(evaluate_in(block, "BALANCE"), 32);
  EXPECT_EQ(result_->base, frame + 0x20);
}

TEST_F(CobObject, AmbiguousInstanceData) {
  const DbgTypeId twice = engine.klass({{"HOLDER", holder, 0}, {"NAME", engine.item("Ca2"), 16}});
  method.symbol = engine.method_symbol(twice);
  EXPECT_EQ(status_in(block, "NAME"), cob_ambiguous);
  DbgTypeId type;
  EXPECT_EQ(validate_in(block, "NAME", type), 3);
  EXPECT_EQ(validate_in(block, "NAME OF HOLDER", type), 2);
  EXPECT_TRUE(same_type(type, name));
}

TEST_F(CobObject, FailureCodes) {
  // The object's reference cannot be read.
  put_word(frame + 8, 0x100);
  EXPECT_EQ(status_in(block, "BALANCE"), cob_service_failed);
  EXPECT_EQ(evaluate_in(block, "BALANCE"), 33);
  put_word(frame + 8, engine.base + 0x4000);
  // No object model: the class data has no location.
  engine.objects.present = false;
  EXPECT_EQ(status_in(block, "BALANCE"), cob_service_failed);
  engine.objects.present = true;
  // The object model knows no offset for this object's class.
  engine.objects.data_offsets.clear();
  EXPECT_EQ(status_in(block, "BALANCE"), cob_no_class_data);
  EXPECT_EQ(evaluate_in(block, "BALANCE"), 58);
  engine.objects.data_offsets[object] = 0x10;
  // The class's entries cannot be read.
  engine.fail[cobfake::w_type_entry] = 4;
  EXPECT_EQ(status_in(block, "BALANCE"), cob_service_failed);
  engine.fail.clear();
  EXPECT_EQ(status_in(block, "BALANCE"), cob_ok);
}

TEST_F(CobObject, UnexpectedShapesGive99) {
  // In the method's own context there is no context before it to hold SELF.
  EXPECT_EQ(status_in(method, "BALANCE"), cob_no_memory);
  // Two SELFs.
  engine.frame_symbol("SELF", 12, engine.item("Ct4"), &block);
  EXPECT_EQ(status_in(block, "BALANCE"), cob_no_memory);
  block.names["SELF"].pop_back();
  // A method whose class pair names no class.
  method.symbol = engine.method_symbol(balance);
  EXPECT_EQ(status_in(block, "BALANCE"), cob_no_memory);
  // A class without members.
  method.symbol = engine.method_symbol(engine.klass({}));
  EXPECT_EQ(status_in(block, "BALANCE"), cob_no_memory);
}

TEST_F(CobObject, FrameOfAnotherMethodOfTheClassLendsItsSelf) {
  // SELF of the block is in no active frame; the frame on the stack runs another method of
  // the same class, whose block holds a SELF of its own at offset 12.
  FakeContext &other_method = engine.contexts.emplace_back();
  other_method.type = 2;
  other_method.outer = &engine.main;
  other_method.symbol = engine.method_symbol(klass);
  FakeContext &other_block = engine.contexts.emplace_back();
  other_block.type = 2;
  other_block.outer = &other_method;
  other_block.symbol = &marker;
  engine.frame_symbol("SELF", 12, engine.item("Ct4"), &other_block);
  const uint32_t other_frame = engine.base + 0x6000;
  engine.call_stack = {{engine.context(&other_block), other_frame, 0}};
  put_word(other_frame + 12, engine.base + 0x4000);
  ASSERT_EQ(evaluate_in(block, "BALANCE"), 32);
  EXPECT_EQ(result_->base, object + 0x10);

  // Only a SELF that leads to instance data is lent: a plain frame item is not found.
  engine.frame_symbol("LOCAL", 0x20, engine.item("Ca4"), &block);
  EXPECT_EQ(evaluate_in(block, "LOCAL"), 36);

  // A method of another class lends nothing.
  other_method.symbol = engine.method_symbol(engine.klass({{"BALANCE", balance, 0}}));
  EXPECT_EQ(evaluate_in(block, "BALANCE"), 36);

  // The method's context first on the stack has no context before it.
  other_method.symbol = engine.method_symbol(klass);
  engine.call_stack = {{engine.context(&other_method), other_frame, 0}};
  EXPECT_EQ(status_in(block, "BALANCE"), cob_no_memory);
}

TEST_F(CobObject, ClassNameOfAReference) {
  engine.static_symbol("OBJREF", 0x400, engine.item("Ct4"));
  put_word(engine.base + 0x400, 0x7777);
  engine.objects.class_names[0x7777] = "ACCOUNT";
  ASSERT_EQ(evaluate("OBJREF"), 32);
  uint16_t answer = 0;
  EXPECT_EQ(format(16, &answer), "ACCOUNT");
  EXPECT_EQ(answer, 38);
  EXPECT_EQ(engine.objects.object, 0x7777u);
  EXPECT_EQ(engine.objects.name_size, 161u);
  // A long name keeps 160 characters.
  engine.objects.class_names[0x7777] = std::string(200, 'C');
  EXPECT_EQ(format(16, &answer), std::string(160, 'C'));
  // No class name: the formatter's status 11.
  engine.objects.class_names.clear();
  format(16, &answer);
  EXPECT_EQ(answer, 41);
  engine.objects.present = false;
  format(16, &answer);
  EXPECT_EQ(answer, 41);
  // The reference still shows as an address.
  EXPECT_EQ(format(9, &answer), "X\"00007777\"");
}

} // namespace
