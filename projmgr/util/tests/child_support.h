// Starting the test children with pipes to their standard input and output.
#pragma once

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn, so the child gets this process's variables as they stand at construction,
// earlier setenv calls included.
extern char **environ;

class Child {
public:
  explicit Child(const std::vector<std::string> &args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child drops the parent's ends. If it kept in[1] open itself, its reads would not reach
    // end of file after release().
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> copy = args;
    copy.insert(copy.begin(), program());
    std::vector<char *> argv;
    for (auto &a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, program().c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed here by now. An out[1] left open in this process would keep
    // line() from seeing the end of the output.
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~Child() {
    if (toChild_ >= 0)
      ::close(toChild_);
    if (fromChild_ >= 0)
      ::close(fromChild_);
    // A child nobody waited for is killed first, so that waitpid returns and no zombie remains.
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  static std::string program() { return std::string(std::getenv("ORX_UTIL_CHILD")); }

  // One line of the child's output, without its line feed.
  std::string line() {
    std::string text;
    char c;
    // Reading byte by byte leaves what follows the line feed in the pipe for the next call. End of
    // output also ends the line, so an empty result can mean either a blank line or a finished
    // child.
    while (::read(fromChild_, &c, 1) == 1 && c != '\n')
      text += c;
    return text;
  }
  void release() {
    if (toChild_ >= 0)
      ::close(toChild_);
    toChild_ = -1;
  }
  void kill() { ::kill(pid_, SIGKILL); }
  // The exit code, or -1 when the child did not exit normally.
  int wait() {
    int status = 0;
    waited_ = true;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status))
      return -1;
    return WEXITSTATUS(status);
  }
  pid_t pid() const { return pid_; }

private:
  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  bool waited_ = false;
};
