// Declarators: pointer, reference and member-pointer operators, calling conventions, the name,
// and the function and array suffixes, read into a chain of parts.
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

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace orx::fe {

FeAbstract::~FeAbstract() { feRelease(inner); }

FeArrayPart::~FeArrayPart() { feStoreExpr(bound, nullptr); }

FeFunctionPart::FeFunctionPart(const FeSrcPos &p, uint8_t objectModelByte)
    : FeAbstract(p), objectModel(objectModelByte) {
  flags |= kFePartFunction;
}

FeFunctionPart::~FeFunctionPart() {
  for (FeDeclarator *d : params)
    feRelease(d);
  // What is declared in the scope holds it: the parameters of a definition, and the names an
  // error declared there (an undeclared bound, a tag). They go first.
  if (prototypeScope && (parametersDeclared || prototypeScope->bindings.head ||
                         prototypeScope->tagBindings.head || prototypeScope->owners))
    prototypeScope->close();
  feRelease(prototypeScope);
}

FeNamePart::~FeNamePart() { feRelease(scope); }

FeDeclarator::~FeDeclarator() {
  feFreeTokenChain(savedTokens);
  feRelease(outerScope);
  feRelease(parseScope);
  feStoreExpr(defaultArgument, nullptr);
  feRelease(declarator);
  feRelease(specifiers);
}

namespace {

// Nesting of declarators (each prefix and parenthesis recurses).
int gDepth = 0;

struct DepthGuard {
  DepthGuard() { ++gDepth; }
  ~DepthGuard() { --gDepth; }
};

// Set when the nesting limit is met: every enclosing declarator then gives up at once rather
// than reading its parentheses again as parameter lists.
bool gExhausted = false;

// Parameter lists that could not be read, by their `(`, object model and scope, while the
// outermost declarator is read. A declarator that fails to read a parenthesis as a nested
// declarator reads it as a parameter list, and so does each enclosing one after its inner
// declarator failed: without this, nested declarators take time exponential in their depth. A
// list is skipped only when its reading did nothing but pend messages, which are pended again.
struct FailedList {
  std::shared_ptr<const FePendEffect> effect;
  int depth;       // gDepth when it was read
  uint32_t scopes; // the local scopes it numbered
  FeExpressionState before;
  int heightAfter; // the expression parser's inner tree height it left
};
using FailedKey = std::tuple<const FeToken *, uint8_t, const FeScope *>;
std::map<FailedKey, FailedList> gFailedLists;
std::vector<FeScope *> gFailedScopes; // held, so that no other scope takes their address

void forgetFailedLists() {
  gExhausted = false;
  gFailedLists.clear();
  for (FeScope *s : gFailedScopes)
    feRelease(s);
  gFailedScopes.clear();
}

// Reads the parameter list of FN after its `(`, or replays the failure it had before.
bool readParameterList(FeFunctionPart *fn, FeToken *open, uint8_t objectModel, FeScope *outer) {
  if (gExhausted)
    return false;
  const FailedKey key{open, objectModel, outer};
  if (auto it = gFailedLists.find(key); it != gFailedLists.end() && gDepth <= it->second.depth &&
                                        feExpressionState() == it->second.before) {
    feReplayPendEffect(*it->second.effect);
    feLocalScopeCount() += it->second.scopes;
    feSetInnerTreeHeight(it->second.heightAfter);
    return false;
  }
  struct Trace {
    bool open = true;
    Trace() { feBeginPendTrace(); }
    ~Trace() {
      if (open)
        feEndPendTrace();
    }
  } trace;
  FeParserContext &c = feParserContext();
  const uint32_t scopesBefore = feLocalScopeCount();
  const FeExpressionState before = feExpressionState();
  bool ok = true;
  if (feCurrentToken()->kind != 201) {
    FeScope *saved = c.currentScope;
    c.currentScope = fn->prototypeScope;
    ok = feParseParameterList(fn, objectModel);
    c.currentScope = saved;
  }
  if (ok && feCurrentToken()->kind != 201) {
    fePendMessageText(3090, feKindSpelling(201).c_str());
    ok = false;
  }
  trace.open = false;
  std::shared_ptr<const FePendEffect> effect = feEndPendTrace();
  if (!ok && effect) {
    feRetain(outer);
    gFailedScopes.push_back(outer);
    gFailedLists[key] = {std::move(effect), gDepth, feLocalScopeCount() - scopesBefore, before,
                         feExpressionState().innerHeight};
  }
  return ok;
}

void markGenerated(FeAbstract *part, const FeToken &t) {
  if (t.mark & FeToken::kGenerated)
    part->flags |= kFePartGenerated;
}

bool isConventionKind(int k) {
  return (k >= 116 && k <= 120) || k == 122 || k == 127 || k == 128 || k == 130 || k == 131;
}

// Whether `( name )` after a declarator's start is a parameter list: the name is a type name.
bool parenthesisedTypeName(const FeToken &t) {
  if (t.kind != kFeIdentifier)
    return false;
  FeIdent *ident = static_cast<const FeIdentToken &>(t).ident();
  int tag = 0;
  FeBinding *b = ident->lookupOutward(feParserContext().currentScope, &tag);
  if (b && tag)
    return true;
  return b && !tag && (b->flags & kFeBindRebound) && !b->scope() && ident->findTag(nullptr);
}

// Whether BOUND, checked, is an integral constant.
bool constantIntegral(FeExpr *bound) {
  if (!bound || !bound->type)
    return false;
  FeType *t = bound->type->unqualified();
  return (bound->flags & kFeExprConstant) && !(bound->flags & kFeExprNotConstantExpr) &&
         (t->kindWord & kFeKindIntegralMask);
}

// One suffix at `(` or `[`; false (token and *OUT unchanged) when it cannot be read.
bool parseSuffix(FeAbstract **out, uint8_t mode, uint8_t objectModel, bool &stop) {
  FeParserContext &c = feParserContext();
  FeToken *open = feCurrentToken();
  if (open->kind == 200) {
    if (mode == 3) {
      stop = true;
      return true;
    }
    auto *fn = new FeFunctionPart(feTokenPosition(*open), objectModel);
    feRetain(fn);
    markGenerated(fn, *open);
    auto *proto = new FeLocalScope(10, c.currentScope);
    feStoreCounted(fn->prototypeScope, proto);
    proto->flags |= 0x200;
    feAdvanceToken();
    bool ok = readParameterList(fn, open, objectModel, c.currentScope);
    proto->flags &= ~0x200u;
    if (ok) {
      feStoreCounted(fn->inner, *out);
      if (*out && (*out)->callingConvention && !((*out)->flags & kFePartFunction)) {
        fn->callingConvention = (*out)->callingConvention;
        (*out)->callingConvention = 0;
      }
      feAdvanceToken();
      feParseCvQualifiers(fn, false);
      if (feCurrentToken()->kind == 47)
        ok = feParseExceptionSpec(fn);
    }
    if (ok)
      feStoreCounted(*out, static_cast<FeAbstract *>(fn));
    else
      feSetCurrentToken(open);
    feRelease(fn);
    return ok;
  }
  // `[`
  auto *arr = new FeArrayPart(feTokenPosition(*open));
  feRetain(arr);
  feAdvanceToken();
  bool ok = true;
  if (feCurrentToken()->kind != 205) {
    feStoreExpr(arr->bound, feParseExpression(mode == 3 ? 0 : 2));
    if (!arr->bound) {
      ok = false;
    } else if (mode != 3 && mode != 5 && feCurrentToken()->kind == 205) {
      arr->bound->check(0, arr->bound);
      if (!constantIntegral(arr->bound)) {
        fePendMessage(3038, 0);
        ok = false;
      }
    }
  }
  if (ok && feCurrentToken()->kind != 205) {
    fePendMessageText(3090, feKindSpelling(205).c_str());
    ok = false;
  }
  if (ok) {
    feStoreCounted(arr->inner, *out);
    feStoreCounted(*out, static_cast<FeAbstract *>(arr));
    feAdvanceToken();
  } else {
    feSetCurrentToken(open);
  }
  feRelease(arr);
  return ok;
}

// Stores the new PART in *OUT, which holds its only count.
void take(FeAbstract **out, FeAbstract *part) { feStoreCounted(*out, part); }

} // namespace

void feParseCvQualifiers(FeAbstract *part, bool allowSeg16) {
  for (;;) {
    FeToken *t = feCurrentToken();
    const int k = t->kind;
    const uint32_t bit = k == 69   ? uint32_t{kFePartConst}
                         : k == 80 ? uint32_t{kFePartVolatile}
                         : k == 81 ? uint32_t{kFePartUnaligned}
                                   : 0u;
    if (bit) {
      if ((part->flags & bit) && !(t->mark & kFeTokReported)) {
        t->mark |= kFeTokReported;
        feReportAtToken(3153, feKindSpelling(k).c_str());
      }
      part->flags |= bit;
      feAdvanceToken();
    } else if (k == 126 && allowSeg16) {
      if (feInfoSwitch(kFeSwitchRedundantKeyword))
        feReportAtToken(3700, "_Seg16", nullptr, nullptr, 0);
      feAdvanceToken();
    } else {
      return;
    }
  }
}

bool feParseCallingConvention(uint8_t *convention, uint8_t *linkage) {
  const int k = feCurrentToken()->kind;
  auto keep = [&](uint8_t *slot) {
    if (*slot == 0)
      *slot = static_cast<uint8_t>(k);
    else if (*slot != k)
      feReportAtToken(3025, feKindSpelling(*slot).c_str(), feKindSpelling(k).c_str());
    else if (feInfoSwitch(kFeSwitchRedundantKeyword))
      feReportAtToken(3153, feKindSpelling(k).c_str());
    feAdvanceToken();
    return false;
  };
  // Keywords accepted and ignored are named only when asked for.
  const auto ignored = [](const char *text) {
    if (feInfoSwitch(kFeSwitchRedundantKeyword))
      feReportAtToken(3700, text, nullptr, nullptr, 0);
  };
  switch (k) {
  case 116:
  case 117:
  case 118:
  case 130:
  case 131:
    return keep(convention);
  case 127:
  case 128:
    return keep(linkage);
  case 122:
    ignored("_Pascal");
    feAdvanceToken();
    return false;
  case 119:
    if (*convention)
      return true;
    feAdvanceToken();
    ignored("_Far16");
    if (const int n = feCurrentToken()->kind; n == 121 || n == 122 || n == 125)
      feAdvanceToken();
    return false;
  default: // 120 `_Far32` and anything else end the prefix
    return true;
  }
}

bool feParseExceptionSpec(FeFunctionPart *part) {
  feAdvanceToken();
  if (feCurrentToken()->kind != 200) {
    fePendMessageText(3090, feKindSpelling(200).c_str());
    return false;
  }
  feAdvanceToken();
  part->hasExceptionSpec = true;
  part->exceptionSpec.clear();
  if (feCurrentToken()->kind == 201) {
    part->exceptionSpec.push_back({});
    feAdvanceToken();
    return true;
  }
  for (;;) {
    FeExceptionSpecItem item;
    item.position = feTokenPosition(*feCurrentToken());
    feParseTypeIdFull(&item.type, 0, false, false, false, true, 3006, &item.namingDecl);
    if (!item.type)
      return false;
    part->exceptionSpec.push_back(item);
    if (feCurrentToken()->kind != 177)
      break;
    feAdvanceToken();
  }
  if (feCurrentToken()->kind != 201) {
    fePendMessageText(3090, feKindSpelling(201).c_str());
    return false;
  }
  feAdvanceToken();
  return true;
}

bool feParseDeclarator(FeAbstract **out, uint8_t mode, FeNamePart **nameOut, uint8_t objectModel) {
  FeParserContext &c = feParserContext();
  FeToken *start = feCurrentToken();
  feStoreCounted(*out, static_cast<FeAbstract *>(nullptr));
  if (nameOut)
    feStoreCounted(*nameOut, static_cast<FeNamePart *>(nullptr));
  if (gDepth >= kFeMaxParseDepth) {
    feTraceSideEffect(); // a shallower reading may get further
    gExhausted = true;
    fePendMessage(3090, 3012);
    return false;
  }
  DepthGuard depth;
  // What the outermost declarator learnt goes with it.
  struct Outermost {
    bool is = gDepth == 1;
    ~Outermost() {
      if (is)
        forgetFailedLists();
    }
  } outermost;
  FeScope *entryScope = c.currentScope;
  FeScope *resultScope = nullptr;
  uint8_t convention = 0, linkage = 0;
  bool haveDeclarator = false;
  bool failed = false;
  // The qualifiers and the declarator inside a reference or member-pointer operator; a named
  // declarator needs one.
  const auto readInner = [&](FeAbstract *part) {
    feParseCvQualifiers(part, false);
    feParseDeclarator(&part->inner, mode, nameOut, objectModel);
    if (mode == 0 && !part->inner)
      feStoreCounted(*out, static_cast<FeAbstract *>(nullptr));
    haveDeclarator = *out != nullptr;
    resultScope = c.currentScope;
  };
  // The prefix: one operator with the declarator inside it, a name, or a parenthesis.
  for (;;) {
    FeToken *t = feCurrentToken();
    const FeSrcPos here = feTokenPosition(*t);
    const int k = t->kind;
    if (isConventionKind(k) || k == 119) {
      if (feParseCallingConvention(&convention, &linkage))
        break;
      continue;
    }
    if (k == 163) {
      auto *p = new FePointerPart(here);
      markGenerated(p, *t);
      take(out, p);
      feAdvanceToken();
      p->linkage = linkage;
      feParseCvQualifiers(p, true);
      feParseDeclarator(&p->inner, mode, nameOut, objectModel);
      if (FeAbstract *in = p->inner) {
        if (linkage && (in->flags & kFePartFunction))
          feReportAt(3167, here, feKindSpelling(linkage).c_str(), "*");
        else if (linkage && in->linkage && in->linkage != linkage)
          feReportAt(3025, here, feKindSpelling(linkage).c_str(),
                     feKindSpelling(in->linkage).c_str());
        else if (linkage && in->linkage == linkage && feInfoSwitch(kFeSwitchRedundantKeyword))
          feReportAt(3153, here, feKindSpelling(linkage).c_str());
        if (convention && in->callingConvention == convention &&
            feInfoSwitch(kFeSwitchRedundantKeyword))
          feReportAt(3153, here, feKindSpelling(convention).c_str());
        if (!(in->flags & kFePartFunction) && in->callingConvention) {
          p->callingConvention = in->callingConvention;
          in->callingConvention = 0;
        } else {
          p->callingConvention = convention;
        }
      } else {
        p->callingConvention = convention;
        if (mode == 0)
          feStoreCounted(*out, static_cast<FeAbstract *>(nullptr));
        else if (isConventionKind(feCurrentToken()->kind))
          feParseCallingConvention(&p->callingConvention, &p->linkage);
      }
      convention = linkage = 0;
      haveDeclarator = *out != nullptr;
      resultScope = c.currentScope;
      break;
    }
    if (k == 170) {
      if (mode == 3 || convention)
        break;
      auto *r = new FeReferencePart(here);
      markGenerated(r, *t);
      take(out, r);
      feAdvanceToken();
      r->linkage = linkage;
      linkage = 0;
      readInner(r);
      break;
    }
    bool tryMemberPointer = k == kFeIdentifier || k == 6 || k == 214;
    if ((k == kFeIdentifier || k == 6 || k == 88 || k == 174) && mode <= 1) {
      FeNamePart *name = nullptr;
      feParseDeclaratorName(&name);
      if (name) {
        name->objectModel = objectModel;
        name->callingConvention = convention;
        name->linkage = linkage;
        convention = linkage = 0;
        feStoreCounted(*out, static_cast<FeAbstract *>(name));
        if (nameOut)
          feStoreCounted(*nameOut, name);
        if (name->scope)
          c.currentScope = name->scope;
        resultScope = c.currentScope;
        feRelease(name);
        haveDeclarator = true;
        break;
      }
    }
    if (tryMemberPointer) {
      FeBinding *via = nullptr;
      FeToken *before = feCurrentToken();
      FeTypeDecl *cls = feParseNestedNameSpecifier(&via, false);
      if (!cls || feCurrentToken()->kind != 163) {
        feSetCurrentToken(before);
        break;
      }
      FeToken *star = feCurrentToken();
      auto *m = new FeMemberPointerPart(feTokenPosition(*star), cls);
      m->lookupEntry = via;
      markGenerated(m, *star);
      take(out, m);
      feAdvanceToken();
      m->callingConvention = convention;
      m->linkage = linkage;
      convention = linkage = 0;
      readInner(m);
      break;
    }
    if (k == 200) {
      if (mode == 3 || mode == 4 || convention)
        break;
      FeToken *inside = t->next;
      if (mode != 0 && inside && inside->next && inside->next->kind == 201 &&
          (inside->kind == 6 || parenthesisedTypeName(*inside)))
        break;
      feAdvanceToken();
      FeAbstract *part = nullptr;
      feParseDeclarator(&part, mode, nameOut, objectModel);
      if (part && feCurrentToken()->kind == 201) {
        feStoreCounted(*out, part);
        feAdvanceToken();
        if (!part->linkage)
          part->linkage = linkage;
        linkage = 0;
        haveDeclarator = true;
        resultScope = c.currentScope;
      } else {
        if (part)
          fePendMessageText(3090, feKindSpelling(201).c_str());
        feSetCurrentToken(t);
      }
      feRelease(part);
      break;
    }
    break;
  }
  if (convention) {
    fePendMessage(3090, 3005);
    feStoreCounted(*out, static_cast<FeAbstract *>(nullptr));
    failed = true;
  }
  if (!*out) {
    feSetCurrentToken(start);
    if (failed || mode == 0) {
      if (!failed)
        fePendMessage(3090, 3012);
      haveDeclarator = false;
    } else {
      haveDeclarator = true;
    }
  }
  if (mode == 4)
    haveDeclarator = false;
  while (haveDeclarator && !gExhausted &&
         (feCurrentToken()->kind == 200 || feCurrentToken()->kind == 204)) {
    bool stop = false;
    if (!parseSuffix(out, mode, objectModel, stop) || stop)
      break;
  }
  c.currentScope = entryScope;
  (void)resultScope;
  return *out != nullptr;
}

} // namespace orx::fe
