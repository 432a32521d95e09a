// The bit-field part: the widths that fit the field's type, the types a field may have, and the
// identifiers of unnamed fields and parameters.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_declarator.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// Runs bit-field parts over built-in types and compares the type returned, the width left in the
// part and the message numbers recorded. A bad width or type is reported and then replaced by a
// usable one, so apply still returns a type. The destructor body runs before the members are
// destroyed, so the built-in types are dropped while the identifier tables still exist.
class BitFieldPartTest : public ::testing::Test {
protected:
  ~BitFieldPartTest() override { feBuiltinTypeCacheClear(); }
  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeSrcPos here{2, 1, 5, 5};
};

TEST_F(BitFieldPartTest, WidthsThatDoNotFitBecomeOne) {
  const struct {
    const char *name;
    char letter;
    int64_t width, after;
    // Expected numbers: 3066 for a width above that of the type (40 in an int, 9 in a char), 3364
    // for a named field of width 0, 3363 for a negative width. An unnamed field may keep width 0.
    std::vector<int> messages;
  } cases[] = {
      {"x", 'i', 40, 1, {3066}}, {"x", 'i', 32, 32, {}},   {"c", 'c', 9, 1, {3066}},
      {nullptr, 'i', 0, 0, {}},  {"y", 'i', 0, 1, {3364}}, {"n", 'i', -2, 1, {3363}},
  };
  for (const auto &c : cases) {
    diags.clear();
    FeBitFieldPart part(here);
    part.ident = c.name ? identLookup(c.name, -1, true) : nullptr;
    part.width = c.width;
    EXPECT_EQ(part.apply(feBuiltinType(c.letter), nullptr), feBuiltinType(c.letter));
    EXPECT_EQ(part.width, c.after) << c.width;
    EXPECT_EQ(diags.numbers(), c.messages) << c.width;
    EXPECT_NE(part.ident, nullptr); // an unnamed field gets an identifier of its own
  }
  FeBitFieldPart wide(here);
  wide.ident = identLookup("x", -1, true);
  wide.width = 40;
  diags.clear();
  wide.apply(feBuiltinType('i'), nullptr);
  ASSERT_EQ(diags.reports.size(), 1u);
  // The message is given the largest width the type allows, 32, not the 40 asked for.
  EXPECT_EQ(diags.insert(0, 0), "32");
}

TEST_F(BitFieldPartTest, FieldsOfOtherTypesBecomeInt) {
  for (FeType *t : {static_cast<FeType *>(feBuiltinType('d')),
                    static_cast<FeType *>(FeType::pointerTo(feBuiltinType('i'), nullptr))}) {
    diags.clear();
    FeBitFieldPart part(here);
    part.ident = identLookup("f", -1, true);
    part.width = 3;
    // Just the type is replaced; the width 3 fits an int and is kept.
    EXPECT_EQ(part.apply(t, nullptr), feBuiltinType('i'));
    EXPECT_EQ(diags.numbers(), (std::vector<int>{3067}));
    EXPECT_EQ(part.width, 3);
  }
}

TEST_F(BitFieldPartTest, UnnamedParametersAreNumbered) {
  EXPECT_STREQ(feParamSlotIdent(2)->text, "___2");
  // Asking twice for one slot gives the same identifier object, so pointers can be compared.
  EXPECT_EQ(feParamSlotIdent(2), feParamSlotIdent(2));
}

} // namespace
} // namespace orx::fe
