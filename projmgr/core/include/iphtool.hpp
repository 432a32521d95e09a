// The actions of a solution: file actions, project actions, their set and
// subsets, and the writer of their sections.
#pragma once

#include <iphtypes.hpp>

#include <istring.hpp>

#include <fstream>
#include <memory>
#include <vector>

class IPHFile;
class IPHProjectIO;
class IPHSolutionConfig;
class IPHType;
class IPHTypes;

class IPHTool {
public:
  enum ToolType { fileTool = 0, projectTool = 1 };

  IPHTool(ToolType type, const IString &name);
  IPHTool(const IPHTool &other);
  IPHTool &operator=(const IPHTool &) = delete;
  virtual ~IPHTool();

  // The next action made takes id 1.
  static void resetIdCounter();

  // Reads the common keys of SECTION; false (traced) when the action is unusable.
  virtual bool load(IPHProjectIO &io, const IString &section);
  virtual bool supports(const IPHFile &file) const;

  ToolType type() const { return type_; }
  IPH_ULONG id() const { return id_; }
  const IString &name() const { return name_; }
  const IString &title() const { return title_; }
  const IString &program() const { return program_; }
  const IString &parm() const { return parm_; }
  const IString &helpCmd() const { return helpCmd_; }
  const IString &topic() const { return topic_; }
  char accelerator() const { return accelerator_; }
  bool monitored() const { return monitored_; }
  bool foreground() const { return foreground_; }
  bool setEnvironment() const { return setEnv_; }
  const IString &optionsDll() const { return optionsDll_; }
  const IString &entryPoint() const { return entryPoint_; }
  const IString &target() const { return target_; }

  void debug() const;

protected:
  void writeCommon(std::ofstream &out) const;

private:
  ToolType type_;
  IPH_ULONG id_;
  IString name_, title_, program_, parm_, helpCmd_, topic_;
  char accelerator_ = 0;
  bool monitored_ = false;
  bool foreground_ = false;
  bool setEnv_ = true;
  IString optionsDll_, entryPoint_, target_;

  friend std::ofstream &writeConfig(std::ofstream &, const class IPHProjectTool &);
  friend std::ofstream &writeConfig(std::ofstream &, const class IPHFileTool &);
};

class IPHProjectTool : public IPHTool {
public:
  explicit IPHProjectTool(const IString &name) : IPHTool(projectTool, name) {}
};

class IPHFileTool : public IPHTool {
public:
  explicit IPHFileTool(const IString &name) : IPHTool(fileTool, name) {}
  IPHFileTool(const IPHFileTool &other);
  ~IPHFileTool() override;

  bool load(IPHProjectIO &io, const IString &section) override;
  bool supports(const IPHFile &file) const override;

  // The ";"-lists of the input and output type names.
  const IString &sourceTypes() const { return input_; }
  const IString &targetTypes() const { return output_; }
  IString srcFileMasks(const IPHSolutionConfig &solution) const;
  IString tgtFileMasks(const IPHSolutionConfig &solution) const;

  // Records TYPE as one the action accepts.
  void addType(const IPHType *type) { types_.push_back(type); }

private:
  IString input_, output_;
  std::vector<const IPHType *> types_;

  friend std::ofstream &writeConfig(std::ofstream &, const IPHFileTool &);
};

std::ofstream &writeConfig(std::ofstream &out, const IPHProjectTool &tool);
std::ofstream &writeConfig(std::ofstream &out, const IPHFileTool &tool);

// Writes the key line "+KEY=VALUE" (value escaped) ended by CR LF.
void iphWriteKey(std::ofstream &out, const char *key, const IString &value);
// Writes a blank line and the section line "-NAME".
void iphWriteSection(std::ofstream &out, const IString &name);

class IPHToolSet {
public:
  // LOAD 0 reads the actions of SOLUTION's open-able file; otherwise empty.
  IPHToolSet(IPHSolutionConfig &solution, int empty);
  IPHToolSet(const IPHToolSet &) = delete;
  IPHToolSet &operator=(const IPHToolSet &) = delete;
  ~IPHToolSet();

  IPH_ULONG numberOfFileTools() const { return static_cast<IPH_ULONG>(fileTools_.size()); }
  IPH_ULONG numberOfProjectTools() const { return static_cast<IPH_ULONG>(projectTools_.size()); }
  const std::vector<std::unique_ptr<IPHFileTool>> &fileTools() const { return fileTools_; }
  const std::vector<std::unique_ptr<IPHProjectTool>> &projectTools() const { return projectTools_; }

  IPHTool *find(const IString &name, IPHTool::ToolType type) const;
  IPHTool *find(IPH_ULONG id) const;
  void setupTypes(IPHTypes *types);
  void delProjectTool(const IString &name);
  void delFileTool(const IString &name);
  void debug() const;

  // Appends an action (the set owns it).
  void add(std::unique_ptr<IPHFileTool> tool) { fileTools_.push_back(std::move(tool)); }
  void add(std::unique_ptr<IPHProjectTool> tool) { projectTools_.push_back(std::move(tool)); }

private:
  IPHSolutionConfig &solution_;
  std::vector<std::unique_ptr<IPHFileTool>> fileTools_;
  std::vector<std::unique_ptr<IPHProjectTool>> projectTools_;
};

// Actions picked from one set; they are not owned.
class IPHToolSubSet {
public:
  explicit IPHToolSubSet(const IPHToolSet &set) : set_(&set) {}
  void add(IPHTool *tool) { tools_.push_back(tool); }
  const IPHToolSet &toolSet() const { return *set_; }
  const std::vector<IPHTool *> &tools() const { return tools_; }

private:
  const IPHToolSet *set_;
  std::vector<IPHTool *> tools_;
};
