// Settling a declaration's specifiers into one type: the arithmetic words, a type name, the
// qualifiers and `_Seg16`, with every combination that is not allowed reported and repaired.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_message_text.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

namespace {

// Turns a parsed specifier record into one type, reporting combinations that are not allowed and
// repairing the record so that later steps see a consistent one. feCheckDeclSpecifiers settles the
// arithmetic words first, then `_Seg16`, and adds the qualifiers last, because they must wrap the
// final type. Next to the type it tracks the typedef name that may still stand for it in printed
// texts; each step that changes the type also decides whether that name survives. The qualifier
// helpers work on any type and build new nodes rather than changing a given one.
constexpr uint32_t kQualBits = kFeKindConst | kFeKindVolatile | kFeKindUnaligned;
// Record flags that are enough to make the type int when no type word was written.
constexpr uint32_t kImplyInt = 0x03B001C8;
constexpr uint32_t kDeclDropsTypedef = 0x00010000; // of a typedef declaration's flags
constexpr uint32_t kDeclSignedType = 0x00020000;
constexpr uint8_t kInt = 57, kChar = 54, kDouble = 55, kLong = 58, kSigned = 63;

// Only a qualified node is asked for its bits. An array of const elements gives 0, as its
// qualifiers sit on the element.
uint32_t qualsOf(FeType *t) { return t->isQualified() ? t->kindWord & kQualBits : 0; }

FeType *variant(uint32_t quals, FeType *base, const FeDecl *naming) {
  return FeType::qualifiedVariant(quals & kFeKindConst, quals & kFeKindVolatile, base, naming,
                                  quals & kFeKindUnaligned);
}

// A new array of ELEMENT with OLD's bound.
FeArrayType *sameBoundArray(FeArrayType *old, FeType *element) {
  FeArrayType *a = FeType::arrayOf(element);
  a->bound = old->bound;
  // The bound expression is shared by count with the old array.
  feStoreCounted(a->boundExpr, old->boundExpr);
  return a;
}

std::string typeText(FeType *t) { return t ? t->declText() : ""; }

} // namespace

void FeType::applyQualifiers(FeType **type, const FeDecl **namingDecl, uint32_t quals) {
  FeType *t = *type;
  if (!t)
    return;
  quals &= kQualBits;
  if (t->isQualified()) {
    // The name survives only if nothing new is added. Adding const to a const type keeps it;
    // adding volatile clears it, because the typedef no longer describes the result.
    const uint32_t has = qualsOf(t);
    if (quals != (quals & has))
      *namingDecl = nullptr;
    *type = variant(has | quals, static_cast<FeDerivedType *>(t)->base, *namingDecl);
    return;
  }
  // Qualifiers on an array belong to its elements, so they are pushed down through every
  // dimension. The array is rebuilt only if the element type really changed.
  if (t->isArray()) {
    *namingDecl = nullptr;
    FeType *element = t->arrayElement();
    const FeDecl *none = nullptr;
    applyQualifiers(&element, &none, quals);
    if (element != t->arrayElement())
      *type = sameBoundArray(static_cast<FeArrayType *>(t), element);
    return;
  }
  // The typedef name moves inward: it now names the base of the new qualified node and no longer
  // the whole type.
  if (quals)
    *type = variant(quals, t, *namingDecl);
  *namingDecl = nullptr;
}

void FeType::applyQualifiersAt(FeType **type, uint32_t quals, const FeSrcPos &position) {
  feReportAt(3675, position);
  FeType *t = *type;
  if (!t)
    return;
  // Unlike in applyQualifiers, the new const and volatile replace those already there: a const int
  // given volatile becomes a volatile int.
  const uint32_t cv = quals & (kFeKindConst | kFeKindVolatile);
  if (t->isQualified()) {
    if (cv) {
      *type = variant(cv, static_cast<FeDerivedType *>(t)->base, nullptr);
      return;
    }
    t = *type = static_cast<FeDerivedType *>(t)->base;
  }
  if (t->isArray()) {
    FeType *element = t->arrayElement();
    applyQualifiersAt(&element, quals, position);
    if (element != t->arrayElement())
      *type = sameBoundArray(static_cast<FeArrayType *>(t), element);
    return;
  }
  if (cv)
    *type = variant(cv, t, nullptr);
}

FeType *FeType::seg16Variant(FeType *pointer) {
  // The argument must be a pointer or a qualified pointer, since the casts are not checked. Its
  // qualifiers are taken off, the pointer is rebuilt with the segment mark, and the qualifiers go
  // back on the outside.
  FeType *p = pointer->isQualified() ? static_cast<FeDerivedType *>(pointer)->base : pointer;
  auto *d = static_cast<FeDerivedType *>(p);
  FeType *seg = FeType::pointerTo(d->base, d->baseTypedef, true);
  if (!pointer->isQualified())
    return seg;
  return variant(qualsOf(pointer), seg, static_cast<FeDerivedType *>(pointer)->baseTypedef);
}

bool feDropTypedefName(const FeDecl *decl, FeScope *scope) {
  if (!decl || !(decl->flags & kDeclDropsTypedef))
    return false;
  // The nearest enclosing class decides: the name is kept only inside a class with key 104.
  // Without any class around, it is dropped.
  for (FeScope *s = scope; s; s = s->enclosing)
    if (FeClassType *cls = s->classType())
      return cls->classKey != 104;
  return true;
}

FeType *feCheckDeclSpecifiers(FeDeclSpec *rec, FeScope *scope, const FeSrcPos &pos) {
  if (!rec)
    return nullptr;
  // The flag is set before anything is reported, so another call with the same record returns the
  // settled type without repeating messages or adding qualifiers twice.
  if (rec->flags & kFeSpecChecked)
    return rec->type;
  rec->flags |= kFeSpecChecked;
  if (rec->diagnoseEntry && rec->diagnoseEntry->decl) {
    const FeDecl *named = rec->diagnoseEntry->decl;
    const std::string name = named->printName();
    const std::string designated = typeText(named->type);
    FeScope *holder = named->scope();
    const std::string where =
        holder && holder->classType() ? holder->classType()->declText() : std::string();
    feReportAt(3111, pos, name.c_str(), designated.c_str(), where.c_str());
  }
  // One message waits for the end of the type words: the last one found wins.
  int pending = 0;
  std::string pendA, pendB;
  auto pend = [&](std::string a, std::string b) {
    pending = 3025, pendA = std::move(a), pendB = std::move(b);
  };
  auto spell = [](int kind) { return feKindSpelling(kind); };
  const bool anyWord = rec->signKeyword || rec->sizeKeyword || rec->baseKeyword;
  if (rec->type) {
    // A type name beats arithmetic words. For `unsigned T` the missing base word becomes int,
    // message 3025 names int and T, the words are cleared and the type stays T.
    if (anyWord) {
      if (!rec->baseKeyword)
        rec->baseKeyword = kInt;
      const bool keepName = rec->typedefDecl && !feDropTypedefName(rec->typedefDecl, scope);
      pend(spell(rec->baseKeyword), keepName ? rec->typedefDecl->printName() : typeText(rec->type));
      rec->signKeyword = rec->sizeKeyword = rec->baseKeyword = 0;
    } else if (rec->typedefDecl && (rec->typedefDecl->flags & kDeclSignedType)) {
      rec->signKeyword = kSigned;
    }
  } else if (anyWord || rec->storageClass || (rec->flags & kImplyInt)) {
    // A storage class alone is enough: `static x;` has no type word, is marked as implied and
    // becomes int.
    if (!anyWord)
      rec->flags |= kFeSpecImpliedType;
    if (!rec->baseKeyword)
      rec->baseKeyword = kInt;
    const uint8_t base = rec->baseKeyword;
    // `long` goes with int and double, any other size only with int. So `long double` passes,
    // while `long char` is reported and settles as char.
    if (rec->sizeKeyword == kLong ? base != kInt && base != kDouble
                                  : rec->sizeKeyword && base != kInt) {
      pend(spell(rec->sizeKeyword), spell(base));
      rec->sizeKeyword = 0;
    }
    // A sign goes only with int and char: `signed double` is reported and becomes double. If the
    // size was refused too, this message replaces that one.
    if (rec->signKeyword && base != kInt && base != kChar) {
      pend(spell(rec->signKeyword), spell(base));
      rec->signKeyword = 0;
    }
    // Size keyword 62 takes part in the checks above but is handed on as 0, the same as no size at
    // all.
    rec->type = feBuiltinTypeForSpecifiers(
        rec->baseKeyword, rec->sizeKeyword == 62 ? 0 : rec->sizeKeyword, rec->signKeyword);
  }
  // This is skipped when another message already waits. The flag then stays set, and the pointer
  // test further down leaves the type alone.
  if (!pending && (rec->flags & kFeSpecSeg16Bit13) && rec->type && !rec->type->isPointer()) {
    pend("_Seg16", typeText(rec->type));
    rec->flags &= ~kFeSpecSeg16Bit13;
  }
  if (pending)
    feReportAt(pending, pos, pendA.c_str(), pendB.c_str());
  if ((rec->flags & kFeSpecExport) && (rec->flags & kFeSpecImport)) {
    feReportAt(3025, pos, feMessageText(3147), feMessageText(3148));
    rec->flags &= ~kFeSpecImport;
  }
  // This must come before the qualifiers are applied; otherwise the dropped name would be stored
  // in the qualified type.
  if (rec->typedefDecl && feDropTypedefName(rec->typedefDecl, scope))
    rec->typedefDecl = nullptr;
  if (rec->flags & kFeSpecSeg16Bit13) {
    if (!rec->type) {
      feReportAt(3090, pos, feMessageText(3006), "_Seg16");
      rec->flags &= ~kFeSpecSeg16Bit13;
    } else if (rec->type->isPointer() && !(rec->type->kindWord & kFeKindSeg16)) {
      rec->type = FeType::seg16Variant(rec->type);
    }
  }
  const uint32_t quals = (rec->flags & kFeSpecConst ? kFeKindConst : 0u) |
                         (rec->flags & kFeSpecVolatile ? kFeKindVolatile : 0u) |
                         (rec->flags & kFeSpecUnaligned ? kFeKindUnaligned : 0u);
  if (quals && rec->type) {
    // For `typedef int T; const T x;` T goes in as the name of int, the type becomes const with T
    // naming its base, and typedefDecl comes back null.
    const FeDecl *naming = rec->typedefDecl;
    FeType::applyQualifiers(&rec->type, &naming, quals);
    rec->typedefDecl = const_cast<FeDecl *>(naming);
  }
  if (rec->flags & kFeSpecPacked) {
    if (!(rec->flags & kFeSpecTypedef))
      feReportAt(3477, pos);
    else if (!rec->type || !rec->type->unqualified()->isClass())
      feReportAt(3479, pos);
  }
  if (rec->flags & kFeSpecTypedef) {
    // Only the first conflict is reported, in the order tested here, but all of these specifiers
    // are dropped.
    std::string first;
    if (rec->storageClass)
      first = spell(rec->storageClass);
    else if (rec->flags & kFeSpecInline)
      first = "inline";
    else if (rec->flags & kFeSpecVirtual)
      first = "virtual";
    else if (rec->flags & kFeSpecFriend)
      first = "friend";
    if (!first.empty())
      feReportAt(3025, pos, first.c_str(), "typedef");
    rec->storageClass = 0;
    rec->flags &= ~(kFeSpecInline | kFeSpecVirtual | kFeSpecFriend);
  }
  return rec->type;
}

} // namespace orx::fe
