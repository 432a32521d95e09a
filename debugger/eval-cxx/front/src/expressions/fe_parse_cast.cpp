// Casts, `sizeof(T)`, functional casts, `new` and `delete`.
#include "fe/fe_parse.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// Parses casts, sizeof of a type, functional casts, new and delete, working on the shared current
// token. On success a parser leaves that token just past what it read and returns a raw node for
// the caller to hold. On failure it returns null with the token back where it started, so another
// reading can be tried. The delete parser has no failing path and leaves the operand unread.
bool isTypeKeyword(int k) { return (k >= 54 && k <= 65 && k != 62) || k == 69 || k == 80; }

// A type-id was read but its `)` is missing: the furthest point the parse reached.
void pendClosingParenthesis() { fePendMessageText(3090, tokenSpelling(201, false).data()); }

} // namespace

FeExpr *feParseCast() {
  FeToken *open = feCurrentToken();
  feAdvanceToken();
  FeType *type = feParseTypeId();
  if (!type || feCurrentToken()->kind != 201) {
    if (type)
      pendClosingParenthesis();
    feSetCurrentToken(open);
    return nullptr;
  }
  feAdvanceToken();
  // A parenthesised type with no operand after it is not a cast, so the position goes back to the
  // parenthesis.
  FeExpr *operand = feParseExpression(3);
  if (!operand) {
    feSetCurrentToken(open);
    return nullptr;
  }
  auto n = std::make_unique<FeCastExpr>(feParserContext().currentScope, feTokenPosition(*open));
  n->target = type;
  feStoreExpr(n->operand, operand);
  return n.release();
}

FeExpr *feParseSizeofType() {
  FeToken *kw = feCurrentToken();
  feAdvanceToken();
  if (feCurrentToken()->kind != 200) {
    feSetCurrentToken(kw);
    return nullptr;
  }
  feAdvanceToken();
  FeType *type = feParseTypeId();
  if (!type || feCurrentToken()->kind != 201) {
    if (type)
      pendClosingParenthesis();
    feSetCurrentToken(kw);
    return nullptr;
  }
  feAdvanceToken();
  auto n = std::make_unique<FeSizeofTypeExpr>(feParserContext().currentScope, feTokenPosition(*kw));
  n->operandType = type;
  return n.release();
}

FeExpr *feParseFunctionalCast() {
  FeToken *start = feCurrentToken();
  const int k = start->kind;
  // Kinds 69 and 80 count as type keywords but cannot start this form, which leaves 54 to 65
  // without 62.
  if (!isTypeKeyword(k) || k == 69 || k == 80)
    return nullptr;
  feAdvanceToken();
  // The parenthesis must follow the first keyword directly, so a type spelled with two keywords is
  // turned down here.
  if (feCurrentToken()->kind != 200) {
    feSetCurrentToken(start);
    return nullptr;
  }
  auto n = std::make_unique<FeFunctionalCastExpr>(feParserContext().currentScope,
                                                  feTokenPosition(*start));
  n->target = feBuiltinTypeForToken(k);
  if (!feParseArgumentList(n->args, 201)) {
    feSetCurrentToken(start);
    return nullptr;
  }
  return n.release();
}

FeExpr *feParseNew(bool global) {
  FeToken *kw = feCurrentToken();
  feAdvanceToken();
  FeToken *typeStart = feCurrentToken();
  auto n = std::make_unique<FeNewExpr>(feParserContext().currentScope, feTokenPosition(*kw));
  bool placed = false;
  // A parenthesis here may open a placement list or the type itself. The list is tried first, and
  // an empty one ends the parse.
  if (feCurrentToken()->kind == 200) {
    if (feParseArgumentList(n->placement, 201)) {
      if (!n->placement.first) {
        fePendMessage(3673, 0);
        feSetCurrentToken(kw);
        return nullptr;
      }
      placed = true;
    } else {
      feSetCurrentToken(typeStart);
    }
  }
  FeType *type = nullptr;
  // In "new (T)" the T may first be read as a placement. Attempt 0 then finds no type after the
  // parenthesis, drops the placement and rewinds; attempt 1 reads "(T)" as the type. Without a
  // placement there is no second attempt.
  for (int attempt = 0; attempt < 2 && !type; ++attempt) {
    if (feCurrentToken()->kind == 200) {
      FeToken *open = feCurrentToken();
      feAdvanceToken();
      type = feParseTypeId();
      if (type && feCurrentToken()->kind == 201) {
        feAdvanceToken();
      } else {
        if (type)
          fePendMessageText(3090, tokenSpelling(201, false).data());
        type = nullptr;
        feSetCurrentToken(open);
      }
    } else {
      type = feParseTypeId(true);
    }
    if (!type && placed && attempt == 0) {
      // The parenthesis held the type, not a placement.
      n->placement.clear();
      feSetCurrentToken(typeStart);
      placed = false;
      continue;
    }
    break;
  }
  if (!type) {
    fePendMessage(3090, 3006);
    feSetCurrentToken(kw);
    return nullptr;
  }
  n->allocated = type;
  if (global)
    n->flags |= kFeGlobalForm;
  if (feCurrentToken()->kind == 200) {
    // Set even for empty parentheses, which keeps "new T()" distinct from "new T".
    n->hasInitializer = true;
    if (!feParseArgumentList(n->initializers, 201)) {
      feSetCurrentToken(kw);
      return nullptr;
    }
  }
  return n.release();
}

FeExpr *feParseDelete(bool global) {
  FeToken *kw = feCurrentToken();
  feAdvanceToken();
  bool array = false;
  if (feCurrentToken()->kind == 204) {
    FeToken *open = feCurrentToken();
    feAdvanceToken();
    if (feCurrentToken()->kind != 205) {
      // The old array-size form: the count is read and dropped.
      FeExpr *count = nullptr;
      // Storing the count and then null releases the parsed node; dropping the raw pointer would
      // leak it.
      feStoreExpr(count, feParseExpression(1));
      feStoreExpr(count, nullptr);
    }
    if (feCurrentToken()->kind == 205) {
      feAdvanceToken();
      array = true;
    } else {
      fePendMessageText(3090, tokenSpelling(205, false).data());
      // Without the closing bracket the position returns to the opening one, and the node is built
      // as the non-array form.
      feSetCurrentToken(open);
    }
  }
  auto n = std::make_unique<FeDeleteExpr>(feParserContext().currentScope, feTokenPosition(*kw));
  if (array)
    n->flags |= kFeDeleteArray;
  if (global)
    n->flags |= kFeGlobalForm;
  // Looks at the token after the keyword and any brackets, so this has to follow the bracket
  // handling.
  if (feCurrentToken()->mark & FeToken::kGenerated)
    n->flags |= kFeExprGenerated;
  return n.release();
}

} // namespace orx::fe
