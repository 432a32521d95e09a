/*
 * Turns the solution's list of project tools into menu items and runs the chosen tool on a
 * project. The constructor gives out the identifiers once, so a submenu filled by addItems and a
 * pop-up filled by addTools use the same ones, and run and showHelp serve both. The tools are held
 * by plain pointer and not deleted here, so they must outlive this object.
 */
#include "iph_menu_cfg.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <idll.hpp>
#include <imenu.hpp>
#include <iphlist.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <algorithm>

namespace {
constexpr const char *kProjectMenuCfgComponent = "IPHProjectMenuCfg";
constexpr unsigned long closeProjectText = 64, closeAllText = 65;
} // namespace

IPHProjectMenuCfg::IPHProjectMenuCfg(IPHSolutionConfig &solution)
    : resources_(std::make_shared<IDynamicLinkLibrary>(resourceFileName())) {
  IPHTrace trace("IPHProjectMenuCfg::IPHProjectMenuCfg(IPHSolutionConfig&)", 2,
                 kProjectMenuCfgComponent);
  IString names = solution.projectMenuTools();
  unsigned long id = firstId;
  // An unknown action keeps its identifier, so later entries do not move.
  for (IPHUtilStringListCursor cursor(names, ';'); cursor.isValid(); cursor.setToNext(), ++id) {
    // Checked before the name is used, so the last permitted identifier is still given out. The
    // loop ends here, and one message stands for all the remaining names.
    if (id > iphLastItemId) {
      bool reported = false;
      iphReportLeftOut(reported, cursor.current());
      break;
    }
    // For "compile;other;link" with other unknown, the range runs from firstId to firstId + 2,
    // while entries_ holds just the first and the last of them.
    if (first_ == 0)
      first_ = id;
    last_ = id;
    createProjectMenuDesc(solution, cursor.current(), id);
  }
}

IPHProjectMenuCfg::~IPHProjectMenuCfg() = default;

void IPHProjectMenuCfg::createProjectMenuDesc(IPHSolutionConfig &solution, const IString &name,
                                              unsigned long id) {
  IPHTrace trace("IPHProjectMenuCfg::createProjectMenuDesc(IPHSolutionConfig&,const IString&,"
                 "unsigned long)",
                 2, kProjectMenuCfgComponent);
  // Asking for projectTool matters beyond the search: run later casts the entries to
  // IPHProjectTool on the strength of it.
  IPHTool *tool =
      solution.toolSet() ? solution.toolSet()->find(name, IPHTool::projectTool) : nullptr;
  if (tool == nullptr) {
    trace.write("Project Menu: unknown tool: " + name);
    return;
  }
  entries_.emplace_back(tool, id);
}

void IPHProjectMenuCfg::addItems(IMenu &menu, unsigned long submenuId) const {
  IPHTrace trace("IPHProjectMenuCfg::addItems(IMenu&,unsigned long) const", 2,
                 kProjectMenuCfgComponent);
  // The leading separator depends on there being tools; the one before the close items does not.
  // An empty list therefore gives one separator, not two in a row.
  if (!entries_.empty())
    menu.addSeparator(submenuId);
  for (const auto &[tool, id] : entries_)
    menu.addText(id, iphMenuItemText(*tool, *resources_).data(), submenuId);
  menu.addSeparator(submenuId);
  menu.addText(closeProjectId, resources_->loadString(closeProjectText).data(), submenuId);
  menu.addText(closeAllId, resources_->loadString(closeAllText).data(), submenuId);
}

void IPHProjectMenuCfg::addTools(IMenu *menu) {
  IPHTrace trace("IPHProjectMenuCfg::addTools(IMenu*)", 2, kProjectMenuCfgComponent);
  // Unlike addItems, this adds neither separators nor close items, and puts the tools on the menu
  // itself instead of a submenu.
  for (const auto &[tool, id] : entries_)
    menu->addText(id, iphMenuItemText(*tool, *resources_).data());
}

bool IPHProjectMenuCfg::showHelp(unsigned long id) {
  return iphShowHelp(entries_, id, "IPHProjectMenuCfg::showHelp(unsigned long)",
                     kProjectMenuCfgComponent);
}

void IPHProjectMenuCfg::run(unsigned long id, const IPHProjectWindow &,
                            const IPHProject::Ptr &project, const IString &directory) const {
  IPHTrace trace("IPHProjectMenuCfg::run(unsigned long,const IPHProjectWindow&,"
                 "const IPHProject::Ptr&,const IString&) const",
                 2, kProjectMenuCfgComponent);
  // An identifier without an entry, such as that of an unknown or deleted tool, is passed over
  // without a trace.
  for (const auto &[tool, entryId] : entries_)
    if (entryId == id)
      static_cast<IPHProjectTool *>(tool)->run(project, directory);
}

// Removes the first entry of that name and does nothing if there is none. The remaining entries
// keep their identifiers, so menus already built still run the right tools. The item stays on such
// a menu but no longer runs anything; menus filled later leave it out. The tool itself is not
// deleted.
void IPHProjectMenuCfg::delTool(const IString &name) {
  IPHTrace trace("IPHProjectMenuCfg::delTool(const IString&)", 2, kProjectMenuCfgComponent);
  auto found = std::find_if(entries_.begin(), entries_.end(), [&name](const IPHMenuEntry &entry) {
    return entry.first->name() == name;
  });
  if (found != entries_.end())
    entries_.erase(found);
}
