// The assignment operator: a value stored into the evaluator's copy of a
// target, converted as PL/I assignment converts, never written to the debuggee.
#include "names_fixture.hpp"
#include "references.hpp"
#include "runtime_snapshot.hpp"

#include <cstring>

namespace {

// Runs assignments through the parser, the walker and STORE_OPERAND against one snapshot per test.
// Nothing is written back to the debuggee, so successive assignments in a test start from the
// poked values.
class Assign : public Names {
protected:
  void TearDown() override {
    if (block_ != nullptr)
      entry([&] { FREE_CURRENT_BLK(block_); });
    Names::TearDown();
  }

  // Built at first use and then kept, so load must come before the first assignment.
  CURRENT_BLK *snapshot() {
    if (block_ == nullptr) {
      EXPECT_TRUE(entry([&] {
        SFI_RECORD *sfi = nullptr;
        if (GET_SFI_PTR(&sfi) == 0)
          block_ = BUILD_CURRENT_BLK(sfi);
      }));
    }
    return block_;
  }

  // Parses text as an assignment, evaluates target and value, combines a
  // compound form and stores: the target's bytes afterwards, or "failure N"
  // with the last failure number (0 for a condition of the run time).
  std::string assign(const std::string &text) {
    CURRENT_BLK *block = snapshot();
    std::string out;
    clearMessageLog();
    const bool ok = entry([&] {
      TXT_NODE *root = TXT_PARSE_ASSIGN(text.data(), static_cast<uint32_t>(text.size()), block);
      if (root == nullptr) {
        out = "not parsed";
        return;
      }
      SET_EVAL_CONTEXT(block);
      // The root's children are target, value and operator, in that order. Walking the target
      // first puts it at -1 and the value on top at 0.
      const TXT_NODE *target = root->expr.first, *source = target->next;
      WALK_TEXT_ONE(target);
      WALK_TEXT_ONE(source);
      // For a compound form this works the target's old value into the value on top. Two operands
      // remain either way, so the store is the same for = and +=.
      COMBINE_COMPOUND(source->next);
      EXP_OPERAND *t = OPERAND_AT(-1);
      STORE_OPERAND(t, OPERAND_AT(0));
      const auto *data = static_cast<const uint8_t *>(t->data);
      // The bytes are read before the pop, while the target's operand still holds them.
      out = hexOf(data, OPERAND_BYTE_SIZE(t));
      POP_OPERANDS(2);
    });
    // A failure skips the pop above, so whatever is left on the stack is removed here, or the next
    // case would start with it.
    if (!ok) {
      out = "failure " + std::to_string(messageLog().empty() ? 0 : lastMessage());
      entry([] { POP_OPERANDS(stackDepth()); });
    }
    return out;
  }

  CURRENT_BLK *block_ = nullptr;
};

TEST_F(Assign, ValuesConvertIntoTheTargetsCopy) {
  load("DCL X FIXED BIN(31); DCL D FIXED DEC(5,2); DCL C CHAR(5); DCL F FLOAT BIN(53) COMPLEX;"
       " DCL K FIXED BIN(15) COMPLEX; DCL P POINTER; DCL Q POINTER NONNATIVE; DCL R POINTER;"
       " DCL B BIT(4); DCL 1 S, 2 A FIXED BIN(15);");
  // X starts at 7, D at 1.00, P at 0x1000, Q at 0x2000 with its high byte first, and B at '1010'B.
  poke("X", {7, 0, 0, 0});
  poke("D", {0x00, 0x10, 0x0C});
  poke("C", {'v', 'w', 'x', 'y', 'z'});
  poke("P", {0x00, 0x10, 0x00, 0x00});
  poke("Q", {0x00, 0x00, 0x20, 0x00});
  poke("B", {0xA0});
  // The compound cases work from these values: X -= 10 is -3, D /= 4 is 0.25, and B gives 1010 |
  // 0101 = 1111 and 1010 & 0110 = 0010, in the high half of the byte. C ||= 'q' makes six
  // characters and loses the last.
  const struct {
    const char *text, *result;
  } cases[] = {
      {"X = 5", "05000000"},
      {"X = 5;", "05000000"},
      {"D = 12.5", "01250C"},
      {"C = 'abc'", "6162632020"}, // padded with blanks
      {"F = 3", "00000000000008400000000000000000"},
      {"K = '1'B", "01000000"}, // the imaginary part is 0
      {"R = P", "00100000"},
      {"R = Q", "00200000"}, // NONNATIVE into native: byte-reversed
      {"Q = P", "00001000"},
      {"X += 2", "09000000"},
      {"X -= 10", "FDFFFFFF"},
      {"X *= 3", "15000000"},
      {"D /= 4", "00025C"},
      {"B |= '0101'B", "F0"},
      {"B &= '0110'B", "20"},
      {"C ||= 'q'", "767778797A"}, // truncated to the target's length
      {"S.A = 300", "2C01"},
      {"1 = X", "not parsed"},
      {"X ** = 2", "not parsed"},
      {"X = 'abc'", "failure 0"},  // CONVERSION
      {"D = 123456", "failure 0"}, // SIZE
      {"S = 1", "failure 1105"},
      {"X = S", "failure 1042"},
      {"X = P", "failure 1063"},
      {"P = 1", "failure 1064"},
      {"P += 1", "01100000"}, // locator arithmetic
  };
  for (const auto &c : cases)
    EXPECT_EQ(assign(c.text), c.result) << c.text;
  // Only the evaluator's copies changed.
  EXPECT_EQ(engine_.peek(program_->symbol("X").data, 4), (plisym::Bytes{7, 0, 0, 0}));
  EXPECT_EQ(engine_.peek(program_->symbol("C").data, 5), (plisym::Bytes{'v', 'w', 'x', 'y', 'z'}));
}

TEST_F(Assign, OrdinalsTypedStructuresAndHandles) {
  load("DEFINE ORDINAL color (red, green, blue); DEFINE ORDINAL size (small, big) PREC(15);"
       " DEFINE STRUCTURE 1 node, 2 a FIXED BIN(31), 2 b CHAR(3);"
       " DCL C1 ORDINAL color; DCL C2 ORDINAL color; DCL Z ORDINAL size; DCL W ORDINAL size;"
       " DCL T1 TYPE node; DCL T2 TYPE node; DCL H HANDLE(node); DCL P POINTER;");
  poke("C2", {2});
  poke("W", {1, 0});
  poke("T2", {1, 2, 3, 4, 'x', 'y', 'z'});
  poke("P", {0x00, 0x30, 0x00, 0x00});
  // The color ordinals take one byte and blue, the last, is 2; size has PREC(15) and takes two
  // bytes, so W = 1 shows as 0100. The two ordinals do not mix, although both are stored as
  // numbers.
  const struct {
    const char *text, *result;
  } cases[] = {
      {"C1 = C2", "02"},
      {"C1 = LAST(:color:)", "02"},
      {"Z = W", "0100"}, // loaded by one type, stored by the other
      {"C1 = Z", "failure 1112"},
      {"C1 = 1", "failure 1064"},
      {"H = BIND(:node, P:)", "00300000"},
      {"T1 = T2", "01020304"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(assign(c.text), c.result) << c.text;
  // A typed structure's value is as long as its definition.
  CURRENT_BLK *block = snapshot();
  // data_size covers the whole definition: 4 bytes for a and 3 for b make 7, while the T1 case
  // above shows the first four.
  std::string bytes;
  ASSERT_TRUE(entry([&] {
    TXT_NODE *root = TXT_PARSE_EXP("T2", 2, block);
    ASSERT_NE(root, nullptr);
    SET_EVAL_CONTEXT(block);
    WALK_TEXT(root);
    const EXP_OPERAND *t2 = OPERAND_AT(0);
    bytes = hexOf(t2->data, t2->data_size);
    POP_OPERANDS(1);
  }));
  EXPECT_EQ(bytes, "0102030478797A");
}

// The same layer converts an operand where it lies: a variable's value
// becomes an inline value and its copies go back to the pool.
TEST_F(Assign, OperandConvertedInPlace) {
  load("DCL D FIXED DEC(5,2); DCL C CHAR(3);");
  poke("D", {0x12, 0x34, 0x5C}); // 123.45
  poke("C", {' ', '4', '2'});
  CURRENT_BLK *block = snapshot();
  const size_t before = poolUsedBytes(keep_pool) - poolKeptBytes(); // names are interned for good
  std::string d, c;
  ASSERT_TRUE(entry([&] {
    SET_EVAL_CONTEXT(block);
    for (auto [text, out] : {std::pair{"D", &d}, std::pair{"C", &c}}) {
      TXT_NODE *root = TXT_PARSE_EXP(text, 1, block);
      ASSERT_NE(root, nullptr);
      WALK_TEXT(root);
      EXP_OPERAND *o = OPERAND_AT(0);
      ASSERT_EQ(o->kind, 1);
      CONVERT_OPERAND_INLINE(o, arithType(t_fixed_bin, 0, 31, 0));
      EXPECT_EQ(o->kind, 3);
      // The value now lies in the operand itself, so no pool storage is needed for it.
      EXPECT_EQ(o->data, o->value);
      EXPECT_EQ(o->type->arith.type, t_fixed_bin);
      *out = hexOf(o->data, 4);
      POP_OPERANDS(1);
    }
  }));
  // The conversion drops the fraction of 123.45 and leaves 0x7B; the leading blank of ' 42' is
  // ignored, which gives 0x2A.
  EXPECT_EQ(d, "7B000000"); // 123
  EXPECT_EQ(c, "2A000000"); // 42
  EXPECT_EQ(poolUsedBytes(keep_pool) - poolKeptBytes(), before);
}

TEST_F(Assign, MarkedSymbolRefuses) {
  load("DCL X FIXED BIN(31);");
  const uint32_t record = program_->symbol("X").record;
  // The mark has to be in the record before the first assign call, because that builds the
  // snapshot.
  plisym::Bytes first = engine_.peek(record, 1);
  first[0] |= 0x02;
  ASSERT_TRUE(engine_.poke(record, first));
  EXPECT_EQ(assign("X = 1"), "failure 1117");
}

TEST_F(Assign, EvaluatedAssignmentLeavesNothingAndKeepsItsBaseOperator) {
  load("DCL X FIXED BIN(31);");
  poke("X", {7, 0, 0, 0});
  CURRENT_BLK *block = snapshot();
  const std::string text = "X += 1";
  TXT_NODE *root = nullptr;
  ASSERT_TRUE(entry(
      [&] { root = TXT_PARSE_ASSIGN(text.data(), static_cast<uint32_t>(text.size()), block); }));
  ASSERT_NE(root, nullptr);
  TXT_NODE *op = root->expr.first->next->next;
  ASSERT_EQ(op->kind, TXT_ASSIGN_OP);
  // The second round uses the same tree: were the operator left changed by the first, X += 1 would
  // no longer be evaluated as the same assignment.
  for (int round = 0; round < 2; ++round) {
    // Both start with values other than the expected ones, so that the checks fail if ORXQEXPE
    // does not set them.
    EXP_OPERAND *result = reinterpret_cast<EXP_OPERAND *>(1);
    uint16_t code = 1;
    ASSERT_TRUE(entry([&] { ORXQEXPE(root, block, &result, &code); }));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(stackDepth(), 0u);
    EXPECT_EQ(op->token.kind, LEX_PLUS);
  }
  EXPECT_EQ(engine_.peek(program_->symbol("X").data, 4), (plisym::Bytes{7, 0, 0, 0}));
}

// Targets and values built directly, for the program-control rules.
class StoreOperand : public EvalFixture {
protected:
  // Once make has run, op points into its own Item, so an Item is filled where it stands; a copy
  // would still refer to the first one.
  struct Item {
    EXP_OPERAND op{};
    alignas(8) uint8_t bytes[16]{};
    alignas(8) uint8_t type_record[8]{};
  };
  static void make(Item &item, uint8_t kind, uint8_t code, uint8_t flags = 0,
                   uint32_t definition = 0) {
    item.op.kind = kind;
    item.op.inline_type = arithType(code, flags, 0, 0);
    item.op.type = &item.op.inline_type;
    item.op.data = item.bytes;
    // Types tied to a definition need it in word 1, right behind the four descriptor bytes, so the
    // type moves to type_record and is 8 bytes long. Without a definition the inline type serves.
    if (definition != 0) {
      std::memcpy(item.type_record, &item.op.inline_type, 4);
      std::memcpy(item.type_record + 4, &definition, 4);
      item.op.type = reinterpret_cast<PLI_DESCRIPTOR *>(item.type_record);
      item.op.type_size = 8;
    }
  }
  // The failure number of the store, or -1 when it stored.
  int store(Item &target, Item &value) {
    clearMessageLog();
    if (entry([&] { STORE_OPERAND(&target.op, &value.op); }))
      return -1;
    return messageLog().empty() ? 0 : lastMessage();
  }
};

TEST_F(StoreOperand, ProgramControlRules) {
  Item t, v;
  // The target's kind alone can refuse the store: kind 0 or 3 gives 1042 though both sides are
  // FIXED BIN, and kind 2 gives 1105. Ordinals, handles and typed structures need the same
  // definition on both sides, so 0x100 against 0x200 gives 1112. Code 39 is refused even for equal
  // types.
  const struct {
    uint8_t target_kind, target_code, target_flags;
    uint8_t value_kind, value_code, value_flags;
    uint32_t target_definition, value_definition;
    int failure;
  } cases[] = {
      {3, t_fixed_bin, 0, 3, t_fixed_bin, 0, 0, 0, 1042}, // a computed value
      {0, t_fixed_bin, 0, 3, t_fixed_bin, 0, 0, 0, 1042},
      {2, t_pointer, 0, 3, t_pointer, 0, 0, 0, 1105},
      {1, t_pointer, 0, 2, t_pointer, 0, 0, 0, 1042},
      {1, t_label, 0, 1, t_pointer, 0, 0, 0, 1113},
      {1, t_file, 0, 1, t_file_constant, 0, 0, 0, -1},
      {1, t_ordinal, 0, 1, t_ordinal, 0, 0x100, 0x200, 1112},
      {1, t_handle, 0, 1, t_handle, 0, 0x100, 0x200, 1112},
      {1, t_handle, 0, 1, t_handle, 0, 0x100, 0x100, -1},
      {1, t_typed, 0, 1, t_typed, 0, 0x100, 0x200, 1112},
      {1, t_entry, f_complex, 1, t_entry, 0, 0, 0, 1127}, // LIMITED target, value not
      {1, t_entry, f_complex, 1, t_entry, f_complex, 0, 0, -1},
      {1, t_entry, 0, 1, t_entry, 0, 0, 0, -1},
      {1, t_label, 0, 1, t_label, 0, 0, 0, -1},
      {1, t_task, 0, 1, t_task, 0, 0, 0, -1},
      {1, 39, 0, 1, 39, 0, 0, 0, 1065},
      {4, t_pointer, 0, 3, t_pointer, 0, 0, 0, -1}, // a pseudo-variable
  };
  for (const auto &c : cases) {
    t = Item{};
    v = Item{};
    make(t, c.target_kind, c.target_code, c.target_flags, c.target_definition);
    make(v, c.value_kind, c.value_code, c.value_flags, c.value_definition);
    // The value has no zero byte while the target is all zeros, so a refused store shows as an
    // untouched first byte.
    for (uint8_t i = 0; i < 16; ++i)
      v.bytes[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(store(t, v), c.failure) << int(c.target_code) << " " << int(c.value_code);
    if (c.failure == -1)
      EXPECT_EQ(std::memcmp(t.bytes, v.bytes, 4), 0) << int(c.target_code);
    else
      EXPECT_EQ(t.bytes[0], 0) << int(c.target_code);
  }
}

TEST_F(StoreOperand, CopiesTheTypesLength) {
  const struct {
    uint8_t code, flags;
    size_t length;
  } cases[] = {{t_label, 0, 12}, {t_entry, 0, 8}, {t_entry, f_complex, 4},
               {t_task, 0, 16},  {t_file, 0, 4},  {t_control, 0, 8}};
  for (const auto &c : cases) {
    Item t, v;
    make(t, 1, c.code, c.flags);
    make(v, 1, c.code, c.flags);
    // 0xEE stands out from the zeros of the target, so the length of its run at the front is the
    // number of bytes stored.
    std::memset(v.bytes, 0xEE, sizeof v.bytes);
    EXPECT_EQ(store(t, v), -1) << int(c.code);
    size_t copied = 0;
    while (copied < sizeof t.bytes && t.bytes[copied] == 0xEE)
      ++copied;
    EXPECT_EQ(copied, c.length) << int(c.code);
  }
}

TEST_F(StoreOperand, LabelAndEntryConstants) {
  Item t, v;
  // A LABEL constant: the code address from its reference, the frame from its
  // address.
  make(t, 1, t_label);
  make(v, 1, t_label_constant);
  // In storage order 0x00401234 gives 34124000 and 0x00120000 gives 00001200; the last four bytes
  // stay 0.
  v.op.ref.frame_base = 0x00401234;
  v.op.address = 0x00120000;
  EXPECT_EQ(store(t, v), -1);
  EXPECT_EQ(hexOf(t.bytes, 12), "341240000000120000000000");
  // An ENTRY constant: its address and environment; into a LIMITED variable
  // only when it is LIMITED, its address alone.
  const struct {
    uint8_t target_flags, value_flags;
    int failure;
    const char *bytes;
  } entries[] = {
      {0, 0, -1, "0050400000001200"},
      {0, f_complex, -1, "0050400000000000"},
      {f_complex, 0, 1127, "0000000000000000"},
      {f_complex, f_complex, -1, "0050400000000000"},
  };
  // frame_base is set in all four cases, so the zeros in the second half show that the environment
  // of a LIMITED entry is left out, not that there was none. With 1127 the target keeps its zeros.
  for (const auto &e : entries) {
    t = Item{};
    v = Item{};
    make(t, 1, t_entry, e.target_flags);
    make(v, 1, t_entry_constant, e.value_flags);
    v.op.address = 0x00405000;
    v.op.ref.frame_base = 0x00120000;
    EXPECT_EQ(store(t, v), e.failure) << int(e.target_flags) << int(e.value_flags);
    EXPECT_EQ(hexOf(t.bytes, 8), e.bytes) << int(e.target_flags) << int(e.value_flags);
  }
  // A LIMITED variable into a plain one: environment 0.
  t = Item{};
  v = Item{};
  make(t, 1, t_entry);
  make(v, 1, t_entry, f_complex);
  // The address contains zero bytes, so it is copied with its length and not as a string.
  std::memcpy(v.bytes, "\x00\x60\x40\x00", 4);
  EXPECT_EQ(store(t, v), -1);
  EXPECT_EQ(hexOf(t.bytes, 8), "0060400000000000");
}

TEST_F(StoreOperand, ConstantTargetRefuses) {
  Item t, v;
  make(t, 1, t_fixed_bin);
  // Class 9 refuses even a kind 1 variable of the same type as the value; DBGUPDATETREEVALUE turns
  // such nodes down as well.
  t.op.storage_class = 9;
  make(v, 3, t_fixed_bin);
  EXPECT_EQ(store(t, v), 1106);
}

} // namespace
