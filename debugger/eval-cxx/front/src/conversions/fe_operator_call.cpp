// Operator function resolution: the candidate functions of an operator over class or enumeration
// operands, the built-in operator beside them, and the call that replaces the operator node.
#include "fe_operator_call.h"

#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_overload.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_special_names.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <deque>
#include <memory>

namespace orx::fe {
namespace {

// Turns an operator node over class or enumeration operands into a call of an operator function,
// or leaves the node for the built-in operator. feResolveOperatorCall looks up member and
// non-member functions, asks the cache, and on a miss fills the candidate list that
// feResolveOverload consumes. The built-in operator competes as one more candidate, and when it
// wins its operand conversions are applied to the node. Assignments and unary operators enter
// through small wrappers that build the argument list. The cache is shared by all resolutions and
// keeps its entries until feOperatorCacheClear.
constexpr uint8_t kNewKind = 40;
constexpr uint8_t kDeleteKind = 41;
// With no viable candidate feResolveOverload stays silent under these flags; the call built
// without a function is checked instead.
constexpr uint32_t kResolveReport =
    kFeResolveReportNoMatch | kFeResolveReportAmbiguity | kFeResolveNoPlainNoMatch;

// What the cache keeps of one operand.
struct OperandKey {
  FeType *type = nullptr;
  bool lvalue = false;
  // Part of the key because a constant 0 converts to pointers where another `int` does not, so
  // equal types can still lead to different functions.
  bool nullPointer = false;
};

struct CacheEntry {
  const FeIdent *op;
  OperandKey first;
  bool hasSecond;
  OperandKey second;
  FeDecl *function;
  int winners;
};

std::deque<CacheEntry> &cache() {
  static std::deque<CacheEntry> entries; // newest first
  return entries;
}

bool isNullPointerConstant(const FeExpr &e) {
  if (!(e.flags & kFeExprZero) || (e.flags & kFeExprNotConstantExpr) || !e.type)
    return false;
  FeType *t = e.type->unqualified();
  return !t->isPointer() && !t->isClass() && !t->isFunction() && !t->isArray() &&
         !t->isMemberPointer() && !t->isVoid() && (t->isEnum() || t->letter() != 'f');
}

OperandKey keyOf(const FeExpr &e) {
  return {e.type, (e.flags & (kFeExprLvalue | kFeExprLvalueCompanion)) != 0,
          isNullPointerConstant(e)};
}

bool matches(const OperandKey &entry, const FeExpr &e) {
  const OperandKey k = keyOf(e);
  // Types are compared through feConversionRank, not by identity. An operand or entry without a
  // type never matches.
  return k.type && entry.type && feConversionRank(k.type, entry.type) != 0 &&
         k.lvalue == entry.lvalue && k.nullPointer == entry.nullPointer;
}

bool isEnumType(FeType *t) { return t && t->unqualified()->isEnum(); }

// Whether the set's declaration stands for functions.
bool holdsFunctions(const FeBinding *set) {
  return set && set->decl && set->decl->type &&
         (set->decl->type->isFunction() || set->decl->type == feNullNode());
}

// The first ordinary binding of OP outside every class scope.
FeBinding *nonMemberSet(FeIdent *op) {
  // The first hit ends the search, so bindings further along the chain are not merged in. A
  // binding without a scope counts as non-member.
  for (FeNameBinding *b = op ? op->ordinaryBindings : nullptr; b; b = b->nextOnIdent)
    if (!b->scope() || !b->scope()->isClassScope())
      return b;
  return nullptr;
}

const char *classText(FeScope *scope) {
  auto *cls = dynamic_cast<FeClassType *>(scope);
  return cls ? feTypeTextVia(cls, nullptr) : "";
}

// The call of FUNCTION (or, without one, of OP in SETSCOPE) that replaces the operator node.
FeExpr *buildCall(FeExpr &node, FeIdent *op, FeDecl *function, FeScope *setScope, FeExpr *object,
                  FeExprList &arguments) {
  const uint32_t generated = node.flags & kFeExprGenerated;
  FeExpr *name = makeDeclRefExpr(node.scope, node.position, nullptr,
                                 function ? function->ident : op, function);
  name->flags = (name->flags & ~kFeExprGenerated) | generated;
  if (function)
    name->type = function->type;
  // Without a function, the scope of the set that was found decides the form. `a + b` becomes
  // `a.operator+(b)` for a member and `operator+(a, b)` otherwise.
  const bool member = function ? function->scope() && function->scope()->isClassScope()
                               : setScope && setScope->isClassScope();
  FeExprList callArguments;
  // The arguments move into the call, so the caller must not rely on its list afterwards.
  callArguments.moveFrom(arguments);
  FeExpr *callee = name;
  if (member)
    callee = makeDotExpr(node.scope, node.position, object, name, kFeExprGenerated);
  else
    callArguments.prepend(object);
  FeExpr *call = makeCallExpr(node.scope, node.position, callee, &callArguments, kFeExprGenerated);
  if (auto *fn = function ? dynamic_cast<FeFunctionType *>(function->type) : nullptr) {
    // The function was matched here: the call is typed by it, as a checked call is.
    name->flags |= kFeExprChecked;
    callee->flags |= kFeExprChecked;
    callee->type = fn;
    call->type = fn->result;
    call->typeSpelling = fn->resultTypedef;
    call->flags |= kFeExprChecked;
  }
  return call;
}

} // namespace

bool feOperatorCacheFind(const FeIdent *op, const FeExpr *first, const FeExpr *second,
                         FeDecl **function, int *winners) {
  // Newest entries come first and win if several match. On a miss the outputs stay untouched.
  for (const CacheEntry &e : cache()) {
    // hasSecond keeps the unary and binary uses of one operator apart: `-a` cannot hit an entry
    // made for `a - b`.
    if (e.op != op || e.hasSecond != (second != nullptr) || !first || !matches(e.first, *first))
      continue;
    if (second && !matches(e.second, *second))
      continue;
    *function = e.function;
    *winners = e.winners;
    return true;
  }
  return false;
}

void feOperatorCacheAdd(const FeIdent *op, const FeExpr *first, const FeExpr *second,
                        FeDecl *function, int winners) {
  if (!first)
    return;
  cache().push_front(CacheEntry{op, keyOf(*first), second != nullptr,
                                second ? keyOf(*second) : OperandKey{}, function, winners});
}

void feOperatorCacheClear() { cache().clear(); }

bool feResolveOperatorCall(FeExpr *&holder, FeExpr *&objectCell, FeExprList &arguments) {
  if (!holder || !objectCell)
    return false;

  // Refers to the old operator node, which is still read until feStoreExpr puts the call in its
  // place.
  FeExpr &node = *holder;
  FeExpr *first = arguments.first ? arguments.first->node : nullptr;
  FeType *l = feReferent(objectCell->type);
  FeType *a = first ? feReferent(first->type) : nullptr;
  FeClassType *lc = l ? l->asClass() : nullptr;
  // Enumerations count only without a compatibility level. Leaving here applies no operand
  // conversion.
  if (!lc && !(a && a->asClass()) && (feCompatLevel() || (!isEnumType(l) && !isEnumType(a))))
    return false;
  FeIdent *op = node.operatorIdent();
  if (!op && node.operatorToken()) // the operator's name is the special name of its token
    op = feOperatorIdent(node.operatorToken());
  FeBinding *nonMembers = nullptr;
  FeBinding *members = nullptr;
  // A generated node gets no lookup: both sets stay null and only the built-in operator is
  // considered.
  if (!(node.flags & kFeExprGenerated)) {
    nonMembers = nonMemberSet(op);
    // Members come from the class of the first operand alone, so `1 + s` can find only non-member
    // functions.
    members = lc && op ? op->findOrdinary(lc) : nullptr;
    if (FeAmbiguityRecord *amb = members ? feAmbiguityOf(members) : nullptr)
      feReportAt(3111, node.position, members->nameText().c_str(), classText(amb->secondClass),
                 classText(members->decl ? members->decl->scope() : nullptr));
  }
  const bool someSet = holdsFunctions(nonMembers) || holdsFunctions(members);
  FeDecl *chosen = nullptr;
  int winners = 0;
  if (someSet) {
    // With the object in the list, argument positions match those of the candidates: object at 1,
    // second operand at 2. It has to come off again on a cache hit too.
    arguments.prepend(objectCell);
    const unsigned n = arguments.size();
    FeExpr *second = n == 2 ? arguments.first->next->node : nullptr;
    if (!(n <= 2 && feOperatorCacheFind(op, objectCell, second, &chosen, &winners))) {
      // Each call records its set as the one messages name, so with both sets present the member
      // set, added last, is named.
      if (holdsFunctions(nonMembers))
        feAddFunctionCandidates(nonMembers->decl, false, static_cast<int>(n));
      if (holdsFunctions(members)) {
        const uint8_t kind = node.kindCode();
        // For these two kinds the first argument is not split off as the object, so all N
        // arguments are matched against parameters.
        feAddFunctionCandidates(members->decl, kind != kNewKind && kind != kDeleteKind,
                                static_cast<int>(n));
      }
      feAddBuiltinCandidate(&node, static_cast<int>(n));
      chosen = feResolveOverload(
          &arguments, kResolveReport, 0, lc, false, members ? members->decl : nullptr,
          nonMembers ? nonMembers->decl : nullptr, node.scope, &node.position, nullptr, &winners);
      // A built-in win, an ambiguity or a failure leaves CHOSEN null and is worked out anew each
      // time. The key has room for two operands, so longer lists are not cached.
      if (n <= 2 && chosen)
        feOperatorCacheAdd(op, objectCell, second, chosen, winners);
    }
    // The object comes off the list again.
    FeExprLink *front = arguments.first;
    arguments.first = front->next;
    arguments.cursor = arguments.first;
    front->next = nullptr;
    std::unique_ptr<FeExprLink> gone(front);
    // One winner without a function is the built-in operator. Called without ranks,
    // convertOperands applies the conversions; if it cannot, the case becomes a failed match.
    if (winners == 1 && !chosen && !node.convertOperands())
      winners = 0;
  } else if (node.convertOperands()) {
    winners = 1;
  }
  // The node stays an operator if the built-in one won, if the choice was ambiguous, which is
  // already reported, or if there is no set of functions to call.
  if (!chosen && !(winners == 0 && someSet))
    return false;
  objectCell->flags &= ~kFeExprUsePending;
  if (arguments.first && arguments.first->node)
    arguments.first->node->flags &= ~kFeExprUsePending;
  FeScope *setScope = members && holdsFunctions(members) ? members->decl->scope()
                      : nonMembers                       ? nonMembers->scope()
                                                         : nullptr;
  FeExpr *call = buildCall(node, op, chosen, setScope, objectCell, arguments);
  feStoreExpr(holder, call);
  // A call with a chosen function was typed and marked checked in buildCall; this one was not.
  if (!chosen)
    holder->check(0x80, holder);
  return true;
}

bool feResolveAssignOperator(FeExpr *&holder, FeExpr *&left, FeExpr *&right) {
  if (!holder || !left || !right)
    return false;
  FeExprList list;
  list.append(right);
  return feResolveOperatorCall(holder, left, list);
}

bool feTryUnaryOperatorFunction(FeExpr *&holder, FeExpr *&operand) {
  if (!holder || !operand || !operand->type)
    return false;
  // The empty list grows to one argument once the object is prepended, which is how a unary use is
  // recognised.
  FeExprList none;
  return feResolveOperatorCall(holder, operand, none);
}

} // namespace orx::fe
