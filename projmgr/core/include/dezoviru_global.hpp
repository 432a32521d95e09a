// The DezoViru record shared by the front end, the engine and the makefile
// writer of a process.
#pragma once

#include <iphtypes.hpp>

#include <istring.hpp>

#include <cstdint>

class IPHProjectFile;
class IPHMMake;
class IPHOutput;
class IPHMeam;
class IPHUtilEventSem;
class IPHUtilMutexSem;
struct _ORLOP_ACTIONS_LIST;

// The user's DezoViru switches: seven 32-bit words, stored as they lie.
struct DezoViruPreferences {
  uint32_t size; // 28
  uint32_t listSetting;
  uint32_t autoSelectFiles;
  uint32_t showResults;
  uint32_t reserved;
  uint32_t dependOnMakefile;
  uint32_t noConfirm;
};
static_assert(sizeof(DezoViruPreferences) == 28);

constexpr unsigned DEZOVIRU_NAME_SIZE = 1020;

struct _DEZOVIRU_GLOBAL {
  IPHProjectFile *projectFile;
  volatile uint32_t stopRequested; // set by the window, polled by the engine
  char recordFileName[DEZOVIRU_NAME_SIZE];
  char dependencyFileName[DEZOVIRU_NAME_SIZE];
  char recordExtension[DEZOVIRU_NAME_SIZE];
  char makefileName[DEZOVIRU_NAME_SIZE];
  char projectName[DEZOVIRU_NAME_SIZE];
  char projectTitle[2048];
  IString *directories;
  char homeDirectory[DEZOVIRU_NAME_SIZE];
  char scriptMakefileName[DEZOVIRU_NAME_SIZE];
  char scriptDependencyName[DEZOVIRU_NAME_SIZE];
  char scriptRecordName[DEZOVIRU_NAME_SIZE];
  IPHMMake *frontEnd;
  IPHOutput *output;
  DezoViruPreferences preferences;
  uint32_t makefileTimestamp;
  uint16_t nameNumber; // temporary names of a run are "ZZ" and this number
  IPHUtilEventSem *idleEvent;
  _ORLOP_ACTIONS_LIST *actionCatalogue;
  uint32_t actionTypes; // OR of the kinds of the actions handed to the engine
  IPHUtilMutexSem *mutex;
  IPHMeam *meam;
};

extern "C" _DEZOVIRU_GLOBAL dezoviruGlobal;

// Copies TEXT into a name field, cut to fit.
void dezoviruSetName(char (&field)[DEZOVIRU_NAME_SIZE], const char *text);
