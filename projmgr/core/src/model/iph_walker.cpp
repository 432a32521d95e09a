// Walking the ordinary files of a project's directories.
#include "iph_walker.hpp"

#include <iphhost.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>

#include <windows.h>

#include <cctype>

namespace {
// Both separators compare alike.
IString sameSeparators(IString name) { return name.change("/", "\\"); }

// An "X:" entry names a drive that may not exist; other entries need none.
bool driveMissing(const IString &directory) {
  if (directory.length() < 2 || directory[2] != ':')
    return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(directory[1])));
  if (letter < 'A' || letter > 'Z')
    return false;
  return (GetLogicalDrives() & (1u << (letter - 'A'))) == 0;
}
} // namespace

IPHProjectWalker::IPHProjectWalker(const IPHProject::Ptr &project)
    : projectPath_(project->projectFile(), 1), project_(project), directories_(project->dirs()),
      cursor_(directories_, ';'),
      projectKey_(sameSeparators(IString::upperCase(projectPath_.qualifiedName()))) {
  IPHTrace trace("IPHProjectWalker::IPHProjectWalker(const IPHProject::Ptr&)", 2, "");
}

IPHProjectWalker::~IPHProjectWalker() {
  IPHTrace trace("IPHProjectWalker::~IPHProjectWalker()", 2, "");
  findClose();
  unlock();
}

void IPHProjectWalker::lock() {
  IPHTrace trace("IPHProjectWalker::lock()", 2, "");
  if (!lock_)
    lock_ = std::make_unique<IPHUtilMutexSem>(IString::lowerCase(projectPath_.fileName()));
  lock_->request(-1);
  locked_ = true;
}

void IPHProjectWalker::unlock() {
  IPHTrace trace("IPHProjectWalker::unlock()", 2, "");
  if (lock_ && locked_) {
    locked_ = false;
    lock_->release();
  }
}

void IPHProjectWalker::findClose() {
  IPHTrace trace("IPHProjectWalker::findClose()", 2, "");
  if (!search_)
    return;
  search_->findClose();
  search_.reset();
}

IPHFileFound IPHProjectWalker::findFirst2() {
  IPHTrace trace("IPHProjectWalker::findFirst2()", 2, "");
  findClose();
  cursor_.setToFirst();
  return findNext2();
}

IPHFileFound IPHProjectWalker::findNext2() {
  IPHFileFound entry;
  while (cursor_.isValid()) {
    if (!search_) {
      const IString directory = cursor_.current();
      if (driveMissing(directory)) {
        cursor_.setToNext();
        continue;
      }
      try {
        search_ = std::make_unique<IPHFileSystem>(directory, 1);
        if (!search_->isDirectory())
          ITHROW(IAccessError("The folder does not exist."));
        entry = search_->findFirst2(filter_);
        IString path = search_->qualifiedName() + "\\" + entry.name;
        isHost_ = IphIsDirectoryOnHost(path) != 0;
      } catch (const IException &) {
        entry.name = IString();
        isHost_ = false;
        IPHTrace("IPHProjectWalker::findNext2()", 2, "").write("Invalid dir=" + directory);
      }
    } else {
      entry = search_->findNext2();
    }
    if (!entry.name.isEmpty()) {
      entry.name = *search_ + entry.name;
      if (sameSeparators(IString::upperCase(entry.name)) != projectKey_)
        return entry;
      continue;
    }
    findClose();
    cursor_.setToNext();
  }
  return IPHFileFound();
}
