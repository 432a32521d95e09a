// Where the native comparisons hand a host-form second operand.
#pragma once

#include "compare_call.hpp"

namespace cobol_data {

using HostCompare = uint16_t (*)(const CobItemDesc *, const void *, const CobItemDesc *,
                                 const void *, int32_t *);

HostCompare hostCompare(Relation relation);

// Tests put a recording routine in place of QTRGCHEQ, QTRGCHLT or QTRGCHGT;
// null puts the library's own back.
void setHostCompareForTest(Relation relation, HostCompare routine);

} // namespace cobol_data
