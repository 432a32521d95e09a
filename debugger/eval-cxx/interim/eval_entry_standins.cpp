// Least bodies of the entries whose requests, trees, formatting and updates are not built yet:
// each answers its entry's failure code and hands out nothing.
#include "eval/entry_points.h"
#include "eval/eval_steps.h"
#include "eval/front_end_embedding.h"

namespace orx::cx {

namespace {
template <class T> void clear(T *out) {
  if (out != nullptr)
    *out = nullptr;
}
} // namespace

uint16_t DbgBuildRootNodeInfo(TypeResultInfo, TreeNodeInfo *root) {
  clear(root);
  return 15;
}
void DbgFreeTreeNodeInfo(TreeNodeInfo) {}
uint16_t DbgQueryResultType(TypeResultInfo, TreeNodeInfo, uint16_t *count, const uint16_t **kinds,
                            const uint16_t **representations, uint16_t *, const char **typeName) {
  if (count != nullptr)
    *count = 0;
  clear(kinds);
  clear(representations);
  clear(typeName);
  return 17;
}
uint16_t DbgQueryStructInfo(TypeResultInfo, TreeNodeInfo, uint32_t *) { return 19; }
uint16_t DbgQueryArrayInfo(TypeResultInfo, TreeNodeInfo, uint32_t *, uint32_t *) { return 21; }
uint16_t DbgQueryClassInfo(TypeResultInfo, TreeNodeInfo, uint32_t *, uint32_t *, const char **,
                           DbgTypeId *) {
  return 23;
}
uint16_t DbgQueryStructElementInfo(TypeResultInfo, TreeNodeInfo, uint32_t, TreeNodeInfo *element,
                                   const char **) {
  clear(element);
  return 25;
}
uint16_t DbgQueryArrayElementInfo(TypeResultInfo, TreeNodeInfo, uint32_t, TreeNodeInfo *element) {
  clear(element);
  return 27;
}
uint16_t DbgQueryClassMemberInfo(TypeResultInfo, TreeNodeInfo, uint32_t, TreeNodeInfo *member,
                                 const char **) {
  clear(member);
  return 29;
}
uint16_t DbgQueryClassBaseClassInfo(TypeResultInfo, TreeNodeInfo, uint32_t, TreeNodeInfo *base,
                                    const char **, uint32_t *) {
  clear(base);
  return 31;
}
uint16_t DbgFormatTreeValue(TreeNodeInfo, uint16_t, EvalResultInfo, const char **value) {
  clear(value);
  return 41;
}
uint16_t DbgUpdateTreeValue(DbgContext, EvalResultInfo, TreeNodeInfo, uint16_t, const char *) {
  return 47;
}
const char *DbgClassMemberFullName(TypeResultInfo, TreeNodeInfo, const char *, const char *) {
  return nullptr;
}
const char *DbgQualifiedMemberName(TypeResultInfo, TreeNodeInfo, const char *, const char *) {
  return nullptr;
}
const char *DbgBaseClassFullName(TypeResultInfo, TreeNodeInfo, const char *, const char *) {
  return nullptr;
}
const char *DbgArrayElementFullName(TypeResultInfo, TreeNodeInfo, const char *, uint32_t) {
  return nullptr;
}
const char *DbgPointeeFullName(TypeResultInfo, TreeNodeInfo, const char *) { return nullptr; }
const char *DbgTypeName(const char *, DbgTypeId) { return nullptr; }
uint16_t DbgQueryTypes(uint32_t *count, const uint32_t **typeCodes, uint32_t) {
  if (count != nullptr)
    *count = 0;
  clear(typeCodes);
  return 50;
}
uint16_t DbgQueryTypeRepresentations(uint32_t, uint32_t *count, const uint32_t **representations) {
  if (count != nullptr)
    *count = 0;
  clear(representations);
  return 53;
}
void DbgSetDefaultRep(uint16_t, uint16_t) {}
uint16_t DbgCalcStackItemAddress(DbgContext, EvalResultInfo, TreeNodeInfo, uint32_t *,
                                 DbgTypeId *) {
  return 57;
}
const char *DbgParenthesize(const char *) { return nullptr; }
uint32_t DbgResultAddressPossible(ExprIntRep, DbgContext) { return 0; }
uint16_t DbgResultAddress(ExprIntRep, DbgContext, uint32_t *) { return 0; }
} // namespace orx::cx
