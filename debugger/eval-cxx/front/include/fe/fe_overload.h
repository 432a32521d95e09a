// Overload resolution: the candidate list of one resolution and the choice among its candidates.
#pragma once

#include "fe/fe_src_pos.h"

#include <array>
#include <cstdint>
#include <memory>

namespace orx::fe {

class FeDecl;
class FeExpr;
class FeScope;
class FeType;
struct FeExprList;

// One candidate of a resolution. Position 0 is the implicit object, positions 1 to n the
// arguments; up to five positions live inside the record.
struct FeOverloadCandidate {
  static constexpr uint8_t kRunning = 0x1;
  static constexpr uint8_t kViable = 0x2;
  static constexpr uint8_t kObjectFirst = 0x4; // the first argument stands for the object
  static constexpr uint8_t kBuiltin = 0x8;
  static constexpr uint8_t kWeak = 0x10; // lost a position only by an odd rank step

  FeOverloadCandidate(FeDecl *function, int positions, uint8_t flags);
  FeOverloadCandidate(const FeOverloadCandidate &) = delete;
  FeOverloadCandidate &operator=(const FeOverloadCandidate &) = delete;

  FeOverloadCandidate *next = nullptr;
  FeDecl *function = nullptr; // none for the built-in operator
  int32_t *ranks;             // -1: no rank at this position
  FeType **targets;
  FeDecl **conversions;
  uint8_t flags = 0;
  uint16_t count = 0;

private:
  static constexpr int kInline = 5;
  std::array<int32_t, kInline> inlineRanks_{};
  std::array<FeType *, kInline> inlineTargets_{};
  std::array<FeDecl *, kInline> inlineConversions_{};
  std::unique_ptr<int32_t[]> heapRanks_;
  std::unique_ptr<FeType *[]> heapTargets_;
  std::unique_ptr<FeDecl *[]> heapConversions_;
};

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

// Puts the built-in operator of OPERATORNODE on the candidate list when the operator takes its
// operands; their ranks are the operator's own operand decisions.
void feAddBuiltinCandidate(FeExpr *operatorNode, int n);

// The candidate list the next resolution takes over (newest first).
FeOverloadCandidate *feCandidateList();

// True unless another viable candidate of LIST is at least as good at every argument position
// 1 to N and better at one.
bool feCandidateUndominated(const FeOverloadCandidate *list, const FeOverloadCandidate *candidate,
                            int n);

// Deletes every record of LIST.
void feFreeCandidates(FeOverloadCandidate *list);

// Resolves the candidate list (and takes it over): ranks each argument against each candidate's
// parameter with the conversion flags MODE, and answers the chosen function or null. WINNERS
// receives the number of best candidates, USERCONVERSION whether a best rank is a user-defined
// conversion. Either output may be null.
FeDecl *feResolveOverload(FeExprList *arguments, uint32_t reportFlags, uint32_t mode,
                          FeType *objectType, bool ignoreObjectQualifiers, FeDecl *memberSet,
                          FeDecl *nonMemberSet, FeScope *scope, const FeSrcPos *position,
                          bool *userConversion, int *winners);

} // namespace orx::fe
