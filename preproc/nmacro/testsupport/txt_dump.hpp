// A readable dump of statement text lists, for comparing parses.
#pragma once

#include "nmac_tree.h"

#include <string>

namespace nmac::test {

// Elements in list order, blank-separated; nested lists in brackets,
// operators with their operands in parentheses. The statement marker is left
// out.
std::string dumpList(const TXT_NODE *head);

} // namespace nmac::test
