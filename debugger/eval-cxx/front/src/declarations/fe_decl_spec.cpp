// The declaration-specifier record, the specifier-sequence loop and `__declspec`.
#include "fe/fe_decl_spec.h"

#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parse.h"
#include "fe/fe_token.h"

#include <string>
#include <string_view>

namespace orx::fe {

// Collects the specifiers in front of a declarator into one counted record that is created only
// when the first specifier turns up. The sequence loop takes storage classes, function specifiers
// and `__declspec` itself and leaves type words to feParseTypeSpecifiers, with all of them writing
// to the same record. Repeats are reported while reading, but whether the collected specifiers fit
// together is settled later by feCheckDeclSpecifiers. A record must be cleared before reuse, since
// flags and keywords only accumulate during parsing.
void FeDeclSpec::clear() {
  flags = 0;
  refCount = 0;
  storageClass = signKeyword = sizeKeyword = baseKeyword = 0;
  qualifyingClass = nullptr;
  namingDecl = nullptr;
  type = nullptr;
  typedefDecl = nullptr;
  position = FeSrcPos{};
  diagnoseEntry = nullptr;
}

FeDeclSpec *feEnsureDeclSpec(FeDeclSpec **record) {
  // The record stays null until a specifier is really read, which is how feParseDeclSpecifiers can
  // return false for "nothing here". The store goes through feStoreCounted so that
  // feReleaseDeclSpec can drop it the same way.
  if (!*record)
    feStoreCounted(*record, new FeDeclSpec);
  return *record;
}

void feReleaseDeclSpec(FeDeclSpec **record) {
  feStoreCounted(*record, static_cast<FeDeclSpec *>(nullptr));
}

namespace {

// Reports 3153 with TEXT at the current token unless the token already carries it.
void reportRepeatOnce(const std::string &text) {
  // The mark stays on the token, so going back and parsing the same token again does not repeat
  // the message.
  FeToken *t = feCurrentToken();
  if (t->mark & kFeTokReported)
    return;
  t->mark |= kFeTokReported;
  feReportAtToken(3153, text.c_str());
}

uint32_t functionSpecifierBit(int kind) {
  // Zero means the kind is no function specifier, and the caller's else-if relies on that.
  // `typedef` is a flag here and not a storage class, so `static typedef` passes the 3235 test and
  // is reported by feCheckDeclSpecifiers instead.
  switch (kind) {
  case 72:
    return kFeSpecFriend;
  case 73:
    return kFeSpecInline;
  case 77:
    return kFeSpecTypedef;
  case 79:
    return kFeSpecVirtual;
  case 89:
    return kFeSpecOverload;
  case 132:
    return kFeSpecThread;
  default:
    return 0;
  }
}

} // namespace

bool feParseDeclSpecifiers(FeDeclSpec **record, uint8_t access, uint8_t objectModel, uint16_t flags,
                           int messageNo) {
  // True while a type may still follow. It is cleared once type specifiers were read and set again
  // by every specifier taken below, so types are tried again only after some progress.
  bool tryTypes = true;
  for (;;) {
    for (;;) {
      const int k = feCurrentToken()->kind;
      if (k == 67 || k == 71 || k == 74 || k == 75) {
        FeDeclSpec *r = feEnsureDeclSpec(record);
        // The first storage class wins; a second one is reported and then skipped.
        if (r->storageClass)
          feReportAtToken(3235, feKindSpelling(k).c_str(), feKindSpelling(r->storageClass).c_str());
        else
          r->storageClass = static_cast<uint8_t>(k);
        // The bit may stay set only while nothing follows the type definition, so each specifier
        // read here clears it.
        r->flags &= ~kFeSpecTypeDefined;
        feAdvanceToken();
        tryTypes = true;
      } else if (const uint32_t bit = functionSpecifierBit(k)) {
        FeDeclSpec *r = feEnsureDeclSpec(record);
        if (r->flags & bit)
          reportRepeatOnce(feKindSpelling(k));
        r->flags = (r->flags | bit) & ~kFeSpecTypeDefined;
        feAdvanceToken();
        tryTypes = true;
      } else if (k == 133) {
        feParseDeclspec(record);
        (*record)->flags &= ~kFeSpecTypeDefined;
        tryTypes = true;
      } else {
        break;
      }
    }
    if (!tryTypes)
      break;
    if (feParseTypeSpecifiers(access, record, objectModel, flags | kFeSpecFlagSequence,
                              messageNo)) {
      tryTypes = false;
      continue;
    }
    // With the number cleared, the 3090 message below is not added after a failed type parse.
    messageNo = 0;
    break;
  }
  if (!*record && messageNo)
    fePendMessage(3090, messageNo);
  return *record != nullptr;
}

bool feParseDeclspec(FeDeclSpec **record) {
  // The attribute names are compared by spelling: identifier tables are exchanged between
  // evaluations, so an entry kept from an earlier one could be stale.
  static bool threadWarned = false;
  FeDeclSpec *r = feEnsureDeclSpec(record);
  feAdvanceToken();
  if (feCurrentToken()->kind != 200)
    feReportAtToken(3230, feKindSpelling(200).c_str(), feCurrentToken()->text().c_str());
  feAdvanceToken();
  if (feCurrentToken()->kind == 201)
    r->flags |= kFeSpecNoEffect;
  while (feCurrentToken()->kind == kFeIdentifier) {
    FeIdent *id = static_cast<FeIdentToken *>(feCurrentToken())->ident();
    const std::string_view word = id->spelling();
    auto once = [&](uint32_t bit) {
      if (r->flags & bit)
        reportRepeatOnce(id->text);
      r->flags |= bit;
    };
    if (word == "dllexport") {
      once(kFeSpecExport);
    } else if (word == "dllimport") {
      once(kFeSpecImport);
    } else if (word == "thread") {
      if (!threadWarned) {
        threadWarned = true;
        feReportAtToken(3700, id->text, nullptr, nullptr, 8);
        r->flags |= kFeSpecThread;
      } else {
        once(kFeSpecThread);
      }
    } else if (word == "naked") {
      feReportAtToken(3756, id->text);
      r->flags |= kFeSpecNoEffect;
    } else {
      // An unknown word is reported and then skipped like a known one, so the words behind it
      // still count.
      feReportAtToken(3263, feKindSpelling(201).c_str(), feMessageText(3146),
                      feCurrentToken()->text().c_str());
    }
    feAdvanceToken();
    // The separator is optional: words that follow each other without one are read the same way.
    if (feCurrentToken()->kind == 177)
      feAdvanceToken();
  }
  if (feCurrentToken()->kind == 201)
    feAdvanceToken();
  else
    feReportAtToken(3230, feKindSpelling(201).c_str(), feCurrentToken()->text().c_str());
  return true;
}

const char *feSpecifierSpelling(uint32_t bit) {
  // The argument must be exactly one bit. Two bits together match no case and give null.
  switch (bit) {
  case kFeSpecInline:
    return "inline";
  case kFeSpecVirtual:
    return "virtual";
  case kFeSpecFriend:
    return "friend";
  case kFeSpecTypedef:
    return "typedef";
  case kFeSpecConst:
    return "const";
  case kFeSpecVolatile:
    return "volatile";
  case kFeSpecUnaligned:
    return "__unaligned";
  default:
    return nullptr;
  }
}

} // namespace orx::fe
