// Starting an i386 program under qemu-i386: the child process, and for a
// debugged start its stub on a Unix socket in a private folder.
#include "debug_qemu_image.h"
#include "debug_qemu_target.h"
#include "processes/process_command_line.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32::debug {

namespace {

std::string qemu_program() {
  const char *path = std::getenv("PATH");
  std::string list = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  for (;;) {
    size_t colon = list.find(':', pos);
    std::string folder = list.substr(pos, colon == std::string::npos ? colon : colon - pos);
    if (!folder.empty()) {
      std::string candidate = folder + "/qemu-i386";
      if (::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string::npos)
      return {};
    pos = colon + 1;
  }
}

// The child's environment: the request's, without qemu's own settings,
// which would change how qemu runs.
std::vector<std::string> child_environment(const LaunchRequest &request) {
  std::vector<std::string> variables = request.environment;
  std::erase_if(variables, [](const std::string &v) { return v.starts_with("QEMU_"); });
  return variables;
}

// Only async-signal-safe calls between fork and exec; a failure is reported
// through REPORT as the errno.
[[noreturn]] void run_child(const char *program, char *const *argv, char *const *envp,
                            const char *folder, const char *console, bool tied, pid_t parent,
                            int report) {
  auto fail = [report](int error) {
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
  };
  ::setsid();
  if (tied) {
    // Win32 ends a debuggee with its debugger thread; so does this.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
      ::_exit(127);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal)
    ::sigaction(signal, &standard, nullptr);
  if (*folder && ::chdir(folder) != 0)
    fail(errno);
  // The program gets only its standard descriptors: the ones opened here
  // for them are closed once copied.
  int input = ::open("/dev/null", O_RDONLY);
  if (input < 0 || ::dup2(input, 0) < 0)
    fail(errno);
  if (input > 2)
    ::close(input);
  if (*console) {
    int output = ::open(console, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (output < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0)
      fail(errno);
    if (output > 2)
      ::close(output);
  }
  ::execve(program, argv, envp);
  fail(errno);
  ::_exit(127);
}

// Starts qemu-i386 with ARGUMENTS; the child's pid, or -1 with the last
// error set.
pid_t spawn_qemu(const std::string &program, std::vector<std::string> arguments,
                 const LaunchRequest &request, bool tied) {
  std::vector<std::string> variables = child_environment(request);
  std::vector<char *> argv = pointers_to(arguments);
  std::vector<char *> envp = pointers_to(variables);
  if (!request.current_directory.empty()) {
    struct stat info {};
    if (::stat(request.current_directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return -1;
    }
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    SetLastError(error_of_spawn(errno));
    return -1;
  }
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0)
    run_child(program.c_str(), argv.data(), envp.data(), request.current_directory.c_str(),
              request.console_file.c_str(), tied, parent, report[1]);
  ::close(report[1]);
  if (!started_child(pid, report[0]))
    return -1;
  return pid;
}

void end_child(pid_t pid) {
  ::kill(-pid, SIGKILL); // with what it started: it leads its own group
  ::kill(pid, SIGKILL);
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void pause_briefly(long milliseconds) {
  timespec wait{0, milliseconds * 1000000L};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// The parent of process PID as /proc gives it; 0 when unknown.
pid_t parent_of(pid_t pid) {
  char name[40];
  std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  char text[512];
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0)
    return 0;
  text[n] = 0;
  // The name in parentheses may hold anything: the fields follow the last ')'.
  const char *end = std::strrchr(text, ')');
  int parent = 0;
  if (!end || std::sscanf(end + 1, " %*c %d", &parent) != 1)
    return 0;
  return parent;
}

// PEER is the child or was started by it (qemu-i386 on PATH may be a script
// that runs the real one).
bool started_by(pid_t peer, pid_t child) {
  for (int depth = 0; peer > 1 && depth < 16; ++depth, peer = parent_of(peer))
    if (peer == child)
      return true;
  return false;
}

// Connects to the stub qemu opens at PATH; -1 when the child ends first or
// the peer is not the child nor one it started. *ENDED tells the child has
// been reaped; *STUB is the peer.
int connect_stub(const std::string &path, pid_t pid, bool *ended, pid_t *stub) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  long delay = 1;
  for (long waited = 0; waited < 120000; waited += delay) {
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
      ucred peer{};
      socklen_t length = sizeof peer;
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
          started_by(peer.pid, pid)) {
        *stub = peer.pid;
        return fd;
      }
      break;
    }
    if (errno != ENOENT && errno != ECONNREFUSED && errno != EINTR && errno != EAGAIN)
      break;
    int status;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      *ended = true;
      break;
    }
    // The socket appears once qemu has loaded the program.
    pause_briefly(delay);
    delay = std::min(delay * 2, 20L);
  }
  ::close(fd);
  return -1;
}

// A whole document of the target description.
std::optional<std::string> read_feature(RemoteLink &link, const std::string &annex) {
  std::string document;
  while (document.size() < (1u << 20)) {
    char range[40];
    std::snprintf(range, sizeof range, ":%zx,800", document.size());
    auto reply = link.exchange("qXfer:features:read:" + annex + range);
    if (!reply || reply->empty() || ((*reply)[0] != 'm' && (*reply)[0] != 'l'))
      return std::nullopt;
    document.append(*reply, 1);
    if ((*reply)[0] == 'l')
      return document;
  }
  return std::nullopt;
}

// Questions a new stub: what it offers, its registers and its first stop.
std::optional<QemuSession> question_stub(std::unique_ptr<RemoteLink> link) {
  auto supported = link->exchange("qSupported:multiprocess+;xmlRegisters=i386");
  if (!supported || supported->find("qXfer:features:read+") == std::string::npos)
    return std::nullopt;
  RemoteLink &stub = *link;
  auto layout = RegisterLayout::from_description(
      [&stub](const std::string &annex) { return read_feature(stub, annex); });
  if (!layout)
    return std::nullopt;
  auto stop = link->exchange("?");
  if (!stop || stop->empty() || (*stop)[0] != 'T')
    return std::nullopt;
  QemuSession session;
  session.layout = std::move(*layout);
  size_t at = stop->find("thread:");
  if (at == std::string::npos)
    return std::nullopt;
  std::string id = stop->substr(at + 7);
  if (size_t end = id.find(';'); end != std::string::npos)
    id.resize(end);
  size_t dot = id.find('.');
  if (dot != std::string::npos)
    session.stub_process = id.substr(0, dot + 1);
  auto tid = hex_number(dot == std::string::npos ? id : id.substr(dot + 1));
  if (!tid || *tid == 0)
    return std::nullopt;
  session.first_tid = *tid;
  session.link = std::move(link);
  return session;
}

// Where the emulator put a position-independent program: the stub's text
// offset ("Text=40000000;Data=...").
std::optional<uint32_t> load_bias(RemoteLink &link) {
  auto reply = link.exchange("qOffsets");
  if (!reply || reply->rfind("Text=", 0) != 0)
    return std::nullopt;
  std::string_view text(*reply);
  text.remove_prefix(5);
  return hex_number(text.substr(0, text.find(';')));
}

// The value of the auxiliary vector's entry TYPE, as the stub gives the vector.
std::optional<uint32_t> auxiliary_value(RemoteLink &link, uint32_t type) {
  std::string vector;
  while (vector.size() < (1u << 16)) {
    char range[40];
    std::snprintf(range, sizeof range, "qXfer:auxv:read::%zx,800", vector.size());
    auto reply = link.exchange(range);
    if (!reply || reply->empty() || ((*reply)[0] != 'm' && (*reply)[0] != 'l'))
      return std::nullopt;
    vector.append(*reply, 1);
    if ((*reply)[0] == 'l')
      break;
  }
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(vector[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(vector[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(vector[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(vector[at + 3])) << 24;
  };
  for (size_t at = 0; at + 8 <= vector.size(); at += 8) {
    if (word(at) == 0)
      break;
    if (word(at) == type)
      return word(at + 4);
  }
  return std::nullopt;
}

// A dynamically linked program's dynamic linker, where the emulator loaded
// it: its list of loaded objects and the routine it calls after a change,
// on which the stub gets a breakpoint. Nothing when it cannot be found: the
// program is then debugged without its libraries.
void watch_dynamic_linker(QemuSession &session, const std::string &interpreter) {
  constexpr uint32_t kAtBase = 7;
  auto base = auxiliary_value(*session.link, kAtBase);
  auto symbols = dynamic_symbols(interpreter, {"_r_debug", "_dl_debug_state"});
  if (!base || *base == 0 || !symbols || (*symbols)[0] == 0 || (*symbols)[1] == 0)
    return;
  const uint32_t notify = *base + (*symbols)[1];
  char packet[32];
  std::snprintf(packet, sizeof packet, "Z0,%x,1", notify);
  auto reply = session.link->exchange(packet);
  if (!reply || *reply != "OK")
    return;
  session.loader_debug = *base + (*symbols)[0];
  session.loader_notify = notify;
}

// A private folder (mode 0700) for the stub's socket.
std::string private_folder() {
  std::vector<std::string> bases;
  if (const char *tmp = std::getenv("TMPDIR"); tmp && *tmp)
    bases.emplace_back(tmp);
  bases.emplace_back("/tmp");
  for (const auto &base : bases) {
    std::string pattern = base + "/orx-stub-XXXXXX";
    if (pattern.size() + 6 >= sizeof(sockaddr_un{}.sun_path))
      continue;
    if (::mkdtemp(pattern.data()))
      return pattern;
  }
  return {};
}

} // namespace

QemuStart start_qemu(const LaunchRequest &request, const std::shared_ptr<DebugPort> &port) {
  auto elf = read_i386_elf(request.elf);
  if (!elf) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return {};
  }
  std::string program = qemu_program();
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  // The guest's argv[0] is the program's path, as qemu gives it.
  std::vector<std::string> arguments{program};
  std::vector<std::string> rest;
  if (request.arguments.size() > 1)
    rest.assign(request.arguments.begin() + 1, request.arguments.end());
  if (!request.debug) {
    arguments.push_back(request.elf);
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    pid_t pid = spawn_qemu(program, arguments, request, false);
    return {pid > 0 ? pid : 0, nullptr};
  }

  std::string folder = private_folder();
  if (folder.empty()) {
    SetLastError(ERROR_CANNOT_MAKE);
    return {};
  }
  std::string socket_path = folder + "/stub";
  arguments.insert(arguments.end(), {"-g", socket_path, request.elf});
  arguments.insert(arguments.end(), rest.begin(), rest.end());
  pid_t pid = spawn_qemu(program, arguments, request, true);
  if (pid <= 0) {
    ::rmdir(folder.c_str());
    return {};
  }
  bool ended = false;
  pid_t stub_pid = pid;
  int fd = connect_stub(socket_path, pid, &ended, &stub_pid);
  ::unlink(socket_path.c_str());
  ::rmdir(folder.c_str());
  std::optional<QemuSession> session;
  if (fd >= 0)
    session = question_stub(std::make_unique<RemoteLink>(fd));
  if (!session) {
    if (!ended)
      end_child(pid);
    SetLastError(ended ? ERROR_BAD_EXE_FORMAT : ERROR_NOT_SUPPORTED);
    return {};
  }
  std::optional<uint32_t> bias =
      elf->position_independent ? load_bias(*session->link) : std::optional<uint32_t>(0);
  if (!bias) {
    end_child(pid);
    SetLastError(ERROR_NOT_SUPPORTED);
    return {};
  }
  session->pid = pid;
  session->stub_pid = stub_pid;
  session->image_file = request.image_file.empty() ? request.elf : request.image_file;
  session->entry = elf->entry + *bias;
  session->image_base = elf->lowest_load + *bias;
  for (auto [start, end] : elf->unwritable)
    session->fixed_memory.emplace_back(start + *bias, end + *bias);
  session->elf_file = request.elf;
  for (const ElfFacts::ImageBytes &bytes : elf->unwritable_bytes)
    session->fixed_in_file.push_back({bytes.start + *bias, bytes.size, bytes.offset});
  if (auto pe = read_i386_pe(session->image_file)) {
    session->image_base = pe->image_base + *bias;
    session->symbol_table = pe->symbol_table;
    session->symbol_count = pe->symbol_count;
  }
  if (!elf->interpreter.empty())
    watch_dynamic_linker(*session, elf->interpreter);
  auto target = std::make_shared<QemuTarget>(std::move(*session), port);
  port->attach(target);
  target->start();
  return {pid, target};
}

} // namespace win32::debug
