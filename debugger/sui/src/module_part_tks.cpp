// The module and part bindings the change walks use.
#include "module_part_tks.hpp"

#include "control_object.hpp"
#include "error_reporting.hpp"

#include <orxdftk1.h>

namespace {
// Steps through changed modules and parts and finds a part's module, using the session handle of
// the control object, which must exist by then.
int16_t toolkitSessionHandle() { return theControlObject->toolkitHandle(); }
} // namespace

ModuleTK::Changed ModuleTK::nextChangedModule(uint32_t after) {
  Changed next;
  if (dbs_mod_get_next_changed(toolkitSessionHandle(), after, &next.id, &next.flags, &next.word) !=
      0) {
    // A fresh value goes back, so nothing a failed call left in next reaches the caller.
    reportToolkitFailure("MTK1.0");
    return Changed{};
  }
  return next;
}

uint32_t ModuleTK::partModule(uint16_t partId) {
  uint32_t module = 0;
  if (dbs_mod_get_part_module(toolkitSessionHandle(), partId, &module) != 0) {
    // Zero stands for no module after a failure.
    reportToolkitFailure("MTK1.2");
    return 0;
  }
  return module;
}

PartTK::Changed PartTK::nextChangedPart(uint16_t after) {
  Changed next;
  if (dbs_part_get_next_changed(toolkitSessionHandle(), after, &next.id, &next.flags, &next.word) !=
      0) {
    reportToolkitFailure("PTK1.2");
    return Changed{};
  }
  return next;
}
