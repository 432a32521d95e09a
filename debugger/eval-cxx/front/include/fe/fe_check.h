// Services every node check shares, and the evaluator's switches that checks read.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeExpr;
class FeFunctionType;
class FeType;

// While on, operators that change memory are refused (the evaluator only reads the debuggee).
// Set before each expression; cleared by the first error message and by a syntax-only check.
bool &generateEnabled();
// The compatibility language level, with its cast, `delete` and lookup rules (on in the
// evaluator).
bool &feCompatLevel();
// Overriding functions may return a pointer or reference to a class derived from the one the
// overridden function returns (on unless the options turn it off).
bool &feCovariantReturns();
// The target writes every function's linkage into its encoded name.
bool &feLinkageInNames();
// Exceptions are turned off: a throw is refused (3347).
bool &feExceptionsOff();
// Constant folding of operands that are not integral (on unless the options turn it off).
bool &feAllowNonIntegralConstants();

// Reports N at NODE's position with the message's own severity.
void feReportAtNode(const FeExpr &node, int number, const char *insert1 = nullptr,
                    const char *insert2 = nullptr, const char *insert3 = nullptr);

// The first test of every check of a node that changes memory: while code generation is on the
// operator is refused (3349 for a node the front end made, else 3347 with its spelling) and the
// node is left without a type. True when refused.
bool feRefuseStoreWhileGenerating(FeExpr &node);

// Checks an assignment the front end built into SLOT; its value is its target's (the stores'
// checks do not type it). False after an error.
bool feCheckBuiltAssignment(FeExpr *&slot, uint32_t mode);

// Replaces the node in HOLDER by an indirection over it (the referent of a reference) and checks
// the new node as a fetched value; false after an error.
bool feIndirectInPlace(uint32_t mode, FeExpr *&holder);

// Offers a binary operator to the user's operator functions (the left operand as the object, the
// right as the only argument); true when HOLDER now holds the checked call.
bool feResolveAssignOperator(FeExpr *&holder, FeExpr *&left, FeExpr *&right);
// Offers a one-operand operator's class (or enumeration) OPERAND to the user's operator
// functions; true when HOLDER now holds the checked call. Otherwise the operator's own operand
// conversions may have been applied.
bool feTryUnaryOperatorFunction(FeExpr *&holder, FeExpr *&operand);

// Clears NODE's modifiable mark when the element type it designates is const, an array or a
// function.
void feMarkElementModifiable(FeExpr &node, FeType *element);

// Makes the expression in SLOT one that can be tested: a scalar stays, a member pointer becomes
// `slot != 0`; anything else is reported (3055) and left without type. False after an error.
bool feToCondition(FeExpr *&slot);
// Checks the callee, object and arguments of a call the front end built and matched itself, and
// marks the call checked (the generic check refuses a call nobody matched, 3348).
bool feCheckBuiltCall(FeExpr &call);
// Checks the object and arguments of CALL, a call through `.` or `->` to a member of function type
// FN that the front end matched itself, then types the member, the access and the call from FN and
// marks them checked. False, leaving them unmarked, when FN is null or an operand fails.
bool feCheckMatchedMemberCall(FeExpr &call, FeFunctionType *fn);

// The common type of the two branches of a conditional, to which both are converted as needed
// (a branch of reference type is first used as its object); null when there is none.
FeType *feConditionalType(FeExpr *&second, FeExpr *&third, uint32_t mode);
// The type of the temporary that holds a conditional's class result: TYPE when one of the class's
// assignment operators has TYPE's qualifiers, else the unqualified class.
FeType *feTemporaryClassType(FeType *type);

} // namespace orx::fe
