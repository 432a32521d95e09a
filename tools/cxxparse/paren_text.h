// The fully parenthesised form of an expression tree.
#pragma once

#include "fe/fe_expr.h"

#include <string>

namespace cxxparse {

std::string parenText(const orx::fe::FeExpr *node);

} // namespace cxxparse
