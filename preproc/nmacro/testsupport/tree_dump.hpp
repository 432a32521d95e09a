// A readable dump of a group tree, for comparing parses.
#pragma once

#include "nmac_tree.h"

#include <string>

namespace nmac::test {

// Siblings blank-separated; a structural group's children in parentheses, a
// node's body in braces. Text nodes show their first and last line.
std::string dumpTree(const GRP_NODE *first);

} // namespace nmac::test
