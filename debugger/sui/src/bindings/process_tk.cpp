// The process binding, on the one request convention of the thread binding.
#include "bindings/process_tk.hpp"

#include "binding_support.hpp"
#include "services/ui_events.hpp"

#include <orxdftk1.h>

namespace {

constexpr uint16_t LIST_TOKEN = 86, DETAILS_TOKEN = 87, ACTIVE_TOKEN = 99;

// Sends a fetch that names nothing and waits; false once reported.
template <typename Send>
bool fetched(SessionServices &services, Send send, uint16_t token, const char *queueId,
             const char *replyId) {
  return sendAndWait(services, token, send, queueId, replyId, {.applyChanges = false});
}

} // namespace

void ProcessTK::processList(uint32_t &count, uint32_t &selection, std::vector<std::string> &texts) {
  if (refusedWhilePending(services_))
    return;
  if (!fetched(services_, dbd_process_list_get, LIST_TOKEN, "PROCESSTK1.7", "PROCESSTK1.8"))
    return;
  uint32_t rows = 0;
  char **table = nullptr;
  if (dbs_process_list_sync(services_.toolkitHandle(), &rows, &selection, &table) != 0) {
    services_.reportToolkitFailure("PROCESSTK1.9");
    return;
  }
  count = rows;
  texts.clear();
  if (rows == 0 || table == nullptr)
    return;
  texts.reserve(size_t(rows) * textsPerProcess);
  for (size_t i = 0; i < size_t(rows) * textsPerProcess; ++i)
    texts.emplace_back(table[i] != nullptr ? table[i] : "");
}

void ProcessTK::processDetails(uint32_t &count, tk_details_record **&details) {
  if (refusedWhilePending(services_))
    return;
  if (!fetched(services_, dbd_process_details_get, DETAILS_TOKEN, "PROCESSTK1.4", "PROCESSTK1.5"))
    return;
  if (dbs_process_details_sync(services_.toolkitHandle(), &count, &details) != 0)
    services_.reportToolkitFailure("PROCESSTK1.6");
}

void ProcessTK::refreshActiveList(uint32_t &count, uint32_t *&ids) {
  if (refusedWhilePending(services_))
    return;
  if (!fetched(services_, dbd_process_activelist_get, ACTIVE_TOKEN, "PROCESSTK1.13",
               "PROCESSTK1.14"))
    return;
  if (dbs_process_activelist_sync(services_.toolkitHandle(), &count, &ids) != 0)
    services_.reportToolkitFailure("PROCESSTK1.15");
}

ProcessTK::ActiveEntry ProcessTK::activeListEntry(uint32_t processId) {
  ActiveEntry entry;
  const char *name = nullptr;
  if (dbs_process_activelist_info(services_.toolkitHandle(), processId, &entry.word, &name,
                                  &entry.state) != 0) {
    services_.reportToolkitFailure("PROCESSTK1.16");
    return entry;
  }
  entry.name = name != nullptr ? name : "";
  return entry;
}

uint8_t ProcessTK::detachDefaults() {
  uint8_t action = 0;
  if (dbs_process_detach_defaults(services_.toolkitHandle(), &action) != 0)
    services_.reportToolkitFailure("PROCESSTK1.1");
  return action;
}

uint16_t ProcessTK::detach(uint32_t processId, uint8_t action) {
  if (services_.isRequestPending())
    return refused;
  if (dba_process_detach(services_.toolkitHandle(), REQ_DETACH, processId, action) != 0) {
    services_.reportToolkitFailure("PROCESSTK1.2");
    return 0;
  }
  const uint16_t rc = services_.waitForEngineReply(REQ_DETACH, nullptr);
  if (rc != 0)
    services_.reportToolkitFailure("PROCESSTK1.3");
  return rc;
}

uint16_t ProcessTK::attach(uint32_t processId, uint32_t value, const char *program) {
  if (services_.isRequestPending())
    return refused;
  if (dba_process_attach(services_.toolkitHandle(), REQ_ATTACH, processId, value,
                         program != nullptr ? program : "") != 0) {
    services_.reportToolkitFailure("PROCESSTK1.10");
    return 0;
  }
  return services_.waitForEngineReply(REQ_ATTACH, nullptr);
}

uint16_t ProcessTK::attachByName(uint32_t position, const char *program) {
  if (services_.isRequestPending())
    return refused;
  if (dba_process_attach2(services_.toolkitHandle(), REQ_ATTACH, position,
                          program != nullptr ? program : "") != 0) {
    services_.reportToolkitFailure("PROCESSTK1.0");
    return 0;
  }
  return services_.waitForEngineReply(REQ_ATTACH, nullptr);
}
