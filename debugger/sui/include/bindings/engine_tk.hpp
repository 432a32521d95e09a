// EngineTK: the control object's binding to the session-wide toolkit calls.
// Each wrapper reports a failing call or wait as fatal under its own
// location identifier. It asks the session services it is made with.
#pragma once

#include "services/connection_parameters.hpp"

#include <cstdint>
#include <string>

struct HWND__;
class SessionServices;

class EngineTK {
public:
  explicit EngineTK(SessionServices &services) : services_(services) {}

  uint16_t closeEngineConnection();
  void startToolkit();
  // The toolkit decodes the engine's saved initialisation reply again.
  void restoreInitialization();
  // The status flag; the changed-information word into CHANGED.
  uint16_t status(uint16_t token, uint32_t &changed);
  void message(uint16_t token, uint16_t kind, std::string &text);
  uint16_t initializeEngine(const char *firstText, const char *secondText, uint32_t word);
  uint16_t determineEpdcLevel();
  void tutorialFileName(std::string &name);
  uint32_t processId();
  // Prepares PROGRAM with its PARAMETERS, the three further texts and the
  // two words, in the order the session start gives them.
  uint16_t prepareProgram(const char *program, const char *parameters, const char *text3,
                          const char *text4, const char *text5, uint32_t word1, uint32_t word2);
  uint16_t prepareChild(const char *program);
  // The stop value and reason of the last execution reply.
  void whyStopped(uint32_t &value, uint8_t &reason);
  void exceptionMessage(std::string &text);
  uint16_t lastReturnCode();
  // The two session-wide breakpoint settings: 1 on, anything else off.
  int autoEntryBreakpoints();
  uint16_t setAutoEntryBreakpoints(int value);
  int deferredBreakpoints();
  uint16_t setDeferredBreakpoints(int value);
  uint32_t defaultSettings();
  // Bits 27 to 30 of the default settings word (bit 31 is the top bit).
  int defaultSettingBit27();
  int defaultSettingBit28();
  int defaultSettingBit29();
  int defaultSettingBit30();
  uint16_t enginePlatform();
  uint32_t engineVersion();

private:
  SessionServices &services_;
};

// Opens the engine connection for PARAMETERS with completions posted to
// WINDOW; answers the connect command's return code (0: connected).
uint16_t openEngineConnection(EngineTK &binding, HWND__ *window,
                              const ConnectionParameters &parameters);
