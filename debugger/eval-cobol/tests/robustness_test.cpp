// Ownership across many cycles and hostile expression texts.
#include "cob_fixture.hpp"

#include <random>

namespace {

// One record with a packed amount, a table, a text and a double-byte item serves as the target for
// expressions that are built, validated, evaluated, formatted and freed in long loops. The first
// test repeats valid texts, the second feeds randomly damaged ones through the same calls, and the
// last checks which long or deeply nested texts the builder refuses. Handles are released by the
// test that received them, on the failing paths too.
class CobRobust : public CobFixture {
protected:
  void SetUp() override {
    CobFixture::SetUp();
    const DbgTypeId amount = engine.item("Ck3,2,5");
    const DbgTypeId text = engine.item("Ca10");
    const DbgTypeId dbcs = engine.item("Cy10");
    const DbgTypeId tab = engine.array(engine.item("Ca3"), 30);
    // The offsets follow from the lengths: 3 bytes of AMT, 30 of TAB as ten entries of three, then
    // 10 each for ITEM and DB, 53 in all.
    const DbgTypeId rec = engine.group(
        {{"AMT", amount, 0}, {"TAB", tab, 3}, {"ITEM", text, 33}, {"DB", dbcs, 43}}, 53);
    const void *record = engine.static_symbol("REC", 0x100, rec);
    for (const char *m : {"AMT", "TAB", "ITEM", "DB"})
      engine.member_symbol(m, record);
    // Packed 12 34 5C is 123.45, which makes AMT > 100 and AMT > 1 true.
    engine.poke(engine.base + 0x100, bytes_of({0x12, 0x34, 0x5C}));
    engine.registers["EAX"].bits = 32;
  }
};

const char *const seeds[] = {
    "AMT OF REC > 100",  "1-2",         "ws-total-",
    "X'0A1B' = X'0A1B'", "G'\x82\xA0'", "TAB(2) = 'ABC'",
    "TAB(1, 2)",         "ITEM(3:2)",   "DB(3:2)",
    "EAX = 4660",        "/* c */ AMT", "12.5E+3",
    "Z'AB''C' ",         "H'1f'",       "AMT NOT < -1.5",
};

TEST_F(CobRobust, ThousandCyclesOwnNothing) {
  for (int i = 0; i < 1000; ++i) {
    for (const char *text : {"AMT OF REC > 100", "TAB(2)", "ITEM(3:2)", "'AB'"}) {
      ExprIntRep rep = build(text);
      ASSERT_NE(rep, nullptr);
      TypeResultInfo info = nullptr;
      ASSERT_EQ(t.DbgValidateExpr(rep, engine.context(), &info), 2);
      TreeNodeInfo root = nullptr;
      ASSERT_EQ(t.DbgBuildRootNodeInfo(info, &root), 14);
      EvalResultInfo result = nullptr;
      const char *name = nullptr;
      ASSERT_EQ(t.DbgEvaluateExpr(rep, engine.context(), &result, &name), 32);
      const char *value = nullptr;
      // The answers of the format and test calls are ignored, since the four texts differ in kind
      // and not each one is a condition.
      t.DbgFormatTreeValue(root, 1, result, &value);
      t.DbgTestExpr(rep, engine.context());
      // A reset does not release the expression; it is still freed below with the other three
      // handles. The name and value texts are not freed here.
      t.DbgResetExprIntRep(rep);
      t.DbgFreeTreeNodeInfo(root);
      t.DbgFreeEvalResultInfo(result);
      t.DbgFreeTypeResultInfo(info);
      t.DbgFreeExprIntRep(rep);
    }
  }
}

TEST_F(CobRobust, MutatedTextsEndCleanly) {
  std::mt19937 random(20000);
  const std::string alphabet = "AMTOFREC()':,.-+=<>*/ 0123456789XGZHN\"\x82\xA0\r\n;!?%#";
  int built = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text = seeds[random() % std::size(seeds)];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the length. Insertion accepts that as appending, but erasing and
      // overwriting need an existing character and so check it first.
      const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
      switch (random() % 4) {
      case 0:
        text.insert(at, 1, alphabet[random() % alphabet.size()]);
        break;
      case 1:
        if (at < text.size())
          text.erase(at, 1);
        break;
      case 2:
        if (at < text.size())
          text[at] = static_cast<char>(random() % 255 + 1);
        break;
      default:
        // A beginning of the text is copied into itself: AB with two characters inserted at 1
        // becomes AABB. One such edit can double the length.
        text.insert(at, text.substr(0, random() % (text.size() + 1)));
        break;
      }
    }
    ExprIntRep rep = nullptr;
    if (t.DbgBuildExprIntRep(text.c_str(), engine.context(), 0, 0, &rep) != 0) {
      EXPECT_EQ(rep, nullptr);
      continue;
    }
    ++built;
    TypeResultInfo info = nullptr;
    t.DbgValidateExpr(rep, engine.context(), &info);
    EvalResultInfo result = nullptr;
    const char *name = nullptr;
    t.DbgEvaluateExpr(rep, engine.context(), &result, &name);
    t.DbgTestExpr(rep, engine.context());
    // A text that builds may still fail validation or evaluation, so both handles are checked
    // before anything is formatted.
    if (result != nullptr && info != nullptr) {
      TreeNodeInfo root = nullptr;
      t.DbgBuildRootNodeInfo(info, &root);
      const char *value = nullptr;
      for (uint16_t r : {1, 2, 6, 8, 9})
        t.DbgFormatTreeValue(root, r, result, &value);
      t.DbgFreeTreeNodeInfo(root);
    }
    t.DbgFreeEvalResultInfo(result);
    t.DbgFreeTypeResultInfo(info);
    t.DbgFreeExprIntRep(rep);
  }
  EXPECT_GT(built, 2000); // the mutations reach the evaluation, not only the parser
}

TEST_F(CobRobust, LongTextsAreRefused) {
  std::string text = "AMT = " + std::string(40000 - 6, '1');
  // The handle starts out non-null so that the check below proves the builder cleared it.
  ExprIntRep rep = reinterpret_cast<ExprIntRep>(1);
  EXPECT_EQ(t.DbgBuildExprIntRep(text.c_str(), engine.context(), 0, 0, &rep), 1);
  EXPECT_EQ(rep, nullptr);
  // At the limit the text is taken.
  text = "AMT > 1" + std::string(32767 - 7, ' ');
  ASSERT_EQ(t.DbgBuildExprIntRep(text.c_str(), engine.context(), 0, 0, &rep), 0);
  EXPECT_EQ(t.DbgTestExpr(rep, engine.context()), 8);
  t.DbgFreeExprIntRep(rep);
  // Deep nesting is refused, not a stack overflow.
  std::string deep;
  for (int i = 0; i < 5000; ++i)
    deep += "TAB(";
  EXPECT_EQ(t.DbgBuildExprIntRep(deep.c_str(), engine.context(), 0, 0, &rep), 1);
  std::string chain = "AMT";
  for (int i = 0; i < 5000; ++i)
    chain += " OF REC";
  EXPECT_EQ(t.DbgBuildExprIntRep(chain.c_str(), engine.context(), 0, 0, &rep), 1);
  // This text has 10001 characters, below the length accepted above, so its length is not what
  // gets it refused.
  std::string sum = "1";
  for (int i = 0; i < 5000; ++i)
    sum += "+1";
  EXPECT_EQ(t.DbgBuildExprIntRep(sum.c_str(), engine.context(), 0, 0, &rep), 1);
}

} // namespace
