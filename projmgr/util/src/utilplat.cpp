// Programs, environment blocks, platform flags and the resource library.
#include "iphplat.hpp"
#include "iphtrace.hpp"

#include <idll.hpp>
#include <ierrinfo.hpp>
#include <orxwenv.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

IPH_BOOLEAN IphPlatform::fgWin32 = 1;
IPH_BOOLEAN IphPlatform::fgWinNT = 0;
IPH_BOOLEAN IphPlatform::fgNTNewShell = 0;
IPH_BOOLEAN IphPlatform::fgWin32S = 0;
IPH_BOOLEAN IphPlatform::fgWin95 = 0;

IPH_BOOLEAN IphPlatform::isWin32() { return fgWin32; }
IPH_BOOLEAN IphPlatform::isWinNT() { return fgWinNT; }
IPH_BOOLEAN IphPlatform::isNTNewShell() { return fgNTNewShell; }
IPH_BOOLEAN IphPlatform::isWin32S() { return fgWin32S; }
IPH_BOOLEAN IphPlatform::isWin95() { return fgWin95; }
IPH_ULONG IphPlatform::maxCmdLineLength() { return fgWin95 ? 128 : 250; }

void IphPlatform::setFlags(uint32_t version) {
  fgWin32 = 1;
  const unsigned major = version & 0xFF;
  fgWinNT = (version & 0x80000000u) == 0;
  fgNTNewShell = fgWinNT && major == 4;
  fgWin32S = !fgWinNT && fgWin32 && major < 4;
  fgWin95 = !fgWinNT && !fgWin32S && fgWin32;
}

namespace {
const bool platformFlagsSet = (IphPlatform::setFlags(GetVersion()), true);

IString entryName(const IString &entry) {
  // The name ends at the first '=' from the second character on.
  const unsigned eq = entry.indexOf('=', 2);
  return eq == 0 ? entry : entry.subString(1, eq - 1);
}

// The normal form of a NUL-separated list.
void normalise(std::string &block) {
  if (block.empty()) {
    block.assign(1, '\0');
    return;
  }
  if (block.back() != '\0')
    block += '\0';
  if (block.front() != '\0' && block.size() >= 2 && block[block.size() - 2] != '\0')
    block += '\0';
}

std::string languageCode() {
  const char *value = readenv("SOLUTION_LANG_SUPPORT", "Plexhall");
  if (value == nullptr || *value == '\0')
    return std::string();
  const std::string text = value;
  const size_t semicolon = text.find(';');
  return semicolon == std::string::npos ? text : text.substr(semicolon + 1);
}

std::mutex resourceNameLock;
char resourceName[64];
char germanCode[5];

// Waits for the started PROCESS: its exit code (also in EXIT_CODE), 31 when the wait fails, or
// the system's error when the code cannot be had.
IPH_ULONG waitForExit(const PROCESS_INFORMATION &process, IPH_ULONG *exitCode) {
  if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_FAILED) {
    IPHTrace("IphStartProgram", 1, "IPH3util").write("Error in WaitForSingleObject.");
    return 31;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.hProcess, &code)) {
    IPHTrace("IphStartProgram", 1, "IPH3util").write("Error in GetExitCodeProcess.");
    return GetLastError();
  }
  *exitCode = code;
  return code;
}

} // namespace

IString iphQuoted(const IString &value) {
  if (value.includes(' ') && value.view().front() != '"')
    return "\"" + value + "\"";
  return value;
}

extern "C" IPH_ULONG IphStartProgram(const IString &title, const IString &program,
                                     const IString &parameters, IPH_ULONG sessionType,
                                     const IString &environment, IPH_BOOLEAN, IPH_BOOLEAN show,
                                     IPH_ULONG *exitCode, IPH_BOOLEAN inheritHandles, IPH_BOOLEAN,
                                     IPH_BOOLEAN newConsole, const char *workingDirectory,
                                     void **startedProcess) {
  IPHTrace trace("IphStartProgram(const IString&,const IString&,const IString&,IPH_ULONG,const "
                 "IString&,IPH_BOOLEAN,IPH_BOOLEAN,IPH_ULONG*,IPH_BOOLEAN,IPH_BOOLEAN,IPH_BOOLEAN)",
                 2, "IPH3UTIL");
  if (program.isEmpty())
    return ERROR_INVALID_PARAMETER;
  IString windowTitle = title.isEmpty() ? program : title;
  DWORD flags = NORMAL_PRIORITY_CLASS;
  if (newConsole)
    flags |= CREATE_NEW_CONSOLE;
  if (sessionType == 0 || sessionType == 1)
    flags |= CREATE_SEPARATE_WOW_VDM;
  STARTUPINFOA startup{};
  startup.cb = 68;
  if (newConsole) {
    startup.lpTitle = const_cast<char *>(windowTitle.data());
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show ? 10 : 0;
  }
  // A program name with a blank is quoted so that it stays one word.
  IString commandLine = iphQuoted(program) + " " + parameters;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, const_cast<char *>(commandLine.data()), nullptr, nullptr,
                      inheritHandles ? TRUE : FALSE, flags,
                      environment.isEmpty() ? nullptr : const_cast<char *>(environment.data()),
                      workingDirectory, &startup, &process)) {
    const DWORD code = GetLastError();
    IPHTrace("IphStartProgram", 1, "IPH3util").write("Error in CreateProcess.");
    return code;
  }
  const IPH_ULONG result = exitCode != nullptr ? waitForExit(process, exitCode) : 0;
  CloseHandle(process.hThread);
  // A caller that watches the program for its end keeps its handle.
  if (startedProcess != nullptr && exitCode == nullptr)
    *startedProcess = process.hProcess;
  else
    CloseHandle(process.hProcess);
  return result;
}

namespace {

std::atomic<long> programRunning{0};
std::atomic<long> forwardedEvent{-1};

// An exit code that tells of an end by a stop signal (as a shell reports it, or the program's
// own handler).
bool endedByStopSignal(IPH_ULONG code) {
  const int stops[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
  return std::any_of(std::begin(stops), std::end(stops),
                     [&](int signo) { return code == static_cast<IPH_ULONG>(128 + signo); });
}

// True while a stop signal waits for this process's handler (they are blocked in every thread
// but taken by the handler's thread).
bool stopSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0)
    return false;
  const int stops[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
  return std::any_of(std::begin(stops), std::end(stops),
                     [&](int signo) { return sigismember(&pending, signo) == 1; });
}

// A stop signal sent to the whole group reaches the program and this process together, and the
// program may end (with that signal's code, or another: make may find its child gone) before
// this process's handler has taken the signal. The end then waits a while for the handler, so
// that the caller learns why the program ended: while such a signal is pending, and when the
// program's code (TOLD) or a pending signal tells of one, until the handler has noted it.
void awaitStopSignal(bool told) {
  bool seen = told;
  for (int k = 0; k < 500 && forwardedEvent.load() < 0; ++k) {
    seen = seen || stopSignalPending();
    if (!seen)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The processes started below this one, directly or not, as /proc shows them now.
std::vector<pid_t> descendants() {
  std::map<pid_t, std::vector<pid_t>> children;
  DIR *proc = ::opendir("/proc");
  if (proc == nullptr)
    return {};
  while (const dirent *entry = ::readdir(proc)) {
    char *end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0')
      continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line))
      continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long parent = 0;
    if (rest >> state >> parent)
      children[static_cast<pid_t>(parent)].push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  std::vector<pid_t> found;
  std::vector<pid_t> pending{::getpid()};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    for (const pid_t child : children[parent]) {
      found.push_back(child);
      pending.push_back(child);
    }
  }
  return found;
}

// The program runs in this process's group: a signal sent to the whole group (a terminal's
// interrupt, a job runner ending the job) reached it and what it started already; one sent to
// this process alone is passed on to each of them.
BOOL WINAPI forwardToGroup(DWORD event) {
  if (programRunning.load() == 0)
    return FALSE; // nothing of ours runs: the program's own handler decides
  forwardedEvent.store(static_cast<long>(event));
  const int signo = IphSignalOfEvent(static_cast<long>(event));
  for (const pid_t pid : descendants())
    ::kill(pid, signo);
  return TRUE;
}

} // namespace

extern "C" IPH_ULONG IphRunProgramInGroup(const IString &program, const IString &parameters,
                                          const IString &environment, IPH_ULONG *exitCode,
                                          const char *workingDirectory) {
  IPHTrace trace("IphRunProgramInGroup(const IString&,const IString&,const IString&,IPH_ULONG*,"
                 "const char*)",
                 2, "IPH3UTIL");
  if (program.isEmpty())
    return ERROR_INVALID_PARAMETER;
  STARTUPINFOA startup{};
  startup.cb = 68;
  IString commandLine = iphQuoted(program) + " " + parameters;
  PROCESS_INFORMATION process{};
  static const bool registered = SetConsoleCtrlHandler(forwardToGroup, TRUE) != FALSE;
  (void)registered;
  // Set from before the start: a signal that comes while the program starts is passed on too.
  programRunning.store(1);
  // Not a group of its own: what ends the build's group (a terminal, a job runner, KILL) ends
  // the program and all it started too. Tied to this thread, which waits for it: when this
  // process alone ends, killed outright too, the program is told to stop as well.
  if (!OrxCreateTiedProcessA(nullptr, const_cast<char *>(commandLine.data()), NORMAL_PRIORITY_CLASS,
                             environment.isEmpty() ? nullptr
                                                   : const_cast<char *>(environment.data()),
                             workingDirectory, &startup, &process)) {
    programRunning.store(0);
    const DWORD code = GetLastError();
    trace.write("Error in CreateProcess.");
    return code;
  }
  if (const long event = forwardedEvent.load(); event >= 0)
    ::kill(static_cast<pid_t>(process.dwProcessId), IphSignalOfEvent(static_cast<long>(event)));
  IPH_ULONG code = 0;
  IPH_ULONG *status = exitCode != nullptr ? exitCode : &code;
  const IPH_ULONG result = waitForExit(process, status);
  if (result == *status)
    awaitStopSignal(endedByStopSignal(*status));
  programRunning.store(0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

extern "C" long IphTakeForwardedEvent() { return forwardedEvent.exchange(-1); }

extern "C" IString IphGetEnvironment() {
  char *strings = GetEnvironmentStrings();
  if (strings == nullptr)
    return IString();
  const char *end = strings;
  while (*end != '\0')
    end += std::char_traits<char>::length(end) + 1;
  IString block(strings, static_cast<unsigned>(end - strings + 1));
  if (block.length() == 1)
    block += '\0'; // an empty block is two NULs too
  FreeEnvironmentStringsA(strings);
  return block;
}

extern "C" void UtilAddEnvironVar(IString &block, const IString &entry) {
  const IString name = IString::upperCase(entryName(entry));
  std::string text = block.str();
  normalise(text);
  size_t at = 0;
  while (at < text.size() && text[at] != '\0') {
    const size_t end = text.find('\0', at);
    const IString current = IString::upperCase(entryName(IString(text.substr(at, end - at))));
    if (current == name) {
      text.replace(at, end - at, entry.str());
      block = IString(std::move(text));
      return;
    }
    if (name < current) {
      text.insert(at, entry.str() + '\0');
      block = IString(std::move(text));
      return;
    }
    at = end + 1;
  }
  if (text.size() >= 2 && text[text.size() - 1] == '\0' && text[text.size() - 2] == '\0')
    text.pop_back();
  else if (text.size() == 1)
    text.clear();
  text += entry.str();
  text += '\0';
  block = IString(std::move(text));
}

extern "C" void UtilSetCurrentDir(IString &block) {
  for (char drive = 'C'; drive <= 'Z'; ++drive) {
    const char name[3] = {drive, ':', '\0'};
    char path[1024];
    const UINT mode = SetErrorMode(0);
    SetErrorMode(mode | SEM_FAILCRITICALERRORS);
    const DWORD length = GetFullPathNameA(name, sizeof path, path, nullptr);
    SetErrorMode(mode);
    if (length >= 1 && length <= 1024)
      UtilAddEnvironVar(block, IString("=") + name + "=" + path);
  }
}

extern "C" int IphCopyFile(IString target, IString source) {
  if (CopyFileA(source.data(), target.data(), FALSE)) {
    char resolved[1024];
    if (GetFullPathNameA(target.data(), sizeof resolved, resolved, nullptr) > 0)
      ::chmod(resolved, 0600);
    return 1;
  }
  const DWORD code = GetLastError();
  if (code != 0)
    ISystemErrorInfo(code, "CopyFile")
        .throwError(IExceptionLocation("utilplat", "IphCopyFile(IString,IString)", 0));
  return 0;
}

extern "C" IPH_ULONG IphGetAppType(const IString &program, IPH_ULONG *type) {
  if (type != nullptr)
    *type = 256;
  return !program.isEmpty() && type != nullptr ? 0 : ERROR_INVALID_PARAMETER;
}

extern "C" IString getMyExecutableName(IPH_BOOLEAN keepExtension) {
  const char *line = GetCommandLineA();
  if (line == nullptr)
    return IString();
  IString name = IString::stripBlanks(IString(line));
  if (const unsigned blank = name.indexOf(' '); blank != 0)
    name = name.subString(1, blank - 1);
  const unsigned slash = std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
  if (slash != 0)
    name = name.subString(slash + 1);
  if (!keepExtension)
    if (const unsigned dot = name.indexOf('.'); dot != 0)
      name = name.subString(1, dot - 1);
  return name;
}

extern "C" IPH_ULONG IphBeep(IPH_ULONG frequency, IPH_ULONG duration) {
  if (!Beep(frequency, duration)) {
    const DWORD code = GetLastError();
    if (code != 0)
      ISystemErrorInfo(code, "Beep")
          .throwError(IExceptionLocation("utilplat", "IphBeep(IPH_ULONG,IPH_ULONG)", 0));
  }
  return 0;
}

extern "C" IPH_ULONG IphIsDBCS() {
  return static_cast<IPH_ULONG>(GetSystemMetrics(SM_DBCSENABLED));
}

extern "C" IPH_BOOLEAN isGerman() {
  std::lock_guard<std::mutex> hold(resourceNameLock);
  if (germanCode[0] == '\0') {
    const std::string code = languageCode().substr(0, 4);
    std::snprintf(germanCode, sizeof germanCode, "%s", code.c_str());
  }
  return IString::upperCase(germanCode) == "DEU" ? 1 : 0;
}

extern "C" const char *resourceFileName() {
  std::lock_guard<std::mutex> hold(resourceNameLock);
  if (resourceName[0] != '\0')
    return resourceName;
  const std::string code = languageCode();
  if (code.empty()) {
    IPHTrace("resourceFileName()", 1, "IPH3util")
        .write(IString("Could not find the language DLL :") + resourceName +
               ". English will be used.");
    std::snprintf(resourceName, sizeof resourceName, "ORXWR%3s", "ENG");
  } else {
    // "ORXWR%03s": a short code is padded with blanks on the left.
    std::snprintf(resourceName, sizeof resourceName, "ORXWR%3s", code.c_str());
  }
  try {
    const IDynamicLinkLibrary check(resourceName);
  } catch (const IException &) {
    IPHTrace("resourceFileName()", 1, "IPH3util")
        .write(IString("Could not find the language DLL :") + resourceName);
    resourceName[0] = '\0';
  }
  return resourceName;
}

extern "C" int IphSignalOfEvent(long event) {
  switch (event) {
  case CTRL_C_EVENT:
    return SIGINT;
  case CTRL_BREAK_EVENT:
    return SIGQUIT;
  case CTRL_CLOSE_EVENT:
    return SIGHUP;
  default:
    return SIGTERM;
  }
}
