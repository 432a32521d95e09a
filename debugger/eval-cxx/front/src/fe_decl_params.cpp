// Parameter declarations of a function declarator, with `(void)`, `...` and default arguments.
#include "fe/fe_declarator.h"

#include "fe/fe_decl_spec.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

// True leaves the current token on whatever ended the list, normally the closing parenthesis,
// which is not consumed here. On false the parameters read so far stay in part.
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
    // A lone `void` counts only as the first parameter and directly before the closing
    // parenthesis, so `(void *p)` goes on to a declarator. Its specifiers are released here
    // because no FeDeclarator takes them over.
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
    // Indexes start at 1; index itself then holds the number of parameters read.
    d->index = ++index;
    d->position = feTokenPosition(*feCurrentToken());
    if (feCurrentToken()->kind == 173) {
      FeToken *eq = feCurrentToken();
      feAdvanceToken();
      d->defaultText = feParseDefaultArgument(&d->defaultArgument, false);
      if (!d->defaultArgument) {
        feSetCurrentToken(eq);
        return false;
      }
    }
    // An ellipsis may follow a parameter without a comma, as in `(int a...)`; the test after the
    // comma takes `(int a, ...)`.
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

// Steps over a default argument without parsing it and returns its last token, or null when there
// is none. In `f(1, 2), int b` the first comma is passed at depth 1 and the second, at depth 0,
// ends the walk.
FeToken *feSkipDefaultArgument() {
  int depth = 0;
  FeToken *last = nullptr;
  for (;;) {
    FeToken *t = feCurrentToken();
    const int k = t->kind;
    if (k == kFeEndOfInput || k == 207)
      break;
    if (depth == 0 && (k == 177 || k == 215))
      break;
    if (k == 201) {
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

// Success shows in *expr, not in the result, which is also null when no text was wanted.
const char *feParseDefaultArgument(FeExpr **expr, bool wantText) {
  FeToken *mark = feCurrentToken();
  feStoreExpr(*expr, feParseExpression(1));
  if (!*expr || !wantText)
    return nullptr;
  FeParserContext &c = feParserContext();
  const std::string text =
      feTokenRangeText(*c.tokens, mark, feCurrentToken()->prev, false, -1, nullptr);
  return feTextLookup(text.c_str(), static_cast<int32_t>(text.size()), true)->text;
}

} // namespace orx::fe
