// The launcher's pass: request area, command line, launch lock, running
// instance, and the hand-over of the request.
#include "phprep.hpp"

#include <cstdio>
#include <string_view>

#include <iexcept.hpp>
#include <imsgbox.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>
#include <orxwenv.h>
#include <ph_request_area.hpp>
#include <phobjw.hpp>

#include <win32/process.h>
#include <win32/window.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char *kScope = "phprep(int,char**)";
constexpr const char *kComponent = "IPH3Main";

void traceFailure(const std::string &text) { IPHTrace(kScope, 1, kComponent).write(text.c_str()); }

// Shown in a box and, for a shell without a display, on standard error.
// Message NUMBER on standard error and in a box; a REASON given (the file
// system's) follows the text in the box.
void showMessage(unsigned long number, const char *insert = nullptr, const char *reason = nullptr) {
  std::fprintf(stderr, "%s\n", IPHMessageText(number, insert).data());
  IMessageBox box(IWindow::desktopWindow());
  box.setTitle(IPHMessageText(66).data());
  std::string text = IPHMessageText(number, insert).data();
  if (reason != nullptr)
    text += std::string("\n") + reason;
  box.show(text.c_str(), IMessageBox::okButton);
}

// Why the project file NAME cannot be opened (the file system's words), or
// nothing when it can. Names the platform finds (any case, a drive prefix,
// the project extension left out) count as there.
std::optional<std::string> missingProjectReason(const std::string &name) {
  if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES &&
      GetFileAttributesA((name + ".pxp").c_str()) != INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    struct stat info;
    if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      return std::string(std::strerror(EISDIR));
    return std::nullopt;
  }
  struct stat info;
  const int reason = ::stat(name.c_str(), &info) != 0 ? errno : ENOENT;
  return std::string(std::strerror(reason));
}

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool isOption(const char *argument, std::initializer_list<const char *> names) {
  const std::string given = upper(argument);
  for (const char *name : names)
    if (given == name)
      return true;
  return false;
}

// The command line: project names, then options.
struct CommandLine {
  std::vector<std::string> projects;
  std::string command;
  bool nonSolution = false;
};

// Unlocks the launch lock unless told it was released.
class LaunchLockHold {
public:
  explicit LaunchLockHold(IPHUtilMutexSem &lock) : lock_(&lock) { lock_->request(-1); }
  ~LaunchLockHold() { unlock(); }
  void unlock() {
    if (lock_ != nullptr)
      lock_->release();
    lock_ = nullptr;
  }

private:
  IPHUtilMutexSem *lock_;
};

constexpr const char *kUsage = "usage: phprep [PROJECT...] [/CM COMMAND...] [/?]\n";

// A word that starts with "/" is an option, unless it names a project file:
// an absolute Linux path to an existing file or to a .pxp file.
bool isProjectWord(const char *word) {
  if (word[0] != '/')
    return true;
  const std::string_view name(word);
  if (name.size() > 4 && strcasecmp(word + name.size() - 4, ".pxp") == 0)
    return true;
  struct stat info;
  return ::stat(word, &info) == 0 && S_ISREG(info.st_mode);
}

// A shell's word that is no project and no option of the launcher's own: "-" and "--" are
// how Linux programs start options, and no project name starts so.
bool isShellOption(const char *word) { return word[0] == '-' && word[1] != '\0'; }

// A word that starts with "/" and holds another "/" is a path, not an option: one that names
// no file is refused with the reason.
bool isMissingPath(const char *word) {
  if (word[0] != '/' || std::strchr(word + 1, '/') == nullptr)
    return false;
  struct stat info;
  if (::stat(word, &info) != 0)
    return true;
  errno = EISDIR;
  return S_ISDIR(info.st_mode);
}

// A refused command line ends the process with status 2, a help request with 0.
std::optional<int> refuse(int result) {
  phprepState().commandLineStatus = 2;
  return result;
}

// -1 or 1 when the launcher ends here, nothing to go on.
std::optional<int> readCommandLine(int argc, char **argv, CommandLine &line) {
  int at = 1;
  for (; at < argc && isProjectWord(argv[at]); ++at) {
    // From a shell: the usage on standard output, with the status of a help request.
    if (std::string_view(argv[at]) == "--help") {
      std::fputs(kUsage, stdout);
      phprepState().commandLineStatus = 0;
      return 1;
    }
    if (isShellOption(argv[at])) {
      showMessage(16425, argv[at]);
      std::fputs(kUsage, stderr);
      return refuse(-1);
    }
    if (argv[at][0] != '\0')
      line.projects.emplace_back(argv[at]);
  }
  while (at < argc) {
    const char *option = argv[at++];
    if (option[0] == '\0')
      continue;
    if (isOption(option, {"/?", "/H", "/HELP"})) {
      // The usage for a shell; the help viewer, when there is one, for the rest.
      std::fputs(kUsage, stdout);
      // Not waited for; what the start gives is not looked at.
      IphStartProgram("", "nuview", "orxwhdi1.inf", 0, "", 0, 1, nullptr, 0, 0, 0);
      phprepState().commandLineStatus = 0;
      return 1;
    }
    if (isMissingPath(option)) {
      const int reason = errno;
      showMessage(16429, option, std::strerror(reason));
      std::fprintf(stderr, "phprep: cannot open %s: %s\n", option, std::strerror(reason));
      return refuse(-1);
    }
    if (!isOption(option, {"/CM", "/COMMAND"})) {
      showMessage(16425, upper(option).c_str());
      std::fputs(kUsage, stderr);
      return refuse(-1);
    }
    for (; at < argc && argv[at][0] != '/'; ++at) {
      const std::string word = argv[at];
      if (word.empty())
        continue;
      line.command += word.find(' ') != std::string::npos ? " \"" + word + "\"" : " " + word;
      if (word.rfind("SOLN=", 0) != 0)
        line.nonSolution = true;
    }
    if (line.command.empty()) {
      showMessage(16427);
      std::fputs(kUsage, stderr);
      return refuse(-1);
    }
  }
  return std::nullopt;
}

// The running instance's object window, or nothing when none runs. A record
// whose owner is gone counts as absent (a crashed manager leaves it).
std::optional<HWND> runningInstance(IPHUtilSharedMemory &record, bool &stale) {
  void *words = nullptr;
  try {
    words = record.get(IPHUtilSharedMemory::Access_All);
  } catch (const IException &) {
    return std::nullopt;
  }
  const PHActiveRecord active = phReadActiveRecord(
      std::span<const unsigned char>(static_cast<unsigned char *>(words), PH_ACTIVE_RECORD_SIZE));
  HANDLE owner = active.ownerPid != 0 ? OpenProcess(SYNCHRONIZE, FALSE, active.ownerPid) : nullptr;
  if (owner == nullptr) {
    stale = true;
    return std::nullopt;
  }
  CloseHandle(owner);
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(active.window));
}

} // namespace

PhprepState &phprepState() {
  static PhprepState state;
  return state;
}

void phprepReleaseRequestArea() {
  delete phprepState().requestArea;
  phprepState().requestArea = nullptr;
}

int phprep(int argc, char **argv) {
  IPHTrace trace(kScope, 3, kComponent);
  auto &state = phprepState();
  try {
    state.requestArea = new IPHUtilSharedMemory(PH_REQUEST_AREA_SIZE, nullptr);
  } catch (...) {
    traceFailure("Error creating shared memory.");
    return -1;
  }
  unsigned char *area = nullptr;
  try {
    area =
        static_cast<unsigned char *>(state.requestArea->allocate(IPHUtilSharedMemory::Access_All));
  } catch (...) {
  }
  if (area == nullptr) {
    traceFailure("Error allocating shared memory.");
    phprepReleaseRequestArea();
    return -1;
  }
  CommandLine line;
  state.commandLineStatus.reset();
  if (auto end = readCommandLine(argc, argv, line)) {
    phprepReleaseRequestArea();
    return *end;
  }
  try {
    state.launchLock = new IPHUtilMutexSem(IString("/SEM32/ORXW1/Plexhall"));
  } catch (...) {
    traceFailure("Error creating shared resource lock.");
    phprepReleaseRequestArea();
    return -1;
  }
  LaunchLockHold lock(*state.launchLock);
  PHRequest request;
  for (const std::string &name : line.projects) {
    try {
      request.projects += IPHFileSystem::fullName(IString(name.c_str())).data();
      request.projects += ';';
    } catch (...) {
      traceFailure("Project name invalid or not found." + name);
      showMessage(16429, name.c_str());
      lock.unlock();
      phprepReleaseRequestArea();
      return -1;
    }
  }
  request.command = line.command;
  if (const char *language = readenv("SOLUTION_LANG_SUPPORT", "Plexhall"))
    request.language = language;
  // Refused before anything is sent: the receiver would read a cut request.
  if (!phWriteRequest(std::span<unsigned char>(area, PH_REQUEST_AREA_SIZE), request)) {
    traceFailure("Request does not fit into the request area.");
    showMessage(16448);
    lock.unlock();
    phprepReleaseRequestArea();
    return -1;
  }
  // A project that is not there is refused here, with the file system's
  // reason, before a manager is asked to open it.
  for (const std::string &name : line.projects) {
    if (const std::optional<std::string> reason = missingProjectReason(name)) {
      traceFailure("Project name invalid or not found." + name);
      showMessage(16429, name.c_str(), reason->c_str());
      std::fprintf(stderr, "phprep: cannot open %s: %s\n", name.c_str(), reason->c_str());
      lock.unlock();
      phprepReleaseRequestArea();
      return *refuse(-1);
    }
  }
  IPHUtilSharedMemory *record = nullptr;
  try {
    record =
        new IPHUtilSharedMemory(PH_ACTIVE_RECORD_SIZE, const_cast<char *>(PH_ACTIVE_RECORD_NAME));
  } catch (...) {
    traceFailure("Error creating PHactive shared memory.");
    lock.unlock();
    phprepReleaseRequestArea();
    return -1;
  }
  bool stale = false;
  if (auto window = runningInstance(*record, stale)) {
    delete record;
    lock.unlock();
    SendMessageA(*window, PH_REQUEST_MESSAGE,
                 reinterpret_cast<WPARAM>(state.requestArea->mappingHandle()),
                 static_cast<LPARAM>(GetCurrentProcessId()));
    phprepReleaseRequestArea();
    // Handed over: the launcher's work is done, and a shell hears success.
    state.commandLineStatus = 0;
    return 1;
  }
  if (line.nonSolution) {
    trace.write(IPHMessageText(16428));
    delete record;
    lock.unlock();
    phprepReleaseRequestArea();
    return 1;
  }
  HWND window = nullptr;
  try {
    state.objectWindow = new PHObjectWindow();
    window = hwndPHObject;
  } catch (const IException &) {
    traceFailure("Error loading resource DLL, or creating object window");
    delete record;
    lock.unlock();
    phprepReleaseRequestArea();
    return -1;
  }
  // A record left by a crashed manager is taken over; otherwise it is made.
  unsigned char *words = nullptr;
  try {
    if (stale) {
      words = static_cast<unsigned char *>(record->get(IPHUtilSharedMemory::Access_All));
    } else {
      delete record;
      record =
          new IPHUtilSharedMemory(PH_ACTIVE_RECORD_SIZE, const_cast<char *>(PH_ACTIVE_RECORD_NAME));
      words = static_cast<unsigned char *>(record->allocate(IPHUtilSharedMemory::Access_All));
    }
  } catch (...) {
    words = nullptr;
  }
  if (words != nullptr) {
    phWriteActiveRecord(std::span<unsigned char>(words, PH_ACTIVE_RECORD_SIZE),
                        {static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(window)),
                         static_cast<std::uint32_t>(GetCurrentProcessId())});
    state.activeRecord = record;
  } else {
    traceFailure("Error creating PHactive shared memory.");
    delete record;
  }
  lock.unlock();
  try {
    IPHFileSystem root(IString("C:\\"), 1);
    root.changeDirectory();
  } catch (const IException &) {
    traceFailure("The current directory could not be changed to C:\\.");
  }
  SendMessageA(window, PH_REQUEST_MESSAGE,
               reinterpret_cast<WPARAM>(state.requestArea->mappingHandle()), 0);
  phprepReleaseRequestArea();
  return 0;
}
