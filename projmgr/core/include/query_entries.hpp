// The engine's way to the project and to the options-library queries of its
// solution. The engine calls them through this table so that tests can put
// their own answers in place; while no table is registered the project model
// answers. An entry a registered table leaves null answers 31 (the request
// failed), frees a block with free() or gives an empty value.
#pragma once

#include <iph_plain_exports.hpp>
#include <iphmeta.hpp>
#include <iphtypes.hpp>

#include <istring.hpp>

struct IPHQueryEntries {
  // 0 when the type lists share a mask, 1 when not, 87/31 on failure.
  IPH_ULONG (*masksEqual)(const char *project, const char *types1, const char *types2);
  // 0 when PATH followed by NAME matches one of TYPES, 1 when not, 87/31.
  IPH_ULONG(*queryObject)
  (const char *project, const char *types, const char *name, const char *path);
  // The action's command line, search path, targets and dependencies for
  // SOURCES. On success *CMDLINE points to one result block (freed with
  // freeMemory) that the other answers point into.
  IPH_ULONG(*queryTarget)
  (const char *project, const char *projectFile, const char *action, TOOL_INFO *toolInfo,
   IPH_ULONG optionSize, void **options, IPH_ULONG cmdLineSize, char **cmdLine,
   IPH_ULONG searchPathSize, char **searchPath, LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
   LIST_OF_DEPEND **depends);
  IPH_ULONG (*terminate)(const char *project, const char *action, TOOL_INFO *toolInfo);
  void (*freeMemory)(void *block);
  // The project's stored file-scope options of ACTION, its source directory
  // list, target and target parameters.
  IString (*fileOptions)(const char *project, const char *action);
  IString (*sourceDirectories)(const char *project);
  IString (*target)(const char *project);
  IString (*targetParameters)(const char *project);
};

// Installs ENTRIES (kept by pointer); null gives the project model's back.
void iphRegisterQueryEntries(const IPHQueryEntries *entries);
// The project model's answers: the plain exports and the open project.
const IPHQueryEntries &iphProjectQueryEntries();

namespace iphqry {
IPH_ULONG masksEqual(const char *project, const char *types1, const char *types2);
IPH_ULONG queryObject(const char *project, const char *types, const char *name, const char *path);
IPH_ULONG queryTarget(const char *project, const char *projectFile, const char *action,
                      TOOL_INFO *toolInfo, IPH_ULONG optionSize, void **options,
                      IPH_ULONG cmdLineSize, char **cmdLine, IPH_ULONG searchPathSize,
                      char **searchPath, LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                      LIST_OF_DEPEND **depends);
IPH_ULONG terminate(const char *project, const char *action, TOOL_INFO *toolInfo);
void freeMemory(void *block);
IString fileOptions(const char *project, const char *action);
IString sourceDirectories(const char *project);
IString target(const char *project);
IString targetParameters(const char *project);
} // namespace iphqry
