// Least stand-in until "C++ front end: declaration processing, special nodes and generated
// run-time interfaces" declares the run-time functions: the first request of a name declares a
// global function of the given type; later requests answer that declaration.
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"

#include <memory>

namespace orx::fe {

FeDecl *feDeclareRuntimeFunction(FeIdent *ident, FeType *functionType, uint8_t) {
  if (FeBinding *b = ident->findOrdinary(nullptr); b && b->decl)
    return b->decl;
  auto decl = std::make_unique<FeFunctionDecl>(ident, nullptr);
  decl->flags |= 0x40000002;
  decl->type = functionType;
  decl->storage = 'G';
  FeDecl *d = decl.release();
  feEnterDecl(d, nullptr, false, kFeBindDeclared); // the binding owns it
  return d;
}

} // namespace orx::fe
