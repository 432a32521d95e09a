// The identification and program-wide toolkit calls.
#include "bindings/info_tk.hpp"

#include "binding_support.hpp"
#include "services/engine_capabilities.hpp"
#include "services/shown_path.hpp"
#include "services/ui_events.hpp"

#include <orxdftk1.h>

namespace {

// Answers who and what is being debugged, such as program, machine, engine and views, and carries
// a few program-wide requests. The plain queries read the toolkit at once, and their texts are
// copied before they can change. Stopping the program and listing jobs send a request and wait for
// it under the same number, while the halt is sent without a wait.
constexpr int REQ_JOBS_LIST = 72;
constexpr uint32_t HALT_BEFORE_CLOSE = 1;

} // namespace

// A failure is not reported here, unlike in the other queries: a failing call and a missing name
// both give an empty text.
std::string InfoTK::helpFileName() {
  const char *name = nullptr;
  if (dbs_get_help_filename(services_.toolkitHandle(), &name) != 0 || name == nullptr)
    return std::string();
  return name;
}

uint16_t InfoTK::debugEnginePlatform() {
  return valueOf<uint16_t>(services_, "T1.15", [this](auto *out) {
    return dbs_get_debug_engine_platform(services_.toolkitHandle(), out);
  });
}

uint16_t InfoTK::debugEngineId() {
  return valueOf<uint16_t>(services_, "T1.14", [this](auto *out) {
    return dbs_get_debug_engine_id(services_.toolkitHandle(), out);
  });
}

// The words pass through a local array, so a failing call returns the stamp as it was constructed.
InfoTK::Timestamp InfoTK::programTimestamp() {
  Timestamp stamp;
  uint32_t words[3] = {0, 0, 0};
  if (dbs_get_program_timestamp(services_.toolkitHandle(), words) != 0) {
    services_.reportToolkitFailure("T1.13");
    return stamp;
  }
  for (int i = 0; i < 3; ++i)
    stamp.words[i] = words[i];
  return stamp;
}

std::string InfoTK::profileFileName() {
  std::string name;
  copyText(services_, name, "T1.121", [this](const char **out) {
    return dbs_get_profileFile_name(services_.toolkitHandle(), out);
  });
  return name;
}

std::string InfoTK::programName() {
  std::string name;
  copyText(services_, name, "T1.12", [this](const char **out) {
    return dbs_get_program_name(services_.toolkitHandle(), out);
  });
  // The engine's canonical form is upper case with '\': shown, kept and
  // started again as the file system names the program.
  return shownPath(name);
}

std::string InfoTK::machineName() {
  std::string name;
  copyText(services_, name, "T1.20", [this](const char **out) {
    return dbs_get_machine_name(services_.toolkitHandle(), out);
  });
  return name;
}

// Does nothing when the engine cannot halt. Otherwise the interrupt is only sent; no reply is
// waited for.
void InfoTK::haltBeforeClose() {
  if (EngineCapabilities().canHalt() == 0)
    return;
  if (dbx_interrupt_pgm(services_.toolkitHandle(), HALT_BEFORE_CLOSE) != 0)
    services_.reportToolkitFailure("T1.110");
}

// The view number is captured by value; a failing call gives 0.
uint8_t InfoTK::viewAttributes(uint16_t view) {
  return valueOf<uint8_t>(services_, "T1.10", [this, view](auto *out) {
    return dbs_view_get_attrs(services_.toolkitHandle(), view, out);
  });
}

uint8_t InfoTK::viewClass(uint16_t view) {
  return valueOf<uint8_t>(services_, "T1.9", [this, view](auto *out) {
    return dbs_view_get_class(services_.toolkitHandle(), view, out);
  });
}

std::string InfoTK::viewName(uint16_t view) {
  std::string name;
  copyText(services_, name, "T1.8", [this, view](const char **out) {
    return dbs_view_get_name(services_.toolkitHandle(), view, out);
  });
  return name;
}

// A result of 0 can mean no views or a failing call, which has been reported.
uint16_t InfoTK::viewCount() {
  return valueOf<uint16_t>(services_, "T1.7", [this](auto *out) {
    return dbs_view_query_number(services_.toolkitHandle(), out);
  });
}

// Does not look for an outstanding request first, unlike jobsList, so a stop is not refused
// because the engine is busy.
void InfoTK::stopProgram() {
  if (dba_stop(services_.toolkitHandle(), REQ_STOP) != 0)
    services_.reportToolkitFailure("T1.1");
  if (services_.waitForEngineReply(REQ_STOP, nullptr, {.applyChanges = false}) != 0)
    services_.reportToolkitFailure("T1.2");
}

// Sends the filter to the engine, waits, then reads the list that the toolkit holds. The result is
// empty while another request is outstanding, when the list cannot be read, or when there are no
// jobs.
std::vector<std::string> InfoTK::jobsList(const std::string &filter) {
  std::vector<std::string> jobs;
  if (refusedWhilePending(services_))
    return jobs;
  if (dbd_jobs_list_get(services_.toolkitHandle(), REQ_JOBS_LIST, filter.c_str()) != 0)
    services_.reportToolkitFailure("T1.17");
  if (services_.waitForEngineReply(REQ_JOBS_LIST, nullptr, {.applyChanges = false}) != 0)
    services_.reportToolkitFailure("T1.18");
  uint32_t count = 0;
  char **names = nullptr;
  if (dbs_jobs_list_sync(services_.toolkitHandle(), &count, &names) != 0) {
    services_.reportToolkitFailure("T1.19");
    return jobs;
  }
  // A null name still adds an empty text, so the result keeps one item for each job; a null array
  // gives none.
  for (uint32_t i = 0; i < count && names != nullptr; ++i)
    jobs.emplace_back(names[i] != nullptr ? names[i] : "");
  return jobs;
}
