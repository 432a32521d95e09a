// The arithmetic on a debuggee's enumeration: in the underlying type its records name (gcc gives
// unsigned int to an enumeration of no negative value), else in the type C++ chooses from the
// values.
#include "fakes/fe_source_test.h"
#include "fakes/fe_test_text.h"
#include "fe/fe_check.h"
#include "fe/fe_expr.h"
#include "fe/fe_parser_context.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

constexpr const char *kDebuggeeEnumFixture = "var hue E6Colour\n"
                                             "var lean E4Tilt\n"
                                             "var shade E5Shade\n"
                                             "var small E5Small\n"
                                             "enum Colour size 4 unsigned fixed\n"
                                             "enum Tilt size 4 signed fixed\n"
                                             "enum Shade size 4 unsigned\n"
                                             "enum Small size 1 unsigned fixed\n";

class DebuggeeEnumArithmetic : public testing::SourceTest {
protected:
  DebuggeeEnumArithmetic() : SourceTest(kDebuggeeEnumFixture) {}
  // The type of the checked TEXT as declared ("-" for none).
  std::string typeOf(const std::string &text) {
    feed(text);
    FeExprRef e(feParseExpression(0));
    if (!e.node || !e.node->check(0, e.node) || !e.node->type)
      return "-";
    return testing::noBlanks(e.node->type->declText());
  }
};

TEST_F(DebuggeeEnumArithmetic, TheRecordsUnderlyingTypeIsTheOperandsType) {
  const struct {
    const char *text;
    const char *type;
  } cases[] = {
      {"-hue", "unsignedint"},
      {"~hue", "unsignedint"},
      {"hue - 10", "unsignedint"},
      {"hue * -1", "unsignedint"},
      {"-lean", "int"},
      {"lean - 10", "int"},
      // No underlying type named: C++'s choice from the values, int.
      {"-shade", "int"},
      {"shade - 10", "int"},
      // A one-byte underlying type promotes on to int.
      {"-small", "int"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(typeOf(c.text), c.type) << c.text;
}

} // namespace
} // namespace orx::fe
