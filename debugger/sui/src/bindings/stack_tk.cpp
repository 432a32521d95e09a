// The stack requests of the stack window and of the control object, and the
// engine's stack columns.
#include "bindings/neighbour_tks.hpp"

#include "binding_support.hpp"

#include <orxdftk1.h>

namespace {

constexpr uint16_t openToken = 14;
constexpr uint16_t closeToken = 15;
constexpr uint16_t detailsToken = 74;
constexpr uint16_t viewToken = 56;
// The engine has no view of the entry: the command ends quietly.
constexpr uint16_t noView = 283;
// The engine could not walk the whole stack.
constexpr uint16_t walkFailed = 280;
constexpr uint16_t convertToken = 88;
constexpr uint16_t sourceView = 1;
constexpr uint16_t breakpointToken = 76;
constexpr uint16_t storageToken = 77;

using EntryRequest = uint16_t (*)(int16_t, uint16_t, uint32_t, uint32_t);

// Queues one request unless another is outstanding, then waits for its
// reply; QUEUEFAILURE and REPLYFAILURE name the fatal failures.
template <typename Send>
void guardedRequest(SessionServices &services, uint16_t token, Send send, const char *queueFailure,
                    const char *replyFailure, bool applyChanges = true) {
  if (!refusedWhilePending(services))
    sendAndWait(services, token, send, queueFailure, replyFailure, {.applyChanges = applyChanges});
}

void entryRequest(SessionServices &services, EntryRequest request, uint16_t token,
                  uint32_t threadId, uint32_t entry, const char *queueFailure,
                  const char *replyFailure) {
  guardedRequest(
      services, token,
      [&](int16_t handle, uint16_t t) { return request(handle, t, threadId, entry); }, queueFailure,
      replyFailure);
}

} // namespace

void StackTK::openStack(uint32_t threadId) {
  if (refusedWhilePending(services_))
    return;
  if (dba_stack_open(services_.toolkitHandle(), openToken, threadId) != 0) {
    services_.reportToolkitFailure("STKTK1.1");
    return;
  }
  // A walk that could not go on is no failure of the request: the stack
  // comes with the frames walked and the engine's row that ends them, which
  // says what its message would (no box says it again).
  const uint16_t rc = services_.waitForEngineReply(openToken, nullptr,
                                                   {.applyChanges = true, .showMessage = false});
  if (rc != 0 && rc != walkFailed)
    services_.reportToolkitFailure("STKTK1.2");
}

// The details reply carries only the descriptions: its change lists are
// left to the reply being processed, which may be the one that asked (the
// stack settings' defaults are filled while a stack change is taken).
void StackTK::detailsGet() {
  guardedRequest(
      services_, detailsToken,
      [](int16_t handle, uint16_t token) { return dbd_stack_details_get(handle, token); },
      "STKTK1.9", "STKTK1.10", false);
}

// The stack columns the engine describes, with their titles.
std::vector<StackTK::Column> StackTK::describedColumns() {
  const int16_t handle = services_.toolkitHandle();
  uint32_t held = 0;
  if (dbs_stack_details_intk(handle, &held) != 0) {
    services_.reportToolkitFailure("STKTK1.11");
    return {};
  }
  if (held == 0)
    detailsGet();
  uint32_t count = 0, wordCount = 0;
  tk_details_record **records = nullptr;
  uint32_t *words = nullptr;
  if (dbs_stack_details_sync(handle, &count, &records, &wordCount, &words) != 0) {
    services_.reportToolkitFailure("STKTK1.12");
    return {};
  }
  std::vector<Column> described;
  for (uint32_t i = 0; records != nullptr && i < count; ++i)
    if (const tk_details_record *record = records[i]; record != nullptr)
      described.push_back({record->id, record->title != nullptr ? record->title : ""});
  return described;
}

std::vector<uint32_t> StackTK::columns() {
  std::vector<uint32_t> ids;
  for (const Column &column : describedColumns())
    ids.push_back(column.id);
  return ids;
}

void StackTK::closeStack(uint32_t threadId) {
  guardedRequest(
      services_, closeToken,
      [&](int16_t handle, uint16_t token) { return dba_stack_close(handle, token, threadId); },
      "STKTK1.3", "STKTK1.4");
}

bool StackTK::buildView(uint32_t threadId, uint32_t entry, tk_location &where) {
  if (refusedWhilePending(services_))
    return false;
  if (dba_stack_build_view(services_.toolkitHandle(), viewToken, threadId, entry) != 0) {
    services_.reportToolkitFailure("STKTK1.6");
    return false;
  }
  const uint16_t rc = services_.waitForEngineReply(viewToken, nullptr);
  if (rc == noView)
    return false;
  if (rc != 0) {
    services_.reportToolkitFailure("STKTK1.7");
    return false;
  }
  tk_location *view = nullptr;
  if (dbs_stack_query_view(services_.toolkitHandle(), &view) != 0 || view == nullptr) {
    services_.reportToolkitFailure("STKTK1.8");
    return false;
  }
  where = *view;
  if (where.view != sourceView)
    convertToSource(where);
  return true;
}

void StackTK::convertToSource(tk_location &where) {
  if (dba_context_convert(services_.toolkitHandle(), convertToken, where.part, where.line,
                          where.view, where.word, sourceView) != 0) {
    services_.reportToolkitFailure("STKTK1.19");
    return;
  }
  // A part without source keeps the view it has.
  if (services_.waitForEngineReply(convertToken, nullptr, {.showMessage = false}) != 0)
    return;
  tk_location *converted = nullptr;
  if (dbs_context_query_convert(services_.toolkitHandle(), &converted) != 0 ||
      converted == nullptr) {
    services_.reportToolkitFailure("STKTK1.20");
    return;
  }
  where = *converted;
}

void StackTK::setBreakpointAtReturn(uint32_t threadId, uint32_t entry) {
  entryRequest(services_, dba_stack_set_breakpoint, breakpointToken, threadId, entry, "STKTK1.15",
               "STKTK1.16");
}

void StackTK::openEntryStorage(uint32_t threadId, uint32_t entry) {
  entryRequest(services_, dba_stack_open_storage, storageToken, threadId, entry, "STKTK1.13",
               "STKTK1.14");
}
