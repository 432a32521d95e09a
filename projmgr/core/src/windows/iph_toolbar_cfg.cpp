/*
 * Turns the tool bar descriptions of a solution into buttons, in two stages. The first constructor
 * loads the bitmap library and resolves each description to a tool of the solution's tool set. The
 * second copies that result for one project window, creates the buttons and notes the command id
 * each one got. run() later uses these ids to get from a command back to its tool, so it finds
 * nothing in an object built by the first constructor alone. The tools are held as plain pointers
 * into the tool set, which must therefore outlive these objects.
 */
#include "iph_menu_cfg.hpp"
#include "iph_project_window.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <idll.hpp>
#include <iexcept.hpp>
#include <iflyover.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>
#include <itoolbar.hpp>

#include <cctype>

namespace {
constexpr const char *kToolbarCfgComponent = "IPHToolBarCfg";
constexpr unsigned long longHelpText = 55;

// Leading blanks skipped, digits up to the first other character; 0 for none.
unsigned long decimal(const IString &text) {
  // For text without a digit at the first non-blank, and for empty text, where the search gives
  // npos, the loop does not run and 0 remains. " 12a" gives 12.
  const std::string &s = text.str();
  size_t at = s.find_first_not_of(' ');
  unsigned long value = 0;
  // The cast matters because isdigit is undefined for negative char values.
  for (; at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])); ++at)
    value = value * 10 + static_cast<unsigned long>(s[at] - '0');
  return value;
}
} // namespace

IString getDllName(IPHSolutionConfig &solution) { return solution.toolBarResourceDll(); }

IPHToolBarCfg::IPHToolBarCfg(IPHSolutionConfig &solution) {
  IPHTrace trace("IPHToolBarCfg::IPHToolBarCfg(IPHSolutionConfig&)", 2, kToolbarCfgComponent);
  const IString library = getDllName(solution);
  try {
    if (library.length() > 0)
      bitmaps_ = std::make_shared<IDynamicLinkLibrary>(library.data());
  } catch (const IException &exception) {
    // The buttons then show no bitmaps.
    trace.write(exception);
  }
  // Runs even when the library failed to load, so a missing DLL costs the bitmaps but not the
  // buttons.
  for (const ToolBarDesc &desc : solution.getToolBarDesc())
    createToolBarDesc(solution, desc);
}

// The library is shared with the source object and stays loaded until the last holder is gone. The
// command ids set by addItems() go into this object's own tools_, so each window has its own.
IPHToolBarCfg::IPHToolBarCfg(const IPHToolBarCfg &solutionCfg, IPHProjectWindow &window,
                             IToolBar &toolBar, IFlyOverHelpHandler &flyOver)
    : bitmaps_(solutionCfg.bitmaps_), tools_(solutionCfg.tools_) {
  IPHTrace trace("IPHToolBarCfg::IPHToolBarCfg(const IPHToolBarCfg&,IPHProjectWindow&,IToolBar&,"
                 "IFlyOverHelpHandler&)",
                 2, kToolbarCfgComponent);
  addItems(window, toolBar, flyOver);
}

IPHToolBarCfg::~IPHToolBarCfg() = default;

void IPHToolBarCfg::createToolBarDesc(IPHSolutionConfig &solution, const ToolBarDesc &desc) {
  IPHTrace trace("IPHToolBarCfg::createToolBarDesc(IPHSolutionConfig&,const ToolBarDesc&)", 2,
                 kToolbarCfgComponent);
  // Any scope text other than "project" is looked up as a file tool.
  const IPHTool::ToolType kind = desc.scope == "project" ? IPHTool::projectTool : IPHTool::fileTool;
  // A solution without a tool set is treated like an unknown tool: the description is traced and
  // skipped.
  IPHTool *tool = solution.toolSet() ? solution.toolSet()->find(desc.tool, kind) : nullptr;
  if (tool == nullptr) {
    trace.write("SolutionCfg: ToolBar: unknown tool: " + desc.tool);
    return;
  }
  ToolDesc button;
  button.tool = tool;
  // An id without leading digits becomes 0, which addItems() takes as "no bitmap".
  button.bitmapId = decimal(desc.id);
  button.text = desc.iconTitle.length() > 0 ? desc.iconTitle : tool->title();
  button.hoverText = desc.hoverText.length() > 0 ? desc.hoverText : tool->title();
  tools_.push_back(button);
}

void IPHToolBarCfg::addItems(IPHProjectWindow &window, IToolBar &toolBar,
                             IFlyOverHelpHandler &flyOver) {
  IPHTrace trace("IPHToolBarCfg::addItems(IPHProjectWindow&,IToolBar&,IFlyOverHelpHandler&)", 2,
                 kToolbarCfgComponent);
  const bool dbcs = IphIsDBCS() != 0;
  bool leftOutReported = false;
  window.fitButtonIds(tools_.size());
  for (ToolDesc &desc : tools_) {
    const unsigned long id = window.nextButtonId();
    // A tool that gets no id in range has no button, and its commandId is not set here. The loop
    // goes on with the next tool.
    if (id > IPHProjectWindow::lastButtonId) {
      iphReportLeftOut(leftOutReported, desc.tool->title());
      continue;
    }
    // The tool bar owns its buttons.
    auto *button = new IToolBarButton(id, &toolBar, 0);
    toolBar.addAsLast(button);
    if (dbcs)
      button->setFont(IFont("MINCHO", 8));
    if (desc.bitmapId != 0 && bitmaps_)
      button->setBitmap(desc.bitmapId, *bitmaps_);
    button->setText(desc.text.data());
    flyOver.setHelpText(id, desc.hoverText.data(),
                        IPHMessageText(longHelpText, desc.hoverText.data()).data());
    desc.commandId = id;
    last_ = id;
    // 0 marks first_ as not yet set, so it keeps the id of the first button made, while last_
    // moves on with each one.
    if (first_ == 0)
      first_ = id;
  }
}

void IPHToolBarCfg::run(unsigned long id, const IPHProjectWindow &, const IPHProject::Ptr &project,
                        const IString &directory) {
  IPHTrace trace("IPHToolBarCfg::run(unsigned long,const IPHProjectWindow&,const "
                 "IPHProject::Ptr&,const IString&)",
                 2, kToolbarCfgComponent);
  // The type check is what makes the static_cast valid. The button of a file tool matches no
  // branch here and nothing is run.
  for (const ToolDesc &desc : tools_)
    if (desc.commandId == id && desc.tool->type() == IPHTool::projectTool)
      static_cast<IPHProjectTool *>(desc.tool)->run(project, directory);
}
