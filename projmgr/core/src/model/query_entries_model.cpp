// The project model's answers to the engine's queries: the plain exports of
// the actions and the open project's settings.
#include "query_entries.hpp"

#include "iph_project.hpp"
#include "iph_project_file.hpp"

#include <iexcept.hpp>

namespace {

char *text(const char *value) { return const_cast<char *>(value); }

IPH_ULONG masksEqual(const char *project, const char *types1, const char *types2) {
  return IphMasksEqual(project, types1, types2);
}

IPH_ULONG queryObject(const char *project, const char *types, const char *name, const char *path) {
  return IphQueryObject(project, types, name, path);
}

IPH_ULONG queryTarget(const char *project, const char *projectFile, const char *action,
                      TOOL_INFO *toolInfo, IPH_ULONG optionSize, void **options,
                      IPH_ULONG cmdLineSize, char **cmdLine, IPH_ULONG searchPathSize,
                      char **searchPath, LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                      LIST_OF_DEPEND **depends) {
  return IphQueryTarget(text(project), text(projectFile), text(action), toolInfo, optionSize,
                        options, cmdLineSize, cmdLine, searchPathSize, searchPath, sources, targets,
                        depends);
}

IPH_ULONG terminate(const char *project, const char *action, TOOL_INFO *toolInfo) {
  return IphTerminate(text(project), text(action), toolInfo);
}

void freeMemory(void *block) { IphFreeMemory(block); }

// VALUE of the open project, or empty when the project cannot be had.
template <class Read> IString projectValue(const char *project, Read read) {
  try {
    return read(project);
  } catch (const IException &) {
    return IString();
  }
}

IString fileOptions(const char *project, const char *action) {
  return projectValue(project, [action](const char *name) {
    IString options;
    IPHProject::find(name)->getOptions(action, IPHProject::fileScope, options);
    return options;
  });
}

IString sourceDirectories(const char *project) {
  return projectValue(project, [](const char *name) { return IPHProjectFile(name).source(); });
}

IString target(const char *project) {
  return projectValue(project, [](const char *name) { return IPHProject::find(name)->target(); });
}

IString targetParameters(const char *project) {
  return projectValue(project,
                      [](const char *name) { return IPHProject::find(name)->runOptions(); });
}

} // namespace

const IPHQueryEntries &iphProjectQueryEntries() {
  static const IPHQueryEntries entries{masksEqual,        queryObject, queryTarget,
                                       terminate,         freeMemory,  fileOptions,
                                       sourceDirectories, target,      targetParameters};
  return entries;
}
