// The build driver: validates a project tree, then builds every project of
// it, sub-projects first, by running DezoViru and the make command.
#pragma once

#include "iph_build_options.hpp"
#include "iph_project_file.hpp"

#include <iphtypes.hpp>

#include <iseq.hpp>
#include <istring.hpp>

#include <memory>

class IPHFileSystem;

enum IPHBuildPhase { IPHValidatePhase = 0, IPHBuildPhaseBuild = 1 };

// One project met during a walk. Copies share the project file and the
// options manager; the last copy gone closes them.
struct IPHMasterProjectEntry {
  IString name; // upper case
  std::shared_ptr<IPHProjectFile> projectFile;
  std::shared_ptr<IPHBuildOptionsMgr> optionsMgr;
  IPH_BOOLEAN topLevel = 0;

  bool operator==(const IPHMasterProjectEntry &other) const { return name == other.name; }
};

// The projects of the running build request, most recently met first.
extern IEqualitySequence<IPHMasterProjectEntry> masterProjectList;

// The build program's entry: 0, or the code of the first failure.
extern "C" int IPHBuild(const char *projectName, const char *actionName, IPHBuildOptions options);

int IPHBuildValidate(const char *projectName, const char *actionName, IPHBuildOptions &options,
                     IPHFileSystem &projectFile);
int doTreeWalk(const char *projectName, const char *actionName, IPHBuildOptions options,
               IPHBuildPhase phase, IPH_BOOLEAN topLevel);
int doValidation(IPHProjectFile &project, const IPHBuildOptions &options, const IPH_BOOLEAN &seen);
int doBuild(IPHProjectFile &project, const IPHBuildOptionsMgr &manager,
            const IPHBuildOptions &options, const IPH_BOOLEAN &seen);
