// Overload resolution: the candidate list of one resolution and the choice among its candidates.
#pragma once

#include "fe/fe_src_pos.h"

#include <cstdint>

namespace orx::fe {

class FeDecl;
class FeScope;
class FeType;
struct FeExprList;

// What a resolution reports.
enum : uint32_t {
  kFeResolveReportNoMatch = 0x1,
  kFeResolveReportAmbiguity = 0x2,
  kFeResolveNoPlainNoMatch = 0x4,
  kFeResolveQuietAfterUserConversion = 0x8,
};

// Puts the functions of the overload set SET that take N arguments (N - 1 when OBJECTISARGUMENT:
// the object is the first argument of a member operator) on the candidate list.
void feAddFunctionCandidates(FeDecl *set, bool objectIsArgument, int n);

// Resolves the candidate list (and takes it over): ranks each argument against each candidate's
// parameter with the conversion flags MODE, and answers the chosen function or null. WINNERS
// receives the number of best candidates, USERCONVERSION whether a best rank is a user-defined
// conversion. Either output may be null.
FeDecl *feResolveOverload(FeExprList *arguments, uint32_t reportFlags, uint32_t mode,
                          FeType *objectType, bool ignoreObjectQualifiers, FeDecl *memberSet,
                          FeDecl *nonMemberSet, FeScope *scope, const FeSrcPos *position,
                          bool *userConversion, int *winners);

} // namespace orx::fe
