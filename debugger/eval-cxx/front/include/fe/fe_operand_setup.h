// Filling the operand descriptors of expression nodes: taking another node's descriptor, the
// completions that member access, subscript, indirection and conversion nodes apply while they
// generate, and the search for the code-generation record of a location inside an object.
//
// The descriptor's words as the set-ups move them: `baseObject` is the base code-generation
// record, `containerObject`, `elementObject` and `pathObject` are the three location links,
// `offset` and `alignedOffset` the displacement and its second form, `displacement` the constant
// adjustment and `fieldBits` the bit-field word of a member access.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeDecl;
class FeExpr;
class FeMemberAccessExpr;
struct FeIlObject;
struct FeOperandDesc;

// NODE holds DESC (counted) in place of its own descriptor, which it releases.
void feTakeOperandDesc(FeExpr &node, FeOperandDesc *desc);
// NODE holds its first operand's descriptor.
void feAdoptOperandDesc(FeExpr &node);
// Clears the location words of DESC (fieldBits, the base record, the three links and both
// displacements); the adjustment stays.
void feClearOperandLocation(FeOperandDesc &desc);

// The bit-field word of MEMBER: its width in the low byte, its bit offset in the next, bit 24 for
// an unsigned field; 0 when it is no bit field.
uint32_t feMemberFieldBits(const FeDecl *member);

// The code-generation record of DESC's location, found in the list that DESC's base record heads
// or made from DESC and linked in displacement order; null when DESC has no base record.
FeIlObject *feCodegenRecordFor(const FeOperandDesc &desc);

// The completion of a conversion node: it takes OPERAND's descriptor, or, when that has none and
// the node's type is a pointer, a new one from its type.
void feConversionCompletion(FeExpr &node, FeExpr *operand);
// The completion of a subscript or indirection node over OPERAND (the array or pointer): a new
// descriptor of the element, located as the operand's storage says.
void feSubscriptCompletion(FeExpr &node, FeExpr *operand);
// The completions of a member access: the general one (as `->` generates it) and the one of `.`.
void feMemberCompletion(FeMemberAccessExpr &node);
void feDotCompletion(FeMemberAccessExpr &node);

} // namespace orx::fe
