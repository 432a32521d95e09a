// The records the expression entries hand to the engine.
#pragma once

#include "evaluation.hpp"
#include "runtime_snapshot.hpp"

extern "C" {

struct EXPR_INT_REP {
  TXT_NODE *tree;       // the tree made at build time, or null once validated
  uint32_t tree_resets; // the scratch resets when it was made
  char *text;           // own copy, NUL-terminated
  uint32_t text_length;
  CURRENT_BLK *snapshot;
  uint8_t flags; // r_refresh: the last evaluation found no _SFI record
};

struct EXPR_RESULT {
  EXP_OPERAND *operand; // own copy: the root tree node
  const CURRENT_BLK *snapshot;
  DbgContext context;
};

uint16_t DBGBUILDEXPRINTREP(const char *text, DbgContext context, uint32_t, uint32_t,
                            ExprIntRep *result);
void DBGFREEEXPRINTREP(ExprIntRep rep);
uint16_t DBGVALIDATEEXPR(ExprIntRep rep, DbgContext context, TypeResultInfo *result);
// Exported beside the entry table: the engine asks it after a refusal.
PLIEVAL_EXPORT const char *DBGREFUSALTEXT();
void DBGFREETYPERESULTINFO(TypeResultInfo info);
uint16_t DBGTESTEXPR(ExprIntRep rep, DbgContext context);
uint16_t DBGEVALUATEEXPR(ExprIntRep rep, DbgContext context, EvalResultInfo *result,
                         const char **message);
void DBGFREEEVALRESULTINFO(EvalResultInfo result);
void DBGFREETREENODEINFO(TreeNodeInfo node);
uint16_t DBGBUILDROOTNODEINFO(TypeResultInfo info, TreeNodeInfo *root);
uint16_t DBGQUERYSTRUCTINFO(TypeResultInfo, TreeNodeInfo node, uint32_t *count);
uint16_t DBGUPDATETREEVALUE(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                            uint16_t representation, const char *text);
uint16_t DBGQUERYSTRUCTELEMENTINFO(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                   TreeNodeInfo *element, const char **name);
uint16_t DBGQUERYARRAYINFO(TypeResultInfo, TreeNodeInfo node, uint32_t *count,
                           uint32_t *first_index);
uint16_t DBGQUERYARRAYELEMENTINFO(TypeResultInfo, TreeNodeInfo node, uint32_t number,
                                  TreeNodeInfo *element);
const char *DBGARRAYELEMENTFULLNAME(TypeResultInfo, TreeNodeInfo node, const char *parent,
                                    uint32_t);
uint16_t DBGFORMATTREEVALUE(TreeNodeInfo node, uint16_t representation, EvalResultInfo result,
                            const char **value);
uint16_t DBGCALCSTACKITEMADDRESS(DbgContext, EvalResultInfo, TreeNodeInfo, uint32_t *address,
                                 DbgTypeId *);
uint32_t DBGRESULTADDRESSPOSSIBLE(ExprIntRep rep, DbgContext context);
uint16_t DBGRESULTADDRESS(ExprIntRep rep, DbgContext context, uint32_t *address);
}

namespace plieval {

enum : uint8_t { r_refresh = 0x80 };

inline EXPR_INT_REP *repOf(ExprIntRep rep) { return reinterpret_cast<EXPR_INT_REP *>(rep); }
inline EXPR_RESULT *resultOf(EvalResultInfo r) { return reinterpret_cast<EXPR_RESULT *>(r); }
inline EXPR_RESULT *resultOf(TypeResultInfo r) { return reinterpret_cast<EXPR_RESULT *>(r); }
inline EXP_OPERAND *nodeOf(TreeNodeInfo n) { return reinterpret_cast<EXP_OPERAND *>(n); }

// A keep-pool copy of an operand.
EXP_OPERAND *keepOperand(const EXP_OPERAND *operand);

} // namespace plieval
