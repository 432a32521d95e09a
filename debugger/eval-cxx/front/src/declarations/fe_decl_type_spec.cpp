// Type-specifier sequences: qualifiers, keyword types, type names, class heads and enumerations
// into one specifier record, with the conflicts between them.
#include "fe/fe_decl_spec.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

// Collects type specifiers one by one into a record that comes into being with the first accepted
// one. feParseTypeSpecifiers chooses a branch by token kind and, under the sequence flag, repeats
// until a token is refused. feParseSimpleTypeSpecifier handles keywords and names and asks
// feCheckTypeSpecifierConflict whether there is still room for them. Base, size and sign keywords
// have slots of their own, so `unsigned int` and `int unsigned` fill the record alike. Tokens
// written in during repair are linked before a given token and marked as generated, without moving
// the cursor.
FeToken *feInsertTokenBefore(FeToken *at, FeToken *token) {
  feTraceSideEffect();
  token->prev = at->prev;
  token->next = at;
  if (at->prev)
    at->prev->next = token;
  at->prev = token;
  token->mark |= FeToken::kGenerated;
  return token;
}

// Returned by reference so that callers can change the setting. While it is false, a second `long`
// conflicts with the first.
bool &feLongLongAllowed() {
  static bool allowed = true;
  return allowed;
}

namespace {

// Zero means "not a qualifier", which feParseTypeSpecifiers uses to pass on to its other branches.
uint32_t qualifierBit(int kind) {
  switch (kind) {
  case 69:
    return kFeSpecConst;
  case 80:
    return kFeSpecVolatile;
  case 81:
    return kFeSpecUnaligned;
  case 111:
    return kFeSpecPacked;
  default:
    return 0;
  }
}

} // namespace

// True means there is room. A type already in the record conflicts with whatever follows;
// otherwise only the given slot counts, so `unsigned int` passes because the base slot is empty. A
// type name comes without a slot and conflicts with any keyword, as in `int Foo`. On a conflict
// the cursor moves to `mark`.
bool feCheckTypeSpecifierConflict(FeDeclSpec *record, const uint8_t *slot, const char *newText,
                                  FeToken *&mark, bool repair) {
  FeScope *scope = feParserContext().currentScope;
  std::string existing;
  if (record->type) {
    existing = record->typedefDecl ? record->typedefDecl->printName(false, scope)
                                   : record->type->declText(nullptr, scope);
  } else if (slot) {
    if (*slot)
      existing = feKindSpelling(*slot);
  } else {
    const uint8_t first = record->baseKeyword   ? record->baseKeyword
                          : record->sizeKeyword ? record->sizeKeyword
                                                : record->signKeyword;
    if (first)
      existing = feKindSpelling(first);
  }
  if (existing.empty())
    return true;
  feSetCurrentToken(mark);
  // If a type was the last thing read and a keyword follows, a forgotten semicolon is assumed. It
  // is reported, a generated one is put before the keyword, and both the cursor and the caller's
  // `mark` move to it, so the declaration ends there and the keyword can begin the next one.
  if ((record->flags & kFeSpecTypeDefined) && repair) {
    feReportAtToken(3230, feKindSpelling(207).c_str(), mark->text().c_str());
    FeTokenList &list = *feParserContext().tokens;
    mark = feInsertTokenBefore(list.cursor, feCreateToken(list, 207, nullptr, false));
    list.cursor = mark;
  } else {
    fePendMessageText(3235, newText, existing.c_str());
  }
  return false;
}

// Takes one specifier at most and returns whether it did. The record is created only on
// acceptance, so a refused token leaves a null *record null.
bool feParseSimpleTypeSpecifier(FeDeclSpec **record, uint16_t flags, int messageNo) {
  FeToken *mark = feCurrentToken();
  bool accepted = false;
  if (mark->mark & kFeTokNoTypeSpecifier) {
    if (messageNo)
      fePendMessage(3090, messageNo);
    return false;
  }
  const int k = mark->kind;
  bool typeNamePath = false;
  bool global = false;
  FeDeclSpec *r = *record;
  // After `typedef unsigned short` this keyword is the name being declared, not another type, so
  // it is left unread for feParseSimpleDeclaration.
  const bool wcharTypedefName = k == 61 && r && (r->flags & kFeSpecTypedef) &&
                                (r->baseKeyword || r->sizeKeyword || r->signKeyword);
  if ((k == 54 || k == 55 || k == 56 || k == 57 || k == 65 || k == 61) && !wcharTypedefName) {
    if (!r ||
        feCheckTypeSpecifierConflict(r, &r->baseKeyword, feKindSpelling(k).c_str(), mark, true)) {
      r = feEnsureDeclSpec(record);
      r->flags &= ~kFeSpecTypeDefined;
      r->baseKeyword = static_cast<uint8_t>(k);
      feAdvanceToken();
      accepted = true;
    }
  } else if (k == 58 || k == 59 || k == 60 || k == 62) {
    // The check runs on a copy so that a second `long` can pass. The first stores 58; the second
    // finds 58, clears the copy, passes and stores 59. A third finds 59, which is not let through,
    // and conflicts.
    uint8_t copy = r ? r->sizeKeyword : 0;
    const bool twoLongs = feLongLongAllowed() && copy == 58 && k == 58 &&
                          (r->baseKeyword == 0 || r->baseKeyword == 57);
    if (twoLongs)
      copy = 0;
    if (!r || feCheckTypeSpecifierConflict(r, &copy, feKindSpelling(k).c_str(), mark, true)) {
      r = feEnsureDeclSpec(record);
      r->sizeKeyword = twoLongs ? 59 : static_cast<uint8_t>(k);
      r->flags &= ~kFeSpecTypeDefined;
      feAdvanceToken();
      accepted = true;
    }
  } else if (k == 63 || k == 64) {
    if (!r ||
        feCheckTypeSpecifierConflict(r, &r->signKeyword, feKindSpelling(k).c_str(), mark, true)) {
      r = feEnsureDeclSpec(record);
      r->signKeyword = static_cast<uint8_t>(k);
      r->flags &= ~kFeSpecTypeDefined;
      feAdvanceToken();
      accepted = true;
    }
  } else if (k == 6 && mark->next && mark->next->kind == 214) {
    typeNamePath = true; // the type token qualifies the name after it
  } else if (k == 6) {
    r = feEnsureDeclSpec(record);
    r->type = feTypeTokenValue(mark);
    r->flags |= kFeSpecTypeDefined;
    if (r->type && r->type->isClass())
      r->position = feTokenPosition(*mark);
    feAdvanceToken();
    accepted = r->type != nullptr;
  } else if (k == 214) {
    global = true;
    typeNamePath = true;
  } else if (k == kFeIdentifier) {
    typeNamePath = true;
  }
  // In `int ::x` the `::` belongs to the declarator. The mark makes the next round of the sequence
  // refuse it instead of reading `::x` as a second type.
  if (accepted && feCurrentToken()->kind == 214)
    feCurrentToken()->mark |= kFeTokNoTypeSpecifier;
  // The second try passes over names on purpose, so that in `T x` the T can be left to the
  // declarator parser.
  if (typeNamePath && !(flags & kFeSpecFlagSecondTry)) {
    FeToken *nameStart = feCurrentToken();
    FeBinding *diagnose = nullptr;
    FeClassType *qualifier = nullptr;
    FeBinding *b = feParseTypeName(false, &diagnose, &qualifier, messageNo);
    // feParseTypeName was given the number and has dealt with it, so it must not be offered again
    // below.
    messageNo = 0;
    // All qualifiers have been read by now, so a `::` at this point follows a type that cannot
    // qualify anything, and the name is refused.
    if (b && feCurrentToken()->kind == 214) {
      FeToken *name = feCurrentToken()->prev;
      const std::string text = name ? name->text() : std::string();
      fePendMessageText(3205, text.c_str(), feKindSpelling(68).c_str(),
                        feKindSpelling(214).c_str());
      b = nullptr;
      feSetCurrentToken(nameStart);
    }
    if (b && b->decl) {
      FeDecl *d = b->decl;
      FeScope *scope = feParserContext().currentScope;
      const std::string text = d->printName(false, scope);
      FeToken *after = feCurrentToken();
      // The cursor waits on the name during the check so that a conflict message belongs to it,
      // and moves behind the name only once the type is taken.
      feSetCurrentToken(nameStart);
      if (!r || feCheckTypeSpecifierConflict(r, nullptr, text.c_str(), mark, false)) {
        feSetCurrentToken(after);
        r = feEnsureDeclSpec(record);
        r->qualifyingClass = qualifier;
        r->namingDecl = d;
        r->position = feTokenPosition(*nameStart);
        if (d->flags & 0x80000)
          r->flags |= kFeSpecTypeFlag80000;
        FeType *t = d->type;
        // An array without a bound behind a flag 0x4000 declaration gives a newly built array type
        // for each use, so this use does not share the declaration's own type object. typedefDecl
        // is not set in that case.
        if (t && t->isArray() && static_cast<FeArrayType *>(t)->bound < 0 && (d->flags & 0x4000))
          t = FeType::arrayOf(t->arrayElement());
        else if (d->flags & 0x14000)
          r->typedefDecl = d;
        r->type = t;
        r->flags &= ~kFeSpecTypeDefined;
        r->diagnoseEntry = diagnose;
        accepted = true;
        if (!qualifier && !global)
          feNoteClassScopeUse(b, scope);
      }
    }
  }
  if (!accepted) {
    if (messageNo)
      fePendMessage(3090, messageNo);
    // A second try refuses names that a normal reading would take, so it must not leave a mark
    // that blocks such a reading later.
    if (!(flags & kFeSpecFlagSecondTry))
      feCurrentToken()->mark |= kFeTokNoTypeSpecifier;
  }
  return accepted;
}

// Returns whether anything was read. messageNo is offered only if nothing was: the first accepted
// specifier sets it to 0, so the token that ends a sequence is not reported as an error.
bool feParseTypeSpecifiers(uint8_t access, FeDeclSpec **record, uint8_t objectModel, uint16_t flags,
                           int messageNo) {
  bool consumed = false;
  for (bool again = true; again;) {
    again = false;
    const int k = feCurrentToken()->kind;
    bool ok = false;
    if (const uint32_t bit = qualifierBit(k)) {
      FeDeclSpec *r = feEnsureDeclSpec(record);
      FeToken *t = feCurrentToken();
      // The same tokens may be read again after a rewind; the mark on the token keeps a repeated
      // qualifier from being reported each time.
      if ((r->flags & bit) && !(t->mark & kFeTokReported)) {
        t->mark |= kFeTokReported;
        feReportAtToken(3153, feKindSpelling(k).c_str());
      }
      r->flags = (r->flags | bit) & ~kFeSpecTypeDefined;
      feAdvanceToken();
      ok = true;
    } else if (k == 126) {
      FeDeclSpec *r = feEnsureDeclSpec(record);
      if (feInfoSwitch(kFeSwitchRedundantKeyword))
        feReportAtToken(3700, "_Seg16", nullptr, nullptr, 0);
      r->flags = (r->flags | kFeSpecNoEffect) & ~kFeSpecTypeDefined;
      feAdvanceToken();
      ok = true;
    } else if (k == 68 || k == 76 || k == 78 || k == 94) {
      // A second try does not read class heads again, so such a token ends the sequence there.
      if (!(flags & kFeSpecFlagSecondTry) &&
          feParseClassHead(record, access, nullptr, objectModel, flags)) {
        (*record)->flags |= kFeSpecClassSpecifier;
        ok = true;
      }
    } else if (k == 70) {
      ok = feParseEnumSpecifier(record, access, flags);
    } else {
      ok = feParseSimpleTypeSpecifier(record, flags, messageNo);
      if (ok && *record && ((*record)->flags & kFeSpecPacked))
        feReportAtToken(3479);
      if (!ok)
        messageNo = 0; // the simple specifier offered it already
    }
    if (ok) {
      messageNo = 0;
      consumed = true;
      // Without the sequence flag a call reads a single specifier and leaves the rest to the
      // caller.
      again = flags & kFeSpecFlagSequence;
    }
  }
  if (!consumed && messageNo)
    fePendMessage(3090, messageNo);
  return consumed;
}

} // namespace orx::fe
