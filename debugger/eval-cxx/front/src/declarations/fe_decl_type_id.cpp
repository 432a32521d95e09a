// Type-ids, member declarators and simple declarations: specifiers and declarators combined.
#include "fe/fe_declarator.h"

#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

// Turns a specifier record plus a declarator into a type or a declared item. The parsers here read
// the specifiers first and then let the declarator build on the base type through apply(). All
// work on the token cursor shared through the parser context. feDeclareNextStatement drives
// feParseSimpleDeclaration, which declares the earlier declarators of a list itself and hands back
// the last one undeclared. When a reading fails, a pending message is left for the caller to flush
// or for a later success to cancel.
FeType *FeDeclarator::type() const {
  if (!specifiers)
    return nullptr;
  FeType *t = feCheckDeclSpecifiers(specifiers, feParserContext().currentScope, position);
  if (t && declarator)
    t = declarator->apply(t, specifiers->typedefDecl);
  return t;
}

// The type goes out through `type`; the return value is the typedef declaration behind the
// specifiers, and only when no declarator was applied, since `T *` no longer denotes what `T`
// names. A null `type` means there were no specifiers or they gave no type. The cursor is not put
// back here.
FeDecl *feParseTypeIdFull(FeType **type, uint8_t typeFlags, bool newType, bool conversion,
                          bool noNewClass, bool noClassDefinition, int messageNo,
                          FeDecl **namingDecl) {
  *type = nullptr;
  uint16_t flags = kFeSpecFlagSequence;
  if (noNewClass)
    flags |= kFeSpecFlagNoNewClass;
  if (noClassDefinition)
    flags |= kFeSpecFlagParameter;
  FeDeclSpec *spec = nullptr;
  feParseTypeSpecifiers(0, &spec, 0, flags, messageNo);
  if (!spec)
    return nullptr;
  if (namingDecl)
    *namingDecl = spec->namingDecl;
  // The order decides between overlapping requests: newType wins over conversion, and conversion
  // over bit 2 of typeFlags. With none of them the mode is 2.
  const uint8_t mode = newType ? 3 : conversion ? 4 : (typeFlags & 2) ? 5 : 2;
  FeAbstract *declarator = nullptr;
  feParseDeclarator(&declarator, mode, nullptr, 0);
  FeParserContext &c = feParserContext();
  FeType *t = feCheckDeclSpecifiers(spec, c.currentScope, feTokenPosition(*feCurrentToken()));
  FeDecl *second = nullptr;
  if (t && declarator) {
    t = declarator->apply(t, spec->typedefDecl);
    // A declarator that cannot be applied still yields a type, the 'i' builtin, so a null result
    // keeps its one meaning: no usable specifiers.
    if (!t)
      t = feBuiltinType('i');
  } else {
    second = spec->typedefDecl;
  }
  *type = t;
  feRelease(declarator);
  feReleaseDeclSpec(&spec);
  return second;
}

// Passes message number 0, so the specifier parser has no "expected" message to offer, which suits
// a caller that is only trying out a type-id. The cursor returns to the start when no type came
// out, and stays behind the type-id otherwise.
FeType *feParseTypeId(bool newTypeId) {
  FeToken *start = feCurrentToken();
  FeType *t = nullptr;
  feParseTypeIdFull(&t, 0, newTypeId, false, false, true, 0);
  if (!t)
    feSetCurrentToken(start);
  return t;
}

// A bit-field is found by looking past an optional name for kind 209. Without it the cursor goes
// back and feParseDeclarator reads the same tokens from the start. *part is cleared first, so it
// must be initialised on entry.
void feParseMemberDeclarator(FeAbstract **part, FeNamePart **namePart, uint8_t objectModel) {
  FeToken *start = feCurrentToken();
  feStoreCounted(*part, static_cast<FeAbstract *>(nullptr));
  FeIdent *name = nullptr;
  if (start->kind == kFeIdentifier) {
    name = static_cast<FeIdentToken *>(start)->ident();
    feAdvanceToken();
  }
  if (feCurrentToken()->kind == 209) {
    feAdvanceToken();
    FeExpr *width = nullptr;
    feStoreExpr(width, feParseExpression(2));
    if (!width) {
      fePendMessage(3278, 0);
    } else {
      width->check(0, width);
    }
    // For `n : 3` the part gets ident n and width 3; for `: 3` the ident is null. A width
    // expression without a type leaves *part null and rewinds.
    if (width && width->type) {
      auto *bf = new FeBitFieldPart(feTokenPosition(*start));
      bf->ident = name;
      bf->tokenOrdinal = start->serial;
      if (name && (start->mark & FeToken::kGenerated))
        bf->flags |= kFePartGenerated;
      FeType *wt = width->type->unqualified();
      // A width that is not an integral constant is reported, yet the part is still handed out,
      // with the width its constructor gave it.
      if ((width->flags & kFeExprConstant) && !(width->flags & kFeExprNotConstantExpr) &&
          (wt->kindWord & kFeKindIntegralMask))
        bf->width = width->integerValue();
      else
        feReportAt(3036, width->position);
      feStoreCounted(*part, static_cast<FeAbstract *>(bf));
    } else {
      feSetCurrentToken(start);
    }
    feStoreExpr(width, nullptr);
    return;
  }
  feSetCurrentToken(start);
  feParseDeclarator(part, 0, namePart, objectModel);
}

FeDeclStmt::FeDeclStmt(const FeSrcPos &p, FeScope *s) : position(p) { feStoreCounted(scope, s); }

FeDeclStmt::~FeDeclStmt() { feRelease(scope); }

FeDeclItem::~FeDeclItem() {
  feStoreExpr(initializer, nullptr);
  feRelease(declarator);
  feRelease(specifiers);
}

// The result says whether the cursor moved, not whether something was declared. A caller that
// loops can therefore stop at text the parser refuses, because a failed parse puts the cursor back
// at `before`.
bool feDeclareNextStatement() {
  const FeToken *before = feParserContext().tokens ? feParserContext().tokens->cursor : nullptr;
  FeDeclSpec *spec = nullptr;
  FeDeclItem *item = feParseSimpleDeclaration(&spec, false, 0, false);
  if (!item) {
    feFlushPendingMessage();
  } else {
    if (item->declarator)
      item->declare();
    feRelease(item);
  }
  feReleaseDeclSpec(&spec);
  return feParserContext().tokens && feParserContext().tokens->cursor != before;
}

bool feSkipStatementSeparators() {
  constexpr int kSemicolonKind = 207;
  FeTokenList *list = feParserContext().tokens;
  // list->cursor is read afresh each round because feAdvanceToken moves it. The function returns
  // false at the end of input and also when there is no token list.
  while (list && list->cursor &&
         (list->cursor->kind == kFeEndOfLine || list->cursor->kind == kSemicolonKind))
    feAdvanceToken();
  return list && list->cursor && list->cursor->kind != kFeEndOfInput;
}

// On success the item carries one reference for the caller to release, and the cursor rests on the
// semicolon, not past it. On null the cursor is back at the first token. *record stays with the
// caller in both cases, which is why feDeclareNextStatement releases it even after a failure.
FeDeclItem *feParseSimpleDeclaration(FeDeclSpec **record, bool skipDeclarators, uint8_t objectModel,
                                     bool inlineOnly) {
  FeParserContext &c = feParserContext();
  FeToken *start = feCurrentToken();
  const FeSrcPos startPos = feTokenPosition(*start);
  if (inlineOnly) {
    if (feCurrentToken()->kind == 73) {
      feEnsureDeclSpec(record)->flags |= kFeSpecInline;
      feAdvanceToken();
    }
  } else {
    feParseDeclSpecifiers(record, 0, objectModel, 0, 3006);
    if (!*record) {
      FeScope *s = c.currentScope;
      feSetCurrentToken(start);
      // Two identifiers in a row outside a class, as in `Foo bar`, point to an unknown type name,
      // so the message quotes the first of them.
      if (s && !s->isClassScope() && start->kind == kFeIdentifier && start->next &&
          start->next->kind == kFeIdentifier) {
        fePendMessageText(3320, start->text().c_str());
        feAdvancePendingMark();
      }
      return nullptr;
    }
  }
  FeAbstract *declarator = nullptr;
  FeNamePart *name = nullptr;
  if (!skipDeclarators)
    feParseDeclarator(&declarator, 0, &name, objectModel);
  FeDeclSpec *r = *record;
  const auto cleanup = [&]() {
    feRelease(declarator);
    feRelease(name);
  };
  if (!declarator && feCurrentToken()->kind != 207 &&
      ((r->type && (r->type->isClass() || r->type->isEnum()) && !(r->flags & 0x3)) ||
       r->typedefDecl)) {
    // Once more with names not taken as types: `T x` where T also names the declared thing.
    FeDeclSpec *kept = nullptr;
    // `kept` holds the first record alive while the second attempt builds its own. If that attempt
    // finds no specifiers or no declarator, both the record and the cursor return to the first
    // reading, so the messages below describe that one.
    feStoreCounted(kept, r);
    FeToken *after = feCurrentToken();
    feSetCurrentToken(start);
    feReleaseDeclSpec(record);
    feParseDeclSpecifiers(record, 0, objectModel, kFeSpecFlagSecondTry, 0);
    bool restored = false;
    if (!*record) {
      restored = true;
    } else {
      feParseDeclarator(&declarator, 0, &name, objectModel);
      restored = !declarator;
    }
    if (restored) {
      feStoreCounted(*record, kept);
      feSetCurrentToken(after);
    }
    feRelease(kept);
    r = *record;
  }
  if (declarator && name && (feCurrentToken()->kind == 209 || feCurrentToken()->kind == 202)) {
    fePendMessageText(3090, std::string(tokenSpelling(207, false)).c_str());
    cleanup();
    feSetCurrentToken(start);
    return nullptr;
  }
  if (!declarator) {
    // feParseSimpleTypeSpecifier leaves this keyword unread in `typedef unsigned short wchar_t;`,
    // where the size and sign slots are filled and the base slot is empty. The result is an item
    // without a declarator, so feDeclareNextStatement declares nothing for it.
    if (feCurrentToken()->kind == 61 && (r->flags & kFeSpecTypedef) && !r->baseKeyword) {
      FeToken *w = feCurrentToken();
      feAdvanceToken();
      if (feCurrentToken()->kind == 207) {
        auto *item = new FeDeclItem(startPos, c.currentScope);
        feRetain(item);
        feStoreCounted(item->specifiers, r);
        item->itemFlags |= FeDeclItem::kIgnoredWcharTypedef;
        cleanup();
        return item;
      }
      feSetCurrentToken(w);
    }
    if ((r->flags & (kFeSpecTypedef | kFeSpecClassSpecifier | 0x2)) &&
        feCurrentToken()->kind == 207) {
      auto *item = new FeDeclItem(startPos, c.currentScope);
      feRetain(item);
      feStoreCounted(item->specifiers, r);
      cleanup();
      return item;
    }
    if (r->flags & kFeSpecClassHead)
      fePendMessage(3263, 3012, std::string(tokenSpelling(207, false)).c_str());
    else
      fePendMessage(3090, 3012);
    cleanup();
    feSetCurrentToken(start);
    return nullptr;
  }
  auto *item = new FeDeclItem(startPos, c.currentScope);
  feRetain(item);
  feStoreCounted(item->specifiers, r);
  // With `int a, b;` the first pass declares `a` under kInList, the second stores `b` and leaves
  // the loop, and the caller declares `b`.
  for (;;) {
    feStoreCounted(item->declarator, declarator);
    if (feCurrentToken()->kind != 177 || skipDeclarators)
      break;
    item->itemFlags |= FeDeclItem::kInList;
    item->declare();
    item->itemFlags &= static_cast<uint8_t>(~FeDeclItem::kInList);
    // Must be cleared before the next parse: after `int a,;` a leftover `a` would look like a
    // complete last declarator, and the check below would accept the list.
    feStoreCounted(item->declarator, static_cast<FeAbstract *>(nullptr));
    feAdvanceToken();
    feParseDeclarator(&declarator, 0, &name, objectModel);
    if (!declarator)
      break;
  }
  bool failed = false;
  if (feCurrentToken()->kind == 207 && item->declarator) {
    feCancelPendingMessage();
  } else {
    failed = true;
    if (!item->declarator)
      fePendMessage(3090, 3012);
    else if (fePendingToken() != feCurrentToken())
      fePendMessageText(
          3263, std::string(tokenSpelling(207, false)).c_str(),
          std::string(tokenSpelling((item->declarator->flags & kFePartFunction) ? 202 : 177, false))
              .c_str());
  }
  cleanup();
  if (failed) {
    feRelease(item);
    feSetCurrentToken(start);
    return nullptr;
  }
  return item;
}

} // namespace orx::fe
