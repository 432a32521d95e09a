// Services of the operators' typing steps.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeExpr;
class FeType;
struct FeSrcPos;

// Converts the operand in SLOT to TARGET (in place) unless it already has that type; false when
// the conversion is not possible.
bool feConvertOperand(FeType *target, FeExpr *&slot);
// The integral promotion of an operand type (the usual arithmetic type of it and int).
FeType *fePromotedType(FeType *type, const FeSrcPos &position);
// The common type of two pointer operand types (one level of qualification of the pointees
// dropped), or null when either is not a pointer.
FeType *feCommonPointerType(FeType *a, FeType *b);
// Message 3138 at NODE when VALUE is negative.
void feWarnNegativeConstant(FeExpr *node, int64_t value);
// The message an enclosing operator asks of an operand: relational operands report MESSAGE,
// logical ones MESSAGE + 1, equality ones MESSAGE + 2 (inserts: INSERT1, the operand's operator,
// INSERT3); any other operand reports nothing.
void feOperandFinishHook(FeExpr *operand, int message, const char *insert1, const char *insert3);

} // namespace orx::fe
