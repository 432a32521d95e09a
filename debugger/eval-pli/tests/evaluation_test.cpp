// Expressions built, evaluated and tested through the expression entries over
// the fake engine: constants, arithmetic, comparisons, bit and string operators.
#include "eval_fixture.hpp"
#include "expression_entries.hpp"

#include "orxws20.h"

#include <cstdio>
#include <string>

namespace {

using namespace plieval;

class Evaluate : public EvalFixture {
protected:
  void SetUp() override {
    EvalFixture::SetUp();
    engine_.stack = {{kInner, 0x00120000, 0x0011F000}};
    image_.option8 = 0x20; // the binary rule
    image_.option10 = 31;
    // The program's or-symbol and not-symbol.
    plisym::Table classes{};
    classes['|'] = 1;
    classes['^'] = 2;
    image_.classes = classes;
    install(image_);
  }

  ExprIntRep build(const std::string &text) {
    ExprIntRep rep = nullptr;
    EXPECT_EQ(DBGBUILDEXPRINTREP(text.c_str(), kInner, 0, 0, &rep), 0) << text;
    return rep;
  }

  // The result's type (code, flags, precision, scale) and value bytes, or the failure code.
  std::string evaluate(const std::string &text) {
    ExprIntRep rep = build(text);
    if (rep == nullptr)
      return "not built";
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    const uint16_t code = DBGEVALUATEEXPR(rep, kInner, &result, &message);
    std::string out;
    if (code != 32) {
      out = "code " + std::to_string(code);
    } else {
      const EXP_OPERAND *op = resultOf(result)->operand;
      const PLI_DESCRIPTOR *t = op->type;
      out = std::to_string(t->arith.type) + "," + std::to_string(t->arith.flags) + "," +
            std::to_string(t->arith.precision) + "," + std::to_string(int(t->arith.scale) - 128);
      if (isString(t->arith.type)) {
        out = std::to_string(t->arith.type) + " len " + std::to_string(op->extent->str.length);
        const size_t bytes =
            t->arith.type == t_bit ? (op->extent->str.length + 7) / 8 : op->extent->str.length;
        out += " " + hexOf(op->data, std::min<size_t>(bytes, 8));
      } else {
        out += " " + hexOf(op->data, OPERAND_BYTE_SIZE(op));
      }
      DBGFREEEVALRESULTINFO(result);
    }
    DBGFREEEXPRINTREP(rep);
    return out;
  }

  uint16_t test(const std::string &text) {
    ExprIntRep rep = build(text);
    if (rep == nullptr)
      return 0;
    const uint16_t code = DBGTESTEXPR(rep, kInner);
    DBGFREEEXPRINTREP(rep);
    return code;
  }

  plisym::RuntimeImage image_;
};

TEST_F(Evaluate, Arithmetic) {
  const struct {
    const char *text;
    const char *result;
  } cases[] = {
      {"1+2", "1,4,2,0 003C"},
      {"12.50 * 2", "1,4,6,2 0002500C"},
      {"7 - 10", "1,4,3,0 003D"},
      {"-5", "1,4,1,0 5D"},
      {"+5", "1,4,1,0 5C"},
      {"101B + 1B", "0,0,4,0 06"},
      {"10.1B", "0,0,3,1 05"},
      {"'ABC'XN", "0,2,31,0 BC0A0000"},
      {"-'12'", "1,4,15,0 000000000000012D"},
      {"+'1'B", "0,2,31,0 01000000"},
      {"1E0 + 2", "2,4,1,0 00004040"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(evaluate(c.text), c.result) << c.text;
}

TEST_F(Evaluate, BitsAndStrings) {
  const struct {
    const char *text;
    const char *result;
  } cases[] = {
      {"'0101'B & '11'B", "9 len 4 40"},
      {"'0101'B | '11'B", "9 len 4 D0"},
      {"'0101'B ^ '11'B", "9 len 4 90"},
      {"^'0101'B", "9 len 4 A0"},
      {"'ab' || 'cd'", "8 len 4 61626364"},
      {"'1'B || '01'B", "9 len 3 A0"},
      {"1 = 1", "9 len 1 80"},
      {"1 < 2", "9 len 1 80"},
      {"2.25 > 2", "9 len 1 80"},
      {"'abc' = 'abc  '", "9 len 1 80"},
      {"'101'B < '11'B", "9 len 1 80"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(evaluate(c.text), c.result) << c.text;
}

// A text comes in UTF-8; its characters are the program's, one byte of the code page each
// (ISO 8859-1): a character constant typed with an umlaut or a pound sign is that many
// characters long, as the same text in the code page's bytes is; the not sign in it is the
// program's not sign.
TEST_F(Evaluate, CharacterConstantsTypedAreTheCodePagesBytes) {
  const struct {
    const char *text;
    const char *result;
  } cases[] = {
      {"'\u00e4'", "8 len 1 E4"},
      {"'\xe4'", "8 len 1 E4"},
      {"'\u00a3\u00ac' || 'a'", "8 len 3 A3AC61"},
      {"'\u00c4\u00d6\u00dc\u00df'", "8 len 4 C4D6DCDF"},
      {"'\u00e4' = '\u00e4'", "9 len 1 80"},
      {"'\u00e4' = 'E4'X", "9 len 1 80"},
      {"'\u00e4' \u00ac= 'E4'X", "9 len 1 00"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(evaluate(c.text), c.result) << c.text;
}

TEST_F(Evaluate, Test) {
  EXPECT_EQ(test("1 = 1"), 8);
  EXPECT_EQ(test("1 = 2"), 9);
  EXPECT_EQ(test("0"), 9);
  EXPECT_EQ(test("'1'B"), 8);
  EXPECT_EQ(test("1/0"), 11);
}

TEST_F(Evaluate, FailureAndRecovery) {
  EXPECT_EQ(evaluate("1/0"), "code 33");
  EXPECT_EQ(evaluate("1+2"), "1,4,2,0 003C");
  const std::string ones(31, '1');
  EXPECT_EQ(evaluate(ones + "B + " + ones + "B"), "code 33"); // FIXEDOVERFLOW
  ExprIntRep rep = nullptr;
  EXPECT_EQ(DBGBUILDEXPRINTREP("1 +", kInner, 0, 0, &rep), 1);
  EXPECT_EQ(DBGBUILDEXPRINTREP("a ** b", kInner, 0, 0, &rep), 1);
  EXPECT_EQ(evaluate("'a' + 1"), "code 33"); // CONVERSION
}

TEST_F(Evaluate, DeepNestingEvaluates) {
  // Each pending left operand waits on the stack; the parser refuses deeper texts.
  std::string text;
  for (int i = 0; i < 255; ++i)
    text += "1+(";
  text += "1" + std::string(255, ')');
  EXPECT_EQ(evaluate(text).substr(0, 2), "1,");
}

class EbcdicProgram : public Evaluate {
protected:
  void SetUp() override {
    EvalFixture::SetUp();
    engine_.stack = {{kInner, 0x00120000, 0x0011F000}};
    image_.option8 = 0xA0; // EBCDIC character data, the binary rule
    image_.option10 = 31;
    install(image_);
  }
};

TEST_F(EbcdicProgram, CharacterConstantsAreTranslated) {
  // 'AB' in EBCDIC; a hexadecimal literal keeps its bytes.
  EXPECT_EQ(evaluate("'AB'"), "8 len 2 C1C2");
  EXPECT_EQ(evaluate("'C1C2'X"), "8 len 2 C1C2");
  EXPECT_EQ(test("'AB' = 'C1C2'X"), 8);
  ExprIntRep rep = build("'AB'");
  EvalResultInfo result = nullptr;
  const char *message = nullptr;
  ASSERT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32);
  EXPECT_EQ(resultOf(result)->operand->extent->str.flags & x_ebcdic, x_ebcdic);
  DBGFREEEVALRESULTINFO(result);
  DBGFREEEXPRINTREP(rep);
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

// The engine frees a value tree's root node and then the result that holds
// it, for the type result and the evaluation result alike: the root goes once.
TEST_F(Evaluate, TheRootNodeGoesWithItsResultOnly) {
  ExprIntRep rep = build("1+2");
  ASSERT_NE(rep, nullptr);
  const size_t before = poolUsedBytes(keep_pool);
  TypeResultInfo type = nullptr;
  ASSERT_EQ(DBGVALIDATEEXPR(rep, kInner, &type), 2);
  EvalResultInfo result = nullptr;
  const char *message = nullptr;
  ASSERT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32);
  for (int round = 0; round < 2; ++round) {
    TreeNodeInfo type_root = nullptr, value_root = nullptr;
    ASSERT_EQ(DBGBUILDROOTNODEINFO(type, &type_root), 14);
    ASSERT_EQ(DBGBUILDROOTNODEINFO(reinterpret_cast<TypeResultInfo>(result), &value_root), 14);
    DBGFREETREENODEINFO(type_root);
    DBGFREETREENODEINFO(value_root);
  }
  DBGFREETYPERESULTINFO(type);
  DBGFREEEVALRESULTINFO(result);
  EXPECT_EQ(poolUsedBytes(keep_pool), before);
  DBGFREEEXPRINTREP(rep);
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Evaluate, FailingEvaluationsKeepThePoolSize) {
  ExprIntRep rep = build("1/0");
  ASSERT_NE(rep, nullptr);
  const size_t before = poolUsedBytes(keep_pool);
  for (int i = 0; i < 10000; ++i) {
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    ASSERT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 33);
  }
  EXPECT_EQ(poolUsedBytes(keep_pool), before);
  DBGFREEEXPRINTREP(rep);
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Evaluate, NoSfiRecordGives36AndRefreshes) {
  ExprIntRep rep = build("1+2");
  ASSERT_NE(rep, nullptr);
  engine_.fail = {{plifake::w_search_symbol, 5}};
  EvalResultInfo result = nullptr;
  const char *message = nullptr;
  EXPECT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 36);
  EXPECT_EQ(repOf(rep)->flags & r_refresh, r_refresh);
  engine_.fail.clear();
  EXPECT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32);
  EXPECT_EQ(repOf(rep)->flags & r_refresh, 0);
  EXPECT_STREQ(message, "1+2");
  DBGFREEEVALRESULTINFO(result);
  DBGFREEEXPRINTREP(rep);
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Evaluate, ValidateTwice) {
  ExprIntRep rep = build("1+2");
  TypeResultInfo info = nullptr;
  ASSERT_EQ(DBGVALIDATEEXPR(rep, kInner, &info), 2);
  EXPECT_EQ(resultOf(info)->operand->kind, 3);
  DBGFREETYPERESULTINFO(info);
  ASSERT_EQ(DBGVALIDATEEXPR(rep, kInner, &info), 2);
  EXPECT_EQ(resultOf(info)->operand->kind, 0);
  DBGFREETYPERESULTINFO(info);
  DBGFREEEXPRINTREP(rep);
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Evaluate, ValidateAfterAnotherEvaluationParsesAgain) {
  ExprIntRep first = build("1+2");
  ExprIntRep second = build("'ab' || 'cd'");
  // Evaluating the second one empties the scratch pool the first tree lives in.
  EvalResultInfo result = nullptr;
  const char *message = nullptr;
  ASSERT_EQ(DBGEVALUATEEXPR(second, kInner, &result, &message), 32);
  DBGFREEEVALRESULTINFO(result);
  TypeResultInfo info = nullptr;
  ASSERT_EQ(DBGVALIDATEEXPR(first, kInner, &info), 2);
  EXPECT_EQ(resultOf(info)->operand->kind, 3);
  EXPECT_EQ(hexOf(resultOf(info)->operand->data, 2), "003C");
  DBGFREETYPERESULTINFO(info);
  DBGFREEEXPRINTREP(first);
  DBGFREEEXPRINTREP(second);
}

TEST_F(Evaluate, ResultAddressOfValues) {
  ExprIntRep rep = build("'00001000'XN");
  uint32_t address = 0;
  // A value operand that is not a pointer: its first word byte-reversed.
  EXPECT_EQ(DBGRESULTADDRESS(rep, kInner, &address), 61);
  EXPECT_EQ(address, 0x00100000u);
  EXPECT_EQ(DBGRESULTADDRESSPOSSIBLE(rep, kInner), 1u);
  DBGFREEEXPRINTREP(rep);
  rep = build("0B");
  EXPECT_EQ(DBGRESULTADDRESS(rep, kInner, &address), 65);
  DBGFREEEXPRINTREP(rep);
  uint32_t word = 7;
  EXPECT_EQ(DBGCALCSTACKITEMADDRESS(kInner, nullptr, nullptr, &word, nullptr), 57);
  EXPECT_EQ(word, 0u);
}

// Without _SFI only an expression of constants is built (it needs no
// tables); whatever is refused leaves the pools as they were.
TEST_F(Evaluate, BuildWithoutSfiTakesConstantsOnly) {
  engine_.names.clear();
  ExprIntRep rep = nullptr;
  EXPECT_EQ(DBGBUILDEXPRINTREP("N+2", kInner, 0, 0, &rep), 1);
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
  EXPECT_EQ(evaluate("1+2"), "1,4,2,0 003C");
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

} // namespace
