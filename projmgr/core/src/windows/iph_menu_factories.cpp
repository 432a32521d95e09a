// The window side's makers of a solution's menu and tool-bar configurations.
#include "iph_menu_cfg.hpp"

#include <iphtrace.hpp>

namespace {
constexpr const char *kMenuFactoriesComponent = "IPHPWin";
} // namespace

// Nothing here keeps or deletes the new object; the returned pointer is the one handle to it.
IPHToolBarCfg *iphCreateToolBarCfg(IPHSolutionConfig &solution) {
  IPHTrace trace("iphCreateToolBarCfg(IPHSolutionConfig&)", 2, kMenuFactoriesComponent);
  return new IPHToolBarCfg(solution);
}

// The constructor reads the solution's option menu list and tool set at once, so both must be in
// place before this call.
IPHOptionMenuCfg *iphCreateOptionMenuCfg(IPHSolutionConfig &solution) {
  IPHTrace trace("iphCreateOptionMenuCfg(IPHSolutionConfig&)", 2, kMenuFactoriesComponent);
  return new IPHOptionMenuCfg(solution);
}

IPHProjectMenuCfg *iphCreateProjectMenuCfg(IPHSolutionConfig &solution) {
  IPHTrace trace("iphCreateProjectMenuCfg(IPHSolutionConfig&)", 2, kMenuFactoriesComponent);
  return new IPHProjectMenuCfg(solution);
}
