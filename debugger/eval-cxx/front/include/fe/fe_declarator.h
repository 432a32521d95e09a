// Declarators: the chain of parts a declarator is read into (outermost first, the name part or
// nothing innermost), the qualified-name record, the parameter record and the declaration items,
// with their parsers.
#pragma once

#include "fe/fe_counted.h"
#include "fe/fe_src_pos.h"

#include <cstdint>
#include <vector>

namespace orx::fe {

class FeBinding;
class FeClassType;
class FeDecl;
class FeEnumType;
class FeDeclSpec;
class FeExpr;
class FeFunctionType;
struct FeIdent;
class FeLocalScope;
class FeScope;
class FeToken;
class FeType;
class FeTypeDecl;

// Bits of a part's flag word.
enum : uint32_t {
  kFePartConst = 1u << 0,
  kFePartVolatile = 1u << 1,
  kFePartName = 1u << 2,
  kFePartFunction = 1u << 3,
  kFePartGenerated = 1u << 4,
  kFePartTokenBit = 1u << 5,
  kFePartEllipsis = 1u << 12,
  kFePartQualified = 1u << 16,
  kFePartUnaligned = 1u << 22,
};

// What the name part of a chain needs to declare its name, and what it made.
struct FeDeclareRequest {
  FeDeclSpec *specifiers = nullptr; // may be null
  FeScope *scope = nullptr;         // the scope the declaration goes into; null: file level
  uint32_t mode = 0;     // bit 0: an unknown bound passes; bit 2: a function becomes a pointer
  uint8_t access = 0;    // 97 private, 98 protected, 99 public, 0 outside classes
  bool defining = false; // the declaration defines the object
  bool functionDefinition = false;
  bool largeObjects = false;  // objects over 64 KB are to be reported
  FeDecl *declared = nullptr; // out: the declaration made or found, or null
  uint8_t xrefKind = 0;       // the kind of reference the declaration records; 0: none
};

// The front end's switches that declaring names reads.
struct FeDeclSwitches {
  bool zeroLengthMembers = false;    // a member array without elements is taken as one element
  bool threadLocal = false;          // objects with a storage class are thread-local unless const
  bool exportWarnings = false;       // `_Import` overridden by `_Export` is reported (3748)
  bool markDefinitions = false;      // object definitions are marked and kept for the unit's end
  bool typedefsLeaveClasses = false; // typedef names move out of classes
  bool typedefMoveWarning = false;   // a typedef name moved out of its class is reported (3116)
  bool anonymousClasses = false;     // an unnamed class or struct may stand as an anonymous union
  bool classScopeWarning = false;    // a member function declared in its class is reported (3253)
  bool secondEntryPoint = false;     // the program's entry point is the target's second name
  bool enumFieldWidths = false;      // an enumeration bit field wider than its values is reported
  bool pointerHolding = true;        // declarations tell whether they hold pointers
  uint16_t threadSegment = 1;        // the segment of thread-local objects
};
FeDeclSwitches &feDeclSwitches();

// A part of a declarator chain (counted).
class FeAbstract : public FeCounted {
public:
  explicit FeAbstract(const FeSrcPos &p) : position(p) {}
  ~FeAbstract() override;
  // The part inside this one, or null.
  FeAbstract *inner = nullptr; // counted
  // The type the chain from this part inward makes of TYPE (TYPEDEFDECL: the type name it was
  // written with); null when the chain cannot be applied to it.
  virtual FeType *apply(FeType *type, const FeDecl *typedefDecl) = 0;

  uint32_t flags = 0;
  // Set on the innermost part (a name or a bit field) while the chain declares.
  FeDeclareRequest *request = nullptr;
  FeBinding *lookupEntry = nullptr;
  uint8_t callingConvention = 0;
  uint8_t linkage = 0;
  FeSrcPos position;
};

class FePointerPart final : public FeAbstract {
public:
  using FeAbstract::FeAbstract;
  FeType *apply(FeType *type, const FeDecl *typedefDecl) override;
};

class FeReferencePart final : public FeAbstract {
public:
  using FeAbstract::FeAbstract;
  FeType *apply(FeType *type, const FeDecl *typedefDecl) override;
};

class FeMemberPointerPart final : public FeAbstract {
public:
  FeMemberPointerPart(const FeSrcPos &p, FeTypeDecl *cls) : FeAbstract(p), classDecl(cls) {}
  FeType *apply(FeType *type, const FeDecl *typedefDecl) override;
  FeTypeDecl *classDecl; // the declaration that names the class
};

class FeArrayPart final : public FeAbstract {
public:
  using FeAbstract::FeAbstract;
  ~FeArrayPart() override;
  FeType *apply(FeType *type, const FeDecl *typedefDecl) override;
  FeExpr *bound = nullptr; // counted; null for `[]`
};

struct FeExceptionSpecItem {
  FeType *type = nullptr; // null for `throw()`
  FeDecl *namingDecl = nullptr;
  FeSrcPos position;
};

class FeDeclarator;

class FeFunctionPart final : public FeAbstract {
public:
  FeFunctionPart(const FeSrcPos &p, uint8_t objectModelByte);
  ~FeFunctionPart() override;
  FeType *apply(FeType *type, const FeDecl *typedefDecl) override;

  std::vector<FeDeclarator *> params; // counted, in order
  // Whether `throw` was written, and its types in order.
  bool hasExceptionSpec = false;
  std::vector<FeExceptionSpecItem> exceptionSpec;
  FeLocalScope *prototypeScope = nullptr; // counted
  bool parametersDeclared = false;        // a definition's parameters were declared in that scope
  uint8_t objectModel;
};

// The innermost part: the declared name.
class FeNamePart final : public FeAbstract {
public:
  explicit FeNamePart(const FeSrcPos &p) : FeAbstract(p) { flags |= kFePartName; }
  ~FeNamePart() override;
  FeType *apply(FeType *type, const FeDecl *typedefDecl) override;

  FeIdent *ident = nullptr;
  FeType *operatorType = nullptr;
  FeScope *scope = nullptr; // counted
  FeDecl *operatorDecl = nullptr;
  uint8_t operatorCode = 0;
  uint8_t objectModel = 0;
  uint32_t tokenOrdinal = 0;
  uint32_t xrefArgument = 0; // passed with every reference recorded for the name
};

// The linkage code a calling-convention keyword selects (its token kind), 0 for none.
uint8_t feLinkageCode(uint8_t keyword);

// Declares the name of PART with the chain's final TYPE as REQUEST asks; answers the declared
// type (null when nothing was declared).
FeType *feDeclareName(FeNamePart &part, FeType *type, FeDeclareRequest &request);
// A typedef name; clears the specifiers' typedef bit when the name may not be one (the caller then
// declares an ordinary member).
void feDeclareTypedefName(FeNamePart &part, FeType *type, FeDeclareRequest &request);
// A typedef name bound as the tag TAG where PART's name is to be declared: reported (3022, then
// 3377 at it); true when it forbids the declaration.
bool feTypedefForbidsName(FeNamePart &part, const FeBinding &tag);
// The earlier declaration's binding of PART's name in SCOPE, or null; *HIDE tells that the new
// name hides an inherited one, *REFUSED that a typedef name there forbids it (reported).
FeBinding *feFindEarlierName(FeNamePart &part, FeScope *scope, bool *hide, bool *refused);
// A function or constructor; answers the declaration's type (null when it was dropped).
FeType *feDeclareFunction(FeNamePart &part, FeType *type, FeDeclareRequest &request);
// Whether an operator function of PART's operator kind may have type FN as a member of CLS (null:
// not a member); STORAGE may be rewritten (allocation functions are static members).
bool feCheckOperatorDecl(FeNamePart &part, FeFunctionType *fn, uint8_t &storage, FeClassType *cls);
// An access declaration (`B::m;` in a class derived from B): each declaration of the member
// whose access is the one written gets an access record in the request's class.
void feDeclareAccessMember(FeNamePart &part, FeDeclareRequest &request);
// An unnamed class or enumeration takes the name of TYPEDEF (null: only its encoded names are
// forgotten).
void feNameUnnamedClass(FeClassType *cls, FeTypeDecl *typedefDecl);
void feNameUnnamedEnum(FeEnumType *enumType, FeTypeDecl *typedefDecl);

// A bit-field member's declarator: its name (may be null) and width.
class FeBitFieldPart final : public FeAbstract {
public:
  explicit FeBitFieldPart(const FeSrcPos &p) : FeAbstract(p) {}
  FeType *apply(FeType *type, const FeDecl *typedefDecl) override;
  FeIdent *ident = nullptr;
  uint32_t tokenOrdinal = 0;
  int64_t width = 1;

private:
  // The member the checked field declares in the request's scope.
  FeType *declareMember(FeType *type, bool unnamed);
};

// A name in a declarator or an expression.
struct FeQualifiedName {
  enum : uint8_t { kQualified = 1, kDestructor = 2, kGenerated = 4 };
  FeIdent *ident = nullptr;
  FeScope *scope = nullptr; // where the name is looked up or declared
  FeTypeDecl *lookupEntry = nullptr;
  FeType *type = nullptr; // of a pseudo-destructor `T::~T`
  FeType *operatorType = nullptr;
  FeDecl *operatorDecl = nullptr;
  uint8_t operatorCode = 0;
  FeSrcPos position;
  uint32_t tokenOrdinal = 0;
  uint8_t flags = 0;
};

// Reads a name at the current token (DECLARATORCONTEXT in declarators; QUALIFIED after a leading
// `::`). False, with the token unchanged, when neither a name nor a type resulted.
bool feParseQualifiedName(FeQualifiedName &record, bool declaratorContext, bool qualified);
// A declarator's name part into *NAMEPART (counted), or null.
void feParseDeclaratorName(FeNamePart **namePart);
// What follows `operator` (the current token): the operator code, 0 on failure.
uint8_t feParseOperatorFunctionId(FeType **operatorType, FeDecl **operatorDecl,
                                  FeScope *savedScope);

// One parameter's declaration (counted).
class FeDeclarator : public FeCounted {
public:
  FeDeclarator() = default;
  ~FeDeclarator() override;
  FeDeclSpec *specifiers = nullptr;  // counted
  FeAbstract *declarator = nullptr;  // counted; null for a bare type
  FeExpr *defaultArgument = nullptr; // counted
  // A default argument read later (in a class body): its tokens, ending with a copy of the token
  // that ended it (owned), the scope to read them in and that scope's enclosing scope (counted).
  FeToken *savedTokens = nullptr;
  FeScope *parseScope = nullptr;
  FeScope *outerScope = nullptr;
  const char *defaultText = nullptr;
  uint16_t index = 0;
  FeSrcPos position;
  // The parameter's type (after the checks), or null.
  FeType *type() const;
  // The same, with what a parameter may not be reported and repaired once: storage classes and
  // function specifiers are dropped, `void` becomes `int`.
  FeType *declareParameter();

private:
  bool declared_ = false;
  FeType *declaredType_ = nullptr;
};

// Declarator modes: 0 named, 1 parameter (name optional), 2 abstract (type-id), 3 new-type-id,
// 4 conversion-type-id, 5 abstract with array bounds kept unchecked.
// Reads a declarator into *OUT (counted); *NAMEOUT receives its name part (may be null).
bool feParseDeclarator(FeAbstract **out, uint8_t mode, FeNamePart **nameOut, uint8_t objectModel);
// `const`, `volatile` and `__unaligned` into PART's flags; `_Seg16` ignored with ALLOWSEG16.
void feParseCvQualifiers(FeAbstract *part, bool allowSeg16);
// A calling-convention or linkage keyword; true to stop the declarator's prefix before it.
bool feParseCallingConvention(uint8_t *convention, uint8_t *linkage);
// `throw ( type-ids )` at `throw`.
bool feParseExceptionSpec(FeFunctionPart *part);
// The parameter declarations after `(` into PART; false when a parameter cannot be read.
bool feParseParameterList(FeFunctionPart *part, uint8_t objectModel);
// The token that ends the default argument at the current token (left current).
FeToken *feSkipDefaultArgument();
// One assignment expression into *EXPR (counted); its source text when WANTTEXT.
const char *feParseDefaultArgument(FeExpr **expr, bool wantText);

// A type-id: specifiers and an abstract declarator; *TYPE receives the type (null when none).
// Answers the type name's declaration when there was no declarator, else null.
FeDecl *feParseTypeIdFull(FeType **type, uint8_t typeFlags, bool newType, bool conversion,
                          bool noNewClass, bool noClassDefinition, int messageNo,
                          FeDecl **namingDecl = nullptr);

// A member declarator: a bit-field `name : width` or a declarator.
void feParseMemberDeclarator(FeAbstract **part, FeNamePart **namePart, uint8_t objectModel);

// A statement that declares: the base of the declaration items (counted).
class FeDeclStmt : public FeCounted {
public:
  FeDeclStmt(const FeSrcPos &p, FeScope *scope);
  ~FeDeclStmt() override;
  // Enters the declaration the item describes (once per declarator).
  virtual void declare() = 0;
  FeScope *scope = nullptr; // counted
  FeSrcPos position;
  uint8_t state = 0;
  uint8_t access = 0;
};

class FeDeclItem : public FeDeclStmt {
public:
  enum : uint8_t { kDone = 0x1, kInList = 0x2, kIgnoredWcharTypedef = 0x10 };
  using FeDeclStmt::FeDeclStmt;
  ~FeDeclItem() override;
  void declare() override;
  FeDeclSpec *specifiers = nullptr; // counted
  FeAbstract *declarator = nullptr; // counted
  FeExpr *initializer = nullptr;    // counted
  FeDecl *declared = nullptr;
  uint8_t itemFlags = 0;
  bool largeObjects = false;       // the objects are placed as large ones (over 64 KB is reported)
  bool functionDefinition = false; // the declarator is followed by a function body
  // What each declare call saw: the declarator's name and type.
  struct Declared {
    FeIdent *name;
    FeType *type;
  };
  std::vector<Declared> declaredList;
};

// The identifier of an unnamed parameter of a function definition: three underscores and its
// number.
FeIdent *feParamSlotIdent(uint32_t number);

// A declaration statement: specifiers and init-declarators. The last item made, or null.
FeDeclItem *feParseSimpleDeclaration(FeDeclSpec **record, bool skipDeclarators, uint8_t objectModel,
                                     bool inlineOnly);

// Reads one declaration statement at the current token and declares what it names; a failure
// reports its pending message. Answers whether any token was read.
bool feDeclareNextStatement();
// Passes over line ends and `;` at the current token. Answers whether a token other than the end
// of input is left, at which the next declaration statement starts.
bool feSkipStatementSeparators();

} // namespace orx::fe
