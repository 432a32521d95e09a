// The checks' switches and services: diagnostics at a node, stores refused while generating.
#include "fe/fe_check.h"

#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"

namespace orx::fe {

// Holds the switches of the checks as function-local statics returned by reference, so callers
// read and set the same flag. The helpers below them report at a node's position, refuse stores,
// and check freshly built nodes through the caller's own pointer, which the check may redirect.
bool &generateEnabled() {
  static bool on = false;
  return on;
}

bool &feCompatLevel() {
  static bool on = true;
  return on;
}

bool &feLinkageInNames() {
  static bool on = false;
  return on;
}

bool &feCovariantReturns() {
  static bool on = true;
  return on;
}

bool &feAllowNonIntegralConstants() {
  static bool on = true;
  return on;
}

void feReportAtNode(const FeExpr &node, int number, const char *insert1, const char *insert2,
                    const char *insert3) {
  feReportAt(number, node.position, insert1, insert2, insert3);
}

bool feRefuseStoreWhileGenerating(FeExpr &node) {
  if (!generateEnabled())
    return false;
  if (node.flags & kFeExprGenerated)
    feReportAtNode(node, 3349);
  else
    feReportAtNode(node, 3347, node.operatorSpelling());
  // Without a type the node reads as failed to whatever encloses it; true means refused.
  node.setType(nullptr);
  return true;
}

bool feIndirectInPlace(uint32_t mode, FeExpr *&holder) {
  FeExpr *node = holder;
  feStoreExpr(holder, makeIndirectExpr(node->scope, node->position, node));
  // Of the caller's mode only the context bits survive, with fetched added.
  return holder->check((mode & kFeModeContextMask) | kFeModeFetched, holder);
}

bool feCheckBuiltAssignment(FeExpr *&slot, uint32_t mode) {
  auto *store = dynamic_cast<FeAssignExpr *>(slot);
  if (!store || !store->check(mode, slot) || !store->left || !store->left->type)
    return false;
  // The left type is known to be non-null here, so it can stand in.
  if (!store->type)
    store->setType(store->left->type);
  return true;
}

} // namespace orx::fe
