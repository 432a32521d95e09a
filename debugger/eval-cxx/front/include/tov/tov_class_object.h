// The class object of an object-model class: its creation function and the expressions that
// read it.
#pragma once

namespace orx::fe {

class FeDecl;
class FeExpr;
struct FeTovClassData;
struct TovState;

// `TOVClass *<prefixed name>NewClass(int, int)`, declared once.
FeDecl *tovNewClassFunction(TovState &state, FeTovClassData &record);
// `V.__classObject != 0 ? (void) 0 : (void) NewClass(major, minor)`, or null when the class is
// used (the deferred-creation switch marks it so) and ALWAYS is clear. ANCHOR places the nodes.
FeExpr *tovEnsureClassObject(TovState &state, FeTovClassData &record, FeExpr *anchor, bool always);
// `(TOVClass *) V.__classObject`, after the guard when WITHGUARD.
FeExpr *tovClassObjectExpr(TovState &state, FeTovClassData &record, FeExpr *anchor, bool withGuard);
// The record of `TOVClass`, found once under its tag.
FeTovClassData *tovClassClassRecord(TovState &state);

} // namespace orx::fe
