// The shared part of the expression nodes: construction, counting, lists, the operand block and
// the walks every family shares.
#include "fe/fe_expr.h"

#include "fe/fe_decl.h"

#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Goes up in the FeExpr constructor and down as the last statement of its destructor, so a node
// waiting in gDoomed still counts as live.
long gLive = 0;

} // namespace

long feLiveExprCount() { return gLive; }

namespace {

// Nodes whose count reached 0 while another node was being destroyed: a long operator chain is
// freed one node after the other, not by a recursion as deep as the chain.
std::vector<FeExpr *> gDoomed;
// True while the loop in destroyNode runs; a nested call sees it and leaves its node to that loop.
bool gDestroying = false;

// For a chain A over B over C, deleting A drops B to 0, and the nested call pushes B and returns.
// The outer loop then pops B, which pushes C in the same way, so the stack depth does not grow
// with the chain.
void destroyNode(FeExpr *node) {
  gDoomed.push_back(node);
  if (gDestroying)
    return;
  gDestroying = true;
  while (!gDoomed.empty()) {
    FeExpr *next = gDoomed.back();
    // Taken off before the delete, because the destructor may push further nodes onto the same
    // vector.
    gDoomed.pop_back();
    // The node dies at the end of this loop turn, with gDestroying still set. It is deleted
    // through its counted base, so that base needs a virtual destructor.
    std::unique_ptr<FeCounted> gone(next);
  }
  gDestroying = false;
}

} // namespace

// The central store for counted operand fields. The new value is retained before the old one is
// released: storing a node over itself moves a count of 1 to 2 and back to 1, where the other
// order would reach 0 and destroy the node still in use.
void feStoreExpr(FeExpr *&field, FeExpr *value) {
  feRetain(value);
  FeExpr *old = field;
  // The field changes before the old node can die, so code run by its destructor finds the new
  // value there and not a dying node.
  field = value;
  if (old && --old->refCount == 0) {
    // Marks the node as dying. A retain and release during destruction then goes -1, 0, -1, and
    // the test for 0 after the decrement does not queue the node a second time.
    old->refCount = -1;
    destroyNode(old);
  }
}

void feReleaseExpr(FeExpr *node) { feRelease(node); }

// A link holds one count on its node. The store releases what the field held before, so the field
// must start as null.
FeExprLink::FeExprLink(FeExpr *n) { feStoreExpr(node, n); }
FeExprLink::~FeExprLink() { feStoreExpr(node, nullptr); }

// The cursor is a hint for where the tail is, not a promise. The walk starts there, or at the head
// when it is null, and runs on to the real end, so a cursor left at the head by prepend still
// gives a correct append at the price of a longer walk.
void FeExprList::append(FeExpr *n) {
  auto link = std::make_unique<FeExprLink>(n);
  FeExprLink *at = cursor ? cursor : first;
  if (!at) {
    first = cursor = link.release();
    return;
  }
  while (at->next)
    at = at->next;
  at->next = link.release();
  cursor = at->next;
}

// The cursor goes to the new head, so the next append walks the whole list once and then stays at
// the tail again.
void FeExprList::prepend(FeExpr *n) {
  auto link = std::make_unique<FeExprLink>(n);
  link->next = first;
  first = cursor = link.release();
}

void FeExprList::clear() {
  while (FeExprLink *l = first) {
    // The head moves on before the link is deleted, since the link's next field dies with it. The
    // link's destructor releases the node.
    first = l->next;
    std::unique_ptr<FeExprLink> gone(l);
  }
  cursor = nullptr;
}

// Hands over the links themselves, so no node count changes, and leaves the source empty. The
// source must be a different list, because clear() runs before its links are read.
void FeExprList::moveFrom(FeExprList &source) {
  clear();
  first = source.first;
  cursor = source.cursor;
  source.first = source.cursor = nullptr;
}

unsigned FeExprList::size() const {
  unsigned n = 0;
  for (const FeExprLink *l = first; l; l = l->next)
    ++n;
  return n;
}

FeOperandBlock::~FeOperandBlock() {
  feStoreExpr(right, nullptr);
  feStoreExpr(left, nullptr);
  feStoreExpr(sideEffect, nullptr);
  feStoreExpr(baseOperand, nullptr);
}

// A cell handed out for an operand field a class does not have.
struct FeExprCell {
  FeExpr *node = nullptr; // counted when something is stored
  std::unique_ptr<FeExprCell> next;
};

FeExpr::FeExpr(FeScope *s, const FeSrcPos &p) : position(p) {
  ++gLive;
  feStoreCounted(scope, s);
  // A line of 0 or below stands for no place in the source, so such a node counts as generated
  // from the start.
  if (p.line <= 0)
    flags |= kFeExprGenerated;
}

FeExpr::~FeExpr() {
  // The block is detached first but freed last: this local is destroyed at the end of the body,
  // after the scope, the attached node and the cells have been let go.
  std::unique_ptr<FeOperandBlock> gone(block);
  block = nullptr;
  feStoreOperandDesc(operandDesc, nullptr);
  feStoreExpr(attached, nullptr);
  feStoreCounted(scope, static_cast<FeScope *>(nullptr));
  while (cells_) {
    feStoreExpr(cells_->node, nullptr);
    // Moving next into the head frees one cell per turn, so a long cell list is not torn down by
    // nested destructors.
    cells_ = std::move(cells_->next);
  }
  --gLive;
}

// Each call makes a new null cell, so a caller can store through the result as through a real
// operand field. New cells go in front and existing ones do not move in memory, so earlier
// addresses stay valid until this node dies.
FeExpr **FeExpr::emptyCell() {
  auto cell = std::make_unique<FeExprCell>();
  cell->next = std::move(cells_);
  cells_ = std::move(cell);
  return &cells_->node;
}

// Operators whose token can be read in two ways, such as & as bit-and (5) or address of (31), or
// ++ before or after its operand.
bool FeExpr::hasTwoForms() const {
  switch (kindCode()) {
  case 5:  // &
  case 16: // +
  case 17: // -
  case 18: // *
  case 25: // unary +
  case 26: // unary -
  case 31: // address of
  case 32: // ++ and -- in both places
  case 33:
  case 34:
  case 35:
    return true;
  default:
    return false;
  }
}

const char *FeExpr::operatorText() const {
  int message = 0;
  switch (kindCode()) {
  case 30:
    message = 3071; // indirection
    break;
  case 32:
  case 33:
    message = 3075; // prefix
    break;
  case 34:
  case 35:
    message = 3076; // postfix
    break;
  case 36: // the subscript's operator kind names no single token
    return "[]";
  default:
    return operatorSpelling();
  }
  // Puts the form before the token, as in the text of message 3075, a space and the operator. The
  // result goes through the text table because the local string dies on return.
  const std::string text = std::string(feMessageText(message)) + " " + operatorSpelling();
  return feTextLookup(text.c_str(), static_cast<int32_t>(text.size()), true)->text;
}

// Qualifiers are stripped before the test. A node without a type yet gives null, the same answer
// as for a type that is neither.
FeExpr *FeExpr::pointerOrReference() {
  FeType *t = type ? type->unqualified() : nullptr;
  return t && (t->isPointer() || t->isReference()) ? this : nullptr;
}

FeIdent *FeExpr::operatorIdent() { return nullptr; }

// Only the nodes that can designate an object-model attribute rewrite the store; the others ask
// their left operand.
bool FeExpr::storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) {
  FeExpr *l = *leftHolder();
  return l && l != this && l->storeRewrite(holder, mode, extra, store);
}

const char *FeExpr::operatorSpelling() const {
  return tokenSpelling(operatorToken(), false).data();
}

// Created on first use and freed by the destructor. Code that just reads the operands tests block
// first, so that asking does not allocate one.
FeOperandBlock &FeExpr::operandBlock() {
  if (!block)
    block = std::make_unique<FeOperandBlock>().release();
  return *block;
}

// Follows a chain of typed leaves to the one that has no operand and returns it. Leaf A over an
// empty leaf B gives B, while A over a name gives null, because the chain then ends in another
// kind of node.
FeExpr *FeExpr::baseOperand() {
  FeExpr *e = block && block->baseOperand ? block->baseOperand : this;
  if (e == this && kindCode() != FeTypedLeafExpr::kKind)
    return nullptr;
  while (e && e->kindCode() == FeTypedLeafExpr::kKind) {
    FeExpr *next = static_cast<FeTypedLeafExpr *>(e)->operand;
    if (!next)
      return e;
    e = next;
  }
  return nullptr;
}

// A binary node takes the operand on its left, other nodes through operandHolder(). Flags then
// travel both ways: address-taken goes down to the operand and carried-up comes up from it, which
// a bare store into the field would miss.
void FeExpr::setPrimaryOperand(FeExpr *operand) {
  auto *binary = dynamic_cast<FeBinaryExpr *>(this);
  feStoreExpr(binary ? binary->left : *operandHolder(), operand);
  if (!operand)
    return;
  if (flags & kFeNameAddressTaken)
    operand->markAddressTaken();
  if (operand->flags & kFeExprCarriedUp)
    flags |= kFeExprCarriedUp;
}

// With holder pointing to N and N's side-effect part being P, the result is holder pointing to P
// and P's base operand being N. N no longer lists P, so the two do not count each other in a
// cycle.
void FeExpr::hoistSideEffects(FeExpr *&holder) {
  if (!block || !block->sideEffect)
    return;
  // The side-effect part takes the node's place; the node becomes its base operand's user.
  FeExpr *part = block->sideEffect;
  // The block may hold the last count on the part, so it is retained before the field is cleared.
  feRetain(part);
  feStoreExpr(block->sideEffect, nullptr);
  FeExpr *self = this;
  // The holder may have the last count on this node, and the store of the part would then destroy
  // it in the middle of its own method.
  feRetain(self);
  feStoreExpr(holder, part);
  feStoreExpr(part->operandBlock().baseOperand, self);
  feRelease(part);
  feRelease(self);
}

void FeExpr::hoistPass(FeExpr *&holder) {
  if (flags & kFeExprHoisted)
    return;
  // Set before the hoist, so a node reached through two parents is hoisted for the first one
  // alone.
  flags |= kFeExprHoisted;
  hoistSideEffects(holder);
}

// A position without a line leaves this node's own place as it is, but the walk still goes on to
// the parts in the block.
void FeExpr::copyPosition(const FeSrcPos &p) {
  if (p.line > 0)
    position = p;
  if (block)
    for (FeExpr *part : {block->baseOperand, block->sideEffect, block->left, block->right})
      if (part)
        part->copyPosition(p);
}

void FeExpr::dropAttachedNodes() {
  feStoreExpr(attached, nullptr);
  if (block)
    for (FeExpr *part : {block->baseOperand, block->sideEffect, block->left, block->right})
      if (part)
        part->dropAttachedNodes();
}

void FeExpr::leaveScope(FeScope *s) {
  if (scope == s && s)
    feStoreCounted(scope, s->enclosing);
}

// Looks for the node whose side-effect part has the given node as its base operand. The out
// pointer may be null when the answer alone is wanted.
bool FeExpr::findSideEffectOwner(FeExpr *node, FeExpr **out) {
  if (block && block->sideEffect && block->sideEffect->block &&
      block->sideEffect->block->baseOperand == node) {
    if (out)
      *out = this;
    return true;
  }
  return false;
}

// Pass marks are dropped so that a plain clone is checked and hoisted afresh. FeExpr::copyFor
// later writes the full flags over this and clears just kFeExprRewritten.
void FeExpr::copyInto(FeExpr &c) const {
  c.flags = flags & ~(kFeExprChecked | kFeExprHoisted | kFeExprRewritten);
  c.type = type;
  c.typeSpelling = typeSpelling;
}

FeBinaryExpr::~FeBinaryExpr() {
  feStoreExpr(right, nullptr);
  feStoreExpr(left, nullptr);
}

void FeBinaryExpr::visitOperands() {
  if (left)
    left->visitOperands();
  if (right)
    right->visitOperands();
}

void FeBinaryExpr::dropAttachedNodes() {
  FeExpr::dropAttachedNodes();
  if (left)
    left->dropAttachedNodes();
  if (right)
    right->dropAttachedNodes();
}

void FeBinaryExpr::leaveScope(FeScope *s) {
  FeExpr::leaveScope(s);
  if (left)
    left->leaveScope(s);
  if (right)
    right->leaveScope(s);
}

// Asks this node, then the left side, then the right, and stops at the first match, which is the
// one written to out.
bool FeBinaryExpr::findSideEffectOwner(FeExpr *node, FeExpr **out) {
  return FeExpr::findSideEffectOwner(node, out) || (left && left->findSideEffectOwner(node, out)) ||
         (right && right->findSideEffectOwner(node, out));
}

// Operands go first, each with its own field as the holder, so that a part hoisted out of the left
// operand lands in left. The node itself comes last, because that step may replace it in the
// caller's holder.
void FeBinaryExpr::hoistPass(FeExpr *&holder) {
  if (flags & kFeExprHoisted)
    return;
  if (left)
    left->hoistPass(left);
  if (right)
    right->hoistPass(right);
  FeExpr::hoistPass(holder);
}

FeOperandExpr::~FeOperandExpr() { feStoreExpr(operand, nullptr); }

void FeOperandExpr::visitOperands() {
  if (operand)
    operand->visitOperands();
}

void FeOperandExpr::leaveScope(FeScope *s) {
  FeExpr::leaveScope(s);
  if (operand)
    operand->leaveScope(s);
}

void FeOperandExpr::hoistPass(FeExpr *&holder) {
  if (flags & kFeExprHoisted)
    return;
  if (operand)
    operand->hoistPass(operand);
  FeExpr::hoistPass(holder);
}

void FeStoreExpr::visitOperands() {
  flags |= kFeExprAnalysed;
  FeBinaryExpr::visitOperands();
}

void FeArithExpr::decideType(FeExpr *&, uint32_t, FeType *, FeType *) {}

FeConditionalExpr::~FeConditionalExpr() {
  feStoreExpr(last, nullptr);
  feStoreExpr(middle, nullptr);
  feStoreExpr(condition, nullptr);
}

void FeConditionalExpr::visitOperands() {
  for (FeExpr *e : {condition, middle, last})
    if (e)
      e->visitOperands();
  flags |= kFeExprAnalysed;
}

void FeConditionalExpr::leaveScope(FeScope *s) {
  FeExpr::leaveScope(s);
  for (FeExpr *e : {condition, middle, last})
    if (e)
      e->leaveScope(s);
}

FeDecl *FeNameExpr::templateParameter() const {
  FeDecl *d = resolvedDecl();
  return d && (d->flags & kFeDeclTemplateParam) ? d : nullptr;
}

FeNameExpr::~FeNameExpr() { feStoreCounted(qualifyingScope, static_cast<FeScope *>(nullptr)); }

} // namespace orx::fe

namespace orx::fe {

// Null tells the caller that a plain assignment has no simpler operator to build.
FeExpr *FeAssignExpr::makePlainOperator(FeScope *, const FeSrcPos &) const { return nullptr; }

FeLeafValueRecord::~FeLeafValueRecord() {
  feStoreCounted(object, static_cast<FeCounted *>(nullptr));
  feStoreCounted(next, static_cast<FeLeafValueRecord *>(nullptr));
}

FeTempLeafExpr::FeTempLeafExpr(FeScope *s, const FeSrcPos &p) : FeLeafExpr(s, p) {
  flags |= 0x000008C0;
}

FeTempLeafExpr::~FeTempLeafExpr() {
  feStoreCounted(record, static_cast<FeLeafValueRecord *>(nullptr));
}

// The base constructor has already set 0x8C0, so those bits are taken out again and bit 0x8 is set
// in their place.
FeTempLeafBExpr::FeTempLeafBExpr(FeScope *s, const FeSrcPos &p) : FeTempLeafExpr(s, p) {
  flags = (flags & ~0x000008C0u) | 0x00000008;
}

FeRecordLeafExpr::~FeRecordLeafExpr() { feStoreExpr(node, nullptr); }

// Sets or clears one bit here and passes the request down, so a chain of conversions agrees with
// the operand at its end.
void FeBasePathConvertExpr::setOperandFlag(bool on) {
  flags = on ? flags | 0x01000000 : flags & ~0x01000000u;
  if (operand)
    operand->setOperandFlag(on);
}

void FeReversePathConvertExpr::setOperandFlag(bool on) {
  flags = on ? flags | 0x01000000 : flags & ~0x01000000u;
  if (operand)
    operand->setOperandFlag(on);
}

// Gives the node away without destroying it, even when the count falls from 1 to 0. The caller
// must store it in a counted field, which brings it back to 1, or it stays allocated.
FeExpr *FeExprRef::take() {
  FeExpr *n = node;
  node = nullptr;
  if (n)
    --n->refCount;
  return n;
}

} // namespace orx::fe
