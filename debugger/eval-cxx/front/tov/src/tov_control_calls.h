// Calls through the control records of construction, destruction and assignment, and the fixed
// run-time methods of `TOVObject` and `TOVClass`.
#pragma once

namespace orx::fe {

class FeDecl;
class FeExpr;
struct FeTovClassData;
struct TovState;

// `ctl->cip = (P)((char *) ctl->cip + ctl->infoSize)` for ROW 0 (construction), 1 (destruction)
// or 2 (assignment).
FeExpr *tovStepControl(TovState &state, int row, FeExpr *ctl);
// `(ctl->mask = START, <step>, ctl->mask += ADD)`.
FeExpr *tovStartControl(TovState &state, int row, FeExpr *ctl, FeExpr *start, FeExpr *add);
// `(*ctl->mask & 2) != 0 ? (<step>, ctl->mask += 1, *(int *) &ctl = -1, THEN) : (void) 0`.
FeExpr *tovControlGuard(TovState &state, int row, FeExpr *ctl, FeExpr *then);
// `(int) P != -1 ? (void) 0 : (SECOND, (FIRST, OPERAND))`; missing parts are left out.
FeExpr *tovControlSkip(TovState &state, FeExpr *p, FeExpr *first, FeExpr *second, FeExpr *operand);
// `*TARGET = <initCtrl, destructCtrl or assignCtrl of the class details>`.
FeExpr *tovCopyControl(TovState &state, int kind, FeTovClassData &record, FeExpr *anchor,
                       FeExpr *target);
// The default constructor and destructor called through the control record CTL, or under the
// third ABI style through the class's own methods (without CTL `(void *) -1` is passed); null
// when there is nothing to call.
FeExpr *tovCallDefaultCtor(TovState &state, FeTovClassData &record, FeExpr *ctl, FeExpr *obj);
FeExpr *tovCallDefaultDtor(TovState &state, FeTovClassData &record, FeExpr *ctl, FeExpr *obj);
// `__setup_embedded(&<instance data of OBJ>, <method-table member embeddedObjs>)`.
FeExpr *tovSetupEmbedded(TovState &state, FeTovClassData &record, FeExpr *obj);
// A copy constructor of OBJ from SOURCE: the const form when METHOD is the const default copy
// initialiser, else the plain one; null when there is nothing to call.
FeExpr *tovCallCopyCtor(TovState &state, FeTovClassData &record, FeExpr *ctl, FeExpr *obj,
                        FeExpr *source, FeDecl *method);
// An assignment member reached through the control record P: ROW 0 the user's assignment (with
// the Environment when the class takes one, then stepping P), ROW 1 the run-time's.
FeExpr *tovCallAssignControl(TovState &state, FeTovClassData &record, FeExpr *p, FeExpr *ctl,
                             FeExpr *source, int row, bool isConst);
// The fixed run-time methods, through their tokens in the root classes' class data.
FeExpr *tovGetClassCall(TovState &state, FeExpr *obj);
FeExpr *tovCastObjCall(TovState &state, FeTovClassData &record, FeExpr *obj);
FeExpr *tovResetObjCall(TovState &state, FeExpr *obj);
FeExpr *tovNewObjectCall(TovState &state, FeTovClassData &record, FeExpr *obj);
// Sets the class's call style once (3567 on a different second setting); the class's own member
// functions pass an Environment unless NOENVIRONMENT.
void tovSetCallStyle(TovState &state, FeTovClassData &record, bool noEnvironment);

} // namespace orx::fe
