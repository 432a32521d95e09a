// The generation of `object.member` and `pointer->member` on the evaluator's value stack: the
// object's address (or the pointer's value), then the member's offset added and its value loaded;
// an array member stays an address and a bit-field member has a load of its own.
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_il_records.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_operand_setup.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint8_t kVolatileAccessRecord = 52;

const FeNameExpr *memberName(const FeMemberAccessExpr &node) {
  return dynamic_cast<const FeNameExpr *>(node.right);
}

int32_t memberOffset(const FeMemberAccessExpr &node) {
  const FeNameExpr *n = memberName(node);
  return n ? static_cast<int32_t>(n->word) : 0;
}

// A bit-field's place in its unit: the width in the low byte, the bit offset above, bit 24 an
// unsigned field, bit 25 a bool's; 0 for other members.
uint32_t fieldLayout(const FeMemberAccessExpr &node) {
  const FeNameExpr *n = memberName(node);
  if (!n || !n->decl || n->decl->bitWidth() < 0)
    return 0;
  const auto *member = dynamic_cast<const FeMemberVarDecl *>(n->decl);
  const uint32_t unsignedField = member && member->bitUnsigned() ? 0x1000000u : 0u;
  const auto *builtin = dynamic_cast<const FeBuiltinType *>(
      n->decl->type != nullptr ? feUnqualified(n->decl->type) : nullptr);
  const uint32_t boolField = builtin != nullptr && builtin->letter() == 'b' ? 0x2000000u : 0u;
  return static_cast<uint32_t>(n->decl->bitWidth()) |
         (static_cast<uint32_t>(n->decl->bitOffset()) << 8) | unsignedField | boolField;
}

void offsetPushAndAdd(const FeMemberAccessExpr &node) {
  FeEvalSteps *s = feEvalSteps();
  if (!s)
    return;
  const int32_t offset = memberOffset(node);
  s->genLoadIntegralConstant(static_cast<uint32_t>(offset), offset < 0 ? 0xffffffffu : 0u, nullptr,
                             4);
  s->genPointerAdd();
}

void memberValue(const FeMemberAccessExpr &node) {
  FeEvalSteps *s = feEvalSteps();
  if (!s || !node.right)
    return;
  FeType *m = feUnqualified(node.right->type);
  if (m && m->isArray()) {
    offsetPushAndAdd(node);
    return;
  }
  if (const uint32_t layout = fieldLayout(node)) {
    s->genLoadMember(static_cast<uint32_t>(memberOffset(node)), layout);
    return;
  }
  offsetPushAndAdd(node);
  s->genLoadIndirect(0, node.right->type);
}

bool isVolatile(const FeType *t) { return t && (t->kindWord & kFeKindVolatile); }

} // namespace

void FeDotExpr::generate(uint32_t mode) {
  if (!left || !right)
    return;
  switch (mode % 256) {
  case 0:
    if (isVolatile(type) || isVolatile(right->type)) {
      generate(1);
      feEmitOpRecord(feIlRecord(), kVolatileAccessRecord, 1);
      return;
    }
    left->generate(0);
    feDotCompletion(*this);
    break;
  case 1:
  case 2:
  case 5:
    left->generate(4);
    feDotCompletion(*this);
    memberValue(*this);
    break;
  case 3:
  case 4:
    left->generate(4);
    feDotCompletion(*this);
    offsetPushAndAdd(*this);
    break;
  case 6:
    left->generate(0);
    feDotCompletion(*this);
    break;
  case 7:
    left->generate(4);
    feDotCompletion(*this);
    break;
  default:
    break;
  }
  genBothOperands(*this);
}

void FeArrowExpr::generate(uint32_t mode) {
  if (!left || !right)
    return;
  switch (mode % 256) {
  case 0:
    left->generate(0);
    feMemberCompletion(*this);
    break;
  case 1:
  case 2: // the value a subscript indexes from: an array member's address
  case 5:
    left->generate(1);
    feMemberCompletion(*this);
    memberValue(*this);
    break;
  case 3:
  case 4:
    left->generate(1);
    feMemberCompletion(*this);
    offsetPushAndAdd(*this);
    break;
  case 7:
    left->generate(1);
    feMemberCompletion(*this);
    break;
  default:
    break;
  }
  genBothOperands(*this);
}

} // namespace orx::fe
