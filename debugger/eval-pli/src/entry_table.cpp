// The entry table, the exported cells, initialisation and termination.
#include "expression_entries.hpp"
#include "pli_eval.hpp"

#include "orxws20.h"

#include <cstring>

extern "C" {

// Joins the evaluator to the debugging engine in two steps. plieval_fill_table writes the
// evaluator's entries into the engine's table and returns the address of DBGINITIALIZE. The engine
// calls that with its own service table, whose routines are copied into the exported cells defined
// here for the evaluator to call. The cells are null until then, which readDebuggee checks before
// it uses its one. DBGTERMINATE releases the storage pools at the end.
DbgExprServiceTable *SERVICEROUTINEPOINTER = nullptr;
decltype(DbgExprServiceTable::DbgExprReadMemory) DBGEXPRREADMEMORY = nullptr;
decltype(DbgExprServiceTable::DbgExprWriteMemory) DBGEXPRWRITEMEMORY = nullptr;
decltype(DbgExprServiceTable::DbgExprGetContextType) DBGEXPRGETCONTEXTTYPE = nullptr;
decltype(DbgExprServiceTable::DbgExprGetContainingContextInfo) DBGEXPRGETCONTAININGCONTEXTINFO =
    nullptr;
decltype(DbgExprServiceTable::DbgExprGetNumCallStackItems) DBGEXPRGETNUMCALLSTACKITEMS = nullptr;
decltype(DbgExprServiceTable::DbgExprGetCallStackEntry) DBGEXPRGETCALLSTACKENTRY = nullptr;
decltype(DbgExprServiceTable::DbgExprSearchForSymbolEntry) DBGEXPRSEARCHFORSYMBOLENTRY = nullptr;
decltype(DbgExprServiceTable::DbgExprSymbolEntryWithinContext) DBGEXPRSYMBOLENTRYWITHINCONTEXT =
    nullptr;
DbgContext PINITIALCONTEXT = nullptr;
DbgContext POPERANDCONTEXT = nullptr;
void *EXP_CTL_OPA = nullptr;
// These are the same five type codes, in the same order, as those given a default representation
// in DBGINITIALIZE.
uint32_t TYPES[5] = {1, 2, 11, 9, 4};
uint32_t REPS[2] = {0, 0};
// Indexed by type code minus 1, because the codes start at 1. A type with no default has 0.
uint16_t CRT_TYPEDEFAULTS[DBG_TYPE_CODE_LAST] = {};

} // extern "C"

namespace {

// The slots whose table type has no result; the entries' results stay internal.
void slotResetExprIntRep(ExprIntRep) { DBGRESETEXPRINTREP(); }
// The wrapper gives the function the signature of its slot; assigning the entry itself would not
// match the slot's type.
void slotSetDefaultRep(uint16_t type_code, uint16_t representation) {
  DBGSETDEFAULTREP(type_code, representation);
}
void slotTerminate() { DBGTERMINATE(); }

} // namespace

extern "C" {

DbgInitializeEntry plieval_fill_table(DbgEvaluatorTable *table) {
  ORXINITX();
  // Slots 0 to 33 are written; 34 and 35 keep what the caller put there. An
  // operation not offered is a null slot.
  constexpr size_t kWritten = offsetof(DbgEvaluatorTable, DbgNameQuery);
  // The length comes from the offset of DbgNameQuery, so a slot added before that member is
  // cleared without a change here.
  std::memset(static_cast<void *>(table), 0, kWritten);
  table->DbgBuildExprIntRep = &DBGBUILDEXPRINTREP;
  table->DbgResetExprIntRep = &slotResetExprIntRep;
  table->DbgFreeExprIntRep = &DBGFREEEXPRINTREP;
  table->DbgValidateExpr = &DBGVALIDATEEXPR;
  table->DbgFreeTypeResultInfo = &DBGFREETYPERESULTINFO;
  table->DbgTestExpr = &DBGTESTEXPR;
  table->DbgBuildRootNodeInfo = &DBGBUILDROOTNODEINFO;
  table->DbgFreeTreeNodeInfo = &DBGFREETREENODEINFO;
  table->DbgQueryStructInfo = &DBGQUERYSTRUCTINFO;
  table->DbgQueryStructElementInfo = &DBGQUERYSTRUCTELEMENTINFO;
  table->DbgQueryArrayInfo = &DBGQUERYARRAYINFO;
  table->DbgQueryArrayElementInfo = &DBGQUERYARRAYELEMENTINFO;
  table->DbgArrayElementFullName = &DBGARRAYELEMENTFULLNAME;
  table->DbgQueryResultType = &DBGQUERYRESULTTYPE;
  table->DbgEvaluateExpr = &DBGEVALUATEEXPR;
  table->DbgFreeEvalResultInfo = &DBGFREEEVALRESULTINFO;
  table->DbgFormatTreeValue = &DBGFORMATTREEVALUE;
  table->DbgUpdateTreeValue = &DBGUPDATETREEVALUE;
  table->DbgCalcStackItemAddress = &DBGCALCSTACKITEMADDRESS;
  table->DbgResultAddressPossible = &DBGRESULTADDRESSPOSSIBLE;
  table->DbgResultAddress = &DBGRESULTADDRESS;
  table->DbgQueryTypes = &DBGQUERYTYPES;
  table->DbgQueryTypeRepresentations = &DBGQUERYTYPEREPRESENTATIONS;
  table->DbgSetDefaultRep = &slotSetDefaultRep;
  table->DbgTerminate = &slotTerminate;
  return &DBGINITIALIZE;
}

uint16_t DBGINITIALIZE(DbgEvaluatorTable *, DbgExprServiceTable *services) {
  // The engine's table is kept by address while its routines are copied, so a routine replaced in
  // the table later is not seen by the cells. The pointer must not be null, as it is read at once.
  SERVICEROUTINEPOINTER = services;
  DBGEXPRSEARCHFORSYMBOLENTRY = services->DbgExprSearchForSymbolEntry;
  DBGEXPRGETCALLSTACKENTRY = services->DbgExprGetCallStackEntry;
  DBGEXPRGETNUMCALLSTACKITEMS = services->DbgExprGetNumCallStackItems;
  DBGEXPRSYMBOLENTRYWITHINCONTEXT = services->DbgExprSymbolEntryWithinContext;
  DBGEXPRREADMEMORY = services->DbgExprReadMemory;
  DBGEXPRWRITEMEMORY = services->DbgExprWriteMemory;
  DBGEXPRGETCONTEXTTYPE = services->DbgExprGetContextType;
  DBGEXPRGETCONTAININGCONTEXTINFO = services->DbgExprGetContainingContextInfo;
  // A second initialisation keeps the pools it finds: the records handed out
  // from them stay valid and no area is lost.
  if (plieval::poolAreas(plieval::keep_pool).empty())
    plieval::INIT_STG();
  // Representations stored here earlier are lost when the engine initialises again; unlike the
  // pools, the defaults start afresh. As an example of the index, type code 11 has its default 4
  // in element 10.
  std::memset(CRT_TYPEDEFAULTS, 0, sizeof CRT_TYPEDEFAULTS);
  CRT_TYPEDEFAULTS[1 - 1] = 6;
  CRT_TYPEDEFAULTS[2 - 1] = 8;
  CRT_TYPEDEFAULTS[11 - 1] = 4;
  CRT_TYPEDEFAULTS[9 - 1] = 2;
  CRT_TYPEDEFAULTS[4 - 1] = 9;
  return 0;
}

// Records handed out from the pools must not be used after this call. The service cells keep their
// values.
void DBGTERMINATE() { plieval::FREE_ALL_STG(); }

int32_t DBGRESETEXPRINTREP() { return ORXINITX(); }

} // extern "C"
