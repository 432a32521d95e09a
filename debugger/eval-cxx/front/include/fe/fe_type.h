// The front end's types. The members the naming, scope and declaration layers need come first;
// the type issues complete these classes.
#pragma once

#include "fe/fe_scope.h"
#include "fe/fe_src_pos.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orx::fe {

struct FeIdent;
class FeDecl;
class FeStrBuf;
class FeTypeDecl;
struct FeBasePath;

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

class FeType {
public:
  virtual ~FeType() = default;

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
  // The class type behind this type, or null.
  virtual FeClassType *asClass() { return nullptr; }
  // The type without its qualifiers.
  virtual FeType *unqualified() { return this; }
  // The element type of an array type, else null.
  virtual FeType *arrayElement() { return nullptr; }
  // The pointer type to this type.
  virtual FeType *pointerTo() { return nullptr; }
  // The scope the type belongs to; also the context of its cached text.
  virtual FeScope *enclosingScope() const { return nullptr; }

  const char *cachedText = nullptr; // the type printed without a name in its own context
  uint32_t kindWord = 0;
  uint32_t size_ = 0;
};

// A direct base of a class.
struct FeBaseEntry {
  FeClassType *base = nullptr;
  uint32_t offset = 0;
  uint32_t flags = 0; // bit 0: virtual
  bool isVirtual() const { return flags & 1; }
};

// A class type, which is also the scope of its members.
class FeClassType : public FeType, public FeScope {
public:
  explicit FeClassType(FeIdent *name, uint8_t key = 68);
  ~FeClassType() override;

  FeClassType *asClass() override { return this; }
  FeTypeForm form() const override { return FeTypeForm::Class; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;

  FeIdent *name;
  uint8_t classKey; // token kind of the class key; 104 marks a template pattern
  FeTypeDecl *typeNameDecl = nullptr;
  const FeDecl *namingTypedef = nullptr; // the typedef that names an unnamed class
  FeBindingList members;                 // ordinary member bindings
  FeBindingList tagMembers;              // tag bindings
  std::vector<FeBaseEntry> bases;
  FeBasePath *basePaths = nullptr; // the base tree's records (owned)
  FeMemberOrderRecord *memberOrder = nullptr;
  FeMemberOrderRecord *memberOrderTail = nullptr;
  bool abstractMark = false; // cleared once the class's pure functions were reported
  uint32_t classFlags = 0;   // bit 0: the class comes from another file's definition
  bool notedInFile = false;  // a file's dependency records name it
  // Reports the pure virtual functions that make the class abstract.
  virtual void reportAbstract() {}
  // The direct base through which BASE is reached, or null when BASE is not a base of this class;
  // VIRTUALPATH tells whether the way goes through a virtual base, AMBIGUOUS whether BASE is
  // reached along more than one way (reported at POSITION unless QUIET).
  const FeBaseEntry *findBasePath(const FeClassType *base, const FeSrcPos *position = nullptr,
                                  bool *virtualPath = nullptr, bool *ambiguous = nullptr,
                                  bool quiet = true) const;
};

// A parameter of a function type.
struct FeParamEntry {
  FeType *type = nullptr;
  const FeDecl *typedefName = nullptr; // the type was written with it
  const char *defaultText = nullptr;   // the default argument's text
};

// A function type.
class FeFunctionType : public FeType {
public:
  FeTypeForm form() const override { return FeTypeForm::Function; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;

  FeType *result = nullptr;
  const FeDecl *resultTypedef = nullptr;
  std::vector<FeParamEntry> params;
  bool varargs = false;
  uint8_t qualifiers = 0;
};

// An enumeration type.
class FeEnumType : public FeType {
public:
  static constexpr uint32_t kSigned = 0x8000;
  static constexpr uint32_t kUnsigned = 0x10000;

  explicit FeEnumType(FeIdent *name, char letter = 'i', bool isSigned = true);

  FeTypeForm form() const override { return FeTypeForm::Enum; }
  void printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) override;
  bool isSigned() const { return kindWord & kSigned; }
  // A constant converted to the underlying type: cut to 8, 16 or 32 bits for 'c', 's', 'i' and
  // 't' (sign-extended when signed); other letters keep the value.
  int64_t convertInteger(int64_t value) const;
  // Truncated toward zero to 32 bits (signed) or 64 bits (unsigned); out of range, or not a
  // number, gives the most negative value of that width.
  int64_t convertFloating(long double value) const;

  FeIdent *name;
  char letter; // underlying built-in type
};

// Appends the names of SCOPE's classes, outermost first, each followed by "::".
void feScopePrefix(FeStrBuf &buffer, FeScope *scope);

// The type of an encoded type text of the debug information (null when it cannot be decoded).
FeType *feTypeFromEncoding(const char *encoded);
// The decoder behind feTypeFromEncoding until the types from debug information are built.
std::function<FeType *(const char *encoded)> &feTypeDecoder();

} // namespace orx::fe
