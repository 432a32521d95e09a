// The check of `object.member` and `pointer->member`: the object is checked and its class found,
// the member name is resolved in that class, and the node takes the member's type with the
// object's qualifiers. `(&y)->m` is rewritten into `y.m` and `a->m` for an array into `a[0].m`;
// a class object is led to a pointer through its `operator->`; a static member needs no object.
#include "fe/fe_check.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_overload.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <algorithm>
#include <vector>

namespace orx::fe {
namespace {

constexpr uint32_t kNoRecheck = 0x800;
constexpr uint32_t kMemberNameMode = 0x18; // a member name, references not dereferenced
constexpr uint32_t kLeavesReference = 0x10;
constexpr uint32_t kKeepsFunctionName = 0x14108;
constexpr uint32_t kKeptByRewrite = 0x2004000;
constexpr uint32_t kLvalueMarks = kFeExprLvalue | kFeExprLvalueCompanion;
constexpr uint32_t kFunctionMayBeNamed = 0x4000;
constexpr int kArrowOperator = 178;
constexpr uint32_t kTovDirectMode = 0x40000; // object-model members taken as they are
constexpr uint32_t kAddressTaken = 0x100;

// The object's mode: the caller's, with "its value is fetched" carried into bit 20.
uint32_t objectMode(uint32_t mode, uint32_t mask, uint32_t added) {
  mode &= ~kNoRecheck;
  if (mode & 0x440)
    mode |= 0x100000;
  return (mode & mask) | added;
}

// The node NODE's rewrite makes keeps NODE's made-by-the-front-end mark and the marks the
// access check relies on.
FeExpr *keepMarks(FeExpr *made, const FeExpr &node) {
  made->flags =
      (made->flags & ~kFeExprGenerated) | (node.flags & (kFeExprGenerated | kKeptByRewrite));
  return made;
}

struct Qualifiers {
  bool isConst = false, isVolatile = false, isUnaligned = false;
};

// TYPE with Q's qualifiers added; those of an array go to its elements.
FeType *withQualifiers(FeType *type, const Qualifiers &q) {
  if (!q.isConst && !q.isVolatile && !q.isUnaligned)
    return type;
  FeType *bare = feUnqualified(type);
  if (bare->isArray()) {
    auto *array = static_cast<FeArrayType *>(bare);
    FeType *element = withQualifiers(array->base, q);
    if (element == array->base)
      return type;
    FeArrayType *made = FeType::arrayOf(element, array->baseTypedef);
    made->bound = array->bound;
    return made;
  }
  const uint32_t k = type->kindWord;
  const bool c = q.isConst || (k & kFeKindConst), v = q.isVolatile || (k & kFeKindVolatile),
             u = q.isUnaligned || (k & kFeKindUnaligned);
  if (c == bool(k & kFeKindConst) && v == bool(k & kFeKindVolatile) &&
      u == bool(k & kFeKindUnaligned))
    return type;
  return FeType::qualifiedVariant(c, v, bare, nullptr, u);
}

FeClassType *tovClassOf(FeType *t) {
  FeType *u = feUnqualified(t);
  FeClassType *cls = u && u->isClass() ? u->asClass() : nullptr;
  return cls && feTovClassData(*cls) ? cls : nullptr;
}

// The read of an object-model attribute: the call of its get accessor on the object, which takes
// NODE's place in HOLDER. A store target stays the access, marked for the store's set accessor.
// HANDLED tells whether the attribute rules took the access.
bool tovAttributeAccess(FeMemberAccessExpr &node, uint32_t mode, FeExpr *&holder, FeDecl &member,
                        bool &handled) {
  handled = false;
  if (tovClassOf(member.type))
    return true;
  const auto &getterOf = feTovStoreServices().attributeGetter;
  FeDecl *getter = getterOf ? getterOf(member) : nullptr;
  if (!getter)
    return true;
  handled = true;
  if (mode & kAddressTaken) {
    feReportAtNode(node, 3551, member.printName());
    node.type = nullptr;
    return false;
  }
  if ((mode & (kFeModeStored | kFeModeReadWritten)) == kFeModeStored) {
    node.flags |= kFeExprAccessor;
    handled = false;
    return true;
  }
  FeType *procType = feUnqualified(getter->type);
  if (!procType || !procType->isFunction()) {
    node.type = nullptr;
    return false;
  }
  auto *fn = static_cast<FeFunctionType *>(procType);
  FeExprRef self(&node);
  FeExpr *accessor = makeDeclRefExpr(node.scope, node.position, nullptr, getter->ident, getter);
  accessor->type = fn;
  accessor->flags |= kFeExprChecked;
  FeExpr *callee =
      dynamic_cast<FeArrowExpr *>(&node)
          ? makeArrowExpr(node.scope, node.position, node.left, accessor, kFeExprGenerated)
          : makeDotExpr(node.scope, node.position, node.left, accessor, kFeExprGenerated);
  callee->type = fn;
  callee->flags |= kFeExprChecked;
  FeExprList none;
  FeExpr *call = makeCallExpr(node.scope, node.position, callee, &none, kFeExprGenerated);
  // The call is built matched: it is marked checked and typed by the accessor.
  FeType *result = fn->result;
  // A pointer attribute keeps the qualifiers it is declared with.
  if (FeType *declared = member.type;
      result && declared && result->isPointer() && declared->isQualified())
    result = FeType::qualifiedVariant(declared->kindWord & kFeKindConst,
                                      declared->kindWord & kFeKindVolatile, result, nullptr,
                                      declared->kindWord & kFeKindUnaligned);
  call->type = result;
  call->typeSpelling = fn->resultTypedef;
  call->flags |= kFeExprChecked | kFeExprSideEffects;
  feStoreExpr(holder, call);
  if (result && feUnqualified(result)->isReference())
    return feIndirectInPlace(mode, holder);
  return call->type != nullptr;
}

// Resolves NODE's member in the class of OBJECT_TYPE and types NODE; the node in HOLDER may be
// replaced. OBJECT_LVALUE tells whether the object designates storage (always for `->`).
bool feMemberLookup(FeMemberAccessExpr &node, uint32_t mode, FeExpr *&holder, FeType *objectType,
                    bool objectLvalue, bool objectModifiable) {
  Qualifiers q;
  if (objectType->isQualified()) {
    q.isConst = objectType->kindWord & kFeKindConst;
    q.isVolatile = objectType->kindWord & kFeKindVolatile;
    q.isUnaligned = objectType->kindWord & kFeKindUnaligned;
  }
  FeType *t = feUnqualified(objectType);
  auto *name = dynamic_cast<FeNameExpr *>(node.right);
  if (!t->isClass()) {
    feReportAtNode(node, 3060, objectType->declText(nullptr, node.scope), node.operatorText(),
                   "a class, structure or union");
    return false;
  }
  FeClassType *cls = t->asClass();
  int problem = 0;
  if (!node.checkComplete(cls, &problem)) {
    if (problem)
      feReportAtNode(node, 3292, node.operatorText(), cls->declText(nullptr, node.scope));
    return false;
  }
  if (!name)
    return false;
  // A member named through a base class (`d.B::m`) lies in that base's part of the object.
  FeClassType *named = name->qualifyingScope && name->qualifyingScope->isClassScope()
                           ? name->qualifyingScope->classType()
                           : nullptr;
  if (named == cls)
    named = nullptr;
  if (named) {
    bool ambiguous = false;
    if (!cls->findBasePath(named, &node.position, nullptr, &ambiguous, false)) {
      feReportAtNode(node, 3037, named->declText(nullptr, node.scope),
                     cls->declText(nullptr, node.scope));
      return false;
    }
    if (ambiguous)
      return false;
  }
  if (!name->qualifyingScope) {
    feStoreCounted(name->qualifyingScope, static_cast<FeScope *>(cls));
    name->flags |= kFeNameQualified;
  }
  if (!node.right->check(mode | kMemberNameMode, node.right))
    return false;
  name = dynamic_cast<FeNameExpr *>(node.right);
  if (!node.right->type)
    return false;
  if (!name || !name->decl) {
    // A constant stood for the member.
    feStoreExpr(holder, node.right);
    return true;
  }

  FeDecl *member = name->decl;
  FeType *memberType = member->type;
  const bool function = feUnqualified(memberType)->isFunction();
  if (function && member->storageClass() != 'K' && !(mode & kFunctionMayBeNamed)) {
    // The implicit object of a member function named inside another.
    if (node.left->kindCode() == FeThisExpr::kKind && (node.left->flags & kFeExprGenerated)) {
      feReportAtNode(node, 3267, name->ident ? name->ident->text : "?");
      return false;
    }
    // Of an overload set used as a value only a static member can be meant.
    if (name->type && (name->type->kindWord & kFeKindPlaceholder)) {
      for (FeDecl *d = const_cast<FeDecl *>(member->firstDecl()); d; d = d->nextDecl())
        if (d->storageClass() == 'K') {
          FeExpr *chosen = makeDeclRefExpr(node.scope, node.position, nullptr, nullptr, d);
          FeExprRef self(&node);
          feStoreExpr(holder, makeAddressOfExpr(node.scope, node.position, chosen));
          return holder->check(mode, holder);
        }
      feReportAtNode(node, 3248, name->ident ? name->ident->text : "?");
      return false;
    }
  }
  if (member->storageClass() == 'K') {
    // A static member is the variable itself; the object is not needed.
    FeExprRef keep(name);
    if (function && !(mode & kKeepsFunctionName)) {
      feStoreExpr(holder, makeAddressOfExpr(node.scope, node.position, name));
      return holder->check(mode, holder);
    }
    feStoreExpr(holder, name);
    if (memberType->isReference() && !(mode & kLeavesReference))
      return feIndirectInPlace(mode, holder);
    return true;
  }

  uint32_t baseOffset = 0, virtualOffset = 0;
  bool throughVirtual = false;
  if (named && cls->baseOffset(named, baseOffset, virtualOffset, throughVirtual) && !throughVirtual)
    name->word += baseOffset;
  // A member of a virtual base lies where the object finds that base at run time: the object's
  // address is converted to the member's class, whose member it then is.
  FeClassType *owner =
      member->scope() && member->scope()->isClassScope() ? member->scope()->classType() : nullptr;
  if (!function && owner && owner != cls &&
      cls->baseOffset(owner, baseOffset, virtualOffset, throughVirtual) && throughVirtual) {
    FeExprRef self(&node);
    FeExpr *object = dynamic_cast<FeArrowExpr *>(&node) != nullptr
                         ? node.left
                         : makeAddressOfExpr(node.scope, node.position, node.left);
    FeExpr *moved = makeBasePathConvertExpr(node.scope, node.position,
                                            FeType::pointerTo(owner, nullptr), object, 0, nullptr);
    static_cast<FeBasePathConvertExpr *>(moved)->word = 1;
    FeExpr *own = makeDeclRefExpr(node.scope, node.position, nullptr, nullptr, member);
    static_cast<FeNameExpr *>(own)->word = member->memberOffset();
    feStoreExpr(holder, keepMarks(makeArrowExpr(node.scope, node.position, moved, own), node));
    return holder->check(mode, holder);
  }

  node.flags |= node.left->flags & kFeExprSideEffects;
  if (objectLvalue)
    node.flags |= name->flags & kLvalueMarks;
  if (objectModifiable && !q.isConst && (name->flags & kFeExprModifiable))
    node.flags |= kFeExprModifiable;
  if (!function)
    memberType = withQualifiers(memberType, q);
  node.type = memberType;
  node.typeSpelling = name->typeSpelling;
  if (!function && !(mode & kTovDirectMode) && !(node.flags & kFeAccessDirect) &&
      feTovClassData(*cls)) {
    bool handled = false;
    const bool ok = tovAttributeAccess(node, mode, holder, *member, handled);
    if (handled || !ok)
      return ok;
  }
  if (memberType->isReference() && !(mode & kLeavesReference))
    return feIndirectInPlace(mode, holder);
  return true;
}

// `p->m` for an object p of a class with `operator->` is `p.operator->()->m`, applied again while
// the object is of such a class. A class met a second time would repeat the chain for ever: it
// ends the chain as a class without the operator does (the arrow then finds no pointer).
bool applyArrowOperators(FeArrowExpr &node, uint32_t mode) {
  FeIdent *arrow = feOperatorIdent(kArrowOperator);
  std::vector<FeClassType *> met;
  while (node.left && node.left->type && (node.left->type->kindWord & kFeKindInherited)) {
    FeClassType *cls = feClassOrReferredClass(node.left->type);
    if (!cls || std::find(met.begin(), met.end(), cls) != met.end())
      return true;
    met.push_back(cls);
    FeBinding *set = arrow ? arrow->findOrdinary(cls) : nullptr;
    if (!set || !set->decl)
      return true;
    FeExpr *object = node.left;
    feAddFunctionCandidates(set->decl, false, 0);
    FeExprList none;
    FeDecl *chosen = feResolveOverload(&none, kFeResolveReportNoMatch | kFeResolveReportAmbiguity,
                                       0, object->type, false, set->decl, nullptr, node.scope,
                                       &node.position, nullptr, nullptr);
    if (!chosen || !chosen->type || !chosen->type->isFunction())
      return true;
    auto *fn = static_cast<FeFunctionType *>(chosen->type);
    FeExpr *member = makeDeclRefExpr(node.scope, node.position, nullptr, chosen->ident, chosen);
    member->type = fn;
    FeExpr *dot = makeDotExpr(node.scope, node.position, object, member);
    dot->type = fn;
    FeExpr *call = makeCallExpr(node.scope, node.position, dot, &none);
    call->type = fn->result;
    call->typeSpelling = fn->resultTypedef;
    feStoreExpr(node.left, call);
    const bool ok = feCheckBuiltCall(*call);
    if (node.left->type && node.left->type->isReference())
      feIndirectInPlace(mode, node.left);
    if (!ok || !node.left || !node.left->type)
      return false;
  }
  return true;
}

} // namespace

bool FeDotExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!left || !right)
    return false;
  const bool ok = left->check(objectMode(mode, 0x1BA003, 0x1080), left);
  if (!left || !left->type)
    return false;
  left->clearPendingCheck();
  const bool modifiable = left->flags & kFeExprModifiable;
  return feMemberLookup(*this, mode, holder, left->type, left->flags & kFeExprLvalue, modifiable) &&
         ok;
}

bool FeArrowExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!left || !right)
    return false;
  const uint32_t adjusted = objectMode(mode, 0x1B8003, 0x10080);
  bool ok = left->check(adjusted, left);
  if (!left || !left->type)
    return false;
  if (!(flags & kFeExprGenerated))
    ok = applyArrowOperators(*this, adjusted) && ok;
  if (!left || !left->type)
    return false;
  left->clearPendingCheck();

  FeType *t = feUnqualified(left->type);
  FeType *pointee =
      (t->kindWord & kFeKindPointer) ? static_cast<FeDerivedType *>(t)->base : nullptr;
  // `(&y)->m` is `y.m`.
  if (auto *address = dynamic_cast<FeAddressOfExpr *>(left);
      address && pointee && address->operand && address->operand->type &&
      feUnqualified(address->operand->type) == feUnqualified(pointee) &&
      feUnqualified(pointee)->isClass()) {
    FeExprRef self(this);
    feStoreExpr(holder, keepMarks(makeDotExpr(scope, position, address->operand, right), *this));
    return holder->check(mode, holder) && ok;
  }
  if (!pointee) {
    feReportAtNode(*this, 3056, operatorText());
    return false;
  }
  if (t->isArray()) {
    // `a->m` is `a[0].m`.
    FeExprRef self(this);
    FeExpr *zero = makeIntConstExpr(scope, position, 0, 0, feBuiltinType('i'));
    FeExpr *first = keepMarks(makeSubscriptExpr(scope, position, left, zero), *this);
    feStoreExpr(holder, keepMarks(makeDotExpr(scope, position, first, right), *this));
    return holder->check(mode, holder) && ok;
  }
  const bool modifiable = !(pointee->kindWord & kFeKindConst);
  return feMemberLookup(*this, mode, holder, pointee, true, modifiable) && ok;
}

} // namespace orx::fe
