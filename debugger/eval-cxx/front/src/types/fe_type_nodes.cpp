// Derived type nodes: find-or-create for pointers, references, qualified variants and member
// pointers, always-new arrays and function types.
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"
#include "fe/fe_vec_helpers.h"

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// Links D into BASE's derived list after the leading reusable entries.
void linkDerived(FeType &base, FeDerivedType &d) {
  // Reusable entries form an unbroken run at the front, which lets findDerived stop at the first
  // entry without the mark. A new node goes directly behind that run, ahead of older nodes that
  // are not reusable.
  FeDerivedType **at = &base.derived;
  while (*at && ((*at)->kindWord & kFeKindReusable))
    at = &(*at)->nextDerived;
  d.nextDerived = *at;
  *at = &d;
}

// The typedef is part of the match, so the same base reached through a different typedef gets a
// node of its own, and printing can use the name it was written with. Null tells the caller to
// create the node.
template <class T, class Match> T *findDerived(FeType &base, const FeDecl *td, Match match) {
  for (FeDerivedType *d = base.derived; d && (d->kindWord & kFeKindReusable); d = d->nextDerived)
    if (auto *t = dynamic_cast<T *>(d); t && t->baseTypedef == td && match(*t))
      return t;
  return nullptr;
}

} // namespace

// A type owns the nodes derived from it: destroying one also destroys the pointers to it and,
// through them, the pointers to those. The head moves on before each node is freed, so the loop
// never reads a freed link.
FeType::~FeType() {
  auxiliary.reset();
  while (FeTypeEntry *e = entries) {
    entries = e->link;
    std::unique_ptr<FeTypeEntry> gone(e);
  }
  while (FeDerivedType *d = derived) {
    derived = d->nextDerived;
    d->base = nullptr; // already unlinked
    std::unique_ptr<FeDerivedType> gone(d);
  }
}

FeType *FeType::pointerTo() { return pointerTo(this, nullptr, false); }

// Links the new node into the base's list, which hands it to the base for deletion. With a null
// base it joins no list, and its creator has to see to its lifetime.
FeDerivedType::FeDerivedType(FeType *b, const FeDecl *td, uint32_t kind)
    : base(b), baseTypedef(td) {
  kindWord = kind;
  if (base)
    linkDerived(*base, *this);
}

// A null base means the node is in no list, as when ~FeType has just taken it off; otherwise it
// must leave the list here, or the base would free it again.
FeDerivedType::~FeDerivedType() {
  if (!base)
    return;
  for (FeDerivedType **at = &base->derived; *at; at = &(*at)->nextDerived)
    if (*at == this) {
      *at = nextDerived;
      break;
    }
}

// Moves the node, and with it the duty to delete it, to another base. The typedef is replaced even
// when the base stays the same. Unlinking has to come before the new base is stored, because the
// old list is reached through the old base.
FeDerivedType *FeDerivedType::setOwnerAndBase(FeType *newBase, const FeDecl *newBaseTypedef) {
  baseTypedef = newBaseTypedef;
  if (newBase == base)
    return this;
  if (base)
    for (FeDerivedType **at = &base->derived; *at; at = &(*at)->nextDerived)
      if (*at == this) {
        *at = nextDerived;
        break;
      }
  base = newBase;
  nextDerived = nullptr;
  if (!base)
    return this;
  // A moved reusable node goes to the very front, not to the end of the reusable run, so
  // findDerived meets it before an equal node already there.
  if (kindWord & kFeKindReusable) {
    nextDerived = base->derived;
    base->derived = this;
  } else {
    linkDerived(*base, *this);
  }
  return this;
}

// One scope in the chain that is not a class scope makes the type local, so a class nested in a
// class inside a function counts. A type with no enclosing scope is not local.
bool FeType::isLocalType() const {
  for (const FeScope *s = enclosingScope(); s; s = s->enclosing)
    if (!s->isClassScope())
      return true;
  return false;
}

// Peels one derivation per call: a pointer to a pointer to a local class asks the inner pointer,
// which returns the class.
FeType *FeDerivedType::localBaseType() const {
  if (!base)
    return nullptr;
  return base->isLocalType() ? base : base->localBaseType();
}

// The class is tested before the member's type, so it is the answer when both are local.
FeType *FeMemberPointerType::localBaseType() const {
  if (cls && (cls->classFlags & FeClassType::kLocalClass))
    return cls;
  return FeDerivedType::localBaseType();
}

// Only the result is followed; a local type among the parameters does not show up here.
FeType *FeFunctionType::localBaseType() const {
  if (!result)
    return nullptr;
  return result->isLocalType() ? result : result->localBaseType();
}

FePointerType::FePointerType(FeType *b, const FeDecl *td, bool seg16)
    : FeDerivedType(b, td, 0x8000010u | (seg16 ? uint32_t{kFeKindSeg16} : 0u)) {}

void FePointerType::printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) {
  fePrintPointer(*base, prefix, suffix, context, kindWord & kFeKindSeg16, baseTypedef);
}

// Reads the base's inherited marks, so the base must not be null; referenceTo checks that first.
// The marks are copied once, and a later change to the base does not reach this node.
FeReferenceType::FeReferenceType(FeType *b, const FeDecl *td)
    : FeDerivedType(b, td, kFeKindReference | kFeKindReusable | (b->kindWord & kFeKindInherited)) {}

void FeReferenceType::printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) {
  fePrintReference(*base, prefix, suffix, context, baseTypedef);
}

FeQualifiedType::FeQualifiedType(FeType *b, const FeDecl *td, uint8_t q)
    : FeDerivedType(b, td,
                    kFeKindQualified | kFeKindReusable | (b->kindWord & kFeKindInherited) |
                        (q & (kFeKindConst | kFeKindVolatile | kFeKindUnaligned))) {}

void FeQualifiedType::printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) {
  fePrintQualified(*base, qualifiers(), prefix, suffix, context, baseTypedef);
}

FeArrayType::FeArrayType(FeType *e, const FeDecl *td) : FeDerivedType(e, td, kFeKindArray) {}

FeArrayType::~FeArrayType() { feReleaseExpr(boundExpr); }

void FeArrayType::printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) {
  fePrintArray(*base, bound, prefix, suffix, context, baseTypedef);
}

FeMemberPointerType::FeMemberPointerType(FeType *m, const FeDecl *td, FeClassType *c,
                                         const FeDecl *ctd)
    : FeDerivedType(m, td, 0x100010u), cls(c), classTypedef(ctd),
      valueForm(feMemberPointerFormOf(m, *c)) {}

void FeMemberPointerType::printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) {
  fePrintMemberPointer(*base, *cls, prefix, suffix, context, baseTypedef);
}

FePointerType *FeType::pointerTo(FeType *base, const FeDecl *td, bool seg16) {
  if (!base)
    return nullptr;
  const uint32_t want = seg16 ? uint32_t{kFeKindSeg16} : 0u;
  if (auto *p = findDerived<FePointerType>(
          *base, td, [&](const FePointerType &t) { return (t.kindWord & kFeKindSeg16) == want; }))
    return p;
  // The constructor has already put the node in the base's list, and the base will delete it, so
  // the unique_ptr has to let go. Keeping it would free the node at once.
  return std::make_unique<FePointerType>(base, td, seg16).release();
}

FeReferenceType *FeType::referenceTo(FeType *base, const FeDecl *td) {
  if (!base)
    return nullptr;
  if (auto *r =
          findDerived<FeReferenceType>(*base, td, [](const FeReferenceType &) { return true; }))
    return r;
  return std::make_unique<FeReferenceType>(base, td).release();
}

FeQualifiedType *FeType::qualifiedVariant(bool c, bool v, FeType *base, const FeDecl *td, bool u) {
  if (!base)
    return nullptr;
  // Qualifiers are replaced, not added: asking for volatile alone on a const int gives volatile
  // int. A caller that wants to keep const must pass it again.
  if (auto *q = dynamic_cast<FeQualifiedType *>(base))
    base = q->base;
  const uint8_t want = (c ? uint8_t{kFeKindConst} : 0) | (v ? uint8_t{kFeKindVolatile} : 0) |
                       (u ? uint8_t{kFeKindUnaligned} : 0);
  if (auto *q = findDerived<FeQualifiedType>(
          *base, td, [&](const FeQualifiedType &t) { return t.qualifiers() == want; }))
    return q;
  return std::make_unique<FeQualifiedType>(base, td, want).release();
}

FeMemberPointerType *FeType::memberPointerTo(FeType *member, const FeDecl *td, FeClassType *cls,
                                             const FeDecl *ctd) {
  if (!member || !cls)
    return nullptr;
  // A class with flag 0x8 stands for the class around it.
  while ((cls->classFlags & 0x8) && cls->enclosing && cls->enclosing->isClassScope())
    cls = cls->enclosing->classType();
  // Compared after the walk outwards, so requests naming the flagged class or the class it stands
  // for find the same node.
  if (auto *m = findDerived<FeMemberPointerType>(*member, td, [&](const FeMemberPointerType &t) {
        return t.cls == cls && t.classTypedef == ctd;
      }))
    return m;
  return std::make_unique<FeMemberPointerType>(member, td, cls, ctd).release();
}

// The node is made without a bound, so each array needs its own; a shared one would give all its
// users the same bound.
FeArrayType *FeType::arrayOf(FeType *element, const FeDecl *td) {
  return element ? std::make_unique<FeArrayType>(element, td).release() : nullptr;
}

namespace {

// A function type is not linked into its result's derived list, so this vector owns it. Holding
// pointers keeps each type at a fixed address while the vector grows.
std::vector<std::unique_ptr<FeFunctionType>> &functionTypes() {
  static std::vector<std::unique_ptr<FeFunctionType>> types;
  return types;
}

} // namespace

FeFunctionType *feNewFunctionType(FeType *result, const FeDecl *resultTypedef) {
  functionTypes().push_back(std::make_unique<FeFunctionType>());
  FeFunctionType *f = functionTypes().back().get();
  f->setReturnType(result, resultTypedef);
  return f;
}

FeFunctionType *feCopyFunctionType(const FeFunctionType &function) {
  FeFunctionType *f = feNewFunctionType(function.result, function.resultTypedef);
  f->kindWord = function.kindWord;
  // Only the type and the typedef name of a parameter carry over and the third field starts null,
  // whereas feCloneParams copies whole entries.
  for (const FeParamEntry &p : function.params)
    f->params.push_back(FeParamEntry{p.type, p.typedefName, nullptr});
  f->varargs = function.varargs;
  f->qualifiers = function.qualifiers;
  f->linkage = function.linkage;
  f->functionFlags = function.functionFlags;
  f->hasExceptionSpec = function.hasExceptionSpec;
  f->exceptionSpec = function.exceptionSpec;
  return f;
}

std::vector<FeParamEntry> feCloneParams(const std::vector<FeParamEntry> &params) { return params; }

// Keeps valueType in step with the result: for a result of int& it is int*, otherwise the result
// itself. Assigning result directly would leave valueType describing the old one.
void FeFunctionType::setReturnType(FeType *type, const FeDecl *typedefName) {
  result = type;
  resultTypedef = typedefName;
  valueType = type && type->isReference()
                  ? FeType::pointerTo(static_cast<FeDerivedType *>(type)->base, nullptr)
                  : type;
}

FeType *feNullNode() {
  static FePlaceholderType placeholder;
  return &placeholder;
}

// Destroying the function types also destroys the nodes derived from them, so pointers to either
// are invalid afterwards. The helpers must drop theirs first, while the types still exist.
void feFunctionTypesClear() {
  feVecHelpersForget(); // its pointer types are function types
  functionTypes().clear();
}

} // namespace orx::fe
