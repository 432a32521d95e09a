// The toolkit bindings of the engine-side options the settings keep: the
// message-queue debugging mode, the exception statuses and the debuggee's
// environment. Each asks the session services it is made with.
#pragma once

#include "istring.hpp"

#include <cstdint>
#include <vector>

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
  // Sends MODE and waits: the reply's code.
  uint16_t setMode(const Mode &mode);

private:
  SessionServices &services_;
};

class ExceptionTK {
public:
  // The most exceptions the engine lists.
  static constexpr uint32_t maximumCount = 1024;

  explicit ExceptionTK(SessionServices &services) : services_(services) {}

  struct Exception {
    uint32_t status = 0;
    IString name;
  };
  std::vector<Exception> exceptions();
  // The engine's default status of each exception, one for each it lists
  // (none when the count is beyond the most it lists).
  std::vector<uint32_t> exceptionDefaults();
  uint16_t changeExceptionStatus(uint32_t count, const uint32_t *statuses);

private:
  SessionServices &services_;
};

class EnvironmentTK {
public:
  // The most texts of an environment.
  static constexpr uint32_t maximumCount = 10;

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
