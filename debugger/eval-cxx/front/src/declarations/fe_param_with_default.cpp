// Default arguments of function-type parameters and their lifetime against the classes they are
// read in.
#include "fe/fe_param_with_default.h"

#include "fe/fe_expr.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"

#include <unordered_set>
#include <vector>

namespace orx::fe {
namespace {

// The defaults that hold a scope, so that a dying class can find them.
std::unordered_set<FeParamWithDefault *> &holdersOfScopes() {
  static std::unordered_set<FeParamWithDefault *> set;
  return set;
}

bool reaches(const FeScope *from, const FeScope *target) {
  for (const FeScope *s = from; s; s = s->enclosing)
    if (s == target)
      return true;
  return false;
}

} // namespace

FeParamWithDefault::FeParamWithDefault(const FeParamWithDefault &other) { *this = other; }

FeParamWithDefault::FeParamWithDefault(FeParamWithDefault &&other) noexcept {
  *this = std::move(other);
}

FeParamWithDefault &FeParamWithDefault::operator=(const FeParamWithDefault &other) {
  if (this == &other)
    return *this;
  clear();
  feStoreExpr(expression_, other.expression_);
  if (other.tokens_)
    setSavedTokens(feCloneTokenChain(other.tokens_), other.parseScope_, other.outerScope_);
  else if (other.parseScope_ || other.outerScope_)
    setSavedTokens(nullptr, other.parseScope_, other.outerScope_);
  return *this;
}

FeParamWithDefault &FeParamWithDefault::operator=(FeParamWithDefault &&other) noexcept {
  if (this == &other)
    return *this;
  clear();
  expression_ = other.expression_;
  tokens_ = other.tokens_;
  parseScope_ = other.parseScope_;
  outerScope_ = other.outerScope_;
  other.untrack();
  other.expression_ = nullptr;
  other.tokens_ = nullptr;
  other.parseScope_ = nullptr;
  other.outerScope_ = nullptr;
  track();
  return *this;
}

FeParamWithDefault::~FeParamWithDefault() { clear(); }

void FeParamWithDefault::setExpression(FeExpr *expression) { feStoreExpr(expression_, expression); }

void FeParamWithDefault::setSavedTokens(FeToken *tokens, FeScope *parseScope, FeScope *outerScope) {
  if (tokens_ != tokens)
    feFreeTokenChain(tokens_);
  tokens_ = tokens;
  feStoreCounted(parseScope_, parseScope);
  feStoreCounted(outerScope_, outerScope);
  track();
}

void FeParamWithDefault::clear() {
  untrack();
  feStoreExpr(expression_, nullptr);
  feFreeTokenChain(tokens_);
  tokens_ = nullptr;
  FeScope *parse = parseScope_;
  FeScope *outer = outerScope_;
  parseScope_ = nullptr;
  outerScope_ = nullptr;
  feRelease(parse);
  feRelease(outer);
}

void FeParamWithDefault::track() {
  if (parseScope_ || outerScope_)
    holdersOfScopes().insert(this);
  else
    untrack();
}

void FeParamWithDefault::untrack() { holdersOfScopes().erase(this); }

void feDefaultArgumentsForgetScope(const FeScope *dying) {
  std::vector<FeParamWithDefault *> affected;
  for (FeParamWithDefault *d : holdersOfScopes())
    if (reaches(d->parseScope(), dying) || reaches(d->outerScope(), dying))
      affected.push_back(d);
  for (FeParamWithDefault *d : affected) {
    // Scopes inside the class that others still hold must not reach it once it is gone.
    for (FeScope *s : {d->parseScope(), d->outerScope()})
      for (; s && s != dying; s = s->enclosing)
        if (s->enclosing == dying) {
          feStoreCounted(s->enclosing, static_cast<FeScope *>(nullptr));
          break;
        }
    d->setSavedTokens(nullptr, nullptr, nullptr);
  }
}

} // namespace orx::fe
