// Least stand-ins until "C++ front end: overloads, assignments, class completion, templates,
// listing, files and the option parser" builds overload resolution: a candidate takes the
// arguments when each converts to its parameter (the parameters left over have defaults); the
// candidates that are best at every argument win, with no further tie-break and no message.
#include "fe/fe_overload.h"

#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_type.h"

#include <vector>

namespace orx::fe {
namespace {

struct Candidates {
  std::vector<FeDecl *> functions;
  int count = 0;
};

Candidates &candidates() {
  static Candidates list;
  return list;
}

// How many arguments FN takes at least and (without an ellipsis) at most.
bool takes(const FeFunctionType &fn, int m) {
  int least = 0;
  while (least < static_cast<int>(fn.params.size()) && !fn.params[least].defaultText)
    ++least;
  return m >= least && (fn.varargs || m <= static_cast<int>(fn.params.size()));
}

} // namespace

void feAddFunctionCandidates(FeDecl *set, bool objectIsArgument, int n) {
  Candidates &list = candidates();
  list.count = n;
  const int m = objectIsArgument ? n - 1 : n;
  for (FeDecl *d = set; d; d = d->nextDecl()) {
    const auto *fn = dynamic_cast<const FeFunctionType *>(d->type);
    if (fn && takes(*fn, m))
      list.functions.insert(list.functions.begin(), d);
  }
}

FeDecl *feResolveOverload(FeExprList *arguments, uint32_t, uint32_t mode, FeType *, bool, FeDecl *,
                          FeDecl *, FeScope *, const FeSrcPos *, bool *userConversion,
                          int *winners) {
  Candidates list;
  std::swap(list, candidates());
  struct Ranked {
    FeDecl *function;
    std::vector<int> ranks;
  };
  std::vector<Ranked> viable;
  for (FeDecl *d : list.functions) {
    auto *fn = static_cast<FeFunctionType *>(d->type);
    Ranked r{d, {}};
    size_t i = 0;
    bool ok = true;
    for (FeExprLink *l = arguments ? arguments->first : nullptr; l && ok; l = l->next, ++i) {
      int rank = 2; // matched by the ellipsis
      if (i < fn->params.size()) {
        const FeParamEntry &p = fn->params[i];
        rank = l->node && l->node->type && p.type
                   ? p.type->implicitRank(mode | kFeConvReferenceInit | kFeConvCopyMayGo, l->node,
                                          p.typedefName, false)
                   : 0;
        if (rank % 2 && rank <= 14)
          ++rank;
      }
      ok = rank > 0;
      r.ranks.push_back(rank);
    }
    if (ok)
      viable.push_back(std::move(r));
  }
  bool user = false;
  std::vector<bool> running(viable.size(), true);
  const size_t positions = viable.empty() ? 0 : viable.front().ranks.size();
  for (size_t j = 0; j < positions; ++j) {
    int best = 0;
    for (const Ranked &r : viable)
      best = r.ranks[j] > best ? r.ranks[j] : best;
    user = user || (best >= 3 && best <= 6);
    for (size_t k = 0; k < viable.size(); ++k)
      if (viable[k].ranks[j] < best)
        running[k] = false;
  }
  FeDecl *chosen = nullptr;
  int count = 0;
  for (size_t k = 0; k < viable.size(); ++k) {
    if (!running[k])
      continue;
    if (!count++)
      chosen = viable[k].function;
  }
  if (userConversion)
    *userConversion = user;
  if (winners)
    *winners = count;
  return chosen;
}

} // namespace orx::fe
