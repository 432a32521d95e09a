// The walk of a declarator chain: each part derives the next type from the type built so far
// (pointer, reference, member pointer, array, function), reports what its operator forbids,
// repairs it and hands the new type inward.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orx::fe {

namespace {

constexpr uint32_t kReported = 0x40; // a part reports at most one diagnostic of its own

FeType *qualify(FeType *t, uint32_t partFlags) {
  if (partFlags & (kFePartConst | kFePartVolatile | kFePartUnaligned))
    return FeType::qualifiedVariant(partFlags & kFePartConst, partFlags & kFePartVolatile, t,
                                    nullptr, partFlags & kFePartUnaligned);
  return t;
}

FeType *applyInner(FeAbstract *inner, FeType *t) {
  return t && inner ? inner->apply(t, nullptr) : t;
}

void report(FeAbstract &part, int number, const char *a = nullptr, const char *b = nullptr) {
  if (part.flags & kReported)
    return;
  part.flags |= kReported;
  feReportAt(number, part.position, a, b);
}

std::string textOf(FeType *t) { return t ? t->declText() : ""; }

// No type specifier was written: the part goes on with `int`.
FeType *orInt(FeAbstract &part, FeType *type) {
  if (type)
    return type;
  report(part, 3051);
  return feBuiltinType('i');
}

FeType *referenced(FeType *t) { return static_cast<FeDerivedType *>(t->unqualified())->base; }

// The request of the chain's innermost part, when the chain declares.
FeDeclareRequest *requestBelow(FeAbstract *p) {
  while (p && p->inner)
    p = p->inner;
  return p ? p->request : nullptr;
}

// Under the zero-length-member switch a non-static member array may have no elements: its class
// is marked and the array keeps one element.
bool zeroLengthMember(FeAbstract *inner) {
  FeDeclareRequest *r = requestBelow(inner);
  if (!r || !feDeclSwitches().zeroLengthMembers || !r->scope || !r->scope->isClassScope())
    return false;
  if (r->specifiers && r->specifiers->storageClass == kFeStatic)
    return false;
  r->scope->classType()->zeroLengthMarks |= 1;
  return true;
}

// A function may return an abstract class only inside that class (or one converting to it).
void checkAbstractResult(FeAbstract &part, FeType *result) {
  FeClassType *cls = result->unqualified()->asClass();
  if (!cls || !cls->abstractMark)
    return;
  FeScope *s = feParserContext().currentScope;
  while (s && !s->isClassScope())
    s = s->enclosing;
  if (s && (s->classType() == cls || feConversionRank(s->classType(), cls) != 0))
    return;
  report(part, 3175);
  cls->reportAbstract();
  cls->abstractMark = false;
}

// A definition's parameters are variables of its parameter scope; an unnamed one is named by its
// position.
void declareParameters(FeFunctionPart &part, FeFunctionType &f) {
  part.parametersDeclared = true;
  for (size_t i = 0; i < part.params.size() && i < f.params.size(); ++i) {
    FeDeclarator *d = part.params[i];
    FeAbstract *last = d->declarator;
    while (last && last->inner)
      last = last->inner;
    FeIdent *ident =
        last && (last->flags & kFePartName) ? static_cast<FeNamePart *>(last)->ident : nullptr;
    const auto number = static_cast<uint16_t>(i + 1);
    auto decl = std::make_unique<FeParamDecl>(ident ? ident : feParamSlotIdent(number),
                                              part.prototypeScope);
    decl->type = f.params[i].type;
    decl->storage = kFeAuto;
    decl->FeDecl::position = d->position;
    decl->position = number; // the parameter's place in the list
    if (!ident)
      decl->flags |= kFeDeclImplicit;
    feEnterDecl(decl.release(), part.prototypeScope, false, kFeBindDeclared);
  }
}

constexpr uint8_t kCLinkage = 2, kBuiltinLinkage = 3, kStdcallLinkage = 31;

// Which of the target's two entry points a function part's own name is (0 or 1), else -1. A name
// qualified by a class is a member, unless a friend declares it.
int entryPointIndex(FeAbstract *inner, const FeDeclareRequest *r) {
  if (!inner || !(inner->flags & kFePartName) || !r)
    return -1;
  const auto *name = static_cast<const FeNamePart *>(inner);
  const bool isFriend = r->specifiers && (r->specifiers->flags & kFeSpecFriend);
  if ((name->flags & kFePartQualified) && name->scope && name->scope->isClassScope() && !isFriend)
    return -1;
  const FeTarget &target = feCurrentTarget();
  for (int i = 0; i < 2; ++i)
    if (name->ident && name->ident == target.entryNames[i])
      return i;
  return -1;
}

// A built-in function is called by name only: a pointer to one, or a name the target does not
// know, falls back to C linkage.
void checkBuiltinLinkage(FeFunctionPart &part, FeFunctionType &f, const FeDeclareRequest *r) {
  if (f.linkage != kBuiltinLinkage || !r || !r->declared)
    return;
  const FeDecl *d = r->declared;
  if (d->type && d->type->unqualified()->isPointer()) {
    report(part, 3345);
    f.linkage = kCLinkage;
    return;
  }
  if (!feCurrentTarget().knowsBuiltinFunction(d->ident)) {
    report(part, 3346, d->ident ? d->ident->text : "");
    f.linkage = kCLinkage;
  }
}

} // namespace

uint8_t feLinkageCode(uint8_t keyword) {
  switch (keyword) {
  case 116: // _Optlink
    return 15;
  case 117: // _System
    return 4;
  case 118: // _Builtin
    return 3;
  case 119: // _Far16
  case 121: // _Far16 _Cdecl
    return 10;
  case 122: // _Pascal
    return 11;
  case 123: // _Far16 _Pascal
    return 12;
  case 124: // _Far32 _Pascal
    return 13;
  case 125: // _Fastcall
    return 14;
  case 130: // __cdecl
    return 30;
  case 131: // __stdcall
    return 31;
  default:
    return 0;
  }
}

FeType *FePointerPart::apply(FeType *type, const FeDecl *typedefDecl) {
  type = orInt(*this, type);
  if (type->unqualified()->isReference()) {
    const std::string text = textOf(type);
    report(*this, 3067, feMessageText(3133), text.c_str());
    type = referenced(type), typedefDecl = nullptr;
  }
  return applyInner(inner, qualify(FeType::pointerTo(type, typedefDecl), flags));
}

FeType *FeReferencePart::apply(FeType *type, const FeDecl *typedefDecl) {
  type = orInt(*this, type);
  FeType *plain = type->unqualified();
  if (plain->isReference() || plain->isVoid()) {
    const std::string text = textOf(type);
    report(*this, 3067, feMessageText(3072), text.c_str());
    type = plain->isReference() ? referenced(type) : feBuiltinType('i');
    typedefDecl = nullptr;
  }
  return applyInner(inner, FeType::referenceTo(type, typedefDecl));
}

FeType *FeMemberPointerPart::apply(FeType *type, const FeDecl *typedefDecl) {
  type = orInt(*this, type);
  FeClassType *cls =
      classDecl && classDecl->type ? classDecl->type->unqualified()->asClass() : nullptr;
  if (!cls)
    return nullptr;
  if (type->unqualified()->isReference()) {
    const std::string text = textOf(type);
    report(*this, 3067, feMessageText(3070), text.c_str());
    type = referenced(type), typedefDecl = nullptr;
  }
  if (type->unqualified()->isVoid())
    return nullptr;
  return applyInner(inner,
                    qualify(FeType::memberPointerTo(type, typedefDecl, cls, nullptr), flags));
}

FeType *FeArrayPart::apply(FeType *type, const FeDecl *typedefDecl) {
  type = orInt(*this, type);
  FeType *plain = type->unqualified();
  if (plain->isVoid() || plain->isReference() || plain->isFunction()) {
    const std::string text = textOf(type);
    report(*this, 3076, text.c_str());
    type = plain->isReference() ? referenced(type) : feBuiltinType('i');
    typedefDecl = nullptr;
    plain = type->unqualified();
  }
  if (plain->isArray()) {
    auto *element = static_cast<FeArrayType *>(plain);
    // Only the outermost bound of an array may be left out.
    if (!element->boundExpr && element->bound < 0) {
      const std::string text = textOf(type);
      report(*this, 3035, text.c_str());
      return nullptr;
    }
    if (!element->boundExpr && element->bound == 0) {
      report(*this, 3038);
      return nullptr;
    }
  }
  FeArrayType *a = FeType::arrayOf(type, typedefDecl);
  if (bound && (bound->flags & kFeExprConstant) && bound->type) {
    int64_t v = bound->integerValue();
    FeType *bt = bound->type->unqualified();
    // The value as a signed number of its own width.
    if (bt->size() == 4)
      v = static_cast<int32_t>(v);
    const bool unsignedType =
        bt->isUnsignedType() || (bt->isEnum() && !(bt->kindWord & kFeKindSigned));
    if (v < 0 && unsignedType) {
      report(*this, 3759);
      v = 1;
    } else if (v == 0 && zeroLengthMember(inner)) {
      v = 1;
    } else if (v <= 0) {
      report(*this, 3038);
      v = 1;
    } else if (v > INT32_MAX) {
      report(*this, 3038);
      v = 1;
    }
    a->bound = static_cast<int32_t>(v);
  } else if (bound) {
    // A bound known only at run time (a new-expression's, a template parameter's).
    feStoreCounted(a->boundExpr, bound);
  }
  return applyInner(inner, a);
}

FeType *FeFunctionPart::apply(FeType *type, const FeDecl *typedefDecl) {
  type = orInt(*this, type);
  FeType *plain = type->unqualified();
  if (plain->isFunction() || plain->isArray()) {
    const std::string text = textOf(type);
    report(*this, 3075, text.c_str());
    return nullptr;
  }
  if (plain->isClass())
    checkAbstractResult(*this, type);
  FeFunctionType *f = feNewFunctionType(type, typedefDecl);
  for (FeDeclarator *d : params) {
    FeType *p = d->declareParameter();
    if (!p || p->isVoid())
      return nullptr;
    // Parameters of array and function types are pointers.
    if (p->isArray())
      p = FeType::pointerTo(p->arrayElement(), nullptr);
    else if (p->isFunction())
      p = FeType::pointerTo(p, nullptr);
    f->params.push_back(
        FeParamEntry{p, d->specifiers ? d->specifiers->typedefDecl : nullptr, d->defaultText});
    FeParamWithDefault &given = f->params.back().defaultArgument;
    given.setExpression(d->defaultArgument);
    if (d->savedTokens)
      given.setSavedTokens(feCloneTokenChain(d->savedTokens), d->parseScope, d->outerScope);
  }
  if (inner && inner->request && inner->request->functionDefinition && prototypeScope)
    declareParameters(*this, *f);
  // A function named outside a class cannot take a type local to a function.
  if (inner && (inner->flags & kFePartName) && inner->request &&
      !(inner->request->scope && inner->request->scope->isClassScope()))
    for (const FeParamEntry &param : f->params) {
      FeType *local = param.type->isLocalType() ? param.type : param.type->localBaseType();
      if (!local)
        continue;
      const std::string text = textOf(local);
      report(*this, 3168, text.c_str(), feMessageText(3029));
      break;
    }
  f->varargs = flags & kFePartEllipsis;
  // Only a function's own declarator may carry an exception specification.
  if (hasExceptionSpec && inner && !(inner->flags & kFePartName)) {
    report(*this, 3198);
  } else {
    f->hasExceptionSpec = hasExceptionSpec;
    for (const FeExceptionSpecItem &e : exceptionSpec)
      f->exceptionSpec.push_back(e.type);
  }
  // A keyword written with the function's own declarator gives its linkage; the program's entry
  // points have theirs fixed.
  const uint8_t code = feLinkageCode(callingConvention);
  if (const int entry = entryPointIndex(inner, requestBelow(inner)); entry == 0) {
    f->linkage = kCLinkage;
    callingConvention = 0;
  } else if (entry == 1) {
    if (code && code != kStdcallLinkage) {
      const auto *name = static_cast<FeNamePart *>(inner);
      report(*this, 3072, name->ident->text);
    }
    f->linkage = kStdcallLinkage;
    callingConvention = 0;
    if (inner->request->functionDefinition)
      feDeclSwitches().secondEntryPoint = true;
  } else if (code) {
    f->linkage = code;
    callingConvention = 0;
  } else if (callingConvention) {
    const std::string k = feKindSpelling(callingConvention), text = textOf(f);
    report(*this, 3167, k.c_str(), text.c_str());
    callingConvention = 0;
  }
  f->qualifiers = static_cast<uint8_t>((flags & kFePartConst ? kFeQualConst : 0) |
                                       (flags & kFePartVolatile ? kFeQualVolatile : 0));
  FeType *result = applyInner(inner, f);
  checkBuiltinLinkage(*this, *f, requestBelow(inner));
  return result;
}

} // namespace orx::fe
