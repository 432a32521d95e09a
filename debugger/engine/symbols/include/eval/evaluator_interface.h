/* The interface between the engine and an expression evaluator library: the
   evaluator's table of 36 entries, which its export "main" fills, and the
   engine's block of service routines, which DbgInitialize receives. Usable
   from C; evaluators include it without linking the engine. */
#ifndef ORX_EVALUATOR_INTERFACE_H
#define ORX_EVALUATOR_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Engine objects an evaluator only hands back (classes of the engine's C++). */
#ifdef __cplusplus
class Evaluation_Context;
class Reader_Type_Table;
#else
struct Evaluation_Context;
struct Reader_Type_Table;
#endif

/* A type: the reader's type table (none when null) and an index in it. */
#ifdef __cplusplus
struct DbgTypeId {
  Reader_Type_Table *table = nullptr;
  uint32_t index = 0;
};
#else
typedef struct DbgTypeId {
  struct Reader_Type_Table *table;
  uint32_t index;
} DbgTypeId;
#endif

/* Handles the evaluator makes and frees; the engine stores them unchanged. */
typedef struct DbgExprIntRepData *ExprIntRep;
typedef struct DbgTypeResultData *TypeResultInfo;
typedef struct DbgEvalResultData *EvalResultInfo;
typedef struct DbgTreeNodeData *TreeNodeInfo;
#ifdef __cplusplus
typedef Evaluation_Context *DbgContext;
#else
typedef struct Evaluation_Context *DbgContext;
#endif

/* Node kinds of a value-tree node. */
enum {
  DBG_NODE_SCALAR = 0,
  DBG_NODE_POINTER = 1,
  DBG_NODE_STRUCT = 2,
  DBG_NODE_ARRAY = 3,
  DBG_NODE_CLASS = 4
};

/* The codes both sides use. */
enum { DBG_TYPE_CODE_LAST = 18, DBG_REPRESENTATION_LAST = 17, DBG_NODE_KIND_LAST = 4 };

/* The evaluator's entries, in slot order; an entry may be null. Texts the
   evaluator answers stay valid until its next call of the same entry. */
typedef struct DbgEvaluatorTable {
  uint16_t (*DbgBuildExprIntRep)(const char *text, DbgContext context, uint32_t language_index,
                                 uint32_t reserved, ExprIntRep *result);
  void (*DbgResetExprIntRep)(ExprIntRep rep);
  void (*DbgFreeExprIntRep)(ExprIntRep rep);
  uint16_t (*DbgValidateExpr)(ExprIntRep rep, DbgContext context, TypeResultInfo *result);
  void (*DbgFreeTypeResultInfo)(TypeResultInfo info);
  uint16_t (*DbgTestExpr)(ExprIntRep rep, DbgContext context);
  uint16_t (*DbgBuildRootNodeInfo)(TypeResultInfo info, TreeNodeInfo *root);
  void (*DbgFreeTreeNodeInfo)(TreeNodeInfo node);
  uint16_t (*DbgQueryResultType)(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                                 const uint16_t **kinds, const uint16_t **representations,
                                 uint16_t *default_position, const char **type_name);
  uint16_t (*DbgQueryStructInfo)(TypeResultInfo info, TreeNodeInfo node, uint32_t *count);
  uint16_t (*DbgQueryArrayInfo)(TypeResultInfo info, TreeNodeInfo node, uint32_t *count,
                                uint32_t *first_index);
  uint16_t (*DbgQueryClassInfo)(TypeResultInfo info, TreeNodeInfo node, uint32_t *member_count,
                                uint32_t *base_count, const char **class_name,
                                DbgTypeId *class_type);
  uint16_t (*DbgQueryStructElementInfo)(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                        TreeNodeInfo *element, const char **name);
  uint16_t (*DbgQueryArrayElementInfo)(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                       TreeNodeInfo *element);
  uint16_t (*DbgQueryClassMemberInfo)(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                      TreeNodeInfo *member, const char **name);
  uint16_t (*DbgQueryClassBaseClassInfo)(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                         TreeNodeInfo *base, const char **name, uint32_t *flags);
  uint16_t (*DbgEvaluateExpr)(ExprIntRep rep, DbgContext context, EvalResultInfo *result,
                              const char **message);
  void (*DbgFreeEvalResultInfo)(EvalResultInfo result);
  uint16_t (*DbgFormatTreeValue)(TreeNodeInfo node, uint16_t representation, EvalResultInfo result,
                                 const char **value);
  uint16_t (*DbgUpdateTreeValue)(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                                 uint16_t representation, const char *value);
  const char *(*DbgClassMemberFullName)(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                        const char *element);
  const char *(*DbgQualifiedMemberName)(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                        const char *member);
  const char *(*DbgBaseClassFullName)(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                      const char *base);
  const char *(*DbgArrayElementFullName)(TypeResultInfo info, TreeNodeInfo node, const char *parent,
                                         uint32_t index);
  const char *(*DbgPointeeFullName)(TypeResultInfo info, TreeNodeInfo node, const char *pointer);
  const char *(*DbgTypeName)(const char *name, DbgTypeId type);
  uint16_t (*DbgQueryTypes)(uint32_t *count, const uint32_t **type_codes, uint32_t language_index);
  uint16_t (*DbgQueryTypeRepresentations)(uint32_t type_code, uint32_t *count,
                                          const uint32_t **representations);
  void (*DbgSetDefaultRep)(uint16_t type_code, uint16_t representation);
  uint16_t (*DbgCalcStackItemAddress)(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                                      uint32_t *address, DbgTypeId *type);
  const char *(*DbgParenthesize)(const char *text);
  void (*DbgTerminate)(void);
  uint32_t (*DbgResultAddressPossible)(ExprIntRep rep, DbgContext context);
  uint16_t (*DbgResultAddress)(ExprIntRep rep, DbgContext context, uint32_t *address);
  uint16_t (*DbgNameQuery)(uint32_t selector, const char *name, const char **first,
                           const char **second);
  uint16_t (*DbgNamePartsQuery)(uint32_t selector1, uint32_t selector2, const char *name,
                                const char **first, const char **second, const char **third);
} DbgEvaluatorTable;

/* One call-stack item as the engine copies it out. */
typedef struct DbgCallStackEntry {
  DbgContext context;
  uint32_t first_address;
  uint32_t frame_base;
} DbgCallStackEntry;

/* One cell of a symbol chain; the last cell's next is null. */
typedef struct DbgSymbolChain {
  const void *record;
  struct DbgSymbolChain *next;
} DbgSymbolChain;

/* The out words of DbgExprGetObjectDataLocation (type, flags, value), kept
   together to be handed on to DbgExprTovLocateInObject. */
typedef struct DbgObjectLocation {
  uint32_t type[2];
  uint32_t flags;
  uint32_t value;
} DbgObjectLocation;

/* Where a variable whose place depends on where its function runs (symbol
   kind 31) is, in the frame that holds it: not available here (class 0), in
   storage at ADDRESS (1), in the register REG (2), or the LENGTH bytes at
   VALUE (3), which stay as long as the stop. */
typedef struct DbgVariablePlace {
  uint16_t value_class;
  uint32_t address;
  const void *reg;
  uint32_t length;
  const unsigned char *value;
} DbgVariablePlace;

/* The engine's service routines; every one answers a 16-bit code. */
typedef struct DbgExprServiceTable {
  uint16_t (*DbgExprGetTypeEntry)(DbgContext context, DbgTypeId type, const void **record);
  uint16_t (*DbgExprFindRegister)(DbgContext context, const char *name, const void **reg);
  uint16_t (*DbgExprGetRegisterType)(DbgContext context, const void *reg, uint16_t *value_class,
                                     uint16_t *bit_size);
  uint16_t (*DbgExprReadRegister)(DbgContext context, const void *reg, void *buffer);
  uint16_t (*DbgExprWriteRegister)(DbgContext context, const void *reg, const void *bytes);
  uint16_t (*DbgExprGetSectionAddress)(DbgContext context, uint32_t section, uint32_t *address);
  uint16_t (*DbgExprConvertAddress)(DbgContext context, uint32_t selector, uint32_t offset,
                                    uint32_t *flat);
  uint16_t (*DbgExprGetSegmentedAddress)(DbgContext context, uint32_t flat, uint16_t *selector,
                                         uint32_t *offset);
  uint16_t (*DbgExprReadMemory)(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                                uint32_t *count);
  uint16_t (*DbgExprWriteMemory)(DbgContext context, uint32_t address, uint32_t length,
                                 const void *bytes, uint32_t *count);
  uint16_t (*DbgExprGetContextMode)(DbgContext context, uint16_t *mode);
  uint16_t (*DbgExprGetContextType)(DbgContext context, uint16_t *type);
  uint16_t (*DbgExprGetContainingContextInfo)(DbgContext context, DbgContext *outer,
                                              uint32_t *is_module);
  uint16_t (*DbgExprGetModuleContext)(DbgContext context, DbgContext *module);
  uint16_t (*DbgExprGetNumCallStackItems)(DbgContext context, uint16_t *count);
  uint16_t (*DbgExprGetCallStackEntry)(DbgContext context, uint16_t index,
                                       DbgCallStackEntry *entry);
  uint16_t (*DbgExprSearchForSymbolEntry)(DbgContext context, const char *name, uint32_t exact,
                                          uint32_t kind_mask, const void **record);
  uint16_t (*DbgExprSearchForTypeEntry)(DbgContext context, DbgTypeId type, DbgContext *scope);
  uint16_t (*DbgExprGetContextSymbol)(DbgContext context, const void **record);
  uint16_t (*DbgExprSymbolEntryWithinContext)(const void *record, DbgContext context);
  uint16_t (*DbgExprGetObjectSymbolLocation)(DbgContext context, uint32_t address,
                                             const void *record, uint32_t *location,
                                             uint32_t *flags, uint32_t *value);
  uint16_t (*DbgExprGetObjectDataLocation)(DbgContext context, uint32_t address, DbgTypeId type,
                                           uint32_t *location, uint32_t *flags, uint32_t *value);
  uint16_t (*DbgExprTovIsObject)(DbgContext context, uint32_t address, uint32_t *result);
  uint16_t (*DbgExprTovLocateWithValues)(DbgContext context, uint32_t first, uint32_t second);
  /* The offset of a class's data from the object's address, for the location
     DbgExprGetObjectDataLocation gave. */
  uint16_t (*DbgExprTovLocateInObject)(DbgContext context, uint32_t address,
                                       const DbgObjectLocation *location, uint32_t *offset);
  uint16_t (*DbgExprTovLocate)(DbgContext context, uint32_t first, uint32_t second, uint32_t third);
  /* The class name of the object a reference points at, at most SIZE bytes with its end. */
  uint16_t (*DbgExprTovGetClassName)(DbgContext context, uint32_t reference, char *buffer,
                                     uint32_t size);
  uint16_t (*DbgExprSearchForSymbolList)(DbgContext context, const char *name, uint32_t exact,
                                         uint32_t kind_mask, DbgSymbolChain **chain);
  uint16_t (*DbgExprGetBlockEntry)(DbgContext context, const void *function, DbgContext *scope,
                                   const void **block);
  uint16_t (*DbgExprGetModuleBase)(DbgContext context, uint32_t *base);
  uint16_t (*DbgExprSearchSymbolByAddress)(DbgContext context, uint32_t key1, uint32_t key2,
                                           uint32_t kind_mask, const void **record);
  /* The place of the variable RECORD, of SIZE bytes, found in CONTEXT, in
     the frame of the context's call stack that holds it. */
  uint16_t (*DbgExprLocateVariable)(DbgContext context, const void *record, uint32_t size,
                                    DbgVariablePlace *place);
} DbgExprServiceTable;

/* The block handed to DbgInitialize: the routines, then the engine's five
   listener objects. Its address is the routines' address. */
typedef struct DbgEvaluatorServicesBlock {
  DbgExprServiceTable routines;
  void *listeners[5];
} DbgEvaluatorServicesBlock;

typedef uint16_t (*DbgInitializeEntry)(DbgEvaluatorTable *table, DbgExprServiceTable *services);
/* The export "main" of an evaluator library. */
typedef DbgInitializeEntry (*DbgEvaluatorMainEntry)(DbgEvaluatorTable *table);

#ifdef __cplusplus
}
#endif

#endif
