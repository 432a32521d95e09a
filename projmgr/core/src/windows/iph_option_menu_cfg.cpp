/*
 * Turns the solution's list of option menu tools into menu items that open a tool's options dialog
 * or its help. The constructor reads the list once and fixes the identifiers; addItems, showHelp
 * and showOptionsDialog then work from entries_ alone. The tools are held by plain pointer and not
 * deleted here, so they must outlive this object.
 */
#include "iph_menu_cfg.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <imenu.hpp>
#include <iphlist.hpp>
#include <iphtrace.hpp>

namespace {
constexpr const char *kOptionMenuCfgComponent = "IPHOptionMenuCfg";
} // namespace

IPHOptionMenuCfg::IPHOptionMenuCfg(IPHSolutionConfig &solution) {
  IPHTrace trace("IPHOptionMenuCfg::IPHOptionMenuCfg(IPHSolutionConfig&)", 2,
                 kOptionMenuCfgComponent);
  IString list = solution.optionMenuTools();
  unsigned long id = firstId;
  // The list holds an action name and its scope for each entry.
  for (IPHUtilStringListCursor cursor(list, ';'); cursor.isValid(); ++id) {
    // Each pass takes two items and one identifier. "build;project;edit;file" gives build firstId
    // as a project tool and edit firstId + 1 as a file tool.
    const IString name = cursor.current();
    if (id > iphLastItemId) {
      // A local flag is enough, because the loop ends here: one message, naming the first tool
      // left out, stands for the rest.
      bool reported = false;
      iphReportLeftOut(reported, name);
      break;
    }
    cursor.setToNext();
    const IString scope = cursor.isValid() ? cursor.current() : IString();
    cursor.setToNext();
    // The range is widened before the tool is looked up, so it also covers the identifiers of
    // unknown tools, which have no entry.
    if (first_ == 0)
      first_ = id;
    last_ = id;
    createOptionMenuDesc(solution, name, scope, id);
  }
}

IPHOptionMenuCfg::~IPHOptionMenuCfg() = default;

void IPHOptionMenuCfg::createOptionMenuDesc(IPHSolutionConfig &solution, const IString &name,
                                            const IString &scope, unsigned long id) {
  IPHTrace trace("IPHOptionMenuCfg::createOptionMenuDesc(IPHSolutionConfig&,const IString&,"
                 "const IString&,unsigned long)",
                 2, kOptionMenuCfgComponent);
  // Anything but "project" counts as a file tool, including a missing scope after the last name.
  const IPHTool::ToolType kind = scope == "project" ? IPHTool::projectTool : IPHTool::fileTool;
  // Without a tool set, tools are treated as unknown: traced, and left off the menu.
  IPHTool *tool = solution.toolSet() ? solution.toolSet()->find(name, kind) : nullptr;
  if (tool == nullptr) {
    trace.write("Option Menu: unknown tool: " + name);
    return;
  }
  entries_.emplace_back(tool, id);
}

void IPHOptionMenuCfg::addItems(IMenu &menu, unsigned long submenuId) const {
  IPHTrace trace("IPHOptionMenuCfg::addItems(IMenu&,unsigned long) const", 2,
                 kOptionMenuCfgComponent);
  // Shows the plain title, without the accelerator that iphMenuItemText would add.
  for (const auto &[tool, id] : entries_)
    menu.addText(id, tool->title().data(), submenuId);
}

bool IPHOptionMenuCfg::showHelp(unsigned long id) const {
  return iphShowHelp(entries_, id, "IPHOptionMenuCfg::showHelp(unsigned long) const",
                     kOptionMenuCfgComponent);
}

void IPHOptionMenuCfg::showOptionsDialog(unsigned long id, IWindow *owner,
                                         IPHProject::Ptr project) const {
  IPHTrace trace(
      "IPHOptionMenuCfg::showOptionsDialog(unsigned long,IWindow*,IPHProject::Ptr) const", 2,
      kOptionMenuCfgComponent);
  // An identifier without an entry, such as one used up by an unknown tool, opens nothing.
  for (const auto &[tool, entryId] : entries_) {
    if (entryId != id)
      continue;
    tool->showOptionsDialog(owner, project);
    return;
  }
}
