// Least stand-ins until the declaring operations of "C++ front end:
// expression nodes, type nodes, layout and operand descriptors" and "C++ front end: checking,
// folding and evaluating expressions" are built: the name part hands the type on (no
// declaration is entered), and a declaration item records what it declared.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_expr.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <cstdint>

namespace orx::fe {

FeType *FeNamePart::apply(FeType *type, const FeDecl *) { return type; }

void FeDeclItem::declare() {
  if (!specifiers || !declarator)
    return;
  FeType *t = feCheckDeclSpecifiers(specifiers, scope, position);
  if (t)
    t = declarator->apply(t, specifiers->typedefDecl);
  FeAbstract *p = declarator;
  while (p && !(p->flags & kFePartName))
    p = p->inner;
  declaredList.push_back({p ? static_cast<FeNamePart *>(p)->ident : nullptr, t});
}

} // namespace orx::fe
