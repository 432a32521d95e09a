#include "iph_menu_cfg.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphlist.hpp>
#include <iphtrace.hpp>

#include <algorithm>

namespace {
constexpr const char *kCorvaneMenuCfgComponent = "IPHCorvaneMenuCfg";
} // namespace

IPHCorvaneMenuCfg::IPHCorvaneMenuCfg(IPHSolutionConfig *solution) : solution_(solution) {
  IPHTrace trace("IPHCorvaneMenuCfg::IPHCorvaneMenuCfg(IPHSolutionConfig*)", 2,
                 kCorvaneMenuCfgComponent);
  if (solution == nullptr || solution->open() != 1)
    return;
  try {
    loadTools("ProjectMenu::Item", IPHTool::projectTool);
    loadTools("CorvaneMenu::Item", IPHTool::fileTool);
  } catch (const IException &exception) {
    trace.write(exception);
  }
  solution->close();
}

IPHCorvaneMenuCfg::~IPHCorvaneMenuCfg() = default;

void IPHCorvaneMenuCfg::loadTools(const IString &prefix, IPHTool::ToolType kind) {
  IPHTrace trace("IPHCorvaneMenuCfg::loadTools(const IString&,IPHTool::ToolType)", 2,
                 kCorvaneMenuCfgComponent);
  if (solution_->toolSet() == nullptr)
    return;
  IString sections = solution_->query(nullptr);
  for (IPHUtilStringListCursor cursor(sections, '\0'); cursor.isValid(); cursor.setToNext()) {
    const IString section = cursor.current();
    if (!section.startsWith(prefix.data()))
      continue;
    const IString name = solution_->read(section.data(), "tool");
    IPHTool *tool = solution_->toolSet()->find(name, kind);
    if (tool == nullptr) {
      trace.write("Corvane Menu: unknown tool: " + name);
      continue;
    }
    // A set: each action once.
    if (std::find(entries_.begin(), entries_.end(), tool) == entries_.end())
      entries_.push_back(tool);
  }
}

void IPHCorvaneMenuCfg::delTool(const IString &name) {
  IPHTrace trace("IPHCorvaneMenuCfg::delTool(const IString&)", 2, kCorvaneMenuCfgComponent);
  std::erase_if(entries_, [&name](const IPHTool *tool) { return tool->name() == name; });
}

std::ofstream &writeConfig(std::ofstream &out, const IPHCorvaneMenuCfg &menu) {
  const IString projectMenu =
      menu.solution() != nullptr ? menu.solution()->projectMenuTools() : IString();
  const std::string listed(projectMenu.data(), projectMenu.length());
  unsigned number = 0;
  for (const IPHTool *tool : menu.entries()) {
    // A textual search: a name within a longer listed name counts as listed.
    const bool inProjectMenu = listed.find(tool->name().data()) != std::string::npos;
    if (inProjectMenu && tool->type() != IPHTool::fileTool)
      continue;
    iphWriteSection(out, "CorvaneMenu::Item" + IString(++number));
    // Escaped as every value, so that the name reads back unchanged.
    iphWriteKey(out, "tool", tool->name());
  }
  return out;
}
