// Least stand-ins until "C++ front end: declaration processing, special nodes and generated
// run-time interfaces" builds function declarations: a function declaration is an object
// declaration with the function flag, and an overload set is a chain from the binding's
// declaration, the declarations marked to go first at its front.
#include "fe/fe_function_decl.h"
#include "fe/fe_scope.h"

#include <memory>

namespace orx::fe {

FeFunctionDecl::FeFunctionDecl(FeIdent *ident, FeScope *scope) : FeVarDecl(ident, scope) {
  flags |= kFeDeclFunction;
}

FeFunctionDecl::~FeFunctionDecl() {
  while (FeFunctionDecl *next = nextOverload) {
    nextOverload = next->nextOverload;
    next->nextOverload = nullptr;
    std::unique_ptr<FeFunctionDecl> gone(next);
  }
}

void feAddToOverloadSet(FeBinding *binding, FeDecl *decl) {
  auto *added = dynamic_cast<FeFunctionDecl *>(decl);
  auto *head = dynamic_cast<FeFunctionDecl *>(binding->decl);
  if (!added || !head || added == head)
    return;
  if (added->marks & 0x80) {
    added->nextOverload = head;
    binding->decl = added;
    return;
  }
  FeFunctionDecl *last = head;
  while (last->nextOverload)
    last = last->nextOverload;
  last->nextOverload = added;
}

} // namespace orx::fe
