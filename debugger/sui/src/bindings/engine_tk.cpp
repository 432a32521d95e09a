// EngineTK: the session-wide toolkit calls, each with its own location ids.
#include "bindings/engine_tk.hpp"

#include "binding_support.hpp"
#include "services/error_reporting.hpp"
#include "services/ui_events.hpp"

#include <orxdftk1.h>

#include <cstdlib>

namespace {

// Waits for the request's reply; a failing wait is reported under LOCATION
// when there is one.
uint16_t wait(SessionServices &services, int token, bool applyChanges, const char *location) {
  const uint16_t rc = services.waitForEngineReply(token, nullptr, {.applyChanges = applyChanges});
  // A null location means that the caller passes the code on without a report, as the prepare
  // calls do.
  if (rc != 0 && location != nullptr)
    services.reportToolkitFailure(location);
  return rc;
}

// The toolkit keeps the breakpoint settings inverted: byte 0 means on.
uint8_t settingByte(int value) { return value == 1 ? 0 : 1; }
// The way back from settingByte: byte 0 gives 1, any other byte gives 0. In the other direction
// only the value 1 means on, so a value of 2 is sent as byte 1, off.
int settingValue(uint8_t byte) { return byte == 0 ? 1 : 0; }

// A breakpoint setting as QUERY answers it; 0 (off) after a failing call,
// reported at LOCATION.
template <typename Query>
int querySetting(SessionServices &services, const char *location, Query query) {
  // Starts as off in the toolkit's inverted form.
  uint8_t byte = 1;
  if (query(services.toolkitHandle(), &byte) != 0) {
    services.reportToolkitFailure(location);
    return 0;
  }
  return settingValue(byte);
}

// Sends a breakpoint setting through SET and waits for its reply, failures
// reported at CALL and WAIT.
template <typename Set>
uint16_t sendSetting(SessionServices &services, int value, const char *callLocation,
                     const char *waitLocation, Set set) {
  // All breakpoint settings share one request number; SET decides which of them is changed. A
  // failed send is reported and answers 0 without waiting, since no reply will come.
  if (set(services.toolkitHandle(), REQ_SESSION_BREAKPOINT_SETTING, settingByte(value)) != 0) {
    services.reportToolkitFailure(callLocation);
    return 0;
  }
  // Changes are applied with this reply, unlike most waits here.
  return wait(services, REQ_SESSION_BREAKPOINT_SETTING, true, waitLocation);
}

} // namespace

// Answers 0 when the connection closed or the request could not be sent, 1 when the engine's own
// message has already been shown, and otherwise the reply code after reporting it.
uint16_t EngineTK::closeEngineConnection() {
  if (cma_close(services_.toolkitHandle(), REQ_CLOSE_CONNECTION) != 0) {
    services_.reportToolkitFailure("ENGINETK1.2");
    return 0;
  }
  const uint16_t rc =
      services_.waitForEngineReply(REQ_CLOSE_CONNECTION, nullptr, {.applyChanges = false});
  if (rc == 0)
    return 0;
  // Checked before reporting, so that the user does not get a second box for the same failure.
  if (services_.isPendingMessageShown())
    return 1;
  services_.reportToolkitFailure("ENGINETK1.3");
  return rc;
}

void EngineTK::startToolkit() {
  if (dbs_start(services_.toolkitHandle()) != 0)
    services_.reportToolkitFailure("ENGINETK1.4");
}

void EngineTK::restoreInitialization() {
  if (dbs_restore_de_initialization(services_.toolkitHandle()) != 0)
    services_.reportToolkitFailure("ENGINETK1.5");
}

// On failure the flag is 0 and changed keeps the caller's value, because the toolkit writes into
// locals first.
uint16_t EngineTK::status(uint16_t token, uint32_t &changed) {
  uint16_t flag = 0;
  uint32_t word = 0;
  if (dbs_get_status(services_.toolkitHandle(), token, &flag, &word) != 0) {
    services_.reportToolkitFailure("ENGINETK1.6");
    return 0;
  }
  changed = word;
  return flag;
}

// The text is copied at once and becomes empty when the call fails.
void EngineTK::message(uint16_t token, uint16_t kind, std::string &text) {
  copyText(services_, text, "ENGINETK1.7", [&](const char **out) {
    return dbs_get_msg(services_.toolkitHandle(), token, kind, out);
  });
}

// Does not return when the engine refuses and has already shown its message: the process ends with
// kFailureExitCode. A refusal without a message is reported, and its code goes back to the caller.
uint16_t EngineTK::initializeEngine(const char *firstText, const char *secondText, uint32_t word) {
  if (dba_initialize_debug_engine(services_.toolkitHandle(), REQ_INITIALIZE_ENGINE, firstText,
                                  secondText, word) != 0) {
    services_.reportToolkitFailure("ENGINETK1.8");
    return 0;
  }
  const uint16_t rc =
      services_.waitForEngineReply(REQ_INITIALIZE_ENGINE, nullptr, {.applyChanges = false});
  if (rc == 0)
    return 0;
  // The engine's own message has told the user why: end without another box.
  if (services_.isPendingMessageShown())
    std::exit(kFailureExitCode);
  services_.reportToolkitFailure("ENGINETK1.9");
  return rc;
}

uint16_t EngineTK::determineEpdcLevel() {
  if (dba_determine_EPDC_level(services_.toolkitHandle(), REQ_EPDC_LEVEL) != 0) {
    services_.reportToolkitFailure("ENGINETK EPDC level1");
    return 0;
  }
  // A failed reply is not reported here; the caller gets the code and decides.
  return wait(services_, REQ_EPDC_LEVEL, false, nullptr);
}

void EngineTK::tutorialFileName(std::string &name) {
  copyText(services_, name, "ENGINETK1.10", [this](const char **out) {
    return dbs_get_tutorial_filename(services_.toolkitHandle(), out);
  });
}

uint32_t EngineTK::processId() {
  return valueOf<uint32_t>(services_, "ENGINETK1.11", [this](auto *out) {
    return dbs_get_process_id(services_.toolkitHandle(), out);
  });
}

uint16_t EngineTK::prepareProgram(const char *program, const char *parameters, const char *text3,
                                  const char *text4, const char *text5, uint32_t word1,
                                  uint32_t word2) {
  if (dba_prepare_program(services_.toolkitHandle(), REQ_PREPARE, program, parameters, "", "",
                          text3, text4, text5, word1, word2) != 0) {
    services_.reportToolkitFailure("ENGINETK1.12");
    return 0;
  }
  // The reply's changes are applied, and a failing code is returned without a report, so the
  // caller must look at it.
  return wait(services_, REQ_PREPARE, true, nullptr);
}

// Shares its request number with prepareProgram, so the reply is handled the same way.
uint16_t EngineTK::prepareChild(const char *program) {
  if (dba_prepare_child(services_.toolkitHandle(), REQ_PREPARE, program) != 0) {
    services_.reportToolkitFailure("ENGINETK1.120");
    return 0;
  }
  return wait(services_, REQ_PREPARE, true, nullptr);
}

// The toolkit writes straight into the caller's variables; after a failing call this method gives
// them no value of its own.
void EngineTK::whyStopped(uint32_t &value, uint8_t &reason) {
  if (dbs_why(services_.toolkitHandle(), &value, &reason) != 0)
    services_.reportToolkitFailure("ENGINETK1.13");
}

void EngineTK::exceptionMessage(std::string &text) {
  copyText(services_, text, "ENGINETK1.14", [this](const char **out) {
    return dbs_get_exception_msg(services_.toolkitHandle(), out);
  });
}

// Sends nothing and takes no handle: the toolkit remembers this code itself, so it must be read
// before another request replaces it.
uint16_t EngineTK::lastReturnCode() { return tk_rc_from_last_cma_or_dba(); }

// Answers 1 for on and 0 for off, with the toolkit's inverted byte already turned round.
int EngineTK::autoEntryBreakpoints() {
  return querySetting(services_, "ENGINETK1.15", dbs_bkpt_query_autoset_entry);
}

uint16_t EngineTK::setAutoEntryBreakpoints(int value) {
  return sendSetting(services_, value, "ENGINETK1.16", "ENGINETK1.17", dba_bkpt_set_autoset_entry);
}

// Follows the same inverted form as the entry setting, but through its own toolkit call.
int EngineTK::deferredBreakpoints() {
  return querySetting(services_, "ENGINETK1.15.1", dbs_bkpt_query_date);
}

uint16_t EngineTK::setDeferredBreakpoints(int value) {
  return sendSetting(services_, value, "ENGINETK1.16.1", "ENGINETK1.17.1", dba_bkpt_set_date);
}

// One word holds all the default switches as bits. A failing call gives 0, which reads as every
// switch off.
uint32_t EngineTK::defaultSettings() {
  return valueOf<uint32_t>(services_, "ENGINETK1.20", [this](auto *out) {
    return dbs_get_default_settings(services_.toolkitHandle(), out);
  });
}

// Each of these asks the toolkit anew and picks out one bit. With a word of 0x18000000, bits 27
// and 28 answer 1 while bits 29 and 30 answer 0.
int EngineTK::defaultSettingBit27() { return (defaultSettings() >> 27) & 1; }
int EngineTK::defaultSettingBit28() { return (defaultSettings() >> 28) & 1; }
int EngineTK::defaultSettingBit29() { return (defaultSettings() >> 29) & 1; }
int EngineTK::defaultSettingBit30() { return (defaultSettings() >> 30) & 1; }

// Makes the same call under the same location id as InfoTK::debugEnginePlatform, so a report of
// T1.15 may come from either.
uint16_t EngineTK::enginePlatform() {
  return valueOf<uint16_t>(services_, "T1.15", [this](auto *out) {
    return dbs_get_debug_engine_platform(services_.toolkitHandle(), out);
  });
}

uint32_t EngineTK::engineVersion() {
  return valueOf<uint32_t>(services_, "T1.16", [this](auto *out) {
    return dbs_get_debug_engine_version(services_.toolkitHandle(), out);
  });
}
