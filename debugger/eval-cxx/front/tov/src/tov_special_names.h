// The fixed names of the object model's special members and run-time library, and the run-time
// declarations, each made on first use.
#pragma once

namespace orx::fe {

struct FeIdent;
class FeDecl;
struct TovMethodRecord;
struct TovState;

FeIdent *tovClassObjectName(TovState &state);
FeIdent *tovCibName(TovState &state);
FeIdent *tovInitName(TovState &state);
FeIdent *tovUninitName(TovState &state);
FeIdent *tovDefaultInitName(TovState &state);
FeIdent *tovDestructName(TovState &state);
FeIdent *tovAssignName(TovState &state);
FeIdent *tovInfoName(TovState &state);
FeIdent *tovFromName(TovState &state);
FeIdent *tovEnvVariableName(TovState &state);
FeIdent *tovThisTmpName(TovState &state);
// The default assignment and copy initialiser of a const (C) and volatile (V) argument.
FeIdent *tovDefaultAssignName(TovState &state, int c, int v);
FeIdent *tovDefaultCopyInitName(TovState &state, int c, int v);

// Whether TEXT (compared byte for byte) names a special member the object model defines.
bool tovIsSpecialMemberName(const char *text);
// Whether NAME is a default assignment; its const and volatile indices go to C and V when given.
bool tovAssignVariantOf(TovState &state, const FeIdent *name, unsigned char *c = nullptr,
                        unsigned char *v = nullptr);

// Whether the method is the default initialiser or one of the four copy initialisers.
bool tovIsInitialiser(TovState &state, TovMethodRecord &record);
bool tovIsDefaultInit(TovState &state, TovMethodRecord &record);
// Whether DECL is one of the special members the front end generates.
bool tovIsGeneratedSpecialMember(const FeDecl *decl);

FeDecl *tovBuildClass2Decl(TovState &state);
FeDecl *tovBuildClassDecl(TovState &state);
FeDecl *tovClassResolveDecl(TovState &state);
FeDecl *tovDataResolveDecl(TovState &state);
FeDecl *tovResolveDecl(TovState &state);
FeDecl *tovErrorDecl(TovState &state);
FeDecl *tovSetupEmbeddedDecl(TovState &state);
FeDecl *tovComputeEmbeddedDecl(TovState &state);
FeDecl *tovThisDecl(TovState &state);
FeDecl *tovClassClassDataDecl(TovState &state);
FeDecl *tovObjectClassDataDecl(TovState &state);

} // namespace orx::fe
