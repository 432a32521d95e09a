// The toolkit calls of the data-representation model.
#include "bindings/data_rep_tk.hpp"

#include "binding_support.hpp"
#include "bindings/monitor_tk.hpp"
#include "services/session_services.hpp"

#include <orxdftk1.h>

// Reads and changes how the engine shows data types, by language and type. Most calls are answered
// at once by the toolkit; the type table may need a request to the engine first, and setting a
// representation needs one too. The lists handed out are the toolkit's own arrays, not copies, and
// a null list comes with a count of 0.
int16_t DataRepTK::handle() const { return services_->toolkitHandle(); }

// Both requests of this class wait here, on the code they were sent with.
uint16_t DataRepTK::waitWithoutChanges(int code) {
  return services_->waitForEngineReply(code, nullptr, {.applyChanges = false});
}

void DataRepTK::getLanguages(uint32_t &count, tk_language_record *&languages) {
  count = 0;
  languages = nullptr;
  if (dbs_mon_get_languages(handle(), &count, &languages) != 0) {
    count = 0;
    languages = nullptr;
    services_->reportToolkitFailure("DDRTK1.6");
    return;
  }
  // The limit itself is already too many: a count equal to maximumLanguages is reported and gives
  // an empty list.
  if (count >= maximumLanguages) {
    count = 0;
    languages = nullptr;
    services_->reportToolkitFailure("DDRTK1.7");
    return;
  }
  if (languages == nullptr)
    count = 0;
}

// One call both looks the table up and requests it. If it answers a table, no reply is due and
// waiting would be wrong; if it answers null, the reply must come before the table can be read.
void DataRepTK::getTypesAndReps(uint32_t languageId, uint32_t &count, uint32_t *&typeIds) {
  count = 0;
  typeIds = nullptr;
  if (services_->isRequestPending()) {
    services_->beep();
    return;
  }
  if (dbd_mon_get_types_and_reps(handle(), typesRequest, languageId, &count, &typeIds) != 0) {
    count = 0;
    typeIds = nullptr;
    services_->reportToolkitFailure("DDRTK1.1");
    return;
  }
  if (typeIds != nullptr)
    return; // the toolkit held the table
  // Without a table the count means nothing, and the early return below must not leave one behind.
  count = 0;
  if (waitWithoutChanges(typesRequest) != 0) {
    services_->reportToolkitFailure("DDRTK1.2");
    return;
  }
  if (dbs_mon_get_types_and_reps_info(handle(), languageId, &count, &typeIds) != 0) {
    count = 0;
    typeIds = nullptr;
    services_->reportToolkitFailure("DDRTK1.3");
  }
  if (typeIds == nullptr)
    count = 0;
}

// The representation is chosen by its position, not by its number.
void DataRepTK::setRepForType(uint32_t languageId, uint32_t typeId, uint32_t position) {
  if (services_->isRequestPending()) {
    services_->beep();
    return;
  }
  if (dbd_mon_set_rep_for_type(handle(), setTypeRequest, languageId, typeId, position) != 0) {
    services_->reportToolkitFailure("DDRTK1.4");
    return;
  }
  if (waitWithoutChanges(setTypeRequest) != 0)
    services_->reportToolkitFailure("DDRTK1.5");
}

std::string DataRepTK::typeName(uint32_t languageId, uint32_t typeId) {
  std::string name;
  copyText(*services_, name, "DDRTK1.8", [&](const char **out) {
    return dbs_mon_get_name_for_type(handle(), languageId, typeId, out);
  });
  return name;
}

void DataRepTK::repsForType(uint32_t languageId, uint32_t typeId, uint32_t &count,
                            uint32_t *&reps) {
  count = 0;
  reps = nullptr;
  if (dbs_mon_get_reps_for_type(handle(), languageId, typeId, &count, &reps) != 0) {
    count = 0;
    reps = nullptr;
    services_->reportToolkitFailure("DDRTK1.9");
  }
  if (reps == nullptr)
    count = 0;
}

// A failing call gives 0, after its report.
uint32_t DataRepTK::defaultRepForType(uint32_t languageId, uint32_t typeId) {
  return valueOf<uint32_t>(*services_, "DDRTK1.10", [&](uint32_t *out) {
    return dbs_get_dflt_rep_for_type(handle(), languageId, typeId, out);
  });
}

// The monitors' binding already names representations.
std::string DataRepTK::representationName(uint32_t number) {
  return MonitorTK(*services_).representationName(number);
}
