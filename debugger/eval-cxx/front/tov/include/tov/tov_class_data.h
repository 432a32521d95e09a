// The class data variables of an object-model class, declared on first use.
#pragma once

namespace orx::fe {

class FeDecl;
struct FeTovClassData;
struct TovState;

// The class data variable; making it numbers the class's entries.
FeDecl *tovClassDataVariable(TovState &state, FeTovClassData &record, bool define);

} // namespace orx::fe
