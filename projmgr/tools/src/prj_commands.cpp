// Opening a project's file in the editor and running a command for a project.
#include "prjmenu.hpp"
#include "trw_trace.hpp"

#include <iph_action_environment.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iphfsys.hpp>
#include <iphmeta.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <windows.h>

using namespace prj;

namespace {

// The file action "Edit" of the solution of the project PROJECTFILE names
// (IPH.PROJECT when null), which opens a file in the desktop's editor;
// null when there is none or the project cannot be opened.
IPHTool *editAction(const char *projectFile, IPHProject::Ptr &project) {
  const IString name =
      projectFile != nullptr ? IString(projectFile) : environmentValue("IPH.PROJECT");
  if (name.isEmpty() || GetFileAttributesA(name.data()) == INVALID_FILE_ATTRIBUTES)
    return nullptr;
  try {
    project = IPHProject::find(name);
  } catch (const IException &) {
    return nullptr;
  }
  if (!project || project->solution() == nullptr || project->solution()->toolSet() == nullptr)
    return nullptr;
  return project->solution()->toolSet()->findFileTool("Edit");
}

// Starts the Edit action's program on FILE at LINE, as Linux editors take a
// line: "+LINE" before the action's parameters (the file for "%f").
int startEditAction(IPHTrace &trace, const IPHTool &edit, const IPHProject::Ptr &project,
                    const char *file, uint32_t line) {
  const LIST_OF_SOURCE one{1, 1, {{1, file}}};
  IString expanded;
  if (IphExpandMetaString(edit.parm().isEmpty() ? IString("%f") : edit.parm(), &one,
                          project->target(), project->makefile(), project->defaultDir(),
                          project->name(), project->runOptions(), expanded) != 0)
    return 0;
  const IString parameters =
      line != 0 ? "+" + IString(static_cast<unsigned long>(line)) + " " + expanded : expanded;
  trace.write("Executing command => \"" + edit.program() + " " + parameters + "\"");
  return IphStartProgram(edit.title(), edit.program(), parameters, 4, IString(), 0, 1, nullptr, 1,
                         0, 1) == 0
             ? 1
             : 0;
}

} // namespace

extern "C" int PrjEditFile(char *projectFile, char *fileName, uint32_t line, uint32_t column,
                           char *editorCommand) {
  const char *scope = "PrjEditFile(char*,char*,ULONG,ULONG,char*)";
  IPHTrace trace(scope, 3, kComponent);
  return guarded(trace, scope, kComponent, [&] {
    // A solution that names its editor (its Edit action) has the file
    // opened there; else the system's editor, found along PATH.
    IPHProject::Ptr project;
    if (fileName != nullptr && *fileName != '\0')
      if (const IPHTool *edit = editAction(projectFile, project))
        return startEditAction(trace, *edit, project, fileName, line);
    IString editor;
    if (IphGetFullName("ORXWLX40.EXE", editor, const_cast<char *>("PATH")) != 0)
      return 0;
    IString projectOption;
    if (projectFile == nullptr) {
      const IString current = environmentValue("IPH.PROJECT");
      if (!current.isEmpty())
        projectOption = "/P " + current;
    } else if (GetFileAttributesA(projectFile) != INVALID_FILE_ATTRIBUTES) {
      IPHProject::find(IString(projectFile));
      projectOption = "/P " + IString(projectFile);
    }
    IString parameters;
    if (fileName != nullptr && *fileName != '\0')
      // A name holding a blank stays one word for the editor.
      parameters = iphQuoted(IString(fileName)) + " " + projectOption + " /CM MULT ; FIND LINE " +
                   IString(static_cast<unsigned long>(line)) + " ; SET CURSORPOS " +
                   IString(static_cast<unsigned long>(column));
    else
      parameters = "\"\" " + projectOption;
    if (editorCommand != nullptr)
      parameters += " ; " + IString(editorCommand);
    trace.write("Executing command => \"" + editor + " " + parameters + "\"");
    return IphStartProgram(IString(), editor, parameters, 4, IString(), 0, 1, nullptr, 1, 0, 1) == 0
               ? 1
               : 0;
  });
}

extern "C" int PrjRunCommand(char *projectFile, char *program, char *parameters, int monitored) {
  const char *scope = "PrjRunCommand(char*,char*,char*,BOOL)";
  IPHTrace trace(scope, 3, kComponent);
  if (projectFile == nullptr || program == nullptr)
    return 0;
  return guarded(trace, scope, kComponent, [&] {
    IPHProject::Ptr project = IPHProject::find(IString(projectFile));
    if (!project)
      return 0;
    const LIST_OF_SOURCE noSources{0, 0, {{0, nullptr}}};
    IString expanded;
    IphExpandMetaString(IString(parameters != nullptr ? parameters : ""), &noSources,
                        project->target(), project->makefile(), project->defaultDir(),
                        project->name(), project->runOptions(), expanded);
    const IString command(program);
    if (monitored != 0) {
      trace.write("Running monitored command => \"" + command + " " + expanded + "\"");
      runMonitoredTool(command, command, expanded, project->defaultDir(), project, IString());
      return 1;
    }
    IString environment;
    GetEnviroment(project, environment, command);
    IPHTool::ExecuteStartup startup{};
    const IPH_ULONG type = IPHTool::getExecutableType(command, &startup, 2);
    trace.write("Executing command => \"" + command + " " + expanded + "\"");
    // Started in the project's directory; the caller's own directory stays.
    const IString directory = project->defaultDir();
    return IphStartProgram(command, command, expanded, type, environment, 0, 1, nullptr, 1, 0, 1,
                           directory.isEmpty() ? nullptr : directory.data()) == 0
               ? 1
               : 0;
  });
}
