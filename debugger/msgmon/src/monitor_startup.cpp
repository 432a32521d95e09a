#include "monitor_startup.hpp"

#include "msg_shared.hpp"
#include "orxdqmq1.h"
#include "orxdunf1.h"

#include <windows.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

MonitorSettings live{};
MonitorSettings defaults{};
int handle = -1;
uint32_t monitoredPid = 0;

struct Switches {
  bool unread = true;
  bool on[10] = {};
} switches;

void buildDefaults(MonitorSettings &s) {
  std::memset(&s, 0, sizeof s);
  for (unsigned offset :
       {4u,   32u,  40u,  44u,  60u,  64u,  68u,  76u,  84u,  124u, 464u, 468u, 472u,
        492u, 496u, 500u, 504u, 508u, 516u, 524u, 528u, 536u, 540u, 548u, 552u, 984u})
    s.setWord(offset, 1);
  s.setWord(48, 3);
  s.setWord(520, 1024);
  const uint32_t columns[] = {1, 1, 1, 0, 0, 1, 1};
  for (unsigned i = 0; i < 7; ++i)
    s.setWord(556 + 4 * i, columns[i]);
  const uint32_t display[] = {0, 50, 20, 0, 1, 1, 1};
  for (unsigned i = 0; i < 7; ++i)
    s.setWord(956 + 4 * i, display[i]);
}

void readSwitches() {
  static const char *const names[10] = {
      "ZOLT-DEBUG-ROUTINE",   "ZOLT-DEBUG-MEMORY", "ZOLT-DEBUG-VJ-DEBUG", "ZOLT-DEBUG-MODAL",
      "ZOLT-DEBUG-SEMAPHORE", "ZOLT-DEBUG-WNS",    "ZOLT-DEBUG-WC",       "ZOLT-DEBUG-PZT",
      "ZOLT-DEBUG-MSG-QUEUE", "ZOLT-DEBUG-OTHER"};
  auto set = [](const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  switches.unread = false;
  const bool all = set("ZOLT-DEBUG-ALL");
  for (unsigned i = 0; i < 10; ++i)
    switches.on[i] = all || set(names[i]);
}

char upperAt(const std::string &name, size_t at) {
  return at < name.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[at])))
                          : ' ';
}

} // namespace

MonitorSettings &liveSettings() { return live; }
const MonitorSettings &defaultSettings() { return defaults; }

void loadMonitorSettings(const char *path) {
  // Read only: the monitor never writes the file, and a read-only copy is
  // still a valid settings file.
  std::memset(&live, 0, sizeof live);
  bool opened = false;
  if (FILE *file = std::fopen(path, "rb")) {
    opened = true;
    unsigned char bytes[MonitorSettings::kBytes] = {};
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    for (size_t i = 0; i < got; ++i)
      live.words[i / 4] |= uint32_t{bytes[i]} << (8 * (i % 4));
  }
  buildDefaults(defaults);
  if (!opened || live.word(28) != 12345)
    live = defaults;
}

std::string localeNameOfLanguage(unsigned id) {
  const unsigned primary = id & 0x3FF, sub = id >> 10;
  switch (primary) {
  case 0x04:
    // Singapore writes simplified Chinese, for which there is no library
    // letter of its own: it takes the English one.
    return sub == 2 ? "ZH_CN" : sub == 4 ? "ZH_SG" : "ZH_TW";
  case 0x07:
    return sub == 2 ? "DE_CH" : "DE_DE";
  case 0x09:
    return sub == 2 ? "EN_GB" : "EN_US";
  case 0x0A:
    return "ES_ES";
  case 0x0C:
    return sub == 2 ? "FR_BE" : sub == 3 ? "FR_CA" : "FR_FR";
  case 0x10:
    return "IT_IT";
  case 0x11:
    return "JA_JP";
  case 0x12:
    return "KO_KR";
  case 0x16:
    return sub == 1 ? "PT_BR" : "PT_PT";
  default:
    return "C";
  }
}

std::string defaultLocaleName() {
  unsigned id = GetUserDefaultLangID();
  if (id == 0)
    id = GetSystemDefaultLangID();
  return localeNameOfLanguage(id);
}

std::string languageLetter(const char *locale) {
  std::string name;
  if (locale) {
    name = locale;
  } else {
    name = "en_US";
    if (std::getenv("LOCPATH")) {
      if (const char *current = std::setlocale(LC_ALL, nullptr))
        name = current;
    } else {
      name = defaultLocaleName();
    }
  }
  const std::string language{upperAt(name, 0), upperAt(name, 1)};
  const std::string country{upperAt(name, 3), upperAt(name, 4)};
  if (language == "JA")
    return "j";
  if (language == "ZH" && country == "TW")
    return "t";
  if (language == "ZH" && country == "CN")
    return "c";
  static const std::pair<const char *, const char *> rest[] = {
      {"DE", "g"}, {"FR", "f"}, {"IT", "i"}, {"ES", "e"}, {"PT", "p"}, {"KO", "k"}};
  for (const auto &[lang, letter] : rest)
    if (language == lang)
      return letter;
  return "";
}

std::string resourceLibraryName(const char *locale) {
  return std::string(getFilenamePrefix(0)) + "dr" + "q" + languageLetter(locale) + "1";
}

std::string helpFileName() { return std::string(getFilenamePrefix(0)) + "dh" + "q" + "1" + ".hlp"; }

std::string missingLibraryText(const std::string &name) {
  const std::string head = "Unable to load ";
  const std::string tail = std::string(".DLL - Check to ensure the DLL is in a") +
                           " directory pointed to by the LIBPATH " + " environment variable.";
  std::string cut = name;
  if (head.size() + cut.size() + tail.size() > 255)
    cut.resize(255 > head.size() + tail.size() ? 255 - head.size() - tail.size() : 0);
  return head + cut + tail;
}

void reportMissingResourceLibrary(const std::string &name) {
  MessageBeep(MB_OK);
  MessageBoxA(nullptr, missingLibraryText(name).c_str(), "Fatal Error loading DLL",
              MB_OK | MB_ICONERROR);
  std::exit(4);
}

bool traceEnabled(TraceSwitch which) {
  if (switches.unread)
    readSwitches();
  return switches.on[static_cast<int>(which)];
}

void resetTraceSwitches() { switches = Switches{}; }

void traceRoutine(const char *text) {
  if (traceEnabled(TraceSwitch::Routine) || traceEnabled(TraceSwitch::MsgQueue))
    VjdSpyWriteit(text);
}

void traceQueue(const char *text) {
  if (traceEnabled(TraceSwitch::MsgQueue))
    VjdSpyWriteit(text);
}

namespace {
void traceVj(const char *text) {
  if (traceEnabled(TraceSwitch::VjDebug))
    VjdSpyWriteit(text);
}
} // namespace

void VJDebugInitialize() {
  traceVj("VJDebugInitialize - routine entered");
  handle = VjdVjdbgInitialize();
  traceVj("VJDebugInitialize - routine exiting(2)");
}

void VJDebugRegisterPID() {
  traceVj("VJDebugRegisterPID - routine entered");
  if (handle == -1) {
    traceVj("VJDebugRegisterPID - routine exiting(1)");
    return;
  }
  VjdVjdbgRegisterPID(handle, monitoredPid);
  traceVj("VJDebugRegisterPID - routine exiting(3)");
}

int queueHandle() { return handle; }
void setQueueHandle(int value) { handle = value; }
uint32_t monitoredProcessId() { return monitoredPid; }
void setMonitoredProcessId(uint32_t pid) { monitoredPid = pid; }
