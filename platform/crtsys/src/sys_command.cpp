// The command processor of the C run time.
#include "crtsys.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

extern "C" int _SysRunCommand(const char *command) {
  if (command == nullptr)
    return -1;
  char shell[] = "/bin/sh";
  char flag[] = "-c";
  char *argv[] = {shell, flag, const_cast<char *>(command), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0)
    return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}
