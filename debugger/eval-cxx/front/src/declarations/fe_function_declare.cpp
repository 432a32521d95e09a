// Function and constructor declarations: checked against the rules of their place and against
// the earlier declarations of the name, then a new declaration joins the name's overload set or
// an earlier one is redeclared. A function declared in a block shares the file level's
// declaration.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"
#include "fe/fe_xref.h"

#include <memory>
#include <string>

namespace orx::fe {

namespace {

constexpr uint32_t kMemberFunction = 0x8; // of a function type's flags
constexpr uint8_t kUnionKey = 78;

struct Reporter {
  FeNamePart &part;
  void operator()(int number, const char *a = nullptr, const char *b = nullptr,
                  const char *c = nullptr) {
    part.flags |= 0x40;
    feReportAt(number, part.position, a, b, c);
  }
  void earlier(int number, const FeDecl *decl) {
    feReportWithDeclaredAt(number, part.position, decl->printName(), decl);
  }
};

bool sameEntry(FeType *a, FeType *b) { return a == b || (a && b && feConversionRank(a, b) == 18); }

// A redeclaration's exception specification must be the earlier one; without one it takes it.
void mergeExceptionSpecs(FeFunctionType *earlier, FeFunctionType *later, FeDecl *decl,
                         Reporter &report) {
  if (!later->hasExceptionSpec) {
    later->hasExceptionSpec = earlier->hasExceptionSpec;
    later->exceptionSpec = earlier->exceptionSpec;
    return;
  }
  if (!earlier->hasExceptionSpec) {
    earlier->hasExceptionSpec = true;
    earlier->exceptionSpec = later->exceptionSpec;
    return;
  }
  bool same = earlier->exceptionSpec.size() == later->exceptionSpec.size();
  for (size_t i = 0; same && i < later->exceptionSpec.size(); ++i)
    same = sameEntry(earlier->exceptionSpec[i], later->exceptionSpec[i]);
  if (!same) {
    report(3169, decl->ident ? decl->ident->text : "");
    report.earlier(3377, decl);
  }
}

// The specifiers a constructor or destructor may not have: its storage class (STORAGE_MESSAGE),
// `typedef`, `const`, `volatile`, `__unaligned` and, when VIRTUAL_REFUSED, `virtual` give 3091
// each and are removed; a return type gives 3052.
void refuseSpecifiers(FeDeclSpec &spec, const char *name, int storageMessage, bool virtualRefused,
                      Reporter &report) {
  if (spec.storageClass) {
    const std::string s = feKindSpelling(spec.storageClass);
    report(storageMessage, s.c_str(), name);
    spec.storageClass = 0;
  }
  static const struct {
    uint32_t flag;
    const char *text;
  } kRefused[] = {{kFeSpecVirtual, "virtual"},
                  {kFeSpecTypedef, "typedef"},
                  {kFeSpecConst, "const"},
                  {kFeSpecVolatile, "volatile"},
                  {kFeSpecUnaligned, "__unaligned"}};
  for (const auto &r : kRefused)
    if ((spec.flags & r.flag) && (r.flag != kFeSpecVirtual || virtualRefused)) {
      report(3091, r.text, name);
      spec.flags &= ~r.flag;
    }
  if (spec.baseKeyword || spec.signKeyword || spec.sizeKeyword || spec.namingDecl)
    report(3052, name);
}

// const, volatile or __unaligned on the function type of a constructor or destructor: 3091
// each, removed.
void refuseQualifiers(FeFunctionType &fn, const char *name, Reporter &report) {
  static const struct {
    uint8_t qual;
    const char *text;
  } kQualifiers[] = {
      {kFeQualConst, "const"}, {kFeQualVolatile, "volatile"}, {kFeQualUnaligned, "__unaligned"}};
  for (const auto &q : kQualifiers)
    if (fn.qualifiers & q.qual) {
      report(3091, q.text, name);
      fn.qualifiers &= ~q.qual;
    }
}

// What a constructor's declaration may not say is reported and removed; a constructor whose only
// required parameter is its own class by value cannot be called and is dropped.
bool checkConstructor(FeNamePart &part, FeFunctionType *fn, FeClassType *cls, FeDeclSpec *spec,
                      Reporter &report) {
  const char *name = part.ident->text;
  if (spec) {
    refuseSpecifiers(*spec, name, 3091, true, report);
    if (spec->flags & kFeSpecFriend) {
      report(3041, feMessageText(3033));
      spec->flags &= ~kFeSpecFriend;
    }
  }
  refuseQualifiers(*fn, name, report);
  size_t required = 0;
  for (const FeParamEntry &p : fn->params)
    required += !p.hasDefault();
  if (required == 1 && !fn->params.empty() && fn->params[0].type &&
      fn->params[0].type->unqualified() == cls) {
    const std::string text = fn->params[0].type->declText();
    report(3082, text.c_str(), name);
    return false;
  }
  return true;
}

// What a destructor's declaration may not say is reported and removed; parameters drop it.
bool checkDestructor(FeNamePart &part, FeFunctionType *fn, FeClassType *cls, FeDeclSpec *spec,
                     Reporter &report) {
  const char *name = part.ident->text;
  if (spec) {
    refuseSpecifiers(*spec, name, 3026, false, report);
    if ((spec->flags & kFeSpecVirtual) && cls->classKey == kUnionKey) {
      report(3120, feMessageText(3043), name);
      spec->flags &= ~kFeSpecVirtual;
    }
  }
  refuseQualifiers(*fn, name, report);
  if (!fn->params.empty()) {
    report(3050, name);
    return false;
  }
  cls->classFlags |= FeClassType::kHasDestructor;
  return true;
}

// The file level's declaration of a function declared in a block: the one of the same type, or
// a new one.
FeDecl *fileLevelFunction(FeNamePart &part, FeFunctionType *fn, uint8_t storage) {
  FeBinding *file = part.ident->findOrdinary(nullptr);
  if (file && file->decl && feIsFunctionDecl(file->decl)) {
    int code = 1;
    FeDecl *m = matchOverload(file->decl, &code, fn, fn->linkage, nullptr, nullptr, false, true);
    if (m && code == 0)
      return m;
  }
  auto d = std::make_unique<FeFreeFuncDecl>(part.ident, nullptr);
  d->type = fn;
  d->storage = storage == kFeStatic ? kFeStatic : kFeExtern;
  d->position = part.position;
  FeDecl *made = d.release();
  if (file && file->decl && feIsFunctionDecl(file->decl))
    feEnterDecl(made, file, nullptr, false, kFeBindDeclared);
  else
    feEnterDecl(made, nullptr, false, kFeBindDeclared)->flags |= kFeBindUndeclared;
  return made;
}

constexpr uint8_t kExportKeyword = 127;
constexpr uint8_t kImportKeyword = 128;

// A destructor overrides the virtual destructors of its direct bases; their linkages must agree.
void linkBaseDestructors(FeFunctionDecl &dtor, FeClassType *cls, Reporter &report) {
  const FeFunctionType *own = dtor.functionType();
  for (const FeBaseEntry &b : cls->bases) {
    FeBinding *binding = b.base ? b.base->destructor : nullptr;
    auto *base = binding ? dynamic_cast<FeFunctionDecl *>(binding->decl) : nullptr;
    if (!base || !(base->flags & kFeDeclVirtual))
      continue;
    dtor.overridden.push_back(base);
    const FeFunctionType *other = base->functionType();
    if (own && other && own->linkage != other->linkage) {
      report(3731, dtor.printName());
      report.earlier(3377, base);
    }
  }
}

// `_Export` and `_Import` on a function: the keyword written with the name, then the class's own
// marking. A redeclaration is compared with the earlier marking.
void markExportImport(FeDecl &decl, bool redeclared, uint8_t keyword, uint8_t storage,
                      FeClassType *cls, Reporter &report) {
  auto *fd = dynamic_cast<FeFunctionDecl *>(&decl);
  const bool wasMarked = redeclared && (decl.exportMark || decl.importMark);
  const uint8_t oldKeyword = fd ? fd->exportKeyword : 0;
  const bool definedExtern = storage == kFeExtern && (decl.flags & kFeDeclDefined);
  const char *printed = decl.printName();
  if (keyword && !cls && storage == kFeStatic) {
    const std::string k = feKindSpelling(keyword);
    report(3167, k.c_str(), printed);
    keyword = 0;
  }
  if (keyword && wasMarked) {
    const std::string k = feKindSpelling(keyword);
    bool pointed = false;
    if (oldKeyword && oldKeyword != keyword) {
      if (feDeclSwitches().exportWarnings) {
        const std::string o = feKindSpelling(oldKeyword);
        report(3748, printed, o.c_str(), k.c_str());
        pointed = true;
      }
    } else if (!oldKeyword && !definedExtern) {
      report(keyword == kExportKeyword ? 3382 : 3749, printed);
      pointed = true;
    }
    if (pointed)
      report.earlier(3377, &decl);
  }
  if (keyword == kExportKeyword)
    decl.exportMark = true;
  if (keyword == kImportKeyword) {
    decl.importMark = true;
    decl.exportMark = false; // the mark is replaced
  }
  if (keyword && fd)
    fd->exportKeyword = keyword;
  if (cls && !cls->tovClassInfo) {
    decl.exportMark |= cls->exported;
    decl.importMark |= cls->imported;
  }
  if (decl.exportMark && decl.importMark)
    decl.importMark = false;
}

} // namespace

FeType *feDeclareFunction(FeNamePart &part, FeType *type, FeDeclareRequest &r) {
  Reporter report{part};
  r.declared = nullptr;
  auto *fn = static_cast<FeFunctionType *>(type->unqualified());
  FeDeclSpec *spec = r.specifiers;
  FeScope *scope = r.scope, *declScope = part.scope;
  FeClassType *cls = declScope && declScope->isClassScope() ? declScope->classType() : nullptr;
  const bool blockScope = scope && !scope->isClassScope();
  const bool isFriend = spec && (spec->flags & kFeSpecFriend);
  const char *name = part.ident ? part.ident->text : "";

  bool hide = false, refused = false;
  FeBinding *found = blockScope ? nullptr : feFindEarlierName(part, declScope, &hide, &refused);
  if (refused)
    return nullptr;
  if (cls && part.ident == cls->name && !isFriend) {
    if (!checkConstructor(part, fn, cls, spec, report))
      return nullptr;
  }
  const bool destructor = cls && part.ident == identLookup("__dt", -1, true);
  if (destructor && !checkDestructor(part, fn, cls, spec, report))
    return nullptr;
  if (found && found->decl && !feIsFunctionDecl(found->decl)) {
    const std::string text = found->decl->declText(found->decl->printName());
    report(3022, name, text.c_str());
    report.earlier(3377, found->decl);
    return nullptr;
  }
  if ((part.flags & kFePartQualified) && !found && cls) {
    const std::string text = cls->declText();
    report(3079, name, text.c_str());
    return nullptr;
  }
  if (!cls && fn->qualifiers) {
    report(3113, (fn->qualifiers & kFeQualConst) ? "const" : "volatile");
    fn->qualifiers = 0;
  }
  uint8_t storage = spec ? spec->storageClass : 0;
  if (part.operatorCode && !feCheckOperatorDecl(part, fn, storage, cls))
    return nullptr;
  if (spec && (spec->flags & kFeSpecVirtual)) {
    bool drop = true;
    if (!cls) {
      report(3026, "virtual");
    } else if (cls->classKey == kUnionKey) {
      report(3120, feMessageText(3043), name);
    } else if (storage == kFeStatic) {
      report(3025, "virtual", "static");
    } else {
      drop = false;
    }
    if (drop)
      spec->flags &= ~kFeSpecVirtual;
  }
  if (cls && storage != kFeStatic)
    fn->functionFlags |= kMemberFunction;

  FeDecl *match = nullptr;
  if (found) {
    int code = 1;
    match = matchOverload(found->decl, &code, fn, fn->linkage, cls, &part.position, false, false);
    if (code == 3)
      report(3089, name);
  }
  FeDecl *result = nullptr;
  if (match) {
    if (r.functionDefinition && (match->flags & kFeDeclDefined)) {
      report(3023, match->printName());
      report.earlier(3378, match);
      return nullptr;
    }
    if (cls && scope == declScope) {
      report(3024, name);
      report.earlier(3377, match);
      return nullptr;
    }
    if (auto *earlierType = dynamic_cast<FeFunctionType *>(match->type))
      mergeExceptionSpecs(earlierType, fn, match, report);
    const uint8_t old = match->storageClass();
    if (!cls && storage && storage != old && storage != kFeExtern && old) {
      const std::string a = feKindSpelling(storage), b = feKindSpelling(old);
      report(3092, a.c_str(), b.c_str());
      report.earlier(3377, match);
    }
    result = match;
  } else if (blockScope) {
    result = fileLevelFunction(part, fn, storage);
    // Only the head of an overload set is bound in the block: a binding owns its declaration.
    if (FeBinding *file = part.ident->findOrdinary(nullptr); file && file->decl == result)
      feEnterDecl(result, scope, true, kFeBindDeclared)->flags |= kFeBindBlockExtern;
  } else {
    std::unique_ptr<FeFunctionDecl> d;
    if (cls)
      d = std::make_unique<FeFunctionDecl>(part.ident, declScope);
    else
      d = std::make_unique<FeFreeFuncDecl>(part.ident, declScope);
    d->type = fn;
    d->access_ = r.access;
    d->position = part.position;
    if (part.flags & kFePartGenerated)
      d->flags |= kFeDeclImplicit;
    if (spec && (spec->flags & kFeSpecVirtual))
      d->flags |= kFeDeclVirtual;
    result = d.release();
    if (found)
      feEnterDecl(result, found, declScope, false, kFeBindDeclared);
    else
      feEnterDecl(result, declScope, hide, kFeBindDeclared);
    if (cls) {
      // Declared in its class: marked, and named under the class-scope warning.
      static_cast<FeFunctionDecl *>(result)->classScopeMark = true;
      if (feDeclSwitches().classScopeWarning) {
        const std::string text = cls->declText();
        report(3253, result->printName(), text.c_str());
      }
    }
  }
  if (r.functionDefinition)
    result->flags |= kFeDeclDefined;
  if (destructor && !cls->destructor)
    cls->destructor = part.ident->findOrdinary(cls);
  if (destructor && !match)
    if (auto *fd = dynamic_cast<FeFunctionDecl *>(result))
      linkBaseDestructors(*fd, cls, report);

  const char *printed = result->printName();
  if (!cls && !blockScope) {
    if (storage == kFeAuto || storage == kFeRegister) {
      const std::string s = feKindSpelling(storage);
      report(3299, printed, s.c_str());
      storage = 0;
    }
    if (!storage)
      storage = spec && (spec->flags & kFeSpecInline) && !part.linkage ? kFeStatic : kFeExtern;
  } else if (cls) {
    if (storage && storage != kFeStatic) {
      const std::string s = feKindSpelling(storage);
      report(3299, printed, s.c_str());
      storage = kFeStatic;
    }
  } else if (storage != kFeExtern && storage != kFeStatic) {
    if (storage) {
      const std::string s = feKindSpelling(storage);
      report(3371, printed, s.c_str());
    }
    storage = kFeExtern;
  }
  if (!match && !blockScope)
    if (auto *v = dynamic_cast<FeVarDecl *>(result))
      v->storage = storage;
  if (isFriend && !(scope && scope->isClassScope())) {
    report(3433, printed);
    spec->flags &= ~kFeSpecFriend;
  } else if (isFriend) {
    FeClassType *holder = scope->classType();
    holder->declaresFriends = true;
    if (holder->tovClassInfo)
      holder->tovFriendMarks |= FeClassType::kTovFriendMarks;
  }
  if (spec && (spec->flags & kFeSpecInline)) {
    if (blockScope) {
      report(3371, printed, "inline");
    } else if (auto *fd = dynamic_cast<FeFunctionDecl *>(result)) {
      // Generated later, when the unit ends.
      fd->isInline = true;
      feAppendUnitEndDecl(result);
    }
  }
  // The program's entry point must be an external function.
  const FeTarget &target = feCurrentTarget();
  FeIdent *entry = target.entryNames[feDeclSwitches().secondEntryPoint ? 1 : 0];
  if (entry && part.ident == entry && !result->scope() && storage != kFeExtern)
    report(3202, printed);
  markExportImport(*result, match != nullptr, part.linkage, storage, cls, report);
  // Marked definitions wait for the end of the unit; a static function of the file stays out.
  if (feDeclSwitches().markDefinitions && r.functionDefinition)
    if (auto *fd = dynamic_cast<FeFunctionDecl *>(result)) {
      fd->definitionMark = true;
      if (cls || storage != kFeStatic)
        feAppendUnitEndDecl(result);
    }
  // A declaration that is no definition is recorded as a redeclaration.
  if (r.xrefKind && result->xref && !(part.flags & kFePartGenerated))
    result->xref->addReference(r.functionDefinition ? r.xrefKind : 4, part.position,
                               part.xrefArgument);
  r.declared = result;
  return result->type;
}

} // namespace orx::fe
