// The expression parser and the parsers of casts and keyword forms.
#pragma once

#include "fe/fe_expr.h"

#include <cstdint>

namespace orx::fe {

class FeToken;
class FeType;

// Modes: 0 a full expression, 1 an assignment-expression, 2 a conditional-expression, 3 a
// cast-expression. Null on failure, with the current token where the call began and the error
// pending.
FeExpr *feParseExpression(uint8_t mode);
// The expression parser's state a parse depends on: its nesting and the height of the trees
// inner parses returned.
struct FeExpressionState {
  int depth;
  int innerHeight;
  bool operator==(const FeExpressionState &) const = default;
};
FeExpressionState feExpressionState();
void feSetInnerTreeHeight(int height);
// An opener, expressions separated by commas and TERMINATOR (a token kind) into LIST.
bool feParseArgumentList(FeExprList &list, int terminator);

// The current token and its movements (the list of the parser context).
FeToken *feCurrentToken();
void feAdvanceToken();
void feSetCurrentToken(FeToken *token);
FeSrcPos feTokenPosition(const FeToken &token);

// `(T) e` at `(`: null, with the current token unchanged, when no type-id follows.
FeExpr *feParseCast();
// `T(args)` for a simple type specifier: null when the tokens are not one.
FeExpr *feParseFunctionalCast();
// `sizeof(T)` at `sizeof`: null when no parenthesised type-id follows.
FeExpr *feParseSizeofType();
// `new` at `new` (GLOBAL after `::`): null, with the current token on `new`, when it fails.
FeExpr *feParseNew(bool global);
// `delete` or `delete []` at `delete`: the node without its operand (never null).
FeExpr *feParseDelete(bool global);

// A type-id at the current token: type specifiers and an abstract declarator; null (current
// token unchanged) when none starts here.
// A new-type-id (NEWTYPEID) has no function or parenthesised declarators: a `(` after it starts
// the initializer.
FeType *feParseTypeId(bool newTypeId = false);

// The operands that begin with `offsetof`, `va_start`, `va_arg`, `throw`, `dynamic_cast`,
// `typeid` or `__isQVDClass` (FEISKEYWORDFORMSTART tells those kinds): the node, or null with the
// current token unchanged and the error pending.
bool feIsKeywordFormStart(int kind);
FeExpr *feParseKeywordForm();

// One element of a brace initializer list: an expression, or a nested list.
struct FeLinkTree {
  FeLinkTree() = default;
  ~FeLinkTree();
  FeLinkTree(const FeLinkTree &) = delete;
  FeLinkTree &operator=(const FeLinkTree &) = delete;
  FeLinkTree *next = nullptr;
  FeLinkTree *nested = nullptr; // owned
  FeExprList expressions;
  uint8_t byte = 0;
  bool generated = false; // the element's first token was generated
};
// The elements after `{` up to (not including) the closing `}`; false, with HOLDER empty and the
// current token unchanged, when they cannot be read.
bool feParseInitializerList(FeLinkTree *&holder);
// Frees TREE with its nested lists and their expressions; TREE is left null.
void feFreeLinkTree(FeLinkTree *&tree);

// Deeper nesting than this fails as an unreadable operand.
inline constexpr int kFeMaxParseDepth = 256;
// An expression whose operators nest deeper than this (a long operator chain, say) fails the
// same way: the passes that walk the finished tree need no deeper recursion.
inline constexpr int kFeMaxTreeHeight = 1024;

} // namespace orx::fe
