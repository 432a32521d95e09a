// The member-wise assignment of class objects: raw runs as block stores, bases and members that
// need their own assignment through it, all joined by commas ending in the destination object.
#include "fe/fe_memberwise_assign.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"

#include "types/fe_type_helpers.h"
#include <cstring>

namespace orx::fe {
namespace {

// Builds the expression tree that assigns one class object to another, part by part.
// feMemberwiseAssign settles the two addresses, then appends virtual bases, direct bases, members
// and raw runs in that order, and ends with the destination as the value of the whole. Side
// derives the expression for each part from an address, and assignPart either recurses for an
// implicit assignment or calls the user's operator. Arrays of class objects with their own
// assignment go to one run-time call, while arrays in raw runs can be split into single stores
// when both switches are on.
constexpr uint32_t kAccessSettled = 0x4000; // the call's access needs no check
constexpr int kAssignToken = 173;

bool nothingToCopy(const FeClassType &c) {
  // Either the flag or the exact class name is enough; a class without a name is decided by the
  // flag alone.
  return c.nothingToCopy ||
         (c.name && c.name->text && std::strcmp(c.name->text, "__prototype") == 0);
}
bool implicitAssign(const FeClassType &c) { return c.classFlags & FeClassType::kAssignImplicit; }

// One side of the assignment: the address expression, evaluated once.
struct Side {
  // A plain pointer without a count: feMemberwiseAssign keeps the nodes alive and updates this
  // field when a check or a temporary replaces the address.
  FeExpr *address;
  // Each call wraps the same address node again, so the address must be free of side effects
  // before parts are built from it.
  FeExpr *object() const { return makeIndirectExpr(address->scope, address->position, address); }
  FeExpr *base(FeClassType &b) const {
    // The base is reached as `*(B *)address`, which leaves finding its place in the object to the
    // cast.
    FeExpr *converted =
        makeCastExpr(address->scope, address->position, FeType::pointerTo(&b, nullptr), address);
    return makeIndirectExpr(address->scope, address->position, converted);
  }
  FeExpr *member(FeDecl *m) const {
    FeExpr *name = makeDeclRefExpr(address->scope, address->position, nullptr, m->ident, m);
    return makeDotExpr(address->scope, address->position, object(), name);
  }
};

FeExpr *addressOf(FeExpr *object) {
  return makeAddressOfExpr(object->scope, object->position, object);
}

// The user's `operator=` of the destination part called with the source part.
FeExpr *userAssignCall(FeExpr *destination, FeExpr *source) {
  FeIdent *op = feOperatorIdent(kAssignToken);
  // No declaration is given, unlike in Side::member, so the overload of `operator=` is not chosen
  // here.
  FeExpr *name = makeDeclRefExpr(destination->scope, destination->position, nullptr, op, nullptr);
  FeExpr *callee = makeDotExpr(destination->scope, destination->position, destination, name);
  return makeCallWithArgument(callee, source, kAccessSettled);
}

// A base or member part of class C that has an assignment of its own.
FeExpr *assignPart(FeClassType &c, FeExpr *destination, FeExpr *source, bool virtualBases,
                   bool directBases) {
  // The two base flags matter only for the implicit case; a user's operator decides for itself
  // what it assigns.
  if (!implicitAssign(c))
    return userAssignCall(destination, source);
  return feMemberwiseAssign(c, addressOf(destination), addressOf(source), virtualBases,
                            directBases);
}

// One call of the run-time routine that assigns an array of class objects element by element.
FeExpr *vectorAssign(FeExpr *destination, FeExpr *source, FeClassType &element, uint64_t count) {
  FeExpr *out = nullptr;
  FeExpr *size = feIntConstant(destination->scope, destination->position, element.size());
  feBuildVecHelperCall(out, destination,
                       feIntConstant(destination->scope, destination->position, count), size,
                       &element, kFeVecAssign, source);
  FeExprRef call;
  call.node = out; // the builder's count, handed on as a factory's node
  return call.take();
}

// Whether the declaration is a data member the assignment copies.
bool copiedMember(const FeDecl *d) {
  if (!d || !d->type || !dynamic_cast<const FeVarDecl *>(d))
    return false;
  if (d->type->kindWord & (kFeKindFunction | kFeKindPlaceholder | kFeKindEnumerator))
    return false;
  // Storage class 'K' marks static members, which are not part of the object.
  return d->storageClass() != 'K' && !(d->flags & kFeDeclImplicit);
}

} // namespace

// Starts off. The reference lets callers set the switch; while it is off, feArrayElementwiseStore
// returns null and array runs are stored whole.
bool &feMemberwiseAssignment() {
  static bool on = false;
  return on;
}

// Also starts off, and is read only for raw runs. It has an effect only together with
// feMemberwiseAssignment, which the element-wise builder tests itself.
bool &feMemberwiseElementRuns() {
  static bool on = false;
  return on;
}

// The flags say which bases this call covers. A base part is assigned without its virtual bases,
// because the complete object assigns those itself.
FeExpr *feMemberwiseAssign(FeClassType &cls, FeExpr *destinationAddress, FeExpr *sourceAddress,
                           bool doVirtualBases, bool doDirectBases) {
  FeExprRef keepTo(destinationAddress), keepFrom(sourceAddress);
  Side to{destinationAddress}, from{sourceAddress};
  if (nothingToCopy(cls)) {
    // Nothing is stored, but both operands stay in the tree, so their side effects still happen
    // and the value is still the destination.
    FeExpr *comma = makeCommaExpr(to.address->scope, to.address->position, from.object(),
                                  to.object(), kFeExprSideEffects);
    return comma;
  }
  if (!(keepTo.node->flags & kFeExprChecked))
    keepTo.node->check(kFeModeStored, keepTo.node);
  if (!(keepFrom.node->flags & kFeExprChecked))
    keepFrom.node->check(kFeModeFetched, keepFrom.node);
  // The checks may have replaced the nodes, so both sides take up the checked ones.
  to.address = keepTo.node;
  from.address = keepFrom.node;

  FeExpr *all = nullptr;
  // An address with side effects is stored in a temporary and used from there.
  for (Side *side : {&to, &from}) {
    FeExpr *a = side->address;
    // Every part repeats the address. With two raw runs, a destination address `p++` would step p
    // three times: once for each store and once for the final object.
    if (!(a->flags & kFeExprSideEffects) || !a->type)
      continue;
    FeBinding *temp = feDeclareTemporary(a->type, a->scope, a->position);
    if (!temp || !temp->decl)
      continue;
    FeDecl *d = temp->decl;
    // These stores come first in the comma chain, so the temporaries are set before any part reads
    // them.
    all = joinWithComma(
        all, makeStoreExpr(a->scope, a->position,
                           makeDeclRefExpr(a->scope, a->position, temp, d->ident, d), a));
    side->address = makeDeclRefExpr(a->scope, a->position, temp, d->ident, d);
  }

  auto basePart = [&](FeClassType &b) {
    FeExpr *d = to.base(b), *s = from.base(b);
    // Virtual bases are off here: if B and C both derive virtually from V, the object containing
    // them assigns V, and recursion into B or C leaves it alone.
    all = joinWithComma(all, b.assignNonTrivial() ? assignPart(b, d, s, false, true)
                                           : makeStoreExpr(d->scope, d->position, d, s));
  };
  if (doVirtualBases)
    for (const FeBaseEntry *e : cls.virtualBases())
      if (e->base && !cls.virtualBaseReferenced(e->base))
        basePart(*e->base);
  // Virtual entries are passed over, as they belong to the loop above.
  if (doDirectBases)
    for (const FeBaseEntry &e : cls.bases)
      if (e.base && !e.isVirtual())
        basePart(*e.base);

  // Only members that need more than a raw copy match a branch below; a plain `int` matches none
  // and is left to the raw stores at the end.
  for (FeBinding *b = cls.members.head; b; b = b->link) {
    FeDecl *m = b->decl;
    if (!copiedMember(m))
      continue;
    FeType *type = feUnqualified(m->type);
    uint64_t count = 0;
    FeType *element = feInnermostElement(type, &count);
    FeClassType *memberClass = type->asClass();
    if (memberClass && memberClass->assignNonTrivial()) {
      // A member is a complete object, so it assigns its own virtual bases whatever this call was
      // told.
      all = joinWithComma(all, assignPart(*memberClass, to.member(m), from.member(m), true, true));
    } else if (type->isArray() && element->asClass() && element->asClass()->assignNonTrivial()) {
      all = joinWithComma(all,
                          vectorAssign(to.member(m), from.member(m), *element->asClass(), count));
    } else if (memberClass && !memberClass->rawCopyRuns.empty()) {
      // This class needs no assignment of its own but has raw runs, so its runs are copied by
      // recursion with the flags of this call.
      all = joinWithComma(all, feMemberwiseAssign(*memberClass, addressOf(to.member(m)),
                                                  addressOf(from.member(m)), doVirtualBases,
                                                  doDirectBases));
    }
  }

  // One store covers the whole object in this case; otherwise each run is stored separately.
  if (cls.wholeObjectRawRun) {
    FeExpr *d = to.object();
    all = joinWithComma(all, makeStoreExpr(d->scope, d->position, d, from.object()));
  } else {
    for (FeDecl *run : cls.rawCopyRuns) {
      FeExpr *d = to.member(run), *s = from.member(run);
      FeExpr *store = nullptr;
      if (feMemberwiseElementRuns() && run->type && feUnqualified(run->type)->isArray())
        store = feArrayElementwiseStore(d, s, feUnqualified(run->type));
      // Used for runs that are not arrays and whenever the element-wise builder declined with
      // null.
      if (!store)
        store = makeStoreExpr(d->scope, d->position, d, s);
      all = joinWithComma(all, store);
    }
  }
  return joinWithComma(all, to.object());
}

FeExpr *feArrayElementwiseStore(FeExpr *destination, FeExpr *source, FeType *arrayType) {
  FeExprRef keepTo(destination), keepFrom(source);
  auto *array = arrayType ? dynamic_cast<FeArrayType *>(feUnqualified(arrayType)) : nullptr;
  // Null tells the caller to use a block store instead; an array without a positive bound is
  // refused too.
  if (!feMemberwiseAssignment() || !array || array->bound < 1 || !destination || !source)
    return nullptr;
  FeType *element = array->base;
  FeExpr *all = nullptr;
  for (int32_t i = 0; i < array->bound; ++i) {
    // A bound of 3 gives `d[0] = s[0], d[1] = s[1], d[2] = s[2]`. The operands are cloned so that
    // the pieces do not share nodes.
    FeExpr *d = makeSubscriptExpr(
        destination->scope, destination->position, destination->clone(),
        feIntConstant(destination->scope, destination->position, static_cast<uint64_t>(i)));
    FeExpr *s =
        makeSubscriptExpr(source->scope, source->position, source->clone(),
                          feIntConstant(source->scope, source->position, static_cast<uint64_t>(i)));
    FeExpr *piece = nullptr;
    if (feUnqualified(element)->isArray()) {
      // For `int[2][3]` the outer loop recurses twice and each inner loop makes three stores, six
      // in all, row by row.
      piece = feArrayElementwiseStore(d, s, element);
    } else {
      piece = makeStoreExpr(d->scope, d->position, d, s);
    }
    all = joinWithComma(all, piece);
  }
  return all;
}

} // namespace orx::fe
