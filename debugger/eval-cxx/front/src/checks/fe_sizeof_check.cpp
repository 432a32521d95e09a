// The checks of `sizeof`, `offsetof` and the increment and decrement operators: the size and
// offset forms fold to a constant of the size type; the increments are not accepted.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {

namespace {

constexpr uint32_t kCopiedMark = kFeExprUsePending; // bit 0x10, handed to replacement nodes
constexpr uint32_t kOffsetofMode = 0x40000;
constexpr uint32_t kFlagMadeByFrontEnd = 0x2;

// The node in HOLDER becomes a checked constant of the size type holding VALUE.
bool becomeSize(FeExpr &node, FeExpr *&holder, uint64_t value, uint32_t copied) {
  FeExprRef keep(&node);
  FeExpr *c =
      feIntConstant(node.scope, node.position, static_cast<int64_t>(value), feUnsignedIntType());
  c->flags |= copied & kCopiedMark;
  feStoreExpr(holder, c);
  return holder->check(0, holder);
}

// Whether the checked node designates a bit-field member (a name, or one reached by . or ->).
bool isBitField(FeExpr *node) { return node && node->forwardQuery() != 0; }

// The compiler-made object the designators of `offsetof` are read on (its address is 0).
FeVarDecl &offsetofObject() {
  static std::unique_ptr<FeVarDecl> decl;
  if (!decl) {
    decl = std::make_unique<FeVarDecl>(identLookup("__offsetof", -1, true), nullptr);
    decl->storage = kFeStatic;
    decl->flags |= kFlagMadeByFrontEnd;
    decl->markCompleted();
  }
  return *decl;
}

// Binds every name of the designator's base to the compiler-made object.
void bindBase(FeExpr *node, FeDecl *object) {
  while (node) {
    if (auto *name = dynamic_cast<FeNameExpr *>(node)) {
      if (name->ident == object->ident && !name->decl)
        name->decl = object;
      return;
    }
    if (auto *b = dynamic_cast<FeBinaryExpr *>(node))
      node = b->left;
    else
      return;
  }
}

// The byte offset a checked designator over the object at address 0 reaches; false when its
// shape is not one of member accesses and constant subscripts.
bool designatorOffset(FeExpr *node, const FeDecl *object, int64_t &offset) {
  if (auto *name = dynamic_cast<FeNameExpr *>(node)) {
    offset = 0;
    return name->decl == object;
  }
  if (auto *dot = dynamic_cast<FeDotExpr *>(node)) {
    auto *member = dynamic_cast<FeNameExpr *>(dot->right);
    if (!member || !member->decl || !designatorOffset(dot->left, object, offset))
      return false;
    // The member's binding gave the name its offset, the way to a base class's member added.
    offset += member->word;
    return true;
  }
  if (auto *sub = dynamic_cast<FeSubscriptExpr *>(node)) {
    FeExpr *index = sub->right;
    if (!index || !(index->flags & kFeExprConstant) || !sub->type ||
        !designatorOffset(sub->left, object, offset))
      return false;
    offset += index->integerValue() * static_cast<int64_t>(sub->type->size());
    return true;
  }
  return false;
}

} // namespace

bool FeSizeofExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked | kFeExprConstant;
  if (!operand)
    return false;
  operand->check((mode & ~0x810u) | 0x70020u, operand);
  if (!operand || !operand->type)
    return false;
  if (isBitField(operand)) {
    feReportAtNode(*this, 3087, "sizeof", feMessageText(3031));
    type = nullptr;
    return false;
  }
  const uint8_t k = operand->kindCode();
  if (k == 45 || k == 46) {
    const auto *literal = static_cast<FeStringExpr *>(operand);
    const uint64_t length = literal->text ? literal->text->length : 0;
    const uint64_t end = k == 46 ? feCurrentTarget().wideCharSize() : 1;
    return becomeSize(*this, holder, length + end, flags);
  }
  FeExprRef keep(this);
  auto *typed = static_cast<FeSizeofTypeExpr *>(makeSingleRefExpr(scope, position, operand->type));
  typed->flags |= flags & kCopiedMark;
  feStoreExpr(holder, typed);
  return holder->check(mode & ~0x810u, holder);
}

bool FeSizeofTypeExpr::check(uint32_t, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  FeType *t = operandType;
  while (t && (t->isQualified() || t->isReference()))
    t = static_cast<FeDerivedType *>(t)->base;
  if (!t)
    return false;
  uint64_t count = 1;
  while (t->isArray()) {
    const int32_t bound = static_cast<FeArrayType *>(t)->bound;
    count *= bound > 0 ? static_cast<uint64_t>(bound) : 1;
    t = t->arrayElement();
    while (t->isQualified())
      t = t->unqualified();
  }
  int message = 0;
  if (t->isVoid() || t->isFunction() || !checkComplete(t, &message) || message) {
    feReportAtNode(*this, 3106, t->declText(nullptr, scope), "sizeof");
    type = nullptr;
    return false;
  }
  return becomeSize(*this, holder, count * t->size(), flags);
}

bool FeOffsetofExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  FeType *cls = ofType ? ofType->unqualified() : nullptr;
  if (!cls || !cls->isClass()) {
    feReportAtNode(*this, 3087, "offsetof", ofType ? ofType->declText(nullptr, scope) : "");
    type = nullptr;
    return false;
  }
  if (!operand)
    return false;
  FeVarDecl &object = offsetofObject();
  FeType *savedType = object.type;
  object.type = ofType;
  bindBase(operand, &object);
  operand->check(mode | kOffsetofMode, operand);
  int64_t offset = 0;
  const bool shaped = operand && operand->type && designatorOffset(operand, &object, offset);
  object.type = savedType;
  if (!shaped) {
    type = nullptr;
    return false;
  }
  if (offset < 0) {
    feReportAtNode(*this, 3396);
    type = nullptr;
    return false;
  }
  return becomeSize(*this, holder, static_cast<uint64_t>(offset), operand->flags);
}

// The increments and decrements change memory; they are not accepted.
#define FE_REFUSED_CHECK(Name)                                                                     \
  bool Name::check(uint32_t, FeExpr *&) {                                                          \
    if (flags & kFeExprChecked)                                                                    \
      return type != nullptr;                                                                      \
    flags |= kFeExprChecked;                                                                       \
    feReportAtNode(*this, 3347, operatorText());                                                   \
    type = nullptr;                                                                                \
    return false;                                                                                  \
  }
FE_REFUSED_CHECK(FePreIncrementExpr)
FE_REFUSED_CHECK(FePreDecrementExpr)
FE_REFUSED_CHECK(FePostIncrementExpr)
FE_REFUSED_CHECK(FePostDecrementExpr)
#undef FE_REFUSED_CHECK

} // namespace orx::fe
