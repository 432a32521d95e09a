// A function parameter's declaration: what a parameter may not be is reported and repaired, so
// that one error gives one message and the parameter keeps a type.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

namespace {

constexpr uint32_t kBit1 = 0x2, kPassedMember15 = 1u << 15, kBit20 = 1u << 20;

// The class a parameter of a member function may name although it is abstract: its own class or
// one related to it.
bool relatedToMemberClass(FeClassType &cls) {
  FeScope *s = feParserContext().currentScope;
  while (s && !s->isClassScope())
    s = s->enclosing;
  if (!s)
    return false;
  FeClassType *own = s->classType();
  return own == &cls || own->findBasePath(&cls) || cls.findBasePath(own);
}

// A class passed by value: one whose members forbid it, or an abstract one.
void checkClassParameter(FeClassType &cls, FeType *type, const FeSrcPos &position) {
  const uint32_t f = cls.classFlags;
  if (cls.defined && (f & kPassedMember15) && !(f & (kBit1 | kBit20))) {
    const std::string text = type->declText();
    feReportAt(3325, position, text.c_str());
  }
  if (cls.abstractMark && !relatedToMemberClass(cls)) {
    feReportAt(3175, position);
    cls.reportAbstract();
    cls.abstractMark = false;
  }
}

} // namespace

FeType *FeDeclarator::declareParameter() {
  if (declared_)
    return declaredType_;
  declared_ = true;
  if (!specifiers)
    return nullptr;
  FeDeclSpec &s = *specifiers;
  const char *parameter = feMessageText(3004);
  if (s.storageClass == kFeExtern || s.storageClass == kFeStatic) {
    const std::string k = feKindSpelling(s.storageClass);
    feReportAt(3091, position, k.c_str(), parameter);
    s.storageClass = 0;
  }
  for (uint32_t bit : {kFeSpecInline, kFeSpecVirtual, kFeSpecFriend, kFeSpecTypedef})
    if (s.flags & bit) {
      feReportAt(3091, position, feSpecifierSpelling(bit), parameter);
      s.flags &= ~bit;
    }
  FeType *t = feCheckDeclSpecifiers(specifiers, feParserContext().currentScope, position);
  if (!declarator) {
    // A lone `void` is no parameter; the parser takes `(void)` as an empty list.
    declaredType_ = t && t->unqualified()->isVoid() ? nullptr : t;
    if (FeClassType *cls = declaredType_ ? declaredType_->unqualified()->asClass() : nullptr)
      checkClassParameter(*cls, declaredType_, position);
    return declaredType_;
  }
  t = declarator->apply(t ? t : feBuiltinType('i'), s.typedefDecl);
  if (!t)
    t = feBuiltinType('i');
  if (t->unqualified()->isVoid()) {
    const std::string text = t->declText();
    feReportAt(3067, position, parameter, text.c_str());
    t = feBuiltinType('i');
  }
  if (FeClassType *cls = t->unqualified()->asClass())
    checkClassParameter(*cls, t, position);
  declaredType_ = t;
  return t;
}

} // namespace orx::fe
