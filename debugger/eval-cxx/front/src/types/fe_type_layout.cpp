// Sizes, alignments and the layout of types.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_front_state.h"
#include "fe/fe_hidden_members.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"

#include <algorithm>

namespace orx::fe {
namespace {

// Works out sizes and alignments on demand, from the innermost type outwards. Each layOut sets the
// laid-out mark before it turns to the types it is built from, so a type reached again through its
// own parts is not entered twice. Arrays and member pointers start their layout from size() or
// alignment(), while a class lays out each data member's type before it reads that type's size.
void layOutIfNeeded(FeType *t) {
  if (t && !t->laidOut())
    t->layOut();
}

uint32_t roundUp(uint32_t value, uint32_t alignment) {
  // Division rather than a bit mask, so the alignment need not be a power of two: 5 at alignment 4
  // gives 8 / 4 * 4 = 8. Alignments 0 and 1 return the value unchanged, which also keeps zero out
  // of the divisor.
  return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

} // namespace

// Type names, functions and static members take no room in an object, so the class layout passes
// over whatever fails here.
bool feIsDataMember(const FeDecl *d) {
  return d && d->type && !(d->flags & kFeDeclTypeName) && !d->type->isFunction() &&
         !(d->type->kindWord & kFeKindPlaceholder) && d->storageClass() != kFeStatic;
}

uint32_t FeEnumType::alignment() const {
  return feTargetAlignment(underlying ? underlying->letter() : letter, size());
}

void FeQualifiedType::layOut() {
  kindWord |= kFeKindLaidOut;
  layOutIfNeeded(base);
}

void FeFunctionType::layOut() {
  kindWord |= kFeKindLaidOut;
  layOutIfNeeded(result);
  layOutIfNeeded(valueType);
  for (const FeParamEntry &p : params)
    layOutIfNeeded(p.type);
}

uint32_t FeArrayType::size() const {
  if (!laidOut())
    const_cast<FeArrayType *>(this)->layOut(); // the layout is worked out once, on demand
  return laidOutSize;
}

uint32_t FeArrayType::alignment() const {
  if (!laidOut())
    const_cast<FeArrayType *>(this)->layOut();
  return laidOutAlignment;
}

void FeArrayType::layOut() {
  kindWord |= kFeKindLaidOut;
  layOutIfNeeded(base);
  partFlags = 0;
  if ((base->kindWord & kFeKindVolatile) || base->hasVolatilePart())
    partFlags |= kVolatilePart;
  if (base->needsSpecialHandling() || base->hasSpecialPart())
    partFlags |= kSpecialPart;
  laidOutAlignment = base->alignment();
  // A bound of 0 is a known bound and gives size 0; only a negative one leads to the bound
  // expression. Three elements of 4 bytes give 12.
  if (bound >= 0)
    laidOutSize = static_cast<uint32_t>(bound) * base->size();
  else if (boundExpr) {
    laidOutSize = base->size(); // the bound is known when the program runs
    if (feFrontState().runTimeBounds)
      boundExpr->generate(1); // for its value
  }
}

uint32_t FeMemberPointerType::size() const {
  FeClassType *r = const_cast<FeMemberPointerType *>(this)->representation();
  layOutIfNeeded(r);
  return r ? r->size() : 0;
}

uint32_t FeMemberPointerType::alignment() const {
  FeClassType *r = const_cast<FeMemberPointerType *>(this)->representation();
  layOutIfNeeded(r);
  return r ? r->alignment() : 0;
}

void FeMemberPointerType::layOut() {
  kindWord |= kFeKindLaidOut;
  layOutIfNeeded(representation());
}

namespace {
constexpr uint8_t kUnionKey = 78;
} // namespace

void FeClassType::layOut() {
  if (!feClassNeedsLayout(*this))
    return;
  kindWord |= kFeKindLaidOut;
  layoutFlags |= kLayoutInProgress;
  const bool place = size_ == 0; // classes from debug information come with their layout
  uint32_t offset = 0;
  uint32_t widest = 1;
  for (FeBinding *b = members.head; b; b = b->link) {
    FeDecl *d = b->decl;
    if (b->kind != kFeBindDeclared || !feIsDataMember(d))
      continue;
    layOutIfNeeded(d->type);
    // A member pointer without a representation reports alignment 0; the floor of 1 keeps the
    // widest alignment usable.
    const uint32_t a = std::max<uint32_t>(d->type->alignment(), 1);
    widest = std::max(widest, a);
    if (place && classKey == kUnionKey) {
      // A union's members all start at its beginning.
      d->setMemberOffset(0);
      offset = std::max(offset, d->type->size());
    } else if (place) {
      // Members of 1, 4 and 2 bytes, each aligned to its size, land at 0, 4 and 8. The end, 10, is
      // then rounded to the widest alignment, 4, for a class size of 12.
      offset = roundUp(offset, a);
      d->setMemberOffset(offset);
      offset += d->type->size();
    }
  }
  // Set even when the class came with its size: the walk then only measures alignment and leaves
  // the member offsets as they are.
  alignment_ = widest;
  if (place)
    size_ = roundUp(offset, widest);
  layoutFlags &= ~kLayoutInProgress;
  deriveCopyProperties();
}

} // namespace orx::fe
