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

} // namespace orx::fe
