// IPHProjectFile: a project as the build driver and DezoViru use it.
#include "iph_project_file.hpp"

#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphtrace.hpp>

// find hands back the open project or loads it, and throws IPHError when it can't, so no object is
// made for a project that fails to load. walker_ is built from project_, so project_ has to be
// declared ahead of it in the class.
IPHProjectFile::IPHProjectFile(IString projectFileName)
    : IPHFileSystem(projectFileName, 1), project_(IPHProject::find(projectFileName)),
      walker_(std::make_unique<IPHProjectWalker>(project_)) {
  IPHTrace trace("IPHProjectFile::IPHProjectFile(IString)", 2, "");
}

IPHProjectFile::~IPHProjectFile() {
  IPHTrace trace("IPHProjectFile::~IPHProjectFile()", 2, "");
  // Done in the body, before members are destroyed, so the walker goes ahead of project_ whatever
  // the member order.
  walker_.reset();
}

// A dot anywhere in the name counts as an extension: "demo" becomes "demo.pxp", while "demo.x" and
// an empty name stay as they are.
void IPHProjectFile::fixProjectName(IString &name) {
  IPHTrace trace("IPHProjectFile::fixProjectName(IString&)", 2, "");
  if (!name.isEmpty() && !name.includes('.'))
    name += ".pxp";
}

IString IPHProjectFile::name() const { return project_->name(); }

IString IPHProjectFile::home() const { return project_->defaultDir(); }

IString IPHProjectFile::source() const {
  IString list = project_->dirs();
  // A non-empty list ends in a semicolon, so a caller can append a directory directly: "a;b" gives
  // "a;b;".
  if (!list.isEmpty() && !list.str().ends_with(';'))
    list += ";";
  return list;
}

IString IPHProjectFile::directories() { return project_->dirs(); }

IString IPHProjectFile::target() const { return project_->target(); }

IString IPHProjectFile::targetParameters() const { return project_->runOptions(); }

IString IPHProjectFile::makefile() const { return project_->makefile(); }

IString *IPHProjectFile::actions(bool useTitles) {
  IPHTrace trace("IPHProjectFile::actions(Boolean)", 2, "");
  const IPHToolSet *set =
      project_->solution() != nullptr ? project_->solution()->toolSet() : nullptr;
  const size_t count = set != nullptr ? set->fileTools().size() : 0;
  // The caller owns the array and frees it with delete[]. The extra element stays
  // default-constructed and marks the end. With three tools, one of them lacking target types,
  // four elements are made and two filled.
  auto *result = new IString[count + 1];
  size_t next = 0;
  if (set != nullptr)
    for (const auto &tool : set->fileTools())
      if (!tool->sourceTypes().isEmpty() && !tool->targetTypes().isEmpty())
        result[next++] = useTitles ? tool->title() : tool->name();
  return result;
}

void IPHProjectFile::refresh() {
  IPHTrace trace("IPHProjectFile::refresh()", 2, "");
  // Reloads this process's own list first; the request then starts the project manager program,
  // which runs apart from this object.
  project_->refreshAllFiles();
  IString name = project_->projectFile();
  IPHProject::requestPHAction(IPHProject::refreshRequest, name);
}
