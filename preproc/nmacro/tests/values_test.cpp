// Value stack, conversions, pools, temporary sizes, text-list copies and bit
// packing.
#include "nmac_fixture.hpp"
#include "nmac_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace nmac::test {
namespace {

// Builds stack entries by hand in the different storage classes and reads them back through the
// EXP_ functions. Stack positions count from 1 at the bottom, so stackTop() is also the number of
// entries held.
class ValuesTest : public RunFixture {
protected:
  void SetUp() override {
    RunFixture::SetUp();
    start();
  }
  void TearDown() override { finish(); }

  // A pooled number is kept as a four-byte string in the pool, while the other classes hold the
  // integer in the entry itself.
  void pushFixed(uint8_t storage_class, int32_t value) {
    EXP_ENTRY *entry = PUSH_VALUE();
    entry->storage_class = storage_class;
    entry->type = EXP_FIXED;
    if (storage_class == EXP_POOLED)
      entry->value = KEEP_STRING(4, reinterpret_cast<const char *>(&value));
    else
      entry->integer = value;
  }
  // A temporary string gets a block of its own, which POP_VALUES frees; a pooled one is shared
  // with every equal string and outlives the entry.
  void pushChars(uint8_t storage_class, const std::string &text) {
    EXP_ENTRY *entry = PUSH_VALUE();
    entry->storage_class = storage_class;
    entry->type = EXP_CHAR;
    entry->length = static_cast<int32_t>(text.size());
    if (storage_class == EXP_POOLED)
      entry->value = KEEP_STRING(entry->length, text.data());
    else
      entry->value = NEW_TMP_BLOCK(entry->length, text.data());
  }
  std::string topString() {
    return std::string(EXP_GET_STR_ADDR(stackTop()),
                       static_cast<size_t>(EXP_GET_STR_LEN(stackTop())));
  }
};

TEST_F(ValuesTest, FixedReadsAsEightCharactersAndSeventeenBits) {
  for (const uint8_t storage_class : {EXP_POOLED, EXP_TEMPORARY}) {
    pushFixed(storage_class, 5);
    // The number is right-justified in eight characters: seven blanks and the digit.
    EXPECT_EQ(topString(), "       5");
    EXPECT_EQ(EXP_GET_BIT_LEN(stackTop()), 17);
    const uint8_t *bits = EXP_GET_BIT_ADDR(stackTop());
    // 5 in 17 bits: 0000 0000 0000 0010 1
    EXPECT_EQ(bits[0], 0x00);
    EXPECT_EQ(bits[1], 0x02);
    // Only the top bit of the third byte belongs to the 17-bit value, so the rest is masked off.
    EXPECT_EQ(bits[2] & 0x80, 0x80);
    EXPECT_EQ(EXP_GET_INT_VALUE(stackTop()), 5);
    // True is 0x80, a bit at the left of the byte, not 1; callers should test for nonzero.
    EXPECT_EQ(EXP_IS_TRUE(stackTop()), 0x80);
    POP_VALUES(1);
  }
  pushFixed(EXP_TEMPORARY, -1234);
  EXPECT_EQ(topString(), "   -1234");
  POP_VALUES(1);
}

TEST_F(ValuesTest, TruthOfStrings) {
  struct Case {
    uint8_t storage_class;
    std::string text;
    bool truth;
  };
  // One '1' makes a string true and an empty string is false. A temporary "A1" is true although
  // 'A' is no bit; a pooled string with such characters raises a condition, as the next test
  // shows.
  const std::vector<Case> cases = {
      {EXP_TEMPORARY, "0010", true}, {EXP_TEMPORARY, "0000", false}, {EXP_TEMPORARY, "", false},
      {EXP_TEMPORARY, "A1", true},   {EXP_POOLED, "0010", true},     {EXP_POOLED, "000", false},
      {EXP_POOLED, "", false},
  };
  for (const auto &c : cases) {
    pushChars(c.storage_class, c.text);
    EXPECT_EQ(EXP_IS_TRUE(stackTop()) != 0, c.truth) << c.text;
    POP_VALUES(1);
  }
}

TEST_F(ValuesTest, PooledCharactersThatAreNoBitsRaiseConversion) {
  pushChars(EXP_POOLED, "12X");
  try {
    EXP_IS_TRUE(stackTop());
    ADD_FAILURE() << "no condition";
  } catch (const pp::PliCondition &condition) {
    EXPECT_EQ(condition.code(), pp::PLI_CONVERSION);
  }
  // The condition leaves the entry on the stack, so it still has to be popped.
  POP_VALUES(1);
}

TEST_F(ValuesTest, Comparisons) {
  struct Case {
    std::string a;
    std::string b;
    int result;
  };
  // The shorter side is padded with blanks: "AB" equals "AB  ", but is greater than "AB\x01"
  // because a blank is above 0x01. Bytes compare unsigned, or 0xF0 would be negative and fall
  // below 'A'.
  const std::vector<Case> cases = {
      {"AB", "AB  ", 0}, {"AB", "ABC", -1}, {"ABC", "AB", 1}, {"AB", "AB\x01", 1},
      {"B", "AB", 1},    {"", "  ", 0},     {"\xF0", "A", 1},
  };
  for (const auto &c : cases) {
    // The value pushed first is the left side, so 1 means that a is greater than b.
    pushChars(EXP_TEMPORARY, c.a);
    pushChars(EXP_POOLED, c.b);
    EXPECT_EQ(COMPARE_TOP_VALUES(), c.result) << c.a << " vs " << c.b;
    POP_VALUES(2);
  }
  // A FIXED side makes both integers: 10 > 9, though "10" < "9" as strings.
  pushFixed(EXP_TEMPORARY, 10);
  pushChars(EXP_POOLED, "9");
  EXPECT_EQ(COMPARE_TOP_VALUES(), 1);
  POP_VALUES(2);
}

TEST_F(ValuesTest, EbcdicPadCharacter) {
  // 0x40 is the EBCDIC blank and '@' in ASCII. "AB" is padded to "AB@@" and the two compare equal.
  run().pad = '\x40';
  pushChars(EXP_TEMPORARY, "AB");
  pushChars(EXP_TEMPORARY, "AB@@");
  EXPECT_EQ(COMPARE_TOP_VALUES(), 0);
  POP_VALUES(2);
}

TEST_F(ValuesTest, TruthValueReadsAsOneCharacterAndOneBit) {
  EXP_ENTRY *entry = PUSH_VALUE();
  entry->storage_class = EXP_TRUTH;
  // Any nonzero integer would do: a truth value reads as 1, not as the 7 stored.
  entry->integer = 7;
  EXPECT_EQ(topString(), "1");
  EXPECT_EQ(EXP_GET_BIT_LEN(stackTop()), 1);
  EXPECT_EQ(EXP_GET_BIT_ADDR(stackTop())[0] & 0x80, 0x80);
  EXPECT_EQ(EXP_GET_INT_VALUE(stackTop()), 1);
  POP_VALUES(1);
}

TEST_F(ValuesTest, VariableValues) {
  int32_t fixed = 42;
  EXP_ENTRY *entry = PUSH_VALUE();
  entry->storage_class = EXP_VARIABLE;
  entry->type = EXP_FIXED;
  entry->storage = &fixed;
  EXPECT_EQ(EXP_GET_INT_VALUE(1), 42);
  char text[] = "XYZ";
  CHAR_STORAGE chars{0, 3, text};
  entry = PUSH_VALUE();
  entry->storage_class = EXP_VARIABLE;
  entry->type = EXP_CHAR;
  entry->storage = &chars;
  EXPECT_EQ(topString(), "XYZ");
  // A variable's characters are handed out in place, not copied, so the variable must live as long
  // as the entry is used.
  EXPECT_EQ(EXP_GET_STR_ADDR(2), text);
  POP_VALUES(2);
}

TEST_F(ValuesTest, ValuesThatAreNoValuesEndTheRun) {
  struct Case {
    uint8_t storage_class;
    uint8_t type;
    int32_t message;
  };
  for (const Case c : {Case{EXP_VARIABLE, EXP_LABEL, 3802}, Case{EXP_ARRAY, EXP_FIXED, 3814},
                       Case{EXP_OMITTED, EXP_FIXED, 3997}, Case{0, EXP_CHAR, 3997}}) {
    EXP_ENTRY *entry = PUSH_VALUE();
    entry->storage_class = c.storage_class;
    entry->type = c.type;
    // The call does not return; it queues its message and leaves through the exit label that
    // exits() sets up.
    EXPECT_TRUE(exits([] { EXP_GET_INT_VALUE(1); }));
    ASSERT_FALSE(queued().empty());
    EXPECT_EQ(queued().back(), c.message);
    // Leaving through the label does not unwind the value stack. Without this pop, position 1
    // would still be the previous case's entry.
    POP_VALUES(1);
  }
}

TEST_F(ValuesTest, LongStringToBitsGives3815) {
  // One character more than 32767, the largest signed 16-bit number.
  std::string text(32768, '0');
  pushChars(EXP_TEMPORARY, text);
  EXPECT_TRUE(exits([] { EXP_GET_BIT_LEN(1); }));
  EXPECT_EQ(queued(), std::vector<int32_t>{3815});
  POP_VALUES(1);
}

TEST_F(ValuesTest, The384thPushGives3811) {
  for (int i = 0; i < kStackEntries; ++i)
    pushFixed(EXP_TEMPORARY, i);
  EXPECT_TRUE(queued().empty());
  // The stack is exactly full here without a message. The push that fails must not move the top,
  // so the pop below still matches the entries.
  EXPECT_TRUE(exits([] { PUSH_VALUE(); }));
  EXPECT_EQ(queued(), std::vector<int32_t>{3811});
  EXPECT_EQ(stackTop(), kStackEntries);
  POP_VALUES(kStackEntries);
}

TEST_F(ValuesTest, PopFreesTemporaryStrings) {
  // The run holds blocks of its own, so the test compares with a starting count instead of zero.
  const size_t before = compiler.blocksHeld();
  pushChars(EXP_TEMPORARY, "ABC");
  EXPECT_EQ(compiler.blocksHeld(), before + 1);
  POP_VALUES(1);
  EXPECT_EQ(compiler.blocksHeld(), before);
}

TEST_F(ValuesTest, MersenneSizes) {
  // The result is the smallest number of the form 2^k - 1 that is not below the argument: 5 gives
  // 7 and 256 gives 511.
  EXPECT_EQ(TMP_MERSENNE(0), 0);
  EXPECT_EQ(TMP_MERSENNE(1), 1);
  EXPECT_EQ(TMP_MERSENNE(5), 7);
  EXPECT_EQ(TMP_MERSENNE(256), 511);
  EXPECT_EQ(TMP_MERSENNE(70000), 131071);
  // Oracle: 2^ceil(log2(n+1)) - 1, by doubling.
  for (int32_t n = 0; n <= (1 << 17); ++n) {
    // Each step adds one more 1 bit: 0, 1, 3, 7 and so on until n is reached. For n = 5 it stops
    // at 7.
    int64_t m = 0;
    while (m < n)
      m = m * 2 + 1;
    ASSERT_EQ(TMP_MERSENNE(n), m) << n;
  }
  // 2^24 - 1 is the largest size accepted; one more ends the run.
  EXPECT_EQ(TMP_MERSENNE(16777215), 16777215);
  EXPECT_TRUE(exits([] { TMP_MERSENNE(16777216); }));
  EXPECT_EQ(queued(), std::vector<int32_t>{3997});
}

TEST_F(ValuesTest, TemporaryBlockSize) {
  TMP_BLOCK *block = NEW_TMP_BLOCK(5, "ABCDE");
  // Five characters round up to 7, and 4 more bytes make 11.
  EXPECT_EQ(block->size, 11);
  EXPECT_EQ(std::string(block->data(), 5), "ABCDE");
  // This block was never put on the stack, so POP_VALUES cannot free it.
  FREE_STORAGE(block, block->size);
}

TEST_F(ValuesTest, PoolsFindWhatTheyKeep) {
  const int16_t *a = INTERN_NAME("ALPHA", 5);
  EXPECT_EQ(INTERN_NAME("ALPHA", 5), a);
  EXPECT_NE(INTERN_NAME("ALPHB", 5), a);
  // An interned name is a halfword length followed by the characters, without a terminator.
  EXPECT_EQ(*a, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(a + 1), 5), "ALPHA");
  EXPECT_EQ(nameSymbols(a), nullptr);
  int dummy;
  // The slot belongs to the interned name itself, so interning the same text again reaches the
  // same pointer.
  nameSymbols(a) = &dummy;
  EXPECT_EQ(nameSymbols(INTERN_NAME("ALPHA", 5)), &dummy);

  POOL_STRING *s = KEEP_STRING(3, "abc");
  EXPECT_EQ(KEEP_STRING(3, "abc"), s);
  // Same length and same letters in another order: the match has to compare the bytes themselves.
  EXPECT_NE(KEEP_STRING(3, "acb"), s);
  EXPECT_NE(KEEP_STRING(2, "ab"), s);

  // Names longer than 31 characters that agree in their first 31 stay apart.
  const std::string long1 = std::string(31, 'N') + "1";
  const std::string long2 = std::string(31, 'N') + "2";
  const int16_t *t1 = INTERN_IN_TABLE(run().name_table, long1.data(), 32);
  const int16_t *t2 = INTERN_IN_TABLE(run().name_table, long2.data(), 32);
  EXPECT_NE(t1, t2);
  EXPECT_EQ(INTERN_IN_TABLE(run().name_table, long1.data(), 32), t1);
}

TEST_F(ValuesTest, CopyOfATextListIsDeep) {
  auto node = [](uint8_t kind, int16_t number) {
    auto *n = static_cast<TXT_NODE *>(GET_STORAGE(sizeof(TXT_NODE)));
    std::memset(n, 0, sizeof *n);
    n->kind = kind;
    n->number = number;
    // A new node is a ring of one, which serves both as an empty list head and as a single
    // operand.
    n->next = n->previous = n;
    return n;
  };
  auto append = [](TXT_NODE *head, TXT_NODE *n) {
    // The old last node is reached through head->previous, so that link may be changed only at the
    // end.
    n->previous = head->previous;
    n->next = head;
    head->previous->next = n;
    head->previous = n;
  };
  TXT_NODE *head = node(TXT_END_OF_LIST, 0);
  TXT_NODE *add = node(TXT_ADD_OP, 1);
  add->operand1 = reinterpret_cast<intptr_t>(node(TXT_NAME, 2));
  add->operand2 = reinterpret_cast<intptr_t>(node(TXT_NUMBER, 3));
  append(head, add);
  TXT_NODE *nested = node(TXT_END_OF_LIST, 4);
  append(nested, node(TXT_LEXEME, 5));
  // The flag marks operand1 as the head of a list of its own, which the copy has to follow.
  TXT_NODE *holder = node(TXT_NAME | TXT_NESTED, 6);
  holder->operand1 = reinterpret_cast<intptr_t>(nested);
  append(head, holder);

  TXT_NODE *copy = COPY_TXT_LIST(head);
  ASSERT_NE(copy, head);
  TXT_NODE *c1 = copy->next;
  TXT_NODE *c2 = c1->next;
  // The ring must close on the copied head; a link left pointing into the original would show
  // here.
  EXPECT_EQ(c2->next, copy);
  EXPECT_EQ(copy->previous, c2);
  EXPECT_EQ(c1->number, 1);
  auto *left = reinterpret_cast<TXT_NODE *>(c1->operand1);
  auto *right = reinterpret_cast<TXT_NODE *>(c1->operand2);
  EXPECT_NE(left, reinterpret_cast<TXT_NODE *>(add->operand1));
  EXPECT_EQ(left->number, 2);
  EXPECT_EQ(left->next, left);
  EXPECT_EQ(right->number, 3);
  auto *copied_nested = reinterpret_cast<TXT_NODE *>(c2->operand1);
  EXPECT_NE(copied_nested, nested);
  EXPECT_EQ(copied_nested->next->number, 5);
  EXPECT_EQ(copied_nested->next->next, copied_nested);
}

TEST_F(ValuesTest, BitPacking) {
  uint8_t target[8];
  PackedBits packed = PACK_BITS_4("AB", 2, target);
  EXPECT_EQ(packed.bits, 8);
  EXPECT_FALSE(packed.invalid);
  EXPECT_EQ(target[0], 0xAB);
  packed = PACK_BITS_3("7_1", 3, target);
  EXPECT_EQ(packed.bits, 6);
  // The underscore adds no bits, but queues 3652 as long as underscore_ok is off.
  EXPECT_EQ(target[0], 0xE4); // 111 001, low bits zero
  EXPECT_EQ(queued(), std::vector<int32_t>{3652});
  run().underscore_ok = true;
  packed = PACK_BITS_1("1_01", 4, target);
  EXPECT_EQ(packed.bits, 3);
  // The digits 1, 0, 1 are packed from the left: 1010 0000.
  EXPECT_EQ(target[0], 0xA0);
  EXPECT_EQ(queued(), std::vector<int32_t>{3652});
  packed = PACK_BITS_1("12", 2, target);
  EXPECT_TRUE(packed.invalid);
  packed = PACK_BITS_4("fG", 2, target);
  EXPECT_TRUE(packed.invalid);
  // Packing stops at the first bad digit and keeps what came before it: 'f', in either case, gives
  // 1111, and 'G' ends it.
  EXPECT_EQ(packed.bits, 4);
  EXPECT_EQ(target[0], 0xF0);
}

} // namespace
} // namespace nmac::test
