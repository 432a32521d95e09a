// The class-initialisation block: the static record of type `__TOV_CIB` that describes a class to
// the run time, made once per class.
#pragma once

namespace orx::fe {

class FeDecl;
struct FeTovClassData;
struct TovState;

// The class's "__tov_cib<n>", made on the first call.
FeDecl *tovEmitClassInitBlock(TovState &state, FeTovClassData &record);

} // namespace orx::fe
