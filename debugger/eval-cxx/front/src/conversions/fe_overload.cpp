// Overload resolution: the candidate list, the ranking of each argument of each candidate and the
// choice of the single best function, with the messages of a failed choice.
#include "fe/fe_overload.h"

#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_operand_conversion.h"
#include "fe/fe_scope.h"
#include "fe/fe_special_names.h"
#include "fe/fe_type.h"

#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Chooses the best function for a set of arguments from a shared list of candidates. Callers add
// candidates with feAddFunctionCandidates and feAddBuiltinCandidate; feResolveOverload then takes
// the list, ranks every candidate, compares them position by position, breaks ties, reports a
// failed choice and frees the list. Higher ranks are better and 0 means impossible; position 0 is
// the implicit object and the arguments start at 1. kViable marks a candidate that can take the
// arguments, kRunning one that has not lost yet.
constexpr int kOperatorNew = 203;
constexpr int kOperatorNewArray = 215;
constexpr int kOperatorAssign = 173;
constexpr uint32_t kRankFlags = kFeConvReferenceInit | kFeConvCopyMayGo;
constexpr uint32_t kObjectQualifiers = kFeKindConst | kFeKindVolatile | kFeKindUnaligned;

// HEAD owns the candidates waiting for a resolution. SET and N come from the latest
// feAddFunctionCandidates call and serve only the messages.
struct ResolutionState {
  FeOverloadCandidate *head = nullptr;
  FeDecl *set = nullptr;
  int n = 0;
};

ResolutionState &state() {
  static ResolutionState s;
  return s;
}

// Takes ownership. Insertion is at the front, so the list runs from the last candidate added to
// the first.
void push(FeOverloadCandidate *c) {
  c->next = state().head;
  state().head = c;
}

bool frontEndDeclared(const FeDecl *d) { return d->flags & kFeDeclImplicit; }

bool isNonStaticMember(const FeDecl *d) {
  return d->scope() && d->scope()->isClassScope() && d->storageClass() != kFeStatic;
}

// How many arguments FN takes at least.
int leastArguments(const FeFunctionType &fn) {
  // Stops at the first default: `f(int, int = 0)` gives 1.
  int least = 0;
  while (least < static_cast<int>(fn.params.size()) && !fn.params[least].hasDefault())
    ++least;
  return least;
}

// kViable and the ranks stay, because comparePosition still measures others against them and
// reportNoMatch lists beaten candidates.
void drop(FeOverloadCandidate &c) { c.flags &= ~(FeOverloadCandidate::kRunning); }

// The implicit object's rank: 18, lowered to 17 for a qualifier the function adds; 0 when the
// object has a qualifier the function lacks.
int objectRank(uint8_t objectQuals, uint8_t functionQuals, bool ignoreObjectQualifiers) {
  int rank = 18;
  // Const is handled first, so the rank never falls below 17: for a plain object and a `const
  // volatile` function, const lowers 18 to 17 and volatile then leaves it.
  for (uint8_t q : {uint8_t{kFeKindConst}, uint8_t{kFeKindVolatile}, uint8_t{kFeKindUnaligned}}) {
    if ((objectQuals & q) && !ignoreObjectQualifiers) {
      if (!(functionQuals & q))
        return 0;
      continue;
    }
    if (!(functionQuals & q))
      continue;
    if (q == kFeKindConst)
      --rank;
    else if (rank == 18)
      rank = 17;
  }
  return rank;
}

// The rank of the first argument standing for the object of a member operator: its address
// converted to a pointer to the member's class, qualified like the member function.
int objectArgumentRank(FeOverloadCandidate &c, const FeFunctionType &fn, FeExpr *&argument,
                       uint32_t mode) {
  auto *cls = dynamic_cast<FeClassType *>(c.function->scope());
  if (!cls || !argument || !argument->type)
    return 0;
  FeType *object = cls;
  if (fn.qualifiers & kObjectQualifiers)
    object = FeType::qualifiedVariant(fn.qualifiers & kFeKindConst, fn.qualifiers & kFeKindVolatile,
                                      cls, nullptr, fn.qualifiers & kFeKindUnaligned);
  FeType *target = FeType::pointerTo(object, nullptr);
  c.targets[1] = target;
  // For the ranking, the argument carries the type of its own address, so the pointer rules on
  // base classes and qualifiers decide whether the object fits.
  FeTemporaryRetype retype(argument, FeType::pointerTo(argument->type, nullptr), nullptr);
  FeConvCandidates used;
  const int rank =
      target->implicitRank(mode | kRankFlags, argument, nullptr, false, nullptr, &used);
  if (!used.decls.empty())
    c.conversions[1] = used.decls.front();
  return rank;
}

// Ranks every argument of user candidate C; false when the candidate cannot take them.
bool rankArguments(FeOverloadCandidate &c, FeExprList *arguments, uint32_t mode) {
  auto *fn = static_cast<FeFunctionType *>(c.function->type);
  size_t param = 0;
  int i = 1;
  for (FeExprLink *l = arguments ? arguments->first : nullptr; l && i < c.count; l = l->next, ++i) {
    int rank = 0;
    if (c.flags & FeOverloadCandidate::kObjectFirst) {
      // Cleared at once so that only the first argument is treated as the object.
      c.flags &= ~FeOverloadCandidate::kObjectFirst;
      rank = objectArgumentRank(c, *fn, l->node, mode);
    } else if (param < fn->params.size()) {
      const FeParamEntry &p = fn->params[param++];
      c.targets[i] = p.type;
      if (l->node && l->node->type && p.type) {
        FeConvCandidates used;
        rank =
            p.type->implicitRank(mode | kRankFlags, l->node, p.typedefName, false, nullptr, &used);
        if (!used.decls.empty())
          c.conversions[i] = used.decls.front();
      }
      // Odd ranks up to 14 move to the next even one, 5 to 6 or 13 to 14. For a parameter, only an
      // odd rank above 14 can therefore end as a weak loss in comparePosition.
      if (rank % 2 && rank <= 14)
        ++rank;
    } else if (fn->varargs) {
      // An argument taken by the ellipsis gets 2, just below the 3 to 6 that comparePosition
      // treats as user-defined conversions. Without an ellipsis a surplus argument keeps 0 and
      // rules the function out.
      rank = 2;
    }
    c.ranks[i] = rank;
    if (rank <= 0)
      return false;
  }
  for (; param < fn->params.size(); ++param)
    if (!fn->params[param].hasDefault())
      return false;
  return true;
}

// Step 2: the ranks of every candidate; the survivors are viable.
void rankCandidates(FeOverloadCandidate *list, FeExprList *arguments, uint32_t mode,
                    FeType *objectType, bool ignoreObjectQualifiers) {
  const uint8_t objectQuals = objectType ? objectType->kindWord & kObjectQualifiers : 0;
  for (FeOverloadCandidate *c = list; c; c = c->next) {
    // -1 keeps a candidate out of the comparison at position 0; it stays for static members,
    // non-members and the built-in operator.
    c->ranks[0] = -1;
    c->targets[0] = nullptr;
    if (c->flags & FeOverloadCandidate::kBuiltin) {
      // Its argument ranks were filled when it was added, which happens only if the operator can
      // take the operands.
      c->flags |= FeOverloadCandidate::kViable;
      continue;
    }
    auto *fn = static_cast<FeFunctionType *>(c->function->type);
    if (objectType && isNonStaticMember(c->function)) {
      c->ranks[0] = objectRank(objectQuals, fn->qualifiers, ignoreObjectQualifiers);
      if (!c->ranks[0]) {
        drop(*c);
        continue;
      }
    }
    if (!rankArguments(*c, arguments, mode)) {
      drop(*c);
      continue;
    }
    c->flags |= FeOverloadCandidate::kViable;
  }
}

bool running(const FeOverloadCandidate &c) { return c.flags & FeOverloadCandidate::kRunning; }
bool isUser(const FeOverloadCandidate &c) { return !(c.flags & FeOverloadCandidate::kBuiltin); }

// The class a conversion target designates for the derived-class preference, or null.
FeClassType *preferenceClass(FeType *target) {
  if (!target)
    return nullptr;
  target = target->unqualified();
  if (target->isPointer() || target->isReference())
    target = static_cast<FeDerivedType *>(target)->base->unqualified();
  else if (target->isMemberPointer())
    return static_cast<FeMemberPointerType *>(target)->cls;
  return target->asClass();
}

// Of two candidates in the running whose targets at J are classes, the one converting to the
// less derived class leaves.
void preferDerived(FeOverloadCandidate *list, int j) {
  for (FeOverloadCandidate *a = list; a; a = a->next) {
    if (!running(*a) || !isUser(*a))
      continue;
    for (FeOverloadCandidate *b = a->next; b && running(*a); b = b->next) {
      if (!running(*b) || !isUser(*b))
        continue;
      FeClassType *ca = preferenceClass(a->targets[j]);
      FeClassType *cb = preferenceClass(b->targets[j]);
      if (!ca || !cb || ca == cb)
        continue;
      // With D derived from B and an argument pointing to a class derived from D, `f(D *)` stays
      // and `f(B *)` leaves. Candidates with unrelated classes both stay.
      if (ca->findBasePath(cb))
        drop(*b);
      else if (cb->findBasePath(ca))
        drop(*a);
    }
  }
}

// Step 3 at position J; answers whether its best rank is a user-defined conversion.
bool comparePosition(FeOverloadCandidate *list, int j) {
  // The best rank is sought among all viable candidates, even those beaten at an earlier position.
  // With ranks 18, 14 against 14, 18 each loses once and nobody wins.
  int best = -1;
  for (const FeOverloadCandidate *c = list; c; c = c->next)
    if ((c->flags & FeOverloadCandidate::kViable) && c->ranks[j] > best)
      best = c->ranks[j];
  bool weakerUserConversion = false;
  for (FeOverloadCandidate *c = list; c; c = c->next) {
    const int r = c->ranks[j];
    if (!running(*c) || r == -1 || r >= best)
      continue;
    // An odd rank just below the best is a weak loss, not a defeat. A const member function on a
    // non-const object has 17 against 18 and stays in the running, marked weak.
    if (r % 2 && best == r + 1)
      c->flags |= FeOverloadCandidate::kWeak;
    else if (best == 6 && r == 4)
      weakerUserConversion = true;
    else
      drop(*c);
  }
  // Only these ranks are refined by the class hierarchy; elsewhere equal ranks stay tied.
  if (best == 10 || best == 9)
    preferDerived(list, j);
  // A 4 loses to a 6 only when another function reached the 6 through the same conversion
  // function. With different conversion functions neither is better, so both stay and the call may
  // end up ambiguous.
  if (best == 6 && weakerUserConversion) {
    for (FeOverloadCandidate *c = list; c; c = c->next) {
      if (!running(*c) || !isUser(*c) || c->ranks[j] != 4)
        continue;
      for (const FeOverloadCandidate *o = list; o; o = o->next)
        if (o != c && isUser(*o) && o->ranks[j] == 6 && o->conversions[j] == c->conversions[j]) {
          drop(*c);
          break;
        }
    }
  }
  return best >= 3 && best <= 6;
}

// Step 4: the winners in list order; weak ones count only before the first one that is not.
std::vector<FeOverloadCandidate *> countWinners(FeOverloadCandidate *list) {
  std::vector<FeOverloadCandidate *> winners;
  bool strongSeen = false;
  for (FeOverloadCandidate *c = list; c; c = c->next) {
    if (!running(*c))
      continue;
    if (c->flags & FeOverloadCandidate::kWeak) {
      if (!strongSeen)
        winners.push_back(c);
      continue;
    }
    // The first strong candidate throws out the weak ones gathered so far: weak, strong, weak
    // leaves one winner, while a list of weak ones alone keeps them all.
    if (!strongSeen)
      winners.clear();
    strongSeen = true;
    winners.push_back(c);
  }
  return winners;
}

// Null means that there is no winner or that the built-in operator is the only one.
FeDecl *firstUser(const std::vector<FeOverloadCandidate *> &winners) {
  for (FeOverloadCandidate *c : winners)
    if (isUser(*c))
      return c->function;
  return nullptr;
}

bool firstParameterPointsToVolatile(const FeDecl *d) {
  const auto *fn = dynamic_cast<const FeFunctionType *>(d->type);
  if (!fn || fn->params.empty() || !fn->params[0].type)
    return false;
  FeType *p = fn->params[0].type->unqualified();
  if (!p->isPointer() && !p->isReference())
    return false;
  return static_cast<FeDerivedType *>(p)->base->kindWord & kFeKindVolatile;
}

// Steps 5 and 6: the tie-breaks between user-declared and front-end-declared winners.
void breakTies(std::vector<FeOverloadCandidate *> &winners, FeDecl *&chosen) {
  bool user = false;
  bool made = false;
  for (FeOverloadCandidate *c : winners)
    if (isUser(*c))
      (frontEndDeclared(c->function) ? made : user) = true;
  const int kind = chosen ? feOperatorKind(chosen->ident) : 0;
  // For these two operators a user's declaration displaces the front end's own, so the implicit
  // winners go before ambiguity is judged. The choice is made again because it may have been one
  // of them.
  if (winners.size() > 1 && user && made && (kind == kOperatorNew || kind == kOperatorNewArray)) {
    std::erase_if(winners, [](FeOverloadCandidate *c) {
      if (!isUser(*c) || !frontEndDeclared(c->function))
        return false;
      drop(*c);
      return true;
    });
    chosen = firstUser(winners);
  }
  if (winners.size() == 2 && isUser(*winners[0]) && isUser(*winners[1]) &&
      frontEndDeclared(winners[0]->function) && frontEndDeclared(winners[1]->function)) {
    // Of two implicit functions, the first whose first parameter does not lead to a volatile type
    // is taken. Assigning WINNERS invalidates the loop's iterators, so the break has to follow; C
    // is a copy of the pointer and remains usable.
    for (FeOverloadCandidate *c : winners)
      if (!firstParameterPointsToVolatile(c->function)) {
        winners = {c};
        chosen = c->function;
        break;
      }
  }
}

const char *setName(const FeDecl *set) { return set ? set->printName() : ""; }

void reportCandidate(const FeOverloadCandidate &c, const FeSrcPos &at) {
  if (!isUser(c))
    feReportAt(3156, at);
  else
    feReportAt(3232, at, c.function->printName(true));
}

// The object's qualifiers as words, in the order const, volatile, __unaligned.
std::string qualifierWords(uint32_t kindWord) {
  std::string words;
  for (auto [bit, word] : {std::pair{uint32_t{kFeKindConst}, "const"},
                           std::pair{uint32_t{kFeKindVolatile}, "volatile"},
                           std::pair{uint32_t{kFeKindUnaligned}, "__unaligned"}})
    if (kindWord & bit)
      words += (words.empty() ? "" : " ") + std::string(word);
  return words;
}

void reportNoMatch(FeOverloadCandidate *list, FeDecl *set, int n, uint32_t reportFlags,
                   FeType *objectType, const FeSrcPos &at) {
  bool someViable = false;
  for (const FeOverloadCandidate *c = list; c; c = c->next)
    someViable = someViable || (c->flags & FeOverloadCandidate::kViable);
  // Viable candidates without a winner have beaten each other at different positions. Only those
  // that no other viable candidate surpasses are listed.
  if (someViable) {
    feReportAt(3231, at, setName(set));
    for (const FeOverloadCandidate *c = list; c; c = c->next)
      if ((c->flags & FeOverloadCandidate::kViable) && feCandidateUndominated(list, c, n))
        reportCandidate(*c, at);
    return;
  }
  if (reportFlags & kFeResolveNoPlainNoMatch)
    return;
  feReportAt(3070, at, setName(set));
  // A second message naming the qualifiers follows only for a qualified object, where they may be
  // what ruled the functions out.
  if (!objectType || !(objectType->kindWord & kObjectQualifiers))
    return;
  const std::string words = qualifierWords(objectType->kindWord);
  FeClassType *cls = objectType->unqualified()->asClass();
  if (cls && cls->tovClassInfo && set && feOperatorKind(set->ident) == kOperatorAssign &&
      (objectType->kindWord & kFeKindVolatile))
    feReportAt(3637, at, words.c_str(), feTypeTextVia(cls, nullptr));
  else
    feReportAt(3520, at, words.c_str(), setName(set));
}

} // namespace

// POSITIONS includes the implicit object, so it is one more than the number of arguments. Up to
// kInline the arrays lie inside the candidate, beyond that in zeroed heap blocks, and the three
// pointers hide the difference. As they may point into the object itself, it must stay at its
// address; the list therefore holds it by pointer.
FeOverloadCandidate::FeOverloadCandidate(FeDecl *fn, int positions, uint8_t initialFlags)
    : function(fn), flags(initialFlags), count(static_cast<uint16_t>(positions)) {
  if (positions <= kInline) {
    ranks = inlineRanks_.data();
    targets = inlineTargets_.data();
    conversions = inlineConversions_.data();
    return;
  }
  heapRanks_ = std::make_unique<int32_t[]>(positions);
  heapTargets_ = std::make_unique<FeType *[]>(positions);
  heapConversions_ = std::make_unique<FeDecl *[]>(positions);
  ranks = heapRanks_.get();
  targets = heapTargets_.get();
  conversions = heapConversions_.get();
}

// Null once feResolveOverload has taken the list, until new candidates are added.
FeOverloadCandidate *feCandidateList() { return state().head; }

// Adds to what is already pending, so several sets can compete in one resolution. Only the
// argument count is tested here; types are ranked later.
void feAddFunctionCandidates(FeDecl *set, bool objectIsArgument, int n) {
  state().set = set;
  state().n = n;
  // The object of a member operator fills no parameter: for `a + b` N is 2 and M is 1, which fits
  // `operator+(const T &)`, while the candidate still gets 3 positions.
  const int m = objectIsArgument ? n - 1 : n;
  for (FeDecl *d = set; d; d = d->nextDecl()) {
    const auto *fn = dynamic_cast<const FeFunctionType *>(d->type);
    if (!fn)
      continue;
    if (m < leastArguments(*fn) || (!fn->varargs && m > static_cast<int>(fn->params.size())))
      continue;
    push(new FeOverloadCandidate(d, n + 1,
                                 FeOverloadCandidate::kRunning |
                                     (objectIsArgument ? FeOverloadCandidate::kObjectFirst : 0)));
  }
}

void feAddBuiltinCandidate(FeExpr *operatorNode, int n) {
  auto *c = new FeOverloadCandidate(nullptr, n + 1,
                                    FeOverloadCandidate::kRunning | FeOverloadCandidate::kBuiltin);
  // The query may search conversion functions, so the pending list is set aside meanwhile and no
  // nested resolution can consume or extend it.
  const ResolutionState saved = state();
  state() = ResolutionState{};
  FeRankPair ranks;
  FeConversionDetail detail;
  // Passing ranks makes this a query that converts nothing. An operator with several readings
  // still becomes one candidate, ranked by the first of them.
  const bool takes = operatorNode && operatorNode->convertOperands(&ranks, &detail);
  state() = saved;
  if (!takes) {
    delete c;
    return;
  }
  // Ordered by position: 1 is the left operand, 2 the right. Position 0 is overwritten with -1
  // during ranking.
  const uint32_t words[] = {ranks.unused, ranks.left, ranks.right};
  FeDecl *functions[] = {nullptr, detail.left, detail.right};
  for (int i = 0; i <= n && i < 3; ++i) {
    c->ranks[i] = static_cast<int32_t>(words[i]);
    c->conversions[i] = functions[i];
  }
  push(c);
}

// Another viable candidate dominates if it is nowhere worse and somewhere better: 18, 14 dominates
// 14, 14, but 18, 10 and 10, 18 leave each other standing. Equal ranks do not dominate, and the
// implicit object is not compared.
bool feCandidateUndominated(const FeOverloadCandidate *list, const FeOverloadCandidate *candidate,
                            int n) {
  for (const FeOverloadCandidate *o = list; o; o = o->next) {
    if (o == candidate || !(o->flags & FeOverloadCandidate::kViable))
      continue;
    bool atLeast = true;
    bool better = false;
    for (int j = 1; j <= n && j < o->count && j < candidate->count; ++j) {
      atLeast = atLeast && o->ranks[j] >= candidate->ranks[j];
      better = better || o->ranks[j] > candidate->ranks[j];
    }
    if (atLeast && better)
      return false;
  }
  return true;
}

void feFreeCandidates(FeOverloadCandidate *list) {
  while (list) {
    FeOverloadCandidate *next = list->next;
    delete list;
    list = next;
  }
}

FeDecl *feResolveOverload(FeExprList *arguments, uint32_t reportFlags, uint32_t mode,
                          FeType *objectType, bool ignoreObjectQualifiers, FeDecl *, FeDecl *,
                          FeScope *, const FeSrcPos *position, bool *userConversion,
                          int *winnerCount) {
  // The list is taken over before any ranking, so an overload resolved while an argument is ranked
  // starts from an empty one. The copy keeps the set and count for the messages.
  ResolutionState taken = state();
  state().head = nullptr;
  FeOverloadCandidate *list = taken.head;
  rankCandidates(list, arguments, mode, objectType, ignoreObjectQualifiers);
  int positions = 1;
  for (const FeOverloadCandidate *c = list; c; c = c->next)
    positions = c->count > positions ? c->count : positions;
  bool user = false;
  // The call stands left of `||` so that it runs for every position; the other way round, the
  // first user-defined conversion would end the comparison.
  for (int j = 0; j < positions; ++j)
    user = comparePosition(list, j) || user;
  std::vector<FeOverloadCandidate *> winners = countWinners(list);
  FeDecl *chosen = firstUser(winners);
  breakTies(winners, chosen);
  // One position whose best rank is a user-defined conversion is enough to silence both messages
  // when the caller asks for it.
  const bool quiet = (reportFlags & kFeResolveQuietAfterUserConversion) && user;
  if (!quiet && position) {
    if (winners.empty() && (reportFlags & kFeResolveReportNoMatch))
      reportNoMatch(list, taken.set, taken.n, reportFlags, objectType, *position);
    if (winners.size() > 1 && (reportFlags & kFeResolveReportAmbiguity)) {
      feReportAt(3071, *position, setName(taken.set));
      for (FeOverloadCandidate *c : winners)
        reportCandidate(*c, *position);
    }
  }
  // The messages above still read the candidates. From here on only the size of WINNERS may be
  // used, as its pointers dangle; CHOSEN is a declaration and not part of the list.
  feFreeCandidates(list);
  if (userConversion)
    *userConversion = user;
  if (winnerCount)
    *winnerCount = static_cast<int>(winners.size());
  // A null result is explained by the winner count: 0 for no match, 1 for the built-in operator,
  // more for an ambiguity.
  return winners.size() > 1 ? nullptr : chosen;
}

} // namespace orx::fe
