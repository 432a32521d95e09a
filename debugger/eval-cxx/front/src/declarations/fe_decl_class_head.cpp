// Class heads: the class a `class`, `struct` or `union` specifier names or declares, and the
// completion of a class's direct bases.
#include "fe/fe_decl_spec.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_token.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"
#include "fe_class_completion.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orx::fe {
namespace {

bool keysAgree(int a, int b) {
  const auto classLike = [](int k) { return k == 68 || k == 76 || k == 104; };
  return a == b || (classLike(a) && classLike(b));
}

// The prototype scope of a parameter list being read (flag 0x200) stands for its enclosing scope.
FeScope *outsideParameterList(FeScope *scope) {
  if (scope && !scope->isClassScope())
    if (auto *local = dynamic_cast<FeLocalScope *>(scope); local && (local->flags & 0x200))
      return scope->enclosing;
  return scope;
}

// A class or struct declared here is an object-model class: at file scope or in classes that
// are, never in a block.
bool outsideBlocks(FeScope *scope) {
  while (scope && scope->isClassScope())
    scope = scope->enclosing;
  return scope == nullptr;
}

} // namespace

bool feParseClassHead(FeDeclSpec **record, uint8_t access, FeClassType *, uint8_t, uint16_t flags) {
  FeParserContext &c = feParserContext();
  FeToken *start = feCurrentToken();
  FeScope *entryScope = c.currentScope;
  const auto fail = [&]() {
    c.currentScope = entryScope;
    feSetCurrentToken(start);
    return false;
  };
  bool nonbase = false;
  if (start->kind == 94) {
    nonbase = true;
    feAdvanceToken();
    const int k = feCurrentToken()->kind;
    if (k != 68 && k != 76 && k != 78) {
      fePendMessageText(3090, feKindSpelling(68).c_str());
      return fail();
    }
  }
  const int key = feCurrentToken()->kind;
  if (*record) {
    FeToken *mark = start;
    if (!feCheckTypeSpecifierConflict(*record, nullptr, feKindSpelling(key).c_str(), mark, true))
      return false;
  }
  feAdvanceToken();
  bool exportMark = false, importMark = false;
  if (feCurrentToken()->kind == 133) {
    feParseDeclspec(record);
    exportMark = *record && ((*record)->flags & kFeSpecExport);
    importMark = *record && ((*record)->flags & kFeSpecImport);
  }
  if (feCurrentToken()->kind == 127) {
    exportMark = true;
    feAdvanceToken();
  } else if (feCurrentToken()->kind == 128) {
    importMark = true;
    feAdvanceToken();
  }
  bool global = false;
  if (feCurrentToken()->kind == 214) {
    global = true;
    feAdvanceToken();
  }
  FeToken *nameToken = feCurrentToken();
  const FeSrcPos namePos = feTokenPosition(*nameToken);
  FeIdent *name = nullptr;
  FeBinding *templateId = nullptr;
  if (nameToken->kind == kFeIdentifier) {
    name = static_cast<FeIdentToken *>(nameToken)->ident();
    feAdvanceToken();
    if (feCurrentToken()->kind == 175) {
      feSetCurrentToken(nameToken);
      templateId = feParseTemplateId();
      if (!templateId)
        return fail();
    }
  }
  const int next = feCurrentToken()->kind;
  const bool definition = next == 209 || next == 202 || next == 4;
  const bool packed = *record && ((*record)->flags & kFeSpecPacked);
  const bool friendSpec = *record && ((*record)->flags & kFeSpecFriend);
  if (!definition && packed)
    feReportAtToken(3479);
  // An instance is defined only inside the template it belongs to.
  if (templateId && definition && entryScope &&
      !(entryScope->isClassScope() && entryScope->classType()->classKey == 104)) {
    FeType *t = templateId->decl ? templateId->decl->type : nullptr;
    fePendMessageText(3489, t ? t->declText(nullptr, entryScope) : name->text);
    return fail();
  }
  FeScope *declScope = entryScope;
  bool elsewhere = false;
  if (!definition && name && (next != 207 || friendSpec)) {
    declScope = outsideParameterList(declScope);
    while (declScope && declScope->isClassScope())
      declScope = declScope->enclosing;
  } else if (feDeclCompat() && name && entryScope && entryScope->isClassScope()) {
    FeScope *s = entryScope;
    while (s && s->isClassScope() && s->classType()->classKey != 104)
      s = s->enclosing;
    declScope = s && s->isClassScope() ? entryScope : s;
    elsewhere = declScope != entryScope;
  }
  const std::string shownName = name ? name->text : feKindSpelling(key);
  if (definition && (flags & kFeSpecFlagParameter)) {
    fePendMessageText(3143, shownName.c_str());
    return fail();
  }
  if (definition && !global) {
    feReport(3143, namePos.file, static_cast<uint32_t>(namePos.line), namePos.second,
             shownName.c_str());
    return fail();
  }
  if (global)
    c.currentScope = nullptr;
  if (global && definition)
    declScope = nullptr;
  bool qualified = false;
  FeBinding *diagnose = nullptr;
  if (name && !templateId) {
    feSetCurrentToken(nameToken);
    fePushPendingMessage();
    FeTypeDecl *q = feParseNestedNameSpecifier(&diagnose, global);
    fePopPendingMessage();
    if (q && q->type && q->type->unqualified()->isClass()) {
      qualified = true;
      c.currentScope = q->type->unqualified()->asClass();
      nameToken = feCurrentToken();
      name = nameToken->kind == kFeIdentifier ? static_cast<FeIdentToken *>(nameToken)->ident()
                                              : nullptr;
      if (name)
        feAdvanceToken();
    } else {
      feSetCurrentToken(nameToken);
      feAdvanceToken();
    }
  }
  if (!name || nonbase) {
    if (!name)
      fePendMessage(3090, 3005);
    else
      fePendMessageText(3090, feKindSpelling(202).c_str());
    return fail();
  }
  // Lookup.
  FeBinding *b = nullptr;
  bool hides = false;
  const bool atSemicolon = feCurrentToken()->kind == 207;
  if (atSemicolon && !qualified && entryScope && entryScope->isClassScope() &&
      entryScope->classType()->name == name && !friendSpec && !feDeclCompat()) {
    feReport(3039, namePos.file, static_cast<uint32_t>(namePos.line), namePos.second, name->text);
  }
  if (templateId) {
    b = templateId;
  } else if (atSemicolon && !qualified && !(flags & kFeSpecFlagNoNewClass) && !friendSpec) {
    b = name->findTag(entryScope);
    if (b && b->kind > 1) {
      b = nullptr;
      hides = true;
    }
  } else if (qualified && !feDeclCompat()) {
    b = name->findTag(c.currentScope);
  } else {
    b = name->lookupTagOutward(c.currentScope);
    if (b && (b->flags & kFeBindAmbiguous) && *record && !(*record)->diagnoseEntry)
      diagnose = b;
    if (!b)
      b = feLookupTemplateContext(name, true);
  }
  FeDecl *found = b ? b->decl : nullptr;
  FeClassType *cls = nullptr;
  bool viaTypedef = false;
  if (found) {
    FeType *t = found->type;
    const uint32_t f = found->flags;
    if (!(f & kFeDeclSharedType) && (!(f & 0x4000) || (f & 0x40000)) && !(f & 0x200000) && t &&
        t->isClass()) {
      if (keysAgree(t->asClass()->classKey, key)) {
        cls = t->asClass();
      } else {
        feSetCurrentToken(nameToken);
        fePendMessageText(3022, t->declText(nullptr, c.currentScope),
                          feKindSpelling(t->asClass()->classKey).c_str());
        return fail();
      }
    } else if ((f & kFeDeclSharedType) && t && t->unqualified()->isClass() && key == 68) {
      cls = t->unqualified()->asClass();
      viaTypedef = true;
    } else {
      feSetCurrentToken(nameToken);
      const char *what = !t                        ? ""
                         : (f & kFeDeclSharedType) ? feMessageText(3077)
                         : t->isClass()            ? "typedef"
                         : t->isEnum()             ? "enum"
                                                   : t->declText(nullptr, c.currentScope);
      fePendMessageText(3022, name->text, what);
      return fail();
    }
  } else if ((flags & kFeSpecFlagNoNewClass) || qualified) {
    feSetCurrentToken(nameToken);
    FeStrBuf text;
    feScopePrefix(text, c.currentScope);
    std::string full = std::string(text.text()) + name->text;
    fePendMessageText(3103, full.c_str());
    return fail();
  } else {
    if (elsewhere && feInfoSwitch(kFeSwitchEnclosingScope))
      feReport(3116, namePos.file, static_cast<uint32_t>(namePos.line), namePos.second, name->text);
    if (declScope && declScope->isClassScope() && feIsListedIdentScope(name, declScope))
      feReport(3223, namePos.file, static_cast<uint32_t>(namePos.line), namePos.second, name->text);
    auto made = std::make_unique<FeClassType>(name, static_cast<uint8_t>(key));
    cls = static_cast<FeClassType *>(feKeepMadeType(std::move(made)));
    cls->enclosing = declScope;
    feRetain(declScope);
    auto *decl = new FeTypeDecl(name, declScope);
    decl->access_ = access;
    decl->type = cls;
    decl->position = namePos;
    if ((nameToken->mark & FeToken::kGenerated) || namePos.line == 0) {
      decl->flags |= kFeDeclImplicit;
      cls->classFlags |= 0x100;
    }
    cls->typeNameDecl = decl;
    found = decl;
    feAddDeclBinding(decl, declScope, hides, kFeBindDeclared);
    if ((key == 68 || key == 76) && outsideBlocks(declScope) && feTovSwitchOn())
      cls->switchTov(true);
  }
  if (found->xref && !(nameToken->mark & FeToken::kGenerated))
    found->xref->addReference(declScope == entryScope ? 4 : 2, namePos);
  if (!viaTypedef) {
    if (!cls->word)
      cls->word = namePos.file;
    if (exportMark)
      cls->exported = true;
    else if (importMark)
      cls->imported = true;
  }
  c.currentScope = entryScope;
  FeDeclSpec *r = feEnsureDeclSpec(record);
  r->type = cls;
  r->namingDecl = found;
  if (!cls->typeNameDecl)
    cls->typeNameDecl = static_cast<FeTypeDecl *>(found);
  r->position = namePos;
  r->diagnoseEntry = r->diagnoseEntry ? r->diagnoseEntry : diagnose;
  r->flags |= kFeSpecClassHead | kFeSpecClassDone;
  r->flags &= ~(kFeSpecBit0 | kFeSpecTypeDefined | kFeSpecNonbaseClass);
  if (cls->classFlags & 0x200)
    r->flags |= kFeSpecNonbaseClass;
  if (key == 78)
    r->flags |= kFeSpecUnion;
  else
    r->flags &= ~kFeSpecUnion;
  return true;
}

bool feAllBasesAccepted(FeClassType *) { return true; }

void feCompleteDirectBases(FeClassType *cls) {
  // The virtual bases of the bases are the class's own through virtualBases(); what is merged
  // here are the flags a class takes from its bases.
  const bool compatLevel = feDeclCompat();
  for (const FeBaseEntry &e : cls->bases) {
    const FeClassType *base = e.base;
    if (!base)
      continue;
    const uint32_t b = base->classFlags;
    uint32_t &f = cls->classFlags;
    if (e.isVirtual()) {
      f |= 0x1000 | 0x4000 | 0x8000;
      if (b & 0x1000000)
        f |= 0x2000000;
    } else if (b & 0x1000000) {
      f |= 0x4000;
    }
    f |= b & 0x53001000;
    if (b & 0x10000)
      f |= 0x1000;
    if (b & 0x80000)
      f |= 0x2000;
    if (!compatLevel && !(b & (0x400000 | 0x4000)))
      f |= b & 0xC000000;
    if ((b & 0x400000) || (!compatLevel && (b & 0x4000)))
      f |= 0x4000;
    if (((b & 0x100000) && !(b & 0x200000)) || (b & 0x8000))
      f |= 0x8000;
  }
  if (cls->bases.size() <= 1)
    return;
  cls->classFlags |= 0x40000000;
  // An object-model class reaches a base other than the root along several paths.
  const FeMessageGroups *groups = feMessageGroups();
  if (!cls->tovClassInfo || !groups || !groups->switches[kFeMultipleBaseSwitch])
    return;
  for (FeClassType *repeated : feRepeatedBases(*cls))
    if (!repeated->name || std::strcmp(repeated->name->text, "TOVObject") != 0)
      feReportAt(3790, cls->typeNameDecl ? cls->typeNameDecl->position : FeSrcPos{},
                 cls->declText(nullptr, nullptr), repeated->declText(nullptr, nullptr));
}

std::vector<FeClassType *> feRepeatedBases(FeClassType &cls) {
  // Each path counts once per subobject: a virtual base is one subobject however reached.
  std::vector<std::pair<FeClassType *, int>> counts;
  std::vector<FeClassType *> virtuals;
  auto count = [&](FeClassType *base) {
    for (auto &entry : counts)
      if (entry.first == base)
        return ++entry.second;
    counts.emplace_back(base, 1);
    return 1;
  };
  auto walk = [&](auto &self, FeClassType &of) -> void {
    for (const FeBaseEntry &e : of.bases) {
      if (!e.base)
        continue;
      if (e.isVirtual()) {
        if (std::find(virtuals.begin(), virtuals.end(), e.base) != virtuals.end())
          continue;
        virtuals.push_back(e.base);
      }
      count(e.base);
      self(self, *e.base);
    }
  };
  walk(walk, cls);
  std::vector<FeClassType *> out;
  for (const auto &[base, n] : counts)
    if (n > 1)
      out.push_back(base);
  return out;
}

} // namespace orx::fe
