// Member-pointer values: records ("__pm", "__pmf", "__tovpm", "__tovpf") built in a temporary by
// a comma sequence of field stores, and what reads them. The operations on the values are
// FeMemberPointerType's (fe_type.h).
#pragma once

#include "fe/fe_expr.h"
#include "fe/fe_type.h"

namespace orx::fe {

class FeDecl;

// Each answers ((temp.f1 = v1, ...), temp) over TEMP, or a new temporary of TYPE when TEMP is
// null; the sequence has the temporary as its base operand (a record built in place). The values
// are taken over (counted).
FeExpr *feBuildDataMemberPtrRecord(FeScope *scope, const FeSrcPos &pos, FeMemberPointerType *type,
                                   FeExpr *mdisp, FeExpr *pdisp, FeExpr *temp = nullptr);
FeExpr *feBuildMemberFnPtrRecord(FeScope *scope, const FeSrcPos &pos, FeMemberPointerType *type,
                                 FeExpr *fdisp, FeExpr *faddr, FeExpr *tdisp, FeExpr *pdisp,
                                 FeExpr *temp = nullptr);
FeExpr *feNullDataMemberPtr(FeMemberPointerType *type, FeScope *scope, const FeSrcPos &pos);
FeExpr *feNullMemberFnPtr(FeMemberPointerType *type, FeScope *scope, const FeSrcPos &pos);

// `RECORD.FIELD` (a member of the record class of RECORD's type).
FeExpr *feMemberPointerField(FeExpr *record, const char *field);
// The value stored into FIELD by a record built in place (through the member-pointer conversions
// that redirect it), or null.
FeExpr *feStoredField(FeExpr *record, const char *field);
// The constant stored into FIELD, when the record was built in place with a constant there.
bool feStoredConstant(FeExpr *record, const char *field, int64_t &value);

// Types the nodes of an expression built here (its leaves and the operands it was given keep
// theirs) and marks them checked: the records are stores the evaluator's refusal of stores would
// otherwise stop.
void feTypeBuiltTree(FeExpr *node);

// Splits an operand that must be read more than once: with side effects, HOLDER is replaced by a
// temporary of its type and the answer is the store (temp = value) to evaluate first; else null.
FeExpr *feSplitOperand(FeExpr *&holder);
// SPLIT (may be null) evaluated before the node in HOLDER.
void fePutInFront(FeExpr *split, FeExpr *&holder);

// The byte displacement of the virtual-base pointer member CLS declares first ("__vbp..."), or 0.
uint32_t feOwnVirtualBasePointer(const FeClassType &cls);
// The displacement of the pointer member through which DERIVED reaches its virtual base VBASE.
uint32_t feVirtualBasePointerOf(const FeClassType &derived, const FeClassType &vbase);

// "__vbpcf" followed by the codes of FROM and TO.
FeIdent *feVbpcfIdent(FeClassType *from, FeClassType *to);
// The call __vbpcf<from><to>(PDISP, &FLAGTEMP or 0); the function is declared on first use.
FeExpr *feVbpcfCall(FeClassType *from, FeClassType *to, FeScope *scope, FeExpr *pdisp,
                    FeExpr *flagTemp);

// The call (pointer->*MEMBERPTR)(ARGUMENTS) of the object OBJECTPTR points to, into RESULT (whose
// node, when there is one, is where messages go). MAYBEVIRTUAL: the class has a virtual-function
// table or is not defined yet, so the call may go through the table. ARGUMENTS are taken over.
void feCallThroughMemberFnPtr(FeExpr *&objectPtr, FeExpr *&memberPtr, FeExprList *arguments,
                              FeExpr *&result, bool mayBeVirtual);

// The call of CALLEE (a checked `x.*pmf` or `p->*pmf` naming a member function) with ARGUMENTS
// into RESULT; false when CALLEE is no such node.
bool feCallMemberPointerCallee(FeExpr &callee, FeExprList *arguments, FeExpr *&result);

// The member designated by `&X::m`: the name node OPERAND names a non-static member of a class.
bool feNamesNonStaticMember(const FeExpr *operand);
// The check of `&X::m` for such a NODE: HOLDER receives the member's constant.
bool feCheckMemberConstant(FeAddressOfExpr &node, FeExpr *&holder);

} // namespace orx::fe
