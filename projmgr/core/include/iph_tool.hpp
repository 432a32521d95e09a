// The actions of a solution: file actions and project actions, their
// collections as read from and written to the solution file, the action set
// and subsets.
#pragma once

#include "iph_project.hpp"

#include <iphtypes.hpp>

#include <istring.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

class IDynamicLinkLibrary;
class IWindow;
struct LIST_OF_SOURCE;
class IPHFile;
class IPHFileSet;
class IPHProjectIO;
class IPHSolutionConfig;
class IPHType;
class IPHTypes;

class IPHTool {
public:
  enum ToolType : uint8_t { fileTool = 0, projectTool = 1 };
  // Run mode 1 has no name: no loader makes it; any non-zero mode runs in a window.
  enum RunMode : uint8_t { monitored = 0, window = 2 };
  // How run starts the program: 0 to 2 through a command processor, else directly.
  enum ExecuteStartup : uint8_t {};

  // File-scoped, blank accelerator, monitored, environment and foreground off.
  explicit IPHTool(const IString &name);
  // Takes its id first, then loads the options library when one is named.
  IPHTool(const IString &name, const IString &title, const IString &program, ToolType type,
          IPH_CHAR accelerator, RunMode runMode, const IString &helpCmd, const IString &topic,
          const IString &parm, const IString &optionsDll, const IString &entryPoint,
          IPH_BOOLEAN foreground, const IString &target, IPH_BOOLEAN setenv);
  // Keeps the id; loads the options library once more for the copy.
  IPHTool(const IPHTool &other);
  IPHTool &operator=(const IPHTool &) = delete;
  // Unloads what this object loaded.
  ~IPHTool();

  static IPH_ULONG nextId();
  // The next action made takes id 1.
  static void resetIdCounter();

  void addType(IPHType *type);
  // A project action supports everything; a file action what a linked type matches.
  bool supports(const IPHFile &file) const;
  bool supports(const IPHFileSet &files) const;
  bool supports(const IString &fileName) const;
  void debug() const;
  void debugTypes() const;

  // Starts the program in DIRECTORY (IPHError on failure; the current
  // directory is restored). FILENAME stands for a "*" program of a file
  // action; PARAMETERS, when not empty, replace the options.
  void run(const IPHProject::Ptr &project, const IString &fileName, LIST_OF_SOURCE *sources,
           const IString &directory, const IString &parameters);
  // The fixed parameters, else those of the options library, else one blank.
  IString getOptions(const IPHProject::Ptr &project, LIST_OF_SOURCE *sources) const;
  // The options dialog of the options library.
  void showOptionsDialog(IWindow *parent, IPHProject::Ptr project);
  // The program type for the starter; sets the start-up kind.
  static IPH_ULONG getExecutableType(const IString &program, ExecuteStartup *startup,
                                     IPH_ULONG runMode);
  // Moves marked or over-long PARAMETERS into a fresh response file named
  // in FILE; PARAMETERS then refer to it.
  void responseFile(IString &parameters, IString &file, IString &program);

  IPH_ULONG id() const { return id_; }
  ToolType type() const { return toolType_; }
  ToolType toolType() const { return toolType_; }
  const IString &name() const { return name_; }
  const IString &title() const { return title_; }
  const IString &program() const { return program_; }
  char accelerator() const { return accelerator_; }
  RunMode runMode() const { return runMode_; }
  bool isMonitored() const { return runMode_ == monitored; }
  const IString &helpCmd() const { return helpCmd_; }
  const IString &topic() const { return topic_; }
  const IString &parm() const { return parm_; }
  const IString &optionsDll() const { return optionsDll_; }
  IDynamicLinkLibrary *optionsLibrary() const { return optionsLibrary_.get(); }
  const IString &entryPoint() const { return entryPoint_; }
  IPH_ULONG returnCode() const { return returnCode_; }
  IPH_ULONG *returnCodeSlot() { return &returnCode_; }
  bool waitForEnd() const { return waitForEnd_; }
  const IString &presetParm() const { return presetParm_; }
  const IString &target() const { return target_; }
  const std::vector<IPHType *> &types() const { return types_; }
  bool foreground() const { return foreground_; }
  bool setEnvironment() const { return setenv_; }

  void setName(const IString &value) { name_ = value; }
  void setTitle(const IString &value) { title_ = value; }
  void setProgram(const IString &value) { program_ = value; }
  void setToolType(ToolType value) { toolType_ = value; }
  void setAccelerator(char value) { accelerator_ = value; }
  void setRunMode(RunMode value) { runMode_ = value; }
  void setHelpCmd(const IString &value) { helpCmd_ = value; }
  void setTopic(const IString &value) { topic_ = value; }
  void setParm(const IString &value) { parm_ = value; }
  // Names the options library; it is loaded when the action is next copied.
  void setOptionsDll(const IString &value) { optionsDll_ = value; }
  void setEntryPoint(const IString &value) { entryPoint_ = value; }
  void setReturnCode(IPH_ULONG value) { returnCode_ = value; }
  void setWaitForEnd(bool value) { waitForEnd_ = value; }
  void setPresetParm(const IString &value) { presetParm_ = value; }
  void setTarget(const IString &value) { target_ = value; }
  void setForeground(bool value) { foreground_ = value; }
  void setEnvironment(bool value) { setenv_ = value; }

private:
  void loadOptionsLibrary();

  IPH_ULONG id_;
  IString name_, title_, program_;
  ToolType toolType_ = fileTool;
  char accelerator_ = ' ';
  RunMode runMode_ = monitored;
  IString helpCmd_, topic_, parm_, optionsDll_;
  std::unique_ptr<IDynamicLinkLibrary> optionsLibrary_;
  IString entryPoint_;
  IPH_ULONG returnCode_ = 0;
  bool waitForEnd_ = false;
  IString presetParm_;
  IString target_;
  std::vector<IPHType *> types_;
  bool foreground_ = false;
  bool setenv_ = false;
};

class IPHFileTool : public IPHTool {
public:
  explicit IPHFileTool(const IString &name);
  IPHFileTool(const IString &name, const IString &title, const IString &program, char accelerator,
              IPHTool::RunMode runMode, const IString &helpCmd, const IString &topic,
              const IString &input, const IString &output, const IString &parm,
              const IString &optionsDll, const IString &entryPoint, IPH_BOOLEAN foreground,
              const IString &target, IPH_BOOLEAN setenv);
  IPHFileTool(const IPHFileTool &other);
  ~IPHFileTool();

  void debug() const;
  void run(const IPHProject::Ptr &project, const IPHFile &file, const IString &directory);
  void run(const IPHProject::Ptr &project, const IPHFileSet &files, const IString &directory);
  // Waits for the program when RETURNCODE is given; PRESET replaces the options.
  void run(const IPHProject::Ptr &project, const IPHFile &file, const IString &directory,
           const IString &preset, IPH_ULONG *returnCode);
  // Some linked type of this action overlaps some linked type of OTHER.
  bool targetIsSourceFor(const IPHFileTool &other) const;

  // The ";"-lists of the input and output type names.
  const IString &sourceTypes() const { return input_; }
  const IString &targetTypes() const { return output_; }
  void setSourceTypes(const IString &value) { input_ = value; }
  void setTargetTypes(const IString &value) { output_ = value; }
  IString srcFileMasks(const IPHSolutionConfig &solution) const;
  IString tgtFileMasks(const IPHSolutionConfig &solution) const;

private:
  IString input_, output_;
};

class IPHProjectTool : public IPHTool {
public:
  explicit IPHProjectTool(const IString &name);
  IPHProjectTool(const IString &name, const IString &title, const IString &program,
                 IPH_CHAR accelerator, IPHTool::RunMode runMode, const IString &helpCmd,
                 const IString &topic, const IString &parm, const IString &optionsDll,
                 const IString &entryPoint, IPH_BOOLEAN foreground, const IString &target,
                 IPH_BOOLEAN setenv);
  IPHProjectTool(const IPHProjectTool &other);
  ~IPHProjectTool();

  void run(const IPHProject::Ptr &project, const IString &directory);
  void run(const IPHProject::Ptr &project, const IString &directory, const IString &preset,
           IPH_ULONG *returnCode);
};

// The key lines both scopes share, then the whole section of each kind.
std::ofstream &writeConfig(std::ofstream &out, const IPHTool &tool);
std::ofstream &writeConfig(std::ofstream &out, const IPHProjectTool &tool);
std::ofstream &writeConfig(std::ofstream &out, const IPHFileTool &tool);

// Writes the key line "+KEY=VALUE" (value escaped) ended by CR LF.
void iphWriteKey(std::ofstream &out, const char *key, const IString &value);
// Writes a blank line and the section line "-NAME".
void iphWriteSection(std::ofstream &out, const IString &name);

// The file actions of a solution in file order (their priority).
class IPHFileTools {
public:
  explicit IPHFileTools(IPHSolutionConfig &solution);
  IPHFileTools(const IPHFileTools &) = delete;
  IPHFileTools &operator=(const IPHFileTools &) = delete;
  ~IPHFileTools();

  // Appends the valid "FileTools::" sections of the open solution file.
  void load();
  bool supports(const IPHFile &file) const;
  void setupTypes(IPHTypes *types);
  void delTool(const IString &name);
  void debug() const;

  // Appends a copy.
  IPHFileTool &add(const IPHFileTool &tool);
  const std::vector<std::unique_ptr<IPHFileTool>> &tools() const { return tools_; }
  IPH_ULONG count() const { return static_cast<IPH_ULONG>(tools_.size()); }
  // Element INDEX, from 1.
  IPHFileTool &element(IPH_ULONG index) const { return *tools_.at(index - 1); }

private:
  IPHSolutionConfig &solution_;
  std::vector<std::unique_ptr<IPHFileTool>> tools_;
};

// The project actions of a solution in file order.
class IPHProjectTools {
public:
  explicit IPHProjectTools(IPHSolutionConfig &solution);
  IPHProjectTools(const IPHProjectTools &) = delete;
  IPHProjectTools &operator=(const IPHProjectTools &) = delete;
  ~IPHProjectTools();

  void load();
  void delTool(const IString &name);
  void debug() const;

  IPHProjectTool &add(const IPHProjectTool &tool);
  const std::vector<std::unique_ptr<IPHProjectTool>> &tools() const { return tools_; }
  IPH_ULONG count() const { return static_cast<IPH_ULONG>(tools_.size()); }
  IPHProjectTool &element(IPH_ULONG index) const { return *tools_.at(index - 1); }

private:
  IPHSolutionConfig &solution_;
  std::vector<std::unique_ptr<IPHProjectTool>> tools_;
};

class IPHToolSet {
public:
  // EMPTY false: reads the actions of the solution file (opened and closed here).
  IPHToolSet(IPHSolutionConfig &solution, IPH_BOOLEAN empty);
  IPHToolSet(const IPHToolSet &) = delete;
  IPHToolSet &operator=(const IPHToolSet &) = delete;
  ~IPHToolSet();

  IPH_ULONG numberOfFileTools() const { return fileTools_.count(); }
  IPH_ULONG numberOfProjectTools() const { return projectTools_.count(); }
  const std::vector<std::unique_ptr<IPHFileTool>> &fileTools() const { return fileTools_.tools(); }
  const std::vector<std::unique_ptr<IPHProjectTool>> &projectTools() const {
    return projectTools_.tools();
  }
  IPHFileTools &fileToolList() { return fileTools_; }
  IPHProjectTools &projectToolList() { return projectTools_; }

  void debug() const;
  bool supports(const IPHFile &file) const;
  IPHTool *find(IPH_ULONG id, IPHTool::ToolType type) const;
  IPHTool *find(const IString &name, IPHTool::ToolType type) const;
  // File actions first, then project actions.
  IPHTool *find(IPH_ULONG id) const;
  IPHTool *find(const IString &name) const;
  IPHTool *findFileTool(const IString &name) const;
  IPHTool *findProjectTool(const IString &name) const;
  IPHTool *findFileTool(IPH_CHAR accelerator) const;
  IPHTool *findProjectTool(IPH_CHAR accelerator) const;
  void setupTypes(IPHTypes *types);
  IPHFileTool &addFileTool(const IPHFileTool &tool);
  IPHProjectTool &addProjectTool(const IPHProjectTool &tool);
  void delFileTool(const IString &name);
  void delProjectTool(const IString &name);

private:
  IPHSolutionConfig &solution_;
  IPHFileTools fileTools_;
  IPHProjectTools projectTools_;
};

// The actions of one file type, held by pointer; they belong to the set.
class IPHToolSubSet {
public:
  // TYPE may be null; otherwise the type adds its actions.
  IPHToolSubSet(IPHProject::Ptr project, IPHType *type);
  // The type named NAME in the project's solution, when there is one.
  IPHToolSubSet(IPHProject::Ptr project, const IString &typeName);
  // A subset of SOLUTION's actions without a project or type.
  explicit IPHToolSubSet(IPHSolutionConfig &solution);
  ~IPHToolSubSet();

  void add(IPHTool *tool);
  // The first element of the same name.
  void remove(IPHTool *tool);
  void remove(IPH_ULONG id);
  // Keeps the actions whose ids OTHER holds too, in their order.
  void makeCommon(IPHToolSubSet &other);
  void debug() const;

  const IPHToolSet &toolSet() const;
  const std::vector<IPHTool *> &tools() const { return tools_; }
  IPHType *type() const { return type_; }
  IPHSolutionConfig *solution() const { return solution_; }

private:
  std::vector<IPHTool *> tools_;
  IPHType *type_ = nullptr;
  IPHProject::Ptr project_;
  IPHSolutionConfig *solution_ = nullptr;
};

// Monitored runs: the editor runs a macro that sets the project's
// environment in the project's shell document and runs PROGRAM there.
void runMonitoredTool(const IString &title, const IString &program, const IString &parameters,
                      const IString &directory, IPHProject::Ptr project,
                      const IString &responseFile);
// Opens the project's shell document in the editor, in DIRECTORY.
void openMonitor(const IString &directory, IPHProject::Ptr project);
