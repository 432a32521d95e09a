// A function parameter's declaration: what a parameter may not be is reported and repaired, so
// that one error gives one message and the parameter keeps a type.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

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
  declaredType_ = t;
  return t;
}

} // namespace orx::fe
