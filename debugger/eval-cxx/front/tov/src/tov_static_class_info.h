// The static class information: a self-contained description of a class, "__tov_data<n>" of the
// struct `__tovStaticClassInfo`, with tables of its own.
#pragma once

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeExpr;
struct FeTovClassData;
struct TovState;

// A new "__tov_data<n>" on every call.
FeDecl *tovEmitStaticClassInfo(TovState &state, FeTovClassData &record);
FeClassType *tovStaticClassInfoType(TovState &state);
// The class's instance record (made once), or the constant 0 without embedded objects.
FeExpr *tovEmitInstanceInfo(TovState &state, FeTovClassData &record);
// The tables: their address (a reference for the virtual-method ids), or the constant 0.
FeExpr *tovEmitDefinedMethodTable(TovState &state, FeTovClassData &record);
FeExpr *tovEmitClassMethodTable(TovState &state, FeTovClassData &record);
FeExpr *tovEmitPlainMemberTable(TovState &state, FeTovClassData &record);
FeExpr *tovEmitKindThreeTable(TovState &state, FeTovClassData &record);
FeExpr *tovEmitSlotPairTable(TovState &state, FeTovClassData &record);
FeExpr *tovEmitVirtualIds(TovState &state, FeTovClassData &record);
FeExpr *tovEmitSlotIds(TovState &state, FeTovClassData &record);
// `(void *) &<method extra record>` of MEMBER.
FeExpr *tovEmitMethodExtra(TovState &state, FeTovClassData &record, FeDecl *member);

} // namespace orx::fe
