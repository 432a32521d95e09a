/*
 * Holds two process-wide switches as function statics handed out by reference, so callers set them
 * through the call, and forwards node reports with the node's position.
 */
#include "fe/fe_check.h"

#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"

namespace orx::fe {

bool &generateEnabled() {
  static bool on = false;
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

} // namespace orx::fe
