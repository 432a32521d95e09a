// The defined forms of a class's data: the initialisers of the class variables, the class details
// record and the tables the class-initialisation block and the static class information use.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeDecl;
class FeExpr;
struct FeTovClassData;
struct TovState;

// Give the class variables their initialisers: `{ 0L, &__tov_details<n> }`, `{ 0L }`, `{ 0L }`.
void tovDefineClassInfo(TovState &state, FeTovClassData &record, FeDecl *variable);
void tovDefineCClassData(TovState &state, FeTovClassData &record, FeDecl *variable);
void tovDefineClassData(TovState &state, FeTovClassData &record, FeDecl *variable);
// `&__tov_details<n>`, a new record on every call.
FeExpr *tovDetailsRecord(TovState &state, FeTovClassData &record);
// The special-member, embedded-object and redirect tables: their address, or the constant 0.
FeExpr *tovSpecialMemberTable(TovState &state, FeTovClassData &record);
FeExpr *tovEmbeddedObjectTable(TovState &state, FeTovClassData &record);
FeExpr *tovRedirectTable(TovState &state, FeTovClassData &record);
// `&<method information record>` of METHOD: return kind, argument bytes, floating-point map.
FeExpr *tovMethodInfo(TovState &state, FeTovClassData &record, FeDecl *method);
// The return kind and the argument bytes the method information record holds.
uint32_t tovMethodReturnKind(TovState &state, FeDecl *method);
uint32_t tovMethodArgumentBytes(TovState &state, FeDecl *method);
// `(void (*)()) &method`.
FeExpr *tovMethodProcedureAddress(TovState &state, FeTovClassData &record, FeDecl *method);

} // namespace orx::fe
