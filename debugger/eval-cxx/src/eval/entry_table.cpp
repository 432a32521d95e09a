// The evaluator's entry table, its one-time initialisation and its termination.
#include "eval/entry_points.h"
#include "eval/eval_state.h"
#include "eval/front_end_embedding.h"

#include <cstring>

namespace orx::cx {

// Hands the engine the evaluator's functions and runs the evaluator's start and end. Filling the
// table only stores pointers; nothing starts until the engine calls the function that is handed
// back. That call and the terminating one share the evaluator state's initialised flag, so the
// start-up steps run once between two terminations.
DbgInitializeEntry fillEvaluatorTable(DbgEvaluatorTable *table) {
  DbgEvaluatorTable &t = *table;
  t.DbgBuildExprIntRep = DbgBuildExprIntRep;
  t.DbgResetExprIntRep = DbgResetExprIntRep;
  t.DbgFreeExprIntRep = DbgFreeExprIntRep;
  t.DbgValidateExpr = DbgValidateExpr;
  t.DbgFreeTypeResultInfo = DbgFreeTypeResultInfo;
  t.DbgTestExpr = DbgTestExpr;
  t.DbgBuildRootNodeInfo = DbgBuildRootNodeInfo;
  t.DbgFreeTreeNodeInfo = DbgFreeTreeNodeInfo;
  t.DbgQueryResultType = DbgQueryResultType;
  t.DbgQueryStructInfo = DbgQueryStructInfo;
  t.DbgQueryArrayInfo = DbgQueryArrayInfo;
  t.DbgQueryClassInfo = DbgQueryClassInfo;
  t.DbgQueryStructElementInfo = DbgQueryStructElementInfo;
  t.DbgQueryArrayElementInfo = DbgQueryArrayElementInfo;
  t.DbgQueryClassMemberInfo = DbgQueryClassMemberInfo;
  t.DbgQueryClassBaseClassInfo = DbgQueryClassBaseClassInfo;
  t.DbgEvaluateExpr = DbgEvaluateExpr;
  t.DbgFreeEvalResultInfo = DbgFreeEvalResultInfo;
  t.DbgFormatTreeValue = DbgFormatTreeValue;
  t.DbgUpdateTreeValue = DbgUpdateTreeValue;
  t.DbgClassMemberFullName = DbgClassMemberFullName;
  t.DbgQualifiedMemberName = DbgQualifiedMemberName;
  t.DbgBaseClassFullName = DbgBaseClassFullName;
  t.DbgArrayElementFullName = DbgArrayElementFullName;
  t.DbgPointeeFullName = DbgPointeeFullName;
  t.DbgTypeName = DbgTypeName;
  t.DbgQueryTypes = DbgQueryTypes;
  t.DbgQueryTypeRepresentations = DbgQueryTypeRepresentations;
  t.DbgSetDefaultRep = DbgSetDefaultRep;
  t.DbgCalcStackItemAddress = DbgCalcStackItemAddress;
  t.DbgParenthesize = DbgParenthesize;
  t.DbgTerminate = DbgTerminate;
  t.DbgResultAddressPossible = DbgResultAddressPossible;
  t.DbgResultAddress = DbgResultAddress;
  t.DbgNameQuery = DbgNameQuery;
  t.DbgNamePartsQuery = DbgNamePartsQuery;
  return DbgInitialize;
}

// TABLE is used only for the answer of a repeated call; the entries were stored by
// fillEvaluatorTable.
uint16_t DbgInitialize(DbgEvaluatorTable *table, DbgExprServiceTable *services) {
  EvalState &s = evalState();
  // A repeated call changes nothing and ignores SERVICES. With the table at 0x00451234 it answers
  // 0x1234, not the 1 that feStart gives on the first call.
  if (s.initialised) // the engine's answer is a 16-bit word: the low half of the table address
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(table));
  s.initialised = true;
  // The table is copied whole, so the caller's need not outlive this call. Null leaves the
  // services already held in the state as they are.
  if (services != nullptr)
    std::memcpy(&s.services, services, sizeof(DbgExprServiceTable));
  resetDefaultRepresentations();
  chooseDoubleByteMode();
  s.wcharNameLength = static_cast<uint16_t>(std::strlen("wchar_t"));
  readTraceOptions();
  return feStart();
}

// Works without testing the flag. The copied services stay in the state, so a later DbgInitialize
// with null services still has them.
void DbgTerminate() {
  feShutdown();
  closeTraceFile();
  // The library stays loaded when the engine ends a connection; the next
  // connection's engine initialises it again and needs its front end back.
  evalState().initialised = false;
}

} // namespace orx::cx
