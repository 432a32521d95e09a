// Method tables of the class-initialisation block and the element builders they share.
#pragma once

#include <cstdint>
#include <memory>

namespace orx::fe {

struct FeIdent;
class FeDecl;
class FeExpr;
struct FeInitNode;
struct FeTovClassData;
struct TovState;
struct TovVariantEntry;

// `(void (*)()) &member` through a direct reference; `__PureVirtualCalled` for a pure virtual
// member without a definition.
FeExpr *tovProcedureValue(TovState &state, FeTovClassData &record, FeDecl *member);
// Appends `{ <pointer id of NAME or the member's TOV name>, <procedure value> }` at *TAIL.
void tovEmitOverrideEntry(TovState &state, FeTovClassData &record,
                          std::unique_ptr<FeInitNode> *&tail, FeDecl *member, const char *name);
// Appends the override entries of the substituted variants plain, const and volatile.
void tovEmitVariantOverrides(TovState &state, FeTovClassData &record, TovVariantEntry (&table)[4],
                             FeIdent *(*name)(TovState &, int, int),
                             std::unique_ptr<FeInitNode> *&tail);
// The override table: answers its count and stores its address (or the constant 0) in *TABLE.
int32_t tovEmitOverrideTable(TovState &state, FeTovClassData &record, FeExpr **table);

// `(void *) &ClassData.<member>`: by any member name, by the method's entry identifier, by the
// data member's token name.
FeExpr *tovClassDataMemberAddress(TovState &state, FeTovClassData &record, FeIdent *name);
FeExpr *tovMethodTokenSlotAddress(TovState &state, FeTovClassData &record, FeDecl *member);
FeExpr *tovDataTokenSlotAddress(TovState &state, FeTovClassData &record, FeDecl *member);
// The method's token stub: its `__tovM_`/`__tovP_` symbol.
FeDecl *tovTokenStub(TovState &state, FeDecl *member);
// The external reference of a stub: `(void *) &<storage carrying the stub's name>`; the token
// stub, the `__tovI_` stub and the `__tovR_` stub take the 36, 20 and second 36 byte forms.
enum class TovStubKind { Token, Init, Redispatch };
FeExpr *tovStubExternalReference(TovState &state, FeTovClassData &record, FeDecl *stub,
                                 TovStubKind kind);
// Appends `{ <__tovI_ reference or 0>, <__tovR_ reference or 0>, <procedure address> }`.
void tovEmitStubMethodEntry(TovState &state, FeTovClassData &record,
                            std::unique_ptr<FeInitNode> *&tail, FeDecl *member, FeDecl *initStub,
                            FeDecl *redispatchStub);
// The method-definition table, the stub tables and the generated-method table: their address, or
// the constant 0 when empty.
FeExpr *tovEmitMethodDefinitions(TovState &state, FeTovClassData &record);
FeExpr *tovEmitStubTable(TovState &state, FeTovClassData &record, bool introduced);
FeExpr *tovEmitGeneratedMethodTable(TovState &state, FeTovClassData &record);

} // namespace orx::fe
