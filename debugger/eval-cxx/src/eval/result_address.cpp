// Whether a request's result can be shown as an address, and that address.
#include "eval/entry_points.h"
#include "eval/requests.h"
#include "eval/tree_nodes.h"

#include <cerrno>
#include <cstdlib>

namespace orx::cx {

// Tells whether a validated expression's result can be shown as an address, and on a later call
// evaluates it and returns that address as a 32-bit number. The first function stores the root
// node and the chosen representation in the request. The second formats the evaluated result
// through them and parses the text, and it answers 63 while the request has no root node.
uint32_t DbgResultAddressPossible(ExprIntRep rep, DbgContext context) {
  if (rep == nullptr)
    return 0;
  TypeResultInfo type = nullptr;
  if (DbgValidateExpr(rep, context, &type) != 2)
    return 0;
  TreeNodeInfo root = nullptr;
  if (DbgBuildRootNodeInfo(type, &root) != 14) {
    DbgFreeTypeResultInfo(type);
    return 0;
  }
  uint16_t count = 0, position = 0;
  const uint16_t *kinds = nullptr, *reps = nullptr;
  uint16_t chosen = 0;
  // A lone representation of 0 counts as none. Otherwise the first 2 or 10 in the reported order
  // wins: {1, 10, 2} chooses 10.
  if (DbgQueryResultType(type, root, &count, &kinds, &reps, &position, nullptr) == 16 &&
      !(count == 1 && reps[0] == 0)) {
    for (uint16_t i = 0; i < count && chosen == 0; ++i)
      if (reps[i] == 2 || reps[i] == 10)
        chosen = reps[i];
  }
  DbgFreeTypeResultInfo(type);
  if (chosen == 0) {
    DbgFreeTreeNodeInfo(root);
    return 0;
  }
  // The root node no longer belongs to the freed type result but to the request.
  DbgFreeTreeNodeInfo(rep->rootNode);
  rep->rootNode = root;
  rep->rootRep = chosen;
  return 1;
}

uint16_t DbgResultAddress(ExprIntRep rep, DbgContext context, uint32_t *address) {
  if (rep == nullptr || rep->rootNode == nullptr || address == nullptr)
    return 63;
  EvalResultInfo result = nullptr;
  const char *text = nullptr;
  uint16_t code = DbgEvaluateExpr(rep, context, &result, &text);
  switch (code) {
  case 32: {
    const char *value = nullptr;
    const uint16_t shown = DbgFormatTreeValue(rep->rootNode, rep->rootRep, result, &value);
    // 63 stands unless the whole text is a decimal number that fits 32 bits: "4198400" gives 61,
    // while "4294967296" keeps 63 and leaves *address unwritten.
    code = 63;
    if (shown == 38) {
      char *end = nullptr;
      errno = 0;
      const unsigned long long n = std::strtoull(value, &end, 10);
      if (end != value && *end == 0 && errno == 0 && n <= 0xffffffffu) {
        *address = static_cast<uint32_t>(n);
        code = 61;
      }
    } else if (shown == 39) {
      code = 65;
    }
    break;
  }
  case 35:
    code = 64;
    break;
  case 34:
    code = 0;
    break;
  default:
    code = 63;
    break;
  }
  DbgFreeEvalResultInfo(result);
  return code;
}

} // namespace orx::cx
