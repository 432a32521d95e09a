// Actions: their settings, ids, options library, support tests and dumps.
#include "iph_tool.hpp"

#include "iph_file.hpp"
#include "iph_types.hpp"

#include <iphtrace.hpp>

#include <idll.hpp>

#include <algorithm>

namespace {
constexpr const char *kToolComponent = "IPHTool";
// Actions are made on the thread that loads a solution; one counter per process.
IPH_ULONG nextToolId = 1;

IString toolTypeNames(const std::vector<IPHType *> &types) {
  IString names;
  for (const IPHType *type : types)
    names += type->name() + ";";
  return names.isEmpty() ? names : names.subString(1, names.length() - 1);
}
} // namespace

IPH_ULONG IPHTool::nextId() { return nextToolId++; }

void IPHTool::resetIdCounter() { nextToolId = 1; }

IPHTool::IPHTool(const IString &name) : name_(name) { id_ = nextId(); }

IPHTool::IPHTool(const IString &name, const IString &title, const IString &program, ToolType type,
                 IPH_CHAR accelerator, RunMode runMode, const IString &helpCmd,
                 const IString &topic, const IString &parm, const IString &optionsDll,
                 const IString &entryPoint, IPH_BOOLEAN foreground, const IString &target,
                 IPH_BOOLEAN setenv)
    : id_(nextId()), name_(name), title_(title), program_(program), toolType_(type),
      accelerator_(accelerator), runMode_(runMode), helpCmd_(helpCmd), topic_(topic), parm_(parm),
      optionsDll_(optionsDll), entryPoint_(entryPoint), target_(target),
      foreground_(foreground != 0), setenv_(setenv != 0) {
  IPHTrace trace("IPHTool::IPHTool(const IString&,const IString&,const IString&,ToolType,"
                 "IPH_CHAR,RunMode,const IString&,const IString&,const IString&,const IString&,"
                 "const IString&,IPH_BOOLEAN,const IString&,IPH_BOOLEAN)",
                 3, kToolComponent);
  loadOptionsLibrary();
}

IPHTool::IPHTool(const IPHTool &other)
    : id_(other.id_), name_(other.name_), title_(other.title_), program_(other.program_),
      toolType_(other.toolType_), accelerator_(other.accelerator_), runMode_(other.runMode_),
      helpCmd_(other.helpCmd_), topic_(other.topic_), parm_(other.parm_),
      optionsDll_(other.optionsDll_), entryPoint_(other.entryPoint_),
      returnCode_(other.returnCode_), waitForEnd_(other.waitForEnd_),
      presetParm_(other.presetParm_), target_(other.target_), types_(other.types_),
      foreground_(other.foreground_), setenv_(other.setenv_) {
  IPHTrace trace("IPHTool::IPHTool(const IPHTool&)", 3, kToolComponent);
  loadOptionsLibrary();
}

IPHTool::~IPHTool() {
  IPHTrace trace("IPHTool::~IPHTool()", 3, kToolComponent);
  if (optionsLibrary_) {
    trace.write("Tool unloading => " + optionsDll_);
    optionsLibrary_.reset();
  }
}

void IPHTool::loadOptionsLibrary() {
  if (optionsDll_.isEmpty())
    return;
  IPHTrace("IPHTool::IPHTool()", 3, kToolComponent).write("Tool loading => " + optionsDll_);
  optionsLibrary_ = std::make_unique<IDynamicLinkLibrary>(optionsDll_.data());
}

void IPHTool::addType(IPHType *type) {
  IPHTrace trace("IPHTool::addType(IPHType*)", 3, kToolComponent);
  types_.push_back(type);
}

bool IPHTool::supports(const IPHFile &file) const {
  IPHTrace trace("IPHTool::supports(IPHFile&) const", 3, kToolComponent);
  if (toolType_ == projectTool)
    return true;
  return std::any_of(types_.begin(), types_.end(),
                     [&file](const IPHType *type) { return type->matches(file); });
}

bool IPHTool::supports(const IString &fileName) const {
  IPHTrace trace("IPHTool::supports(const IString&) const", 3, kToolComponent);
  if (toolType_ == projectTool)
    return true;
  return std::any_of(types_.begin(), types_.end(),
                     [&fileName](const IPHType *type) { return type->matches(fileName); });
}

bool IPHTool::supports(const IPHFileSet &files) const {
  IPHTrace trace("IPHTool::supports(IPHFileSet&) const", 3, kToolComponent);
  if (toolType_ == projectTool)
    return true;
  std::vector<IPHFile *> list;
  files.getFiles(list);
  return std::all_of(list.begin(), list.end(),
                     [this](const IPHFile *file) { return supports(*file); });
}

void IPHTool::debug() const {
  IPHTrace trace("", 1, "");
  const char *prefix = toolType_ == fileTool      ? "Filetool::"
                       : toolType_ == projectTool ? "ProjectTool::"
                                                  : "";
  const char *type = toolType_ == fileTool      ? "File tool"
                     : toolType_ == projectTool ? "Project tool"
                                                : "UNKNOWN";
  trace.write("Tool name(" + IString(prefix) + name_ + ") title(" + title_ + ") Program(" +
              program_ + ") Type(" + type + ") Accel(" + IString(accelerator_) + ") Mode(" +
              (runMode_ == monitored ? "monitored" : "window") + ") helpCommand(" + helpCmd_ +
              ") helpTopic(" + topic_ + ") parms(" + parm_ + ") id(" + IString(id_) +
              ") options DLL(" + optionsDll_ + ") options DLL Entry point(" + entryPoint_ + ")");
}

void IPHTool::debugTypes() const {
  if (toolType_ == projectTool)
    return;
  IPHTrace("", 1, "").write("   types cross reference(" + toolTypeNames(types_) + ")");
}

IPHFileTool::IPHFileTool(const IString &name) : IPHTool(name) {
  IPHTrace trace("IPHFileTool::IPHFileTool(const IString&)", 3, "IPHFileTool");
}

IPHFileTool::IPHFileTool(const IString &name, const IString &title, const IString &program,
                         char accelerator, IPHTool::RunMode runMode, const IString &helpCmd,
                         const IString &topic, const IString &input, const IString &output,
                         const IString &parm, const IString &optionsDll, const IString &entryPoint,
                         IPH_BOOLEAN foreground, const IString &target, IPH_BOOLEAN setenv)
    : IPHTool(name, title, program, fileTool, accelerator, runMode, helpCmd, topic, parm,
              optionsDll, entryPoint, foreground, target, setenv),
      input_(input), output_(output) {}

IPHFileTool::IPHFileTool(const IPHFileTool &other)
    : IPHTool(other), input_(other.input_), output_(other.output_) {}

IPHFileTool::~IPHFileTool() = default;

void IPHFileTool::debug() const {
  IPHTool::debug();
  IPHTrace("", 1, "").write("     SourceTypes(" + input_ + ") TargetTypes(" + output_ + ")");
  debugTypes();
}

bool IPHFileTool::targetIsSourceFor(const IPHFileTool &other) const {
  IPHTrace trace("IPHFileTool::targetIsSourceFor(IPHFileTool&)", 3, kToolComponent);
  for (const IPHType *mine : types())
    for (const IPHType *theirs : other.types())
      if (mine->overlaps(*theirs))
        return true;
  return false;
}

IString IPHFileTool::srcFileMasks(const IPHSolutionConfig &solution) const {
  return IPHType::fileMasks(solution, input_);
}

IString IPHFileTool::tgtFileMasks(const IPHSolutionConfig &solution) const {
  return IPHType::fileMasks(solution, output_);
}

IPHProjectTool::IPHProjectTool(const IString &name) : IPHTool(name) {
  IPHTrace trace("IPHProjectTool::IPHProjectTool(const IString&)", 3, "IPHProjectTool");
  setToolType(projectTool);
}

IPHProjectTool::IPHProjectTool(const IString &name, const IString &title, const IString &program,
                               IPH_CHAR accelerator, IPHTool::RunMode runMode,
                               const IString &helpCmd, const IString &topic, const IString &parm,
                               const IString &optionsDll, const IString &entryPoint,
                               IPH_BOOLEAN foreground, const IString &target, IPH_BOOLEAN setenv)
    : IPHTool(name, title, program, projectTool, accelerator, runMode, helpCmd, topic, parm,
              optionsDll, entryPoint, foreground, target, setenv) {}

IPHProjectTool::IPHProjectTool(const IPHProjectTool &other) : IPHTool(other) {}

IPHProjectTool::~IPHProjectTool() = default;
