// IPHMMakeOptionsMgr: DezoViru options taken from build options, and the
// DezoViru program's run for a build.
#include "iphbldopt.hpp"
#include "iphenv.hpp"
#include "iphmmopt.hpp"

#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

// The build's values are gathered in a structure that starts from null(), so fields not named here
// keep what null() gives them. The member takes its values through copyOptions, not by plain
// assignment.
IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IPHBuildOptions &build) : options(null()) {
  IPHTrace trace("IPHMMakeOptionsMgr::IPHMMakeOptionsMgr(const IPHBuildOptions&)", 2, "");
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
  options = copyOptions(shared);
}

// Starts the program when a make file or a dependency file is wanted, and otherwise returns
// without running anything.
void IPHMMakeOptionsMgr::dezoviru(const IString &project, IPH_BOOLEAN noWait) const {
  IPHTrace trace("IPHMMakeOptionsMgr::dezoviru(const IString&,IPH_BOOLEAN) const", 2, "");
  if (options.genMakeFile != IPHOptionOn && options.genDepFile != IPHOptionOn)
    return;
  const int rc = IphSystem(project, dezoviruCommand(project, 0), noWait);
  if (rc == 0)
    return;
  // A non-zero return code is put into the message text and reaches the caller as an IAccessError.
  const IString code(rc);
  ITHROW(IAccessError(IPHMessageText(17393, code.data()).data(), 0));
}
