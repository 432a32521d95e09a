// The toolkit calls of the message-queue mode, the exception statuses and
// the environment.
#include "bindings/engine_option_tks.hpp"

#include "binding_support.hpp"
#include "services/ui_events.hpp"

#include <orxdftk1.h>

namespace {

// Reads and sets the engine's message-queue mode, exception statuses and environment texts.
// Queries are answered by the toolkit at once and their lists copied, so callers own what they
// get. Changes are sent under a request number and waited for under the same one, without applying
// changes; the two must match for the wait to find its reply. Failures are reported under location
// ids and mostly come back as empty or zero results.
constexpr int REQ_EXCEPTION_STATUS = 64;
constexpr int REQ_ENVIRONMENT_DETAILS = 96;
constexpr int REQ_ENVIRONMENT_SET = 97;

} // namespace

// ---- Message-queue debugging ----

uint8_t VJDebuggingTK::queryStatus() {
  // Answers 0 after a failing call, the same as a status of 0.
  return valueOf<uint8_t>(services_, "VJDEBUGGING 1.4", [this](auto *out) {
    return dbs_vjdebugging_query_status(services_.toolkitHandle(), out);
  });
}

VJDebuggingTK::Mode VJDebuggingTK::queryDefaults() {
  Mode mode;
  if (dbs_vjdebugging_query_defaults(services_.toolkitHandle(), &mode.queueMode, &mode.entryIndex,
                                     &mode.queueSwitch) != 0) {
    services_.reportToolkitFailure("VJDEBUGGING 1.3");
    // A fresh Mode is handed back, so values the failing call may have written do not reach the
    // caller.
    return Mode{};
  }
  return mode;
}

VJDebuggingTK::Mode VJDebuggingTK::queryMode() {
  Mode mode;
  if (dbs_vjdebugging_query_mode(services_.toolkitHandle(), &mode.queueMode, &mode.entryIndex,
                                 &mode.queueSwitch) != 0) {
    services_.reportToolkitFailure("VJDEBUGGING 1.2");
    return Mode{};
  }
  return mode;
}

// Reads the whole mode to answer one field, so a failure is reported under the location of
// queryMode.
uint8_t VJDebuggingTK::queueSwitchSetting() { return queryMode().queueSwitch; }

// Sends all three parts of the mode together; to change one, a caller starts from queryMode and
// alters that field.
uint16_t VJDebuggingTK::setMode(const Mode &mode) {
  if (dbd_vjdebugging_set_mode(services_.toolkitHandle(), REQ_MESSAGE_QUEUE_MODE, mode.queueMode,
                               mode.entryIndex, mode.queueSwitch) != 0)
    services_.reportToolkitFailure("VJDEBUGGING 1.05");
  const uint16_t rc =
      services_.waitForEngineReply(REQ_MESSAGE_QUEUE_MODE, nullptr, {.applyChanges = false});
  if (rc != 0)
    services_.reportToolkitFailure("VJDEBUGGING 1.07");
  return rc;
}

// ---- Exceptions ----

std::vector<ExceptionTK::Exception> ExceptionTK::exceptions() {
  std::vector<Exception> list;
  uint32_t count = 0;
  tk_exception_record *records = nullptr;
  if (dbs_get_exceptions(services_.toolkitHandle(), &count, &records) != 0) {
    services_.reportToolkitFailure("EXCTK9.1");
    return list;
  }
  // The limit is inclusive: exactly maximumCount exceptions are accepted, one more is reported and
  // gives an empty list.
  if (count > maximumCount) {
    services_.reportToolkitFailure("EXCTK9.2");
    return list;
  }
  // The names are copied because the records belong to the toolkit. A null name becomes an empty
  // text, so the positions in the list still match the engine's.
  for (uint32_t i = 0; i < count && records != nullptr; ++i)
    list.push_back({records[i].action, IString(records[i].name != nullptr ? records[i].name : "")});
  return list;
}

std::vector<uint32_t> ExceptionTK::exceptionDefaults() {
  uint32_t count = 0;
  uint32_t *statuses = nullptr;
  if (dbs_exception_query_defaults(services_.toolkitHandle(), &count, &statuses) != 0) {
    services_.reportToolkitFailure("EXCTK9.5");
    return {};
  }
  if (count > maximumCount) {
    services_.reportToolkitFailure("EXCTK9.6");
    return {};
  }
  // Keeps the length the engine announced: a count of 3 without statuses gives three zeros, not an
  // empty list.
  if (statuses == nullptr)
    return std::vector<uint32_t>(count, 0);
  return std::vector<uint32_t>(statuses, statuses + count);
}

// The array must hold at least count statuses, as only the pointer is passed on.
uint16_t ExceptionTK::changeExceptionStatus(uint32_t count, const uint32_t *statuses) {
  if (dbd_change_exception_status(services_.toolkitHandle(), REQ_EXCEPTION_STATUS, count,
                                  statuses) != 0)
    services_.reportToolkitFailure("EXCTK9.3");
  const uint16_t rc =
      services_.waitForEngineReply(REQ_EXCEPTION_STATUS, nullptr, {.applyChanges = false});
  if (rc != 0)
    services_.reportToolkitFailure("EXCTK9.4");
  return rc;
}

// ---- Environment ----

std::vector<IString> EnvironmentTK::environmentNames() {
  uint32_t held = 0;
  if (dbs_environment_details_intk(services_.toolkitHandle(), &held) != 0) {
    services_.reportToolkitFailure("ENVTK1.1");
    return {};
  }
  // The names are fetched from the engine only when the toolkit does not hold them yet. Once held,
  // they can be read even while another request is outstanding, since nothing is sent.
  if (held == 0) {
    if (refusedWhilePending(services_))
      return {};
    if (dbd_environment_details_get(services_.toolkitHandle(), REQ_ENVIRONMENT_DETAILS) != 0)
      services_.reportToolkitFailure("ENVTK1.2");
    if (services_.waitForEngineReply(REQ_ENVIRONMENT_DETAILS, nullptr, {.applyChanges = false}) !=
        0)
      services_.reportToolkitFailure("ENVTK1.3");
  }
  uint32_t count = 0;
  char **names = nullptr;
  if (dbs_environment_details_sync(services_.toolkitHandle(), &count, &names) != 0) {
    services_.reportToolkitFailure("ENVTK1.4");
    return {};
  }
  // Between one and ten names are accepted; an empty list is reported like a failure.
  return copyTextList(services_, count, names, "ENVTK1.5");
}

// Reads the texts now in force, in contrast to defaultEnvironment. Nothing is sent, so no
// outstanding request can refuse it.
std::vector<IString> EnvironmentTK::currentEnvironment() {
  uint32_t count = 0;
  char **texts = nullptr;
  if (dbs_environment_get_currents(services_.toolkitHandle(), &count, &texts) != 0) {
    services_.reportToolkitFailure("ENVTK1.8");
    return {};
  }
  return copyTextList(services_, count, texts, "ENVTK1.9");
}

std::vector<IString> EnvironmentTK::defaultEnvironment() {
  uint32_t count = 0;
  char **texts = nullptr;
  if (dbs_environment_get_defaults(services_.toolkitHandle(), &count, &texts) != 0) {
    services_.reportToolkitFailure("ENVTK1.6");
    return {};
  }
  return copyTextList(services_, count, texts, "ENVTK1.7");
}

uint32_t EnvironmentTK::setEnvironment(uint32_t count, const IString *texts, int showMessage) {
  // Never more than the environment holds.
  if (count > maximumCount)
    count = maximumCount;
  // The result is the number, from 1, of the text the engine refused: 3 means texts[2]. It is 0
  // when all were taken, and also when an outstanding request kept them from being sent.
  return sendTextList(
      services_, REQ_ENVIRONMENT_SET, count, texts, showMessage,
      [this](uint32_t n, const char *const *pointers) {
        // The pointers lead to copies owned by sendTextList, which keeps them until its wait is
        // over.
        return dbd_environment_set(services_.toolkitHandle(), REQ_ENVIRONMENT_SET, n, pointers);
      },
      [this](uint32_t *error) {
        return dbs_environment_set_error(services_.toolkitHandle(), error);
      },
      "ENVTK1.10", "ENVTK1.11");
}
