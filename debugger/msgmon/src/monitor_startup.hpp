// Start-up of the monitor: the resource library by language, the settings
// record, the trace switches and the registration with the queue library.
#pragma once

#include <cstdint>
#include <string>

// The settings record and image of "MQWA.DAT": 339 little-endian words.
struct MonitorSettings {
  static constexpr unsigned kWords = 339;
  static constexpr unsigned kBytes = kWords * 4;
  uint32_t words[kWords];
  uint32_t word(unsigned offset) const { return words[offset / 4]; }
  void setWord(unsigned offset, uint32_t value) { words[offset / 4] = value; }
};

MonitorSettings &liveSettings();
const MonitorSettings &defaultSettings();
// Fills both copies from PATH (the defaults when it is missing, short of the
// magic word or holds another magic number).
void loadMonitorSettings(const char *path = "MQWA.DAT");

// The language letter ("" for English) of LOCALE, or of the process when null.
std::string languageLetter(const char *locale);
std::string resourceLibraryName(const char *locale);
std::string helpFileName();
std::string defaultLocaleName();
std::string localeNameOfLanguage(unsigned langId);
// Beeps, shows the fatal box and ends the process with exit code 4.
[[noreturn]] void reportMissingResourceLibrary(const std::string &name);
// The text of that box for NAME, cut to fit 255 characters.
std::string missingLibraryText(const std::string &name);

enum class TraceSwitch {
  Routine,
  Memory,
  VjDebug,
  Modal,
  Semaphore,
  Wns,
  Wc,
  Pzt,
  MsgQueue,
  Other
};
bool traceEnabled(TraceSwitch which);
// Forgets the switches read, so the next trace point reads them again.
void resetTraceSwitches();
// A routine line: written when ROUTINE or MSG-QUEUE is on.
void traceRoutine(const char *text);
// A queue line: written when MSG-QUEUE is on.
void traceQueue(const char *text);

void VJDebugInitialize();
void VJDebugRegisterPID();
int queueHandle();
void setQueueHandle(int handle);
uint32_t monitoredProcessId();
void setMonitoredProcessId(uint32_t pid);
