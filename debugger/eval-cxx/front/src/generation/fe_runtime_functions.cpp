// Run-time functions the generated code calls are declared on demand, once, as ordinary global
// function declarations; a user's declaration of the same function is met and reused.
#include "fe/fe_runtime_functions.h"

#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"

#include <memory>

namespace orx::fe {

namespace {
constexpr uint32_t kRuntimeDeclFlags = 0x40000000 | kFeDeclImplicit;
constexpr uint8_t kExternToken = 'G';
} // namespace

FeFunctionType *feFunctionOf(FeType *result, std::vector<FeParamEntry> params, uint8_t linkage) {
  FeFunctionType *f = feNewFunctionType(result);
  f->params = std::move(params);
  f->linkage = linkage;
  return f;
}

FeDecl *feDeclareRuntimeFunction(FeIdent *ident, FeType *functionType, uint8_t linkage) {
  FeBinding *b = ident->findOrdinary(nullptr);
  if (b && b->decl) {
    int code = 1;
    matchOverload(b->decl, &code, functionType, linkage, nullptr, nullptr, false, true);
    if (code != 1)
      return b->decl;
  }
  auto decl = std::make_unique<FeFreeFuncDecl>(ident, nullptr);
  decl->flags |= kRuntimeDeclFlags;
  decl->type = functionType;
  decl->storage = kExternToken;
  if (linkage == 2 || linkage == 3)
    decl->setExternalName(ident->text);
  else
    decl->clearExternalName();
  FeDecl *d = decl.release();
  if (b && b->decl && feIsFunctionDecl(b->decl))
    feEnterDecl(d, b, nullptr, false, kFeBindDeclared);
  else
    feEnterDecl(d, nullptr, false, kFeBindDeclared);
  return d;
}

FeDecl *fePureVirtualCalledDecl() {
  // Found again on each request, so that a torn-down file level leaves nothing stale behind.
  return feDeclareRuntimeFunction(identLookup("__PureVirtualCalled", -1, true),
                                  feFunctionOf(feBuiltinType('v'), {}, 2), 2);
}

FeDecl *feDeclareRuntimeOperator(int kind, FeType *result, std::vector<FeParamEntry> params,
                                 uint8_t linkage) {
  FeFunctionType *type = feFunctionOf(result, std::move(params), linkage);
  type->functionFlags |= kFeRuntimeOperatorFunction;
  return feDeclareRuntimeFunction(feOperatorIdent(kind), type, linkage);
}

} // namespace orx::fe
