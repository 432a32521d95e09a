// Menu configurations of a solution until the windows land: the factories
// count their calls; the Corvane menu reads and writes its sections.
#include "iph_interim.hpp"
#include "iphmenucfg.hpp"
#include "iphsoln.hpp"
#include "iphtool.hpp"

#include <iphlist.hpp>
#include <iphtrace.hpp>

#include <algorithm>

namespace {
constexpr const char *kComponent = "IPHPWin";

class InterimToolBarCfg : public IPHToolBarCfg {};
class InterimOptionMenuCfg : public IPHOptionMenuCfg {};

// The project menu: the names of the solution's project-menu actions.
class InterimProjectMenuCfg : public IPHProjectMenuCfg {
public:
  // The names are copied out once, so a later change to the solution's list does not show here.
  explicit InterimProjectMenuCfg(const IPHSolutionConfig &solution) {
    IString tools = solution.projectMenuTools();
    for (IPHUtilStringListCursor cursor(tools, ';'); cursor.isValid(); cursor.setToNext())
      names_.push_back(cursor.current());
  }
  // Drops the first entry of that name; a name that is not in the list changes nothing.
  void delTool(const IString &name) override {
    auto found = std::find(names_.begin(), names_.end(), name);
    if (found != names_.end())
      names_.erase(found);
  }

private:
  std::vector<IString> names_;
};
} // namespace

IPHInterimCounts &iphInterimCounts() {
  static IPHInterimCounts counts;
  return counts;
}

IPHToolBarCfg *iphCreateToolBarCfg(IPHSolutionConfig &) {
  IPHTrace trace("iphCreateToolBarCfg(IPHSolutionConfig&)", 2, kComponent);
  ++iphInterimCounts().toolBarCfgs;
  return new InterimToolBarCfg;
}

IPHOptionMenuCfg *iphCreateOptionMenuCfg(IPHSolutionConfig &) {
  IPHTrace trace("iphCreateOptionMenuCfg(IPHSolutionConfig&)", 2, kComponent);
  ++iphInterimCounts().optionMenuCfgs;
  return new InterimOptionMenuCfg;
}

IPHProjectMenuCfg *iphCreateProjectMenuCfg(IPHSolutionConfig &solution) {
  IPHTrace trace("iphCreateProjectMenuCfg(IPHSolutionConfig&)", 2, kComponent);
  ++iphInterimCounts().projectMenuCfgs;
  return new InterimProjectMenuCfg(solution);
}

IPHCorvaneMenuCfg::IPHCorvaneMenuCfg(IPHSolutionConfig *solution) : solution_(solution) {
  IPHTrace trace("IPHCorvaneMenuCfg::IPHCorvaneMenuCfg(IPHSolutionConfig*)", 2, kComponent);
  // A solution that did not open is left without close(), which pairs only with an open() that
  // returned 1.
  if (solution == nullptr || solution->toolSet() == nullptr || solution->open() != 1)
    return;
  // Exceptions end inside this function, so close() below still runs and the entries found so far
  // stay.
  try {
    const IString sections = solution->query(nullptr);
    const struct {
      const char *prefix;
      IPHTool::ToolType type;
    } kinds[] = {{"ProjectMenu::Item", IPHTool::projectTool},
                 {"CorvaneMenu::Item", IPHTool::fileTool}};
    // Project tools are gathered first, so they precede the file tools in entries_ whatever the
    // order of the sections.
    for (const auto &kind : kinds) {
      IString names = sections;
      for (IPHUtilStringListCursor cursor(names, '\0'); cursor.isValid(); cursor.setToNext()) {
        const IString section = cursor.current();
        if (!section.startsWith(kind.prefix))
          continue;
        const IString tool = solution->read(section.data(), "tool");
        // The entry is the tool set's own pointer, not a copy. A name the set does not know is
        // traced and left out, so entries_ holds no null.
        if (IPHTool *found = solution->toolSet()->find(tool, kind.type); found != nullptr)
          entries_.push_back(found);
        else
          trace.write("Corvane Menu: unknown tool: " + tool);
      }
    }
  } catch (const IException &exception) {
    trace.write(exception);
  }
  solution->close();
}

// Reads the name through each stored pointer, so it must run before the tool set erases the tool
// itself.
void IPHCorvaneMenuCfg::delTool(const IString &name) {
  std::erase_if(entries_, [&name](const IPHTool *tool) { return tool->name() == name; });
}

std::ofstream &writeConfig(std::ofstream &out, const IPHCorvaneMenuCfg &menu) {
  // Without a solution the list is empty, and then no entry is held back below.
  IString projectMenu =
      menu.solution() != nullptr ? menu.solution()->projectMenuTools() : IString();
  const IPHUtilStringListCursor inProjectMenu(projectMenu, ';');
  unsigned number = 0;
  for (const IPHTool *tool : menu.entries()) {
    // A project tool that the project menu already names is not written again; a file tool is
    // written even when its name is in that list.
    if (tool->type() != IPHTool::fileTool && inProjectMenu.contains(tool->name()))
      continue;
    // The number grows only for sections really written, so they stay consecutive: with three
    // entries of which the first is skipped, the other two become Item1 and Item2.
    iphWriteSection(out, "CorvaneMenu::Item" + IString(++number));
    iphWriteKey(out, "tool", tool->name());
  }
  return out;
}
