// Least stand-in of the tree executor until it exists: a unit's tree is built
// and writes nothing.
#include "nmac_run.h"

namespace nmac {

void SCAN_A_TREE(GRP_NODE *) {}

} // namespace nmac
