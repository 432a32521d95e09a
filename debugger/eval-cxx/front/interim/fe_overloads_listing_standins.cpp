// Least stand-ins until the listing records the unused declarations of a closing block: an unused
// declaration goes to an installable recorder.
#include "fe/fe_xref.h"

namespace orx::fe {

std::function<void(FeDecl *, bool)> &feXrefUnusedRecorder() {
  static std::function<void(FeDecl *, bool)> recorder;
  return recorder;
}

void feXrefRecordUnused(FeDecl *decl, bool tag) {
  if (const auto &r = feXrefUnusedRecorder())
    r(decl, tag);
}

} // namespace orx::fe
