// The toolkit bindings of the engine-side options the settings keep: the
// message-queue debugging mode, the exception statuses and the debuggee's
// environment. Each asks the session services it is made with.
#pragma once

#include "istring.hpp"

#include <cstdint>
#include <vector>

class ExceptionSettings;
class SessionServices;

class VJDebuggingTK {
public:
  explicit VJDebuggingTK(SessionServices &services) : services_(services) {}

  struct Mode {
    uint8_t queueMode = 0, entryIndex = 0, queueSwitch = 0;
  };
  uint8_t queryStatus();
  Mode queryDefaults();
  Mode queryMode();
  uint8_t queueSwitchSetting();
  // Sends MODE; with STORE the message-queue settings keep it afterwards.
  uint16_t setMode(const Mode &mode, bool store);

private:
  SessionServices &services_;
};

class ExceptionTK {
public:
  explicit ExceptionTK(SessionServices &services) : services_(services) {}

  struct Exception {
    uint32_t status = 0;
    IString name;
  };
  std::vector<Exception> exceptions();
  // Stores the engine's count of exceptions into RECORD and answers its
  // default statuses (none when the count is beyond what a record holds).
  std::vector<uint32_t> exceptionDefaults(ExceptionSettings &record);
  uint16_t changeExceptionStatus(uint32_t count, const uint32_t *statuses);

private:
  SessionServices &services_;
};

class EnvironmentTK {
public:
  explicit EnvironmentTK(SessionServices &services) : services_(services) {}

  // Each answers 1 to 10 texts, or none after a fatal failure.
  std::vector<IString> environmentNames();
  std::vector<IString> currentEnvironment();
  std::vector<IString> defaultEnvironment();
  // 0 when the engine took every text, otherwise the number (from 1) of the
  // text it refused; 0 too when refused because a request is pending.
  uint32_t setEnvironment(uint32_t count, const IString *texts, int showMessage);

private:
  SessionServices &services_;
};
