// The operand conversions of the built-in operators: which readings of an operator's operands
// are possible when an operand is of class or enumeration type, and the conversion of class
// operands through their conversion functions to the kind of type a reading needs.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeDecl;
class FeExpr;
class FeType;

// The ranks the querying form fills: 18 exact, 16 through a conversion function, 14 through a
// promotion; 0 impossible.
struct FeRankPair {
  uint32_t unused = 0;
  uint32_t left = 0;
  uint32_t right = 0;
};

// Where the querying form records the conversion function chosen for each operand (may be
// null).
struct FeConversionDetail {
  uint32_t word = 0;
  FeDecl *left = nullptr;
  FeDecl *right = nullptr;
};

// Category codes of feConvertByCategory.
enum : uint32_t {
  kFeCategoryArithmetic = 0x08,
  kFeCategoryPointer = 0x10,
  kFeCategoryIntegral = 0x20,
  kFeCategoryMemberPointer = 0x40,
  kFeCategoryRankPromotions = 0x80000, // a result that needs an integral promotion ranks 14
  kFeCategoryScalar = 0x58,            // arithmetic, pointer or member pointer
  kFeCategoryCallee = 0x50,            // pointer or member pointer
};

// The rank of an operand the built-in operator takes as it is: 18, or 8 at the compatible
// language level; the compound assignments lower it to 3 while they ask.
int feBuiltinOperandRank();

// Sets the built-in operand rank for the length of a scope.
class FeBuiltinOperandRankScope {
public:
  explicit FeBuiltinOperandRankScope(int rank);
  ~FeBuiltinOperandRankScope();
  FeBuiltinOperandRankScope(const FeBuiltinOperandRankScope &) = delete;
  FeBuiltinOperandRankScope &operator=(const FeBuiltinOperandRankScope &) = delete;

private:
  int saved_;
};

// Converts the class operand in SLOT (of TYPE, through qualifiers and references) through one of
// its class's conversion functions to a type of the category CODE (a pointer target compatible
// with GUIDE when given); ranks only unless APPLY. Answers 16, 14 (a result that needs a
// promotion, with kFeCategoryRankPromotions) or 0; CHOICE (may be null) receives the function.
int feConvertByCategory(FeType *type, uint32_t code, FeExpr *&slot, FeType *guide, bool apply,
                        FeDecl **choice = nullptr);

} // namespace orx::fe
