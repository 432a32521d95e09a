// A declaration statement's declare: the specifiers are checked against the place of the
// declaration, the declarator chain declares the name, and what an object without initializer
// may not be is reported. Initializers are never compiled in this library, so every object counts
// as not initialized.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_object_storage.h"

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {

namespace {

constexpr uint8_t kPatternKey = 104;
constexpr uint32_t kDroppedSpecifiers =
    kFeSpecInline | kFeSpecVirtual | kFeSpecConst | kFeSpecVolatile | kFeSpecUnaligned;

FeAbstract *innermostOf(FeAbstract *p) {
  while (p && p->inner)
    p = p->inner;
  return p;
}

// A storage class or a function or cv specifier written where nothing is declared.
void checkWithoutDeclarator(FeDeclSpec &spec, const FeSrcPos &position) {
  if (spec.storageClass) {
    const std::string s = feKindSpelling(spec.storageClass);
    feReportAt(3026, position, s.c_str());
    spec.storageClass = 0;
    spec.flags &= ~kDroppedSpecifiers;
    return;
  }
  for (uint32_t bit :
       {kFeSpecInline, kFeSpecVirtual, kFeSpecConst, kFeSpecVolatile, kFeSpecUnaligned})
    if (spec.flags & bit) {
      feReportAt(3026, position, feSpecifierSpelling(bit));
      spec.flags &= ~kDroppedSpecifiers;
      return;
    }
}

bool isConstElement(FeType *t) {
  for (;;) {
    if (t->isQualified() && (t->kindWord & kFeKindConst))
      return !t->unqualified()->isClass();
    FeType *plain = t->unqualified();
    if (!plain->isArray())
      return false;
    t = plain->arrayElement();
  }
}

// The class an unnamed class definition without declarator defines, or null.
FeClassType *anonymousClass(const FeDeclSpec &spec) {
  FeClassType *cls = spec.type ? spec.type->unqualified()->asClass() : nullptr;
  return cls && !cls->name && (spec.flags & kFeSpecClassSpecifier) ? cls : nullptr;
}

bool isUnion(const FeClassType &cls, const FeDeclSpec &spec) {
  return (spec.flags & kFeSpecUnion) || cls.classKey == 78;
}

int keyText(uint8_t key) { return key == 78 ? 3032 : key == 76 ? 3144 : 3145; }

// The class flags a non-static anonymous union passes to its enclosing class.
constexpr uint32_t kPassedMemberFlags = (1u << 26) | (1u << 27) | (1u << 28);

// An anonymous union is thread-local when static; an automatic one cannot be.
void anonymousThreadLocal(FeVarDecl &object, const FeDeclSpec &spec, FeScope *scope,
                          const FeSrcPos &position) {
  const bool written = spec.flags & kFeSpecThread;
  const bool isStatic = spec.storageClass == kFeStatic;
  if (!written && !(feDeclSwitches().threadLocal && isStatic))
    return;
  if (isStatic) {
    object.threadLocal = true;
    object.segment = feDeclSwitches().threadSegment;
    return;
  }
  const bool automatic =
      scope && !scope->isClassScope() && (!spec.storageClass || spec.storageClass == kFeAuto);
  feReportAt(3091, position, "__thread", feMessageText(automatic ? 3143 : 3151));
}

// An object of the anonymous class CLS, whose data members move into SCOPE.
void declareAnonymous(FeClassType *cls, FeDeclSpec &spec, FeScope *scope,
                      const FeSrcPos &position) {
  const char *what = feMessageText(keyText(cls->classKey));
  const uint8_t storage = spec.storageClass;
  if (!scope && storage != kFeStatic) {
    feReportAt(3257, position, what);
    return;
  }
  auto object = std::make_unique<FeVarDecl>(feUniqueIdent(), scope);
  object->type = cls;
  object->storage = storage;
  object->position = position;
  object->flags |= kFeDeclImplicit | kFeDeclDefined;
  FeVarDecl *made = object.release();
  feEnterDecl(made, scope, false, kFeBindDeclared);
  bool refused = false;
  std::vector<FeBinding *> members;
  for (FeBinding *b = cls->members.head; b; b = b->link)
    members.push_back(b);
  for (FeBinding *b : members) {
    FeDecl *member = b->decl;
    if (b->kind > 1 || !member || !member->ident)
      continue;
    const uint8_t access = member->access();
    if (access == kFePrivate || access == kFeProtected) {
      const std::string k = feKindSpelling(access);
      feReportAt(3091, member->position, k.c_str(), what);
      refused = true;
      continue;
    }
    if (feIsFunctionDecl(member)) {
      feReportAt(3091, member->position, feMessageText(3029), what);
      refused = true;
      continue;
    }
    int tag = 0;
    FeBinding *found = member->ident->findInScope(scope, &tag);
    if (found && !tag && found->kind < 2 && found->decl) {
      feReportAt(3023, member->position, member->ident->text);
      feReportWithDeclaredAt(3378, member->position, found->decl->printName(), found->decl);
      continue;
    }
    if (scope && scope->isClassScope() && scope->classType()->name == member->ident) {
      feReportAt(3039, member->position, member->ident->text);
      continue;
    }
    // The member leaves its class: the enclosing scope owns it from now on.
    cls->members.remove(b);
    b->unbind(false);
    std::unique_ptr<FeBinding> gone(b);
    member->setScope(scope);
    feEnterDecl(member, scope, true, kFeBindDeclared);
  }
  if (refused) {
    made->flags |= kFeDeclErroneous;
    cls->classFlags = (cls->classFlags | 0x10u) & ~((1u << 16) | (1u << 17) | (1u << 19));
  }
  if (scope && scope->isClassScope() && storage != kFeStatic)
    scope->classType()->classFlags |= cls->classFlags & kPassedMemberFlags;
  anonymousThreadLocal(*made, spec, scope, position);
}

// An unnamed class without declarator: an anonymous union, or a class the switch lets stand for
// one.
void declareUnnamedClass(FeClassType *cls, FeDeclSpec &spec, FeScope *scope,
                         const FeSrcPos &position) {
  if (!isUnion(*cls, spec) && !feDeclSwitches().anonymousClasses) {
    const std::string key = feKindSpelling(cls->classKey);
    feReportAt(3095, position, key.c_str());
    return;
  }
  declareAnonymous(cls, spec, scope, position);
}

// The object-model class of the objects T holds (through arrays), or null.
FeClassType *objectModelElement(FeType *t) {
  FeType *element = t->unqualified();
  while (element->isArray())
    element = element->arrayElement()->unqualified();
  FeClassType *cls = element->asClass();
  return cls && cls->tovClassInfo ? cls : nullptr;
}

// A data member of an object-model class that is an object-model object itself is embedded in
// the object: the class data gives it an entry of its own.
void markEmbeddedObject(FeDecl &decl, FeScope *scope) {
  FeClassType *owner = scope && scope->isClassScope() ? scope->classType() : nullptr;
  if (owner && owner->tovClassInfo && decl.type && dynamic_cast<FeMemberVarDecl *>(&decl) &&
      decl.storageClass() != kFeStatic && objectModelElement(decl.type))
    decl.attributeFlags |= kTovEmbeddedObject;
}

// An automatic object of an object-model class is a pointer to storage that its function's entry
// reserves.
void reserveObjectModelStorage(FeDecl &decl, FeScope *scope) {
  auto *object = dynamic_cast<FeVarDecl *>(&decl);
  if (!object || !scope || scope->isClassScope() || !decl.type ||
      (object->storage != kFeAuto && object->storage != kFeRegister))
    return;
  if (FeClassType *cls = objectModelElement(decl.type))
    feBuildAllocaCall(*cls->tovClassInfo, &decl, false);
}

} // namespace

void FeDeclItem::declare() {
  if (!specifiers)
    return;
  FeDeclSpec &spec = *specifiers;
  const bool classScope = scope && scope->isClassScope();
  FeClassType *anonymous = declarator ? nullptr : anonymousClass(spec);
  if (!declarator && !(itemFlags & kIgnoredWcharTypedef) &&
      !(anonymous && (isUnion(*anonymous, spec) || feDeclSwitches().anonymousClasses) &&
        spec.storageClass == kFeStatic))
    checkWithoutDeclarator(spec, position);
  if (spec.flags & kFeSpecFriend) {
    const bool allowed = classScope && scope->classType()->classKey != kPatternKey &&
                         (declarator || !(spec.flags & kFeSpecClassSpecifier));
    if (!allowed) {
      feReportAt(3026, position, "friend");
      spec.flags &= ~kFeSpecFriend;
    }
  }
  FeType *type = feCheckDeclSpecifiers(specifiers, scope, position);
  if (!declarator) {
    if (anonymous)
      declareUnnamedClass(anonymous, spec, scope, position);
    else if (spec.flags & kFeSpecThread)
      feReportAt(3091, position, "__thread",
                 feMessageText((spec.flags & kFeSpecConst) && !(spec.flags & kFeSpecNonbaseClass)
                                   ? 3014
                                   : 3015));
    return;
  }

  // What an initializer may be given to, and whether the declaration defines an object.
  const bool isStatic = spec.storageClass == kFeStatic;
  bool object = true;
  uint8_t xrefKind = 1; // 5: the declaration gives an initial value
  if (spec.flags & kFeSpecTypedef) {
    if (initializer)
      feReportAt(3041, position, "typedef");
    feStoreExpr(initializer, nullptr);
    object = false;
  } else if (classScope && scope->classType()->classKey != kPatternKey) {
    if (initializer)
      feReportAt(3041, position, feMessageText(3033));
    feStoreExpr(initializer, nullptr);
    object = !isStatic;
  } else if (spec.storageClass == kFeExtern ||
             (!spec.storageClass && (spec.flags & kFeSpecImport))) {
    if (initializer && scope && !classScope) {
      feReportAt(3041, position, feMessageText(3034));
      feStoreExpr(initializer, nullptr);
    }
    object = initializer != nullptr;
  }
  if (object && initializer)
    xrefKind = 5;

  FeDeclareRequest request;
  request.specifiers = specifiers;
  request.scope = scope;
  request.access = access;
  request.defining = object;
  request.largeObjects = largeObjects;
  request.functionDefinition = functionDefinition;
  request.xrefKind = xrefKind;
  if (initializer || (classScope && scope->classType()->classKey == kPatternKey))
    request.mode |= 1;
  FeAbstract *last = innermostOf(declarator);
  last->request = &request;
  FeType *t = type ? declarator->apply(type, spec.typedefDecl) : nullptr;
  last->request = nullptr;
  declared = request.declared;
  if (!t && declared)
    t = declared->type;
  FeIdent *name = (last->flags & kFePartName) ? static_cast<FeNamePart *>(last)->ident
                  : dynamic_cast<FeBitFieldPart *>(last)
                      ? static_cast<FeBitFieldPart *>(last)->ident
                      : nullptr;
  declaredList.push_back({name, t});
  if (!declared || (declared->flags & kFeDeclErroneous) || (spec.flags & kFeSpecTypedef))
    return;
  markEmbeddedObject(*declared, scope);
  reserveObjectModelStorage(*declared, scope);

  // Nothing is initialized here: what needs an initializer is reported.
  FeType *dt = declared->type;
  if (!object || classScope || !dt || dt->isFunction()) {
    if (initializer)
      feReportAt(3041, position, feMessageText(3029));
    feStoreExpr(initializer, nullptr);
  } else {
    const char *printed = declared->printName();
    if (isConstElement(dt))
      feReportAt(3077, declared->position, printed);
    else if (dt->unqualified()->isReference())
      feReportAt(3102, declared->position, printed);
  }
  // A defined object is complete now; functions complete with their bodies.
  if (!feIsFunctionDecl(declared) && (declared->flags & kFeDeclDefined))
    declared->complete();
}

} // namespace orx::fe
