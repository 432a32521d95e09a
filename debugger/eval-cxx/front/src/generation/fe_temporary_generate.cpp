// The generation of a temporary: the operand that initialises it, or a variable of its own.
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_operand_setup.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

// Set by the check on a temporary bound to a reference: its storage is reached by address.
constexpr uint32_t kBoundToReference = 0x200000;

} // namespace

bool FeTypedLeafExpr::holdsMemberPointerRecord() const {
  const FeType *t = type && type->isQualified() ? type->unqualified() : type;
  return !operand && t && t->isMemberPointer();
}

// With an operand: the operand in the node's mode (a condition with side effects still to follow
// is asked for a plain value), and the node holds the operand's descriptor. Without one: the
// temporary is declared once and referred to like any variable.
void FeTypedLeafExpr::generate(uint32_t mode) {
  if (operand) {
    if (mode == 5 && block && block->left)
      mode = 1;
    operand->generate(mode);
    feTakeOperandDesc(*this, operand->operandDesc);
    genBothOperands(*this);
    return;
  }
  FeEvalSteps *s = feEvalSteps();
  if (!s || !type)
    return;
  // The fields of a member-pointer record are stored by assignments, which are not evaluated:
  // the record's value exists nowhere.
  if (holdsMemberPointerRecord()) {
    if (mode != 0)
      s->genUnsupported();
    return;
  }
  if (!decl) {
    FeBinding *b = feDeclareTemporary(type, scope, position);
    decl = b ? b->decl : nullptr;
    if (!decl)
      return;
  }
  if (flags & kBoundToReference)
    if (FeIlObject *o = feDeclIlObject(decl))
      o->qual |= kFeIlQualAddressTaken;
  genDeclRef(*this, *decl, mode);
  genBothOperands(*this);
  decl->complete();
}

} // namespace orx::fe
