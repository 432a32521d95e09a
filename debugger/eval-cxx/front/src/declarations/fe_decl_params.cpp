// Parameter declarations of a function declarator, with `(void)`, `...` and default arguments.
#include "fe/fe_declarator.h"

#include "fe/fe_decl_spec.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

namespace {

// Cuts the default argument after EQ out of the token list into D: the saved chain ends with a
// copy of the token that ended it, and the list reads `=` and that token.
void deferDefaultArgument(FeDeclarator &d, FeToken *eq) {
  feTraceSideEffect();
  FeParserContext &c = feParserContext();
  FeToken *first = feCurrentToken();
  // Moves the cursor to the token that ends the argument. Null means nothing stood after `=`, and
  // the list is left as it is.
  FeToken *last = feSkipDefaultArgument();
  if (!last)
    return; // nothing to save
  FeToken *end = feCurrentToken();
  // The scopes are kept with the tokens, as the argument is parsed later, when others are current.
  feStoreCounted(d.parseScope, c.currentScope);
  feStoreCounted(d.outerScope, c.currentScope ? c.currentScope->enclosing : nullptr);
  // The ending token stays in the live list, so the saved chain needs one of its own to stop at.
  // From `= f(1, 2), int b` the chain gets `f(1, 2),` and the list keeps `=, int b`.
  FeToken *copy = end->clone().release();
  first->prev = nullptr;
  last->next = copy;
  copy->prev = last;
  copy->next = nullptr;
  eq->next = end;
  end->prev = eq;
  d.savedTokens = first;
}

} // namespace

// True leaves the cursor after `...` or on the token that ended the list, which the caller has to
// check. An empty list gives false, since there is neither a specifier nor `...`.
bool feParseParameterList(FeFunctionPart *part, uint8_t objectModel) {
  uint16_t index = 0;
  for (;;) {
    FeDeclSpec *spec = nullptr;
    feParseDeclSpecifiers(&spec, 0, objectModel, kFeSpecFlagParameter, 3006);
    if (!spec) {
      if (feCurrentToken()->kind != 215)
        return false;
      part->flags |= kFePartEllipsis;
      feAdvanceToken();
      return true;
    }
    // `(void)` means no parameters, provided it comes first, has no declarator and carries no
    // other specifier. The type may be resolved already or still be the bare keyword 65.
    if (index == 0 && feCurrentToken()->kind == 201 &&
        ((spec->type && spec->type->isVoid()) ||
         (!spec->type && spec->baseKeyword == 65 && !spec->signKeyword && !spec->sizeKeyword &&
          !spec->storageClass && !(spec->flags & (kFeSpecConst | kFeSpecVolatile))))) {
      feReleaseDeclSpec(&spec);
      return true;
    }
    auto *d = new FeDeclarator;
    feRetain(d);
    part->params.push_back(d);
    d->specifiers = spec; // the holder's count moves into the record
    feParseDeclarator(&d->declarator, 1, nullptr, objectModel);
    // Parameters are numbered from 1.
    d->index = ++index;
    d->position = feTokenPosition(*feCurrentToken());
    if (feCurrentToken()->kind == 173) {
      FeScope *proto = feParserContext().currentScope;
      FeScope *outside = proto ? proto->enclosing : nullptr;
      FeClassType *cls = outside && outside->isClassScope() ? outside->classType() : nullptr;
      // Flag 0x20 limits this report to one per class.
      if (cls && cls->classKey == 104 && !(cls->classFlags & 0x20)) {
        feReportAtToken(3159, feMessageText(3127));
        cls->classFlags |= 0x20;
      }
      FeToken *eq = feCurrentToken();
      feAdvanceToken();
      // In a class the argument may name members declared further on, so its tokens are put aside;
      // elsewhere it is parsed at once.
      if (cls) {
        deferDefaultArgument(*d, eq);
      } else {
        d->defaultText = feParseDefaultArgument(&d->defaultArgument, false);
        if (!d->defaultArgument) {
          feSetCurrentToken(eq);
          return false;
        }
      }
    }
    // `...` is accepted right after a parameter, without a separator.
    if (feCurrentToken()->kind == 215) {
      part->flags |= kFePartEllipsis;
      feAdvanceToken();
      return true;
    }
    if (feCurrentToken()->kind != 177)
      return true;
    feAdvanceToken();
    if (feCurrentToken()->kind == 215) {
      part->flags |= kFePartEllipsis;
      feAdvanceToken();
      return true;
    }
  }
}

FeToken *feSkipDefaultArgument() {
  int depth = 0;
  FeToken *last = nullptr;
  for (;;) {
    FeToken *t = feCurrentToken();
    const int k = t->kind;
    // These stop the skip at any depth, so an unclosed parenthesis cannot carry it past the
    // declaration.
    if (k == kFeEndOfInput || k == 207)
      break;
    // A separator inside parentheses belongs to the argument: in `f(1, 2), int b` the first is
    // passed at depth 1, the second ends it at depth 0.
    if (depth == 0 && (k == 177 || k == 215))
      break;
    if (k == 201) {
      // With nothing open, this token closes the parameter list itself.
      if (depth == 0)
        break;
      --depth;
    } else if (k == 200) {
      ++depth;
    }
    last = t;
    feAdvanceToken();
  }
  return last;
}

const char *feParseDefaultArgument(FeExpr **expr, bool wantText) {
  FeToken *mark = feCurrentToken();
  feStoreExpr(*expr, feParseExpression(1));
  if (!*expr || !wantText)
    return nullptr;
  FeParserContext &c = feParserContext();
  // The text runs from the argument's first token to the one before the cursor, and feTextLookup
  // supplies the string that is returned.
  const std::string text =
      feTokenRangeText(*c.tokens, mark, feCurrentToken()->prev, false, -1, nullptr);
  return feTextLookup(text.c_str(), static_cast<int32_t>(text.size()), true)->text;
}

} // namespace orx::fe
