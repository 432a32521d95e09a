// A solution configuration: one .slx file in memory, found along CONFIG_PATH
// and shared by every project of the process that names it.
#pragma once

#include "iphprjio.hpp"

#include <istring.hpp>

#include <fstream>
#include <memory>
#include <vector>

// Holds the contents of one solution file: plain values as strings and flags, the larger parts
// such as actions, types and menus as objects it owns. Because the class is itself derived from
// the file reader, parts and tool-bar entries are read through the solution they belong to. Many
// getters hand out references or plain pointers into the object, so these are valid only as long
// as it lives. The inline setters change memory alone; writing the file is a separate call.
class IPHCorvaneConfig;
class IPHCorvaneMenuCfg;
class IPHIcons;
class IPHOptionMenuCfg;
class IPHProject;
class IPHProjectMenuCfg;
class IPHSolutionConfig;
class IPHTool;
class IPHToolBarCfg;
class IPHToolSet;
class IPHToolsSetupWindow;
class IPHTypes;

// One tool-bar button.
struct ToolBarDesc {
  ToolBarDesc() = default;
  // In tool(tool) the outer name is the member and the inner one the parameter. The other four
  // strings stay empty.
  explicit ToolBarDesc(const IString &tool) : tool(tool) {}
  // Reads a ToolBar::Item section through SOLUTION's open file.
  ToolBarDesc(IPHSolutionConfig &solution, const IString &section);

  IString tool;
  IString id;
  IString scope;
  IString iconTitle;
  IString hoverText;
};

class IPHSolutionConfig : public IPHProjectIO {
public:
  IPHSolutionConfig(IString file, int load);
  IPHSolutionConfig(IString file, IString name, IString version);
  // The owned parts are unique_ptr to classes only declared above, so the constructors and this
  // destructor must be defined where those classes are complete.
  ~IPHSolutionConfig();

  void load();
  static IPHSolutionConfig *find(const IString &file);
  static IPHSolutionConfig *refresh(const IString &file);
  static IString resolveConfigFileName(const IString &name);

  IPHToolBarCfg *getToolBarCfg() const;
  IPHOptionMenuCfg *getOptionMenuCfg() const;
  IPHProjectMenuCfg *getProjectMenuCfg() const;
  std::vector<IString> &getPredefinedFilters() const;
  // Hands out the vector itself even from a const object, so callers can edit entries in place.
  // Adding or deleting entries can move them, so keep no pointer or reference to an entry across
  // such a call.
  std::vector<ToolBarDesc> &getToolBarDesc() const { return self().toolBarDescs_; }

  void addToolBarDesc(const IPHTool &tool);
  void delToolBarDesc(const IString &tool);
  void deleteTool(const IString &tool);
  // Starts the solution's CreateProject action; STARTED, when given, receives the handle of its
  // process, which the caller closes.
  void runCreateProject(void **started = nullptr) const;
  void debug() const;
  static void debugAll();

  void writeConfigFile();
  void writeConfigTrailer(std::ofstream &out);

  const IString &fileName() const { return fileName_; }
  const IString &name() const { return name_; }
  const IString &version() const { return version_; }
  const IString &compileTools() const { return compileTools_; }
  const IString &howDoIHelp() const { return howDoIHelp_; }
  const IString &helpFile() const { return helpFile_; }
  // The solution keeps ownership, so callers must not delete the result; it is null while the part
  // has not been made.
  IPHToolSet *toolSet() const { return toolSet_.get(); }
  IPHTypes *types() const { return types_.get(); }
  bool usesBuildKenning() const { return usesBuildKenning_; }
  bool loaded() const { return loaded_; }
  IPHCorvaneMenuCfg *corvaneMenuCfg() const { return corvaneMenuCfg_.get(); }
  IPHIcons *icons() const { return icons_.get(); }
  const IString &projectMenuTools() const { return projectMenuTools_; }
  const IString &optionMenuTools() const { return optionMenuTools_; }
  const IString &toolBarResourceDll() const { return toolBarResourceDll_; }
  IPHCorvaneConfig *corvaneConfig() const { return corvaneConfig_.get(); }
  IPHProject *currentProject() const { return currentProject_; }
  void setCurrentProject(IPHProject *project) { currentProject_ = project; }
  IPHToolsSetupWindow *setupWindow() const { return setupWindow_; }
  void setSetupWindow(IPHToolsSetupWindow *window) { setupWindow_ = window; }

  // Setters for the tools set-up window.
  void setName(const IString &name) { name_ = name; }
  void setVersion(const IString &version) { version_ = version; }
  void setCompileTools(const IString &tools) { compileTools_ = tools; }
  void setHowDoIHelp(const IString &file) { howDoIHelp_ = file; }
  void setHelpFile(const IString &file) { helpFile_ = file; }
  void setUsesBuildKenning(bool on) { usesBuildKenning_ = on; }
  void setProjectMenuTools(const IString &tools) { projectMenuTools_ = tools; }
  void setOptionMenuTools(const IString &tools) { optionMenuTools_ = tools; }
  void setToolBarResourceDll(const IString &name) { toolBarResourceDll_ = name; }

  // The table of loaded solutions (in table order).
  static std::vector<IPHSolutionConfig *> loadedSolutions();

private:
  // Drops const so that const getters can hand out changeable members. This is valid as long as
  // the solution was not itself created as a const object.
  IPHSolutionConfig &self() const { return const_cast<IPHSolutionConfig &>(*this); }
  void readFilters();
  void readParts();

  IString fileName_;
  IString name_, version_;
  IString compileTools_;
  IString howDoIHelp_, helpFile_;
  std::unique_ptr<IPHToolSet> toolSet_;
  std::unique_ptr<IPHTypes> types_;
  // Mutable, like the next two parts and the filter list, so that const member functions may set
  // it.
  mutable std::unique_ptr<IPHToolBarCfg> toolBarCfg_;
  mutable std::unique_ptr<IPHOptionMenuCfg> optionMenuCfg_;
  mutable std::unique_ptr<IPHProjectMenuCfg> projectMenuCfg_;
  bool usesBuildKenning_ = false;
  mutable std::vector<IString> predefinedFilters_;
  bool loaded_ = false;
  std::unique_ptr<IPHCorvaneMenuCfg> corvaneMenuCfg_;
  std::unique_ptr<IPHIcons> icons_;
  IString projectMenuTools_;
  IString optionMenuTools_;
  std::vector<ToolBarDesc> toolBarDescs_;
  IString toolBarResourceDll_;
  std::unique_ptr<IPHCorvaneConfig> corvaneConfig_;
  // A raw pointer, unlike the parts above: destroying this member does not delete the project, and
  // null means that none is set.
  IPHProject *currentProject_ = nullptr;
  IPHToolsSetupWindow *setupWindow_ = nullptr;
};

// Writes one ToolBar::Item section per entry, numbered from 1.
std::ofstream &writeConfig(std::ofstream &out, const std::vector<ToolBarDesc> &descs);
