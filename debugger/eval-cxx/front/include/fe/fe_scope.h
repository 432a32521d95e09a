// Scopes, bindings and name lookup. A binding ties a declaration to one scope and hangs on one of
// its identifier's two lists (ordinary or tag names), newest first.
#pragma once

#include "fe/fe_counted.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orx::fe {

struct FeIdent;
struct FeSymbolNode;
class FeBinding;
class FeClassType;
class FeDecl;
class FeType;

// A list of bindings of one scope, linked through FeBinding::link.
struct FeBindingList {
  FeBinding *head = nullptr;
  FeBinding *tail = nullptr;
  void append(FeBinding *b);
  // Takes B off the list (B must be on it); answers whether it was.
  bool remove(FeBinding *b);
};

// Asks for the copy form of the scope constructor.
struct FeScopeCopy {};

// The part common to every scope.
class FeScope : public FeCounted {
public:
  explicit FeScope(FeScope *enclosing, bool classScope = false);
  // The copy form: SOURCE's enclosing scope (counted), class mark and word; no symbol source.
  FeScope(const FeScope &source, FeScopeCopy);
  ~FeScope() override;

  FeSymbolNode *symbolSource = nullptr;
  FeScope *enclosing = nullptr; // counted
  uint16_t word = 0;
  uint8_t classMark = 0; // nonzero for the scope of a class

  bool isClassScope() const { return classMark != 0; }
  // The class type of a class scope.
  FeClassType *classType();
};

// Base of block and function scopes: their ordinary and tag bindings and the owner list of
// pending declarations (newest first).
class FeLocalScope : public FeScope {
public:
  FeLocalScope(uint8_t kind, FeScope *enclosing);
  ~FeLocalScope() override;

  // Unbinds the scope's bindings (destroying their declarations unless queued) and destroys the
  // declarations it owns. A second close finds nothing left.
  virtual void close();

  uint32_t word0 = 0;
  uint32_t number = 0;
  uint8_t kind;
  uint32_t flags = 0;
  FeBindingList bindings;
  FeBindingList tagBindings;
  FeBinding *owners = nullptr; // pending records
};

// The numbering of local scopes: 0 when off, the counter when frozen, else the counter raised.
enum class FeScopeNumbering { Off, Frozen, On };
FeScopeNumbering &feScopeNumbering();
// The count of numbered local scopes made; a parse that is skipped adds those it would make.
uint32_t &feLocalScopeCount();

// What a binding is.
enum : uint8_t {
  kFeBindDeclared = 0,
  kFeBindViaVirtualBase = 2,
  kFeBindViaNonVirtualBases = 3,
};
enum : uint8_t {
  kFeBindRebound = 0x01, // moved into its home scope when its own block closed
  kFeBindAmbiguous = 0x04,
  kFeBindNoInheritTagTest = 0x08,
  kFeBindNoInheritTest = 0x10,
  kFeBindBlockExtern = 0x20, // a block's `extern` declaration
  kFeBindUndeclared = 0x40,  // made at file level for a block's `extern` of an undeclared name
};

class FeBinding {
public:
  FeBinding() = default;
  virtual ~FeBinding();
  FeBinding(const FeBinding &) = delete;
  FeBinding &operator=(const FeBinding &) = delete;

  virtual bool isInherited() const { return false; }
  virtual FeScope *scope() const { return nullptr; }
  virtual void setScope(FeScope *) {}
  virtual FeBinding *functionRecords() const { return nullptr; }
  virtual void setFunctionRecords(FeBinding *) {}
  virtual FeBinding *hiddenBindings() const { return nullptr; }
  virtual void setHiddenBindings(FeBinding *) {}
  virtual FeClassType *virtualBase() const { return nullptr; }
  virtual void setVirtualBase(FeClassType *) {}
  virtual uint32_t offset() const { return 0; }
  virtual void setOffset(uint32_t) {}
  virtual uint32_t declaredOffset() const { return 0; }
  virtual bool isOrdinary() const = 0;
  virtual bool isTag() const = 0;
  virtual bool isMember() const = 0;
  // The declaration's printable name, or "?".
  virtual std::string nameText() const;

  // Off the identifier's tag list.
  void unlink();
  // Off the identifier's ordinary list; with DESTROY the declaration goes too unless it is queued,
  // the binding is an inherited one (the declaring scope's binding owns it) or another binding of
  // the identifier declares it too.
  void unbind(bool destroy);
  // Moves the binding into HOME (the list of its name space there and the front of its
  // identifier's list), with the rebound mark when MARK is set.
  void rebind(FeScope *home, bool mark);
  // A rebound binding goes back to being its scope's own.
  void restore() { flags &= static_cast<uint8_t>(~kFeBindRebound); }
  bool isRebound() const { return flags & kFeBindRebound; }

  FeBinding *link = nullptr; // next on the scope's list
  FeDecl *decl = nullptr;
  uint16_t slot = 0;
  uint8_t kind = 0;
  uint8_t flags = 0;
};

class FeNameBinding : public FeBinding {
public:
  ~FeNameBinding() override;
  FeScope *scope() const override { return scope_; }
  void setScope(FeScope *s) override { feStoreCounted(scope_, s); }

  // Puts the binding at the front of an identifier's list / takes it off that list.
  void pushOn(FeNameBinding *&head);
  void takeOff(FeNameBinding *&head);

  FeNameBinding *nextOnIdent = nullptr; // older binding of the identifier
  FeNameBinding *prevOnIdent = nullptr; // newer one
  FeIdent *ident = nullptr;             // whose list the binding is on

private:
  FeScope *scope_ = nullptr;
};

class FeOrdinaryBinding : public FeNameBinding {
public:
  bool isOrdinary() const override { return true; }
  bool isTag() const override { return false; }
};

class FeTagBinding : public FeNameBinding {
public:
  bool isOrdinary() const override { return false; }
  bool isTag() const override { return true; }
};

class FePlainBinding final : public FeOrdinaryBinding {
public:
  bool isMember() const override { return false; }
};

class FePlainTagBinding final : public FeTagBinding {
public:
  bool isMember() const override { return false; }
};

class FeMemberTagBinding final : public FeTagBinding {
public:
  bool isMember() const override { return true; }
  bool isInherited() const override;
  FeClassType *virtualBase() const override { return virtualBase_; }
  void setVirtualBase(FeClassType *c) override { virtualBase_ = c; }

private:
  FeClassType *virtualBase_ = nullptr;
};

class FeMemberBinding : public FeOrdinaryBinding {
public:
  bool isMember() const override { return true; }
  bool isInherited() const override;
  uint32_t offset() const override;
  uint32_t declaredOffset() const override;
};

class FeBaseMemberBinding : public FeMemberBinding {
public:
  uint32_t offset() const override { return offset_; }
  void setOffset(uint32_t o) override { offset_ = o; }
  uint32_t declaredOffset() const override { return offset_; }

private:
  uint32_t offset_ = 0;
};

class FeHidingMemberBinding : public FeBaseMemberBinding {
public:
  ~FeHidingMemberBinding() override;
  FeBinding *hiddenBindings() const override { return hidden_; }
  void setHiddenBindings(FeBinding *b) override { hidden_ = b; }

private:
  FeBinding *hidden_ = nullptr;
};

class FeVirtualBaseMemberBinding final : public FeHidingMemberBinding {
public:
  FeClassType *virtualBase() const override { return virtualBase_; }
  void setVirtualBase(FeClassType *c) override { virtualBase_ = c; }
  // Through a virtual base the offset is the one in that base's own scope.
  uint32_t offset() const override;

private:
  FeClassType *virtualBase_ = nullptr;
};

// A member function or overload set of a class; its offset is the slot word.
class FeMemberFunctionBinding : public FeMemberBinding {
public:
  ~FeMemberFunctionBinding() override;
  FeBinding *functionRecords() const override { return records_; }
  void setFunctionRecords(FeBinding *b) override { records_ = b; }
  FeBinding *hiddenBindings() const override { return hidden_; }
  void setHiddenBindings(FeBinding *b) override { hidden_ = b; }
  uint32_t offset() const override { return slot; }
  void setOffset(uint32_t o) override { slot = static_cast<uint16_t>(o); }

private:
  FeBinding *records_ = nullptr;
  FeBinding *hidden_ = nullptr;
};

class FeVirtualBaseFunctionBinding final : public FeMemberFunctionBinding {
public:
  FeClassType *virtualBase() const override { return virtualBase_; }
  void setVirtualBase(FeClassType *c) override { virtualBase_ = c; }

private:
  FeClassType *virtualBase_ = nullptr;
};

// A function a member-function binding has to know of (one it hides, or a virtual overload of
// one it hides).
class FeFunctionRecord final : public FeBinding {
public:
  bool isOrdinary() const override { return false; }
  bool isTag() const override { return false; }
  bool isMember() const override { return false; }
};

// A record of a declaration that an owner (a local scope or the pending list) destroys.
class FePendingRecord final : public FeBinding {
public:
  bool isOrdinary() const override { return false; }
  bool isTag() const override { return false; }
  bool isMember() const override { return false; }
};

// A class scope used a name found outside it.
class FeUseRecord final : public FeBinding {
public:
  FeScope *scope() const override { return classScope; }
  bool isOrdinary() const override { return false; }
  bool isTag() const override { return true; }
  bool isMember() const override { return false; }
  std::string nameText() const override { return "?"; }
  FeScope *classScope = nullptr;
  const FeIdent *ident = nullptr; // the used name (the declaration may go first)
};

struct FeMemberOrderRecord {
  FeMemberOrderRecord *link = nullptr;
  FeDecl *member = nullptr;
  FeDecl *typeDecl = nullptr;
  uint8_t kind = 3; // 3 ordinary member, 2 nested tag
};

struct FeAmbiguityRecord {
  FeAmbiguityRecord *link = nullptr;
  FeBinding *binding = nullptr;
  FeClassType *secondClass = nullptr;
  FeDecl *secondDecl = nullptr;
};

// The file level's binding lists and the settings the binding layer reads.
struct FeFileLevel {
  FeBindingList ordinary;
  FeBindingList tags;
  FeBindingList pending;
  FeAmbiguityRecord *ambiguities = nullptr; // newest first
  FeBinding *uses = nullptr;                // use records, newest first
  bool usesExist = false;
};
FeFileLevel &feFileLevel();

struct FeScopeSettings {
  bool memberOrder = false;
  bool objectModel = false;
  bool classLayoutListing = false;
  bool redeclarationSearch = false;
  bool deferred = true;
  uint32_t nameLength = 0; // 0: external names are not shortened
  bool crossReference = false;
  bool crossReferenceSuppressed = false;
  // The listing requests behind cross-referencing: references are recorded (xref), sizes and
  // alignments are computed (attr); the third only marks entries finished.
  bool xrefRequest = false;
  bool attrRequest = false;
  bool thirdRequest = false;
};
FeScopeSettings &feScopeSettings();

// Binds DECL in the ordinary name space of SCOPE (null: the file level). With BINDING the
// declaration joins that binding's overload set instead.
FeBinding *feEnterDecl(FeDecl *decl, FeBinding *binding, FeScope *scope, bool replace,
                       uint8_t kind);
FeBinding *feEnterDecl(FeDecl *decl, FeScope *scope, bool replace, uint8_t kind);
// A function or an overload set.
bool feIsFunctionDecl(const FeDecl *decl);
// Binds DECL in the tag name space.
FeBinding *feAddDeclBinding(FeDecl *decl, FeScope *scope, bool replace, uint8_t kind);
// A class-scope binding of the class that fits DECL and KIND (HIDING: one that keeps hidden
// bindings and function records); declaration, kind and scope are left to the caller.
std::unique_ptr<FeBinding> feNewMemberBinding(const FeDecl *decl, const FeScope *scope,
                                              uint8_t kind, bool hiding);

// Appends a member-order record (its link cleared) to the list of CLASSSCOPE's class.
void feAppendMember(FeMemberOrderRecord *record, FeScope *classScope);
// The nearest class scope from SCOPE outward when IDENT names that class itself or finds (as a
// tag with TAG, else as an ordinary name) a type name of that class; else null.
FeScope *feEnclosingClassOf(FeIdent *ident, FeScope *scope, bool tag);

// The class scope that names MEMBER: CLS's scope when given (null when MEMBER is declared in CLS
// itself); else MEMBER's scope, or the nearest class scope from SCOPE outward when MEMBER's class
// is one of its bases.
FeScope *feNamingClass(FeClassType *cls, const FeDecl *member, FeScope *scope);

void feMarkAmbiguous(FeBinding *binding, FeClassType *secondClass, FeDecl *secondDecl);
void feClearAmbiguous(FeBinding *binding);
FeAmbiguityRecord *feAmbiguityOf(const FeBinding *binding);

void feRecordUse(FeBinding *binding, FeScope *scope);
bool feIsListedIdentScope(const FeIdent *ident, const FeScope *scope);
void feForgetUses(const FeScope *classScope);

// True when DECL may be entered in SCOPE; else its message has been reported. SAMETAG (may be
// null) receives the tag declaration of DECL's type that DECL only repeats, when there is one.
bool feCheckRedeclaration(FeDecl *decl, FeScope *scope, FeDecl **sameTag = nullptr);

// Unbinds and deletes the file level's bindings, pending records and their declarations and the
// records of the binding layer (the teardown of a front-end state).
void feTearDownFileLevel();

} // namespace orx::fe
