// The build side's handle of a project: its path, the open project and a
// walker over its files.
#pragma once

#include "iph_project.hpp"
#include "iph_walker.hpp"

#include <iphfsys.hpp>

#include <memory>

class IPHProjectFile : public IPHFileSystem {
public:
  explicit IPHProjectFile(IString projectFileName);
  IPHProjectFile(const IPHProjectFile &) = delete;
  IPHProjectFile &operator=(const IPHProjectFile &) = delete;
  ~IPHProjectFile();

  // Appends ".pxp" to a non-empty name without any ".".
  static void fixProjectName(IString &name);

  void lock() { walker_->lock(); }
  void unlock() { walker_->unlock(); }
  IString findFirst() { return walker_->findFirst(); }
  IString findNext() { return walker_->findNext(); }
  void findClose() { walker_->findClose(); }

  IString name() const;
  IString home() const;
  IString source() const;
  IString directories();
  IString target() const;
  IString targetParameters() const;
  IString makefile() const;
  // The file actions with source and target types; the caller frees the
  // array with delete[]. An empty text follows the last one.
  IString *actions(bool useTitles);
  void refresh();
  const IPHProject::Ptr &project() const { return project_; }

private:
  IPHProject::Ptr project_;
  std::unique_ptr<IPHProjectWalker> walker_;
};
