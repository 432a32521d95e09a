// The environment and working directory of an action's program, and the
// plain command runner of the build side.
#pragma once

#include "iph_project.hpp"

#include <iphfsys.hpp>

#include <istring.hpp>

// An environment block: entries "NAME=value" each ended by NUL, then a NUL.
class MyString : public IString {
public:
  using IString::IString;
  MyString(const IString &text) : IString(text) {}
  // The 1-based position of the first entry starting with PREFIX (any case); 0 when none.
  unsigned long varIndexOf(const IString &prefix) const;
};

// The block for an action of PROJECT: the start-up environment, the
// project's variables with up to five references expanded, IPH.PROJECT,
// IPH.ACTION (ACTION) and the current directory of each drive.
void GetEnviroment(IPHProject::Ptr project, IString &block, const IString &action);

// Makes DIRECTORY current: 0 on success, 1 for a network name, otherwise
// the failing call's code; a drive that does not exist changes nothing.
int ChangeDir(const IString &directory);

// Remembers the current directory and makes it current again at its end.
class CurrentDir : public IPHFileSystem {
public:
  CurrentDir();
  ~CurrentDir();
  CurrentDir(const CurrentDir &) = delete;
  CurrentDir &operator=(const CurrentDir &) = delete;
};

extern "C" {
// Runs COMMAND (program, then parameters) with PROJECT's environment, in
// DIRECTORY when one is given: the exit code, 0 when not waited for, a system
// error code when it cannot start, 87 when the command holds no word.
int IphSystem(const IString &project, const IString &command, IPH_BOOLEAN noWait,
              const char *directory = nullptr);
// As IphSystem with a wait, the command in this process's process group; a signal reaching
// this process is passed on to it and what it started (IphRunProgramInGroup).
int IphSystemInGroup(const IString &project, const IString &command, const char *directory);
}
