// Class-level values and id tables of the class-initialisation block. Every value but the id
// table is emitted anew on each request.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeExpr;
struct FeTovClassData;
struct TovState;

// `&<static allocation record>`: 1, 0, instance size, alignment, operator new, operator delete.
FeExpr *tovEmitAllocationInfo(TovState &state, FeTovClassData &record);
// `&<static char * slot>`, starting null.
FeExpr *tovEmitNameSlot(TovState &state, FeTovClassData &record);
// The class-flags word and the parent mask, as `long` constants.
uint32_t tovClassFlagsWord(const FeTovClassData &record);
FeExpr *tovClassFlags(TovState &state, FeTovClassData &record);
FeExpr *tovParentMask(TovState &state, FeTovClassData &record);
// Procedure values of the special members, or the constant 0 when missing.
FeExpr *tovClassInitProcValue(TovState &state, FeTovClassData &record);
FeExpr *tovInitProcValue(TovState &state, FeTovClassData &record);
FeExpr *tovUninitProcValue(TovState &state, FeTovClassData &record);
FeExpr *tovSpecial0ProcValue(TovState &state, FeTovClassData &record);
FeExpr *tovSpecial1ProcValue(TovState &state, FeTovClassData &record);
// `(void *) &<class data variable>`.
FeExpr *tovClassInfoAddress(TovState &state, FeTovClassData &record);
FeExpr *tovCClassDataAddress(TovState &state, FeTovClassData &record);
FeExpr *tovClassDataAddress(TovState &state, FeTovClassData &record);
// `(void *) &<class object>`.
FeExpr *tovClassObjectAddress(TovState &state, FeTovClassData &record);
// The id table (made once; it numbers the introduced token methods): answers its bound and stores
// a reference to it in *TABLE.
int32_t tovEmitIdTable(TovState &state, FeTovClassData &record, FeExpr **table);
// `(char ***) &<static char ** array>` of ids, or the constant 0 for an empty list.
FeExpr *tovEmitParentIds(TovState &state, FeTovClassData &record);
FeExpr *tovEmitClassListIds(TovState &state, FeTovClassData &record);
// The `long` constant 0.
FeExpr *tovZero();

} // namespace orx::fe
