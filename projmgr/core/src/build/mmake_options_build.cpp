// IPHMMakeOptionsMgr: DezoViru options of a project, taken from its build
// options, and the DezoViru program's run for a build.
#include "iph_action_environment.hpp"
#include "iph_build_options.hpp"
#include "mmake_options.hpp"

#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

namespace {
constexpr const char *optionsBuildNormal = "Build normal";
constexpr const char *ownToolName = "IPHMMake";
} // namespace

IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IString &file) : options(null()) {
  IPHTrace trace("IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IString&)", 2, "");
  project = IPHProject::find(file);
  hasProject = 1;
  projectFile = project->projectFile();
  toolName = ownToolName;
  get();
}

IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IString &file, const IPHMMakeOptions &given)
    : options(null()) {
  IPHTrace trace("IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IString&,const IPHMMakeOptions&)", 2,
                 "");
  project = IPHProject::find(file);
  hasProject = 1;
  projectFile = project->projectFile();
  toolName = ownToolName;
  options = copyOptions(given);
}

IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IPHBuildOptions &build) : options(null()) {
  IPHTrace trace("IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IPHBuildOptions&)", 2, "");
  options = copyOptions(build);
}

IPHMMakeOptions IPHMMakeOptionsMgr::copyOptions(const IPHBuildOptions &build) {
  IPHTrace trace("IPHMMakeOptionsMgr::copyOptions(const IPHBuildOptions&)", 2, "");
  IPHMMakeOptions shared = null();
  shared.actionCount = build.actionCount;
  shared.actionNames = build.actions;
  shared.genMakeFile = build.genMakeFile;
  shared.genForce = build.genForce;
  shared.genDepFile = build.genDepFile;
  shared.depFileExt = build.depFileExtension;
  shared.genScript = build.genScript;
  shared.prompt = build.prompt;
  shared.display = build.display;
  return copyOptions(shared);
}

IPHMMakeOptions IPHMMakeOptionsMgr::get() {
  IPHTrace trace("IPHMMakeOptionsMgr::get()", 2, "");
  IPHMMakeOptions fresh = null();
  if (hasProject != 0) {
    IPHBuildOptionsMgr build(projectFile, optionsBuildNormal, 0);
    fresh = copyOptions(build.options());
    if (fresh.genMakeFile == IPHOptionOff && fresh.genDepFile == IPHOptionOff)
      fresh.genMakeFile = IPHOptionOn;
  } else {
    fresh = copyOptions(defaults());
  }
  freeOptions(options);
  options = fresh;
  return options;
}

void IPHMMakeOptionsMgr::dezoviru(const IString &project, IPH_BOOLEAN noWait) const {
  IPHTrace trace("IPHMMakeOptionsMgr::dezoviru(const IString&,IPH_BOOLEAN) const", 2, "");
  // A switch that is not given counts as set.
  if (options.genMakeFile == IPHOptionOff && options.genDepFile == IPHOptionOff)
    return;
  constexpr int otherFailure = 31;
  int rc = 0;
  try {
    // Waited for, the generator runs in the build's group, and a signal to the build reaches it.
    rc = noWait != 0 ? IphSystem(project, dezoviruCommand(project, 0), noWait)
                     : IphSystemInGroup(project, dezoviruCommand(project, 0), nullptr);
  } catch (const IException &error) {
    trace.write(error.text());
    rc = error.errorId() != 0 ? static_cast<int>(error.errorId()) : otherFailure;
  } catch (...) {
    trace.write(IPHMessageText(10022).data());
    rc = otherFailure;
  }
  if (rc == 0)
    return;
  const IString code(rc);
  ITHROW(IAccessError(IPHMessageText(17393, code.data()).data(), 0));
}
