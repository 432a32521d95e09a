/*
 * Runs code or whole programs for a test and collects what they write. Output of the test's own
 * process is caught by pointing descriptor 1 at a temporary file for a while, and that of a child
 * through pipes, with an optional pseudo-terminal as its controlling terminal. Both ways end in
 * drain, which reads a descriptor until nothing more comes.
 */
#include "pli_child.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plitest {

namespace {

void drain(int fd, std::string &into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    // Reached at the end of the data or on an error, which includes a non-blocking descriptor that
    // has nothing waiting.
    return;
  }
}

} // namespace

std::string captureStdout(const std::function<void()> &body) {
  std::string path = (std::filesystem::temp_directory_path() / "pli_stdout_XXXXXX").string();
  const int file = ::mkstemp(path.data());
  if (file < 0)
    throw std::runtime_error("mkstemp failed");
  ::unlink(path.c_str());
  // Text buffered earlier must go to the old output, or it would land in the capture.
  std::fflush(stdout);
  const int saved = ::dup(1);
  ::dup2(file, 1);
  body();
  // Flushed before descriptor 1 is restored, so that the body's last text still reaches the file.
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::string text;
  ::lseek(file, 0, SEEK_SET);
  drain(file, text);
  ::close(file);
  return text;
}

std::string besideTest(const std::string &name) {
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

bool fixtureLoaded(const std::string &name) {
  // RTLD_NOLOAD gives a handle only if the library is already loaded, but it adds a reference,
  // which the dlclose below gives back.
  void *handle = ::dlopen(besideTest(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr)
    ::dlclose(handle);
  return handle != nullptr;
}

ChildResult runChild(const std::vector<std::string> &args, const std::vector<std::string> &env,
                     const std::string &input, bool with_pty) {
  int in[2], out[2];
  // Close-on-exec drops the child's spare pipe ends. Otherwise it would hold the write end of its
  // own input and never see that input end.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  int master = -1, slave = -1;
  if (with_pty && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  const pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    // Only a session leader can take a controlling terminal, hence the setsid before. Descriptors
    // 0 and 1 are still the pipes.
    if (with_pty) {
      ::ioctl(slave, TIOCSCTTY, 0);
      ::close(slave);
      ::close(master);
    }
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    for (const std::string &e : env)
      ::putenv(const_cast<char *>(e.c_str()));
    std::vector<char *> argv;
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (with_pty)
    ::close(slave);
  if (!input.empty())
    (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  ChildResult result;
  // Output is read to its end before the wait, since a child blocked on a full pipe would never
  // finish.
  drain(out[0], result.out);
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by signal 9 gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (with_pty) {
    // The child has ended: what it wrote is waiting at the master.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      const size_t before = result.terminal.size();
      drain(master, result.terminal);
      // poll may go on reporting a terminal that yields no more data, so a round without progress
      // ends the loop.
      if (result.terminal.size() == before)
        break;
    }
    ::close(master);
  }
  return result;
}

} // namespace plitest
