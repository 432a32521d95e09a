// Questions about a project named by its project file.
#include "prjmenu.hpp"
#include "trw_trace.hpp"

#include <iph_file.hpp>
#include <iph_solution.hpp>
#include <iph_walker.hpp>
#include <iphfsys.hpp>
#include <iphtrace.hpp>

#include <functional>

using namespace prj;

namespace {
using Setting = std::function<IString(const IPHProject &)>;

// Common course of the single-setting queries: check the arguments, find the project, let the
// given function read the value. The result is 0 for a missing argument or an unknown project.
int querySetting(const char *scope, char *projectFile, char **answer, const Setting &setting) {
  IPHTrace trace(scope, 3, kComponent);
  if (projectFile == nullptr || *projectFile == '\0' || answer == nullptr)
    return 0;
  return guarded(trace, scope, kComponent, [&] {
    IPHProject::Ptr project = IPHProject::find(IString(projectFile));
    if (!project)
      return 0;
    *answer = nullptr;
    const IString value = setting(*project);
    // An empty setting still counts as success, with a null answer, so callers have to test the
    // pointer as well as the result. A non-null answer is theirs to free with PrjFreeMemory.
    if (!value.isEmpty())
      *answer = heapCopy(value);
    return 1;
  });
}
} // namespace

extern "C" int PrjQueryMakefile(char *projectFile, char **answer) {
  return querySetting("PrjQueryMakefile(char*,char**)", projectFile, answer,
                      [](const IPHProject &p) { return p.makefile(); });
}

extern "C" int PrjQueryTarget(char *projectFile, char **answer) {
  return querySetting("PrjQueryTarget(char*,char**)", projectFile, answer,
                      [](const IPHProject &p) { return p.target(); });
}

extern "C" int PrjQueryDefaultDir(char *projectFile, char **answer) {
  return querySetting("PrjQueryDefaultDir(char*,char**)", projectFile, answer,
                      [](const IPHProject &p) { return p.defaultDir(); });
}

extern "C" int PrjQueryDirectories(char *projectFile, char **answer) {
  return querySetting("PrjQueryDirectories(char*,char**)", projectFile, answer,
                      [](const IPHProject &p) { return p.dirs(); });
}

extern "C" int PrjListCompileTools(char *projectFile, char **answer) {
  return querySetting("PrjListCompileTools(char*,char**)", projectFile, answer,
                      [](const IPHProject &p) {
                        // A project without a solution is treated as one with an empty tool list,
                        // which gives 1 and a null answer.
                        return p.solution() != nullptr ? p.solution()->compileTools() : IString();
                      });
}

extern "C" int PrjQuerySubProjects(char *projectFile, char **answer) {
  const char *scope = "PrjQuerySubProjects(char*,char**)";
  IPHTrace trace(scope, 3, kComponent);
  if (projectFile == nullptr || *projectFile == '\0' || answer == nullptr)
    return 0;
  *answer = nullptr;
  return guarded(trace, scope, kComponent, [&] {
    IPHProject::Ptr project = IPHProject::find(IString(projectFile));
    // The solution is needed below to resolve the names found, so a project without one gives 0
    // here.
    if (!project || project->solution() == nullptr)
      return 0;
    IString list;
    IPHProjectWalker walker(project);
    // An empty name marks the end of the walk.
    for (IString name = walker.findFirst(); !name.isEmpty(); name = walker.findNext()) {
      const IPHFile file(name, *project->solution());
      // Only files that are projects themselves are kept. A semicolon follows each name, so two
      // subprojects A and B give "A;B;".
      if (IPHFileSystem(file.fullName(), 0).isProject())
        list += file.fullName() + ";";
    }
    walker.findClose();
    *answer = heapCopy(list);
    trace.write("List of subprojects => \"" + list + "\"");
    // No subprojects is a success with an empty text, unlike the null answer of the other queries;
    // 0 here means the copy could not be allocated.
    return *answer != nullptr ? 1 : 0;
  });
}
