// The register binding: the pending check, the send with handle and token,
// the fatal report under its location, and the wait.
#include "bindings/reg_tk.hpp"

#include "binding_support.hpp"

#include <orxdftk1.h>

// Returns 1 once the engine has answered the open and 0 when the request was refused, could not be
// queued, or came back as notOpened. The wait uses the same openToken the request was sent with,
// and target is handed to that wait, not to the toolkit call.
int RegTK::openReg(uint32_t threadId, uint32_t groupId, void *target) {
  if (refusedWhilePending(services_))
    return 0;
  if (dba_registers_open2(services_.toolkitHandle(), openToken, threadId, groupId, 0) != 0) {
    services_.reportToolkitFailure("RTK.1");
    return 0;
  }
  const uint16_t rc = services_.waitForEngineReply(openToken, target);
  // notOpened is an expected answer, so it yields 0 without a failure report, unlike the other
  // nonzero codes.
  if (rc == notOpened)
    return 0;
  if (rc != 0)
    services_.reportToolkitFailure("RTK.2");
  return 1;
}

void RegTK::closeReg(uint32_t threadId, uint32_t groupId) {
  if (refusedWhilePending(services_))
    return;
  if (dba_registers_close2(services_.toolkitHandle(), closeToken, threadId, groupId) != 0) {
    services_.reportToolkitFailure("RTK.3");
    return;
  }
  if (services_.waitForEngineReply(closeToken, nullptr) != 0)
    services_.reportToolkitFailure("RTK.4");
}

// Returns 1 only when the engine replies 0. A pending request, a failed send and a refused value
// all give 0, but only the failed send is reported here.
int RegTK::setValue(uint32_t threadId, uint32_t groupId, uint32_t registerId,
                    const std::string &value) {
  if (refusedWhilePending(services_))
    return 0;
  if (dba_registers_set_value(services_.toolkitHandle(), setValueToken, threadId, groupId,
                              registerId, value.c_str()) != 0) {
    services_.reportToolkitFailure("RTK.5");
    return 0;
  }
  // A refused value is the engine's message alone.
  return services_.waitForEngineReply(setValueToken, nullptr) == 0 ? 1 : 0;
}

void RegTK::detailsGet() {
  if (refusedWhilePending(services_))
    return;
  // applyChanges is off because this fetch only brings in descriptions, and a plain query such as
  // defaultGroups can trigger it.
  sendAndWait(services_, detailsToken, dbd_registers_details_get, "RTK.9", "RTK.10",
              {.applyChanges = false});
}

// Asks the toolkit alone, without an engine request, so it needs no pending check. A failure gives
// 0, which defaultGroups takes as "not held" and answers with a fetch.
uint32_t RegTK::detailsInTK() {
  uint32_t held = 0;
  if (dbs_registers_details_intk(services_.toolkitHandle(), &held) != 0) {
    services_.reportToolkitFailure("RTK.11");
    return 0;
  }
  return held;
}

void RegTK::detailsSync(uint32_t &groupCount, tk_details_record **&groups, uint32_t &defaultCount,
                        uint32_t *&defaultIds) {
  // The outputs are cleared before the call and again on failure, so a caller can test the
  // pointers without a status code.
  groupCount = 0;
  groups = nullptr;
  defaultCount = 0;
  defaultIds = nullptr;
  if (dbs_registers_details_sync(services_.toolkitHandle(), &groupCount, &groups, &defaultCount,
                                 &defaultIds) != 0) {
    services_.reportToolkitFailure("RTK.12");
    groupCount = defaultCount = 0;
    groups = nullptr;
    defaultIds = nullptr;
  }
}

// Fetches the details from the engine only if the toolkit does not hold them yet, then reads them
// with detailsSync. The ids are copied into the vector, so the result does not depend on the
// toolkit's array.
std::vector<uint32_t> RegTK::defaultGroups() {
  if (detailsInTK() == 0)
    detailsGet();
  uint32_t groupCount = 0, defaultCount = 0;
  tk_details_record **groups = nullptr;
  uint32_t *defaultIds = nullptr;
  detailsSync(groupCount, groups, defaultCount, defaultIds);
  if (defaultIds == nullptr)
    return {};
  return std::vector<uint32_t>(defaultIds, defaultIds + defaultCount);
}

// One step of a walk over the changed registers: the toolkit looks for the entry that follows
// afterId within the thread.
void RegTK::getNextChanged(uint32_t threadId, uint32_t afterId, uint32_t &registerId,
                           uint32_t &groupId, uint32_t &flags) {
  registerId = groupId = flags = 0;
  if (dbs_registers_get_next_changed(services_.toolkitHandle(), threadId, afterId, &registerId,
                                     &groupId, &flags) != 0) {
    services_.reportToolkitFailure("RTK.13");
    // Ends the caller's walk.
    registerId = groupId = flags = 0;
  }
}

void RegTK::queryData(uint32_t threadId, uint32_t groupId, uint32_t registerId, std::string &name,
                      uint32_t &attributes, std::string &value) {
  const char *nameText = nullptr, *valueText = nullptr;
  attributes = 0;
  if (dbs_registers_query_data(services_.toolkitHandle(), threadId, groupId, registerId, &nameText,
                               &attributes, &valueText) != 0) {
    // The strings belong to the caller and may hold the previous register's texts, so a failure
    // empties them.
    services_.reportToolkitFailure("RTK.14");
    name.clear();
    value.clear();
    attributes = 0;
    return;
  }
  // The toolkit's texts live only until its next reply.
  name = nameText != nullptr ? nameText : "";
  value = valueText != nullptr ? valueText : "";
}
