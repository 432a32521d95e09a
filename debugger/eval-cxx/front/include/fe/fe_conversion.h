// Conversions of expressions to types: the flags every FeType::implicitRank receives, the tests
// the kinds of type share and the nodes the conversions make.
#pragma once

#include "fe/fe_expr.h"

#include <cstdint>
#include <vector>

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeType;

// Conversion flags.
enum : uint32_t {
  kFeConvExplicit = 0x1,           // a cast: the conversions only casts may do are allowed
  kFeConvFromSource = 0x2,         // the cast was written in the source
  kFeConvNoConstructors = 0x4,     // converting constructors of the target are not considered
  kFeConvWantArithmetic = 0x8,     // conversion functions to kinds of type ...
  kFeConvWantPointer = 0x10,       //
  kFeConvWantIntegral = 0x20,      //
  kFeConvWantMemberPointer = 0x40, //
  kFeConvKindMask = 0x78,
  kFeConvTargetConst = 0x80,
  kFeConvTargetVolatile = 0x100,
  kFeConvSourceConst = 0x200,
  kFeConvSourceVolatile = 0x400,
  kFeConvReferenceInit = 0x800, // a reference may be bound
  kFeConvNoOverloadPick = 0x1000,
  kFeConvCalleeCast = 0x2000,
  kFeConvCopyMayGo = 0x4000,
  kFeConvTargetUnaligned = 0x20000,
  kFeConvSourceUnaligned = 0x40000,
  kFeConvNoConversionFunctions = 0x10000,
  kFeConvRefineKinds = 0x80000,
  kFeConvSourceQualifiers = kFeConvSourceConst | kFeConvSourceVolatile | kFeConvSourceUnaligned,
};

// Node marks the conversions read or set besides those of fe_expr.h.
inline constexpr uint32_t kFeExprCopiedMark = 0x00000010; // copied to conversion nodes
inline constexpr uint32_t kFeExprAccessSettled = 0x00004000;
inline constexpr uint32_t kFeExprExplicitResult = 0x00800000;
inline constexpr uint32_t kFeExprExplicitOption = 0x01000000;

// The tied conversion functions of a search.
struct FeConvCandidates {
  std::vector<FeDecl *> decls;
};

// Whether TARGET's qualifiers (const, volatile, __unaligned) include SOURCE's; ADDS (may be null)
// receives whether TARGET has one SOURCE lacks.
bool feQualifiersCovered(const FeType *source, const FeType *target, bool *adds = nullptr);
// Both pointers or arrays; B a pointer; with ARRAYSTOO B an array only when A is one of a
// compatible bound (and B a pointer only when A is one).
bool fePointerPairCompatible(const FeType *a, const FeType *b, bool arraysToo);
// The multi-level qualification conversion test of two pointees (or member types): qualifiers
// are added only where every outer target level is const.
bool feSimilarPointers(FeType *sourcePointee, const FeDecl *sourceTypedef, FeType *targetPointee,
                       const FeDecl *targetTypedef, bool *adds = nullptr);
bool feSimilarMemberPointers(FeType *sourcePointee, const FeDecl *sourceTypedef,
                             FeType *targetPointee, const FeDecl *targetTypedef,
                             bool *adds = nullptr);

// A conversion node over OPERAND (counted) in its scope and position; marked as made by the front
// end unless CONVFLAGS tell of a cast; the copied mark comes from the operand.
FeExpr *makeConvertExpr(FeExpr *operand, FeType *type, const FeDecl *typedefName,
                        uint32_t convFlags);
// Checks EXPR as a fetched value and converts it to TYPE; answers the (maybe new) expression.
FeExpr *feCheckAndConvert(FeType *type, FeExpr *&expr);

// TYPE as messages print it: through the type name it was written with, when there is one.
const char *feTypeTextVia(FeType *type, const FeDecl *typedefName);
// Whether warning switch N of the current warning-switch record is on.
bool feWarningOn(int n);

// A function whose address a conversion may take: not one whose linkage goes into its encoded
// name (unless, with GENERATEDTOO, the front end made the expression).
bool feFunctionConvertsToAddress(const FeType *type, const FeExpr &expr, bool generatedToo);

// The type through one level of qualification.
FeType *feOneQualification(FeType *type, const FeDecl **typedefName = nullptr);

// The protocol's first steps: 0 without a source type, 18 (retyped when applying) for the target
// itself; -1 when the target kind's own rules decide.
int feIdentityRank(FeType *target, uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                   bool apply);

// The protocol's last steps: a replaced expression is checked again as a fetched value; with a
// rank the expression takes TARGET (and its typedef), and an explicit conversion clears the
// lvalue marks.
int feFinishConversion(int rank, uint32_t flags, FeExpr *&expr, FeType *target,
                       const FeDecl *targetTypedef, bool apply, bool replaced);

// Saves an expression's type and typedef, may retype it, and restores them unless kept.
class FeTemporaryRetype {
public:
  FeTemporaryRetype(FeExpr *expr, FeType *type, const FeDecl *typedefName);
  ~FeTemporaryRetype();
  FeTemporaryRetype(const FeTemporaryRetype &) = delete;
  FeTemporaryRetype &operator=(const FeTemporaryRetype &) = delete;
  void keep() { expr_ = nullptr; }

private:
  FeExpr *expr_;
  FeType *type_;
  const FeDecl *typedef_;
};

// The conversion-function cache: at most 50 entries are searched, most recently used first.
struct FeConversionCacheEntry {
  const FeType *source = nullptr;
  const FeType *target = nullptr;
  uint32_t flags = 0;
  bool apply = false;
  int bestRank = 0;
  FeDecl *best = nullptr;
  FeConvCandidates ties;
};
// The entry for the key: true when it was there (moved to the front); otherwise a fresh entry in
// front (the least recently used one past the 50th is reused).
bool feConversionCacheLookup(const FeType *source, const FeType *target, uint32_t flags, bool apply,
                             FeConversionCacheEntry *&entry);
void feConversionCacheClear();
// Drops the entries of a class that goes away.
void feConversionCacheForget(const FeType *cls);
size_t feConversionCacheSize();

// The conversion of EXPR to the class TARGET through one of TARGET's converting constructors,
// weighed against the source's conversion functions. COPYNEEDSCONSTRUCTOR: EXPR is of TARGET's
// own class, whose copies need a constructor. Answers 18 (a copy), 10, 6, 4 or 0 (with a message
// for MESSAGE: 3208, 3227 or 3228).
int feConvertByConstructor(FeClassType &target, uint32_t flags, FeExpr *&expr,
                           const FeDecl *targetTypedef, bool apply, int *message,
                           bool copyNeedsConstructor);
// Whether a copy of CLS must go through a constructor (it has a copy constructor that is not
// trivial, or a copy assignment).
bool feNeedsConstructorCopy(const FeClassType &cls);

// The checks of casts: the lvalue and modifiable marks of a cast's result for TARGET (a reference
// target's result is the object; under MODE 0x10 it takes the target type), and whether a cast of
// OPERAND to TARGET casts away a const.
FeExpr *feSetCastResultFlags(FeExpr *result, uint32_t mode, FeType *target);
bool feCastDropsConst(FeType *target, FeExpr *operand);
// 3676 at the dynamic cast NODE (the operand's type and OTHER); the node loses its type.
void feReportBadCast(FeDynamicCastExpr &node, FeType *other);

// The type a value is converted to for an initialization: a parameter's or a variable's.
struct FeConversionTarget {
  FeType *type = nullptr;
  const FeDecl *typeSpelling = nullptr; // the type name the target was declared with
};
// Converts the expression in SLOT to TARGET for an initialization (SLOT may be replaced). A
// failure reports the conversion's message with both types (the target's with NAMED's name);
// for argument ARGNUMBER (> 0) of FUNCTIONTEXT (may be null) the errors reported meanwhile are
// summed up on the argument (3306, 3373, 3283, 3372). A class argument the class does not take
// by value is passed by its address. False when the conversion failed.
bool feConvertToDeclared(const FeConversionTarget &target, FeExpr *&slot, int argNumber,
                         const char *functionText, const FeDecl *named);
// Whether the class takes argument ARGNUMBER of its type by value (else by its address).
bool feClassTakesByValue(FeClassType &cls, int argNumber);
// The class's copy constructor: a constructor taking one reference to the class, any further
// parameters defaulted; none when it has no such constructor.
FeDecl *feCopyConstructor(FeClassType &cls);

} // namespace orx::fe
