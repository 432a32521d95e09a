// The evaluator's entries as the engine's table holds them, in slot order.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>

namespace orx::cx {

// Declares the calls through which the engine has an expression parsed, typed, evaluated and
// shown. Text becomes an ExprIntRep; validating that gives a TypeResultInfo, from which a root
// tree node is built, and the struct, array and class queries step from a node to its elements.
// Evaluating the same ExprIntRep gives an EvalResultInfo, which is combined with a node to format
// or update a value. The four handle types have a free entry apiece. Most calls return a 16-bit
// code and hand results back through pointers.
uint16_t DbgBuildExprIntRep(const char *text, DbgContext context, uint32_t languageIndex,
                            uint32_t reserved, ExprIntRep *result);
// Takes the handle by value, as the free entries do, so the caller's own variable still holds the
// old handle afterwards.
void DbgResetExprIntRep(ExprIntRep rep);
void DbgFreeExprIntRep(ExprIntRep rep);
uint16_t DbgValidateExpr(ExprIntRep rep, DbgContext context, TypeResultInfo *result);
void DbgFreeTypeResultInfo(TypeResultInfo info);
uint16_t DbgTestExpr(ExprIntRep rep, DbgContext context);
uint16_t DbgBuildRootNodeInfo(TypeResultInfo info, TreeNodeInfo *root);
void DbgFreeTreeNodeInfo(TreeNodeInfo node);
// COUNT is the one length handed back for both lists, KINDS and REPRESENTATIONS. The lists come
// back as pointers to const data, so the caller reads them in place and supplies no buffer.
uint16_t DbgQueryResultType(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                            const uint16_t **kinds, const uint16_t **representations,
                            uint16_t *defaultPosition, const char **typeName);
uint16_t DbgQueryStructInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t *count);
// Gives a first index beside the count, since an array's lower bound need not be zero: a count of
// 10 from first index 1 ends at index 10.
uint16_t DbgQueryArrayInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t *count,
                           uint32_t *firstIndex);
// Members and bases are counted apart because they are fetched apart: members by
// DbgQueryClassMemberInfo, bases by DbgQueryClassBaseClassInfo.
uint16_t DbgQueryClassInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t *memberCount,
                           uint32_t *baseCount, const char **className, DbgTypeId *classType);
uint16_t DbgQueryStructElementInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                   TreeNodeInfo *element, const char **name);
uint16_t DbgQueryArrayElementInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                  TreeNodeInfo *element);
uint16_t DbgQueryClassMemberInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                 TreeNodeInfo *member, const char **name);
uint16_t DbgQueryClassBaseClassInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                    TreeNodeInfo *base, const char **name, uint32_t *flags);
// Reports in two ways: the returned code, and a text through MESSAGE.
uint16_t DbgEvaluateExpr(ExprIntRep rep, DbgContext context, EvalResultInfo *result,
                         const char **message);
void DbgFreeEvalResultInfo(EvalResultInfo result);
// Needs both halves of an answer: NODE says which part of the type is meant, RESULT holds the
// evaluated value.
uint16_t DbgFormatTreeValue(TreeNodeInfo node, uint16_t representation, EvalResultInfo result,
                            const char **value);
// The new value arrives as text, the form in which DbgFormatTreeValue hands one out, with a
// representation beside it.
uint16_t DbgUpdateTreeValue(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                            uint16_t representation, const char *value);
// This and the name builders after it return the text itself, so there is no code to tell a
// failure by.
const char *DbgClassMemberFullName(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                   const char *element);
const char *DbgQualifiedMemberName(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                   const char *member);
const char *DbgBaseClassFullName(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                 const char *base);
const char *DbgArrayElementFullName(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                    uint32_t index);
const char *DbgPointeeFullName(TypeResultInfo info, TreeNodeInfo node, const char *pointer);
const char *DbgTypeName(const char *name, DbgTypeId type);
uint16_t DbgQueryTypes(uint32_t *count, const uint32_t **typeCodes, uint32_t languageIndex);
uint16_t DbgQueryTypeRepresentations(uint32_t typeCode, uint32_t *count,
                                     const uint32_t **representations);
void DbgSetDefaultRep(uint16_t typeCode, uint16_t representation);
uint16_t DbgCalcStackItemAddress(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                                 uint32_t *address, DbgTypeId *type);
const char *DbgParenthesize(const char *text);
void DbgTerminate();
// Returns the answer itself, not a code; DbgResultAddress takes the same handle and context and
// delivers the address.
uint32_t DbgResultAddressPossible(ExprIntRep rep, DbgContext context);
uint16_t DbgResultAddress(ExprIntRep rep, DbgContext context, uint32_t *address);
uint16_t DbgNameQuery(uint32_t selector, const char *name, const char **first, const char **second);
uint16_t DbgNamePartsQuery(uint32_t selector1, uint32_t selector2, const char *name,
                           const char **first, const char **second, const char **third);

// The one-time set-up; later calls answer their first argument and do nothing.
uint16_t DbgInitialize(DbgEvaluatorTable *table, DbgExprServiceTable *services);

// Writes the 36 entries into TABLE and answers DbgInitialize.
DbgInitializeEntry fillEvaluatorTable(DbgEvaluatorTable *table);

} // namespace orx::cx
