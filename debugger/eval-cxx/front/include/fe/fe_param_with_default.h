// The default argument a parameter of a function type carries.
#pragma once

namespace orx::fe {

class FeExpr;
class FeScope;
class FeToken;

// A parameter's default argument beyond its text: the expression (counted), the tokens of a default
// read later in a class body (owned) with the scope to read them in and that scope's enclosing
// scope (both counted). A copy is a clone: its own tokens, the counted objects shared and counted.
class FeParamWithDefault {
public:
  FeParamWithDefault() = default;
  FeParamWithDefault(const FeParamWithDefault &other);
  FeParamWithDefault(FeParamWithDefault &&other) noexcept;
  FeParamWithDefault &operator=(const FeParamWithDefault &other);
  FeParamWithDefault &operator=(FeParamWithDefault &&other) noexcept;
  ~FeParamWithDefault();

  FeExpr *expression() const { return expression_; }
  FeToken *tokens() const { return tokens_; }
  FeScope *parseScope() const { return parseScope_; }
  FeScope *outerScope() const { return outerScope_; }
  bool empty() const { return !expression_ && !tokens_; }

  void setExpression(FeExpr *expression);
  // Takes TOKENS over; counts the scopes.
  void setSavedTokens(FeToken *tokens, FeScope *parseScope, FeScope *outerScope);
  // Releases everything.
  void clear();

private:
  void track();
  void untrack();

  FeExpr *expression_ = nullptr;
  FeToken *tokens_ = nullptr;
  FeScope *parseScope_ = nullptr;
  FeScope *outerScope_ = nullptr;
};

// A class scope is going (classes are owned by their makers, not by counts): default arguments
// that are still to be read in it, or in a scope inside it, drop their tokens and scopes, since
// they can never be read.
void feDefaultArgumentsForgetScope(const FeScope *dying);

} // namespace orx::fe
