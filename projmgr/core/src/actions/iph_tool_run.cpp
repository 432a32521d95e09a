// Running an action: the program, its parameters and the start in the
// action's working directory.
#include "iph_tool.hpp"

#include "iph_action_environment.hpp"
#include "iph_file.hpp"
#include "iph_options_dll.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphmeta.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {
constexpr const char *kToolRunComponent = "IPHTool";
constexpr const char *kRun =
    "IPHTool::run(const IPHProject::Ptr&,const IString&,LIST_OF_SOURCE*,const IString&,"
    "const IString&)";
constexpr const char *kResponse = "IPHTool::responseFile(IString&,IString&,IString&)";
constexpr const char *kNoName = "Error. Cannot run a file scoped action on a file without a name.";

// Traces the message and throws it.
[[noreturn]] void fail(const char *scope, unsigned long number, const char *i1 = nullptr,
                       const char *i2 = nullptr) {
  const IString text = IPHMessageText(number, i1, i2);
  IPHTrace(scope, 1, kToolRunComponent).write(text);
  ITHROW(IPHError(text.data(), 0, IException::recoverable));
}

// A source list on the C heap: the options libraries read it.
struct FreeList {
  void operator()(LIST_OF_SOURCE *list) const { std::free(list); }
};
using SourceList = std::unique_ptr<LIST_OF_SOURCE, FreeList>;

SourceList makeList(size_t entries) {
  const size_t bytes =
      sizeof(LIST_OF_SOURCE) + (entries > 1 ? entries - 1 : 0) * sizeof(LIST_OF_SOURCE_ENTRY);
  auto *list = static_cast<LIST_OF_SOURCE *>(std::calloc(1, bytes));
  if (list == nullptr)
    ITHROW(IOutOfMemory("Error allocating memory for list of source files.", 0));
  return SourceList(list);
}

SourceList oneFile(const IString &name) {
  SourceList list = makeList(1);
  list->count = 1;
  list->validCount = 1;
  list->entry[0] = {1, name.data()};
  return list;
}

// A name as a Linux program reads it: the model joins folders and names
// with a backslash.
IString programPath(const IString &name) {
  std::string text = name.str();
  std::replace(text.begin(), text.end(), '\\', '/');
  return IString(text);
}

// The sources as programPath names them, for as long as it lives.
struct ProgramSources {
  explicit ProgramSources(const LIST_OF_SOURCE *sources) {
    const uint32_t count = sources != nullptr ? sources->count : 0;
    list = makeList(count);
    if (sources == nullptr)
      return;
    list->count = sources->count;
    list->validCount = sources->validCount;
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const LIST_OF_SOURCE_ENTRY &entry = (&sources->entry[0])[i];
      names.push_back(entry.fileName != nullptr ? programPath(entry.fileName) : IString());
      (&list->entry[0])[i] = {entry.valid,
                              entry.fileName != nullptr ? names.back().data() : nullptr};
    }
  }
  std::vector<IString> names;
  SourceList list;
};

// Sets up a return-code or preset-parameter run of TOOL and undoes it when
// the run ends, however it ends.
class PresetRun {
public:
  PresetRun(IPHTool &tool, const IString &preset, IPH_ULONG *returnCode)
      : tool_(tool), returnCode_(returnCode), preset_(!preset.isEmpty()) {
    if (returnCode_ != nullptr) {
      tool_.setReturnCode(0);
      tool_.setWaitForEnd(true);
    }
    if (preset_)
      tool_.setPresetParm(preset);
  }
  ~PresetRun() {
    if (returnCode_ != nullptr) {
      tool_.setWaitForEnd(false);
      *returnCode_ = tool_.returnCode();
    }
    if (preset_)
      tool_.setPresetParm(IString());
  }
  PresetRun(const PresetRun &) = delete;
  PresetRun &operator=(const PresetRun &) = delete;

private:
  IPHTool &tool_;
  IPH_ULONG *returnCode_;
  bool preset_;
};
} // namespace

IString IPHTool::getOptions(const IPHProject::Ptr &project, LIST_OF_SOURCE *sources) const {
  IString options = parm_;
  if (options.isEmpty() && !optionsDll_.isEmpty() && !entryPoint_.isEmpty())
    options = IPHOptionsDll(optionsDll_, entryPoint_).getCmdLineOptions(*this, project, sources);
  return options.isEmpty() ? IString(" ") : options;
}

void IPHTool::showOptionsDialog(IWindow *parent, IPHProject::Ptr project) {
  IPHTrace trace("IPHTool::showOptionsDialog(IWindow*,IPHProject::Ptr)", 3, kToolRunComponent);
  IPHOptionsDll(optionsDll_, entryPoint_).showDialog(parent, *this, project);
}

IPH_ULONG IPHTool::getExecutableType(const IString &program, ExecuteStartup *startup,
                                     IPH_ULONG runMode) {
  IPHTrace trace("IPHTool::getExecutableType(const IString&,ExecuteStartup*,IPH_ULONG)", 3,
                 kToolRunComponent);
  if (program.isEmpty()) {
    trace.write("No program name specified.");
    return 5;
  }
  *startup = ExecuteStartup{7};
  const unsigned dot = program.lastIndexOf('.');
  const IString extension = dot == 0 ? IString() : IString::upperCase(program.subString(dot));
  if (extension == ".CMD")
    *startup = ExecuteStartup{6};
  if (extension == ".BAT")
    *startup = ExecuteStartup{4};
  IPH_ULONG type = 0;
  if (extension != ".CMD" && extension != ".BAT") {
    if (IphGetAppType(program, &type) != 0) {
      trace.write("Error determining application type for program : " + program);
      return 0;
    }
    if (type & 0x80) {
      trace.write("Cannot execute a DLL.");
      return 0;
    }
    if (type & 0x7)
      *startup = ExecuteStartup{2};
  }
  if ((type & 0x08) || extension == ".BAT" || (type & 0x7))
    return runMode == 1 ? 0 : 1;
  if (extension == ".CMD" || type == 0x10)
    return runMode == 1 ? 2 : 3;
  if (type == 0x20)
    return 2;
  if (type == 0x40)
    return 4;
  return 0;
}

void IPHTool::responseFile(IString &parameters, IString &file, IString &program) {
  static const std::string marker("\xFF\x02");
  const std::string &text = parameters.str();
  std::string prefix, part, suffix;
  const size_t first = text.find(marker);
  if (first != std::string::npos) {
    prefix = text.substr(0, first);
    const size_t second = text.find(marker, first + 2);
    part = text.substr(first + 2,
                       second == std::string::npos ? std::string::npos : second - first - 2);
    if (second != std::string::npos)
      suffix = text.substr(second + 2);
  } else {
    if (program.length() + parameters.length() + 14 < IphPlatform::maxCmdLineLength())
      return;
    prefix.assign(1, '@');
    part = text;
  }
  const IString temporary = IPHFileSystem(1).givenName();
  if (temporary.isEmpty())
    fail(kResponse, 16412);
  file = IPHFileSystem::fullName(temporary);
  parameters = IString(prefix) + file + IString(suffix);
  std::ofstream out(file.data(), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out)
    fail(kResponse, 16430, file.data());
  out.write(part.data(), static_cast<std::streamsize>(part.size()));
  out.close();
  if (!out)
    fail(kResponse, 16430, file.data());
}

void IPHTool::run(const IPHProject::Ptr &project, const IString &fileName, LIST_OF_SOURCE *sources,
                  const IString &directory, const IString &parameters) {
  IPHTrace trace(kRun, 3, kToolRunComponent);
  const bool star = program_ == "*";
  IString program = program_;
  if (star && toolType_ == projectTool) {
    program = project->target();
    if (program.length() < 2 || program[2] != ':')
      program = project->defaultDir() + "\\" + program;
    if (project->target().isEmpty())
      program = IString();
  } else if (star) {
    program = fileName;
  }
  if (program.isEmpty())
    fail(kRun, 16404, name_.data());

  const CurrentDir before;
  if (ChangeDir(directory) != 0)
    fail(kRun, 16409, directory.data());
  if (program.length() < 3 || program[2] != ':' || program[3] != '\\') {
    IString full;
    if (IphGetFullName(program, full, const_cast<char *>("PATH")) != 0)
      fail(kRun, 16405, program.data());
    program = full;
  }
  if (!IPHFileSystem(program, 1).isExecutable())
    fail(kRun, 16406, program.data());
  ExecuteStartup startup{7};
  const IPH_ULONG type = getExecutableType(program, &startup, runMode_);
  if (type == 5 || type == 6)
    fail(kRun, 16407, program.data());

  IString line;
  if (!presetParm_.isEmpty()) {
    line = presetParm_;
  } else {
    if (startup <= ExecuteStartup{2}) {
      static const char *const processors[] = {"COMMAND.COM", "CMD.EXE", "ZIZERAZI.COM"};
      line = "/C " + program;
      program = processors[startup];
    }
    IString options = parameters;
    try {
      if (options.isEmpty())
        options = getOptions(project, sources);
    } catch (const IPHOptionsDll::Error &) {
      return; // the library traced why
    }
    if (!line.isEmpty())
      line += " ";
    line += options;
  }
  IString expanded;
  const ProgramSources named(sources);
  if (IphExpandMetaString(line, named.list.get(), programPath(project->target()),
                          programPath(project->makefile()), programPath(project->defaultDir()),
                          programPath(project->projectFile()), project->runOptions(),
                          expanded) != 0)
    fail(kRun, 16408, name_.data());

  IString title = name_;
  if (star)
    title += " : " + program;
  if (runMode_ == monitored) {
    IString response;
    responseFile(expanded, response, program);
    runMonitoredTool(title, program, expanded, directory, project, response);
    return;
  }
  IString block;
  if (name_ != "Start Monitor" && setenv_)
    GetEnviroment(project, block, title);
  void *started = nullptr;
  const IPH_ULONG rc = IphStartProgram(title, program, expanded, type, block, foreground_, 1,
                                       waitForEnd_ ? &returnCode_ : nullptr, 1, 0, 1, nullptr,
                                       waitForEnd_ ? nullptr : &started);
  if (rc != 0)
    fail(kRun, 16411, program.data(), IString(rc).data());
  // The project's window tells how a build ended, and shows what an action made.
  if (started != nullptr)
    project->actionStarted(name_, strcasecmp(entryPoint_.data(), "BUILD") == 0, started);
}

void IPHFileTool::run(const IPHProject::Ptr &project, const IPHFile &file,
                      const IString &directory) {
  IPHTrace trace("IPHFileTool::run(const IPHProject::Ptr&,const IPHFile&,const IString&)", 3,
                 kToolRunComponent);
  const IString name = file.fullName();
  if (name.isEmpty()) {
    IPHTrace("IPHFileTool::run(const IPHProject::Ptr&,const IPHFile&,const IString&)", 1,
             kToolRunComponent)
        .write(kNoName);
    return;
  }
  SourceList list = oneFile(name);
  IPHTool::run(project, name, list.get(), directory, IString());
}

void IPHFileTool::run(const IPHProject::Ptr &project, const IPHFileSet &files,
                      const IString &directory) {
  const char *scope = "IPHFileTool::run(const IPHProject::Ptr&,const IPHFileSet&,const IString&)";
  IPHTrace trace(scope, 3, kToolRunComponent);
  std::vector<IPHFile *> all;
  files.getFiles(all);
  std::vector<IString> names;
  for (const IPHFile *file : all)
    names.push_back(file->fullName());
  SourceList list = makeList(names.size());
  list->count = static_cast<uint32_t>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].isEmpty()) {
      IPHTrace(scope, 1, kToolRunComponent).write(kNoName);
      continue;
    }
    list->entry[i] = {1, names[i].data()};
    ++list->validCount;
  }
  const IString lastName = names.empty() ? IString() : names.back();
  IString options = presetParm();
  try {
    if (options.isEmpty())
      options = getOptions(project, list.get());
  } catch (const IPHOptionsDll::Error &) {
    return;
  }
  const unsigned a = options.indexOf("%a"), z = options.indexOf("%z");
  if (a != 0 && z != 0 && z > a) {
    IPHTool::run(project, lastName, list.get(), directory, options);
    return;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (list->entry[i].valid != 1)
      continue;
    SourceList one = oneFile(names[i]);
    IString own = options;
    try {
      if (i != 0 && presetParm().isEmpty())
        own = getOptions(project, one.get());
    } catch (const IPHOptionsDll::Error &) {
      return;
    }
    IPHTool::run(project, lastName, one.get(), directory, own);
  }
}

void IPHFileTool::run(const IPHProject::Ptr &project, const IPHFile &file, const IString &directory,
                      const IString &preset, IPH_ULONG *returnCode) {
  IPHTrace trace("IPHFileTool::run(const IPHProject::Ptr&,const IPHFile&,const IString&,"
                 "const IString&,IPH_ULONG*)",
                 3, kToolRunComponent);
  const PresetRun guard(*this, preset, returnCode);
  run(project, file, directory);
}

void IPHProjectTool::run(const IPHProject::Ptr &project, const IString &directory) {
  IPHTrace trace("IPHProjectTool::run(const IPHProject::Ptr&,const IString&)", 3,
                 kToolRunComponent);
  SourceList list = makeList(1);
  IPHTool::run(project, IString(), list.get(), directory, IString());
}

void IPHProjectTool::run(const IPHProject::Ptr &project, const IString &directory,
                         const IString &preset, IPH_ULONG *returnCode) {
  IPHTrace trace("IPHProjectTool::run(const IPHProject::Ptr&,const IString&,const IString&,"
                 "IPH_ULONG*)",
                 3, kToolRunComponent);
  const PresetRun guard(*this, preset, returnCode);
  run(project, directory);
}
