// What the parser knows of where it is: its current scope and whether its current class context
// is marked; and the type correspondence test.
#pragma once

namespace orx::fe {

class FeScope;
class FeType;
class FeTypeDecl;
class FeFunctionType;
struct FeSrcPos;
struct FeTokenList;

struct FeParserContext {
  FeScope *currentScope = nullptr;
  bool classContextMarked = false;
  // The token list the parsers read (its cursor is the current token).
  FeTokenList *tokens = nullptr;
  // Set while the middle operand of a conditional is read: `:` ends an expression.
  bool inConditional = false;
};
FeParserContext &feParserContext();

// How closely A and B correspond: 18 exactly, 16 the same representation spelled differently, 0
// not at all. ALLOWENUMLETTER lets an enumeration match the built-in type of its letter.
int feConversionRank(FeType *a, FeType *b, bool allowEnumLetter = false,
                     FeTypeDecl *declA = nullptr, FeTypeDecl *declB = nullptr);

// 18 when the member function of type F may override one of type G (parameters compared only
// with COMPAREPARAMETERS; a result may be a pointer or reference to a class derived from G's),
// else 0.
int feMatchOverrideSignature(FeFunctionType *f, FeFunctionType *g, int ignored = 0,
                             const FeSrcPos *position = nullptr, bool compareParameters = true);

} // namespace orx::fe
