// What the parser knows of where it is: its current scope and whether its current class context
// is marked; and the type correspondence test.
#pragma once

#include <string>

namespace orx::fe {

class FeDecl;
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
  // The function an expression is read in, which `__FUNCTION__` names; empty outside one.
  std::string functionName;
  // Set by an embedding that reads standard C++ (a debugger's of a program g++ built): the
  // comparisons and logical operators give bool ('b'), not int.
  bool standardBool = false;
};
FeParserContext &feParserContext();

// How closely A and B correspond: 18 exactly, 16 the same representation spelled differently, 0
// not at all. ALLOWENUMLETTER lets an enumeration match the built-in type of its letter.
int feConversionRank(FeType *a, FeType *b, bool allowEnumLetter = false,
                     FeTypeDecl *declA = nullptr, FeTypeDecl *declB = nullptr);

// The member of the class that corresponds to T's enclosing class pattern in OTHER's enclosing
// class, for a class or enumeration T declared in a class pattern (class flag 0x40); else null.
FeType *feCounterpartType(FeType *t, FeType *other);
// When the class enclosing SLOT's class stands for a template parameter or is an instance that
// corresponds to the class enclosing OTHER (or OTHERDECL's class), SLOT becomes OTHER (a
// parameter not bound yet is bound to that class).
void feMatchEnclosingInstance(FeType *&slot, FeType *other, const FeDecl *otherDecl);

// 18 when the member function of type F may override one of type G (parameters compared only
// with COMPAREPARAMETERS; a result may be a pointer or reference to a class derived from G's),
// else 0.
int feMatchOverrideSignature(FeFunctionType *f, FeFunctionType *g, int ignored = 0,
                             const FeSrcPos *position = nullptr, bool compareParameters = true);

} // namespace orx::fe
