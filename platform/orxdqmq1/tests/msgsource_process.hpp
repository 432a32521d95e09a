// msgsource run as a child process with pipes on its standard input and
// output, for the tests of the queue library and of the monitor.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

extern char **environ;

// msgsource with pipes on its standard input and output.
class Source {
public:
  Source() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = std::getenv("MSGSOURCE");
    char *argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
    std::string word;
    unsigned long value = 0;
    for (int i = 0; i < 4; ++i) {
      char name[16];
      if (std::fscanf(from_, "%15s %li", name, &value) != 2)
        return;
      windows_[name] = static_cast<uint32_t>(value);
    }
  }
  ~Source() {
    if (to_) {
      std::fputs("quit\n", to_);
      std::fclose(to_);
    }
    if (from_)
      std::fclose(from_);
    if (pid_ > 0)
      waitpid(pid_, nullptr, 0);
  }
  Source(const Source &) = delete;
  Source &operator=(const Source &) = delete;

  DWORD pid() const { return windows_.count("pid") ? windows_.at("pid") : 0; }
  uint32_t window(const std::string &name) const { return windows_.at(name); }
  // The thread that made window NAME.
  DWORD thread(const std::string &name) const {
    DWORD pid = 0;
    return GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<uintptr_t>(window(name))),
                                    &pid);
  }

  // Runs COMMAND and waits until msgsource has done it.
  void run(const std::string &command) {
    std::fprintf(to_, "%s\nsync\n", command.c_str());
    std::fflush(to_);
    char answer[16] = {};
    ASSERT_EQ(std::fscanf(from_, "%15s", answer), 1);
    ASSERT_STREQ(answer, "ok");
  }

private:
  pid_t pid_ = 0;
  FILE *to_ = nullptr;
  FILE *from_ = nullptr;
  std::map<std::string, uint32_t> windows_;
};
