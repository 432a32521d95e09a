// The integration trace: one line per message in the configuration folder's
// "DBGINTG.OUT", only while "DBGINTG.TXT" is there.
#include "control/session_parts.hpp"

#include <windows.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace {

// Writes messages to the trace file, but only after the switch file has been found. The first
// message looks for that file and the answer is kept, so creating or deleting it later changes
// nothing until restartIntegrationTrace clears the state. The three flags are shared by both
// public functions, which take the lock before touching them.
std::mutex traceLock;
bool checkPending = true;
bool tracing = false;
bool firstWrite = true;

std::string configurationFile(const char *name) {
  char folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  // A result as large as the buffer is the size Windows would have needed, not a path that was
  // written, so it counts as failure.
  if (length == 0 || length >= sizeof folder)
    return {};
  std::string path(folder, length);
  if (path.back() != '/' && path.back() != '\\')
    path += '/';
  return path + name;
}

bool switchFileExists() {
  const std::string path = configurationFile("DBGINTG.TXT");
  if (path.empty())
    return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

} // namespace

void traceIntegration(const std::string &message) {
  std::lock_guard hold(traceLock);
  if (checkPending) {
    checkPending = false;
    tracing = switchFileExists();
  }
  if (!tracing)
    return;
  const std::string path = configurationFile("DBGINTG.OUT");
  if (path.empty())
    return;
  // A link put in the output's place is not followed.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (firstWrite ? O_TRUNC : O_APPEND);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0)
    return; // the message is dropped
  // Cleared only once an open has worked: if the first open fails, a later message still truncates
  // the old trace.
  firstWrite = false;
  const std::string line = message + "\n";
  std::size_t done = 0;
  // write may take only part of the line, so the rest is offered again from the offset reached.
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void restartIntegrationTrace() {
  std::lock_guard hold(traceLock);
  checkPending = true;
  tracing = false;
  firstWrite = true;
}
