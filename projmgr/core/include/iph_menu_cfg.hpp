// Menu and tool-bar configurations of a solution and of a project window:
// the project menu (from 20400), the options menu (from 20300), the second
// project menu written back as CorvaneMenu::Item sections, the menu of the
// selected files (22000 to 22003, actions from 22004) and the tool bar
// (buttons from the window's counter, 7500 to 19999).
#pragma once

#include "iph_project.hpp"
#include "iph_tool.hpp"

#include <istring.hpp>

#include <fstream>
#include <memory>
#include <utility>
#include <vector>

class IDynamicLinkLibrary;
class IFlyOverHelpHandler;
class IMenu;
class IPHFileSet;
class IPHFileTool;
class IPHProjectWindow;
class IPHSolutionConfig;
class IPoint;
class IPopUpMenu;
class IToolBar;
class IWindow;
struct ToolBarDesc;

// An action of a menu with its item identifier.
using IPHMenuEntry = std::pair<IPHTool *, unsigned long>;

// A menu command arrives with the low 16 bits of its identifier: an item whose identifier would be
// past this is left out, so that no command is taken for another.
constexpr unsigned long iphLastItemId = 65535;
// Tells once, when REPORTED is still false, that the action NAME and those after it are left out
// (message 16424).
void iphReportLeftOut(bool &reported, const IString &name);

// The item text of TOOL: its title, and for an accelerator a tab, string
// 61 of RESOURCES and the accelerator character.
IString iphMenuItemText(const IPHTool &tool, const IDynamicLinkLibrary &resources);
// What TOOL's help command starts: the program and its three arguments
// (empty when missing); empty when the command is blank.
std::vector<IString> iphHelpCommandWords(const IPHTool &tool);
// Starts the help program of the first entry with ID, without waiting;
// false when there is none or it has no help command.
bool iphShowHelp(const std::vector<IPHMenuEntry> &entries, unsigned long id, const char *signature,
                 const char *component);

class IPHProjectMenuCfg {
public:
  static constexpr unsigned long firstId = 20400;
  static constexpr unsigned long closeProjectId = 20059;
  static constexpr unsigned long closeAllId = 20060;

  explicit IPHProjectMenuCfg(IPHSolutionConfig &solution);
  IPHProjectMenuCfg(const IPHProjectMenuCfg &) = default;
  virtual ~IPHProjectMenuCfg();

  void createProjectMenuDesc(IPHSolutionConfig &solution, const IString &name, unsigned long id);
  // Fills submenu SUBMENUID of MENU: the entries between separators, then
  // the close items.
  void addItems(IMenu &menu, unsigned long submenuId) const;
  // The entries at the end of MENU's top level.
  void addTools(IMenu *menu);
  bool showHelp(unsigned long id);
  void run(unsigned long id, const IPHProjectWindow &window, const IPHProject::Ptr &project,
           const IString &directory) const;
  // Removes the first entry of the action NAME.
  void delTool(const IString &name);
  bool inRange(unsigned long id) const { return first_ <= id && id <= last_; }

  unsigned long first() const { return first_; }
  unsigned long last() const { return last_; }
  const std::vector<IPHMenuEntry> &entries() const { return entries_; }

private:
  unsigned long first_ = 0;
  unsigned long last_ = 0;
  std::vector<IPHMenuEntry> entries_;
  std::shared_ptr<IDynamicLinkLibrary> resources_;
};

class IPHOptionMenuCfg {
public:
  static constexpr unsigned long firstId = 20300;

  explicit IPHOptionMenuCfg(IPHSolutionConfig &solution);
  IPHOptionMenuCfg(const IPHOptionMenuCfg &) = default;
  virtual ~IPHOptionMenuCfg();

  void createOptionMenuDesc(IPHSolutionConfig &solution, const IString &name, const IString &scope,
                            unsigned long id);
  void addItems(IMenu &menu, unsigned long submenuId) const;
  bool showHelp(unsigned long id) const;
  // Opens the options dialog of the first entry with ID for PROJECT.
  void showOptionsDialog(unsigned long id, IWindow *owner, IPHProject::Ptr project) const;
  bool inRange(unsigned long id) const { return first_ <= id && id <= last_; }

  unsigned long first() const { return first_; }
  unsigned long last() const { return last_; }
  const std::vector<IPHMenuEntry> &entries() const { return entries_; }

private:
  unsigned long first_ = 0;
  unsigned long last_ = 0;
  std::vector<IPHMenuEntry> entries_;
};

// The actions of the ProjectMenu::Item and CorvaneMenu::Item sections, kept
// to write the CorvaneMenu::Item sections back.
class IPHCorvaneMenuCfg {
public:
  // Reads the menu sections of SOLUTION's file.
  explicit IPHCorvaneMenuCfg(IPHSolutionConfig *solution);
  IPHCorvaneMenuCfg(const IPHCorvaneMenuCfg &) = default;
  virtual ~IPHCorvaneMenuCfg();

  void loadTools(const IString &prefix, IPHTool::ToolType kind);
  // Removes every entry of the action NAME.
  void delTool(const IString &name);
  const std::vector<IPHTool *> &entries() const { return entries_; }
  IPHSolutionConfig *solution() const { return solution_; }

private:
  IPHSolutionConfig *solution_;
  std::vector<IPHTool *> entries_;
};

std::ofstream &writeConfig(std::ofstream &out, const IPHCorvaneMenuCfg &menu);

// The menu of the selected files: rename, copy, move, delete and the
// actions all the files have in common.
class IPHMenuCfg {
public:
  static constexpr unsigned long deleteId = 22000;
  static constexpr unsigned long moveId = 22001;
  static constexpr unsigned long copyId = 22002;
  static constexpr unsigned long renameId = 22003;
  static constexpr unsigned long firstToolId = 22004;

  IPHMenuCfg();
  IPHMenuCfg(const IPHMenuCfg &) = delete;
  IPHMenuCfg &operator=(const IPHMenuCfg &) = delete;
  virtual ~IPHMenuCfg();

  void addFile(const IString &fullName, const IPHSolutionConfig &solution);
  void addFixedItems(IMenu *menu);
  void addTools(IMenu *menu);
  void addTool(IPHFileTool *tool, IMenu *menu);
  bool showHelp(unsigned long id);
  virtual bool inRange(unsigned long id) const;
  // Runs the actions of ID (22004 on) on the files, or the file items
  // (22000 to 22003) with their questions; below 22000 nothing but the
  // trace line "Invalid menu id".
  virtual void run(unsigned long id, const IPHProjectWindow &window, const IPHProject::Ptr &project,
                   const IString &directory);

  unsigned long first() const { return first_; }
  unsigned long last() const { return last_; }
  const std::vector<IPHMenuEntry> &entries() const { return entries_; }
  const IPHFileSet &files() const { return *files_; }

private:
  // Delete, move, copy or rename the files, then refresh WINDOW.
  void runFileItem(unsigned long id, IPHProjectWindow &window, const IPHProject::Ptr &project);

  unsigned long nextId_ = firstToolId;
  bool leftOutReported_ = false;
  unsigned long first_ = 0;
  unsigned long last_ = 0;
  std::unique_ptr<IPHFileSet> files_;
  std::vector<IPHMenuEntry> entries_;
  std::unique_ptr<IDynamicLinkLibrary> resources_;
};

// The pop-up menu over the file container or the window's submenu for the
// selected files; over an empty part of the container, the project menu's
// actions.
class IPHProjPopUpCfg : public IPHMenuCfg {
public:
  static constexpr unsigned long popUpId = 22099;

  IPHProjPopUpCfg(IWindow *owner, bool projectTools, IPHProjectMenuCfg *projectMenu);
  ~IPHProjPopUpCfg() override;

  // Shows the pop-up menu at AT of the owner; false when it had no items.
  bool showMenu(const IPoint &at);
  void configureMenu(IMenu &menu);
  bool inRange(unsigned long id) const override;
  void run(unsigned long id, const IPHProjectWindow &window, const IPHProject::Ptr &project,
           const IString &directory) override;
  bool showHelp(unsigned long id);
  void popup(bool isPopup) { isPopup_ = isPopup; }
  bool isPopup() const { return isPopup_; }
  IPopUpMenu *menu() const { return menu_.get(); }

private:
  IWindow *owner_;
  std::unique_ptr<IPopUpMenu> menu_;
  bool projectTools_;
  IPHProjectMenuCfg *projectMenu_;
  bool isPopup_ = true;
};

class IPHToolBarCfg {
public:
  struct ToolDesc {
    IPHTool *tool = nullptr;
    unsigned long commandId = 0;
    unsigned long bitmapId = 0;
    IString text;
    IString hoverText;
  };

  explicit IPHToolBarCfg(IPHSolutionConfig &solution);
  // A window's copy of the solution's configuration, with its buttons.
  IPHToolBarCfg(const IPHToolBarCfg &solutionCfg, IPHProjectWindow &window, IToolBar &toolBar,
                IFlyOverHelpHandler &flyOver);
  virtual ~IPHToolBarCfg();

  void createToolBarDesc(IPHSolutionConfig &solution, const ToolBarDesc &desc);
  void addItems(IPHProjectWindow &window, IToolBar &toolBar, IFlyOverHelpHandler &flyOver);
  void run(unsigned long id, const IPHProjectWindow &window, const IPHProject::Ptr &project,
           const IString &directory);
  bool inRange(unsigned long id) const { return first_ <= id && id <= last_; }

  unsigned long first() const { return first_; }
  unsigned long last() const { return last_; }
  const std::vector<ToolDesc> &tools() const { return tools_; }

private:
  std::shared_ptr<IDynamicLinkLibrary> bitmaps_;
  unsigned long first_ = 0;
  unsigned long last_ = 0;
  std::vector<ToolDesc> tools_;
};

// The name of SOLUTION's bitmap library (key "resourceDll" of "ToolBar::Data").
IString getDllName(IPHSolutionConfig &solution);

// The caller keeps what these return.
IPHToolBarCfg *iphCreateToolBarCfg(IPHSolutionConfig &solution);
IPHOptionMenuCfg *iphCreateOptionMenuCfg(IPHSolutionConfig &solution);
IPHProjectMenuCfg *iphCreateProjectMenuCfg(IPHSolutionConfig &solution);
