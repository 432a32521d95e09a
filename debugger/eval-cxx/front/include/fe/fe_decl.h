// Declarations: every named entity the front end knows. A declaration becomes visible through
// bindings; it belongs to the bindings that bind it, to its scope's owner list or to the pending
// list.
#pragma once

#include "fe/fe_src_pos.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {

class FeCounted;
class FeExpr;
struct FeIdent;
struct FeSymbol;
struct FeXrefEntry;
class FeBinding;
class FeScope;
class FeType;
struct FeIlObject;

// Declaration flags.
enum : uint32_t {
  kFeDeclImplicit = 1u << 1,
  kFeDeclTypeName = 1u << 2,
  kFeDeclObject = 1u << 3,
  kFeDeclBitField = 1u << 4,
  kFeDeclParameter = 1u << 5,
  kFeDeclValue = 1u << 6,
  kFeDeclFunction = 1u << 8,
  kFeDeclQueued = 1u << 12,
  kFeDeclBit13 = 1u << 13,
  kFeDeclBit15 = 1u << 15,
  kFeDeclSharedType = 1u << 16,
  kFeDeclDefined = 1u << 19,
  kFeDeclVirtual = 1u << 20,
  kFeDeclChained = 1u << 24,
  kFeDeclBit25 = 1u << 25,
  kFeDeclDebuggee = 1u << 26,
  kFeDeclTemplateParam = 1u << 9, // a template's parameter
  kFeDeclUnboundParam = 1u << 10, // a parameter not bound to an argument yet
  kFeDeclParamValue = 1u << 28,   // a non-type parameter stands for a value, not an expression
  kFeDeclTypedefName = 1u << 14,  // a type name declared with `typedef`
  kFeDeclSigned = 1u << 17,       // a typedef name written with `signed`
  kFeDeclNamesClass = 1u << 18,   // a typedef name that names its (unnamed) class
  kFeDeclNamingTypedef = 1u << 21,
  kFeDeclLarge = 1u << 22,          // an object placed as a large one
  kFeDeclPure = 1u << 22,           // of a virtual function: pure
  kFeDeclErroneous = 1u << 27,      // a diagnostic was reported for the declaration
  kFeDeclDefinitionMark = 1u << 18, // an object's definition, kept for the end of the unit
};

// Storage classes and access as the lexer's token kinds.
enum : uint8_t {
  kFeAuto = 67,
  kFeExtern = 71,
  kFeRegister = 74,
  kFeStatic = 75,
  kFePrivate = 97,
  kFeProtected = 98,
  kFePublic = 99,
};

struct FeValueRecord;

// The object-model record a member of an object-model class owns (its method or data record).
struct FeTovRecord {
  virtual ~FeTovRecord() = default;
};

class FeDecl {
public:
  FeDecl(FeIdent *ident, FeScope *scope);
  virtual ~FeDecl();
  FeDecl(const FeDecl &) = delete;
  FeDecl &operator=(const FeDecl &) = delete;

  bool isQueued() const { return flags & kFeDeclQueued; }
  void setQueued(bool on) { flags = on ? flags | kFeDeclQueued : flags & ~kFeDeclQueued; }
  // The printable declaration text.
  virtual std::string printDecl() const;
  virtual bool hasInternalLinkage() const { return false; }
  virtual const char *externalName() const;
  virtual uint32_t memberOffset() const { return 0; }
  virtual void setMemberOffset(uint32_t) {}
  virtual FeDecl *nextToComplete() const { return nullptr; }
  // The overloads of a declaration, from the first.
  virtual const FeDecl *firstDecl() const { return this; }
  virtual FeDecl *nextDecl() const { return nullptr; }
  virtual bool declinesPending() const { return false; }
  virtual uint8_t storageClass() const { return 0; }
  virtual uint8_t access() const { return 0; }
  // Whether the declaration was referred to (its cross-reference entry holds a reference).
  virtual bool wasUsed() const;
  virtual bool isCompleted() const { return completed_; }
  // The declaration's two value pairs (0 unless a declaration class keeps one).
  virtual uintptr_t firstValue() const { return 0; }
  virtual void setFirstValue(uintptr_t) {}
  virtual uintptr_t secondValue() const { return 0; }
  virtual void setSecondValue(uintptr_t) {}
  virtual void markCompleted() { completed_ = true; }
  virtual FeValueRecord *valueRecord() { return nullptr; }
  // True for the member functions the front end itself makes for a class; such a member is not
  // inherited.
  virtual bool isMadeSpecialMember() const { return false; }

  // The printable name: qualified when CONTEXT is not the declaration's scope, with the parameter
  // list of a function type when PARAMS is set and the width of a bit-field; in the "name" arena.
  const char *printName(bool params = false, FeScope *context = nullptr) const;
  // The text of the declaration's type with NAME at the declarator's place.
  const char *declText(const char *name = nullptr, FeScope *context = nullptr) const;
  // A bit-field's width, else -1.
  virtual int32_t bitWidth() const { return -1; }

  // Completes the declaration once; chained declarations go on to the next one.
  void complete();
  FeScope *scope() const { return scope_; }
  void setScope(FeScope *scope);

  uint32_t flags = 0;
  uint32_t thirdFlags = 0; // the third flag word
  FeIdent *ident;
  FeType *type = nullptr;
  FeXrefEntry *xref = nullptr;
  uintptr_t userWord = 0;
  FeSymbol *symbol = nullptr;
  FeSrcPos position;

  // The declaration's storage object, shared with the declaration it may share one with.
  std::shared_ptr<FeIlObject> ilObject;
  // A declaration whose storage object this one takes when it has none of its own, or null.
  virtual FeDecl *sharedObjectDecl() const { return nullptr; }
  // A bit-field's bit offset inside its unit.
  virtual int32_t bitOffset() const { return 0; }
  uint8_t attributes = 0; // bit 0 goes into the storage objects made for it
  uint8_t tovFlags = 0;   // object-model marks; 0x10: an object-model operator function
  // `_Export` and `_Import` marks, the thread-local mark, the segment the object is placed in and
  // whether the object holds pointers (classes with pointer members, pointer arrays).
  bool exportMark = false;
  bool importMark = false;
  bool threadLocal = false;
  uint16_t segment = 0;
  bool holdsPointers = false;
  bool atUnitEnd = false; // on the unit-end list
  // Object-model calls: bit 0 const, bit 1 volatile, bit 2 an Environment argument is passed.
  uint8_t tovCallFlags = 0;
  std::unique_ptr<FeTovRecord> tovRecord;
  // Declarations of the same member in other classes (copies for a derived class).
  std::vector<FeDecl *> relatedDecls;
  // A data member's attribute flags: 0x80 readonly, 0x40 setter and 0x20 getter asked for,
  // 0x10 the last accessor made passes the value by reference or pointer, 0x02 it holds an
  // embedded object-model object, 0x01 it is an attribute.
  uint8_t attributeFlags = 0;
  // A data-member copy the object-model class entry table made for a redeclaring class.
  bool redeclaredCopy = false;
  // Defined in another module and reached through its import (`_Import`).
  bool imported = false;
  // Made by the front end itself (the object-model support's generated records and members).
  bool compilerGenerated = false;

protected:
  bool completed_ = false;

private:
  FeScope *scope_ = nullptr; // counted
};

// Ends the cross-reference use of DECL when its entry still describes it.
void feEndXrefUse(FeDecl &decl);
// Whether D is a data member that takes room in its class's objects.
bool feIsDataMember(const FeDecl *d);

class FeVarDecl : public FeDecl {
public:
  FeVarDecl(FeIdent *ident, FeScope *scope);
  // A copy that is not completed (the cross-reference entry is not shared).
  FeVarDecl(const FeVarDecl &other);
  ~FeVarDecl() override;

  bool hasInternalLinkage() const override;
  uint8_t storageClass() const override { return storage; }
  uint8_t access() const override { return access_; }
  bool isCompleted() const override { return state & 2; }
  void markCompleted() override { state |= 2; }

  uintptr_t word0 = 0;
  void *attached = nullptr;
  uint8_t storage = 0;
  uint8_t access_ = 0;
  uint16_t word16 = 0;
  // Bit 0 temporary kind, bit 1 completed, bit 2 given a value, bit 3 a use before that reported.
  uint32_t state = 0x78u << 16;
  static constexpr uint32_t kStateSet = 0x4;
  static constexpr uint32_t kStateUseReported = 0x8;
};

class FeMemberVarDecl : public FeVarDecl {
public:
  using FeVarDecl::FeVarDecl;
  FeMemberVarDecl(const FeMemberVarDecl &other)
      : FeVarDecl(other), offset_(other.offset_), bitWidth_(other.bitWidth_),
        bitOffset_(other.bitOffset_), bitUnsigned_(other.bitUnsigned_) {}
  ~FeMemberVarDecl() override { feEndXrefUse(*this); }
  uint32_t memberOffset() const override { return offset_; }
  void setMemberOffset(uint32_t o) override { offset_ = o; }
  int32_t bitWidth() const override { return bitWidth_; }
  int32_t bitOffset() const override { return static_cast<int32_t>(bitOffset_); }
  // A debuggee's bit field: WIDTH bits from bit OFFSET of the unit at the member offset; marked
  // as a declared bit field is.
  void setBitField(int32_t width, uint32_t offset, bool isUnsigned) {
    flags |= kFeDeclBitField;
    bitWidth_ = width;
    bitOffset_ = offset;
    bitUnsigned_ = isUnsigned;
  }
  bool bitUnsigned() const { return bitUnsigned_; }

private:
  uint32_t offset_ = 0;
  int32_t bitWidth_ = -1;
  uint32_t bitOffset_ = 0;
  bool bitUnsigned_ = false;
};

// A bit-field member: its width in bits.
class FeBitFieldDecl final : public FeMemberVarDecl {
public:
  FeBitFieldDecl(FeIdent *ident, FeScope *scope) : FeMemberVarDecl(ident, scope) {
    flags |= kFeDeclBitField;
  }
  ~FeBitFieldDecl() override { feEndXrefUse(*this); }
  int32_t bitWidth() const override { return width; }
  uint16_t width = 0;
};

class FeParamDecl final : public FeVarDecl {
public:
  FeParamDecl(FeIdent *ident, FeScope *scope);
  uint16_t position = 0; // from 1
};

class FeExtNameVarDecl final : public FeVarDecl {
public:
  using FeVarDecl::FeVarDecl;
  const char *externalName() const override;
  void setExternalName(std::string name) { external_ = std::move(name), hasExternal_ = true; }

private:
  std::string external_;
  bool hasExternal_ = false;
};

// What a value declaration keeps for the generation support.
struct FeValueRecord {
  uintptr_t value = 0;
  uintptr_t words[3] = {};
};

// A template's parameter: bound to an argument's expression, or (integral and enumeration
// parameters) to its value.
class FeTemplateParamDecl final : public FeDecl {
public:
  FeTemplateParamDecl(FeIdent *ident, FeScope *scope);
  ~FeTemplateParamDecl() override;
  FeValueRecord *valueRecord() override { return &value; }

  FeExpr *bound = nullptr; // counted
  FeValueRecord value;
  uint32_t index = 0; // the parameter's place in its template's list
};

// An object declaration that carries a value: an initializer and its value record.
class FeValueVarDecl final : public FeVarDecl {
public:
  FeValueVarDecl(FeIdent *ident, FeScope *scope);
  FeValueVarDecl(const FeValueVarDecl &other);
  ~FeValueVarDecl() override;

  FeValueRecord *valueRecord() override { return &record_; }
  uintptr_t firstValue() const override { return record_.value; }
  void setFirstValue(uintptr_t v) override { record_.value = v; }
  // The initializer, an expression node (counted).
  FeCounted *initializer() const { return initializer_; }
  void setInitializer(FeCounted *node);

  uintptr_t extra[2] = {};

private:
  FeCounted *initializer_ = nullptr;
  FeValueRecord record_;
};

class FeTypeDecl : public FeDecl {
public:
  FeTypeDecl(FeIdent *ident, FeScope *scope);
  ~FeTypeDecl() override;
  uint8_t access() const override { return access_; }

  uintptr_t word0 = 0;
  std::string text;
  uint8_t access_ = 0;
};

// A template's type parameter: unbound until a type is bound to it (its type).
class FeTemplateTypeParamDecl final : public FeTypeDecl {
public:
  FeTemplateTypeParamDecl(FeIdent *ident, FeScope *scope, uint32_t index);
  uint32_t index; // the parameter's place in its template's list
};

// Declares a variable of TYPE: a public member in a class scope, else `auto` in a local scope
// and `extern` at file level; DEFINE completes it. Answers its binding.
FeBinding *feDeclareVariable(FeIdent *ident, FeType *type, FeScope *scope, bool externalName,
                             bool define);
FeBinding *feDeclareTypeName(FeIdent *ident, FeType *type, FeScope *scope);

// Declares a temporary of TYPE (message 3350 at POSITION each time): `static` at file level,
// `auto` in a local scope, a public member in a class; an abstract class is reported once.
FeBinding *feDeclareTemporary(FeType *type, FeScope *scope, const FeSrcPos &position);

// Ownership lists: the declaration is destroyed by its owner, not by its last binding.
void feAppendPendingDecl(FeDecl *decl);
void feQueueDeclInOwner(FeDecl *decl, FeScope *scope);
// The declarations the end of the unit emits (static data members, marked definitions), in the
// order they came. The list does not own them; a declaration leaves it when destroyed.
void feAppendUnitEndDecl(FeDecl *decl);
const std::vector<FeDecl *> &feUnitEndDecls();

// An item of the deferred list; the list links items through their own link.
class FeDeferredItem {
public:
  virtual ~FeDeferredItem() = default;
  virtual FeScope *deferredScope() const = 0;
  virtual FeDeferredItem *nextDeferred() const = 0;
  virtual void setNextDeferred(FeDeferredItem *next) = 0;
};

struct FeDeferredList {
  FeDeferredItem *head = nullptr;
  FeDeferredItem *tail = nullptr;
};
// The process-wide deferred list (the list does not own its items).
FeDeferredList &feDeferredList();
// Appends ITEM when deferred processing is on and its scope ends at file level past class scopes.
void feQueueDeferred(FeDeferredItem *item);
// Takes ITEM out of the deferred list; PREVIOUS is the item before it, null when it is the head.
void feUnlinkDeferred(FeDeferredItem *previous, FeDeferredItem *item);
// Empties the deferred list (the per-expression start and the teardown of a state).
void feClearDeferred();

// DECL's external name shortened to the name-length setting (the text lives as long as DECL).
std::string feLimitExternalName(const FeDecl &decl);

} // namespace orx::fe
