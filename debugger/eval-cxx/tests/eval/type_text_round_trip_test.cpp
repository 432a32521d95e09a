// Every type text the front end compiles over a fixture's debuggee names the same type whether
// the evaluator reads it (typeIdFromText) or the front end decodes it again (feDecodeType).
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/front_end_embedding.h"
#include "eval/value_conversion.h"
#include "eval_fixture.h"
#include "fe/fe_symbol_source.h"
#include "fe/fe_type.h"
#include "fixture_file.h"
#include "front_end_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace orx::cx {
namespace {

std::string withoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

class TypeTextRoundTrip : public EvalTest {
protected:
  void SetUp() override {
    EvalTest::SetUp();
    const char *src = std::getenv("ORX_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::ifstream in(std::string(src) + "/examples/cxxeval/probe.fix");
    ASSERT_TRUE(in.good());
    std::string error;
    ASSERT_TRUE(fixture.load(in, &error)) << error;
    evalState().currentContext = fixture.evaluationContext();
    ASSERT_EQ(feStart(), 1);
    ASSERT_EQ(makeStartScope(fixture.evaluationContext(), &start), 0);
  }
  void TearDown() override {
    comp.reset();
    endFrontEnd();
    EvalTest::TearDown();
  }

  cxfake::FixtureFile fixture{engine};
  EvalScope *start = nullptr;
  std::unique_ptr<FeCompilation> comp;
};

TEST_F(TypeTextRoundTrip, EveryCompiledTypeTextNamesOneType) {
  // Each object of the fixture, its address, and what its members, elements and pointers reach.
  std::vector<std::string> expressions;
  for (const auto &[name, record] :
       cxfake::FakeEngine::fakeContext(fixture.evaluationContext())->symbols) {
    if (name == "Point")
      continue; // a type name, not an object
    expressions.push_back(name);
    expressions.push_back("&" + name);
  }
  for (const char *more : {"origin.x",
                           "row[1]",
                           "*here",
                           "here->y",
                           "&here",
                           "ratio * 2",
                           "local + 1",
                           "count != 0",
                           "(char)count",
                           "(unsigned long)count",
                           "(Point *)0",
                           "sizeof(Point)",
                           "(float)ratio",
                           "(long double)ratio",
                           "(long long)count",
                           "(unsigned long long)count",
                           "(unsigned char)count",
                           "(signed char)count",
                           "(unsigned short)local",
                           "(unsigned)count",
                           "&row",
                           "&here->x"})
    expressions.push_back(more);

  int classes = 0, pointers = 0, arithmetic = 0;
  for (const std::string &e : expressions) {
    SCOPED_TRACE(e);
    comp = std::make_unique<FeCompilation>();
    uint8_t flag = 0;
    const char *compiled = compileExpression((e + " ").c_str(), start, &flag, *comp);
    stackClear();
    ASSERT_NE(compiled, nullptr) << comp->firstMessageText;
    const std::string text = compiled;
    SCOPED_TRACE(text);

    DbgTypeId id{};
    ASSERT_TRUE(typeIdFromText(&id, text.c_str()));
    const char *cursor = text.c_str();
    // Names are looked up at file scope, as they are while an expression is compiled.
    fe::feGlobalSymbolSource() = reinterpret_cast<fe::FeSymbolNode *>(scopeFilescope());
    fe::FeType *decoded = fe::feDecodeType(cursor);
    fe::feGlobalSymbolSource() = nullptr;
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(*cursor, '\0') << "the whole text is one type";
    const std::string feName = withoutSpaces(decoded->declText());
    const char *feText = decoded->encodedName(1);
    ASSERT_NE(feText, nullptr);
    EXPECT_EQ(std::string(feText), text) << "the front end encodes what it decoded alike";

    switch (decoded->form()) {
    case fe::FeTypeForm::Pointer:
    case fe::FeTypeForm::Reference:
    case fe::FeTypeForm::Array: {
      // The evaluator keeps only that the value is an address of a pointer's size.
      ++pointers;
      std::string ourName;
      ASSERT_EQ(typeKindName(&ourName, fixture.evaluationContext(), id), 0);
      EXPECT_EQ(ourName.back(), '*') << ourName;
      EXPECT_EQ(typeSize(0, fixture.evaluationContext(), id), 4u);
      break;
    }
    case fe::FeTypeForm::Class:
    case fe::FeTypeForm::Builtin: {
      decoded->form() == fe::FeTypeForm::Class ? ++classes : ++arithmetic;
      std::string ours;
      ASSERT_EQ(start_mangled_type(0, &ours, fixture.evaluationContext(), id), 0);
      // The debug information has one 4-byte integer (int and long are the same type there)
      // and one signed char (plain char is signed).
      std::string expected = text;
      if (expected == "Sc")
        expected = "c";
      if (expected.back() == 'l')
        expected.back() = 'i';
      EXPECT_EQ(ours, expected) << "the evaluator's type is " << feName << " too";
      break;
    }
    default:
      ADD_FAILURE() << "unexpected type form of " << feName;
    }
  }
  EXPECT_GT(classes, 0);
  EXPECT_GT(pointers, 0);
  EXPECT_GT(arithmetic, 0);
}

} // namespace
} // namespace orx::cx
