// A non-static data member named on its own: inside a member function it is the member of the
// object `this` points to; where there is no such object the use is refused.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"

namespace orx::fe {
namespace {

constexpr uint32_t kMemberName = 0x8; // the member operand of `.` or `->`
constexpr uint32_t kObjectAccepted = 0x20;
constexpr uint32_t kExplicitScope = 0x04000000;
constexpr uint8_t kStaticStorage = 'K';

} // namespace

// True when the check of N ended here (HOLDER may hold the rewritten node).
bool feNonStaticMemberUse(FeNameExpr &n, uint32_t mode, FeExpr *&holder) {
  FeDecl *d = n.decl;
  FeScope *owner = d ? d->scope() : nullptr;
  if (!owner || !owner->isClassScope() || d->storageClass() == kStaticStorage)
    return false;
  // A member named for `&X::m`, or the member operand of an access, stays a member reference.
  if ((mode & kMemberName) || ((mode & kObjectAccepted) && (n.flags & kExplicitScope)))
    return false;
  FeIdent *self = identLookup("this", -1, true);
  FeBinding *b = self->lookupOrdinaryOutward(n.scope);
  if (!b || !b->decl) {
    feReportAtNode(n, 3078, d->printName(false, nullptr));
    n.type = nullptr;
    return true;
  }
  FeExprRef keep(&n);
  FeExpr *member = makeDeclRefExpr(n.scope, n.position, nullptr, n.ident, d);
  auto *name = static_cast<FeNameExpr *>(member);
  name->word = n.word;
  name->flags =
      (name->flags & ~kFeExprGenerated) | (n.flags & (kFeNameQualified | kFeExprGenerated));
  if (n.qualifyingScope)
    feStoreCounted(name->qualifyingScope, n.qualifyingScope);
  else
    // Named through the class that declares it, whose place in the object the access adds: the
    // member's own offset there, not the one the lookup in a derived class gave.
    name->word = d->memberOffset();
  FeExpr *access = makeArrowExpr(n.scope, n.position, makeThisExpr(n.scope, n.position), member);
  access->flags = (access->flags & ~kFeExprGenerated) | (n.flags & kFeExprGenerated);
  feStoreExpr(holder, access);
  holder->check(mode, holder);
  return true;
}

} // namespace orx::fe

namespace orx::fe {

void FeThisExpr::generate(uint32_t mode) {
  FeEvalSteps *s = feEvalSteps();
  if (!s || mode == 0 || !type)
    return;
  FeBinding *b = identLookup("this", -1, true)->lookupOrdinaryOutward(scope);
  if (!b || !b->decl)
    return;
  s->genObjectAddress(*b->decl);
  if (mode != 3)
    s->genLoadIndirect(0, type);
}

} // namespace orx::fe
