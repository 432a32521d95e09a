// Least stand-ins of the phases after reading, until the group parser and the
// tree executor exist: a unit builds no tree and writes nothing.
#include "nmac_run.h"

namespace nmac {

void parseGroups(SRC_UNIT &unit) {
  unit.cursor = unit.first;
  unit.root = nullptr;
}

void SCAN_A_TREE(GRP_NODE *) {}

} // namespace nmac
