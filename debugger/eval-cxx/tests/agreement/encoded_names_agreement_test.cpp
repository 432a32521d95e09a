// The front end's encoded names and the demangler's re-encoding of the decorated names of the
// same declarations are one text: the evaluator finds a symbol by either.
#include "fakes/fe_declared_types.h"
#include "fe/fe_type.h"
#include "front_end_names.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

class EncodedNamesAgreement : public testing::DeclaredTypes {
protected:
  static std::string reencoded(const char *decorated) {
    IString out;
    EXPECT_EQ(mangledFromDecorated(decorated, out), 0) << decorated;
    return static_cast<const char *>(out);
  }
};

TEST_F(EncodedNamesAgreement, SameDeclarationSameText) {
  FeType *i = feBuiltinType('i');
  FeClassType *a = cls("A");
  FeClassType *b = cls("B", a);
  struct Case {
    const char *decorated; // int f(int, char *); A A::operator+(A); void A::B::m(int *, int &);
    const char *name;      // int *A::x
    FeClassType *scope;
    FeFunctionType *type;
  };
  const Case cases[] = {
      {"?f@@YAHHPAD@Z", "f", nullptr, fn({i, FeType::pointerTo(feBuiltinType('c'), nullptr)})},
      {"??HA@@QAE?AU0@U0@@Z", "__pl", a, fn({a})},
      {"?m@B@A@@QAEXPAHAAH@Z", "m", b, fn({FeType::pointerTo(i, nullptr), FeType::referenceTo(i)})},
      {"?x@A@@2PAHA", "x", a, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(std::string(feEncodeName(c.name, c.scope, c.type)), reencoded(c.decorated))
        << c.decorated;
}

} // namespace
} // namespace orx::fe
