// Programs, environment blocks, the platform and the resource library's name.
#pragma once

#include "iphtypes.hpp"

#include <istring.hpp>

// The project manager's main program, started to open a project, refresh one or end the
// running instance: the launcher, found beside the system's programs or along PATH.
inline constexpr const char *kIphProjectManagerProgram = "phprep";

extern "C" {
// Starts PROGRAM; waits for its end when EXITCODE is given. STARTEDPROCESS, when given and the
// program is not waited for, receives the process's handle, which the caller closes.
IPH_ULONG IphStartProgram(const IString &title, const IString &program, const IString &parameters,
                          IPH_ULONG sessionType, const IString &environment, IPH_BOOLEAN unused1,
                          IPH_BOOLEAN show, IPH_ULONG *exitCode, IPH_BOOLEAN inheritHandles,
                          IPH_BOOLEAN unused2, IPH_BOOLEAN newConsole,
                          const char *workingDirectory = nullptr, void **startedProcess = nullptr);
// Runs PROGRAM with PARAMETERS and waits for it, as IphStartProgram does, in this process's
// process group, so that what ends the group ends the program and what it started too. A console
// control event that reaches this process meanwhile (a signal) is passed on to every process
// below it, so a signal to this process alone ends them as well. The event is kept for
// IphTakeForwardedEvent. Call IphHoldConsoleEvents first, before threads start.
IPH_ULONG IphRunProgramInGroup(const IString &program, const IString &parameters,
                               const IString &environment, IPH_ULONG *exitCode,
                               const char *workingDirectory);
// The console control event passed on since the last call, or -1.
long IphTakeForwardedEvent();
// The signal a console control event stands for.
int IphSignalOfEvent(long event);
IString IphGetEnvironment();
void UtilAddEnvironVar(IString &block, const IString &entry);
void UtilSetCurrentDir(IString &block);
int IphCopyFile(IString target, IString source);
IPH_ULONG IphGetAppType(const IString &program, IPH_ULONG *type);
IString getMyExecutableName(IPH_BOOLEAN keepExtension);
IPH_ULONG IphBeep(IPH_ULONG frequency, IPH_ULONG duration);
IPH_ULONG IphIsDBCS();
IPH_BOOLEAN isGerman();
const char *resourceFileName();
}

class IphPlatform {
public:
  static IPH_BOOLEAN fgWin32;
  static IPH_BOOLEAN fgWinNT;
  static IPH_BOOLEAN fgNTNewShell;
  static IPH_BOOLEAN fgWin32S;
  static IPH_BOOLEAN fgWin95;

  static IPH_BOOLEAN isWin32();
  static IPH_BOOLEAN isWinNT();
  static IPH_BOOLEAN isNTNewShell();
  static IPH_BOOLEAN isWin32S();
  static IPH_BOOLEAN isWin95();
  static IPH_ULONG maxCmdLineLength();
  // Sets the flags from a GetVersion word (done once when loaded).
  static void setFlags(uint32_t version);
};

// The quoting rule of command texts: a value holding a blank that does not
// already start with a double quote is put between double quotes.
IString iphQuoted(const IString &value);
