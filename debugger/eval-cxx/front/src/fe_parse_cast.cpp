// Casts, `sizeof(T)` and functional casts over the type-ids of built-in types.
#include "fe/fe_parse.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

bool isTypeKeyword(int k) { return (k >= 54 && k <= 65 && k != 62) || k == 69 || k == 80; }

// The class or enumeration type NAME names from the current scope outward; with ELABORATED
// (after `struct`, `class`, `union` or `enum`) an ordinary name does not hide it.
FeType *namedType(const FeToken &name, bool elaborated) {
  if (name.kind != kFeIdentifier)
    return nullptr;
  FeIdent *ident = static_cast<const FeIdentToken &>(name).ident();
  FeScope *scope = feParserContext().currentScope;
  if (!elaborated && ident->lookupOrdinaryOutward(scope))
    return nullptr; // a variable or function of that name
  FeBinding *b = ident->lookupTagOutward(scope);
  FeType *t = b && b->decl ? b->decl->type : nullptr;
  return t && (t->isClass() || t->isEnum()) ? t : nullptr;
}

// Built-in type specifiers and cv-qualifiers, or a class or enumeration name; null when none.
FeType *parseSpecifiers() {
  int typeKind = 0, sizeKind = 0, signKind = 0, longs = 0;
  bool isConst = false, isVolatile = false, any = false;
  FeType *named = nullptr;
  for (;;) {
    const int k = feCurrentToken()->kind;
    if (!named && !typeKind && !sizeKind && !signKind) {
      const bool elaborated = k == 68 || k == 70 || k == 76 || k == 78;
      FeToken *nameToken = elaborated ? feCurrentToken()->next : feCurrentToken();
      if (nameToken && (named = namedType(*nameToken, elaborated))) {
        if (elaborated)
          feAdvanceToken();
        feAdvanceToken();
        any = true;
        continue;
      }
    }
    if (!isTypeKeyword(k))
      break;
    any = true;
    if (k == 69)
      isConst = true;
    else if (k == 80)
      isVolatile = true;
    else if (k == 58)
      sizeKind = ++longs == 2 ? 59 : 58;
    else if (k == 59 || k == 60)
      sizeKind = k;
    else if (k == 63 || k == 64)
      signKind = k;
    else
      typeKind = k;
    feAdvanceToken();
  }
  if (!any || (!named && !typeKind && !sizeKind && !signKind))
    return nullptr;
  if (named && (typeKind || sizeKind || signKind))
    return nullptr; // a class name with built-in specifiers is no type
  FeType *t = named ? named : feBuiltinTypeForSpecifiers(typeKind, sizeKind, signKind);
  if (isConst || isVolatile)
    t = FeType::qualifiedVariant(isConst, isVolatile, t);
  return t;
}

} // namespace

FeType *feParseTypeId() {
  FeToken *start = feCurrentToken();
  FeType *t = parseSpecifiers();
  if (!t) {
    feSetCurrentToken(start);
    return nullptr;
  }
  for (;;) {
    const int k = feCurrentToken()->kind;
    if (k == 163) {
      t = FeType::pointerTo(t, nullptr);
    } else if (k == 170) {
      if (t->isReference())
        break;
      t = FeType::referenceTo(t);
    } else if ((k == 69 || k == 80) && t->isPointer()) {
      t = FeType::qualifiedVariant(k == 69, k == 80, t);
    } else {
      break;
    }
    feAdvanceToken();
  }
  return t;
}

FeExpr *feParseCast() {
  FeToken *open = feCurrentToken();
  feAdvanceToken();
  FeType *type = feParseTypeId();
  if (!type || feCurrentToken()->kind != 201) {
    feSetCurrentToken(open);
    return nullptr;
  }
  feAdvanceToken();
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
  if (!isTypeKeyword(k) || k == 69 || k == 80)
    return nullptr;
  feAdvanceToken();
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
      type = feParseTypeId();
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
      feStoreExpr(count, feParseExpression(1));
      feStoreExpr(count, nullptr);
    }
    if (feCurrentToken()->kind == 205) {
      feAdvanceToken();
      array = true;
    } else {
      fePendMessageText(3090, tokenSpelling(205, false).data());
      feSetCurrentToken(open);
    }
  }
  auto n = std::make_unique<FeDeleteExpr>(feParserContext().currentScope, feTokenPosition(*kw));
  if (array)
    n->flags |= kFeDeleteArray;
  if (global)
    n->flags |= kFeGlobalForm;
  if (feCurrentToken()->mark & FeToken::kGenerated)
    n->flags |= kFeExprGenerated;
  return n.release();
}

} // namespace orx::fe
