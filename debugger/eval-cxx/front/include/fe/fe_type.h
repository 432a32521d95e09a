// The front end's types. The members the naming, scope and declaration layers need come first;
// the type issues complete these classes.
#pragma once

#include "fe/fe_param_with_default.h"
#include "fe/fe_scope.h"
#include "fe/fe_src_pos.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orx::fe {

struct FeIdent;
class FeDecl;
class FeStrBuf;
class FeTypeDecl;
class FeDerivedType;
class FeFunctionType;
class FePointerType;
class FeReferenceType;
class FeQualifiedType;
class FeArrayType;
class FeMemberPointerType;
class FeBuiltinType;
class FeEnumeratorType;
class FeExpr;
struct FeBasePath;
struct FeTemplateArg;
struct FeSrcPos;
struct FeConvCandidates;
struct FeTovClassData;
struct TovSwitchSet;
class FeClassTemplate;
struct FeTemplateRecord;
struct FeInstanceRecord;
class FeToken;
class FeDynamicCastExpr;
class FeTypeidExpr;

void feOperatorCacheClear();

// An object a type owns and destroys first.
class FeTypeAttachment {
public:
  virtual ~FeTypeAttachment() = default;
};

// An element of a type's owned entry chain (the character types share one chain).
class FeTypeEntry {
public:
  virtual ~FeTypeEntry() = default;
  FeTypeEntry *link = nullptr;
};

// Bits of a type's kind word.
enum : uint32_t {
  kFeKindUnaligned = 0x2,
  // A name of an object of the type answers false to the operand test.
  kFeKindNoNameOperandTest = 0x4,
  kFeKindInherited = 0x8, // copied from the base into qualified variants and references
  kFeKindReusable = 0x10, // found again by the find-or-create constructors
  kFeKindConst = 0x20,
  kFeKindVolatile = 0x40,
  kFeKindSeg16 = 0x80,
  kFeKindSizeClassMask = 0xff00,
  kFeKindSigned = 0x8000,
  kFeKindUnsigned = 0x10000,
  kFeKindGeneric = 0x20000,
  kFeKindLaidOut = 0x80000, // sizes and alignments are known
  kFeKindMemberPointer = 0x100000,
  kFeKindArithmetic = 0x200000,
  kFeKindVoid = 0x400000,
  kFeKindQualified = 0x800000,
  kFeKindPlaceholder = 0x1000000,
  kFeKindFunction = 0x2000000,
  kFeKindReference = 0x4000000,
  kFeKindPointer = 0x8000000,
  kFeKindArray = 0x18000000,
  kFeKindEnumerator = 0x20000000,
  kFeKindEnum = 0x40000000,
  kFeKindClass = 0x80000000,
  // Integral types (enumerations and enumerators too), and arithmetic or enumeration types.
  kFeKindIntegralMask = 0x60000F00,
  kFeKindArithmeticOrEnumMask = 0x60027F00,
};

// What a type is, as printing needs to know it.
enum class FeTypeForm {
  Other,
  Builtin,
  Pointer,
  Reference,
  MemberPointer,
  Array,
  Function,
  Qualified,
  Class,
  Enum,
  Placeholder,
};

struct FeIlType;
struct FeIlQualType;
// Frees the intermediate-code items a type owns.
struct FeIlItemDeleter {
  void operator()(FeIlType *item) const;
  void operator()(FeIlQualType *item) const;
};

class FeType {
public:
  FeType() = default;
  FeType(const FeType &) = delete;
  FeType &operator=(const FeType &) = delete;
  // Destroys the auxiliary object, the entry chain and then the types derived from this one.
  virtual ~FeType();

  virtual FeTypeForm form() const { return FeTypeForm::Other; }
  // Void or an arithmetic built-in type.
  virtual bool isVoidOrArithmetic() const { return false; }
  // Appends the text left of the declarator's name to PREFIX and the text right of it to SUFFIX
  // (the printing steps of fe_type_print.h do the work for each form).
  virtual void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context);
  // The source form of the type with NAME (may be null) at the declarator's place; the text
  // lives in the "name" arena.
  const char *declText(const char *name = nullptr, FeScope *context = nullptr);

  // The printable form of a name: encoded operator and special names read as in the source
  // ("__apl" is "operator+="); other names come back unchanged. Made texts live in the "OpText"
  // arena.
  // With the declaration of a constructor or destructor, "__ct" and "__dt" name its class ("A::A",
  // "~A"); the class's own qualification is left out in its own CONTEXT.
  static const char *fullName(const char *name, const FeDecl *decl = nullptr,
                              FeScope *context = nullptr);

  virtual uint32_t size() const { return size_; }
  // The alignment in bytes (0 for types without objects).
  virtual uint32_t alignment() const { return 0; }
  // Works out the type's size and alignment once (and those of the types it is made of).
  virtual void layOut() { kindWord |= kFeKindLaidOut; }
  bool laidOut() const { return kindWord & kFeKindLaidOut; }
  // Whether objects of the type hold a volatile part, a part that needs special handling, and
  // whether the type itself asks for that handling (an array of the type takes these as its part
  // flags).
  virtual bool hasVolatilePart() const { return false; }
  virtual bool hasSpecialPart() const { return false; }
  virtual bool needsSpecialHandling() const { return false; }
  // The class type behind this type, or null.
  virtual FeClassType *asClass() { return nullptr; }
  // The type without its qualifiers.
  virtual FeType *unqualified() { return this; }
  // The element type of an array type, else null.
  virtual FeType *arrayElement() { return nullptr; }
  // The pointer type to this type.
  virtual FeType *pointerTo();
  // The built-in letter of the type ('i' for types that are not built in).
  virtual char letter() const { return 'i'; }
  // The enumeration's underlying type; the type itself for every other type.
  virtual FeType *underlyingType() { return this; }
  // A constant converted to the type; types that are not arithmetic keep it.
  virtual int64_t convertIntegerValue(int64_t value) const { return value; }
  virtual long double convertFloatingValue(long double value) const { return value; }
  // How well the expression in EXPR converts to this type (a rank of 0-18, 0: not at all); with
  // APPLY it is converted (retyped or replaced in EXPR). FLAGS are the conversion flags of
  // fe_conversion.h; MESSAGE (may be null) receives a better message than the caller's for a 0;
  // CANDIDATES (may be null) the tied conversion functions.
  virtual int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                           int *message = nullptr, FeConvCandidates *candidates = nullptr);
  // Asked by a target's implicitRank when the source (this type) has rules of its own; TARGET is
  // null for a request of a kind of type. AMBIGUOUS (may be null) tells that a search tied.
  virtual int implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target,
                               const FeDecl *targetTypedef, bool apply,
                               FeConvCandidates *candidates, int *message, bool *ambiguous);
  // The dynamic cast questions, asked of the types in turn: each answers the node that is the
  // result (without a type after a message).
  virtual FeExpr *dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode);
  virtual FeExpr *dynCastFromPointer(FeType *target, FeDynamicCastExpr &node, uint32_t mode);
  virtual FeExpr *dynCastFromReference(FeType *target, FeDynamicCastExpr &node, uint32_t mode);
  virtual FeExpr *dynCastPointee(FeType *sourcePointee, FeDynamicCastExpr &node, uint32_t mode);
  virtual FeExpr *dynCastFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t mode);
  virtual FeExpr *dynCastToVoid(FeType *targetVoid, FeDynamicCastExpr &node, uint32_t mode);
  virtual FeExpr *dynCastRefTarget(FeType *source, FeDynamicCastExpr &node, uint32_t mode);
  virtual FeExpr *dynCastRefFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t mode);
  bool isObjectType() const { return !(kindWord & kFeKindVoid); }
  bool isPointer() const { return (kindWord >> 20) == 0x080; }
  bool isReference() const { return kindWord & kFeKindReference; }
  bool isArray() const { return (kindWord & kFeKindArray) == kFeKindArray; }
  bool isQualified() const { return kindWord & kFeKindQualified; }
  bool isFunction() const { return kindWord & kFeKindFunction; }
  bool isMemberPointer() const { return kindWord & kFeKindMemberPointer; }
  bool isClass() const { return kindWord & kFeKindClass; }
  bool isEnum() const { return kindWord & kFeKindEnum; }
  bool isVoid() const { return kindWord & kFeKindVoid; }
  // Counts as unsigned in the arithmetic rules (plain char follows feCharIsSigned()).
  bool isUnsignedType() const;
  // The size class of the kind word (bits 8-15).
  uint32_t sizeClass() const { return (kindWord & kFeKindSizeClassMask) >> 8; }

  // Find-or-create of the types built from BASE (when null, from TYPED's type); BASETYPEDEF is
  // the type name through which the base was written.
  static FePointerType *pointerTo(FeType *base, const FeDecl *baseTypedef, bool seg16 = false);
  static FeReferenceType *referenceTo(FeType *base, const FeDecl *baseTypedef = nullptr);
  static FeQualifiedType *qualifiedVariant(bool isConst, bool isVolatile, FeType *base,
                                           const FeDecl *baseTypedef = nullptr,
                                           bool isUnaligned = false);
  static FeMemberPointerType *memberPointerTo(FeType *member, const FeDecl *memberTypedef,
                                              FeClassType *cls, const FeDecl *classTypedef);
  // Always a new array type of unknown bound.
  static FeArrayType *arrayOf(FeType *element, const FeDecl *elementTypedef = nullptr);
  // Adds the qualifiers QUALS (kind-word bits of const, volatile, __unaligned) to *TYPE, keeping
  // those it has; an array's elements are qualified. *NAMINGDECL follows the type.
  static void applyQualifiers(FeType **type, const FeDecl **namingDecl, uint32_t quals);
  // Reports 3675 at POSITION (once per array level) and replaces the const and volatile
  // qualification of *TYPE by that of QUALS.
  static void applyQualifiersAt(FeType **type, uint32_t quals, const FeSrcPos &position);
  // The _Seg16 variant of a pointer type, qualified as POINTER is.
  static FeType *seg16Variant(FeType *pointer);
  // The scope the type belongs to; also the context of its cached text.
  virtual FeScope *enclosingScope() const { return nullptr; }
  // Whether the type is built from another type.
  virtual bool isDerivedType() const { return false; }
  // Whether the type is local to a function: the scopes around it, followed outward from its
  // enclosing scope, reach one that is not a class's.
  virtual bool isLocalType() const;
  // The local type this type is built from (through any number of steps), or null.
  virtual FeType *localBaseType() const { return nullptr; }

  // The expression that replaces a typeid node whose operand has this static type: the node with
  // the type's run-time descriptor (qualified variants ask their base, classes with virtual
  // functions their operand).
  virtual FeExpr *typeidHook(FeTypeidExpr &node);
  // The subscript operand's type asked for the typeid of an element of TYPE: NODE unchanged.
  virtual FeExpr *typeidElementHook(FeType *type, FeTypeidExpr &node);
  // The object-model identity of what an operand of this type designates, generated for NODE
  // (nothing by default).
  virtual void generateTypeIdentity(FeExpr &, FeExpr *) {}

  const char *cachedText = nullptr; // the type printed without a name in its own context
  uint32_t kindWord = 0;
  std::unique_ptr<FeTypeAttachment> auxiliary;
  FeTypeEntry *entries = nullptr; // owned
  uint32_t size_ = 0;
  FeDerivedType *derived = nullptr; // the types built from this one, reusable ones first
  // The type's code in external names (FORM 1: the form that writes every enclosing level and
  // marks local classes); built on the first request and kept.
  const char *encodedName(int form = 0);
  const char *encodedForms[2] = {nullptr, nullptr};

  // The storage objects of the qualified forms of this (canonical) type, found again for the same
  // qualifiers; the type's intermediate-code type record, made on first request.
  static FeIlQualType *qualifiedDesc(FeType *type, bool isConst, bool isVolatile, bool extra,
                                     bool isThird);
  static FeIlType *ilType(FeType *type);
  static int32_t ilTypeNumber(FeType *type);
  std::unique_ptr<FeIlQualType, FeIlItemDeleter> qualObjects;
  std::unique_ptr<FeIlType, FeIlItemDeleter> ilTypeRecord;
};

// A type not built from another: built-in, class, enumeration, enumerator and placeholder types.
class FeRootType : public FeType {
public:
  FeRootType() = default;
};

// A type built from another: pointer, reference, qualified variant, array, member pointer.
class FeDerivedType : public FeType {
public:
  FeDerivedType(FeType *base, const FeDecl *baseTypedef, uint32_t kind);
  ~FeDerivedType() override;
  // Stores BASETYPEDEF; a new BASE takes the type into its derived list (a reusable type at the
  // head, others after the leading reusable entries) and out of the old one's.
  FeDerivedType *setOwnerAndBase(FeType *newBase, const FeDecl *newBaseTypedef);
  bool isDerivedType() const override { return true; }
  FeType *localBaseType() const override;
  FeType *base;
  const FeDecl *baseTypedef;
  FeDerivedType *nextDerived = nullptr;
};

class FePointerType : public FeDerivedType {
public:
  FePointerType(FeType *base, const FeDecl *baseTypedef, bool seg16);
  FeTypeForm form() const override { return FeTypeForm::Pointer; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  uint32_t size() const override { return 4; }
  uint32_t alignment() const override { return 4; }
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  FeExpr *dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastFromPointer(FeType *target, FeDynamicCastExpr &node, uint32_t mode) override;
  // The object is reached through the pointer.
  FeExpr *typeidElementHook(FeType *type, FeTypeidExpr &node) override;
  // The identity of the object OPERAND points to.
  void generateTypeIdentity(FeExpr &node, FeExpr *operand) override;
};

class FeReferenceType : public FeDerivedType {
public:
  FeReferenceType(FeType *base, const FeDecl *baseTypedef);
  FeTypeForm form() const override { return FeTypeForm::Reference; }
  uint32_t size() const override { return 4; }
  uint32_t alignment() const override { return 4; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  FeExpr *dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastFromReference(FeType *target, FeDynamicCastExpr &node, uint32_t mode) override;
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  int implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target, const FeDecl *targetTypedef,
                       bool apply, FeConvCandidates *candidates, int *message,
                       bool *ambiguous) override;
};

class FeQualifiedType : public FeDerivedType {
public:
  FeQualifiedType(FeType *base, const FeDecl *baseTypedef, uint8_t qualifiers);
  FeTypeForm form() const override { return FeTypeForm::Qualified; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  FeExpr *dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastFromPointer(FeType *target, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastPointee(FeType *sourcePointee, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastRefTarget(FeType *source, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastToVoid(FeType *targetVoid, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastRefFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t mode) override;
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  int implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target, const FeDecl *targetTypedef,
                       bool apply, FeConvCandidates *candidates, int *message,
                       bool *ambiguous) override;
  FeType *unqualified() override { return base; }
  FeExpr *typeidHook(FeTypeidExpr &node) override { return base->typeidHook(node); }
  FeClassType *asClass() override { return base->asClass(); }
  bool isVoidOrArithmetic() const override { return base->isVoidOrArithmetic(); }
  uint32_t size() const override { return base->size(); }
  uint32_t alignment() const override { return base->alignment(); }
  void layOut() override;
  char letter() const override { return base->letter(); }
  int64_t convertIntegerValue(int64_t v) const override { return base->convertIntegerValue(v); }
  long double convertFloatingValue(long double v) const override {
    return base->convertFloatingValue(v);
  }
  uint8_t qualifiers() const {
    return kindWord & (kFeKindConst | kFeKindVolatile | kFeKindUnaligned);
  }
};

class FeArrayType : public FeDerivedType {
public:
  FeArrayType(FeType *element, const FeDecl *elementTypedef);
  ~FeArrayType() override;
  FeTypeForm form() const override { return FeTypeForm::Array; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  FeExpr *dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastFromPointer(FeType *target, FeDynamicCastExpr &node, uint32_t mode) override;
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  FeType *arrayElement() override { return base; }
  // The descriptor of the element type TYPE.
  FeExpr *typeidElementHook(FeType *type, FeTypeidExpr &node) override;
  // The identity of the element class.
  void generateTypeIdentity(FeExpr &node, FeExpr *operand) override;
  // Laid out first when needed.
  uint32_t size() const override;
  uint32_t alignment() const override;
  void layOut() override;
  // Bits of PARTFLAGS: a volatile part, a part that needs special handling.
  enum : uint8_t { kVolatilePart = 1, kSpecialPart = 2 };
  bool hasVolatilePart() const override { return partFlags & kVolatilePart; }
  bool hasSpecialPart() const override { return partFlags & kSpecialPart; }
  uint32_t laidOutSize = 0;
  uint32_t laidOutAlignment = 0;
  uint8_t partFlags = 0;
  // Whether the array's size is known only when the program runs: it has a bound expression or
  // a layout result, or its elements are of an object-model class; ELEMENTS (may be null)
  // receives the product of the known bounds of this and the nested array levels.
  bool isRuntimeSized(uint64_t *elements = nullptr);
  int32_t bound = -1;
  FeExpr *boundExpr = nullptr; // counted
  uint32_t layoutResult = 0;   // set by a layout that leaves the size to run time
};

// How the values of a member pointer are represented, fixed when the type is made.
enum class FeMemberPointerForm : uint8_t {
  TovFunction,           // a member function of an object-model class
  FunctionVirtualBases,  // a member function of a class with virtual bases
  FunctionMultipleBases, // a member function of a class with several direct bases
  FunctionSingleBase,    // any other member function
  TovData,               // a data member of an object-model class
  DataVirtualBases,      // a data member of a class with virtual bases
  Data,                  // any other data member
};
FeMemberPointerForm feMemberPointerFormOf(FeType *member, FeClassType &cls);

class FeMemberPointerType : public FeDerivedType {
public:
  FeMemberPointerType(FeType *member, const FeDecl *memberTypedef, FeClassType *cls,
                      const FeDecl *classTypedef);
  FeTypeForm form() const override { return FeTypeForm::MemberPointer; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  // The structure that describes the type's values (made on first use).
  FeClassType *representation();
  // Those of the structure of the values.
  uint32_t size() const override;
  uint32_t alignment() const override;
  void layOut() override;
  // The class of a local class's member, else as every derived type.
  FeType *localBaseType() const override;
  FeClassType *cls;
  const FeDecl *classTypedef;
  uint8_t flags = 1;
  FeMemberPointerForm valueForm = FeMemberPointerForm::Data;

  // The operations on the values, which build expressions over the fields of the records
  // (fe_member_pointer.h); RESULT, EXPR and the other holders are counted slots.
  static constexpr uint8_t kMayBeNull = 0x1;
  bool isFunctionForm() const {
    return valueForm == FeMemberPointerForm::FunctionVirtualBases ||
           valueForm == FeMemberPointerForm::FunctionMultipleBases ||
           valueForm == FeMemberPointerForm::FunctionSingleBase;
  }
  // The value of `&X::m`: OPERAND holds the member's name node, RESULT receives the record.
  void makeConstant(FeExpr *&operand, FeExpr *&result, FeScope *scope, const FeSrcPos &pos);
  // Replaces EXPR (a null pointer constant) by the null member pointer.
  void makeNull(FeExpr *&expr, FeScope *scope, const FeSrcPos &pos);
  // Converts the value in EXPR between the classes DERIVED and BASE (to DERIVED when TODERIVED).
  void convertClass(FeExpr *&expr, FeClassType *derived, FeClassType *base, bool toDerived);
  // `==` (ISEQUAL) or `!=` between LEFT and RIGHT into RESULT.
  void compare(bool isEqual, FeExpr *&left, FeExpr *&right, FeExpr *&result, FeScope *scope,
               const FeSrcPos &pos);
  // The object pointer a call through MEMBERPTR passes as `this` (null for data members).
  FeExpr *adjustObject(FeExpr *&objectPtr, FeExpr *&memberPtr);
  // The member MEMBERPTR designates in the object at OBJECTADDRESS, into RESULT.
  void accessMember(FeExpr *&result, FeExpr *objectAddress, FeExpr *&memberPtr, FeScope *scope,
                    const FeSrcPos &pos, uint32_t mode);
};

// The structures of member-pointer values by their special names: "__pm" (data members),
// "__pmf" (member functions), "__tovpm" and "__tovpf" (the object model's); made on first use
// with their members and type name, kept as long as the types declarations made. Null for other
// kinds.
enum : int {
  kFeMemberPointerRecord = 205,
  kFeMemberFunctionPointerRecord = 206,
  kFeTovDataMemberRecord = 207,
  kFeTovMemberFunctionRecord = 208,
};
FeClassType *feMemberPointerRecord(int kind);
FeClassType *feTovMemberFunctionRepresentation();
FeClassType *feTovDataMemberRepresentation();
// The made types are cleared: the structures are made again on their next use.
void feMemberPointerRecordsForget();

// One shared object per letter and sign modifier.
class FeBuiltinType : public FeRootType {
public:
  FeBuiltinType(char letter, uint8_t modifier);
  // Only plain char releases the entry chain the character types share.
  ~FeBuiltinType() override;
  FeTypeForm form() const override { return FeTypeForm::Builtin; }
  uint32_t alignment() const override;
  bool isVoidOrArithmetic() const override { return true; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  FeExpr *dynCastPointee(FeType *sourcePointee, FeDynamicCastExpr &node, uint32_t mode) override;
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  uint32_t size() const override;
  char letter() const override { return letter_; }
  uint8_t modifier() const { return modifier_; }
  bool isLongLong() const { return flagByte_ & 1; }
  int64_t convertIntegerValue(int64_t v) const override { return convertInteger(v); }
  long double convertFloatingValue(long double v) const override { return convertFloating(v); }
  int64_t convertInteger(int64_t value) const;
  long double convertFloating(long double value) const;

private:
  char letter_;
  uint8_t flagByte_ = 0;
  uint8_t modifier_;
};

// Whether the value of the constant NODE can be represented in the built-in TARGET; with ADJUST an
// integer constant that does not fit is cut to the target's width in place.
bool feConstantFits(FeExpr *node, FeType *target, bool adjust);

// A new function type returning RESULT with no parameters; function types live until
// feFunctionTypesClear.
FeFunctionType *feNewFunctionType(FeType *result, const FeDecl *resultTypedef = nullptr);
// The type of an overloaded function's name (and of declarations not typed yet); converting such
// a name to a pointer to (or reference to, or member pointer to) a function type selects the
// overload of that type.
class FePlaceholderType : public FeRootType {
public:
  FePlaceholderType() { kindWord = kFeKindPlaceholder; }
  FeTypeForm form() const override { return FeTypeForm::Placeholder; }
  int implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target, const FeDecl *targetTypedef,
                       bool apply, FeConvCandidates *candidates, int *message,
                       bool *ambiguous) override;
};

// A new function type with the same result, qualifiers, linkage, flags and parameters; the
// parameters are plain copies, without their default arguments.
FeFunctionType *feCopyFunctionType(const FeFunctionType &function);
// The placeholder type: the type of an overloaded name and of declarations not typed yet.
FeType *feNullNode();
void feFunctionTypesClear();

// Releases a counted expression node (types hold bound expressions).
void feReleaseExpr(FeExpr *node);

// Sign modifiers: the token kinds of `signed` and `unsigned`.
inline constexpr uint8_t kFeSignedMod = '?';
inline constexpr uint8_t kFeUnsignedMod = '@';

FeBuiltinType *feBuiltinType(char letter, uint8_t modifier = 0);
// The type of a truth value: bool where the parser context asks for standard C++'s, else int.
FeBuiltinType *feTruthType();
FeBuiltinType *feBuiltinTypeForSpecifiers(int typeKind, int sizeKind, int signKind,
                                          char defaultLetter = 'i');
FeBuiltinType *feBuiltinTypeForToken(int kind);
void feBuiltinTypeCacheClear();
// Whether plain char is signed (an option of the evaluator).
bool &feCharIsSigned();
// The type of a wide character's value: unsigned short.
FeBuiltinType *feUnsignedShortType();

// The common type of two arithmetic operands, or null; POSITION is used for message 3003.
FeType *feUsualArithmeticType(FeType *a, FeType *b, const FeSrcPos &position);
// The rank (0-18) of a value of type SOURCE converted to the built-in (void too) or enumeration
// TARGET, by the types alone; EXPLICITCAST for a cast. MESSAGE (may be null) receives 3225 when a
// pointer is cast to a type too small for it. -1 when TARGET is of another kind.
int feArithmeticRank(FeType *target, FeType *source, bool explicitCast = false,
                     int *message = nullptr);
// The better of two types by implicit conversion; 3003 when both rank alike.
FeType *feChooseCommonType(FeType *a, FeType *b, const FeSrcPos &position);
// The promoted type of a bit-field of WIDTH bits (negative: not a bit-field) of type TYPE.
FeType *feBitFieldPromotion(int width, FeType *type, const FeSrcPos &position);

// A direct base of a class.
struct FeBaseEntry {
  FeClassType *base = nullptr;
  uint32_t offset = 0;
  uint32_t flags = 0; // bit 0: virtual, bit 1: not public, bit 2: through the virtual table
  static constexpr uint32_t kNotPublic = 0x2;
  // A virtual base whose offset in the object the object's virtual table holds, OFFSET bytes
  // before where the table pointer at the object's start points (g++'s layout).
  static constexpr uint32_t kThroughTable = 0x4;
  bool isVirtual() const { return flags & 1; }
  bool throughTable() const { return flags & kThroughTable; }
  bool isPublic() const { return !(flags & kNotPublic); }
};

// An access declaration's record: MEMBER takes ACCESS in the class that keeps the record.
struct FeAccessRecord {
  FeDecl *member = nullptr;
  FeSrcPos position;
  uint8_t access = 0; // 98 protected, 99 public
};

// What a class keeps while its body is processed.
struct FeClassDefinitionRecord {
  FeClassType *cls = nullptr;
  std::unique_ptr<char[]> buffers[3];
  FeSrcPos positions[2];
};

// A class type, which is also the scope of its members.
class FeClassType : public FeRootType, public FeScope {
public:
  explicit FeClassType(FeIdent *name, uint8_t key = 68);
  ~FeClassType() override;
  uint32_t alignment() const override { return alignment_; }
  void setSize(uint32_t size) { size_ = size; }
  void setAlignment(uint32_t alignment) { alignment_ = alignment; }
  // Asks feClassNeedsLayout first; then a class the front end made (no size yet) places its data
  // members in order, each at the next multiple of its alignment; every class takes the largest
  // alignment of its data members.
  void layOut() override;
  // The class's members are known: its body was read, or it came with them.
  // The operators resolved before may resolve otherwise now.
  void markDefined() {
    defined = true;
    layoutFlags |= kLayoutDefined;
    feOperatorCacheClear();
  }
  uint32_t alignment_ = 0;
  // The layout flag bytes the class-layout code keeps (see feClassNeedsLayout).
  static constexpr uint8_t kLayoutDefined = 0x01;
  static constexpr uint8_t kLayoutInProgress = 0x02;
  static constexpr uint8_t kLayoutVirtualBasePointer = 0x08; // a "__vbp" member was declared
  static constexpr uint8_t kLayoutEarly = 0x40;
  uint8_t layoutFlags = 0;
  uint8_t layoutFlags2 = 0;
  // The object-model class information; set only for object-model classes.
  FeTovClassData *tovClassInfo = nullptr;
  // On: gives the class its object-model record (settings as the pragmas stand now), when it has
  // none. Off: frees the record.
  void switchTov(bool on);
  // The class an alias class stands for; null for a class that is no alias.
  FeClassType *aliasOf = nullptr;
  // Of a template pattern: the classes nested in it keep their own names in the object model.
  bool templateOwnName = false;
  // The object-model name given to the class explicitly, or null; the names of classes nested in
  // it start from it.
  const char *tovExplicitName = nullptr;
  // The class's own name text (a template instance's spelling), when it has one.
  const char *ownNameText = nullptr;

  FeClassType *asClass() override { return this; }
  FeTypeForm form() const override { return FeTypeForm::Class; }
  FeScope *enclosingScope() const override { return enclosing; }
  // With virtual functions: the object-model mark, or the operand's answer.
  FeExpr *typeidHook(FeTypeidExpr &node) override;
  bool hasVirtualFunctions = false;
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  FeExpr *dynCastPointee(FeType *sourcePointee, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastRefTarget(FeType *source, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastToVoid(FeType *targetVoid, FeDynamicCastExpr &node, uint32_t mode) override;
  FeExpr *dynCastRefFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t mode) override;
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  int implicitRankFrom(uint32_t flags, FeExpr *&expr, FeType *target, const FeDecl *targetTypedef,
                       bool apply, FeConvCandidates *candidates, int *message,
                       bool *ambiguous) override;
  // The search among the class's conversion functions for one to TARGET (or, with TARGET null,
  // to the kind of type FLAGS request): 6, 4 (the result needs a further conversion below 15)
  // or 0. BESTRANK (may be null) receives the best candidate's rank.
  int findConversionFunction(uint32_t flags, FeExpr *&expr, FeType *target,
                             const FeDecl *targetTypedef, bool apply, bool *ambiguous,
                             FeConvCandidates *candidates, int *bestRank);
  // Whether objects of the class are copied as raw storage (true while it is not complete);
  // computed once from the class flags.
  bool isBitwiseCopyable();
  uint8_t bitwiseCopyable = 0; // 0: not computed, else the answer + 1

  FeIdent *name;
  uint8_t classKey; // token kind of the class key; 104 marks a template pattern
  FeTypeDecl *typeNameDecl = nullptr;
  const FeDecl *namingTypedef = nullptr; // the typedef that names an unnamed class
  FeBindingList members;                 // ordinary member bindings
  FeBindingList tagMembers;              // tag bindings
  FeBinding *constructors = nullptr;     // the binding of "__ct", when it has constructors
  FeBinding *destructor = nullptr;       // the binding of "__dt"
  std::vector<FeBaseEntry> bases;
  std::vector<FeAccessRecord> accessRecords; // in the order the access declarations came
  FeBasePath *basePaths = nullptr;           // the base tree's records (owned)
  FeMemberOrderRecord *memberOrder = nullptr;
  FeMemberOrderRecord *memberOrderTail = nullptr;
  bool abstractMark = false; // cleared once the class's pure functions were reported
  uint32_t classFlags = 0;   // bit 0: the class comes from another file's definition
  static constexpr uint32_t kLocalClass = 0x4; // declared in a function, or nested in such a class
  static constexpr uint32_t kPatternMember = 0x40; // compared by rank, not identity
  static constexpr uint32_t kInstance = 0x100;     // compared by its template arguments
  static constexpr uint32_t kHasConstructors = 0x10000;
  static constexpr uint32_t kHasDestructor = 0x80000;
  // Assignment: the implicit copy assignment needs a generated operator (a base or member has its
  // own); the class's assignment is not a plain copy, and that assignment is the implicit one.
  static constexpr uint32_t kNeedsGeneratedAssign = 0x4000;
  static constexpr uint32_t kAssignNonTrivial = 0x400000;
  static constexpr uint32_t kAssignImplicit = 0x800000;
  bool assignNonTrivial() const { return classFlags & kAssignNonTrivial; }
  bool declaresCopyAssign() const {
    return (classFlags & kAssignNonTrivial) && !(classFlags & kAssignImplicit);
  }
  // What the layout tells of copying an object: nothing to copy, the storage runs copied as
  // blocks (each named by its first member), or the whole object as one run.
  bool nothingToCopy = false;
  std::vector<FeDecl *> rawCopyRuns;
  bool wholeObjectRawRun = false;
  // Marks the class's assignment non-trivial; ALL: it is the implicit one. Without ALL, every
  // virtual base (direct or not) is marked referenced: the class's own assignment handles it,
  // and member-wise assignment of the class skips it.
  void markBasesReferenced(bool all);
  bool virtualBaseReferenced(const FeClassType *base) const;
  // The marks of the virtual bases; the entries of indirect ones belong to the bases that name
  // them, so the class keeps its marks itself.
  std::vector<const FeClassType *> referencedVirtualBases;
  // Works out, once the members and their layout are known, what copying an object takes: its
  // own copy assignment or one that must be generated, nothing to copy, the raw copy runs.
  void deriveCopyProperties();
  uint8_t copyPropertiesState = 0; // 0 not derived, 1 being derived, 2 derived
  // The declarations that name runs of several members (a byte array over the run).
  std::vector<std::unique_ptr<FeDecl>> rawRunDecls;
  // The class's members are known (its body was read or it came with its layout), the body is
  // being read, and an incomplete use was reported.
  bool defined = false;
  bool beingDefined = false;
  bool incompleteReported = false;
  bool notedInFile = false; // a file's dependency records name it
  // Arrays of it are built with "__vec__dummyDtor" in the destructor's place; an array of it
  // was given to the deletion helper.
  bool dummyDestructor = false;
  bool arrayDeleted = false;
  // `_Export`/`dllexport` or `_Import`/`dllimport` was written in a head that named the class.
  bool exported = false;
  bool imported = false;
  // Zero-length member marks: bit 0 a member array was declared without elements, bit 1 the
  // member before the current one was, bit 2 a member after one was reported.
  uint8_t zeroLengthMarks = 0;
  // A member holds pointers (a pointer, a reference, or a member that holds pointers).
  bool holdsPointers = false;
  // A friend function was declared in the class; an object-model class keeps further marks.
  bool declaresFriends = false;
  static constexpr uint8_t kTovFriendMarks = 0xd0;
  uint8_t tovFriendMarks = 0;
  // Reports the pure virtual functions that make the class abstract.
  virtual void reportAbstract() {}

  // The class-only operations of templates and their instances; an ordinary class answers none
  // and ignores what it is given (FeClassTemplate and FeClassInstance give them meaning).
  virtual FeToken *savedBody() const { return nullptr; }
  virtual void setSavedBody(FeToken *) {}
  virtual FeTemplateArg *templateArgs() const { return nullptr; }
  virtual void setTemplateArgs(FeTemplateArg *) {}
  virtual FeClassTemplate *templateClass() const { return nullptr; }
  virtual void setTemplateClass(FeClassTemplate *) {}
  virtual FeTemplateRecord *templateRecords() const { return nullptr; }
  virtual void setTemplateRecords(FeTemplateRecord *) {}
  virtual FeInstanceRecord *instanceStack() const { return nullptr; }
  virtual void setInstanceStack(FeInstanceRecord *) {}
  virtual uint8_t templateMark() const { return 0; }
  virtual void setTemplateMark(uint8_t) {}
  virtual void setTemplateBlock(std::unique_ptr<uint8_t[]>) {}
  virtual uint8_t *templateBlock() const { return nullptr; }
  virtual void hideParameters() {}
  virtual void showParameters() {}
  virtual bool parametersVisible() const { return false; }
  virtual uint32_t templateOptions() const { return 0; }
  virtual void setTemplateOptions(uint32_t) {}
  virtual const TovSwitchSet *tovSettings() const { return nullptr; }
  virtual uint32_t templateWord() const { return 0; }
  virtual void setTemplateWord(uint32_t) {}
  // The direct base through which BASE is reached, or null when BASE is not a base of this class;
  // VIRTUALPATH tells whether the way goes through a virtual base, AMBIGUOUS whether BASE is
  // reached along more than one way (reported at POSITION unless QUIET).
  // NEARESTVIRTUAL (when given) receives the base class at which the way last went through a
  // virtual derivation, or null.
  const FeBaseEntry *findBasePath(const FeClassType *base, const FeSrcPos *position = nullptr,
                                  bool *virtualPath = nullptr, bool *ambiguous = nullptr,
                                  bool quiet = true,
                                  const FeClassType **nearestVirtual = nullptr) const;
  // Every virtual base, direct or indirect, in the order first met.
  std::vector<const FeBaseEntry *> virtualBases() const;
  // The byte offset of BASE inside this class: along non-virtual bases first, else through a
  // virtual base (THROUGHVIRTUAL set, VIRTUALOFFSET the virtual base's own offset). False when
  // BASE is not a base.
  bool baseOffset(const FeClassType *base, uint32_t &offset, uint32_t &virtualOffset,
                  bool &throughVirtual) const;
  // The way to BASE through a virtual base found through the virtual table (g++'s layout): the
  // offset of the subobject whose table finds it (HOLDER), the table's distance and BASE's offset
  // inside that virtual base (INSIDE). False when BASE is not reached so.
  struct TablePath {
    uint32_t holder = 0;
    uint32_t distance = 0;
    uint32_t inside = 0;
  };
  bool virtualTablePath(const FeClassType *base, TablePath &path) const;

  // The finishing of a class definition: the members of the direct bases become visible as
  // inherited bindings (ambiguous where reached along several ways), then the finished class is
  // checked for ambiguous names, hidden virtual functions and nested classes never defined.
  void inheritMembers();
  // BINDING (of BASE's class; a tag binding with TAG) made visible in this class.
  void inheritMember(const FeBaseEntry &base, FeBinding *binding, bool tag);
  void checkCompleted();
  // Makes (PRESENT) or frees the definition record.
  void setDefinitionRecord(bool present);
  std::unique_ptr<FeClassDefinitionRecord> definitionRecord;
};

// The class of a type, of the type a reference refers to, or (classOrPointedClass) of the type a
// pointer points to; null for other types.
FeClassType *feClassOrReferredClass(FeType *type);
FeClassType *feClassOrPointedClass(FeType *type);

// A parameter of a function type.
struct FeParamEntry {
  FeType *type = nullptr;
  const FeDecl *typedefName = nullptr; // the type was written with it
  const char *defaultText = nullptr;   // the default argument's text
  FeParamWithDefault defaultArgument{};
  bool hasDefault() const { return defaultText || !defaultArgument.empty(); }
};
// Clones of the parameter entries, default arguments included.
std::vector<FeParamEntry> feCloneParams(const std::vector<FeParamEntry> &params);

// A function type.
class FeFunctionType : public FeType {
public:
  FeFunctionType() { kindWord = kFeKindFunction; }
  FeTypeForm form() const override { return FeTypeForm::Function; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;

  // Changes the return type; the value type follows it.
  void setReturnType(FeType *type, const FeDecl *typedefName);
  // Takes the default arguments of this (a redeclaration's) type into DECL's type; the first
  // declaration (no DECL, or DECL not declared yet) makes this its type. 3149 for a parameter
  // without a default after one with a default; 3069 for a default given twice (unless
  // REDECLARATION and DECL allows it).
  void mergeDefaultArguments(FeDecl *decl, const FeSrcPos &position, bool redeclaration);
  // Lays out the return type and the parameters' types.
  void layOut() override;
  // Built from its return type.
  bool isDerivedType() const override { return true; }
  FeType *localBaseType() const override;

  FeType *result = nullptr;
  const FeDecl *resultTypedef = nullptr;
  FeType *valueType = nullptr; // a returned reference is a pointer to the referent
  std::vector<FeParamEntry> params;
  bool varargs = false;
  uint8_t qualifiers = 0;
  uint8_t linkage = 0;        // the calling convention (0 and 1: the default)
  uint32_t functionFlags = 0; // 0x8: the linkage is part of encoded names
  // `throw ( ... )`: whether one was written, and its types (null for an empty entry).
  bool hasExceptionSpec = false;
  std::vector<FeType *> exceptionSpec;
};

// An enumeration type.
class FeEnumType : public FeRootType {
public:
  static constexpr uint32_t kSigned = 0x8000;
  static constexpr uint32_t kUnsigned = 0x10000;

  explicit FeEnumType(FeIdent *name, char letter = 'i', bool isSigned = true);

  FeTypeForm form() const override { return FeTypeForm::Enum; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  int implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef, bool apply,
                   int *message = nullptr, FeConvCandidates *candidates = nullptr) override;
  bool isSigned() const { return kindWord & kSigned; }
  // A constant converted to the underlying type: cut to 8, 16 or 32 bits for 'c', 's', 'i' and
  // 't' (sign-extended when signed); other letters keep the value.
  int64_t convertInteger(int64_t value) const;
  // Truncated toward zero to 32 bits (signed) or 64 bits (unsigned); out of range, or not a
  // number, gives the most negative value of that width.
  int64_t convertFloating(long double value) const;
  // The bits the enumerators' values need (one more for a signed enumeration).
  uint16_t valueBits();
  FeType *underlyingType() override;
  uint32_t size() const override { return size_ ? size_ : 4; }
  uint32_t alignment() const override;

  FeIdent *name;
  char letter; // underlying built-in type
  int64_t smallest = 0;
  int64_t largest = 0;
  uint16_t bitCount = 0;
  FeBuiltinType *underlying = nullptr;
  // What a definition in the source sets: the enclosing scope, the enumerators in order, the
  // file of the definition, and whether the body was read and the name was made up.
  FeScope *enclosing = nullptr;
  std::vector<FeEnumeratorType *> enumerators; // owned
  uint16_t fileIndex = 0;
  bool defined = true; // false while a definition's body is read
  bool anonymous = false;
  FeScope *enclosingScope() const override { return enclosing; }
  ~FeEnumType() override;
};

// The type of one enumerator: its name, its enumeration's declaration and its value.
class FeEnumeratorType : public FeRootType {
public:
  explicit FeEnumeratorType(FeIdent *ident) : ident(ident) { kindWord = kFeKindEnumerator; }
  FeIdent *ident;
  FeTypeDecl *enumDecl = nullptr;
  int64_t value = 0;
};

// The encoded external name of NAME: a member of CLS (may be null), with the parameters of
// FUNCTION (may be null), the return type RESULT (may be null) and template number TEMPLATENUMBER
// (0: none). The text lives in the text table.
const char *feEncodeName(const char *name, FeClassType *cls, FeFunctionType *function,
                         FeType *result = nullptr, int templateNumber = 0);
// Whether NAME is the encoded name of a template instance (`5StackXTi_`), which already holds
// the template's name and arguments; whether CLS is named so.
bool feIsTemplateInstanceName(const char *name);
bool feIsTemplateInstance(const FeClassType &cls);
// The case-folded encoded name of an object-model method.
const char *feEncodeNameFolded(const char *name, FeFunctionType *function);
// The parameter codes of FUNCTION with repeat codes.
void feEncodeParams(FeStrBuf &buffer, FeFunctionType &function);
void feEncodeParamsFolded(FeStrBuf &buffer, FeFunctionType &function);

// Appends the names of SCOPE's classes, outermost first, each followed by "::".
void feScopePrefix(FeStrBuf &buffer, FeScope *scope);

// The type of an encoded type text of the debug information (null when it cannot be decoded).
FeType *feTypeFromEncoding(const char *encoded, FeScope *scope = nullptr);
// Decodes one type at CURSOR (which moves past what was read, never past the text's end); names
// are looked up in SCOPE's symbol tree only with SEARCHSCOPEONLY, else in the global tree. Null
// for what cannot be decoded, and past a nesting of 256 levels.
FeType *feDecodeType(const char *&cursor, FeScope *scope = nullptr, bool searchScopeOnly = false,
                     uint8_t signModifier = 0);
struct FeSymbol;
// The class or enumeration of a type symbol, made once; SCOPE is where it is declared (null:
// file level).
FeClassType *feClassTypeFromSymbol(FeSymbol *symbol, FeScope *scope = nullptr);
FeEnumType *feEnumTypeFromSymbol(FeSymbol *symbol, FeScope *scope = nullptr);
// Destroys the classes and enumerations made from debug information and by declarations.
void feDebugTypesClear();
// Forgets the run-time records made so far (they stay made): the next use makes them again
// with the identifiers of the tables then installed.
void feMadeRecordsForget();
// Keeps TYPE (a class or enumeration a declaration made) until feDebugTypesClear.
FeType *feKeepMadeType(std::unique_ptr<FeType> type);
// The decoder behind feTypeFromEncoding until the types from debug information are built.
std::function<FeType *(const char *encoded)> &feTypeDecoder();

} // namespace orx::fe
