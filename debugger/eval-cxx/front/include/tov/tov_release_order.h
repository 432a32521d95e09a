// The release order of object-model classes: the "#pragma TOVReleaseOrder" text written for the
// classes the `tovro` option names, and the check of a release order's items.
#pragma once

#include <cstdio>

namespace orx::fe {

struct FeTovClassData;
struct TovReleaseOrderItem;
struct TovState;

void tovRequestReleaseOrder(TovState &state, const char *name);
// Writes the directive of every requested class to OUT (the standard output by default), unless
// the support is off or an error was reported.
void tovWriteReleaseOrders(TovState &state, std::FILE *out = stdout);
void tovPrintReleaseOrder(TovState &state, FeTovClassData &record, std::FILE *out = stdout);
// Whether a release-order item may stand in the class's release order (else its message).
bool tovCheckReleaseOrderItem(TovState &state, const TovReleaseOrderItem &item,
                              FeTovClassData &record);

} // namespace orx::fe
