// The class entry table of an object-model class: the slots its class data holds, built once.
#pragma once

namespace orx::fe {

class FeClassType;
class FeDecl;
struct FeTovClassData;
struct TovState;

// Builds the table and its counters once; a release order (when the class has one) rearranges it.
void tovBuildClassEntries(TovState &state, FeTovClassData &record);
// The `operator new` and `operator delete` that apply to the class's objects, or null.
FeDecl *tovFindClassOperatorNew(TovState &state, FeClassType *cls);
FeDecl *tovFindClassOperatorDelete(TovState &state, FeClassType *cls);

} // namespace orx::fe
