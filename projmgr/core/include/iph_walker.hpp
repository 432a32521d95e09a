// The files of a project, directory by directory, and the build lock.
#pragma once

#include "iph_project.hpp"

#include <iphfsys.hpp>
#include <iphlist.hpp>

#include <memory>

class IPHUtilMutexSem;

class IPHProjectWalker {
public:
  explicit IPHProjectWalker(const IPHProject::Ptr &project);
  IPHProjectWalker(const IPHProjectWalker &) = delete;
  IPHProjectWalker &operator=(const IPHProjectWalker &) = delete;
  virtual ~IPHProjectWalker();

  // The system-wide lock of projects whose files share this file name.
  void lock();
  void unlock();
  IPHFileFound findFirst2();
  IPHFileFound findNext2();
  IString findFirst() { return findFirst2().name; }
  IString findNext() { return findNext2().name; }
  void findClose();
  bool isHost() const { return isHost_; }

private:
  IPHFileSystem projectPath_;
  std::unique_ptr<IPHUtilMutexSem> lock_;
  bool locked_ = false;
  IPHProject::Ptr project_;
  std::unique_ptr<IPHFileSystem> search_;
  IString directories_;
  IPHUtilStringListCursor cursor_;
  IString projectKey_;
  IPH_ULONG filter_ = 67;
  bool isHost_ = false;
};
