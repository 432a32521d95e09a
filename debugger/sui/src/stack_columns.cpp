// The stack columns the engine describes, for the stack settings' defaults.
#include "neighbour_tks.hpp"

#include "control_object.hpp"
#include "error_reporting.hpp"

#include <orxdftk1.h>

// Asks the toolkit whether stack details are already held, has detailsGet fetch them only when
// they are not, then returns the ids of the records that dbs_stack_details_sync hands over. A
// failed call is reported and gives an empty list, so callers cannot tell it from a stack without
// columns. Null records are skipped, and the result may then be shorter than the toolkit's count.
std::vector<uint32_t> StackTK::columns() {
  const int16_t handle = theControlObject != nullptr ? theControlObject->toolkitHandle() : 0;
  uint32_t held = 0;
  if (dbs_stack_details_intk(handle, &held) != 0) {
    reportToolkitFailure("STKTK1.11");
    return {};
  }
  if (held == 0)
    detailsGet();
  uint32_t count = 0, wordCount = 0;
  tk_details_record **records = nullptr;
  uint32_t *words = nullptr;
  if (dbs_stack_details_sync(handle, &count, &records, &wordCount, &words) != 0) {
    reportToolkitFailure("STKTK1.12");
    return {};
  }
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; records != nullptr && i < count; ++i)
    if (records[i] != nullptr)
      ids.push_back(records[i]->id);
  return ids;
}
