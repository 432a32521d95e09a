// The operators of the value stack: each pops its operands, computes and pushes one result, or
// leaves its code in evalError and pushes nothing.
#pragma once

#include "eval/eval_state.h"

#include <cstdint>

namespace orx::cx {

void genAdd();
void genSubtract();
void genMult();
void genDivide();
void genRemainder();
void genBitAnd();
void genBitOr();
void genBitXor();
void genLogicalShiftLeft();
void genArithmeticShiftRight();
void genLogicalShiftRight();
void genEQ();
void genNE();
void genLT();
void genLE();
void genGT();
void genGE();
void genNot();
void genNegate();
void genComplement();
void genPointerAdd();
void GenIndex(uint32_t elementSize);
void genPointerSubtract();
void genIncStack(uint32_t amount);
void genDecStack(uint32_t amount);
void genDupValue();
// Pops the operand and answers whether it is zero; an operand without a value sets
// valueMissing and answers true.
bool ValueOnStackIsZero();
// Converts the top value to the type of the mangled type text TARGET.
void genConvert(const char *target);
// The second part of a conditional expression, which the evaluator does not evaluate.
void genColon();

// The engine context of the current scope, in which types are sized and named.
DbgContext currentScopeContext();

} // namespace orx::cx
