// The stack columns the engine describes, with their titles, for the stack
// window's options dialog.
#include "neighbour_tks.hpp"

#include "control_object.hpp"
#include "error_reporting.hpp"

#include <orxdftk1.h>

std::vector<StackTK::Column> StackTK::describedColumns() {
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
  std::vector<Column> described;
  for (uint32_t i = 0; records != nullptr && i < count; ++i)
    if (const tk_details_record *record = records[i]; record != nullptr)
      described.push_back({record->id, record->title != nullptr ? record->title : ""});
  return described;
}
