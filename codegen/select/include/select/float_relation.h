// Floating compares whose operands are exchanged: the instructions after the
// compare are rewritten for the mirrored relation (greater or equal becomes
// less or equal, greater becomes less, and back), with the unordered result
// still false. The compare's relation word (`imm`, 19 GE, 20 GT, 21 LE,
// 22 LT) is mirrored too; the caller exchanges the operands.
#pragma once

struct MachInsn;

// The relation a compare's operands exchanged need, 0 when there is none
// (equality, or no relation word).
int float_relation_mirrored(int relation);

// After fucomi: the first set instruction or jump group. False, with nothing
// changed, when the instructions after the compare are not a sequence the
// comparison generator writes for the relation.
bool cg_fix_float_relation_set(MachInsn *compare);
// After fucom: the test of the status word that the first fnstsw stores.
bool cg_fix_float_relation_test(MachInsn *compare);
