// CreateProcessA: the child's environment, its standard handles and its start, native or scripted.
#include "debug/debug_scripted.h"
#include "debug/debug_twin_cache.h"
#include "process_console.h"
#include "processes/process_command_line.h"
#include "processes/process_object.h"
#include "start_signals.h"
#include "win32/debug_script.h"
#include "win32/environment.h"
#include "win32/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

extern char **environ;

using namespace win32;

namespace {

// The entries of an environment block "A=1\0B=2\0\0".
std::vector<std::string> block_entries(const char *block) {
  std::vector<std::string> entries;
  while (*block) {
    entries.emplace_back(block);
    block += entries.back().size() + 1;
  }
  return entries;
}

// A scripted debuggee for TOKEN, or false when no script matches.
bool start_scripted_debuggee(const std::string &token, LPPROCESS_INFORMATION information) {
  auto target = debug::start_scripted(token, debug::DebugPort::current());
  if (!target)
    return false;
  auto scripted = std::static_pointer_cast<debug::ScriptedTarget>(target);
  information->hProcess = insert_handle(std::make_shared<debug::DebuggeeProcessObject>(target));
  information->hThread =
      insert_handle(std::make_shared<debug::DebuggeeThreadObject>(target, scripted->first_tid()));
  information->dwProcessId = target->pid();
  information->dwThreadId = scripted->first_tid();
  return true;
}

// Handles on a child this process started and now watches.
BOOL watched_child(pid_t pid, LPPROCESS_INFORMATION information, NewConsole *console = nullptr) {
  auto process = watch_child(pid);
  if (console && console->terminal())
    console->watch(process);
  HANDLE process_handle = insert_handle(process);
  HANDLE thread_handle =
      process_handle ? insert_handle(std::make_shared<ProcessThread>(process)) : nullptr;
  if (!thread_handle) {
    if (process_handle)
      CloseHandle(process_handle);
    return FALSE; // the child runs on; only our handles are missing
  }
  information->hProcess = process_handle;
  information->hThread = thread_handle;
  information->dwProcessId = static_cast<DWORD>(pid);
  information->dwThreadId = static_cast<DWORD>(pid); // a process's first thread has its id
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// The environment a started program gets: the block when given, else this
// process's (taken under the environment lock).
std::vector<std::string> environment_of(LPVOID environment) {
  if (environment)
    return block_entries(static_cast<const char *>(environment));
  LPCH own = GetEnvironmentStrings();
  if (!own)
    return {};
  std::vector<std::string> entries = block_entries(own);
  FreeEnvironmentStringsA(own);
  return entries;
}

// ENTRIES with NAME set to VALUE.
std::vector<std::string> with_variable(std::vector<std::string> entries, const std::string &name,
                                       const std::string &value) {
  std::erase_if(entries, [&](const std::string &entry) { return entry.rfind(name + "=", 0) == 0; });
  entries.push_back(name + "=" + value);
  return entries;
}

// A native program, in CONSOLE when given: it opens the console's device as
// its standard handles, in a session of its own, so that the terminal is its
// controlling one (the window's Ctrl+C and close reach it). A DETACHED one
// (a window program asked to have a console of its own, which it does not
// get) has a session of its own too: the end of the terminal its starter
// runs on does not end it, as a console's end leaves a window program.
BOOL spawn_native(const std::string &program, std::vector<std::string> &arguments,
                  LPVOID environment, const std::string &folder, bool own_group,
                  NewConsole *console, LPPROCESS_INFORMATION information, bool detached = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const bool on_console = console && !console->device().empty();
  const bool own_session = on_console || detached;
  if (on_console) {
    posix_spawn_file_actions_addopen(&actions, 0, console->device().c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
  }
  // The child starts with default signal handling and nothing blocked, as a
  // new Windows process would, whatever this process set up for itself; what
  // this process was started ignoring (nohup) it ignores too, but for a
  // session of its own: on a console of its own, a Ctrl+C there is its own.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, set_default;
  sigemptyset(&none);
  sigfillset(&set_default);
  for (int signo = 1; signo < NSIG && !own_session; ++signo)
    if (sigismember(&signals_ignored_at_start(), signo) == 1)
      sigdelset(&set_default, signo);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &set_default);
  short spawn_flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (own_session) {
    spawn_flags |= POSIX_SPAWN_SETSID; // a group of its own too
  } else if (own_group) {
    posix_spawnattr_setpgroup(&attributes, 0);
    spawn_flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, spawn_flags);

  std::vector<std::string> variables;
  char **envp = environ;
  std::vector<char *> variable_pointers;
  if (console && console->terminal()) {
    // The terminal is an xterm, whatever the caller's says.
    variables = with_variable(environment_of(environment), "TERM", "xterm");
  } else if (environment) {
    variables = block_entries(static_cast<const char *>(environment));
  }
  if ((console && console->terminal()) || environment) {
    variable_pointers = pointers_to(variables);
    envp = variable_pointers.data();
  }
  std::vector<char *> argv = pointers_to(arguments);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(error_of_spawn(rc));
    return FALSE;
  }
  return watched_child(pid, information, console);
}

// "/proc/PID/TAIL" into BUFFER, with no call that a forked child of a threaded process may not
// make.
void proc_path(char *buffer, long pid, const char *tail) {
  char digits[24];
  int n = 0;
  do
    digits[n++] = static_cast<char>('0' + pid % 10);
  while ((pid /= 10) > 0);
  char *out = buffer;
  for (const char *p = "/proc/"; *p;)
    *out++ = *p++;
  while (n > 0)
    *out++ = digits[--n];
  *out++ = '/';
  while (*tail)
    *out++ = *tail++;
  *out = '\0';
}

// Sends SIGNO to every process below ROOT, as /proc lists each one's children. ROOT is their
// subreaper, so that an orphan of the tree stays below it.
void signal_tree(pid_t root, int signo) {
  pid_t stack[512];
  int depth = 0;
  stack[depth++] = root;
  while (depth > 0) {
    const pid_t pid = stack[--depth];
    if (pid != root)
      ::kill(pid, signo);
    char path[96];
    proc_path(path, pid, "task");
    const int tasks = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0)
      continue;
    alignas(8) char entries[1024];
    for (long n; (n = ::syscall(SYS_getdents64, tasks, entries, sizeof entries)) > 0;) {
      for (long at = 0; at < n;) {
        unsigned short length;
        std::memcpy(&length, entries + at + 16, sizeof length);
        const char *tid = entries + at + 19;
        at += length;
        if (*tid < '0' || *tid > '9')
          continue;
        char children[96];
        proc_path(children, pid, "task/");
        std::strncat(children, tid, sizeof children - std::strlen(children) - 10);
        std::strcat(children, "/children");
        const int list = ::open(children, O_RDONLY | O_CLOEXEC);
        if (list < 0)
          continue;
        char text[2048];
        const ssize_t got = ::read(list, text, sizeof text - 1);
        ::close(list);
        long child = -1;
        for (ssize_t k = 0; k < got; ++k) {
          if (text[k] >= '0' && text[k] <= '9') {
            child = (child < 0 ? 0 : child * 10) + (text[k] - '0');
          } else if (child > 0) {
            if (depth < 512)
              stack[depth++] = static_cast<pid_t>(child);
            child = -1;
          }
        }
      }
    }
    ::close(tasks);
  }
}

// The tied program's guard, a child of the starting thread: it runs the program below itself,
// ends the program and all the program started (a signal sent to the guard, or the starting
// thread's end, goes to each of them), and ends as the program ended. Only calls that a forked
// child of a threaded process may make; a failure to start is reported through REPORT as the
// errno.
[[noreturn]] void run_tied_child(const char *program, char *const *argv, char *const *envp,
                                 const char *folder, bool own_group, pid_t parent, int report) {
  auto fail = [report](int error) {
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
  };
  // Told when the starting thread ends, killed outright too; started after it ended, at once.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent)
    ::_exit(128 + SIGTERM);
  if (own_group)
    ::setpgid(0, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // What the starter was started ignoring stays ignored, by the guard (not blocked, so that it
  // is dropped rather than passed on) and by the program; but for SIGTERM, which tells the guard
  // of the starter's end: the program alone ignores that one.
  const sigset_t &ignored = signals_ignored_at_start();
  struct sigaction standard {
  }, ignoring{};
  standard.sa_handler = SIG_DFL;
  ignoring.sa_handler = SIG_IGN;
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  for (int signal = 1; signal < NSIG; ++signal) {
    const bool kept = signal != SIGTERM && sigismember(&ignored, signal) == 1;
    ::sigaction(signal, kept ? &ignoring : &standard, nullptr);
    if (kept)
      sigdelset(&all, signal);
  }
  ::sigprocmask(SIG_SETMASK, &all, nullptr); // taken below, one at a time
  const pid_t guard = ::getpid();
  const pid_t child = ::fork();
  if (child < 0)
    fail(errno);
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != guard)
      ::_exit(128 + SIGTERM);
    if (sigismember(&ignored, SIGTERM) == 1)
      ::sigaction(SIGTERM, &ignoring, nullptr);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (*folder && ::chdir(folder) != 0)
      fail(errno);
    ::execve(program, argv, envp);
    fail(errno);
  }
  ::close(report);
  for (;;) {
    siginfo_t info{};
    const int signal = ::sigwaitinfo(&all, &info);
    if (signal < 0)
      continue;
    if (signal != SIGCHLD) {
      signal_tree(guard, signal);
      continue;
    }
    // Orphans of the tree come here too: only the program's end counts.
    int status = 0;
    bool ended = false;
    for (int any = 0;;) {
      const pid_t gone = ::waitpid(-1, &any, WNOHANG);
      if (gone <= 0)
        break;
      if (gone == child) {
        status = any;
        ended = true;
      }
    }
    if (!ended)
      continue;
    // What the program left running goes with it.
    signal_tree(guard, SIGTERM);
    if (WIFEXITED(status))
      ::_exit(WEXITSTATUS(status));
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::kill(guard, WTERMSIG(status));
    ::_exit(128 + WTERMSIG(status));
  }
}

// A native program that ends with the calling thread (see OrxCreateTiedProcessA).
BOOL spawn_tied(const std::string &program, std::vector<std::string> &arguments, LPVOID environment,
                const std::string &folder, bool own_group, LPPROCESS_INFORMATION information) {
  std::vector<std::string> variables;
  char **envp = environ;
  std::vector<char *> variable_pointers;
  if (environment) {
    variables = block_entries(static_cast<const char *>(environment));
    variable_pointers = pointers_to(variables);
    envp = variable_pointers.data();
  }
  std::vector<char *> argv = pointers_to(arguments);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    SetLastError(error_of_spawn(errno));
    return FALSE;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0)
    run_tied_child(program.c_str(), argv.data(), envp, folder.c_str(), own_group, parent,
                   report[1]);
  ::close(report[1]);
  if (!started_child(pid, report[0]))
    return FALSE;
  return watched_child(pid, information);
}

// An i386 program under qemu-i386: debugged (events to the calling thread)
// or not (watched as a child).
BOOL start_under_qemu(const std::string &elf, const std::string &image_file,
                      std::vector<std::string> arguments, LPVOID environment,
                      const std::string &folder, bool debugged, LPPROCESS_INFORMATION information) {
  debug::LaunchRequest request;
  request.elf = elf;
  request.image_file = image_file;
  request.arguments = std::move(arguments);
  request.environment = environment_of(environment);
  request.current_directory = folder;
  request.console_file = debug::console_file();
  request.debug = debugged;
  auto port = debugged ? debug::DebugPort::current() : nullptr;
  debug::QemuStart started = debug::start_qemu(request, port);
  if (started.pid <= 0)
    return FALSE;
  if (!debugged)
    return watched_child(started.pid, information);
  if (!started.target) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  DWORD pid = static_cast<DWORD>(started.pid);
  information->hProcess =
      insert_handle(std::make_shared<debug::DebuggeeProcessObject>(started.target));
  // The first thread has the host process's id.
  information->hThread =
      insert_handle(std::make_shared<debug::DebuggeeThreadObject>(started.target, pid));
  information->dwProcessId = pid;
  information->dwThreadId = pid;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Whether STARTUP asks for a hidden window.
bool hidden(LPSTARTUPINFOA startup) {
  constexpr WORD kHide = 0; // SW_HIDE
  return startup && (startup->dwFlags & STARTF_USESHOWWINDOW) && startup->wShowWindow == kHide;
}

BOOL create_process(LPCSTR application_name, LPSTR command_line, DWORD flags, LPVOID environment,
                    LPCSTR current_directory, LPSTARTUPINFOA startup,
                    LPPROCESS_INFORMATION information, bool tied = false) {
  if (!information || ((!application_name || !*application_name) && !command_line)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (debug::scripted_failure(static_cast<int>(script::Call::CreateProcessA), GetCurrentThreadId()))
    return FALSE;
  std::vector<std::string> arguments = split_command_line(command_line ? command_line : "");
  bool named = application_name && *application_name;
  if (named && arguments.empty())
    arguments.emplace_back(application_name);
  if (arguments.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string token = named ? std::string(application_name) : arguments.front();
  bool debugged = flags & (DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS);
  if (debugged && start_scripted_debuggee(token, information)) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }

  // A debugged start goes by the Windows rules; an undebugged one by the
  // native rules first, so native programs start as they always did.
  std::string program = debugged ? std::string() : find_program(token, !named);
  std::string file = program.empty() ? find_program_image(token, !named) : program;
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string folder;
  if (current_directory && *current_directory) {
    folder = host_path(current_directory);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }
  switch (program_kind(file)) {
  case ProgramKind::I386Pe: {
    std::string twin = elf_twin(file);
    if (twin.empty())
      break; // nothing here can run the image itself
    return start_under_qemu(twin, file, std::move(arguments), environment, folder, debugged,
                            information);
  }
  case ProgramKind::I386Elf: {
    // A debugger reads a program built here through its twin, made from its DWARF.
    std::string twin = debugged ? debug::cached_twin(file) : std::string();
    return start_under_qemu(file, twin.empty() ? file : twin, std::move(arguments), environment,
                            folder, debugged, information);
  }
  case ProgramKind::Other: {
    if (debugged || program.empty())
      break;
    if (tied)
      return spawn_tied(program, arguments, environment, folder,
                        (flags & CREATE_NEW_PROCESS_GROUP) != 0, information);
    // A window program gets no console, as on Windows.
    std::optional<NewConsole> console;
    const bool window = window_program(program);
    if ((flags & CREATE_NEW_CONSOLE) && !window)
      console.emplace(startup && startup->lpTitle && *startup->lpTitle ? startup->lpTitle : token,
                      !hidden(startup), environment_of(environment), folder);
    return spawn_native(program, arguments, environment, folder,
                        (flags & CREATE_NEW_PROCESS_GROUP) != 0, console ? &*console : nullptr,
                        information, (flags & CREATE_NEW_CONSOLE) && window);
  }
  }
  SetLastError(debugged || !program.empty() ? ERROR_BAD_EXE_FORMAT : ERROR_FILE_NOT_FOUND);
  return FALSE;
}

// The entries of a block joined by new lines, for the call log.
std::string logged_environment(LPVOID environment) {
  if (!environment)
    return {};
  std::string text;
  for (const auto &entry : block_entries(static_cast<const char *>(environment)))
    text += (text.empty() ? "" : "\n") + entry;
  return text;
}

} // namespace

extern "C" BOOL CreateProcessA(LPCSTR application_name, LPSTR command_line, LPSECURITY_ATTRIBUTES,
                               LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment,
                               LPCSTR current_directory, LPSTARTUPINFOA startup_info,
                               LPPROCESS_INFORMATION information) {
  BOOL done = create_process(application_name, command_line, flags, environment, current_directory,
                             startup_info, information);
  debug::log_call("CreateProcessA",
                  {{"application", application_name ? application_name : ""},
                   {"command_line", command_line ? command_line : ""},
                   {"flags", debug::log_hex(flags)},
                   {"cb", startup_info ? debug::log_decimal(startup_info->cb) : ""},
                   {"environment", logged_environment(environment)},
                   {"current_directory", current_directory ? current_directory : ""}},
                  done);
  return done;
}

extern "C" BOOL OrxCreateTiedProcessA(LPCSTR application_name, LPSTR command_line, DWORD flags,
                                      LPVOID environment, LPCSTR current_directory,
                                      LPSTARTUPINFOA startup_info,
                                      LPPROCESS_INFORMATION information) {
  BOOL done = create_process(application_name, command_line, flags, environment, current_directory,
                             startup_info, information, true);
  debug::log_call("OrxCreateTiedProcessA",
                  {{"application", application_name ? application_name : ""},
                   {"command_line", command_line ? command_line : ""},
                   {"flags", debug::log_hex(flags)},
                   {"environment", logged_environment(environment)},
                   {"current_directory", current_directory ? current_directory : ""}},
                  done);
  return done;
}
