// Function declarations and their overload chains: the declarations with an external name, how
// a new function type is matched against the declarations of one identifier, and the chain's
// upkeep.
#include "fe/fe_function_decl.h"

#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"

#include <cstring>
#include <memory>

namespace orx::fe {

namespace {

constexpr uint32_t kMemberFunction = 0x8; // of a function type's flags
constexpr uint32_t kMemberKindBits = 0x10 | 0x20 | 0x10000;
constexpr uint32_t kInternalFlag = 0x00200000;
constexpr uint32_t kThisStyle = 0x2;
// Set in a declaration's flags, it ends the walk of nextInOverload.
constexpr uint32_t kNotInChain = 0x80000000u;
// The feConversionRank answer that is taken to mean the same type.
constexpr int kExactly = 18;

// A null scope, or one that is not a local scope, gives 0.
uint32_t scopeFlags(FeScope *scope) {
  auto *local = dynamic_cast<FeLocalScope *>(scope);
  return local ? local->flags : 0;
}

FeFunctionType *asFunction(FeType *t) {
  if (!t)
    return nullptr;
  t = t->unqualified();
  return t->isFunction() ? static_cast<FeFunctionType *>(t) : nullptr;
}

FeClassType *classOf(FeScope *scope) { return scope ? scope->classType() : nullptr; }

// The class a returned pointer or reference refers to.
FeClassType *returnedClass(FeType *t) {
  if (!t || !(t->isPointer() || t->isReference()))
    return nullptr;
  FeType *base = static_cast<FeDerivedType *>(t)->base;
  return base ? base->unqualified()->asClass() : nullptr;
}

// Levels compared strictly, from the outside in.
bool sameStructure(FeType *a, FeType *b) {
  while (a && b) {
    if (a == b)
      return true;
    if (a->form() != b->form())
      return false;
    switch (a->form()) {
    case FeTypeForm::Qualified:
      if (static_cast<FeQualifiedType *>(a)->qualifiers() !=
          static_cast<FeQualifiedType *>(b)->qualifiers())
        return false;
      break;
    case FeTypeForm::Pointer:
    case FeTypeForm::Reference:
      if ((a->kindWord ^ b->kindWord) & kFeKindSeg16)
        return false;
      break;
    case FeTypeForm::MemberPointer:
      if (static_cast<FeMemberPointerType *>(a)->cls != static_cast<FeMemberPointerType *>(b)->cls)
        return false;
      break;
    case FeTypeForm::Array: {
      // An unknown bound is accepted in b alone: a of 5 against b unknown matches, a unknown
      // against b of 5 does not.
      const int32_t bb = static_cast<FeArrayType *>(b)->bound;
      if (bb >= 0 && static_cast<FeArrayType *>(a)->bound != bb)
        return false;
      break;
    }
    case FeTypeForm::Function: {
      auto *fa = static_cast<FeFunctionType *>(a), *fb = static_cast<FeFunctionType *>(b);
      // Parameter lists are compared by their encoded text, so the tolerance for unknown bounds
      // does not apply inside them. Linkage is not compared.
      FeStrBuf ca, cb;
      feEncodeParams(ca, *fa);
      feEncodeParams(cb, *fb);
      if (std::strcmp(ca.text(), cb.text()) || fa->varargs != fb->varargs ||
          fa->qualifiers != fb->qualifiers)
        return false;
      a = fa->result, b = fb->result;
      // The result types are next; going on to the base step below would treat a function type as
      // a derived type.
      continue;
    }
    default:
      return false; // root types are the same object or different
    }
    a = static_cast<FeDerivedType *>(a)->base;
    b = static_cast<FeDerivedType *>(b)->base;
  }
  // One side has run out. Two missing result types are equal, one missing is a difference.
  return a == b;
}

} // namespace

FeExternDecl::FeExternDecl(FeIdent *ident, FeScope *scope) : FeVarDecl(ident, scope) {
  flags |= kFlagExtern;
}

FeExternDecl::FeExternDecl(const FeExternDecl &other)
    : FeVarDecl(other), external_(other.external_), hasExternal_(other.hasExternal_) {
  // The placement is owned, so a copy gets its own array instead of sharing one.
  if (other.placement_)
    placement_ = std::make_unique<std::array<uint32_t, 3>>(*other.placement_);
}

std::array<uint32_t, 3> &FeExternDecl::placement() {
  if (!placement_)
    placement_ = std::make_unique<std::array<uint32_t, 3>>(std::array<uint32_t, 3>{});
  return *placement_;
}

// The name is formed on the first call and kept. Identifier, scope and type must be set by then,
// and the pointer lasts no longer than this declaration's string.
const char *FeExternDecl::externalName() const {
  if (!hasExternal_) {
    external_ = formExternalName();
    hasExternal_ = true;
  }
  return external_.c_str();
}

// The qualified call reaches the base class; an unqualified one would find externalName above and
// recurse without end.
std::string FeExternDecl::formExternalName() const { return FeVarDecl::externalName(); }

// Explicit extern storage overrides the internal flag. Without the flag, static counts as internal
// unless the scope is a local one with flags set.
bool FeExternDecl::hasInternalLinkage() const {
  if ((flags & kInternalFlag) && storage != kFeExtern)
    return true;
  return storage == kFeStatic && (!scope() || !scopeFlags(scope()));
}

FeExternObjectDecl::FeExternObjectDecl(FeIdent *ident, FeScope *scope)
    : FeExternDecl(ident, scope) {}

std::string FeExternObjectDecl::formExternalName() const {
  FeClassType *cls = classOf(scope());
  if (!ident)
    return {};
  // A class member x of A becomes "x__1A", with no function part; an object outside a class keeps
  // its spelling.
  return cls ? feEncodeName(ident->text, cls, nullptr) : ident->text;
}

FeFunctionDecl::FeFunctionDecl(FeIdent *ident, FeScope *scope) : FeExternDecl(ident, scope) {
  flags |= kFeDeclFunction;
}

// nextOverload is not copied: the destructor deletes what follows in the chain, so two
// declarations with the same successor would delete it twice.
FeFunctionDecl::FeFunctionDecl(const FeFunctionDecl &other)
    : FeExternDecl(other), marks(other.marks), tableIndex(other.tableIndex) {
  functionFields[0] = other.functionFields[0];
  functionFields[1] = other.functionFields[1];
}

// A declaration owns all that follow it. Each successor is unlinked before it is deleted, so its
// own destructor finds no chain and long overload sets cause no deep recursion. Unlink a
// declaration before deleting it alone.
FeFunctionDecl::~FeFunctionDecl() {
  feEndXrefUse(*this);
  while (FeFunctionDecl *next = nextOverload) {
    nextOverload = next->nextOverload;
    next->nextOverload = nullptr;
    std::unique_ptr<FeFunctionDecl> gone(next);
  }
}

FeDecl *FeFunctionDecl::nextInOverload() const {
  return nextOverload && !(nextOverload->flags & kNotInChain) ? nextOverload : nullptr;
}

FeFunctionType *FeFunctionDecl::functionType() const { return asFunction(type); }

std::string FeFunctionDecl::formExternalName() const {
  if (!ident)
    return {};
  FeClassType *cls = classOf(scope());
  FeFunctionType *f = functionType();
  // A C-style function keeps its spelling.
  if (!f || f->linkage == 2)
    return ident->text;
  // No result type is passed, so functions that differ in their result alone get the same external
  // name.
  return feEncodeName(ident->text, cls, f);
}

// Answers 0 when the new type redeclares this function, 1 when it does not match or is refused, 2
// when parameters differ just in outermost qualification or reference, and 3 when two C-like
// functions have different parameters. Errors may be reported even when the answer is 0.
int FeFunctionDecl::compatible(FeType *fnType, uint8_t linkage, FeScope *cls,
                               const FeSrcPos *position, bool isOverride, bool quiet) {
  FeFunctionType *t = asFunction(fnType), *d = functionType();
  if (!t || !d)
    return 1;
  // Members of different kind or qualifiers are separate overloads, so f() and f() const do not
  // match.
  if ((t->functionFlags & kMemberFunction) && (d->functionFlags & kMemberFunction) &&
      (((t->functionFlags ^ d->functionFlags) & kMemberKindBits) || t->qualifiers != d->qualifiers))
    return 1;
  int worst = 0;
  if (t->params.size() != d->params.size() || t->varargs != d->varargs) {
    worst = 2;
  } else {
    for (size_t i = 0; i < t->params.size() && worst < 2; ++i) {
      // An earlier unknown bound matches the new one.
      FeType *a = t->params[i].type, *b = d->params[i].type;
      const int m = a && b ? feParamTypeMatch(a, b) : 2;
      worst = m > worst ? m : worst;
    }
  }
  if (worst == 1)
    return 2;
  if (worst == 2) {
    // Functions with linkage 2 keep their plain spelling, so different parameter lists cannot tell
    // their external names apart; 3 is grouped with them here.
    const bool cLike = linkage == 2 || linkage == 3;
    const bool dCLike = d->linkage == 2 || d->linkage == 3;
    return cLike && dCLike && !scopeFlags(scope()) ? 3 : 1;
  }
  // A quiet caller wants the parameter match alone; result type and linkage stay unchecked.
  if (quiet)
    return 0;
  // Without a real position neither the result type nor the linkage is compared, and the answer is
  // 0.
  const bool real = position && position->line > 0;
  if (real) {
    bool same = t->result == d->result ||
                (t->result && d->result && feConversionRank(t->result, d->result) == kExactly);
    bool reported = false;
    // An override may return a pointer or reference to a class derived from the one returned
    // before: B* is accepted for A* when B derives from A. Pointer and reference may not be mixed.
    if (!same && isOverride && (flags & kFeDeclVirtual)) {
      FeClassType *now = returnedClass(t->result), *before = returnedClass(d->result);
      if (now && before && t->result->form() == d->result->form()) {
        bool ambiguous = false;
        if (now->findBasePath(before, nullptr, nullptr, &ambiguous)) {
          if (ambiguous) {
            FeStrBuf newText;
            newText.assign(t->result->declText());
            feReportAt(3404, *position, printName(), newText.text(), before->declText());
            reported = true;
          }
          // An ambiguous base also counts as the same here, which keeps the second message, 3184,
          // from following 3404; the test of reported below still refuses it.
          same = true;
        }
      }
    }
    if (!same) {
      FeStrBuf newText, name;
      newText.assign(t->result ? t->result->declText() : "");
      name.assign(printName());
      feReportAt(3184, *position, newText.text(), name.text(),
                 d->result ? d->result->declText() : "");
      feReportWithDeclaredAt(3377, *position, name.text(), this);
      // A virtual function is refused, while any other keeps its match after the message, so no
      // second overload arises that differs in its result alone.
      if (flags & kFeDeclVirtual)
        return 1;
    } else if (reported && (flags & kFeDeclVirtual)) {
      return 1;
    }
  }
  // Linkage 0 on the new declaration asks for nothing and agrees with any earlier one.
  if (linkage && linkage != d->linkage && real) {
    FeClassType *own = classOf(scope());
    // A member of the same class, or of one derived from it, is not held to the earlier linkage.
    if ((t->functionFlags & kMemberFunction) && cls && own &&
        (cls == own || cls->classType()->findBasePath(own)))
      return 0;
    if (hasInternalLinkage() && d->linkage == 0)
      return 0;
    if (linkage == 1 && d->linkage <= 1)
      return 0;
    FeStrBuf name;
    name.assign(printName());
    feReportAt(d->linkage ? 3072 : 3251, *position, name.text());
    feReportWithDeclaredAt(3377, *position, name.text(), this);
  }
  // A linkage conflict is reported but still answers 0, so the declaration counts as a
  // redeclaration.
  return 0;
}

// The search starts at this declaration, so call it on the head to cover the whole chain. A new
// entry goes last and belongs to the chain.
FeFunctionDecl *FeFunctionDecl::findOrAppendChainEntry() {
  FeFunctionDecl *last = this;
  for (FeFunctionDecl *e = this; e; e = e->nextOverload) {
    if (e->marks & kChainEntry)
      return e;
    last = e;
  }
  last->nextOverload = new FeChainFuncDecl(ident, scope());
  return last->nextOverload;
}

FeFreeFuncDecl::FeFreeFuncDecl(FeIdent *ident, FeScope *scope) : FeFunctionDecl(ident, scope) {
  flags &= ~kFeDeclVirtual;
}

FeChainFuncDecl::FeChainFuncDecl(FeIdent *ident, FeScope *scope) : FeFunctionDecl(ident, scope) {
  marks |= kChainEntry;
}

// An exact match ends the walk at once, even after weaker ones. Otherwise the first answer of 2
// wins over any 3: answers 3, 2, 2 give code 2 and the second declaration. Codes 1 and 3 come with
// null.
FeDecl *matchOverload(FeDecl *head, int *code, FeType *fnType, uint8_t linkage, FeScope *cls,
                      const FeSrcPos *position, bool isOverride, bool quiet) {
  auto *first = dynamic_cast<FeExternDecl *>(head);
  FeDecl *compatibleOne = nullptr;
  bool nearMiss = false;
  for (FeDecl *e = first ? first->overloadHead() : nullptr; e;
       e = static_cast<FeExternDecl *>(e)->nextInOverload()) {
    auto *f = dynamic_cast<FeFunctionDecl *>(e);
    if (!f)
      break;
    const int c = f->compatible(fnType, linkage, cls, position, isOverride, quiet);
    if (c == 0) {
      *code = 0;
      return f;
    }
    if (c == 2 && !compatibleOne)
      compatibleOne = f;
    nearMiss = nearMiss || c == 3;
  }
  if (compatibleOne) {
    *code = 2;
    return compatibleOne;
  }
  *code = nearMiss ? 3 : 1;
  return nullptr;
}

// Answers 0 for the same type, 1 when just the outermost qualification or reference differs, 2 for
// different types. int against const int, or against int&, gives 1.
int feParamTypeMatch(FeType *a, FeType *b) {
  if (!a || !b)
    return 2;
  int answer = 0;
  // The outermost qualification, then the outermost reference, may differ.
  for (int round = 0; round < 2; ++round) {
    const bool want = round == 0;
    auto peel = [&](FeType *t) {
      const bool is = want ? t->isQualified() : t->isReference();
      return is ? static_cast<FeDerivedType *>(t)->base : t;
    };
    const bool aIs = want ? a->isQualified() : a->isReference();
    const bool bIs = want ? b->isQualified() : b->isReference();
    if (!aIs && !bIs)
      continue;
    if (aIs != bIs || (want && static_cast<FeQualifiedType *>(a)->qualifiers() !=
                                   static_cast<FeQualifiedType *>(b)->qualifiers()))
      answer = 1;
    else if (!want && ((a->kindWord ^ b->kindWord) & kFeKindSeg16))
      return 2;
    // Both sides are peeled before the next round. Qualification under a reference is left for
    // sameStructure, so const int& against int gives 2.
    a = peel(a), b = peel(b);
  }
  return sameStructure(a, b) ? answer : 2;
}

void feRelinkOverload(FeDecl *newDecl, FeDecl *oldDecl, FeBinding *binding) {
  auto *added = dynamic_cast<FeFunctionDecl *>(newDecl);
  auto *old = dynamic_cast<FeFunctionDecl *>(oldDecl);
  if (!added || !old || !binding)
    return;
  // The new declaration takes over the old one's place and successors, whether the old one is the
  // head held by the binding or stands further down.
  if (binding->decl == old) {
    added->nextOverload = old->nextOverload;
    binding->decl = added;
  } else {
    for (auto *e = dynamic_cast<FeFunctionDecl *>(binding->decl); e; e = e->nextOverload)
      if (e->nextOverload == old) {
        e->nextOverload = added;
        added->nextOverload = old->nextOverload;
        break;
      }
  }
  // The successors now belong to the new declaration; if the link stayed, deleting the old one
  // would delete them too.
  old->nextOverload = nullptr;
}

void feInsertChainEntry(FeFunctionDecl *entry, FeFunctionDecl **head) {
  if (!entry || !head || !*head || !asFunction((*head)->type))
    return;
  if ((*head)->marks & FeFunctionDecl::kChainEntry) {
    entry->nextOverload = *head;
    *head = entry;
    return;
  }
  // The entry goes behind the leading unmarked declarations and before the first marked one: a, b,
  // M1 with M2 added becomes a, b, M2, M1.
  FeFunctionDecl *last = *head;
  while (last->nextOverload && !(last->nextOverload->marks & FeFunctionDecl::kChainEntry))
    last = last->nextOverload;
  entry->nextOverload = last->nextOverload;
  last->nextOverload = entry;
}

void feAddToOverloadSet(FeBinding *binding, FeDecl *decl) {
  auto *added = dynamic_cast<FeFunctionDecl *>(decl);
  auto *head = dynamic_cast<FeFunctionDecl *>(binding->decl);
  // Adding the head again would link it to itself. The binding must not be null.
  if (!added || !head || added == head)
    return;
  // Unlike feInsertChainEntry, this puts a marked entry before the unmarked ones too, as the new
  // head; an unmarked declaration goes last, which keeps declaration order.
  if (added->marks & FeFunctionDecl::kChainEntry) {
    added->nextOverload = head;
    binding->decl = added;
    return;
  }
  FeFunctionDecl *last = head;
  while (last->nextOverload)
    last = last->nextOverload;
  last->nextOverload = added;
}

} // namespace orx::fe
