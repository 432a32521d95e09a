// EngineTK: the session-wide toolkit calls, each with its own location ids.
#include "engine_tk.hpp"

#include "binding_support.hpp"
#include "control_object.hpp"
#include "error_reporting.hpp"
#include "ui_events.hpp"

#include <orxdftk1.h>

#include <cstdlib>

namespace {

ControlObjectWindow &control() { return *theControlObject; }
int16_t handle() { return control().toolkitHandle(); }

// Waits for the request's reply; a failing wait is reported under LOCATION
// when there is one.
uint16_t wait(int token, int applyChanges, const char *location) {
  const uint16_t rc = control().waitForEngineReply(token, nullptr, applyChanges, 1, 1);
  if (rc != 0 && location != nullptr)
    reportToolkitFailure(location);
  return rc;
}

// The toolkit keeps the breakpoint settings inverted: byte 0 means on.
uint8_t settingByte(int value) { return value == 1 ? 0 : 1; }
int settingValue(uint8_t byte) { return byte == 0 ? 1 : 0; }

// A breakpoint setting as QUERY answers it; 0 (off) after a failing call,
// reported at LOCATION.
template <typename Query> int querySetting(const char *location, Query query) {
  uint8_t byte = 1;
  if (query(handle(), &byte) != 0) {
    reportToolkitFailure(location);
    return 0;
  }
  return settingValue(byte);
}

// Sends a breakpoint setting through SET and waits for its reply, failures
// reported at CALL and WAIT.
template <typename Set>
uint16_t sendSetting(int value, const char *callLocation, const char *waitLocation, Set set) {
  if (set(handle(), REQ_SESSION_BREAKPOINT_SETTING, settingByte(value)) != 0) {
    reportToolkitFailure(callLocation);
    return 0;
  }
  return wait(REQ_SESSION_BREAKPOINT_SETTING, 1, waitLocation);
}

} // namespace

uint16_t EngineTK::closeEngineConnection() {
  if (cma_close(handle(), REQ_CLOSE_CONNECTION) != 0) {
    reportToolkitFailure("ENGINETK1.2");
    return 0;
  }
  const uint16_t rc = control().waitForEngineReply(REQ_CLOSE_CONNECTION, nullptr, 0, 1, 1);
  if (rc == 0)
    return 0;
  if (control().isPendingMessageShown())
    return static_cast<uint16_t>(control().pendingMessageShown);
  reportToolkitFailure("ENGINETK1.3");
  return rc;
}

void EngineTK::startToolkit() {
  if (dbs_start(handle()) != 0)
    reportToolkitFailure("ENGINETK1.4");
}

void EngineTK::restoreInitialization() {
  if (dbs_restore_de_initialization(handle()) != 0)
    reportToolkitFailure("ENGINETK1.5");
}

uint16_t EngineTK::status(uint16_t token, uint32_t &changed) {
  uint16_t flag = 0;
  uint32_t word = 0;
  if (dbs_get_status(handle(), token, &flag, &word) != 0) {
    reportToolkitFailure("ENGINETK1.6");
    return 0;
  }
  changed = word;
  return flag;
}

void EngineTK::message(uint16_t token, uint16_t kind, std::string &text) {
  copyText(text, "ENGINETK1.7",
           [&](const char **out) { return dbs_get_msg(handle(), token, kind, out); });
}

uint16_t EngineTK::initializeEngine(const char *firstText, const char *secondText, uint32_t word) {
  if (dba_initialize_debug_engine(handle(), REQ_INITIALIZE_ENGINE, firstText, secondText, word) !=
      0) {
    reportToolkitFailure("ENGINETK1.8");
    return 0;
  }
  const uint16_t rc = control().waitForEngineReply(REQ_INITIALIZE_ENGINE, nullptr, 0, 1, 1);
  if (rc == 0)
    return 0;
  // The engine's own message has told the user why: end without another box.
  if (control().isPendingMessageShown())
    std::exit(kFailureExitCode);
  reportToolkitFailure("ENGINETK1.9");
  return rc;
}

uint16_t EngineTK::determineEpdcLevel() {
  if (dba_determine_EPDC_level(handle(), REQ_EPDC_LEVEL) != 0) {
    reportToolkitFailure("ENGINETK EPDC level1");
    return 0;
  }
  return wait(REQ_EPDC_LEVEL, 0, nullptr);
}

void EngineTK::tutorialFileName(std::string &name) {
  copyText(name, "ENGINETK1.10",
           [](const char **out) { return dbs_get_tutorial_filename(handle(), out); });
}

uint32_t EngineTK::processId() {
  return valueOf<uint32_t>("ENGINETK1.11",
                           [](auto *out) { return dbs_get_process_id(handle(), out); });
}

uint16_t EngineTK::prepareProgram(const char *program, const char *parameters, const char *text3,
                                  const char *text4, const char *text5, uint32_t word1,
                                  uint32_t word2) {
  if (dba_prepare_program(handle(), REQ_PREPARE, program, parameters, "", "", text3, text4, text5,
                          word1, word2) != 0) {
    reportToolkitFailure("ENGINETK1.12");
    return 0;
  }
  return wait(REQ_PREPARE, 1, nullptr);
}

uint16_t EngineTK::prepareChild(const char *program) {
  if (dba_prepare_child(handle(), REQ_PREPARE, program) != 0) {
    reportToolkitFailure("ENGINETK1.120");
    return 0;
  }
  return wait(REQ_PREPARE, 1, nullptr);
}

void EngineTK::whyStopped(uint32_t &value, uint8_t &reason) {
  if (dbs_why(handle(), &value, &reason) != 0)
    reportToolkitFailure("ENGINETK1.13");
}

void EngineTK::exceptionMessage(std::string &text) {
  copyText(text, "ENGINETK1.14",
           [](const char **out) { return dbs_get_exception_msg(handle(), out); });
}

uint16_t EngineTK::lastReturnCode() { return tk_rc_from_last_cma_or_dba(); }

int EngineTK::autoEntryBreakpoints() {
  return querySetting("ENGINETK1.15", dbs_bkpt_query_autoset_entry);
}

uint16_t EngineTK::setAutoEntryBreakpoints(int value) {
  return sendSetting(value, "ENGINETK1.16", "ENGINETK1.17", dba_bkpt_set_autoset_entry);
}

int EngineTK::deferredBreakpoints() { return querySetting("ENGINETK1.15.1", dbs_bkpt_query_date); }

uint16_t EngineTK::setDeferredBreakpoints(int value) {
  return sendSetting(value, "ENGINETK1.16.1", "ENGINETK1.17.1", dba_bkpt_set_date);
}

uint32_t EngineTK::defaultSettings() {
  return valueOf<uint32_t>("ENGINETK1.20",
                           [](auto *out) { return dbs_get_default_settings(handle(), out); });
}

int EngineTK::defaultSettingBit27() { return (defaultSettings() >> 27) & 1; }
int EngineTK::defaultSettingBit28() { return (defaultSettings() >> 28) & 1; }
int EngineTK::defaultSettingBit29() { return (defaultSettings() >> 29) & 1; }
int EngineTK::defaultSettingBit30() { return (defaultSettings() >> 30) & 1; }

uint16_t EngineTK::enginePlatform() {
  return valueOf<uint16_t>("T1.15",
                           [](auto *out) { return dbs_get_debug_engine_platform(handle(), out); });
}

uint32_t EngineTK::engineVersion() {
  return valueOf<uint32_t>("T1.16",
                           [](auto *out) { return dbs_get_debug_engine_version(handle(), out); });
}
