// Ids of the object-model run time: the address of a `char *` that points to a name, and of a
// `char **` that points to such a variable. Every request makes a new variable.
#pragma once

namespace orx::fe {

struct FeIdent;
class FeExpr;
struct FeTovClassData;
struct TovState;

FeExpr *tovEmitId(TovState &state, FeTovClassData &record, const char *text);
FeExpr *tovEmitIdPointer(TovState &state, FeTovClassData &record, const char *text);
FeExpr *tovIdOfName(TovState &state, FeTovClassData &record, FeIdent *name);
FeExpr *tovIdPointerOfName(TovState &state, FeTovClassData &record, FeIdent *name);

} // namespace orx::fe
